/*
 * Checks the way from a layout text to the window's geometry, and from window points to the lower
 * screen. port_layout_parse turns eight numbers into two rectangles; port_sdl_apply_settings reads
 * the same text from KEST_SCREEN_LAYOUT, and port_sdl_geometry then answers the bounds, both
 * screens relative to them and the window size. A text that breaks the rules leaves the default
 * layout in use. Tests that set no display mode expect the two-screen geometry.
 */
#include "game/port/sdl_layout.h"
#include "game/port/sdl_window.h"
#include "sdl_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/input_texts.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>
#include <string>

namespace sdl_layout_test {
namespace {

using kit::LayoutRect;

void expect_rect(const ScreenRect& rect, int32_t x, int32_t y, int32_t w, int32_t h)
{
    EXPECT_EQ(rect.x, x);
    EXPECT_EQ(rect.y, y);
    EXPECT_EQ(rect.w, w);
    EXPECT_EQ(rect.h, h);
}

// Layout texts the window takes, with the geometry they give in two-screen mode.
struct AcceptedCase {
    const char* name;
    LayoutRect upper;
    LayoutRect lower;
    // The smallest rectangle around both screens; the relative rectangles below are measured from
    // its corner. By default the lower screen's y of 272 minus the bounds' 80 gives 192.
    ScreenRect bounds;
    ScreenRect upper_relative;
    ScreenRect lower_relative;
    // Twice the bounds when they fit into 512 x 400, otherwise the bounds' own size: 256 x 384
    // opens as 512 x 768, while 256 x 402 stays as it is.
    int32_t window_w;
    int32_t window_h;
};

const AcceptedCase kAccepted[] = {
    { "Defaults", { 256, 80, 256, 192 }, { 256, 272, 256, 192 }, { 256, 80, 256, 384 }, { 0, 0, 256, 192 },
        { 0, 192, 256, 192 }, 512, 768 },
    { "SideBySide", { 0, 0, 256, 192 }, { 256, 0, 256, 192 }, { 0, 0, 512, 192 }, { 0, 0, 256, 192 },
        { 256, 0, 256, 192 }, 1024, 384 },
    // Bounds wider than 512: the window takes the bounds' own size.
    { "Wide640", { 0, 0, 640, 480 }, { 512, 480, 128, 96 }, { 0, 0, 640, 576 }, { 0, 0, 640, 480 },
        { 512, 480, 128, 96 }, 640, 576 },
    // Higher than 400: also the bounds' own size.
    { "Tall", { 100, 0, 256, 192 }, { 100, 210, 256, 192 }, { 100, 0, 256, 402 }, { 0, 0, 256, 192 },
        { 0, 210, 256, 192 }, 256, 402 },
    { "Smallest", { 0, 0, 64, 48 }, { 704, 528, 64, 48 }, { 0, 0, 768, 576 }, { 0, 0, 64, 48 }, { 704, 528, 64, 48 },
        768, 576 },
    // The whole space for both: overlapping screens are allowed.
    { "WholeSpace", { 0, 0, 768, 576 }, { 0, 0, 768, 576 }, { 0, 0, 768, 576 }, { 0, 0, 768, 576 }, { 0, 0, 768, 576 },
        768, 576 },
    // Exactly 512 x 400 still doubles.
    { "LargestDoubled", { 0, 0, 256, 192 }, { 256, 208, 256, 192 }, { 0, 0, 512, 400 }, { 0, 0, 256, 192 },
        { 256, 208, 256, 192 }, 1024, 800 },
};

using LayoutAccepted = sdltest::LayerCaseTest<AcceptedCase>;

KEST_TABLE_TEST(LayoutAccepted, ParsesAndPlacesBothScreens)
{
    const AcceptedCase& c = table_row();
    std::string text = kit::layout_text(c.upper, c.lower);
    ScreenLayout layout {};
    ASSERT_EQ(port_layout_parse(text.c_str(), &layout), 1) << text;
    expect_rect(layout.upper, c.upper.x, c.upper.y, c.upper.w, c.upper.h);
    expect_rect(layout.lower, c.lower.x, c.lower.y, c.lower.w, c.lower.h);

    // The window reads the same text from the environment when it opens.
    kit::ScopedEnv env("KEST_SCREEN_LAYOUT", text.c_str());
    port_sdl_apply_settings();
    const ScreenGeometry& geometry = port_sdl_geometry();
    expect_rect(geometry.bounds, c.bounds.x, c.bounds.y, c.bounds.w, c.bounds.h);
    expect_rect(geometry.layout.upper, c.upper_relative.x, c.upper_relative.y, c.upper_relative.w, c.upper_relative.h);
    expect_rect(geometry.layout.lower, c.lower_relative.x, c.lower_relative.y, c.lower_relative.w, c.lower_relative.h);
    EXPECT_EQ(geometry.window_w, c.window_w);
    EXPECT_EQ(geometry.window_h, c.window_h);
}

KEST_TABLE(Layout, LayoutAccepted, kest_test::table_rows(kAccepted), sdltest::CaseName<AcceptedCase>);

// Layout texts that are ignored as a whole.
// The line said about each names the variable and why: not eight numbers, or which screen breaks the rules.
struct RejectedCase {
    const char* name;
    std::string text;
    // An empty text counts as no layout at all and is passed over in silence, so it has a value of
    // its own.
    enum Said { kNothing, kNotEightNumbers, kUpperScreen, kLowerScreen } said;
};

// Joins a lower rectangle under test with a valid upper one, so the reason given has to be the
// lower screen.
std::string with_lower(const LayoutRect& lower)
{
    return kit::layout_text(kit::default_upper_rect(), lower);
}

std::string with_upper(const LayoutRect& upper)
{
    return kit::layout_text(upper, kit::default_lower_rect());
}

// Defined ahead of kRejected, whose rows cut and extend it while they are initialised.
const std::string kDefaultText = kit::layout_text(kit::default_upper_rect(), kit::default_lower_rect());

// The edge rows pass the space by little: 516 + 256 = 772 against 768, and 385 + 192 = 577 against
// 576. WidthTooSmall keeps the ratio, as 45 is three quarters of 60, so it fails on the width
// alone; ZeroSize does the same with zeros.
const RejectedCase kRejected[] = {
    { "Empty", "", RejectedCase::kNothing },
    { "SevenNumbers", kDefaultText.substr(0, kDefaultText.rfind(' ')), RejectedCase::kNotEightNumbers },
    { "NinthValue", kDefaultText + " 7", RejectedCase::kNotEightNumbers },
    { "NinthCharacter", kDefaultText + "x", RejectedCase::kNotEightNumbers },
    { "Commas", "256,80,256,192,256,272,256,192", RejectedCase::kNotEightNumbers },
    { "LowerHeightNotThreeQuarters", with_lower({ 256, 272, 256, 193 }), RejectedCase::kLowerScreen },
    { "UpperHeightNotThreeQuarters", with_upper({ 256, 80, 256, 191 }), RejectedCase::kUpperScreen },
    { "WidthNotMultipleOf4", with_lower({ 0, 0, 258, 192 }), RejectedCase::kLowerScreen },
    { "WidthTooSmall", with_lower({ 0, 0, 60, 45 }), RejectedCase::kLowerScreen },
    { "WidthTooLarge", with_upper({ 0, 0, 772, 579 }), RejectedCase::kUpperScreen },
    { "NegativeX", with_lower({ -4, 272, 256, 192 }), RejectedCase::kLowerScreen },
    { "NegativeY", with_upper({ 256, -1, 256, 192 }), RejectedCase::kUpperScreen },
    { "RightEdgeOutside", with_lower({ 516, 272, 256, 192 }), RejectedCase::kLowerScreen },
    { "BottomEdgeOutside", with_lower({ 256, 385, 256, 192 }), RejectedCase::kLowerScreen },
    { "ZeroSize", with_lower({ 0, 0, 0, 0 }), RejectedCase::kLowerScreen },
};

using LayoutRejected = sdltest::LayerCaseTest<RejectedCase>;

// Builds the exact line expected on stderr for a row, quoting its text unchanged. The switch has
// no default: a reason added to the enum needs a case of its own here, or why stays empty.
std::string said(const RejectedCase& c)
{
    const std::string rules = " screen against the rules (x and y from 0, a width of 64 to 768 that is a multiple of "
                              "4, a height of three quarters of the width, the whole screen within 768 x 576)";
    std::string why;
    switch (c.said) {
    case RejectedCase::kNothing: return "";
    case RejectedCase::kNotEightNumbers:
        why = "is not eight numbers (x, y, width and height of the upper screen, then of the lower)";
        break;
    case RejectedCase::kUpperScreen: why = "places the upper" + rules; break;
    case RejectedCase::kLowerScreen: why = "places the lower" + rules; break;
    }
    return "KEST_SCREEN_LAYOUT ignored: \"" + c.text + "\" " + why + "; the default layout is used.\n";
}

KEST_TABLE_TEST(LayoutRejected, IsIgnoredWholeAndTheDefaultsApply)
{
    const RejectedCase& c = table_row();
    // Distinct values in all eight fields reveal a partial write by a parse that fails midway.
    ScreenLayout layout { { 1, 2, 3, 4 }, { 5, 6, 7, 8 } };
    EXPECT_EQ(port_layout_parse(c.text.c_str(), &layout), 0) << c.text;
    expect_rect(layout.upper, 1, 2, 3, 4); // untouched
    expect_rect(layout.lower, 5, 6, 7, 8);

    // A valid layout taken before must not survive either: the next opening starts from the defaults.
    {
        std::string wide = kit::layout_text({ 0, 0, 640, 480 }, { 512, 480, 128, 96 });
        kit::ScopedEnv env("KEST_SCREEN_LAYOUT", wide.c_str());
        port_sdl_apply_settings();
        // 640 proves that the wide layout was in use; without that, finding the defaults further
        // down would show nothing about a leftover layout.
        ASSERT_EQ(port_sdl_geometry().window_w, 640);
    }
    kit::ScopedEnv env("KEST_SCREEN_LAYOUT", c.text.c_str());
    ::testing::internal::CaptureStderr();
    // The capture begins after the wide layout was applied, so it holds only what this call
    // writes.
    port_sdl_apply_settings();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), said(c));
    const ScreenGeometry& geometry = port_sdl_geometry();
    expect_rect(geometry.bounds, 256, 80, 256, 384);
    expect_rect(geometry.layout.upper, 0, 0, 256, 192);
    expect_rect(geometry.layout.lower, 0, 192, 256, 192);
    EXPECT_EQ(geometry.window_w, 512);
    EXPECT_EQ(geometry.window_h, 768);
}

KEST_TABLE(Layout, LayoutRejected, kest_test::table_rows(kRejected), sdltest::CaseName<RejectedCase>);

TEST(LayoutText, NullTextOrTargetIsRejected)
{
    ScreenLayout layout {};
    EXPECT_EQ(port_layout_parse(nullptr, &layout), 0);
    EXPECT_EQ(port_layout_parse(kDefaultText.c_str(), nullptr), 0);
}

TEST(LayoutText, BlanksAroundTheNumbersAreAccepted)
{
    ScreenLayout layout {};
    // Leading, repeated and trailing blanks, a tab and a newline all pass, unlike the commas and
    // the trailing letter among the rejected texts.
    EXPECT_EQ(port_layout_parse("  256 80\t256 192  256 272 256 192 \n", &layout), 1);
    expect_rect(layout.lower, 256, 272, 256, 192);
}

using WindowGeometry = sdltest::LayerTest;

TEST_F(WindowGeometry, SingleScreenNeverReadsTheLayoutText)
{
    std::string wide = kit::layout_text({ 0, 0, 640, 480 }, { 512, 480, 128, 96 });
    // This valid text would give a 640 x 576 window if it were read, so the sizes below show that
    // it was not.
    kit::ScopedEnv env("KEST_SCREEN_LAYOUT", wide.c_str());
    ASSERT_EQ(port_sdl_display_mode(0), 0);
    port_sdl_apply_settings();
    const ScreenGeometry& geometry = port_sdl_geometry();
    // With one screen the bounds are the default lower rectangle alone. The upper one is still
    // placed relative to it, at 80 - 272 = -192, and the window is three times 256 x 192.
    expect_rect(geometry.bounds, 256, 272, 256, 192);
    expect_rect(geometry.layout.lower, 0, 0, 256, 192);
    expect_rect(geometry.layout.upper, 0, -192, 256, 192); // above the window
    EXPECT_EQ(geometry.window_w, 768);
    EXPECT_EQ(geometry.window_h, 576);
}

TEST_F(WindowGeometry, WithoutALayoutTextTheDefaultsApply)
{
    kit::ScopedEnv env("KEST_SCREEN_LAYOUT", nullptr);
    port_sdl_apply_settings();
    EXPECT_EQ(port_sdl_geometry().window_w, 512);
    EXPECT_EQ(port_sdl_geometry().window_h, 768);
}

// Window points and the lower-screen points they map to.
struct PointCase {
    const char* name;
    // Already relative to the window, like geometry.layout.lower, so no bounds are subtracted.
    ScreenRect lower;
    int32_t x, y;
    int inside;
    int32_t want_x, want_y;
};

// Offsets are scaled to 256 x 192 and rounded down: (3, 195) lies 3 into the 512 x 384 rectangle
// both ways, and 3 / 2 gives 1. In the 128 x 96 rectangle the last pixel gives 127 * 2 = 254, so
// column 255 is not reached. Points outside keep their coordinates, even at the limits of int32_t.
const PointCase kPoints[] = {
    { "TopLeft", { 0, 192, 256, 192 }, 0, 192, 1, 0, 0 },
    { "BottomRight", { 0, 192, 256, 192 }, 255, 383, 1, 255, 191 },
    { "JustAbove", { 0, 192, 256, 192 }, 10, 191, 0, 10, 191 },
    { "JustRight", { 0, 192, 256, 192 }, 256, 200, 0, 256, 200 },
    { "ScaledDown", { 512, 480, 128, 96 }, 575, 527, 1, 126, 94 },
    { "ScaledDownLastPixel", { 512, 480, 128, 96 }, 639, 575, 1, 254, 190 },
    { "ScaledUp", { 0, 192, 512, 384 }, 511, 575, 1, 255, 191 },
    { "ScaledUpOdd", { 0, 192, 512, 384 }, 3, 195, 1, 1, 1 },
    { "FarOutside", { 0, 0, 256, 192 }, INT32_MIN, INT32_MAX, 0, INT32_MIN, INT32_MAX },
};

// Uses the plain table fixture, because the test passes the rectangle and the point as arguments
// and sets up no window.
class LowerPoint : public kest_test::TableTest<PointCase> { };

KEST_TABLE_TEST(LowerPoint, MapsIntoTheLowerScreen)
{
    const PointCase& c = table_row();
    int32_t x = c.x;
    int32_t y = c.y;
    EXPECT_EQ(port_layout_lower_point(c.lower, &x, &y), c.inside);
    EXPECT_EQ(x, c.want_x);
    EXPECT_EQ(y, c.want_y);
}

KEST_TABLE(Layout, LowerPoint, kest_test::table_rows(kPoints), sdltest::CaseName<PointCase>);

} // namespace
} // namespace sdl_layout_test
