/*
 * Reads and raises little-endian u32 play counters in the block save_records_state.gPlayRecords.
 * Access goes through a bounds check, so an offset outside the block reads as 0 and its writes are
 * dropped. Counters with a pinned place are looked up by key first, and a key that gives no usable
 * offset is logged once and then skipped.
 */
#include "game/rules/play_records.h"

#include "game/saves/save_records.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/pinned_values.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The keys already reported (one record; port_play_records_reset assigns a default one).
struct PlayRecordsState {
    // The keys already reported as not kept, in the order they were met.
    std::vector<std::string> reported_keys;
};
PlayRecordsState play_records_state;

bool fits(uint32_t offset, uint32_t bytes)
{
    // The first test keeps the unsigned subtraction from wrapping. Testing offset + bytes instead
    // would let offset 0xFFFFFFFE with 4 bytes wrap to 2 and pass.
    return offset <= kPlayRecordsSize && kPlayRecordsSize - offset >= bytes;
}

} // namespace

uint32_t PlayRecords_Read(uint32_t offset)
{
    if (!fits(offset, 4))
        return 0;
    const uint8_t* at = save_records_state.gPlayRecords + offset;
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16
        | static_cast<uint32_t>(at[3]) << 24;
}

void PlayRecords_Write(uint32_t offset, uint32_t value)
{
    if (!fits(offset, 4))
        return;
    uint8_t* at = save_records_state.gPlayRecords + offset;
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

void PlayRecords_AddCapped(uint32_t offset, uint32_t amount, uint32_t cap)
{
    uint32_t sum = PlayRecords_Read(offset) + amount;
    // 99,990 + 20 with cap 99,999 stores 99,999. A counter already above the cap is pulled down to
    // it, unlike in PlayRecords_Increment, which leaves it alone.
    PlayRecords_Write(offset, sum > cap ? cap : sum);
}

void PlayRecords_Increment(uint32_t offset, uint32_t cap)
{
    uint32_t value = PlayRecords_Read(offset);
    if (value < cap)
        PlayRecords_Write(offset, value + 1);
}

int32_t PlayRecords_PinnedOffset(const char* key, uint32_t count)
{
    std::optional<std::string> text = port_pin_text(key);
    if (text) {
        char* end = nullptr;
        unsigned long offset = std::strtoul(text->c_str(), &end, 0);
        // Rejects text without digits or with trailing characters. The size test comes before the
        // cast, so a large value cannot be narrowed into a valid offset.
        if (end != text->c_str() && *end == '\0' && offset % 4 == 0 && offset <= kPlayRecordsSize
            && fits(static_cast<uint32_t>(offset), 4u * count))
            return static_cast<int32_t>(offset);
    }
    for (const std::string& reported : play_records_state.reported_keys)
        if (reported == key)
            return -1;
    play_records_state.reported_keys.emplace_back(key);
    port_diagnostic("%s %s: the play counter is not kept", key, text ? "invalid" : "not pinned");
    return -1;
}

void PlayRecords_IncrementPinned(const char* key, uint32_t cap)
{
    int32_t offset = PlayRecords_PinnedOffset(key, 1);
    // -1 must be caught before the cast, which would turn it into a huge offset.
    if (offset >= 0)
        PlayRecords_Increment(static_cast<uint32_t>(offset), cap);
}

void port_play_records_reset()
{
    play_records_state = PlayRecordsState {};
}
KEST_MODULE_RESET(Rules, port_play_records_reset)
