/*
 * Draws the launcher's page and buttons into an array of opaque pixels, eight bits each for red,
 * green and blue. The shapes work out their pixels and hand them to put, directly or through fill,
 * and the shared clip rectangle decides there which ones are kept. Text is decoded to code points,
 * split into lines and drawn glyph by glyph under a clip narrowed for each glyph. The two frame
 * painters at the end let launcher_paint draw the page first and then lay the controls over it;
 * the scaled one paints the page on a second canvas and stretches it.
 */
#include "raster_canvas.h"

#include "launcher/launcher_editors.h"
#include "tools/fixture_kit/kit_font.h"

#include <algorithm>

namespace launcher_test {

namespace {

// Pixel height of each font, in the order of PaintFont.
constexpr int32_t kFontHeights[] = { 16, 32, 14, 29, 15, 28, 25, 14 };

// The font's value is the index, so a new PaintFont needs its height at the same place in
// kFontHeights.
int32_t font_height(PaintFont font, int32_t font_scale)
{
    return launcher_scaled(font_scale, kFontHeights[static_cast<int>(font)]);
}

// The lead byte's range gives the length: C3 A9 has one further byte, keeps 3 from C3, adds 29 hex
// and becomes E9. Nothing is rejected: a stray continuation byte becomes a code of its own, and a
// sequence cut off by the end of the text still yields one code.
std::vector<uint32_t> decode_utf8(const std::string& text)
{
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (size_t k = 1; k <= extra && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        codes.push_back(code);
        i += extra + 1;
    }
    return codes;
}

// Whether pixel (x, y) lies in the rounded rectangle of `box` with corners of `diameter`.
bool rounded_inside(const PaintBox& box, int32_t diameter, int32_t x, int32_t y)
{
    // With a diameter of 0 or 1 the radius is 0 and the shape is the plain box.
    const int32_t r = diameter / 2;
    if (x < box.left || x >= box.right || y < box.top || y >= box.bottom)
        return false;
    // Clamps the pixel to the box inset by r. If either axis stays unchanged, the pixel is outside
    // the corner squares and needs no circle test.
    const int32_t cx = x < box.left + r ? box.left + r : x >= box.right - r ? box.right - r : x;
    const int32_t cy = y < box.top + r ? box.top + r : y >= box.bottom - r ? box.bottom - r : y;
    if (cx == x || cy == y)
        return true;
    // Distances between pixel centres and the corner's centre, doubled to stay in integers.
    const int32_t dx = 2 * x + 1 - 2 * cx;
    const int32_t dy = 2 * y + 1 - 2 * cy;
    // With r 10 and a box starting at 0, 0, pixel 3, 3 gives -13 twice, and 338 is within 400;
    // pixel 2, 2 gives -15 twice, and 450 is not.
    return dx * dx + dy * dy <= 4 * r * r;
}

} // namespace

RasterCanvas::RasterCanvas(int32_t width, int32_t height, int32_t font_scale)
    : width_(width)
    , height_(height)
    , font_scale_(font_scale)
    , pixels_(static_cast<size_t>(width) * height, 0xFF000000u)
    , clip_ { 0, 0, width, height }
{
}

// Pixels outside the clip are dropped silently, so the shapes can loop over their full boxes. The
// right and bottom edges are exclusive.
void RasterCanvas::put(int32_t x, int32_t y, PaintColor color)
{
    if (x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom)
        return;
    pixels_[static_cast<size_t>(y) * width_ + x]
        = 0xFF000000u | (uint32_t(color.r) << 16) | (uint32_t(color.g) << 8) | color.b;
}

void RasterCanvas::fill(const PaintBox& box, PaintColor color)
{
    for (int32_t y = box.top; y < box.bottom; ++y)
        for (int32_t x = box.left; x < box.right; ++x)
            put(x, y, color);
}

namespace {

// The colour of row t of a vertical gradient from `top` to `bottom` over rows 0..span.
PaintColor gradient_row(PaintColor top, PaintColor bottom, int32_t t, int32_t span)
{
    // Multiplying before dividing lets the last row reach the end colour: 10 to 20 over a span of
    // 4 gives 10, 12, 15, 17, 20. Dividing first would end at 18.
    return { static_cast<uint8_t>(top.r + (bottom.r - top.r) * t / span),
        static_cast<uint8_t>(top.g + (bottom.g - top.g) * t / span),
        static_cast<uint8_t>(top.b + (bottom.b - top.b) * t / span) };
}

} // namespace

void RasterCanvas::gradient(const PaintBox& box, PaintColor top, PaintColor bottom)
{
    // One less than the row count, so that the last row gets exactly the bottom colour. The
    // minimum of 1 avoids dividing by zero for a box one row high, which gets the top colour.
    const int32_t span = std::max(1, box.bottom - box.top - 1);
    for (int32_t y = box.top; y < box.bottom; ++y) {
        const int32_t t = y - box.top;
        const PaintColor color = gradient_row(top, bottom, t, span);
        fill({ box.left, y, box.right, y + 1 }, color);
    }
}

// A pixel takes the border colour when one of its four neighbours is outside the shape, so the
// border is one pixel thick. The neighbours are tested against the shape and not the clip, so a
// cut shape gets no extra border along the cut.
void RasterCanvas::round_rect(const PaintBox& box, int32_t diameter, PaintColor body, PaintColor border)
{
    auto inside = [&](int32_t x, int32_t y) { return rounded_inside(box, diameter, x, y); };
    for (int32_t y = box.top; y < box.bottom; ++y)
        for (int32_t x = box.left; x < box.right; ++x) {
            if (!inside(x, y))
                continue;
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            put(x, y, edge ? border : body);
        }
}

void RasterCanvas::round_gradient(const PaintBox& box, int32_t diameter, PaintColor top, PaintColor bottom)
{
    const int32_t span = std::max(1, box.bottom - box.top - 1);
    for (int32_t y = box.top; y < box.bottom; ++y) {
        const int32_t t = y - box.top;
        const PaintColor color = gradient_row(top, bottom, t, span);
        for (int32_t x = box.left; x < box.right; ++x)
            if (rounded_inside(box, diameter, x, y))
                put(x, y, color);
    }
}

// Bresenham's algorithm, with sx and sy covering all directions. The end point is not drawn, so a
// line of zero length leaves no pixel. From 0, 0 to 3, 1 it sets 0, 0, then 1, 0, then 2, 1.
void RasterCanvas::line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PaintColor color)
{
    const int32_t dx = std::abs(x1 - x0);
    const int32_t dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1;
    const int32_t sy = y0 < y1 ? 1 : -1;
    int32_t error = dx + dy;
    while (x0 != x1 || y0 != y1) {
        put(x0, y0, color);
        // Taken once for both tests: the first may change error, and the second must still judge
        // the old value.
        const int32_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

// Narrows clip_ to the overlap of the old clip and the limit and restores it at the end; a return
// in between would leave later drawing cut to this box. Without an overlap put drops every pixel.
void RasterCanvas::glyph(uint32_t code, int32_t x, int32_t y, int32_t scale, PaintColor color, const PaintBox& limit)
{
    const PaintBox saved = clip_;
    clip_ = { std::max(saved.left, limit.left), std::max(saved.top, limit.top), std::min(saved.right, limit.right),
        std::min(saved.bottom, limit.bottom) };
    // Larger codes are not looked up, because the cast to char would turn them into other
    // characters.
    const char* const* rows = code < 0x80 ? kit::readable_glyph(static_cast<char>(code)) : nullptr;
    if (rows != nullptr) {
        for (int32_t row = 0; row < 7; ++row)
            for (int32_t column = 0; column < 5; ++column)
                if (rows[row][column] == '#')
                    fill({ x + column * scale, y + row * scale, x + (column + 1) * scale, y + (row + 1) * scale },
                        color);
    } else if (code != ' ') {
        // A character without a readable glyph: a small square in its cell.
        fill({ x + scale, y + 2 * scale, x + 4 * scale, y + 5 * scale }, color);
    }
    clip_ = saved;
}

void RasterCanvas::text(const std::string& utf8, const PaintBox& box, PaintFont font, PaintColor color, uint32_t flags)
{
    const int32_t height = font_height(font, font_scale_);
    // Glyphs grow in whole steps: height 16 gives scale 2, an advance of 12 and a line height of
    // 20, while 14 and 15 both give scale 1.
    const int32_t scale = std::max(1, height / 8);
    // Five glyph columns and one blank column.
    const int32_t advance = 6 * scale;
    const int32_t line_height = height + height / 4;
    std::vector<uint32_t> codes = decode_utf8(utf8);
    const int32_t box_width = box.right - box.left;
    std::vector<std::vector<uint32_t>> lines;
    if ((flags & kTextWrap) != 0) {
        std::vector<uint32_t> current;
        std::vector<uint32_t> word;
        // Moves the gathered word to the current line, or to a new one when it does not fit. With
        // an advance of 12 and a box 60 wide, "ab cd" needs 5 cells and stays, while "ab cde"
        // needs 6 and breaks. A word wider than the box gets its own line and is cut at the edge.
        // Blanks in a row leave the word empty and so shrink to one.
        auto place_word = [&] {
            if (word.empty())
                return;
            const size_t needed = current.size() + (current.empty() ? 0 : 1) + word.size();
            if (!current.empty() && static_cast<int32_t>(needed) * advance > box_width) {
                lines.push_back(current);
                current.clear();
            }
            if (!current.empty())
                current.push_back(' ');
            current.insert(current.end(), word.begin(), word.end());
            word.clear();
        };
        for (uint32_t code : codes) {
            if (code == ' ')
                place_word();
            else
                word.push_back(code);
        }
        // The last word may have no blank after it, so it is placed here.
        place_word();
        if (!current.empty())
            lines.push_back(current);
    } else {
        lines.push_back(codes);
        if ((flags & kTextEllipsis) != 0 && static_cast<int32_t>(codes.size()) * advance > box_width) {
            std::vector<uint32_t>& cut = lines.back();
            // Keeps room for the dots: eight characters in a box of five cells are cut to two. If
            // not even the dots fit, all characters go and the dots are cut at the box's edge.
            while (!cut.empty() && static_cast<int32_t>(cut.size() + 3) * advance > box_width)
                cut.pop_back();
            cut.insert(cut.end(), 3, '.');
        }
    }
    // Without flags the box gives only the starting position, and the text may run past its other
    // edges.
    const PaintBox limit = flags == 0 ? PaintBox { 0, 0, width_, height_ } : box;
    int32_t y = box.top;
    // Centres a single line height; wrapped lines after the first follow below it.
    if ((flags & kTextMiddle) != 0)
        y = box.top + (box.bottom - box.top - line_height) / 2;
    for (const std::vector<uint32_t>& line_codes : lines) {
        const int32_t line_width = static_cast<int32_t>(line_codes.size()) * advance;
        int32_t x = box.left;
        // Right alignment wins when both flags are set.
        if ((flags & kTextRight) != 0)
            x = box.right - line_width;
        else if ((flags & kTextCenter) != 0)
            x = box.left + (box_width - line_width) / 2;
        for (uint32_t code : line_codes) {
            // Centres the seven glyph rows in the line: at line height 20 and scale 2 they start 3
            // pixels down.
            glyph(code, x, y + (line_height - 7 * scale) / 2, scale, color, limit);
            x += advance;
        }
        y += line_height;
    }
}

// Replaces the current clip instead of narrowing it; null brings back the whole canvas.
void RasterCanvas::clip(const PaintBox* box)
{
    clip_ = box != nullptr ? *box : PaintBox { 0, 0, width_, height_ };
}

std::vector<uint32_t> RasterCanvas::half() const
{
    // An odd last column or row is left out: a width of 5 gives 2.
    const int32_t w = width_ / 2;
    const int32_t h = height_ / 2;
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t sum[3] = {};
            for (int32_t k = 0; k < 4; ++k) {
                const uint32_t p = pixels_[static_cast<size_t>(2 * y + k / 2) * width_ + 2 * x + k % 2];
                sum[0] += (p >> 16) & 0xFF;
                sum[1] += (p >> 8) & 0xFF;
                sum[2] += p & 0xFF;
            }
            out[static_cast<size_t>(y) * w + x]
                = 0xFF000000u | ((sum[0] / 4) << 16) | ((sum[1] / 4) << 8) | (sum[2] / 4);
        }
    return out;
}

// Writes the pixels directly, so the clip has no effect here.
void RasterCanvas::stretch_from(const RasterCanvas& source)
{
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x) {
            const int32_t x0 = x * source.width_ / width_;
            // Reads at least one source column, which also keeps count above zero. From 1200 to
            // 600 wide, pixel 5 averages columns 10 and 11; from 1200 to 1800, pixels 0 and 1 both
            // repeat column 0.
            const int32_t x1 = std::max(x0 + 1, (x + 1) * source.width_ / width_);
            const int32_t y0 = y * source.height_ / height_;
            const int32_t y1 = std::max(y0 + 1, (y + 1) * source.height_ / height_);
            uint32_t sum[3] = {};
            for (int32_t sy = y0; sy < y1; ++sy)
                for (int32_t sx = x0; sx < x1; ++sx) {
                    const uint32_t p = source.pixels_[static_cast<size_t>(sy) * source.width_ + sx];
                    sum[0] += (p >> 16) & 0xFF;
                    sum[1] += (p >> 8) & 0xFF;
                    sum[2] += p & 0xFF;
                }
            const auto count = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
            pixels_[static_cast<size_t>(y) * width_ + x]
                = 0xFF000000u | ((sum[0] / count) << 16) | ((sum[1] / count) << 8) | (sum[2] / count);
        }
}

namespace {

// Every control of the page and the sidebar, each in the box `place` gives it, at the window scale `scale`.
template <class Place>
void paint_frame_controls(
    RasterCanvas& canvas, const LauncherPaintModel& model, int32_t focused_id, int32_t scale, Place place)
{
    const int32_t page = model.state.page;
    for (int32_t i = 0; i < kLauncherControlCount; ++i) {
        const LauncherControl& control = launcher_controls()[i];
        if (control.page != page && control.page != kPageSidebar)
            continue;
        const PaintBox box = place(control);
        if (control.kind == kTextBox) {
            canvas.fill(box, paint_rgb(0x18253A));
            canvas.text(launcher_changelog_text(), { box.left + 6, box.top, box.right - 10, box.bottom },
                PaintFont::Edit, paint_rgb(0xF5F8FF), kTextWrap);
            continue;
        }
        ControlLook look = launcher_control_look(model.state, model.edited, control.id);
        // The state's caption goes before the control's fixed one; binding buttons then replace
        // either with the input set in the edited settings.
        std::string caption = look.caption.empty() ? control.caption : look.caption;
        // The distance from the first id of the range is the index of the binding, so these ids
        // must be consecutive and in binding order.
        if (control.id >= kBindKeyButton && control.id < kBindPadButton)
            caption = "Scancode " + std::to_string(model.edited.input.keyboard[control.id - kBindKeyButton]);
        else if (control.id >= kBindPadButton && control.id < kBindPadButton + kBindingCount)
            caption = launcher_input_name(model.edited.input.controller[control.id - kBindPadButton]);
        ButtonLook button { look.enabled, false, false, control.id == focused_id,
            launcher_sidebar_active(control.id, page, launcher_page_editing(page)), caption };
        launcher_paint_button(canvas, box, control, button, scale);
    }
}

} // namespace

void paint_window_frame(RasterCanvas& canvas, const LauncherPaintModel& model, int32_t focused_id)
{
    launcher_paint(canvas, model);
    paint_frame_controls(canvas, model, focused_id, 100, [](const LauncherControl& control) {
        return PaintBox { control.x, control.y, control.x + control.w, control.y + control.h };
    });
}

void paint_window_frame_scaled(RasterCanvas& client, const LauncherPaintModel& model, int32_t focused_id, int32_t scale)
{
    // Uses the default font scale of 100, because its text is scaled together with its pixels.
    RasterCanvas page(kCanvasWidth, kCanvasHeight);
    launcher_paint(page, model);
    // Overwrites the whole client, so it must come before the controls, whose captions are then
    // drawn at the client's own font scale instead of being stretched.
    client.stretch_from(page);
    paint_frame_controls(client, model, focused_id, scale, [scale](const LauncherControl& control) {
        const PixelRect rect = launcher_control_pixels(scale, control);
        return PaintBox { rect.x, rect.y, rect.x + rect.w, rect.y + rect.h };
    });
}

} // namespace launcher_test
