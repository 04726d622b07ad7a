// The turn cycle of the current front: ending a player's turn and starting the next one in a fixed order that
// other modules rely on, the first turn of a battle, the day count, and the start-of-turn services: income,
// refreshed units, the daily fuel burn of air and naval units (which crash or sink at 0), repair and resupply on
// the player's own properties and resupply next to supply units. Also the capture points that the capture
// command and the computer player read.
//
// Order of a turn change (turn_end_commit): refusals while anything is presented or the match is decided; the day
// limit; the player's cursor kept, its paralysed units freed and the next weather picked; the next player in play
// (the day grows after the last); the other front of a two-front battle; vision grids; weather; the new player's
// power ends and the COs are refreshed; properties and income counted; the turn starts; units refreshed; fuel
// burnt; victory checked; repair and supply; unit layers and vision; day banner; the campaign's turn scripts.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// --- Turn change -------------------------------------------------------------------------------------------------

// A human "End Turn": 0 when the campaign takes the request or daily service presentations are pending; else
// turn_end_commit(0).
int port_turn_end();
// 1 when the computer player may end its turn now.
int port_turn_can_end_ai();
// The computer player ends its turn: the checks of port_turn_can_end_ai, then turn_end_commit(1).
int port_turn_end_ai();
// Ends the current turn and starts the next; 1 when done (also when the day limit ended the match), 0 when
// refused (the caller retries on a later frame).
int turn_end_commit(uint32_t from_computer);
// Starts the first turn of a battle.
void port_turn_start_battle();
// Starts the current player's turn again on this front after a two-front merge.
void port_turn_resume_front();
// The next player in play becomes current; the day grows when play passes player 4.
void Turn_AdvanceToNextPlayer();
// Day + 1 unless the day is already above 998; answers the day.
uint32_t Turn_IncrementDay();
// 1 when the next player in play (cycling 1..4) has a lower number than the current player.
int Turn_NextPlayerWrapsAround();
// Start-of-turn bookkeeping of the current player: kills and power notices cleared, income, the cursor.
void CurrentPlayer_StartTurn();
// cell := (x, y), pixel := (16 x, 16 y).
void MapCursor_SetTile(int32_t x, int32_t y, int16_t* cell_x, int16_t* cell_y, int16_t* pixel_x, int16_t* pixel_y);
// The current player's units on the map (the first 51 slots of its block) lose the acted and paralysed marks.
void Player_RefreshUnits();
// The computer player's end-of-turn pick: next weather, random state kept, cursor kept, game state 1, units
// refreshed.
void func_020ddb38();
// When the game-state number is not 18: previous := current, current := 18.
void Game_EnterState18();

// --- Daily services ----------------------------------------------------------------------------------------------

// Daily repair (charged) and resupply (free) of the current player's units on its own properties.
void port_turn_repair();
// Daily resupply of transported cargo and of units next to supply units.
void port_turn_supply();
// Daily fuel burn of the current player's units from day 2 on; units that crash or sink are destroyed.
void port_turn_burn_fuel();
// Repairs in steps of 10 HP (charged to the current player when `charge` is 1) until the unit shows 10 HP, the
// steps run out or the funds do not cover a step; then rounds the HP up to a multiple of 10. Answers the value of
// the steps.
int32_t Unit_Repair(UnitRecord* unit, int32_t steps, uint32_t charge);
// Player_GetRepairHp(player, 0, power state of the commanding CO).
int32_t Player_GetDailyRepairHp(uint32_t player);
// 2 + Player_GetCoRepairBonus.
int32_t Player_GetRepairHp(uint32_t player, uint32_t slot, uint32_t power_state);
// The repair bonus of the slot's CO in the power state (0 with CO effects off), + RepairIncrease.
int32_t Player_GetCoRepairBonus(uint32_t player, uint32_t slot, uint32_t power_state);
// 1 with skill 61, + 2 with skill 62 (commanding CO's skills).
int32_t RepairIncrease(uint32_t player);
// Fills the ammunition to the maximum one step at a time; a step costs shown HP x the type's rearm cost when
// charged (the current player's funds; stops when they do not cover a step), shown HP when not. Answers the sum.
int32_t Unit_Rearm(UnitRecord* unit, uint32_t charge);
// The same for fuel with a step cost of shown HP.
int32_t Unit_Refuel(UnitRecord* unit, uint32_t charge);
// Unit_Rearm(unit, 0) + Unit_Refuel(unit, 0).
int32_t Supply_ResupplyUnit(UnitRecord* unit);
// Burns one day of fuel; 1 when the unit is destroyed by it (an air or naval unit left at 0 fuel).
int Unit_BurnDailyFuel(UnitRecord* unit);
// The fuel one day takes from the unit where it stands (before the cut to the fuel it has): 0 when it burns none
// today (Unit_UsesDailyFuel), else its type's burn on the cell's kind (a hidden unit's own burn) less its owner's
// saving (FuelConsumption), at least 0.
int32_t Unit_GetDailyFuelBurn(const UnitRecord* unit);
// Whether the type's repair list names the terrain kind (its owner's cells of that kind repair and resupply it at
// the start of the day).
int UnitType_RepairsOn(uint32_t type, uint32_t kind);
// Whether the unit burns fuel today: not when carried, not on a cell of the current player of the type's fuel-free
// kind (Ov000_gFuelFreeTerrain); a unit whose owner has army 5 only where bit 7 of the cell's tile HP is clear.
int Unit_UsesDailyFuel(const UnitRecord* unit);
// The daily fuel saved: 2 with skill 7 for a type of category 3 or 4; when hidden + 1 with skill 65 and + 2 with
// skill 66.
int32_t FuelConsumption(uint32_t player, uint32_t type, uint32_t hidden);
// -2 with skill 7 for a type of category 3 or 4, else 0.
int32_t Player_GetAirFuelChange(uint32_t player, uint32_t type);
// The cell holds a unit of the current player (not the acting unit, not type 26) that shows less than 10 HP or
// lacks ammunition or fuel.
int Tile_HasUnitToRepair(int32_t x, int32_t y);
// The cell holds a unit of the current player (not the acting unit) of a suppliable type whose ammunition or fuel
// differs from the maximum.
int Tile_HasUnitToSupply(int32_t x, int32_t y);
// The cell is a property of the unit's owner whose kind the unit's repair list marks.
int Unit_CanRepairAt(const UnitRecord* unit, int32_t x, int32_t y);

// --- Capture points ----------------------------------------------------------------------------------------------

// Co_GetCapturePercent of the commanding CO in the player's power state.
int32_t Player_GetCaptureRate(uint32_t player);
// 100 + the CO's capture bonus in the power state with CO effects on, else 100.
int32_t Co_GetCapturePercent(uint32_t co, uint32_t power_state);
// 1 with skill 63, + 2 with skill 64, of the slot's skills.
int32_t CaptureIncrease(uint32_t player, uint32_t slot);
// shown HP x Co_GetCapturePercent(owner's commanding CO, 0) / 100 + CaptureIncrease(owner, 0).
int32_t Unit_GetCapturePoints(const UnitRecord* unit);
// Capture progress above 0 and progress + Unit_GetCapturePoints >= 20.
int Unit_CaptureEndsNextTurn(const UnitRecord* unit);
// For a unit of the current player, or any unit with progress: progress + Unit_CapturePoints >= 20.
int Unit_CaptureCompletes(const UnitRecord* unit);
// Capture progress of a unit (status bits 11-15); a property is taken at kCaptureComplete.
uint32_t Unit_GetCaptureProgress(const UnitRecord* unit);
inline constexpr uint32_t kCaptureComplete = 20;

// The capture points `unit` adds in one capture step: its shown HP times its owner's capture rate / 100, plus the
// owner's capture bonus.
int32_t Unit_CapturePoints(const UnitRecord* unit);
