// Unit icons and terrain of the flat map view: the battle-dependent parts of a front's background maps.
//
// The flat view of a front is built from three background maps of the handheld kind (u16 entries: bits 0-9 tile,
// bit 10 horizontal flip, bit 11 vertical flip, bits 12-15 palette row), each 64 x 32 entries as two 32 x 32 blocks
// side by side, one map cell covering 2 x 2 entries. Map A holds the ground, map B the parts of the cells below that
// reach up into the row above, map C the unit icons. This module writes the terrain rows into maps A and B, the unit
// icon of each visible unit with its status badge and HP digit into map C, loads the icon and badge tiles and the
// army palettes into the front's graphics, and answers the small questions other drawers share (a unit type's icon
// tile for a player, a player's colour slot, whether a transport's cargo is hidden).
//
// The maps and the unit graphics area live in the current graphics context's background memory (data_027c0280),
// laid out as the front's view store (offsets below); the background palette is the context's palette.
#pragma once

#include "game/battle_view/map_view.h"

#include <cstdint>

// Byte offsets of the front's view store inside the graphics context's background memory (the tiles and maps A to
// C in map_view.h).
inline constexpr uint32_t kViewUnitGraphicsOffset = 33280; // unit graphics area
inline constexpr uint32_t kViewUnitGraphicsSize = 32768;
inline constexpr uint32_t kViewMapDOffset = 78336; // the fourth background's map
inline constexpr uint32_t kViewMapEntries = 64 * 32;
inline constexpr uint32_t kViewMapBlockEntries = 32 * 32;

// The icon and badge art and where it goes in the unit graphics area.
inline constexpr uint32_t kUnitIconTileCount = 136;
inline constexpr uint32_t kUnitIconTileBytes = 32;
inline constexpr uint32_t kUnitBadgeBytes = 960;
inline constexpr uint32_t kUnitIconTilesAt = 15392;
inline constexpr uint32_t kUnitBadgesAt = 19776;
// Byte offsets in the background palette: the four players' army rows (12..15) and the greyed row 11.
inline constexpr uint32_t kArmyPaletteRowsAt = 384;
inline constexpr uint32_t kGreyedPaletteRowAt = 352;
inline constexpr uint32_t kPaletteRowBytes = 32;

// Entry bits of a background map.
inline constexpr uint16_t kEntryFlipX = 0x400;

// Tile numbers added to a unit entry base: HP digits from 136 on, the badges, the paralysed mark.
inline constexpr uint32_t kIconHpDigitTile = 136;
inline constexpr uint32_t kIconSecretHpTile = 146;
inline constexpr uint32_t kIconBadgeLowSupply = 146;
inline constexpr uint32_t kIconBadgeCargo = 150;
inline constexpr uint32_t kIconBadgeCapture = 154;
inline constexpr uint32_t kIconBadgeHidden = 158;
inline constexpr uint32_t kIconBadgeSecretCargo = 162;
inline constexpr uint32_t kIconParalysedTile = 166;

// The unit icon tiles (136 tiles of 32 bytes) and the badge tiles (960 bytes) of the prepared data.
const uint8_t* UnitIcons_GetTiles();
uint32_t UnitIcons_GetTileCount();
const uint8_t* UnitBadges_GetTiles();

// Copies the icon and badge tiles into the current front's unit graphics area, the army palettes of players 1..4
// into background palette rows 12..15, then the current player's greyed row (Palette_LoadPlayerArmyBgRow).
void UnitIcons_LoadMapGraphics();
// Loads the player's greyed army palette into background palette row 11.
void Palette_LoadPlayerArmyBgRow(uint32_t player);

// Writes the icon of the unit on map cell (x, y) into map C, or clears the cell there.
void MapView_DrawUnitTile(int32_t x, int32_t y);
// The four map C entries of the cell's screen position := 0.
void MapView_ClearUnitTile(int32_t x, int32_t y);
// Writes the four entries of one icon; entries points at the top-left entry, the bottom row lying 32 entries
// further. owner bits: slot AND 0xC0, plus 0x100 for a unit that has acted; displayed HP 0..10.
void UnitIcon_DrawEntries(uint16_t* entries, uint32_t type, uint32_t owner_bits, uint32_t cargo, uint32_t capture,
    uint32_t displayed_hp, uint32_t hidden, uint32_t secret_hp, uint32_t fuel_low, uint32_t ammo_low,
    uint32_t paralysed);
// UnitIcon_DrawEntries for the unit in a slot of the current front, with its own state: owner and acted, cargo,
// capture progress, displayed HP, hidden, its owner's secret-HP skill, low fuel and ammunition, paralysed.
void UnitIcon_DrawUnitEntries(uint16_t* entries, uint32_t slot);

// The first icon tile of a unit type for a player (by its colour slot): the icon index times four.
uint32_t Player_GetUnitIconTile(uint32_t player, uint32_t type);
// The player's colour slot byte.
uint32_t Player_GetArmyStyle(uint32_t player);
// 1 when the front is foggy, the player's vision mask lacks bit 1 and the type carries cargo; else 0. The viewer
// is not used.
int UnitType_HidesCargo(uint32_t type, uint32_t viewer, uint32_t player);
// 1 when the unit's fuel is at most half its type's maximum (never for a maximum of 0); the same for ammunition
// against the type's maximum ammunition byte.
int Unit_IconFuelLow(uint32_t type, uint32_t fuel);
int Unit_IconAmmoLow(uint32_t type, uint32_t ammo);
// The HP shown on a unit: 0 for 0, else (HP - 1) / 10 + 1.
uint32_t Unit_DisplayedHp(uint32_t hp);

// The address of entry y x 32 + x of a background's map in the current graphics context: 1 map C, 2 map B, 3 map
// A, 0 the fourth background's map; null for other backgrounds, an entry past the map or without a context.
uint16_t* Bg_GetMapEntry(uint32_t background, uint32_t x, uint32_t y);

// Writes 17 cells of terrain into maps A and B: cells first x .. first x + 16 of a map row at screen columns
// column .. column + 16 (wrapping at 32) of a screen row.
void MapBg_DrawTileRow(int32_t column, int32_t screen_row, int32_t first_x, int32_t map_row);
