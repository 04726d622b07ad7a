/*
 * Checks how window points and mouse messages become queued pointer events in lower-screen
 * coordinates, and which screen the window shows. Tests set a display mode, then call
 * port_sdl_apply_settings, feed points through queue_pointer or port_sdl_mouse and compare what
 * take_all drains. The two feeds differ: port_sdl_mouse ignores motion and release unless a press
 * is held, while queue_pointer takes the event type directly. Queue, held flag and view state
 * belong to the window layer, so calls within a test build on each other.
 */
#include "game/port/sdl_input.h"
#include "game/port/sdl_window.h"
#include "sdl_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/input_texts.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace sdl_input_test {
namespace {

// Empties the queue by taking events until port_sdl_take_pointer answers 0, oldest first. A second
// call in one test therefore returns only what was queued in between.
std::vector<PointerEvent> take_all()
{
    std::vector<PointerEvent> events;
    PointerEvent event {};
    while (port_sdl_take_pointer(&event) != 0)
        events.push_back(event);
    return events;
}

// The window's settings: two screens with a layout text (empty: defaults), or one screen.
class PointerTest : public sdltest::LayerTest {
protected:
    void configure(int dual, const std::string& layout = "")
    {
        ASSERT_EQ(port_sdl_display_mode(dual), 0);
        kit::ScopedEnv env("KEST_SCREEN_LAYOUT", layout.empty() ? nullptr : layout.c_str());
        port_sdl_apply_settings();
    }
};

// A window point in one of the layouts and the event it queues.
struct LayoutPointCase {
    const char* name;
    int dual;
    kit::LayoutRect upper;
    kit::LayoutRect lower;
    int32_t type;
    // Measured from the corner of the bounds around both screens, not in layout coordinates. The
    // default bounds start at (256, 80) and the lower screen at (256, 272), so in the window the
    // lower screen starts at (0, 192).
    int32_t x, y;
    std::vector<PointerEvent> want;
};

// These stand before the table that copies them, because objects initialised at run time are set
// up in order of definition within one source file.
const kit::LayoutRect kUp = kit::default_upper_rect();
const kit::LayoutRect kLow = kit::default_lower_rect();

// A point on the lower screen is scaled to 256 x 192: in SmallLowerScaledUp (575, 527) lies (63,
// 47) into a 128 x 96 rectangle and doubles to (126, 94). Off the lower screen a press is dropped,
// while a drag or release turns into a cancel that keeps the window coordinates.
const LayoutPointCase kLayoutPoints[] = {
    { "DefaultPressTopLeft", 1, kUp, kLow, kPointerPress, 0, 192, { { kPointerPress, 0, 0 } } },
    { "DefaultPressBottomRight", 1, kUp, kLow, kPointerPress, 255, 383, { { kPointerPress, 255, 191 } } },
    { "DefaultPressOnUpperIgnored", 1, kUp, kLow, kPointerPress, 100, 191, {} },
    { "DefaultReleaseOnUpperCancels", 1, kUp, kLow, kPointerRelease, 100, 50, { { kPointerCancel, 100, 50 } } },
    { "DefaultDragOutsideCancels", 1, kUp, kLow, kPointerDrag, 256, 200, { { kPointerCancel, 256, 200 } } },
    { "SideBySide", 1, { 0, 0, 256, 192 }, { 256, 0, 256, 192 }, kPointerPress, 300, 10,
        { { kPointerPress, 44, 10 } } },
    { "SmallLowerScaledUp", 1, { 0, 0, 640, 480 }, { 512, 480, 128, 96 }, kPointerDrag, 575, 527,
        { { kPointerDrag, 126, 94 } } },
    { "LargeLowerScaledDown", 1, { 0, 0, 256, 192 }, { 0, 192, 512, 384 }, kPointerRelease, 511, 575,
        { { kPointerRelease, 255, 191 } } },
    { "LowerAboveUpper", 1, { 128, 300, 256, 192 }, { 0, 0, 256, 192 }, kPointerPress, 10, 20,
        { { kPointerPress, 10, 20 } } },
    { "SingleScreen", 0, kUp, kLow, kPointerPress, 200, 150, { { kPointerPress, 200, 150 } } },
    { "SingleScreenOutside", 0, kUp, kLow, kPointerDrag, 200, 192, { { kPointerCancel, 200, 192 } } },
    { "CancelIsUnchanged", 1, kUp, kLow, kPointerCancel, 7, 9, { { kPointerCancel, 7, 9 } } },
    { "UnknownTypeIgnored", 1, kUp, kLow, 4, 0, 192, {} },
};

using PointerLayouts = sdltest::LayerCaseTest<LayoutPointCase>;

KEST_TABLE_TEST(PointerLayouts, WindowPointsBecomeLowerScreenPoints)
{
    const LayoutPointCase& c = table_row();
    ASSERT_EQ(port_sdl_display_mode(c.dual), 0);
    std::string text = kit::layout_text(c.upper, c.lower);
    kit::ScopedEnv env("KEST_SCREEN_LAYOUT", text.c_str());
    port_sdl_apply_settings();
    queue_pointer(c.type, c.x, c.y);
    std::vector<PointerEvent> events = take_all();
    ASSERT_EQ(events.size(), c.want.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].type, c.want[i].type);
        EXPECT_EQ(events[i].x, c.want[i].x);
        EXPECT_EQ(events[i].y, c.want[i].y);
    }
    // The && binds tighter than the ?:, so the whole condition picks 1 or 0: only a press that
    // reached the queue leaves the pointer held.
    EXPECT_EQ(port_sdl_pointer_held(), c.want.size() == 1 && c.want[0].type == kPointerPress ? 1 : 0);
}

KEST_TABLE(Pointer, PointerLayouts, kest_test::table_rows(kLayoutPoints), sdltest::CaseName<LayoutPointCase>);

TEST_F(PointerTest, FloodOfDragsNeverLosesTheRelease)
{
    configure(1);
    port_sdl_mouse(kMouseLeftDown, 10, 200);
    // More motions than the queue has room for. x runs from 10 to 209 and y stays at 250, inside
    // the lower screen, so no motion turns into a cancel.
    for (int i = 0; i < 300; ++i)
        port_sdl_mouse(kMouseMotion, 10 + i % 200, 250);
    port_sdl_mouse(kMouseLeftUp, 20, 300);
    std::vector<PointerEvent> events = take_all();
    ASSERT_EQ(events.size(), static_cast<size_t>(kPointerQueueSize));
    EXPECT_EQ(events.front().type, kPointerPress);
    EXPECT_EQ(events[126].type, kPointerDrag);
    // The release arrives when the queue is already full and takes the last entry, so a reader
    // still sees the touch end. Its y is 300 - 192 = 108.
    EXPECT_EQ(events.back().type, kPointerRelease);
    EXPECT_EQ(events.back().x, 20);
    EXPECT_EQ(events.back().y, 108);
    EXPECT_EQ(port_sdl_pointer_held(), 0);
}

TEST_F(PointerTest, FullQueueKeepsTheLastCancelOrPress)
{
    configure(1);
    port_sdl_mouse(kMouseLeftDown, 10, 200);
    for (int i = 0; i < 200; ++i)
        port_sdl_mouse(kMouseMotion, 11, 201);
    port_sdl_mouse(kMouseFocusLost, 0, 0);
    EXPECT_EQ(port_sdl_pointer_held(), 0);
    // A press into the full queue replaces the cancel in the last entry.
    queue_pointer(kPointerPress, 3, 195);
    // The held flag follows the latest press even though the queue had no free entry for it.
    EXPECT_EQ(port_sdl_pointer_held(), 1);
    std::vector<PointerEvent> events = take_all();
    ASSERT_EQ(events.size(), static_cast<size_t>(kPointerQueueSize));
    EXPECT_EQ(events[126].type, kPointerDrag);
    EXPECT_EQ(events.back().type, kPointerPress);
    EXPECT_EQ(events.back().x, 3);
    EXPECT_EQ(events.back().y, 3);
}

TEST_F(PointerTest, FocusLossIntoAFullQueueReplacesTheLastEntry)
{
    configure(1);
    port_sdl_mouse(kMouseLeftDown, 10, 200);
    for (int i = 0; i < 200; ++i)
        port_sdl_mouse(kMouseMotion, 11, 201);
    port_sdl_mouse(kMouseFocusLost, 0, 0);
    std::vector<PointerEvent> events = take_all();
    ASSERT_EQ(events.size(), static_cast<size_t>(kPointerQueueSize));
    EXPECT_EQ(events.back().type, kPointerCancel);
    EXPECT_EQ(events.back().x, 0);
    EXPECT_EQ(events.back().y, 0);
}

// Leaving the lower screen clears the held flag, and port_sdl_mouse then drops motion and release
// until a new press. That is why four messages give only two events.
TEST_F(PointerTest, DragLeavingTheLowerScreenEndsTheTouch)
{
    configure(1);
    port_sdl_mouse(kMouseLeftDown, 10, 200);
    port_sdl_mouse(kMouseMotion, 12, 190); // onto the upper screen
    port_sdl_mouse(kMouseMotion, 12, 200); // back: no longer held, nothing
    port_sdl_mouse(kMouseLeftUp, 12, 200); // the later release produces nothing
    std::vector<PointerEvent> events = take_all();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, kPointerPress);
    EXPECT_EQ(events[1].type, kPointerCancel);
    EXPECT_EQ(events[1].x, 12);
    EXPECT_EQ(events[1].y, 190);
}

TEST_F(PointerTest, MotionAndReleaseWithoutAPressAreIgnored)
{
    configure(1);
    port_sdl_mouse(kMouseMotion, 10, 200);
    port_sdl_mouse(kMouseLeftUp, 10, 200);
    port_sdl_mouse(kMouseFocusLost, 0, 0);
    EXPECT_TRUE(take_all().empty());
}

TEST_F(PointerTest, SwapLeavesExactlyOneCancelAndReleasesThePointer)
{
    configure(0);
    port_sdl_mouse(kMouseLeftDown, 10, 10);
    port_sdl_mouse(kMouseMotion, 11, 11);
    // The swap discards the press and drag still waiting in the queue and puts a single cancel at
    // (0, 0) in their place.
    ASSERT_EQ(port_sdl_request_screen_swap(), 1);
    EXPECT_EQ(port_sdl_showing_upper(), 1);
    EXPECT_EQ(port_sdl_pointer_held(), 0);
    std::vector<PointerEvent> events = take_all();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, kPointerCancel);
    EXPECT_EQ(events[0].x, 0);
    EXPECT_EQ(events[0].y, 0);
    // While the upper screen is shown a press is not on the lower screen.
    port_sdl_mouse(kMouseLeftDown, 10, 10);
    EXPECT_TRUE(take_all().empty());
    ASSERT_EQ(port_sdl_request_screen_swap(), 1);
    EXPECT_EQ(port_sdl_showing_upper(), 0);
}

// When a swap is refused.
struct SwapCase {
    const char* name;
    int dual;
    int intro_view;
    int swap_allowed;
    int want;
};

// A swap needs a single screen, no intro view and permission. The first row meets all three and
// each other row breaks exactly one.
const SwapCase kSwaps[] = {
    { "SingleScreen", 0, 0, 1, 1 },
    { "TwoScreens", 1, 0, 1, 0 },
    { "IntroView", 0, 1, 1, 0 },
    { "NotAllowed", 0, 0, 0, 0 },
};

using ScreenSwap = sdltest::LayerCaseTest<SwapCase>;

KEST_TABLE_TEST(ScreenSwap, IsRefusedWithTwoScreensInTheIntroOrWhenNotAllowed)
{
    const SwapCase& c = table_row();
    ASSERT_EQ(port_sdl_display_mode(c.dual), 0);
    port_sdl_apply_settings();
    port_sdl_intro_view(c.intro_view);
    port_sdl_set_swap_allowed(c.swap_allowed);
    // The press has to be waiting before the swap is requested. With two screens y is 197, which
    // is 5 below the lower screen's top edge at 192.
    queue_pointer(kPointerPress, 5, c.dual != 0 ? 197 : 5);
    EXPECT_EQ(port_sdl_request_screen_swap(), c.want);
    // A refused swap leaves the queue alone.
    std::vector<PointerEvent> events = take_all();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, c.want != 0 ? kPointerCancel : kPointerPress);
}

KEST_TABLE(Window, ScreenSwap, kest_test::table_rows(kSwaps), sdltest::CaseName<SwapCase>);

TEST_F(PointerTest, ViewStateDecidesTheShownScreen)
{
    configure(0);
    // Serves only for its address: port_sdl_visible_pixels answers this pointer while the lower
    // screen is shown and another one while the upper is.
    uint32_t lower[1] = { 0 };
    port_sdl_request_screen_swap();
    ASSERT_EQ(port_sdl_showing_upper(), 1);
    EXPECT_NE(port_sdl_visible_pixels(lower), lower);
    // Forbidding the swap shows the lower screen again.
    port_sdl_set_swap_allowed(0);
    EXPECT_EQ(port_sdl_showing_upper(), 0);
    EXPECT_EQ(port_sdl_visible_pixels(lower), lower);
    port_sdl_set_swap_allowed(1);
    port_sdl_request_screen_swap();
    port_sdl_show_bottom();
    EXPECT_EQ(port_sdl_showing_upper(), 0);
    // The intro view shows the upper screen; turning it on clears the swap, so it ends on the lower screen.
    port_sdl_request_screen_swap();
    port_sdl_intro_view(1);
    EXPECT_EQ(port_sdl_showing_upper(), 1);
    port_sdl_intro_view(0);
    EXPECT_EQ(port_sdl_showing_upper(), 0);
}

TEST_F(PointerTest, TwoScreensAlwaysShowBoth)
{
    configure(1);
    uint32_t lower[1] = { 0 };
    port_sdl_intro_view(1);
    // port_sdl_showing_upper tells whether the upper screen stands in for the lower one, so it is
    // 0 here even in the intro view.
    EXPECT_EQ(port_sdl_showing_upper(), 0);
    EXPECT_EQ(port_sdl_visible_pixels(lower), lower);
}

// Lower-screen points of port_sdl_bottom_point by view state.
struct BottomCase {
    const char* name;
    int dual;
    bool swapped;
    int intro_view;
    int32_t x, y;
    int want;
    int32_t want_x, want_y;
};

// A point that does not map comes back unchanged with the answer 0. (128, 288) becomes (128, 96)
// because the lower screen starts at y 192. A swap turns the mapping off, but the intro view does
// not, although it shows the upper screen too.
const BottomCase kBottom[] = {
    { "TwoScreensLower", 1, false, 0, 128, 288, 1, 128, 96 },
    { "TwoScreensUpper", 1, false, 0, 128, 96, 0, 128, 96 },
    { "SingleLower", 0, false, 0, 255, 191, 1, 255, 191 },
    { "SingleShowingUpper", 0, true, 0, 10, 10, 0, 10, 10 },
    { "SingleIntroView", 0, false, 1, 10, 10, 1, 10, 10 },
    { "SingleOutside", 0, false, 0, -1, 10, 0, -1, 10 },
};

using BottomPoint = sdltest::LayerCaseTest<BottomCase>;

KEST_TABLE_TEST(BottomPoint, MapsOnlyWhereTheLowerScreenIsShown)
{
    const BottomCase& c = table_row();
    ASSERT_EQ(port_sdl_display_mode(c.dual), 0);
    kit::ScopedEnv env("KEST_SCREEN_LAYOUT", nullptr);
    port_sdl_apply_settings();
    // The swap goes before the intro view, because a request made during the intro is refused.
    if (c.swapped) {
        ASSERT_EQ(port_sdl_request_screen_swap(), 1);
    }
    port_sdl_intro_view(c.intro_view);
    int32_t x = c.x;
    int32_t y = c.y;
    EXPECT_EQ(port_sdl_bottom_point(&x, &y), c.want);
    EXPECT_EQ(x, c.want_x);
    EXPECT_EQ(y, c.want_y);
}

KEST_TABLE(Window, BottomPoint, kest_test::table_rows(kBottom), sdltest::CaseName<BottomCase>);

TEST_F(PointerTest, ClosedLayerPollsAsQuit)
{
    // A nonzero pattern, so that clearing the keys would show as well as setting them.
    uint16_t keys = 0x5555;
    EXPECT_EQ(port_sdl_poll(&keys), 0);
    EXPECT_EQ(keys, 0x5555); // not written
    EXPECT_EQ(port_sdl_take_pointer(nullptr), 0);
}

} // namespace
} // namespace sdl_input_test
