#include "tools/fixture_kit/campaign_screen_art.h"

#include "tools/fixture_kit/art_bits.h"
#include "tools/fixture_kit/byte_patch.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/menu_art_writer.h"
#include "tools/fixture_kit/presentation_writer.h"

#include <algorithm>
#include <cstring>

namespace kit {

namespace {

constexpr uint32_t kScreenArtMissions = 28;
constexpr uint32_t kScreenArtFirstMap = 224;
constexpr uint32_t kScreenArtRowBytes = 20;
// CO slots per mission in the header table, offers per mission in the picks table.
constexpr uint32_t kScreenArtSlots = 8;
constexpr uint32_t kScreenArtOffers = 28;
// The world files' fixed offsets: the palette file's colours, the two backgrounds' map streams.
constexpr uint32_t kScreenArtPaletteFileSize = 15500;
constexpr uint32_t kScreenArtPaletteAt = 15112;
constexpr uint32_t kScreenArtLowerSplit = 19580;
constexpr uint32_t kScreenArtUpperSplit = 21436;

Bytes screen_art_palette(std::initializer_list<uint16_t> colours, size_t bytes)
{
    Bytes palette(bytes, 0);
    size_t i = 0;
    for (uint16_t colour : colours) {
        if (2 * i + 1 < bytes)
            put_u16(palette.data() + 2 * i, colour);
        ++i;
    }
    return palette;
}

// A cell list of one object: (x, y) offset, shape and size, tile.
Bytes screen_art_cell(uint32_t shape, uint32_t size, int32_t x, int32_t y, uint32_t tile, size_t bytes)
{
    Bytes cells(bytes, 0);
    put_u16le(cells, 0, 1);
    put_u16le(cells, 2, (static_cast<uint32_t>(y) & 0xFFu) | shape << 14);
    put_u16le(cells, 4, (static_cast<uint32_t>(x) & 0x1FFu) | size << 14);
    put_u16le(cells, 6, tile);
    return cells;
}

// Tiles first .. first + count - 1 filled with `colour`, a border of colour 1.
void screen_art_block(Bytes& tiles, uint32_t first, uint32_t columns, uint32_t rows, uint8_t colour)
{
    for (uint32_t y = 0; y < rows * 8; ++y)
        for (uint32_t x = 0; x < columns * 8; ++x) {
            const bool edge = x == 0 || y == 0 || x + 1 == columns * 8 || y + 1 == rows * 8;
            put_tile_pixel(tiles, first + (y / 8) * columns + x / 8, x % 8, y % 8, edge ? 1 : colour);
        }
}

void put_screen_art_markers(PresentationWriter& presentation)
{
    Bytes& tiles = presentation.record("campaign_marker_tiles");
    std::fill(tiles.begin(), tiles.end(), uint8_t { 0 });
    // Flags: frames 0..3 (tiles 0..15) in colours 2..5, cleared flags (16..31) in colours 6..9.
    for (uint32_t frame = 0; frame < 8; ++frame)
        screen_art_block(tiles, 4 * frame, 2, 2, static_cast<uint8_t>(2 + frame));
    // Old tags (32 and 72, 32 x 16), callouts (112 and 136, 32 x 16), tags (160 and 200, 64 x 32).
    for (uint32_t first : { 32u, 72u, 112u, 136u })
        screen_art_block(tiles, first, 4, 2, 10);
    for (uint32_t first : { 160u, 200u })
        screen_art_block(tiles, first, 8, 4, 11);
    // Digits 0..9 (tiles 240 + 2d, 8 x 16): d + 1 rows of colour 12.
    for (uint32_t d = 0; d < 10; ++d)
        for (uint32_t y = 0; y < 16; y += 2)
            if (y / 2 <= d)
                for (uint32_t x = 1; x < 7; ++x)
                    put_tile_pixel(tiles, 240 + 2 * d + y / 8, x, y % 8, 12);
    presentation.record("campaign_marker_palette") = screen_art_palette(
        { 0, pack_bgr555(2, 2, 2), pack_bgr555(31, 8, 8), pack_bgr555(31, 16, 8), pack_bgr555(31, 24, 8),
            pack_bgr555(31, 31, 8), pack_bgr555(8, 31, 8), pack_bgr555(8, 24, 16), pack_bgr555(8, 16, 24),
            pack_bgr555(8, 8, 31), pack_bgr555(31, 31, 31), pack_bgr555(28, 28, 20), pack_bgr555(4, 4, 12), 0, 0, 0, 0,
            pack_bgr555(2, 2, 2), pack_bgr555(31, 31, 28) },
        64);
    presentation.record("campaign_flag_cells") = screen_art_cell(0, 1, 0, 0, 0, 8);
    presentation.record("campaign_callout_cells") = screen_art_cell(1, 2, 0, 0, 0, 16);
    presentation.record("campaign_tag_cells") = screen_art_cell(1, 3, 0, 0, 0, 16);
    presentation.record("campaign_digit_cells") = screen_art_cell(2, 0, 0, 0, 0, 8);
    presentation.record("campaign_small_cells") = screen_art_cell(0, 1, 0, 0, 0, 16);
    // The rank icons' palette (colour 12, the blinking one, stays dark until the blink colour replaces it) and the
    // blink: a ramp from dark green to white.
    presentation.record("campaign_rank_palette")
        = screen_art_palette({ 0, pack_bgr555(2, 2, 2), pack_bgr555(24, 20, 4), pack_bgr555(31, 28, 10), 0, 0, 0, 0, 0,
                                 0, 0, 0, pack_bgr555(4, 4, 4) },
            32);
    Bytes blink(32, 0);
    for (uint32_t i = 0; i < 16; ++i)
        put_u16(blink.data() + 2 * i, pack_bgr555(2 * i, 16 + i, 2 * i));
    presentation.record("campaign_rank_blink") = blink;
}

// A 64 x 32 map of tile `tile` where `inside(column, row)` holds, 0 elsewhere.
template <typename Inside> Bytes screen_art_map(uint32_t columns, uint32_t rows, uint32_t tile, Inside inside)
{
    Bytes map(columns * rows * 2, 0);
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t column = 0; column < columns; ++column)
            if (inside(column, row))
                put_u16le(map, 2 * (row * columns + column), tile);
    return map;
}

// The launch's ring and flash band. The ring (8-bit tiles, a 64 x 64 map of tile bytes) is a band of tile 1 between
// 20 and 25 tiles from the picture's centre (256, 256), tile 2 marking its top so that its turn shows, tile 3 a
// checker of colours 1 and 3 on its left and right. The flash band (4-bit) fills rows 10..13 of the map's left 256
// columns: tile 1 outside, tile 2 on the two middle rows. The band's frame (tiles 96..111 of the objects, 32 x 32)
// and the zooming square (tiles 112..127) are framed blocks; both cell lists name tile 32 and 48 over the base 64.
void put_screen_art_launch_flashes(PresentationWriter& presentation)
{
    Bytes ring_tiles(16384, 0);
    std::fill_n(ring_tiles.begin() + 64, 64, uint8_t { 1 });
    std::fill_n(ring_tiles.begin() + 128, 64, uint8_t { 2 });
    for (uint32_t i = 0; i < 64; ++i)
        ring_tiles[192 + i] = static_cast<uint8_t>((i % 8 + i / 8) % 2 == 0 ? 1 : 3);
    Bytes ring_map(4096, 0);
    for (int32_t row = 0; row < 64; ++row)
        for (int32_t column = 0; column < 64; ++column) {
            const int32_t dx = 2 * column + 1 - 64; // half tiles from the centre
            const int32_t dy = 2 * row + 1 - 64;
            const int32_t d2 = dx * dx + dy * dy;
            if (d2 < 40 * 40 || d2 > 50 * 50)
                continue;
            const bool top = dy < 0 && dx >= -4 && dx <= 4;
            const bool side = dx * dx > 16 * dy * dy;
            ring_map[static_cast<size_t>(row * 64 + column)] = static_cast<uint8_t>(top ? 2 : side ? 3 : 1);
        }
    presentation.record("entry_ring_tiles") = ring_tiles;
    presentation.record("entry_ring_map") = ring_map;
    presentation.record("entry_ring_palette")
        = screen_art_palette({ 0, pack_bgr555(31, 24, 4), pack_bgr555(31, 6, 6), pack_bgr555(28, 14, 2) }, 32);
    Bytes flash_tiles(16384, 0);
    std::memset(flash_tiles.data() + kTileBytes, 0x11, kTileBytes);
    std::memset(flash_tiles.data() + 2 * kTileBytes, 0x22, kTileBytes);
    Bytes flash_map(4096, 0);
    for (uint32_t row = 10; row <= 13; ++row)
        for (uint32_t column = 0; column < 32; ++column)
            put_u16le(flash_map, 2 * (row * 32 + column), row == 11 || row == 12 ? 2 : 1);
    presentation.record("entry_flash_tiles") = flash_tiles;
    presentation.record("entry_flash_map") = flash_map;
    presentation.record("entry_flash_palette")
        = screen_art_palette({ 0, pack_bgr555(24, 24, 31), pack_bgr555(31, 31, 31) }, 512);
    presentation.record("entry_square_cells") = screen_art_cell(0, 2, 0, 0, 32, 8);
    presentation.record("entry_zoom_cells") = screen_art_cell(0, 2, 0, 0, 48, 8);
}

void put_screen_art_layers(PresentationWriter& presentation)
{
    // Clouds: a pale band of tile 1 over rows 1..3, broken every 12 columns.
    Bytes clouds(16384, 0);
    std::memset(clouds.data() + kTileBytes, 0x11, kTileBytes);
    presentation.record("campaign_cloud_tiles") = clouds;
    presentation.record("campaign_cloud_map") = screen_art_map(
        64, 32, 1, [](uint32_t column, uint32_t row) { return row >= 1 && row <= 3 && column % 12 < 8; });
    presentation.record("campaign_cloud_palette") = screen_art_palette({ 0, pack_bgr555(28, 28, 31) }, 512);
    // The panel: a framed box over rows 6..19 of columns 1..30.
    Bytes panel(4096, 0);
    std::memset(panel.data() + kTileBytes, 0x22, kTileBytes);
    presentation.record("campaign_panel_tiles") = panel;
    presentation.record("campaign_panel_map") = screen_art_map(
        32, 32, 1, [](uint32_t column, uint32_t row) { return row >= 6 && row <= 19 && column >= 1 && column <= 30; });
    presentation.record("campaign_panel_palette")
        = screen_art_palette({ 0, pack_bgr555(6, 6, 10), pack_bgr555(26, 26, 22) }, 512);
    // The launch walls: layer 2 stripes of tile 2, layer 1 a band of tile 1 over rows 10..13.
    for (const char* wall : { "entry_wall1", "entry_wall2" }) {
        const std::string name(wall);
        Bytes tiles1(24576, 0);
        std::memset(tiles1.data() + kTileBytes, 0x33, kTileBytes);
        Bytes tiles2(16384, 0);
        std::memset(tiles2.data() + 2 * kTileBytes, 0x22, kTileBytes);
        presentation.record(name + "_tiles1") = tiles1;
        presentation.record(name + "_tiles2") = tiles2;
        presentation.record(name + "_map1")
            = screen_art_map(64, 32, 1, [](uint32_t, uint32_t row) { return row >= 10 && row <= 13; });
        presentation.record(name + "_map2")
            = screen_art_map(64, 32, 2, [](uint32_t column, uint32_t) { return column % 4 == 0; });
        presentation.record(name + "_palette")
            = screen_art_palette({ pack_bgr555(2, 4, 10), 0, pack_bgr555(6, 10, 20), pack_bgr555(30, 24, 8) }, 512);
    }
    // The title letters (32 x 32 blocks from tile 32k of the sub-screen objects), the digits (8 x 16 blocks from tile
    // 24 + 4d) and the label (64 x 32 from tile 64).
    Bytes sub(8192, 0);
    for (uint32_t letter = 0; letter < 8; ++letter)
        screen_art_block(sub, 32 * letter, 4, 4, static_cast<uint8_t>(2 + letter));
    presentation.record("entry_sub_obj") = sub;
    Bytes obj(4608, 0);
    for (uint32_t d = 0; d < 10; ++d)
        screen_art_block(obj, 24 + 4 * d, 1, 2, static_cast<uint8_t>(2 + d % 8));
    screen_art_block(obj, 64, 8, 4, 10);
    screen_art_block(obj, 96, 4, 4, 6);
    screen_art_block(obj, 112, 4, 4, 8);
    presentation.record("entry_obj") = obj;
    presentation.record("entry_letter_cells") = screen_art_cell(0, 2, 0, 0, 0, 8);
    presentation.record("entry_label_cells") = screen_art_cell(1, 3, 0, 0, 64, 20);
    presentation.record("entry_digit_cells") = screen_art_cell(2, 0, 0, 0, 0, 8);
    presentation.record("entry_obj_palette") = screen_art_palette(
        { 0, pack_bgr555(2, 2, 2), pack_bgr555(31, 8, 8), pack_bgr555(31, 20, 8), pack_bgr555(31, 31, 8),
            pack_bgr555(8, 31, 8), pack_bgr555(8, 31, 31), pack_bgr555(8, 8, 31), pack_bgr555(31, 8, 31),
            pack_bgr555(20, 20, 20), pack_bgr555(31, 31, 31) },
        32);
    presentation.record("entry_font_palette") = screen_art_palette({ 0, pack_bgr555(31, 31, 31) }, 32);
    put_screen_art_launch_flashes(presentation);
    // The name glyphs: 'A'..'Z', 'a'..'z', '0'..'9' and the space, each a bar as tall as its width allows; the end
    // record (character 0) last.
    Bytes glyphs(33800, 0);
    std::string characters;
    for (char c = 'A'; c <= 'Z'; ++c)
        characters += c;
    for (char c = 'a'; c <= 'z'; ++c)
        characters += c;
    for (char c = '0'; c <= '9'; ++c)
        characters += c;
    characters += ' ';
    for (size_t i = 0; i < characters.size() && i < 64; ++i) {
        const uint32_t at = static_cast<uint32_t>(i) * 520;
        const auto c = static_cast<uint8_t>(characters[i]);
        const uint32_t width = c == ' ' ? 10 : 14 + static_cast<uint32_t>(i % 4);
        put_u32le(glyphs, at, c);
        put_u32le(glyphs, at + 4, width);
        Bytes tiles(512, 0);
        if (c != ' ')
            for (uint32_t y = 4; y < 28; ++y)
                for (uint32_t x = 16 - width / 2 + 1; x < 16 + width / 2 - 1; ++x)
                    put_tile_pixel(tiles, (y / 8) * 4 + x / 8, x % 8, y % 8, 1);
        std::copy(tiles.begin(), tiles.end(), glyphs.begin() + at + 8);
    }
    presentation.record("entry_glyphs") = glyphs;
}

// The map sprites' three animation files: cells of one 16 x 16 object, animations of two cells.
Bytes screen_art_fx_file(size_t bytes, bool loops)
{
    Bytes file(bytes, 0);
    put_u16le(file, 0, 4); // cell table
    put_u16le(file, 2, 8); // animation table
    put_u16le(file, 4, 32); // cell 0 at 36
    put_u16le(file, 6, 40); // cell 1 at 44
    put_u16le(file, 8, 4); // animation 0 at 12
    put_u16le(file, 10, 16); // animation 1 at 24
    const uint32_t end = loops ? 255 : 1;
    const uint16_t lists[2][6]
        = { { 8, 0, 8, 1, 0, static_cast<uint16_t>(end) }, { 6, 1, 6, 0, 0, static_cast<uint16_t>(end) } };
    for (uint32_t a = 0; a < 2; ++a)
        for (uint32_t i = 0; i < 6; ++i)
            put_u16le(file, 12 + 12 * a + 2 * i, lists[a][i]);
    for (uint32_t cell = 0; cell < 2; ++cell) {
        const uint32_t at = 36 + 8 * cell;
        put_u16le(file, at, 1);
        put_u16le(file, at + 2, 0);
        put_u16le(file, at + 4, 0x4000);
        put_u16le(file, at + 6, 4 * cell);
    }
    return file;
}

void put_screen_art_fx(PresentationWriter& presentation)
{
    presentation.record("campaign_fx_cross_file") = screen_art_fx_file(140, true);
    presentation.record("campaign_fx_clear_file") = screen_art_fx_file(352, false);
    presentation.record("campaign_fx_arrival_file") = screen_art_fx_file(196, false);
    Bytes obj(32768, 0);
    for (uint32_t base : { 0x17Cu, 0x18Au, 0x104u })
        for (uint32_t cell = 0; cell < 2; ++cell)
            screen_art_block(obj, base + 4 * cell, 2, 2, static_cast<uint8_t>(3 + cell));
    presentation.record("campaign_fx_obj") = obj;
    Bytes palette(96, 0);
    for (uint32_t bank = 0; bank < 3; ++bank) {
        put_u16(palette.data() + 32 * bank + 2, pack_bgr555(2, 2, 2));
        put_u16(palette.data() + 32 * bank + 6, pack_bgr555(31, 31, 10 * bank));
        put_u16(palette.data() + 32 * bank + 8, pack_bgr555(31, 10 * bank, 31));
    }
    presentation.record("campaign_fx_palette") = palette;
}

void put_screen_art_missions(PresentationWriter& presentation)
{
    Bytes& markers = presentation.record("campaign_missions");
    Bytes& front = presentation.record("campaign_front_missions");
    Bytes& briefing = presentation.record("campaign_briefing");
    Bytes& terms = presentation.record("campaign_terms");
    std::fill(briefing.begin(), briefing.end(), uint8_t { 0 });
    for (uint32_t m = 0; m <= kScreenArtMissions; ++m) {
        put_u32le(markers, 12 * m, kScreenArtFirstMap + m);
        put_u32le(markers, 12 * m + 4, static_cast<uint32_t>(CampaignScreenArt::marker_x(m)));
        put_u32le(markers, 12 * m + 8, static_cast<uint32_t>(CampaignScreenArt::marker_y(m)));
    }
    for (uint32_t m = 0; m < kScreenArtMissions; ++m) {
        const uint32_t at = m * kScreenArtRowBytes;
        put_u32le(front, at, CampaignScreenArt::kMissionNameText + m);
        put_u32le(front, at + 4, 1 + m % 10);
        put_u32le(front, at + 8, 3 * m);
        put_u32le(front, at + 12, CampaignScreenArt::briefing_rows(m));
        put_u32le(front, at + 16, 0);
        for (uint32_t row = 0; row < CampaignScreenArt::briefing_rows(m); ++row) {
            const uint32_t r = (3 * m + row) * kScreenArtRowBytes;
            put_u32le(briefing, r, 1 + (m + row) % 5);
            put_u32le(briefing, r + 4, CampaignScreenArt::kBriefingText + 3 * m + row);
            put_u32le(briefing, r + 8, CampaignScreenArt::briefing_song(m, row));
            put_u32le(briefing, r + 12, 1);
            put_u32le(briefing, r + 16, 1);
        }
        put_u32le(terms, at, 1 + m % 5);
        put_u32le(terms, at + 4, CampaignScreenArt::kTermsText + m);
        put_u32le(terms, at + 8, 0);
        put_u32le(terms, at + 12, 1);
        put_u32le(terms, at + 16, 1);
    }
    // The playable missions 0..9 (maps 224..233): player 1's CO slot is open, offering COs m + 1 and m + 11 (the list
    // ends with 0); armies 2..4 command COs 21..23, and no army has a partner.
    Bytes& picks = presentation.record("campaign_picks");
    for (uint32_t m = 0; m < CampaignScreenArt::kPlayableMissions; ++m) {
        for (uint32_t army = 0; army < kScreenArtSlots / 2; ++army) {
            put_campaign_header_co(
                presentation, m, army, 0, army == 0 ? CampaignScreenArt::kOpenSlot : static_cast<uint8_t>(20 + army));
            put_campaign_header_co(presentation, m, army, 1, 0);
        }
        put_u32le(picks, 4 * kScreenArtOffers * m, m + 1);
        put_u32le(picks, 4 * kScreenArtOffers * m + 4, m + 11);
        put_u32le(picks, 4 * kScreenArtOffers * m + 8, 0);
    }
    // Mission 10 (map 234): every CO fixed, player 1's with bit 7 (no CO), armies 2..4 COs 21..23, no partners.
    for (uint32_t army = 0; army < kScreenArtSlots / 2; ++army) {
        put_campaign_header_co(presentation, CampaignScreenArt::kNoCoMission, army, 0,
            army == 0 ? CampaignScreenArt::kNoCoByte : static_cast<uint8_t>(20 + army));
        put_campaign_header_co(presentation, CampaignScreenArt::kNoCoMission, army, 1, 0);
    }
}

// A 4-bit tile set: tile 0 empty, tiles 1..3 solid colours 1..3 (4 pixels of colour 4 in tile 3).
Bytes screen_art_world_tiles()
{
    Bytes tiles(4 * kTileBytes, 0);
    for (uint32_t tile = 1; tile < 4; ++tile)
        std::memset(tiles.data() + tile * kTileBytes, static_cast<int>(0x11 * tile), kTileBytes);
    put_tile_pixel(tiles, 3, 3, 3, 4);
    put_tile_pixel(tiles, 3, 4, 3, 4);
    put_tile_pixel(tiles, 3, 3, 4, 4);
    put_tile_pixel(tiles, 3, 4, 4, 4);
    return tiles;
}

// One world background: the tiles' stream, then at `split` the 32 x 32 block of the continent in palette bank
// `bank` (0..9 before the file's +3).
Bytes screen_art_world_file(uint32_t split, uint32_t bank, uint32_t centre_x, uint32_t centre_y)
{
    Bytes file = lz77_compress(screen_art_world_tiles());
    file.resize(split, 0);
    Bytes block(2048, 0);
    for (uint32_t row = 0; row < 32; ++row)
        for (uint32_t column = 0; column < 32; ++column) {
            const int32_t dx = static_cast<int32_t>(column) - static_cast<int32_t>(centre_x);
            const int32_t dy = static_cast<int32_t>(row) - static_cast<int32_t>(centre_y);
            const int32_t d = dx * dx * 2 + dy * dy * 3;
            if (d > 300)
                continue;
            const uint32_t tile = d < 40 ? 3 : d < 150 ? 2 : 1;
            put_u16le(block, 2 * (row * 32 + column), tile | bank << 12);
        }
    const Bytes packed = lz77_compress(block);
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

// A prologue picture layer's three files: tiles (`tile_bytes`, bands of colours `first`..), map, palette.
void screen_art_picture(std::vector<std::pair<std::string, Bytes>>& out, const std::string& tiles_name,
    const std::string& map_name, uint32_t tile_bytes, uint32_t bpp, uint8_t first)
{
    Bytes tiles(tile_bytes, 0);
    const uint32_t tile_size = bpp == 8 ? 64 : 32;
    for (uint32_t tile = 1; tile < 8 && tile * tile_size < tile_bytes; ++tile)
        std::memset(tiles.data() + tile * tile_size,
            bpp == 8 ? static_cast<int>(first + tile) : static_cast<int>(0x11 * ((first + tile) % 16)), tile_size);
    out.emplace_back(tiles_name, lz77_compress(tiles));
    Bytes map(2048, 0);
    for (uint32_t row = 0; row < 32; ++row)
        for (uint32_t column = 0; column < 32; ++column)
            put_u16le(map, 2 * (row * 32 + column), (row / 4 + column / 8 + first) % 8);
    out.emplace_back(map_name, lz77_compress(map));
}

Bytes screen_art_picture_palette()
{
    Bytes palette(512, 0);
    for (uint32_t i = 1; i < 256; ++i)
        put_u16(palette.data() + 2 * i, pack_bgr555(i * 7 % 32, i * 3 % 32, i * 5 % 32));
    return palette;
}

} // namespace

uint32_t CampaignScreenArt::briefing_rows(uint32_t mission)
{
    return mission == 1 ? 3 : 2;
}

int32_t CampaignScreenArt::briefing_song(uint32_t mission, uint32_t row)
{
    return static_cast<int32_t>(20 + 3 * (mission % 4) + row);
}

int32_t CampaignScreenArt::marker_x(uint32_t mission)
{
    return 40 + static_cast<int32_t>(mission % 7) * 64;
}

int32_t CampaignScreenArt::marker_y(uint32_t mission)
{
    return 24 + static_cast<int32_t>(mission / 7) * 48 + static_cast<int32_t>(mission % 2) * 8;
}

void put_campaign_header_co(
    PresentationWriter& presentation, uint32_t mission, uint32_t army, uint32_t partner, uint8_t co)
{
    // [28 missions][4 armies][CO, partner]
    presentation.record("campaign_header_cos").at(kScreenArtSlots * mission + 2 * army + partner) = co;
}

void put_campaign_screen_art(PresentationWriter& presentation)
{
    put_screen_art_markers(presentation);
    put_screen_art_layers(presentation);
    put_screen_art_fx(presentation);
    put_screen_art_missions(presentation);
}

void put_campaign_screen_texts(UiDataBuilder& ui)
{
    put_ui_text(ui, CampaignScreenArt::kPrologueText, "Long ago the island states lived in peace.");
    put_ui_text(ui, CampaignScreenArt::kPrologueText + 1, "Then the invaders came from the sea.");
    put_ui_text(ui, CampaignScreenArt::kPrologueText + 2, "Our story begins on the southern shore.");
    for (uint32_t m = 0; m < kScreenArtMissions; ++m)
        put_ui_text(ui, CampaignScreenArt::kMissionNameText + m, "Mission " + std::to_string(m + 1));
    for (uint32_t m = 0; m < kScreenArtMissions; ++m)
        for (uint32_t row = 0; row < 3; ++row) {
            std::string text = "Briefing " + std::to_string(m + 1) + "." + std::to_string(row + 1);
            if (m == 1 && row == 1)
                text += std::string(1, '\x14') + " Hold here.";
            if (m == CampaignScreenArt::kCodeEndMission && row == 1)
                text += std::string { '\x0b', '\x12' };
            put_ui_text(ui, CampaignScreenArt::kBriefingText + 3 * m + row, text);
        }
    for (uint32_t m = 0; m < kScreenArtMissions; ++m)
        put_ui_text(ui, CampaignScreenArt::kTermsText + m, "Rout the enemy or take its HQ.");
}

std::vector<std::pair<std::string, Bytes>> campaign_screen_files()
{
    std::vector<std::pair<std::string, Bytes>> out;
    Bytes palette_file(kScreenArtPaletteFileSize, 0);
    const uint16_t colours[]
        = { 0, pack_bgr555(6, 20, 6), pack_bgr555(4, 14, 4), pack_bgr555(12, 10, 6), pack_bgr555(31, 31, 31) };
    for (uint32_t bank = 0; bank < 10; ++bank)
        for (uint32_t i = 0; i < 5; ++i) {
            uint16_t c = colours[i];
            if (bank == 1 && i > 0)
                c = pack_bgr555(20 + i * 2, 14 + i, 6);
            put_u16(palette_file.data() + kScreenArtPaletteAt + 32 * bank + 2 * i, c);
        }
    out.emplace_back("pelmar/res_gmap", palette_file);
    out.emplace_back("pelmar/res_gmap_map1", screen_art_world_file(kScreenArtUpperSplit, 0, 14, 16));
    out.emplace_back("pelmar/res_gmap_map2", screen_art_world_file(kScreenArtLowerSplit, 1, 18, 14));
    screen_art_picture(out, "quillsen/000", "quillsen/001", 32768, 4, 1);
    screen_art_picture(out, "quillsen/002", "quillsen/003", 16384, 4, 4);
    screen_art_picture(out, "quillsen/005", "quillsen/006", 24576, 4, 7);
    screen_art_picture(out, "quillsen/007", "quillsen/008", 12288, 4, 10);
    screen_art_picture(out, "quillsen/00d", "quillsen/00e", 32768, 8, 20);
    out.emplace_back("quillsen/004", screen_art_picture_palette());
    out.emplace_back("quillsen/009", screen_art_picture_palette());
    out.emplace_back("quillsen/00f", screen_art_picture_palette());
    return out;
}

} // namespace kit
