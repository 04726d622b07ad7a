/*
 * Checks that the rule, map header, unit and player records of a battle survive being written to
 * and read from fixed-size byte blocks. One parameterised test loads patterned bytes into a fresh
 * record, saves it and compares the result with the input. That alone would pass if load and save
 * agreed on a wrong position, so four further tests write a block by hand, field by field, and
 * check what the loader puts in each member. Saving is exercised only by the round trip, so the
 * two kinds of test need each other.
 */
#include "game/rules/battle_state.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace battle_state_test {
namespace {

// Loads a block into a fresh record and saves it again.
template <typename Record, size_t N>
kit::Bytes reload(const kit::Bytes& block, void (*load)(Record&, std::span<const uint8_t, N>),
    void (*save)(const Record&, std::span<uint8_t, N>))
{
    // The record starts value-initialised, so a byte that the loader skips cannot come back from
    // an earlier load.
    auto record = std::make_unique<Record>();
    // N is deduced from the signatures of load and save, so both must agree on one size. A span of
    // fixed extent does not adapt to a shorter block: the caller must pass at least N bytes.
    load(*record, std::span<const uint8_t, N>(block.data(), N));
    kit::Bytes out(N);
    save(*record, std::span<uint8_t, N>(out.data(), N));
    return out;
}

// One row per record type. The size must equal the extent of the functions behind reload, since
// the block is built from the former and read with the latter.
struct BlockCase {
    const char* name;
    size_t size;
    // A plain function pointer hides the record type, so rows for different records share one
    // table; lambdas without captures convert to it.
    kit::Bytes (*reload)(const kit::Bytes& block);
};

class SaveBlockTest : public kest_test::TableTest<BlockCase> { };

// Every byte, reserved ones included, comes back unchanged.
KEST_TABLE_TEST(SaveBlockTest, RoundTripsByteForByte)
{
    // At a given position the three seeds shift the byte by 0, 11 and 23 (mod 256), so it is zero
    // for at most one of them. A dropped byte that reads back as zero can therefore not match in
    // all three runs.
    for (uint32_t seed : { 0u, 1u, 0xA5u }) {
        kit::ByteWriter writer;
        // The step 37 is odd, so the low bytes do not repeat within 256 positions, and a byte
        // saved in the wrong place differs from the one expected there. Seed 0 starts 5, 42, 79.
        for (size_t i = 0; i < table_row().size; ++i)
            writer.u8(static_cast<uint32_t>(i * 37 + seed * 11 + 5));
        kit::Bytes block = writer.take();
        EXPECT_EQ(table_row().reload(block), block) << "seed " << seed;
    }
}

KEST_TABLE(Blocks, SaveBlockTest,
    kest_test::table_values(
        BlockCase { "Rules", kRuleBlockSize,
            [](const kit::Bytes& b) { return reload(b, BattleRules_LoadBlock, BattleRules_SaveBlock); } },
        BlockCase { "MapHeader", kMapHeaderSaveSize,
            [](const kit::Bytes& b) { return reload(b, MapHeader_LoadBlock, MapHeader_SaveBlock); } },
        BlockCase { "Unit", kUnitRecordSize,
            [](const kit::Bytes& b) { return reload(b, UnitRecord_LoadBlock, UnitRecord_SaveBlock); } },
        BlockCase { "Player", kPlayerRecordSize,
            [](const kit::Bytes& b) { return reload(b, PlayerRecord_LoadBlock, PlayerRecord_SaveBlock); } }),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// The writer only appends, so a field's position is the number of bytes written before it. Adding
// or resizing a field here moves all that follow, and the numbers in the trailing comments have to
// move with them.
TEST(BattleStateBlocks, RuleBlockFieldsSitAtTheirPositions)
{
    kit::ByteWriter w;
    w.u8(GAME_SURVIVAL).u8(2).u8(0xA2).u8(1); // 0-3
    // Neighbouring switches alternate between 1 and 0, so a loader that is off by one byte fails
    // on them.
    w.u8(1).u8(0).u8(1).u8(0).fill(4, 0xA8); // 4-11
    for (uint32_t i = 0; i < 5; ++i) // 12-31
        w.u32(0x01010101u * (i + 1));
    w.u32(2500).u32(36000); // 32 funds per property, 36 time limit
    w.u8(20).u8(15).u8(4).u8(1).u8(1).u8(1).u8(1).u8(0xAF); // 40-47
    w.u16(213).u8(1).u8(0xB3).u8(3); // 48 linked map, 50 two-front, 52 computer level
    // Players count from 1, so the byte at 53 is the entry of index 0 and holds filler; player 1's
    // army is at 54. From byte 40 on, filler is 0x80 plus its own position, here 0x80 + 53 = 0xB5,
    // which makes a misplaced read easy to trace.
    w.u8(0xB5).u8(5).u8(2).u8(3).u8(4); // 53 + p army
    w.u8(0xBA).u8(1).u8(2).u8(0).u8(2); // 58 + p controller
    // Two bytes per player, with index 0 again filler: player 3's pair is at 63 + 2 * 3 = 69 and
    // 70, holding 23 and 9.
    w.u8(0xBF).u8(0xC0).u8(20).u8(21).u8(22).u8(17).u8(23).u8(9).u8(24).u8(19); // 63 + 2p CO pairs
    w.u8(0xC9).u8(0).u8(0).u8(1).u8(1).fill(4, 0xCE); // 73 + p team, 78-81
    for (int32_t i = 0; i < 8; ++i) // 82-97
        w.i16(-1 - i);
    w.u8(1).u8(0xE3); // 98 CO select phase, 99
    kit::Bytes block = w.take();
    // This must stop the test, not just record a failure: the fixed-extent span below takes the
    // size on trust.
    ASSERT_EQ(block.size(), kRuleBlockSize);

    BattleRules rules {};
    BattleRules_LoadBlock(rules, std::span<const uint8_t, kRuleBlockSize>(block.data(), kRuleBlockSize));
    EXPECT_EQ(rules.game_kind, GAME_SURVIVAL);
    EXPECT_EQ(rules.war_room_option, 2);
    EXPECT_EQ(rules.restored_status, 1);
    EXPECT_EQ(rules.power_meters_on, 1);
    EXPECT_EQ(rules.co_effects_on, 0);
    EXPECT_EQ(rules.skills_for_humans, 1);
    EXPECT_EQ(rules.skills_for_computer, 0);
    EXPECT_EQ(rules.funds_per_property, 2500u);
    EXPECT_EQ(rules.time_limit, 36000u);
    EXPECT_EQ(rules.day_limit, 20);
    EXPECT_EQ(rules.property_goal, 15);
    EXPECT_EQ(rules.battle_animations, 4);
    EXPECT_EQ(rules.battle_music, 1);
    EXPECT_EQ(rules.no_luck, 1);
    EXPECT_EQ(rules.transfer_rule, 1);
    EXPECT_EQ(rules.linked_map_id, 213);
    EXPECT_EQ(rules.two_front, 1);
    EXPECT_EQ(rules.computer_level, 3);
    const uint8_t armies[] = { 5, 2, 3, 4 };
    const uint8_t controllers[] = { 1, 2, 0, 2 };
    const uint8_t pairs[][2] = { { 20, 21 }, { 22, 17 }, { 23, 9 }, { 24, 19 } };
    const uint8_t teams[] = { 0, 0, 1, 1 };
    // The expected arrays start at player 1, hence p - 1, while the record's arrays are indexed by
    // the player number itself.
    for (uint32_t p = 1; p <= kPlayerCount; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(rules.army[p], armies[p - 1]);
        EXPECT_EQ(rules.controller[p], controllers[p - 1]);
        EXPECT_EQ(rules.co_pair[p][0], pairs[p - 1][0]);
        EXPECT_EQ(rules.co_pair[p][1], pairs[p - 1][1]);
        EXPECT_EQ(rules.team[p], teams[p - 1]);
    }
    // The last of the eight signed values, -1 - 7, at bytes 96-97; it also shows that the sign
    // survives.
    EXPECT_EQ(rules.unk_52[7], -8);
    EXPECT_EQ(rules.co_select_phase, 1);
}

// The header in memory is larger than its saved block, so loading must fill the front part and
// leave the remainder alone.
TEST(BattleStateBlocks, MapHeaderBlockLeavesTheRestOfTheHeader)
{
    kit::ByteWriter w;
    // The name field takes 26 bytes: 11 characters, then 15 of padding, which must also end the
    // string for the comparison below.
    w.text("Twin Rivers").fill(26 - 11); // 0 name
    w.u16(40).u16(32).i16(-16).i16(48).i16(-32).i16(64).i16(-1).i16(3).u16(5); // 26-43
    w.u8(4).fill(3, 0xAD).u32(1).u16(248).u8(0xB6); // 44 player count, 48 front finished, 52 map id
    w.u8(3).u8(1).u8(2).u8(kWeatherRain).u8(1).u8(kWeatherSand).u8(kWeatherClear).fill(2, 0xBE); // 55-63
    kit::Bytes block = w.take();
    ASSERT_EQ(block.size(), kMapHeaderSaveSize);

    auto header = std::make_unique<MapHeader>();
    // The marker has to be set before loading. The block ends at byte 64 and its bytes 62-63 land
    // in the first two elements, so those become 0xBE while element 2 and the last one must still
    // be 0x77.
    std::memset(header->unk_3E, 0x77, sizeof(header->unk_3E));
    MapHeader_LoadBlock(*header, std::span<const uint8_t, kMapHeaderSaveSize>(block.data(), kMapHeaderSaveSize));
    EXPECT_STREQ(header->name, "Twin Rivers");
    EXPECT_EQ(header->width, 40);
    EXPECT_EQ(header->height, 32);
    EXPECT_EQ(header->scroll_x, -16);
    EXPECT_EQ(header->scroll_y, 48);
    EXPECT_EQ(header->scroll_copy_x, -32);
    EXPECT_EQ(header->scroll_copy_y, 64);
    EXPECT_EQ(header->scroll_cell_x, -1);
    EXPECT_EQ(header->scroll_cell_y, 3);
    EXPECT_EQ(header->scroll_direction, 5);
    EXPECT_EQ(header->player_count, 4);
    EXPECT_EQ(header->front_finished, 1u);
    EXPECT_EQ(header->map_id, 248);
    EXPECT_EQ(header->victory_rules, 3);
    EXPECT_EQ(header->fog, 1);
    EXPECT_EQ(header->land, 2);
    EXPECT_EQ(header->weather, kWeatherRain);
    EXPECT_EQ(header->random_weather, 1);
    EXPECT_EQ(header->next_weather, kWeatherSand);
    EXPECT_EQ(header->base_weather, kWeatherClear);
    EXPECT_EQ(header->unk_3E[0], 0xBE);
    EXPECT_EQ(header->unk_3E[1], 0xBE);
    EXPECT_EQ(header->unk_3E[2], 0x77);
    EXPECT_EQ(header->unk_3E[sizeof(header->unk_3E) - 1], 0x77);
}

TEST(BattleStateBlocks, UnitRecordFieldsSitAtTheirPositions)
{
    // Three values share 16 bits: 7 bits, 4 bits and 5 bits from the bottom up, giving 0x64C9
    // here. The battle script test uses the low 7 as HP and the top 5 as capture progress, which
    // stays below 20 and so fits under their limit of 31.
    const uint32_t status = 73u | (9u << 7) | (12u << 11);
    // Two 6-bit values and 4 bits above them, 0xA5D1 in all. The nonzero top bits prove that the
    // second value needs its mask after the shift.
    const uint32_t target = 17u | (23u << 6) | (0xAu << 12);
    kit::ByteWriter w;
    w.u8(5).u8(0x21).u8(12).u8(7).u8(130).u8(0).u16(status).u8(0x80 | 55).u8(0xEE).u16(target).u8(0x13).u8(0xEF);
    kit::Bytes block = w.take();
    ASSERT_EQ(block.size(), kUnitRecordSize);

    UnitRecord unit {};
    UnitRecord_LoadBlock(unit, std::span<const uint8_t, kUnitRecordSize>(block.data(), kUnitRecordSize));
    EXPECT_EQ(unit.type, 5);
    EXPECT_EQ(unit.flags, 0x21);
    EXPECT_EQ(unit.x, 12);
    EXPECT_EQ(unit.y, 7);
    EXPECT_EQ(unit.cargo[0], 130);
    EXPECT_EQ(unit.cargo[1], 0);
    EXPECT_EQ(unit.status & 0x7F, 73);
    EXPECT_EQ((unit.status >> 7) & 0xF, 9);
    EXPECT_EQ(unit.status >> 11, 12);
    // The byte is stored with its top bit set (0x80 + 55 = 183), so a reader has to mask it to get
    // 55.
    EXPECT_EQ(unit.fuel & 0x7F, 55);
    EXPECT_EQ(unit.computer_target & 0x3F, 17);
    EXPECT_EQ((unit.computer_target >> 6) & 0x3F, 23);
    EXPECT_EQ(unit.computer_order, 0x13);
}

TEST(BattleStateBlocks, PlayerRecordFieldsSitAtTheirPositions)
{
    kit::ByteWriter w;
    w.u32(999999).u32(123456).i32(-4000).u32(77000); // 0-15
    w.u8(1).u8(2).u8(3).u8(4).u8(5).u8(21); // 16-21 property counts and total
    w.u16(12).u8(0x03).u8(2).u8(2).u8(0x02); // 22 defeat day, 24 reason, 25 army, 26, 27
    w.u16(6).u16(9).u8(0xA0).u8(0xA1).u8(3).u8(99).u8(0xA4).u8(1); // 28-37
    // Negative values of both widths: the last one is stored as the byte 0xF6 and must read back
    // as -10, not 246.
    w.i16(-20).i16(30).u8(static_cast<uint8_t>(-10)).u8(3).u8(1).u8(4).u8(2); // 38-46
    // 0x80 is the smallest byte that would turn negative if the coordinate were read as signed.
    w.u8(0x80).u8(0).u8(11).u8(13).u8(1).u8(1).u8(49); // 47-53
    for (uint32_t t = 0; t < kUnitTypeCount; ++t)
        w.u8(t + 1); // 54 + t built
    // Built counts run from 1 to 27 and lost counts from 200 to 226, so the ranges do not overlap,
    // and checking the first and last of each shows where one array ends and the next begins. All
    // values still fit a byte.
    for (uint32_t t = 0; t < kUnitTypeCount; ++t)
        w.u8(200 + t); // 81 + t lost
    w.u32(0x12345678).u32(0x0000041C); // 108, 112 CO slots
    // Each word has one different bit set. The eight words form two groups of four, so
    // skills[1][3] is word 7, with bit 7 * 3 = 21.
    for (uint32_t i = 0; i < 8; ++i)
        w.u32(1u << (i * 3)); // 116, 132 skills
    w.u32(86400); // 148 time used
    kit::Bytes block = w.take();
    ASSERT_EQ(block.size(), kPlayerRecordSize);

    PlayerRecord player {};
    PlayerRecord_LoadBlock(player, std::span<const uint8_t, kPlayerRecordSize>(block.data(), kPlayerRecordSize));
    EXPECT_EQ(player.funds, 999999u);
    EXPECT_EQ(player.funds_spent, 123456u);
    EXPECT_EQ(player.income, -4000);
    EXPECT_EQ(player.damage_taken, 77000u);
    EXPECT_EQ(player.bases, 1);
    EXPECT_EQ(player.comm_towers, 5);
    EXPECT_EQ(player.property_total, 21);
    EXPECT_EQ(player.defeat_day, 12);
    EXPECT_EQ(player.defeat_reason, 3);
    EXPECT_EQ(player.army, 2);
    EXPECT_EQ(player.controller, 2);
    EXPECT_EQ(player.vision_mask, 2);
    EXPECT_EQ(player.kills_this_turn, 6);
    EXPECT_EQ(player.best_kills, 9);
    EXPECT_EQ(player.objects_kind3, 0xA0);
    EXPECT_EQ(player.objects_kind4, 0xA1);
    EXPECT_EQ(player.objects_hit, 3);
    EXPECT_EQ(player.special_kills, 99);
    EXPECT_EQ(player.objects_kind9, 0xA4);
    EXPECT_EQ(player.power_used, 1);
    EXPECT_EQ(player.firepower_bonus, -20);
    EXPECT_EQ(player.defence_bonus, 30);
    EXPECT_EQ(player.terrain_star_change, -10);
    EXPECT_EQ(player.move_cost_selector, 3);
    EXPECT_EQ(player.team, 1);
    EXPECT_EQ(player.colour_slot, 4);
    EXPECT_EQ(player.computer_mode, 2);
    EXPECT_EQ(player.hq_x, 0x80);
    EXPECT_EQ(player.saved_cursor_x, 11);
    EXPECT_EQ(player.saved_cursor_y, 13);
    EXPECT_EQ(player.yield_flag, 1);
    EXPECT_EQ(player.hq_lost, 1);
    EXPECT_EQ(player.unit_count, 49);
    EXPECT_EQ(player.units_built[0], 1);
    EXPECT_EQ(player.units_built[26], 27);
    EXPECT_EQ(player.units_lost[0], 200);
    EXPECT_EQ(player.units_lost[26], 226);
    EXPECT_EQ(player.co_slot[0], 0x12345678u);
    // Only the low 7 bits are compared: 0x41C & 0x7F is 0x1C.
    EXPECT_EQ(player.co_slot[1] & 0x7F, 0x1C);
    EXPECT_EQ(player.skills[0][0], 1u);
    EXPECT_EQ(player.skills[1][3], 1u << 21);
    EXPECT_EQ(player.time_used, 86400u);
}

} // namespace
} // namespace battle_state_test
