#include "tools/fixture_kit/versus_art.h"

#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/tiles.h"

#include <cstdio>
#include <iterator>
#include <stdexcept>

namespace kit {

namespace {

constexpr size_t kVersusPanelFile = 2092;
constexpr uint32_t kVersusPanelTiles = 128;
constexpr size_t kVersusPalettesAt = 1276;
constexpr size_t kVersusCoMapAt = 1436;
constexpr size_t kVersusQvMapAt = 1632;
constexpr size_t kVersusRulesMapAt = 1944;
constexpr uint32_t kVersusCos = 28;
constexpr uint32_t kVersusPortraitBytes = 576;

// Panel tiles: tile 0 blank, 1 frame (colour 1), 2 fill (colour 2), 3 stripes (2 and 3); tiles 4..23 the
// player-number tiles, four for each of the five armies (see versus_art.h).
Bytes versus_panel_tiles()
{
    Bytes tiles(static_cast<size_t>(kVersusPanelTiles) * 32, 0);
    const uint32_t number_end = kVersusNumberTile + kVersusNumberTilesPerArmy * kVersusPanelArmies;
    for (uint32_t t = 1; t < kVersusPanelTiles; ++t)
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                uint32_t v = 2;
                if (t == 1)
                    v = 1;
                else if (t == 3)
                    v = y % 2 == 0 ? 2 : 3;
                else if (t >= kVersusNumberTile && t < number_end)
                    v = versus_number_dot(x, y)
                        ? kVersusNumberColour + (t - kVersusNumberTile) / kVersusNumberTilesPerArmy
                        : 2;
                tiles[t * 32 + y * 4 + x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? v : v << 4);
            }
    return tiles;
}

// A tile map: W, H, then the entries row by row from the bottom one; the edges frame tiles, the inside fill, and in
// the two rows `number_row` and `number_row` + 1 counted from the top (the drawn order, top down) the entries
// `number_first` and the next the player-number tiles kVersusNumberTile and the one after it.
void versus_put_map(Bytes& file, size_t at, uint32_t columns, uint32_t rows, uint32_t number_row, uint32_t number_first)
{
    file[at] = static_cast<uint8_t>(columns - 1);
    file[at + 1] = static_cast<uint8_t>(rows - 1);
    size_t entry = at + 2;
    for (uint32_t stored = 0; stored < rows; ++stored) {
        // The first stored row is the bottom one.
        const uint32_t from_top = rows - 1 - stored;
        const bool number_band = from_top == number_row || from_top == number_row + 1;
        for (uint32_t e = 0; e < columns; ++e, entry += 2) {
            uint16_t value = 2;
            if (number_band && (e == number_first || e == number_first + 1))
                value = static_cast<uint16_t>(kVersusNumberTile + e - number_first);
            else if (stored == 0 || stored + 1 == rows || e == 0 || e + 1 == columns)
                value = 1;
            else if (stored % 4 == 2)
                value = 3;
            if (e == 0 && stored == rows / 2)
                value |= 0x400; // a mirrored frame tile
            file[entry] = static_cast<uint8_t>(value & 0xFF);
            file[entry + 1] = static_cast<uint8_t>(value >> 8);
        }
    }
}

Bytes versus_panel_file()
{
    Bytes file = lz77_compress(versus_panel_tiles());
    if (file.size() > kVersusPalettesAt)
        throw std::length_error("versus panel: the tile stream is too long");
    file.resize(kVersusPanelFile, 0);
    const uint32_t armies[kVersusPanelArmies][3]
        = { { 31, 8, 4 }, { 6, 10, 31 }, { 4, 26, 6 }, { 30, 26, 2 }, { 12, 10, 14 } };
    // The number colours 4..8, the same in every army's palette: yellow to white.
    const uint32_t number_blue[kVersusPanelArmies] = { 0, 8, 16, 24, 31 };
    for (uint32_t p = 0; p < kVersusPanelArmies; ++p) {
        std::vector<uint16_t> colours(16, 0);
        colours[1] = bgr555(4, 4, 6);
        colours[2] = bgr555(armies[p][0], armies[p][1], armies[p][2]);
        colours[3] = bgr555(armies[p][0] / 2, armies[p][1] / 2, armies[p][2] / 2);
        for (uint32_t q = 0; q < kVersusPanelArmies; ++q)
            colours[kVersusNumberColour + q] = bgr555(31, 31, number_blue[q]);
        const Bytes bytes = palette(colours);
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<long>(kVersusPalettesAt + 32 * p));
    }
    // CO page: 6 entries x 16 rows (48 x 128 pixels) from y 16, number tiles in entries 2 and 3 of the rows at
    // y 64 and 72 (rows 6 and 7 from the top, stored rows 9 and 8 from the bottom of 16).
    versus_put_map(file, kVersusCoMapAt, 6, 16, 6, 2);
    versus_put_map(file, kVersusQvMapAt, 6, 16, 6, 2);
    // Rules page: W + 1 entries x H + 1 rows from y 64, drawn from y 64 + 8H (the first stored row, the bottom) up to
    // y 64; number tiles in entries 3 and 4 of rows 1 and 0, the top two rows (y 72 and 64), stored last.
    versus_put_map(file, kVersusRulesMapAt, kVersusRulesPanelColumns, kVersusRulesPanelRows, 0, 3);
    return file;
}

Bytes versus_portrait(uint32_t co)
{
    // 24 x 48 in four pieces: 16 x 32 (bytes 0..255), 8 x 32 (256..383), 16 x 16 (384..511), 8 x 16 (512..575).
    Bytes pixels(kVersusPortraitBytes, 0);
    const auto put = [&pixels](size_t base, uint32_t width, uint32_t x, uint32_t y, uint32_t v) {
        const size_t tile = (y / 8) * (width / 8) + x / 8;
        pixels[base + tile * 32 + (y % 8) * 4 + (x % 8) / 2] |= static_cast<uint8_t>(x % 2 == 0 ? v : v << 4);
    };
    for (uint32_t y = 0; y < 48; ++y)
        for (uint32_t x = 0; x < 24; ++x) {
            const int dx = static_cast<int>(x) - 12;
            const int dy = static_cast<int>(y) - 14;
            uint32_t v = dx * dx + dy * dy < 64 ? 3 : (y > 24 ? 2 : 0);
            if (y > 24 && x == (co * 3) % 24)
                v = 4;
            if (v == 0)
                continue;
            if (y < 32)
                put(x < 16 ? 0 : 256, x < 16 ? 16 : 8, x % 16, y, v);
            else
                put(x < 16 ? 384 : 512, x < 16 ? 16 : 8, x % 16, y - 32, v);
        }
    return pixels;
}

} // namespace

std::string versus_portrait_name(uint32_t co)
{
    char name[8];
    std::snprintf(name, sizeof(name), "v%02u", static_cast<unsigned>(co % 100));
    return name;
}

std::vector<std::pair<std::string, Bytes>> versus_art_files()
{
    std::vector<std::pair<std::string, Bytes>> files;
    files.emplace_back("pelmar/res_versus", versus_panel_file());
    for (uint32_t co = 1; co < kVersusCos; ++co)
        files.emplace_back("syogun/" + versus_portrait_name(co), lz77_compress(versus_portrait(co)));
    return files;
}

Bytes versus_medium_names()
{
    Bytes names(static_cast<size_t>(kVersusCos) * 4, 0);
    for (uint32_t co = 1; co < kVersusCos; ++co) {
        const std::string name = versus_portrait_name(co);
        std::copy(name.begin(), name.end(), names.begin() + static_cast<long>(4 * co));
    }
    return names;
}

std::vector<std::pair<std::string, Bytes>> versus_field_tables()
{
    std::vector<std::pair<std::string, Bytes>> tables;
    // The pick order: the COs 1..27 from 20 on, wrapping.
    Bytes order(27, 0);
    for (uint32_t i = 0; i < 27; ++i)
        order[i] = static_cast<uint8_t>(1 + (19 + i) % 27);
    tables.emplace_back("art_gCoPickOrder_u8", order);
    // The CO order of the War Room picker's 7 rows of 4 cells: the pick order again, the last cell and the table's
    // tail empty (0 also ends the list the hard campaign builds from it).
    Bytes grid(order);
    grid.resize(32, 0);
    tables.emplace_back("art_data_0215abe4_u8", grid);
    // The window-frame tables (pairs of 16-bit tile entries) name the selector skin's nine-slice tiles: the top row's
    // corners 1 and 3, its edge 2 and the fill 5, the side edges 4 and 6, the bottom row's corners 7 and 9, its edge 8.
    const auto frame_pair = [](uint16_t first, uint16_t second) {
        return Bytes { static_cast<uint8_t>(first), static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(second),
            static_cast<uint8_t>(second >> 8) };
    };
    tables.emplace_back("art_data_02158748_u16", frame_pair(1, 3));
    tables.emplace_back("art_data_0215874c_u16", frame_pair(2, 5));
    tables.emplace_back("art_data_02158754_u16", frame_pair(4, 6));
    tables.emplace_back("art_data_02158758_u16", frame_pair(7, 9));
    tables.emplace_back("art_gWindowFrameBottomTiles_u16", frame_pair(8, 8));
    tables.emplace_back("art_gVsSetupSettingRowX_u8", Bytes(std::begin(kVersusRowX), std::end(kVersusRowX)));
    tables.emplace_back("art_gVsSetupSettingRowY_u8", Bytes(std::begin(kVersusRowY), std::end(kVersusRowY)));
    // Minimap: kind k uses tile k mod 24 (owned kinds add the owner, 0..4), each tile 8 words (4 rows, two words a
    // row of which the first is read); tile t's rows are four pixels of colour 1 + t mod 15, the last row and column
    // darker (colour 15).
    Bytes kind_tiles;
    for (uint32_t kind = 0; kind < 32; ++kind) {
        const uint16_t tile = static_cast<uint16_t>(kind % 24);
        kind_tiles.push_back(static_cast<uint8_t>(tile & 0xFF));
        kind_tiles.push_back(static_cast<uint8_t>(tile >> 8));
    }
    tables.emplace_back("art_data_02166e3c_u16", kind_tiles);
    Bytes offsets;
    for (uint32_t tile = 0; tile < 32; ++tile) {
        const uint16_t at = static_cast<uint16_t>(8 * tile);
        offsets.push_back(static_cast<uint8_t>(at & 0xFF));
        offsets.push_back(static_cast<uint8_t>(at >> 8));
    }
    tables.emplace_back("art_data_021587e0_u16", offsets);
    Bytes words;
    for (uint32_t tile = 0; tile < 32; ++tile)
        for (uint32_t w = 0; w < 8; ++w) {
            const uint32_t row = w / 2;
            uint16_t value = 0;
            if (w % 2 == 0)
                for (uint32_t x = 0; x < 4; ++x) {
                    const uint32_t c = row == 3 || x == 3 ? 15 : 1 + tile % 14;
                    value = static_cast<uint16_t>(value | c << (4 * x));
                }
            words.push_back(static_cast<uint8_t>(value & 0xFF));
            words.push_back(static_cast<uint8_t>(value >> 8));
        }
    tables.emplace_back("art_data_02149080_u16", words);
    std::vector<uint16_t> colours(32, 0);
    for (uint32_t i = 1; i < 15; ++i)
        colours[i] = bgr555(2 * i, 31 - 2 * i, (7 * i) % 32);
    colours[15] = bgr555(3, 3, 3);
    tables.emplace_back("art_data_02149280_u16", palette(colours));
    return tables;
}

} // namespace kit
