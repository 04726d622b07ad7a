// The computer player's unit queue and the phase builders. A turn is a fixed sequence of phases (one table for clear
// maps, one for fog of war or rain); each phase's builder puts a chosen group of the current player's units into the
// queue, sorted by a key that suits the group, and names the decision routine every queued unit runs. Player-level
// phases queue the single player-level entry 64 so that their routine runs once.
#pragma once

#include <cstdint>

// The queue (entries ended by 0; at most the player's 50 units), the keys of a sort, the cursor and the routine.
inline constexpr uint32_t kAiQueueSize = 68;
inline constexpr uint8_t kAiQueuePlayerEntry = 64;
struct CpuQueueState;
extern CpuQueueState cpu_queue_state;
struct CpuQueueState {
    uint8_t gAiQueue[kAiQueueSize] {};
    uint8_t gAiQueueSortKeys[kAiQueueSize] {};
    uint8_t* gAiQueueCursor = cpu_queue_state.gAiQueue;
    void (*gAiQueueRoutine)() = nullptr;
};

// The phase tables.
using AiPhaseBuilder = void (*)();
inline constexpr uint32_t kAiUnitPhaseCount = 32;
inline constexpr uint32_t kAiUnitPhaseFogCount = 38;
extern const AiPhaseBuilder gAiUnitPhases[kAiUnitPhaseCount];
extern const AiPhaseBuilder gAiUnitPhasesFog[kAiUnitPhaseFogCount];

// --- Sorts (a stable exchange sort: equal keys keep their order) -------------------------------------------------

// Key: the type's movement for the current player (type 17: type 16's movement + 1).
void AiQueue_SortByMovement(int descending);
// Key: Player_GetUnitVision(current player, type).
void AiQueue_SortByVision(int descending);
// Key: 5, 4, 3 in port or on shoal for an empty, full, half-full transport; else 2, 1, 0; descending.
void AiQueue_SortSeaTransports();
// The first `count` entries by the keys in place.
void AiQueue_SortDescending(uint32_t count);
void AiQueue_SortAscending(uint32_t count);
// Key: 2 x HP, + 1 with an AI target; descending.
void AiQueue_SortByHp();
// Key: GetUnitMaxRange(current player, type); ascending.
void AiQueue_SortByMaxRange();
// Key: 2 for an empty black boat, 1 with one cargo, 0 with two; descending.
void AiQueue_SortBlackBoats();

// --- Builders ----------------------------------------------------------------------------------------------------

void AiAction_QueueZadides();
void AiAction_QueueCoPowerCheck();
void AiAction_QueueCapturingUnits();
void AiAction_QueueBlackBombExplosions();
void AiAction_QueueClass3Units();
void AiAction_QueueBlackBoats();
void AiAction_QueueIndirectUnits();
void AiAction_QueueFootUnits();
void AiAction_QueueFootUnits2();
void AiAction_QueueAllDirectUnitsFog();
void AiAction_QueueAllDirectUnits();
void AiAction_QueueDirectUnits();
void AiAction_QueueDirectUnitsOrder4();
void AiAction_QueueIndirectMoves();
void AiAction_QueueEmptyTransports();
void AiAction_QueueTransportUnloads();
void AiAction_QueueLoadedTransports();
void AiAction_QueueSeaTransports();
void AiAction_QueueBlackBombs();
void AiAction_QueueBlackBombsForSkarn();
// Player-level phases: the capture map, the transports sent to units, the capture claims and their release.
void func_0208e8fc();
void func_0208e89c();
void func_0208e7dc();
void func_0208e77c();
// The end of the unit phases: state 4 (production).
void AiAction_EndUnitActions();

// The module's reset (queue, keys, cursor and routine cleared).
void port_cpu_queue_reset();
