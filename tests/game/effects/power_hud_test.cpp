#include "game/effects/effects_hooks.h"
#include "game/effects/power_draw.h"
#include "game/effects/power_hud.h"
#include "game/rules/powers.h"
#include "game/shell/data/native_presentation_tables.h"
#include "tests/game/rules/rules_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/combat_data.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/power_art.h"

#include <algorithm>
#include <string>
#include <vector>

namespace power_hud_test {
namespace {

// The texts drawn through the battle view's text line.
std::vector<std::string>& texts()
{
    static std::vector<std::string> drawn;
    return drawn;
}

void record_text(uint32_t*, int32_t x, int32_t y, const char* text, uint32_t)
{
    texts().push_back(std::to_string(x) + "," + std::to_string(y) + " " + text);
}

// Two greens in 16-pixel cells, standing for the map under the HUD.
uint32_t map_colour(int x, int y)
{
    return ((x / 16 + y / 16) % 2) != 0 ? 0xFF3C7A3Cu : 0xFF4C8C44u;
}

class PowerHudTest : public rules_test::Fixture<> {
protected:
    void SetUp() override
    {
        rules_test::Fixture<>::SetUp();
        kit::PowerArt::bind();
        EffectsHooks effects = effects_neutral_hooks();
        effects.port_ui_text = record_text;
        effects_install_hooks(&effects);
        texts().clear();
        screen.resize(kPowerScreenPixels);
        clear_screen();
    }
    void clear_screen()
    {
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 256; ++x)
                screen[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)] = map_colour(x, y);
    }
    // Player 1 (army 1) with CO 1 and partner CO 5, 12345 funds, meters on; player 2 for the map.
    void build_panel()
    {
        kit::BattleBuilder b({ "................", "................", "................", "................",
            "................", "................", "................", "................", "................",
            "................", "................", "................" });
        b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).co(1, 1).partner(1, 5).co(2, 2);
        build(b);
        state().rules.power_meters_on = 1;
        state().players_ptr[1].funds = 12345;
        state().players_ptr[1].vision_mask = 3;
    }
    void set_charge(uint32_t slot, uint32_t charge)
    {
        uint32_t& word = state().players_ptr[1].co_slot[slot];
        word = (word & 0x001FFFFFu) | charge << 21;
    }
    uint32_t at(int x, int y) const { return screen[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)]; }
    // How many pixels of a rectangle are not the map.
    int drawn_in(int x0, int y0, int x1, int y1) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += at(x, y) != map_colour(x, y) ? 1 : 0;
        return count;
    }

    std::vector<uint32_t> screen;
};

TEST_F(PowerHudTest, PanelLeavesASideJumpsToTheFarSideAndEasesIn)
{
    build_panel();
    std::vector<int32_t> right;
    for (int step = 0; step < 13; ++step) {
        SidePanel_SlideRight();
        right.push_back(static_cast<int32_t>(state().power_panel_slide));
    }
    // Out to the left by halving the way to -87, then 266 and in from the right by halving towards 192.
    EXPECT_EQ(right, (std::vector<int32_t> { -43, -65, -76, -81, -84, -85, 229, 211, 202, 197, 195, 194, 192 }));
    EXPECT_EQ(state().power_panel_side, 1);
    std::vector<int32_t> left;
    for (int step = 0; step < 13; ++step) {
        SidePanel_SlideLeft();
        left.push_back(static_cast<int32_t>(state().power_panel_slide));
    }
    EXPECT_EQ(left, (std::vector<int32_t> { 229, 247, 256, 261, 263, 264, -44, -22, -11, -6, -3, -2, 0 }));
    EXPECT_EQ(state().power_panel_side, 0);
    state().power_panel_slide = 100;
    SidePanel_SlideLeft();
    SidePanel_SlideRight();
    EXPECT_EQ(state().power_panel_slide, 100u) << "positions between the sides stay";
}

TEST_F(PowerHudTest, HudMovesAwayFromTheCursor)
{
    build_panel();
    // The cursor in the upper left (screen 32, 32): the panel leaves the left side.
    state().cursor_x = 2;
    state().cursor_y = 2;
    port_power_draw_hud(screen.data());
    EXPECT_EQ(static_cast<int32_t>(state().power_panel_slide), -43);
    // Below row 80 the panel keeps moving to its side (now the right one), wherever the cursor is.
    state().cursor_x = 14;
    state().cursor_y = 6;
    port_power_draw_hud(screen.data());
    EXPECT_EQ(static_cast<int32_t>(state().power_panel_slide), -65);
    // Upper right: it slides left again (from a negative x it eases back to 0).
    state().cursor_y = 2;
    port_power_draw_hud(screen.data());
    EXPECT_EQ(static_cast<int32_t>(state().power_panel_slide), -33) << "-65 - (-65 / 2)";
    EXPECT_EQ(state().power_panel_side, 1) << "only a slide from the right side sets side 0";
}

TEST_F(PowerHudTest, FieldHudGolden)
{
    build_panel();
    // CO 1: 3 small stars (CO power) of 6 (super power), 50 per star: 130 shows two full stars and a half one.
    set_charge(0, 130);
    // Partner CO 5: 4 small of 6: full at 300 (its super power), every star lifted by the bounce at frame 4.
    set_charge(1, 300);
    port_map_animation_tick(4);
    state().cursor_x = 4;
    state().cursor_y = 8; // below row 80: the panel keeps its side (left, x 0)
    port_power_draw_hud(screen.data());
    EXPECT_EQ(state().power_panel_slide, 0u);
    // Funds 12345: the ones digit at x 52, each higher digit 7 further left; digit tiles are white (31 -> 255).
    EXPECT_EQ(drawn_in(52, 14, 60, 22) > 0, true);
    EXPECT_EQ(texts(), std::vector<std::string> {});
    EXPECT_EQ(kit::golden_check("effects", "power_hud_field", screen.data(), 256, 192), "");
}

TEST_F(PowerHudTest, HiddenFundsHandedOverPartnerAndNoSuperStars)
{
    build_panel();
    state().map_header_ptr->fog = 1;
    state().players_ptr[1].vision_mask = 1; // no bit 1: the funds are hidden
    state().players_ptr[1].power_used = 2; // the tag power was handed to the partner
    draw_power_panel(screen.data(), 1, 0, 0, 1, 0);
    EXPECT_EQ(texts(), std::vector<std::string> { "48,10 ?" });
    // The partner's row (y 20..39) right of its face: no star meter.
    EXPECT_EQ(drawn_in(64, 22, 120, 36), 0);

    clear_screen();
    texts().clear();
    state().players_ptr[1].vision_mask = 3;
    draw_power_panel(screen.data(), 1, 0, 0, 1, 0);
    EXPECT_EQ(texts(), std::vector<std::string> {}) << "bit 1 of the vision byte shows the funds";

    // CO 1 without super power stars shows no stars.
    kit::CombatData data;
    data.co_stars(1, 0, 0);
    ASSERT_TRUE(data.bind());
    kit::PowerArt::bind();
    clear_screen();
    draw_power_panel(screen.data(), 1, 0, 0, 0, 0);
    EXPECT_EQ(drawn_in(64, 2, 120, 16), 0);
    kit::CombatData::bind_default();
}

// The upper screen's panel shows its stars, or the badge of an active power, whether the battle's power meters are
// on or off: the meters rule hides them only in the lower panel.
struct UpperMetersCase {
    const char* name;
    uint32_t power; // the active power: 0 none (the stars), 1 CO power, 2 super power
    uint8_t tag; // the tag state
};

class UpperHudMetersTest : public PowerHudTest, public kest_test::TableRow<UpperMetersCase> { };

KEST_TABLE_TEST(UpperHudMetersTest, MetersOffDrawsTheSameUpperPanel)
{
    const UpperMetersCase& c = table_row();
    build_panel();
    set_charge(0, 130);
    set_charge(1, 300);
    state().players_ptr[1].co_slot[0] |= c.power << 10;
    state().players_ptr[1].power_used = c.tag;
    port_power_draw_upper_hud(screen.data(), 1, 100, 40, 0);
    const std::vector<uint32_t> metersOn = screen;
    clear_screen();
    state().rules.power_meters_on = 0;
    port_power_draw_upper_hud(screen.data(), 1, 100, 40, 0);
    EXPECT_TRUE(screen == metersOn);
}

const UpperMetersCase kUpperMetersCases[] = {
    { "Stars", 0, 0 },
    { "CoPowerBadge", 1, 0 },
    { "SuperPowerBadge", 2, 0 },
    { "TagBadge", 2, 1 },
};

KEST_TABLE(Powers, UpperHudMetersTest, kest_test::table_rows(kUpperMetersCases), rules_test::CaseName());

// With the battle's power meters off the lower panel draws no star meters, in either layout, and everything else of
// it as with the meters on; the upper screen's panel still shows its stars. Both COs have 6 stars (CO 1: 3 small,
// CO 5: 4 small). The lower panel's stars lie 6 pixels apart on the row 6 below each CO's row (y 0 and 20), from
// x + 32 rightwards in the left layout and from x + 24 leftwards in the right one; the upper panel's from x + 24
// leftwards.
struct LowerMetersCase {
    const char* name;
    int32_t x;
    uint32_t right; // the right layout
};

class LowerPanelMetersTest : public PowerHudTest, public kest_test::TableRow<LowerMetersCase> {
protected:
    // The star outline of army 1's panel palette, which only the stars use.
    static uint32_t star_outline()
    {
        const uint8_t* colour = power_palettes + 2 * kit::kPanelStarOutline;
        return power_colour(static_cast<uint16_t>(colour[0] | colour[1] << 8));
    }
    // Star outline pixels in the columns x0..x1 - 1 of the rows a meter on row `row` can reach: large stars reach 4
    // above the meter's row and 16 below it, and full stars are lifted by up to 3 pixels.
    int outline_in(int x0, int x1, int row) const
    {
        int count = 0;
        for (int y = std::max(row + 6 - 4 - 3, 0); y < row + 6 + 12; ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, 256); ++x)
                count += at(x, y) == star_outline() ? 1 : 0;
        return count;
    }
};

KEST_TABLE_TEST(LowerPanelMetersTest, MetersOffHideTheLowerPanelsStars)
{
    const LowerMetersCase& c = table_row();
    build_panel();
    set_charge(0, 130);
    set_charge(1, 300);
    constexpr int kStars = 6;
    // The columns of the six stars (8 pixels wide each).
    const int first = c.right != 0 ? c.x + 24 - 6 * (kStars - 1) : c.x + 32;
    const int last = c.right != 0 ? c.x + 24 + 8 : c.x + 32 + 6 * (kStars - 1) + 8;

    draw_power_panel(screen.data(), 1, c.x, 0, 1, c.right);
    EXPECT_GT(outline_in(first, last, 0), 0) << "the main CO's meter with the meters on";
    EXPECT_GT(outline_in(first, last, 20), 0) << "the partner's meter with the meters on";
    const std::vector<uint32_t> metersOn = screen;

    clear_screen();
    state().rules.power_meters_on = 0;
    draw_power_panel(screen.data(), 1, c.x, 0, 1, c.right);
    EXPECT_EQ(outline_in(0, 256, 0) + outline_in(0, 256, 20), 0) << "no star of either CO";
    // Frames, faces and funds as with the meters on: only the meters' columns differ.
    int elsewhere = 0;
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x)
            if (x < first || x >= last)
                elsewhere += at(x, y) != metersOn[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)] ? 1 : 0;
    EXPECT_EQ(elsewhere, 0);
    EXPECT_GT(drawn_in(c.x, 0, c.x + 64, 40), 0);

    // The upper screen's panel at (100, 100) still shows both meters.
    clear_screen();
    port_power_draw_upper_hud(screen.data(), 1, 100, 100, 0);
    EXPECT_GT(outline_in(100 + 24 - 6 * (kStars - 1), 100 + 24 + 8, 100), 0) << "the main CO's upper meter";
    EXPECT_GT(outline_in(100 + 24 - 6 * (kStars - 1), 100 + 24 + 8, 120), 0) << "the partner's upper meter";
}

const LowerMetersCase kLowerMetersCases[] = {
    { "LeftLayout", 0, 0 },
    { "RightLayout", 192, 1 },
};

KEST_TABLE(Powers, LowerPanelMetersTest, kest_test::table_rows(kLowerMetersCases), rules_test::CaseName());

TEST_F(PowerHudTest, UpperNumberDrawsAtLeastOneDigitRightAligned)
{
    build_panel();
    port_power_draw_upper_number(screen.data(), 0, 100, 50);
    EXPECT_GT(drawn_in(100, 50, 108, 66), 0) << "a single 0";
    EXPECT_EQ(drawn_in(92, 50, 100, 66), 0);
    clear_screen();
    port_power_draw_upper_number(screen.data(), 1204, 100, 50);
    EXPECT_GT(drawn_in(76, 50, 84, 66), 0) << "the thousands digit 24 pixels left";
    EXPECT_EQ(drawn_in(68, 50, 76, 66), 0);
    clear_screen();
    port_power_draw_upper_number(screen.data(), 4294967295u, 252, 180);
    EXPECT_GT(drawn_in(180, 180, 256, 192), 0) << "ten digits, clipped at the bottom";
}

// An army icon wholly on the screen (drawn without clipping) against the same icon cut by each edge of the screen
// (drawn pixel by pixel): the parts left on the screen match, and nothing else changes.
TEST_F(PowerHudTest, ArmyIconCutByTheEdgesMatchesTheWholeIcon)
{
    build_panel();
    constexpr uint32_t kGround = 0xFF102030u;
    constexpr int32_t kWholeX = 100;
    constexpr int32_t kWholeY = 50;
    const int32_t cuts[][2] = { { -5, 60 }, { 245, 70 }, { 30, -9 }, { 200, 181 }, { -15, -15 }, { 255, 191 } };
    for (uint32_t style = 0; style < 3; ++style) {
        std::fill(screen.begin(), screen.end(), kGround);
        port_power_draw_army_icon(screen.data(), 1, style, kWholeX, kWholeY);
        const std::vector<uint32_t> whole = screen;
        int drawn = 0;
        for (int32_t row = 0; row < 16; ++row)
            for (int32_t column = 0; column < 16; ++column)
                drawn += at(kWholeX + column, kWholeY + row) != kGround ? 1 : 0;
        EXPECT_GT(drawn, 0) << "style " << style;
        for (const auto& cut : cuts) {
            std::fill(screen.begin(), screen.end(), kGround);
            port_power_draw_army_icon(screen.data(), 1, style, cut[0], cut[1]);
            for (int32_t y = 0; y < 192; ++y)
                for (int32_t x = 0; x < 256; ++x) {
                    const int32_t column = x - cut[0];
                    const int32_t row = y - cut[1];
                    const bool on_icon = column >= 0 && column < 16 && row >= 0 && row < 16;
                    const uint32_t expected = on_icon
                        ? whole[static_cast<size_t>(kWholeY + row) * 256 + static_cast<size_t>(kWholeX + column)]
                        : kGround;
                    ASSERT_EQ(at(x, y), expected) << "style " << style << " at (" << cut[0] << ", " << cut[1]
                                                  << "), pixel (" << x << ", " << y << ")";
                }
        }
    }
}

} // namespace
} // namespace power_hud_test
