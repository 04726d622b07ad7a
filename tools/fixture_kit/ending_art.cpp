// The campaign ending's credits file and pictures.
#include "tools/fixture_kit/ending_art.h"

#include "tools/fixture_kit/art_bits.h"
#include "tools/fixture_kit/kit_font.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/rom_tree.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace kit {

namespace {

constexpr uint32_t kCreditPageCount = 28;
constexpr uint32_t kCreditLineCount = 6;
constexpr uint32_t kCreditTextBytes = 64;

// A 4-bit sprite of `width` x `height` pixels (width / 8 tiles a row of tiles), all transparent.
struct EndingSprite {
    uint32_t width;
    uint32_t height;
    Bytes tiles;
    EndingSprite(uint32_t w, uint32_t h)
        : width(w)
        , height(h)
        , tiles(w * h / 2, 0)
    {
    }
    void put(uint32_t x, uint32_t y, uint8_t value)
    {
        if (x < width && y < height)
            put_tile_pixel(tiles, (y / 8) * (width / 8) + x / 8, x % 8, y % 8, value);
    }
    void box(uint32_t x0, uint32_t y0, uint32_t w, uint32_t h, uint8_t value)
    {
        for (uint32_t y = y0; y < y0 + h; ++y)
            for (uint32_t x = x0; x < x0 + w; ++x)
                put(x, y, value);
    }
    // A text in the readable font, each body pixel a scale x scale block, characters 6 x scale apart.
    void text(uint32_t x, uint32_t y, const std::string& characters, uint32_t scale, uint8_t value)
    {
        for (size_t i = 0; i < characters.size(); ++i) {
            const char* const* rows = readable_glyph(characters[i]);
            if (rows == nullptr)
                continue;
            for (uint32_t row = 0; row < 7; ++row)
                for (uint32_t column = 0; column < 5; ++column)
                    if (rows[row][column] == '#')
                        box(x + static_cast<uint32_t>(i) * 6 * scale + column * scale, y + row * scale, scale, scale,
                            value);
        }
    }
};

// A palette: colour 0 black, then ramps of fifteen steps of the given channels (0..31) from a third to full.
Bytes ending_palette(uint32_t red, uint32_t green, uint32_t blue, uint32_t colours = 16)
{
    Bytes palette(2 * colours, 0);
    for (uint32_t n = 1; n < colours; ++n) {
        const uint32_t step = 1 + (n - 1) % 15;
        put_u16(palette.data() + 2 * n,
            pack_bgr555(red * (7 + step) / 22, green * (7 + step) / 22, blue * (7 + step) / 22));
    }
    return palette;
}

// A 32-column map of `rows` rows whose cells show tiles 1..15 in blocks of `block` cells, shifted by `seed`; rows
// from `first_row` on only, the others empty.
Bytes ending_map(uint32_t rows, uint32_t block, uint32_t seed, uint32_t first_row = 0, uint32_t bank = 0)
{
    Bytes map(rows * 64, 0);
    for (uint32_t row = first_row; row < rows; ++row)
        for (uint32_t column = 0; column < 32; ++column)
            put_u16(map.data() + 2 * (row * 32 + column),
                static_cast<uint16_t>((1 + (row / block + column / block + seed) % 15) | bank << 12));
    return map;
}

// Bytes placed at fixed offsets of one file; throws std::length_error when a piece would overlap the next.
class EndingPacked {
public:
    EndingPacked& at(uint32_t offset, const Bytes& piece)
    {
        if (offset < bytes_.size())
            throw std::length_error("ending art piece overlaps the one before it");
        bytes_.resize(offset, 0);
        bytes_.insert(bytes_.end(), piece.begin(), piece.end());
        return *this;
    }
    EndingPacked& pad(uint32_t size)
    {
        if (bytes_.size() < size)
            bytes_.resize(size, 0);
        return *this;
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// A full-screen layer: tiles, map and palette files under quillsen.
void ending_layer(RomTree& tree, uint32_t base, uint32_t tile_bytes, uint32_t seed, const Bytes& palette)
{
    char names[3][16];
    for (uint32_t i = 0; i < 3; ++i)
        std::snprintf(names[i], sizeof(names[i]), "quillsen/%03x", base + i);
    tree.add_lz77(names[0], ending_tiles(tile_bytes)).add_lz77(names[1], ending_map(32, 2 + seed % 3, seed));
    tree.add_raw(names[2], palette);
}

// The credits font: glyph i's upper tile (i mod 32) + 64 (i / 32), its lower tile 32 further, bank 1 128 tiles on;
// letters A..Z are glyphs 0..25, then "," "." "-" "'"; bank 0 in colour 1, bank 1 in colour 2.
Bytes ending_credits_font()
{
    Bytes font(8192, 0);
    const std::string glyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ,.-'";
    for (uint32_t bank = 0; bank < 2; ++bank)
        for (uint32_t i = 0; i < glyphs.size(); ++i) {
            const char* const* rows = readable_glyph(glyphs[i]);
            if (rows == nullptr)
                continue;
            const uint32_t upper = i % 32 + 64 * (i / 32) + 128 * bank;
            for (uint32_t y = 1; y < 15; ++y)
                for (uint32_t x = 1; x < 6; ++x)
                    if (rows[(y - 1) / 2][x - 1] == '#')
                        put_tile_pixel(font, y < 8 ? upper : upper + 32, x, y % 8, static_cast<uint8_t>(1 + bank));
        }
    return font;
}

// Four blocks of 8 x 32 map entries for the credits' panel band: framed boxes of tiles 1..15 in banks 0..3.
Bytes ending_panels()
{
    Bytes panels(2048, 0);
    for (uint32_t block = 0; block < 4; ++block)
        for (uint32_t row = 1; row < 7; ++row)
            for (uint32_t column = 0; column < 32; ++column)
                if (column % 8 != 0)
                    put_u16(panels.data() + 2 * (block * 256 + row * 32 + column),
                        static_cast<uint16_t>((1 + (column / 8 + row + block) % 15) | block << 12));
    return panels;
}

// A 64 x 64 rank stamp: a framed square with the stamp's letter.
Bytes ending_stamp(uint32_t stamp)
{
    EndingSprite sprite(64, 64);
    sprite.box(4, 4, 56, 56, 12);
    sprite.box(8, 8, 48, 48, 4);
    sprite.text(22, 18, std::string(1, "SABC"[stamp]), 4, 15);
    return sprite.tiles;
}

// The recap's score art: "SCORE" over the two 32 x 16 pieces and the 16 x 16 piece, digits 0..9 from byte 1024 at
// 128 bytes each, and "PTS" in the 32 x 16 unit piece at byte 2304.
Bytes ending_points()
{
    Bytes points(2560, 0);
    EndingSprite label(32, 16);
    label.text(2, 4, "SCO", 1, 15);
    EndingSprite label2(32, 16);
    label2.text(2, 4, "RE", 1, 15);
    EndingSprite colon(16, 16);
    colon.box(6, 6, 2, 2, 15);
    colon.box(6, 10, 2, 2, 15);
    EndingSprite unit(32, 16);
    unit.text(4, 4, "PTS", 1, 15);
    std::copy(label.tiles.begin(), label.tiles.end(), points.begin());
    std::copy(label2.tiles.begin(), label2.tiles.end(), points.begin() + 256);
    std::copy(colon.tiles.begin(), colon.tiles.end(), points.begin() + 512);
    for (uint32_t digit = 0; digit < 10; ++digit) {
        EndingSprite glyph(16, 16);
        glyph.text(3, 1, std::string(1, static_cast<char>('0' + digit)), 2, 15);
        std::copy(glyph.tiles.begin(), glyph.tiles.end(), points.begin() + 1024 + 128 * digit);
    }
    std::copy(unit.tiles.begin(), unit.tiles.end(), points.begin() + 2304);
    return points;
}

// A layer of a packed file: tiles as a compressed stream, map of 32 x 24 entries.
Bytes ending_rank_map(uint32_t first_row, uint32_t rows, uint32_t seed)
{
    Bytes map(1536, 0);
    for (uint32_t row = first_row; row < first_row + rows && row < 24; ++row)
        for (uint32_t column = 0; column < 32; ++column)
            put_u16(map.data() + 2 * (row * 32 + column), static_cast<uint16_t>(1 + (column / 4 + seed) % 3));
    return map;
}

void ending_totalrank(RomTree& tree)
{
    // The walls {A, B, C, P}: layer 1's tiles at 0 and map at A, layer 0's tiles at B and map at C, palette at P.
    const uint32_t walls[3][4]
        = { { 17172, 18892, 39444, 41168 }, { 13312, 14988, 30820, 32476 }, { 13864, 15424, 33968, 35688 } };
    for (uint32_t wall = 0; wall < 3; ++wall) {
        const uint32_t* row = walls[wall];
        Bytes palette = ending_palette(wall == 2 ? 24 : 8, 12, wall == 0 ? 24 : 10, 160);
        EndingPacked file;
        file.at(0, lz77_compress(ending_tiles(64 * kTileBytes)))
            .at(row[0], lz77_compress(ending_rank_map(0, 24, wall)))
            .at(row[1], lz77_compress(ending_tiles(64 * kTileBytes)))
            .at(row[2], lz77_compress(ending_rank_map(0, 24, wall + 1)))
            .at(row[3], palette);
        tree.add_raw("pelmar/res_totalrank_wall" + std::to_string(wall + 1), file.bytes());
    }
    // The title's two pieces: the left 32 x 32 and the right 16 x 32, each stored on its own.
    EndingSprite left(32, 32);
    EndingSprite right(16, 32);
    left.text(2, 8, "RA", 2, 15);
    right.text(0, 8, "N", 2, 15);
    // One buffer sized for both pieces: appending the right piece to a copy of the left one makes GCC 12 at -O2 and
    // above report a false out-of-bounds copy (-Warray-bounds).
    Bytes pieces(left.tiles.size() + right.tiles.size());
    std::copy(right.tiles.begin(), right.tiles.end(), std::copy(left.tiles.begin(), left.tiles.end(), pieces.begin()));
    EndingPacked rank;
    rank.at(0, lz77_compress(ending_tiles(4 * kTileBytes)))
        .at(472, lz77_compress(ending_rank_map(2, 3, 0)))
        .at(688, ending_palette(31, 28, 8))
        .at(720, lz77_compress(pieces))
        .at(1044, ending_palette(31, 31, 31))
        .pad(1076);
    tree.add_raw("pelmar/res_totalrank", rank.bytes());
    EndingPacked lang;
    lang.at(0, lz77_compress(ending_tiles(16 * kTileBytes)))
        .at(4304, lz77_compress(ending_rank_map(7, 12, 1)))
        .at(5056, ending_palette(30, 30, 26));
    tree.add_raw("pelmar/res_totalrank_lang_E", lang.bytes());
    Bytes blink(32, 0);
    for (uint32_t n = 0; n < 16; ++n)
        put_u16(blink.data() + 2 * n, pack_bgr555(31, 2 * n, 0));
    tree.add_raw("pelmar/res_icon_blink", blink);
}

void ending_result_objects(RomTree& tree)
{
    EndingSprite seal(32, 16);
    seal.box(0, 0, 32, 16, 8);
    seal.text(4, 4, "END", 1, 15);
    Bytes rank_palettes;
    const uint32_t hues[4][3] = { { 31, 26, 4 }, { 20, 24, 31 }, { 10, 28, 10 }, { 28, 12, 12 } };
    for (const auto& hue : hues) {
        const Bytes palette = ending_palette(hue[0], hue[1], hue[2]);
        rank_palettes.insert(rank_palettes.end(), palette.begin(), palette.end());
    }
    EndingPacked objects;
    const uint32_t stamp_at[4] = { 0, 1388, 2532, 3412 };
    for (uint32_t stamp = 0; stamp < 4; ++stamp)
        objects.at(stamp_at[stamp], lz77_compress(ending_stamp(stamp)));
    objects.at(4020, lz77_compress(seal.tiles)).at(5324, ending_palette(31, 8, 8)).at(5420, rank_palettes).pad(5548);
    tree.add_raw("pelmar/res_result_obj", objects.bytes());
    Bytes point_palettes = ending_palette(31, 31, 31);
    const Bytes second = ending_palette(31, 28, 10);
    point_palettes.insert(point_palettes.end(), second.begin(), second.end());
    EndingPacked points;
    points.at(252, lz77_compress(ending_points())).at(2472, point_palettes).pad(2536);
    tree.add_raw("pelmar/res_result_point_obj", points.bytes());
}

} // namespace

std::vector<CreditPageSpec> ending_credit_pages()
{
    const char* const roles[] = { "DIRECTOR", "PROGRAM", "MAP DESIGN", "ART", "SOUND", "TESTING", "SUPPORT" };
    const char* const names[] = { "A. MARLOW", "B. OKONJO", "C. LINDQVIST", "D. FERRAZ", "E. NAKASHIMA", "F. DUVAL" };
    std::vector<CreditPageSpec> pages;
    for (uint32_t p = 0; p < kCreditPageCount; ++p) {
        CreditPageSpec page { 30 + p, {} };
        page.lines.push_back({ 2, roles[p % 7] });
        const uint32_t count = 1 + p % 5;
        for (uint32_t n = 0; n < count; ++n)
            page.lines.push_back({ static_cast<uint8_t>(n == 0 ? 1 : (n % 2 == 0 ? 3 : 1)), names[(p + n) % 6] });
        pages.push_back(page);
    }
    pages.front().lines = { { 1, "KORVATH" }, { 2, "STAFF" } };
    return pages;
}

Bytes ending_tiles(uint32_t bytes, bool first_drawn)
{
    Bytes tiles(bytes, 0);
    for (uint32_t tile = first_drawn ? 0 : 1; tile < bytes / kTileBytes; ++tile)
        for (uint32_t y = 0; y < 7; ++y)
            for (uint32_t x = 0; x < 7; ++x)
                put_tile_pixel(tiles, tile, x, y, static_cast<uint8_t>(1 + tile % 15));
    return tiles;
}

Bytes ending_title_glyphs()
{
    constexpr uint32_t kRecord = 520;
    Bytes glyphs(65 * kRecord, 0);
    const std::string characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
    for (uint32_t i = 0; i <= characters.size(); ++i) {
        uint8_t* record = glyphs.data() + kRecord * i;
        const bool end = i == characters.size();
        const uint32_t character = end ? 0 : static_cast<uint8_t>(characters[i]);
        const uint32_t width = end ? 8 : (characters[i] == ' ' ? 10 : 18);
        put_u16(record, static_cast<uint16_t>(character));
        put_u16(record + 4, static_cast<uint16_t>(width));
        if (end || characters[i] == ' ')
            continue;
        EndingSprite picture(32, 32);
        picture.text(9, 5, std::string(1, characters[i]), 3, 15);
        std::copy(picture.tiles.begin(), picture.tiles.end(), record + 8);
    }
    return glyphs;
}

Bytes credits_file(const std::vector<CreditPageSpec>& pages)
{
    if (pages.size() != kCreditPageCount)
        throw std::invalid_argument("credits need 28 pages");
    ByteWriter out;
    out.text("KEK1");
    for (const CreditPageSpec& page : pages) {
        if (page.lines.size() > kCreditLineCount)
            throw std::invalid_argument("a credit page holds six lines");
        out.u32(page.time);
        for (uint32_t l = 0; l < kCreditLineCount; ++l) {
            if (l >= page.lines.size()) {
                out.fill(1 + kCreditTextBytes);
                continue;
            }
            const CreditLineSpec& line = page.lines[l];
            if (line.text.size() >= kCreditTextBytes)
                throw std::invalid_argument("a credit line holds 63 characters");
            out.u8(line.kind).text(line.text).fill(kCreditTextBytes - line.text.size());
        }
    }
    return out.take();
}

void write_ending_art(RomTree& tree)
{
    // The clear picture and the upper screen's back (layer 1) and front (layer 2, two maps: normal and hard).
    ending_layer(tree, 0x2A, 0x8000, 0, ending_palette(10, 20, 31, 256));
    ending_layer(tree, 0x13, 0x6000, 1, ending_palette(31, 20, 8, 256));
    tree.add_lz77("quillsen/016", ending_tiles(0x8000))
        .add_lz77("quillsen/019", ending_map(32, 4, 5, 16))
        .add_lz77("quillsen/01a", ending_map(32, 3, 2, 14))
        .add_raw("quillsen/01b", ending_palette(8, 31, 12, 48));
    // The epilogue pictures of scenes 1..4.
    const uint32_t hues[4][3] = { { 31, 12, 12 }, { 12, 31, 12 }, { 31, 31, 8 }, { 20, 10, 31 } };
    for (uint32_t scene = 0; scene < 4; ++scene)
        ending_layer(tree, 0x2D + 3 * scene, 0x8000, scene + 2,
            ending_palette(hues[scene][0], hues[scene][1], hues[scene][2], 256));
    // The credits: layer 1 (05e..060), layer 0 (061..063), the font and its colours, the band's tiles, panels and
    // 64 colours, and the end card.
    ending_layer(tree, 0x5E, 0x2800, 3, ending_palette(20, 20, 31));
    tree.add_lz77("quillsen/061", ending_tiles(0x4000))
        .add_lz77("quillsen/062", ending_map(32, 8, 1))
        .add_raw("quillsen/063", ending_palette(6, 6, 14, 80))
        .add_lz77("quillsen/064", ending_credits_font());
    Bytes font_palette = ending_palette(31, 31, 31);
    put_u16(font_palette.data() + 2, pack_bgr555(31, 31, 31));
    put_u16(font_palette.data() + 4, pack_bgr555(31, 28, 6));
    tree.add_raw("quillsen/065", font_palette);
    Bytes band_palette;
    const uint32_t band_hues[4][3] = { { 31, 16, 16 }, { 16, 31, 16 }, { 16, 16, 31 }, { 31, 31, 16 } };
    for (const auto& hue : band_hues) {
        const Bytes bank = ending_palette(hue[0], hue[1], hue[2]);
        band_palette.insert(band_palette.end(), bank.begin(), bank.end());
    }
    tree.add_lz77("quillsen/066", ending_tiles(0x8000))
        .add_lz77("quillsen/067", ending_panels())
        .add_raw("quillsen/068", band_palette);
    // The end card: "THE END" on the card's 128 tiles, shown on map rows 10..13.
    EndingSprite card_text(256, 32);
    card_text.text(44, 2, "THE END", 4, 15);
    Bytes card_map(2048, 0);
    for (uint32_t row = 0; row < 4; ++row)
        for (uint32_t column = 0; column < 32; ++column)
            put_u16(card_map.data() + 2 * ((row + 10) * 32 + column), static_cast<uint16_t>(row * 32 + column));
    tree.add_lz77("quillsen/069", card_text.tiles)
        .add_lz77("quillsen/06a", card_map)
        .add_raw("quillsen/06b", ending_palette(31, 31, 31));
    // The recap's day caption: "TIME" and "DAYS", and its colours.
    EndingSprite time_art(32, 32);
    time_art.text(2, 4, "TIME", 1, 15);
    time_art.text(2, 20, "DAYS", 1, 15);
    tree.add_lz77("quillsen/05c", time_art.tiles).add_raw("quillsen/05d", ending_palette(31, 31, 20));
    // The final mission's terrain code table: code c is terrain c mod 16.
    Bytes terrain(1024, 0);
    for (uint32_t code = 0; code < terrain.size(); ++code)
        terrain[code] = static_cast<uint8_t>(code % 16);
    tree.add_lz77("bmap/002", terrain);
    ending_result_objects(tree);
    ending_totalrank(tree);
}

} // namespace kit
