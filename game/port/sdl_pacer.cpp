#include "game/port/sdl_pacer.h"

namespace {

constexpr uint64_t kFramesPerSecond = 60;
// Most intro steps answered by one call.
constexpr uint64_t kMaxIntroSteps = 8;

} // namespace

void port_pacer_start(FramePacer* pacer, const PacerClock& clock)
{
    pacer->frequency = clock.frequency();
    pacer->deadline = clock.counter();
    pacer->remainder = 0;
}

uint32_t port_pacer_frame(FramePacer* pacer, const PacerClock& clock)
{
    uint64_t frequency = pacer->frequency;
    // Fixed: a zero frequency would divide by zero below; without a usable counter there is no pacing.
    if (frequency == 0)
        return 0;
    uint64_t now = clock.counter();
    uint64_t period = frequency / kFramesPerSecond;
    pacer->deadline += period;
    pacer->remainder += frequency % kFramesPerSecond;
    if (pacer->remainder > kFramesPerSecond - 1) {
        pacer->deadline += 1;
        pacer->remainder -= kFramesPerSecond;
    }
    if (now < pacer->deadline) {
        uint64_t ahead = pacer->deadline - now;
        // Fixed: a deadline more than two frames ahead means the counter went backwards; waiting for it would
        // stall the game (and overflow the millisecond product), so pacing starts again from now.
        if (ahead > 2 * (period + 1)) {
            pacer->deadline = now;
            pacer->remainder = 0;
            return 0;
        }
        uint64_t wait = ahead * 1000 / frequency;
        if (wait != 0)
            clock.delay(static_cast<uint32_t>(wait));
        return static_cast<uint32_t>(wait);
    }
    if (now - pacer->deadline > frequency / 4) {
        // More than a quarter second late: the lost time is dropped instead of caught up in a burst.
        pacer->deadline = now;
        pacer->remainder = 0;
    }
    return 0;
}

uint32_t port_intro_clock_steps(IntroClock* clock, int synchronised, uint64_t now, uint64_t frequency)
{
    if (synchronised == 0 || frequency == 0) {
        clock->running = 0;
        clock->issued = 0;
        return 1;
    }
    if (clock->running == 0) {
        clock->start = now;
        clock->issued = 1;
        clock->running = 1;
        return 1;
    }
    if (now < clock->start) {
        if (clock->issued != 0)
            return 0;
        clock->issued = 1;
        return 1;
    }
    uint64_t elapsed = now - clock->start;
    // Split so that the product cannot overflow.
    uint64_t due = (elapsed / frequency) * kFramesPerSecond + (elapsed % frequency) * kFramesPerSecond / frequency + 1;
    if (due <= clock->issued)
        return 0;
    uint64_t steps = due - clock->issued;
    if (steps > kMaxIntroSteps)
        steps = kMaxIntroSteps;
    clock->issued += steps;
    return static_cast<uint32_t>(steps);
}
