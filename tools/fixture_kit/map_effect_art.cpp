/*
 * Builds invented effect art in memory and puts it in a ROM tree. The constructor derives all
 * tiles and palettes from fixed seeds, so every run gives the same bytes. write_rom then stores
 * tiles LZ77-packed and palettes raw, taking the missile and bomb paths from an EffectFileWriter.
 */
#include "tools/fixture_kit/map_effect_art.h"

#include "tools/fixture_kit/effect_anim_writer.h"
#include "tools/fixture_kit/effect_writer.h"

#include <string>

namespace kit {

namespace {

// 4-bit tiles of diagonal stripes: pixel (x, y) of tile t has colour 1 + (x + y + t + seed) % 15.
Bytes striped_tiles(uint32_t tiles, uint32_t seed)
{
    Bytes out;
    // 64 pixels at two per byte make 32 bytes a tile.
    out.reserve(static_cast<size_t>(tiles) * 32);
    for (uint32_t t = 0; t < tiles; ++t)
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; x += 2) {
                // The left pixel goes in the low nibble. With t, y and seed 0, x = 0 gives 1 and
                // 2, byte 0x21; at t = 14 the pair wraps to 15 and 1, byte 0x1f.
                const uint32_t low = 1 + (x + y + t + seed) % 15;
                const uint32_t high = 1 + (x + 1 + y + t + seed) % 15;
                out.push_back(static_cast<uint8_t>(low | (high << 4)));
            }
    return out;
}

// Sixteen BGR555 colours: 0 black, then a ramp of red, green and blue steps shifted by `seed`.
Bytes ramp_palette(uint32_t seed)
{
    ByteWriter w;
    w.u16(0);
    for (uint32_t n = 1; n < 16; ++n) {
        // The masks keep each channel in five bits, so none spills into its neighbour: seed 7, n =
        // 1 gives r 9, g 36 & 31 = 4, b 12, stored as 0x3089.
        const uint32_t r = (2 * n + seed) & 31u;
        const uint32_t g = (31 - 2 * n + seed) & 31u;
        const uint32_t b = (n * 5 + seed) & 31u;
        w.u16(static_cast<uint16_t>(r | (g << 5) | (b << 10)));
    }
    return w.take();
}

} // namespace

MapEffectArt::MapEffectArt()
{
    for (uint32_t set = 0; set < 2; ++set) {
        // Seeds 0 and 3 keep the two sets distinguishable.
        dive_tiles[set] = striped_tiles(64, set * 3);
        dive_palettes[set] = ramp_palette(set * 7);
    }
    for (uint32_t n = 0; n < 4; ++n)
        volcano_textures[n] = striped_tiles(32, 5 + n);
    volcano_palette = ramp_palette(11);
    missile_tiles = striped_tiles(16, 9);
    missile_palette = ramp_palette(13);
    bomb_tiles = striped_tiles(16, 10);
    bomb_palette = ramp_palette(17);
}

void MapEffectArt::write_rom(RomTree& tree) const
{
    for (uint32_t set = 0; set < 2; ++set)
        tree.add_lz77(kDiveTileFiles[set], dive_tiles[set]).add_raw(kDivePaletteFiles[set], dive_palettes[set]);
    for (uint32_t n = 0; n < 4; ++n)
        tree.add_lz77(kVolcanoTextureFiles[n], volcano_textures[n]);
    tree.add_raw(kVolcanoPaletteFile, volcano_palette);
    EffectFileWriter blastfx("blastfx.bin");
    // The looked-up name serves as directory, so the slash is added here.
    const std::string folder = effect_name(blastfx, "data_02169180") + "/";
    tree.add_lz77(folder + effect_name(blastfx, "data_021691c0"), missile_tiles)
        .add_raw(folder + effect_name(blastfx, "data_021691c4"), missile_palette)
        .add_lz77(folder + effect_name(blastfx, "data_021691a4"), bomb_tiles)
        .add_raw(folder + effect_name(blastfx, "data_021691a0"), bomb_palette);
}

} // namespace kit
