/*
 * Computes the window's geometry from the two screen rectangles and maps window points back to
 * lower-screen pixels. Both use one coordinate space: the layout is shifted so the bounds begin at
 * 0,0, and the mapping expects the lower rectangle in that space. No state is kept between calls.
 */
#include "game/port/sdl_layout.h"

#include <algorithm>

namespace {

// Bounds up to this size are shown enlarged.
constexpr int32_t kEnlargeMaxWidth = 512;
constexpr int32_t kEnlargeMaxHeight = 400;

ScreenRect relative_to(const ScreenRect& rect, const ScreenRect& bounds)
{
    return { rect.x - bounds.x, rect.y - bounds.y, rect.w, rect.h };
}

} // namespace

ScreenGeometry port_layout_geometry(const ScreenLayout& layout, int dual)
{
    ScreenGeometry geometry {};
    ScreenLayout used = dual != 0 ? layout : port_layout_defaults();
    if (dual != 0) {
        int32_t left = std::min(used.upper.x, used.lower.x);
        int32_t top = std::min(used.upper.y, used.lower.y);
        int32_t right = std::max(used.upper.x + used.upper.w, used.lower.x + used.lower.w);
        int32_t bottom = std::max(used.upper.y + used.upper.h, used.lower.y + used.lower.h);
        geometry.bounds = { left, top, right - left, bottom - top };
    } else {
        geometry.bounds = used.lower;
    }
    geometry.layout = { relative_to(used.upper, geometry.bounds), relative_to(used.lower, geometry.bounds) };
    int32_t scale = dual != 0 ? 2 : 3;
    // Exceeding either limit is enough to drop enlargement: stacked 256 x 192 screens give 256 x
    // 384 and a 512 x 768 window, while a height of 401 stays unscaled.
    if (geometry.bounds.w > kEnlargeMaxWidth || geometry.bounds.h > kEnlargeMaxHeight)
        scale = 1;
    geometry.window_w = geometry.bounds.w * scale;
    geometry.window_h = geometry.bounds.h * scale;
    return geometry;
}

int port_layout_lower_point(const ScreenRect& lower, int32_t* x, int32_t* y)
{
    if (x == nullptr || y == nullptr || lower.w <= 0 || lower.h <= 0)
        return 0;
    // Compared as differences so that points far outside the window cannot overflow.
    int64_t dx = static_cast<int64_t>(*x) - lower.x;
    int64_t dy = static_cast<int64_t>(*y) - lower.y;
    // The far edges are exclusive, so results stay within 255 and 191: with a width of 512, dx 511
    // gives 511 * 256 / 512 = 255.
    if (dx < 0 || dx >= lower.w || dy < 0 || dy >= lower.h)
        return 0;
    *x = static_cast<int32_t>(dx * kScreenWidth / lower.w);
    *y = static_cast<int32_t>(dy * kScreenHeight / lower.h);
    return 1;
}
