#include "tools/fixture_kit/front_art.h"

#include "tools/fixture_kit/campaign_screen_art.h"
#include "tools/fixture_kit/gallery_art.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/result_art.h"
#include "tools/fixture_kit/tiles.h"
#include "tools/fixture_kit/versus_art.h"

#include <functional>
#include <stdexcept>

namespace kit {

namespace {

// Tiles of 4-bit art whose pixel (x, y) of tile t is `value(t, x, y)` (0..15).
Bytes front_tiles4(uint32_t count, const std::function<uint32_t(uint32_t, uint32_t, uint32_t)>& value)
{
    Bytes tiles(static_cast<size_t>(count) * 32, 0);
    for (uint32_t t = 0; t < count; ++t)
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                const uint8_t v = static_cast<uint8_t>(value(t, x, y) & 15u);
                tiles[t * 32 + y * 4 + x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? v : v << 4);
            }
    return tiles;
}

// A 16-colour palette from a start colour stepping by (dr, dg, db) per entry; entry 0 is `backdrop`.
Bytes front_ramp(uint16_t backdrop, uint32_t r, uint32_t g, uint32_t b, int dr, int dg, int db, uint32_t count = 16)
{
    std::vector<uint16_t> colours { backdrop };
    for (uint32_t i = 1; i < count; ++i) {
        const auto channel = [i](uint32_t start, int step) {
            const int v = static_cast<int>(start) + step * static_cast<int>(i);
            return static_cast<uint32_t>(v < 0 ? 0 : (v > 31 ? 31 : v));
        };
        colours.push_back(bgr555(channel(r, dr), channel(g, dg), channel(b, db)));
    }
    return palette(colours);
}

// A map of `width` x 32 tiles whose entry at (column, row) is `entry(column, row)`.
Bytes front_map(uint32_t width, uint32_t rows, const std::function<uint16_t(uint32_t, uint32_t)>& entry)
{
    TileMap map(width, rows);
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t column = 0; column < width; ++column)
            map.set(column, row, entry(column, row));
    return map.bytes();
}

// A window map of 32 x 32 entries: a frame of the skin's nine-slice tiles 1..9 from (0, 0) to (right, bottom),
// empty inside and outside.
Bytes front_window(uint32_t right, uint32_t bottom)
{
    return front_map(32, 32, [right, bottom](uint32_t column, uint32_t row) {
        if (column > right || row > bottom)
            return uint16_t { 0 };
        const uint32_t across = column == 0 ? 0 : (column == right ? 2 : 1);
        const uint32_t down = row == 0 ? 0 : (row == bottom ? 2 : 1);
        return across == 1 && down == 1 ? uint16_t { 0 } : static_cast<uint16_t>(1 + across + 3 * down);
    });
}

// The title's back layer: diagonal bands in tiles 1..8 over a 64 x 32 map (tile bytes `bytes`).
Bytes back_tiles(uint32_t bytes)
{
    return front_tiles4(bytes / 32, [](uint32_t t, uint32_t x, uint32_t y) {
        if (t == 0)
            return 0u;
        return ((x + y + t) / 3) % 2 == 0 ? 1 + t % 8 : 0u;
    });
}

Bytes back_map()
{
    return front_map(64, 32,
        [](uint32_t column, uint32_t row) { return static_cast<uint16_t>(row < 4 ? 0 : 1 + (column + row) % 8); });
}

// The title's front layer: rounded clouds of tiles 1..4 in rows of the 32 x 32 map.
Bytes front_tiles(uint32_t bytes)
{
    return front_tiles4(bytes / 32, [](uint32_t t, uint32_t x, uint32_t y) {
        if (t == 0 || t > 4)
            return 0u;
        const int dx = static_cast<int>(x) * 2 - 7;
        const int dy = static_cast<int>(y) * 2 - 7;
        return dx * dx + dy * dy < 52 ? 10 + t : 0u;
    });
}

Bytes front_map32()
{
    return front_map(32, 32, [](uint32_t column, uint32_t row) {
        return static_cast<uint16_t>((row % 6 == 2 && column % 5 != 0) ? 1 + (column + row) % 4 : 0);
    });
}

// The logo: a ring 200 x 80 pixels about (128, 48) with a bar through it; colour index by ring band.
Bytes logo_pixels()
{
    Bytes pixels(256 * 128, 0);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            const int dx = x - 128;
            const int dy = y - 48;
            const int ring = dx * dx * 16 + dy * dy * 100; // an ellipse of half axes 100 and 40
            uint8_t index = 0;
            if (ring < 160000 && ring > 90000)
                index = static_cast<uint8_t>(1 + (ring - 90000) / 7000);
            if (y >= 40 && y < 56 && x >= 40 && x < 216)
                index = static_cast<uint8_t>(20 + (x / 16) % 4);
            pixels[static_cast<size_t>(y) * 256 + x] = index;
        }
    return pixels;
}

Bytes logo_palette()
{
    std::vector<uint16_t> colours(256, 0);
    for (uint32_t i = 1; i < 16; ++i)
        colours[i] = bgr555(31, 8 + i, 2 * (i % 3));
    for (uint32_t i = 20; i < 24; ++i)
        colours[i] = bgr555(31, 31, 6 * (i - 20));
    return palette(colours);
}

// The prompt: a bar of blocks across rows 144..159 of a 32 x 32 map; tile 1 solid, tile 2 an outline.
Bytes prompt_tiles()
{
    return front_tiles4(256, [](uint32_t t, uint32_t x, uint32_t y) {
        if (t == 1)
            return 3u;
        if (t == 2)
            return x == 0 || x == 7 || y == 0 || y == 7 ? 1u : 2u;
        return 0u;
    });
}

Bytes prompt_map()
{
    return front_map(32, 32, [](uint32_t column, uint32_t row) {
        if ((row == 18 || row == 19) && column >= 8 && column < 24)
            return static_cast<uint16_t>(column % 2 == 0 ? 1 : 2);
        return static_cast<uint16_t>(0);
    });
}

// Seven 32 x 16 blocks (8 tiles each) of a dotted line.
Bytes notice_tiles()
{
    return front_tiles4(
        64, [](uint32_t t, uint32_t x, uint32_t y) { return y >= 3 && y <= 4 && (x + t) % 3 != 0 ? 1 + t % 7 : 0u; });
}

// Places a 192-pixel-wide element of the menu page as the quads read it: its left 128 columns as a 128-wide quad
// at `left_at`, its right 64 columns as a 64-wide quad at `right_at`; texel (x, y) is `value(x, y)`.
void menu_element(Bytes& labels, uint32_t left_at, uint32_t right_at, uint32_t rows,
    const std::function<uint32_t(uint32_t, uint32_t)>& value)
{
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < 192; ++x) {
            const bool left = x < 128;
            const uint32_t width = left ? 128 : 64;
            const uint32_t u = left ? x : x - 128;
            const size_t at = (left ? left_at : right_at) + (y * width + u) / 2;
            const uint8_t v = static_cast<uint8_t>(value(x, y) & 15u);
            labels[at] = static_cast<uint8_t>(u % 2 == 0 ? (labels[at] & 0xF0) | v : (labels[at] & 0x0F) | v << 4);
        }
}

// A number as six blocks of 10 x 12 pixels from column 16, 14 apart: texel `one` for a set bit, `zero` for a clear
// one (lowest bit first).
uint32_t menu_bits(uint32_t number, uint32_t x, uint32_t y, uint32_t top, uint32_t one, uint32_t zero)
{
    if (x < 16 || y < top || y >= top + 12)
        return 0;
    const uint32_t bit = (x - 16) / 14;
    if (bit >= 6 || (x - 16) % 14 >= 10)
        return 0;
    return (number >> bit) & 1u ? one : zero;
}

// The menu labels: 107,264 bytes of 4-bit texels. The page parts are drawn to be told apart: each heading (9, at
// 1,536 bytes each) a band of colour 4 under a line of colour 1 with its number as blocks of colours 11 (the page
// colour) and 2; the footer a line of colour 1; each button (34, 2,304 bytes each from byte 14,592) a box with an
// outline of colour 1 and a fill of colour 2, its id as blocks of colours 3 and 12 (the colour cycle) and a bar of
// colour 11 at its right. From byte 92,928 the title picture: bands of colour (its quads read them row by row).
Bytes menu_labels()
{
    Bytes labels(107264, 0);
    for (size_t i = 92928; i < labels.size(); ++i) {
        const uint32_t row = static_cast<uint32_t>(i / 64);
        const uint32_t lo = (row / 8) % 2 == 0 ? 1 + (row / 16) % 6 : 0;
        labels[i] = static_cast<uint8_t>(lo | (lo << 4));
    }
    for (uint32_t heading = 0; heading < 9; ++heading)
        menu_element(labels, heading * 1536, heading * 1536 + 1024, 16, [heading](uint32_t x, uint32_t y) {
            if (y >= 14)
                return 1u;
            const uint32_t mark = menu_bits(heading, x, y, 1, 11, 2);
            return mark != 0 ? mark : 4u;
        });
    menu_element(labels, 13824, 14336, 8, [](uint32_t, uint32_t y) { return y < 2 ? 1u : 0u; });
    for (uint32_t id = 0; id < 34; ++id) {
        const uint32_t base = 14592 + id * 2304;
        const auto button = [id](uint32_t x, uint32_t y) {
            if (x == 0 || x == 191 || y == 0 || y == 23)
                return 1u;
            if (x >= 160 && x < 184 && y >= 8 && y < 16)
                return 11u;
            const uint32_t mark = menu_bits(id, x, y, 6, 3, 12);
            return mark != 0 ? mark : 2u;
        };
        menu_element(labels, base, base + 1024, 16, button);
        menu_element(
            labels, base + 1536, base + 2048, 8, [button](uint32_t x, uint32_t y) { return button(x, y + 16); });
    }
    return labels;
}

// The menu band: 2,048 bytes of a stripe that compresses to well under 476 bytes.
Bytes band_tiles()
{
    return front_tiles4(64, [](uint32_t, uint32_t x, uint32_t) { return x < 4 ? 5u : 6u; });
}

// One 16-colour palette of a given hue for each of the 18 menu palettes.
Bytes menu_palettes()
{
    Bytes all;
    for (uint32_t p = 0; p < 18; ++p) {
        const Bytes one = front_ramp(0, p % 4 * 8, 10 + p % 3 * 6, 20, 1, 1, 0);
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

// A wallpaper's 8-bit tiles and map: checks of colours 16..31 in a 64 x 32 map, palette a warm ramp.
Bytes wallpaper_file(uint32_t index)
{
    Bytes tiles(61440, 0);
    for (uint32_t t = 1; t < 16; ++t)
        for (uint32_t p = 0; p < 64; ++p)
            tiles[t * 64 + p] = static_cast<uint8_t>((p / 8 + p % 8) % 4 == 0 ? 0 : 16 + (t + index) % 16);
    const Bytes map = front_map(
        64, 32, [](uint32_t column, uint32_t row) { return static_cast<uint16_t>(1 + (column / 2 + row / 2) % 15); });
    std::vector<uint16_t> colours(256, 0);
    colours[0] = bgr555(28, 26, 20);
    for (uint32_t i = 16; i < 32; ++i)
        colours[i] = bgr555(20 + (i + index) % 12, 14 + i % 8, 10 + index % 10);
    return wallpaper(tiles, map, palette(colours));
}

// Places `stream` at `offset` of `file`, which must not yet reach past the offset.
// The War Room's lower-screen frame map: 32 x 24 u16 entries (tile number, flips in bits 10 and 11) framing the map
// list (cells 16..27 x 8..23) and the results panel (cells 0..15 x 9..23) with the window's nine-slice tiles 1..9;
// every other cell names tile 1023, past the frame tiles (nothing is drawn there).
Bytes war_frame_map()
{
    Bytes map;
    const auto slice = [](uint32_t column, uint32_t row, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
        const uint32_t band = row == top ? 0 : (row == bottom ? 2 : 1);
        const uint32_t part = column == left ? 0 : (column == right ? 2 : 1);
        return 1 + 3 * band + part;
    };
    for (uint32_t row = 0; row < 24; ++row)
        for (uint32_t column = 0; column < 32; ++column) {
            uint32_t entry = 1023;
            if (column >= 16 && column <= 27 && row >= 8)
                entry = slice(column, row, 16, 8, 27, 23);
            else if (column <= 15 && row >= 9)
                entry = slice(column, row, 0, 9, 15, 23);
            map.push_back(static_cast<uint8_t>(entry & 0xFF));
            map.push_back(static_cast<uint8_t>(entry >> 8));
        }
    return map;
}

// Twelve 128 x 16 bar images (16 x 2 tiles each): image i is a bar of colour 1 + i, i + 4 tiles long, with a dark
// edge row.
Bytes war_bar_images()
{
    Bytes images;
    for (uint32_t image = 0; image < 12; ++image) {
        const Bytes one = front_tiles4(32, [image](uint32_t t, uint32_t, uint32_t y) {
            if (t % 16 >= image + 4)
                return 0u;
            return (t / 16 == 1 && y == 7) ? 15u : 1u + image;
        });
        images.insert(images.end(), one.begin(), one.end());
    }
    return images;
}

// The rank icons file (2,432 bytes): nineteen 16 x 16 pictures from byte 128 k. The War Room's S, A, B, C (0..3): a
// ring of colour 2 + k around a cross of colour 10 + k; the rest (Survival's ranks): four tiles each filled with colour
// 2 + k mod 13, with a colour 1 edge at each tile's top and left.
Bytes war_rank_icons()
{
    Bytes file;
    for (uint32_t k = 0; k < 4; ++k) {
        Bytes icon(128, 0);
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                const bool ring = x == 1 || x == 14 || y == 1 || y == 14;
                const bool cross = x == 7 + k % 2 || y == 7 + k / 2;
                const uint32_t v = ring ? 2 + k : (cross && x > 1 && x < 14 && y > 1 && y < 14 ? 10 + k : 0);
                const uint32_t tile = (y / 8) * 2 + x / 8;
                icon[tile * 32 + (y % 8) * 4 + (x % 8) / 2] |= static_cast<uint8_t>(x % 2 == 0 ? v : v << 4);
            }
        file.insert(file.end(), icon.begin(), icon.end());
    }
    const Bytes filled
        = front_tiles4(76, [](uint32_t t, uint32_t x, uint32_t y) { return x == 0 || y == 0 ? 1u : 2 + t / 4 % 13; });
    file.insert(file.end(), filled.begin() + static_cast<std::ptrdiff_t>(file.size()), filled.end());
    return file;
}

void front_place(Bytes& file, size_t offset, const Bytes& part)
{
    if (file.size() > offset)
        throw std::logic_error("front art: a stream runs into the next part");
    file.resize(offset, 0);
    file.insert(file.end(), part.begin(), part.end());
}

// The wallpaper base's parts: its two layers' tiles and maps and one palette.
Bytes wall_base_tiles(uint32_t layer)
{
    return front_tiles4(256, [layer](uint32_t t, uint32_t x, uint32_t y) {
        if (t == 0 || t > 6)
            return 0u;
        return (x + 2 * y + layer) % 8 < 3 ? t + 2 * layer : 0u;
    });
}

Bytes wall_base_map(uint32_t layer)
{
    return front_map(64, 32, [layer](uint32_t column, uint32_t row) {
        return static_cast<uint16_t>((column + row + layer) % 3 == 0 ? 1 + (column + layer) % 6 : 0);
    });
}

const char* const kFrontWallpaperNames[31]
    = { "default", "lunet", "vek", "zor", "brask", "quelto", "farro", "morrindal", "teyra", "skarn", "pim", "drennick",
          "oxil", "nim", "velpo", "garron", "tobbe", "ilsen", "miren", "koravent", "dalt", "sereth", "valla", "hollger",
          "pentar", "wixel", "grum", "sliven", "relic1", "relic2", "rankmax" };

} // namespace

Bytes front_menu_resource()
{
    Bytes file = lz77_compress(band_tiles());
    front_place(file, 476, menu_palettes());
    // The 16-step colour cycle at byte 1,052.
    std::vector<uint16_t> cycle;
    for (uint32_t i = 0; i < 16; ++i)
        cycle.push_back(bgr555(31 - i, 8 + i, 12 + i % 4 * 4));
    front_place(file, 1052, palette(cycle));
    file.resize(1116, 0);
    return file;
}

Bytes front_menu_labels()
{
    Bytes file = lz77_compress(menu_labels());
    front_place(file, 23672, front_ramp(0, 4, 4, 20, 1, 1, 1));
    return file;
}

Bytes front_wall_base()
{
    Bytes file = lz77_compress(wall_base_tiles(0));
    front_place(file, 2436, lz77_compress(wall_base_map(0)));
    front_place(file, 3440, lz77_compress(wall_base_tiles(1)));
    front_place(file, 5788, lz77_compress(wall_base_map(1)));
    front_place(file, 6800, front_ramp(bgr555(30, 29, 26), 24, 20, 14, 0, 1, 1));
    return file;
}

namespace {

// The History screen's two files. "pelmar/res_history": the lower frame's map (a window round the list) from 0,
// the tab palette at 224, the upper background's map (bands of tiles 1..7 in palettes 0..4) from 256, its five
// palettes at 948. "pelmar/res_history_lang_E": the four 64 x 32 tabs (tab t a block of colour 1 + t with a darker
// border) from 0, the upper pictures from 1,060 (figures of rings, banners of stripes), ten palettes at 13,172 and
// the upper background's tiles from 13,492.
std::vector<std::pair<std::string, Bytes>> history_files()
{
    // The maps are 32 x 24 entries: the first 1,536 bytes of a 32 x 32 map.
    const auto rows24 = [](Bytes map) {
        map.resize(1536);
        return map;
    };
    Bytes history = lz77_compress(rows24(front_map(32, 32, [](uint32_t column, uint32_t row) {
        if (row < 4 || column > 27 || row > 23)
            return uint16_t { 0 };
        const uint32_t across = column == 0 ? 0 : (column == 27 ? 2 : 1);
        const uint32_t down = row == 4 ? 0 : (row == 23 ? 2 : 1);
        return across == 1 && down == 1 ? uint16_t { 0 } : static_cast<uint16_t>(1 + across + 3 * down);
    })));
    front_place(history, 224, front_ramp(bgr555(2, 2, 8), 8, 16, 31, 1, 1, 0));
    front_place(history, 256, lz77_compress(rows24(front_map(32, 32, [](uint32_t column, uint32_t row) {
        return static_cast<uint16_t>(((column + row) / 4 % 5) << 12 | (1 + (column + 2 * row) % 7));
    }))));
    Bytes upper_palettes;
    for (uint32_t p = 0; p < 5; ++p) {
        const Bytes ramp = front_ramp(0, 20 + p, 24, 28 - 3 * p, 0, -1, -1);
        upper_palettes.insert(upper_palettes.end(), ramp.begin(), ramp.end());
    }
    front_place(history, 948, upper_palettes);
    Bytes language = lz77_compress(front_tiles4(128, [](uint32_t t, uint32_t x, uint32_t y) {
        const uint32_t tab = t / 32;
        const uint32_t column = t % 8;
        const uint32_t row = t % 32 / 8;
        const bool edge
            = (column == 0 && x == 0) || (column == 7 && x == 7) || (row == 0 && y == 0) || (row == 3 && y == 7);
        return edge ? 15u : 1 + tab;
    }));
    front_place(language, 1060, lz77_compress(front_tiles4(560, [](uint32_t t, uint32_t x, uint32_t y) {
        if (t < 240) { // figures: rings round each tile's middle
            const uint32_t dx = x < 4 ? 3 - x : x - 4;
            const uint32_t dy = y < 4 ? 3 - y : y - 4;
            return 1 + (dx > dy ? dx : dy) * 3 + t % 3;
        }
        return (x + t) % 4 == 0 ? 0u : 1 + (y + t) % 14; // banners
    })));
    Bytes object_palettes;
    for (uint32_t p = 0; p < 10; ++p) {
        const Bytes ramp = front_ramp(0, 31 - 3 * p, 8 + 2 * p, 6 + p, -1, 1, 1);
        object_palettes.insert(object_palettes.end(), ramp.begin(), ramp.end());
    }
    front_place(language, 13172, object_palettes);
    front_place(language, 13492, lz77_compress(front_tiles4(128, [](uint32_t t, uint32_t x, uint32_t y) {
        return (x * y + t) % 8 == 0 ? 1 + t % 15 : 0u;
    })));
    return { { "pelmar/res_history", history }, { "pelmar/res_history_lang_E", language } };
}

// The Survival screen's files: the course labels, the progress strip, the record label, the palettes and the
// course panel ("pelmar/res_survival"), the rank icons ("icon/res_icon1_cg_E") and the four grade pictures with
// their palettes ("pelmar/res_result_obj").
std::vector<std::pair<std::string, Bytes>> survival_art_files()
{
    std::vector<std::pair<std::string, Bytes>> out;
    // Course labels: two 128 x 16 strips, stripes of colour 3 (normal) and 5 (hard) over colour 1.
    Bytes file = lz77_compress(front_tiles4(
        64, [](uint32_t t, uint32_t x, uint32_t y) { return (x + y) % 4 == 0 ? (t < 32 ? 3u : 5u) : 1u; }));
    // The record label (two 32 x 16 cells): colour 2 with a colour 4 bottom row.
    front_place(
        file, 564, lz77_compress(front_tiles4(16, [](uint32_t, uint32_t, uint32_t y) { return y == 7 ? 4u : 2u; })));
    // The strip: the link (colour 6), then large markers, small markers and the digits: markers ringed in colour 12
    // (cycled) around colour 7 + position mod 4, digits in colour 9.
    front_place(file, 732, lz77_compress(front_tiles4(322, [](uint32_t t, uint32_t x, uint32_t y) {
        if (t < 2)
            return 6u;
        const bool edge = x == 0 || y == 0 || x == 7 || y == 7;
        if (t < 242) // 15 large markers of 16 tiles from byte 64
            return edge ? 12u : 7 + (t - 2) / 16 % 4;
        if (t < 302) // 15 small markers of 4 tiles from byte 7,744
            return edge ? 12u : 7 + (t - 242) / 4 % 4;
        return (x + y) % 3 == 0 ? 9u : 0u; // digits from byte 9,664
    })));
    // Eight strip palettes (the first is the labels' and panel's), the cycled colours, the two marks, the panel.
    for (uint32_t pass = 0; pass < 8; ++pass)
        front_place(file, 3672 + 32 * pass, front_ramp(0, 4 * pass, 10, 31 - 3 * pass, 2, 1, -1));
    front_place(file, 3960, front_ramp(bgr555(31, 31, 0), 31, 0, 0, 0, 2, 1));
    file.push_back(27);
    file.push_back(7);
    // The panel: 28 x 8 frame tiles, stored bottom row first; the frame's nine-slice (tiles 1..9).
    Bytes panel;
    for (uint32_t stored = 0; stored < 8; ++stored) {
        const uint32_t row = 7 - stored;
        for (uint32_t column = 0; column < 28; ++column) {
            const uint32_t band = row == 0 ? 0 : (row == 7 ? 2 : 1);
            const uint32_t part = column == 0 ? 0 : (column == 27 ? 2 : 1);
            const uint16_t tile = static_cast<uint16_t>(1 + 3 * band + part);
            panel.push_back(static_cast<uint8_t>(tile & 0xFF));
            panel.push_back(static_cast<uint8_t>(tile >> 8));
        }
    }
    front_place(file, 3994, panel);
    file.resize(4460, 0);
    out.emplace_back("pelmar/res_survival", file);
    // The rank icons ("icon/res_icon1_cg_E") are written with the War Room's files.
    // Grade pictures: 64 x 64, picture g a checker board of colours 1 and 2 + g.
    Bytes grades;
    const size_t at[4] = { 0, 1388, 2532, 3412 };
    for (uint32_t g = 0; g < 4; ++g)
        front_place(grades, at[g], lz77_compress(front_tiles4(64, [g](uint32_t t, uint32_t x, uint32_t y) {
            return (x / 4 + y / 4 + t) % 2 == 0 ? 1u : 2 + g;
        })));
    for (uint32_t g = 0; g < 4; ++g)
        front_place(grades, 5420 + 32 * g, front_ramp(0, 31, 8 * g, 4, 0, -1, 1));
    grades.resize(5560, 0);
    out.emplace_back("pelmar/res_result_obj", grades);
    return out;
}

} // namespace

FrontArt::FrontArt()
{
    const Bytes blue = front_ramp(bgr555(6, 12, 22), 4, 10, 20, 1, 1, 0);
    std::vector<uint16_t> wide(128, 0);
    wide[0] = bgr555(8, 14, 24);
    for (uint32_t i = 1; i < 16; ++i)
        wide[i] = bgr555(4 + i, 10 + i / 2, 24);
    lz77_files = {
        { "quillsen/0ba", back_tiles(26624) },
        { "quillsen/0bc", back_map() },
        { "quillsen/0bd", front_tiles(8192) },
        { "quillsen/0bf", front_map32() },
        { "quillsen/0c0", back_tiles(27648) },
        { "quillsen/0c2", back_map() },
        { "quillsen/0c3", front_tiles(17408) },
        { "quillsen/0c5", front_map32() },
        { "quillsen/0c6", logo_pixels() },
        { "quillsen/0cd", prompt_tiles() },
        { "quillsen/0cf", prompt_map() },
        { "quillsen/0d0", notice_tiles() },
        { "pelmar/res_tpicon_lang_E", front_tiles4(128, [](uint32_t t, uint32_t x, uint32_t) { return (t + x) % 5; }) },
        { "pelmar/res_tpicon2_lang_E", front_tiles4(64, [](uint32_t t, uint32_t, uint32_t y) { return (t + y) % 4; }) },
        { "pelmar/res_tpicon3_lang_E",
            front_tiles4(112, [](uint32_t t, uint32_t x, uint32_t y) { return (t + x + y) % 6; }) },
        // The shopkeeper's large portrait (432 tiles): rings of colours 1..7 around each tile's middle.
        { "syogun/00f",
            front_tiles4(432,
                [](uint32_t t, uint32_t x, uint32_t y) {
                    const uint32_t dx = x < 4 ? 3 - x : x - 4;
                    const uint32_t dy = y < 4 ? 3 - y : y - 4;
                    return 1 + (t + (dx > dy ? dx : dy)) % 7;
                }) },
        // The shop's and the display screen's windows.
        { "quillsen/044", front_window(31, 23) },
        { "quillsen/039", front_window(27, 21) },
    };
    raw_files = {
        { "quillsen/0bb", palette(wide) },
        { "quillsen/0be", front_ramp(0, 31, 31, 31, 0, 0, 0) },
        { "quillsen/0c1", palette(wide) },
        { "quillsen/0c4", front_ramp(0, 30, 30, 31, 0, 0, 0) },
        { "quillsen/0c8", logo_palette() },
        { "quillsen/0ce", front_ramp(0, 31, 31, 31, -2, -1, -8) },
        { "quillsen/0d1", front_ramp(0, 31, 31, 31, 0, 0, 0) },
        { "icon/res_icon4_cg_E",
            front_tiles4(672, [](uint32_t t, uint32_t x, uint32_t y) { return (t + x * y) % 9; }) },
    };
}

std::vector<std::pair<std::string, Bytes>> FrontArt::files(bool every_wallpaper) const
{
    std::vector<std::pair<std::string, Bytes>> out;
    for (const auto& [path, bytes] : lz77_files)
        out.emplace_back(path, lz77_compress(bytes));
    for (const auto& [path, bytes] : raw_files)
        out.emplace_back(path, bytes);
    out.emplace_back("pelmar/res_modemenu", front_menu_resource());
    out.emplace_back("pelmar/res_modemenu_lang_E", front_menu_labels());
    out.emplace_back("pelmar/res_wall_base", front_wall_base());
    // The selector skin's map-list file: the bar palette, then the list map's stream from byte 32.
    Bytes mapselect = front_ramp(0, 10, 10, 10, 1, 1, 1);
    Bytes list_map(1536, 0);
    for (size_t i = 0; i < list_map.size(); i += 2)
        list_map[i] = static_cast<uint8_t>((i / 2) % 4);
    front_place(mapselect, 32, lz77_compress(list_map));
    if (mapselect.size() < 256)
        mapselect.resize(256, 0);
    // The War Room's bar palette at byte 472 and its lower screen's frame map from byte 504.
    front_place(mapselect, 472, front_ramp(0, 31, 10, 4, -1, 1, 1));
    front_place(mapselect, 504, lz77_compress(war_frame_map()));
    out.emplace_back("pelmar/res_mapselect", mapselect);
    // The map-list bars from byte 0, the War Room's twelve bar images from byte 1,904.
    Bytes labels
        = lz77_compress(front_tiles4(288, [](uint32_t t, uint32_t x, uint32_t) { return x < 2 ? t % 3 : 1u; }));
    front_place(labels, 1904, lz77_compress(war_bar_images()));
    out.emplace_back("pelmar/res_mapselect_lang_E", labels);
    out.emplace_back("icon/res_icon1_cg_E", war_rank_icons());
    // The map wallpaper: tiles from 0, map from 11,948, palette at 14,060, longer than 14,091 bytes.
    Bytes single = lz77_compress(front_tiles4(
        768, [](uint32_t t, uint32_t x, uint32_t y) { return t == 0 ? 0u : ((x + y) % 4 == 0 ? 1 + t % 5 : 0u); }));
    front_place(single, 11948, lz77_compress(front_map(32, 64, [](uint32_t column, uint32_t row) {
        return static_cast<uint16_t>((column * 3 + row) % 7);
    })));
    front_place(single, 14060, front_ramp(bgr555(26, 28, 31), 16, 20, 28, 1, 0, 0));
    single.resize(14100, 0);
    out.emplace_back("pelmar/res_wall_single", single);
    // The mode font: letters from 0, end pieces from 2,388, two palettes at 4,084.
    Bytes modefont
        = lz77_compress(front_tiles4(224, [](uint32_t t, uint32_t x, uint32_t y) { return (x + y + t) % 3; }));
    front_place(
        modefont, 2388, lz77_compress(front_tiles4(128, [](uint32_t t, uint32_t x, uint32_t) { return (x + t) % 2; })));
    const Bytes mode_palettes = front_ramp(0, 31, 20, 0, 0, 0, 1);
    front_place(modefont, 4084, mode_palettes);
    modefont.insert(modefont.end(), mode_palettes.begin(), mode_palettes.end());
    out.emplace_back("pelmar/res_modefont", modefont);
    // The medals: tiles from 0, History's six item icons from 108, palette 0 at 692, the items' palette at 724, the
    // panel from 788, palette 1 at 1,108.
    Bytes medals = lz77_compress(front_tiles4(4, [](uint32_t t, uint32_t x, uint32_t y) { return (x ^ y ^ t) % 4; }));
    front_place(medals, 108, lz77_compress(front_tiles4(24, [](uint32_t t, uint32_t x, uint32_t y) {
        return (x + y) % 8 < 2 + t / 4 ? 1 + t / 4 : 0u; // icon i: diagonal stripes of colour 1 + i
    })));
    front_place(medals, 692, front_ramp(0, 31, 24, 0, 0, 0, 0));
    front_place(medals, 724, front_ramp(0, 4, 28, 8, 4, -3, 3));
    front_place(medals, 788, lz77_compress(front_tiles4(64, [](uint32_t, uint32_t x, uint32_t) { return x % 3; })));
    front_place(medals, 1108, front_ramp(0, 20, 20, 31, 0, 0, 0));
    out.emplace_back("pelmar/res_history_medal", medals);
    for (auto& file : history_files())
        out.push_back(std::move(file));
    for (uint32_t index = 0; index < (every_wallpaper ? 31u : 1u); ++index)
        out.emplace_back(std::string("pelmar/res_wall_") + kFrontWallpaperNames[index], wallpaper_file(index));
    // The Versus setup's panels and the COs' medium portraits.
    for (auto& file : versus_art_files())
        out.push_back(std::move(file));
    for (auto& file : survival_art_files())
        out.push_back(std::move(file));
    for (auto& file : gallery_art_files())
        out.push_back(std::move(file));
    for (auto& file : sound_room_art_files())
        out.push_back(std::move(file));
    // The campaign screen's world map and prologue pictures.
    for (auto& file : campaign_screen_files())
        out.push_back(std::move(file));
    return out;
}

void write_front_art(RomTree& tree, bool every_wallpaper)
{
    // The files are the same in every call: made once per process.
    static const std::vector<std::pair<std::string, Bytes>> every = FrontArt().files(true);
    for (size_t i = 0; i < every.size(); ++i) {
        const bool is_wallpaper = every[i].first.rfind("pelmar/res_wall_", 0) == 0
            && every[i].first != "pelmar/res_wall_base" && every[i].first != "pelmar/res_wall_single";
        if (!is_wallpaper || every_wallpaper || every[i].first == "pelmar/res_wall_default")
            tree.add_raw(every[i].first, every[i].second);
    }
    // The battle result screen's faces, portrait and wallpaper.
    write_result_art(tree);
}

} // namespace kit
