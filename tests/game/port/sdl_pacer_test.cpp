#include "game/port/sdl_pacer.h"
#include "sdl_test_support.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>
#include <string>

namespace sdl_pacer_test {
namespace {

// A simulated performance counter: sleeping advances it, nothing really waits.
uint64_t fake_now = 0;
uint64_t fake_frequency = 0;
uint64_t fake_slept_ms = 0;

uint64_t fake_counter()
{
    return fake_now;
}

uint64_t fake_ticks_per_second()
{
    return fake_frequency;
}

void fake_delay(uint32_t ms)
{
    fake_slept_ms += ms;
    fake_now += static_cast<uint64_t>(ms) * fake_frequency / 1000;
}

constexpr PacerClock kFakeClock = { fake_counter, fake_ticks_per_second, fake_delay };

void start_clock(uint64_t frequency, uint64_t start)
{
    fake_frequency = frequency;
    fake_now = start;
    fake_slept_ms = 0;
}

// Ticks of a duration in milliseconds.
uint64_t ms_ticks(uint64_t ms)
{
    return ms * fake_frequency / 1000;
}

// Counter frequencies seen on real systems, and one far away from them.
struct FrequencyCase {
    const char* name;
    uint64_t frequency;
};

const FrequencyCase kFrequencies[] = {
    { "Nanoseconds", 1'000'000'000 },
    { "Microseconds", 1'000'000 },
    { "Windows10MHz", 10'000'000 },
    { "AcpiTimer", 3'579'545 },
    { "Odd", 1'000'003 },
};

class PacerFrequency : public kest_test::TableTest<FrequencyCase> { };

KEST_TABLE_TEST(PacerFrequency, SixHundredFramesLastExactlyTenSeconds)
{
    start_clock(table_row().frequency, 5'000);
    FramePacer pacer {};
    port_pacer_start(&pacer, kFakeClock);
    EXPECT_EQ(pacer.frequency, table_row().frequency);
    EXPECT_EQ(pacer.deadline, 5'000u);
    for (int frame = 0; frame < 600; ++frame) {
        fake_now += ms_ticks(3); // the frame's own work
        port_pacer_frame(&pacer, kFakeClock);
        ASSERT_LT(pacer.remainder, 60u);
    }
    // The deadline carries the 1/60 s remainder: no drift, exactly ten seconds of ticks.
    EXPECT_EQ(pacer.deadline, 5'000 + 10 * table_row().frequency);
    EXPECT_EQ(pacer.remainder, 0u);
    // Sleeping stops short of each deadline by less than a millisecond, never beyond it.
    EXPECT_LE(fake_now, pacer.deadline);
    EXPECT_GT(fake_now + ms_ticks(2), pacer.deadline);
    // Each frame slept about 13 of its 16.7 ms.
    EXPECT_GE(fake_slept_ms, 600u * 12);
    EXPECT_LE(fake_slept_ms, 600u * 14);
}

KEST_TABLE(Pacer, PacerFrequency, kest_test::table_rows(kFrequencies), sdltest::CaseName<FrequencyCase>);

class PacerStall : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_clock(1'000'000, 0);
        port_pacer_start(&pacer_, kFakeClock);
        for (int frame = 0; frame < 10; ++frame) {
            fake_now += ms_ticks(2);
            port_pacer_frame(&pacer_, kFakeClock);
        }
    }
    // Runs one frame with `work_ms` of work and answers the milliseconds the pacer slept.
    uint32_t frame(uint64_t work_ms)
    {
        fake_now += ms_ticks(work_ms);
        return port_pacer_frame(&pacer_, kFakeClock);
    }
    FramePacer pacer_ {};
};

TEST_F(PacerStall, HundredMillisecondStallIsCaughtUpWithoutWaits)
{
    uint64_t deadline_before = pacer_.deadline;
    uint64_t remainder_before = pacer_.remainder;
    EXPECT_EQ(frame(100), 0u);
    // The next frames run without waiting until the deadline is reached again: 100 ms is six frames.
    int unpaced = 0;
    while (frame(2) == 0)
        ++unpaced;
    EXPECT_GE(unpaced, 4);
    EXPECT_LE(unpaced, 6);
    // Nothing was dropped: the deadline advanced by exactly one period per frame.
    uint64_t frames = static_cast<uint64_t>(unpaced) + 2;
    EXPECT_EQ(pacer_.deadline - deadline_before, frames * 16'666 + (remainder_before + frames * 40) / 60);
    EXPECT_EQ(pacer_.remainder, (remainder_before + frames * 40) % 60);
    EXPECT_LE(fake_now, pacer_.deadline);
}

TEST_F(PacerStall, StallOverAQuarterSecondIsDropped)
{
    EXPECT_EQ(frame(300), 0u);
    // The lost time is gone: pacing starts again from the moment of the stall.
    EXPECT_EQ(pacer_.deadline, fake_now);
    EXPECT_EQ(pacer_.remainder, 0u);
    uint64_t stall_end = fake_now;
    EXPECT_EQ(frame(0), 16u);
    EXPECT_EQ(pacer_.deadline, stall_end + 16'666);
}

// Lateness right at the quarter-second limit: only more than a quarter second is dropped.
struct LagCase {
    const char* name;
    uint64_t late_ticks;
    bool dropped;
};

const LagCase kLags[] = {
    { "ExactlyAQuarter", 250'000, false },
    { "OneTickOver", 250'001, true },
    { "Small", 20'000, false },
};

class PacerLag : public kest_test::TableTest<LagCase> { };

KEST_TABLE_TEST(PacerLag, DropsOnlyMoreThanAQuarterSecond)
{
    start_clock(1'000'000, 0);
    FramePacer pacer {};
    port_pacer_start(&pacer, kFakeClock);
    // The first frame's deadline is 16,666 ticks; arrive late_ticks after it.
    fake_now = 16'666 + table_row().late_ticks;
    EXPECT_EQ(port_pacer_frame(&pacer, kFakeClock), 0u);
    if (table_row().dropped)
        EXPECT_EQ(pacer.deadline, fake_now);
    else
        EXPECT_EQ(pacer.deadline, 16'666u);
}

KEST_TABLE(Pacer, PacerLag, kest_test::table_rows(kLags), sdltest::CaseName<LagCase>);

TEST(PacerEdges, WaitUnderOneMillisecondIsNotSlept)
{
    start_clock(1'000'000, 0);
    FramePacer pacer {};
    port_pacer_start(&pacer, kFakeClock);
    fake_now = 16'666 - 999;
    EXPECT_EQ(port_pacer_frame(&pacer, kFakeClock), 0u);
    EXPECT_EQ(fake_slept_ms, 0u);
    EXPECT_EQ(fake_now, 16'666u - 999);
}

TEST(PacerEdges, ZeroFrequencyNeitherWaitsNorDivides)
{
    start_clock(0, 100);
    FramePacer pacer {};
    port_pacer_start(&pacer, kFakeClock);
    EXPECT_EQ(port_pacer_frame(&pacer, kFakeClock), 0u);
    EXPECT_EQ(fake_slept_ms, 0u);
}

TEST(PacerEdges, CounterGoingBackwardsDoesNotStall)
{
    start_clock(1'000'000, 50'000'000);
    FramePacer pacer {};
    port_pacer_start(&pacer, kFakeClock);
    fake_now = 1'000; // far before the deadline
    EXPECT_EQ(port_pacer_frame(&pacer, kFakeClock), 0u);
    EXPECT_EQ(fake_slept_ms, 0u);
    EXPECT_EQ(pacer.deadline, 1'000u);
    fake_now += 2'000;
    EXPECT_EQ(port_pacer_frame(&pacer, kFakeClock), 14u); // normal pacing again
}

// Intro steps: calls at counter values after a synchronised start.
struct IntroCase {
    const char* name;
    uint64_t frequency;
    uint64_t after; // ticks after the start of the clock
    uint32_t want; // steps answered
    uint64_t want_issued; // steps issued afterwards
};

const IntroCase kIntro[] = {
    { "TwoSecondsLater", 1'000'000, 2'000'000, 8, 9 },
    { "OneFrameLater", 1'000'000, 16'667, 1, 2 },
    { "JustBeforeOneFrame", 1'000'000, 16'666, 0, 1 },
    { "ThreeFramesLater", 60, 3, 3, 4 },
    { "SameMoment", 1'000'000'000, 0, 0, 1 },
    { "HugeFrequency", UINT64_MAX / 2, UINT64_MAX / 2, 8, 9 },
};

class IntroSteps : public kest_test::TableTest<IntroCase> { };

KEST_TABLE_TEST(IntroSteps, CountsStepsDueSinceTheStart)
{
    const IntroCase& c = table_row();
    IntroClock clock {};
    EXPECT_EQ(port_intro_clock_steps(&clock, 1, 1'000, c.frequency), 1u);
    EXPECT_EQ(clock.running, 1);
    EXPECT_EQ(clock.issued, 1u);
    EXPECT_EQ(port_intro_clock_steps(&clock, 1, 1'000 + c.after, c.frequency), c.want);
    EXPECT_EQ(clock.issued, c.want_issued);
}

KEST_TABLE(Intro, IntroSteps, kest_test::table_rows(kIntro), sdltest::CaseName<IntroCase>);

TEST(IntroClockState, UnsynchronisedOrZeroFrequencyStopsTheClock)
{
    IntroClock clock {};
    EXPECT_EQ(port_intro_clock_steps(&clock, 1, 500, 1'000'000), 1u);
    EXPECT_EQ(port_intro_clock_steps(&clock, 0, 900'000, 1'000'000), 1u);
    EXPECT_EQ(clock.running, 0);
    EXPECT_EQ(clock.issued, 0u);
    // A new synchronised call starts over.
    EXPECT_EQ(port_intro_clock_steps(&clock, 1, 2'000'000, 1'000'000), 1u);
    EXPECT_EQ(clock.start, 2'000'000u);
    EXPECT_EQ(port_intro_clock_steps(&clock, 1, 2'000'000, 0), 1u);
    EXPECT_EQ(clock.running, 0);
}

TEST(IntroClockState, CounterBeforeTheStartAnswersOnlyAFirstStep)
{
    IntroClock clock {};
    port_intro_clock_steps(&clock, 1, 10'000, 1'000'000);
    EXPECT_EQ(port_intro_clock_steps(&clock, 1, 5'000, 1'000'000), 0u);
    clock.issued = 0;
    EXPECT_EQ(port_intro_clock_steps(&clock, 1, 5'000, 1'000'000), 1u);
    EXPECT_EQ(clock.issued, 1u);
}

TEST(IntroClockState, LongCatchUpIsSpreadOverCalls)
{
    IntroClock clock {};
    port_intro_clock_steps(&clock, 1, 0, 1'000'000);
    // One second later 61 steps are due: 1 issued, then 8 per call until the 61st.
    uint32_t total = 0;
    int calls = 0;
    for (uint32_t steps = 1; steps != 0; ++calls) {
        steps = port_intro_clock_steps(&clock, 1, 1'000'000, 1'000'000);
        EXPECT_LE(steps, 8u);
        total += steps;
    }
    EXPECT_EQ(total, 60u);
    EXPECT_EQ(calls, 9); // 7 calls of 8, one of 4, then 0
    EXPECT_EQ(clock.issued, 61u);
}

} // namespace
} // namespace sdl_pacer_test
