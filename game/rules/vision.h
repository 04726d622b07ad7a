// Vision and fog of the current front: the two vision grids, the players' vision masks, the hidden-unit tests
// and the two unit layers (all units, visible units).
//
// A battle is foggy when its fog flag is set or it rains. Grid 0 is the view of the current player's team; grid 1
// the view of the side shown on screen (the first human player's team while a computer player is current).
// Map_RebuildUnitTiles is what every other rule calls after anything moved, appeared or disappeared.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// Rebuilds the scroll cells, both vision grids and both unit layers of the current front.
void Map_RebuildUnitTiles();
// Rebuilds both vision grids.
void Map_RebuildVision();
// Sets every map cell of vision grid `grid` (0 or 1) to value, and the cells whose attribute byte is 15 or 16 to 1.
void VisionGrid_Reset(uint32_t grid, uint32_t value);
// Gives every player its vision mask and sets the grid indexes A = 0, B = 1.
void Players_AssignVisionGrids();
// 0 for a human player; else 1 unless two human players of two different teams, neither the player's own team,
// are in play.
int Player_FacesOneHumanTeam(uint32_t player);
// 1 when another player is its ally and human in gSlotControllers.
int Player_HasKindOneAlly(uint32_t player);
// Every ally of the player among the three others (player + 1, + 2, + 3, wrapping after 4) gets the mask.
void Player_SetAlliesVisionGrids(uint32_t player, uint32_t mask);
// Adds the vision of the player's units and owned cells to the grids of its mask.
void Player_AddVision(uint32_t player);
// Adds one unit's vision area.
void Unit_AddVision(const UnitRecord* unit, uint32_t amount);
// Adds amount to the grids the mask selects (bit 0 grid A, bit 1 grid B).
void Vision_AddArea(int32_t x, int32_t y, int32_t radius, uint32_t mask, uint32_t amount, uint32_t player);
// Adds a diamond of the radius to one grid; forests and reefs two or more cells away stay unseen (see vision.cpp).
void VisionGrid_AddArea(int32_t x, int32_t y, int32_t radius, uint32_t grid, uint32_t amount, uint32_t player);
// The type's vision + VisionIncrease(player), minus 1 in rain, at least 1.
int32_t Player_GetUnitVision(uint32_t player, uint32_t type);
// The type's vision byte.
int32_t UnitType_GetVision(uint32_t type);
// The CO vision bonus plus the skill bonuses.
int32_t VisionIncrease(uint32_t player);
// Unit_IsVisibleToActivePlayers of the slot's unit at its cell.
int UnitSlot_IsVisible(uint32_t slot);
// The hidden-unit test for the players whose mask has bit 1.
int Unit_IsVisibleToActivePlayers(const UnitRecord* unit, int32_t x, int32_t y);
// A unit stands on the cell (all-unit layer) and its owner's mask has bit 1.
int Tile_HasActivePlayerUnit(int32_t x, int32_t y);
// The hidden-unit test for the current player's team.
int Unit_IsVisibleToCurrentPlayer(uint32_t slot);
// The cell holds a seen unit of the current player's team (all-unit layer; grid 0 marks the cell; the unit is on
// the visible layer or yields its cell).
int Map_IsTeamUnitAt(int32_t x, int32_t y);
// Without a unit on the visible layer: grid 0 marks the cell; with one: it passes Unit_IsVisibleToCurrentPlayer
// and grid 0 marks the cell.
int Map_IsTileVisible(int32_t x, int32_t y);
// 1 when the current front is foggy: the fog flag is set or the weather is rain.
int Map_IsFoggy();
