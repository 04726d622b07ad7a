#include "launcher/launcher_editors.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace launcher_editors_test {
namespace {

std::string rect_text(const ScreenRect& r)
{
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " + std::to_string(r.h);
}

TEST(LayoutPresets, AreTheDocumentedRectangles)
{
    EXPECT_EQ(port_layout_format(launcher_layout_preset(LayoutPreset::Stacked)), "256 80 256 192 256 272 256 192");
    EXPECT_EQ(port_layout_format(launcher_layout_preset(LayoutPreset::SideBySide)), "112 184 256 192 400 184 256 192");
    EXPECT_EQ(port_layout_format(launcher_layout_preset(LayoutPreset::BottomFocus)), "64 200 128 96 224 96 480 360");
}

struct KeyCase {
    const char* name;
    ScreenRect start;
    bool shift;
    int32_t dx;
    int32_t dy;
    ScreenRect want;
};
const KeyCase kKeys[] = {
    { "RightMovesBy4", { 256, 80, 256, 192 }, false, 1, 0, { 260, 80, 256, 192 } },
    { "UpStopsAtTheTop", { 256, 2, 256, 192 }, false, 0, -1, { 256, 0, 256, 192 } },
    { "RightStopsAtTheEdge", { 510, 0, 256, 192 }, false, 1, 0, { 512, 0, 256, 192 } },
    { "ShiftRightGrowsAQuarter", { 0, 0, 256, 192 }, true, 1, 0, { 0, 0, 260, 195 } },
    { "ShiftUpShrinksAQuarter", { 0, 0, 256, 192 }, true, 0, -1, { 0, 0, 252, 189 } },
    { "ShiftLeftKeepsTheSmallest", { 10, 10, 64, 48 }, true, -1, 0, { 10, 10, 64, 48 } },
    // (768 - 512) / 4 = 64 quarters is the limit at x = 512.
    { "ShiftRightAtTheEdgeStays", { 512, 0, 256, 192 }, true, 1, 0, { 512, 0, 256, 192 } },
    // (576 - 400) / 3 = 58 quarters.
    { "ShiftDownIsHeldByTheBottom", { 0, 400, 232, 174 }, true, 0, 1, { 0, 400, 232, 174 } },
};
class LayoutKeys : public kest_test::TableTest<KeyCase> { };
KEST_TABLE_TEST(LayoutKeys, MoveOrResizeTheSelectedScreen)
{
    const KeyCase& c = table_row();
    ScreenRect rect = c.start;
    if (c.shift)
        launcher_layout_resize(&rect, c.dx, c.dy);
    else
        launcher_layout_move(&rect, c.dx, c.dy);
    EXPECT_EQ(rect_text(rect), rect_text(c.want));
}
KEST_TABLE(Launcher, LayoutKeys, kest_test::table_rows(kKeys), kest_test::CaseName());

TEST(LayoutMouse, PreviewAndHandleFollowTheThreeQuarterScale)
{
    // (3 x 256 / 4 + 32, 3 x 272 / 4 + 142)-(3 x 512 / 4 + 32, 3 x 464 / 4 + 142)
    PageBox box = launcher_layout_preview({ 256, 272, 256, 192 });
    EXPECT_EQ(box.left, 224);
    EXPECT_EQ(box.top, 346);
    EXPECT_EQ(box.right, 416);
    EXPECT_EQ(box.bottom, 490);
    PageBox handle = launcher_layout_handle({ 256, 272, 256, 192 });
    EXPECT_EQ(handle.left, 405);
    EXPECT_EQ(handle.top, 479);
}

TEST(LayoutMouse, DragMovesWithClampingAndTheCornerResizes)
{
    ScreenLayout layout = port_layout_defaults();
    LayoutDrag drag {};
    // A click outside both screens does nothing.
    EXPECT_FALSE(launcher_layout_press(&drag, layout, 40, 150));
    // The lower screen (preview 224..416 x 346..490) is picked and moved: 30 page units are 40 layout units.
    ASSERT_TRUE(launcher_layout_press(&drag, layout, 300, 400));
    EXPECT_EQ(drag.selected, 1);
    launcher_layout_drag(drag, &layout, 330, 400);
    EXPECT_EQ(rect_text(layout.lower), "296 272 256 192");
    // Past the left border it stays at 0; -29 page units are -38 layout units (toward zero).
    launcher_layout_drag(drag, &layout, -1000, 371);
    EXPECT_EQ(rect_text(layout.lower), "0 234 256 192");
    // The handle of the selected lower screen starts a resize: dx = 30 x 4 / 3 = 40, dy = 0 give
    // q = (0 + 160) / 25 + 64 = 70 quarters.
    drag = { 1, 0, 0, {}, 0, 0 };
    layout = port_layout_defaults();
    ASSERT_TRUE(launcher_layout_press(&drag, layout, 410, 485));
    EXPECT_EQ(drag.resizing, 1);
    launcher_layout_drag(drag, &layout, 440, 485);
    EXPECT_EQ(rect_text(layout.lower), "256 272 280 210");
    // Shrinking far gives the smallest screen.
    launcher_layout_drag(drag, &layout, 0, 0);
    EXPECT_EQ(rect_text(layout.lower), "256 272 64 48");
}

TEST(BindingCaptureTest, ConflictsSwap)
{
    InputBindings bindings = port_bindings_defaults();
    // Binding X (27) to A while B holds it: A takes X and B takes A's previous key Z (29).
    BindingCapture capture { kBindKeyButton + kBindA, 0 };
    EXPECT_TRUE(launcher_finish_binding(&bindings, &capture, 27));
    EXPECT_EQ(bindings.keyboard[kBindA], 27);
    EXPECT_EQ(bindings.keyboard[kBindB], 29);
    EXPECT_EQ(capture.capture_id, 0);
    // Controller: Swap screens (R3, 8) takes A / Cross (0), held by A, which takes 8.
    capture = { kBindPadButton + kBindSwap, 0 };
    EXPECT_TRUE(launcher_finish_binding(&bindings, &capture, 0));
    EXPECT_EQ(bindings.controller[kBindSwap], 0);
    EXPECT_EQ(bindings.controller[kBindA], 8);
    // Values a slot refuses leave the capture running and the bindings alone.
    const std::string before = port_bindings_format(bindings);
    for (int32_t value : { 16, 3, 512 }) {
        capture = { kBindKeyButton + kBindStart, 0 };
        EXPECT_FALSE(launcher_finish_binding(&bindings, &capture, value));
        EXPECT_EQ(capture.capture_id, kBindKeyButton + kBindStart);
    }
    for (int32_t value : { 5, 31 }) {
        capture = { kBindPadButton + kBindStart, 0 };
        EXPECT_FALSE(launcher_finish_binding(&bindings, &capture, value));
    }
    EXPECT_EQ(port_bindings_format(bindings), before);
    // -1 cancels.
    EXPECT_TRUE(launcher_finish_binding(&bindings, &capture, -1));
    EXPECT_EQ(capture.capture_id, 0);
    EXPECT_EQ(port_bindings_format(bindings), before);
    InputBindings read {};
    EXPECT_EQ(port_bindings_parse(before.c_str(), &read), 1);
}

TEST(BindingCaptureTest, ControllerBindsOnlyAfterANeutralReadingAndOneInput)
{
    InputBindings bindings = port_bindings_defaults();
    BindingCapture capture { kBindPadButton + kBindL, 0 };
    const uint32_t stick_left = 1u << 21;
    // Held when the capture began: nothing until it was released once.
    EXPECT_FALSE(launcher_poll_capture(&bindings, &capture, stick_left, true));
    EXPECT_FALSE(launcher_poll_capture(&bindings, &capture, 0, true));
    EXPECT_EQ(capture.capture_neutral, 1);
    // Two inputs at once bind nothing and wait for the next neutral reading.
    EXPECT_FALSE(launcher_poll_capture(&bindings, &capture, stick_left | 1u, true));
    EXPECT_FALSE(launcher_poll_capture(&bindings, &capture, stick_left, true));
    EXPECT_FALSE(launcher_poll_capture(&bindings, &capture, 0, true));
    // In the background a press does not bind.
    EXPECT_FALSE(launcher_poll_capture(&bindings, &capture, stick_left, false));
    EXPECT_EQ(capture.capture_neutral, 0);
    EXPECT_FALSE(launcher_poll_capture(&bindings, &capture, 0, true));
    EXPECT_TRUE(launcher_poll_capture(&bindings, &capture, stick_left, true));
    EXPECT_EQ(bindings.controller[kBindL], 21);
    EXPECT_EQ(capture.capture_id, 0);
    // A key capture ignores the controller.
    capture = { kBindKeyButton + kBindL, 1 };
    EXPECT_FALSE(launcher_poll_capture(&bindings, &capture, 1u, true));
    EXPECT_EQ(capture.capture_id, kBindKeyButton + kBindL);
}

TEST(KeyTable, NinetyOneKeysEachMappedOnce)
{
    std::set<int32_t> scans;
    std::set<int32_t> sdls;
    for (int32_t i = 0; i < kKeyScanCount; ++i) {
        scans.insert(launcher_key_scans()[i].scan);
        sdls.insert(launcher_key_scans()[i].sdl);
    }
    EXPECT_EQ(scans.size(), 91u);
    EXPECT_EQ(sdls.size(), 91u);
    // Z (set-1 0x2C) is SDL 29; the extended right arrow (256 + 0x4D) is 79; keypad Enter (256 + 0x1C) is 88
    // while the main Return (0x1C) is 40.
    EXPECT_EQ(launcher_sdl_from_scan(0x2C), 29);
    EXPECT_EQ(launcher_sdl_from_scan(256 + 0x4D), 79);
    EXPECT_EQ(launcher_sdl_from_scan(256 + 0x1C), 88);
    EXPECT_EQ(launcher_sdl_from_scan(0x1C), 40);
    // M (0x32), Escape (0x01) and a key outside the table (left Shift, 0x2A) beep.
    EXPECT_EQ(launcher_key_capture_value(0x32), -1);
    EXPECT_EQ(launcher_key_capture_value(0x01), -1);
    EXPECT_EQ(launcher_key_capture_value(0x2A), -1);
    EXPECT_EQ(launcher_key_capture_value(0x2D), 27);
}

TEST(ControllerTexts, NamesAndStatusLines)
{
    EXPECT_STREQ(launcher_input_name(5), "Guide");
    EXPECT_STREQ(launcher_input_name(30), "RT / R2");
    EXPECT_STREQ(launcher_input_name(31), "Unknown");
    EXPECT_STREQ(launcher_action_name(12), "Swap screens");
    EXPECT_EQ(launcher_controller_status(std::string("Pad"), true, true), "Connected: Pad");
    EXPECT_EQ(launcher_controller_status(std::string(120, 'n'), true, true), "Connected: " + std::string(111, 'n'));
    EXPECT_EQ(
        launcher_controller_status(std::nullopt, false, true), "SDL2 controller service unavailable (keyboard works).");
    EXPECT_EQ(launcher_controller_status(std::nullopt, true, true),
        "No mapped controller \xE2\x80\x94 SDL mapping required.");
    EXPECT_EQ(
        launcher_controller_status(std::nullopt, true, false), "No controller connected. Connect one to bind buttons.");
}

} // namespace
} // namespace launcher_editors_test
