// The service popups' art: the popup sprite sheet (4-bit pixels, stored LZ77 as "national/002"), its 16-colour
// BGR555 palette (32 raw bytes, "bmap/0bc") and the popup animation data of field_v3.bin (256 bytes, offset form:
// six animations, 0/1 held unit, 2/3 supply, 4/5 repair, the odd one mirrored). The pictures are invented: each a
// single 16 x 16 cell with a border, a fill and a mark in its upper-left corner so that the mirrored one differs.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"

#include <cstdint>

namespace kit {

struct ServicePopupArt {
    static constexpr const char* kTilesFile = "national/002";
    static constexpr const char* kPaletteFile = "bmap/0bc";
    static constexpr uint32_t kAnimationBytes = 256;
    // First tile of each picture: held unit, supply, repair (a 16 x 16 cell spans four tiles).
    static constexpr uint32_t kPictureTiles[3] = { 0, 4, 8 };
    // Where the cell sits from the drawing point: 8 left, 24 up.
    static constexpr int32_t kCellX = -8;
    static constexpr int32_t kCellY = -24;

    ServicePopupArt();

    Bytes tiles; // the three pictures
    uint16_t palette[16]; // BGR555; 0 transparent
    Bytes animation; // kAnimationBytes

    // Writes the sheet and the palette into the tree.
    void write_rom(RomTree& tree) const;
    // Writes the animation data into a field_v3.bin payload.
    void put_fields(Bytes& field_payload) const;
};

} // namespace kit
