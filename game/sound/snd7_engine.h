// The sound driver engine: the modelled sound processor's clock with its alarm queue, the sound thread's message
// queue and loop, the command lists of the main processor (34 commands), the shared work area in handheld memory,
// the driver's eight sound alarms, its random generator and its fatal stop. The pack loader starts the engine and
// advances its clock; the driver front advances it by 1024 cycles per output frame.
//
// Time is in sound-processor cycles; an OS tick is 64 cycles. The sound thread's periodic alarm fires every 2728
// ticks (174,592 cycles, 170.5 output frames) and wakes the thread with message 1, which steps the sequencer and
// the channels.
#pragma once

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
    // 1, or 0 (with a message on standard error and in the log) when no ARM7 segment is bound.
    int (*start)(SoundHwModel* hw, const SoundDriverHost* host, uint64_t start_cycle);
    // Receives one command word of the main processor and runs the sound thread for the pending messages.
    void (*word)(uint32_t value);
    // Advances the clock to a target cycle, firing the alarms due on the way.
    void (*advance)(uint64_t target);
    // The cycle of the first queued alarm, or all bits set when none is queued.
    uint64_t (*next_event)();
    // The sequencer's queries: the player owning a channel, a player's record, a player's stop count.
    int32_t (*channel_player)(int32_t channel);
    const uint8_t* (*player_record)(int32_t player);
    uint32_t (*player_stops)(int32_t player);
};

// The one engine.
// NOLINTNEXTLINE(readability-identifier-naming)
extern const SoundDriverEngine tamsel_snd7_native;

// One OS alarm of the modelled sound processor.
struct Snd7Alarm {
    void (*callback)(uint32_t argument); // nullptr: not in use
    uint32_t argument;
    uint64_t fire; // fire tick
    uint64_t period; // ticks, 0 = one-shot
    uint64_t start; // start tick of a periodic alarm
};

// Cycles of one OS tick.
inline constexpr uint64_t kSnd7CyclesPerTick = 64;
// The sound thread's period in ticks and the delay before its first run.
inline constexpr uint64_t kSnd7ThreadPeriod = 2728;
inline constexpr uint64_t kSnd7ThreadDelay = 65536;
// Alarms and messages the queues hold.
inline constexpr uint32_t kSnd7MaxAlarms = 32;
inline constexpr uint32_t kSnd7MaxMessages = 8;
// Pending command lists.
inline constexpr uint32_t kSnd7MaxLists = 8;
// The sound alarms of the driver.
inline constexpr uint32_t kSnd7SoundAlarms = 8;
// Offset in the ARM7 segment of the random generator's seed (u32).
inline constexpr uint32_t kSnd7SegmentRandomSeed = 0xF7BC;
// Sound-thread messages: the periodic update, and a command word of 0.
inline constexpr int32_t kSnd7MessageUpdate = 1;
inline constexpr int32_t kSnd7MessageCommand = 2;
// Bytes of the shared work area and the offsets of its fields.
inline constexpr uint32_t kSnd7SharedWorkBytes = 640;
inline constexpr uint32_t kSnd7SharedFinishedLists = 0;
inline constexpr uint32_t kSnd7SharedPlayerStatus = 4;
inline constexpr uint32_t kSnd7SharedChannelStatus = 8;
inline constexpr uint32_t kSnd7SharedCaptureStatus = 10;
inline constexpr uint32_t kSnd7SharedPlayerBase = 32; // + 36 x player: 16 local variables
inline constexpr uint32_t kSnd7SharedPlayerBytes = 36;
inline constexpr uint32_t kSnd7SharedTickCounter = 64; // + 36 x player
inline constexpr uint32_t kSnd7SharedGlobals = 608;
// The lowest handheld address of a command list.
inline constexpr uint32_t kSnd7CommandListBase = 0x02000000;
// Bytes of one command record.
inline constexpr uint32_t kSnd7CommandBytes = 24;

// The engine's state (one record; the registered reset assigns a default one).
struct Snd7EngineState {
    // The hardware model the driver programs (set by start), nullptr before.
    SoundHwModel* snd7_channels = nullptr;
    // The ARM7 segment (63624 bytes, bound by the pack loader), nullptr when unbound.
    const uint8_t* snd7_segment = nullptr;
    // The current cycle of the modelled clock.
    uint64_t snd7_now = 0;
    // The host interface given at start (copied), and whether one was given.
    SoundDriverHost snd7_host = {};
    bool hostSet = false;
    // The queued alarms, ordered by fire tick, and their count.
    Snd7Alarm* alarms[kSnd7MaxAlarms] = {};
    uint32_t alarm_count = 0;
    // The sound thread's pending messages, oldest first, and their count.
    int32_t messages[kSnd7MaxMessages] = {};
    uint32_t message_count = 0;
    // The sound thread's periodic alarm.
    Snd7Alarm periodic = {};
    // The random generator's state.
    uint32_t random_state = 0;
    // Pending command lists (handheld addresses), oldest first, and their count.
    uint32_t lists[kSnd7MaxLists] = {};
    uint32_t list_count = 0;
    // The handheld address of the shared work area, 0 = none.
    uint32_t snd7_shared_work = 0;
    // The native address of handheld address 0 (recorded only).
    uint8_t* qvBase = nullptr;
    // The driver's eight sound alarms.
    struct SoundAlarm {
        uint8_t active;
        uint8_t serial;
        uint64_t delay;
        uint64_t period;
        Snd7Alarm alarm;
    };
    SoundAlarm soundAlarms[kSnd7SoundAlarms] = {};
};
extern Snd7EngineState snd7_engine_state;

int snd7_engine_start(SoundHwModel* hw, const SoundDriverHost* host, uint64_t start_cycle);
void snd7_engine_word(uint32_t value);

// Binds the ARM7 segment (null unbinds it).
void tamsel_snd7_native_set_segment(const uint8_t* segment);
// Records the native address of handheld address 0 (null at close); the model reads memory only through the probe.
void tamsel_snd7_native_set_qv_base(uint8_t* base);

// The modelled clock: the current cycle, and the current OS tick (cycle / 64).
uint64_t snd7_os_now();
uint64_t snd7_os_tick();
// Empties the alarm and message queues.
void snd7_os_reset();
void snd7_os_create_alarm(Snd7Alarm* alarm);
// A one-shot alarm `delay` ticks from now (fatal on an alarm in use).
void snd7_os_set_alarm(Snd7Alarm* alarm, uint64_t delay, void (*callback)(uint32_t), uint32_t argument);
// A periodic alarm from tick `start` every `period` ticks (fatal on an alarm in use).
void snd7_os_set_periodic_alarm(
    Snd7Alarm* alarm, uint64_t start, uint64_t period, void (*callback)(uint32_t), uint32_t argument);
void snd7_os_cancel_alarm(Snd7Alarm* alarm);
// Queues a message for the sound thread; 0 when 8 are pending (the message is lost).
int32_t snd7_os_send_message(int32_t message);
// Messages pending for the sound thread.
uint32_t snd7_os_message_count();
// Runs the sound thread once per pending message, oldest first.
void snd7_os_after_interrupt();
// The first alarm's fire tick x 64, or all bits set when none is queued.
uint64_t snd7_os_next_event();
// Advances the clock to `target`, firing the alarms due on the way (the hardware is stepped up to each).
void snd7_os_advance(uint64_t target);

// One run of the sound thread.
void snd7_thread_loop(int32_t message);
// A command word of the main processor: a command list's address (queued) or 0 (posts message 2).
void snd7_command_receive(uint32_t value);
// Executes the pending command lists.
void snd7_command_process();
// Command lists still pending.
uint32_t snd7_command_pending();

// The shared work area's handheld address (0 = none).
void snd7_set_shared_work(uint32_t address);
uint32_t snd7_shared_work_address();
void snd7_update_shared_status();
uint32_t snd7_shared_read32(uint32_t offset);
uint16_t snd7_shared_read16(uint32_t offset);
void snd7_shared_write32(uint32_t offset, uint32_t value);
void snd7_shared_write16(uint32_t offset, uint16_t value);

// The driver's sound alarms 0..7.
void snd7_alarm_init();
void snd7_alarm_setup(uint32_t index, uint64_t delay, uint64_t period, uint32_t serial);
void snd7_alarm_start(uint32_t index);
void snd7_alarm_stop(uint32_t index);

// Arms the sound thread's periodic alarm again (first run 65536 ticks from now); cancels it.
void snd7_interval_timer_start();
void snd7_interval_timer_stop();
// The sound thread's periodic alarm (tests read its fire tick).
const Snd7Alarm* snd7_interval_alarm();

// The next 16-bit random number of the driver's generator; its reset to the segment's seed.
uint16_t snd7_random();
void snd7_random_reset();

// Native pointer to `length` bytes of handheld memory; a range the probe refuses is a fatal stop.
uint8_t* snd7_memory(uint32_t address, uint32_t length);

// The driver's fatal stop: "tamsel-native: native sound driver: " and the message in the diagnostic log and on
// standard error, then the program ends with status 15. It never runs the program's shut-down (it runs on the
// audio thread).
[[noreturn]] void snd7_stop(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// Called with the formatted message before the fatal stop ends the program; a hook that does not return (a test
// that throws) keeps the program running. nullptr restores the plain stop.
using Snd7StopHook = void (*)(const char* message);
void snd7_set_stop_hook(Snd7StopHook hook);
