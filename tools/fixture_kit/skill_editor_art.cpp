#include "tools/fixture_kit/skill_editor_art.h"

#include "tools/fixture_kit/art_bits.h"
#include "tools/fixture_kit/presentation_writer.h"
#include "tools/fixture_kit/rom_tree.h"

#include <algorithm>

namespace kit {

namespace {

constexpr uint32_t kSkillArtIcons = 97;
constexpr uint32_t kSkillArtIconBytes = 128;
constexpr uint32_t kSkillArtFrameTiles = 50;
constexpr uint32_t kSkillArtMapEntries = 1024;

void skill_art_palette(Bytes& palette, const uint16_t (&colours)[16])
{
    for (uint32_t i = 0; i < 16; ++i)
        put_u16(palette.data() + 2 * i, colours[i]);
}

// Sets pixel (x, y) of a 16 x 16 icon (2 x 2 tiles) at `icon`.
void skill_art_icon_pixel(Bytes& icons, uint32_t icon, uint32_t x, uint32_t y, uint8_t value)
{
    put_tile_pixel(icons, icon * 4 + (y / 8) * 2 + x / 8, x % 8, y % 8, value);
}

} // namespace

void put_skill_editor_art(PresentationWriter& presentation)
{
    // The frame layer: tile 0 empty, tile 1 a solid dark panel, tile 2 a light border row, tile 3 a light border
    // column.
    Bytes& tiles = presentation.record("force_rank_tiles");
    std::fill(tiles.begin(), tiles.end(), uint8_t { 0 });
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            put_tile_pixel(tiles, 1, x, y, 1);
            put_tile_pixel(tiles, 2, x, y, y < 2 ? 2 : 1);
            put_tile_pixel(tiles, 3, x, y, x < 2 ? 2 : 1);
        }
    static_assert(kSkillArtFrameTiles * 32 == 1600);
    Bytes& map = presentation.record("force_rank_map");
    std::fill(map.begin(), map.end(), uint8_t { 0 });
    auto entry
        = [&](uint32_t column, uint32_t row, uint16_t value) { put_u16(map.data() + 2 * (row * 32 + column), value); };
    // Panels: the header band (rows 0..3), the grid (rows 5..19) and the info row (rows 20..23), each a dark block
    // whose top row is a border.
    for (uint32_t row = 0; row < 24; ++row)
        for (uint32_t column = 0; column < 32; ++column) {
            if (row == 4)
                continue;
            const bool top = row == 0 || row == 5 || row == 20;
            entry(column, row, static_cast<uint16_t>(top ? 2 : column == 0 ? 3 : 1));
        }
    static_assert(kSkillArtMapEntries * 2 == 2048);
    Bytes& palette = presentation.record("force_rank_palette");
    skill_art_palette(
        palette, { 0, pack_bgr555(3, 4, 9), pack_bgr555(24, 26, 31), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });

    // Icons: colour 12 the frame, 1..8 the fill, 15 the mark.
    Bytes& icons = presentation.record("force_rank_skill_icons");
    std::fill(icons.begin(), icons.end(), uint8_t { 0 });
    for (uint32_t icon = 0; icon < kSkillArtIcons; ++icon)
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                const bool edge = x == 0 || y == 0 || x == 15 || y == 15;
                if (edge) {
                    skill_art_icon_pixel(icons, icon, x, y, 12);
                    continue;
                }
                if (icon == 0 || x < 2 || y < 2 || x > 13 || y > 13)
                    continue;
                // A mark: a vertical bar whose place follows the icon number, over a fill of colour 1 + n mod 8.
                const bool mark = x == 3 + icon % 10 && y >= 4 && y <= 11;
                skill_art_icon_pixel(icons, icon, x, y, static_cast<uint8_t>(mark ? 15 : 1 + icon % 8));
            }
    static_assert(kSkillArtIcons * kSkillArtIconBytes == 12416);
    Bytes& icon_palette = presentation.record("force_rank_skill_palette");
    skill_art_palette(icon_palette,
        { 0, pack_bgr555(31, 8, 8), pack_bgr555(8, 24, 8), pack_bgr555(8, 8, 31), pack_bgr555(31, 24, 4),
            pack_bgr555(24, 8, 28), pack_bgr555(4, 24, 28), pack_bgr555(31, 16, 4), pack_bgr555(16, 16, 16), 0, 0, 0,
            pack_bgr555(20, 20, 20), 0, 0, pack_bgr555(31, 31, 31) });
}

void write_skill_editor_rom(RomTree& tree)
{
    Bytes file(400, 0);
    for (uint32_t i = 0; i < 16; ++i)
        put_u16(file.data() + 344 + 2 * i, pack_bgr555(2 * i, 2 * i, 31));
    tree.add_raw("pelmar/res_skilledit", file);
}

} // namespace kit
