// What a selected unit does where it goes: drops, joins, captures, the Fire row of an indirect unit, and the cell
// chosen to fire from; each driven through the battle input with scripted keys, the menu rows called as the command
// menu calls them.
#include "game/rules/play_records.h"
#include "game/rules/rules_cells.h"
#include "tests/game/battle_view/command_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/temp_dir.h"

#include <string>
#include <vector>

namespace battle_targeting_test {
namespace {

using command_test::hook_log;
using kit::kArtillery;
using kit::kCopter;
using kit::kFoot;
using kit::kTank;

using TargetingTest = command_test::Fixture<>;

// Play counters of captures begun and completed (counters 14 and 15 of the block at byte 892).
constexpr uint32_t kCapturesBegun = 892 + 4 * 14;
constexpr uint32_t kCapturesDone = 892 + 4 * 15;

// --- Drops -------------------------------------------------------------------------------------------------------

TEST_F(TargetingTest, DropGoesOnlyOntoAFreeCellAndAHiddenEnemyBlocksSilently)
{
    // A copter with a foot unit aboard flies from (1, 3) to (1, 1); above it a foot unit of player 2 hides in the
    // forest (not seen from where the copter stands now), below it an empty road; sea to both sides.
    kit::BattleBuilder b = battle({ "~F~", "~.~", "~=~", "~.~" });
    b.fog(true).unit(1, kCopter, 1, 3).unit(1, kFoot, 1, 3).unit(2, kFoot, 1, 0);
    build(kit::CombatData(), b);
    const uint32_t copter = b.slot(0);
    const uint32_t cargo = b.slot(1);
    unit(copter).cargo[0] = static_cast<uint8_t>(cargo);
    unit(copter).flags |= 1u << 4;
    unit(cargo).flags |= 1u << 3;
    Map_RebuildUnitTiles();
    ASSERT_EQ(visible(1, 0), 0u) << "the enemy is hidden";
    ASSERT_EQ(any(1, 0), b.slot(2));

    a_on(1, 3);
    frame(0);
    a_on(1, 1);
    walk_out();
    ASSERT_EQ(port_menu_active(), 1);
    ASSERT_EQ(port_battle_support_available(kCommandDrop1), 1);
    EXPECT_EQ(port_battle_support_available(kCommandDrop2), 0) << "no second cargo";
    ASSERT_EQ(choose(kCommandDrop1), 1);

    int32_t x = -1;
    int32_t y = -1;
    uint32_t directions = 99;
    ASSERT_EQ(port_battle_unload_range(&x, &y, &directions), 1);
    EXPECT_EQ(x * 10 + y, 11);
    EXPECT_EQ(directions, 2u) << "only below";

    press(kKeyUp);
    press(kKeyA);
    EXPECT_EQ(port_battle_selection_active(), 1) << "the hidden enemy's cell is refused without a message";
    EXPECT_EQ(unit(cargo).x * 10 + unit(cargo).y, 13) << "still aboard";
    press(kKeyDown);
    press(kKeyDown);
    press(kKeyA);

    EXPECT_EQ(port_battle_selection_active(), 0);
    EXPECT_EQ(unit(cargo).x * 10 + unit(cargo).y, 12);
    EXPECT_EQ(unit(cargo).flags & 0x0B, 0x01) << "acted, neither carried nor unshown";
    EXPECT_EQ(unit(copter).x * 10 + unit(copter).y, 11) << "the move is written";
    EXPECT_EQ(unit(copter).flags & 0x11, 0x01) << "acted, no cargo left";
    EXPECT_EQ(unit(copter).cargo[0], 0);
    EXPECT_EQ(any(1, 2), cargo);
    EXPECT_EQ(any(1, 3), 0u);
}

struct FreeDropCase {
    const char* name;
    const char* free_transport; // KEST_FREE_TRANSPORT, or null when unset
    uint8_t transport_acted; // flag bit 0 before the selection
    int selectable;
    int acted_after; // the transport's flag bit 0 after the drop
};

// A copter with a foot unit aboard on (1, 1); the drop goes down onto the road. Only the exact text "1" turns the
// free-transport rule on.
const FreeDropCase kFreeDropCases[] = {
    { "RuleOffMarksTheTransport", nullptr, 0, 1, 1 },
    { "RuleOnDropFromItsOwnCellIsFree", "1", 0, 1, 0 },
    { "RuleOnTransportThatWaitedDropsItsCargo", "1", 1, 1, 1 },
    { "OtherTextKeepsTheRuleOff", "yes", 1, 0, 1 },
};

class FreeDropTest : public command_test::Fixture<kest_test::TableTest<FreeDropCase>> { };

KEST_TABLE_TEST(FreeDropTest, DropWithoutAMove)
{
    const FreeDropCase& c = table_row();
    kit::ScopedEnv env { "KEST_FREE_TRANSPORT", c.free_transport };
    kit::BattleBuilder b = battle({ "~~~", "~.~", "~=~" });
    b.unit(1, kCopter, 1, 1).flags(c.transport_acted).unit(1, kFoot, 1, 1);
    build(kit::CombatData(), b);
    const uint32_t copter = b.slot(0);
    const uint32_t cargo = b.slot(1);
    unit(copter).cargo[0] = static_cast<uint8_t>(cargo);
    unit(copter).flags |= 1u << 4;
    unit(cargo).flags |= 1u << 3;
    Map_RebuildUnitTiles();

    a_on(1, 1);
    frame(0);
    ASSERT_EQ(port_battle_selection_active(), c.selectable);
    if (c.selectable == 0)
        return;
    if (c.transport_acted != 0) {
        EXPECT_EQ(port_menu_active(), 1) << "the command menu opens at once";
        EXPECT_EQ(port_battle_drop_only(), 1);
        EXPECT_EQ(port_battle_queue_action(0), 0) << "no Wait";
        EXPECT_EQ(port_battle_destination_can_fire(), 0);
    } else {
        a_on(1, 1);
        frame(0);
        EXPECT_EQ(port_battle_drop_only(), 0);
    }
    ASSERT_EQ(choose(kCommandDrop1), 1);
    press(kKeyDown);
    press(kKeyA);
    EXPECT_EQ(unit(cargo).y, 2);
    EXPECT_EQ(unit(copter).flags & 1, c.acted_after);
    EXPECT_EQ(port_battle_selection_active(), 0);
}

KEST_TABLE(Targeting, FreeDropTest, kest_test::table_rows(kFreeDropCases), rules_test::CaseName());

// --- Join ----------------------------------------------------------------------------------------------------------

TEST_F(TargetingTest, JoinOfSevenAndSixTenthsRefundsThreeTenthsOfThePrice)
{
    kit::BattleBuilder b = battle({ "....", "...." });
    b.unit(1, kTank, 0, 0).hp(70).fuel(30).unit(1, kTank, 2, 0).hp(60).fuel(50);
    kit::CombatData data;
    data.cost(kTank, 600); // 6,000: 600 per tenth
    build(data, b);
    const uint32_t mover = b.slot(0);
    const uint32_t partner = b.slot(1);
    state().players_ptr[1].funds = 1000;

    a_on(0, 0);
    frame(0);
    a_on(2, 0);
    walk_out();
    ASSERT_EQ(port_menu_active(), 1) << "A on an own damaged unit of the same type walks there and opens the menu";
    ASSERT_EQ(port_battle_support_available(kCommandJoin), 1);
    ASSERT_EQ(choose(kCommandJoin), 1);

    EXPECT_EQ(state().players_ptr[1].funds, 1000u + 3 * 600);
    EXPECT_EQ(hp(mover), 100);
    EXPECT_EQ(unit(mover).fuel & 0x7F, 70) << "28 + 50 = 78 (two cells burnt), capped at the type's 70";
    EXPECT_EQ((unit(mover).status >> 7) & 15, 9) << "9 + 9, capped at the type's 9";
    EXPECT_EQ(unit(mover).status >> 11, 0) << "no capture progress";
    EXPECT_EQ(unit(mover).x, 2);
    EXPECT_EQ(unit(mover).flags & 1, 1);
    EXPECT_EQ(unit(partner).type, 0) << "the partner is gone";
    EXPECT_EQ(any(2, 0), mover);
    EXPECT_EQ(any(0, 0), 0u);
}

// --- Supply --------------------------------------------------------------------------------------------------------

struct SupplyCase {
    const char* name;
    uint8_t fuel, ammo; // the tank's (its type's maxima: 70 and 9, the low 7 and 4 bits of their bytes)
    int offered;
};

class SupplyTest : public command_test::Fixture<kest_test::TableTest<SupplyCase>> { };

// The supply unit (type 7) waiting on (0, 0) offers Supply only while the tank next to it lacks fuel or ammunition;
// the tank is then refilled to its type's maxima, its fuel flag (bit 7) and capture progress left clear.
KEST_TABLE_TEST(SupplyTest, OfferedToANeighbourShortOfItsMaxima)
{
    const SupplyCase& c = table_row();
    kit::BattleBuilder b = battle({ "....", "...." });
    b.unit(1, kTypeApc, 0, 0).unit(1, kTank, 1, 0).fuel(c.fuel).ammo(c.ammo);
    build(kit::CombatData(), b);
    const uint32_t tank = b.slot(1);
    a_on(0, 0);
    frame(0);
    a_on(0, 0);
    frame(0);
    ASSERT_EQ(port_menu_active(), 1);
    EXPECT_EQ(port_battle_support_available(kCommandSupply), c.offered);
    if (c.offered == 0)
        return;
    ASSERT_EQ(choose(kCommandSupply), 1);
    EXPECT_EQ(unit(tank).fuel, 70);
    EXPECT_EQ(unit(tank).status, 100 | 9 << 7);
}

KEST_TABLE(Targeting, SupplyTest,
    kest_test::table_values(SupplyCase { "FullNeighbour", 70, 9, 0 }, SupplyCase { "ShortOfFuel", 30, 9, 1 },
        SupplyCase { "ShortOfAmmunition", 70, 2, 1 }),
    rules_test::CaseName());

// --- Load ----------------------------------------------------------------------------------------------------------

TEST_F(TargetingTest, LoadBoardsTheTransportOnTheCell)
{
    kit::BattleBuilder b = battle({ "...", "..." });
    b.unit(1, kFoot, 0, 0).fuel(20).unit(1, kCopter, 2, 0);
    build(kit::CombatData(), b);
    const uint32_t foot = b.slot(0);
    const uint32_t copter = b.slot(1);
    a_on(0, 0);
    frame(0);
    a_on(2, 0);
    walk_out();
    ASSERT_EQ(port_menu_active(), 1) << "A on an own transport walks there and opens the menu";
    ASSERT_EQ(port_battle_support_available(kCommandLoad), 1);
    ASSERT_EQ(choose(kCommandLoad), 1);

    EXPECT_EQ(unit(copter).cargo[0], foot);
    EXPECT_EQ(unit(copter).flags & 0x10, 0x10);
    EXPECT_EQ(unit(foot).flags & 0x09, 0x09) << "acted and carried";
    EXPECT_EQ(unit(foot).x, 2);
    EXPECT_EQ(unit(foot).fuel & 0x7F, 18) << "two cells";
    EXPECT_EQ(any(2, 0), copter);
    EXPECT_EQ(any(0, 0), 0u);
    EXPECT_EQ(port_battle_selection_active(), 0);
}

// --- Capture -------------------------------------------------------------------------------------------------------

TEST_F(TargetingTest, ACaptureAtTenHpTakesTwoTurns)
{
    kit::BattleBuilder b = battle({ ".C.", "..." });
    b.unit(1, kFoot, 0, 0);
    build(kit::CombatData(), b);
    const uint32_t foot = b.slot(0);

    a_on(0, 0);
    frame(0);
    a_on(1, 0);
    walk_out();
    ASSERT_EQ(port_battle_support_available(kCommandCapture), 1);
    ASSERT_EQ(choose(kCommandCapture), 1);
    EXPECT_EQ(unit(foot).status >> 11, 10) << "100 percent of 10 displayed HP";
    EXPECT_EQ(rules::attribute_owner(cell(state().map_grid_ptr->terrain, 1, 0)), 0u);
    EXPECT_EQ(unit(foot).flags & 1, 1);

    // The next turn.
    unit(foot).flags &= static_cast<uint8_t>(~1u);
    frame(0);
    a_on(1, 0);
    frame(0);
    a_on(1, 0);
    ASSERT_EQ(choose(kCommandCapture), 1);
    EXPECT_EQ(unit(foot).status >> 11, 0) << "the progress is cleared";
    EXPECT_EQ(rules::attribute_owner(cell(state().map_grid_ptr->terrain, 1, 0)), 1u);
    EXPECT_EQ(hook_log().captures, (std::vector<std::string> { "show 1,0 0->10", "show 1,0 10->20" }));
    EXPECT_EQ(PlayRecords_Read(kCapturesBegun), 1u);
    EXPECT_EQ(PlayRecords_Read(kCapturesDone), 1u);
}

struct CaptureCase {
    const char* name;
    uint8_t hp;
    uint32_t progress; // capture points before
    uint32_t city_owner;
    uint8_t animations;
    int available;
    uint32_t want_progress;
    uint32_t want_owner;
    std::vector<std::string> want_log;
};

// A foot unit of player 1 standing on a city. Points = progress + 100 x displayed HP / 100; 20 take the city.
const CaptureCase kCaptureCases[] = {
    { "FourHpOnEighteenCompletes", 40, 18, 0, 1, 1, 0, 1, { "show 0,0 18->20" } },
    { "NineHpFromFiveStaysBelow", 85, 5, 0, 1, 1, 14, 0, { "show 0,0 5->14" } },
    { "EnemyCityTaken", 100, 10, 2, 1, 1, 0, 1, { "show 0,0 10->20" } },
    { "UnshownCaptureOnlySoundsItsEnd", 100, 10, 0, 0, 1, 0, 1, { "complete" } },
    { "OwnCityIsNotCapturable", 100, 0, 1, 1, 0, 0, 1, {} },
};

class CaptureTest : public command_test::Fixture<kest_test::TableTest<CaptureCase>> { };

KEST_TABLE_TEST(CaptureTest, CaptureStep)
{
    const CaptureCase& c = table_row();
    kit::BattleBuilder b = battle({ "C..", "..." });
    b.unit(1, kFoot, 0, 0).hp(c.hp);
    if (c.city_owner != 0)
        b.owner(0, 0, c.city_owner);
    build(kit::CombatData(), b);
    state().rules.battle_animations = c.animations;
    const uint32_t foot = b.slot(0);
    unit(foot).status = static_cast<uint16_t>(unit(foot).status | c.progress << 11);
    a_on(0, 0);
    frame(0);
    a_on(0, 0);
    ASSERT_EQ(port_battle_support_available(kCommandCapture), c.available);
    if (c.available == 0)
        return;
    ASSERT_EQ(choose(kCommandCapture), 1);
    EXPECT_EQ(unit(foot).status >> 11, c.want_progress);
    EXPECT_EQ(rules::attribute_owner(cell(state().map_grid_ptr->terrain, 0, 0)), c.want_owner);
    EXPECT_EQ(hook_log().captures, c.want_log);
    EXPECT_EQ(unit(foot).flags & 1, 1);
}

KEST_TABLE(Targeting, CaptureTest, kest_test::table_rows(kCaptureCases), rules_test::CaseName());

struct NoPlayerCityCase {
    const char* name;
    uint32_t owner; // owner code of the city's attribute
};

// A city whose owner code is 5, 6 or 7 (attribute 0xA6, 0xC6, 0xE6) belongs to no player and so to no team: the
// Capture row is offered whatever the current player's team is, and the capture takes the city.
const NoPlayerCityCase kNoPlayerCityCases[] = {
    { "OwnerCodeFive", 5 },
    { "OwnerCodeSix", 6 },
    { "OwnerCodeSeven", 7 },
};

class NoPlayerCityTest : public command_test::Fixture<kest_test::TableTest<NoPlayerCityCase>> { };

KEST_TABLE_TEST(NoPlayerCityTest, CapturableByEveryTeam)
{
    const uint32_t owner = table_row().owner;
    kit::BattleBuilder b = battle({ "C..", "..." });
    b.unit(1, kFoot, 0, 0).owner(0, 0, owner);
    build(kit::CombatData(), b);
    ASSERT_EQ(cell(state().map_grid_ptr->terrain, 0, 0), 6u | owner << 5);
    const uint32_t foot = b.slot(0);
    unit(foot).status = static_cast<uint16_t>(unit(foot).status | 10u << 11);
    a_on(0, 0);
    frame(0);
    a_on(0, 0);
    for (uint32_t team = 0; team <= 255; ++team) {
        state().players_ptr[1].team = static_cast<uint8_t>(team);
        EXPECT_EQ(port_battle_support_available(kCommandCapture), 1) << "team " << team;
    }
    state().players_ptr[1].team = 0;
    ASSERT_EQ(choose(kCommandCapture), 1);
    EXPECT_EQ(rules::attribute_owner(cell(state().map_grid_ptr->terrain, 0, 0)), 1u);
}

KEST_TABLE(Targeting, NoPlayerCityTest, kest_test::table_rows(kNoPlayerCityCases), rules_test::CaseName());

TEST_F(TargetingTest, AFailedCapturePresentationKeepsTheWrittenMove)
{
    kit::BattleBuilder b = battle({ ".C.", "..." });
    b.unit(1, kFoot, 0, 0);
    build(kit::CombatData(), b);
    const uint32_t foot = b.slot(0);
    hook_log().capture_view_ready = 0;

    a_on(0, 0);
    frame(0);
    a_on(1, 0);
    walk_out();
    EXPECT_EQ(choose(kCommandCapture), 0);

    EXPECT_EQ(unit(foot).x, 1) << "on its new cell";
    EXPECT_EQ(unit(foot).flags & 1, 1) << "the written move marked it acted";
    EXPECT_EQ(any(0, 0), 0u) << "the old cell is empty";
    EXPECT_EQ(any(1, 0), foot);
    EXPECT_EQ(visible(1, 0), foot) << "the layers were rebuilt";
    EXPECT_EQ(unit(foot).status >> 11, 0) << "nothing of the capture happened";
    EXPECT_EQ(port_battle_selection_active(), 0);
    EXPECT_EQ(hook_log().captures, std::vector<std::string> {});
}

// --- Fire --------------------------------------------------------------------------------------------------------

struct FireRowCase {
    const char* name;
    int32_t enemy_x; // the enemy on row 0
    bool move; // the artillery moves one cell down first
    int can_fire;
    int blocked;
};

// The artillery (range 2..3) on (0, 0) of a 6 x 2 plain.
const FireRowCase kFireRowCases[] = {
    { "UnmovedWithoutTarget", 5, false, 0, 1 },
    { "UnmovedWithTarget", 2, false, 1, 0 },
    { "MovedShowsNoFireRow", 2, true, 0, 0 },
};

class FireRowTest : public command_test::Fixture<kest_test::TableTest<FireRowCase>> { };

KEST_TABLE_TEST(FireRowTest, IndirectUnitsFireRow)
{
    const FireRowCase& c = table_row();
    kit::BattleBuilder b = battle({ "......", "......" });
    b.unit(1, kArtillery, 0, 0).unit(2, kFoot, c.enemy_x, 0);
    kit::CombatData data;
    data.chart(kArtillery, 0, kFoot, 50);
    build(data, b);
    a_on(0, 0);
    frame(0);
    a_on(0, c.move ? 1 : 0);
    walk_out();
    ASSERT_EQ(port_menu_active(), 1);
    EXPECT_EQ(port_battle_destination_can_fire(), c.can_fire);
    EXPECT_EQ(port_battle_destination_fire_blocked(), c.blocked);
}

KEST_TABLE(Targeting, FireRowTest, kest_test::table_rows(kFireRowCases), rules_test::CaseName());

TEST_F(TargetingTest, AOnAnEnemyInMoveModePicksTheCheapestFiringCell)
{
    // From (0, 0) the cells next to the enemy on (2, 1) cost 2 ((2, 0) and (1, 1)) and 4 ((3, 1) and (2, 2)); of
    // the two cheapest, (2, 0) comes first in reading order.
    kit::BattleBuilder b = battle({ "....", "....", "...." });
    b.unit(1, kTank, 0, 0).unit(2, kFoot, 2, 1);
    kit::CombatData data;
    data.chart(kTank, 0, kFoot, 50);
    build(data, b);
    const uint32_t tank = b.slot(0);
    const uint32_t enemy = b.slot(1);
    a_on(0, 0);
    frame(0);
    cursor_to(2, 1);

    CombatForecast forecast {};
    ASSERT_EQ(port_battle_forecast(&forecast), 1) << "the forecast shows in move mode already";
    EXPECT_EQ(forecast.defender_slot, static_cast<int32_t>(enemy));
    EXPECT_EQ(forecast.x * 10 + forecast.y, 20);

    frame(kKeyA);
    EXPECT_EQ(walk_out(), 8) << "two cells";
    EXPECT_EQ(port_menu_attack_confirmation_active(), 1);
    EXPECT_EQ(drawn(tank), "2.0,0.0");
    EXPECT_EQ(unit(tank).x, 0) << "not written before the confirmation";

    EXPECT_EQ(confirm(1), 1);
    EXPECT_EQ(unit(tank).x * 10 + unit(tank).y, 20);
    EXPECT_EQ(unit(tank).flags & 1, 1);
    EXPECT_LT(hp(enemy), 100);
    EXPECT_EQ(port_battle_selection_active(), 0);
}

} // namespace
} // namespace battle_targeting_test
