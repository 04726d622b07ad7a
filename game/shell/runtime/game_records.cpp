#include "game/shell/runtime/game_records.h"

#include "game/shell/base/module_resets.h"

#include <cstring>

uint8_t gGameFlagsLow[4];
uint32_t data_02297774;
uint8_t data_022a7b80[kSurvivalRunSize];
uint8_t data_0229c768[kMapSelectRecordSize];
uint8_t data_0229c720[kMainMenuStateSize];
uint8_t* data_021599d0 = data_0229c720;
uint32_t battle_map_frame[kScreenPixelCount];

void func_0210187c()
{
    std::memset(gGameFlagsLow, 0, sizeof(gGameFlagsLow));
}

void func_0201d7a8()
{
    data_02297774 = 0;
}

void port_game_records_reset()
{
    func_0210187c();
    func_0201d7a8();
    std::memset(data_022a7b80, 0, sizeof(data_022a7b80));
    std::memset(data_0229c768, 0, sizeof(data_0229c768));
    std::memset(data_0229c720, 0, sizeof(data_0229c720));
    data_021599d0 = data_0229c720;
    std::memset(battle_map_frame, 0, sizeof(battle_map_frame));
}
KEST_MODULE_RESET(Runtime, port_game_records_reset)
