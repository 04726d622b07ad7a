#include "game/campaign/game_flags.h"

#include "game/saves/save_records.h"

int GameFlag_IsSet(uint32_t id)
{
    return port_progress_flag_test(id);
}

void GameFlag_Set(uint32_t id, int on)
{
    if (on != 0)
        port_progress_flag_set(id);
    else
        port_progress_flag_clear(id);
}

void GameFlagsLow_Set(uint32_t index, int on)
{
    if (index < kGameFlagMidFirst)
        GameFlag_Set(index, on);
}

void GameFlagsMid_Set(uint32_t index, int on)
{
    if (index < kGameFlagHighFirst - kGameFlagMidFirst)
        GameFlag_Set(kGameFlagMidFirst + index, on);
}

void GameFlagsHigh_Set(uint32_t index, int on)
{
    if (index < kGameFlagCount - kGameFlagHighFirst)
        GameFlag_Set(kGameFlagHighFirst + index, on);
}
