// The game window: SDL2 bound at run time, one window with a software renderer and a streaming texture, the two
// 256 x 192 screens placed by the screen layout (or one at a time in single-screen mode), presentation and the
// 60 Hz pacing. Opening also reads the input bindings and opens the controller, the sound pack and the audio
// device; closing closes them all.
//
// Screen buffers are 256 x 192 pixels of 32-bit ARGB (0xAARRGGBB), row after row.
#pragma once

#include "game/port/sdl_layout.h"
#include "game/port/sdl_pacer.h"
#include "game/shell/base/input_bindings.h"

#include <cstdint>

// Chooses two screens (non-zero, the default) or one. -1 once the library is loaded (the mode is fixed while
// open), else 0.
int port_sdl_display_mode(int two_screens);
// 1 for two screens, 0 for one.
int port_sdl_dual();

// Binds SDL2 and opens window, renderer, texture, controller, sound pack and audio device. 0, or -1 with the
// reason in port_sdl_error().
int port_sdl_open(const char* title);
// Closes controller, audio, texture, renderer, window and library, and resets the view state.
void port_sdl_close();
// The last failure text ("SDL2 runtime is unavailable" until something else failed).
const char* port_sdl_error();
// Sets the window title when a window exists.
void port_sdl_title(const char* text);

// Copies a 256 x 192 frame into the layer's upper-screen copy (nullptr is ignored).
void port_sdl_upper(const uint32_t* buffer);
// Uploads and shows the frame (the upper-screen copy and `lower`), then waits for the next 1/60 s. 0, or -1
// when the window is not open, `lower` is nullptr or SDL fails (then without waiting).
int port_sdl_present(const uint32_t* lower);

// View state of the single-screen window.
void port_sdl_intro_view(int on);
void port_sdl_set_swap_allowed(int on);
void port_sdl_show_bottom();
// 1 in single-screen mode while the intro view or the upper screen is shown.
int port_sdl_showing_upper();
// The buffer the window shows as its main screen: `lower`, or in single-screen mode the upper-screen copy
// while that is shown.
const uint32_t* port_sdl_visible_pixels(const uint32_t* lower);
// Swaps the screen of the single-screen window; refused (0) with two screens, in the intro view or while
// swapping is not allowed. A swap leaves one cancel event in the pointer queue and answers 1.
int port_sdl_request_screen_swap();
// Maps a window point (renderer logical coordinates) to lower-screen pixels; 1 when it lies on the shown lower
// screen, else 0 and the point is unchanged.
int port_sdl_bottom_point(int32_t* x, int32_t* y);
// Number of 60 Hz intro steps due now (at most 8); 1 when not synchronised.
uint32_t port_sdl_intro_steps(int synchronised);

// Steps 1 to 4 of opening, also run on their own by tests and the launcher's preview: resets the view state,
// reads the bindings (KEST_INPUT_BINDINGS) and, with two screens, the layout (KEST_SCREEN_LAYOUT), and works out
// bounds and window size. Invalid texts are ignored whole.
void port_sdl_apply_settings();
// The geometry worked out by the last opening (layout relative to the bounds, bounds, window size).
const ScreenGeometry& port_sdl_geometry();

// Replaces the clock of the pacer and the intro steps (tests, benchmarks); nullptr restores SDL's counter.
// Takes effect at the next opening.
void port_sdl_set_clock(const PacerClock* clock);
// Loads SDL2 from another file (tests); nullptr or "" restores the normal name.
void port_sdl_library_override(const char* name);
// Reads the whole presented picture as ARGB into `pixels` (width x height, the window's output size). 0, or -1
// when nothing is open, the size differs or the library cannot read back.
int port_sdl_read_pixels(uint32_t* pixels, int32_t width, int32_t height);
