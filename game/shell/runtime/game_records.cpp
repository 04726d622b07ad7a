#include "game/shell/runtime/game_records.h"

#include "game/shell/base/module_resets.h"

#include <cstring>

uint8_t gPlayRecords[kPlayRecordsSize];
uint8_t gGameFlagsLow[4];
uint32_t data_02297774;
uint8_t data_02297f3c[kRetailRecordTableSize];
uint8_t data_022a7b80[kSurvivalRunSize];
uint8_t data_02291774[kSaveRecordBufferSize];
uint8_t data_0229c768[kMapSelectRecordSize];
uint8_t data_0229c720[kMainMenuStateSize];
uint8_t* data_021599d0 = data_0229c720;

void func_0210187c()
{
    std::memset(gGameFlagsLow, 0, sizeof(gGameFlagsLow));
}

void func_0201d7a8()
{
    data_02297774 = 0;
}

void port_retail_record_table_reset()
{
    std::memset(data_02297f3c, 0xFF, kRetailSlotCount);
    std::memset(data_02297f3c + kRetailSlotCount, 0, kRetailRecordTableSize - kRetailSlotCount);
}

void port_game_records_reset()
{
    std::memset(gPlayRecords, 0, sizeof(gPlayRecords));
    func_0210187c();
    func_0201d7a8();
    port_retail_record_table_reset();
    std::memset(data_022a7b80, 0, sizeof(data_022a7b80));
    std::memset(data_02291774, 0, sizeof(data_02291774));
    std::memset(data_0229c768, 0, sizeof(data_0229c768));
    std::memset(data_0229c720, 0, sizeof(data_0229c720));
    data_021599d0 = data_0229c720;
}
KEST_MODULE_RESET(Runtime, port_game_records_reset)
