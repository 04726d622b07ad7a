// The battle map's graphics for the map views: the renderer's and the flat view's tables of field_v3.bin (terrain
// palette rows, draw kinds, property cell codes, glow colours, emblems, owner colour shifts, ground models, the
// sine/cosine table and camera presets 1..4), of presentation.bin (cell tiles, mountain variants, unit picture
// blocks; the army palettes are the battle menus' art) and the ROM tree's files (land tiles, flat tiles and palettes,
// cloud image, animation banks, map-object sprites). The contents are invented and small but readable in a picture:
// each terrain kind has its own palette row, flat tiles show their cell's edge, tall cells are roofs, peaks and trees,
// units are figures with a gun on one side (so that mirroring shows), badges 0..9 are digits.
//
// Tile codes follow the battle builder (code = kind + 32 x owner). Ground models by kind: mountains, forests,
// properties and kind 21 are tall, sea, shoal and reef animated, the rest flat; road is mirrored horizontally.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/presentation_writer.h"
#include "tools/fixture_kit/rom_tree.h"

#include <cstdint>

namespace kit {

struct MapArt {
    // The mountain variants are codes 160..175.
    static constexpr uint16_t kMountainVariantCode = 160;
    // Army colour shifts of the owner palettes (art_data_0216826c_u32) by army / owner 0..5.
    static constexpr uint32_t kOwnerShifts[6] = { 0, 32, 64, 2, 34, 66 };
    // The ground model of a cell code (bits 14, 15 mirror).
    static uint16_t ground_model(uint32_t code);
    // The terrain palette row of a kind.
    static uint16_t kind_row(uint32_t kind);
    // A BGR555 colour of the kit's map palette (row, index).
    static uint16_t map_colour(uint32_t row, uint32_t index);

    // Writes the field_v3.bin tables into a payload.
    void put_fields(Bytes& field_payload) const;
    // Writes the presentation.bin tables.
    void put_presentation(PresentationWriter& presentation) const;
    // Writes the ROM files into the tree.
    void write_rom(RomTree& tree) const;
};

} // namespace kit
