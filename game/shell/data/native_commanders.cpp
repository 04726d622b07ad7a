/*
 * Turns the payload of commander_rules.bin into the tables the program reads. The load function
 * reads the file into a temporary buffer, and the binder copies its data blocks into their tables
 * and then converts each CO record field by field. Handheld addresses inside the records become
 * native pointers on the way, so nothing keeps pointing into the buffer once it is freed. A flag
 * makes later loads return at once until the reset clears it together with the tables.
 */
#include "game/shell/data/native_commanders.h"

#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/native_data.h"
#include "game/shell/runtime/pinned_values.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Handheld CO record layout.
constexpr uint32_t kCoDataPointersOffset = 88;
// Three entries of 8 bytes fill 108..131, so the firepower row starts at 132; its 28 bytes end at
// 160, where the first power block begins.
constexpr uint32_t kCoTagEntriesOffset = 108;
constexpr uint32_t kCoTagEntrySize = 8;
constexpr uint32_t kCoTagFirepowerOffset = 132;
constexpr uint32_t kCoPowerBlocksOffset = 160;
constexpr uint32_t kCoPowerBlockSize = 128;
// The id bits of a CO id byte.
constexpr uint32_t kCoIdMask = 0x7F;

} // namespace

CoTablesState co_tables;

namespace {

// Whether the commanders are loaded, cleared by port_native_commanders_reset.
struct NativeCommandersState {
    // Set once commander_rules.bin has been loaded completely.
    bool commandersLoaded = false;
};
NativeCommandersState native_commanders_load;
} // namespace

// Stands in for an unknown callback address, so such an address does not fail the load; the fault
// is raised only when the callback is called. Both arguments are ignored.
int32_t port_co_unavailable(uint32_t, UnitRecord*)
{
    return port_task_fault("CO power callback not integrated");
}

namespace {

// Converts one 128-byte handheld power block.
void convert_power_block(const uint8_t* at, CoPowerBlock* block)
{
    // Fields are read one by one because the layouts differ: the handheld block has 4-byte
    // addresses and takes 128 bytes, the native one has 8-byte pointers and takes 224.
    block->name_text = byte_cursor::load_u32le(at + 0);
    block->power = native_commanders::callback(byte_cursor::load_u32le(at + 4));
    std::memcpy(block->skills, at + 8, sizeof(block->skills));
    // The order of this list is the file order: entry i is read from offset 24 + 2 * i, so vision
    // comes from 24 and com_tower_defence from 40. Reordering it would silently swap values.
    int16_t* values[]
        = { &block->vision, &block->repair_bonus, &block->good_luck, &block->bad_luck, &block->counter_bonus,
              &block->cost_percent, &block->capture_bonus, &block->com_tower_firepower, &block->com_tower_defence };
    // The cast restores the sign of the stored 16 bits: 0xFFF6 becomes -10.
    for (uint32_t index = 0; index < sizeof(values) / sizeof(values[0]); ++index)
        *values[index] = static_cast<int16_t>(byte_cursor::load_u16le(at + 24 + 2 * index));
    block->enemy_terrain_star_cut = at[42];
    block->unk_2B = at[43];
    block->terrain_firepower = native_commanders::bind_data(byte_cursor::load_u32le(at + 44));
    block->effect_file = byte_cursor::load_u16le(at + 48);
    block->effect_palette = byte_cursor::load_u16le(at + 50);
    for (uint32_t index = 0; index < 3; ++index)
        block->callbacks[index] = native_commanders::callback(byte_cursor::load_u32le(at + 52 + 4 * index));
    block->field_sounds[0] = byte_cursor::load_u16le(at + 64);
    block->field_sounds[1] = byte_cursor::load_u16le(at + 66);
    // An address that matches no table becomes null here without failing the load, so users of
    // these pointers must expect null.
    for (uint32_t index = 0; index < 4; ++index)
        block->tables[index] = native_commanders::bind_data(byte_cursor::load_u32le(at + 68 + 4 * index));
    for (uint32_t index = 0; index < 11; ++index)
        block->class_modifiers[index] = native_commanders::bind_data(byte_cursor::load_u32le(at + 84 + 4 * index));
}

// Converts one 544-byte handheld CO record.
void convert_co_record(const uint8_t* at, CoRecord* row)
{
    row->name_text = byte_cursor::load_u32le(at + 0);
    row->biography_text[0] = byte_cursor::load_u32le(at + 4);
    row->biography_text[1] = byte_cursor::load_u32le(at + 8);
    row->power_text = byte_cursor::load_u32le(at + 12);
    row->super_text = byte_cursor::load_u32le(at + 16);
    row->theme_song = byte_cursor::load_u16le(at + 20);
    std::memcpy(row->unk_16, at + 22, sizeof(row->unk_16));
    row->power_cost = byte_cursor::load_u32le(at + 28);
    row->super_cost = byte_cursor::load_u32le(at + 32);
    row->unk_24 = at[36];
    row->colour = at[37];
    row->army = at[38];
    row->unk_27 = at[39];
    for (uint32_t index = 0; index < 3; ++index)
        row->win_quotes[index] = byte_cursor::load_u32le(at + 40 + 4 * index);
    row->swap_quotes[0] = byte_cursor::load_u32le(at + 52);
    row->swap_quotes[1] = byte_cursor::load_u32le(at + 56);
    std::memcpy(row->unk_3C, at + 60, sizeof(row->unk_3C));
    for (uint32_t index = 0; index < 5; ++index)
        row->data[index]
            = native_commanders::bind_data(byte_cursor::load_u32le(at + kCoDataPointersOffset + 4 * index));
    for (uint32_t index = 0; index < 3; ++index) {
        // For index 2 the entry starts at 108 + 16 = 124 and its record address is at 128.
        const uint8_t* entry = at + kCoTagEntriesOffset + kCoTagEntrySize * index;
        row->tags[index].partner = byte_cursor::load_u16le(entry);
        row->tags[index].stars = byte_cursor::load_u16le(entry + 2);
        row->tags[index].record = native_commanders::bind_data(byte_cursor::load_u32le(entry + 4));
    }
    std::memcpy(row->tag_firepower, at + kCoTagFirepowerOffset, sizeof(row->tag_firepower));
    // Level 2 starts at 160 + 256 = 416 and ends at 544, exactly the record size.
    for (uint32_t level = 0; level < 3; ++level)
        convert_power_block(at + kCoPowerBlocksOffset + kCoPowerBlockSize * level, &row->levels[level]);
}

} // namespace

namespace native_commanders {

const uint8_t* bind_data(uint32_t address)
{
    // These two tables have no block in the file, so the scan below could not find them;
    // bind_payload does not fill them either.
    if (address == kCoNoBoostAddress)
        return co_tables.Ov000_gNoBoost;
    if (address == kCo0216e03cAddress)
        return co_tables.data_0216e03c;
    // Only a block's start address matches; one byte further already gives null.
    for (const CoBlockTarget& target : targets)
        if (target.address == address)
            return target.table;
    return nullptr;
}

int bind_payload(const uint8_t* payload, uint64_t length, CoRecord* table)
{
    // The exact length check also keeps the subtraction below from wrapping and every record read
    // inside the payload.
    if (payload == nullptr || length != kCommanderRulesPayloadSize)
        return 0;
    ByteCursor blocks(payload + kCoBlocksOffset, length - kCoBlocksOffset);
    // The blocks carry no headers in the payload, so the order and lengths in `targets` alone
    // decide which bytes go to which table.
    for (const CoBlockTarget& target : targets)
        if (!blocks.copy(target.table, target.length))
            return 0;
    // Leftover bytes mean that the lengths in `targets` do not add up to the block area. Stopping
    // here leaves `table` untouched, since records are converted only afterwards.
    if (!blocks.at_end())
        return 0;
    for (uint32_t co = 0; co < kCoCount; ++co)
        convert_co_record(payload + kCoHandheldRecordSize * co, &table[co]);
    return 1;
}

} // namespace native_commanders

int port_native_commanders_load()
{
    // Callbacks are bound during conversion, so functions installed after a successful load take
    // effect only after a reset and another load.
    if (native_commanders_load.commandersLoaded)
        return 1;
    std::vector<uint8_t> payload(kCommanderRulesPayloadSize);
    FixedPayloadReport report {};
    FixedPayloadStatus status = port_native_fixed_read(
        "commander_rules.bin", kCommanderRulesMagic, payload.data(), payload.size(), "commander_rules.bin", &report);
    if (status == FixedPayloadStatus::Missing)
        return 0;
    // Any status other than Ok or Missing is reported with the digest found and the pinned one, or
    // "not pinned" when there is none; 16 hex digits and the NUL fit the 24 bytes.
    if (status != FixedPayloadStatus::Ok) {
        char expected[24] = "not pinned";
        if (std::optional<uint64_t> pinned = port_pin_digest("commander_rules.bin"))
            std::snprintf(expected, sizeof(expected), "%016" PRIx64, *pinned);
        port_report_whole("Native data: commander_rules.bin invalid (format=%d, checksum=%016" PRIx64 ", expected %s).",
            report.format, report.digest, expected);
        return 0;
    }
    if (native_commanders::bind_payload(payload.data(), payload.size(), co_tables.gCoTable) == 0)
        return 0;
    // Set last, so a failed attempt is tried again by the next call.
    native_commanders_load.commandersLoaded = true;
    return 1;
}

uint32_t Co_GetTagStars(uint32_t co, uint32_t partner)
{
    // The top bit of the id byte is dropped: 0x85 selects row 5. `partner` is compared whole,
    // without this mask.
    uint32_t row = co & kCoIdMask;
    // Fixed: ids 28..127 have no row; they have no tag partner instead of reading past the table.
    if (row >= kCoCount)
        return 0;
    // In a cleared table partner 0 matches the first entry, whose stars are 0, so the answer is
    // still 0.
    for (const CoTagEntry& entry : co_tables.gCoTable[row].tags)
        if (entry.partner == partner)
            return entry.stars;
    return 0;
}

void port_native_commanders_reset()
{
    native_commanders_load = NativeCommandersState {};
    for (CoRecord& row : co_tables.gCoTable)
        row = CoRecord {};
    // The block tables lie outside `co_tables` and need their own clearing. The installed power
    // functions are not touched here.
    for (const native_commanders::CoBlockTarget& target : native_commanders::targets)
        std::memset(target.table, 0, target.length);
    std::memset(co_tables.Ov000_gNoBoost, 0, sizeof(co_tables.Ov000_gNoBoost));
    std::memset(co_tables.data_0216e03c, 0, sizeof(co_tables.data_0216e03c));
}
KEST_MODULE_RESET(Data, port_native_commanders_reset)
