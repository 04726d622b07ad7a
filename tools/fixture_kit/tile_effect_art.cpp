/*
 * Adds invented art to a ROM tree: for each row of the group table, two compressed textures and
 * one raw palette. The names come from a default-built tilefx.bin writer, so the files land at the
 * paths that file itself spells out. One tile buffer serves all the textures, so groups can differ
 * only in their palettes.
 */
#include "tools/fixture_kit/tile_effect_art.h"

#include "tools/fixture_kit/effect_anim_writer.h"
#include "tools/fixture_kit/effect_writer.h"
#include "tools/fixture_kit/obj_cells.h"

#include <cstdint>
#include <iterator>
#include <string>

namespace kit {

namespace {

// The name blocks of tilefx.bin: the directory, then per group of kinds the main view's texture, the flat view's
// texture and the palette.
constexpr const char* kDirectoryBlock = "data_02169180";
struct GroupNames {
    const char* texture_3d;
    const char* texture_flat;
    const char* palette;
};
// The first two rows share one palette block, so both groups resolve to the same palette path.
constexpr GroupNames kGroups[] = {
    { "data_021691c8", "data_021691cc", "data_021691d0" },
    { "data_021691d4", "data_021691d8", "data_021691d0" },
    { "data_021691dc", "data_021691e0", "data_021691e4" },
    { "data_021691e8", "data_021691ec", "data_021691f0" },
    { "data_021691f4", "data_021691f8", "data_021691fc" },
    { "data_02169218", "data_0216921c", "data_02169220" },
    { "data_0216920c", "data_02169210", "data_02169214" },
    { "data_02169200", "data_02169204", "data_02169208" },
};
// Tiles per texture.
constexpr uint32_t kTiles = 16;

uint8_t framed_tile(uint32_t tile, uint32_t x, uint32_t y)
{
    // The outer ring of pixels gets colour 1 and the inside cycles through 2, 3 and 4: tile 5 is
    // filled with 2 + 5 % 3 = 4, the entry that holds the group's shade.
    const bool edge = x == 0 || y == 0 || x == 7 || y == 7;
    return static_cast<uint8_t>(edge ? 1 : 2 + tile % 3);
}

} // namespace

void write_tile_effect_art(RomTree& tree)
{
    EffectFileWriter tilefx("tilefx.bin");
    const std::string folder = effect_name(tilefx, kDirectoryBlock) + "/";
    const Bytes tiles = obj_tiles(kTiles, framed_tile);
    for (uint32_t group = 0; group < std::size(kGroups); ++group) {
        // 0x0421 has the lowest bit of each 5-bit channel set, so group 0 gets 4 * 0x0421 =
        // 0x1084, a grey with 4 in each channel.
        const uint16_t shade = static_cast<uint16_t>(0x0421 * (4 + 4 * group));
        tree.add_lz77(folder + effect_name(tilefx, kGroups[group].texture_3d), tiles)
            .add_lz77(folder + effect_name(tilefx, kGroups[group].texture_flat), tiles)
            .add_raw(folder + effect_name(tilefx, kGroups[group].palette),
                bgr555_palette({ 0, 0x7FFF, 0x001F, 0x03FF, shade, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    }
}

} // namespace kit
