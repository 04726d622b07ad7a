/*
 * Checks how a finished picture gets its battle wipe, reaches the presenter and is written to
 * disk. The wipe is first run on a plain buffer and compared pixel by pixel with a second
 * statement of its rule. The frame tests then set counters and switches in the shared program and
 * world state, call present_frame (1 for the front end, 0 for a battle) and read back what was
 * presented. The dump tests reuse that fixture, fill both screens with distinct pixels and compare
 * the file's bytes. Shared state must be set before the call under test, since each call acts on
 * what it finds there.
 */
#include "game/program/main_loop.h"
#include "game/program/screen_compose.h"
#include "game/shell/base/hw_math.h"
#include "shell_main_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace screen_compose_test {
namespace {

using namespace program_state;

using shelltest::kBlack;
using shelltest::world;

constexpr uint32_t kDrawn = 0xFF336699u;

std::vector<uint32_t> drawn_screen()
{
    return std::vector<uint32_t>(kScreenPixelCount, kDrawn);
}

// The wipe's rule for one pixel: the eased corner rectangles.
bool wiped(int closing, int32_t t, int32_t x, int32_t y)
{
    if (closing != 0) {
        int32_t w = Math_Ease(4, 0, 256, t, 352);
        int32_t h = Math_Ease(4, 0, 192, t, 352);
        // The two rectangles overlap once w passes 128 and h passes 96. The "or" makes a pixel in
        // the overlap count once.
        return (x < w && y < h) || (x >= 256 - w && y >= 192 - h);
    }
    // Opening runs the sizes down from the full screen, slowly at first: at t 176 the width is
    // still 192 of 256, the same as closing has reached by then.
    int32_t w = Math_Ease(1, 256, 0, t, 352);
    int32_t h = Math_Ease(1, 192, 0, t, 352);
    return (x >= 256 - w && y < h) || (x < w && y >= 192 - h);
}

struct WipeCase {
    const char* name;
    int closing;
    int32_t t;
    // Written as a literal because wiped() calls Math_Ease itself: a change in the easing could
    // alter both sides of the pixel comparison alike, but not this count.
    uint32_t black; // pixels painted black
};

// Half way, w is 192 and h is 144. Two rectangles of 27648 pixels share a middle of 128 x 96, so
// 55296 - 12288 = 43008 pixels are black. At the first closing step they are 42 x 32 and do not
// meet: 2 x 1344 = 2688.
const WipeCase kWipes[] = {
    { "ClosingStart", 1, 0, 0 },
    { "ClosingFirstStep", 1, 30, 2688 },
    { "ClosingHalf", 1, 176, 43008 },
    { "ClosingEnd", 1, 352, 256 * 192 },
    { "OpeningStart", 0, 0, 256 * 192 },
    { "OpeningHalf", 0, 176, 43008 },
    { "OpeningLastStep", 0, 330, 1488 },
    { "OpeningEnd", 0, 352, 0 },
};

class BattleWipe : public kest_test::TableTest<WipeCase> { };

KEST_TABLE_TEST(BattleWipe, PaintsTheEasedCornerRectanglesAndNothingElse)
{
    const WipeCase& c = table_row();
    std::vector<uint32_t> screen = drawn_screen();
    apply_battle_wipe(screen.data(), c.closing, c.t);
    uint32_t black = 0;
    for (int32_t y = 0; y < 192; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
            uint32_t pixel = screen[static_cast<size_t>(y * 256 + x)];
            // ASSERT stops at the first wrong pixel, which keeps a broken wipe from reporting up
            // to 49152 failures.
            ASSERT_EQ(pixel, wiped(c.closing, c.t, x, y) ? kBlack : kDrawn) << "x " << x << " y " << y;
            black += pixel == kBlack ? 1 : 0;
        }
    }
    EXPECT_EQ(black, c.black);
}

KEST_TABLE(Wipe, BattleWipe, kest_test::table_rows(kWipes), shelltest::CaseName<WipeCase>);

// While closing, the top-left and bottom-right corners grow and the other two keep the picture; while opening,
// the top-right and bottom-left corners shrink.
TEST(BattleWipeCorners, ClosingAndOpeningUseOppositeCornerPairs)
{
    std::vector<uint32_t> closing = drawn_screen();
    // Late in the wipe but short of 352, where the whole screen is black and the corner pairs
    // could no longer be told apart.
    apply_battle_wipe(closing.data(), 1, 270);
    EXPECT_EQ(closing[0], kBlack);
    EXPECT_EQ(closing[191 * 256 + 255], kBlack);
    EXPECT_EQ(closing[255], kDrawn);
    EXPECT_EQ(closing[191 * 256], kDrawn);
    std::vector<uint32_t> opening = drawn_screen();
    apply_battle_wipe(opening.data(), 0, 90);
    EXPECT_EQ(opening[255], kBlack);
    EXPECT_EQ(opening[191 * 256], kBlack);
    EXPECT_EQ(opening[0], kDrawn);
    EXPECT_EQ(opening[191 * 256 + 255], kDrawn);
}

class PresentFrameTest : public shelltest::ScriptedLoopTest {
protected:
    void SetUp() override
    {
        ScriptedLoopTest::SetUp();
        // Filled after the base set-up, so that nothing done there can overwrite the known colour.
        std::fill(program.lower_pixels, program.lower_pixels + kScreenPixelCount, kDrawn);
    }

    const shelltest::Presented& only_frame()
    {
        // A wrong count is recorded without ending the test, so an empty list needs a stand-by
        // frame to return. The reference otherwise points into world.presents: read it before
        // presenting again.
        EXPECT_EQ(world.presents.size(), 1u);
        static shelltest::Presented none {};
        return world.presents.empty() ? none : world.presents[0];
    }
};

TEST_F(PresentFrameTest, FrontEndWithoutWipeShowsBothScreensAsDrawn)
{
    EXPECT_EQ(present_frame(1), 0);
    const shelltest::Presented& frame = only_frame();
    EXPECT_TRUE(frame.upper_given);
    EXPECT_EQ(frame.upper[0], shelltest::kFrontUpper);
    EXPECT_EQ(frame.lower[0], kDrawn);
    EXPECT_EQ(frame.lower[3], kDrawn);
}

TEST_F(PresentFrameTest, FrontEndClosingWipeCoversBothScreensWithTwoScreens)
{
    program.battle_wipe_close = 270;
    EXPECT_EQ(present_frame(1), 0);
    const shelltest::Presented& frame = only_frame();
    EXPECT_EQ(frame.upper[0], kBlack);
    EXPECT_EQ(frame.upper[1], shelltest::kFrontUpper);
    // Samples 0 and 3 are corners of the closing pair and turn black; sample 1 lies in the other
    // pair and keeps the picture.
    EXPECT_EQ(frame.lower[0], kBlack);
    EXPECT_EQ(frame.lower[3], kBlack);
    EXPECT_EQ(frame.lower[1], kDrawn);
    // The front end's counter is advanced by the loop, not here.
    EXPECT_EQ(program.battle_wipe_close, 270);
}

TEST_F(PresentFrameTest, SingleScreenShowingTheLowerScreenDrawsNoUpperScreen)
{
    world.dual = 0;
    // At the full length even corner 1 is black, the one that still shows the picture at 270.
    program.battle_wipe_close = 352;
    EXPECT_EQ(present_frame(1), 0);
    const shelltest::Presented& frame = only_frame();
    EXPECT_FALSE(frame.upper_given);
    EXPECT_EQ(world.front_draw_top_calls, 0);
    EXPECT_EQ(frame.lower[1], kBlack);
}

// In two-screen mode the opening wipe is drawn on both screens but advances once per frame.
TEST_F(PresentFrameTest, OpeningWipeAdvancesOncePerBattleFrame)
{
    program.battle_wipe_open = 0;
    EXPECT_EQ(present_frame(0), 0);
    EXPECT_EQ(program.battle_wipe_open, 30);
    const shelltest::Presented& frame = only_frame();
    // The opening wipe covers the whole screen only at its start, so four black corners show that
    // the frame was drawn with the counter at 0 and advanced to 30 afterwards.
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(frame.lower[corner], kBlack);
        EXPECT_EQ(frame.upper[corner], kBlack);
    }
    // With the frame above, 21 steps of 30 would make 630; the counter has to stop at kWipeLength
    // instead.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(present_frame(0), 0);
    EXPECT_EQ(program.battle_wipe_open, kWipeLength);
}

TEST_F(PresentFrameTest, SingleScreenBattleWipeAdvancesOnceToo)
{
    world.dual = 0;
    program.battle_wipe_open = 330;
    EXPECT_EQ(present_frame(0), 0);
    EXPECT_EQ(program.battle_wipe_open, kWipeLength);
    EXPECT_FALSE(only_frame().upper_given);
}

// With the War Room picker open no wipe is drawn and the counter stays.
TEST_F(PresentFrameTest, WarRoomPickerDrawsNoWipe)
{
    world.war_picker_active = 1;
    program.battle_wipe_open = 0;
    EXPECT_EQ(present_frame(0), 0);
    EXPECT_EQ(program.battle_wipe_open, 0);
    const shelltest::Presented& frame = only_frame();
    // An opening wipe at 0 would have painted this corner black.
    EXPECT_EQ(frame.lower[1], kDrawn);
    EXPECT_EQ(frame.upper[1], shelltest::kFrontUpper);
}

TEST_F(PresentFrameTest, FailedUpperDrawingPresentsNothing)
{
    ProgramServices services = shelltest::scripted_services();
    // Only the upper drawing is replaced. Its -1 has to come back from present_frame, with no
    // frame presented.
    services.front.port_front_draw_top = [](uint32_t*) { return -1; };
    program_services_install(&services);
    EXPECT_EQ(present_frame(1), -1);
    EXPECT_TRUE(world.presents.empty());
}

// In single-screen mode, a two-front battle whose active front changes brings the window back to the lower screen
// and holds the keys until they are released.
TEST_F(PresentFrameTest, ChangeOfTheActiveFrontReturnsToTheLowerScreenAndHoldsKeys)
{
    world.dual = 0;
    world.two_front_active = 1;
    world.two_front_current = 0;
    EXPECT_EQ(present_frame(0), 0);
    // The first two-front frame already counts as a change, because no front was remembered before
    // it.
    EXPECT_EQ(world.show_bottom_calls, 1);
    EXPECT_EQ(program.linked_display[0], 0);
    EXPECT_EQ(program.linked_display[1], 1);
    EXPECT_EQ(qv_battle_visible_input(0, kKeyA), 0);
    // No keys down is the release that the hold waits for.
    EXPECT_EQ(qv_battle_visible_input(0, 0), 0);
    EXPECT_EQ(present_frame(0), 0);
    // The same front again is no change, so the count stays at 1.
    EXPECT_EQ(world.show_bottom_calls, 1);
    world.two_front_current = 1;
    EXPECT_EQ(present_frame(0), 0);
    EXPECT_EQ(world.show_bottom_calls, 2);
    EXPECT_EQ(program.linked_display[1], 1);
    // Leaving the two-front battle forgets the front and returns to the lower screen once more.
    world.two_front_active = 0;
    EXPECT_EQ(present_frame(0), 0);
    EXPECT_EQ(world.show_bottom_calls, 3);
    EXPECT_EQ(program.linked_display[0], -1);
}

// Upper and lower screens of distinct pixels: upper (x, y) = x << 16 | y << 8 | 1, lower the same with 2.
void fill_pictures()
{
    for (uint32_t y = 0; y < 192; ++y) {
        for (uint32_t x = 0; x < 256; ++x) {
            // Both coordinates fit in 8 bits, so each pixel names its own place and screen: upper
            // (3, 5) is 0xFF030501. A swapped, shifted or mirrored dump cannot match.
            program.upper_pixels[y * 256 + x] = 0xFF000000u | x << 16 | y << 8 | 1;
            program.lower_pixels[y * 256 + x] = 0xFF000000u | x << 16 | y << 8 | 2;
        }
    }
}

// Screens are stacked in the order given under one header, so two make a picture 384 high. The top
// byte is dropped and the rest goes out red first: 0xFF030501 becomes 03 05 01. Two screens take
// 15 + 294912 bytes.
kit::Bytes expected_dump(const std::vector<const uint32_t*>& screens)
{
    std::string header = "P6\n256 " + std::to_string(192 * screens.size()) + "\n255\n";
    kit::Bytes bytes(header.begin(), header.end());
    for (const uint32_t* screen : screens) {
        for (uint32_t i = 0; i < kScreenPixelCount; ++i) {
            bytes.push_back(static_cast<uint8_t>(screen[i] >> 16));
            bytes.push_back(static_cast<uint8_t>(screen[i] >> 8));
            bytes.push_back(static_cast<uint8_t>(screen[i]));
        }
    }
    return bytes;
}

struct DumpCase {
    const char* name;
    int dual;
    int showing_upper;
};

const DumpCase kDumps[] = {
    { "TwoScreens", 1, 0 },
    { "SingleScreenLower", 0, 0 },
    { "SingleScreenShowingUpper", 0, 1 },
};

class DumpFrame : public PresentFrameTest, public kest_test::TableRow<DumpCase> { };

KEST_TABLE_TEST(DumpFrame, WritesTheShownScreensAsP6)
{
    const DumpCase& c = table_row();
    world.dual = c.dual;
    world.showing_upper = c.showing_upper;
    fill_pictures();
    kit::TempDir dir("dump-frame");
    std::string path = dir / "frame.ppm";
    dump_frame(path.c_str());
    std::vector<const uint32_t*> screens;
    // With two screens the upper one comes first and showing_upper plays no part; with one, it
    // picks the screen.
    if (c.dual != 0)
        screens = { program.upper_pixels, program.lower_pixels };
    else
        screens = { c.showing_upper != 0 ? program.upper_pixels : program.lower_pixels };
    kit::Bytes written = kit::read_file(path);
    kit::Bytes want = expected_dump(screens);
    ASSERT_EQ(written.size(), want.size());
    // Compared as a bool, so that a mismatch does not print both byte lists.
    EXPECT_TRUE(written == want);
}

KEST_TABLE(Dump, DumpFrame, kest_test::table_rows(kDumps), shelltest::CaseName<DumpCase>);

TEST_F(PresentFrameTest, DumpIntoAMissingFolderWritesNothing)
{
    kit::TempDir dir("dump-frame");
    // The folder "missing" is not created here, and the dump must not create it either.
    std::string path = dir / "missing/frame.ppm";
    dump_frame(path.c_str());
    EXPECT_TRUE(kit::read_file(path).empty());
}

} // namespace
} // namespace screen_compose_test
