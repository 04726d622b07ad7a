// Units, players, controllers and teams of the current front: unit creation and counts, the per-battle player
// set-up, the current player, the controllers merged over both fronts, alliances, cell ownership questions, and
// the counts of properties and income.
//
// Player numbers are 1..4; a player number outside that range answers 0 (or NULL) everywhere. Cells outside the
// current map answer 0 and are never written.
#pragma once

#include "game/rules/battle_state.h"
#include "game/shell/base/shared_ids.h"

#include <cstdint>

// The players' controllers and the window title's flag (one record; port_units_reset assigns a default one).
struct UnitsState {
    // The controller of each army merged over both fronts (index 1..4; 0 absent, 1 human, 2 computer), rebuilt by
    // Players_RecordControllers at every vision assignment.
    uint8_t gSlotControllers[kPlayerCount + 1];
    // Set to 1 whenever the current player's palettes are loaded; the main program then refreshes the window title.
    uint8_t port_player_ui_dirty;
};
extern UnitsState units_state;
// 1 when port_player_ui_dirty was set, which it clears; else 0.
int port_player_ui_take_dirty();

// Player relations of Player_GetSlotRelation.
inline constexpr int kRelationAbsent = 0;
inline constexpr int kRelationEnemy = 1;
inline constexpr int kRelationAlly = 2;

// --- Units -----------------------------------------------------------------------------------------------------

// The first free slot (type 0) among slots 1..50 of the player's block, in increasing order; NULL when full.
UnitRecord* Unit_FindFreeSlot(uint32_t player);
// Sets every field but x and y: flags 0, cargo 0, HP 100, ammunition and fuel to the type's maximum, capture 0,
// computer target 63/63 without marks, order 0 with the order flag set. A type outside the unit table gets no
// ammunition and no fuel.
UnitRecord* Unit_Init(UnitRecord* unit, uint32_t type);
// A unit of the current player on (x, y): the first free slot, initialised and counted as built; NULL when the
// player's block is full.
UnitRecord* Unit_Create(uint32_t x, uint32_t y, uint32_t type);
// Unit count + 1, except at 255 (answers 255, unchanged).
uint32_t Player_IncUnitCount(uint32_t player);
// Player_IncUnitCount, then units built of the type + 1 unless it is 255.
void Player_CountUnitBuilt(uint32_t player, uint32_t type);
// Player_IncUnitCount for a unit arriving from the other front.
uint32_t Player_CountArrivingUnit(uint32_t player);
// 1 when slot AND 0xC0 equals the current first slot.
int Unit_IsCurrentPlayers(uint32_t slot);

// --- Current player and controllers ------------------------------------------------------------------------------

// Owner code, first slot and viewing player from the current player, then Players_AssignVisionGrids.
void CurrentPlayer_SyncState();
// Loads the current player's army palette row and sets port_player_ui_dirty.
void CurrentPlayer_LoadPalettes();
// Rebuilds gSlotControllers: front 0's controllers, and, while a linked front 1 is not finished, every player
// human there counts as human.
void Players_RecordControllers();
// 1 when the player's controller is non-zero and its defeat day is 0.
int Player_IsInGame(uint32_t player);
// 1 when a player in play on front 0 is human there, or (two-front battle, front 1 not finished) on front 1.
int Players_AnyHumanInGame();
// 0 when gSlotControllers[b] is 0; 2 when a and b have the same team (a player with itself included); else 1.
int Player_GetSlotRelation(uint32_t a, uint32_t b);
// 1 when bit 7 of the player's headquarters x byte is clear.
int Player_HasHq(uint32_t player);
// The player's headquarters cell: 1 with the low 7 bits of its x and y bytes in x and y when it has headquarters
// (Player_HasHq), else 0 with x and y unchanged.
int Player_GetHqCell(uint32_t player, int32_t* x, int32_t* y);
// Puts the current front's map cursor cell on the player's headquarters cell; a player without headquarters has no
// such cell, and the cursor stays where it was.
void Player_CursorToHq(uint32_t player);
// Bases + cities + airports + ports + communications towers + 1.
uint32_t Player_CountPropertiesPlusOne(uint32_t player);
// The per-battle player set-up of the current front (services reset, CO effects off, player 1 current, teams,
// controllers, armies and colour slots from the rules, weather chances reset, unit layers rebuilt).
void port_battle_no_co_init();

// --- Teams and cells -------------------------------------------------------------------------------------------

// 0 for an attribute without owner; else 1 when the owner's team equals that of the slot's owner.
int Unit_IsTileOwnedByTeam(uint32_t slot, uint32_t attribute);
// The cell has an owner whose team equals the player's team.
int Map_IsTileOwnedByTeamOf(uint32_t player, int32_t x, int32_t y);
// A unit stands on the cell (all-unit layer) and its owner's team equals the player's team.
int Tile_HasTeammateUnit(uint32_t player, int32_t x, int32_t y);
// 0 when the cell belongs to the acting unit's team; else Ov000_gUrbanTerrain of its kind.
int Map_IsCapturableByActingUnit(int32_t x, int32_t y);
// 1 for a missile silo (kind 17), else Map_IsCapturableByActingUnit.
int Map_IsSiloOrCapturableTile(int32_t x, int32_t y);
// No unit on the cell in the visible-unit layer and DeployCity of its attribute.
int Map_IsFreeDeployCity(int32_t x, int32_t y);
// The cell belongs to the current player and its kind is not in gTerrainSupplyKind.
int Map_IsOwnedNonRepairTile(int32_t x, int32_t y);
// 1 for kinds 8, 10, 11, 14 and 22.
int Terrain_IsHqBaseAirportPortOrTower(uint32_t kind);
// gTerrainIsProperty of the attribute's kind.
int Terrain_IsProperty(uint32_t attribute);
// The kind is not 17 and gTerrainIsProperty of it.
int Terrain_IsPropertyNotSilo(uint32_t attribute);
// The cell lies in the 32 x 24-cell window that starts at the scroll cell.
int Tile_IsOnScreen(int32_t x, int32_t y);
// Terrain stars x 10 of a kind for a unit type of the player, less 10 x the enemy terrain-star reduction of the
// first CO of every other-team player in play, never below 0; 0 for a type whose kind flags are exactly 16.
int32_t Unit_GetTerrainStars(uint32_t player, uint32_t type, uint32_t kind);
// The cell becomes the current player's: attribute, tile code, unit layers, site lists, properties and income.
void Tile_SetOwner(int32_t x, int32_t y);
// Replaces the cell's tile code by the picture of the same property for the owner (owner code / 32); a code
// that gOwnerCellCodes does not list is left unchanged.
void MapCell_SetOwner(int32_t x, int32_t y, uint32_t owner_code);
// Recounts properties, headquarters and income of every player.
void Map_CountPlayerProperties();
// ORs the catalog's headquarters bytes of players 1..4 into their headquarters x and y bytes.
void Map_ApplySlotFlags();
// Sets every map cell of a layer (one byte per cell) to value, then points the range map back at the range-mark
// layer.
void TileMap_Fill(uint8_t* layer, uint32_t value);
// Always 1.
int func_02099520();
// The handheld game's empty hooks.
void func_020b81bc();
void func_020b81c0();
void func_020b81a8();

// --- Unit badges -------------------------------------------------------------------------------------------------

// The texture offset of a unit's left badge for the status mask, blinking through four frames; -1 for none.
int32_t KeyIcon_GetTextureOffset(uint32_t mask);
// 320 when mask bit 0 is set, else digit x 32.
int32_t Digit3d_GetTextureOffset(uint32_t digit, uint32_t mask);

// The module's reset: gSlotControllers and port_player_ui_dirty cleared (new battle state, each test).
void port_units_reset();
