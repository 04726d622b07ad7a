/*
 * Turns one key mask per frame into held, newly pressed and auto-repeating keys. Each update
 * compares the mask with the one its record kept from the update before, so repeat timing counts
 * calls, not time. The update writes only the record it is passed, which need not be the one
 * gKeypad points at.
 */
#include "game/shell/base/keypad.h"

#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/module_resets.h"

namespace {

// Frames from a press to the first repeat, and between later repeats.
constexpr uint16_t kFirstRepeatDelay = 12;
constexpr uint16_t kRepeatInterval = 4;

} // namespace

namespace {

// A record as Keypad_Init leaves it.
constexpr KeypadState kFreshKeypad { 0, 0, 0, 0, 0, 0, 0, 0, 0, kFirstRepeatDelay, kRepeatInterval };

} // namespace

// Fresh from the start, so that readers before the first Keypad_Init see sane repeat timing.
KeypadState data_0216e4e4[kKeypadRecords] = { kFreshKeypad, kFreshKeypad, kFreshKeypad, kFreshKeypad, kFreshKeypad,
    kFreshKeypad, kFreshKeypad, kFreshKeypad, kFreshKeypad };
KeypadState* gKeypad = &data_0216e4e4[kKeypadRecords - 1];

void Keypad_Init()
{
    for (KeypadState& state : data_0216e4e4)
        state = kFreshKeypad;
    gKeypad = &data_0216e4e4[kKeypadRecords - 1];
}
KEST_MODULE_RESET(Base, Keypad_Init)

void Keypad_UpdateState(KeypadState* state, uint16_t mask)
{
    if (state == nullptr)
        return;
    constexpr uint16_t kHorizontal = kKeyRight | kKeyLeft;
    constexpr uint16_t kVertical = kKeyUp | kKeyDown;
    // Dropped before the comparison below, so adding Left while Right is held reads as releasing
    // Right.
    if ((mask & kHorizontal) == kHorizontal)
        mask = static_cast<uint16_t>(mask & ~kHorizontal);
    if ((mask & kVertical) == kVertical)
        mask = static_cast<uint16_t>(mask & ~kVertical);

    uint16_t previous = state->group_held;
    uint16_t pressed = static_cast<uint16_t>(mask & ~previous);
    state->group_held = mask;
    state->group_repeat = pressed;
    state->group_pressed = pressed;
    state->group_previous = previous;

    uint16_t repeat = pressed;
    if (mask == previous && mask != 0) {
        // A press on frame 0 loads 12, so a steady hold repeats on frames 12, 16 and 20. A fresh
        // record's 0 cannot wrap here, because its first non-zero mask differs from group_held and
        // loads the delay.
        state->countdown = static_cast<uint16_t>(state->countdown - 1);
        if (state->countdown == 0) {
            repeat = mask;
            state->group_repeat = mask;
            state->countdown = state->interval;
        }
    } else {
        // Any change, even releasing one of two keys, restarts the full first delay.
        state->countdown = state->first_delay;
    }
    state->held = mask;
    state->repeat = repeat;
    state->pressed = pressed;
    state->previous = previous;
}
