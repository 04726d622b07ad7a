/*
 * Turns key and controller bindings, and the placement of the two screens, into short number texts
 * and back. Parsing is all or nothing: the numbers are read first, then checked against the same
 * validity functions that other code can call for a single key, input or rectangle, and the
 * caller's struct is written only after every check has passed. The formatters write fields in the
 * order the parsers read them but check nothing, so a struct holding invalid values yields a text
 * that parsing refuses.
 */
#include "game/shell/base/input_texts.h"

#include "game/shell/base/shared_ids.h"

#include <cstdio>
#include <cstring>

namespace {

// Numbers in a bindings text: version, controller flag, then a scancode and a controller input per function.
constexpr int kInputTextNumbers = 2 + 2 * kBindingCount;
constexpr int32_t kInputTextVersion = 1;

// Compares every pair, so a key or input given to two functions makes the whole text fail.
bool input_text_all_different(const int32_t* values)
{
    for (int i = 0; i < kBindingCount; ++i)
        for (int j = i + 1; j < kBindingCount; ++j)
            if (values[i] == values[j])
                return false;
    return true;
}

} // namespace

InputBindings port_bindings_defaults()
{
    // Position is the function number in both lists: entry 4, Right, is scancode 79 and pad button
    // 14. port_input_key_mask grants its extra keys and the left stick only while these A, X, Y
    // and direction defaults stand, so a change here must be matched in its tables.
    return {
        { 29, 27, 19, 40, 79, 80, 82, 81, 8, 20, 6, 28, 43 },
        { 0, 1, 4, 6, 14, 13, 11, 12, 10, 9, 2, 3, 8 },
        1,
    };
}

int port_binding_key_valid(int32_t scancode)
{
    if (scancode < kMinBindScancode || scancode > kMaxBindScancode)
        return 0;
    return scancode != kScancodeM && scancode != kScancodeEscape ? 1 : 0;
}

int port_binding_input_valid(int32_t input)
{
    // Guide is refused because port_controller_word never sets its bit, so a function bound to it
    // could not be triggered.
    return input >= 0 && input < kPadInputCount && input != kPadGuide ? 1 : 0;
}

int port_bindings_parse(const char* text, InputBindings* out)
{
    if (text == nullptr || out == nullptr)
        return 0;
    if (std::strlen(text) > kMaxBindingsText)
        return 0;
    int32_t numbers[kInputTextNumbers] = {};
    const char* cursor = text;
    for (int index = 0; index < kInputTextNumbers; ++index) {
        if (index > 0) {
            if (*cursor != ',')
                return 0;
            ++cursor;
        }
        // Requires a digit straight after each comma, which refuses signs, blanks and empty
        // fields.
        if (*cursor < '0' || *cursor > '9')
            return 0;
        int32_t value = 0;
        while (*cursor >= '0' && *cursor <= '9') {
            value = value * 10 + (*cursor - '0');
            // Checked after each digit, so a long run of digits is refused before the value can
            // overflow.
            if (value > kMaxBindScancode)
                return 0;
            ++cursor;
        }
        numbers[index] = value;
    }
    if (*cursor != '\0')
        return 0;
    if (numbers[0] != kInputTextVersion || (numbers[1] != 0 && numbers[1] != 1))
        return 0;
    InputBindings bindings {};
    bindings.controller_enabled = numbers[1];
    for (int function = 0; function < kBindingCount; ++function) {
        // Pairs start at index 2, after version and controller flag: function 4 reads numbers 10
        // and 11.
        int32_t scancode = numbers[2 + 2 * function];
        int32_t input = numbers[3 + 2 * function];
        if (port_binding_key_valid(scancode) == 0 || port_binding_input_valid(input) == 0)
            return 0;
        bindings.keyboard[function] = scancode;
        bindings.controller[function] = input;
    }
    if (!input_text_all_different(bindings.keyboard) || !input_text_all_different(bindings.controller))
        return 0;
    *out = bindings;
    return 1;
}

std::string port_bindings_format(const InputBindings& bindings)
{
    // The leading 1 must stay equal to kInputTextVersion, or parsing refuses the result.
    std::string text = "1," + std::to_string(bindings.controller_enabled);
    for (int function = 0; function < kBindingCount; ++function) {
        text += ',' + std::to_string(bindings.keyboard[function]);
        text += ',' + std::to_string(bindings.controller[function]);
    }
    return text;
}

ScreenLayout port_layout_defaults()
{
    return { { 256, 80, kScreenWidth, kScreenHeight }, { 256, 272, kScreenWidth, kScreenHeight } };
}

int port_layout_rect_valid(const ScreenRect& rect)
{
    if (rect.x < 0 || rect.y < 0)
        return 0;
    if (rect.w < kMinLayoutScreenWidth || rect.w > kLayoutSpaceWidth || rect.w % 4 != 0)
        return 0;
    // The width is already a multiple of 4, so the division is exact: width 256 needs height 192.
    if (rect.h != rect.w / 4 * 3)
        return 0;
    // Subtracting the size from the space, instead of adding it to x or y, cannot overflow for a
    // huge coordinate.
    return rect.x <= kLayoutSpaceWidth - rect.w && rect.y <= kLayoutSpaceHeight - rect.h ? 1 : 0;
}

int port_layout_parse(const char* text, ScreenLayout* out)
{
    if (text == nullptr || out == nullptr)
        return 0;
    int values[8] = {};
    char extra = 0;
    // A field width of 4 keeps every number within -999..9999, so the conversion cannot overflow.
    int count = std::sscanf(text, "%4d %4d %4d %4d %4d %4d %4d %4d %c", &values[0], &values[1], &values[2], &values[3],
        &values[4], &values[5], &values[6], &values[7], &extra);
    // Trailing text other than white space fills extra and makes the count 9, so it is refused
    // like a missing number.
    if (count != 8)
        return 0;
    ScreenLayout layout { { values[0], values[1], values[2], values[3] },
        { values[4], values[5], values[6], values[7] } };
    if (port_layout_rect_valid(layout.upper) == 0 || port_layout_rect_valid(layout.lower) == 0)
        return 0;
    *out = layout;
    return 1;
}

std::string port_layout_refusal(const char* text)
{
    ScreenLayout layout {};
    if (port_layout_parse(text, &layout) != 0)
        return "";
    int values[8] = {};
    char extra = 0;
    const int count = text == nullptr
        ? 0
        : std::sscanf(text, "%4d %4d %4d %4d %4d %4d %4d %4d %c", &values[0], &values[1], &values[2], &values[3],
            &values[4], &values[5], &values[6], &values[7], &extra);
    if (count != 8)
        return "is not eight numbers (x, y, width and height of the upper screen, then of the lower)";
    // With eight numbers read, only a rectangle can have failed; if the upper one is valid, the
    // lower is at fault. When both are bad, the upper is named.
    const ScreenRect upper { values[0], values[1], values[2], values[3] };
    return std::string("places the ") + (port_layout_rect_valid(upper) == 0 ? "upper" : "lower")
        + " screen against the rules (x and y from 0, a width of 64 to 768 that is a multiple of 4, a height of three "
          "quarters of the width, the whole screen within 768 x 576)";
}

std::string port_layout_format(const ScreenLayout& layout)
{
    const ScreenRect* rects[2] = { &layout.upper, &layout.lower };
    std::string text;
    for (const ScreenRect* rect : rects)
        for (int32_t value : { rect->x, rect->y, rect->w, rect->h }) {
            if (!text.empty())
                text += ' ';
            text += std::to_string(value);
        }
    return text;
}
