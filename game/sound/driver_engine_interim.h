// The sound driver engine as the driver pack drives it: the engine record with its start, advance and next-event
// entries, the bindings of the pack's memory, and the driver's fatal stop.
//
// Interim form (see INTERIM.md): the modelled clock with the sound thread's periodic alarm only. Starting refuses
// without an ARM7 segment and arms the periodic alarm; advancing steps the hardware model through the host up to
// each alarm and to the target; the sound thread runs nothing yet (no command lists, sequencer or channels). The
// fatal stop is complete.
#pragma once

#include "game/sound/snd7_hw.h"
#include "game/sound/sound_hw.h"

#include <cstdint>

// The host interface handed to the engine: the clock service (steps the hardware model to a cycle) and the reply
// service for messages of the driver to the main processor.
struct SoundDriverHost {
    void* context;
    void (*run)(void* context, uint64_t target);
    void (*reply)(void* context, uint32_t tag, uint32_t value, uint32_t extra);
};

// The engine record: a constant table of entry points.
struct SoundDriverEngine {
    const char* name;
    // 1, or 0 (with a message on standard error) when no ARM7 segment is bound.
    int (*start)(SoundHwModel* hw, const SoundDriverHost* host, uint64_t start_cycle);
    // Receives one command word of the main processor.
    void (*word)(uint32_t value);
    // Advances the clock to a target cycle, firing the alarms due on the way.
    void (*advance)(uint64_t target);
    // The cycle of the first queued alarm, or all bits set when none is queued.
    uint64_t (*next_event)();
};

// The one engine.
extern const SoundDriverEngine tamsel_snd7_native;

// Binds the ARM7 segment (null unbinds it).
void tamsel_snd7_native_set_segment(const uint8_t* segment);
// Records the native address of handheld address 0 (null at close).
void tamsel_snd7_native_set_qv_base(uint8_t* base);
// Sets the handheld address of the driver's shared work area (0: none).
void snd7_set_shared_work(uint32_t address);
// The handheld address of the shared work area.
uint32_t snd7_shared_work_address();
// The modelled clock: the current cycle.
uint64_t snd7_os_now();

// The driver's fatal stop: "tamsel-native: native sound driver: " and the message on standard error (and in the
// diagnostic log), then the program ends with status 15. It never runs the program's shut-down (it may be
// called on the audio thread).
[[noreturn]] void snd7_stop(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
