/*
 * Passes flag reads and writes on to the save records; the ranged setters add their range's first
 * number to the index, and drop an index past the range.
 */
#include "game/campaign/game_flags.h"

#include "game/saves/save_records.h"

int GameFlag_IsSet(GameFlag flag)
{
    return port_progress_flag_test(flag);
}

void GameFlag_Set(GameFlag flag, int on)
{
    if (on != 0)
        port_progress_flag_set(flag);
    else
        port_progress_flag_clear(flag);
}

void GameFlagsLow_Set(uint32_t index, int on)
{
    if (index < kGameFlagMidFirst)
        GameFlag_Set(GameFlag_FromId(index), on);
}

void GameFlagsMid_Set(uint32_t index, int on)
{
    // The bound is a length, so the sum stays below kGameFlagHighFirst.
    if (index < kGameFlagHighFirst - kGameFlagMidFirst)
        GameFlag_Set(GameFlag_FromId(kGameFlagMidFirst + index), on);
}

void GameFlagsHigh_Set(uint32_t index, int on)
{
    if (index < kGameFlagCount - kGameFlagHighFirst)
        GameFlag_Set(GameFlag_FromId(kGameFlagHighFirst + index), on);
}
