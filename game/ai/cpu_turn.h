// The computer player's turn: a state machine that advances at most one step per battle frame. The turn setup
// (state 0), then the phases of the phase table (state 1), each filling the unit queue (cpu_queue.h) that is worked
// off one unit per frame (state 2); a decision is recorded in gUnitAction and leaves the deciding routine at once
// (AiDecisionExit), and the following frames hand it to the playback (state 3). After the last phase come
// end-of-turn production (state 4), the CO swap step (state 5) and the end of the turn (state 6).
//
// The playback, the end of the turn and the fault report are operations bound by the per-frame driver
// (AiTurn_BindOperations).
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// --- Turn state --------------------------------------------------------------------------------------------------

// Bytes of AiTurnState.
enum AiTurnByte : uint32_t {
    kAiState = 0, // 0 setup, 1 next phase, 2 next queued unit, 3 show the action, 4 production, 5 CO swap, 6 end
    kAiPlaybackPhase = 1, // 0 while no action plays
    kAiPhaseIndex = 2, // the next entry of the phase table
    kAiUnitRandom = 3, // Rng_Next() mod 100, drawn for each queued unit
    kAiCaptureTargets = 4, // set at turn setup
    kAiUsableMovement = 5, // the acting unit's usable movement
    kAiReachSeeds = 6, // set at turn setup
    kAiTurnFlags = 7, // bits below
    kAiUnitFlags = 8, // per-unit decision flags, cleared before each unit
    kAiDomainLow = 10, // domain bits (cpu_unit_fields.h)
    kAiDomainHigh = 11,
};
inline constexpr uint32_t kAiTurnStateSize = 12;

// States.
inline constexpr uint8_t kAiStateSetup = 0;
inline constexpr uint8_t kAiStatePhase = 1;
inline constexpr uint8_t kAiStateQueue = 2;
inline constexpr uint8_t kAiStateShow = 3;
inline constexpr uint8_t kAiStateProduction = 4;
inline constexpr uint8_t kAiStatePowerStep = 5;
inline constexpr uint8_t kAiStateEnd = 6;

// Turn flag bits.
inline constexpr uint8_t kAiTurnThreatBuilt = 1u << 0; // threat maps built for the acting unit
inline constexpr uint8_t kAiTurnServiceErrand = 1u << 1; // the acting unit is on a service errand
inline constexpr uint8_t kAiTurnTerrainTargets = 1u << 2; // breakable terrain cells are targets this turn
inline constexpr uint8_t kAiTurnObjectTargets = 1u << 3; // map objects are targets this turn

// --- The decision record -----------------------------------------------------------------------------------------

// A decision of the computer player: a unit's action, or a player-level one (kinds 15..18, 27).
struct UnitAction {
    uint8_t kind;
    uint8_t unit; // slot of the acting unit
    uint8_t destination_x;
    uint8_t destination_y;
    uint8_t start_x;
    uint8_t start_y;
    uint8_t argument1;
    uint8_t argument2;
    uint32_t rng_state; // gRngState at the moment of the decision
    uint8_t packed_path[6]; // up to 12 step codes, high nibble first
    uint8_t fuel_left;
    uint8_t unk_13;
    uint32_t valid; // 1 while the record holds a decision not yet played
};
static_assert(sizeof(UnitAction) == 24);

// Action kinds.
inline constexpr uint8_t kAiActionWait = 2;
inline constexpr uint8_t kAiActionCapture = 3;
inline constexpr uint8_t kAiActionCoSwap = 15;

// Thrown by the decision functions: the deciding routine is left at once, back to the nearest resume point (around
// the queue routine in state 2, around AiTurn_Update otherwise).
struct AiDecisionExit { };

// --- Bound operations --------------------------------------------------------------------------------------------

// The operations of the per-frame driver that the state machine calls.
struct AiPlaybackOps {
    int (*busy)(); // non-zero while the map must finish something first
    int (*play_action)(UnitAction* action, uint32_t* next_state); // -1 failure, 0 running, 1 done
    int (*end_turn)(); // 0 when the turn cannot end now
    void (*task_fault)(const char* text);
};
// Binds the operations (all four must be given; otherwise nothing is bound and 0 is answered); 1.
int AiTurn_BindOperations(const AiPlaybackOps* ops);
// 1 after a playback or end-turn failure until the next reset.
int AiTurn_Failed();

// The module's state.
struct CpuTurnState;
extern CpuTurnState cpu_turn_state;
struct CpuTurnState {
    // The turn state and the pointer it is reached through.
    uint8_t ai_turn_state[kAiTurnStateSize] {};
    uint8_t* gAiTurnState = cpu_turn_state.ai_turn_state;
    // The decision being made.
    UnitAction gUnitAction {};
    // Hands the view back from the computer player; bound by the driver (the camera belongs to the battle view).
    void (*gAiReleaseCamera)() = nullptr;
    // The bound operations of the per-frame driver.
    AiPlaybackOps playback_ops {};
    // 1 after a playback or end-turn failure.
    uint32_t turn_failed = 0;
};

// --- The state machine -------------------------------------------------------------------------------------------

// One step: nothing while an event script runs or the state is above 6; else the handler of the state.
void AiTurn_Update();
// AiTurn_Update inside the outer resume point: a decision that leaves it (the CO swap of state 5, a power decision
// outside a unit queue) sets playback phase 0 and state 3.
void AiTurn_UpdateResumable();
uint8_t AiTurn_GetState();
void AiTurn_SetState(uint8_t state);

// Clears the claim count and the two bytes after it in every entry of the site list (a step of the turn setup).
void AiTurn_ClearCaptureMarks();
// The state handlers.
void AiTurn_Start();
void AiTurn_RunPhase();
void AiTurn_RunQueue();
void AiTurn_ShowAction();
void AiTurn_RunEndActions();
void AiTurn_RunPowerStep();
void AiTurn_Restart();

// Records a decision of the acting unit (destination x, y; kind; arguments) and leaves by AiDecisionExit; a wait on
// the unit's own cell only sets its waited mark. Never returns.
[[noreturn]] void AiUnit_PerformAction(int16_t x, int16_t y, uint8_t kind, uint8_t argument1, uint8_t argument2);
// Records a player-level decision and leaves by AiDecisionExit. Never returns.
[[noreturn]] void AiPlayer_PerformAction(uint8_t kind);

// The per-turn reset at every turn change and battle start: state 0, playback phase 0, the decision record not
// valid, the view handed back.
void port_cpu_reset_profile();

// The module's reset (the planner reset's part of the turn state and the decision record).
void port_cpu_turn_reset();
