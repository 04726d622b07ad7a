// The native scenes 1 to 4 of the boot sequence: two logo scenes, the picture scene (a slowly scrolling background
// and four photos, with the lower view that stays on the lower screen until the title) and the quad scene (a
// zooming picture, flashing photos and two bitmaps).
//
// Every scene reads its pictures from the ROM directory "quillsen" of the extracted tree (KEST_FILES, or
// "extract/files"), checks them once in its begin function by rendering each of them, and draws one 256 x 192
// frame of 0xAARRGGBB pixels per step. A 5-bit channel c widens to (c << 3) | (c >> 2), alpha 0xFF; pixels that no
// layer covers are opaque black.
//
// Frame contract (the boot sequence driver): the scene is drawn with its current counter, then ticked; so every
// counter value from 0 on is shown once. The logo scenes run 31 + 61 + 31 and 31 + 61 + 51 steps, the picture and
// the quad 223 steps each.
#pragma once

#include <cstdint>

// Reads "quillsen/<name>" of the ROM tree into `dst`: compressed, an LZ77 stream that decodes to exactly `length`
// bytes; raw, a file of exactly `length` bytes. The file must hold 1 to 65,536 bytes and its path stay below 1,024
// characters. 0, or -1 (`dst` may then hold partial data).
int port_boot_read_resource(const char* name, uint8_t* dst, uint32_t length, int compressed);

// Darkens `count` banks of 16 BGR555 colours from bank `first` by level / 16 (level 0..16): each 5-bit channel x
// becomes x - ((x * 2 * level) >> 5).
void Palette_Darken(uint8_t* palette, int32_t first, int32_t count, int32_t level);

// The logo scenes (1 and 2): scene 3 means done. The skip answers 1 when it ended the scene (only in scene 2, and
// only with a key or a touch).
int port_boot_logos_begin();
void port_boot_logos_tick();
uint32_t port_boot_logos_scene();
int port_boot_logos_skip(int keys, int touch);
int port_boot_logos_draw(uint32_t* dst, int lower);
void port_boot_logos_close();

// The picture scene (3). Any key or touch skips it (answer 1).
int port_boot_picture_begin();
void port_boot_picture_tick();
int port_boot_picture_active();
uint32_t port_boot_picture_frame();
int port_boot_picture_skip(int keys, int touch);
int port_boot_picture_draw(uint32_t* dst, int lower);
void port_boot_picture_close();

// The quad scene (4). Any key or touch skips it (answer 1).
int port_boot_quad_begin();
void port_boot_quad_tick();
int port_boot_quad_active();
uint32_t port_boot_quad_frame();
int port_boot_quad_skip(int keys, int touch);
int port_boot_quad_draw(uint32_t* dst);
void port_boot_quad_close();

// Draws stage 0 (the logos into both buffers), 1 (the picture into both) or 2 (the quad into the upper buffer, the
// picture's lower view into the lower one). 0, or -1 for another stage, a null buffer or a failed drawing.
int port_boot_display_draw(uint32_t stage, uint32_t* upper, uint32_t* lower);

// The quad's affine picture at `scale` (256 shows it 1:1, larger values enlarge it about the screen centre) over
// what `dst` holds; colour 0 is transparent.
void draw_affine(uint32_t* dst, int32_t scale);

// Returns every scene to its state at program start.
void port_boot_scenes_reset();
