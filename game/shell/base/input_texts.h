// The two texts that carry the player's window settings from the launcher to the game: the input bindings
// (KEST_INPUT_BINDINGS) and the screen layout (KEST_SCREEN_LAYOUT). Their types, defaults, validity rules, reader
// and writer live here once; the launcher writes and checks them with the same code the game reads them with.
#pragma once

#include <cstdint>
#include <string>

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

// Keyboard entries are SDL scancodes; controller entries are controller input numbers (bits of the controller
// input word, input_bindings.h).
struct InputBindings {
    int32_t keyboard[kBindingCount];
    int32_t controller[kBindingCount];
    int32_t controller_enabled;
};

// Scancodes with a fixed meaning in the game.
constexpr int32_t kScancodeM = 16; // mute
constexpr int32_t kScancodeEscape = 41; // quit
// Bindable scancodes are kMinBindScancode..kMaxBindScancode (0..3 are not keys), except M and Escape.
constexpr int32_t kMinBindScancode = 4;
constexpr int32_t kMaxBindScancode = 511;
// Controller inputs are 0..kPadInputCount - 1; the Guide button (5) is never reported and never bound.
constexpr int32_t kPadGuide = 5;
constexpr int32_t kPadInputCount = 31;

// The default bindings: Z X P Return, the arrow keys, E Q C Y and Tab; controller A B Back Start, the pad, the
// shoulders, X Y and the right stick press; controller enabled.
InputBindings port_bindings_defaults();

// 1 when a scancode may be bound (4..511, neither M nor Escape), else 0.
int port_binding_key_valid(int32_t scancode);
// 1 when a controller input may be bound (0..30, not Guide), else 0.
int port_binding_input_valid(int32_t input);

// Longest bindings text the game takes.
constexpr size_t kMaxBindingsText = 255;

// Reads a bindings text: at most 255 characters, exactly 28 decimal numbers (digits only, each at most 511)
// separated by single commas: version 1, controller flag 0 or 1, then a scancode and a controller input for each
// function in BindingFunction order. Every scancode and controller input must be bindable (above), and no
// scancode and no controller input may be used twice. Answers 1 and fills `out` only when the whole text passes;
// otherwise 0 and `out` is untouched. nullptr answers 0.
int port_bindings_parse(const char* text, InputBindings* out);

// The bindings text of `bindings`: "1,<controller flag>" and then ",<scancode>,<input>" per function.
std::string port_bindings_format(const InputBindings& bindings);

// One screen's rectangle.
struct ScreenRect {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
};

// The upper and the lower screen's rectangles, upper first. As read they lie in the 768 x 576 layout space; once
// the game's window is open they are relative to the bounds that enclose both.
struct ScreenLayout {
    ScreenRect upper;
    ScreenRect lower;
};

// Size of the layout space.
constexpr int32_t kLayoutSpaceWidth = 768;
constexpr int32_t kLayoutSpaceHeight = 576;
// Narrowest screen of a layout.
constexpr int32_t kMinLayoutScreenWidth = 64;

// The default layout: upper {256, 80, 256, 192}, lower {256, 272, 256, 192}.
ScreenLayout port_layout_defaults();

// 1 when a rectangle is a valid screen of the layout space: x >= 0, y >= 0, a width of 64..768 that is a multiple
// of 4, a height of exactly three quarters of the width, lying wholly inside the space.
int port_layout_rect_valid(const ScreenRect& rect);

// Reads a layout text: exactly eight numbers ("%4d" each, blanks between, nothing but blanks after the eighth),
// x, y, width and height of the upper and then the lower screen. Answers 1 and fills `out` only when both
// rectangles are valid; otherwise 0 and `out` is untouched. nullptr answers 0.
int port_layout_parse(const char* text, ScreenLayout* out);
// Why port_layout_parse refuses a layout text, as words that follow the text in a sentence; "" when it takes it.
std::string port_layout_refusal(const char* text);

// The layout text of `layout`: the eight numbers separated by single blanks.
std::string port_layout_format(const ScreenLayout& layout);
