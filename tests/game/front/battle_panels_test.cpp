// The pictures the battle menus take from the front end, on the kit's art: the battle wallpaper's scroll, the rules
// panel's values, players, marks and help line, the roster arrows, the art loaded while the front end is closed, the
// failures when it is missing; goldens of both screens of the rules menu.
#include "game/battle_view/menu_draw.h"
#include "game/front/battle_panels.h"
#include "game/front/front_assets.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/program/load_chain.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/task_runtime.h"
#include "tests/case_name.h"
#include "tests/game/front/front_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace battle_panels_test {
namespace {

// The icons the panel draws, in order.
struct IconCall {
    int32_t icon;
    int32_t x;
    int32_t y;
    bool operator==(const IconCall&) const = default;
};
std::vector<IconCall> icons;

void record_icon(uint32_t* pixels, int32_t icon, int32_t x, int32_t y)
{
    icons.push_back({ icon, x, y });
    port_front_icon(pixels, icon, x, y);
}

bool drew(const IconCall& call)
{
    return std::find(icons.begin(), icons.end(), call) != icons.end();
}

class BattlePanelsTest : public front_test::Fixture {
protected:
    void SetUp() override
    {
        front_test::Fixture::SetUp();
        FrontHooks hooks = front_hooks();
        hooks.port_front_icon = record_icon;
        hooks.port_front_co_frame_tiles = port_front_co_frame_tiles;
        front_install_hooks(&hooks);
        // A battle runs on the loaded prepared data (the icons and the portrait frame come from it).
        ASSERT_EQ(port_native_presentation_load(), 1);
        runtime_ = std::make_unique<TaskRuntime>();
        port_task_init(runtime_.get());
        port_event_prepare();
        icons.clear();
    }

    // A battle of three players (player 2 the computer) with COs and partners, on a map of `linked` (0: one map).
    BattleState& three_players()
    {
        kit::BattleBuilder battle({ "....", "...." });
        battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(3, kit::kHuman, 2);
        battle.co(1, 20).partner(1, 21).co(2, 22).partner(2, 17).co(3, 9);
        battle.build();
        return *port_current_battle();
    }

    std::unique_ptr<TaskRuntime> runtime_;
};

// --- The wallpaper ------------------------------------------------------------------------------------------------

TEST_F(BattlePanelsTest, TheBackgroundLoadsTheSkinAndScrollsHalfAPixelAFrameWrappingAt320Rows)
{
    ASSERT_EQ(front_skin.map_wall.tile_bytes, 0u) << "the front end was never opened";
    std::vector<uint32_t> at0(256 * 192);
    ASSERT_EQ(port_front_battle_background(at0.data(), 0), 0);
    EXPECT_NE(front_skin.map_wall.tile_bytes, 0u);
    EXPECT_EQ(std::count_if(at0.begin(), at0.end(), [](uint32_t p) { return (p >> 24) != 0xFF; }), 0)
        << "every pixel opaque: the transparent ones take the wallpaper's colour 0";
    struct Case {
        uint32_t clock;
        uint32_t rows; // rows scrolled against clock 0
    };
    // 64 frames: 32 rows; 1 frame: none yet; 640 frames: 320 rows, the whole wallpaper, so back at the start.
    for (const Case c : { Case { 64, 32 }, Case { 1, 0 }, Case { 640, 0 } }) {
        std::vector<uint32_t> later(256 * 192);
        ASSERT_EQ(port_front_battle_background(later.data(), c.clock), 0);
        EXPECT_TRUE(std::equal(later.begin(), later.begin() + (192 - c.rows) * 256, at0.begin() + c.rows * 256))
            << "clock " << c.clock;
    }
    EXPECT_NE(std::vector<uint32_t>(at0.begin(), at0.begin() + 32 * 256),
        std::vector<uint32_t>(at0.begin() + 32 * 256, at0.begin() + 64 * 256))
        << "the wallpaper's rows differ, so a scroll shows";
}

TEST_F(BattlePanelsTest, MissingArtFailsEachServiceAndLoadsNothing)
{
    kit::TempDir empty { "battle-panels" };
    kit::ScopedEnv files { "KEST_FILES", empty.path().c_str() };
    three_players();
    std::vector<uint32_t> screen(256 * 192, 0);
    EXPECT_EQ(port_front_battle_background(screen.data(), 0), -1);
    EXPECT_EQ(front_skin.map_wall.tile_bytes, 0u);
    EXPECT_EQ(port_front_battle_rules(screen.data(), 0, 0), -1);
    EXPECT_EQ(port_front_battle_rules(screen.data(), 1, 0), -1);
    EXPECT_EQ(port_front_roster_arrow(screen.data(), 112, 16, 0), -1);
    EXPECT_EQ(std::count(screen.begin(), screen.end(), 0u), 256 * 192) << "nothing drawn";
}

// A skin that failed to load is not read again every frame; the skin's reset lets it load again.
TEST_F(BattlePanelsTest, AMissingSkinIsNotReadAgainUntilTheSkinIsReset)
{
    std::vector<uint32_t> screen(256 * 192, 0);
    {
        kit::TempDir empty { "battle-panels" };
        kit::ScopedEnv files { "KEST_FILES", empty.path().c_str() };
        EXPECT_EQ(port_front_battle_background(screen.data(), 0), -1);
    }
    // The files are there again; the failure stands until the reset.
    EXPECT_EQ(port_front_battle_background(screen.data(), 0), -1);
    EXPECT_EQ(front_skin.map_wall.tile_bytes, 0u);
    port_front_skin_reset();
    EXPECT_EQ(port_front_battle_background(screen.data(), 0), 0);
    EXPECT_NE(front_skin.map_wall.tile_bytes, 0u);
}

// --- The rules panel ----------------------------------------------------------------------------------------------

// The battle's fields and the rules the panel shows for them.
struct RulesCase {
    const char* name;
    uint8_t fog, weather, random_weather, land;
    uint32_t funds;
    uint8_t days, goal, powers, animations, level;
    VersusRules shown;
};
const RulesCase kRules[] = {
    { "Plain", 0, 0, 0, 0, 1000, 0, 0, 1, 1, 2, { 0, 0, 0, 1000, 0, 0, 1, 1, 2 } },
    // The weather byte's low two bits; the land's; funds of 12,500 wrap to 2,500; animations 7 to 2; level 6 to 2.
    { "Wrapped", 1, 6, 0, 7, 12500, 30, 20, 0, 7, 6, { 1, 2, 3, 2500, 30, 20, 0, 2, 2 } },
    // Random weather shows 4 whatever the weather byte holds.
    { "RandomWeather", 0, 3, 1, 1, 9999, 99, 1, 1, 4, 3, { 0, 4, 1, 9999, 99, 1, 1, 4, 3 } },
};

class BattleRulesValues : public BattlePanelsTest, public kest_test::TableRow<RulesCase> { };

KEST_TABLE_TEST(BattleRulesValues, ComeFromTheMapHeaderAndTheRuleBlock)
{
    const RulesCase& c = table_row();
    BattleState& state = three_players();
    state.map_header.fog = c.fog;
    state.map_header.weather = c.weather;
    state.map_header.random_weather = c.random_weather;
    state.map_header.land = c.land;
    state.rules.funds_per_property = c.funds;
    state.rules.day_limit = c.days;
    state.rules.property_goal = c.goal;
    state.rules.power_meters_on = c.powers;
    state.rules.battle_animations = c.animations;
    state.rules.computer_level = c.level;
    const VersusRules shown = battle_rules_of(state);
    EXPECT_EQ(std::memcmp(&shown, &c.shown, sizeof(shown)), 0)
        << shown.fog << " " << shown.weather << " " << shown.land << " " << shown.funds << " " << shown.days << " "
        << shown.goal << " " << shown.powers << " " << shown.visual << " " << shown.ai;
}

KEST_TABLE(Panels, BattleRulesValues, kest_test::table_rows(kRules), kest_test::CaseName());

TEST_F(BattlePanelsTest, TheUpperPanelPlacesThreePlayersAt56And120And184WithTheComputersIcon)
{
    three_players();
    open_front();
    ASSERT_EQ(port_front_battle_rules(upper_.data(), 1, 0), 0);
    // o = 152 - 32 x 3 + 64 i: 56, 120, 184; player 2 plays as the computer (208), players 1 and 3 show 204 + i.
    EXPECT_EQ(icons, (std::vector<IconCall> { { 204, 56, 56 }, { 208, 120, 56 }, { 206, 184, 56 } }));
    for (int32_t x = 0; x < 256; ++x)
        ASSERT_EQ(upper_[191 * 256 + x], 0xFF000000u) << "the help strip is black, column " << x;
}

// The help line of a row: the text id 0x7F000000 + n by the row and the battle's value in it.
struct HelpCase {
    const char* name;
    uint32_t row;
    uint32_t weather, land, visual, ai;
    uint32_t help; // n
};
const HelpCase kHelp[] = {
    { "Fog", 0, 0, 0, 0, 0, 26 },
    { "Snow", 1, 1, 0, 0, 0, 30 },
    { "Rain", 1, 2, 0, 0, 0, 29 },
    { "RandomWeather", 1, 4, 0, 0, 0, 27 },
    { "Land", 2, 0, 3, 0, 0, 35 },
    { "Funds", 3, 0, 0, 0, 0, 36 },
    { "Powers", 6, 0, 0, 0, 0, 39 },
    { "Animations", 7, 0, 0, 2, 0, 42 },
    { "ComputerLevel", 8, 0, 0, 0, 3, 48 },
};

class BattleRulesHelp : public BattlePanelsTest, public kest_test::TableRow<HelpCase> { };

KEST_TABLE_TEST(BattleRulesHelp, IsTheRowsTextForItsValue)
{
    const HelpCase& c = table_row();
    VersusRules rules {};
    rules.weather = c.weather;
    rules.land = c.land;
    rules.visual = c.visual;
    rules.ai = c.ai;
    EXPECT_EQ(battle_rules_help(c.row, rules), 0x7F000000u + c.help);
}

KEST_TABLE(Panels, BattleRulesHelp, kest_test::table_rows(kHelp), kest_test::CaseName());

TEST_F(BattlePanelsTest, TheLowerPanelShowsTheBattlesValuesAndMarksOnlyARealRow)
{
    BattleState& state = three_players();
    state.map_header.random_weather = 1;
    open_front();
    ASSERT_EQ(port_front_battle_rules(lower_.data(), 0, 1), 0);
    // The weather row: its label (281) at the row's place and the random-weather icon (304) 8 right, 14 down.
    const auto label = std::find_if(icons.begin(), icons.end(), [](const IconCall& c) { return c.icon == 281; });
    ASSERT_NE(label, icons.end());
    EXPECT_TRUE(drew({ 304, label->x + 8, label->y + 14 }));
    // A row outside 0..8 draws the same rows without the brackets.
    std::vector<uint32_t> unmarked(256 * 192);
    ASSERT_EQ(port_front_battle_rules(unmarked.data(), 0, 9), 0);
    EXPECT_NE(unmarked, lower_);
    std::vector<uint32_t> negative(256 * 192);
    ASSERT_EQ(port_front_battle_rules(negative.data(), 0, -1), 0);
    EXPECT_EQ(negative, unmarked);
    // The upper screen of such a row draws without a help line.
    EXPECT_EQ(port_front_battle_rules(upper_.data(), 1, 9), 0);
    EXPECT_EQ(port_front_battle_rules(upper_.data(), 1, -1), 0);
}

TEST_F(BattlePanelsTest, ABattleDrawnWithTheFrontEndClosedLoadsTheArtFirst)
{
    three_players();
    ASSERT_EQ(front_state.loaded, 0u);
    ASSERT_EQ(std::count(front_art.tp_icons2, front_art.tp_icons2 + sizeof(front_art.tp_icons2), 0),
        static_cast<long>(sizeof(front_art.tp_icons2)));
    std::vector<uint32_t> screen(256 * 192, 0);
    ASSERT_EQ(port_front_roster_arrow(screen.data(), 112, 16, 0), 0);
    EXPECT_NE(front_skin.map_wall.tile_bytes, 0u);
    EXPECT_NE(std::count(front_art.tp_icons2, front_art.tp_icons2 + sizeof(front_art.tp_icons2), 0),
        static_cast<long>(sizeof(front_art.tp_icons2)));
    // The arrow stays inside its 32 x 32 box at (112, 16).
    uint32_t inside = 0;
    for (uint32_t y = 0; y < 192; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            if (screen[y * 256 + x] != 0) {
                ASSERT_TRUE(x >= 112 && x < 144 && y >= 16 && y < 48) << x << "," << y;
                ++inside;
            }
    EXPECT_GT(inside, 0u);
    // The rules panel of a closed front end draws too.
    front_skin.map_wall.tile_bytes = 0;
    EXPECT_EQ(port_front_battle_rules(screen.data(), 0, 0), 0);
    EXPECT_NE(front_skin.map_wall.tile_bytes, 0u);
}

TEST_F(BattlePanelsTest, TheSecondRosterArrowIsThePictureAtByte512)
{
    open_front();
    // With the front end open nothing is reloaded: the second picture becomes colour 1 in every pixel.
    std::fill(front_art.tp_icons2 + 512, front_art.tp_icons2 + 1024, static_cast<uint8_t>(0x11));
    std::vector<uint32_t> screen(256 * 192, 0);
    ASSERT_EQ(port_front_roster_arrow(screen.data(), 240, 176, 1), 0);
    const uint32_t one = colour(art_data_02138c68_u8, 1);
    for (uint32_t y = 0; y < 192; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            ASSERT_EQ(screen[y * 256 + x], x >= 240 && y >= 176 ? one : 0u) << x << "," << y << " (cut at the edges)";
    ASSERT_EQ(port_front_roster_arrow(screen.data(), 240, 176, 0), 0);
    EXPECT_NE(std::count(screen.begin(), screen.end(), one), 16 * 16) << "the first picture is another one";
}

// The kit's battle art holds few of the icons the panel asks for: in the goldens each icon is an 8 x 8 square of a
// colour of its own at its place.
void mark_icon(uint32_t* pixels, int32_t icon, int32_t x, int32_t y)
{
    const uint32_t colour = 0xFF000000u | ((static_cast<uint32_t>(icon) * 0x9E3779B1u) >> 8);
    for (int32_t row = y; row < y + 8; ++row)
        for (int32_t column = x; column < x + 8; ++column)
            if (row >= 0 && row < 192 && column >= 0 && column < 256)
                pixels[row * 256 + column] = colour;
}

TEST_F(BattlePanelsTest, TheRulesMenuLooksAsDrawn)
{
    FrontHooks hooks = front_hooks();
    hooks.port_front_icon = mark_icon;
    front_install_hooks(&hooks);
    BattleState& state = three_players();
    state.map_header.fog = 1;
    state.map_header.random_weather = 1;
    state.map_header.land = 2;
    state.rules.day_limit = 15;
    state.rules.battle_animations = 3;
    state.rules.computer_level = 1;
    ASSERT_EQ(port_front_battle_rules(lower_.data(), 0, 1), 0);
    ASSERT_EQ(port_front_battle_rules(upper_.data(), 1, 1), 0);
    EXPECT_EQ(kit::golden_check("front", "battle_rules_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("front", "battle_rules_upper", upper_.data(), 256, 192), "");
}

} // namespace
} // namespace battle_panels_test
