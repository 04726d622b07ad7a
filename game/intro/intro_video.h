// The software model of the handheld's 2-D video hardware as the intro uses it: per screen a register record,
// background and sprite character memory, a palette block and four layer maps; the extended palettes of the
// wallpapers; a queue of sprites built from cell lists; and the composition of the upper screen's frame from its
// four layers (the 3-D canvas of intro_geometry.h among them), the sprites, alpha blending and brightness.
//
// Colours are BGR555 (red bits 0-4, green 5-9, blue 10-14); frames are 0xAARRGGBB with each 5-bit channel c
// widened to (c << 3) | (c >> 2). Failures go to the intro runtime's fault latch (intro_errors.h) and abandon only the
// operation (the sprite, the layer).
#pragma once

#include "game/shell/base/shared_ids.h"

#include <cstdint>

// Bytes of the video memory of one screen, of one layer map and of one wallpaper's extended palette.
inline constexpr uint32_t kIntroBgBytes = 524288;
inline constexpr uint32_t kIntroObjBytes = 131072;
inline constexpr uint32_t kIntroPaletteBytes = 1024;
inline constexpr uint32_t kIntroMapBytes = 12288;
inline constexpr uint32_t kIntroExtPaletteBytes = 512;
inline constexpr uint32_t kIntroExtPaletteSlots = 8;
// Layers of a screen, sprites of a frame, cells of a cell list.
inline constexpr uint32_t kIntroLayers = 4;
inline constexpr uint32_t kIntroMaxSprites = 256;
inline constexpr uint32_t kIntroMaxCells = 64;

// Display control: the background mode, each background's enable and the sprites' enable.
inline constexpr uint16_t kIntroModeMask = 0x0007;
inline constexpr uint16_t kIntroBgEnable0 = 0x0100;
inline constexpr uint16_t kIntroObjEnable = 0x1000;
// Background control: priority, character base (16 KiB units), 256 colours, screen size.
inline constexpr uint16_t kIntroBgPriorityMask = 0x0003;
inline constexpr uint32_t kIntroBgCharShift = 2;
inline constexpr uint16_t kIntroBgCharMask = 0x000F;
inline constexpr uint16_t kIntroBg256Colours = 0x0080;
inline constexpr uint32_t kIntroBgSizeShift = 14;
// Layer kinds: 1 forces 256 colours; 2 on layer 0 shows the 3-D canvas.
inline constexpr uint8_t kIntroLayerKind256 = 1;
inline constexpr uint8_t kIntroLayerKind3d = 2;
// Blend control: bits 2-3 equal to 1 select alpha blending; backdrop flag bit 1: the backdrop is a second target.
inline constexpr uint8_t kIntroBlendAlpha = 0x04;
inline constexpr uint8_t kIntroBlendModeMask = 0x0C;
inline constexpr uint8_t kIntroBackdropSecond = 0x02;

// One layer of a screen's layer table (the native form of the intro data's layer descriptor).
struct IntroLayer {
    uint8_t kind;
    uint8_t background; // 0..3
    uint64_t character_base; // bytes
    uint64_t second_offset; // carried, not used
    uint8_t* map;
    uint8_t screen_size; // 0..3
};

// A screen's graphics record.
struct IntroGfx {
    uint8_t* palette; // the screen's palette block: 256 background colours, then 16 sprite banks of 16
    uint16_t display_control;
    uint16_t bg_control[kIntroLayers];
    int16_t pa, pb, pc, pd; // affine matrix of the affine background, 1/256 units
    int32_t ref_x, ref_y; // its reference point, 1/256 pixels
    uint16_t scroll_x[kIntroLayers];
    uint16_t scroll_y[kIntroLayers];
    uint8_t blend_control;
    uint8_t first_target[kIntroLayers];
    uint8_t second_target[kIntroLayers];
    uint8_t backdrop_flags;
    uint16_t eva, evb; // sixteenths
    int8_t brightness; // -16 black .. 0 .. 16 white
    IntroLayer layers[kIntroLayers];
    uint8_t* characters; // the screen's background character memory
};

// One queued sprite.
struct IntroSprite {
    uint16_t x_flags; // bits 0-8 x (signed 9-bit), bit 12 horizontal flip, bit 13 vertical flip
    uint16_t y; // bits 0-7; 192..255 stand for y - 256
    int32_t character_offset;
    int32_t second_offset;
    uint32_t lower; // queued while the lower screen's record was current
    const uint16_t* cells; // u16 count, then count cells of three u16 attributes
};

// The video model's memory the other intro modules share.
struct IntroVideoState {
    // The two screens' records (upper first) and video memory, the wallpapers' extended palettes, the display's
    // character base (64 KiB units), the sprite queue, the composed upper frame.
    IntroGfx intro_gfx[2] = {};
    uint8_t intro_bg[2][kIntroBgBytes] = {};
    uint8_t intro_obj[2][kIntroObjBytes] = {};
    uint8_t intro_pal[2][kIntroPaletteBytes] = {};
    uint8_t intro_maps[2 * kIntroLayers][kIntroMapBytes] = {};
    uint8_t intro_extpal[kIntroExtPaletteSlots * kIntroExtPaletteBytes] = {};
    uint32_t intro_display_char_base = 0;
    IntroSprite intro_sprites[kIntroMaxSprites] = {};
    uint32_t intro_sprite_count = 0;
    uint32_t intro_cached[kScreenPixelCount] = {};
    // The sprite cell list of the portraits (at most 12 cells), the one-cell lists of the entry sprites, and a
    // four-cell list read with them but not drawn.
    uint16_t intro_portrait_cells[1 + 3 * 12] = {};
    uint16_t B_data_027c0028[4] = {};
    uint16_t B_data_027c0040[4] = {};
    uint16_t B_data_027c01c0[14] = {};
    // The record the register calls act on (the upper one once the model is cleared). It selects one of the
    // intro's two register records, not the game's current screen or graphics context (screen_context.h), which the
    // opening leaves alone: it runs inside the front end's frame, whose code goes on reading those.
    IntroGfx* B_data_027c0280 = nullptr;
};
// port_intro_video_clear zeroes the records, video memory and palettes, empties the sprite queue (its entries are
// read only up to its count) and selects the upper record; port_intro_video_reset also zeroes the cell lists and the
// composed frame.
extern IntroVideoState intro_video;

// Selects the record the register calls act on.
void B_Screen_SetCurrentGfx(IntroGfx* record);
// Background mode bits of the display control.
void B_Screen_SetBgMode(uint32_t mode);
// Whether background n is affine in the current mode (mode 1: 3; mode 2: 2 and 3; mode 4: 2).
bool B_Screen_IsAffineBg(uint32_t n);
bool B_Screen_IsTextBg(uint32_t n);
// Takes four layer descriptors: each layer's map becomes the screen's own map area (zeroed), its background's
// control gets priority = layer, character base, screen size and 256 colours (kind 1 or an affine layer index);
// backgrounds 0-3 and sprites are enabled.
void B_Screen_InitLayers(const IntroLayer descriptors[kIntroLayers]);
// Zeroes layer i's map.
void B_Gfx_ClearLayerMap(uint32_t layer);
// The model reads maps and palettes directly: these do nothing.
void B_Gfx_RequestLayerCopy(uint32_t layer);
void B_Palette_Flush();

// Queues a sprite for the current record; the 257th of a frame: "Intro sprite queue overflow" (dropped).
void B_Sprite_Queue(void* ignored, uint32_t x_flags, uint32_t y, const uint16_t* cells, int32_t character_offset,
    int32_t second_offset);
// Queues the portrait cell list at x (flipped when `flip`), 32 pixels above y.
void B_func_0200270c(int32_t x, int32_t y, int32_t character_offset, int32_t ignored, int32_t flip);

// The frame's reset of the sprite queue.
void port_intro_video_frame_reset();
// Composes the upper screen's frame into intro_cached.
void compose();
// Clears the records, memory and queue and wires the records to their memory (palette and character pointers,
// the register calls to the upper record).
void port_intro_video_clear();
// Returns the model to its state at program start.
void port_intro_video_reset();
