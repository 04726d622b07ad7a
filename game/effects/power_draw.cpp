/*
 * Draws sprite lists into 256 x 192 frames in software, blends and fades those frames, and loads
 * the tiled layers and files the transitions use. The plain and the scaled drawing both unpack a
 * six-byte cell into a CellSprite, fetch a 4-bit pixel from the tile data, and turn non-zero
 * values into opaque colours through the palette. Blending takes its source from the shared
 * power_draw.transition_layer, so a caller must fill that layer before asking for an overlay.
 * Loaders check their input and report failure by their result, leaving the caller to decide what
 * to show.
 */
#include "game/effects/power_draw.h"

#include "game/effects/effects_common.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/rom_files.h"
#include "platform/fs.h"

#include <cstdio>
#include <cstring>
#include <string>

// Roughly 1.4 MB of buffers, held in static storage and therefore zero from program start.
PowerDrawState power_draw;

namespace {

using effects_common::kObjHeight;
using effects_common::kObjWidth;
using effects_common::kScaleOne;
using effects_common::kTileMask;

// Attribute fields.
constexpr uint32_t kShapeShift = 14;
constexpr uint16_t kFlipX = 1u << 12;
constexpr uint16_t kFlipY = 1u << 13;
// Longest ROM path read.
constexpr size_t kMaxPath = 1024;

// One sprite of a cell list.
struct CellSprite {
    int32_t x; // offset from the origin
    int32_t y;
    int32_t width;
    int32_t height;
    bool flip_x;
    bool flip_y;
    uint32_t tile;
};

// The sprite of cell `index`; false for shape 3.
bool cell_sprite(const uint8_t* cells, uint32_t index, uint32_t tile_base, CellSprite* out)
{
    // The count takes two bytes and each cell six, so cell 2 starts at byte 14. No length is
    // passed in, so the caller's list must really hold 2 + 6 x count bytes.
    const uint8_t* at = cells + 2 + 6 * index;
    const uint16_t attr0 = byte_cursor::load_u16le(at);
    const uint16_t attr1 = byte_cursor::load_u16le(at + 2);
    const uint16_t attr2 = byte_cursor::load_u16le(at + 4);
    const uint32_t shape = attr0 >> kShapeShift;
    // Leaving here keeps the shape at 0..2 for the size table lookups below.
    if (shape == 3)
        return false;
    const uint32_t size = attr1 >> kShapeShift;
    // The low byte is a signed offset: 0xF0 becomes -16.
    out->y = static_cast<int8_t>(attr0 & 0xFFu);
    int32_t x = attr1 & 0x1FF;
    // Sign extension of nine bits: 0x1F0 is 496, which becomes -16.
    out->x = x >= 256 ? x - 512 : x;
    out->width = kObjWidth[shape][size];
    out->height = kObjHeight[shape][size];
    out->flip_x = (attr1 & kFlipX) != 0;
    out->flip_y = (attr1 & kFlipY) != 0;
    // The base is added after masking, so the sum may pass 1023; sprite_pixel checks it against
    // the tile data.
    out->tile = (attr2 & kTileMask) + tile_base;
    return true;
}

// The 4-bit pixel (column, row) of a sprite, or 0 when it lies beyond the tile data.
uint32_t sprite_pixel(const uint8_t* tiles, uint32_t tile_bytes, const CellSprite& sprite, int32_t column, int32_t row)
{
    // Tiles run row by row across the sprite's own width. In a 16-pixel-wide sprite, column 9 of
    // row 10 lies in tile 2 x 1 + 1 = 3 after the first, at byte 2 x 4 + 0 = 8 of that tile. The
    // 64-bit arithmetic keeps a large tile number from wrapping past the bounds check.
    const uint64_t tile
        = sprite.tile + static_cast<uint64_t>((sprite.width / 8) * (row / 8)) + static_cast<uint64_t>(column / 8);
    const uint64_t at = tile * kTileBytes + static_cast<uint64_t>((row % 8) * 4 + (column % 8) / 2);
    if (at >= tile_bytes)
        return 0;
    return nibble_pixel(tiles[at], static_cast<uint32_t>(column));
}

// Index 0 is transparent, and clipping each pixel before the offset is computed lets callers place
// sprites partly or wholly off screen.
void put(uint32_t* destination, const uint8_t* tile_palette, int32_t x, int32_t y, uint32_t index)
{
    if (index == 0 || x < 0 || y < 0 || x >= kPowerScreenWidth || y >= kPowerScreenHeight)
        return;
    destination[y * kPowerScreenWidth + x] = power_colour(byte_cursor::load_u16le(tile_palette + 2 * index));
}

// The colours of a palette's indices 1..15 as screen pixels, each converted when first asked for (a piece's
// pixels name the same few colours again and again).
class PieceColours {
public:
    explicit PieceColours(const uint8_t* tile_palette)
        : palette_(tile_palette)
    {
    }
    uint32_t operator()(uint32_t index)
    {
        // Entries of colours_ start uninitialised, so the bit in known_ must be tested before one
        // is read. The index must stay below 16.
        if ((known_ >> index & 1) == 0) {
            colours_[index] = power_colour(byte_cursor::load_u16le(palette_ + 2 * index));
            known_ |= 1u << index;
        }
        return colours_[index];
    }

private:
    const uint8_t* palette_;
    uint32_t known_ = 0; // bit i: colours_[i] is converted
    uint32_t colours_[16];
};

// A null list counts as empty, which is why the drawing loops need no null check of their own for
// it.
uint32_t cell_count(const uint8_t* cells)
{
    return cells != nullptr ? byte_cursor::load_u16le(cells) : 0;
}

// Both scaled forms: `vertical` mirrors around y, else around x.
void scaled(uint32_t* destination, const uint8_t* tiles, uint32_t tile_bytes, const uint8_t* tile_palette,
    const uint8_t* cells, uint32_t tile_base, int32_t x, int32_t y, bool mirror, bool vertical, int32_t scale)
{
    // A scale of zero would divide by zero in the source lookup below.
    if (destination == nullptr || tiles == nullptr || tile_palette == nullptr || scale <= 0)
        return;
    for (uint32_t index = 0; index < cell_count(cells); ++index) {
        CellSprite sprite;
        if (!cell_sprite(cells, index, tile_base, &sprite))
            continue;
        // Sizes round down: at scale 128 a 16-pixel sprite becomes 8 wide, and one that shrinks
        // below a pixel draws nothing.
        const int32_t width = sprite.width * scale / kScaleOne;
        const int32_t height = sprite.height * scale / kScaleOne;
        int32_t left = x + sprite.x * scale / kScaleOne;
        int32_t top = y + sprite.y * scale / kScaleOne;
        bool flipX = sprite.flip_x;
        bool flipY = sprite.flip_y;
        if (mirror && vertical) {
            // Reflects the box around y, and toggling the flip reflects its pixels too. At full
            // scale with y = 100, a 16-high sprite at offset -16 covers rows 84..99 unmirrored and
            // 100..115 mirrored.
            top = y - (sprite.y * scale / kScaleOne) - height;
            flipY = !flipY;
        } else if (mirror) {
            left = x - (sprite.x * scale / kScaleOne) - width;
            flipX = !flipX;
        }
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column) {
                // Walking the target pixels and looking back into the source leaves no holes when
                // enlarging: at scale 512, target columns 0 and 1 both read source column 0. Flips
                // are applied afterwards, in source coordinates.
                int32_t sourceColumn = column * kScaleOne / scale;
                int32_t sourceRow = row * kScaleOne / scale;
                if (sourceColumn >= sprite.width || sourceRow >= sprite.height)
                    continue;
                if (flipX)
                    sourceColumn = sprite.width - 1 - sourceColumn;
                if (flipY)
                    sourceRow = sprite.height - 1 - sourceRow;
                put(destination, tile_palette, left + column, top + row,
                    sprite_pixel(tiles, tile_bytes, sprite, sourceColumn, sourceRow));
            }
    }
}

// Needed because blend weights may add up to more than 16, which can push a channel past 255.
uint32_t clamp_channel(int32_t value)
{
    return static_cast<uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

} // namespace

uint32_t power_colour(uint16_t bgr555)
{
    return bgr555_scaled(bgr555);
}

void piece(uint32_t* destination, const uint8_t* tiles, uint32_t tile_bytes, const uint8_t* tile_palette,
    const uint8_t* cells, uint32_t tile_base, int32_t x, int32_t y)
{
    if (destination == nullptr || tiles == nullptr || tile_palette == nullptr)
        return;
    // One cache serves the whole list because every sprite uses the same palette; it lasts for
    // this call only, so a palette changed between calls is picked up.
    PieceColours colours(tile_palette);
    for (uint32_t index = 0; index < cell_count(cells); ++index) {
        CellSprite sprite;
        if (!cell_sprite(cells, index, tile_base, &sprite))
            continue;
        for (int32_t row = 0; row < sprite.height; ++row)
            for (int32_t column = 0; column < sprite.width; ++column) {
                // Flipping changes only which source pixel is read: in a 16-wide sprite, target
                // column 0 reads column 15. The sprite's box stays where it is.
                const int32_t sourceColumn = sprite.flip_x ? sprite.width - 1 - column : column;
                const int32_t sourceRow = sprite.flip_y ? sprite.height - 1 - row : row;
                const int32_t px = x + sprite.x + column;
                const int32_t py = y + sprite.y + row;
                const uint32_t value = sprite_pixel(tiles, tile_bytes, sprite, sourceColumn, sourceRow);
                // As put, with the colour converted once.
                if (value != 0 && px >= 0 && py >= 0 && px < kPowerScreenWidth && py < kPowerScreenHeight)
                    destination[py * kPowerScreenWidth + px] = colours(value);
            }
    }
}

void transition_piece_scaled(uint32_t* destination, const uint8_t* tiles, uint32_t tile_bytes,
    const uint8_t* tile_palette, const uint8_t* cells, uint32_t tile_base, int32_t x, int32_t y, uint32_t mirror,
    int32_t scale)
{
    // Only the value 1 mirrors; any other value draws the list upright.
    scaled(destination, tiles, tile_bytes, tile_palette, cells, tile_base, x, y, mirror == 1, true, scale);
}

void transition_piece_scaled_flip(uint32_t* destination, int32_t x, const uint8_t* tiles, uint32_t tile_bytes,
    const uint8_t* tile_palette, const uint8_t* cells, int32_t y, uint32_t mirror, int32_t scale)
{
    scaled(destination, tiles, tile_bytes, tile_palette, cells, 0, x, y, mirror == 1, false, scale);
}

void transition_overlay(uint32_t* destination, int32_t overlay_weight, int32_t base_weight)
{
    if (destination == nullptr)
        return;
    for (uint32_t index = 0; index < kPowerScreenPixels; ++index) {
        const uint32_t overlay = power_draw.transition_layer[index];
        // The whole word is tested, so opaque black (0xFF000000) still blends and only a fully
        // zero pixel is skipped.
        if (overlay == 0)
            continue;
        const uint32_t base = destination[index];
        uint32_t out = 0xFF000000u;
        // Weights count in sixteenths: with 8 and 8, overlay 200 over base 100 gives 2400 / 16 =
        // 150.
        for (uint32_t shift : { 16u, 8u, 0u })
            out |= clamp_channel((overlay_weight * static_cast<int32_t>((overlay >> shift) & 0xFFu)
                                     + base_weight * static_cast<int32_t>((base >> shift) & 0xFFu))
                       / 16)
                << shift;
        destination[index] = out;
    }
}

void transition_brightness(uint32_t* frame, int32_t level)
{
    if (frame == nullptr)
        return;
    for (uint32_t index = 0; index < kPowerScreenPixels; ++index) {
        uint32_t out = 0xFF000000u;
        for (uint32_t shift : { 16u, 8u, 0u }) {
            const int32_t channel = static_cast<int32_t>((frame[index] >> shift) & 0xFFu);
            // Channel 200 becomes 100 at level -8 and 227 at level 8. Level -16 gives black, 16
            // gives white, and 0 keeps the colour while still forcing alpha to 255.
            const int32_t value = level < 0 ? channel * (16 + level) / 16 : (255 * level + (16 - level) * channel) / 16;
            out |= clamp_channel(value) << shift;
        }
        frame[index] = out;
    }
}

int transition_bg_load(TransitionBg* layer, const uint8_t* source, uint32_t length, uint32_t tiles_at, uint32_t map_at,
    uint32_t palette_at, uint32_t palette_length, uint32_t width, uint32_t height, uint32_t depth)
{
    if (layer == nullptr || source == nullptr)
        return -1;
    // Both streams must start inside the block, so the lengths left for decoding are at least 1.
    // The palette's end is summed in 64 bits because a 32-bit sum could wrap and pass.
    if ((tiles_at > map_at ? tiles_at : map_at) >= length
        || static_cast<uint64_t>(length) < static_cast<uint64_t>(palette_at) + palette_length)
        return -1;
    // Fixed: a palette longer than the layer's palette area is refused instead of overrunning it.
    if (palette_length > sizeof(layer->palette))
        return -1;
    // Arguments refused above leave the layer untouched; from here on its old contents are gone,
    // so after a failed decode the caller must not count on them.
    std::memset(layer, 0, sizeof(*layer));
    uint64_t written = 0;
    uint64_t consumed = 0;
    if (port_lz77(source + tiles_at, length - tiles_at, layer->tiles, sizeof(layer->tiles), &written, &consumed) != 0)
        return -1;
    layer->tile_bytes = static_cast<uint32_t>(written);
    if (port_lz77(source + map_at, length - map_at, layer->map, sizeof(layer->map), &written, &consumed) != 0)
        return -1;
    // Map entries are two bytes each, so a 32 x 32 layer allows 2048 bytes. A shorter map is
    // accepted.
    if (written > static_cast<uint64_t>(width) * height * 2)
        return -1;
    std::memcpy(layer->palette, source + palette_at, palette_length);
    layer->palette_bytes = palette_length;
    layer->width = width;
    layer->height = height;
    layer->depth = depth;
    return 0;
}

std::optional<std::vector<uint8_t>> transition_read(const char* path, uint32_t size)
{
    if (path == nullptr)
        return std::nullopt;
    // The path is appended directly to the root, with no separator added.
    const std::string full = port_files_root() + path;
    if (full.size() >= kMaxPath)
        return std::nullopt;
    std::FILE* file = platform::open_file(full, "rb");
    if (file == nullptr)
        return std::nullopt;
    std::vector<uint8_t> bytes(size);
    // With size 0 the read is skipped and an existing file yields an empty vector, which differs
    // from the empty optional that signals failure.
    const size_t read = size != 0 ? std::fread(bytes.data(), 1, size, file) : 0;
    // Closing before the length check releases the file on both outcomes.
    std::fclose(file);
    if (read != size)
        return std::nullopt;
    return bytes;
}

void port_power_draw_reset()
{
    // The loop variable is a pointer, so the byte count is spelled out instead of taken with
    // sizeof.
    for (uint32_t* buffer : { power_draw.transition_layer, power_draw.transition_upper_snapshot,
             power_draw.transition_upper, power_draw.transition_obj_layer, power_draw.transition_frame_layer })
        std::memset(buffer, 0, sizeof(uint32_t) * kPowerScreenPixels);
    std::memset(power_draw.transition_bg, 0, sizeof(power_draw.transition_bg));
}
KEST_MODULE_RESET(Subsystem, port_power_draw_reset)
