/*
 * Paints invented power cut-in graphics straight into the global presentation tables and writes
 * the files those tables name into a ROM tree. bind() clears and fills the tables, placing each
 * compressed piece at a fixed offset through place_cutin, and leaves the super power, swap view
 * and field effects to three helpers. put_presentation() and field_tables() run bind() first and
 * then export the resulting bytes. write_portraits() needs no earlier bind(), since portrait and
 * effect names come from the same static functions on both sides. Painters, maps and palettes
 * agree only through literal colour indexes and offsets, so both sides must change together.
 */
#include "tools/fixture_kit/cutin_art.h"

#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation_tables.h"
#include "tools/fixture_kit/art_bits.h"
#include "tools/fixture_kit/commanders_writer.h"
#include "tools/fixture_kit/kit_font.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/native_ui_writer.h"
#include "tools/fixture_kit/obj_cells.h"
#include "tools/fixture_kit/power_art_file.h"
#include "tools/fixture_kit/presentation_writer.h"
#include "tools/fixture_kit/rom_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace kit {

namespace {

// A character's position here is its glyph number in the name font. The 64 characters and the
// terminator make 65 bytes, and the assertion keeps the string in step with the 64-glyph loop in
// bind().
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz012345678 -'";
static_assert(sizeof(kAlphabet) == 65);

// Writes the low half first, so 0x00010002 is stored as the halfwords 0x0002 and 0x0001.
void put_u32(uint8_t* at, uint32_t value)
{
    put_u16(at, static_cast<uint16_t>(value));
    put_u16(at + 2, static_cast<uint16_t>(value >> 16));
}

// Copies `bytes` into a table at `at`, refusing to run past `limit`.
void place_cutin(uint8_t* table, uint32_t limit, uint32_t at, const Bytes& bytes)
{
    // The limit is the end offset of the slot, not its length: a piece at 728 with limit 1048 has
    // 320 bytes of room. The check stops a grown stream from running into the piece or palette
    // behind it.
    if (at + bytes.size() > limit)
        throw std::length_error("cut-in art does not fit its table");
    std::memcpy(table + at, bytes.data(), bytes.size());
}

// Sets pixel (x, y) of an image of `columns` tiles per row, 4 bits per pixel.
void put(Bytes& tiles, uint32_t columns, uint32_t x, uint32_t y, uint8_t index)
{
    // Tiles are stored one after another, 4 bytes per pixel row. With 2 columns, pixel (9, 10)
    // lies in tile 2 * 1 + 1 = 3, row 2, first byte, which is byte 104 of the image.
    const uint32_t tile = columns * (y / 8) + x / 8;
    uint8_t& byte = tiles[tile * kTileBytes + (y % 8) * 4 + (x % 8) / 2];
    // Two pixels share a byte, even x in the low nibble, so the neighbour's half is kept. The
    // index must stay within 0..15, because for an even x a larger one would spill into the other
    // pixel.
    byte
        = (x & 1) != 0 ? static_cast<uint8_t>((byte & 0x0F) | index << 4) : static_cast<uint8_t>((byte & 0xF0) | index);
}

// Band tiles: 0 transparent, 1 the band's edge, 2 and 3 its two stripes (diagonal).
Bytes band_tiles()
{
    // Room for 64 tiles, of which only 0..3 matter to band_map(). With one column per row in
    // put(), tile n starts at y = 8 * n, hence the offsets 8, 16 and 24 below.
    Bytes tiles(2048, 0);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            put(tiles, 1, x, 8 + y, 1);
            // Stripes are 4 pixels wide with a period of 8, so they continue without a seam from
            // one tile to the next.
            put(tiles, 1, x, 16 + y, ((x + y) / 4) % 2 == 0 ? 2 : 3);
            // The added 8 is one full stripe period: it keeps the unsigned difference above zero
            // when y exceeds x and leaves the pattern unshifted.
            put(tiles, 1, x, 24 + y, ((x + 8 - y) / 4) % 2 == 0 ? 2 : 3);
        }
    return tiles;
}

// The band map: 24 rows of 32 entries; rows 5 and 18 the edge, rows 6..17 stripes (the invader map mirrors
// the stripes).
Bytes band_map(bool invader)
{
    Bytes map(1536, 0);
    for (uint32_t row = 0; row < 24; ++row)
        for (uint32_t column = 0; column < 32; ++column) {
            uint16_t entry = 0;
            if (row == 5 || row == 18)
                entry = 1;
            else if (row > 5 && row < 18)
                entry = invader ? 3 : 2;
            put_u16(map.data() + 2 * (row * 32 + column), entry);
        }
    return map;
}

// A 16 x 32 glyph from the kit's 8 x 16 readable glyph doubled; outline colour 1, body colour 2.
Bytes letter(const UiDataBuilder& ui, char character)
{
    // 2 x 4 tiles of 32 bytes. The source glyph has 4 bytes per row, low nibble first, the same
    // nibble order put() writes.
    Bytes glyph(256, 0);
    const auto& source = ui.glyph(static_cast<uint8_t>(character));
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const uint8_t byte = source[y * 4 + x / 2];
            const uint8_t value = (x & 1) != 0 ? byte >> 4 : byte & 15;
            // Every source value above 1 collapses into the body colour, because bind() gives the
            // font palette just an outline and a body entry.
            const uint8_t index = value == 0 ? 0 : value == 1 ? 1 : 2;
            // Each source pixel becomes a 2 x 2 block; source pixel (3, 5) fills x 6..7 and y
            // 10..11.
            for (uint32_t dy = 0; dy < 2; ++dy)
                for (uint32_t dx = 0; dx < 2; ++dx)
                    put(glyph, 2, 2 * x + dx, 2 * y + dy, index);
        }
    return glyph;
}

// A 64 x 64 portrait: background colour 1, a frame colour 2, a face colour 3 with eyes colour 4.
Bytes portrait()
{
    Bytes tiles(2048, 0);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            // The tests run from back to front and a later one overrides an earlier one, so the
            // eyes have to come after the face disc. Indexes 1..4 are the palette entries bind()
            // sets for each CO.
            uint8_t index = 1;
            if (x < 2 || y < 2 || x > 61 || y > 61)
                index = 2;
            const int dx = static_cast<int>(x) - 32;
            const int dy = static_cast<int>(y) - 30;
            // A disc of radius 18 around (32, 30), compared by squares in signed arithmetic
            // because dx and dy go negative left of and above the centre.
            if (dx * dx + dy * dy < 18 * 18)
                index = 3;
            if ((x == 25 || x == 26 || x == 38 || x == 39) && y >= 24 && y < 30)
                index = 4;
            put(tiles, 8, x, y, index);
        }
    return tiles;
}

// A width x height tile map whose tile rows `first`..`last` (tile rows) hold `tile`, the rest 0.
Bytes cutin_rows_map(uint32_t width, uint32_t height, uint32_t first, uint32_t last, uint16_t tile)
{
    Bytes map(2 * width * height, 0);
    // The last row is inclusive, and rows past the height are dropped rather than written beyond
    // the map.
    for (uint32_t row = first; row <= last && row < height; ++row)
        for (uint32_t column = 0; column < width; ++column)
            put_u16(map.data() + 2 * (row * width + column), tile);
    return map;
}

// The super power's pieces: the banner, the band strip, the edge sprites, the change layer.
void bind_super()
{
    // These two pieces share power_break_resource with the band maps placed by bind(), so its
    // clearing must come before this call. Their slots, 1436..1699 and 1700..2155, lie between the
    // invader map and the edge animation.
    place_cutin(power_break_resource, 1700, 1436, lz77_compress(cutin_rows_map(32, 32, 10, 11, 2)));
    place_cutin(power_break_resource, 2156, 1700, lz77_compress(plain_tiles(4)));
    // The edge animation in offset form: frame table at 4, animation table at 6, one sequence {8 frames of
    // frame 0, loop} at 8, frame 0 (a 16 x 16 sprite) at 16.
    uint8_t* animation = power_break_resource + 2156;
    // Table entries are relative to their own table: the frame entry 12 at offset 4 gives 4 + 12 =
    // 16, and the animation entry 2 at offset 6 gives 6 + 2 = 8. The sequence is pairs of duration
    // and frame, ended by duration 0.
    const uint16_t words[] = { 4, 6, 12, 2, 8, 0, 0, 255 };
    for (uint32_t index = 0; index < 8; ++index)
        put_u16(animation + 2 * index, words[index]);
    const Bytes edge = obj_cells({ { 0, 0, 0, 0, 1, 0 } });
    // Header and sprite together must end before offset 2272, 116 bytes after the animation's
    // start, because bind() has already stored the army palettes there.
    std::memcpy(animation + 16, edge.data(), edge.size());

    std::memset(super_banner_resource, 0, sizeof(super_banner_resource));
    place_cutin(super_banner_resource, 364, 0, lz77_compress(plain_tiles(4)));
    place_cutin(super_banner_resource, 764, 364, lz77_compress(cutin_rows_map(32, 32, 20, 27, 1)));
    std::memset(super_change_resource, 0, sizeof(super_change_resource));
    place_cutin(super_change_resource, 9536, 0, lz77_compress(plain_tiles(4)));
    place_cutin(super_change_resource, 11124, 9536, lz77_compress(cutin_rows_map(32, 32, 0, 23, 3)));
    // The palette follows the map's slot at 11124. Entries 1..3 are set here and entry 0 keeps the
    // zero from the clearing above.
    put_u16(super_change_resource + 11124 + 2, pack_bgr555(31, 31, 24));
    put_u16(super_change_resource + 11124 + 4, pack_bgr555(31, 24, 8));
    put_u16(super_change_resource + 11124 + 6, pack_bgr555(31, 16, 4));
}

// A CO wallpaper file: 8-bit tiles LZ77 at 0, the 64 x 32 map LZ77 at 256, a 512-byte palette at 1024.
Bytes wallpaper()
{
    // Two 8-bit tiles of 64 bytes: tile 0 stays colour 0 and tile 1 is filled with colour 7. The
    // map names tile 1 everywhere.
    Bytes tiles(2 * 64, 0);
    std::memset(tiles.data() + 64, 7, 64);
    Bytes file(1536, 0);
    const Bytes packedTiles = lz77_compress(tiles);
    const Bytes packedMap = lz77_compress(cutin_rows_map(64, 32, 0, 31, 1));
    // The map stream may use 256..1023, that is 768 bytes, before it would reach the palette. The
    // offsets are the ones bind() publishes in the wallpaper tables.
    if (packedTiles.size() > 256 || packedMap.size() > 768)
        throw std::length_error("wallpaper does not fit");
    std::memcpy(file.data(), packedTiles.data(), packedTiles.size());
    std::memcpy(file.data() + 256, packedMap.data(), packedMap.size());
    // Byte 14 is palette entry 7, the one colour tile 1 uses.
    put_u16(file.data() + 1024 + 14, pack_bgr555(8, 10, 20));
    return file;
}

// The swap view's caption: 27 glyphs of 16 x 32 (A..Z, then '*' at byte 6656), each a frame of colour 1
// around a fill of colour 2 narrowing with the letter's index; the caption layer and the army colours.
void bind_swap()
{
    Bytes glyphs(6912, 0);
    for (uint32_t glyph = 0; glyph < 27; ++glyph)
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                const bool edge = x == 0 || x == 15 || y == 0 || y == 31;
                const uint8_t index = edge ? 1 : (x > glyph % 8 && x < 15 - glyph % 8 ? 2 : 0);
                const uint32_t tile = 2 * (y / 8) + x / 8;
                // The same pixel layout as put() with two tiles per row, shifted by 256 bytes for
                // each earlier glyph.
                uint8_t& byte = glyphs[256 * glyph + tile * kTileBytes + (y % 8) * 4 + (x % 8) / 2];
                byte = (x & 1) != 0 ? static_cast<uint8_t>((byte & 0x0F) | index << 4)
                                    : static_cast<uint8_t>((byte & 0xF0) | index);
            }
    std::memset(power_change_font, 0, sizeof(power_change_font));
    // All 27 glyphs form one stream, which must end before the caption palette at 1064.
    place_cutin(power_change_font, 1064, 0, lz77_compress(glyphs));
    put_u16(power_change_font + 1064 + 2, pack_bgr555(31, 31, 31));
    put_u16(power_change_font + 1064 + 4, pack_bgr555(6, 6, 20));
    std::memset(power_change_resource, 0, sizeof(power_change_resource));
    place_cutin(power_change_resource, 9536, 0, lz77_compress(plain_tiles(4)));
    place_cutin(power_change_resource, 11124, 9536, lz77_compress(cutin_rows_map(32, 32, 8, 15, 1)));
    put_u16(power_change_resource + 11124 + 2, pack_bgr555(31, 31, 31));
    // Army 0 gets (0, 8, 31) and army 15 gets (30, 8, 1), so red and blue stay inside the 5-bit
    // range for all 16 rows.
    for (uint32_t army = 0; army < 16; ++army)
        put_u16(power_change_resource + 11272 + 2 * army, pack_bgr555(army * 2, 8, 31 - army * 2));
}

// The field effects: the names of the nine effect files and palette files (written by write_portraits), the CO
// power's cell list (one 16 x 16 sprite centred on the cell) and
// the super power's sprite animation (three frames of 4 each, then the end).
void bind_field()
{
    std::memset(power_effect_files, 0, sizeof(power_effect_files));
    std::memset(power_effect_palettes, 0, sizeof(power_effect_palettes));
    // Each name fills a 48-byte row, and the clearing above supplies its terminator. The leading
    // slash is added here only; the tree's entries are written without it.
    for (uint32_t index = 0; index < CommandersBuilder::kFieldEffectFiles; ++index) {
        const std::string file = "/" + CutinArt::effect_file_name(index);
        const std::string palette = "/" + CutinArt::effect_palette_name(index);
        std::memcpy(power_effect_files + 48 * index, file.data(), file.size());
        std::memcpy(power_effect_palettes + 48 * index, palette.data(), palette.size());
    }
    // A 16 x 16 sprite starting at -8 on both axes has its middle on the cell.
    const Bytes cells = obj_cells({ { -8, 0, -8, 0, 1, 0 } });
    // The copy is cut to the table's size. The table is not cleared first, so bytes behind the
    // list keep their loaded values.
    std::memcpy(port_direct_data_02166eb4, cells.data(), std::min(cells.size(), sizeof(port_direct_data_02166eb4)));
    // Offset form: frame table at 4 (one frame at +20), animation table at 6 (sequence at +2).
    std::memset(port_direct_gTileSpriteFile, 0, sizeof(port_direct_gTileSpriteFile));
    // Entries count from their own table again: 4 + 20 = 24 is the cell list copied below, and 6 +
    // 2 = 8 is the sequence (4, 0), (4, 0), (4, 0), (0, 1).
    const uint16_t words[] = { 4, 6, 20, 2, 4, 0, 4, 0, 4, 0, 0, 1 };
    for (uint32_t index = 0; index < 12; ++index)
        put_u16(port_direct_gTileSpriteFile + 2 * index, words[index]);
    std::memcpy(port_direct_gTileSpriteFile + 24, cells.data(), cells.size());
    // The special strike's sprite: the same form, one frame held 30 frames, then the end.
    std::memset(port_direct_data_02134d68, 0, sizeof(port_direct_data_02134d68));
    // One sequence step leaves a shorter header, so the cell list moves up to 4 + 12 = 16.
    const uint16_t blast[] = { 4, 6, 12, 2, 30, 0, 0, 1 };
    for (uint32_t index = 0; index < 8; ++index)
        put_u16(port_direct_data_02134d68 + 2 * index, blast[index]);
    std::memcpy(port_direct_data_02134d68 + 16, cells.data(), cells.size());
}

} // namespace

// CO 3 gives "kitface03". The portrait table stores this bare name, while write_portraits() puts
// "syogun/" in front of it.
std::string CutinArt::portrait_name(uint32_t co)
{
    char name[32];
    std::snprintf(name, sizeof(name), "kitface%02u", co);
    return name;
}

void CutinArt::bind()
{
    // The band: tiles, both maps, the five army palettes.
    std::memset(power_break_resource, 0, sizeof(power_break_resource));
    // The tiles must compress to at most 728 bytes, since the first map begins there; the two maps
    // then have 320 and 388 bytes.
    place_cutin(power_break_resource, 728, 0, lz77_compress(band_tiles()));
    place_cutin(power_break_resource, 1048, 728, lz77_compress(band_map(false)));
    place_cutin(power_break_resource, 1436, 1048, lz77_compress(band_map(true)));
    const uint16_t armies[5][4] = {
        { pack_bgr555(4, 2, 2), pack_bgr555(31, 31, 31), pack_bgr555(31, 8, 4), pack_bgr555(24, 4, 2) },
        { pack_bgr555(2, 2, 6), pack_bgr555(31, 31, 31), pack_bgr555(6, 12, 31), pack_bgr555(4, 6, 24) },
        { pack_bgr555(4, 4, 2), pack_bgr555(31, 31, 31), pack_bgr555(31, 28, 4), pack_bgr555(24, 20, 2) },
        { pack_bgr555(2, 4, 2), pack_bgr555(31, 31, 31), pack_bgr555(6, 26, 6), pack_bgr555(2, 18, 4) },
        { pack_bgr555(3, 2, 4), pack_bgr555(31, 31, 31), pack_bgr555(20, 6, 26), pack_bgr555(14, 4, 20) },
    };
    // Each army owns a 32-byte row of 16 colours. Only the first four are written, as the band
    // tiles use indexes 0..3.
    for (uint32_t army = 0; army < 5; ++army)
        for (uint32_t colour = 0; colour < 4; ++colour)
            put_u16(power_break_resource + 2272 + 32 * army + 2 * colour, armies[army][colour]);

    // The name font.
    UiDataBuilder ui;
    readable_font(ui);
    std::memset(power_alphabet, 0, sizeof(power_alphabet));
    std::memcpy(power_alphabet, kAlphabet, sizeof(kAlphabet));
    std::memset(power_break_font, 0, sizeof(power_break_font));
    std::memset(power_font_offsets, 0, sizeof(power_font_offsets));
    uint32_t at = 0;
    // Every letter is compressed on its own so that it can be found by its 16-bit offset. The
    // streams lie back to back, and all 64 together must end before the palette at 5668.
    for (uint32_t index = 0; index < 64; ++index) {
        const Bytes stream = lz77_compress(letter(ui, kAlphabet[index]));
        place_cutin(power_break_font, 5668, at, stream);
        put_u16(power_font_offsets + 2 * index, static_cast<uint16_t>(at));
        at += static_cast<uint32_t>(stream.size());
    }
    // Entries 1 and 2 are the outline and body indexes that letter() paints.
    put_u16(power_break_font + 5668 + 2, pack_bgr555(2, 2, 2));
    put_u16(power_break_font + 5668 + 4, pack_bgr555(31, 31, 31));

    // The portrait: one 64 x 64 sprite below the origin; file names and palettes per CO.
    std::memset(power_portrait_oam, 0, sizeof(power_portrait_oam));
    place_cutin(power_portrait_oam, sizeof(power_portrait_oam), 0, obj_cells({ { 0, 0, 0, 0, 3, 0 } }));
    std::memset(power_portrait_files, 0, sizeof(power_portrait_files));
    // Starts at 1, so row 0 of the portrait names stays zero, and row 0 of the CO palettes and
    // wallpaper tables keeps what was loaded.
    for (uint32_t co = 1; co < CommandersBuilder::kCos; ++co) {
        const std::string name = portrait_name(co);
        std::memcpy(power_portrait_files + 48 * co, name.data(), name.size());
        uint8_t* palette = port_co_palettes + 32 * co;
        std::memset(palette, 0, 32);
        // The background shifts from blue towards red in eight steps: CO 10 has 10 % 8 = 2, giving
        // red 10 and blue 25. COs eight apart share a colour.
        put_u16(palette + 2, pack_bgr555(4 + co % 8 * 3, 10, 31 - co % 8 * 3));
        put_u16(palette + 4, pack_bgr555(31, 31, 31));
        put_u16(palette + 6, pack_bgr555(31, 24, 18));
        put_u16(palette + 8, pack_bgr555(2, 2, 2));
        const std::string wall = "/syogun/kitwall";
        std::memset(transition_wallpaper_paths + 48 * co, 0, 48);
        std::memcpy(transition_wallpaper_paths + 48 * co, wall.data(), wall.size());
        // File size, map offset and palette offset must match the layout wallpaper() builds, or a
        // reader would look for the map or palette in the wrong place.
        put_u32(transition_wallpaper_sizes + 4 * co, 1536);
        put_u32(transition_wallpaper_maps + 4 * co, 256);
        put_u32(transition_wallpaper_palettes + 4 * co, 1024);
    }
    bind_super();
    bind_swap();
    bind_field();
}

std::string CutinArt::effect_file_name(uint32_t index)
{
    return "kitfx" + std::to_string(index);
}

std::string CutinArt::effect_palette_name(uint32_t index)
{
    return "kitfxpal" + std::to_string(index);
}

// Starting at 1 keeps index 0, the transparent one, out of the effect tiles; nine files use
// indexes 1..9.
uint32_t CutinArt::field_effect_colour_index(uint32_t file)
{
    return 1 + file;
}

// A drawn colour leads back to both files: red 5 means index 5, so tile file 4, and green 12 means
// palette file 12 / 3 = 4.
uint16_t CutinArt::field_effect_colour(uint32_t palette, uint32_t entry)
{
    return pack_bgr555(entry, 3 * palette, 31);
}

void CutinArt::put_presentation(PresentationWriter& writer)
{
    // The export copies whole global tables, so they have to hold the kit's art before their
    // addresses and sizes are handed over.
    bind();
    const PresentationTable tables[] = {
        { "power_break_resource", power_break_resource, sizeof(power_break_resource) },
        { "power_alphabet", power_alphabet, sizeof(power_alphabet) },
        { "power_break_font", power_break_font, sizeof(power_break_font) },
        { "power_font_offsets", power_font_offsets, sizeof(power_font_offsets) },
        { "power_change_font", power_change_font, sizeof(power_change_font) },
        { "power_change_resource", power_change_resource, sizeof(power_change_resource) },
        { "power_portrait_oam", power_portrait_oam, sizeof(power_portrait_oam) },
        { "power_portrait_files", power_portrait_files, sizeof(power_portrait_files) },
        { "super_banner_resource", super_banner_resource, sizeof(super_banner_resource) },
        { "super_change_resource", super_change_resource, sizeof(super_change_resource) },
        { "power_effect_files", power_effect_files, sizeof(power_effect_files) },
        { "power_effect_palettes", power_effect_palettes, sizeof(power_effect_palettes) },
    };
    put_presentation_tables(writer, tables);
}

std::vector<std::pair<std::string, Bytes>> CutinArt::field_tables()
{
    // Binding again makes the result independent of earlier calls, and the returned vectors are
    // copies that later writes to the tables do not touch.
    bind();
    return {
        { "port_direct_data_02166eb4",
            Bytes(port_direct_data_02166eb4, port_direct_data_02166eb4 + sizeof(port_direct_data_02166eb4)) },
        { "port_direct_gTileSpriteFile",
            Bytes(port_direct_gTileSpriteFile, port_direct_gTileSpriteFile + sizeof(port_direct_gTileSpriteFile)) },
        { "port_direct_data_02134d68",
            Bytes(port_direct_data_02134d68, port_direct_data_02134d68 + sizeof(port_direct_data_02134d68)) },
    };
}

void CutinArt::write_portraits(RomTree& tree)
{
    // One face image serves every CO; the CO palettes give each its own background.
    const Bytes face = portrait();
    for (uint32_t co = 1; co < CommandersBuilder::kCos; ++co)
        tree.add_lz77("syogun/" + portrait_name(co), face);
    tree.add_raw("syogun/kitwall", wallpaper());
    for (uint32_t index = 0; index < CommandersBuilder::kFieldEffectFiles; ++index) {
        const auto colour = static_cast<uint8_t>(field_effect_colour_index(index));
        // 128 tiles of 32 bytes, with the index in both nibbles: file 4 is filled with 0x55.
        tree.add_lz77(effect_file_name(index), Bytes(4096, static_cast<uint8_t>(colour | colour << 4)));
        Bytes effectPalette(32, 0);
        for (uint32_t entry = 1; entry < 16; ++entry)
            put_u16(effectPalette.data() + 2 * entry, field_effect_colour(index, entry));
        tree.add_raw(effect_palette_name(index), effectPalette);
    }
    // The special strike: layer tiles, a map of tile 1 everywhere, the layer palette, sprite tiles and palette.
    tree.add_lz77("syogun/1fe", plain_tiles(4));
    // 32 x 32 map entries of two bytes each.
    Bytes blastMap(2048, 0);
    for (uint32_t entry = 0; entry < 1024; ++entry)
        put_u16(blastMap.data() + 2 * entry, 1);
    tree.add_raw("syogun/1fd", blastMap);
    Bytes blastPalette(32, 0);
    put_u16(blastPalette.data() + 2 * 2, pack_bgr555(31, 20, 8));
    tree.add_raw("syogun/1ff", blastPalette);
    tree.add_lz77("syogun/1fb", plain_tiles(8));
    tree.add_raw("syogun/1fc", blastPalette);
}

} // namespace kit
