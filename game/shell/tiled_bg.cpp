#include "game/shell/tiled_bg.h"

#include "game/shell/lz77.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes of one 8 x 8 tile per bits per pixel.
constexpr uint64_t kTile4Bytes = 32;
constexpr uint64_t kTile8Bytes = 64;
// Entries per side of one screen block, and bytes of one block.
constexpr uint32_t kBlockSide = 32;
constexpr uint32_t kBlockEntries = kBlockSide * kBlockSide;
// Fields of a screen entry.
constexpr uint32_t kEntryTileMask = 0x3FF;
constexpr uint32_t kEntryHflip = 1u << 10;
constexpr uint32_t kEntryVflip = 1u << 11;
constexpr uint32_t kEntryBankShift = 12;
// Colours of one palette bank of 4-bit tiles.
constexpr uint32_t kBankColours = 16;
// Colour indices a tile can name.
constexpr uint32_t kMaxColours = 256;
// Opaque alpha of every drawn pixel.
constexpr uint32_t kOpaque = 0xFF000000u;
// Sprite ranges.
constexpr int32_t kSpriteMinX = -512;
constexpr int32_t kSpriteMaxX = 511;
constexpr int32_t kSpriteMinY = -256;
constexpr int32_t kSpriteMaxY = 255;
constexpr uint32_t kSpriteMinSide = 8;
constexpr uint32_t kSpriteMaxSide = 64;
constexpr uint32_t kSpriteMaxStride = 32;
constexpr uint32_t kMaxBank = 15;
constexpr uint32_t kMaxPriority = 3;

uint32_t read_u16le(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8;
}

// BGR555 to 0xAARRGGBB, each channel c widened to (c << 3) | (c >> 2).
uint32_t widen_bgr555(uint32_t colour)
{
    const uint32_t red = colour & 31;
    const uint32_t green = (colour >> 5) & 31;
    const uint32_t blue = (colour >> 10) & 31;
    return kOpaque | ((red << 3) | (red >> 2)) << 16 | ((green << 3) | (green >> 2)) << 8 | ((blue << 3) | (blue >> 2));
}

// A palette converted once per call: the colours of the indices whose entry lies inside the palette.
struct PaletteTable {
    uint32_t colour[kMaxColours];
    uint32_t count; // indices 0..count-1 are inside the palette
};

void convert_palette(const uint8_t* palette, uint64_t palette_size, PaletteTable& table)
{
    table.count = static_cast<uint32_t>(std::min<uint64_t>(palette_size / 2, kMaxColours));
    for (uint32_t index = 0; index < table.count; ++index) {
        table.colour[index] = widen_bgr555(read_u16le(palette + 2 * index));
    }
}

// The colour index of tile-row pixel `column` (0..7) of a row of 4 or 8 bytes.
template <uint32_t Bpp>
uint32_t row_index(const uint8_t* row, uint32_t column)
{
    if constexpr (Bpp == 8) {
        return row[column];
    } else {
        return (row[column >> 1] >> ((column & 1) * 4)) & 15;
    }
}

// Validated parameters of one background render.
struct LayerView {
    const uint8_t* tiles;
    uint64_t tiles_size;
    const uint8_t* map;
    uint32_t width_tiles;
    uint32_t height_tiles;
    int32_t scroll_x;
    int32_t scroll_y;
};

bool layer_shape_valid(const void* tiles, const void* map, uint64_t map_size, const void* palette, uint32_t bpp,
                       uint32_t width_tiles, uint32_t height_tiles)
{
    if (tiles == nullptr || map == nullptr || palette == nullptr) {
        return false;
    }
    if (bpp != 4 && bpp != 8) {
        return false;
    }
    if ((width_tiles != 32 && width_tiles != 64) || (height_tiles != 32 && height_tiles != 64)) {
        return false;
    }
    return map_size >= static_cast<uint64_t>(width_tiles) * height_tiles * 2;
}

// Renders the window of a validated layer, transparent pixels as 0. -1 at the first pixel whose tile or colour
// lies outside its data; the pixels before it stay written.
template <uint32_t Bpp>
int render_layer(const LayerView& layer, const PaletteTable& palette, uint32_t* pixels)
{
    constexpr uint64_t tileBytes = Bpp == 8 ? kTile8Bytes : kTile4Bytes;
    // A tile row is 4 bytes at 4 bits per pixel and 8 bytes at 8.
    constexpr uint32_t rowBytes = Bpp;
    const uint32_t xMask = layer.width_tiles * 8 - 1;
    const uint32_t yMask = layer.height_tiles * 8 - 1;
    const uint32_t blocksPerRow = layer.width_tiles / kBlockSide;
    const uint32_t scrollX = static_cast<uint32_t>(layer.scroll_x);
    const uint32_t scrollY = static_cast<uint32_t>(layer.scroll_y);
    // The palette can be too short for some colours; only then is each colour checked.
    const bool fullPalette8 = palette.count >= kMaxColours;

    for (uint32_t y = 0; y < kTiledBgHeight; ++y) {
        const uint32_t mapY = (scrollY + y) & yMask;
        const uint32_t rowEntry = (mapY >> 8) * blocksPerRow * kBlockEntries + ((mapY >> 3) % kBlockSide) * kBlockSide;
        const uint32_t tileRow = mapY & 7;
        uint32_t* out = pixels + y * kTiledBgWidth;
        uint32_t x = 0;
        while (x < kTiledBgWidth) {
            const uint32_t mapX = (scrollX + x) & xMask;
            const uint32_t firstColumn = mapX & 7;
            const uint32_t run = std::min(8 - firstColumn, kTiledBgWidth - x);
            const uint32_t entryIndex = rowEntry + (mapX >> 8) * kBlockEntries + ((mapX >> 3) % kBlockSide);
            const uint32_t entry = read_u16le(layer.map + 2 * static_cast<uint64_t>(entryIndex));
            const uint64_t tile = entry & kEntryTileMask;
            if ((tile + 1) * tileBytes > layer.tiles_size) {
                return -1;
            }
            const uint32_t sourceRow = (entry & kEntryVflip) ? 7 - tileRow : tileRow;
            const uint8_t* row = layer.tiles + tile * tileBytes + sourceRow * rowBytes;
            const bool hflip = (entry & kEntryHflip) != 0;
            // Colours of this tile: the entry's bank for 4-bit tiles, the whole palette for 8-bit ones.
            const uint32_t base = Bpp == 4 ? (entry >> kEntryBankShift) * kBankColours : 0;
            const bool checked = Bpp == 4 ? palette.count < base + kBankColours : !fullPalette8;
            for (uint32_t i = 0; i < run; ++i) {
                const uint32_t column = firstColumn + i;
                const uint32_t index = row_index<Bpp>(row, hflip ? 7 - column : column);
                if (index == 0) {
                    out[x + i] = 0;
                    continue;
                }
                const uint32_t colourIndex = base + index;
                if (checked && colourIndex >= palette.count) {
                    return -1;
                }
                out[x + i] = palette.colour[colourIndex];
            }
            x += run;
        }
    }
    return 0;
}

int render_checked_layer(const void* tiles, uint64_t tiles_size, const void* map, const void* palette,
                         uint64_t palette_size, uint32_t bpp, uint32_t width_tiles, uint32_t height_tiles,
                         int32_t scroll_x, int32_t scroll_y, uint32_t* pixels)
{
    PaletteTable table;
    convert_palette(static_cast<const uint8_t*>(palette), palette_size, table);
    const LayerView layer = {static_cast<const uint8_t*>(tiles), tiles_size, static_cast<const uint8_t*>(map),
                             width_tiles, height_tiles, scroll_x, scroll_y};
    return bpp == 8 ? render_layer<8>(layer, table, pixels) : render_layer<4>(layer, table, pixels);
}

bool sprite_valid(const PortComposeSprite& sprite)
{
    if (sprite.tiles == nullptr || sprite.palette == nullptr) {
        return false;
    }
    if (sprite.x < kSpriteMinX || sprite.x > kSpriteMaxX || sprite.y < kSpriteMinY || sprite.y > kSpriteMaxY) {
        return false;
    }
    for (const uint32_t side : {sprite.width, sprite.height}) {
        if (side < kSpriteMinSide || side > kSpriteMaxSide || side % 8 != 0) {
            return false;
        }
    }
    if (sprite.stride < sprite.width / 8 || sprite.stride > kSpriteMaxStride) {
        return false;
    }
    if (sprite.bpp != 4 && sprite.bpp != 8) {
        return false;
    }
    return sprite.bank <= kMaxBank && sprite.priority <= kMaxPriority;
}

// Draws a validated sprite into the pixels of the sprite planes that are still empty. -1 at the first such pixel
// whose tile or colour lies outside the sprite's data.
template <uint32_t Bpp>
int draw_sprite(const PortComposeSprite& sprite, PortComposeScratch& scratch)
{
    constexpr uint64_t tileBytes = Bpp == 8 ? kTile8Bytes : kTile4Bytes;
    constexpr uint32_t rowBytes = Bpp;
    const auto* tiles = static_cast<const uint8_t*>(sprite.tiles);
    const auto* palette = static_cast<const uint8_t*>(sprite.palette);
    const uint32_t base = Bpp == 4 ? sprite.bank * kBankColours : 0;
    const uint8_t priority = static_cast<uint8_t>(sprite.priority);
    const int32_t width = static_cast<int32_t>(sprite.width);
    const int32_t height = static_cast<int32_t>(sprite.height);
    // Visible part of the sprite, in sprite coordinates.
    const int32_t firstColumn = std::max(0, -sprite.x);
    const int32_t endColumn = std::min(width, static_cast<int32_t>(kTiledBgWidth) - sprite.x);
    const int32_t firstRow = std::max(0, -sprite.y);
    const int32_t endRow = std::min(height, static_cast<int32_t>(kTiledBgHeight) - sprite.y);

    for (int32_t row = firstRow; row < endRow; ++row) {
        const uint32_t sourceRow = static_cast<uint32_t>(sprite.vflip ? height - 1 - row : row);
        const uint32_t screenOffset = static_cast<uint32_t>(sprite.y + row) * kTiledBgWidth;
        uint32_t* colours = scratch.sprite_colour + screenOffset;
        uint8_t* priorities = scratch.sprite_priority + screenOffset;
        const uint64_t tileRowBase = static_cast<uint64_t>(sprite.stride) * (sourceRow / 8);
        const uint32_t rowInTile = (sourceRow & 7) * rowBytes;
        for (int32_t column = firstColumn; column < endColumn; ++column) {
            const uint32_t screenX = static_cast<uint32_t>(sprite.x + column);
            if (colours[screenX] != 0) {
                continue;
            }
            const uint32_t sourceColumn = static_cast<uint32_t>(sprite.hflip ? width - 1 - column : column);
            const uint64_t tile = tileRowBase + sourceColumn / 8;
            if ((tile + 1) * tileBytes > sprite.tiles_size) {
                return -1;
            }
            const uint32_t index = row_index<Bpp>(tiles + tile * tileBytes + rowInTile, sourceColumn & 7);
            if (index == 0) {
                continue;
            }
            const uint64_t colourIndex = base + index;
            if ((colourIndex + 1) * 2 > sprite.palette_size) {
                return -1;
            }
            colours[screenX] = widen_bgr555(read_u16le(palette + 2 * colourIndex));
            priorities[screenX] = priority;
        }
    }
    return 0;
}

// Copies the opaque (non-zero) pixels of `source` over `pixels`.
void overlay_opaque(const uint32_t* source, uint32_t* pixels)
{
    for (uint32_t i = 0; i < kTiledBgPixels; ++i) {
        pixels[i] = source[i] != 0 ? source[i] : pixels[i];
    }
}

// Copies the sprite pixels of one priority over `pixels`.
void overlay_sprites(const PortComposeScratch& scratch, uint8_t priority, uint32_t* pixels)
{
    for (uint32_t i = 0; i < kTiledBgPixels; ++i) {
        const uint32_t colour = scratch.sprite_colour[i];
        if (colour != 0 && scratch.sprite_priority[i] == priority) {
            pixels[i] = colour;
        }
    }
}

uint64_t round_up4(uint64_t value)
{
    return value + ((4 - value % 4) % 4);
}

} // namespace

int port_text_bg(const void* tiles, uint64_t tiles_size, const void* map, uint64_t map_size, const void* palette,
                 uint64_t palette_size, uint32_t bpp, uint32_t width_tiles, uint32_t height_tiles, int32_t scroll_x,
                 int32_t scroll_y, uint32_t* pixels)
{
    if (pixels == nullptr || !layer_shape_valid(tiles, map, map_size, palette, bpp, width_tiles, height_tiles)) {
        return -1;
    }
    return render_checked_layer(tiles, tiles_size, map, palette, palette_size, bpp, width_tiles, height_tiles,
                                scroll_x, scroll_y, pixels);
}

int port_compose(const PortComposeLayer layers[kComposeLayers], const PortComposeSprite* sprites,
                 uint64_t sprite_count, uint32_t backdrop, uint32_t* pixels, PortComposeScratch* scratch)
{
    if (layers == nullptr || pixels == nullptr || scratch == nullptr) {
        return -1;
    }
    if (sprite_count > kComposeMaxSprites || (sprites == nullptr && sprite_count > 0)) {
        return -1;
    }
    std::memset(scratch->sprite_colour, 0, sizeof(scratch->sprite_colour));
    std::memset(scratch->sprite_priority, 0, sizeof(scratch->sprite_priority));
    // Priorities that have at least one sprite pixel.
    uint32_t spritePriorities = 0;
    for (uint64_t i = 0; i < sprite_count; ++i) {
        const PortComposeSprite& sprite = sprites[i];
        if (!sprite_valid(sprite)) {
            return -1;
        }
        const int drawn = sprite.bpp == 8 ? draw_sprite<8>(sprite, *scratch) : draw_sprite<4>(sprite, *scratch);
        if (drawn != 0) {
            return -1;
        }
        spritePriorities |= 1u << sprite.priority;
    }

    std::fill(pixels, pixels + kTiledBgPixels, kOpaque | (backdrop & 0xFFFFFFu));
    for (uint32_t layer = 0; layer < kComposeLayers; ++layer) {
        if (layers[layer].enabled != 0 && layers[layer].priority > kMaxPriority) {
            return -1;
        }
    }

    for (uint32_t priority = kMaxPriority + 1; priority-- > 0;) {
        for (uint32_t index = kComposeLayers; index-- > 0;) {
            const PortComposeLayer& layer = layers[index];
            if (layer.enabled == 0 || layer.priority != priority) {
                continue;
            }
            if (port_text_bg(layer.tiles, layer.tiles_size, layer.map, layer.map_size, layer.palette,
                             layer.palette_size, layer.bpp, layer.width, layer.height, layer.scroll_x,
                             layer.scroll_y, scratch->background)
                != 0) {
                return -1;
            }
            overlay_opaque(scratch->background, pixels);
        }
        if (spritePriorities & (1u << priority)) {
            overlay_sprites(*scratch, static_cast<uint8_t>(priority), pixels);
        }
    }
    return 0;
}

int port_wallpaper_offsets(const uint8_t* resource, uint64_t resource_size, uint8_t* scratch, uint64_t scratch_size,
                           uint64_t* map_offset, uint64_t* palette_offset)
{
    // The decoded map and the palette of a wallpaper.
    constexpr uint64_t kMapBytes = 4096;
    constexpr uint64_t kPaletteBytes = 512;
    // The decoded tiles come in whole 8-bit tiles.
    constexpr uint64_t kTilesUnit = 64;
    if (map_offset == nullptr || palette_offset == nullptr) {
        return -1;
    }
    *map_offset = 0;
    *palette_offset = 0;

    uint64_t written = 0;
    uint64_t consumed = 0;
    if (port_lz77(resource, resource_size, scratch, scratch_size, &written, &consumed) != 0) {
        return -1;
    }
    if (written == 0 || written % kTilesUnit != 0) {
        return -1;
    }
    const uint64_t mapStart = round_up4(consumed);
    if (mapStart >= resource_size) {
        return -1;
    }
    if (port_lz77(resource + mapStart, resource_size - mapStart, scratch, scratch_size, &written, &consumed) != 0) {
        return -1;
    }
    if (written != kMapBytes) {
        return -1;
    }
    const uint64_t mapLength = round_up4(consumed);
    const uint64_t left = resource_size - mapStart;
    if (mapLength > left || left - mapLength < kPaletteBytes) {
        return -1;
    }
    *map_offset = mapStart;
    *palette_offset = mapStart + mapLength;
    return 0;
}
