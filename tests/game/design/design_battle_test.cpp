#include "game/design/design_battle.h"
#include "game/program/load_chain.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/rules_hooks.h"
#include "game/shell/base/shared_ids.h"
#include "tests/game/design/design_fixture.h"
#include "tests/param_tables.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace design_battle_test {
namespace {

using design_test::CaseName;

// Own-map brushes (design_terrain): 0 plain, 4 sea, 6 / 7 HQ of army 1 / 2, 8 / 9 base of army 1 / 2, 14 city of
// army 1.
constexpr uint8_t kPlain = 0;
constexpr uint8_t kSea = 4;
constexpr uint8_t kHq1 = 6;
constexpr uint8_t kHq2 = 7;
constexpr uint8_t kBase1 = 8;
constexpr uint8_t kBase2 = 9;
constexpr uint8_t kCity1 = 14;
// Unit bytes: the type, army 2 (own map) or player 2 (records) in bit 6.
constexpr uint8_t kFoot1 = 1;
constexpr uint8_t kFoot2 = 0x40 | 1;
constexpr uint8_t kTank2 = 0x40 | 5;

class DesignBattleTest : public design_test::Fixture<> {
protected:
    // The battle preparation loads the presentation data through the rules' hooks, as in the game.
    void SetUp() override
    {
        design_test::Fixture<>::SetUp();
        RulesHooks h = rules_neutral_hooks();
        h.port_native_presentation_load = port_native_presentation_load;
        rules_install_hooks(&h);
    }
    void TearDown() override
    {
        rules_install_hooks(nullptr);
        design_test::Fixture<>::TearDown();
    }
    // An own map of plain with the given brushes and units at cells (x, 0).
    void own(const std::vector<uint8_t>& brushes, const std::vector<uint8_t>& units)
    {
        design_room.design_retail = kDesignKindOwn;
        std::memset(design_room.design_tiles, kPlain, kDesignOwnCells);
        std::memset(design_room.design_roster, 0, kDesignOwnCells);
        for (size_t x = 0; x < brushes.size(); ++x)
            design_room.design_tiles[x] = brushes[x];
        for (size_t x = 0; x < units.size(); ++x)
            design_room.design_roster[x] = units[x];
    }
    std::string error()
    {
        const char* text = design_play_error();
        return text != nullptr ? text : "";
    }
    uint8_t& unit(uint32_t x, uint32_t y) { return draft()[kDesignRecordUnits + y * draft()[kDesignRecordWidth] + x]; }
};

// --- The check of an own map -----------------------------------------------------------------------------------------

struct OwnCase {
    const char* name;
    std::vector<uint8_t> brushes; // cells (x, 0)
    std::vector<uint8_t> units; // cells (x, 0)
    const char* want; // "" playable
};

class DesignOwnCheckTest : public DesignBattleTest, public kest_test::TableRow<OwnCase> { };

const OwnCase kOwnCases[] = {
    { "units_for_both_armies_without_hq", {}, { kFoot1, kFoot2 }, "" },
    { "one_hq_of_army_2_only", { kHq2 }, { 0, kFoot1, kFoot2 }, "Both armies need HQ and units or production" },
    { "both_hqs_units_and_a_base", { kHq1, kHq2, kBase2 }, { 0, 0, 0, kFoot1 }, "" },
    { "both_hqs_army_2_without_units_or_production", { kHq1, kHq2, kCity1 }, { 0, 0, 0, kFoot1 },
        "Both armies need HQ and units or production" },
    { "two_hqs_of_army_1", { kHq1, kHq1, kHq2, kBase1, kBase2 }, {}, "Both armies need HQ and units or production" },
    { "both_hqs_and_bases_no_units", { kHq1, kHq2, kBase1, kBase2 }, {}, "" },
    { "no_hq_one_army_without_units", {}, { kFoot1 }, "Place units for both players" },
    { "a_unit_at_sea", { kSea }, { kFoot1, kFoot2 }, "Move units off invalid terrain" },
};

KEST_TABLE_TEST(DesignOwnCheckTest, Answers)
{
    own(table_row().brushes, table_row().units);
    EXPECT_EQ(error(), table_row().want);
}

KEST_TABLE(Design, DesignOwnCheckTest, kest_test::table_rows(kOwnCases), CaseName());

TEST_F(DesignBattleTest, OwnMapLimits)
{
    // 61 properties: 60 cities of army 1 and one more base.
    std::vector<uint8_t> brushes(61, kCity1);
    own(brushes, { kFoot1, kFoot2 });
    EXPECT_EQ(error(), "Limit is 60 properties");
    brushes.pop_back();
    own(brushes, { kFoot1, kFoot2 });
    EXPECT_EQ(error(), "");
    // 51 units of army 2 (and one of army 1): over the limit; 50 are allowed.
    std::vector<uint8_t> units(52, kFoot2);
    units[0] = kFoot1;
    own({}, units);
    EXPECT_EQ(error(), "Limit is 50 units per player");
    units.pop_back();
    own({}, units);
    EXPECT_EQ(error(), "");
    // An unreadable slot answers with its own status.
    design_room.design_invalid = 1;
    design_room.design_status = "Invalid map file";
    EXPECT_EQ(error(), "Invalid map file");
}

// --- The check of a draft -----------------------------------------------------------------------------------------

TEST_F(DesignBattleTest, DraftChecks)
{
    design_room.design_retail = kDesignKindRetail;
    design_room.design_retail_map = nullptr;
    EXPECT_EQ(error(), "Load a retail map first");

    attach({ "1..2" }, kDesignKindRetail, 0, 0);
    unit(1, 0) = kFoot1;
    unit(2, 0) = kFoot2;
    EXPECT_EQ(error(), "");
    draft()[kDesignRecordPlayers] = 5;
    EXPECT_EQ(error(), "Invalid map dimensions, army or unit count");
    draft()[kDesignRecordPlayers] = 2;

    attach({ "1.~2" }, kDesignKindRetail, 0, 0);
    unit(1, 0) = kFoot1;
    unit(2, 0) = kFoot2; // at sea
    EXPECT_EQ(error(), "Move units off invalid terrain");

    // Player 2 has an HQ but neither units nor production.
    attach({ "1..2" }, kDesignKindRetail, 0, 0);
    unit(1, 0) = kFoot1;
    EXPECT_EQ(error(), "Each army needs units or HQ and production");
}

TEST_F(DesignBattleTest, APropertyOfAnInactivePlayerIsRefused)
{
    // Code 600 is the HQ of owner 3 in the kit's cell table; the draft has two players.
    attach({ "1..2" }, kDesignKindRetail, 0, 0);
    design_record_set_code(draft(), 1, 600);
    unit(2, 0) = kFoot1;
    EXPECT_EQ(error(), "Property belongs to an inactive army");
}

TEST_F(DesignBattleTest, NinetyOneSitesAreAcceptedNinetyTwoRefused)
{
    // Row 0: the two HQs; rows 1..3: cities (neutral sites), 89 or 90 of them, the rest plain.
    for (const auto& [cities, want] : { std::pair<uint32_t, const char*> { 89, "" }, { 90, "Too many map sites" } }) {
        std::vector<std::string> rows { "1" + std::string(28, '.') + "2", "", "", "" };
        for (uint32_t row = 1; row < 4; ++row)
            for (uint32_t x = 0; x < 30; ++x)
                rows[row] += (row - 1) * 30 + x < cities ? 'C' : '.';
        attach(rows, kDesignKindRetail, 0, 0);
        unit(1, 0) = kFoot1;
        unit(28, 0) = kFoot2;
        SCOPED_TRACE(std::to_string(cities + 2) + " sites");
        EXPECT_EQ(error(), want);
    }
}

// --- Building the battle -------------------------------------------------------------------------------------------

TEST_F(DesignBattleTest, AnOwnMapBecomesTheBattle)
{
    own({ kHq1, kHq2, kBase1, kBase2 }, { 0, 0, 0, 0, kFoot1, kTank2 });
    ASSERT_EQ(port_front_prepare_design_battle(), 0);
    BattleState& s = *port_current_battle();
    EXPECT_EQ(s.rules.game_kind, kGameKindFreeBattle);
    EXPECT_EQ(s.map_header_ptr->width, 16);
    EXPECT_EQ(s.map_header_ptr->height, 12);
    EXPECT_EQ(s.map_grid_ptr->terrain[0], kKindHq | 1 << 5);
    EXPECT_EQ(s.map_grid_ptr->terrain[1], kKindHq | 2 << 5);
    EXPECT_EQ(s.players_ptr[1].controller, kControllerHuman);
    EXPECT_EQ(s.players_ptr[2].controller, kControllerHuman);
    // Player 1's foot at (4, 0) in its first slot (1), player 2's tank at (5, 0) in slot 65.
    EXPECT_EQ(s.units_ptr[1].type, kTypeFoot);
    EXPECT_EQ(s.units_ptr[1].x, 4);
    EXPECT_EQ(s.units_ptr[65].type, kTypeTank);
    EXPECT_EQ(s.units_ptr[65].x, 5);
    EXPECT_EQ(s.current_player, 1);
    EXPECT_EQ(s.current_first_slot, 0);
}

TEST_F(DesignBattleTest, AThreePlayerDraftBecomesTheBattle)
{
    attach({ "1.2", "..." }, kDesignKindRetail, 0, 0);
    draft()[kDesignRecordPlayers] = 3;
    draft()[kDesignRecordArmies] = 5;
    draft()[kDesignRecordArmies + 1] = 3;
    draft()[kDesignRecordArmies + 2] = 1;
    unit(1, 0) = kFoot1;
    unit(0, 1) = kFoot2;
    unit(2, 1) = 0x80 | 5; // player 3's tank
    ASSERT_EQ(design_play_error(), nullptr);
    ASSERT_EQ(port_front_prepare_design_battle(), 0);
    BattleState& s = *port_current_battle();
    EXPECT_EQ(s.map_header_ptr->width, 3);
    EXPECT_EQ(s.map_header_ptr->player_count, 3);
    const uint8_t armies[] = { 5, 3, 1, 4 };
    const uint8_t controllers[] = { 1, 1, 1, 0 };
    for (uint32_t p = 1; p <= 4; ++p) {
        EXPECT_EQ(s.players_ptr[p].team, p);
        EXPECT_EQ(s.players_ptr[p].army, armies[p - 1]) << "player " << p;
        EXPECT_EQ(s.players_ptr[p].controller, controllers[p - 1]) << "player " << p;
    }
    EXPECT_EQ(s.units_ptr[129].type, kTypeTank); // player 3's first slot
    EXPECT_EQ(s.units_ptr[129].x, 2);
    EXPECT_EQ(s.units_ptr[129].y, 1);
}

TEST_F(DesignBattleTest, AMapThatFailsTheCheckIsNotBuilt)
{
    own({ kHq2 }, { 0, kFoot1, kFoot2 });
    EXPECT_EQ(port_front_prepare_design_battle(), -1);
    EXPECT_STREQ(design_room.design_status, "Both armies need HQ and units or production");
}

} // namespace
} // namespace design_battle_test
