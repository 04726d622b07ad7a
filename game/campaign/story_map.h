// The story maps' conditions and actions that the event data binds (trigger types 15..20, commands 0x00, 0x1E and
// 0x52), and the shared services of the scripts and the battle: the CO accessor, the campaign's build rules, the
// map-object test and the defeats of whole teams. Every member reads the current front's battle state when it is
// called and keeps nothing.
//
// A player's units are the slots first + 1 .. first + 50 of its block (first = (player - 1) x 64); a slot is present
// when its type is not 0; "acted" is flag bit 0; fuel the low 7 bits of the fuel byte.
#pragma once

#include <cstdint>

// The CO byte of a player's CO (which 0) or second CO (which 1); in an unfinished two-front battle the second is
// the player's CO on the other front.
uint32_t Player_GetCoByte(uint32_t player, uint32_t which);
// Its low 7 bits.
int32_t Player_GetCoId(uint32_t player, uint32_t which);
// Whether a campaign battle lets the player build a unit type.
int Campaign_CanPlayerBuildUnit(uint32_t player, uint32_t type);
// 1 when some map object of the kind stands.
int MapObjects_HasKind(uint32_t kind);
// Marks every player in the game on the player's team defeated, then Game_EnterState20.
void LinkPlayers_DefeatTeam(uint32_t player, uint32_t reason);
// Marks every player in the game on another team defeated, then Game_EnterState20.
void LinkPlayers_DefeatOtherTeams(uint32_t player, uint32_t reason);
// The match has been decided: teammates' defeats cleared, list 5 of the map run, game state 20.
void Game_EnterState20();
// For every player in the game, clears the defeat record of every other present player of its team.
void Players_ClearTeammatesDefeated();
// 1 when some player 1..4 in the game is on player 1's team.
int Player1Team_HasPlayerInGame();
// The current player when it is in the game, else the first player in the game, else 0.
uint32_t Player_GetCurrentOrFirstInGame();
// Marks the player defeated with the reason and runs the victory check.
void LinkPlayerDefeatTask_Create(uint32_t player, uint32_t reason);
// The camera scrolls smoothly to the cell.
void func_020f5878(int32_t x, int32_t y);

// The conditions (1 true, 0 false).
int Ov001_ActingUnitDestXAbove7();
int Ov001_AllCurrentPlayerUnitsOutOfFuel();
int Ov001_AllCurrentPlayerUnitsWaited();
int Ov001_InfantryAndApcWaitedAndArtilleryHasWaited();
int Ov001_RocketsAndMissilesWaitedAndAntiAirHasWaited();
int Ov001_HasNoReadyShipOrBCopter();
int Ov001_CurrentPlayerHasWaitedFootUnit();
int Ov001_Player1HasNoInfantry();
int Ov001_Player2HasNoRareraderu();
int Ov001_HasNoPlayer1Lander();
int Ov001_HasNoPlayer3HeavyTank();
int ActingUnit_IsWaitedCarrier();
int Ov001_HasStealthLowOnFuel();
int Ov001_IsActingStealthLowOnFuel();
int Ov001_IsMoveDestPlayer1Airport();
int Ov001_IsMoveDestComTowerOfPlayer1Or2();
int Ov001_IsTileOwnedByPlayer1_x9y1();
int Ov001_IsTileOwnedByPlayer1_x7y6();
int Ov001_IsTileOwnedByPlayer1_x23y14();
int Ov001_IsTileOwnedByPlayer1Or2_x17y1();
int func_ov001_02351640();
int func_ov001_02351744();
int func_ov001_02351804();
int func_ov001_02351b88();
int Ov001_IsKind4ObjectCountNot4();
int Ov001_IsFullHpKind4ObjectCountNot4();
int func_ov001_02351c58();
int Ov001_MapLacksObjectKind4();
int Ov001_MapLacksObjectKind9();
int Ov001_MapLacksObjectKind10();
int Ov001_MapLacksObjectKinds11To13();
int Map_HasZadideOnMarkedTile();
int func_ov001_02350900();
int func_ov001_023516c8();
int func_ov001_02351cc8();

// The actions.
void func_02019b94();
void func_02019bc0();
void func_ov001_02350d44();
void func_ov001_02350e34();
void func_ov001_02350fb8();
void func_ov001_023510c4();
void func_ov001_02351d28();
void func_ov001_02351d3c();
void Ov001_SetWeatherClear();
void func_ov001_023516b8();
void func_ov001_02350fa8();
void func_ov001_023517f4();
void Ov001_ShowLowFuelStealth();
void func_ov001_02351538();
void func_ov001_023516a4();
void func_ov001_02352250();
void func_ov001_02352280();
