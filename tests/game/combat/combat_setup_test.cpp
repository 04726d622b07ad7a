// The Combat army: the CO grid's moves with and without unlocks, the shop's budget and refunds, readiness, the stage
// map decoder and the checkpoint's round trip and refusals.
#include "game/combat/combat_setup.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace combat_setup_test {
namespace {

CombatSetup fresh()
{
    CombatSetup setup;
    std::memset(&setup, 0x77, sizeof(setup));
    port_cm_reset(&setup);
    return setup;
}

TEST(CombatShopTest, BuyingStopsAtTheBudgetAndAtTwentyUnits)
{
    CombatSetup setup = fresh();
    EXPECT_EQ(setup.budget, 20000u);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(port_cm_buy(&setup, 3), 1); // 6,000 each
    EXPECT_EQ(setup.budget, 2000u);
    EXPECT_EQ(port_cm_buy(&setup, 3), 0);
    EXPECT_EQ(port_cm_buy(&setup, 4), 0); // no column 4
    EXPECT_EQ(setup.count, 3);
    EXPECT_EQ(port_cm_buy(&setup, 0), 1);
    EXPECT_EQ(setup.kinds[3], 1);
    EXPECT_EQ(setup.budget, 1000u);
    // Twenty units, then a twenty-first whatever the budget.
    CombatSetup full = fresh();
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(port_cm_buy(&full, 0), 1);
    full.budget = 20000;
    EXPECT_EQ(port_cm_can_buy(&full, 0), 0);
    EXPECT_EQ(port_cm_buy(&full, 0), 0);
}

TEST(CombatShopTest, RefundsGiveBackTheLastUnitsPrice)
{
    CombatSetup setup = fresh();
    EXPECT_EQ(port_cm_refund(&setup), 0);
    port_cm_buy(&setup, 0); // kind 1
    port_cm_buy(&setup, 3); // kind 5
    EXPECT_EQ(setup.budget, 13000u);
    EXPECT_EQ(port_cm_refund(&setup), 1);
    EXPECT_EQ(setup.budget, 19000u);
    EXPECT_EQ(setup.kinds[1], 0);
    EXPECT_EQ(port_cm_refund(&setup), 1);
    EXPECT_EQ(setup.budget, 20000u);
    EXPECT_EQ(setup.count, 0);
    // A kind-2 unit (only from a checkpoint) cannot be refunded.
    setup.count = 1;
    setup.kinds[0] = 2;
    setup.budget = 19000;
    EXPECT_EQ(port_cm_refund(&setup), 0);
    EXPECT_EQ(setup.count, 1);
}

struct ReadyCase {
    const char* name;
    std::vector<uint8_t> kinds;
    uint32_t budget;
    uint8_t co;
    int ready;
};

const ReadyCase kReady[] = {
    { "OneFootUnit", { 1 }, 19000, 0, 1 },
    { "KindTwoCountsAsFoot", { 2, 5 }, 13000, 6, 1 },
    { "NoUnit", {}, 20000, 0, 0 },
    { "BudgetDoesNotAddUp", { 1 }, 19001, 0, 0 },
    { "UnknownKind", { 6 }, 19000, 0, 0 },
    { "CoSeven", { 1 }, 19000, 7, 0 },
};

class CombatReadyTest : public kest_test::TableTest<ReadyCase> { };

KEST_TABLE_TEST(CombatReadyTest, AnArmyIsReadyWhenItsUnitsAndBudgetAddUp)
{
    const ReadyCase& c = table_row();
    CombatSetup setup = fresh();
    for (size_t i = 0; i < c.kinds.size(); ++i)
        setup.kinds[i] = c.kinds[i];
    setup.count = static_cast<uint8_t>(c.kinds.size());
    setup.budget = c.budget;
    setup.co = c.co;
    EXPECT_EQ(port_cm_ready(&setup), c.ready);
}

KEST_TABLE(Armies, CombatReadyTest, kest_test::table_rows(kReady), kest_test::CaseName());

struct MoveCase {
    const char* name;
    uint32_t unlocks;
    uint8_t co;
    uint8_t anchor;
    uint32_t direction; // 0 left, 1 right, 2 up, 3 down
    int result;
    uint8_t co_after;
    uint8_t anchor_after;
};

const MoveCase kMoves[] = {
    // Without unlocks cells 3 and 6 are tried and refused: down from 0 comes back to row 0.
    { "DownWithoutUnlocksStays", 0, 0, 0, 3, 0, 0, 0 },
    { "UpWithoutUnlocksStays", 0, 0, 0, 2, 0, 0, 0 },
    { "RightWrapsToTheFirstColumn", 0, 2, 2, 1, 0, 0, 2 },
    { "LeftWrapsToTheLastColumn", 0, 0, 0, 0, 2, 2, 0 },
    { "DownWithAllUnlocks", 15, 0, 0, 3, 1, 3, 3 },
    // Up from cell 1: row 2 has no cell 7, so row 1's cell 4.
    { "UpSkipsTheMissingCell", 15, 1, 1, 2, 1, 4, 4 },
    // Right from cell 6: cell 7 is missing, so upward from row 2: cell 4; the anchor stays 6.
    { "RightFromTheLastRowGoesUp", 15, 6, 6, 1, 4, 4, 6 },
    // The next right starts from the anchor's row again: cell 8 is missing, then cell 5.
    { "AFollowingRightStartsFromTheAnchorRow", 15, 4, 6, 1, 5, 5, 6 },
    // A locked CO is first moved back to cell 0.
    { "ALockedChoiceStartsFromCellZero", 0, 5, 5, 1, 1, 1, 0 },
    { "AnotherDirectionChangesNothing", 15, 4, 4, 7, 1, 4, 4 },
};

class CombatMoveTest : public kest_test::TableTest<MoveCase> { };

KEST_TABLE_TEST(CombatMoveTest, TheChoiceMovesOverTheAvailableCells)
{
    const MoveCase& c = table_row();
    CombatSetup setup = fresh();
    setup.co = c.co;
    setup.co_anchor = c.anchor;
    EXPECT_EQ(port_cm_move(&setup, c.unlocks, c.direction), c.result);
    EXPECT_EQ(setup.co, c.co_after);
    EXPECT_EQ(setup.co_anchor, c.anchor_after);
}

KEST_TABLE(Grid, CombatMoveTest, kest_test::table_rows(kMoves), kest_test::CaseName());

TEST(CombatGridTest, SelectTakesOnlyAvailableCos)
{
    CombatSetup setup = fresh();
    EXPECT_EQ(port_cm_select(&setup, 0b0100, 5), 1); // bit 5 - 3 = 2
    EXPECT_EQ(setup.co, 5);
    EXPECT_EQ(setup.co_anchor, 5);
    EXPECT_EQ(port_cm_select(&setup, 0b0100, 6), 0);
    EXPECT_EQ(port_cm_select(&setup, 15, 7), 0);
    EXPECT_EQ(setup.co, 5);
}

TEST(CombatMapTest, SizesAreCheckedBeforeTheCellsAreCopied)
{
    CombatMap map;
    std::memset(&map, 0x33, sizeof(map));
    // 1 x 1 with exactly 4 bytes: cell 0x0201.
    const uint8_t one[4] = { 1, 1, 0x01, 0x02 };
    ASSERT_EQ(port_cm_map_decode(&map, one, sizeof(one)), 1);
    EXPECT_EQ(map.size, 0x0101);
    EXPECT_EQ(map.cells[0], 0x0201);
    EXPECT_EQ(map.cells[1], 0);
    EXPECT_EQ(port_cm_map_decode(&map, one, 3), 0);
    // 30 x 43 is 1,290 cells, two more than a map holds.
    std::vector<uint8_t> big(2 + 2 * 1290, 1);
    big[0] = 30;
    big[1] = 43;
    EXPECT_EQ(port_cm_map_decode(&map, big.data(), big.size()), 0);
    const uint8_t empty[4] = { 0, 1, 0, 0 };
    EXPECT_EQ(port_cm_map_decode(&map, empty, sizeof(empty)), 0);
    EXPECT_EQ(map.cells[0], 0x0201); // refusals leave the map as it was
}

// The army of kinds 1, 5, 3 under CO 4.
CombatSetup three_units()
{
    CombatSetup setup = fresh();
    port_cm_buy(&setup, 0);
    port_cm_buy(&setup, 3);
    port_cm_buy(&setup, 1);
    setup.co = 4;
    setup.co_anchor = 4;
    return setup;
}

TEST(CombatCheckpointTest, AnArmyRoundTrips)
{
    const CombatSetup setup = three_units();
    uint8_t bytes[kCombatCheckpointBytes] = {};
    ASSERT_EQ(port_cm_checkpoint_encode(bytes, &setup, 2, 1, 0b010), 1);
    // 0x40 | 1, 0x40 | 0x80 | 5, 0x40 | 3, seventeen 0x40; count 3, CO 4 + 1, stage 2, difficulty 1.
    std::vector<uint8_t> expected = { 0x41, 0xC5, 0x43 };
    expected.resize(20, 0x40);
    expected.insert(expected.end(), { 3, 5, 2, 1 });
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 24), expected);
    CombatSetup back {};
    uint32_t stage = 0;
    uint32_t difficulty = 0;
    uint32_t lost = 0;
    ASSERT_EQ(port_cm_checkpoint_decode(&back, &stage, &difficulty, &lost, bytes), 1);
    EXPECT_EQ(std::memcmp(&back, &setup, sizeof(setup)), 0);
    EXPECT_EQ(stage, 2u);
    EXPECT_EQ(difficulty, 1u);
    EXPECT_EQ(lost, 0b010u);
    EXPECT_EQ(port_cm_checkpoint_valid(bytes), 1);
}

TEST(CombatCheckpointTest, EncodeRefusesLostMasksOutsideTheArmyAndAnArmyAllLost)
{
    const CombatSetup setup = three_units();
    uint8_t bytes[kCombatCheckpointBytes] = {};
    EXPECT_EQ(port_cm_checkpoint_encode(bytes, &setup, 2, 1, 0b111), 0);
    EXPECT_EQ(port_cm_checkpoint_encode(bytes, &setup, 2, 1, 0b1000), 0);
    EXPECT_EQ(port_cm_checkpoint_encode(bytes, &setup, 6, 1, 0), 0);
    EXPECT_EQ(port_cm_checkpoint_encode(bytes, &setup, 0, 1, 0), 0);
    EXPECT_EQ(port_cm_checkpoint_encode(bytes, &setup, 1, 3, 0), 0);
    CombatSetup empty = fresh();
    EXPECT_EQ(port_cm_checkpoint_encode(bytes, &empty, 1, 0, 0), 0);
    EXPECT_EQ(bytes[20], 0); // nothing written
}

struct DamagedCheckpoint {
    const char* name;
    size_t at;
    uint8_t value;
};

const DamagedCheckpoint kDamaged[] = {
    { "LostWithoutPresentBit", 0, 0x81 },
    { "KindSix", 0, 0x46 },
    { "KindZero", 2, 0x40 },
    { "EveryUnitLost", 0, 0xC1 }, // with the lost 0xC5 and a lost 0xC3 below
    { "CountZero", 20, 0 },
    { "CountTwentyOne", 20, 21 },
    { "CoZero", 21, 0 },
    { "CoEight", 21, 8 },
    { "StageZero", 22, 0 },
    { "StageSix", 22, 6 },
    { "DifficultyThree", 23, 3 },
};

class DamagedCheckpointTest : public kest_test::TableTest<DamagedCheckpoint> { };

KEST_TABLE_TEST(DamagedCheckpointTest, IsRefusedWithNothingWritten)
{
    const CombatSetup setup = three_units();
    uint8_t bytes[kCombatCheckpointBytes] = {};
    ASSERT_EQ(port_cm_checkpoint_encode(bytes, &setup, 2, 1, 0b010), 1);
    bytes[table_row().at] = table_row().value;
    if (std::string(table_row().name) == "EveryUnitLost")
        bytes[2] = 0xC3;
    CombatSetup out = fresh();
    uint32_t stage = 9;
    uint32_t difficulty = 9;
    uint32_t lost = 9;
    EXPECT_EQ(port_cm_checkpoint_decode(&out, &stage, &difficulty, &lost, bytes), 0);
    EXPECT_EQ(port_cm_checkpoint_valid(bytes), 0);
    EXPECT_EQ(out.budget, 20000u);
    EXPECT_EQ(stage, 9u);
    EXPECT_EQ(lost, 9u);
}

KEST_TABLE(Checkpoints, DamagedCheckpointTest, kest_test::table_rows(kDamaged), kest_test::CaseName());

// Twenty units of 1,000 spend the whole budget; a checkpoint whose prices run past it is refused.
TEST(CombatCheckpointTest, PricesPastTheBudgetAreRefused)
{
    uint8_t bytes[kCombatCheckpointBytes];
    std::memset(bytes, 0x45, 20); // twenty kind-4 units of 5,000
    bytes[20] = 20;
    bytes[21] = 1;
    bytes[22] = 1;
    bytes[23] = 0;
    EXPECT_EQ(port_cm_checkpoint_valid(bytes), 0);
    std::memset(bytes, 0x41, 20); // twenty of 1,000: exactly 20,000
    EXPECT_EQ(port_cm_checkpoint_valid(bytes), 1);
}

} // namespace
} // namespace combat_setup_test
