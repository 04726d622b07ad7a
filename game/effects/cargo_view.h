// The computer player's unload presentation: two unit-show slots (one per cargo slot of a transport) that walk an
// unloaded unit out of its transport along a short path script, keep the view on it, play its step sounds and
// report each frame's pose to the map renderer; a blocked drop stands under the held popup instead.
#pragma once

#include <cstdint>

struct UnitAction;

// Slot states.
enum CargoState : uint8_t {
    kCargoIdle = 0,
    kCargoStopped = 1,
    kCargoMoving = 2,
    kCargoWaiting = 3,
    kCargoCamera = 4,
    kCargoBlocked = 5,
};

// Path commands.
inline constexpr uint8_t kCargoStepFirst = 0; // 0..3: step one cell in direction 0..3
inline constexpr uint8_t kCargoStop = 4;
inline constexpr uint8_t kCargoFaceFirst = 5; // 5..8: face direction 0..3
inline constexpr uint8_t kCargoWait = 9; // then n frames
inline constexpr uint8_t kCargoHeld = 10;
inline constexpr uint8_t kCargoEnd = 255;
inline constexpr uint32_t kCargoPathLength = 16;

// One unit-show slot.
struct UnitShowSlot {
    void* live; // non-null while the slot is in use
    int32_t* frame_ref; // the slot's own frame counter
    uint8_t cursor; // next path command
    uint8_t state; // CargoState
    uint8_t type; // 1..26
    uint8_t owner; // the transport's owner - 1
    int8_t direction; // 0..3
    uint16_t progress; // pixels moved in the current step; the wait counter in state 3
    uint16_t speed; // pixels per frame
    int16_t x; // map pixels of the top-left corner
    int16_t y;
    uint8_t path[kCargoPathLength];
    int32_t frame;
    int32_t not_shown;
    uint32_t cargo_slot;
    int32_t drawn;
};

// The second sound's special values.
inline constexpr uint16_t kCargoSoundRestart = 0x8000;
inline constexpr uint16_t kCargoSoundFade = 0x4000;
// Play counter 20 of gPlayRecords: blocked unloads of human players.
inline constexpr uint32_t kPlayBlockedUnloads = 972;

// Starts the unload presentation from the action's two drop directions (bytes 6 and 7); 1 when started.
int PortRetailAi_CargoStart(const UnitAction* action);
// Starts it from the two directions themselves (what PortRetailAi_CargoStart reads from the action).
int PortCargo_StartDirections(uint32_t first, uint32_t second);
// One frame of both slots: each walks on; while the other front's flat view is drawn (the secondary screen context
// is current) a slot outside that view is neither scrolled to nor placed that frame.
void PortRetailAi_CargoTick();
// 1 while the unload presentation still runs (a slot walking, or its held-unit popup).
int PortRetailAi_CargoPending();
// The pose of slot 0 or 1 as the map draws it (type, player 1..4, map pixels, direction, frame); 1 when the slot
// is drawn, else 0 with nothing written.
int PortRetailAi_CargoPose(
    int32_t slot, int32_t* type, int32_t* player, int32_t* x, int32_t* y, int32_t* direction, int32_t* frame);
void PortRetailAi_CargoReset();
// 1 when the held-unit popups' art is ready.
int PortRetailAi_CargoReady();

// The slots (tests and the renderer's diagnostics).
const UnitShowSlot& PortCargo_Slot(uint32_t slot);
int PortCargo_Active();

// The footstep of a foot unit on a terrain kind and the map's environment value; 0 for none.
uint32_t PortCargo_UnitShowTask_GetTerrainSound(uint32_t terrain_kind, uint32_t environment);

// Clears both slots without touching the battle (each test, each new battle).
void port_cargo_view_reset();
