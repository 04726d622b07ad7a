#include "game/shell/base/input_bindings.h"

namespace {

// Stick deflection that starts a direction, and the one that keeps a direction already set.
constexpr int32_t kStickPress = 0x4000;
constexpr int32_t kStickHold = 0x3000;

// The default pad directions and the left-stick input that also moves them (Right, Left, Up, Down).
struct StickAlternative {
    BindingFunction function;
    int32_t pad_button;
    int32_t stick_input;
};
constexpr StickAlternative kStickAlternatives[] = {
    { kBindRight, 14, kPadLeftStickRight },
    { kBindLeft, 13, kPadLeftStickLeft },
    { kBindUp, 11, kPadLeftStickUp },
    { kBindDown, 12, kPadLeftStickDown },
};

// A default keyboard binding and the extra key that works beside it until either is rebound.
struct KeyAlternative {
    BindingFunction function;
    int32_t default_key;
    int32_t extra_key;
};
constexpr KeyAlternative kKeyAlternatives[] = {
    { kBindA, kScancodeZ, kScancodeSpace },
    { kBindX, kScancodeC, kScancodePageDown },
    { kBindY, kScancodeY, kScancodePageUp },
};

bool bound_anywhere(const int32_t* values, int32_t value)
{
    for (int i = 0; i < kBindingCount; ++i)
        if (values[i] == value)
            return true;
    return false;
}

bool key_held(const uint8_t* keyboard, int32_t n, int32_t scancode)
{
    return keyboard != nullptr && scancode >= 0 && scancode < n && keyboard[scancode] != 0;
}

bool pad_bit(uint32_t pad, int32_t input)
{
    return input >= 0 && input < kPadInputCount && ((pad >> input) & 1u) != 0;
}

// Sets `positive_bit` or `negative_bit` for one axis value, with the hold threshold for a bit set before.
uint32_t axis_bits(int32_t value, uint32_t previous, int32_t negative_bit, int32_t positive_bit)
{
    uint32_t positive = 1u << positive_bit;
    int32_t positive_limit = (previous & positive) != 0 ? kStickHold : kStickPress;
    if (value >= positive_limit)
        return positive;
    if (negative_bit < 0)
        return 0;
    uint32_t negative = 1u << negative_bit;
    int32_t negative_limit = (previous & negative) != 0 ? kStickHold : kStickPress;
    return value <= -negative_limit ? negative : 0;
}

} // namespace

uint16_t port_input_key_mask(const InputBindings& bindings, const uint8_t* keyboard, int32_t n, uint32_t pad)
{
    uint16_t mask = 0;
    bool pad_on = bindings.controller_enabled != 0;
    for (int function = 0; function < kBindSwap; ++function) {
        bool held = key_held(keyboard, n, bindings.keyboard[function]);
        if (pad_on && pad_bit(pad, bindings.controller[function]))
            held = true;
        if (held)
            mask = static_cast<uint16_t>(mask | (1u << function));
    }
    for (const KeyAlternative& alternative : kKeyAlternatives) {
        if (bindings.keyboard[alternative.function] == alternative.default_key
            && !bound_anywhere(bindings.keyboard, alternative.extra_key)
            && key_held(keyboard, n, alternative.extra_key))
            mask = static_cast<uint16_t>(mask | (1u << alternative.function));
    }
    if (pad_on) {
        for (const StickAlternative& alternative : kStickAlternatives) {
            if (bindings.controller[alternative.function] == alternative.pad_button
                && !bound_anywhere(bindings.controller, alternative.stick_input)
                && pad_bit(pad, alternative.stick_input))
                mask = static_cast<uint16_t>(mask | (1u << alternative.function));
        }
    }
    return mask;
}

uint32_t port_controller_word(const ControllerReading& reading, uint32_t previous)
{
    uint32_t word = 0;
    for (int button = 0; button < kPadButtonCount; ++button)
        if (button != kPadGuide && reading.buttons[button] != 0)
            word |= 1u << button;
    // Sticks: left x, left y, right x, right y, each with its negative and positive bit.
    for (int axis = 0; axis < 4; ++axis) {
        int32_t negative_bit = kPadLeftStickLeft + 2 * axis;
        word |= axis_bits(reading.axes[axis], previous, negative_bit, negative_bit + 1);
    }
    // Triggers pull one way only.
    word |= axis_bits(reading.axes[4], previous, -1, 29);
    word |= axis_bits(reading.axes[5], previous, -1, 30);
    return word;
}

uint32_t port_controller_report(ControllerGate* gate, const ControllerReading& reading)
{
    uint32_t word = port_controller_word(reading, gate->last);
    gate->last = word;
    if (gate->ready == 0) {
        if (word != 0)
            return 0;
        gate->ready = 1;
    }
    return word;
}
