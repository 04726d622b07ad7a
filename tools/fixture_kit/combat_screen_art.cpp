/*
 * Draws the Combat screen's test art and packs it into a RomTree. Shape lambdas give a colour
 * index per pixel, cm_kit_picture lays them out as 4-bit tiles in a zeroed buffer, and
 * write_combat_art stores the buffers, some behind an uncompressed palette bank. The stage map,
 * the terrain table, the cell pictures and their palette numbers are tied together by cell id, so
 * a changed id has to be followed through all of them. The builders keep no state between calls. A
 * separate command writes fuzz seeds from the same stage map and from hand-made checkpoints.
 */
#include "tools/fixture_kit/combat_screen_art.h"

#include "game/combat/combat_art.h"
#include "tools/fixture_kit/art_bits.h"
#include "tools/fixture_kit/fuzz_seeds.h"
#include "tools/fixture_kit/lz77_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace kit {

namespace {

// Base colours of the kit's palettes (BGR555 channels 0..31); palette p ramps colour n from dark to light of hue p.
constexpr uint8_t kCmKitHues[16][3] = { { 8, 14, 26 }, { 26, 20, 6 }, { 6, 22, 10 }, { 28, 28, 8 }, { 24, 8, 8 },
    { 8, 8, 24 }, { 20, 20, 20 }, { 28, 14, 4 }, { 14, 26, 26 }, { 26, 10, 22 }, { 12, 18, 6 }, { 30, 24, 18 },
    { 10, 10, 14 }, { 18, 28, 14 }, { 30, 6, 14 }, { 22, 22, 30 } };

// Colours 1 to 7 scale the base by n / 8; from 8 on the full base gains 2 per step, up to 16, with
// each channel stopping at 31. Hue 0 (8, 14, 26) gives (4, 7, 13) at n = 4 and (24, 30, 31) at n =
// 15. Colour 0 stays 0, the index the shapes use for empty pixels.
Bytes cm_kit_ramp(uint32_t hue)
{
    Bytes palette(kCmPaletteBytes, 0);
    const uint8_t* base = kCmKitHues[hue % 16];
    for (uint32_t n = 1; n < 16; ++n) {
        const uint32_t light = n < 8 ? n : 8;
        const uint32_t extra = n < 8 ? 0 : (n - 7) * 2;
        put_u16(palette.data() + 2 * n,
            pack_bgr555(std::min<uint32_t>(31, base[0] * light / 8 + extra),
                std::min<uint32_t>(31, base[1] * light / 8 + extra),
                std::min<uint32_t>(31, base[2] * light / 8 + extra)));
    }
    return palette;
}

// A bank of 16 palettes, palette p of hue first + p.
Bytes cm_kit_bank(uint32_t first)
{
    Bytes bank;
    for (uint32_t p = 0; p < 16; ++p) {
        // The hue wraps at 16 in cm_kit_ramp, so a bank holds all 16 hues once whatever `first`
        // is.
        const Bytes palette = cm_kit_ramp(first + p);
        bank.insert(bank.end(), palette.begin(), palette.end());
    }
    return bank;
}

// A bank whose first palettes have the given hues, the rest hue 0.
Bytes cm_kit_bank_of(std::initializer_list<uint32_t> hues)
{
    Bytes bank;
    for (uint32_t hue : hues) {
        const Bytes palette = cm_kit_ramp(hue);
        bank.insert(bank.end(), palette.begin(), palette.end());
    }
    // Zero bytes fill the bank to its fixed size, so palettes past the listed hues are colour 0
    // throughout, not a ramp, and data put after the bank keeps its offset. A list longer than the
    // bank would be cut here.
    bank.resize(kCmPaletteBank, 0);
    return bank;
}

// A w x h tiled picture at `base` of `art`, pixel (x, y) = shape(x, y).
template <typename Shape> void cm_kit_picture(Bytes& art, size_t base, uint32_t width, uint32_t height, Shape shape)
{
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // The mask keeps the value within four bits, so it cannot spill into the neighbouring
            // pixel.
            const uint32_t value = shape(static_cast<int32_t>(x), static_cast<int32_t>(y)) & 15u;
            // Tiles run row by row, and a tile is 8 rows of 4 bytes. In a picture 32 wide, pixel
            // (9, 10) lies in tile 1 * 4 + 1 = 5, at byte 8 of that tile. The width must be a
            // multiple of 8, and `art` must already be large enough, since it is not grown here.
            const size_t at = base + ((y / 8) * (width / 8) + x / 8) * kTileBytes + (y % 8) * 4 + (x % 8) / 2;
            // Two pixels share a byte, even x in the low half and odd x in the high half, so the
            // other half has to be kept.
            art[at] = static_cast<uint8_t>((x & 1) != 0 ? (art[at] & 0x0F) | value << 4 : (art[at] & 0xF0) | value);
        }
}

// Compares squared distances, so there is no rounding. The rim counts as inside: radius 7 about 8
// spans 1 to 15.
bool cm_kit_disc(int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t r)
{
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// A framed box w x h with an arrow pointing left (-1), right (1), down (2) or none (0).
uint32_t cm_kit_button(int32_t x, int32_t y, int32_t w, int32_t h, int arrow)
{
    // The frame is tested first, so it wins over the arrow and the fill.
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
        return 15;
    const int32_t cx = w / 2;
    const int32_t cy = h / 2;
    const int32_t dx = x - cx;
    const int32_t dy = y - cy;
    // The head is a triangle with its 13-pixel base through the centre and its tip 6 pixels out:
    // for a right arrow, dx = 2 allows dy from -4 to 4 and dx = 6 just dy = 0. Arrow 0 matches no
    // case and leaves the plain fill.
    const bool head = (arrow == 1 && dx >= 0 && dx <= 6 && std::abs(dy) <= 6 - dx)
        || (arrow == -1 && dx <= 0 && dx >= -6 && std::abs(dy) <= 6 + dx)
        || (arrow == 2 && dy >= 0 && dy <= 6 && std::abs(dx) <= 6 - dy);
    return head ? 14 : 6;
}

// The buffer starts as zeros, so pixels outside the shapes stay empty. The picture offsets must
// not overlap, because a later picture overwrites an earlier one.
Bytes cm_kit_menu()
{
    Bytes art(kCmMenuBytes, 0);
    // Squares of 8 pixels alternate between 4 + k and 3 + k and the diagonal adds 5, so the
    // backgrounds differ, and the highest value, 4 + 2 + 5 = 11, still fits four bits.
    for (uint32_t k = 0; k < 3; ++k)
        cm_kit_picture(art, kCmMenuBackgrounds + k * kCmTile32, 32, 32,
            [k](int32_t x, int32_t y) { return ((x / 8 + y / 8) % 2 != 0 ? 3u : 4u) + k + (x == y ? 5u : 0u); });
    for (uint32_t i = 0; i < 5; ++i)
        cm_kit_picture(art, kCmMenuShopIcons + i * kCmTile16, 16, 16, [i](int32_t x, int32_t y) {
            // The ring between radius 5 and 7 is the outline; the inner colour runs from 4 to 12
            // in steps of 2 and tells the five icons apart.
            if (!cm_kit_disc(x, y, 8, 8, 7))
                return 0u;
            return cm_kit_disc(x, y, 8, 8, 5) ? 4u + 2 * i : 15u;
        });
    for (uint32_t i = 0; i < 8; ++i)
        cm_kit_picture(art, kCmMenuPictures + i * kCmTile32, 32, 32, [i](int32_t x, int32_t y) {
            // For i = 0 to 7 this gives 3, 5, 7, 9, 4, 6, 8, 10, so no two pictures share a body
            // colour. The upper block's body + 2 reaches at most 12 and stays clear of the
            // outline's 15.
            const uint32_t body = 3 + (i % 4) * 2 + (i / 4);
            if (x >= 6 && x < 26 && y >= 14 && y < 28)
                return x == 6 || x == 25 || y == 14 || y == 27 ? 15u : body;
            if (x >= 12 && x < 20 && y >= 6 && y < 14)
                return body + 2;
            // The bar beside the upper block is 2, 4, 6 or 8 pixels long, following i % 4.
            return y >= 8 && y < 11 && x >= 20 && x < 20 + 2 * static_cast<int32_t>(i % 4 + 1) ? 15u : 0u;
        });
    cm_kit_picture(
        art, kCmMenuStar, 8, 8, [](int32_t x, int32_t y) { return std::abs(x - 4) + std::abs(y - 4) <= 3 ? 14u : 0u; });
    // A wedge with its tip at x = 2, widening to 5 pixels either side of row 8 at x = 12, so it
    // points left.
    cm_kit_picture(art, kCmMenuCursor, 16, 16,
        [](int32_t x, int32_t y) { return x >= 2 && x <= 12 && std::abs(y - 8) <= (x - 2) / 2 ? 15u : 0u; });
    cm_kit_picture(art, kCmMenuPowerIcon, 16, 16, [](int32_t x, int32_t y) {
        if (!cm_kit_disc(x, y, 8, 8, 7))
            return 0u;
        return x == 8 || y == 8 ? 15u : 12u;
    });
    return art;
}

// The arrow buttons point right, left and down in that order. Capturing the local `arrows` by
// reference works because cm_kit_picture calls the shape before it returns.
Bytes cm_kit_buttons()
{
    Bytes art(kCmButtonBytes, 0);
    const int arrows[3] = { 1, -1, 2 };
    for (uint32_t b = 0; b < 3; ++b)
        cm_kit_picture(art, b * kCmTile32, 32, 32,
            [&arrows, b](int32_t x, int32_t y) { return cm_kit_button(x, y, 32, 32, arrows[b]); });
    // The bar is tested ahead of the box but ends well inside it, so the frame stays whole.
    cm_kit_picture(art, kCmButtonRefund, 32, 16,
        [](int32_t x, int32_t y) { return y == 8 && x >= 10 && x < 22 ? 14u : cm_kit_button(x, y, 32, 16, 0); });
    return art;
}

// The face uses the same indices for all COs; they differ through the palettes that
// write_combat_art stores and through the colours of the two pieces after the face.
Bytes cm_kit_faces()
{
    Bytes art(kCmFaceBytes, 0);
    for (uint32_t co = 0; co < kCmFaceCos; ++co) {
        cm_kit_picture(art, co * kCmFaceStrip, 16, 16, [](int32_t x, int32_t y) {
            if (!cm_kit_disc(x, y, 8, 8, 7))
                return 0u;
            if ((x == 5 || x == 10) && y == 6)
                return 1u;
            // Index 11 is the face colour that write_combat_art overrides in the palettes, so a
            // new index here needs the override moved too.
            return y >= 10 && y <= 11 && x >= 6 && x <= 9 ? 2u : 11u;
        });
        // Piece 0 of a strip is the face, so this starts at 1. The colours stay within 3 to 14,
        // and CO 0 gets 4 and 5.
        for (uint32_t piece = 1; piece < 3; ++piece)
            cm_kit_picture(art, co * kCmFaceStrip + piece * kCmTile16, 16, 16,
                [co, piece](int32_t x, int32_t y) { return y >= 4 && y < 12 && x < 15 ? 3u + (co + piece) % 12 : 0u; });
    }
    return art;
}

Bytes cm_kit_cells()
{
    Bytes art(kCmCellBytes, 0);
    for (uint32_t id = 0; id < kCmCellArt; ++id)
        cm_kit_picture(art, id * kCmTile16, 16, 16, [id](int32_t x, int32_t y) {
            // Fills run from 4 to 13, so the top and left edge at fill - 1 is never the empty
            // index 0. Cell 455 gets 9 and cell 460 gets 4, both distinct from the HQ block's 13.
            const uint32_t fill = 4 + id % 10;
            if (x == 0 || y == 0)
                return fill - 1;
            // Taking x and y modulo 8 repeats one small disc four times.
            if (id == 3)
                return cm_kit_disc(x % 8, y % 8, 4, 4, 2) ? 2u : fill;
            if (id == kCombatKitPlayerHq || id == kCombatKitEnemyHq)
                return x >= 3 && x < 13 && y >= 4 ? 13u : fill;
            return fill;
        });
    // These pieces lie directly behind the cell pictures, hence the kCmCellArt offset, and share
    // one triangle with its tip at (8, 6) and a base across row 15.
    for (uint32_t kind = 0; kind < kCmTopPieces; ++kind)
        cm_kit_picture(art, (kCmCellArt + kind) * kCmTile16, 16, 16,
            [](int32_t x, int32_t y) { return y >= 6 && std::abs(x - 8) <= y - 6 ? (y == 15 ? 15u : 9u) : 0u; });
    return art;
}

// The bank comes first, then one palette number per cell picture, in the order cm_kit_cells draws
// them. Ids without a chosen palette take id % 16, which gives 7 for cell 455 and 12 for cell 460.
Bytes cm_kit_cell_palettes()
{
    Bytes bytes = cm_kit_bank(0);
    for (uint32_t id = 0; id < kCmCellArt; ++id)
        bytes.push_back(static_cast<uint8_t>(id == 1 ? 2 : id == 2 ? 6 : id == 3 ? 10 : id == 7 ? 0 : id % 16));
    return bytes;
}

// Pictures are ordered by look, then facing, then frame: look 1, facing 2, frame 0 is picture (1 *
// 3 + 2) * 3 + 0 = 15.
Bytes cm_kit_units()
{
    Bytes art(kCmUnitBytes, 0);
    for (uint32_t look = 0; look < kCmUnitLooks; ++look)
        for (uint32_t facing = 0; facing < 3; ++facing)
            for (uint32_t frame = 0; frame < 3; ++frame)
                cm_kit_picture(art, ((look * 3 + facing) * 3 + frame) * kCmTile32, 32, 32,
                    [look, facing, frame](int32_t x, int32_t y) {
                        const int32_t radius = 6 + static_cast<int32_t>(look % 5);
                        // The disc is tested before the barrel and hides its inner end: in column
                        // 16, an upward barrel shows at y 4 to 9 with radius 6, but just at y 4
                        // and 5 with radius 10.
                        if (cm_kit_disc(x, y, 16, 16, radius))
                            return cm_kit_disc(x, y, 16, 16, radius - 2) ? 6u + look : 15u;
                        // Facing 0 points up, 1 down and 2 left.
                        const bool barrel = facing == 0 ? x >= 15 && x <= 16 && y >= 4 && y < 16
                            : facing == 1               ? x >= 15 && x <= 16 && y > 16 && y <= 28
                                                        : y >= 15 && y <= 16 && x >= 4 && x < 16;
                        if (barrel)
                            return 1u;
                        // The dots move one pixel along with the frame, and frame 1 sits a row
                        // lower, so the three frames can be told apart.
                        return (y == 26 + static_cast<int32_t>(frame % 2)) && x % 3 == static_cast<int32_t>(frame)
                                && x >= 8 && x < 24
                            ? 2u
                            : 0u;
                    });
    return art;
}

Bytes cm_kit_items()
{
    Bytes art(kCmItemBytes, 0);
    for (uint32_t k = 0; k < 5; ++k)
        cm_kit_picture(art, k * kCmTile16, 16, 16, [k](int32_t x, int32_t y) {
            // Diagonal steps from the centre make a diamond: distance 6 is the outline, and the
            // inside is 3, 5, 7, 9 or 11 by item.
            const int32_t d = std::abs(x - 8) + std::abs(y - 8);
            return d <= 6 ? (d == 6 ? 15u : 3u + 2 * k) : 0u;
        });
    return art;
}

Bytes cm_kit_arena_buttons()
{
    Bytes art(kCmArenaButtonBytes, 0);
    cm_kit_picture(art, 0, 32, 32, [](int32_t x, int32_t y) {
        if (!cm_kit_disc(x, y, 16, 16, 14))
            return 0u;
        return cm_kit_disc(x, y, 16, 16, 6) ? 14u : 8u;
    });
    cm_kit_picture(art, kCmTile32, 32, 32, [](int32_t x, int32_t y) { return cm_kit_button(x, y, 32, 32, 2); });
    return art;
}

Bytes cm_kit_sub()
{
    Bytes art(kCmSubBytes, 0);
    for (uint32_t icon = 0; icon < 5; ++icon)
        for (uint32_t image = 0; image < 4; ++image)
            cm_kit_picture(
                art, kCmRosterIcons + (icon * 4 + image) * kCmTile16, 16, 16, [icon, image](int32_t x, int32_t y) {
                    // Adding the lift to y moves the disc up, by 0, 1 and 2 pixels for images 0 to
                    // 2. Image 3 stays at the starting height and is colour 2 for all icons.
                    const int32_t lift = image < 3 ? static_cast<int32_t>(image) : 0;
                    if (!cm_kit_disc(x, y + lift, 8, 9, 6))
                        return 0u;
                    return image == 3 ? 2u : 4u + 2 * icon;
                });
    for (uint32_t fill = 0; fill < 4; ++fill)
        cm_kit_picture(art, kCmGaugeCells + fill * kCmTile8, 8, 8, [fill](int32_t x, int32_t y) {
            if (x == 0 || y == 0 || x == 7 || y == 7)
                return 15u;
            // 7 - y counts rows up from the bottom frame, so fills 0 to 3 light 0, 2, 4 and 6 of
            // the six inner rows.
            return 7 - y <= static_cast<int32_t>(fill * 2) ? 10u : 2u;
        });
    cm_kit_picture(art, kCmSubCursor, 16, 16,
        [](int32_t x, int32_t y) { return x == 0 || y == 0 || x == 15 || y == 15 ? 14u : 0u; });
    return art;
}

Bytes cm_kit_banner()
{
    Bytes art(kCmBannerBytes, 0);
    cm_kit_picture(art, 0, 32, 16, [](int32_t x, int32_t y) {
        if (y == 0 || y == 15)
            return 15u;
        // The sum x + y is constant along a diagonal, which gives slanted stripes 4 pixels wide.
        return (x + y) % 8 < 4 ? 1u : 9u;
    });
    return art;
}

// The manual file: its icons' stream from byte 0 and, at byte 484, their palette (a ramp of hue 9 whose ink colour
// is kCombatKitManualInk), 516 bytes in all.
constexpr size_t kCmKitManualPaletteAt = 484;
constexpr uint32_t kCmKitManualHue = 9;
constexpr uint32_t kCmKitIconBytes = 128; // a 16 x 16 picture

// The bank stays uncompressed, so the packed stream starts at an offset equal to the bank's size.
// Callers must pass a full bank to keep that offset.
Bytes cm_kit_with_bank(const Bytes& bank, const Bytes& stream)
{
    Bytes bytes = bank;
    const Bytes packed = lz77_compress(stream);
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    return bytes;
}

} // namespace

Bytes combat_stage_map()
{
    Bytes map = { static_cast<uint8_t>(kCombatKitMapWidth), static_cast<uint8_t>(kCombatKitMapHeight) };
    for (uint32_t y = 0; y < kCombatKitMapHeight; ++y)
        for (uint32_t x = 0; x < kCombatKitMapWidth; ++x) {
            uint16_t cell = 1;
            // The HQ row is tested first, so the two HQs interrupt the road and the later cases
            // cannot replace them.
            if (y == kCombatKitHqY)
                cell = x == kCombatKitHqX ? kCombatKitPlayerHq : x == kCombatKitHqX + 1 ? kCombatKitEnemyHq : 2;
            else if (x >= 4 && x <= 6 && (y == 9 || y == 10))
                cell = 3;
            else if (x == 13 && y == 4)
                cell = 6;
            // Cells go out low byte first: 455 becomes C7 01 in hex. With the two size bytes the
            // map is 2 + 16 * 12 * 2 = 386 bytes.
            map.push_back(static_cast<uint8_t>(cell));
            map.push_back(static_cast<uint8_t>(cell >> 8));
        }
    return map;
}

// Ids 1 to 22 are their own terrain kind. The HQ ids lie beyond that loop and get entries with a
// side number from bit 5 up and kind 8 below it: 1 << 5 | 8 = 40 and 2 << 5 | 8 = 72. Other ids
// stay 0.
Bytes combat_terrain_table()
{
    Bytes table(1024, 0);
    for (uint32_t id = 1; id < 23; ++id)
        table[id] = static_cast<uint8_t>(id);
    table[kCombatKitPlayerHq] = 1u << 5 | 8;
    table[kCombatKitEnemyHq] = 2u << 5 | 8;
    return table;
}

Bytes combat_manual_file(uint32_t icon_bytes)
{
    Bytes icons(kCombatKitManualIconBytes, 0);
    for (uint32_t i = 0; i < kCombatKitManualIcons; ++i)
        cm_kit_picture(icons, i * kCmKitIconBytes, 16, 16, [i](int32_t x, int32_t y) {
            return cm_kit_disc(x, y, 8, 8, 3 + static_cast<int32_t>(i)) ? kCombatKitManualInkIndex : 0u;
        });
    // Resizing before packing changes the decoded length but not the palette's place in the file;
    // 128, for example, leaves the first icon alone.
    icons.resize(icon_bytes, 0);
    Bytes file = lz77_compress(icons);
    // The resize below would silently cut a longer stream, so the size is checked first and the
    // run stops.
    if (file.size() > kCmKitManualPaletteAt) {
        std::fprintf(stderr, "combat manual: the icons' stream runs into the palette\n");
        std::abort();
    }
    file.resize(kCmKitManualPaletteAt, 0);
    Bytes palette = cm_kit_ramp(kCmKitManualHue);
    // Replaces the ramp's colour at the index the discs are drawn with, so icons and palette must
    // use the same constant.
    put_u16(palette.data() + 2 * kCombatKitManualInkIndex,
        pack_bgr555(kCombatKitManualInk[0], kCombatKitManualInk[1], kCombatKitManualInk[2]));
    file.insert(file.end(), palette.begin(), palette.end());
    return file;
}

// add_raw takes bytes that are already in their final form, including those cm_kit_with_bank and
// combat_manual_file have packed; add_lz77 is given unpacked data. Swapping the calls would pack a
// file twice or not at all.
void write_combat_art(RomTree& tree)
{
    Bytes bank = cm_kit_bank(0);
    tree.add_raw("combat_st/res_cmmenu", cm_kit_with_bank(bank, cm_kit_menu()));
    tree.add_lz77("combat_st/res_cmmenu_lang_E", cm_kit_buttons());
    tree.add_lz77("icon/res_icon0_cg_E", cm_kit_faces());
    Bytes face_palettes;
    // Palettes follow the order of the strips in cm_kit_faces, so both loops must cover the same
    // COs.
    for (uint32_t co = 0; co < kCmFaceCos; ++co) {
        Bytes palette = cm_kit_ramp(co);
        put_u16(palette.data() + 22, pack_bgr555(31, 24, 18)); // colour 11, the face
        face_palettes.insert(face_palettes.end(), palette.begin(), palette.end());
    }
    tree.add_raw("icon/res_icon_cl", face_palettes);
    tree.add_raw("combat_st/res_cmmanual", combat_manual_file());
    tree.add_lz77("combat/res_combat_mappnl_main", cm_kit_cells());
    tree.add_raw("combat/res_combat_map", cm_kit_cell_palettes());
    tree.add_lz77("combat/res_combat_unit", cm_kit_units());
    tree.add_raw("combat/res_combat_other", cm_kit_with_bank(cm_kit_bank_of({ 5, 4, 3, 6, 5, 4, 7 }), cm_kit_items()));
    tree.add_lz77("combat/res_combat_other_lang_E", cm_kit_arena_buttons());
    tree.add_raw("combat/res_combat_sub", cm_kit_with_bank(cm_kit_bank_of({ 8, 5, 4, 3 }), cm_kit_sub()));
    tree.add_lz77("combat/res_combat_sub_lang_E", cm_kit_banner());
    // All six stages get the same map; the name is the stage as three hex digits.
    for (uint32_t stage = 0; stage < 6; ++stage) {
        char name[32];
        std::snprintf(name, sizeof(name), "combat/%03x", stage);
        tree.add_lz77(name, combat_stage_map());
    }
    tree.add_lz77("combat/res_combat_pnl", combat_terrain_table());
}

namespace {

// The stored checkpoint's fields (the kit's own copy): a roster byte per unit (0x40 | kind, 0x80 when lost, 0x40
// past the count), then the count, the CO + 1, the next stage and the difficulty.
constexpr uint8_t kCheckpointPresent = 0x40;
constexpr uint8_t kCheckpointLost = 0x80;
constexpr uint32_t kCheckpointRoster = 20;

// `kinds` may hold at most 20 units, the roster's length, and a kind must stay below 0x40 to leave
// the flag bits free. Kinds { 1, 3, 5 } with lost 0b010 give 41, C3, 45 in hex, then seventeen
// bytes of 40 and the four closing bytes, 24 in all.
Bytes combat_checkpoint(const Bytes& kinds, uint32_t lost, uint8_t co, uint8_t stage, uint8_t difficulty)
{
    Bytes checkpoint(kCheckpointRoster, kCheckpointPresent);
    for (size_t i = 0; i < kinds.size(); ++i)
        checkpoint[i]
            = static_cast<uint8_t>(kCheckpointPresent | kinds[i] | ((lost >> i & 1u) != 0 ? kCheckpointLost : 0));
    checkpoint.push_back(static_cast<uint8_t>(kinds.size()));
    checkpoint.push_back(static_cast<uint8_t>(co + 1));
    checkpoint.push_back(stage);
    checkpoint.push_back(difficulty);
    return checkpoint;
}

// A seed of the combat files fuzz target: the form byte, then the input.
Bytes combat_seed(uint8_t form, const Bytes& input)
{
    // Filling the whole buffer with the form sets byte 0; the copy then replaces the rest. An
    // empty input leaves just the form byte.
    Bytes seed(input.size() + 1, form);
    std::copy(input.begin(), input.end(), seed.begin() + 1);
    return seed;
}

} // namespace

int run_fuzz_seed_combat_files_command(int argc, char** argv)
{
    // A small map: the two HQs side by side on a row of plain land.
    Bytes small = { 4, 1 };
    // Cells are written low byte first as in combat_stage_map, so this map is 2 + 4 * 2 = 10
    // bytes.
    for (uint16_t cell : { uint16_t { 1 }, kCombatKitPlayerHq, kCombatKitEnemyHq, uint16_t { 1 } }) {
        small.push_back(static_cast<uint8_t>(cell));
        small.push_back(static_cast<uint8_t>(cell >> 8));
    }
    // 0xFFFFE sets bits 1 to 19, so unit 0 alone survives in the twenty-unit seed. The stage map
    // goes in packed under form 1 and unpacked under form 2, so the form has to match the input's
    // shape.
    return write_fuzz_seeds("fuzz-seed-combat-files", argc, argv,
        {
            { "checkpoint", combat_seed(0, combat_checkpoint({ 1, 3, 5 }, 0b010, 1, 2, 1)) },
            { "checkpoint-twenty", combat_seed(0, combat_checkpoint(Bytes(20, 1), 0xFFFFE, 6, 5, 2)) },
            { "checkpoint-all-lost", combat_seed(0, combat_checkpoint({ 2, 4 }, 0b11, 0, 1, 0)) },
            { "map-file", combat_seed(1, lz77_compress(combat_stage_map())) },
            { "map", combat_seed(2, combat_stage_map()) },
            { "map-small", combat_seed(2, small) },
        });
}

} // namespace kit
