// Screen composition at the end of every frame: what the single-screen window may show, the upper screen from
// whichever part of the game owns it this frame, the corner wipe that closes the front end before a battle and
// opens the battle after it, and the hand-over of both screens to the window. Also the frame dumps (PPM "P6"
// images) of the self-check runs.
//
// Works on the screen buffers and wipe counters of main_loop.h; every outside service through program_services.h.
#pragma once

#include <cstdint>

// Completes the frame whose lower screen is in `pixels`: 1 for a front-end frame, 0 for a battle frame. The
// answer of port_sdl_present (0 or -1), or -1 at once, without presenting, when drawing the upper screen failed.
int present_frame(int front_end);
// Paints the corner wipe at counter t (0..352) into one 256 x 192 buffer in opaque black: the front end's closing
// wipe (closing = 1: rectangles growing from the top-left and bottom-right corners, black at 352) or the battle's
// opening wipe (closing = 0: rectangles shrinking into the top-right and bottom-left corners, black at 0, clear at
// 352). Other pixels are left as drawn.
void apply_battle_wipe(uint32_t* buffer, int closing, int32_t t);
// Writes what the window shows as a "P6" image: 256 x 384 (upper above lower) with two screens, 256 x 192 (the
// shown screen) with one. Nothing is reported on failure.
void dump_frame(const char* path);
