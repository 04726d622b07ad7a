/*
 * Paints a card for one unit type straight into a pixel buffer, layer over layer: frame, name,
 * picture, stats, weapon texts, target icons, ammunition and range. Later parts cover earlier
 * ones, so the order of the drawing calls matters. The picture is assembled from a tile file and a
 * palette file, which stay in module state under a key, so drawing the same picture again reads no
 * file. When that picture cannot be drawn, a frame of the map's unit textures takes its place. The
 * icon painter at the end shares the tile routine but none of the card's state.
 */
#include "game/battle_view/unit_card.h"

#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/co_text.h"
#include "game/battle_view/menu_draw.h"
#include "game/battle_view/view_common.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/vision.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/base/sprite_sizes.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/rom_files.h"
#include "platform/fs.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using view_common::battle_or_null;
using view_common::put_pixel;
using view_common::read_u16;

// The factory picture's buffers.
constexpr uint32_t kPictureTileBytes = 4096;
// A picture entry holds a 32-byte tile file name, a 32-byte palette file name at 32, the cell
// count at 64 and, from 66 on, cells of 6 bytes.
constexpr uint32_t kPictureNameBytes = 32;
constexpr uint32_t kPicturePaletteOffset = 32;
constexpr uint32_t kPictureCountOffset = 64;
constexpr uint32_t kPictureCellsOffset = 66;
constexpr uint32_t kPicturePaletteBytes = 64;
constexpr int32_t kPictureX = 168;
constexpr int32_t kPictureY = 87;
constexpr int32_t kPictureLeftEdge = 120;
// The card's frame and fallback picture.
constexpr int32_t kCardLeft = 112;
constexpr uint32_t kFrameCells = 54;
constexpr int32_t kFallbackX = 144;
constexpr int32_t kFallbackY = 40;
constexpr uint32_t kFallbackMaxOffset = 0x4200;
constexpr uint32_t kFallbackRowBytes = 16;
// Unit category without fuel; the small font's slash tile.
constexpr uint8_t kNoFuelCategory = 6;
constexpr uint32_t kSlashTile = 10;
// Icons of the card: vision eye, fuel can; rating and target-class icons start at 90 and 96.
constexpr uint32_t kVisionIcon = 37;
constexpr uint32_t kFuelIcon = 6;
constexpr uint32_t kRatingIconFirst = 90;
constexpr uint32_t kClassIconFirst = 96;
// Target list codes.
constexpr uint8_t kTargetsSecondWeapon = 6;
constexpr uint8_t kTargetsEnd = 7;
constexpr uint32_t kTargetsLastByte = 63;

// Holds one picture at a time; asking for a different key loads over it.
struct UnitCardState {
    // The factory picture's tiles.
    uint8_t factory_picture_tiles[kPictureTileBytes] {};
    // Its two sets of 16 BGR555 colours.
    uint16_t factory_picture_palette[32] {};
    // What the two hold: army + 100 x unit type + 10 x colour slot; 0 = nothing.
    uint32_t picture_key = 0;
};
UnitCardState unit_card_state;

const PlayerRecord* owner_record(uint32_t owner)
{
    BattleState* state = battle_or_null();
    // The bound is inclusive because players are indexed by their number itself, not by number
    // minus one.
    return state != nullptr && owner <= kPlayerCount ? &state->players_ptr[owner] : nullptr;
}

// One 8 x 8 tile of 4-bit pixels with a 16-colour palette (colour 0 transparent), optionally mirrored.
void draw_tile(
    uint32_t* pixels, const uint8_t* tile, const uint16_t* palette, int32_t x, int32_t y, bool flipX, bool flipY)
{
    for (uint32_t row = 0; row < 8; ++row)
        for (uint32_t column = 0; column < 8; ++column) {
            // A flip changes which source pixel is read, not where the tile lands, so x and y stay
            // the top left corner in either case.
            const uint32_t sourceRow = flipY ? 7 - row : row;
            const uint32_t sourceColumn = flipX ? 7 - column : column;
            const uint8_t value = cell4_pixel(tile, sourceColumn, sourceRow);
            if (value != 0)
                put_pixel(pixels, x + static_cast<int32_t>(column), y + static_cast<int32_t>(row),
                    bgr555_scaled(palette[value]));
        }
}

// A small digit or the slash of info_small_font in the palette art_data_02138c68_u8.
void draw_small(uint32_t* pixels, uint32_t tile, int32_t x, int32_t y)
{
    uint16_t palette[16];
    for (uint32_t index = 0; index < 16; ++index)
        palette[index] = read_u16(art_data_02138c68_u8 + 2 * index);
    // A tile takes 32 bytes, so the digits 0 to 9 are the first ten tiles and the slash, tile 10,
    // starts at byte 320.
    draw_tile(pixels, battle_art.info_small_font + tile * 32, palette, x, y, false, false);
}

// A number's digits from x leftward, 7 pixels apart.
void draw_small_number(uint32_t* pixels, uint32_t value, int32_t x, int32_t y)
{
    // The test comes after the drawing, so the value 0 still shows one digit. 57 at x 224 puts the
    // 7 at 224 and the 5 at 217.
    do {
        draw_small(pixels, value % 10, x, y);
        x -= 7;
        value /= 10;
    } while (value != 0);
}

void draw_frame(uint32_t* pixels)
{
    // The first two bytes are the last column and last row, not counts, hence the + 1. The 16-bit
    // cells follow them.
    const uint32_t lastColumn = battle_art.info_production_frame[0];
    const uint32_t lastRow = battle_art.info_production_frame[1];
    const uint32_t columns = lastColumn + 1;
    const uint32_t rows = lastRow + 1;
    // Fixed: a frame whose cells would run past the table draws only the rows it holds.
    const uint32_t held = (sizeof(battle_art.info_production_frame) - 2) / 2;
    uint16_t framePalette[16];
    for (uint32_t index = 0; index < 16; ++index)
        framePalette[index] = read_u16(popup_palette_bytes() + 2 * index);
    for (uint32_t stored = 0; stored < rows; ++stored)
        for (uint32_t column = 0; column < columns; ++column) {
            const uint32_t index = stored * columns + column;
            // The index grows steadily, so no later cell fits either. Rows are stored from the
            // bottom up, so it is the upper rows of the frame that go missing.
            if (index >= held)
                return;
            const uint16_t cell = read_u16(battle_art.info_production_frame + 2 + 2 * index);
            // The low 10 bits are the tile, 0x400 mirrors it horizontally and 0x800 vertically. A
            // tile number beyond the frame's 54 is skipped and leaves the pixels below it as they
            // are.
            const uint32_t tile = cell & 0x3FFu;
            if (tile >= kFrameCells)
                continue;
            draw_tile(pixels, popup_frame_cells() + tile * 32, framePalette,
                kCardLeft + 8 * static_cast<int32_t>(column), 8 * static_cast<int32_t>(lastRow - stored),
                (cell & 0x400) != 0, (cell & 0x800) != 0);
        }
}

// The unit's frame of the map's unit textures, when the factory picture is unavailable.
void draw_fallback(uint32_t* pixels, uint32_t type, uint32_t owner, uint32_t army)
{
    const BattleViewHooks& hooks = battle_view_hooks();
    const uint8_t* units = hooks.port_map_animation_units();
    const uint32_t offset = hooks.Unit3d_GetTextureOffset(owner, type);
    // A frame is 32 rows of 16 bytes, so the highest accepted offset, 0x4200, makes the last byte
    // read 0x43FF.
    if (units == nullptr || offset > kFallbackMaxOffset)
        return;
    uint16_t palette[16];
    // The army must be at least 1 here, since army 0 would wrap the unsigned subtraction;
    // unit_card checks this before calling.
    for (uint32_t index = 0; index < 16; ++index)
        palette[index] = read_u16(gArmyPalettes + (army - 1) * 32 + 2 * index);
    // Owners 1 and 3 face the other way: source column 0 then lands at x 175 instead of 144.
    const bool mirrored = owner == 1 || owner == 3;
    for (uint32_t row = 0; row < 32; ++row)
        for (uint32_t column = 0; column < 32; ++column) {
            const uint8_t value = nibble_pixel(units[offset + row * kFallbackRowBytes + column / 2], column);
            if (value == 0)
                continue;
            const int32_t x = kFallbackX + static_cast<int32_t>(mirrored ? 31 - column : column);
            put_pixel(pixels, x, kFallbackY + static_cast<int32_t>(row), bgr555_scaled(palette[value]));
        }
}

// The entry's name field (at most 31 characters and a terminator).
std::string entry_name(const uint8_t* field)
{
    // Fixed: a name without a terminator in its 32 bytes is cut there instead of running on.
    const void* end = std::memchr(field, 0, kPictureNameBytes);
    const size_t length
        = end != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(end) - field) : kPictureNameBytes;
    return std::string(reinterpret_cast<const char*>(field), length);
}

// Reads the picture's tile file and palette; false when the palette cannot be read or a path is too long.
bool load_picture(const uint8_t* entry, const uint8_t* paletteEntry)
{
    // The tile file comes from the entry of the colour slot, the palette file from the entry of
    // the army, so the two can belong to different entries.
    const std::string tilePath = "/xinfo/" + entry_name(entry);
    if (tilePath.size() >= kAssetPathLimit)
        return false;
    // File_UnpackTo is passed no size, so the buffer and its length are registered first.
    port_file_register(unit_card_state.factory_picture_tiles, kPictureTileBytes);
    File_UnpackTo(unit_card_state.factory_picture_tiles, tilePath.c_str());
    // This path is opened directly and needs the files root in front, unlike the tile path given
    // to File_UnpackTo.
    const std::string palettePath = port_files_root() + "/battle/" + entry_name(paletteEntry + kPicturePaletteOffset);
    if (palettePath.size() >= kAssetPathLimit)
        return false;
    std::FILE* file = platform::open_file(palettePath, "rb");
    if (file == nullptr)
        return false;
    uint8_t bytes[kPicturePaletteBytes];
    const size_t read = std::fread(bytes, 1, sizeof(bytes), file);
    std::fclose(file);
    if (read != sizeof(bytes))
        return false;
    for (uint32_t index = 0; index < 32; ++index)
        unit_card_state.factory_picture_palette[index] = read_u16(bytes + 2 * index);
    return true;
}

} // namespace

void port_unit_card_reset()
{
    // Key 0 matches no picture, as the smallest real key is 11 (army 1, type 0, slot 1), so the
    // next request loads its files again.
    unit_card_state = UnitCardState {};
}

KEST_MODULE_RESET(Subsystem, port_unit_card_reset)

int factory_picture(uint32_t* pixels, uint32_t type, uint32_t owner)
{
    const PlayerRecord* record = owner_record(owner);
    if (pixels == nullptr || record == nullptr || type >= kUnitTypeCount)
        return -1;
    // Five pictures per type, one per colour slot 1..5: a slot of 6 has no factory picture.
    const uint32_t slot = record->colour_slot;
    const uint32_t army = record->army;
    // The army is held to the same range as the slot because it also picks an entry of the type's
    // row, the one that names the palette.
    if (slot < 1 || slot > kFactoryPicturesPerType || army < 1 || army > kFactoryPicturesPerType)
        return -1;
    const uint8_t* entry = battle_art.factory_pictures[type][slot - 1];
    if (entry[0] == 0)
        return -1;
    // Army and slot stay within 1 to 5, so together they add at most 55 and cannot run into the
    // type's hundreds. Army 2, type 5, slot 3 gives 2 + 500 + 30 = 532.
    const uint32_t key = army + 100 * type + 10 * slot;
    if (key != unit_card_state.picture_key) {
        if (!load_picture(entry, battle_art.factory_pictures[type][army - 1]))
            return -1;
        unit_card_state.picture_key = key;
    }
    // Fixed: the cell count is kept to the cells the 192-byte entry holds.
    const uint32_t count = read_u16(entry + kPictureCountOffset);
    const uint32_t cells = count < kFactoryPictureValueMax ? count : kFactoryPictureValueMax;
    // Cells are drawn from last to first, so where they overlap the lower index ends on top. With
    // a count of 0 the loop does not run and the result is still 0.
    for (uint32_t index = cells; index-- > 0;) {
        // The three words follow the handheld's sprite attributes: shape and y in the first, size,
        // flips and x in the second, tile and palette in the third.
        const uint8_t* cell = entry + kPictureCellsOffset + 6 * index;
        const uint16_t a0 = read_u16(cell);
        const uint16_t a1 = read_u16(cell + 2);
        const uint16_t a2 = read_u16(cell + 4);
        const uint32_t shape = a0 >> 14;
        // Shape 3 is no valid sprite shape and has no size to look up. Cells drawn before this
        // point stay on the screen, and the caller's fallback goes over them.
        if (shape == 3)
            return -1;
        const uint32_t width = kSpriteSizes[shape][a1 >> 14][0];
        const uint32_t height = kSpriteSizes[shape][a1 >> 14][1];
        // The y offset is a signed byte: 0xF0 is -16, which puts the cell's top at 87 - 16 = 71.
        const int32_t cellY = static_cast<int8_t>(a0 & 0xFF);
        // The x offset is a signed 9-bit value: 0x1F0 is 496, and 496 - 512 = -16 gives x 152.
        int32_t cellX = a1 & 0x1FF;
        if ((cellX & 0x100) != 0)
            cellX -= 512;
        const uint32_t tile = a2 & 0x3FFu;
        // Bit 12 alone chooses between the two sets of 16 colours.
        const uint16_t* colours = unit_card_state.factory_picture_palette + ((a2 & 0x1000) != 0 ? 16 : 0);
        for (uint32_t row = 0; row < height; ++row) {
            const uint32_t sourceRow = (a1 & 0x2000) != 0 ? height - 1 - row : row;
            for (uint32_t column = 0; column < width; ++column) {
                const uint32_t sourceColumn = (a1 & 0x1000) != 0 ? width - 1 - column : column;
                // A sprite's tiles lie one after another, row by row. For width 16, tile 4, source
                // row 9 and source column 10 the tile is 4 + 2 + 1 = 7, and the byte is 7 * 32 + 4
                // + 1 = 229.
                const uint32_t address = (tile + (sourceRow / 8) * (width / 8) + sourceColumn / 8) * 32
                    + (sourceRow % 8) * 4 + (sourceColumn % 8) / 2;
                // Tile numbers reach 1023 but the buffer holds 128 tiles, so a cell pointing
                // beyond it rejects the picture.
                if (address >= kPictureTileBytes)
                    return -1;
                const uint8_t value = nibble_pixel(unit_card_state.factory_picture_tiles[address], sourceColumn);
                const int32_t x = kPictureX + cellX + static_cast<int32_t>(column);
                const int32_t y = kPictureY + cellY + static_cast<int32_t>(row);
                // The left limit of 120 keeps the picture off the frame's first column, x 112 to
                // 119.
                if (value == 0 || x < kPictureLeftEdge || x >= kScreenWidth || y < 0 || y >= kScreenHeight)
                    continue;
                pixels[y * kScreenWidth + x] = bgr555_scaled(colours[value]);
            }
        }
    }
    return 0;
}

// Codes 0 to 5 are target classes, each followed by a rating byte; 6 moves on to slot 4, where the
// second weapon starts, and 7 ends the row. The bytes 0 1 3 0 6 2 1 7 give slot 0 class 0 rating
// 1, slot 1 class 3 rating 0 and slot 4 class 2 rating 1. Results are packed in `out`, so a
// position there is not the slot number.
uint32_t unit_card_targets(uint32_t type, UnitCardTarget out[kUnitCardTargetSlots])
{
    if (type >= kUnitTypeCount)
        return 0;
    const uint8_t* row = battle_art.factory_targets[type];
    uint32_t count = 0;
    uint32_t slot = 0;
    // Stopping before byte 63 keeps the rating read at `at + 1` within the row's 64 bytes.
    for (uint32_t at = 0; at < kTargetsLastByte && slot < kUnitCardTargetSlots;) {
        const uint8_t code = row[at];
        if (code == kTargetsEnd)
            break;
        if (code == kTargetsSecondWeapon) {
            slot = 4;
            ++at;
            continue;
        }
        const uint8_t rating = row[at + 1];
        // A class or rating out of range ends the walk; the targets found so far still count.
        if (code > 5 || rating > 1)
            break;
        out[count++] = UnitCardTarget { static_cast<uint8_t>(slot), code, rating };
        at += 2;
        ++slot;
    }
    return count;
}

void unit_card(uint32_t* pixels, uint32_t type, uint32_t owner, const UnitRecord* unit)
{
    if (pixels == nullptr || type >= kUnitTypeCount)
        return;
    const UnitTypeStats& stats = presentation_tables.Ov000_gUnitStats[type];
    const BattleViewHooks& hooks = battle_view_hooks();
    draw_frame(pixels);

    const char* name = Text_Get(stats.name_text_id);
    uint32_t width = 0;
    // Widths are summed with a 1-pixel gap per character. The cast matters where char is signed,
    // as characters from 0x80 up would otherwise give a negative index.
    for (const char* at = name != nullptr ? name : ""; *at != '\0'; ++at)
        width += ui_glyphs.Ov000_gGlyphWidths[static_cast<uint8_t>(*at)] + 1u;
    // Centres the name in the 64 pixels from x 116: a width of 40 starts at 128. The width is made
    // signed first, so a name of 70 starts at 113 instead of wrapping.
    co_text(pixels, 116 + (64 - static_cast<int32_t>(width)) / 2, 8, name != nullptr ? name : "");

    const PlayerRecord* record = owner_record(owner);
    // Without a battle the army is 0, which rules out the fallback as well, and the card keeps an
    // empty picture area.
    const uint32_t army = record != nullptr ? record->army : 0;
    if (factory_picture(pixels, type, owner) != 0 && army >= 1 && army <= 5)
        draw_fallback(pixels, type, owner, army);

    port_front_icon(pixels, battle_art.factory_move_icons[type], 194, 40);
    port_front_icon(pixels, kVisionIcon, 194, 56);
    port_front_icon(pixels, kFuelIcon, 204, 72);
    hooks.port_power_draw_upper_number(pixels, static_cast<uint32_t>(GetUnitMovement(owner, type)), 232, 40);
    hooks.port_power_draw_upper_number(pixels, static_cast<uint32_t>(Player_GetUnitVision(owner, type)), 232, 56);

    if (stats.unit_class != kNoFuelCategory) {
        const uint32_t maximum = stats.max_fuel & rules::kFuelMask;
        const uint32_t fuel = unit != nullptr ? rules::unit_fuel(*unit) : maximum;
        // Kept: a one-digit fuel value sits at x 220, four pixels left of the units column (224) of longer values,
        // as the handheld game places it.
        if (fuel < 10)
            draw_small(pixels, fuel, 220, 72);
        else
            draw_small_number(pixels, fuel, 224, 72);
        draw_small(pixels, kSlashTile, 227, 76);
        // Fuel, slash and maximum step down 4 pixels at a time. A maximum of 99 has its digits at
        // 229 and 236, while a one-digit maximum sits at 232.
        draw_small_number(pixels, maximum, maximum < 10 ? 232 : 236, 80);
    }

    for (uint32_t weapon = 0; weapon < 2; ++weapon)
        if (stats.weapon_text_ids[weapon] != 0) {
            const char* text = Text_Get(stats.weapon_text_ids[weapon]);
            co_text(pixels, 128, weapon == 0 ? 88 : 136, text != nullptr ? text : "");
        }

    UnitCardTarget targets[kUnitCardTargetSlots];
    const uint32_t count = unit_card_targets(type, targets);
    for (uint32_t index = 0; index < count; ++index) {
        const UnitCardTarget& target = targets[index];
        // The table holds x and y pairs per slot, with x counted from 121.
        const int32_t x = art_data_ov000_0234f004_u16[2 * target.slot] + 121;
        const int32_t y = art_data_ov000_0234f004_u16[2 * target.slot + 1];
        // Two neighbouring classes share a pair of rating icons, so the lowest class bit gives way
        // to the rating: class 3 with rating 1 takes icon 2 + 1 + 90 = 93. The class icon, here
        // 99, is drawn after it at the same place.
        port_front_icon(pixels, (target.target_class & ~1u) + target.rating + kRatingIconFirst, x, y);
        port_front_icon(pixels, target.target_class + kClassIconFirst, x, y);
    }

    const uint32_t maximumAmmo = stats.max_ammo & 15u;
    // This also skips the range below, so a type without ammunition shows neither.
    if (maximumAmmo == 0)
        return;
    char text[32];
    std::snprintf(text, sizeof(text), "%u/%u", unit != nullptr ? rules::unit_ammo(*unit) : maximumAmmo, maximumAmmo);
    co_text(pixels, 196, 88, text);
    const int32_t range = GetUnitMaxRange(owner, type);
    // A maximum range of 1 gets no text. Otherwise attack_kind is printed as the lower number: 2
    // with a range of 3 reads "2-3".
    if (range > 1) {
        std::snprintf(text, sizeof(text), "%u-%d", static_cast<uint32_t>(stats.attack_kind), range);
        co_text(pixels, 220, 96, text);
    }
}

void port_front_terrain_repair_icon(uint32_t* pixels, uint32_t icon, int32_t x, int32_t y)
{
    if (pixels == nullptr || icon >= kFactoryIconCount || battle_art.factory_icons[icon].tiles == nullptr)
        return;
    const FactoryIcon& entry = battle_art.factory_icons[icon];
    // Fixed: an icon with fewer than six tiles would be read past its end; it is not drawn.
    if ((entry.width / 8) * (entry.height / 8) < 6)
        return;
    uint16_t iconColours[16];
    const uint32_t paletteIndex = entry.palette <= kFactoryIconMaxPalette ? entry.palette : 0;
    // A palette is 8 words with two colours in each, low half first. Colour 5 of palette 1 is the
    // upper half of word 8 + 2 = 10.
    for (uint32_t index = 0; index < 16; ++index)
        iconColours[index] = static_cast<uint16_t>(
            battle_art.factory_icon_palettes[paletteIndex * 8 + index / 2] >> (16 * (index % 2)));
    // Tiles 0 to 3 form a 16 x 16 block, and 4 and 5 the 8-pixel column to its right. Place 4, for
    // example, draws tile 3 at x + 8, y + 8.
    static constexpr uint32_t kOrder[6] = { 0, 1, 4, 2, 3, 5 };
    for (uint32_t place = 0; place < 6; ++place)
        draw_tile(pixels, entry.tiles + kOrder[place] * 32, iconColours, x + 8 * static_cast<int32_t>(place % 3),
            y + 8 * static_cast<int32_t>(place / 3), false, false);
}
