/*
 * Draws invented art for the power panel, the CO faces and the upper digits straight into the
 * game's global tables. put() sets single pixels in 4-bit tiles, and the drawing functions build
 * their shapes on it; write_cells() packs the sprite lists that place those tiles. Pixels and
 * palettes meet only through the colour indices, so an index used in a drawing needs its entry in
 * the matching palette. PowerArt::bind() runs every step.
 */
#include "tools/fixture_kit/power_art.h"

#include "game/shell/data/native_presentation_tables.h"
#include "tools/fixture_kit/art_bits.h"
#include "tools/fixture_kit/day_picture.h"

#include <cstdlib>
#include <cstring>

namespace kit {

namespace {

// Sets pixel (x, y) of a sprite of `columns` tiles per row whose first tile is `first`, in a 4-bit tile area.
void put(uint8_t* tiles, uint32_t first, uint32_t columns, int x, int y, uint8_t index)
{
    // Tiles follow each other row by row in the sprite, and each tile keeps its own 8 x 8 pixels
    // together. With 4 columns, (9, 3) is in the second tile, byte 3 * 4 + 0 = 12, high nibble.
    // The index must be 0..15, or it spills into the neighbouring pixel.
    const uint32_t tile = first + columns * static_cast<uint32_t>(y / 8) + static_cast<uint32_t>(x / 8);
    uint8_t& byte = tiles[tile * kTileBytes + static_cast<uint32_t>((y % 8) * 4 + (x % 8) / 2)];
    byte
        = (x & 1) != 0 ? static_cast<uint8_t>((byte & 0x0F) | index << 4) : static_cast<uint8_t>((byte & 0xF0) | index);
}

// One cell: y offset, shape, x offset, flips, size, tile.
struct Cell {
    int y;
    uint32_t shape;
    int x;
    uint32_t flips;
    uint32_t size;
    uint32_t tile;
};

// Writes a u16 count and 6 bytes per cell and leaves the rest of the table zero. The table must
// hold 2 + 6 * N bytes, 26 for four cells. Flips must stay within 0..3, because higher bits would
// run into the size field.
template <size_t N> void write_cells(uint8_t* table, size_t table_size, const Cell (&cells)[N])
{
    std::memset(table, 0, table_size);
    put_u16(table, static_cast<uint16_t>(N));
    for (size_t index = 0; index < N; ++index) {
        const Cell& cell = cells[index];
        uint8_t* at = table + 2 + 6 * index;
        put_u16(at, static_cast<uint16_t>((static_cast<uint32_t>(cell.y) & 0xFFu) | cell.shape << 14));
        put_u16(at + 2,
            static_cast<uint16_t>((static_cast<uint32_t>(cell.x) & 0x1FFu) | cell.flips << 12 | cell.size << 14));
        put_u16(at + 4, static_cast<uint16_t>(cell.tile));
    }
}

// A diamond star in a w x h box, `top` rows down: an outline ring and the fill in the columns left of `filled`.
void star(uint8_t* tiles, uint32_t first, uint32_t columns, int w, int h, int top, int filled)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Coordinates are doubled so that the centre between two pixels stays a whole number.
            // In an 8 x 8 star, row 3 gives 64, 48, 32, 16, 16, 32, 48, 64, all within the limit
            // of 64, while the corner gives 112 and is left out.
            const int reach = std::abs(2 * x + 1 - w) * h + std::abs(2 * y + 1 - h) * w;
            if (reach > w * h)
                continue;
            // For 8 x 8 the ring begins above 64 - 32 + 4 = 36, so in row 3 it takes the two outer
            // pixels on each side. With `filled` 4, pixels 2 and 3 get the fill and 4 and 5 stay
            // 0.
            const bool edge = reach > w * h - 2 * (w + h) + 4;
            put(tiles, first, columns, x, y + top, edge ? kPanelStarOutline : x < filled ? kPanelStarFill : 0);
        }
}

void panel_tiles()
{
    uint8_t* tiles = power_tiles;
    std::memset(tiles, 0, sizeof(power_tiles));
    // Frame end piece, 32 x 16 (tiles 0..7), and lower strip, 32 x 8 (tiles 60..63).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            // Cuts three pixels off the top left corner; the diagonal x + y == 2 then closes the
            // border. The right edge gets no border because panel_cells() puts a mirrored copy
            // there.
            const bool corner = (x + y < 2);
            if (corner)
                continue;
            put(tiles, 0, 4, x, y, x == 0 || y == 0 || x + y == 2 ? kPanelBorder : kPanelFill);
        }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x) {
            // The same corner upside down, for the bottom of the frame.
            if (x + (7 - y) < 2)
                continue;
            put(tiles, 60, 4, x, y, x == 0 || y == 7 || x + (7 - y) == 2 ? kPanelBorder : kPanelFill);
        }
    // Small stars (8x8) and large stars (8 x 16): empty, a quarter, a half, full.
    const int smallFill[4] = { 0, 2, 4, 8 };
    for (uint32_t state = 0; state < 4; ++state) {
        star(tiles, 8 + state, 1, 8, 8, 0, smallFill[state]);
        // A large star takes two tiles, hence the step of 2 (tiles 12..19). Its 12 rows start 2
        // down, which centres it in the 16.
        star(tiles, 12 + 2 * state, 1, 8, 12, 2, smallFill[state]);
    }
    // Coin.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Squared distance from the centre, in half pixels: (1, 3) gives 26 and is filled, (1,
            // 2) gives 34 and is border, (0, 3) gives 50 and is outside.
            const int d = (2 * x - 7) * (2 * x - 7) + (2 * y - 7) * (2 * y - 7);
            if (d <= 49)
                put(tiles, 20, 1, x, y, d >= 30 ? kPanelBorder : kPanelCoin);
        }
    // Digits.
    for (uint32_t digit = 0; digit < 10; ++digit)
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x)
                if (day_letter_pixel(3 + digit, x, y))
                    put(tiles, 22 + digit, 1, x + 1, y, kPanelDigit);
    // Badges, 32 x 8 each.
    const uint32_t badgeTiles[3] = { 32, 42, 56 };
    const uint8_t badgeColours[3] = { kPanelCoin, kPanelSuperBadge, kPanelTagBadge };
    for (uint32_t badge = 0; badge < 3; ++badge)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x) {
                if ((x == 0 || x == 31) && (y == 0 || y == 7))
                    continue;
                const bool edge = x == 0 || x == 31 || y == 0 || y == 7;
                const bool stripe = !edge && (x / 4) % 2 == 0 && y > 2 && y < 5;
                put(tiles, badgeTiles[badge], 4, x, y, edge || stripe ? kPanelBorder : badgeColours[badge]);
            }
}

void panel_cells()
{
    // Two 32-pixel halves make a frame 64 wide and 24 high. The right half reuses the left half's
    // tiles with the horizontal flip.
    const Cell frame[4]
        = { { 0, 1, 0, 0, 2, 0 }, { 0, 1, 32, 1, 2, 0 }, { 16, 1, 0, 0, 1, 60 }, { 16, 1, 32, 1, 1, 60 } };
    write_cells(power_frame, sizeof(power_frame), frame);
    const Cell frameRight[4]
        = { { 0, 1, 0, 0, 2, 0 }, { 0, 1, 32, 1, 2, 0 }, { 16, 1, 0, 0, 1, 60 }, { 16, 1, 32, 1, 1, 60 } };
    write_cells(power_frame_right, sizeof(power_frame_right), frameRight);
    const Cell face[1] = { { 0, 1, 0, 0, 2, 0 } };
    write_cells(power_face_oam, sizeof(power_face_oam), face);
    const Cell faceRight[1] = { { 0, 1, 0, 1, 2, 0 } };
    write_cells(power_face_right_oam, sizeof(power_face_right_oam), faceRight);
    const Cell one[1] = { { 0, 0, 0, 0, 0, 0 } };
    write_cells(power_money_oam, sizeof(power_money_oam), one);
    write_cells(power_star_oam, sizeof(power_star_oam), one);
    // The 8 x 16 sprite starts 4 rows higher, so a large star has its centre on the same line as a
    // small one.
    const Cell large[1] = { { -4, 2, 0, 0, 0, 0 } };
    write_cells(power_super_oam, sizeof(power_super_oam), large);
    const Cell badge[1] = { { 4, 1, 0, 0, 1, 0 } };
    write_cells(power_active_oam, sizeof(power_active_oam), badge);
    write_cells(power_super_active_oam, sizeof(power_super_active_oam), badge);
    write_cells(power_tag_oam, sizeof(power_tag_oam), badge);
}

void panel_colours()
{
    const uint32_t armies[5][3] = { { 26, 6, 4 }, { 4, 10, 26 }, { 6, 20, 6 }, { 26, 22, 2 }, { 14, 4, 18 } };
    for (uint32_t army = 0; army < 5; ++army) {
        uint8_t* palette = power_palettes + 32 * army;
        // Index 0 and the indices not set below stay zero.
        std::memset(palette, 0, 32);
        put_u16(palette + 2 * kPanelBorder, pack_bgr555(3, 3, 6));
        put_u16(palette + 2 * kPanelFill, pack_bgr555(armies[army][0], armies[army][1], armies[army][2]));
        put_u16(palette + 2 * kPanelDigit, pack_bgr555(31, 31, 31));
        put_u16(palette + 2 * kPanelCoin, pack_bgr555(31, 27, 6));
        put_u16(palette + 2 * kPanelSuperBadge, pack_bgr555(31, 16, 2));
        put_u16(palette + 2 * kPanelTagBadge, pack_bgr555(28, 8, 28));
        put_u16(palette + 2 * kPanelStarOutline, pack_bgr555(8, 6, 2));
        put_u16(palette + 2 * kPanelStarFill, pack_bgr555(28, 24, 10));
    }
    for (uint32_t step = 0; step < 16; ++step) {
        // Climbs 0..7 and falls back 7..0, so the cycle closes without a jump. At its peak green
        // is 31 and blue 25, within the 5 bits of a channel.
        const uint32_t rise = step < 8 ? step : 15 - step;
        put_u16(power_ready_colours + 2 * step, pack_bgr555(31, 24 + rise, 4 + 3 * rise));
        put_u16(power_idle_colours + 2 * step, pack_bgr555(24, 20, 8));
    }
    const uint8_t bounce[8] = { 0, 1, 2, 3, 3, 2, 1, 0 };
    std::memset(power_bounce, 0, sizeof(power_bounce));
    std::memcpy(power_bounce, bounce, sizeof(bounce));
}

void faces()
{
    std::memset(port_co_faces, 0, sizeof(port_co_faces));
    for (uint32_t co = 1; co <= 27; ++co) {
        // Eight tiles of 32 bytes per face, with CO 1 first. The palettes below are indexed by the
        // CO number itself, so slot 0 is left untouched.
        uint8_t* tiles = port_co_faces + (co - 1) * 256;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                const int dx = 2 * x - 31;
                const int dy = 2 * y - 17;
                // An ellipse over columns 5..26 and rows 2..15; everything outside keeps index 0.
                if (dx * dx * 4 + dy * dy * 9 > 31 * 31 * 2)
                    continue;
                uint8_t index = 1; // skin
                // Later tests overwrite earlier ones, so the eyes and the mouth must come after
                // the skin and the hair.
                if (y < 5)
                    index = 2; // hair
                if ((x == 11 || x == 20) && (y == 7 || y == 8))
                    index = 3; // eyes
                if (y == 12 && x >= 13 && x <= 18)
                    index = 3; // mouth
                put(tiles, 0, 4, x, y, index);
            }
        uint8_t* palette = port_co_palettes + 32 * co;
        std::memset(palette, 0, 32);
        put_u16(palette + 2, pack_bgr555(31, 24, 18));
        // The remainders keep each channel within 5 bits. As 7 is odd, the red values of the 27
        // COs all differ; CO 1 gets (7, 13, 15).
        put_u16(palette + 4, pack_bgr555((co * 7) % 32, (co * 13) % 32, (co * 5 + 10) % 32));
        put_u16(palette + 6, pack_bgr555(2, 2, 4));
    }
}

void upper_digits_art()
{
    std::memset(upper_digits, 0, sizeof(upper_digits));
    for (uint32_t digit = 0; digit < 10; ++digit)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
                if (y >= 2 && day_letter_pixel(3 + digit, x - 1, y / 2 - 1))
                    put(upper_digits + digit * 64, 0, 1, x, y, 1);
    std::memset(upper_digit_palette, 0, sizeof(upper_digit_palette));
    put_u16(upper_digit_palette + 2, pack_bgr555(31, 31, 31));
}

} // namespace

void PowerArt::bind()
{
    // No step reads what another wrote, so their order is free; running them again gives the same
    // tables.
    panel_tiles();
    panel_cells();
    panel_colours();
    faces();
    upper_digits_art();
}

} // namespace kit
