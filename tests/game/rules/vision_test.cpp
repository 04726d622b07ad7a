#include "game/rules/range_map.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "rules_fixture.h"
#include "tests/param_tables.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vision_test {
namespace {

using rules_test::CaseName;

constexpr uint8_t kHidden = 1u << 5;
constexpr uint8_t kCarried = 1u << 3;
constexpr uint8_t kUnshown = 1u << 1;
constexpr uint8_t kYields = 1u << 2;

class VisionTest : public rules_test::Fixture<> {
protected:
    const uint8_t* grid(uint32_t index) { return state().map_grid_ptr->vision[index]; }
    const uint8_t* visible() { return state().map_grid_ptr->visible_units; }
    const uint8_t* all() { return state().map_grid_ptr->all_units; }
    // A vision grid as '#' (seen) and '.' (unseen).
    std::vector<std::string> seen(uint32_t index)
    {
        return picture(grid(index), [](uint8_t count) { return count != 0 ? '#' : '.'; });
    }
};

std::vector<std::string> plain_map(uint32_t width, uint32_t height)
{
    return std::vector<std::string>(height, std::string(width, '.'));
}

// The cells within Manhattan distance `range` of (x, y) as a vision picture.
std::vector<std::string> diamond(uint32_t width, uint32_t height, int32_t x, int32_t y, int32_t range)
{
    std::vector<std::string> rows(height, std::string(width, '.'));
    for (int32_t row = 0; row < static_cast<int32_t>(height); ++row)
        for (int32_t column = 0; column < static_cast<int32_t>(width); ++column)
            if (std::abs(column - x) + std::abs(row - y) <= range)
                rows[row][column] = '#';
    return rows;
}

// Without fog and in clear weather every cell is seen; the visible layer holds every unit that is not carried and
// not kept off it, except a hidden unit that the active players do not see while a human player is current.
TEST_F(VisionTest, ClearWeatherSeesEverything)
{
    kit::BattleBuilder battle(plain_map(8, 5));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    battle.unit(1, kit::kFoot, 0, 0).unit(2, kit::kFoot, 7, 4);
    battle.unit(2, kit::kSub, 4, 2).flags(kHidden); // far from player 1's units
    battle.unit(2, kit::kSub, 1, 0).flags(kHidden); // next to player 1's foot
    battle.unit(2, kit::kFoot, 5, 0).flags(kCarried);
    battle.unit(2, kit::kFoot, 6, 0).flags(kUnshown);
    build(battle);

    EXPECT_EQ(seen(0), std::vector<std::string>(5, "########"));
    EXPECT_EQ(seen(1), std::vector<std::string>(5, "########"));
    EXPECT_EQ(cell(visible(), 0, 0), battle.slot(0));
    EXPECT_EQ(cell(visible(), 7, 4), battle.slot(1));
    EXPECT_EQ(cell(visible(), 4, 2), 0) << "a hidden unit nobody is next to";
    EXPECT_EQ(cell(all(), 4, 2), battle.slot(2));
    EXPECT_EQ(cell(visible(), 1, 0), battle.slot(3)) << "a hidden unit next to player 1's unit";
    EXPECT_EQ(cell(all(), 5, 0), 0) << "carried units are not on the map";
    EXPECT_EQ(cell(all(), 6, 0), 0) << "flag bit 1 without bit 2 keeps a unit off both layers";

    // While the computer player is current the hidden unit is shown.
    state().current_player = 2;
    CurrentPlayer_SyncState();
    Map_RebuildUnitTiles();
    EXPECT_EQ(cell(visible(), 4, 2), battle.slot(2));
}

// A unit's vision under fog: the type's vision, the CO bonus of the power state (CO effects on), skills 59 (+1)
// and 60 (+2) except in the CO select phase, +3 for foot types on terrain kind 3, -1 in rain, never below 1.
struct RangeCase {
    const char* name;
    uint8_t type;
    char under; // terrain under the unit
    bool fog;
    uint8_t weather;
    uint32_t power_state;
    bool co_effects;
    uint32_t skill; // 0 none
    bool select_phase;
    int32_t want_vision; // Player_GetUnitVision
    int32_t want_range; // the radius of the seen diamond
};

class VisionRangeTest : public rules_test::Fixture<kest_test::TableTest<RangeCase>> { };

KEST_TABLE_TEST(VisionRangeTest, SeenCellsFormTheDiamondOfTheRange)
{
    const RangeCase& c = table_row();
    std::vector<std::string> rows = plain_map(15, 15);
    rows[7][7] = c.under;
    kit::BattleBuilder battle(rows);
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).fog(c.fog).weather(c.weather);
    battle.co(1, 9, c.power_state).co_effects(c.co_effects).co_select_phase(c.select_phase);
    if (c.skill != 0)
        battle.skill(1, c.skill);
    battle.unit(1, c.type, 7, 7);
    build(battle);

    EXPECT_EQ(Player_GetUnitVision(1, c.type), c.want_vision);
    std::vector<std::string> got
        = picture(state().map_grid_ptr->vision[0], [](uint8_t count) { return count != 0 ? '#' : '.'; });
    EXPECT_EQ(got, diamond(15, 15, 7, 7, c.want_range));
}

// Kit vision: foot 2, artillery 1, tank 3; CO 9's vision bonus is its power state.
KEST_TABLE(Ranges, VisionRangeTest,
    kest_test::table_values(RangeCase { "Fog", kit::kFoot, '.', true, kWeatherClear, 0, true, 0, false, 2, 2 },
        RangeCase { "RainIsFogAndCostsOne", kit::kFoot, '.', false, kWeatherRain, 0, true, 0, false, 1, 1 },
        RangeCase { "RainNeverBelowOne", kit::kArtillery, '.', false, kWeatherRain, 0, true, 0, false, 1, 1 },
        // The unit's vision stays 2; the mountain adds 3 to what it sees.
        RangeCase { "FootOnHighGround", kit::kFoot, 'M', true, kWeatherClear, 0, true, 0, false, 2, 5 },
        RangeCase { "TankOnHighGroundGetsNothing", kit::kTank, '.', true, kWeatherClear, 0, true, 0, false, 3, 3 },
        RangeCase { "TankOnAMountainGetsNothing", kit::kTank, 'M', true, kWeatherClear, 0, true, 0, false, 3, 3 },
        RangeCase { "CoPowerVision", kit::kTank, '.', true, kWeatherClear, 1, true, 0, false, 4, 4 },
        RangeCase { "SuperPowerVision", kit::kTank, '.', true, kWeatherClear, 2, true, 0, false, 5, 5 },
        RangeCase { "CoEffectsOff", kit::kTank, '.', true, kWeatherClear, 2, false, 0, false, 3, 3 },
        RangeCase { "Skill59", kit::kTank, '.', true, kWeatherClear, 0, true, 59, false, 4, 4 },
        RangeCase { "Skill60", kit::kTank, '.', true, kWeatherClear, 0, true, 60, false, 5, 5 },
        // Power state 1 gives +1; skill 60 does not count yet.
        RangeCase { "SkillsWaitForTheCoChoice", kit::kTank, '.', true, kWeatherClear, 1, true, 60, true, 4, 4 }),
    CaseName());

// Forest and reef cells two or more cells away are seen only with an air unit on them (a hidden stealth unit only
// when the active players see it), or when the viewer's CO has skill 4.
struct HidingCase {
    const char* name;
    uint8_t air_type; // a unit of player 2 on the forest at x = 2 (0 for none)
    uint8_t air_flags;
    bool neighbour; // a unit of player 1 on x = 1, next to that forest
    uint32_t skill;
    const char* want;
};

class HidingTerrainTest : public rules_test::Fixture<kest_test::TableTest<HidingCase>> { };

KEST_TABLE_TEST(HidingTerrainTest, FarForestsAndReefsStayUnseen)
{
    const HidingCase& c = table_row();
    kit::BattleBuilder battle({ "..FF.R..." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).fog(true);
    battle.unit(1, kit::kScout, 0, 0); // vision 5: cells 0..5
    if (c.neighbour)
        battle.unit(1, kit::kFoot, 1, 0);
    if (c.air_type != 0)
        battle.unit(2, c.air_type, 2, 0).flags(c.air_flags);
    if (c.skill != 0)
        battle.skill(1, c.skill);
    build(battle);
    EXPECT_EQ(picture(state().map_grid_ptr->vision[0], [](uint8_t count) { return count != 0 ? '#' : '.'; }),
        std::vector<std::string>({ c.want }));
}

KEST_TABLE(Terrain, HidingTerrainTest,
    kest_test::table_values(HidingCase { "NothingOnThem", 0, 0, false, 0, "##..#...." },
        HidingCase { "CopterOnForest", kit::kCopter, 0, false, 0, "###.#...." },
        HidingCase { "TankIsNoAirUnit", kit::kTank, 0, false, 0, "##..#...." },
        HidingCase { "HiddenStealthUnseen", kit::kStealth, kHidden, false, 0, "##..#...." },
        HidingCase { "HiddenStealthNextToAUnit", kit::kStealth, kHidden, true, 0, "###.#...." },
        HidingCase { "StealthNotHidden", kit::kStealth, 0, false, 0, "###.#...." },
        HidingCase { "Skill4SeesInto", 0, 0, false, 4, "######..." }),
    CaseName());

// A dived unit is seen by the enemy from next to it, or on a property of the enemy's team; elsewhere it stays
// hidden even inside the enemy's vision.
TEST_F(VisionTest, HiddenUnitsStayHiddenUnlessNextToAnEnemyOrOnItsProperty)
{
    kit::BattleBuilder battle({ "~~~~~~~P~" });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).fog(true).owner(7, 0, 1);
    battle.unit(1, kit::kCruiser, 0, 0); // vision 3
    battle.unit(2, kit::kSub, 1, 0).flags(kHidden);
    battle.unit(2, kit::kSub, 3, 0).flags(kHidden);
    battle.unit(2, kit::kSub, 7, 0).flags(kHidden);
    build(battle);

    EXPECT_EQ(seen(0), std::vector<std::string>({ "####...#." })) << "the owned port sees its own cell";
    EXPECT_EQ(cell(visible(), 1, 0), battle.slot(1));
    EXPECT_EQ(cell(visible(), 3, 0), 0);
    EXPECT_EQ(cell(visible(), 7, 0), battle.slot(3));
    EXPECT_EQ(Unit_IsVisibleToCurrentPlayer(battle.slot(1)), 1);
    EXPECT_EQ(Unit_IsVisibleToCurrentPlayer(battle.slot(2)), 0);
    EXPECT_EQ(Unit_IsVisibleToCurrentPlayer(battle.slot(3)), 1);
    EXPECT_EQ(Map_IsTileVisible(3, 0), 1) << "the cell is seen, the unit on it is not";
    EXPECT_EQ(Map_IsTileVisible(5, 0), 0);
    EXPECT_EQ(Map_IsTeamUnitAt(0, 0), 1);
    EXPECT_EQ(Map_IsTeamUnitAt(1, 0), 0);
    EXPECT_EQ(Map_IsTeamUnitAt(-1, 0), 0);
}

// While a computer player's turn runs in fog, grid 1 keeps what the first human player's team sees; grid 0 and the
// visible-unit layer follow the computer player's team. Without any human both grids follow the current team.
TEST_F(VisionTest, ComputerTurnKeepsTheHumansGrid)
{
    kit::BattleBuilder battle(std::vector<std::string>(9, std::string(9, '.')));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).fog(true).current(2);
    battle.unit(1, kit::kFoot, 1, 4).unit(2, kit::kFoot, 7, 4);
    build(battle);
    EXPECT_EQ(seen(0), diamond(9, 9, 7, 4, 2));
    EXPECT_EQ(seen(1), diamond(9, 9, 1, 4, 2));
    EXPECT_EQ(cell(visible(), 7, 4), battle.slot(1));
    EXPECT_EQ(cell(visible(), 1, 4), 0) << "the computer does not see the human's unit";
    EXPECT_EQ(cell(all(), 1, 4), battle.slot(0));

    state().current_player = 1;
    CurrentPlayer_SyncState();
    Map_RebuildUnitTiles();
    EXPECT_EQ(seen(0), diamond(9, 9, 1, 4, 2));
    EXPECT_EQ(seen(1), diamond(9, 9, 1, 4, 2));

    state().players_ptr[1].controller = kit::kComputer;
    state().current_player = 2;
    CurrentPlayer_SyncState();
    Map_RebuildUnitTiles();
    EXPECT_EQ(seen(0), diamond(9, 9, 7, 4, 2));
    EXPECT_EQ(seen(1), diamond(9, 9, 7, 4, 2)) << "no human: grid 1 follows the current player too";
}

// The vision masks given at each change of the current player (kit masks: human 3, computer 1).
struct MaskCase {
    const char* name;
    uint8_t controllers[5];
    uint8_t teams[5];
    uint32_t current;
    uint8_t want[5];
};

class VisionMaskTest : public rules_test::Fixture<kest_test::TableTest<MaskCase>> { };

KEST_TABLE_TEST(VisionMaskTest, MasksFollowTheSides)
{
    const MaskCase& c = table_row();
    kit::BattleBuilder battle({ "...." });
    for (uint32_t p = 1; p <= 4; ++p)
        battle.player(p, c.controllers[p], c.teams[p]);
    battle.current(c.current).build();
    CurrentPlayer_SyncState();
    for (uint32_t p = 0; p <= 4; ++p)
        EXPECT_EQ(state().players_ptr[p].vision_mask, c.want[p]) << "player " << p;
    EXPECT_EQ(state().vision_grid_a, 0);
    EXPECT_EQ(state().vision_grid_b, 1);
}

KEST_TABLE(Sides, VisionMaskTest,
    kest_test::table_values(
        MaskCase { "HumanAgainstComputer", { 0, 1, 2, 0, 0 }, { 0, 0, 1, 2, 3 }, 1, { 0, 3, 0, 0, 0 } },
        MaskCase { "ComputerAgainstHuman", { 0, 1, 2, 0, 0 }, { 0, 0, 1, 2, 3 }, 2, { 0, 2, 1, 0, 0 } },
        MaskCase { "ComputerWithHumanAlly", { 0, 1, 2, 1, 0 }, { 0, 0, 1, 1, 3 }, 2, { 0, 0, 3, 3, 0 } },
        MaskCase { "OnlyComputers", { 0, 2, 2, 0, 0 }, { 0, 0, 1, 2, 3 }, 1, { 0, 3, 0, 0, 0 } },
        MaskCase { "TwoHumanTeams", { 0, 1, 1, 2, 0 }, { 0, 0, 1, 2, 3 }, 3, { 0, 0, 0, 1, 0 } },
        MaskCase { "HumanWithAllyAndEnemy", { 0, 1, 1, 2, 2 }, { 0, 0, 0, 1, 1 }, 1, { 0, 3, 3, 0, 0 } }),
    CaseName());

TEST_F(VisionTest, FacesOneHumanTeam)
{
    kit::BattleBuilder battle({ "...." });
    battle.player(1, kit::kHuman, 0)
        .player(2, kit::kHuman, 1)
        .player(3, kit::kComputer, 2)
        .player(4, kit::kComputer, 0);
    build(battle);
    EXPECT_EQ(Player_FacesOneHumanTeam(1), 0) << "a human";
    EXPECT_EQ(Player_FacesOneHumanTeam(3), 0) << "two human teams, neither its own";
    EXPECT_EQ(Player_FacesOneHumanTeam(4), 1) << "one of the human teams is its own";
    EXPECT_EQ(Player_HasKindOneAlly(4), 1);
    EXPECT_EQ(Player_HasKindOneAlly(3), 0);
    state().players_ptr[2].defeat_day = 3;
    EXPECT_EQ(Player_FacesOneHumanTeam(3), 1) << "a defeated human is not in play";
}

// The unit layers are derived data: every rebuild follows the unit table.
TEST_F(VisionTest, UnitLayersFollowEveryChange)
{
    kit::BattleBuilder battle({ "......" });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    battle.unit(1, kit::kFoot, 2, 0).flags(kYields); // shown in motion: yields its cell
    battle.unit(1, kit::kTank, 2, 0); // stands where the yielding unit is
    battle.unit(2, kit::kFoot, 4, 0).flags(kUnshown | kYields); // placed, not shown yet
    battle.unit(2, kit::kFoot, 5, 0);
    build(battle);
    EXPECT_EQ(cell(all(), 2, 0), battle.slot(1));
    EXPECT_EQ(cell(visible(), 2, 0), battle.slot(1));
    EXPECT_EQ(cell(all(), 4, 0), battle.slot(2));
    EXPECT_EQ(cell(visible(), 4, 0), 0);

    unit(battle.slot(3)).x = 0;
    unit(battle.slot(1)).type = kTypeNone; // removed
    state().map_header_ptr->scroll_x = -17;
    state().map_header_ptr->scroll_y = 40;
    Map_RebuildUnitTiles();
    EXPECT_EQ(cell(all(), 5, 0), 0);
    EXPECT_EQ(cell(all(), 0, 0), battle.slot(3));
    EXPECT_EQ(cell(visible(), 0, 0), battle.slot(3));
    EXPECT_EQ(cell(all(), 2, 0), battle.slot(0)) << "the yielding unit has its cell back";
    EXPECT_EQ(state().map_header_ptr->scroll_cell_x, -1) << "scroll / 16 rounds toward zero";
    EXPECT_EQ(state().map_header_ptr->scroll_cell_y, 2);
    EXPECT_EQ(state().map_header_ptr->scroll_copy_x, -17);
    EXPECT_EQ(state().map_header_ptr->scroll_copy_y, 40);
}

// Unowned cells of kinds 15 and 16 are always seen; map objects add to grid A over the cells they cover.
TEST_F(VisionTest, AlwaysSeenCellsAndMapObjects)
{
    kit::BattleBuilder battle({ "I#.#....", "........", "........" });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).fog(true).owner(3, 0, 2);
    build(battle);
    EXPECT_EQ(seen(0), std::vector<std::string>({ "##......", "........", "........" }));
    EXPECT_EQ(seen(1), std::vector<std::string>({ "##......", "........", "........" }));

    state().map_objects[0] = MapObject { 5, 1, static_cast<uint16_t>(2 | 2 << 3 | 1 << 6), 10, 0, 0, 0 };
    state().map_objects[1] = MapObject { 0, 0, static_cast<uint16_t>(3 | 3 << 3), 10, 0, 0, 0 }; // kind 0 ends
    state().map_objects[2] = MapObject { 0, 0, static_cast<uint16_t>(1 | 1 << 3 | 2 << 6), 10, 0, 0, 0 };
    Map_RebuildVision();
    EXPECT_EQ(seen(0), std::vector<std::string>({ "##......", ".....##.", ".....##." }));
    EXPECT_EQ(seen(1), std::vector<std::string>({ "##......", "........", "........" }));
}

} // namespace
} // namespace vision_test
