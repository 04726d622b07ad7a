// The Gallery (FRONT_GALLERY): the game's pictures one page at a time, 41 pages shown as 1..41. Pages 0..27 are
// the wallpapers, 28..37 the illustrations ("quillsen" files), 38..40 the rank wallpapers, each shown only once its
// game flag is set (a locked placeholder before). The upper screen shows the picture at full brightness, the lower
// one at half brightness under the page number, page arrows, the pan button and the back button. A page change
// fades both screens to black over 16 frames, loads the new page at the darkest frame and fades it in over 16 more;
// pan mode hides the page controls and slides a wallpaper sideways by up to 64 pixels.
#pragma once

#include "game/front/front_assets.h"
#include "game/shell/base/pointer_event.h"

#include <cstdint>

inline constexpr uint32_t kGalleryPages = 41;

// The screen's state and art (one record; port_front_gallery_reset returns it to its defaults).
struct GalleryState {
    uint32_t page = 0; // the page shown, 0..40
    uint32_t pending = 0; // the page to load at the middle of the fade
    uint32_t fade = 0; // 32 when a page change starts, counting down each lower frame; 0 when none runs
    uint32_t info = 0; // 1 in pan mode
    int32_t touch_pan = 0; // the pan direction the pointer holds: -1, 0, +1
    uint32_t scroll = 0; // the pan 0..64
    uint32_t locked = 0; // 1 while the placeholder of a locked rank page is shown
    TiledBackground bg {}; // the picture shown
    TiledBackground candidate {};
    uint8_t digits[3072] {};
    uint8_t digit_cells[236] {};
    uint8_t digit_palette[kFrontPaletteBytes] {};
};

extern GalleryState gallery;

// Reads an illustration ("quillsen/%03x" of each number: tiles and map LZ77, the map exactly 2,048 bytes, the
// palette raw with at least `palette_bytes` bytes) into the candidate picture; 0, or -1 when a file is missing or
// malformed.
int gallery_picture(uint32_t tiles, uint32_t map, uint32_t palette, uint32_t palette_bytes);
// Draws cell list `list` (0..9 the digits, 10 the label before the number) of the digit art at (x, 64); a list
// that would reach past the 236-byte table draws nothing.
void gallery_digit(uint32_t* buffer, uint32_t list, int32_t x);

// Opens the Gallery from the main menu on page 1: loads the digit art and wallpaper 0. 0 when open, -1 after
// "Gallery resources unavailable" when art is missing.
int gallery_open();

// The screen's branches of the key, pointer, tap and drawing dispatchers (`upper` 1 for the upper screen). The
// lower screen's drawing runs the fade and loads a pending page; drawing returns -1 when the picture cannot be
// drawn.
int32_t gallery_keys();
int32_t gallery_pointer(PointerEvent event);
int32_t gallery_click(int32_t x, int32_t y);
int gallery_draw(uint32_t* pixels, int upper);

// The page shown (1..41), the pan, pan mode and whether the placeholder is shown.
uint32_t port_front_gallery_page();
uint32_t port_front_gallery_scroll();
uint32_t port_front_gallery_info();
uint32_t port_front_gallery_locked();

// Clears the screen's state (start of each test).
void port_front_gallery_reset();
