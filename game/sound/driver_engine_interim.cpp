#include "game/sound/driver_engine_interim.h"

#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Cycles of one OS tick.
constexpr uint64_t kCyclesPerTick = 64;
// The sound thread's periodic alarm: first 65536 ticks after the start, then every 2728 ticks.
constexpr uint64_t kPeriodicDelay = 65536;
constexpr uint64_t kPeriodicPeriod = 2728;
// The exit status of a fatal driver error.
constexpr int kFatalStatus = 15;

// The current cycle of the modelled clock.
uint64_t snd7_now = 0;
// The host interface given at start (null before).
const SoundDriverHost* snd7_host = nullptr;
// The hardware model given at start.
SoundHwModel* snd7_channels = nullptr;
// The bound ARM7 segment, or null.
const uint8_t* snd7_segment = nullptr;
// The native address of handheld address 0, or null.
uint8_t* snd7_qv_base = nullptr;
// The handheld address of the shared work area, 0 = none.
uint32_t snd7_shared_work = 0;
// 1 while the periodic alarm is queued; its fire tick.
int periodic_armed = 0;
uint64_t periodic_tick = 0;

void host_run(uint64_t cycle)
{
    if (snd7_host != nullptr && snd7_host->run != nullptr)
        snd7_host->run(snd7_host->context, cycle);
}

int engine_start(SoundHwModel* hw, const SoundDriverHost* host, uint64_t start_cycle)
{
    if (snd7_segment == nullptr) {
        std::fprintf(stderr, "sound: the native driver has no ARM7 segment to read its tables from\n");
        return 0;
    }
    snd7_host = host;
    snd7_now = start_cycle;
    snd7_channels = hw;
    snd7_shared_work = 0;
    periodic_armed = 1;
    periodic_tick = snd7_now / kCyclesPerTick + kPeriodicDelay;
    return 1;
}

void engine_word(uint32_t value)
{
    (void)value;
}

void engine_advance(uint64_t target)
{
    while (periodic_armed != 0 && periodic_tick * kCyclesPerTick <= target) {
        if (snd7_now < periodic_tick * kCyclesPerTick)
            snd7_now = periodic_tick * kCyclesPerTick;
        host_run(snd7_now);
        uint64_t after = (periodic_tick + 1) * kCyclesPerTick;
        if (snd7_now < after)
            snd7_now = after;
        periodic_tick += kPeriodicPeriod;
    }
    if (snd7_now < target)
        snd7_now = target;
    host_run(snd7_now);
}

uint64_t engine_next_event()
{
    return periodic_armed != 0 ? periodic_tick * kCyclesPerTick : ~uint64_t { 0 };
}

void port_driver_engine_reset()
{
    snd7_now = 0;
    snd7_host = nullptr;
    snd7_channels = nullptr;
    snd7_segment = nullptr;
    snd7_qv_base = nullptr;
    snd7_shared_work = 0;
    periodic_armed = 0;
    periodic_tick = 0;
}

} // namespace
KEST_MODULE_RESET(Subsystem, port_driver_engine_reset)

const SoundDriverEngine tamsel_snd7_native = { "native", engine_start, engine_word, engine_advance, engine_next_event };

void tamsel_snd7_native_set_segment(const uint8_t* segment)
{
    snd7_segment = segment;
}

void tamsel_snd7_native_set_qv_base(uint8_t* base)
{
    snd7_qv_base = base;
}

void snd7_set_shared_work(uint32_t address)
{
    snd7_shared_work = address;
}

uint32_t snd7_shared_work_address()
{
    return snd7_shared_work;
}

uint64_t snd7_os_now()
{
    return snd7_now;
}

void snd7_stop(const char* format, ...)
{
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    port_diagnostic("tamsel-native: native sound driver: %s", message);
    std::fprintf(stderr, "tamsel-native: native sound driver: %s\n", message);
    std::fflush(stderr);
    // Straight out: no exit handlers, so nothing of the program's shut-down runs on the audio thread.
    std::_Exit(kFatalStatus);
}
