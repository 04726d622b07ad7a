// The result panel of a finished battle: its background rows, and its texts drawn in the game font.
#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/match_panel.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/victory.h"
#include "game/shell/data/native_ui.h"
#include "tests/game/rules/turn_fixture.h"
#include "tools/fixture_kit/native_ui_writer.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace match_panel_test {
namespace {

class VictoryPanelTest : public turn_test::Fixture<> {
protected:
    // The ui data of the rules data is loaded again on its next use.
    void TearDown() override
    {
        port_native_ui_reset();
        turn_test::Fixture<>::TearDown();
    }

    // The lower panel drawn with a font of blank glyphs whose 'V' is an 8 x 16 block with a body between two
    // outline columns (or blank too).
    std::vector<uint32_t> draw_with_font(bool withV)
    {
        kit::TempDir dir { "panel-font" };
        kit::PreparedFolder folder { dir.path() };
        kit::ScopedEnv env { "KEST_DATA", folder.native_dir().c_str() };
        kit::UiDataBuilder font;
        for (uint32_t glyph = 0; glyph < kit::UiDataBuilder::kGlyphs; ++glyph)
            font.glyph_picture(glyph, {});
        if (withV)
            font.glyph_picture('V', std::vector<std::string>(16, "1AAAAAA1")).glyph_width('V', 8);
        std::vector<uint32_t> screen(256 * 192, 0);
        port_native_ui_reset();
        EXPECT_TRUE(font.write(folder));
        EXPECT_EQ(port_native_ui_load(), 1);
        port_match_draw(screen.data());
        return screen;
    }
};

TEST_F(VictoryPanelTest, TitleIsDrawnInTheGameFont)
{
    kit::BattleBuilder b({ "HC..CH" });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).owner(0, 0, 1).owner(1, 0, 1).owner(4, 0, 2).owner(5, 0, 2);
    b.unit(1, kit::kTank, 2, 0);
    build(kit::TurnData(), b);
    player(2).units_built[kit::kTank] = 1;
    start(6);
    port_match_check();
    ASSERT_EQ(port_match_finished(), 1) << "player 2 is routed";

    std::vector<uint32_t> blank = draw_with_font(false);
    std::vector<uint32_t> drawn = draw_with_font(true);
    // "VERSUS RESULTS" at (16, 16): its 'V' covers x 16..23, y 16..31 of the panel's header band.
    for (uint32_t y = 16; y < 32; ++y)
        for (uint32_t x = 16; x < 24; ++x) {
            ASSERT_EQ(blank[y * 256 + x], kPanelHeader) << x << "," << y << ": blank glyphs draw nothing";
            uint32_t want = x == 16 || x == 23 ? 0xFF000000 : kPanelValue;
            ASSERT_EQ(drawn[y * 256 + x], want) << x << "," << y;
        }
    EXPECT_EQ(drawn[15 * 256 + 17], kPanelHeader) << "above the title";
    EXPECT_EQ(drawn[32 * 256 + 17], kPanelHeader) << "below the title";
    EXPECT_EQ(drawn[16 * 256 + 24], kPanelHeader) << "the gap after the 'V'";
}

TEST_F(VictoryPanelTest, DrawnPanelBackground)
{
    kit::BattleBuilder b({ "HC.CBH", "......" });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
    b.owner(0, 0, 1).owner(1, 0, 1).owner(3, 0, 2).owner(4, 0, 2).owner(5, 0, 2);
    build(kit::TurnData(), b);
    start();
    std::vector<uint32_t> screen(256 * 192, 0x12345678);
    port_match_draw(screen.data());
    EXPECT_EQ(screen[0], 0x12345678u) << "nothing while undecided";
    match().finished = 1;
    port_match_draw(screen.data());
    for (uint32_t y : { 0u, 4u, 5u, 50u, 51u, 191u }) {
        uint32_t want = y < 5 ? kPanelBandOther : y < 51 ? kPanelHeader : kPanelBody;
        EXPECT_EQ(screen[y * 256], want) << "row " << y;
        EXPECT_EQ(screen[y * 256 + 255], want) << "row " << y;
    }
    std::vector<uint32_t> upper(256 * 192, 0);
    port_match_draw_upper(upper.data());
    EXPECT_EQ(upper[2 * 256 + 7], kPanelBandOther);
    EXPECT_EQ(upper[100 * 256 + 7], kPanelBody);
}

// With the front end's result screen enabled, the upper panel may run first after the match is decided: it starts
// the screen with the match's winner once (as the input and the lower panel do), then draws it on the upper screen.
int resultStarts = 0;
int32_t resultWinner = -1;
int result_start_counted(int32_t winner)
{
    ++resultStarts;
    resultWinner = winner;
    return 0;
}
int upperDraws = 0;
int result_draw_counted(uint32_t*, int upper)
{
    upperDraws += upper != 0 ? 1 : 0;
    return 0;
}

TEST_F(VictoryPanelTest, TheUpperPanelStartsTheResultScreenWhenItRunsFirst)
{
    kit::BattleBuilder b({ "HC.CBH", "......" });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
    b.owner(0, 0, 1).owner(1, 0, 1).owner(3, 0, 2).owner(4, 0, 2).owner(5, 0, 2);
    build(kit::TurnData(), b);
    start();
    RulesHooks rules = rules_hooks();
    rules.port_front_result_start = result_start_counted;
    rules_install_hooks(&rules);
    BattleViewHooks view = battle_view_hooks();
    view.port_front_result_draw = result_draw_counted;
    battle_view_install_hooks(&view);
    resultStarts = 0;
    resultWinner = -1;
    upperDraws = 0;
    port_match_result_enable(1);
    match().finished = 1;
    match().winner = 2;
    std::vector<uint32_t> upper(256 * 192, 0);
    port_match_draw_upper(upper.data());
    EXPECT_EQ(resultStarts, 1);
    EXPECT_EQ(resultWinner, 2);
    EXPECT_EQ(victory_state.result_started, 1u);
    EXPECT_EQ(upperDraws, 1);
    port_match_draw_upper(upper.data());
    port_match_draw(upper.data());
    EXPECT_EQ(resultStarts, 1) << "started once per match";
    battle_view_install_hooks(nullptr);
}

} // namespace
} // namespace match_panel_test
