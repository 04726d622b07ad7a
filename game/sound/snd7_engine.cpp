/*
 * Runs the native sound driver in emulated time: a time-ordered alarm list and a message queue
 * stand in for the timer and thread system. A word from the main processor queues a command list
 * or posts a message, and the periodic alarm posts an update; each message then causes one run of
 * the thread loop, which synchronises the channels, executes the queued lists, and advances the
 * sequencer and the channels. All of this shares one global state. The table segment must be set
 * before the engine starts, since starting reads the random seed from it.
 */
#include "game/sound/snd7_engine.h"

#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/sound/driver_pack.h"
#include "game/sound/snd7_channel.h"
#include "game/sound/snd7_hw.h"
#include "game/sound/snd7_seq.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

Snd7EngineState snd7_engine_state;

namespace {

// The LCG of the driver's random generator.
constexpr uint32_t kRandomMultiplier = 1664525;
constexpr uint32_t kRandomIncrement = 1013904223;
// The exit status of a fatal driver error.
constexpr int kFatalStatus = 15;
// The tag of a sound alarm's reply to the main processor.
constexpr uint32_t kAlarmReplyTag = 7;
// The master volume set at start.
constexpr uint32_t kStartMasterVolume = 127;
// The highest command id.
constexpr uint32_t kLastCommand = 33;
// Capture control registers and their busy bit.
constexpr uint32_t kCaptureBusy = 0x80;

using SoundAlarm = Snd7EngineState::SoundAlarm;

// The engine's binding, which its reset leaves as it is.
struct Snd7EngineBindingState {
    // Called before the fatal stop ends the program (tests).
    Snd7StopHook stopHook = nullptr;
};
Snd7EngineBindingState snd7_engine_binding;

// Assigning a fresh state also drops the segment pointer, the host copy and the hardware model, so
// a start after a reset needs the segment set again. The stop hook lives in its own record and
// stays.
void snd7_engine_reset()
{
    snd7_engine_state = Snd7EngineState {};
}

uint32_t read_le32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8)
        | (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void host_run(uint64_t cycle)
{
    if (snd7_engine_state.hostSet && snd7_engine_state.snd7_host.run != nullptr)
        snd7_engine_state.snd7_host.run(snd7_engine_state.snd7_host.context, cycle);
}

// Closes the gap so the list stays packed and sorted, and clears the slot that falls free at the
// end. An alarm that is not in the list leaves it unchanged, so callers may remove without
// checking.
void remove_alarm(Snd7Alarm* alarm)
{
    for (uint32_t i = 0; i < snd7_engine_state.alarm_count; i++) {
        if (snd7_engine_state.alarms[i] != alarm)
            continue;
        std::memmove(&snd7_engine_state.alarms[i], &snd7_engine_state.alarms[i + 1],
            (snd7_engine_state.alarm_count - i - 1) * sizeof(snd7_engine_state.alarms[0]));
        snd7_engine_state.alarm_count--;
        snd7_engine_state.alarms[snd7_engine_state.alarm_count] = nullptr;
        return;
    }
}

// Keeps the list sorted by fire time, which lets the other functions look at entry 0 alone for the
// next event. A one-shot alarm arrives with its fire time already set; a periodic one gets it
// here.
void insert_alarm(Snd7Alarm* alarm)
{
    uint64_t tick = snd7_os_tick();
    if (alarm->period != 0) {
        // A start already past moves to the first period boundary strictly after the current tick.
        // With start 100, period 10 and tick 125, the division gives 2 and the alarm fires at 130;
        // at tick 120 it is also 130. A start equal to the current tick is kept as it is.
        if (alarm->start < tick)
            alarm->fire = alarm->start + alarm->period * ((tick - alarm->start) / alarm->period + 1);
        else
            alarm->fire = alarm->start;
    }
    // Taking the alarm out first prevents a second entry for the same record, and it happens
    // before the capacity check so that re-inserting a listed alarm needs no extra slot.
    remove_alarm(alarm);
    if (snd7_engine_state.alarm_count >= kSnd7MaxAlarms)
        snd7_stop("too many ARM7 alarms");
    uint32_t at = 0;
    // Passing over equal fire times puts the new alarm behind them, so alarms due at the same tick
    // fire in the order they were inserted.
    while (at < snd7_engine_state.alarm_count && snd7_engine_state.alarms[at]->fire <= alarm->fire)
        at++;
    std::memmove(&snd7_engine_state.alarms[at + 1], &snd7_engine_state.alarms[at],
        (snd7_engine_state.alarm_count - at) * sizeof(snd7_engine_state.alarms[0]));
    snd7_engine_state.alarms[at] = alarm;
    snd7_engine_state.alarm_count++;
}

void post_update(uint32_t argument)
{
    snd7_os_send_message(static_cast<int32_t>(argument));
}

void sound_alarm_fired(uint32_t argument)
{
    if (snd7_engine_state.hostSet && snd7_engine_state.snd7_host.reply != nullptr)
        snd7_engine_state.snd7_host.reply(snd7_engine_state.snd7_host.context, kAlarmReplyTag, argument, 0);
}

uint32_t read_memory32(uint32_t address)
{
    return read_le32(snd7_memory(address, 4));
}

// Walks a mask from bit 0 to its highest set bit (at most `limit` bits).
template <typename Fn> void each_bit(uint32_t mask, uint32_t limit, Fn fn)
{
    for (uint32_t bit = 0; bit < limit && (mask >> bit) != 0; bit++)
        if ((mask >> bit) & 1)
            fn(bit);
}

void start_captures(uint32_t captures)
{
    if (snd7_engine_state.snd7_channels == nullptr)
        return;
    // When both captures are asked for, one 16-bit write covers the two adjacent control bytes and
    // sets both busy bits (0x8080), so they start together rather than one write apart. The
    // earlier read keeps the other control bits.
    if ((captures & 3) == 3) {
        uint32_t both = tamsel_sound_hw_read(snd7_engine_state.snd7_channels, kSoundRegCapture0, 2);
        tamsel_sound_hw_write(
            snd7_engine_state.snd7_channels, kSoundRegCapture0, 2, both | (kCaptureBusy << 8) | kCaptureBusy);
    } else if (captures & 1) {
        uint32_t control = tamsel_sound_hw_read(snd7_engine_state.snd7_channels, kSoundRegCapture0, 1);
        tamsel_sound_hw_write(snd7_engine_state.snd7_channels, kSoundRegCapture0, 1, control | kCaptureBusy);
    } else if (captures & 2) {
        uint32_t control = tamsel_sound_hw_read(snd7_engine_state.snd7_channels, kSoundRegCapture1, 1);
        tamsel_sound_hw_write(snd7_engine_state.snd7_channels, kSoundRegCapture1, 1, control | kCaptureBusy);
    }
}

// Unpacks the four argument words of a command for the function that carries it out. Ids without a
// case do nothing.
void execute_command(uint32_t id, const uint32_t a[4])
{
    // The first word as a signed number. It is the player for the sequencer commands, but cases 15
    // and 16 pass the same value to the hardware layer's PSG and noise set-up.
    int32_t player = static_cast<int32_t>(a[0]);
    switch (id) {
    case 0: snd7_seq_start(player, a[1], a[2], a[3]); break;
    case 1: snd7_seq_stop(player); break;
    case 2: snd7_seq_prepare(player, a[1], a[2], a[3]); break;
    case 3: snd7_seq_start_prepared(player); break;
    case 4: snd7_seq_pause(player, a[1]); break;
    case 5: snd7_seq_skip(player, a[1]); break;
    case 6: snd7_seq_player_param(player, a[1], a[2], a[3]); break;
    // The first word is split: 0x02000003 gives player 3 from the low 24 bits and 2 from the top
    // byte as the last argument.
    case 7: snd7_seq_track_param(static_cast<int32_t>(a[0] & 0xFFFFFF), a[1], a[2], a[3], a[0] >> 24); break;
    case 8: snd7_seq_mute_track(player, a[1], a[2]); break;
    case 9: snd7_seq_allocatable_channels(player, a[1], a[2]); break;
    case 10: snd7_seq_set_local_variable(player, a[1], static_cast<int16_t>(a[2])); break;
    case 11: snd7_seq_set_global_variable(a[0], static_cast<int16_t>(a[1])); break;
    case 12:
        each_bit(a[0], kSoundHwChannels, [](uint32_t channel) {
            if (snd7_engine_state.snd7_channels == nullptr)
                return;
            // Only the top byte of the channel's control register is read and written back with
            // bit 7 set, so the volume, divider and pan bytes are not touched by the start.
            uint32_t offset = channel * kSoundRegBlock + kSoundRegCnt + 3;
            uint32_t top = tamsel_sound_hw_read(snd7_engine_state.snd7_channels, offset, 1);
            tamsel_sound_hw_write(snd7_engine_state.snd7_channels, offset, 1, top | 0x80);
        });
        start_captures(a[1]);
        each_bit(a[2], kSnd7SoundAlarms, [](uint32_t alarm) { snd7_alarm_start(alarm); });
        // The shared status is refreshed at once, so the main processor need not wait for the end
        // of the thread run to see the new busy bits.
        snd7_update_shared_status();
        break;
    case 13: {
        // Alarms are stopped before the channels and captures, the reverse of the start order in
        // case 12.
        each_bit(a[2], kSnd7SoundAlarms, [](uint32_t alarm) { snd7_alarm_stop(alarm); });
        uint32_t hold = a[3];
        each_bit(
            a[0], kSoundHwChannels, [hold](uint32_t channel) { snd7_hw_stop(static_cast<int32_t>(channel), hold); });
        if (snd7_engine_state.snd7_channels != nullptr) {
            if (a[1] & 1)
                tamsel_sound_hw_write(snd7_engine_state.snd7_channels, kSoundRegCapture0, 1, 0);
            if (a[1] & 2)
                tamsel_sound_hw_write(snd7_engine_state.snd7_channels, kSoundRegCapture1, 1, 0);
        }
        snd7_update_shared_status();
        break;
    }
    case 14:
        // Several fields share the last two words. For a[3] = 0x05402000 the two 2-bit fields at
        // bits 24 and 26 are both 1, the 7-bit field at bit 16 is 64 and the low half is 0x2000.
        // For a[2] = 0x7F800100 the fields are 127 at bit 24, 2 at bit 22 and 0x100 in the low 22
        // bits.
        snd7_hw_setup_pcm(static_cast<int32_t>(a[0] & 0xFFFF), a[1], (a[3] >> 24) & 3, (a[3] >> 26) & 3, a[3] & 0xFFFF,
            a[2] & 0x3FFFFF, static_cast<int32_t>((a[2] >> 24) & 0x7F), (a[2] >> 22) & 3, a[0] >> 16,
            static_cast<int32_t>((a[3] >> 16) & 0x7F));
        break;
    case 15:
        snd7_hw_setup_psg(player, a[3], static_cast<int32_t>(a[1] & 0x7F), (a[1] >> 8) & 3, (a[2] >> 8) & 0xFFFF,
            static_cast<int32_t>(a[2] & 0x7F));
        break;
    case 16:
        snd7_hw_setup_noise(player, static_cast<int32_t>(a[1] & 0x7F), (a[1] >> 8) & 3, (a[2] >> 8) & 0xFFFF,
            static_cast<int32_t>(a[2] & 0x7F));
        break;
    case 17:
        // The top five bits of a[2] hold the capture number, format, repeat, source and add flags,
        // from bit 31 down to bit 27. For example, 0xA0000000 selects capture 1 with repeat set
        // and the other flags clear.
        snd7_capture_setup(
            a[2] >> 31, (a[2] >> 30) & 1, a[0], a[1], (a[2] >> 29) & 1, (a[2] >> 28) & 1, (a[2] >> 27) & 1);
        break;
    case 18: snd7_alarm_setup(a[0], a[1], a[2], a[3]); break;
    case 19:
        each_bit(
            a[0], kSoundHwChannels, [&](uint32_t channel) { snd7_hw_set_timer(static_cast<int32_t>(channel), a[1]); });
        break;
    case 20:
        each_bit(a[0], kSoundHwChannels, [&](uint32_t channel) {
            snd7_hw_set_volume(static_cast<int32_t>(channel), static_cast<int32_t>(a[1]), a[2]);
        });
        break;
    case 21:
        each_bit(a[0], kSoundHwChannels,
            [&](uint32_t channel) { snd7_hw_set_pan(static_cast<int32_t>(channel), static_cast<int32_t>(a[1])); });
        break;
    case 22: snd7_hw_set_surround_decay(static_cast<int32_t>(a[0])); break;
    case 23: snd7_hw_set_master_volume(a[0]); break;
    case 24: snd7_hw_set_master_pan(static_cast<int32_t>(a[0])); break;
    case 25: snd7_hw_set_output_selector(a[0], a[1], a[2], a[3]); break;
    case 26: snd7_channel_lock(a[0], a[1]); break;
    case 27: snd7_channel_unlock(a[0], a[1]); break;
    case 28: snd7_channel_free(a[0]); break;
    case 29: snd7_engine_state.snd7_shared_work = a[0]; break;
    case 30: snd7_seq_invalidate(a[0], a[1]); break;
    case 31: snd7_seq_invalidate_bank(a[0], a[1]); break;
    case 32: snd7_channel_invalidate_wave(a[0], a[1]); break;
    case kLastCommand: snd7_stop("SND_COMMAND_READ_DRIVER_INFO (0x%08x) is not in the native driver", a[0]); break;
    default: break;
    }
}

} // namespace

KEST_MODULE_RESET(Subsystem, snd7_engine_reset)

const SoundDriverEngine tamsel_snd7_native = {
    "native",
    snd7_engine_start,
    snd7_engine_word,
    snd7_os_advance,
    snd7_os_next_event,
    snd7_seq_channel_player,
    tamsel_snd7_native_player_record,
    snd7_seq_player_stops,
};

// Returns 0 without changing any state when no segment is set, otherwise brings every part to its
// initial state and returns 1. The host's callbacks are copied, so the host record itself need not
// outlive the call, but its context must.
int snd7_engine_start(SoundHwModel* hw, const SoundDriverHost* host, uint64_t start_cycle)
{
    if (snd7_engine_state.snd7_segment == nullptr) {
        port_report_whole("sound: the native driver has no ARM7 segment to read its tables from");
        return 0;
    }
    snd7_engine_state.hostSet = host != nullptr;
    snd7_engine_state.snd7_host = host != nullptr ? *host : SoundDriverHost {};
    snd7_engine_state.snd7_now = start_cycle;
    snd7_engine_state.snd7_channels = hw;
    // The alarm list is emptied before the periodic record is cleared below; otherwise the list
    // could still point to a record that no longer holds a valid alarm.
    snd7_os_reset();
    snd7_hw_reset();
    snd7_engine_state.random_state = read_le32(snd7_engine_state.snd7_segment + kSnd7SegmentRandomSeed);
    snd7_seq_reset();
    snd7_engine_state.snd7_shared_work = 0;
    snd7_engine_state.list_count = 0;
    // Clearing the record empties its callback, which the periodic set-up below requires: it stops
    // the program on an alarm that is still in use.
    snd7_engine_state.periodic = {};
    snd7_channel_init();
    snd7_seq_init();
    snd7_alarm_init();
    snd7_hw_enable();
    snd7_hw_set_output_selector(0, 0, 0, 0);
    snd7_hw_set_master_volume(kStartMasterVolume);
    // The first update comes kSnd7ThreadDelay ticks after the start cycle and then repeats every
    // kSnd7ThreadPeriod ticks. From here on, advancing the time drives the thread.
    snd7_os_set_periodic_alarm(&snd7_engine_state.periodic, snd7_os_tick() + kSnd7ThreadDelay, kSnd7ThreadPeriod,
        post_update, kSnd7MessageUpdate);
    return 1;
}

// Handles the word and then drains the messages immediately, so a command message has had its
// thread run by the time this returns.
void snd7_engine_word(uint32_t value)
{
    snd7_command_receive(value);
    snd7_os_after_interrupt();
}

void tamsel_snd7_native_set_segment(const uint8_t* segment)
{
    snd7_engine_state.snd7_segment = segment;
}

void tamsel_snd7_native_set_qv_base(uint8_t* base)
{
    snd7_engine_state.qvBase = base;
}

uint64_t snd7_os_now()
{
    return snd7_engine_state.snd7_now;
}

uint64_t snd7_os_tick()
{
    return snd7_engine_state.snd7_now / kSnd7CyclesPerTick;
}

void snd7_os_reset()
{
    std::memset(snd7_engine_state.alarms, 0, sizeof(snd7_engine_state.alarms));
    snd7_engine_state.alarm_count = 0;
    snd7_engine_state.message_count = 0;
}

// Marks the record as free without looking at the alarm list. A record that is still listed must
// be cancelled first, or its entry stays behind.
void snd7_os_create_alarm(Snd7Alarm* alarm)
{
    alarm->callback = nullptr;
    alarm->period = 0;
}

// Arms a one-shot alarm `delay` ticks from now. A non-null callback is the mark of an alarm in
// use, and arming such an alarm again is a fatal error. The period must be 0 before the insertion,
// which would otherwise compute a new fire time.
void snd7_os_set_alarm(Snd7Alarm* alarm, uint64_t delay, void (*callback)(uint32_t), uint32_t argument)
{
    if (alarm->callback != nullptr)
        snd7_stop("OS_SetAlarm on an alarm in use");
    alarm->period = 0;
    alarm->fire = snd7_os_tick() + delay;
    alarm->callback = callback;
    alarm->argument = argument;
    insert_alarm(alarm);
}

void snd7_os_set_periodic_alarm(
    Snd7Alarm* alarm, uint64_t start, uint64_t period, void (*callback)(uint32_t), uint32_t argument)
{
    if (alarm->callback != nullptr)
        snd7_stop("OS_SetPeriodicAlarm on an alarm in use");
    alarm->start = start;
    alarm->period = period;
    alarm->callback = callback;
    alarm->argument = argument;
    insert_alarm(alarm);
}

void snd7_os_cancel_alarm(Snd7Alarm* alarm)
{
    if (alarm->callback != nullptr)
        remove_alarm(alarm);
    alarm->callback = nullptr;
    alarm->period = 0;
}

// Returns 0 and drops the message when the queue is full, 1 when it was stored.
int32_t snd7_os_send_message(int32_t message)
{
    if (snd7_engine_state.message_count >= kSnd7MaxMessages)
        return 0;
    snd7_engine_state.messages[snd7_engine_state.message_count++] = message;
    return 1;
}

uint32_t snd7_os_message_count()
{
    return snd7_engine_state.message_count;
}

void snd7_os_after_interrupt()
{
    // Each message leaves the queue before its run, so one posted during the run is appended and
    // handled by this same loop.
    while (snd7_engine_state.message_count > 0) {
        int32_t message = snd7_engine_state.messages[0];
        std::memmove(&snd7_engine_state.messages[0], &snd7_engine_state.messages[1],
            (snd7_engine_state.message_count - 1) * sizeof(snd7_engine_state.messages[0]));
        snd7_engine_state.message_count--;
        snd7_thread_loop(message);
    }
}

// The cycle at which the earliest alarm is due, or the largest 64-bit value when no alarm is set,
// so that a caller taking the minimum of several events ignores it.
uint64_t snd7_os_next_event()
{
    if (snd7_engine_state.alarm_count == 0)
        return ~0ull;
    return snd7_engine_state.alarms[0]->fire * kSnd7CyclesPerTick;
}

// Fires every alarm due up to and including `target` in order, moving the clock to each due time
// and never backwards. The clock may end beyond `target` when the last alarm's handling passed it.
void snd7_os_advance(uint64_t target)
{
    while (snd7_engine_state.alarm_count > 0 && snd7_engine_state.alarms[0]->fire * kSnd7CyclesPerTick <= target) {
        Snd7Alarm* alarm = snd7_engine_state.alarms[0];
        uint64_t due = alarm->fire * kSnd7CyclesPerTick;
        if (snd7_engine_state.snd7_now < due)
            snd7_engine_state.snd7_now = due;
        // The host is brought up to the alarm's cycle before the callback and thread run change
        // anything, so register changes take effect from that cycle on.
        host_run(snd7_engine_state.snd7_now);
        remove_alarm(alarm);
        // Handling an alarm takes at least one tick: one due at tick 50 leaves the clock at tick
        // 51 or later. Without this a periodic alarm firing at its start tick would be inserted
        // again for the same tick, and the loop would not end.
        uint64_t after = (alarm->fire + 1) * kSnd7CyclesPerTick;
        if (alarm->period == 0) {
            void (*callback)(uint32_t) = alarm->callback;
            // The callback is cleared before it is called, so that it may arm the same record
            // again without hitting the in-use check.
            alarm->callback = nullptr;
            if (callback != nullptr)
                callback(alarm->argument);
            if (snd7_engine_state.snd7_now < after)
                snd7_engine_state.snd7_now = after;
        } else {
            if (alarm->callback != nullptr)
                alarm->callback(alarm->argument);
            if (snd7_engine_state.snd7_now < after)
                snd7_engine_state.snd7_now = after;
            // A callback may have cancelled its own alarm, which clears both fields; it is then
            // not put back.
            if (alarm->period != 0 && alarm->callback != nullptr)
                insert_alarm(alarm);
        }
        snd7_os_after_interrupt();
    }
    if (snd7_engine_state.snd7_now < target)
        snd7_engine_state.snd7_now = target;
    host_run(snd7_engine_state.snd7_now);
}

// One run of the sound thread. The synchronisation comes first and writes the register values
// computed by the previous run, so what the commands, sequencer and channel main compute now
// reaches the hardware through it on the next run. Only an update message advances the sequencer,
// envelopes, sweeps and LFOs; a command message passes 0. The random generator takes one step per
// run even if nobody uses the number.
void snd7_thread_loop(int32_t message)
{
    snd7_channel_sync();
    snd7_command_process();
    snd7_seq_main(message == kSnd7MessageUpdate ? 1 : 0);
    snd7_channel_main(message == kSnd7MessageUpdate ? 1 : 0);
    snd7_update_shared_status();
    snd7_random();
}

// Values from kSnd7CommandListBase up are addresses of command lists, which are only stored here;
// a 0 posts the message that gets them executed. Other values are ignored, and so is an address
// that arrives while the list queue is full.
void snd7_command_receive(uint32_t value)
{
    if (value >= kSnd7CommandListBase) {
        if (snd7_engine_state.list_count < kSnd7MaxLists)
            snd7_engine_state.lists[snd7_engine_state.list_count++] = value;
    } else if (value == 0) {
        snd7_os_send_message(kSnd7MessageCommand);
    }
}

uint32_t snd7_command_pending()
{
    return snd7_engine_state.list_count;
}

// Executes the queued lists oldest first. A list is a chain of 24-byte commands in handheld
// memory: the address of the next one (0 ends the chain), the id and four argument words.
void snd7_command_process()
{
    while (snd7_engine_state.list_count > 0) {
        uint32_t command = snd7_engine_state.lists[0];
        std::memmove(&snd7_engine_state.lists[0], &snd7_engine_state.lists[1],
            (snd7_engine_state.list_count - 1) * sizeof(snd7_engine_state.lists[0]));
        snd7_engine_state.list_count--;
        while (command != 0) {
            // The link and arguments are all copied out before the command is executed, so the
            // walk does not depend on what the command does to that memory.
            uint32_t next = read_memory32(command);
            uint32_t id = read_memory32(command + 4);
            uint32_t arguments[4];
            for (uint32_t i = 0; i < 4; i++)
                arguments[i] = read_memory32(command + 8 + 4 * i);
            if (id <= kLastCommand)
                execute_command(id, arguments);
            command = next;
        }
        // The finished count rises once per list, not per command. A list that sets the shared
        // work address itself is already counted there.
        if (snd7_engine_state.snd7_shared_work != 0)
            snd7_shared_write32(kSnd7SharedFinishedLists, snd7_shared_read32(kSnd7SharedFinishedLists) + 1);
    }
}

// An address of 0 turns off the status and finished-count writes.
void snd7_set_shared_work(uint32_t address)
{
    snd7_engine_state.snd7_shared_work = address;
}

uint32_t snd7_shared_work_address()
{
    return snd7_engine_state.snd7_shared_work;
}

// Publishes one bit per busy channel and per busy capture: channels 0 and 3 playing give 0x0009,
// capture 1 alone gives 2. Without a hardware model the captures read as idle.
void snd7_update_shared_status()
{
    if (snd7_engine_state.snd7_shared_work == 0)
        return;
    uint32_t busy = 0;
    for (int32_t channel = 0; channel < kSoundHwChannels; channel++)
        if (snd7_hw_is_active(channel))
            busy |= 1u << channel;
    snd7_shared_write16(kSnd7SharedChannelStatus, static_cast<uint16_t>(busy));
    uint32_t captures = 0;
    if (snd7_engine_state.snd7_channels != nullptr) {
        captures
            |= (tamsel_sound_hw_read(snd7_engine_state.snd7_channels, kSoundRegCapture0, 1) & kCaptureBusy) ? 1 : 0;
        captures
            |= (tamsel_sound_hw_read(snd7_engine_state.snd7_channels, kSoundRegCapture1, 1) & kCaptureBusy) ? 2 : 0;
    }
    snd7_shared_write16(kSnd7SharedCaptureStatus, static_cast<uint16_t>(captures));
}

uint32_t snd7_shared_read32(uint32_t offset)
{
    return read_le32(snd7_memory(snd7_engine_state.snd7_shared_work + offset, 4));
}

uint16_t snd7_shared_read16(uint32_t offset)
{
    const uint8_t* bytes = snd7_memory(snd7_engine_state.snd7_shared_work + offset, 2);
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Stores byte by byte in little-endian order, so neither the host's byte order nor the alignment
// of the address matters: 0x12345678 is written as 78 56 34 12.
void snd7_shared_write32(uint32_t offset, uint32_t value)
{
    uint8_t* bytes = snd7_memory(snd7_engine_state.snd7_shared_work + offset, 4);
    for (uint32_t i = 0; i < 4; i++)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

void snd7_shared_write16(uint32_t offset, uint16_t value)
{
    uint8_t* bytes = snd7_memory(snd7_engine_state.snd7_shared_work + offset, 2);
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

void snd7_alarm_init()
{
    for (SoundAlarm& alarm : snd7_engine_state.soundAlarms) {
        alarm.active = 0;
        alarm.serial = 0;
    }
}

void snd7_alarm_setup(uint32_t index, uint64_t delay, uint64_t period, uint32_t serial)
{
    // Fixed: an alarm number above 7 (from a command list) is ignored instead of writing past the eight records.
    if (index >= kSnd7SoundAlarms)
        return;
    SoundAlarm& alarm = snd7_engine_state.soundAlarms[index];
    // A running alarm is cancelled before its settings change. The set-up does not arm it again;
    // that takes a separate start.
    if (alarm.active) {
        snd7_os_cancel_alarm(&alarm.alarm);
        alarm.active = 0;
    }
    alarm.delay = delay;
    alarm.period = period;
    alarm.serial = static_cast<uint8_t>(serial);
}

void snd7_alarm_start(uint32_t index)
{
    if (index >= kSnd7SoundAlarms)
        return;
    SoundAlarm& alarm = snd7_engine_state.soundAlarms[index];
    // Cancelling must come before the create call below, which clears the callback that the
    // cancellation relies on to find the alarm in the list.
    if (alarm.active)
        snd7_os_cancel_alarm(&alarm.alarm);
    snd7_os_create_alarm(&alarm.alarm);
    // The reply carries the alarm number in the low byte and the serial above it: alarm 3 with
    // serial 5 sends 0x503.
    uint32_t argument = index | (static_cast<uint32_t>(alarm.serial) << 8);
    if (alarm.period != 0)
        snd7_os_set_periodic_alarm(
            &alarm.alarm, snd7_os_tick() + alarm.delay, alarm.period, sound_alarm_fired, argument);
    else
        snd7_os_set_alarm(&alarm.alarm, alarm.delay, sound_alarm_fired, argument);
    alarm.active = 1;
}

void snd7_alarm_stop(uint32_t index)
{
    if (index >= kSnd7SoundAlarms || !snd7_engine_state.soundAlarms[index].active)
        return;
    SoundAlarm& alarm = snd7_engine_state.soundAlarms[index];
    snd7_os_cancel_alarm(&alarm.alarm);
    // The serial changes with every stop of an active alarm, so replies sent before it can be told
    // from those of a later start without a new set-up. A one-shot alarm that has fired still
    // counts as active here.
    alarm.serial++;
    alarm.active = 0;
}

void snd7_interval_timer_start()
{
    // Cancelling first allows a restart while the timer is running, which the in-use check would
    // otherwise turn into a fatal stop.
    snd7_os_cancel_alarm(&snd7_engine_state.periodic);
    snd7_os_set_periodic_alarm(&snd7_engine_state.periodic, snd7_os_tick() + kSnd7ThreadDelay, kSnd7ThreadPeriod,
        post_update, kSnd7MessageUpdate);
}

void snd7_interval_timer_stop()
{
    snd7_os_cancel_alarm(&snd7_engine_state.periodic);
}

const Snd7Alarm* snd7_interval_alarm()
{
    return &snd7_engine_state.periodic;
}

// Steps the generator modulo 2^32 and returns the upper half of the state. From state 0 the next
// state is 1013904223 (0x3C6EF35F), which returns 0x3C6E.
uint16_t snd7_random()
{
    snd7_engine_state.random_state = snd7_engine_state.random_state * kRandomMultiplier + kRandomIncrement;
    return static_cast<uint16_t>(snd7_engine_state.random_state >> 16);
}

void snd7_random_reset()
{
    snd7_engine_state.random_state = snd7_engine_state.snd7_segment == nullptr
        ? 0
        : read_le32(snd7_engine_state.snd7_segment + kSnd7SegmentRandomSeed);
}

// Does not return null: a range the probe refuses ends the program, so callers use the pointer
// unchecked.
uint8_t* snd7_memory(uint32_t address, uint32_t length)
{
    uint8_t* bytes = kest_probe_qv_address(address, length);
    if (bytes == nullptr)
        snd7_stop("KEST driver memory read outside prepared input: %08x + %u", address, length);
    return bytes;
}

void snd7_set_stop_hook(Snd7StopHook hook)
{
    snd7_engine_binding.stopHook = hook;
}

// Formats the message, cut to 255 characters, hands it to the hook and the report, and ends the
// program. A hook that simply returns does not prevent the exit.
void snd7_stop(const char* format, ...)
{
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    if (snd7_engine_binding.stopHook != nullptr)
        snd7_engine_binding.stopHook(message);
    port_report_whole("tamsel-native: native sound driver: %s", message);
    // The immediate exit below does not flush the C streams, so the report is flushed here.
    std::fflush(stderr);
    // The audio thread ends the program at once: no shut-down of the window or device runs from here.
    std::_Exit(kFatalStatus);
}
