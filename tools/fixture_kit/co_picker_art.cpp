#include "tools/fixture_kit/co_picker_art.h"

#include "tools/fixture_kit/art_bits.h"
#include "tools/fixture_kit/design_art.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/rom_tree.h"

#include <stdexcept>

namespace kit {

namespace {

constexpr uint32_t kPickerArtPanelTiles = 128;
constexpr size_t kPickerArtFile = 1602;
constexpr size_t kPickerArtObjPaletteAt = 516;
constexpr size_t kPickerArtNormalMapAt = 548;
constexpr size_t kPickerArtHardMapAt = 928;
constexpr size_t kPickerArtPanelPalettesAt = 1308;
constexpr size_t kPickerArtPartnerBlockAt = 1404;
constexpr size_t kPickerArtSoloBlockAt = 1520;
constexpr uint32_t kPickerArtMapColumns = 32;
constexpr uint32_t kPickerArtMapRows = 24;
constexpr uint32_t kPickerArtObjBytes = 384 + 128 * 8;

// Panel tiles: 0 blank, 1 frame (colour 1), 2 field (colour 2), 3 stripes (2 and 3), 7 the hard field (colour 4);
// the number tiles 4 + 4 a and 5 + 4 a of army a (and the other tiles up to 23): bars in colour 5 + t mod 4 on the
// field.
Bytes picker_art_panel_tiles()
{
    Bytes tiles(static_cast<size_t>(kPickerArtPanelTiles) * kTileBytes, 0);
    for (uint32_t t = 1; t < 24; ++t)
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                uint32_t v = 2;
                if (t == 1)
                    v = 1;
                else if (t == 3)
                    v = y % 2 == 0 ? 2 : 3;
                else if (t == 7)
                    v = 4;
                else if (t >= 4)
                    v = (x + t) % 4 == 0 || y == t % 8 ? 5 + t % 4 : 2;
                put_tile_pixel(tiles, t, x, y, static_cast<uint8_t>(v));
            }
    return tiles;
}

// A panel map: stripes on rows 0..1, a field of `field` on rows 2..7, a frame row 8 and the left and right frame
// columns; the rest is open, so the wallpaper shows behind the grid.
Bytes picker_art_panel_map(uint16_t field)
{
    Bytes map(static_cast<size_t>(kPickerArtMapColumns) * kPickerArtMapRows * 2, 0);
    for (uint32_t row = 0; row < kPickerArtMapRows; ++row)
        for (uint32_t column = 0; column < kPickerArtMapColumns; ++column) {
            uint16_t entry = row < 8 ? field : 0;
            if (row < 2)
                entry = 3;
            if (row == 8 || column == 0 || column == 27)
                entry = 1;
            put_u16(map.data() + 2 * (row * kPickerArtMapColumns + column), entry);
        }
    return map;
}

// An army column block: 8 columns x `rows`, a frame with a field inside and the number tiles 4 and 5 in cells 3
// and 4 of the first two rows.
void picker_art_block(Bytes& file, size_t at, uint32_t rows)
{
    file[at] = 7;
    file[at + 1] = static_cast<uint8_t>(rows - 1);
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t column = 0; column < 8; ++column) {
            uint16_t entry = 2;
            if (row < 2 && (column == 3 || column == 4))
                entry = static_cast<uint16_t>(4 + column - 3);
            else if (row == 0 || row + 1 == rows || column == 0 || column == 7)
                entry = 1;
            put_u16(file.data() + at + 2 + 2 * (row * 8 + column), entry);
        }
}

// The plate (32 x 16 and 16 x 16: a grey box with a dark border and a white bar across its middle) and the eight
// badges (16 x 16: a square of colour 3 + s with a dark border and open corners), 4-bit tiles.
Bytes picker_art_obj()
{
    Bytes obj(kPickerArtObjBytes, 0);
    const auto put = [&obj](uint32_t base, uint32_t width, uint32_t x, uint32_t y, uint8_t v) {
        put_tile_pixel(obj, base / kTileBytes + (y / 8) * (width / 8) + x / 8, x % 8, y % 8, v);
    };
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 48; ++x) {
            const bool edge = y == 0 || y == 15 || x == 0 || x == 47;
            const uint8_t v = edge ? 1 : y == 7 || y == 8 ? 2 : 11;
            if (x < 32)
                put(0, 32, x, y, v);
            else
                put(256, 16, x - 32, y, v);
        }
    for (uint32_t s = 0; s < 8; ++s)
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                const bool edge_x = x == 0 || x == 15;
                const bool edge_y = y == 0 || y == 15;
                if (edge_x && edge_y)
                    continue;
                put(384 + 128 * s, 16, x, y, static_cast<uint8_t>(edge_x || edge_y ? 1 : 3 + s));
            }
    return obj;
}

void picker_art_stream(Bytes& file, size_t at, size_t end, const Bytes& data)
{
    const Bytes stream = lz77_compress(data);
    if (at + stream.size() > end)
        throw std::length_error("co picker art: a stream is too long");
    std::copy(stream.begin(), stream.end(), file.begin() + static_cast<long>(at));
}

Bytes picker_art_file()
{
    Bytes file(kPickerArtFile, 0);
    picker_art_stream(file, 0, kPickerArtObjPaletteAt, picker_art_obj());
    const uint16_t obj_colours[16] = { 0, pack_bgr555(3, 3, 4), pack_bgr555(28, 28, 28), pack_bgr555(31, 6, 6),
        pack_bgr555(6, 10, 31), pack_bgr555(6, 26, 6), pack_bgr555(30, 26, 2), pack_bgr555(24, 8, 28),
        pack_bgr555(4, 28, 28), pack_bgr555(31, 16, 4), pack_bgr555(16, 16, 16), pack_bgr555(18, 18, 20), 0, 0, 0, 0 };
    for (uint32_t i = 0; i < 16; ++i)
        put_u16(file.data() + kPickerArtObjPaletteAt + 2 * i, obj_colours[i]);
    picker_art_stream(file, kPickerArtNormalMapAt, kPickerArtHardMapAt, picker_art_panel_map(2));
    picker_art_stream(file, kPickerArtHardMapAt, kPickerArtPanelPalettesAt, picker_art_panel_map(7));
    // Banks 0, 1, 2: the frame and field in a red, a blue and a green shade; the number bars in yellows.
    const uint32_t shades[3][3] = { { 24, 6, 6 }, { 6, 10, 26 }, { 6, 22, 8 } };
    for (uint32_t bank = 0; bank < 3; ++bank) {
        uint8_t* at = file.data() + kPickerArtPanelPalettesAt + 32 * bank;
        put_u16(at + 2, pack_bgr555(2, 2, 4));
        put_u16(at + 4, pack_bgr555(shades[bank][0], shades[bank][1], shades[bank][2]));
        put_u16(at + 6, pack_bgr555(shades[bank][0] / 2, shades[bank][1] / 2, shades[bank][2] / 2));
        put_u16(at + 8, pack_bgr555(20, 20, 24));
        for (uint32_t i = 5; i < 9; ++i)
            put_u16(at + 2 * i, pack_bgr555(31, 31, 6 * (i - 5)));
    }
    picker_art_block(file, kPickerArtPartnerBlockAt, 6);
    picker_art_block(file, kPickerArtSoloBlockAt, 4);
    return file;
}

} // namespace

void write_co_picker_rom(RomTree& tree)
{
    tree.add_raw("pelmar/res_syogunselect_lang_E", picker_art_panel_tiles());
    tree.add_raw("pelmar/res_syogunselect", picker_art_file());
    tree.add_lz77("bmap/002", design_cell_table());
}

} // namespace kit
