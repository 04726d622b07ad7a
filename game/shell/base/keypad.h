// The key state that battle, menu and front-end code read: held keys, newly pressed keys and auto-repeat.
#pragma once

#include <cstdint>

// Eleven u16 fields; key bits are HandheldKeys masks.
struct KeypadState {
    uint16_t held; // keys held this frame
    uint16_t repeat; // newly pressed keys, or all held keys on a repeat frame
    uint16_t pressed; // keys newly pressed this frame
    uint16_t previous; // keys held at the frame before
    uint16_t group_held; // the group the update rewrites together; its held field is the next "previous"
    uint16_t group_repeat; // newly pressed, or all held keys on a repeat frame
    uint16_t group_pressed;
    uint16_t group_previous;
    uint16_t countdown; // frames left until the next repeat
    uint16_t first_delay; // frames from a press to the first repeat
    uint16_t interval; // frames between later repeats
};
static_assert(sizeof(KeypadState) == 22);

// Number of key-state records Keypad_Init keeps.
constexpr int kKeypadRecords = 9;

// The key-state records; gKeypad points at the ninth.
extern KeypadState data_0216e4e4[kKeypadRecords];
// The key state every battle, menu and front-end reader uses.
extern KeypadState* gKeypad;

// Resets the nine records (first repeat after 12 frames, then every 4) and points gKeypad at the ninth.
void Keypad_Init();
// Advances one record by one frame with this frame's key mask. Left+Right and Up+Down held together are both
// dropped. A steadily held set repeats 12 frames after its press and then every 4 frames. nullptr is ignored.
void Keypad_UpdateState(KeypadState* state, uint16_t mask);
