/*
 * Tests the SDL layer by presenting known pictures in a window under SDL's dummy drivers and
 * checking the pixels read back, then its pacing, view state and failure paths. A test picks the
 * display mode and environment first, opens the window, hands over the upper screen and presents
 * the lower one. The layer keeps its state between calls, so the base fixture resets it before and
 * after each test. The window tests also share a simulated clock at file scope, which their
 * fixture sets back to zero. The last tests replace the SDL library with ones that cannot be
 * loaded or bound.
 */
#include "game/port/sdl_controller.h"
#include "game/port/sdl_input.h"
#include "game/port/sdl_window.h"
#include "sdl_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/input_texts.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace sdl_window_test {
namespace {

constexpr int kPixels = 256 * 192;

// A simulated performance counter so that presenting never really sleeps.
uint64_t clock_now = 0;
// Total of the requested delays, kept apart from clock_now so that a test can tell waiting from
// simulated work.
uint64_t clock_slept_ms = 0;

uint64_t test_counter()
{
    return clock_now;
}

// One million ticks a second makes a tick one microsecond, which is why test_delay adds 1,000
// ticks for each millisecond.
uint64_t test_frequency()
{
    return 1'000'000;
}

// Moves the counter on by exactly the time asked for. If it stood still here, a wait for a
// deadline would never see that deadline arrive.
void test_delay(uint32_t ms)
{
    clock_slept_ms += ms;
    clock_now += static_cast<uint64_t>(ms) * 1'000;
}

constexpr PacerClock kTestClock = { test_counter, test_frequency, test_delay };

// Distinct pictures for the two screens: every pixel differs from its neighbours and from the other screen.
std::vector<uint32_t> picture(uint32_t salt)
{
    std::vector<uint32_t> pixels(kPixels);
    // Column, row and salt each fill one byte below the opaque alpha: x = 3, y = 2 with salt 0x11
    // gives 0xFF030211. A wrong pixel in a failure message therefore tells which screen and cell
    // it came from.
    for (uint32_t y = 0; y < 192; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            pixels[y * 256 + x] = 0xFF000000u | (x << 16) | (y << 8) | salt;
    return pixels;
}

class SdlWindowTest : public sdltest::LayerTest {
protected:
    void SetUp() override
    {
        // The base reset must come first: it puts SDL's own clock back and would undo the
        // installation of kTestClock below.
        LayerTest::SetUp();
        clock_now = 0;
        clock_slept_ms = 0;
        port_sdl_set_clock(&kTestClock);
    }

    // The environment of a test run without a display or sound card; no sound pack.
    kit::ScopedEnv video_ { "SDL_VIDEODRIVER", "dummy" };
    kit::ScopedEnv audio_ { "SDL_AUDIODRIVER", "dummy" };
    kit::ScopedEnv bindings_ { "KEST_INPUT_BINDINGS", nullptr };
    // The order of these members matters: pack_ is built from dir_, and pack_env_ takes its text
    // from pack_.
    kit::TempDir dir_ { "sdl-window" };
    std::string pack_ = dir_ / "no-pack.bin";
    kit::ScopedEnv pack_env_ { "KEST_AUDIO_DRIVER_PACK", pack_.c_str() };
};

// Checks that `screen` appears at `place` (logical coordinates) of the read-back picture, enlarged by `scale`.
void expect_screen(const std::vector<uint32_t>& output, int32_t output_w, const ScreenRect& place, int32_t scale,
    const std::vector<uint32_t>& screen, const char* which)
{
    // Both loops stop at five mismatches, so a wholly misplaced screen does not flood the log.
    int mismatches = 0;
    for (int32_t y = 0; y < place.h * scale && mismatches < 5; ++y) {
        for (int32_t x = 0; x < place.w * scale && mismatches < 5; ++x) {
            // Undoes the enlargement first, then maps the place's width back to 256 columns. With
            // scale 3 and a place 256 wide, output columns 6 to 8 all give source column 2.
            int32_t source_x = x / scale * 256 / place.w;
            int32_t source_y = y / scale * 192 / place.h;
            uint32_t want = screen[static_cast<size_t>(source_y * 256 + source_x)];
            // The place is in logical units and the output in enlarged pixels, so its corner is
            // scaled too: a place at x = 256 with scale 2 starts at output column 512.
            uint32_t got = output[static_cast<size_t>((place.y * scale + y) * output_w + place.x * scale + x)];
            if (got != want) {
                ADD_FAILURE() << which << " screen at output (" << x << ", " << y << "): got " << std::hex << got
                              << ", want " << want;
                ++mismatches;
            }
        }
    }
}

// Layouts shown by a real window and read back.
struct ShowCase {
    const char* name;
    int dual;
    kit::LayoutRect upper;
    kit::LayoutRect lower;
    int32_t window_w, window_h;
    // Output pixels per logical pixel. The window size divided by it is the logical size: 512 by
    // 768 at 2 is 256 by 384, two screens stacked.
    int32_t scale;
};

const ShowCase kShows[] = {
    { "DefaultsStacked", 1, kit::default_upper_rect(), kit::default_lower_rect(), 512, 768, 2 },
    { "SideBySide", 1, { 0, 0, 256, 192 }, { 256, 0, 256, 192 }, 1024, 384, 2 },
    { "SingleScreen", 0, kit::default_upper_rect(), kit::default_lower_rect(), 768, 576, 3 },
};

class SdlWindowShow : public SdlWindowTest, public kest_test::TableRow<ShowCase> { };

KEST_TABLE_TEST(SdlWindowShow, PresentsBothScreensWhereTheLayoutPutsThem)
{
    KEST_REQUIRE_SDL();
    const ShowCase& c = table_row();
    ASSERT_EQ(port_sdl_display_mode(c.dual), 0);
    std::string text = kit::layout_text(c.upper, c.lower);
    // Set before the window is opened, because the window size checked below follows from this
    // layout.
    kit::ScopedEnv layout("KEST_SCREEN_LAYOUT", text.c_str());
    ASSERT_EQ(port_sdl_open("Korvath test"), 0) << port_sdl_error();
    EXPECT_EQ(port_sdl_geometry().window_w, c.window_w);
    EXPECT_EQ(port_sdl_geometry().window_h, c.window_h);

    std::vector<uint32_t> upper = picture(0x11);
    std::vector<uint32_t> lower = picture(0x22);
    port_sdl_upper(upper.data());
    ASSERT_EQ(port_sdl_present(lower.data()), 0);

    std::vector<uint32_t> output(static_cast<size_t>(c.window_w * c.window_h));
    ASSERT_EQ(port_sdl_read_pixels(output.data(), c.window_w, c.window_h), 0);
    const ScreenGeometry& geometry = port_sdl_geometry();
    expect_screen(output, c.window_w, geometry.layout.lower, c.scale, lower, "lower");
    // With one screen shown, the upper picture has no place of its own in the output.
    if (c.dual != 0)
        expect_screen(output, c.window_w, geometry.layout.upper, c.scale, upper, "upper");
    // A wrong size is refused rather than overrun.
    EXPECT_EQ(port_sdl_read_pixels(output.data(), c.window_w - 1, c.window_h), -1);
}

KEST_TABLE(Window, SdlWindowShow, kest_test::table_rows(kShows), sdltest::CaseName<ShowCase>);

TEST_F(SdlWindowTest, SingleScreenShowsTheSwappedScreen)
{
    KEST_REQUIRE_SDL();
    ASSERT_EQ(port_sdl_display_mode(0), 0);
    ASSERT_EQ(port_sdl_open("Korvath test"), 0) << port_sdl_error();
    port_sdl_set_swap_allowed(1);
    std::vector<uint32_t> upper = picture(0x33);
    std::vector<uint32_t> lower = picture(0x44);
    port_sdl_upper(upper.data());
    std::vector<uint32_t> output(768 * 576);
    const ScreenRect place = port_sdl_geometry().layout.lower;

    ASSERT_EQ(port_sdl_present(lower.data()), 0);
    ASSERT_EQ(port_sdl_read_pixels(output.data(), 768, 576), 0);
    expect_screen(output, 768, place, 3, lower, "lower");

    // The upper picture was handed over once, before the first presentation; the swap makes the
    // next one draw it at the lower screen's place.
    ASSERT_EQ(port_sdl_request_screen_swap(), 1);
    ASSERT_EQ(port_sdl_present(lower.data()), 0);
    ASSERT_EQ(port_sdl_read_pixels(output.data(), 768, 576), 0);
    expect_screen(output, 768, place, 3, upper, "upper (swapped)");

    // Leaves the swapped view first, so that the upper picture seen next is due to the intro view.
    port_sdl_show_bottom();
    port_sdl_intro_view(1); // the intro shows the upper screen
    ASSERT_EQ(port_sdl_present(lower.data()), 0);
    ASSERT_EQ(port_sdl_read_pixels(output.data(), 768, 576), 0);
    expect_screen(output, 768, place, 3, upper, "upper (intro)");
}

TEST_F(SdlWindowTest, PresentPacesSixtyFramesToOneSecond)
{
    KEST_REQUIRE_SDL();
    ASSERT_EQ(port_sdl_open("Korvath test"), 0) << port_sdl_error();
    std::vector<uint32_t> lower = picture(0x55);
    for (int frame = 0; frame < 60; ++frame) {
        clock_now += 1'000; // one millisecond of work
        ASSERT_EQ(port_sdl_present(lower.data()), 0);
    }
    // The pacer slept on the installed clock up to each deadline: one second in all, less the work.
    EXPECT_GE(clock_now, 999'000u);
    EXPECT_LE(clock_now, 1'000'000u);
    // The clock moves only by the 60 ms of work and by delays, so the bounds above already mean
    // 939 or 940 ms slept; this looser check shows that the time went into delays.
    EXPECT_GE(clock_slept_ms, 930u);
}

TEST_F(SdlWindowTest, IntroStepsFollowTheCounter)
{
    KEST_REQUIRE_SDL();
    EXPECT_EQ(port_sdl_intro_steps(1), 1u); // closed: no counter
    ASSERT_EQ(port_sdl_open("Korvath test"), 0) << port_sdl_error();
    EXPECT_EQ(port_sdl_intro_steps(1), 1u);
    // Two seconds pass at once. The answer is 8 both times although the clock stands still between
    // the calls, so the first call does not use up the delay; with argument 0 it is 1 regardless.
    clock_now += 2'000'000;
    EXPECT_EQ(port_sdl_intro_steps(1), 8u);
    EXPECT_EQ(port_sdl_intro_steps(1), 8u);
    EXPECT_EQ(port_sdl_intro_steps(0), 1u);
}

TEST_F(SdlWindowTest, PresentRefusesWithoutWindowOrFrame)
{
    std::vector<uint32_t> lower = picture(0x66);
    // Comes before the runtime check because a closed layer refuses without SDL, so this part also
    // runs where the rest is skipped.
    EXPECT_EQ(port_sdl_present(lower.data()), -1);
    KEST_REQUIRE_SDL();
    ASSERT_EQ(port_sdl_open("Korvath test"), 0) << port_sdl_error();
    EXPECT_EQ(port_sdl_present(nullptr), -1);
    EXPECT_EQ(clock_slept_ms, 0u); // a failed presentation does not wait
    port_sdl_close();
    EXPECT_EQ(port_sdl_present(lower.data()), -1);
    uint16_t keys = 0;
    EXPECT_EQ(port_sdl_poll(&keys), 0);
}

TEST_F(SdlWindowTest, DisplayModeIsFixedWhileOpen)
{
    KEST_REQUIRE_SDL();
    ASSERT_EQ(port_sdl_open("Korvath test"), 0) << port_sdl_error();
    EXPECT_EQ(port_sdl_display_mode(0), -1);
    EXPECT_EQ(port_sdl_dual(), 1);
    port_sdl_title("Korvath | Main Menu");
    // Starts with all bits set, so the zero expected below proves that the poll wrote the value.
    uint16_t keys = 0xFFFF;
    EXPECT_EQ(port_sdl_poll(&keys), 1);
    EXPECT_EQ(keys, 0); // nothing is held under the dummy driver
    port_sdl_close();
    EXPECT_EQ(port_sdl_display_mode(0), 0);
    EXPECT_EQ(port_sdl_dual(), 0);
}

TEST_F(SdlWindowTest, CloseResetsTheViewStateAndThePointer)
{
    KEST_REQUIRE_SDL();
    ASSERT_EQ(port_sdl_display_mode(0), 0);
    ASSERT_EQ(port_sdl_open("Korvath test"), 0) << port_sdl_error();
    port_sdl_set_swap_allowed(1);
    // A held button and a swapped view give the close something to clear; without them the checks
    // below would pass on a fresh layer.
    port_sdl_mouse(kMouseLeftDown, 1, 1);
    ASSERT_EQ(port_sdl_request_screen_swap(), 1);
    port_sdl_close();
    EXPECT_EQ(port_sdl_showing_upper(), 0);
    EXPECT_EQ(port_sdl_pointer_held(), 0);
    PointerEvent event {};
    EXPECT_EQ(port_sdl_take_pointer(&event), 0);
}

TEST_F(SdlWindowTest, VideoFailureIsReportedAndEverythingClosed)
{
    KEST_REQUIRE_SDL();
    // Overrides the fixture's dummy driver for this test only. The library still loads, so the
    // failure comes from video start-up.
    kit::ScopedEnv video("SDL_VIDEODRIVER", "no-such-video-driver");
    EXPECT_EQ(port_sdl_open("Korvath test"), -1);
    EXPECT_STREQ(port_sdl_error(), "SDL2 video initialization or resource creation failed");
    EXPECT_EQ(port_sdl_display_mode(1), 0); // the library was released
}

// Failures of loading and binding need no real SDL2: they run under Wine too.
using SdlBindingTest = sdltest::LayerTest;

TEST_F(SdlBindingTest, MissingLibraryGivesTheRuntimeMessage)
{
    port_sdl_library_override("kest-no-such-sdl2-library");
    EXPECT_EQ(port_sdl_open("Korvath"), -1);
    EXPECT_STREQ(port_sdl_error(), "SDL2 runtime is unavailable");
    EXPECT_EQ(port_sdl_display_mode(0), 0); // nothing is loaded
    EXPECT_EQ(controller_open(0), 0);
    EXPECT_EQ(controller_poll(), 0u);
    EXPECT_EQ(controller_name(), nullptr);
}

TEST_F(SdlBindingTest, MissingSymbolNamesTheFirstMissingFunction)
{
    port_sdl_library_override(KEST_SDL_STANDIN);
    EXPECT_EQ(port_sdl_open("Korvath"), -1);
    EXPECT_STREQ(port_sdl_error(), "SDL2 symbol missing: sdl_fn_RenderSetLogicalSize");
    EXPECT_EQ(port_sdl_display_mode(0), 0); // closed again
    // The controller binds its own functions and fails cleanly too.
    EXPECT_EQ(controller_open(1), 0);
    EXPECT_EQ(controller_count(), 0);
}

TEST_F(SdlBindingTest, LoadFailureAfterAnotherFailureReportsTheRuntime)
{
    port_sdl_library_override(KEST_SDL_STANDIN);
    ASSERT_EQ(port_sdl_open("Korvath"), -1);
    // No close is needed between the two attempts, as a failed open leaves the layer closed. The
    // second failure happens earlier, at loading, and its message must replace the one about the
    // symbol.
    port_sdl_library_override("kest-no-such-sdl2-library");
    EXPECT_EQ(port_sdl_open("Korvath"), -1);
    EXPECT_STREQ(port_sdl_error(), "SDL2 runtime is unavailable");
}

} // namespace
} // namespace sdl_window_test
