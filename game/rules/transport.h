// Transport, joining and unloading on the current front: who may board what, when two units may join, where cargo
// may be dropped, the computer player's board, join and unload actions, and the branch codes of the unit roster's
// cargo tree.
//
// A transport carries units in its two cargo slots; cargo 2 is used only while cargo 1 is taken. A carried unit has
// flag bit 3 and is not on the map; a transport holding at least one unit has flag bit 4. The terrain tests use the
// default movement-cost table (CO record 0, power state 0, mode 0) whatever the COs.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// Drop direction bits of Unit_GetDropDirections.
inline constexpr uint32_t kDropUp = 1; // y - 1
inline constexpr uint32_t kDropDown = 2; // y + 1
inline constexpr uint32_t kDropLeft = 4; // x - 1
inline constexpr uint32_t kDropRight = 8; // x + 1

// Sounds of boarding and unloading foot units (types 1 and 2).
inline constexpr uint32_t kSoundBoard = 148;
inline constexpr uint32_t kSoundUnload = 149;

// The unload direction 0..3 (an index of the unload offsets data_021684e8) that the cargo presentation sets before
// it unloads; the same word serves the computer player at other times.
struct TransportState {
    int32_t data_022a6dd4;
};
extern TransportState transport_state;

// --- Rules ----------------------------------------------------------------------------------------------------------

// 0 when the transport's type has no cargo rule list or its list does not allow the cargo type; else by capacity
// kind: 2, room while cargo 2 is empty; 1, room while cargo 1 is empty; any other kind, room.
int Transport_HasRoomFor(const UnitRecord* transport, uint32_t cargo_type);
// 1 when the visible-unit layer at (x, y) holds a unit of the acting unit's player with room for the acting unit's
// type, and the default cost of the cell's terrain is not -1 for the movement types of both.
int Tile_HasTransportToBoard(int32_t x, int32_t y);
// 1 when both units have the same type and player, neither holds cargo, and `other` (the unit joined into) is
// damaged: HP 0 or displayed HP below 10.
int Unit_CanJoin(const UnitRecord* unit, const UnitRecord* other);
// 0 when x or y (as 16-bit signed values) is negative or the cell lies outside the map, or when the unit layer of
// `visible` (1 visible units, 0 all units) holds a unit there; else 1 when the default cost of the cell's terrain
// for the type's movement type is at least 0.
int Tile_IsFreeForUnitType(int32_t x, int32_t y, uint32_t type, uint32_t visible);
// The drop direction bits of the neighbours of (x, y) free for the type of the unit in `cargo_slot` (visible
// layer), tested left, right, up, down; 0 for slot 0.
uint32_t Unit_GetDropDirections(int32_t x, int32_t y, uint32_t cargo_slot);
// 1 when cargo `i` (0 or 1) of the transport could leave it standing on (x, y): some neighbour is free for it and
// the default cost of the terrain at (x, y) for its movement type is not -1.
int Transport_CanUnloadCargo(const UnitRecord* transport, int32_t x, int32_t y, uint32_t i);

// --- The computer player's actions (the caller has set the acting unit, destination and destination cost) --------

// The acting unit boards the transport on the destination (visible-unit layer).
void UnitAction_Board();
// The acting unit joins the unit on the destination (all-unit layer): HP, funds refund, capture progress,
// ammunition, move fuel and fuel; the partner's slot is freed.
void UnitAction_Join();
// Cargo i (0 or 1) of the acting unit leaves it onto the destination's neighbour in the unload direction
// data_022a6dd4.
void ActingUnit_UnloadCargo(uint32_t i);
// Sound 149 for unit types 1 and 2, nothing for others.
void UnitType_PlayUnloadSound(uint32_t type);

// --- Roster -------------------------------------------------------------------------------------------------------

// The cargo tree branch code of the current player's unit at first slot + row: 0 none; 1 and 2 the first of two and
// the last cargo of a transport on the map; 3 and 4 the same of a transport that is itself the first of two cargo
// of another; 5 and 6 the same of a transport that is itself the last cargo of another.
int UnitList_GetCargoBranch(uint32_t row);

// The module's reset: the unload direction 0 (new battle, each test).
void port_transport_reset();

// Lowers the unit count of `player` after one of its units joined another (the type is not used).
void func_020c73b4(uint32_t player, uint32_t type);
