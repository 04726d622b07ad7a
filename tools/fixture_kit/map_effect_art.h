// The ROM-tree art of the map effects that a battle loads when it prepares them: the dive and hide animation's two
// sets (LZ77 4-bit tiles "bmap/072" and "bmap/075", raw 32-byte palettes "bmap/074" and "bmap/077"), which the
// computer player's playback loads before its first turn, and the volcano eruption's four LZ77 textures
// ("bmap/07a", "bmap/078", "bmap/07b", "bmap/079") and raw palette "bmap/07c"; and the missiles' and black bomb's
// LZ77 textures and raw palettes, under the directory and file names of the kit's default blastfx.bin. The contents
// are invented: tiles of diagonal stripes in colours 1..15 (colour 0 is transparent) and a ramp palette per set.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"

#include <cstdint>

namespace kit {

struct MapEffectArt {
    // The ROM files, relative to the tree's root.
    static constexpr const char* kDiveTileFiles[2] = { "bmap/072", "bmap/075" };
    static constexpr const char* kDivePaletteFiles[2] = { "bmap/074", "bmap/077" };
    static constexpr const char* kVolcanoTextureFiles[4] = { "bmap/07a", "bmap/078", "bmap/07b", "bmap/079" };
    static constexpr const char* kVolcanoPaletteFile = "bmap/07c";

    MapEffectArt();

    Bytes dive_tiles[2]; // 64 tiles each (2048 bytes)
    Bytes dive_palettes[2]; // 32 bytes each (BGR555)
    Bytes volcano_textures[4]; // 32 tiles each (1024 bytes; the game takes at most 4832)
    Bytes volcano_palette; // 32 bytes (BGR555)
    Bytes missile_tiles; // 16 tiles (512 bytes)
    Bytes missile_palette; // 32 bytes (BGR555)
    Bytes bomb_tiles; // 16 tiles (512 bytes)
    Bytes bomb_palette; // 32 bytes (BGR555)

    // Writes the thirteen files into the tree.
    void write_rom(RomTree& tree) const;
};

} // namespace kit
