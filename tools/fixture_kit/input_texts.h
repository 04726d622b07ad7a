// The texts of the window settings: the screen layout (KEST_SCREEN_LAYOUT) and the input bindings
// (KEST_INPUT_BINDINGS), built from values so that tests and fuzz seeds never spell them out by hand.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kit {

// A screen rectangle of the 768 x 576 layout space.
struct LayoutRect {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
};

// The layout text "x y w h x y w h" of an upper and a lower rectangle.
std::string layout_text(const LayoutRect& upper, const LayoutRect& lower);
// The documented default layout: upper {256, 80, 256, 192}, lower {256, 272, 256, 192}.
LayoutRect default_upper_rect();
LayoutRect default_lower_rect();

// The thirteen bound functions, in the order of the text.
enum class Bound : int {
    A,
    B,
    Select,
    Start,
    Right,
    Left,
    Up,
    Down,
    R,
    L,
    X,
    Y,
    Swap,
};

// A bindings text: version, controller flag and a (scancode, controller input) pair per function; starts from
// the documented defaults.
class BindingsText {
public:
    BindingsText();
    BindingsText& version(int32_t value);
    BindingsText& controller(int32_t enabled);
    BindingsText& key(Bound function, int32_t scancode);
    BindingsText& pad(Bound function, int32_t input);
    // The 28 numbers joined by commas.
    std::string text() const;

private:
    int32_t version_ = 1;
    int32_t controller_ = 1;
    std::array<int32_t, 13> keys_;
    std::array<int32_t, 13> pads_;
};

// Writes seeds for the settings-text fuzz target into `dir`: valid and invalid layout and bindings texts.
int run_fuzz_seed_input_texts_command(int argc, char** argv);

} // namespace kit
