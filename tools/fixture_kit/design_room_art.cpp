#include "tools/fixture_kit/design_room_art.h"

#include "tools/fixture_kit/lz77_writer.h"

#include <cstdint>

namespace kit {

namespace {

constexpr uint32_t kRoomArtTileBytes = 32;

// Sets pixel (x, y) of a picture of `tiles_wide` 8 x 8 tiles a row (4 bits a pixel) to `value`.
void room_art_pixel(Bytes& tiles, uint32_t first_tile, uint32_t tiles_wide, uint32_t x, uint32_t y, uint8_t value)
{
    const uint32_t tile = first_tile + (y / 8) * tiles_wide + x / 8;
    uint8_t& byte = tiles[tile * kRoomArtTileBytes + (y % 8) * 4 + (x % 8) / 2];
    if ((x & 1u) != 0)
        byte = static_cast<uint8_t>((byte & 0x0F) | value << 4);
    else
        byte = static_cast<uint8_t>((byte & 0xF0) | value);
}

// A w x h block of tiles from `first_tile`: a frame of colour 1 and a fill of `fill`.
void room_art_block(Bytes& tiles, uint32_t first_tile, uint32_t width, uint32_t height, uint8_t fill)
{
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            room_art_pixel(tiles, first_tile, width / 8, x, y, edge ? 1 : fill);
        }
}

void room_art_u16(Bytes& bytes, uint32_t offset, uint32_t value)
{
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// A cell bank of `size` bytes whose cells each hold one object of `shape` and `object_size` at (0, 0) on the given
// first tiles.
Bytes room_art_cells(uint32_t size, const std::vector<uint32_t>& first_tiles, uint32_t shape, uint32_t object_size)
{
    Bytes cells(size, 0);
    const auto count = static_cast<uint32_t>(first_tiles.size());
    uint32_t at = 2 * count;
    for (uint32_t n = 0; n < count; ++n) {
        room_art_u16(cells, 2 * n, at);
        room_art_u16(cells, at, 1);
        room_art_u16(cells, at + 2, shape << 14);
        room_art_u16(cells, at + 4, object_size << 14);
        room_art_u16(cells, at + 6, first_tiles[n]);
        at += 8;
    }
    return cells;
}

} // namespace

Bytes design_toolbar_pictures()
{
    Bytes tiles(8192, 0);
    for (uint32_t picture = 0; picture < 16; ++picture) {
        const auto fill = static_cast<uint8_t>(picture >= 8 ? 15 : 2 + picture % 7);
        room_art_block(tiles, 16 * picture, 32, 32, fill);
        for (uint32_t bar = 0; bar <= picture; ++bar)
            for (uint32_t y = 3; y < 9; ++y)
                room_art_pixel(tiles, 16 * picture, 4, 3 + bar % 13 * 2, y + bar / 13 * 8, 1);
    }
    return tiles;
}

Bytes design_object_palette()
{
    Bytes palette(64, 0);
    // Colour 1 dark, 2..8 seven distinct hues, 15 a light yellow; palette 1 repeats palette 0 darker.
    const uint16_t colours[16] = { 0x0000, 0x0842, 0x001F, 0x03E0, 0x7C00, 0x03FF, 0x7C1F, 0x7FE0, 0x4210, 0x2529,
        0x4A52, 0x6318, 0x1CE7, 0x3DEF, 0x5EF7, 0x3FFF };
    for (uint32_t i = 0; i < 16; ++i) {
        room_art_u16(palette, 2 * i, colours[i]);
        room_art_u16(palette, 32 + 2 * i, static_cast<uint16_t>((colours[i] >> 1) & 0x3DEF));
    }
    return palette;
}

void write_design_room_art(RomTree& tree)
{
    tree.add_lz77("mapedit/000", design_toolbar_pictures());
    tree.add_raw("mapedit/001", design_object_palette());
    Bytes buttons(640, 0);
    for (uint32_t tile = 0; tile < 20; ++tile)
        room_art_block(buttons, tile, 8, 8, static_cast<uint8_t>(2 + tile % 7));
    tree.add_lz77("mapedit/002", buttons);
    Bytes labels(736, 0);
    room_art_block(labels, 0, 32, 16, 3);
    tree.add_lz77("mapedit/004", labels);
    tree.add_raw("mapedit/005", room_art_cells(96, { 0 }, 1, 2));
    Bytes cards(2944, 0);
    room_art_block(cards, 0, 32, 32, 5);
    room_art_block(cards, 16, 32, 32, 6);
    tree.add_lz77("mapedit/009", cards);
    tree.add_raw("mapedit/00a", room_art_cells(80, { 0, 16 }, 0, 2));
    // Wallpaper: tile 1 stripes of colours 2 and 3, tile 2 the other diagonal; every fourth row of the map is empty.
    Bytes wall(27008, 0);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            room_art_pixel(wall, 1, 1, x, y, static_cast<uint8_t>((x + y) % 4 < 2 ? 2 : 3));
            room_art_pixel(wall, 2, 1, x, y, static_cast<uint8_t>((x + 8 - y) % 4 < 2 ? 4 : 0));
        }
    tree.add_lz77("mapedit/006", wall);
    Bytes map(2048, 0);
    for (uint32_t row = 0; row < 32; ++row)
        for (uint32_t column = 0; column < 32; ++column)
            room_art_u16(map, 2 * (row * 32 + column), row % 4 == 3 ? 0 : 1 + (row / 4 + column / 4) % 2);
    tree.add_lz77("mapedit/007", map);
    Bytes palette(64, 0);
    const uint16_t wallColours[5] = { 0x6F7B, 0x5EF7, 0x4E73, 0x7FFF, 0x3DEF };
    for (uint32_t i = 0; i < 5; ++i)
        room_art_u16(palette, 2 * i, wallColours[i]);
    tree.add_raw("mapedit/008", palette);
}

} // namespace kit
