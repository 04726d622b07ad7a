#include "game/sound/driver_runtime.h"

#include "game/shell/base/module_resets.h"
#include "game/sound/driver_pack.h"
#include "game/sound/snd7_engine.h"
#include "game/sound/snd7_hw.h"
#include "game/sound/snd7_seq.h"
#include "game/sound/sound_mixer.h"
#include "game/sound/sound_shared.h"
#include "game/sound/stream_player.h"

#include <cstring>

namespace {

// Slots of the runtime.
constexpr uint32_t kMusicSlot = 0;
constexpr uint32_t kEngineSlot = 1;
constexpr uint32_t kSubSlot = 2;
constexpr uint32_t kFixedSlot = 3;
constexpr uint32_t kEffectSlotsLow = 4; // groups 0 and 1: slots 4, 5
constexpr uint32_t kEffectSlotsHigh = 6; // group 2: slots 6, 7
// The group that has its own effect slots.
constexpr uint32_t kHighGroup = 2;
// Request kinds.
constexpr int32_t kKindMusic = 1;
constexpr int32_t kKindSub = 2;
constexpr int32_t kKindSubFade = 3;
constexpr int32_t kKindMusicFade = 4;
// The stop value of a request, and the bit of an engine-loop request.
constexpr uint32_t kStopValue = 0xFFFFFFFF;
constexpr uint32_t kEngineBit = 0x80000000;
// The bit of a music fade that starts from the current gain.
constexpr uint32_t kFadeFromCurrent = 0x80000000;
// Frames of one mixer chunk, and the 60 Hz frames of a fade length.
constexpr uint32_t kChunkFrames = 128;
constexpr uint32_t kFramesPerSecond = 60;
// Cycles of one output frame.
constexpr uint64_t kCyclesPerFrame = 1024;
// Output frames whose channel samples are kept at a time.
constexpr uint32_t kKeptFrames = 256;
// Byte offsets and sizes of the player fields the front writes.
constexpr uint32_t kPlayerFader = 6;
constexpr uint32_t kPlayerPriority = 4;
// The quietest fader.
constexpr int32_t kSilentFader = -723;

// The runtime's players, fades, slots and counts (one record; reset_state assigns a default one).
struct DriverRuntimeState {
    // 1 while open.
    uint32_t running = 0;
    // The music gain 0..127.
    uint32_t gain = kFullGain;
    // The music fade: from and to gains, frames left and in total.
    uint32_t fade_from = 0;
    uint32_t fade_to = 0;
    uint32_t fade_left = 0;
    uint32_t fade_total = 0;
    // The sub-sound fade: frames left and in total.
    uint32_t sub_left = 0;
    uint32_t sub_total = 0;
    // Group, priority and start order of the sound last started on each slot.
    uint32_t group_for_slot[kRuntimeSlots] = {};
    uint32_t priority[kRuntimeSlots] = {};
    uint32_t stamp[kRuntimeSlots] = {};
    // The last stamp given.
    uint32_t serial = 0;
    // The engine loop's sound id, -1 when none.
    int32_t engine_id = -1;
    // Requests since open, and those that did not start for want of a record or a failed start.
    uint32_t requests = 0;
    uint32_t missing = 0;
};
DriverRuntimeState driver_runtime_state;

// The mixer's scratch samples, a record of their own that no reset touches (nothing carries over between mixes).
struct DriverMixScratchState {
    // The channels' samples of the frames being mixed (audio thread only; nothing carries over between calls).
    int32_t kept_samples[kSoundHwChannels][kKeptFrames];
};
DriverMixScratchState driver_mix_scratch;

// How many of the next output frames, up to `limit` and kKeptFrames, advance the engine's clock without an alarm
// falling due: then a frame only steps the hardware model by 1024 cycles. None while the engine's clock runs ahead of
// the model's.
uint32_t quiet_frames(uint32_t limit)
{
    const uint64_t now = kest_driver_cycle();
    const uint64_t next = tamsel_snd7_native.next_event();
    if (snd7_os_now() > now || next <= now)
        return 0;
    // Frame k (from 1) ends at now + k * 1024, before `next`.
    const uint64_t before = (next - now - 1) / kCyclesPerFrame;
    uint32_t quiet = limit < kKeptFrames ? limit : kKeptFrames;
    return before < quiet ? static_cast<uint32_t>(before) : quiet;
}

void reset_state()
{
    driver_runtime_state = DriverRuntimeState {};
}

void port_driver_runtime_reset()
{
    reset_state();
}

bool playing(uint32_t slot)
{
    return kest_driver_active(slot) != 0;
}

// Finds a record by id (the records are sorted).
const SoundRecord* find_record(uint32_t id)
{
    uint32_t low = 0;
    uint32_t high = kest_driver_count();
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        const SoundRecord* record = kest_driver_record(middle);
        if (record->id == id)
            return record;
        if (record->id < id)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

// Stops a slot taken by a sound of its group; the engine loop and the sub fade end with their slots.
void stop_taken(uint32_t slot)
{
    kest_driver_stop(slot);
    if (slot == kEngineSlot)
        driver_runtime_state.engine_id = -1;
    if (slot == kSubSlot) {
        driver_runtime_state.sub_left = 0;
        driver_runtime_state.sub_total = 0;
    }
}

int start(uint32_t slot, uint32_t id, uint32_t startGain)
{
    uint32_t group = 0;
    uint32_t soundPriority = 0;
    if (!kest_driver_slot_info(id, &group, &soundPriority)) {
        driver_runtime_state.missing++;
        return 0;
    }
    uint32_t limit = group == 0 ? 1 : 2;
    uint32_t count = 0;
    int32_t weakest = -1;
    for (uint32_t other = 0; other < kRuntimeSlots; other++) {
        if (other == slot || !playing(other) || driver_runtime_state.group_for_slot[other] != group)
            continue;
        count++;
        if (weakest < 0 || driver_runtime_state.priority[other] < driver_runtime_state.priority[weakest]
            || (driver_runtime_state.priority[other] == driver_runtime_state.priority[weakest]
                && driver_runtime_state.stamp[other] < driver_runtime_state.stamp[weakest]))
            weakest = static_cast<int32_t>(other);
    }
    if (count >= limit) {
        if (soundPriority < driver_runtime_state.priority[weakest])
            return 0;
        stop_taken(static_cast<uint32_t>(weakest));
    }
    if (!kest_driver_start(slot, id)) {
        driver_runtime_state.missing++;
        return 0;
    }
    driver_runtime_state.group_for_slot[slot] = group;
    driver_runtime_state.priority[slot] = soundPriority;
    driver_runtime_state.stamp[slot] = ++driver_runtime_state.serial;
    kest_driver_gain(slot, startGain);
    return 1;
}

void start_effect(uint32_t id)
{
    uint32_t group = 0;
    uint32_t soundPriority = 0;
    if (!kest_driver_slot_info(id, &group, &soundPriority)) {
        driver_runtime_state.missing++;
        return;
    }
    uint32_t first = group == kHighGroup ? kEffectSlotsHigh : kEffectSlotsLow;
    for (uint32_t slot = first; slot < first + 2; slot++) {
        if (!playing(slot)) {
            start(slot, id, kFullGain);
            return;
        }
    }
    uint32_t candidate = first;
    uint32_t other = first + 1;
    if (driver_runtime_state.priority[other] < driver_runtime_state.priority[candidate]
        || (driver_runtime_state.priority[other] == driver_runtime_state.priority[candidate]
            && driver_runtime_state.stamp[other] < driver_runtime_state.stamp[candidate]))
        candidate = other;
    if (soundPriority < driver_runtime_state.priority[candidate])
        return;
    start(candidate, id, kFullGain);
}

} // namespace

KEST_MODULE_RESET(Subsystem, port_driver_runtime_reset)

int kest_driver_runtime_open(const char* path)
{
    kest_driver_close();
    reset_state();
    if (!kest_driver_open(path))
        return 0;
    driver_runtime_state.running = 1;
    driver_runtime_state.gain = kFullGain;
    driver_runtime_state.engine_id = -1;
    return 1;
}

void kest_driver_runtime_close()
{
    kest_driver_close();
    reset_state();
}

void kest_driver_runtime_request(int32_t value, int32_t kind)
{
    if (!driver_runtime_state.running)
        return;
    driver_runtime_state.requests++;
    uint32_t bits = static_cast<uint32_t>(value);
    if (kind == kKindMusicFade) {
        if (bits & kFadeFromCurrent)
            driver_runtime_state.fade_from = driver_runtime_state.gain;
        else
            driver_runtime_state.gain = driver_runtime_state.fade_from = bits >> 24;
        driver_runtime_state.fade_to = (bits >> 16) & 0xFF;
        if (driver_runtime_state.fade_to > kFullGain)
            driver_runtime_state.fade_to = kFullGain;
        driver_runtime_state.fade_total = driver_runtime_state.fade_left
            = (bits & 0xFFFF) * kRuntimeFrameRate / kFramesPerSecond;
        if (driver_runtime_state.fade_total == 0)
            driver_runtime_state.gain = driver_runtime_state.fade_to;
        kest_driver_gain(kMusicSlot, driver_runtime_state.gain);
        return;
    }
    if (kind == kKindSubFade) {
        driver_runtime_state.sub_left = driver_runtime_state.sub_total
            = static_cast<uint32_t>(uint64_t { bits } * kRuntimeFrameRate / kFramesPerSecond);
        if (driver_runtime_state.sub_total == 0)
            kest_driver_stop(kSubSlot);
        return;
    }
    if (bits == kStopValue) {
        if (kind == kKindMusic) {
            kest_driver_stop(kMusicSlot);
        } else if (kind == kKindSub) {
            kest_driver_stop(kSubSlot);
            driver_runtime_state.sub_left = 0;
            driver_runtime_state.sub_total = 0;
        } else {
            driver_runtime_state.engine_id = -1;
            kest_driver_stop(kEngineSlot);
        }
        return;
    }
    if (kind == kKindMusic) {
        kest_driver_stop(kMusicSlot);
        start(kMusicSlot, bits, driver_runtime_state.gain);
        return;
    }
    if (kind == kKindSub) {
        driver_runtime_state.sub_left = 0;
        driver_runtime_state.sub_total = 0;
        start(kSubSlot, bits, kFullGain);
        return;
    }
    if (bits & kEngineBit) {
        driver_runtime_state.engine_id = static_cast<int32_t>(bits & ~kEngineBit);
        if (!start(kEngineSlot, static_cast<uint32_t>(driver_runtime_state.engine_id), kFullGain))
            driver_runtime_state.engine_id = -1;
        return;
    }
    if (bits == kRuntimeFixedSound) {
        start(kFixedSlot, kRuntimeFixedSound, kRuntimeFixedGain);
        return;
    }
    start_effect(bits);
}

void kest_driver_runtime_mix(int16_t* stereo, uint32_t frames)
{
    if (stereo == nullptr)
        return;
    if (!driver_runtime_state.running) {
        std::memset(stereo, 0, static_cast<size_t>(frames) * 2 * sizeof(int16_t));
        return;
    }
    while (frames > 0) {
        uint32_t chunk = frames < kChunkFrames ? frames : kChunkFrames;
        if (driver_runtime_state.engine_id >= 0 && !playing(kEngineSlot)) {
            if (!start(kEngineSlot, static_cast<uint32_t>(driver_runtime_state.engine_id), kFullGain))
                driver_runtime_state.engine_id = -1;
        }
        if (driver_runtime_state.fade_left > 0) {
            driver_runtime_state.fade_left
                = driver_runtime_state.fade_left > chunk ? driver_runtime_state.fade_left - chunk : 0;
            int64_t span = static_cast<int64_t>(driver_runtime_state.fade_from)
                - static_cast<int64_t>(driver_runtime_state.fade_to);
            driver_runtime_state.gain = static_cast<uint32_t>(static_cast<int64_t>(driver_runtime_state.fade_to)
                + span * driver_runtime_state.fade_left / driver_runtime_state.fade_total);
            kest_driver_gain(kMusicSlot, driver_runtime_state.gain);
        }
        if (driver_runtime_state.sub_left > 0) {
            driver_runtime_state.sub_left
                = driver_runtime_state.sub_left > chunk ? driver_runtime_state.sub_left - chunk : 0;
            kest_driver_gain(kSubSlot,
                static_cast<uint32_t>(
                    uint64_t { driver_runtime_state.sub_left } * kFullGain / driver_runtime_state.sub_total));
            if (driver_runtime_state.sub_left == 0)
                kest_driver_stop(kSubSlot);
        }
        // With no engine loop to restart and no fade running, nothing happens at the next chunks' starts: they are
        // mixed with this one.
        if (driver_runtime_state.engine_id < 0 && driver_runtime_state.fade_left == 0
            && driver_runtime_state.sub_left == 0)
            chunk = frames;
        kest_driver_mix(stereo, chunk);
        stereo += 2 * chunk;
        frames -= chunk;
    }
}

uint32_t kest_driver_runtime_requests()
{
    return driver_runtime_state.requests;
}

uint32_t kest_driver_runtime_missing()
{
    return driver_runtime_state.missing;
}

int kest_driver_runtime_effect_active()
{
    for (uint32_t slot = 1; slot < kRuntimeSlots; slot++)
        if (playing(slot))
            return 1;
    return 0;
}

uint32_t kest_driver_runtime_group_active(uint32_t group)
{
    uint32_t count = 0;
    for (uint32_t slot = 0; slot < kRuntimeSlots; slot++)
        if (playing(slot) && driver_runtime_state.group_for_slot[slot] == group)
            count++;
    return count;
}

uint32_t kest_driver_runtime_gain()
{
    return driver_runtime_state.gain;
}

int32_t kest_driver_runtime_engine()
{
    return driver_runtime_state.engine_id;
}

int kest_driver_start(uint32_t player, uint32_t id)
{
    if (!kest_driver_opened() || player >= kDriverPlayers)
        return 0;
    const SoundRecord* record = find_record(id);
    if (record == nullptr)
        return 0;
    int32_t number = static_cast<int32_t>(player);
    if (id == kPackStreamId) {
        if (player != 0)
            return 0;
        snd7_seq_stop(number);
        return kest_stream_start(
            kest_probe_qv_address(record->address, record->offset), record->offset, record->volume);
    }
    if (player == 0)
        kest_stream_stop();
    snd7_seq_prepare(number, record->address, record->offset, record->bank);
    kest_driver_set_sequence_volume(player, record->volume);
    int32_t fader = kest_driver_player_volume_db(record->volume) + kest_driver_player_volume_db(kFullGain);
    if (fader < kSilentFader)
        fader = kSilentFader;
    snd7_seq_player_param(number, kPlayerFader, static_cast<uint32_t>(fader), 2);
    snd7_seq_player_param(number, kPlayerPriority, record->channel_priority, 1);
    if (record->channel_mask != 0)
        snd7_seq_allocatable_channels(number, 0xFFFF, record->channel_mask);
    snd7_seq_start_prepared(number);
    return (snd7_seq_player(number)->flags & kSeqPlayerActive) ? 1 : 0;
}

void kest_driver_stop(uint32_t player)
{
    if (!kest_driver_opened() || player >= kDriverPlayers)
        return;
    if (player == 0)
        kest_stream_stop();
    snd7_seq_stop(static_cast<int32_t>(player));
}

void kest_driver_gain(uint32_t player, uint32_t playerGain)
{
    if (!kest_driver_opened() || player >= kDriverPlayers)
        return;
    if (player == 0 && kest_stream_active())
        kest_stream_gain(playerGain);
    if (playerGain > kFullGain)
        return;
    int32_t fader
        = kest_driver_player_volume_db(kest_driver_sequence_volume(player)) + kest_driver_player_volume_db(playerGain);
    if (fader < kSilentFader)
        fader = kSilentFader;
    snd7_seq_player_param(static_cast<int32_t>(player), kPlayerFader, static_cast<uint32_t>(fader), 2);
}

int kest_driver_slot_info(uint32_t id, uint32_t* group, uint32_t* soundPriority)
{
    if (!kest_driver_opened())
        return 0;
    // Quirk: searched in record order, although starting a sound finds its record by binary search.
    for (uint32_t i = 0; i < kest_driver_count(); i++) {
        const SoundRecord* record = kest_driver_record(i);
        if (record->id != id)
            continue;
        *group = record->player;
        *soundPriority = record->player_priority;
        return 1;
    }
    return 0;
}

int kest_driver_active(uint32_t player)
{
    if (!kest_driver_opened() || player >= kDriverPlayers)
        return 0;
    if (player == 0 && kest_stream_active())
        return 1;
    return tamsel_snd7_native_player_record(static_cast<int32_t>(player))[0] & kSeqPlayerActive;
}

void kest_driver_mix(int16_t* stereo, uint32_t frames)
{
    uint32_t frame = 0;
    while (frame < frames) {
        int16_t* out = stereo + 2 * frame;
        if (!kest_driver_opened()) {
            std::memset(out, 0, static_cast<size_t>(frames - frame) * 2 * sizeof(int16_t));
            return;
        }
        const uint32_t quiet = quiet_frames(frames - frame);
        if (quiet > 1) {
            // No alarm falls due in these frames: each channel takes their steps in one go, then the engine's clock
            // follows, and the frames are mixed from the kept samples.
            kest_driver_run_frames(
                static_cast<uint32_t>(kCyclesPerFrame), quiet, &driver_mix_scratch.kept_samples[0][0], kKeptFrames);
            tamsel_snd7_native.advance(kest_driver_cycle());
            tamsel_sound_mix_frames(
                kest_driver_hardware(), &driver_mix_scratch.kept_samples[0][0], kKeptFrames, quiet, out);
            kest_stream_add(out, quiet);
            frame += quiet;
            continue;
        }
        tamsel_snd7_native.advance(kest_driver_cycle() + kCyclesPerFrame);
        tamsel_sound_mix_qv(kest_driver_hardware(), nullptr, 1.0f, out);
        kest_stream_add(out, 1);
        frame++;
    }
}

uint32_t kest_driver_channels(uint8_t volumes[kSoundChannels])
{
    if (volumes != nullptr)
        std::memset(volumes, 0, kSoundChannels);
    if (!kest_driver_opened() || volumes == nullptr)
        return 0;
    uint32_t mask = 0;
    for (int32_t channel = 0; channel < kSoundChannels; channel++) {
        if (!snd7_hw_is_active(channel))
            continue;
        uint32_t control = snd7_hw_control(channel);
        volumes[channel] = static_cast<uint8_t>((control & 0x7F) >> kDividerShift[(control >> 8) & 3]);
        mask |= 1u << channel;
    }
    return mask;
}
