/*
 * Holds the one game_records object and zeroes its fields, two of them through small clears that
 * can also be called alone.
 */
#include "game/shell/runtime/game_records.h"

#include "game/shell/base/module_resets.h"

#include <cstring>

GameRecordsState game_records;

void func_0210187c()
{
    std::memset(game_records.gGameFlagsLow, 0, sizeof(game_records.gGameFlagsLow));
}

void func_0201d7a8()
{
    game_records.data_02297774 = 0;
}

void port_game_records_reset()
{
    func_0210187c();
    func_0201d7a8();
    std::memset(game_records.data_022a7b80, 0, sizeof(game_records.data_022a7b80));
    std::memset(game_records.data_0229c768, 0, sizeof(game_records.data_0229c768));
    std::memset(game_records.data_0229c720, 0, sizeof(game_records.data_0229c720));
    // Zeroing the bytes does not move this pointer, so it is aimed at the start of the menu state
    // again.
    game_records.data_021599d0 = game_records.data_0229c720;
    std::memset(game_records.battle_map_frame, 0, sizeof(game_records.battle_map_frame));
}
KEST_MODULE_RESET(Runtime, port_game_records_reset)
