#include "game/battle_view/unit_icons.h"

#include "game/battle_view/map_view.h"
#include "game/battle_view/view_common.h"
#include "game/rules/powers.h"
#include "game/rules/rules_cells.h"
#include "game/rules/vision.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/screen_context.h"

namespace {

using view_common::battle_or_null;
using view_common::kArmyPaletteRows;

using rules::kFlagActed;
using rules::kFlagHidden;
using rules::kFlagParalysed;
using rules::kFlagYields;

// Colour slots that have a row of icon indexes (27 per slot).
constexpr uint32_t kIconColourSlots = 6;
// Displayed HP values with an entry in gUnitIconHpDigit.
constexpr uint32_t kHpDigitEntries = 11;
// Cells drawn per terrain row, and the screen columns of a map.
constexpr int32_t kRowCells = 17;
constexpr uint32_t kIconScreenColumns = 32;
// Entries of one map row and of the two tile rows of a cell.
constexpr uint32_t kMapRowEntries = 32;
constexpr uint32_t kCellRowEntries = 64;
// Palette rows of seen and unseen terrain.
constexpr uint16_t kSeenPaletteAdd = 0x2000;
constexpr uint16_t kUnseenPalette = 0x7000;
constexpr uint16_t kTileAndFlipBits = 0x0FFF;
// The terrain kind that takes its look from gMountainCellVariants.
constexpr uint32_t kMountainVariants = 16;
// Tile codes with an entry in the cell tile tables.
constexpr uint32_t kTileCodeMask = 1023;

// Little-endian reads of the byte tables of presentation.bin.
uint16_t table_u16(const uint8_t* table, uint32_t index)
{
    return static_cast<uint16_t>(table[2 * index] | table[2 * index + 1] << 8);
}

// The entries of cell (x, y) of map C at the map header's scroll, or null.
uint16_t* unit_cell_entries(const BattleState& state, int32_t x, int32_t y)
{
    const int32_t scrollX = state.map_header_ptr->scroll_cell_x;
    const int32_t scrollY = state.map_header_ptr->scroll_cell_y;
    const uint32_t column = static_cast<uint32_t>(2 * (x - scrollX)) & 30u;
    const uint32_t row = static_cast<uint32_t>(2 * (y - scrollY)) & 30u;
    uint16_t* entries = Bg_GetMapEntry(1, column, row);
    if (entries != nullptr && x - scrollX >= 16)
        entries += kViewMapBlockEntries;
    return entries;
}

// The tile code shown for cell (x, y) of a terrain row: the mountain variant of its place for kind 3, the unseen
// code of its kind for an unseen cell; `seen` tells whether vision grid 1 marks the cell.
uint32_t shown_code(const BattleState& state, int32_t j, int32_t x, int32_t r, int32_t firstX, bool* seen)
{
    const uint32_t cell = state.map_grid_ptr->row_starts[r] + static_cast<uint32_t>(x);
    // Fixed: codes are kept to the 1,024 of the cell tile tables.
    uint32_t code = state.map_grid_ptr->tile_codes[cell] & kTileCodeMask;
    const uint32_t kind = rules::attribute_kind(state.map_grid_ptr->terrain[cell]);
    if (kind == kKindMountain) {
        const int32_t variant = (j + x / 4 + r / 8 + firstX + 2 * r) & static_cast<int32_t>(kMountainVariants - 1);
        code = table_u16(gMountainCellVariants, static_cast<uint32_t>(variant)) & kTileCodeMask;
    }
    *seen = state.map_grid_ptr->vision[1][cell] != 0;
    if (!*seen && kind != kKindMountain) {
        const uint32_t unseen = table_u16(data_02169e78, kind);
        if (unseen != 0)
            code = unseen & kTileCodeMask;
    }
    return code;
}

// Writes the four entries of a cell from a tile table (four entries per code) with the palette of a seen or unseen
// cell.
void write_cell(uint16_t* map, uint32_t at, const uint8_t* table, uint32_t code, bool seen)
{
    static constexpr uint32_t kCorners[4] = { 0, 1, kMapRowEntries, kMapRowEntries + 1 };
    for (uint32_t corner = 0; corner < 4; ++corner) {
        const uint16_t entry = table_u16(table, code * 4 + corner);
        map[at + kCorners[corner]] = seen ? static_cast<uint16_t>(entry + kSeenPaletteAdd)
                                          : static_cast<uint16_t>((entry & kTileAndFlipBits) | kUnseenPalette);
    }
}

void clear_cell(uint16_t* map, uint32_t at)
{
    map[at] = map[at + 1] = map[at + kMapRowEntries] = map[at + kMapRowEntries + 1] = 0;
}

bool on_map(const BattleState& state, int32_t x, int32_t y)
{
    uint32_t index = 0;
    return rules::cell_index(state, x, y, &index);
}

} // namespace

const uint8_t* UnitIcons_GetTiles()
{
    return data_021406f8;
}

uint32_t UnitIcons_GetTileCount()
{
    return kUnitIconTileCount;
}

const uint8_t* UnitBadges_GetTiles()
{
    return data_021439f8;
}

void UnitIcons_LoadMapGraphics()
{
    if (screen_contexts.data_027c0280 == nullptr || screen_contexts.data_027c0280->background == nullptr)
        return;
    uint8_t* area = screen_contexts.data_027c0280->background + kViewUnitGraphicsOffset;
    Mem_CopyAuto(UnitIcons_GetTiles(), area + kUnitIconTilesAt, UnitIcons_GetTileCount() * kUnitIconTileBytes);
    Mem_CopyAuto(UnitBadges_GetTiles(), area + kUnitBadgesAt, kUnitBadgeBytes);
    BattleState* state = battle_or_null();
    if (state == nullptr)
        return;
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        const uint32_t army = state->players_ptr[player].army;
        // Fixed: an army outside 1..5 would read before or past the palette table; its row is left as it is.
        if (army < 1 || army > kArmyCount)
            continue;
        Palette_Load(gArmyPalettes + (army - 1) * kPaletteRowBytes,
            kArmyPaletteRowsAt + (player - 1) * kPaletteRowBytes, kPaletteRowBytes);
    }
    Palette_LoadPlayerArmyBgRow(state->current_player);
}

void Palette_LoadPlayerArmyBgRow(uint32_t player)
{
    BattleState* state = battle_or_null();
    if (state == nullptr || screen_contexts.data_027c0280 == nullptr || player > kPlayerCount)
        return;
    const uint32_t row = state->players_ptr[player].army + 4u;
    // Fixed: an army above 5 would read past the ten palette rows; nothing is loaded then.
    if (row >= kArmyPaletteRows)
        return;
    Palette_Load(gArmyPalettes + row * kPaletteRowBytes, kGreyedPaletteRowAt, kPaletteRowBytes);
}

uint32_t Unit_DisplayedHp(uint32_t hp)
{
    return hp == 0 ? 0 : (hp - 1) / 10 + 1;
}

int Unit_IconFuelLow(uint32_t type, uint32_t fuel)
{
    if (type >= kUnitTypeCount)
        return 0;
    // The maximum fuel is the low 7 bits of the type's byte.
    const uint32_t maximum = presentation_tables.Ov000_gUnitStats[type].max_fuel & rules::kFuelMask;
    return maximum != 0 && 2 * fuel <= maximum ? 1 : 0;
}

int Unit_IconAmmoLow(uint32_t type, uint32_t ammo)
{
    if (type >= kUnitTypeCount)
        return 0;
    // The badge compares with the maximum ammunition the type's byte holds, its low 4 bits, as every other reader
    // takes it: a unit with full ammunition shows no ammunition badge, whatever lies in the high nibble.
    const uint32_t maximum = presentation_tables.Ov000_gUnitStats[type].max_ammo & 0x0Fu;
    return maximum != 0 && 2 * ammo <= maximum ? 1 : 0;
}

void MapView_ClearUnitTile(int32_t x, int32_t y)
{
    BattleState* state = battle_or_null();
    if (state == nullptr)
        return;
    uint16_t* entries = unit_cell_entries(*state, x, y);
    if (entries != nullptr)
        clear_cell(entries, 0);
}

void MapView_DrawUnitTile(int32_t x, int32_t y)
{
    BattleState* state = battle_or_null();
    if (state == nullptr)
        return;
    uint32_t cell = 0;
    if (!rules::cell_index(*state, x, y, &cell)) {
        MapView_ClearUnitTile(x, y);
        return;
    }
    const uint32_t slot = state->map_grid_ptr->all_units[cell];
    const UnitRecord& unit = state->units_ptr[slot];
    if (slot == 0 || state->map_grid_ptr->vision[1][cell] == 0 || UnitSlot_IsVisible(slot) == 0
        || (unit.flags & kFlagYields) != 0) {
        MapView_ClearUnitTile(x, y);
        return;
    }
    UnitIcon_DrawUnitEntries(unit_cell_entries(*state, x, y), slot);
}

void UnitIcon_DrawUnitEntries(uint16_t* entries, uint32_t slot)
{
    const BattleState* state = battle_or_null();
    if (entries == nullptr || state == nullptr || slot == 0 || slot >= kUnitSlotCount)
        return;
    const UnitRecord& unit = state->units_ptr[slot];
    const uint32_t owner = rules::slot_owner(slot);
    const uint32_t ownerBits = (slot & rules::kSlotPlayerMask) | ((unit.flags & kFlagActed) != 0 ? 0x100u : 0u);
    const uint32_t secretHp = CheckSkillsEquipped(state->players_ptr[owner].skills[0], 1) != 0 ? 1 : 0;
    UnitIcon_DrawEntries(entries, unit.type, ownerBits, static_cast<uint32_t>(unit.cargo[0] | unit.cargo[1]),
        (unit.status & rules::kStatusCaptureMask) >> rules::kStatusCaptureShift, Unit_DisplayedHp(rules::unit_hp(unit)),
        (unit.flags & kFlagHidden) != 0 ? 1 : 0, secretHp,
        static_cast<uint32_t>(Unit_IconFuelLow(unit.type, rules::unit_fuel(unit))),
        static_cast<uint32_t>(Unit_IconAmmoLow(unit.type, rules::unit_ammo(unit))),
        (unit.flags & kFlagParalysed) != 0 ? 1 : 0);
}

void UnitIcon_DrawEntries(uint16_t* entries, uint32_t type, uint32_t owner_bits, uint32_t cargo, uint32_t capture,
    uint32_t displayed_hp, uint32_t hidden, uint32_t secret_hp, uint32_t fuel_low, uint32_t ammo_low,
    uint32_t paralysed)
{
    if (entries == nullptr)
        return;
    const uint32_t player = (owner_bits & rules::kSlotPlayerMask) / 64 + 1;
    const uint16_t base = table_u16(gUnitIconTileBase, (owner_bits & 0x100) != 0 ? 0 : player);
    const uint16_t icon = static_cast<uint16_t>(base + Player_GetUnitIconTile(player, type));

    const uint32_t lowBits = (fuel_low != 0 ? 1u : 0u) + (ammo_low != 0 ? 2u : 0u);
    const BattleState* state = battle_or_null();
    const uint32_t viewer = state != nullptr ? state->current_player : 0;
    uint32_t badge = 0;
    if (UnitType_HidesCargo(type, viewer, player) != 0)
        badge = kIconBadgeSecretCargo + lowBits;
    else if (cargo != 0)
        badge = kIconBadgeCargo + lowBits;
    else if (capture != 0)
        badge = kIconBadgeCapture + lowBits;
    else if (hidden != 0)
        badge = kIconBadgeHidden + lowBits;
    else if (lowBits != 0)
        badge = kIconBadgeLowSupply + lowBits;

    // Players 1 and 3 face the other way.
    const bool mirrored = (owner_bits & 0x40) == 0;
    auto own = [&](uint32_t tile, uint32_t mirroredTile) {
        return mirrored ? static_cast<uint16_t>((icon + mirroredTile) | kEntryFlipX)
                        : static_cast<uint16_t>(icon + tile);
    };
    entries[0] = own(0, 1);
    entries[1] = own(1, 0);

    if (paralysed != 0)
        entries[kMapRowEntries] = static_cast<uint16_t>(base + kIconParalysedTile);
    else if (badge != 0)
        entries[kMapRowEntries] = static_cast<uint16_t>(base + badge);
    else
        entries[kMapRowEntries] = own(2, 3);

    const uint8_t visionMask = state != nullptr && player <= kPlayerCount ? state->players_ptr[player].vision_mask : 0;
    // Fixed: a displayed HP above 10 (HP above 100) would read past the digit table; it shows no digit.
    const bool hasDigit
        = displayed_hp < kHpDigitEntries && static_cast<int16_t>(table_u16(gUnitIconHpDigit, displayed_hp)) >= 0;
    if ((visionMask & 2) == 0 && secret_hp != 0)
        entries[kMapRowEntries + 1] = static_cast<uint16_t>(base + kIconSecretHpTile);
    else if (hasDigit)
        entries[kMapRowEntries + 1] = static_cast<uint16_t>(base + kIconHpDigitTile + displayed_hp);
    else
        entries[kMapRowEntries + 1] = own(3, 2);
}

uint32_t Player_GetUnitIconTile(uint32_t player, uint32_t type)
{
    const uint32_t slot = Player_GetArmyStyle(player);
    // Fixed: a colour slot outside 1..6 or a type above 26 would read outside the index table; icon 0 is used. A
    // slot of 6 reads the table's sixth row.
    if (slot < 1 || slot > kIconColourSlots || type >= kUnitTypeCount)
        return 0;
    return table_u16(data_ov000_022f5d88, (slot - 1) * kUnitTypeCount + type) * 4u;
}

uint32_t Player_GetArmyStyle(uint32_t player)
{
    BattleState* state = battle_or_null();
    if (state == nullptr || player > kPlayerCount)
        return 0;
    return state->players_ptr[player].colour_slot;
}

int UnitType_HidesCargo(uint32_t type, uint32_t viewer, uint32_t player)
{
    (void)viewer;
    BattleState* state = battle_or_null();
    if (state == nullptr || player > kPlayerCount || type >= kUnitTypeCount)
        return 0;
    if (Map_IsFoggy() == 0 || (state->players_ptr[player].vision_mask & 2) != 0)
        return 0;
    return presentation_tables.Ov000_gUnitStats[type].cargo_rules != nullptr ? 1 : 0;
}

uint16_t* Bg_GetMapEntry(uint32_t background, uint32_t x, uint32_t y)
{
    if (screen_contexts.data_027c0280 == nullptr || screen_contexts.data_027c0280->background == nullptr)
        return nullptr;
    uint32_t offset = 0;
    switch (background) {
    case 0: offset = kViewMapDOffset; break;
    case 1: offset = kViewMapCOffset; break;
    case 2: offset = kViewMapBOffset; break;
    case 3: offset = kViewMapAOffset; break;
    default: return nullptr;
    }
    const uint32_t entry = y * kMapRowEntries + x;
    // Fixed: an entry past the map's 2,048 would address the next map or beyond the background memory.
    if (x >= 2 * kMapRowEntries || entry >= kViewMapEntries)
        return nullptr;
    return reinterpret_cast<uint16_t*>(screen_contexts.data_027c0280->background + offset) + entry;
}

void MapBg_DrawTileRow(int32_t column, int32_t screen_row, int32_t first_x, int32_t map_row)
{
    BattleState* state = battle_or_null();
    uint16_t* mapA = Bg_GetMapEntry(3, 0, 0);
    uint16_t* mapB = Bg_GetMapEntry(2, 0, 0);
    if (state == nullptr || mapA == nullptr || mapB == nullptr)
        return;
    const uint32_t rowBase = (static_cast<uint32_t>(screen_row) & 15u) * kCellRowEntries;
    for (int32_t j = 0; j < kRowCells; ++j) {
        const int32_t x = first_x + j;
        const uint32_t screenColumn = static_cast<uint32_t>(column + j) & (kIconScreenColumns - 1);
        const uint32_t at = table_u16(data_02169eb8, screenColumn) + rowBase;
        // Fixed: a column offset that would put the cell past the map is skipped.
        if (at + kMapRowEntries + 1 >= kViewMapEntries)
            continue;
        bool seen = false;
        if (on_map(*state, x, map_row)) {
            const uint32_t code = shown_code(*state, j, x, map_row, first_x, &seen);
            write_cell(mapA, at, gMapCellGroundTiles, code, seen);
        } else {
            clear_cell(mapA, at);
        }
        if (on_map(*state, x, map_row + 1)) {
            const uint32_t code = shown_code(*state, j, x, map_row + 1, first_x, &seen);
            write_cell(mapB, at, gMapCellOverhangTiles, code, seen);
        } else {
            clear_cell(mapB, at);
        }
    }
}
