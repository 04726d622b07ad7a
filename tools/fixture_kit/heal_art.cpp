#include "tools/fixture_kit/heal_art.h"

#include "tools/fixture_kit/art_bits.h"
#include "tools/fixture_kit/effect_anim_writer.h"

#include <cstdlib>

namespace kit {

namespace {

constexpr uint32_t kHealArtWidth = 16;
constexpr uint32_t kHealArtHeight = 32;
constexpr uint32_t kHealArtTileBytes = kHealArtWidth * kHealArtHeight / 2;

// A 16 x 32 picture, tiles row by row, whose pixel values come from `pixel(x, y)`.
template <class Pixel> Bytes heal_picture(Pixel pixel)
{
    Bytes tiles(kHealArtTileBytes, 0);
    for (uint32_t y = 0; y < kHealArtHeight; ++y)
        for (uint32_t x = 0; x < kHealArtWidth; ++x)
            put_tile_pixel(tiles, (y / 8) * (kHealArtWidth / 8) + x / 8, x % 8, y % 8, pixel(x, y));
    return tiles;
}

Bytes heal_palette(uint16_t first, uint16_t second)
{
    Bytes bytes(32, 0);
    put_u16(bytes.data() + 2, first);
    put_u16(bytes.data() + 4, second);
    return bytes;
}

} // namespace

Bytes HealArt::animation(uint16_t frames)
{
    // Shape 2 (tall), size 2: 16 x 32, its bottom edge on the point, tile 0 of the sprite's base.
    const Bytes cell = raw_cells({ { static_cast<uint16_t>(2u << 14 | (static_cast<uint32_t>(-32) & 0xFFu)),
        static_cast<uint16_t>(2u << 14 | (static_cast<uint32_t>(-8) & 0x1FFu)), 0 } });
    return sprite_animation({ cell }, { { { frames, 0 }, { 0, 1 } } });
}

void HealArt::write_rom(RomTree& tree, bool crystal, bool obelisk)
{
    if (crystal) {
        // A diamond of colour 1 with a lighter core of colour 2.
        const Bytes tiles = heal_picture([](uint32_t x, uint32_t y) -> uint8_t {
            const int d = std::abs(static_cast<int>(2 * x) - 15) / 2 + std::abs(static_cast<int>(y) - 16) / 2;
            return d <= 4 ? 2 : d <= 8 ? 1 : 0;
        });
        tree.add_lz77("bmap/06d", tiles).add_raw("bmap/06e", heal_palette(0x5C0F, 0x7E9F));
    }
    if (obelisk) {
        // A column of colour 1, its top quarter colour 2.
        const Bytes tiles = heal_picture([](uint32_t x, uint32_t y) -> uint8_t {
            if (x < 4 || x >= 12)
                return 0;
            return y < 8 ? 2 : 1;
        });
        tree.add_lz77("bmap/070", tiles).add_raw("bmap/071", heal_palette(0x4210, 0x001F));
    }
}

} // namespace kit
