#include "game/battle_view/corner_panel.h"

#include "game/battle_view/battle_command.h"
#include "game/battle_view/battle_menu.h"
#include "game/battle_view/battle_targeting.h"
#include "game/battle_view/corner_data.h"
#include "game/battle_view/unit_icons.h"
#include "game/battle_view/view_common.h"
#include "game/rules/combat.h"
#include "game/rules/map_objects.h"
#include "game/rules/powers.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/base/sprite_sizes.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/task_runtime.h"

#include <algorithm>
#include <cstring>

namespace {

using view_common::battle_or_null;
using view_common::frame_count;

// Tile memory places of the panel's art (byte offsets).
constexpr uint32_t kCommonAt = 0;
constexpr uint32_t kCommonBytes = 2304;
constexpr uint32_t kLanguageAt = 0x63A0;
constexpr uint32_t kSmallFontAt = 0x6C00;
constexpr uint32_t kDamageAt = 0xE00;
// The bits of a unit type's maximum-ammunition byte that hold the maximum.
constexpr uint32_t kMaxAmmoMask = 0x0F;
constexpr uint32_t kTerrainPlateAt = 0x6700;
constexpr uint32_t kUnitPlateAt = 0x6800;
constexpr uint32_t kTerrainPictureAt = 0x6A80;
constexpr uint32_t kFirstMarkAt = 0x6980;
constexpr uint32_t kSecondMarkAt = 0x6A00;
constexpr uint32_t kMarkBytes = 128;
constexpr uint32_t kCornerTileBytes = 32;
// Tiles of the unit icons (four per slot) and of their badges.
constexpr uint32_t kUnitIconTile = 0x348;
constexpr uint32_t kUnitBadgeTile = 0x34A;
// Palette banks: labels (with the pulse colour 4), terrain picture, unit army, digits.
constexpr uint32_t kLabelBank = 1;
constexpr uint32_t kPulseColour = 4;
constexpr uint32_t kTerrainBank = 6;
constexpr uint32_t kArmyBank = 12;
constexpr uint32_t kDigitBank = 15;
// Attribute 2 bases of the panel's parts.
constexpr uint16_t kTerrainPlateBase = 0x1338;
constexpr uint16_t kTerrainPictureBase = 0x6354;
constexpr uint16_t kUnitPlateBase = 0x1000;
constexpr uint16_t kStatIconBase = 0x131D;
constexpr uint16_t kUnitIconBase = 0xC000;
constexpr uint16_t kFirstMarkBase = 0xC004;
constexpr uint16_t kSecondMarkBase = 0xC008;
constexpr uint16_t kLargeDigitBase = 0x1070;
constexpr uint16_t kPercentBase = 0x1084;
constexpr uint16_t kEdgeTopBase = 0x331;
constexpr uint16_t kEdgeMiddleBase = 0x335;
constexpr uint16_t kEdgeBottomBase = 0x337;
// Small digit tiles: digit d is tile 16 + d; tile 28 stands for hidden HP.
constexpr uint16_t kDigitTile = 16;
constexpr uint16_t kDigitOneTile = 17;
constexpr uint16_t kHiddenHpTile = 28;
constexpr int32_t kDigitStep = 7;
constexpr int32_t kLargeDigitStep = 8;
// Attribute bits.
constexpr int32_t kModeSemiTransparent = 0x400;
constexpr int32_t kModeWindow = 0x800;
constexpr int32_t kFlipX = 0x1000;
constexpr int32_t kFlipY = 0x2000;
// Placement items (data_021663f4).
enum Item : uint32_t {
    kItemUnitIcon = 0,
    kItemUnitPlate = 1,
    kItemStatIcon = 2,
    kItemHp = 3,
    kItemFuel = 4,
    kItemAmmo = 5,
    kItemCargoSingle = 6,
    kItemCargoFirst = 7,
    kItemCargoSecond = 8,
    kItemTerrainPicture = 9,
    kItemTerrainPlate = 10,
    kItemPointsIcon = 11,
    kItemStars = 12,
    kItemPoints = 13,
};
// Stat icon animations of corner_icons_file.
constexpr uint32_t kAnimTerrain = 0;
constexpr uint32_t kAnimCapture = 1;
constexpr uint32_t kAnimStructure = 2;
constexpr uint32_t kAnimUnitAmmo = 3;
constexpr uint32_t kAnimUnitNoAmmo = 4;
// The icon file's frame lists must end before this byte.
constexpr uint32_t kIconFrameLimit = 204;
// Rest positions and slide targets.
constexpr int32_t kLeftRest = 3;
constexpr int32_t kRightRest = 164;
constexpr int32_t kLeftReentry = -90;
constexpr int32_t kRightReentry = 258;
constexpr int32_t kPanelHeight = 56;
constexpr int32_t kUrbanCapturePoints = 20;
constexpr int32_t kMaxForecast = 999;
// Badge numbers of the panel's unit icons; badge b is tile b - 136 of the unit badge art.
constexpr uint32_t kBadgeSecretCargo = 161;
constexpr uint32_t kBadgeCargo = 149;
constexpr uint32_t kBadgeCapture = 153;
constexpr uint32_t kBadgeHidden = 157;
constexpr uint32_t kBadgeArtFirst = 136;
// Tiles of the unit icon art (data_021406f8 holds 13,056 bytes).
constexpr uint32_t kIconArtTiles = 13056 / kCornerTileBytes;

// The module's state (port_corner_panel_clear clears it).
struct CornerPanelState {
    // Tile memory of the panel's sprites.
    uint8_t corner_vram[kCornerVramSize] {};
    // Sprite palette: 16 banks of 16 BGR555 colours.
    uint16_t corner_palette[kCornerPaletteSize] {};
    // Queued sprite entries, three attributes each.
    uint16_t corner_queue[kCornerQueueSize][3] {};
    // The number of queued entries.
    uint32_t corner_count = 0;
    // The darkened rectangle {x1, x2, y1, y2}.
    uint8_t corner_window[4] {};
    // The forecast of this frame.
    CombatForecast corner_forecast {};
    // 1 when corner_forecast holds this frame's forecast.
    int corner_forecast_valid = 0;
    // Set once the tile memory and palettes are prepared; cleared by port_corner_panel_reset.
    int corner_ready = 0;
};
CornerPanelState corner_panel_state;

} // namespace

void port_corner_panel_clear()
{
    corner_panel_state = CornerPanelState {};
}

namespace {

bool cell_at(const BattleState& state, int32_t x, int32_t y, uint32_t* index)
{
    return rules::cell_index(state, x, y, index);
}

bool seen(const BattleState& state, int32_t x, int32_t y)
{
    uint32_t cell = 0;
    return cell_at(state, x, y, &cell) && state.map_grid_ptr->vision[1][cell] != 0;
}

void load_bank(uint32_t bank, const uint16_t* colours)
{
    std::memcpy(corner_panel_state.corner_palette + bank * 16, colours, 16 * sizeof(uint16_t));
}

void load_bank_bytes(uint32_t bank, const uint8_t* bytes)
{
    for (uint32_t index = 0; index < 16; ++index)
        corner_panel_state.corner_palette[bank * 16 + index]
            = static_cast<uint16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
}

// Queues a sprite list at a screen position with extra attribute bits. Fixed: the position is cut to its 9-bit
// (x) and 8-bit (y) field first, so that a panel left of the screen edge does not spill its sign bits into the flip,
// size, mode and shape bits.
void put(
    int32_t x, int32_t y, const uint16_t* list, uint32_t words, uint16_t base, int32_t xBits = 0, int32_t yBits = 0)
{
    NativeCorner_Oam_PutSprite((x & 0x1FF) | xBits, (y & 0xFF) | yBits, list, words, base);
}

void put_one(int32_t x, int32_t y, const uint16_t* list, uint16_t base, int32_t xBits = 0, int32_t yBits = 0)
{
    put(x, y, list, 4, base, xBits, yBits);
}

// A number 0..99 as small digits: the units digit at x, a non-zero tens digit 7 pixels to the left.
void put_small_number(int32_t x, int32_t y, uint32_t value)
{
    put_one(x, y, corner_data_state.data_02166310, static_cast<uint16_t>(kDigitTile + value % 10));
    const uint32_t tens = (value / 10) % 10;
    if (tens != 0)
        put_one(x - kDigitStep, y, corner_data_state.data_02166310, static_cast<uint16_t>(kDigitTile + tens));
}

// The unit boxes of the described cell: 0 without a unit on the visible layer; 2 when its cargo is hidden or it
// carries anything; else 1.
uint32_t unit_boxes(const BattleState& state, int32_t x, int32_t y)
{
    uint32_t cell = 0;
    if (!cell_at(state, x, y, &cell))
        return 0;
    const uint32_t slot = state.map_grid_ptr->visible_units[cell];
    if (slot == 0)
        return 0;
    const UnitRecord& unit = state.units_ptr[slot];
    if (UnitType_HidesCargo(unit.type, state.current_player, rules::slot_owner(slot)) != 0 || unit.cargo[0] != 0
        || unit.cargo[1] != 0)
        return 2;
    return 1;
}

// The terrain cell that a map object covering (x, y) shows, else (x, y).
void anchor_cell(int32_t x, int32_t y, int32_t* anchorX, int32_t* anchorY)
{
    *anchorX = x;
    *anchorY = y;
    const MapObject* object = Map_FindObjectCovering(x, y);
    if (object == nullptr)
        return;
    int32_t dx = 0;
    int32_t dy = 0;
    switch (MapObject_Kind(*object)) {
    case 3:
    case 5:
    case 10:
        dx = 1;
        dy = 1;
        break;
    case 2:
    case 8:
        dx = 1;
        dy = 2;
        break;
    default: break;
    }
    *anchorX = object->x + dx;
    *anchorY = object->y + dy;
}

void prepare(BattleState& state)
{
    std::memset(corner_panel_state.corner_vram, 0, sizeof(corner_panel_state.corner_vram));
    NativeCorner_Vram_Write(kCommonAt, corner_data_state.corner_common, kCommonBytes);
    NativeCorner_Vram_Write(kLanguageAt, corner_data_state.corner_language,
        std::min(corner_data_state.corner_language_size, kCornerLanguageMax));
    NativeCorner_Vram_Write(
        kSmallFontAt, corner_data_state.corner_small_font, sizeof(corner_data_state.corner_small_font));
    NativeCorner_Vram_Write(kDamageAt, corner_data_state.corner_damage_tiles,
        std::min(corner_data_state.corner_damage_size, kCornerDamageMax));
    load_bank(kLabelBank, corner_data_state.corner_label_palette);
    load_bank(kDigitBank, corner_data_state.corner_digit_palette);
    // The panel starts again at the left rest position; the side it heads for stays, so that a panel that was
    // heading right, with the cursor in the top rows, slides over to the right again.
    state.corner_panel_x = kLeftRest;
    state.corner_cell_x = static_cast<uint8_t>(state.cursor_x);
    state.corner_cell_y = static_cast<uint8_t>(state.cursor_y);
    corner_panel_state.corner_ready = 1;
}

uint32_t darken(uint32_t pixel)
{
    const uint32_t red = ((pixel >> 16) & 0xFF) * 11 / 16;
    const uint32_t green = ((pixel >> 8) & 0xFF) * 11 / 16;
    const uint32_t blue = (pixel & 0xFF) * 11 / 16;
    return (pixel & 0xFF000000u) | red << 16 | green << 8 | blue;
}

void darken_window(uint32_t* pixels)
{
    const uint32_t x1 = corner_panel_state.corner_window[0];
    const uint32_t x2
        = corner_panel_state.corner_window[1] == 0 && x1 != 0 ? kScreenWidth : corner_panel_state.corner_window[1];
    const uint32_t y2 = std::min<uint32_t>(corner_panel_state.corner_window[3], kScreenHeight);
    for (uint32_t y = corner_panel_state.corner_window[2]; y < y2; ++y)
        for (uint32_t x = x1; x < x2; ++x)
            pixels[y * kScreenWidth + x] = darken(pixels[y * kScreenWidth + x]);
}

// Draws the queue from its last entry to its first: the window-mode entries or all the others.
void raster(uint32_t* pixels, bool windowPass)
{
    for (uint32_t index = corner_panel_state.corner_count; index-- > 0;) {
        const uint16_t a0 = corner_panel_state.corner_queue[index][0];
        const uint16_t a1 = corner_panel_state.corner_queue[index][1];
        const uint16_t a2 = corner_panel_state.corner_queue[index][2];
        const uint32_t shape = a0 >> 14;
        const uint32_t mode = (a0 >> 10) & 3u;
        if (shape == 3 || (mode == 2) != windowPass)
            continue;
        const uint32_t width = kSpriteSizes[shape][a1 >> 14][0];
        const uint32_t height = kSpriteSizes[shape][a1 >> 14][1];
        int32_t top = a0 & 0xFF;
        if (top > 191)
            top -= 256;
        int32_t left = a1 & 0x1FF;
        if ((left & 0x100) != 0)
            left -= 512;
        const uint32_t tile = a2 & 0x3FFu;
        const uint32_t bank = a2 >> 12;
        for (uint32_t row = 0; row < height; ++row) {
            const uint32_t sourceRow = (a1 & kFlipY) != 0 ? height - 1 - row : row;
            for (uint32_t column = 0; column < width; ++column) {
                const uint32_t sourceColumn = (a1 & kFlipX) != 0 ? width - 1 - column : column;
                const uint32_t address = (tile + (sourceRow / 8) * (width / 8) + sourceColumn / 8) * kCornerTileBytes
                    + (sourceRow % 8) * 4 + (sourceColumn % 8) / 2;
                if (address >= kCornerVramSize) {
                    port_task_fault("corner OBJ raster out of bounds");
                    return;
                }
                const int32_t x = left + static_cast<int32_t>(column);
                const int32_t y = top + static_cast<int32_t>(row);
                if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight)
                    continue;
                const uint32_t value = nibble_pixel(corner_panel_state.corner_vram[address], sourceColumn);
                if (value == 0)
                    continue;
                uint32_t& pixel = pixels[y * kScreenWidth + x];
                if (windowPass) {
                    pixel = darken(pixel);
                } else {
                    const uint16_t colour = corner_panel_state.corner_palette[bank * 16 + value];
                    pixel = bgr555_scaled(colour);
                }
            }
        }
    }
}

// The screen position of a placement item.
struct Place {
    int32_t x;
    int32_t y;
};

} // namespace

KEST_MODULE_RESET(Subsystem, port_corner_panel_clear)

void port_corner_panel_reset()
{
    corner_panel_state.corner_ready = 0;
}

void NativeCorner_Vram_Write(uint32_t offset, const uint8_t* bytes, uint32_t length)
{
    if (offset > kCornerVramSize || length > kCornerVramSize - offset) {
        port_task_fault("corner OBJ transfer out of bounds");
        return;
    }
    if (length != 0)
        std::memcpy(corner_panel_state.corner_vram + offset, bytes, length);
}

void NativeCorner_Oam_PutSprite(int32_t x, int32_t y, const uint16_t* list, uint32_t words, uint16_t base)
{
    if (list == nullptr || words == 0)
        return;
    const int32_t count = static_cast<int16_t>(list[0]);
    // Fixed: a count beyond the list's own cells stops at its last cell.
    const int32_t cells = std::min<int32_t>(count, static_cast<int32_t>((words - 1) / 3));
    for (int32_t cell = 0; cell < cells; ++cell) {
        if (corner_panel_state.corner_count >= kCornerQueueSize) {
            port_task_fault("corner OAM queue exhausted");
            return;
        }
        const uint16_t* attributes = list + 1 + 3 * cell;
        const uint32_t a0 = attributes[0];
        const uint32_t a1 = attributes[1];
        const uint32_t ux = static_cast<uint32_t>(x);
        const uint32_t uy = static_cast<uint32_t>(y);
        corner_panel_state.corner_queue[corner_panel_state.corner_count][0]
            = static_cast<uint16_t>(((uy + a0) & 0xFFu) | ((uy | a0) & 0xFF00u));
        corner_panel_state.corner_queue[corner_panel_state.corner_count][1]
            = static_cast<uint16_t>(((ux + a1) & 0x1FFu) | ((ux | a1) & 0xFE00u));
        corner_panel_state.corner_queue[corner_panel_state.corner_count][2]
            = static_cast<uint16_t>(base + attributes[2]);
        ++corner_panel_state.corner_count;
    }
}

void NativeCorner_SpriteFile_Queue(int32_t x, int32_t y, uint32_t animation, uint16_t base)
{
    const uint8_t* file = corner_data_state.corner_icons_file;
    constexpr uint32_t kFileSize = sizeof(corner_data_state.corner_icons_file);
    auto u16 = [&](uint32_t at) { return static_cast<uint32_t>(file[at] | file[at + 1] << 8); };
    const uint32_t cellTable = u16(0);
    const uint32_t animTable = u16(2);
    const uint32_t animEntry = animTable + 2 * animation;
    if (animEntry + 2 > kFileSize) {
        port_task_fault("corner icon frame out of bounds");
        return;
    }
    const uint32_t frames = animTable + u16(animEntry);
    uint32_t sum = 0;
    for (uint32_t at = frames;; at += 4) {
        if (at >= kIconFrameLimit) {
            port_task_fault("corner icon frame out of bounds");
            return;
        }
        const uint32_t duration = u16(at);
        if (duration == 0)
            break;
        sum += duration;
    }
    if (sum == 0)
        return;
    uint32_t remainder = 1 % sum;
    uint32_t frame = 0;
    for (uint32_t at = frames;; at += 4) {
        const uint32_t duration = u16(at);
        if (duration >= remainder) {
            frame = u16(at + 2);
            break;
        }
        remainder -= duration;
    }
    // Fixed: the frame's entry and its sprite list must lie inside the file.
    const uint32_t frameEntry = cellTable + 2 * frame;
    if (frameEntry + 2 > kFileSize || cellTable + u16(frameEntry) + 2 > kFileSize) {
        port_task_fault("corner icon frame out of bounds");
        return;
    }
    const uint32_t listAt = cellTable + u16(frameEntry);
    uint16_t list[kFileSize / 2] = {};
    const uint32_t words = (kFileSize - listAt) / 2;
    for (uint32_t word = 0; word < words; ++word)
        list[word] = static_cast<uint16_t>(u16(listAt + 2 * word));
    NativeCorner_Oam_PutSprite(x, y, list, words, base);
}

void NativeCorner_InfoPanel_DrawUnit(int32_t x, int32_t y, uint32_t type, uint32_t owner, uint32_t carries,
    uint32_t capture, uint32_t flags, uint32_t slot)
{
    // Fixed: an owner outside 1..5 or a slot above 2 would index past the sprite-list tables and the icon tiles.
    if (owner < 1 || owner > 5 || slot > 2)
        return;
    const BattleState* state = battle_or_null();
    const uint32_t viewer = state != nullptr ? state->current_player : 0;
    uint32_t badge = 0;
    if (UnitType_HidesCargo(type, viewer, owner) != 0)
        badge = kBadgeSecretCargo;
    else if (carries != 0)
        badge = kBadgeCargo;
    else if (capture != 0)
        badge = kBadgeCapture;
    else if ((flags & rules::kFlagHidden) != 0)
        badge = kBadgeHidden;

    const uint32_t iconTile = Player_GetUnitIconTile(owner, type);
    if (iconTile + 4 <= kIconArtTiles)
        NativeCorner_Vram_Write((kUnitIconTile + 4 * slot) * kCornerTileBytes,
            UnitIcons_GetTiles() + iconTile * kCornerTileBytes, 4 * kCornerTileBytes);
    // Fixed: the badge is written after the icon, whose four tiles would otherwise cover it.
    if (badge != 0)
        NativeCorner_Vram_Write((kUnitBadgeTile + 4 * slot + (owner & 1)) * kCornerTileBytes,
            UnitBadges_GetTiles() + (badge - kBadgeArtFirst) * kCornerTileBytes, kCornerTileBytes);
    const uint16_t* list = badge != 0 ? data_021663b4[owner - 1] : data_021663c8[owner - 1];
    const uint32_t words = list == corner_data_state.data_02166368 ? 8 : 4;
    put(x, y, list, words, static_cast<uint16_t>(4 * slot + kUnitIconBase), 0, kModeSemiTransparent);
}

void NativeCorner_InfoPanel_Slide()
{
    BattleState* state = battle_or_null();
    if (state == nullptr)
        return;
    const MapHeader& header = *state->map_header_ptr;
    const uint32_t boxes = unit_boxes(*state, state->corner_cell_x, state->corner_cell_y);
    const int32_t cursorX = static_cast<int16_t>(16 * state->cursor_x - header.scroll_x);
    const int32_t cursorY = static_cast<int16_t>(16 * state->cursor_y - header.scroll_y);
    bool headRight = state->corner_panel_side != 0;
    if (cursorY > 32)
        headRight = cursorX <= 127;
    int32_t panel = state->corner_panel_x;
    bool describeCursor = false;
    if (!headRight) {
        if (panel > kRightRest - 1) {
            state->corner_panel_side = 0;
            const int32_t target = corner_data_state.data_02166308[boxes] + 176;
            panel = panel < target - 1 ? panel - (panel - target) / 2 : kLeftReentry;
        }
        if (panel <= kLeftRest - 1) {
            panel = panel == kLeftRest - 1 ? kLeftRest : panel - (panel - kLeftRest) / 2;
            describeCursor = true;
        }
        if (panel == kLeftRest)
            describeCursor = true;
    } else {
        if (panel <= kLeftRest) {
            state->corner_panel_side = 1;
            const int32_t target = -8 - static_cast<int32_t>(corner_data_state.data_02166308[boxes]);
            panel = panel > target + 1 ? panel - (panel - target) / 2 : kRightReentry;
        }
        if (panel > kRightRest) {
            panel = panel == kRightRest + 1 ? kRightRest : panel - panel / 2 + 82;
            describeCursor = true;
        }
        if (panel == kRightRest)
            describeCursor = true;
    }
    state->corner_panel_x = panel;
    if (describeCursor) {
        state->corner_cell_x = static_cast<uint8_t>(state->cursor_x);
        state->corner_cell_y = static_cast<uint8_t>(state->cursor_y);
    }
}

namespace {

// The forecast damage: its units digit's x from the unit column, its row above the panel, the percent sign's x from
// the unit column and its row above the digits; the pulse's period and the phases where it is one and two pixels up.
constexpr int32_t kDamageDigitX = 19;
constexpr int32_t kDamageAbovePanel = 20;
constexpr int32_t kPercentX = 3;
constexpr int32_t kPercentAboveDigits = 8;
constexpr uint32_t kPulsePeriod = 32;
constexpr uint32_t kPulseBottomEnd = 11; // phases 0..11 sit at the bottom
constexpr uint32_t kPulseTopStart = 16; // phases 16..27 sit at the top, the rest halfway
constexpr uint32_t kPulseTopEnd = 27;
constexpr int32_t kPulseHalf = 1;
constexpr int32_t kPulseTop = 2;
// The window's inner edge: the rows of its middle and bottom pieces below the panel's top, and how far left of the
// window a right-side panel puts it; window bounds above this x leave that side open.
constexpr int32_t kEdgeMiddleRow = 32;
constexpr int32_t kEdgeBottomRow = 48;
constexpr int32_t kEdgeWidth = 7;
constexpr uint16_t kWindowLastX = 254;
// Structure and capture points blink: off for the first kBlinkOffFrames frames of each kBlinkPeriod.
constexpr uint32_t kBlinkPeriod = 30;
constexpr uint32_t kBlinkOffFrames = 10;
// Colour slots and armies 1..kArmies have art and palette rows; bytes of one army palette row.
constexpr uint32_t kArmies = 5;
constexpr uint32_t kArmyPaletteBytes = 32;
// Shown HP: tenths rounded up; a unit at full HP shows 10 (a leading 1 and a 0).
constexpr uint32_t kHpPerTenth = 10;
constexpr uint32_t kFullTenths = 10;

// Where the panel stands this frame: its x, side (1 right) and top row, and the columns of its terrain, unit and
// cargo boxes.
struct PanelPlace {
    int32_t x;
    uint32_t side;
    int32_t y;
    int32_t terrain_column;
    int32_t unit_column;
    int32_t cargo_column;
};

// The panel's place from its x and the side thresholds.
PanelPlace panel_place(int32_t panel)
{
    const uint32_t side
        = static_cast<int16_t>(panel) > static_cast<int32_t>(corner_data_state.gInfoPanelRestPos.side_threshold) ? 1
                                                                                                                 : 0;
    const int32_t panelY = side != 0 ? corner_data_state.gInfoPanelRestPos.y1 : corner_data_state.gInfoPanelRestPos.y0;
    return PanelPlace { panel, side, panelY, corner_data_state.data_0216635c[side * 3],
        corner_data_state.data_0216635e[side * 3], corner_data_state.data_02166360[side * 3] };
}

// The screen position of a placement item (data_021663f4) in a column of the panel.
Place place(const PanelPlace& panel, uint32_t item, int32_t column)
{
    return Place { panel.x + column + corner_data_state.data_021663f4[item][0],
        panel.y + corner_data_state.data_021663f4[item][1] };
}

// A unit's icon in icon slot iconSlot, its badge from its cargo, capture progress and hidden flag.
void draw_unit_icon(int32_t x, int32_t y, const UnitRecord& unit, uint32_t owner, uint32_t iconSlot)
{
    NativeCorner_InfoPanel_DrawUnit(x, y, unit.type, owner, (unit.cargo[0] | unit.cargo[1]) != 0,
        (unit.status & rules::kStatusCaptureMask) >> rules::kStatusCaptureShift, unit.flags, iconSlot);
}

// The terrain box: the terrain's name plate, its picture (an HQ in its owner's colours, others in the owner's army
// palette where the viewer sees the described cell) and its defence stars.
void draw_terrain(
    const BattleState& state, const PanelPlace& panel, int32_t cellX, int32_t cellY, uint32_t kind, uint32_t owner)
{
    const uint8_t* plate = NativeCorner_Terrain_GetIconTiles(kind);
    if (plate != nullptr)
        NativeCorner_Vram_Write(kTerrainPlateAt, plate, kCornerLabelBytes);
    Place at = place(panel, kItemTerrainPlate, panel.terrain_column);
    put_one(at.x, at.y, corner_data_state.data_02166348, kTerrainPlateBase);

    const bool ownerShown = seen(state, cellX, cellY) || kind == kKindHq;
    const uint8_t* picture = corner_data_state.corner_terrain_tiles[kind];
    if (kind == kKindHq) {
        // A colour slot outside 1..5, 6 among them, shows the pictures of slot 1.
        uint32_t colourSlot = state.players_ptr[owner].colour_slot;
        if (colourSlot < 1 || colourSlot > kArmies)
            colourSlot = 1;
        picture = corner_data_state.corner_army_tiles[2 * (colourSlot - 1) + ((owner - 1) & 1u)];
    }
    NativeCorner_Vram_Write(kTerrainPictureAt, picture, kCornerLabelBytes);
    const uint16_t* terrainPalette
        = NativeCorner_Terrain_GetPalette(kind, ownerShown ? state.players_ptr[owner].army : 0u);
    if (terrainPalette != nullptr)
        load_bank(kTerrainBank, terrainPalette);
    at = place(panel, kItemTerrainPicture, panel.terrain_column);
    put_one(at.x, at.y, corner_data_state.data_02166330, kTerrainPictureBase);

    const int32_t stars = std::max(DoubleTerrainStars(state.current_player, 0, kind) / 10, 0);
    at = place(panel, kItemStars, panel.terrain_column);
    put_small_number(at.x, at.y, static_cast<uint32_t>(stars));
}

// The HP figure: the hidden mark, 0, or the tenths rounded up.
void draw_hp(Place at, uint32_t hp, bool hidden)
{
    if (hidden) {
        put_one(at.x, at.y, corner_data_state.data_02166310, kHiddenHpTile);
    } else if (hp == 0) {
        put_one(at.x, at.y, corner_data_state.data_02166310, kDigitTile);
    } else {
        const uint32_t shown = (hp - 1) / kHpPerTenth + 1;
        put_one(at.x, at.y, corner_data_state.data_02166310, static_cast<uint16_t>(kDigitTile + shown % 10));
        if (shown == kFullTenths)
            put_one(at.x - kDigitStep, at.y, corner_data_state.data_02166310, kDigitOneTile);
    }
}

// The fuel figure, or the fuel sprite of the unit type that has one.
void draw_fuel(Place at, const UnitRecord& unit)
{
    if (unit.type == kTypeSpecial) {
        put_one(at.x, at.y, corner_data_state.data_02166320, 0);
        return;
    }
    const uint32_t fuel = rules::unit_fuel(unit);
    put_one(at.x, at.y, corner_data_state.data_02166310, static_cast<uint16_t>(kDigitTile + fuel % 10));
    // Quirk: fuel of 100 or more shows tile 16 + fuel / 10 (past the digits) as its tens digit.
    if (fuel / 10 != 0)
        put_one(at.x - kDigitStep, at.y, corner_data_state.data_02166310,
            static_cast<uint16_t>((fuel / 10 + kDigitTile) & 63u));
}

// The ammunition figure.
void draw_ammo(Place at, const UnitRecord& unit)
{
    const uint32_t ammo = rules::unit_ammo(unit);
    put_one(at.x, at.y, corner_data_state.data_02166310, static_cast<uint16_t>(kDigitTile + ammo % 10));
    // Quirk: any count of 10 or more shows a leading 1.
    if (ammo >= 10)
        put_one(at.x - kDigitStep, at.y, corner_data_state.data_02166310, kDigitOneTile);
}

// The cargo box: hidden-cargo marks (one or two, by the type's cargo rules) for a unit that hides its cargo, else
// the icons of what it carries.
void draw_cargo(const BattleState& state, const PanelPlace& panel, const UnitRecord& unit, bool hidesCargo)
{
    if (hidesCargo) {
        const uint8_t* rulesList = presentation_tables.Ov000_gUnitStats[unit.type].cargo_rules;
        if (rulesList != nullptr && rulesList[0] == 1) {
            NativeCorner_Vram_Write(kFirstMarkAt, corner_data_state.gInfoPanelHiddenCargoMark, kMarkBytes);
            const Place at = place(panel, kItemCargoSingle, panel.cargo_column);
            put_one(at.x, at.y, corner_data_state.data_02166318, kFirstMarkBase, 0, kModeSemiTransparent);
        } else {
            NativeCorner_Vram_Write(kSecondMarkAt, corner_data_state.gInfoPanelHiddenCargoMark, kMarkBytes);
            Place at = place(panel, kItemCargoFirst, panel.cargo_column);
            put_one(at.x, at.y, corner_data_state.data_02166318, kSecondMarkBase, 0, kModeSemiTransparent);
            NativeCorner_Vram_Write(kFirstMarkAt, corner_data_state.gInfoPanelHiddenCargoMark, kMarkBytes);
            at = place(panel, kItemCargoSecond, panel.cargo_column);
            put_one(at.x, at.y, corner_data_state.data_02166318, kFirstMarkBase, 0, kModeSemiTransparent);
        }
        return;
    }
    auto drawCargo = [&](uint32_t cargoSlot, uint32_t item, uint32_t iconSlot) {
        const Place at = place(panel, item, panel.cargo_column);
        draw_unit_icon(at.x, at.y, state.units_ptr[cargoSlot], rules::slot_owner(cargoSlot), iconSlot);
    };
    if (unit.cargo[0] != 0 && unit.cargo[1] != 0) {
        drawCargo(unit.cargo[0], kItemCargoFirst, 1);
        drawCargo(unit.cargo[1], kItemCargoSecond, 2);
    } else if (unit.cargo[0] != 0 || unit.cargo[1] != 0) {
        drawCargo(unit.cargo[0] != 0 ? unit.cargo[0] : unit.cargo[1], kItemCargoSingle, 1);
    }
}

// The unit box (picture plate, icon, stat icon, HP, fuel and ammunition) and the cargo box of the unit in `slot`.
void draw_unit(BattleState& state, const PanelPlace& panel, const UnitRecord& unit, uint32_t slot)
{
    const uint32_t viewer = state.current_player;
    const uint32_t unitOwner = rules::slot_owner(slot);
    const PlayerRecord& ownerRecord = state.players_ptr[unitOwner];
    const uint8_t* unitPlate = NativeCorner_UnitType_GetPictureTiles(unit.type);
    if (unitPlate != nullptr)
        NativeCorner_Vram_Write(kUnitPlateAt, unitPlate, kCornerLabelBytes);
    Place at = place(panel, kItemUnitPlate, panel.unit_column);
    put_one(at.x, at.y, corner_data_state.gInfoPanelUnitPictureShape, kUnitPlateBase);
    // Fixed: an army outside 1..5 has no palette row; the bank keeps its colours.
    if (ownerRecord.army >= 1 && ownerRecord.army <= kArmies)
        load_bank_bytes(kArmyBank, gArmyPalettes + (ownerRecord.army - 1) * kArmyPaletteBytes);
    at = place(panel, kItemUnitIcon, panel.unit_column);
    draw_unit_icon(at.x, at.y, unit, unitOwner, 0);

    // The maximum ammunition is the low 4 bits of the type's byte.
    const bool hasAmmo = (presentation_tables.Ov000_gUnitStats[unit.type].max_ammo & kMaxAmmoMask) != 0;
    at = place(panel, kItemStatIcon, panel.unit_column);
    NativeCorner_SpriteFile_Queue(at.x, at.y, hasAmmo ? kAnimUnitAmmo : kAnimUnitNoAmmo, kStatIconBase);

    at = place(panel, kItemHp, panel.unit_column);
    const bool hideHp = ownerRecord.team != state.players_ptr[viewer <= kPlayerCount ? viewer : 0].team
        && CheckSkillsEquipped(ownerRecord.skills[0], 1) != 0;
    draw_hp(at, rules::unit_hp(unit), hideHp);
    draw_fuel(place(panel, kItemFuel, panel.unit_column), unit);
    if (hasAmmo)
        draw_ammo(place(panel, kItemAmmo, panel.unit_column), unit);
    draw_cargo(state, panel, unit, UnitType_HidesCargo(unit.type, viewer, unitOwner) != 0);
}

// The forecast damage above the unit box (0..999, units digit first, leftwards), pulsing up and down, with its
// percent sign.
void draw_forecast(const PanelPlace& panel, const CombatForecast& forecast, uint32_t frame)
{
    const uint32_t phase = frame % kPulsePeriod;
    const int32_t pulse = phase <= kPulseBottomEnd         ? 0
        : phase >= kPulseTopStart && phase <= kPulseTopEnd ? kPulseTop
                                                           : kPulseHalf;
    int32_t damage = std::clamp(forecast.damage_value, 0, kMaxForecast);
    int32_t digitX = panel.x + panel.unit_column + kDamageDigitX;
    const int32_t digitY = panel.y - kDamageAbovePanel - pulse;
    do {
        put_one(digitX, digitY, corner_data_state.data_027c0038,
            static_cast<uint16_t>(kLargeDigitBase + 2 * (damage % 10)));
        digitX -= kLargeDigitStep;
        damage /= 10;
    } while (damage != 0);
    put_one(panel.x + panel.unit_column + kPercentX, digitY - kPercentAboveDigits, corner_data_state.data_027c0048,
        kPercentBase);
}

// The darkened window behind the boxes (open on the side away from the screen edge) and its inner edge.
void draw_window(const PanelPlace& panel, uint32_t boxes)
{
    corner_panel_state.corner_window[0] = 0;
    const int32_t left = panel.x + corner_data_state.gInfoPanelWindowLeft[panel.side][boxes];
    const int32_t width = corner_data_state.data_02166308[boxes];
    if (static_cast<uint16_t>(left) <= kWindowLastX)
        corner_panel_state.corner_window[0] = static_cast<uint8_t>(left + 1);
    if (static_cast<uint16_t>(left + width) <= kWindowLastX)
        corner_panel_state.corner_window[1] = static_cast<uint8_t>(left + width + 1);
    if (panel.side != 0)
        corner_panel_state.corner_window[1] = 0;
    else
        corner_panel_state.corner_window[0] = 0;
    corner_panel_state.corner_window[2] = static_cast<uint8_t>(panel.y);
    corner_panel_state.corner_window[3] = static_cast<uint8_t>(panel.y + kPanelHeight);
    const int32_t edgeX = panel.side == 0 ? left + width + 1 : left - kEdgeWidth;
    const int32_t edgeFlip = panel.side == 0 ? 0 : kFlipX;
    put_one(edgeX, panel.y, corner_data_state.data_027c0010, kEdgeTopBase, edgeFlip, kModeWindow);
    put_one(edgeX, panel.y + kEdgeMiddleRow, corner_data_state.data_027c0038, kEdgeMiddleBase, edgeFlip, kModeWindow);
    put_one(edgeX, panel.y + kEdgeBottomRow, corner_data_state.data_027c0028, kEdgeBottomBase, edgeFlip, kModeWindow);
}

// The points row of the terrain box: a structure's hit points, or the capture points left (none for terrain that
// cannot be captured), blinking while low.
void draw_points(const BattleState& state, const PanelPlace& panel, uint32_t cell, int32_t cellX, int32_t cellY,
    int32_t points, uint32_t frame)
{
    const bool blinkOff = frame % kBlinkPeriod < kBlinkOffFrames;
    uint32_t structure = state.tile_hp[cell] & kTileHpMask;
    if (structure == 0) {
        const MapObject* object = Map_GetObjectAt(cellX, cellY);
        if (object != nullptr)
            structure = object->hp;
    }
    const Place icon = place(panel, kItemPointsIcon, panel.terrain_column);
    const Place number = place(panel, kItemPoints, panel.terrain_column);
    if (structure != 0) {
        NativeCorner_SpriteFile_Queue(icon.x, icon.y, kAnimStructure, kStatIconBase);
        if (!blinkOff)
            put_small_number(number.x, number.y, structure);
    } else if (points == 0) {
        NativeCorner_SpriteFile_Queue(icon.x, icon.y, kAnimTerrain, kStatIconBase);
    } else {
        NativeCorner_SpriteFile_Queue(icon.x, icon.y, kAnimCapture, kStatIconBase);
        if (!(points < kUrbanCapturePoints && blinkOff))
            put_small_number(number.x, number.y, static_cast<uint32_t>(points));
    }
}

} // namespace

void NativeCorner_InfoPanel_Draw(const CombatForecast* forecast)
{
    BattleState* state = battle_or_null();
    if (state == nullptr)
        return;
    const PanelPlace panel = panel_place(state->corner_panel_x);
    const int32_t cellX = state->corner_cell_x;
    const int32_t cellY = state->corner_cell_y;
    const uint32_t boxes = unit_boxes(*state, cellX, cellY);
    const uint32_t frame = frame_count();

    // Terrain of the anchor cell. Fixed: an anchor off the map (a damaged object list) falls back to the cell.
    int32_t anchorX = 0;
    int32_t anchorY = 0;
    anchor_cell(cellX, cellY, &anchorX, &anchorY);
    uint32_t anchor = 0;
    if (!cell_at(*state, anchorX, anchorY, &anchor) && !cell_at(*state, cellX, cellY, &anchor))
        return;
    const uint32_t attribute = state->map_grid_ptr->terrain[anchor];
    const uint32_t kind = rules::attribute_kind(attribute);
    // Fixed: owner bits 5..7 above 4 name no player record; they count as no owner.
    uint32_t owner = rules::attribute_owner(attribute);
    if (owner > kPlayerCount)
        owner = 0;
    draw_terrain(*state, panel, cellX, cellY, kind, owner);

    // The unit and its cargo.
    uint32_t cell = 0;
    cell_at(*state, cellX, cellY, &cell);
    const uint32_t slot = state->map_grid_ptr->visible_units[cell];
    const UnitRecord* unit = slot != 0 ? &state->units_ptr[slot] : nullptr;
    if (boxes > 0 && unit != nullptr && unit->type < kUnitTypeCount)
        draw_unit(*state, panel, *unit, slot);

    // Capture points left. Fixed: progress above the points of the kind gives 0, not a negative figure.
    int32_t points = Ov000_gUrbanTerrain[kind] != 0 ? kUrbanCapturePoints : 0;
    if (unit != nullptr)
        points -= (unit->status & rules::kStatusCaptureMask) >> rules::kStatusCaptureShift;
    points = std::max(points, 0);

    if (forecast != nullptr)
        draw_forecast(panel, *forecast, frame);
    draw_window(panel, boxes);
    draw_points(*state, panel, cell, cellX, cellY, points, frame);
}

int port_corner_panel_draw(uint32_t* lower)
{
    BattleState* state = battle_or_null();
    if (lower == nullptr || state == nullptr)
        return 0;
    if (port_battle_motion_active() != 0)
        return 0;
    if (port_menu_active() != 0 && port_menu_attack_confirmation_active() == 0)
        return 0;
    const MapHeader& header = *state->map_header_ptr;
    if (static_cast<uint16_t>(state->cursor_x) >= header.width
        || static_cast<uint16_t>(state->cursor_y) >= header.height)
        return 0;
    if (corner_panel_state.corner_ready == 0)
        prepare(*state);

    port_corner_queue_clear();
    corner_panel_state.corner_forecast_valid = 0;
    if (seen(*state, state->cursor_x, state->cursor_y))
        corner_panel_state.corner_forecast_valid
            = port_battle_forecast(&corner_panel_state.corner_forecast) != 0 ? 1 : 0;
    corner_panel_state.corner_palette[kLabelBank * 16 + kPulseColour] = art_data_02139308_u16[(frame_count() / 4) % 16];
    if (state->corner_cell_x >= header.width || state->corner_cell_y >= header.height) {
        state->corner_cell_x = static_cast<uint8_t>(state->cursor_x);
        state->corner_cell_y = static_cast<uint8_t>(state->cursor_y);
    }

    // Units the viewer must not see leave the visible layer for the draw.
    uint8_t* layer = state->map_grid_ptr->visible_units;
    uint32_t cells[2] = {};
    uint8_t saved[2] = {};
    uint32_t blanked = 0;
    const int32_t xs[2] = { state->cursor_x, state->corner_cell_x };
    const int32_t ys[2] = { state->cursor_y, state->corner_cell_y };
    for (uint32_t which = 0; which < 2; ++which) {
        uint32_t cell = 0;
        if (!cell_at(*state, xs[which], ys[which], &cell) || (blanked == 1 && cells[0] == cell))
            continue;
        cells[blanked] = cell;
        saved[blanked] = layer[cell];
        ++blanked;
        if (layer[cell] != 0 && (UnitSlot_IsVisible(layer[cell]) == 0 || state->map_grid_ptr->vision[1][cell] == 0))
            layer[cell] = 0;
    }
    NativeCorner_InfoPanel_Slide();
    NativeCorner_InfoPanel_Draw(
        corner_panel_state.corner_forecast_valid != 0 ? &corner_panel_state.corner_forecast : nullptr);
    for (uint32_t which = blanked; which-- > 0;)
        layer[cells[which]] = saved[which];

    darken_window(lower);
    raster(lower, true);
    raster(lower, false);
    return PortTask_IsHalted() != 0 ? -1 : 0;
}

void port_corner_queue_clear()
{
    corner_panel_state.corner_count = 0;
}

uint32_t port_corner_queue_count()
{
    return corner_panel_state.corner_count;
}

const uint16_t* port_corner_queue_entry(uint32_t index)
{
    return index < corner_panel_state.corner_count ? corner_panel_state.corner_queue[index] : nullptr;
}

const uint8_t* port_corner_window()
{
    return corner_panel_state.corner_window;
}

const uint8_t* port_corner_vram()
{
    return corner_panel_state.corner_vram;
}

const uint16_t* port_corner_palette()
{
    return corner_panel_state.corner_palette;
}
