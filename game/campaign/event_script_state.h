// The state of the campaign's event scripts that the start-up scripts reset (EventScript_Init): the ten script
// slots, the queue of scripts waiting for a slot, the input the scripts own, the event text map, the text line
// offsets and the text state.
#pragma once

#include <cstdint>

struct EventCommand;

// One running story script; a slot is in use while `start` is set.
struct EventScriptSlot {
    const EventCommand* start; // first command of the running script; null = free
    const EventCommand* current; // next command to run
    uint64_t waiting_for_window; // 1 while the slot waits until the player has read the event window's text
    int16_t wait; // frames left before the slot runs again
};

inline constexpr uint32_t kEventScriptSlotCount = 10;
inline constexpr uint32_t kEventScriptQueueSize = 8;
// The event window's text map: 6 rows of 32 background map entries.
inline constexpr uint32_t kEventTextMapWidth = 32;
inline constexpr uint32_t kEventTextMapRows = 6;
// Bytes of the text line offsets.
inline constexpr uint32_t kEventLineOffsetsSize = 384;

// The event text state (12 bytes, saved with a suspended campaign battle).
struct EventTextState {
    uint16_t unk_00;
    uint32_t unk_04;
    uint32_t unk_08;
};
static_assert(sizeof(EventTextState) == 12);
extern EventTextState data_022977a4;

// The scripts' slots, queue, input and event text. EventScript_Init sets it up whenever a script context starts;
// the event scripts' registered reset clears the slots, the queue, the input and the skip state.
struct EventScriptState {
    EventScriptSlot data_022977f0[kEventScriptSlotCount] = {};
    // Scripts waiting for a free slot, front to back; null = empty entry.
    const EventCommand* gEventScriptQueue[kEventScriptQueueSize] = {};
    // 1 while scripts own the battle input; the keys a script feeds into the battle input this frame; the skip
    // state.
    uint16_t gEventScriptOwnsInput = 0;
    uint16_t gEventScriptKeys = 0;
    uint8_t gEventSkipState = 0;
    uint16_t gEventTextMap[kEventTextMapWidth * kEventTextMapRows] = {};
    // The text line offsets (384 bytes) and the two scroll offsets reset to -160.
    uint8_t data_022978e0[kEventLineOffsetsSize] = {};
    int32_t data_027c024c = 0;
    int32_t data_027c0240 = 0;
    // The character base of the event text in the main screen's background memory, or null.
    uint8_t* data_02297790 = nullptr;
};
extern EventScriptState event_script;
