/*
 * Keeps numbered progress flags as single bits, hands out the campaign profile bytes and puts the
 * save records back to their starting state. A flag's number picks one of three byte arrays, the
 * lowest range in game_records and the other two in save_records_state. Byte and bit are worked
 * out separately, so both helpers must split the ranges alike.
 */
#include "game/saves/save_records.h"

#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/game_records.h"

#include <cstring>

SaveRecordsState save_records_state;

namespace {

// The byte that holds a flag, or nullptr.
uint8_t* progress_flag_byte(uint32_t flag)
{
    if (flag < kGameFlagMidFirst)
        return &game_records.gGameFlagsLow[flag / 8];
    if (flag < kGameFlagHighFirst)
        return &save_records_state.gGameFlagsMid[(flag - kGameFlagMidFirst) / 8];
    if (flag < kGameFlagCount)
        return &save_records_state.gGameFlagsHigh[(flag - kGameFlagHighFirst) / 8];
    // A number from kGameFlagCount up has no byte: setting or clearing it does nothing, and
    // testing it gives 0.
    return nullptr;
}

uint8_t progress_flag_bit(uint32_t flag)
{
    const uint32_t first = flag < kGameFlagMidFirst ? 0
        : flag < kGameFlagHighFirst                 ? kGameFlagMidFirst
                                                    : kGameFlagHighFirst;
    // Bits restart at each range's first flag: offset 9 in a range is mask 0x02 of byte 1.
    return static_cast<uint8_t>(1u << ((flag - first) % 8));
}

} // namespace

void port_progress_flag_set(GameFlag gameFlag)
{
    const uint32_t flag = GameFlag_Id(gameFlag);
    if (uint8_t* byte = progress_flag_byte(flag))
        *byte = static_cast<uint8_t>(*byte | progress_flag_bit(flag));
}

void port_progress_flag_clear(GameFlag gameFlag)
{
    const uint32_t flag = GameFlag_Id(gameFlag);
    if (uint8_t* byte = progress_flag_byte(flag))
        *byte = static_cast<uint8_t>(*byte & ~progress_flag_bit(flag));
}

int port_progress_flag_test(GameFlag gameFlag)
{
    const uint32_t flag = GameFlag_Id(gameFlag);
    const uint8_t* byte = progress_flag_byte(flag);
    return byte != nullptr && (*byte & progress_flag_bit(flag)) != 0 ? 1 : 0;
}

uint8_t* port_campaign_profile()
{
    return save_records_state.data_02290118;
}

void port_retail_record_table_reset()
{
    std::memset(save_records_state.data_02297f3c, 0xFF, kRetailSlotCount);
    std::memset(save_records_state.data_02297f3c + kRetailSlotCount, 0, kRetailRecordTableSize - kRetailSlotCount);
    std::memset(save_records_state.data_02297fa8, 0, sizeof(save_records_state.data_02297fa8));
}

void port_save_records_reset()
{
    // This overwrites the whole state, so the table's 0xFF bytes must be filled in afterwards. The
    // lowest flags, in game_records, are not cleared here.
    save_records_state = SaveRecordsState {};
    port_retail_record_table_reset();
}
KEST_MODULE_RESET(Runtime, port_save_records_reset)
