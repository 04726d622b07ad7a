/*
 * Keeps a private copy of the kit's rules files in which combat modifiers are set to neutral
 * values, so that a test can switch on just the numbers it is about. The setters edit that copy
 * and return the object for chaining; the game's global tables change when bind() is called. Class
 * records and terrain tables need storage of their own, which is handed out from small pools of
 * spare blocks in the commanders payload. bind_default() loads the kit's unedited files instead.
 */
#include "tools/fixture_kit/combat_data.h"

#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "tools/fixture_kit/commanders_writer.h"
#include "tools/fixture_kit/presentation_writer.h"

#include <cstring>
#include <stdexcept>

namespace kit {

namespace {

// The bytes of a unit record's chart.
constexpr uint32_t kChartBytes = 64;

// CO record and power block offsets.
constexpr uint32_t kCoArmy = 38;
constexpr uint32_t kCoTagFirepower = 132;
constexpr uint32_t kBlockSkills = 8;
constexpr uint32_t kBlockStarCut = 42;
// This field and the class records hold block addresses, not values; the records are 11 addresses
// of four bytes each, at 84..127 of the power block.
constexpr uint32_t kBlockTerrainTable = 44;
constexpr uint32_t kBlockClassRecords = 84;
constexpr uint32_t kClassRecordCount = 11;
constexpr uint32_t kPowerStates = 3;

// Commander rules blocks: the eight-byte blocks given to class records of their own, the twenty-byte blocks the
// class records point at by default, the five default terrain tables and the 32-byte blocks no CO names.
constexpr uint32_t kRecordBlockFirst = 28;
constexpr uint32_t kRecordBlockEnd = 73;
constexpr uint32_t kDefaultRecordFirst = 73;
constexpr uint32_t kDefaultRecordEnd = 121;
constexpr uint32_t kDefaultTableFirst = 121;
constexpr uint32_t kDefaultTableEnd = 126;
constexpr uint32_t kTableBlockFirst = 126;
constexpr uint32_t kTableBlockEnd = 130;
// Zero can mark "none" because the table blocks handed out start at 126.
constexpr uint32_t kNoTable = 0;

constexpr int16_t kNeutralGoodLuck = 1;
constexpr uint8_t kNeutralTagFirepower = 100;

// Offset of a power state's block inside a CO record; level runs from 0 to 2.
uint32_t block_base(uint32_t level)
{
    return CommandersBuilder::kPowerBlockOffset + CommandersBuilder::kPowerBlockSize * level;
}

// Writes a byte at a payload offset (CO record 0 starts at offset 0).
void put_payload(CommandersBuilder& commanders, uint32_t at, uint8_t value)
{
    commanders.co_u8(0, at, value);
}

// The cast keeps the bit pattern, so negative values survive as two's complement.
void put_payload_i16(CommandersBuilder& commanders, uint32_t at, int16_t value)
{
    commanders.co_u16(0, at, static_cast<uint16_t>(value));
}

void zero_block(CommandersBuilder& commanders, uint32_t block)
{
    for (uint32_t i = 0; i < CommandersBuilder::block_length(block); ++i)
        put_payload(commanders, CommandersBuilder::block_offset(block) + i, 0);
}

// Returns false at the first step that fails. The commander tables are filled first, so they may
// already hold the new data when a later step fails.
bool bind_files(const RulesDataFiles& files)
{
    const Bytes& payload = files.commanders.payload();
    if (native_commanders::bind_payload(payload.data(), payload.size(), co_tables.gCoTable) != 1)
        return false;
    const Bytes& area = files.presentation.record("unit_terrain_bytes");
    // The sizes must match exactly before the copy, or memcpy would read or write past an array.
    if (area.size() != sizeof(unit_terrain_bytes))
        return false;
    std::memcpy(unit_terrain_bytes, area.data(), area.size());
    // Takes no arguments, so the global bytes have to be in place before this call.
    return port_native_bind_unit_terrain() == 1;
}

// The battle builder's files: built once a process (they depend on nothing but the kit's constants) and copied or
// read from here.
const RulesDataFiles& default_rules_files()
{
    static const RulesDataFiles files;
    return files;
}

} // namespace

// The neutral data is built once per process and each new object copies it, which spares the long
// loops of the other constructor. The Build tag selects that constructor; a plain default
// construction here would re-enter the static's own initialisation.
CombatData::CombatData()
    : CombatData([] {
        static const CombatData built { Build {} };
        return built;
    }())
{
}

// Starts from the kit's files and neutralises them. The block counters are copied along with the
// files, so each default-constructed object begins with full pools.
CombatData::CombatData(Build)
    : files_(default_rules_files())
    , next_record_block_(kRecordBlockFirst)
    , next_table_block_(kTableBlockFirst)
{
    for (auto& row : table_blocks_)
        for (uint32_t& block : row)
            block = kNoTable;
    for (uint8_t type = 0; type < kUnitTypeCount; ++type)
        for (uint32_t at = 0; at < kChartBytes; ++at)
            files_.presentation.unit_u8(type, kUnitChart + at, 0);

    CommandersBuilder& commanders = files_.commanders;
    // Clearing the shared default blocks neutralises the class records that point at them, without
    // touching the pointers. The value at offset 4 is left alone.
    for (uint32_t block = kDefaultRecordFirst; block < kDefaultRecordEnd; ++block) {
        put_payload_i16(commanders, CommandersBuilder::block_offset(block), 0); // firepower
        put_payload_i16(commanders, CommandersBuilder::block_offset(block) + 2, 0); // defence
        put_payload_i16(commanders, CommandersBuilder::block_offset(block) + 6, 0); // range
    }
    for (uint32_t block = kDefaultTableFirst; block < kDefaultTableEnd; ++block)
        zero_block(commanders, block);
    for (uint32_t co = 0; co < CommandersBuilder::kCos; ++co) {
        for (uint32_t level = 0; level < kPowerStates; ++level) {
            for (CoField field : { CoField::BadLuck, CoField::Counter, CoField::CostPercent, CoField::Capture,
                     CoField::TowerFirepower, CoField::TowerDefence })
                co_value(co, level, field, 0);
            co_value(co, level, CoField::GoodLuck, kNeutralGoodLuck);
            co_star_cut(co, level, 0);
            for (uint32_t at = 0; at < 16; ++at)
                commanders.co_u8(co, block_base(level) + kBlockSkills + at, 0);
        }
        for (uint32_t partner = 0; partner < CommandersBuilder::kCos; ++partner)
            commanders.co_u8(co, kCoTagFirepower + partner, kNeutralTagFirepower);
        // Clears one u16 in each of three 8-byte entries, at 110, 118 and 126; the tag firepower
        // bytes follow from 132.
        for (uint32_t entry = 0; entry < 3; ++entry)
            commanders.co_u16(co, 110 + 8 * entry, 0);
    }
}

// The chart is two rows of 32 columns, so row 1, column 5 is byte 37. Neither index is checked
// here, and a column of 32 would land in the next row.
CombatData& CombatData::chart(uint8_t type, uint32_t row, uint32_t column, uint8_t value)
{
    files_.presentation.unit_u8(type, kUnitChart + 32 * row + column, value);
    return *this;
}

CombatData& CombatData::cost(uint8_t type, uint16_t cost_div10)
{
    // Low byte first: 700 is stored as 188, then 2.
    files_.presentation.unit_u8(type, kUnitCost, static_cast<uint8_t>(cost_div10))
        .unit_u8(type, kUnitCost + 1, static_cast<uint8_t>(cost_div10 >> 8));
    return *this;
}

CombatData& CombatData::charge_per_hp(uint8_t type, uint8_t charge)
{
    files_.presentation.unit_u8(type, kUnitCharge, charge);
    return *this;
}

CombatData& CombatData::max_ammo(uint8_t type, uint8_t ammo)
{
    files_.presentation.unit_u8(type, kUnitMaxAmmo, ammo);
    return *this;
}

CombatData& CombatData::ranges(uint8_t type, uint8_t attack_kind, uint8_t max_range)
{
    files_.presentation.unit_u8(type, kUnitAttackKind, attack_kind).unit_u8(type, kUnitMaxRange, max_range);
    return *this;
}

CombatData& CombatData::category(uint8_t type, uint8_t category)
{
    files_.presentation.unit_u8(type, kUnitCategory, category);
    return *this;
}

CombatData& CombatData::kind_flags(uint8_t type, uint8_t flags)
{
    files_.presentation.unit_u8(type, kUnitKindFlags, flags);
    return *this;
}

CombatData& CombatData::terrain_stars(uint8_t kind, uint32_t stars)
{
    files_.presentation.terrain_value(kind, kTerrainStarsValue, stars);
    return *this;
}

// The enumerator's value is itself the byte offset within the power block.
CombatData& CombatData::co_value(uint32_t co, uint32_t level, CoField field, int16_t value)
{
    files_.commanders.co_u16(co, block_base(level) + static_cast<uint32_t>(field), static_cast<uint16_t>(value));
    return *this;
}

CombatData& CombatData::co_star_cut(uint32_t co, uint32_t level, uint8_t stars)
{
    files_.commanders.co_u8(co, block_base(level) + kBlockStarCut, stars);
    return *this;
}

CombatData& CombatData::co_stars(uint32_t co, uint32_t power_stars, uint32_t super_stars)
{
    files_.commanders.co_u32(co, CommandersBuilder::kPowerStarsOffset, power_stars)
        .co_u32(co, CommandersBuilder::kSuperStarsOffset, super_stars);
    return *this;
}

// Skills are numbered from 1, one bit each in a 16-byte field, so n runs from 1 to 128. Skill 10
// is bit 1 of byte 1. The bit is ORed in, leaving skills set earlier in place.
CombatData& CombatData::co_skill(uint32_t co, uint32_t level, uint32_t n)
{
    uint32_t at = block_base(level) + kBlockSkills + (n - 1) / 8;
    files_.commanders.co_u8(co, at, static_cast<uint8_t>(files_.commanders.co_u8_at(co, at) | 1u << ((n - 1) % 8)));
    return *this;
}

// Gives one class record a block of its own. Each call uses up a new block, even when it repeats
// the same record, so an object has room for 45 calls.
CombatData& CombatData::class_record(
    uint32_t co, uint32_t level, uint32_t record, int16_t firepower, int16_t defence, int16_t range)
{
    // Tested before anything is written, so a throw leaves the object unchanged.
    if (record >= kClassRecordCount || next_record_block_ >= kRecordBlockEnd)
        throw std::out_of_range("CombatData::class_record: no record or no free block left");
    uint32_t block = next_record_block_++;
    uint32_t at = CommandersBuilder::block_offset(block);
    CommandersBuilder& commanders = files_.commanders;
    put_payload_i16(commanders, at, firepower);
    put_payload_i16(commanders, at + 2, defence);
    put_payload_i16(commanders, at + 4, 0);
    put_payload_i16(commanders, at + 6, range);
    // Repointing the record, rather than editing its default block, keeps the change away from
    // other records that use that block.
    commanders.power_u32(co, level, kBlockClassRecords + 4 * record, CommandersBuilder::block_address(block));
    return *this;
}

// The first call for a CO and level takes a 32-byte block, and later calls for the same pair add
// to it. An object can therefore cover four such pairs. Kinds not set stay at 0, and kind must be
// below 32.
CombatData& CombatData::terrain_firepower(uint32_t co, uint32_t level, uint8_t kind, int8_t value)
{
    uint32_t& block = table_blocks_[co][level];
    if (block == kNoTable) {
        if (next_table_block_ >= kTableBlockEnd)
            throw std::out_of_range("CombatData::terrain_firepower: no free 32-byte block left");
        block = next_table_block_++;
        zero_block(files_.commanders, block);
        files_.commanders.power_u32(co, level, kBlockTerrainTable, CommandersBuilder::block_address(block));
    }
    // A negative value is stored as its byte pattern: -10 becomes 246.
    put_payload(files_.commanders, CommandersBuilder::block_offset(block) + kind, static_cast<uint8_t>(value));
    return *this;
}

// Uses tag entry 0, so a second call for the same CO replaces the first pairing there, while the
// earlier partner's firepower byte keeps its value. The word at offset 112 is read back and passed
// on instead of a new one.
CombatData& CombatData::tag(uint32_t co, uint32_t partner, uint16_t stars, uint8_t firepower)
{
    files_.commanders.tag(co, 0, static_cast<uint16_t>(partner), stars, files_.commanders.co_u32_at(co, 112));
    files_.commanders.co_u8(co, kCoTagFirepower + partner, firepower);
    return *this;
}

CombatData& CombatData::army(uint32_t co, uint8_t army)
{
    files_.commanders.co_u8(co, kCoArmy, army);
    return *this;
}

// The unit and terrain bytes are copied out, so later edits to them need another bind() to reach
// the game.
bool CombatData::bind() const
{
    return bind_files(files_);
}

// Loads the kit's own numbers, not the neutral ones a new CombatData starts with.
bool CombatData::bind_default()
{
    return bind_files(default_rules_files());
}

} // namespace kit
