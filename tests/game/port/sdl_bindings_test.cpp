/*
 * Checks the input path from settings text and raw device state to handheld keys. A
 * comma-separated text becomes an InputBindings, a controller reading becomes a word with one bit
 * per input, and the key mask folds that word and the keyboard state through the bindings. Most
 * cases are table rows fed to functions that take all their state as arguments. The rejection
 * cases also go through the KEST_INPUT_BINDINGS environment variable and the layer's own bindings,
 * so there the order of setting the variable and applying the settings matters.
 */
#include "game/port/sdl_input.h"
#include "game/port/sdl_window.h"
#include "game/shell/base/input_bindings.h"
#include "sdl_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/input_texts.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace sdl_bindings_test {
namespace {

using kit::BindingsText;
using kit::Bound;

// Position i means the same function in both arrays: index 0 is A, on scancode 29 and controller
// input 0. The loop indexes both arrays up to kBindingCount, so a new function needs an entry in
// each.
void expect_defaults(const InputBindings& bindings)
{
    const int32_t keys[] = { 29, 27, 19, 40, 79, 80, 82, 81, 8, 20, 6, 28, 43 };
    const int32_t pads[] = { 0, 1, 4, 6, 14, 13, 11, 12, 10, 9, 2, 3, 8 };
    for (int i = 0; i < kBindingCount; ++i) {
        EXPECT_EQ(bindings.keyboard[i], keys[i]) << "function " << i;
        EXPECT_EQ(bindings.controller[i], pads[i]) << "function " << i;
    }
    EXPECT_EQ(bindings.controller_enabled, 1);
}

// The default text with its first number written with leading zeros so that the whole text is `length` long.
std::string padded_default(size_t length)
{
    // `length` must be at least the default text's own length, since the unsigned subtraction
    // below would wrap otherwise.
    std::string text = BindingsText().text();
    return std::string(length - text.size(), '0') + text;
}

TEST(BindingsText, DefaultsMatchTheDocumentedTable)
{
    expect_defaults(port_bindings_defaults());
    // Starts zeroed, so the defaults found afterwards can only have come from the parser.
    InputBindings parsed {};
    ASSERT_EQ(port_bindings_parse(BindingsText().text().c_str(), &parsed), 1);
    expect_defaults(parsed);
}

TEST(BindingsText, EveryBindingAndTheFlagAreTakenTogether)
{
    // 511 and 30 are the highest scancode and controller input accepted; the rejection table holds
    // 512 and 31. B is left alone to show that an unchanged function keeps its 27.
    std::string text = BindingsText()
                           .controller(0)
                           .key(Bound::A, kScancodeSpace)
                           .key(Bound::Swap, 511)
                           .pad(Bound::Swap, 30)
                           .pad(Bound::Right, kPadLeftStickRight)
                           .text();
    InputBindings parsed = port_bindings_defaults();
    ASSERT_EQ(port_bindings_parse(text.c_str(), &parsed), 1);
    EXPECT_EQ(parsed.controller_enabled, 0);
    EXPECT_EQ(parsed.keyboard[kBindA], kScancodeSpace);
    EXPECT_EQ(parsed.keyboard[kBindSwap], 511);
    EXPECT_EQ(parsed.controller[kBindSwap], 30);
    EXPECT_EQ(parsed.controller[kBindRight], kPadLeftStickRight);
    EXPECT_EQ(parsed.keyboard[kBindB], 27);
}

TEST(BindingsText, LengthLimitIs255Characters)
{
    // Leading zeros leave every number's value as it was, so the one extra zero in the second text
    // makes length the only reason for its rejection.
    InputBindings parsed {};
    EXPECT_EQ(port_bindings_parse(padded_default(255).c_str(), &parsed), 1);
    EXPECT_EQ(port_bindings_parse(padded_default(256).c_str(), &parsed), 0);
}

struct RejectedCase {
    const char* name;
    std::string text;
};

std::string without_last_number()
{
    std::string text = BindingsText().text();
    // Cuts at the last comma, which takes the comma along with the number: 28 numbers (version,
    // controller flag, 13 keys, 13 controller inputs) become 27 with no trailing comma.
    return text.substr(0, text.rfind(','));
}

// Apart from the empty text, the rows damage the valid default text. Duplicates collide with a
// default: B is given 29, which A already has, and Swap is given controller input 0, also A's.
// DoubleComma replaces the leading "1,1" (version and flag) to leave an empty field.
const RejectedCase kRejected[] = {
    { "Empty", "" },
    { "Version2", BindingsText().version(2).text() },
    { "Version0", BindingsText().version(0).text() },
    { "ControllerFlag2", BindingsText().controller(2).text() },
    { "TwentySevenNumbers", without_last_number() },
    { "TwentyNineNumbers", BindingsText().text() + ",7" },
    { "TrailingComma", BindingsText().text() + "," },
    { "DoubleComma", "1,,1" + BindingsText().text().substr(3) },
    { "LeadingPlus", "+" + BindingsText().text() },
    { "LeadingBlank", " " + BindingsText().text() },
    { "TrailingBlank", BindingsText().text() + " " },
    { "NumberAbove511", BindingsText().key(Bound::Swap, 512).text() },
    { "ScancodeBelow4", BindingsText().key(Bound::Select, 3).text() },
    { "ScancodeEscape", BindingsText().key(Bound::Start, kScancodeEscape).text() },
    { "ScancodeM", BindingsText().key(Bound::L, kScancodeM).text() },
    { "ControllerInputAbove30", BindingsText().pad(Bound::Y, 31).text() },
    { "ControllerGuide", BindingsText().pad(Bound::A, kPadGuide).text() },
    { "SameScancodeTwice", BindingsText().key(Bound::B, 29).text() },
    { "SameControllerInputTwice", BindingsText().pad(Bound::Swap, 0).text() },
};

using BindingsRejected = sdltest::LayerCaseTest<RejectedCase>;

KEST_TABLE_TEST(BindingsRejected, IsIgnoredWholeAndTheDefaultsApply)
{
    const RejectedCase& c = table_row();
    // Parsing into bindings that are already filled shows that a failed parse leaves its target
    // alone, even when the fault comes late in the text.
    InputBindings parsed = port_bindings_defaults();
    parsed.keyboard[kBindA] = 99; // a marker that must stay
    EXPECT_EQ(port_bindings_parse(c.text.c_str(), &parsed), 0) << c.text;
    EXPECT_EQ(parsed.keyboard[kBindA], 99);

    // Read at opening: a valid text taken before does not survive a rejected one.
    {
        // The flag 0 differs from the default 1, so the final check would notice bindings left
        // over from this text.
        std::string valid = BindingsText().controller(0).text();
        kit::ScopedEnv env("KEST_INPUT_BINDINGS", valid.c_str());
        port_sdl_apply_settings();
        ASSERT_EQ(port_sdl_bindings().controller_enabled, 0);
    }
    kit::ScopedEnv env("KEST_INPUT_BINDINGS", c.text.c_str());
    port_sdl_apply_settings();
    expect_defaults(port_sdl_bindings());
}

KEST_TABLE(Bindings, BindingsRejected, kest_test::table_rows(kRejected), sdltest::CaseName<RejectedCase>);

TEST(BindingsText, NullTextOrTargetIsRejected)
{
    InputBindings parsed {};
    EXPECT_EQ(port_bindings_parse(nullptr, &parsed), 0);
    EXPECT_EQ(port_bindings_parse(BindingsText().text().c_str(), nullptr), 0);
}

// The key mask of one poll.
struct MaskCase {
    const char* name;
    std::string bindings_text; // empty: the defaults
    std::vector<int32_t> keys_held; // scancodes
    // Can be smaller than the 512-byte array the test passes. With 79, held scancode 79 is outside
    // the range and is ignored, while 29 still counts.
    int32_t keyboard_size; // entries of the keyboard state
    uint32_t pad; // controller input word
    uint16_t want;
};

uint32_t pad_bits(std::initializer_list<int32_t> inputs)
{
    // Input n is bit n, so { 0, 1, 6, 9 } gives 0x243. Inputs must stay below 32 for the shift to
    // be defined.
    uint32_t word = 0;
    for (int32_t input : inputs)
        word |= 1u << input;
    return word;
}

// The fixed extras yield to the player's choices. Space also means A only while A keeps its
// default key and Space is unbound; Page Up means Y until it is bound elsewhere. The left stick
// (inputs 21 to 24) doubles the directional pad in the same way: once Up moves to input 20,
// stick-up input 23 gives nothing.
const MaskCase kMasks[] = {
    { "NothingHeld", "", {}, 512, 0, 0 },
    { "DefaultKeys", "", { 29, 27, 19, 40, 79, 80, 82, 81, 8, 20, 6, 28 }, 512, 0, 0x0FFF },
    { "LeftAndRightBothReported", "", { 79, 80 }, 512, 0, kKeyRight | kKeyLeft },
    { "SwapKeyIsNoHandheldKey", "", { 43 }, 512, 0, 0 },
    { "SpaceConfirmsWithDefaultA", "", { kScancodeSpace }, 512, 0, kKeyA },
    { "SpaceEndsWhenARebound", BindingsText().key(Bound::A, 4).text(), { kScancodeSpace }, 512, 0, 0 },
    { "SpaceEndsWhenSpaceBound", BindingsText().key(Bound::Select, kScancodeSpace).text(), { kScancodeSpace }, 512, 0,
        kKeySelect },
    { "PageDownIsX", "", { kScancodePageDown }, 512, 0, kKeyX },
    { "PageUpIsY", "", { kScancodePageUp }, 512, 0, kKeyY },
    { "PageUpEndsWhenBound", BindingsText().key(Bound::R, kScancodePageUp).text(), { kScancodePageUp }, 512, 0, kKeyR },
    { "ShortKeyboardStateIsNotRead", "", { 79, 29 }, 79, 0, kKeyA },
    { "SpaceNeedsTheStateToReachIt", "", { kScancodeSpace }, 44, 0, 0 },
    { "ControllerButtons", "", {}, 512, pad_bits({ 0, 1, 6, 9 }), kKeyA | kKeyB | kKeyStart | kKeyL },
    { "ControllerDisabled", BindingsText().controller(0).text(), {}, 512, pad_bits({ 0, 22 }), 0 },
    { "ControllerSwapIsNoHandheldKey", "", {}, 512, pad_bits({ 8 }), 0 },
    { "LeftStickMovesDefaultPad", "", {}, 512, pad_bits({ 21, 22, 23, 24 }), kKeyLeft | kKeyRight | kKeyUp | kKeyDown },
    { "LeftStickEndsWhenBound", BindingsText().pad(Bound::R, kPadLeftStickRight).text(), {}, 512, pad_bits({ 22 }),
        kKeyR },
    { "LeftStickEndsWhenPadRebound", BindingsText().pad(Bound::Up, 20).text(), {}, 512, pad_bits({ 23 }), 0 },
    { "RightStickDoesNothingUnbound", "", {}, 512, pad_bits({ 25, 26, 27, 28, 29, 30 }), 0 },
};

class KeyMask : public kest_test::TableTest<MaskCase> { };

KEST_TABLE_TEST(KeyMask, FoldsKeyboardAndController)
{
    const MaskCase& c = table_row();
    InputBindings bindings = port_bindings_defaults();
    // An empty text would be rejected by the parser, so it stands for the defaults set above.
    if (!c.bindings_text.empty()) {
        ASSERT_EQ(port_bindings_parse(c.bindings_text.c_str(), &bindings), 1) << c.bindings_text;
    }
    std::vector<uint8_t> keyboard(512, 0);
    for (int32_t scancode : c.keys_held)
        keyboard[static_cast<size_t>(scancode)] = 1;
    EXPECT_EQ(port_input_key_mask(bindings, keyboard.data(), c.keyboard_size, c.pad), c.want);
}

KEST_TABLE(Bindings, KeyMask, kest_test::table_rows(kMasks), sdltest::CaseName<MaskCase>);

TEST(KeyMaskState, UnreadableKeyboardHoldsNothing)
{
    EXPECT_EQ(port_input_key_mask(port_bindings_defaults(), nullptr, 512, 0), 0);
    // A missing keyboard does not block the controller: input 0 still gives A.
    EXPECT_EQ(port_input_key_mask(port_bindings_defaults(), nullptr, 0, pad_bits({ 0 })), kKeyA);
}

// One controller reading and the word it gives.
struct WordCase {
    const char* name;
    int button; // -1: none
    int axis; // -1: none
    int16_t value;
    // The word of the poll before, which decides whether a half-tilted axis counts as still held.
    uint32_t previous;
    uint32_t want;
};

// An axis input starts at 0x4000 and, once its own bit is in the previous word, holds down to
// 0x3000; 0x2FFF lets go. Each direction has its own bit, so -0x3000 with only the right bit 22
// set before gives 0. For stick axis n, negative is bit 21 + 2n and positive the next one; the
// triggers on axes 4 and 5 use bits 29 and 30.
const WordCase kWords[] = {
    { "ButtonA", 0, -1, 0, 0, 1u << 0 },
    { "LastButton", 20, -1, 0, 0, 1u << 20 },
    { "GuideNeverSet", kPadGuide, -1, 0, 0, 0 },
    { "LeftStickRightStarts", -1, 0, 0x4000, 0, 1u << 22 },
    { "LeftStickRightTooLittle", -1, 0, 0x3FFF, 0, 0 },
    { "LeftStickRightHolds", -1, 0, 0x3000, 1u << 22, 1u << 22 },
    { "LeftStickRightLetGo", -1, 0, 0x2FFF, 1u << 22, 0 },
    { "LeftStickLeftStarts", -1, 0, -0x4000, 0, 1u << 21 },
    { "LeftStickLeftTooLittle", -1, 0, -0x3FFF, 0, 0 },
    { "LeftStickLeftHolds", -1, 0, -0x3000, 1u << 21, 1u << 21 },
    { "LeftStickLeftFullyOver", -1, 0, -32768, 0, 1u << 21 },
    { "HoldOfOtherSideDoesNotCount", -1, 0, -0x3000, 1u << 22, 0 },
    { "LeftStickUp", -1, 1, -0x4000, 0, 1u << 23 },
    { "LeftStickDown", -1, 1, 0x7FFF, 0, 1u << 24 },
    { "RightStickLeft", -1, 2, -0x4000, 0, 1u << 25 },
    { "RightStickRight", -1, 2, 0x4000, 0, 1u << 26 },
    { "RightStickUp", -1, 3, -0x4000, 0, 1u << 27 },
    { "RightStickDown", -1, 3, 0x4000, 0, 1u << 28 },
    { "LeftTrigger", -1, 4, 0x4000, 0, 1u << 29 },
    { "RightTriggerHolds", -1, 5, 0x3000, 1u << 30, 1u << 30 },
    { "TriggerNeverNegative", -1, 5, -0x7FFF, 0, 0 },
};

class ControllerWord : public kest_test::TableTest<WordCase> { };

KEST_TABLE_TEST(ControllerWord, BuildsTheInputWord)
{
    const WordCase& c = table_row();
    // Zeroed, so the one button or axis set below is the only input that can show up in the word.
    ControllerReading reading {};
    if (c.button >= 0)
        reading.buttons[c.button] = 1;
    if (c.axis >= 0)
        reading.axes[c.axis] = c.value;
    EXPECT_EQ(port_controller_word(reading, c.previous), c.want);
}

KEST_TABLE(Controller, ControllerWord, kest_test::table_rows(kWords), sdltest::CaseName<WordCase>);

TEST(ControllerGateTest, ReportsNothingUntilEveryInputWasReleasedOnce)
{
    ControllerGate gate {};
    ControllerReading held {};
    held.buttons[0] = 1;
    held.axes[0] = 0x3800; // under the start threshold
    // Button 0 is down from the start, so the gate stays shut and reports nothing.
    EXPECT_EQ(port_controller_report(&gate, held), 0u);
    EXPECT_EQ(gate.ready, 0);
    ControllerReading stick {};
    stick.axes[0] = 0x3800;
    EXPECT_EQ(port_controller_report(&gate, stick), 0u); // nothing held: ready now
    EXPECT_EQ(gate.ready, 1);
    // The stick is still at 0x3800, which cannot start it, so only the button is reported.
    EXPECT_EQ(port_controller_report(&gate, held), 1u << 0);
    // The stick starts only at 0x4000 and then holds down to 0x3000.
    held.axes[0] = 0x4000;
    EXPECT_EQ(port_controller_report(&gate, held), (1u << 0) | (1u << 22));
    // The same 0x3800 that gave no stick bit earlier now keeps bit 22. Only the gate is carried
    // from call to call, so it has to remember the last word.
    held.axes[0] = 0x3800;
    EXPECT_EQ(port_controller_report(&gate, held), (1u << 0) | (1u << 22));
}

} // namespace
} // namespace sdl_bindings_test
