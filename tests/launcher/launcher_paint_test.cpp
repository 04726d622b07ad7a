#include "launcher/launcher_editors.h"
#include "launcher/launcher_paint.h"
#include "launcher/launcher_update_schedule.h"
#include "raster_canvas.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/golden.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace launcher_paint_test {
namespace {

using launcher_test::RasterCanvas;

LauncherPaintModel page_model(int32_t page)
{
    LauncherPaintModel model {};
    model.state = { page, 0, 0, 0, 0, 0, 0, 0 };
    model.edited = launcher_options_defaults();
    model.update_status = kUpdateStatusOff;
    model.build_date = "Dec 15 2026";
    model.controller_status = "No controller connected. Connect one to bind buttons.";
    return model;
}

uint32_t pixel(const RasterCanvas& canvas, int32_t x, int32_t y)
{
    return canvas.pixels()[static_cast<size_t>(y) * canvas.width() + x] & 0xFFFFFFu;
}

struct PageCase {
    const char* name;
    int32_t page;
    int32_t focused;
};
const PageCase kPages[] = {
    { "home", kPageHome, 100 },
    { "options", kPageOptions, 108 },
    { "layout", kPageLayout, 103 },
    { "about", kPageAbout, 118 },
    { "changelog", kPageChangelog, 155 },
    { "mods", kPageMods, 124 },
    { "bindings", kPageBindings, 126 },
};
class LauncherPages : public kest_test::TableTest<PageCase> { };
// Each page with its controls on the 1200 x 760 canvas, kept at half size (2 x 2 means).
KEST_TABLE_TEST(LauncherPages, MatchTheirGoldenFrames)
{
    RasterCanvas canvas(kCanvasWidth, kCanvasHeight);
    launcher_test::paint_window_frame(canvas, page_model(table_row().page), table_row().focused);
    const std::vector<uint32_t> half = canvas.half();
    EXPECT_EQ(kit::golden_check("launcher", std::string("page_") + table_row().name, half.data(), 600, 380), "");
}
KEST_TABLE(Launcher, LauncherPages, kest_test::table_rows(kPages), kest_test::CaseName());

class LauncherPagesScaled : public kest_test::TableTest<PageCase> { };
// Each page as a window at scale 75 shows it: the canvas stretched to the 900 x 570 client, the controls at their
// scaled pixel rectangles in fonts of that scale; kept at half size.
KEST_TABLE_TEST(LauncherPagesScaled, MatchTheirGoldenFrames)
{
    RasterCanvas client(launcher_scaled(75, kCanvasWidth), launcher_scaled(75, kCanvasHeight), 75);
    ASSERT_EQ(client.width(), 900);
    ASSERT_EQ(client.height(), 570);
    launcher_test::paint_window_frame_scaled(client, page_model(table_row().page), table_row().focused, 75);
    const std::vector<uint32_t> half = client.half();
    EXPECT_EQ(kit::golden_check("launcher", std::string("page75_") + table_row().name, half.data(), 450, 285), "");
}
KEST_TABLE(Launcher, LauncherPagesScaled, kest_test::table_rows(kPages), kest_test::CaseName());

TEST(LauncherArtwork, OnlyAPngOfABoundedSizeIsKept)
{
    const uint8_t png[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    const uint8_t gif[8] = { 'G', 'I', 'F', '8', '9', 'a', 0, 0 };
    EXPECT_TRUE(launcher_artwork_signature(png, 8));
    EXPECT_FALSE(launcher_artwork_signature(png, 7));
    EXPECT_FALSE(launcher_artwork_signature(gif, 8));
    EXPECT_FALSE(launcher_artwork_signature(nullptr, 0));
    const struct {
        uint32_t width;
        uint32_t height;
        bool ok;
    } kSizes[] = {
        { 1, 1, true },
        { 8192, 2441, true }, // 19,996,672 pixels
        { 8192, 2442, false }, // 20,004,864 pixels
        { 0, 5, false },
        { 5, 0, false },
        { 8193, 1, false },
        { 1, 8193, false },
    };
    for (const auto& size : kSizes)
        EXPECT_EQ(launcher_artwork_size_ok(size.width, size.height), size.ok) << size.width << " x " << size.height;
}

TEST(LauncherArtwork, FitsTheBannerBoxKeepingItsShape)
{
    const PaintBox box { 204, 10, 204 + 559, 10 + 198 };
    const struct {
        int32_t width;
        int32_t height;
        PaintBox fit;
    } kFits[] = {
        // Wider than the box: 559 wide, 198 x 559 / 560 = 197 high, (198 - 197) / 2 = 0 below the top.
        { 560, 198, { 204, 10, 763, 207 } },
        // Twice the box's width: 99 high, centred 49 below the top.
        { 1118, 198, { 204, 59, 763, 158 } },
        // Square: 198 x 198, centred (559 - 198) / 2 = 180 right of the left edge.
        { 100, 100, { 384, 10, 582, 208 } },
        // The box's own shape fills it.
        { 559, 198, { 204, 10, 763, 208 } },
    };
    for (const auto& fit : kFits) {
        const PaintBox got = launcher_artwork_fit(fit.width, fit.height, box);
        EXPECT_EQ(got.left, fit.fit.left) << fit.width << " x " << fit.height;
        EXPECT_EQ(got.top, fit.fit.top) << fit.width << " x " << fit.height;
        EXPECT_EQ(got.right, fit.fit.right) << fit.width << " x " << fit.height;
        EXPECT_EQ(got.bottom, fit.fit.bottom) << fit.width << " x " << fit.height;
    }
}

TEST(LauncherPaint, HomeDuringSetupShowsTheProgressBar)
{
    LauncherPaintModel model = page_model(kPageHome);
    model.state.setup_running = 1;
    model.setup_percent = 42;
    model.setup_phase = "Extracting files";
    RasterCanvas canvas(kCanvasWidth, kCanvasHeight);
    launcher_test::paint_window_frame(canvas, model, 0);
    // Inner bar 216..1098: 882 x 42 / 100 = 370 accent units from x 216.
    EXPECT_EQ(pixel(canvas, 216, 688), 0x3091F1u);
    EXPECT_EQ(pixel(canvas, 216 + 369, 688), 0x3091F1u);
    EXPECT_EQ(pixel(canvas, 216 + 370, 688), 0x111920u);
    const std::vector<uint32_t> half = canvas.half();
    EXPECT_EQ(kit::golden_check("launcher", "page_home_setup", half.data(), 600, 380), "");
}

// A primary button, or the sidebar item of the page shown, fills its rounded rectangle shrunk by one pixel with a
// vertical gradient from its body colour to #1C5EC5; the rounded corners keep the border: a 100 x 40 button's
// gradient box is (1, 1)-(99, 39), its bottom row 38 ends at #1C5EC5 in the middle, while the pixels at its lower
// corners (1, 38) and (98, 38) lie outside the rounded shape and keep the border colour, the body's.
TEST(LauncherPaint, TheButtonGradientKeepsTheRoundedCorners)
{
    struct Case {
        const char* name;
        int32_t id;
        bool hovered;
        bool active;
        uint32_t body;
    };
    const Case cases[] = {
        { "primary", 106, false, false, 0x3091F1 },
        { "primary hovered", 106, true, false, 0x45A0FF },
        { "active sidebar item", 115, false, true, 0x3091F1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterCanvas canvas(100, 40);
        const ButtonLook look { true, false, c.hovered, false, c.active, "" };
        launcher_paint_button(canvas, { 0, 0, 100, 40 }, *launcher_control(c.id), look, 100);
        EXPECT_EQ(pixel(canvas, 50, 38), 0x1C5EC5u);
        EXPECT_EQ(pixel(canvas, 50, 1), c.body);
        EXPECT_EQ(pixel(canvas, 1, 38), c.body);
        EXPECT_EQ(pixel(canvas, 98, 38), c.body);
        EXPECT_EQ(pixel(canvas, 1, 1), c.body);
    }
}

// Records where each text of a button is placed.
class TextBoxes : public LauncherCanvas {
public:
    struct Placed {
        std::string text;
        PaintBox box;
        PaintFont font;
    };
    void fill(const PaintBox&, PaintColor) override { }
    void gradient(const PaintBox&, PaintColor, PaintColor) override { }
    void round_rect(const PaintBox&, int32_t, PaintColor, PaintColor) override { }
    void round_gradient(const PaintBox&, int32_t, PaintColor, PaintColor) override { }
    void line(int32_t, int32_t, int32_t, int32_t, PaintColor) override { }
    void text(const std::string& utf8, const PaintBox& box, PaintFont font, PaintColor, uint32_t) override
    {
        placed.push_back({ utf8, box, font });
    }
    void clip(const PaintBox*) override { }
    bool artwork(const PaintBox&) override { return false; }
    std::vector<Placed> placed;
};

struct IconCase {
    const char* name;
    int32_t id;
    int32_t scale;
    PaintBox button;
    int32_t icon_left;
    int32_t icon_right;
    int32_t caption_left;
};
// The button is first shrunk by 8 units on each side and 3 above and below; the icon box and the caption are then
// measured from that shrunk left edge, 8: a sidebar item's box over a scaled 36 units with its caption at a scaled
// 43, another icon button's box from a scaled 10 over a scaled 42 with its caption at a scaled 46 (a scaled n is
// (scale x n + 50) / 100).
const IconCase kIconCases[] = {
    { "sidebar_home", 115, 100, { 0, 0, 160, 56 }, 8, 8 + 36, 8 + 43 },
    { "sidebar_home_75", 115, 75, { 0, 0, 120, 42 }, 8, 8 + 27, 8 + 32 },
    { "options_button", 101, 100, { 0, 0, 592, 40 }, 8 + 10, 8 + 10 + 42, 8 + 46 },
    { "play_button_75", 100, 75, { 0, 0, 444, 50 }, 8 + 8, 8 + 8 + 32, 8 + 35 },
};
class ButtonIcons : public kest_test::TableTest<IconCase> { };
KEST_TABLE_TEST(ButtonIcons, SitInsideTheShrunkButton)
{
    const IconCase& c = table_row();
    TextBoxes canvas;
    const ButtonLook look { true, false, false, false, false, "Caption" };
    launcher_paint_button(canvas, c.button, *launcher_control(c.id), look, c.scale);
    ASSERT_EQ(canvas.placed.size(), 2u);
    const TextBoxes::Placed& icon = canvas.placed[0];
    const TextBoxes::Placed& caption = canvas.placed[1];
    EXPECT_EQ(icon.font, PaintFont::Icon);
    EXPECT_EQ(icon.box.left, c.icon_left);
    EXPECT_EQ(icon.box.right, c.icon_right);
    EXPECT_EQ(icon.box.top, c.button.top + 3);
    EXPECT_EQ(icon.box.bottom, c.button.bottom - 3);
    EXPECT_EQ(caption.text, "Caption");
    EXPECT_EQ(caption.box.left, c.caption_left);
    EXPECT_EQ(caption.box.right, c.button.right - 8);
}
KEST_TABLE(Launcher, ButtonIcons, kest_test::table_rows(kIconCases), kest_test::CaseName());

// The focus rectangle lies 4 pixels inside the button shrunk by 8 on each side and 3 above and below.
TEST(LauncherPaint, TheFocusRectangleIsFourPixelsInsideTheShrunkButton)
{
    const PaintBox focus = launcher_button_focus({ 20, 30, 180, 86 });
    EXPECT_EQ(focus.left, 20 + 8 + 4);
    EXPECT_EQ(focus.top, 30 + 3 + 4);
    EXPECT_EQ(focus.right, 180 - 8 - 4);
    EXPECT_EQ(focus.bottom, 86 - 3 - 4);
}

TEST(LauncherPaint, LayoutPreviewFollowsTheEditedLayout)
{
    LauncherPaintModel model = page_model(kPageLayout);
    model.edited.layout = launcher_layout_preset(LayoutPreset::BottomFocus);
    model.selected = 1;
    RasterCanvas canvas(kCanvasWidth, kCanvasHeight);
    launcher_paint(canvas, model);
    // Lower screen (224, 96, 480 x 360): preview (3 x 224 / 4 + 32, 3 x 96 / 4 + 142)-(3 x 704 / 4 + 32,
    // 3 x 456 / 4 + 142) = (200, 214)-(560, 484), shifted 220 on the window; selected, so its edge is the accent and
    // its handle fills (549, 473)-(560, 484).
    EXPECT_EQ(pixel(canvas, 220 + 200, 300), 0x3091F1u);
    EXPECT_EQ(pixel(canvas, 220 + 202, 300), 0x1A4341u);
    EXPECT_EQ(pixel(canvas, 220 + 555, 478), 0x3091F1u);
    EXPECT_EQ(pixel(canvas, 220 + 199, 300), 0x0C1218u);
    // Upper screen (64, 200, 128 x 96) not selected: preview from (80, 292), edge #55708E.
    EXPECT_EQ(pixel(canvas, 220 + 80, 300), 0x55708Eu);
}

} // namespace
} // namespace launcher_paint_test
