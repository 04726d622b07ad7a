// Key and controller bindings in the game: the handheld key mask built from a keyboard state and a controller
// input word, and the controller input word itself. The bindings type and its text form are input_texts.h.
//
// Portable code without SDL types.
#pragma once

#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/input_texts.h"

#include <cstdint>

// Scancodes with a fixed meaning.
constexpr int32_t kScancodeC = 6;
constexpr int32_t kScancodeY = 28;
constexpr int32_t kScancodeZ = 29;
constexpr int32_t kScancodeSpace = 44;
constexpr int32_t kScancodePageUp = 75;
constexpr int32_t kScancodePageDown = 78;

// Controller input word: bits 0..20 are the game-controller buttons of the same number (5, Guide, is never set);
// 21/22 left stick left/right, 23/24 left stick up/down, 25/26 right stick left/right, 27/28 right stick up/down,
// 29 left trigger, 30 right trigger.
constexpr int32_t kPadButtonCount = 21;
constexpr int32_t kPadAxisCount = 6;
constexpr int32_t kPadLeftStickLeft = 21;
constexpr int32_t kPadLeftStickRight = 22;
constexpr int32_t kPadLeftStickUp = 23;
constexpr int32_t kPadLeftStickDown = 24;

// The handheld key mask of one poll: a key is held when its scancode is held in `keyboard` (n entries), through
// the Space / Page Down / Page Up alternatives of the default A, X and Y keys, or, with the controller enabled,
// through its bit in `pad` (and for the default pad directions, the left stick). `pad` must already be 0 while
// the window has no focus.
uint16_t port_input_key_mask(const InputBindings& bindings, const uint8_t* keyboard, int32_t n, uint32_t pad);

// One reading of a game controller: buttons 0..20 (non-zero = pressed) and axes 0..5 (left x, left y, right x,
// right y, left trigger, right trigger).
struct ControllerReading {
    uint8_t buttons[kPadButtonCount];
    int16_t axes[kPadAxisCount];
};

// Builds the controller input word of a reading. A stick or trigger direction starts at a deflection of 0x4000
// and, once set in `previous`, holds down to 0x3000.
uint32_t port_controller_word(const ControllerReading& reading, uint32_t previous);

// What a controller reports over its polls: the last word and whether it has been seen with nothing pressed.
struct ControllerGate {
    uint32_t last;
    int32_t ready;
};
// Builds this poll's word (thresholds from the last one) and answers it, or 0 until the controller was seen once
// with every input released. A newly opened controller starts from a cleared gate.
uint32_t port_controller_report(ControllerGate* gate, const ControllerReading& reading);
