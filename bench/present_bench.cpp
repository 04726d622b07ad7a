// Cost of presenting one frame: both 256 x 192 screens staged, uploaded to the streaming texture, copied to their
// rectangles and shown, under SDL's dummy (offscreen) video driver. The pacer runs on a simulated clock, so the
// figure is the presentation alone, without the wait for the next 1/60 s.
#include "game/port/sdl_window.h"
#include "tools/fixture_kit/temp_dir.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace {

// A counter that stands still; the pacer's waits cost nothing.
uint64_t still_counter()
{
    return 0;
}

uint64_t ticks_per_second()
{
    return 1'000'000;
}

void no_delay(uint32_t) { }

constexpr PacerClock kStillClock = { still_counter, ticks_per_second, no_delay };

std::vector<uint32_t> screen(uint32_t salt)
{
    std::vector<uint32_t> pixels(256 * 192);
    for (uint32_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | (i * 2654435761u ^ salt) >> 8;
    return pixels;
}

void present(benchmark::State& state, int dual)
{
    kit::ScopedEnv video("SDL_VIDEODRIVER", "dummy");
    kit::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    kit::ScopedEnv layout("KEST_SCREEN_LAYOUT", nullptr);
    port_sdl_set_clock(&kStillClock);
    port_sdl_display_mode(dual);
    if (port_sdl_open("Korvath bench") != 0) {
        state.SkipWithError(port_sdl_error());
        port_sdl_set_clock(nullptr);
        return;
    }
    std::vector<uint32_t> upper = screen(0x1234);
    std::vector<uint32_t> lower = screen(0x5678);
    for (auto _ : state) {
        port_sdl_upper(upper.data());
        if (port_sdl_present(lower.data()) != 0) {
            state.SkipWithError("presentation failed");
            break;
        }
    }
    port_sdl_close();
    port_sdl_set_clock(nullptr);
    port_sdl_display_mode(1);
}

void BM_PresentTwoScreens(benchmark::State& state)
{
    present(state, 1);
}
BENCHMARK(BM_PresentTwoScreens)->Unit(benchmark::kMicrosecond);

void BM_PresentOneScreen(benchmark::State& state)
{
    present(state, 0);
}
BENCHMARK(BM_PresentOneScreen)->Unit(benchmark::kMicrosecond);

} // namespace
