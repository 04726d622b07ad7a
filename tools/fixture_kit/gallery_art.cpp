/*
 * Draws stand-alone art for the Gallery and the Sound Room from arithmetic on coordinates and on
 * page, rank and tile numbers, and returns it as pairs of ROM path and bytes without touching the
 * disk. Pixel functions become 4-bit tiles through gallery_picture4, cell functions become tile
 * maps, and colour functions become palettes. Separate tile and map files are LZ77-compressed,
 * while palettes and the digit cell list stay raw. A rank wallpaper instead packs compressed
 * tiles, a compressed map and a raw palette into one file at fixed offsets. The pieces must agree
 * with each other: maps and cell lists name tile numbers, and tiles name palette entries, that
 * other functions here lay out.
 */
#include "tools/fixture_kit/gallery_art.h"

#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/tiles.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace kit {

namespace {

using GalleryPixel = std::function<uint32_t(uint32_t, uint32_t)>;

// A width x height picture of 4-bit tiles laid out a row of width / 8 tiles after another; pixel (x, y) is
// `value(x, y)` (0..15).
Bytes gallery_picture4(uint32_t width, uint32_t height, const GalleryPixel& value)
{
    // Width and height must be multiples of 8, since a partial tile would not be counted here and
    // its pixels would land in another tile's bytes.
    const uint32_t across = width / 8;
    Bytes tiles(static_cast<size_t>(width) * height / 2, 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t tile = (y / 8) * across + x / 8;
            // A tile takes 32 bytes, 4 for each row of 8 pixels. In a 32-wide picture, pixel (9,
            // 10) is in tile 1 * 4 + 1 = 5, so its byte is 5 * 32 + 2 * 4 + 0 = 168.
            const size_t at = static_cast<size_t>(tile) * 32 + (y % 8) * 4 + (x % 8) / 2;
            const uint8_t v = static_cast<uint8_t>(value(x, y) & 15u);
            // Two pixels share a byte, the left one in the low four bits, so the value is OR-ed in
            // to keep its neighbour.
            tiles[at] |= static_cast<uint8_t>(x % 2 == 0 ? v : v << 4);
        }
    return tiles;
}

// Tiles of 8 x 8 whose pixel (x, y) of tile t is `value(t, x, y)`.
Bytes gallery_tiles(uint32_t count, const std::function<uint32_t(uint32_t, uint32_t, uint32_t)>& value)
{
    Bytes tiles;
    for (uint32_t t = 0; t < count; ++t) {
        const Bytes one = gallery_picture4(8, 8, [&](uint32_t x, uint32_t y) { return value(t, x, y); });
        tiles.insert(tiles.end(), one.begin(), one.end());
    }
    return tiles;
}

// `banks` 16-colour palettes; colour i of bank k is `colour(k, i)` (entry 0 of each is black).
Bytes gallery_palettes(uint32_t banks, const std::function<uint16_t(uint32_t, uint32_t)>& colour)
{
    std::vector<uint16_t> colours;
    for (uint32_t k = 0; k < banks; ++k)
        for (uint32_t i = 0; i < 16; ++i)
            colours.push_back(i == 0 ? 0 : colour(k, i));
    return palette(colours);
}

// A 32-wide map of `rows` rows whose entry at (column, row) is `entry(column, row)`.
Bytes gallery_map(uint32_t rows, const std::function<uint16_t(uint32_t, uint32_t)>& entry)
{
    // The map is built at the full 32 x 32 and then cut to the rows asked for, at 32 two-byte
    // entries a row: 24 rows leave 1,536 bytes.
    TileMap map(32, 32);
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t column = 0; column < 32; ++column)
            map.set(column, row, entry(column, row));
    Bytes bytes = map.bytes();
    bytes.resize(static_cast<size_t>(rows) * 64);
    return bytes;
}

// Places a part at a fixed offset, zero-filling any gap before it. The limit is exclusive, so a
// part may end exactly on it; a longer one throws before the file is changed, which keeps it from
// running into the next part.
void gallery_put(Bytes& file, size_t offset, const Bytes& part, size_t limit)
{
    if (offset + part.size() > limit)
        throw std::length_error("gallery art: a part does not fit before the next one");
    if (file.size() < offset + part.size())
        file.resize(offset + part.size(), 0);
    std::copy(part.begin(), part.end(), file.begin() + static_cast<long>(offset));
}

// The number becomes at least three lower-case hex digits, so 0x1c gives "quillsen/01c". The
// buffer has room for up to six digits.
std::string gallery_rom_name(uint32_t number)
{
    char name[16];
    std::snprintf(name, sizeof(name), "quillsen/%03x", number);
    return name;
}

// The seven segments (a top, b top right, c bottom right, d bottom, e bottom left, f top left, g middle) of each
// digit as bits 0..6.
constexpr uint8_t kGallerySegments[10] = { 0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f };

// Indexes the segment table unchecked, so the digit must be 0..9. Digit 1 is 0x06, bits 1 and 2,
// which lights only column 6 at rows 2..6 and 9..13.
uint32_t gallery_digit_pixel(uint32_t digit, uint32_t x, uint32_t y)
{
    const uint8_t on = kGallerySegments[digit];
    const bool middle = x >= 2 && x <= 5;
    const bool top_half = y >= 2 && y <= 6;
    const bool bottom_half = y >= 9 && y <= 13;
    const bool lit = ((on & 0x01) != 0 && y == 1 && middle) || ((on & 0x02) != 0 && x == 6 && top_half)
        || ((on & 0x04) != 0 && x == 6 && bottom_half) || ((on & 0x08) != 0 && y == 14 && middle)
        || ((on & 0x10) != 0 && x == 1 && bottom_half) || ((on & 0x20) != 0 && x == 1 && top_half)
        || ((on & 0x40) != 0 && (y == 7 || y == 8) && middle);
    return lit ? 3 : 0;
}

// The digit tiles: digit d from tile 2d (8 x 16), the label from tile 20 (32 x 16), the zero's extra block tile 30.
Bytes gallery_digit_tiles()
{
    // Room for 96 tiles; whatever the digits, label and block do not cover stays zero.
    Bytes tiles(3072, 0);
    for (uint32_t d = 0; d < 10; ++d) {
        const Bytes glyph
            = gallery_picture4(8, 16, [d](uint32_t x, uint32_t y) { return gallery_digit_pixel(d, x, y); });
        // An 8 x 16 glyph is two tiles, or 64 bytes, so the ten digits fill tiles 0..19 and end at
        // byte 640, just where the label starts.
        std::copy(glyph.begin(), glyph.end(), tiles.begin() + 64 * d);
    }
    const Bytes label = gallery_picture4(32, 16, [](uint32_t x, uint32_t y) {
        if (x == 0 || x == 31 || y == 0 || y == 15)
            return 2u;
        return (x / 4 + y / 4) % 2 == 0 ? 4u : 0u;
    });
    std::copy(label.begin(), label.end(), tiles.begin() + 32 * 20);
    const Bytes block = gallery_picture4(8, 8, [](uint32_t, uint32_t) { return 5u; });
    std::copy(block.begin(), block.end(), tiles.begin() + 32 * 30);
    return tiles;
}

// Stores the low 16 bits of the value, low byte first. The buffer must already hold both bytes.
void gallery_u16(Bytes& bytes, size_t at, uint32_t value)
{
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// One piece of a cell list: shape and size as the handheld's sprite table, x offset, first tile.
void gallery_piece(Bytes& cells, size_t at, uint32_t shape, uint32_t size, uint32_t x, uint32_t tile)
{
    // Shape and size sit in the top two bits of the first two halfwords, and the y offset is left
    // at 0. The 32 x 16 label (shape 1, size 2) therefore gives 0x4000 and 0x8000.
    gallery_u16(cells, at, shape << 14);
    gallery_u16(cells, at + 2, size << 14 | x);
    gallery_u16(cells, at + 4, tile);
}

// The 236-byte cell-list table: offsets of lists 0..10 at bytes 4..25, the lists from byte 26.
Bytes gallery_digit_cells()
{
    Bytes cells(236, 0);
    size_t at = 26;
    for (uint32_t list = 0; list <= 10; ++list) {
        // Offsets count from byte 4, where the offset table itself begins: list 0 at byte 26 is
        // stored as 22, and list 1 at byte 40 as 36.
        gallery_u16(cells, 4 + 2 * list, static_cast<uint32_t>(at - 4));
        const uint32_t count = list == 0 ? 2 : 1;
        gallery_u16(cells, at, count);
        if (list < 10)
            gallery_piece(cells, at + 2, 2, 0, 0, 2 * list); // 8 x 16
        else
            gallery_piece(cells, at + 2, 1, 2, 0, 20); // 32 x 16
        if (list == 0)
            gallery_piece(cells, at + 8, 0, 0, 10, 30); // 8 x 8, left out when drawn
        // A list is a two-byte count plus six bytes a piece. List 0 takes 14 bytes and the other
        // ten take 8 each, so the data ends at byte 120 and the rest of the table stays zero.
        at += 2 + 6 * count;
    }
    return cells;
}

// Entry 3 colours the digits, 2 and 4 the label, 5 the extra block, and 6 and 7 the locked
// placeholder, so reordering the entries recolours all of them.
Bytes gallery_digit_palette()
{
    return palette({ 0, bgr555(31, 31, 31), bgr555(6, 6, 10), bgr555(31, 28, 4), bgr555(10, 20, 31), bgr555(31, 0, 0),
        bgr555(14, 14, 18), bgr555(24, 24, 28), 0, 0, 0, 0, 0, 0, 0, 0 });
}

// An illustration's tiles: 0 blank, 1 rings, 2 horizontal stripes, 3 vertical stripes.
Bytes gallery_picture_tiles(uint32_t page)
{
    return gallery_tiles(4, [page](uint32_t t, uint32_t x, uint32_t y) {
        // Distance from the tile's centre line, 0..3 on either side. The larger of the two
        // distances picks a square ring, and the page number rotates the ring colours within 1..6:
        // on page 28 the outer ring is 1 + (3 + 28) % 6 = 2.
        const uint32_t dx = x < 4 ? 3 - x : x - 4;
        const uint32_t dy = y < 4 ? 3 - y : y - 4;
        switch (t) {
        case 1: return 1 + ((dx > dy ? dx : dy) + page) % 6;
        case 2: return 7 + y % 3;
        case 3: return 10 + x % 3;
        default: return 0u;
        }
    });
}

// Rows 0..3 and 28..31 are the striped bands and the rest is rings whose bank changes every four
// columns. The bank count must match the palette file: on page 28, with 8 banks, column 0 uses
// bank 28 % 8 = 4.
Bytes gallery_picture_map(uint32_t page, uint32_t banks)
{
    return gallery_map(32, [page, banks](uint32_t column, uint32_t row) {
        if (row < 4)
            return map_entry(2);
        if (row >= 28)
            return map_entry(3);
        return map_entry(1, false, false, (column / 4 + page) % banks);
    });
}

Bytes gallery_picture_palette(uint32_t page, uint32_t bytes)
{
    Bytes out = gallery_palettes(10, [page](uint32_t k, uint32_t i) {
        // Entries 7 and up ignore the bank, so the striped tiles look alike under each one; the
        // ring colours 1..6 vary by page and bank.
        if (i >= 7)
            return bgr555(31, 31 - 3 * (i - 7), 8);
        // Past page 31 the unsigned subtraction wraps, but 32 divides the wrap, so the remainder
        // still lands in 0..31: page 37 in bank 0 gives 26.
        return bgr555((page * 5 + k * 3) % 32, (8 + i * 3 + k) % 32, (31 - page + k * 2) % 32);
    });
    // Ten banks are made and the tail is cut off, so 256 bytes keep banks 0..7.
    out.resize(bytes);
    return out;
}

// A rank wallpaper: stripes in colours of ten banks over a 32 x 24 map, the parts at their offsets.
Bytes gallery_rank_wall(uint32_t rank, uint32_t tiles_at, uint32_t map_at, uint32_t palette_at)
{
    const Bytes tiles = lz77_compress(gallery_tiles(
        4, [rank](uint32_t t, uint32_t x, uint32_t y) { return t == 0 ? 0u : 1 + (x + y * t + rank) % 12; }));
    // Only tiles 1..3 are used, never the blank tile 0, and bands of three rows step through banks
    // 0..7 over the 24 rows.
    const Bytes map = lz77_compress(gallery_map(24, [rank](uint32_t column, uint32_t row) {
        return map_entry(1 + (column + row + rank) % 3, false, false, (row / 3) % 10);
    }));
    // The first component reaches 20 + 9 + 1 = 30 at rank 3; a higher rank would go past the
    // five-bit maximum of 31.
    const Bytes colours = gallery_palettes(
        10, [rank](uint32_t k, uint32_t i) { return bgr555(20 + rank * 3 + k % 2, 12 + i, (k * 3 + rank * 5) % 32); });
    Bytes file;
    // Each part's limit is the next part's offset, so tiles or a map that compress too poorly
    // throw instead of being overwritten. The file ends 320 bytes after the palette offset.
    gallery_put(file, tiles_at, tiles, map_at);
    gallery_put(file, map_at, map, palette_at);
    gallery_put(file, palette_at, colours, palette_at + 320);
    return file;
}

// The Sound Room's lower frame: the skin's nine-slice from (4, 6) to (27, 23).
Bytes sound_frame_map()
{
    return gallery_map(32, [](uint32_t column, uint32_t row) {
        if (column < 4 || column > 27 || row < 6 || row > 23)
            return uint16_t { 0 };
        const uint32_t across = column == 4 ? 0 : (column == 27 ? 2 : 1);
        const uint32_t down = row == 6 ? 0 : (row == 23 ? 2 : 1);
        // Tiles 1..9 are the nine slices in reading order, so the corners are 1, 3, 7 and 9. The
        // centre, which would be 5, is left blank like the area outside the frame.
        return across == 1 && down == 1 ? uint16_t { 0 } : static_cast<uint16_t>(1 + across + 3 * down);
    });
}

// The distance in half pixels of (x, y) from the middle of a 32 x 32 picture, squared.
uint32_t sound_distance2(uint32_t x, uint32_t y)
{
    // Doubling keeps the centre, which lies between pixels 15 and 16, in whole numbers. The
    // offsets run over odd values from -31 to 31, hence the signed type.
    const int32_t dx = static_cast<int32_t>(2 * x) - 31;
    const int32_t dy = static_cast<int32_t>(2 * y) - 31;
    return static_cast<uint32_t>(dx * dx + dy * dy);
}

// Two 32 x 32 pictures of 16 tiles each, one after the other: the box in tiles 0..15, the cone in
// tiles 16..31.
Bytes sound_speaker_tiles()
{
    Bytes both = gallery_picture4(32, 32, [](uint32_t x, uint32_t y) {
        const bool edge = x == 0 || x == 31 || y == 0 || y == 31;
        return edge ? 2u : 1u;
    });
    const Bytes cone = gallery_picture4(32, 32, [](uint32_t x, uint32_t y) {
        const uint32_t d = sound_distance2(x, y);
        // A radius of 30 half pixels, or 15 pixels; outside it colour 0 leaves the cone's corners
        // empty. Inside, bands of 230 give colours 3..6: pixel (23, 23) has distance 450, so band
        // 1 and colour 4.
        if (d > 900)
            return 0u;
        return 3 + (d / 230) % 4;
    });
    both.insert(both.end(), cone.begin(), cone.end());
    return both;
}

// The play picture fills tiles 0..15 and the stop picture tiles 16..31, with the same border and
// background.
Bytes sound_button_tiles()
{
    Bytes both = gallery_picture4(32, 32, [](uint32_t x, uint32_t y) {
        const bool edge = x < 2 || x > 29 || y < 2 || y > 29;
        // The triangle narrows to the right, from rows 6..25 at column 10 to rows 13..18 at column
        // 24. The test x >= 10 must come first, because x - 10 is unsigned.
        const bool triangle = x >= 10 && x <= 24 && y >= 6 + (x - 10) / 2 && y <= 25 - (x - 10) / 2;
        return edge ? 2u : (triangle ? 7u : 1u);
    });
    const Bytes stop = gallery_picture4(32, 32, [](uint32_t x, uint32_t y) {
        const bool edge = x < 2 || x > 29 || y < 2 || y > 29;
        const bool square = x >= 10 && x <= 21 && y >= 10 && y <= 21;
        return edge ? 2u : (square ? 5u : 1u);
    });
    both.insert(both.end(), stop.begin(), stop.end());
    return both;
}

// Three 64 x 32 pieces, each with its own run of 32 tiles. Only the first has a left edge and only
// the last a right edge, so side by side they join into one 192-pixel bar without seams.
Bytes sound_title_bar()
{
    Bytes bar;
    for (uint32_t piece = 0; piece < 3; ++piece) {
        const Bytes one = gallery_picture4(64, 32, [piece](uint32_t x, uint32_t y) {
            if (y < 4 || y > 27)
                return 0u;
            const bool edge = y == 4 || y == 27 || (piece == 0 && x == 0) || (piece == 2 && x == 63);
            return edge ? 2u : 1u;
        });
        bar.insert(bar.end(), one.begin(), one.end());
    }
    return bar;
}

} // namespace

// Returns the Gallery's files, each path once, with contents ready to be stored as they are.
std::vector<std::pair<std::string, Bytes>> gallery_art_files()
{
    std::vector<std::pair<std::string, Bytes>> out;
    out.emplace_back("quillsen/04f", lz77_compress(gallery_digit_tiles()));
    out.emplace_back("quillsen/050", gallery_digit_cells());
    out.emplace_back("quillsen/051", gallery_digit_palette());
    // The illustrations of pages 28..37: tiles, map, palette (page 31 shares page 30's palette file).
    const uint32_t files[10][3] = { { 0x1c, 0x1d, 0x1e }, { 0x1f, 0x20, 0x21 }, { 0x22, 0x23, 0x26 },
        { 0x24, 0x25, 0x26 }, { 0x27, 0x28, 0x29 }, { 0x2a, 0x2b, 0x2c }, { 0x2d, 0x2e, 0x2f }, { 0x30, 0x31, 0x32 },
        { 0x33, 0x34, 0x35 }, { 0x36, 0x37, 0x38 } };
    for (uint32_t i = 0; i < 10; ++i) {
        const uint32_t page = 28 + i;
        // The palette size also sets the map's bank count below, 256 / 32 = 8 for page 28 and 10
        // for the others, so no map cell names a bank its palette lacks.
        const uint32_t bytes = page == 28 ? 256 : 320;
        out.emplace_back(gallery_rom_name(files[i][0]), lz77_compress(gallery_picture_tiles(page)));
        out.emplace_back(gallery_rom_name(files[i][1]), lz77_compress(gallery_picture_map(page, bytes / 32)));
        // Index 3 is page 31, whose palette number 0x26 was already added with page 30's colours;
        // adding it again would give one path two contents.
        if (i != 3)
            out.emplace_back(gallery_rom_name(files[i][2]), gallery_picture_palette(page, bytes));
    }
    // The locked placeholder: a cross (pages 39 and 40) or a frame (page 41) in the digits' palette.
    out.emplace_back("quillsen/052", lz77_compress(gallery_tiles(3, [](uint32_t t, uint32_t x, uint32_t y) {
        return t == 0 ? 0u : (t == 1 ? 6u : ((x + y) % 2 == 0 ? 6u : 7u));
    })));
    out.emplace_back("quillsen/053", lz77_compress(gallery_map(32, [](uint32_t column, uint32_t row) {
        // The diagonals run from columns 4 and 27 on row 0 to columns 27 and 4 on row 23, centred
        // in the 32 columns. Rows 24 and below stay blank.
        const bool cross = row < 24 && (column == row + 4 || column + row == 27);
        return map_entry(cross ? 1 : 0);
    })));
    out.emplace_back("quillsen/054", lz77_compress(gallery_map(32, [](uint32_t column, uint32_t row) {
        // A border two cells thick around the top 32 x 24 cells: columns 0, 1, 30 and 31, and rows
        // 0, 1, 22 and 23.
        const bool frame = row < 24 && (column < 2 || column > 29 || row < 2 || row > 21);
        return map_entry(frame ? 2 : 0);
    })));
    // The numbers are the rank, then the byte offsets of tiles, map and palette, which must ascend
    // with enough room between them for the compressed parts.
    out.emplace_back("pelmar/res_totalrank_wall1", gallery_rank_wall(1, 18892, 39444, 41168));
    out.emplace_back("pelmar/res_totalrank_wall2", gallery_rank_wall(2, 14988, 30820, 32476));
    out.emplace_back("pelmar/res_totalrank_wall3", gallery_rank_wall(3, 15424, 33968, 35688));
    return out;
}

// Returns the Sound Room's files in the same form: compressed tiles and map, raw palettes.
std::vector<std::pair<std::string, Bytes>> sound_room_art_files()
{
    std::vector<std::pair<std::string, Bytes>> out;
    out.emplace_back("quillsen/04e", lz77_compress(sound_frame_map()));
    out.emplace_back("quillsen/045", lz77_compress(sound_speaker_tiles()));
    out.emplace_back("quillsen/047",
        palette({ 0, bgr555(8, 8, 10), bgr555(2, 2, 3), bgr555(28, 28, 30), bgr555(18, 18, 22), bgr555(10, 10, 14),
            bgr555(4, 4, 6), bgr555(4, 28, 8), 0, 0, 0, 0, 0, 0, 0, 0 }));
    out.emplace_back("quillsen/048", lz77_compress(sound_button_tiles()));
    out.emplace_back("quillsen/04b", lz77_compress(sound_title_bar()));
    out.emplace_back(
        "quillsen/04d", palette({ 0, bgr555(4, 6, 16), bgr555(24, 26, 31), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    // Tile t is filled with colour t except for its bottom row, which stays empty and leaves a gap
    // between stacked tiles; tile 0 is wholly blank.
    out.emplace_back("quillsen/049",
        lz77_compress(gallery_tiles(16, [](uint32_t t, uint32_t, uint32_t y) { return y == 7 ? 0u : t; })));
    // Entry 0 is kept at zero and the other 15 form a ramp, from (2, 30, 2) at entry 1 to (30, 16,
    // 2) at entry 15, all within five bits.
    std::vector<uint16_t> meter { 0 };
    for (uint32_t i = 1; i < 16; ++i)
        meter.push_back(bgr555(2 * i, 31 - i, 2));
    out.emplace_back("quillsen/04a", palette(meter));
    return out;
}

} // namespace kit
