// The computer player's per-frame driver: the main loop calls port_cpu_step once per battle frame while a computer
// player has the turn. The first call prepares the presentations that the playback needs and binds the turn
// driver's operations (busy, play an action, end the turn, report a fault); every call then makes sure that the
// planner belongs to the current front and runs one step of the turn, unless something on the map must finish
// first. The resets of battle start, turn change and two-front resolution, and a trace of every step for an
// optional observer, live here too.
#pragma once

#include "game/ai/cpu_turn.h"

#include <cstdint>

// The trace record handed to the observer: version, trace point, frame, random state, current player, day, the
// turn state's bytes 0, 1, 2, 3, 8 and 7, the end-action and purchase steps, the acting unit's slot, x, y, type,
// HP, fuel and ammunition, the current player's funds (players 0..4, else 0); then the action.
inline constexpr uint32_t kAiTraceFields = 22;
struct AiTraceRecord {
    uint32_t fields[kAiTraceFields];
    UnitAction action;
};
// Trace points.
enum AiTracePoint : uint32_t {
    kAiTraceBeforeStep = 1,
    kAiTraceAfterStep = 2,
    kAiTraceAccepted = 3,
    kAiTraceWalkDone = 4,
    kAiTraceActionDone = 5,
    kAiTraceTurnEnd = 6,
};
inline constexpr uint32_t kAiTraceVersion = 2;
using AiTraceSink = void (*)(const AiTraceRecord* record, void* context);

// The per-frame entry of the main loop.
void port_cpu_step();

// Checks that the presentations are ready and binds {busy, PortRetailAi_PlayAction, end turn, port_task_fault}.
int PortRetailAi_UseNativeServices();
// Binds the playback operations (all four must be given); 0 for a missing record or operation.
int PortRetailAi_Bind(const AiPlaybackOps* ops);
// Makes the planner belong to the current front (preparing the map on a new front); 1 when a step may run.
int PortRetailAi_EnterFront();
// One step of the turn on the planner's front.
void PortRetailAi_Tick();
// Site list, property bookkeeping and range map of the current front; 0 without a battle state, grid or header.
int PortRetailAi_PrepareMap();
// Reset and prepare for the current front in one call.
int PortRetailAi_BeginMap();
// Clears every planner record.
void reset_planner();

// The reset when the second front of a two-front battle is merged.
void PortRetailAi_Reset();
// The battle-start reset: PortRetailAi_Reset, and the next computer frame repeats the first-call setup.
void PortRetailAi_LiveMapReset();

// Sets (or with nullptr clears) the trace observer.
void PortRetailAi_SetTrace(AiTraceSink sink, void* context);
// Reports a trace point to the observer, if one is set.
void PortRetailAi_Trace(uint32_t point, const UnitAction* action);

// The first feature that the playback lacks, as its fault text, or nullptr.
const char* PortRetailAi_FirstMissingFeature();
// The same as a mask: 1 service, 4 cargo, 8 dive, 0x72 capture view.
uint32_t PortRetailAi_MissingFeatures();
// 1 for the action kinds that the playback can play.
int PortRetailAi_ActionSupported(uint32_t kind);

// The module's reset (tests; the game resets through PortRetailAi_LiveMapReset).
void port_cpu_driver_reset();
