// The computer player's action playback: a decided action is played on the map as a human player's action would
// be. The camera scrolls to the unit, the unit walks its path, the camera focuses the target, and only then is the
// action committed to the battle state, with the presentation that the same human action starts. The turn driver
// calls PortRetailAi_PlayAction once per frame until it reports the action done.
#pragma once

#include "game/ai/cpu_turn.h"

#include <cstdint>

// Playback states.
enum AiPlaybackState : uint8_t {
    kPlaybackIdle = 0,
    kPlaybackWalking = 1,
    kPlaybackCommit = 2,
    kPlaybackFinishing = 3,
    kPlaybackFocus = 4,
    kPlaybackService = 5,
    kPlaybackAccepted = 6,
    kPlaybackFocusOver = 7,
    kPlaybackArrived = 8,
    kPlaybackDive = 9,
    kPlaybackEffect = 10,
    kPlaybackUnload = 11,
};

// Action kinds beyond those of cpu_turn.h.
inline constexpr uint8_t kAiActionAttack = 4;
inline constexpr uint8_t kAiActionAttackObject = 5;
inline constexpr uint8_t kAiActionSupply = 6;
inline constexpr uint8_t kAiActionBoard = 7;
inline constexpr uint8_t kAiActionUnload = 8;
inline constexpr uint8_t kAiActionJoin = 10;
inline constexpr uint8_t kAiActionDive = 11;
inline constexpr uint8_t kAiActionSurface = 12;
inline constexpr uint8_t kAiActionCoPower = 16;
inline constexpr uint8_t kAiActionSuperPower = 17;
inline constexpr uint8_t kAiActionTagPower = 18;
inline constexpr uint8_t kAiActionSilo = 22;
inline constexpr uint8_t kAiActionBomb = 23;
inline constexpr uint8_t kAiActionRepair = 24;
inline constexpr uint8_t kAiActionZadide = 25;
inline constexpr uint8_t kAiActionTransfer = 26;
inline constexpr uint8_t kAiActionSetMode = 27;

// Plays the action over several calls: -1 failure, 0 still running, 1 done (*next_state = the AI state to resume
// in).
int PortRetailAi_PlayAction(UnitAction* action, uint32_t* next_state);
// The common end of a unit action: fuel, capture progress, cell, flags, layers, match check.
void PortRetailAi_FinishUnitAction();
// Resets the presentations that a playback starts and clears the playback.
void PortRetailAi_ResetPlayback();
// Where the map cursor follows the playing action (lower-screen map pixels): -1 with nothing playing, 1 on a
// visible cell, 0 on a hidden one; *target = 1 while the target is focused.
int PortRetailAi_CursorPosition(int32_t* x, int32_t* y, int32_t* target);
// Turns the packed path into a cell list starting at the start cell (at most 17 cells); 0 when it is invalid.
int PortRetailAi_DecodePath(const UnitAction* action, int32_t* xs, int32_t* ys, uint32_t* count);
// The capture commit of the acting unit on its destination.
void PortRetailAi_CaptureCommit();
// Writes the current front's first fighter back to its unit (a callback of the object effects).
void Combat_WriteBackAttacker();
// A callback of the object effects that does nothing.
void func_020dd138();

// The playback's state and its copy of the action (tests and the trace).
uint8_t PortRetailAi_PlaybackState();
const UnitAction& PortRetailAi_PlaybackPacket();

// The longest cell list a path gives: the start cell and 16 steps.
inline constexpr uint32_t kAiPathCells = 17;

// The module's reset.
void port_cpu_playback_reset();
