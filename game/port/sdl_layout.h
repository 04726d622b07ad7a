// The two-screen layout of the game window: the bounds and window size that follow from the screen rectangles,
// and the mapping of window points to lower-screen points. The layout type and its text form are input_texts.h.
//
// Portable code without SDL types.
#pragma once

#include "game/shell/base/input_texts.h"
#include "game/shell/base/shared_ids.h"

#include <cstdint>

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
