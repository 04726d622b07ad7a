// Key and controller bindings: their text form (KEST_INPUT_BINDINGS), the handheld key mask built from a
// keyboard state and a controller input word, and the controller input word itself.
//
// Portable code without SDL types: the launcher edits and checks the same text and shares the controller word.
#pragma once

#include "game/shell/base/handheld_keys.h"

#include <cstdint>

// The bound functions, in the order of the bindings: the twelve handheld keys (bit i of the mask is function i),
// then the single-screen swap.
enum BindingFunction : int32_t {
    kBindA,
    kBindB,
    kBindSelect,
    kBindStart,
    kBindRight,
    kBindLeft,
    kBindUp,
    kBindDown,
    kBindR,
    kBindL,
    kBindX,
    kBindY,
    kBindSwap,
    kBindingCount,
};

// Keyboard entries are SDL scancodes; controller entries are controller input numbers (bits of the word below).
struct InputBindings {
    int32_t keyboard[kBindingCount];
    int32_t controller[kBindingCount];
    int32_t controller_enabled;
};

// Scancodes with a fixed meaning.
constexpr int32_t kScancodeC = 6;
constexpr int32_t kScancodeM = 16; // mute
constexpr int32_t kScancodeY = 28;
constexpr int32_t kScancodeZ = 29;
constexpr int32_t kScancodeEscape = 41; // quit
constexpr int32_t kScancodeSpace = 44;
constexpr int32_t kScancodePageUp = 75;
constexpr int32_t kScancodePageDown = 78;

// Controller input word: bits 0..20 are the game-controller buttons of the same number (5, Guide, is never set);
// 21/22 left stick left/right, 23/24 left stick up/down, 25/26 right stick left/right, 27/28 right stick up/down,
// 29 left trigger, 30 right trigger.
constexpr int32_t kPadButtonCount = 21;
constexpr int32_t kPadGuide = 5;
constexpr int32_t kPadAxisCount = 6;
constexpr int32_t kPadLeftStickLeft = 21;
constexpr int32_t kPadLeftStickRight = 22;
constexpr int32_t kPadLeftStickUp = 23;
constexpr int32_t kPadLeftStickDown = 24;
constexpr int32_t kPadInputCount = 31;

// The default bindings: Z X P Return, the arrow keys, E Q C Y and Tab; controller A B Back Start, the pad, the
// shoulders, X Y and the right stick press; controller enabled.
InputBindings port_bindings_defaults();

// Reads a bindings text: at most 255 characters, exactly 28 decimal numbers (digits only, each at most 511)
// separated by single commas: version 1, controller flag 0 or 1, then a scancode and a controller input for each
// function in BindingFunction order. Scancodes are 4..511 but not Escape or M; controller inputs are 0..30 but
// not Guide; no scancode and no controller input may be used twice. Answers 1 and fills `out` only when the
// whole text passes; otherwise 0 and `out` is untouched. nullptr answers 0.
int port_bindings_parse(const char* text, InputBindings* out);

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
