// A pixel canvas for the launcher's painting in tests: shapes drawn exactly, text in the fixture kit's readable
// 5 x 7 glyphs (monospaced, sized by the font), so that a page can be compared with a golden frame.
#pragma once

#include "launcher/launcher_paint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace launcher_test {

class RasterCanvas : public LauncherCanvas {
public:
    // `font_scale`: the percent the fonts are sized at (the window's pixel fonts follow its scale).
    RasterCanvas(int32_t width, int32_t height, int32_t font_scale = 100);
    void fill(const PaintBox& box, PaintColor color) override;
    void gradient(const PaintBox& box, PaintColor top, PaintColor bottom) override;
    void round_rect(const PaintBox& box, int32_t diameter, PaintColor body, PaintColor border) override;
    void round_gradient(const PaintBox& box, int32_t diameter, PaintColor top, PaintColor bottom) override;
    void line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PaintColor color) override;
    void text(const std::string& utf8, const PaintBox& box, PaintFont font, PaintColor color, uint32_t flags) override;
    void clip(const PaintBox* box) override;
    bool artwork(const PaintBox&) override { return false; }

    const std::vector<uint32_t>& pixels() const { return pixels_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // The frame at half size, each pixel the rounded-down mean of a 2 x 2 block.
    std::vector<uint32_t> half() const;
    // Copies `source` stretched over this whole canvas, each pixel the rounded-down mean of the source pixels whose
    // left-top corners fall in it.
    void stretch_from(const RasterCanvas& source);

private:
    void put(int32_t x, int32_t y, PaintColor color);
    void glyph(uint32_t code, int32_t x, int32_t y, int32_t scale, PaintColor color, const PaintBox& limit);

    int32_t width_;
    int32_t height_;
    int32_t font_scale_;
    std::vector<uint32_t> pixels_;
    PaintBox clip_;
};

// Paints the whole window as the launcher shows it: the page and every control of it and of the sidebar, at
// their canvas rectangles, with the captions the state gives.
void paint_window_frame(RasterCanvas& canvas, const LauncherPaintModel& model, int32_t focused_id);
// The same at a window scale (percent): the canvas painted at 1200 x 760 and stretched over the client, then the
// controls at their scaled pixel rectangles in fonts of that scale, as the window shows them. `client` is
// launcher_scaled(scale, 1200) x launcher_scaled(scale, 760) with fonts at `scale`.
void paint_window_frame_scaled(
    RasterCanvas& client, const LauncherPaintModel& model, int32_t focused_id, int32_t scale);

} // namespace launcher_test
