#include "tools/fixture_kit/result_art.h"

#include "tools/fixture_kit/art_bits.h"
#include "tools/fixture_kit/byte_patch.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/obj_cells.h"
#include "tools/fixture_kit/presentation_writer.h"
#include "tools/fixture_kit/tiles.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

namespace kit {

namespace {

// COs with art rows, the bytes of a file-name row and of the decoded images.
constexpr uint32_t kResultCos = 28;
constexpr uint32_t kResultRow = 48;
constexpr size_t kResultFaceBytes = 1152;
constexpr size_t kResultPortraitBytes = 13824;
constexpr size_t kResultNameBytes = 512;

// A picture of w x h pixels whose pixel (x, y) has the colour index `at(x, y)`.
Picture result_picture(uint32_t width, uint32_t height, const std::function<uint32_t(int32_t, int32_t)>& at)
{
    Picture picture(height, std::string(width, '.'));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            picture[y][x] = kPictureDigits[at(static_cast<int32_t>(x), static_cast<int32_t>(y)) & 15u];
    return picture;
}

// The seven segments (top, upper right, lower right, bottom, lower left, upper left, middle) of each digit.
constexpr uint8_t kSegments[10] = { 0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F };

// A seven-segment digit `glyph` pixels wide at the left of a cell `cell` pixels wide and `height` high, strokes
// `thick` pixels wide, in colour 1.
Picture result_digit(uint32_t digit, int32_t cell, int32_t glyph, int32_t height, int32_t thick)
{
    const uint8_t on = kSegments[digit];
    const int32_t middle = height / 2;
    return result_picture(static_cast<uint32_t>(cell), static_cast<uint32_t>(height), [&](int32_t x, int32_t y) {
        if (x >= glyph)
            return 0u;
        const bool left = x < thick;
        const bool right = x >= glyph - thick;
        const bool upper = y <= middle;
        const bool lit = ((on & 1) && y < thick) || ((on & 2) && right && upper) || ((on & 4) && right && !upper)
            || ((on & 8) && y >= height - thick) || ((on & 16) && left && !upper) || ((on & 32) && left && upper)
            || ((on & 64) && y >= middle - thick / 2 && y < middle - thick / 2 + thick);
        return lit ? 1u : 0u;
    });
}

// A round head with a smile (happy) or a square head with a frown, 32 x 32.
Picture result_face(bool happy)
{
    return result_picture(32, 32, [happy](int32_t x, int32_t y) -> uint32_t {
        const int32_t dx = x - 16;
        const int32_t dy = y - 16;
        const int32_t mouth = happy ? 24 - dx * dx / 16 : 21 + dx * dx / 16;
        if ((x == 11 || x == 12 || x == 20 || x == 21) && y >= 10 && y < 14)
            return 4;
        if (dx >= -7 && dx <= 7 && y == mouth)
            return 4;
        if (happy) {
            const int32_t d = dx * dx + dy * dy;
            return d < 13 * 13 ? 2 : (d < 15 * 15 ? 1 : 0);
        }
        if (x < 3 || x > 28 || y < 3 || y > 28)
            return 0;
        return x < 5 || x > 26 || y < 5 || y > 26 ? 1 : 3;
    });
}

// A standing figure, 64 x 64: a head over a widening body.
Picture result_portrait()
{
    return result_picture(64, 64, [](int32_t x, int32_t y) -> uint32_t {
        const int32_t dx = x - 32;
        const int32_t dy = y - 14;
        if (dx * dx + dy * dy < 10 * 10)
            return 3;
        const int32_t half = 6 + (y - 24) / 2;
        if (y >= 24 && dx >= -half && dx <= half)
            return dx == -half || dx == half ? 1 : 2;
        return 0;
    });
}

// A CO's name image: a 64 x 16 plate with five marks, lit by the bits of the CO id (two 32 x 16 pieces).
Bytes result_name(uint32_t co)
{
    const Picture plate = result_picture(64, 16, [co](int32_t x, int32_t y) -> uint32_t {
        if (y < 1 || y > 14)
            return 0;
        if (x == 0 || x == 63 || y == 1 || y == 14)
            return 1;
        const int32_t mark = (x - 4) / 12;
        if (x >= 4 && (x - 4) % 12 < 8 && y >= 4 && y < 12 && mark < 5)
            return (co >> mark & 1u) != 0 ? 3 : 2;
        return 0;
    });
    Picture left;
    Picture right;
    for (const std::string& row : plate) {
        left.push_back(row.substr(0, 32));
        right.push_back(row.substr(32));
    }
    Bytes bytes = tiles4(left);
    const Bytes second = tiles4(right);
    bytes.insert(bytes.end(), second.begin(), second.end());
    bytes.resize(kResultNameBytes, 0);
    return bytes;
}

// A file-name row of every CO.
void result_rows(Bytes& rows, const std::string& name)
{
    std::fill(rows.begin(), rows.end(), uint8_t { 0 });
    for (uint32_t co = 0; co < kResultCos; ++co)
        std::memcpy(rows.data() + kResultRow * co, name.data(), name.size());
}

// Copies `bytes` over the start of a record (the rest keeps its size and becomes zero).
void result_put(PresentationWriter& presentation, const char* name, const Bytes& bytes)
{
    Bytes& record = presentation.record(name);
    if (bytes.size() > record.size())
        throw std::length_error(std::string("result art does not fit ") + name);
    std::fill(record.begin(), record.end(), uint8_t { 0 });
    std::copy(bytes.begin(), bytes.end(), record.begin());
}

// Tiles 1 and 2 of a layer: single colours 1 and 2 (tile 0 blank).
Bytes result_layer_tiles()
{
    Bytes tiles(32, 0);
    const Bytes one = solid_tile4(1);
    const Bytes two = solid_tile4(2);
    tiles.insert(tiles.end(), one.begin(), one.end());
    tiles.insert(tiles.end(), two.begin(), two.end());
    return tiles;
}

// The nine-slice frame of the selector skin over columns c0..c1 and rows r0..r1 of a 32 x 32 map.
Bytes result_frame_map(uint32_t c0, uint32_t c1, uint32_t r0, uint32_t r1)
{
    TileMap map(32, 32);
    for (uint32_t row = r0; row <= r1; ++row)
        for (uint32_t column = c0; column <= c1; ++column) {
            const uint32_t band = row == r0 ? 0 : (row == r1 ? 2 : 1);
            const uint32_t part = column == c0 ? 0 : (column == c1 ? 2 : 1);
            map.set(column, row, map_entry(1 + 3 * band + part));
        }
    return map.bytes();
}

// The wallpaper every CO shares: 8-bit tiles 1 and 2 in a checker of 4 x 4-tile blocks; and its map and palette
// offsets inside the file.
struct ResultWall {
    Bytes file;
    uint32_t map_at = 0;
    uint32_t palette_at = 0;
};
ResultWall result_wall()
{
    Bytes tiles(64, 0);
    const Bytes one = solid_tile8(1);
    const Bytes two = solid_tile8(2);
    tiles.insert(tiles.end(), one.begin(), one.end());
    tiles.insert(tiles.end(), two.begin(), two.end());
    TileMap map(64, 32);
    for (uint32_t row = 0; row < 32; ++row)
        for (uint32_t column = 0; column < 64; ++column)
            map.set(column, row, map_entry((row / 4 + column / 4) % 2 == 0 ? 1 : 2));
    std::vector<uint16_t> colours(256, 0);
    colours[0] = pack_bgr555(2, 4, 8);
    colours[1] = pack_bgr555(6, 18, 20);
    colours[2] = pack_bgr555(4, 8, 16);
    ResultWall wall;
    const Bytes colourBytes = palette(colours);
    wall.file = wallpaper(tiles, map.bytes(), colourBytes);
    const size_t tilesStream = (lz77_compress(tiles).size() + 3) / 4 * 4;
    wall.map_at = static_cast<uint32_t>(tilesStream);
    wall.palette_at = static_cast<uint32_t>(wall.file.size() - colourBytes.size());
    return wall;
}

} // namespace

void put_result_art(PresentationWriter& presentation)
{
    result_rows(presentation.record("result_happy_files"), kResultHappyFile);
    result_rows(presentation.record("result_sad_files"), kResultSadFile);
    result_rows(presentation.record("result_portrait_files"), kResultPortraitFile);
    // A face is one 32 x 32 piece, a portrait one 64 x 64 piece standing on the row (centred on the column), a name
    // two 32 x 16 pieces.
    result_put(presentation, "result_face_cells", obj_cells({ { 0, 0, 0, 0, 2, 0 } }));
    result_put(presentation, "result_portrait_cells", obj_cells({ { -64, 0, -32, 0, 3, 0 } }));
    result_put(presentation, "result_name_cells", obj_cells({ { 0, 1, 0, 0, 2, 0 }, { 0, 1, 32, 0, 2, 8 } }));
    Bytes names(kResultNameBytes * kResultCos, 0);
    Bytes sizes(4 * kResultCos, 0);
    for (uint32_t co = 1; co < kResultCos; ++co) {
        const Bytes name = result_name(co);
        std::copy(name.begin(), name.end(), names.begin() + static_cast<std::ptrdiff_t>(kResultNameBytes * co));
        put_u32le(sizes, 4 * co, static_cast<uint32_t>(kResultNameBytes));
    }
    result_put(presentation, "result_names", names);
    result_put(presentation, "result_name_sizes", sizes);
    result_put(presentation, "result_name_palette",
        bgr555_palette({ 0, pack_bgr555(2, 2, 6), pack_bgr555(26, 26, 30), pack_bgr555(31, 24, 4) }));

    // The banners: a wide band of colour 1 framed by colour 2 on the upper screen, a narrow band of colour 2 below.
    result_put(presentation, "result_winlose_tiles", result_layer_tiles());
    result_put(presentation, "result_win_map",
        TileMap(32, 32)
            .fill(0, 8, 32, 1, map_entry(2))
            .fill(0, 9, 32, 6, map_entry(1))
            .fill(0, 15, 32, 1, map_entry(2))
            .bytes());
    result_put(presentation, "result_lose_map", TileMap(32, 32).fill(0, 10, 32, 4, map_entry(2)).bytes());
    result_put(
        presentation, "result_winlose_palette", bgr555_palette({ 0, pack_bgr555(31, 26, 6), pack_bgr555(30, 12, 4) }));

    // The caption: eight hollow 32 x 32 blocks, the i-th with a bar at row 4 i.
    Bytes caption;
    for (uint32_t letter = 0; letter < 8; ++letter) {
        const Bytes tiles = tiles4(result_picture(32, 32, [letter](int32_t x, int32_t y) -> uint32_t {
            if (x < 3 || x > 28 || y < 3 || y > 28)
                return 0;
            if (x < 6 || x > 25 || y < 6 || y > 25)
                return 1;
            return y / 4 == static_cast<int32_t>(letter) ? 2 : 0;
        }));
        caption.insert(caption.end(), tiles.begin(), tiles.end());
    }
    result_put(presentation, "result_caption_tiles", caption);
    result_put(
        presentation, "result_caption_palette", bgr555_palette({ 0, pack_bgr555(31, 30, 20), pack_bgr555(28, 6, 6) }));

    // The decorations: a diamond of tile 1 on the left (bank 0) and of tile 2 on the right (bank 1).
    result_put(presentation, "result_lion_tiles", result_layer_tiles());
    TileMap lion(32, 32);
    TileMap unicorn(32, 32);
    for (uint32_t row = 0; row < 32; ++row)
        for (uint32_t column = 0; column < 8; ++column) {
            const int32_t d = static_cast<int32_t>(column > 3 ? column - 4 : 3 - column);
            if (static_cast<int32_t>(row) >= 2 + d && static_cast<int32_t>(row) <= 13 - d) {
                lion.set(column, row, map_entry(1));
                unicorn.set(31 - column, row, map_entry(2, false, false, 1));
            }
        }
    result_put(presentation, "result_lion_map", lion.bytes());
    result_put(presentation, "result_unicorn_map", unicorn.bytes());
    Bytes lionColours = bgr555_palette({ 0, pack_bgr555(22, 14, 4) });
    const Bytes unicornColours = bgr555_palette({ 0, 0, pack_bgr555(30, 30, 31) });
    lionColours.insert(lionColours.end(), unicornColours.begin(), unicornColours.end());
    result_put(presentation, "result_lion_palette", lionColours);

    // The statistics frames and the digits.
    result_put(presentation, "result_stats_main_map", result_frame_map(1, 30, 1, 22));
    result_put(presentation, "result_stats_sub_map", result_frame_map(1, 30, 2, 21));
    Bytes small;
    Bytes large;
    for (uint32_t digit = 0; digit < 10; ++digit) {
        const Bytes s = tiles4(result_digit(digit, 8, 6, 16, 2));
        const Bytes l = tiles4(result_digit(digit, 16, 10, 16, 3));
        small.insert(small.end(), s.begin(), s.end());
        large.insert(large.end(), l.begin(), l.end());
    }
    result_put(presentation, "result_stats_digits", small);
    result_put(presentation, "result_point_digits", large);
    result_put(presentation, "result_point_palette", bgr555_palette({ 0, pack_bgr555(31, 29, 12) }));

    // Every CO's transition wallpaper is the shared one.
    const ResultWall wall = result_wall();
    Bytes& paths = presentation.record("transition_wallpaper_paths");
    result_rows(paths, std::string("/") + kResultWallFile);
    Bytes& fileSizes = presentation.record("transition_wallpaper_sizes");
    Bytes& maps = presentation.record("transition_wallpaper_maps");
    Bytes& palettes = presentation.record("transition_wallpaper_palettes");
    for (uint32_t co = 0; co < kResultCos; ++co) {
        put_u32le(fileSizes, 4 * co, static_cast<uint32_t>(wall.file.size()));
        put_u32le(maps, 4 * co, wall.map_at);
        put_u32le(palettes, 4 * co, wall.palette_at);
    }
}

void write_result_art(RomTree& tree)
{
    Bytes happy = tiles4(result_face(true));
    happy.resize(kResultFaceBytes, 0);
    Bytes sad = tiles4(result_face(false));
    sad.resize(kResultFaceBytes, 0);
    Bytes portrait = tiles4(result_portrait());
    portrait.resize(kResultPortraitBytes, 0);
    tree.add_lz77(std::string("syogun/") + kResultHappyFile, happy);
    tree.add_lz77(std::string("syogun/") + kResultSadFile, sad);
    tree.add_lz77(std::string("syogun/") + kResultPortraitFile, portrait);
    tree.add_raw(kResultWallFile, result_wall().file);
}

} // namespace kit
