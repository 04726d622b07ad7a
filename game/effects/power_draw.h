// Drawing primitives of the CO power presentations: handheld OBJ cell lists drawn plain or scaled, an overlay layer
// blended over a frame, the handheld's master brightness, tiled background layers loaded from prepared graphics,
// and whole ROM files read for them. Frames are 256 x 192 pixels of 0xAARRGGBB, 256 per row.
//
// Colours: a BGR555 palette entry (bits 0-4 red, 5-9 green, 10-14 blue) is widened per channel as c x 255 / 31 and
// drawn opaque; palette index 0 is transparent. Tiles are 8 x 8, 4 bits per pixel (the left pixel of a pair in the
// low nibble), 32 bytes each; a sprite's tiles are laid out in one dimension.
//
// A cell list is a u16 count, then three u16 attributes per sprite: the y offset (signed 8 bits) and the shape
// (bits 14-15) in the first, the x offset (signed 9 bits), the flips (bits 12 and 13) and the size (bits 14-15) in
// the second, the first tile (bits 0-9) in the third. Affine, priority and palette bits are ignored; a sprite of
// shape 3 is skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Screen size of every frame drawn here.
inline constexpr int32_t kPowerScreenWidth = 256;
inline constexpr int32_t kPowerScreenHeight = 192;
inline constexpr uint32_t kPowerScreenPixels = 256 * 192;

// One tiled background layer of a transition.
struct TransitionBg {
    uint8_t tiles[65536];
    uint8_t map[4096];
    uint8_t palette[512];
    uint32_t tile_bytes;
    uint32_t palette_bytes;
    uint32_t width; // in tiles
    uint32_t height;
    uint32_t depth; // bits per pixel, 4 or 8
};

// The presentation's frame buffers: the overlay layer (0 = transparent), the last composed upper screen, the
// upper-screen presentation frame and the two work layers of the tag transition. The last finished map frame is the
// shared battle_map_frame (game_records.h).
// The transition background layers.
inline constexpr uint32_t kTransitionBgLayers = 7;
// One record; port_power_draw_reset clears it.
struct PowerDrawState {
    uint32_t transition_layer[kPowerScreenPixels];
    uint32_t transition_upper_snapshot[kPowerScreenPixels];
    uint32_t transition_upper[kPowerScreenPixels];
    uint32_t transition_obj_layer[kPowerScreenPixels];
    uint32_t transition_frame_layer[kPowerScreenPixels];
    TransitionBg transition_bg[kTransitionBgLayers];
};
extern PowerDrawState power_draw;

// The opaque colour of a BGR555 entry, each channel c x 255 / 31.
uint32_t power_colour(uint16_t bgr555);

// Draws every sprite of the cell list at (x + its x offset, y + its y offset), tile numbers raised by tile_base;
// pixels outside the screen or beyond the tile data are skipped.
void piece(uint32_t* destination, const uint8_t* tiles, uint32_t tile_bytes, const uint8_t* palette,
    const uint8_t* cells, uint32_t tile_base, int32_t x, int32_t y);
// The cell list scaled by scale / 256 (positions and sizes; nearest pixel, source column = offset x 256 / scale).
// Mirror 1 flips the whole list vertically around y.
void transition_piece_scaled(uint32_t* destination, const uint8_t* tiles, uint32_t tile_bytes, const uint8_t* palette,
    const uint8_t* cells, uint32_t tile_base, int32_t x, int32_t y, uint32_t mirror, int32_t scale);
// The second form: tile base 0; mirror 1 flips the whole list horizontally around x.
void transition_piece_scaled_flip(uint32_t* destination, int32_t x, const uint8_t* tiles, uint32_t tile_bytes,
    const uint8_t* palette, const uint8_t* cells, int32_t y, uint32_t mirror, int32_t scale);
// Blends every non-zero pixel of transition_layer over the destination: channel = (a x overlay + b x destination) /
// 16, at most 255, alpha 255.
void transition_overlay(uint32_t* destination, int32_t overlay_weight, int32_t base_weight);
// The handheld's master brightness (-16..16) over the whole frame: below 0 towards black, above towards white.
void transition_brightness(uint32_t* frame, int32_t level);
// Fills a layer from a prepared block: tiles and map LZ77-decoded (the map at most width x height x 2 bytes), the
// palette copied. 0, or -1 when an offset lies outside the block or a decode fails.
int transition_bg_load(TransitionBg* layer, const uint8_t* source, uint32_t length, uint32_t tiles_at, uint32_t map_at,
    uint32_t palette_at, uint32_t palette_length, uint32_t width, uint32_t height, uint32_t depth);
// Reads the ROM file "<tree root><path>" whole when it has exactly `size` bytes; none for a path of 1024 characters
// or more, a file that cannot be opened, or a short read.
std::optional<std::vector<uint8_t>> transition_read(const char* path, uint32_t size);

// Clears the buffers and layers (start of each test).
void port_power_draw_reset();
