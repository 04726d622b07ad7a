/*
 * Feeds key masks to Keypad_UpdateState, one call per frame, and checks what the record then says
 * is held, newly pressed and repeating. The records are globals that outlive a test, so each
 * fixture runs Keypad_Init first; that also points gKeypad at the ninth record, which most tests
 * drive. Timing is checked by counting calls, with no clock involved.
 */
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>
#include <vector>

namespace keypad_test {
namespace {

class KeypadTest : public ::testing::Test {
protected:
    void SetUp() override { Keypad_Init(); }
};

TEST_F(KeypadTest, InitResetsAllNineRecordsAndPointsAtTheNinth)
{
    // SetUp has already initialised the records, so they are dirtied and the pointer is moved;
    // otherwise the checks would pass even if this second Keypad_Init did nothing.
    for (KeypadState& state : data_0216e4e4)
        Keypad_UpdateState(&state, kKeyA);
    gKeypad = &data_0216e4e4[0];
    Keypad_Init();
    EXPECT_EQ(gKeypad, &data_0216e4e4[8]);
    for (const KeypadState& state : data_0216e4e4) {
        EXPECT_EQ(state.held, 0);
        EXPECT_EQ(state.group_held, 0);
        EXPECT_EQ(state.countdown, 0);
        // The frame numbers expected by the timing tests below follow from this delay of 12 and
        // interval of 4.
        EXPECT_EQ(state.first_delay, 12);
        EXPECT_EQ(state.interval, 4);
    }
}

// Opposite directions held together, and what the key state keeps of them.
struct CancelCase {
    const char* name;
    uint16_t mask;
    uint16_t want_held;
};

// A pair cancels only when both of its directions are down, and each axis is judged alone: Up +
// Down + Left leaves Left, while Up + Right stays whole.
const CancelCase kCancels[] = {
    { "LeftRight", kKeyLeft | kKeyRight, 0 },
    { "UpDown", kKeyUp | kKeyDown, 0 },
    { "LeftRightWithA", kKeyLeft | kKeyRight | kKeyA, kKeyA },
    { "AllFourWithB", kKeyLeft | kKeyRight | kKeyUp | kKeyDown | kKeyB, kKeyB },
    { "UpDownKeepsLeft", kKeyUp | kKeyDown | kKeyLeft, kKeyLeft },
    { "DiagonalStays", kKeyUp | kKeyRight, kKeyUp | kKeyRight },
};

class KeypadCancel : public kest_test::TableTest<CancelCase> {
protected:
    void SetUp() override { Keypad_Init(); }
};

KEST_TABLE_TEST(KeypadCancel, OppositeDirectionsCancel)
{
    const CancelCase& c = table_row();
    Keypad_UpdateState(gKeypad, c.mask);
    // This is the first update after a reset, so whatever survives the cancelling is new, and the
    // four sets must agree.
    EXPECT_EQ(gKeypad->held, c.want_held);
    EXPECT_EQ(gKeypad->pressed, c.want_held);
    EXPECT_EQ(gKeypad->repeat, c.want_held);
    EXPECT_EQ(gKeypad->group_held, c.want_held);
}

KEST_TABLE(Keypad, KeypadCancel, kest_test::table_rows(kCancels), kest_test::CaseName());

// Frames (counted from the press at frame 0) on which the pressed-or-repeated set is non-empty.
std::vector<int> repeat_frames(KeypadState* state, uint16_t mask, int frames)
{
    std::vector<int> result;
    for (int frame = 0; frame < frames; ++frame) {
        Keypad_UpdateState(state, mask);
        if (state->repeat != 0) {
            // After the press frame only whole-set repeats occur.
            if (frame > 0) {
                EXPECT_EQ(state->repeat, mask) << "frame " << frame;
            }
            result.push_back(frame);
        }
    }
    return result;
}

TEST_F(KeypadTest, SteadyHoldRepeatsAfter12FramesThenEvery4)
{
    EXPECT_EQ(repeat_frames(gKeypad, kKeyA, 30), (std::vector<int> { 0, 12, 16, 20, 24, 28 }));
    EXPECT_EQ(gKeypad->held, kKeyA);
    // The last update was frame 29, a plain hold between the repeats at 28 and 32, so nothing
    // counts as pressed.
    EXPECT_EQ(gKeypad->pressed, 0);
    EXPECT_EQ(gKeypad->previous, kKeyA);
}

TEST_F(KeypadTest, PressIsReportedOnceWithThePreviousKeys)
{
    Keypad_UpdateState(gKeypad, kKeyB);
    EXPECT_EQ(gKeypad->pressed, kKeyB);
    EXPECT_EQ(gKeypad->previous, 0);
    Keypad_UpdateState(gKeypad, kKeyB | kKeyA);
    EXPECT_EQ(gKeypad->held, kKeyB | kKeyA);
    // Only keys that were not down in the update before count as pressed: B + A less the earlier B
    // leaves A.
    EXPECT_EQ(gKeypad->pressed, kKeyA);
    EXPECT_EQ(gKeypad->repeat, kKeyA);
    EXPECT_EQ(gKeypad->previous, kKeyB);
    EXPECT_EQ(gKeypad->group_previous, kKeyB);
}

TEST_F(KeypadTest, ChangingTheHeldSetRestartsTheDelay)
{
    // Ten updates stop short of the repeat due at frame 12. If the delay were not restarted, that
    // repeat would show up at index 1 of the list below.
    for (int frame = 0; frame < 10; ++frame)
        Keypad_UpdateState(gKeypad, kKeyRight);
    // Adding a key at frame 10 restarts the delay: the new key counts as pressed and the whole set repeats 12
    // frames later.
    Keypad_UpdateState(gKeypad, kKeyRight | kKeyA);
    EXPECT_EQ(gKeypad->pressed, kKeyA);
    EXPECT_EQ(gKeypad->repeat, kKeyA);
    // The update that added A was the press frame, so index 0 here is one frame after it: 12
    // frames later is index 11, and the next repeat comes 4 later at 15.
    EXPECT_EQ(repeat_frames(gKeypad, kKeyRight | kKeyA, 16), (std::vector<int> { 11, 15 }));
}

TEST_F(KeypadTest, ReleaseAndPressAgainRestartsTheDelay)
{
    // Fourteen frames go past the first repeat at 12, so the 4-frame interval is already running;
    // the new press must wait the full 12 again.
    repeat_frames(gKeypad, kKeyDown, 14);
    Keypad_UpdateState(gKeypad, 0);
    EXPECT_EQ(gKeypad->held, 0);
    EXPECT_EQ(gKeypad->repeat, 0);
    EXPECT_EQ(repeat_frames(gKeypad, kKeyDown, 13), (std::vector<int> { 0, 12 }));
}

TEST_F(KeypadTest, RepeatFrameRewritesTheGroup)
{
    for (int frame = 0; frame < 12; ++frame)
        Keypad_UpdateState(gKeypad, kKeyX);
    Keypad_UpdateState(gKeypad, kKeyX); // frame 12: repeat
    EXPECT_EQ(gKeypad->group_repeat, kKeyX);
    EXPECT_EQ(gKeypad->group_pressed, 0);
    // The repeat reloads the countdown with the interval, and the next update takes it to 3.
    EXPECT_EQ(gKeypad->countdown, 4);
    Keypad_UpdateState(gKeypad, kKeyX);
    EXPECT_EQ(gKeypad->group_repeat, 0);
    EXPECT_EQ(gKeypad->countdown, 3);
}

TEST_F(KeypadTest, RecordsAreIndependentAndNullIsIgnored)
{
    Keypad_UpdateState(&data_0216e4e4[0], kKeyStart);
    // gKeypad points at the ninth record, so an update of the first must not show here.
    EXPECT_EQ(gKeypad->held, 0);
    Keypad_UpdateState(nullptr, kKeyStart);
    EXPECT_EQ(data_0216e4e4[0].held, kKeyStart);
}

} // namespace
} // namespace keypad_test
