/*
 * Reads and writes single bits of gGameFlagsMid, addressed by a range and an index into it. The
 * two single-bit operations check the range before they touch the block, and the two whole-range
 * ones loop over them. So a range outside the block reads as clear and is left unwritten, as is an
 * empty one.
 */
#include "game/saves/game_flag_ranges.h"

#include "game/saves/save_records.h"

static_assert(kFlagBlockBits == kGameFlagsMidSize * 8, "the ranges' block is gGameFlagsMid");

namespace {

// The block byte and the mask of block bit `bit`.
uint8_t& flag_block_byte(uint32_t bit)
{
    // No bounds check here: the caller must have passed range_holds first.
    return save_records_state.gGameFlagsMid[bit / 8];
}

uint8_t flag_block_mask(uint32_t bit)
{
    return static_cast<uint8_t>(1u << (bit % 8));
}

// 1 when the range lies within the block and holds index `index`.
bool range_holds(GameFlagRange range, uint32_t index)
{
    return GameFlagRange_InBlock(range) && index < range.count;
}

} // namespace

int GameFlagRange_IsSet(GameFlagRange range, uint32_t index)
{
    if (!range_holds(range, index))
        return 0;
    // For first 10 and index 3 this is bit 13: byte 1, mask 0x20.
    const uint32_t bit = range.first + index;
    return (flag_block_byte(bit) & flag_block_mask(bit)) != 0 ? 1 : 0;
}

void GameFlagRange_Set(GameFlagRange range, uint32_t index, int on)
{
    if (!range_holds(range, index))
        return;
    const uint32_t bit = range.first + index;
    uint8_t& byte = flag_block_byte(bit);
    byte = on != 0 ? static_cast<uint8_t>(byte | flag_block_mask(bit))
                   : static_cast<uint8_t>(byte & ~flag_block_mask(bit));
}

int GameFlagRange_AnySet(GameFlagRange range)
{
    for (uint32_t index = 0; index < range.count; ++index)
        if (GameFlagRange_IsSet(range, index) != 0)
            return 1;
    return 0;
}

void GameFlagRange_SetAll(GameFlagRange range)
{
    for (uint32_t index = 0; index < range.count; ++index)
        GameFlagRange_Set(range, index, 1);
}
