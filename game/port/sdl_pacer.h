// Frame pacing at exactly 60 frames per second and the wall-clock step counter of the intro, both on a
// performance counter that can be replaced (tests and benchmarks use their own clock and never sleep).
#pragma once

#include <cstdint>

// The clock the pacer reads and sleeps on.
struct PacerClock {
    uint64_t (*counter)(); // the performance counter
    uint64_t (*frequency)(); // counter ticks per second
    void (*delay)(uint32_t ms); // sleeps about that many milliseconds
};

// The deadline of the next frame in counter ticks, and the 1/60 s remainder carried between frames.
struct FramePacer {
    uint64_t deadline;
    uint64_t remainder; // 0..59
    uint64_t frequency;
};

// Starts pacing now: frequency from the clock, deadline = now, remainder 0.
void port_pacer_start(FramePacer* pacer, const PacerClock& clock);
// Ends one frame: advances the deadline by exactly 1/60 s (60 frames last one second of ticks), sleeps until it
// when there is a whole millisecond to wait, and drops lost time when the frame is more than a quarter second
// late. Answers the milliseconds slept.
uint32_t port_pacer_frame(FramePacer* pacer, const PacerClock& clock);

// The intro's step clock: when it started and how many 60 Hz steps it has issued.
struct IntroClock {
    uint64_t start;
    uint64_t issued;
    int32_t running;
};

// The number of 60 Hz intro steps due at counter value `now` (at most 8). Not synchronised, or a frequency of
// 0, stops the clock and answers 1; the first synchronised call starts it and answers 1.
uint32_t port_intro_clock_steps(IntroClock* clock, int synchronised, uint64_t now, uint64_t frequency);
