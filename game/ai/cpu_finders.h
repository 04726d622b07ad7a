// Goal tiles of the computer player's unit orders and the small routines several decision stages share: the
// searches that turn an order into a goal tile (an enemy HQ to fire on, a capture site, a threatened own property,
// the own HQ, the unit's target, an enemy worth attacking, an enemy property the type can use, a cell to leave for
// the other front), the movers that hand such a tile to the move toward it, and the cannon target list.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// --- Cannon target list -------------------------------------------------------------------------------------------

// One entry: the target's slot, the damage, its cell.
struct AiTargetEntry {
    uint16_t slot;
    uint16_t damage;
    uint16_t x;
    uint16_t y;
};
static_assert(sizeof(AiTargetEntry) == 8);
inline constexpr uint32_t kAiTargetListSize = 152;
// The list in use (normally data_022a6dd8) and its own storage; the entry count is the rules' shared word
// data_022a6dd4 (transport.h).
struct CpuFindersState;
extern CpuFindersState cpu_finders_state;
struct CpuFindersState {
    AiTargetEntry* data_022a6dcc = cpu_finders_state.data_022a6dd8;
    AiTargetEntry data_022a6dd8[kAiTargetListSize] {};
};

void AiTargetList_Clear();
// Writes {slot, damage, x, y} at the count and counts it.
void AiTargetList_Add(int32_t x, int32_t y, uint32_t slot, uint32_t damage);

// --- Small routines ------------------------------------------------------------------------------------------------

// A unit in service mode 2 (repair wanted) above 60 HP returns to mode 0.
void func_0208d3fc(UnitRecord* unit);
// 1 when a player of another team in the game still has an HQ.
int func_0209dd7c();
// 1 when breakable terrain may be attacked this turn: a free battle, or a map whose catalog row leaves its map-type
// flag (bit 0) clear; else 0.
int func_0209dec0();
// Rebuilds the threat maps from indirect fire only (the wait upgrade); the viewing player is kept.
void func_0209c1f8();
// Empty.
void func_020b81b0();
// The score routines of three unload strategies: 1.
int func_020b4d04();
int func_020b4e84();
int func_020b52cc();

// --- Order goals -------------------------------------------------------------------------------------------------

// Each finder writes the goal {x, y} into out and answers 1, or answers 0.
int AiUnit_PickOrderSite(int16_t* out);
int Ai_FindCaptureSiteTile(int16_t* out);
int Ai_FindNearestOwnPropertyTile(int16_t* out);
int Ai_FindOwnHqTile(int16_t* out);
int Ai_FindReachableAiTarget(int16_t* out);
int AiUnit_FindEnemyTarget(int16_t* out);
int func_020aac60(int16_t* out);
int func_020a9f9c(int16_t* out);
// The movers: each ends the decision with a move toward its goal, or returns with nothing done.
void func_020aac28();
void func_020aa9c4();
void func_020aa4a4();
void func_020aa1ec();
void func_020aa068();
void func_020a9f64();
void func_020a9e44();
void AiUnit_MoveToEnemyTarget();
void AiUnit_MoveToEnemyProperty();
void AiUnit_MoveToOtherMap();
// 1 when the unit may leave for the other front from (x, y).
int AiUnit_CanUseOtherMapFrom(const UnitRecord* unit, int32_t x, int32_t y);

// The list's reset.
void port_cpu_finders_reset();
