// The two-screen layout of the game window: the screen rectangles, their text form (KEST_SCREEN_LAYOUT), the
// bounds and window size that follow from them, and the mapping of window points to lower-screen points.
//
// Portable code without SDL types: the launcher edits and checks the same text.
#pragma once

#include "game/shell/base/shared_ids.h"

#include <cstdint>

// One screen's rectangle.
struct ScreenRect {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
};

// The upper and the lower screen's rectangles, upper first. As read they lie in the 768 x 576 layout space; once
// the window is open they are relative to the bounds that enclose both.
struct ScreenLayout {
    ScreenRect upper;
    ScreenRect lower;
};

// Size of the layout space.
constexpr int32_t kLayoutSpaceWidth = 768;
constexpr int32_t kLayoutSpaceHeight = 576;

// The default layout: upper {256, 80, 256, 192}, lower {256, 272, 256, 192}.
ScreenLayout port_layout_defaults();

// Reads a layout text: exactly eight numbers ("%4d" each, blanks between), x, y, width and height of the upper
// and then the lower screen. Each rectangle must have x >= 0, y >= 0, a width of 64..768 that is a multiple of
// 4, a height of exactly three quarters of the width, and lie inside the layout space. Answers 1 and fills `out`
// only when both rectangles pass; otherwise 0 and `out` is untouched. nullptr answers 0.
int port_layout_parse(const char* text, ScreenLayout* out);

// What the window makes of a layout.
struct ScreenGeometry {
    ScreenLayout layout; // relative to the bounds
    ScreenRect bounds; // encloses both screens (layout space); its size is the renderer's logical size
    int32_t window_w; // the window's initial size
    int32_t window_h;
};

// Two screens (dual != 0): the bounds enclose both rectangles of `layout`. One screen: the bounds are the lower
// default rectangle and `layout` is ignored (the defaults are used, the upper screen lying above the window).
// The window is the bounds times 2 (two screens) or 3 (one screen) when the bounds are at most 512 x 400, else
// the bounds' own size.
ScreenGeometry port_layout_geometry(const ScreenLayout& layout, int dual);

// Maps a point of the bounds' space into the lower screen's 256 x 192 pixels when it lies inside `lower`:
// answers 1 and rewrites x and y; else 0 and leaves them.
int port_layout_lower_point(const ScreenRect& lower, int32_t* x, int32_t* y);
