/*
 * Runs the sound driver's sixteen channels: hands them to owners, starts notes from instrument
 * banks, moves envelopes, sweeps and LFOs, and passes the results to the hardware model. An owner
 * takes a channel with snd7_channel_alloc and starts it, directly or through snd7_bank_note_on,
 * which only marks the record. snd7_channel_main then works out volume, timer and pan and raises
 * sync flags, and snd7_channel_sync writes the flagged parts to the hardware and clears the flags,
 * so it has to follow main. The records and both lock masks are shared state, and
 * snd7_channel_init must number the records first. Owners hear through their callback when a
 * channel is taken or freed (reason 0) or has finished (reason 1).
 */
#include "game/sound/snd7_channel.h"

#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/module_resets.h"
#include "game/sound/driver_pack.h"
#include "game/sound/snd7_engine.h"
#include "game/sound/snd7_hw.h"
#include "game/sound/sound_hw.h"
#include "game/sound/sound_shared.h"

namespace {

// Hardware channels of the driver.
constexpr int32_t kChannels = 16;
// Channels that can play pulse waves, and the two noise channels.
constexpr uint16_t kFirstPsgChannel = 8;
constexpr uint16_t kLastPsgChannel = 13;
// Wave timer of pulse waves and noise.
constexpr uint16_t kPsgTimer = 8006;
// Attack settings up to this one are 255 - attack; above it they come from the segment's attack table.
constexpr int32_t kLinearAttackLimit = 108;
// Segment offset that, less the attack setting, addresses the attack table (127 reads its first byte).
constexpr uint32_t kAttackTableEnd = 0xF313;
// A release of this value holds the note for ever.
constexpr uint8_t kReleaseForever = 255;
// A channel in release below this volume has finished.
constexpr int32_t kReleaseSilence = -722;
// Offsets in an instrument bank.
constexpr uint32_t kBankLinks = 24;
constexpr uint32_t kBankCount = 56;
constexpr uint32_t kBankEntries = 60;
// Offsets in a wave archive; wave offsets above kArchiveRelativeMax are handheld addresses.
constexpr uint32_t kArchiveCount = 56;
constexpr uint32_t kArchiveOffsets = 60;
constexpr uint32_t kArchiveRelativeMax = 0x1FFFFFF;
// Bytes of a wave header and of a settings block.
constexpr uint32_t kWaveHeaderBytes = 12;
constexpr uint32_t kSettingsBytes = 10;
constexpr uint32_t kRegionBytes = 12;
// Instrument types.
constexpr uint8_t kInstrumentPcm = 1;
constexpr uint8_t kInstrumentPsg = 2;
constexpr uint8_t kInstrumentNoise = 3;
constexpr uint8_t kInstrumentDirectPcm = 4;
constexpr uint8_t kInstrumentLastSingle = 5;
constexpr uint8_t kInstrumentKeyRanges = 16;
constexpr uint8_t kInstrumentKeySplits = 17;
// Capture registers: control bytes at 0x108 + n, destination at 0x110 + 8n, length at 0x114 + 8n.
constexpr uint32_t kCaptureDestination = 0x110;
constexpr uint32_t kCaptureLength = 0x114;

// The channel records and the allocator's locks (one record; the registered reset assigns a default one).
struct Snd7ChannelState {
    // The 16 channel records.
    SoundDriverChannel snd7_channel[kChannels] = {};
    // Channels the allocator may not take.
    uint32_t lock_mask = 0;
    // Channels only strong requests may take.
    uint32_t weak_lock_mask = 0;
};
Snd7ChannelState snd7_channel_state;

uint16_t u16_at(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Reads a u32 of handheld memory; false when the probe refuses it.
bool read_u32(uint32_t address, uint32_t* value)
{
    const uint8_t* bytes = kest_probe_qv_address(address, 4);
    if (bytes == nullptr)
        return false;
    *value = byte_cursor::load_u32le(bytes);
    return true;
}

// Reads 0 while no segment is bound. The search order then names channel 0 sixteen times, so the
// allocator can consider only that channel.
uint8_t segment_byte(uint32_t offset)
{
    return snd7_engine_state.snd7_segment == nullptr ? 0 : snd7_engine_state.snd7_segment[offset];
}

// Undoes the split of the register into volume (low byte) and divider (bits 8 and 9) so that two
// channels can be compared. Multiplying by 16 first keeps low bits through the shift: volume 100
// with a shift of 4 gives 100.
int32_t loudness(const SoundDriverChannel& channel)
{
    uint32_t volume = channel.volume_register & 0xFF;
    uint32_t divider = (channel.volume_register >> 8) & 3;
    return static_cast<int32_t>((volume * 16) >> segment_byte(kSnd7SegmentDividerShift + divider));
}

// The decay and release rate of a setting.
uint32_t rate_of(int32_t value)
{
    if (value == 127)
        return 0xFFFF;
    if (value == 126)
        return 15360;
    // Setting 49 gives 99, 50 gives 7680 / 76 = 101 and 125 gives 7680. Setting 126 would divide
    // by zero here, so it is answered above.
    if (value < 50)
        return static_cast<uint32_t>(2 * value + 1);
    return static_cast<uint32_t>(7680 / (126 - value));
}

// Clears what every start sets: the envelope, the length and the LFO's progress.
void begin_note(SoundDriverChannel* channel, int32_t length)
{
    channel->envelope_level = kEnvelopeSilent;
    channel->length = length;
    channel->lfo.delay_counter = 0;
    channel->lfo.phase = 0;
}

// Only fills the record and raises the start request; the hardware is not touched until the next
// main and sync.
void start_psg_like(SoundDriverChannel* channel, uint8_t type, uint32_t data, int32_t length)
{
    channel->data_address = data;
    channel->wave.timer = kPsgTimer;
    begin_note(channel, length);
    channel->type = type;
    channel->envelope_phase = kEnvelopeAttack;
    channel->active = 1;
    channel->start_request = 1;
}

// Ends a channel whose sound finished: its owner hears reason 1 (or it loses its priority).
void finish(SoundDriverChannel* channel)
{
    // An owned channel keeps its priority unless the callback lowers it, and that priority still
    // counts in the next allocation. The callback cannot restart this channel, because active is
    // cleared after it returns.
    if (channel->callback != nullptr)
        channel->callback(channel, 1, channel->callback_data);
    else
        channel->priority = 0;
    channel->active = 0;
    channel->volume_register = 0;
}

void set_cnt_start(int32_t number)
{
    if (snd7_engine_state.snd7_channels == nullptr)
        return;
    // The control word is read back first so that the start bit is added without losing the
    // volume, pan and format fields set up before.
    uint32_t cnt = snd7_hw_control(number);
    tamsel_sound_hw_write(snd7_engine_state.snd7_channels,
        static_cast<uint32_t>(number) * kSoundRegBlock + kSoundRegCnt, 4, cnt | kSoundCntStart);
}

void snd7_channel_reset()
{
    snd7_channel_state = Snd7ChannelState {};
}

} // namespace

KEST_MODULE_RESET(Subsystem, snd7_channel_reset)

void snd7_channel_init()
{
    // The number selects the hardware registers a record writes to, so it must equal the index.
    // Callbacks and priorities are left untouched.
    for (int32_t i = 0; i < kChannels; i++) {
        snd7_channel_state.snd7_channel[i].number = static_cast<uint16_t>(i);
        snd7_channel_state.snd7_channel[i].start_request = 0;
        snd7_channel_state.snd7_channel[i].active = 0;
        snd7_channel_state.snd7_channel[i].sync_flags = 0;
    }
    snd7_channel_state.lock_mask = 0;
    snd7_channel_state.weak_lock_mask = 0;
}

int32_t snd7_channel_count()
{
    return kChannels;
}

SoundDriverChannel* snd7_channel_at(int32_t index)
{
    if (index < 0 || index >= kChannels)
        return nullptr;
    return &snd7_channel_state.snd7_channel[index];
}

// Picks the allowed channel with the lowest priority, then the quietest, then the earliest in the
// segment's search order. It takes the channel over even if it is playing. Null means that no
// channel was allowed or that the best one outranks the request.
SoundDriverChannel* snd7_channel_alloc(
    uint32_t mask, int32_t priority, int32_t strong, SoundChannelCallback callback, void* data)
{
    uint32_t allowed = mask & ~snd7_channel_state.lock_mask;
    if (!strong)
        allowed &= ~snd7_channel_state.weak_lock_mask;
    SoundDriverChannel* candidate = nullptr;
    for (uint32_t i = 0; i < kChannels; i++) {
        uint32_t number = segment_byte(kSnd7SegmentSearchOrder + i);
        // Fixed: a search-order entry past the 16 channels is skipped instead of indexing past the records.
        if (number >= kChannels || !((allowed >> number) & 1))
            continue;
        SoundDriverChannel* channel = &snd7_channel_state.snd7_channel[number];
        if (candidate == nullptr || channel->priority < candidate->priority
            || (channel->priority == candidate->priority && loudness(*channel) < loudness(*candidate)))
            candidate = channel;
    }
    // Equal priority is enough to take a channel: a request at 64 displaces a sound at 64 but not
    // one at 65.
    if (candidate == nullptr || candidate->priority > priority)
        return nullptr;

    // The former owner is told before the record is overwritten, so it can still read its own
    // state there. Callback fields it changes are replaced just below.
    if (candidate->callback != nullptr)
        candidate->callback(candidate, 0, candidate->callback_data);
    SoundDriverChannel& c = *candidate;
    c.callback = callback;
    c.callback_data = data;
    c.next = nullptr;
    c.length = 0;
    // Full volume with divider 0 makes the new channel count as loud until main computes its real
    // level, so it is less likely to lose a tie.
    c.volume_register = 127;
    c.priority = static_cast<uint8_t>(priority);
    c.active = 0;
    c.start_request = 0;
    c.auto_sweep = 1;
    // Assigned, not added, so updates still pending for the former sound are dropped. The stop
    // silences that sound at the next sync even if no new note follows.
    c.sync_flags = kSyncStop;
    c.pan_range = 127;
    c.root_key = 60;
    c.external_volume = 0;
    c.key = 60;
    c.velocity = 127;
    c.instrument_pan = 0;
    c.user_pan = 0;
    c.user_volume = 0;
    c.user_pitch = 0;
    c.sweep_counter = 0;
    c.sweep_length = 0;
    // With attack 0 the first envelope update leaves nothing of the distance to full level, so the
    // note is at full level at once.
    c.attack = 0;
    c.sustain = 127;
    c.decay_rate = 0xFFFF;
    c.release_rate = 0xFFFF;
    c.sweep_pitch = 0;
    snd7_lfo_init(&c.lfo);
    return candidate;
}

SoundDriverChannel* snd7_channel_alloc_wave(
    uint32_t mask, int32_t priority, int32_t strong, SoundChannelCallback callback, void* data)
{
    return snd7_channel_alloc(mask, priority, strong, callback, data);
}

// Skips channels under the full lock, but not those under the weak one. Clearing the sync flags
// and active drops a pending start, so neither main nor sync brings the channel back.
void snd7_channel_free(uint32_t mask)
{
    for (int32_t number = 0; number < kChannels; number++) {
        uint32_t bit = 1u << number;
        if (!(mask & bit) || (snd7_channel_state.lock_mask & bit))
            continue;
        SoundDriverChannel& channel = snd7_channel_state.snd7_channel[number];
        if (channel.callback != nullptr)
            channel.callback(&channel, 0, channel.callback_data);
        snd7_hw_stop(number, 0);
        channel.priority = 0;
        channel.callback = nullptr;
        channel.callback_data = nullptr;
        channel.sync_flags = 0;
        channel.active = 0;
    }
}

void snd7_channel_lock(uint32_t mask, uint32_t weak)
{
    // Must come before the mask is set: snd7_channel_free passes over locked channels, so their
    // sounds would play on.
    snd7_channel_free(mask);
    if (weak & 1)
        snd7_channel_state.weak_lock_mask |= mask;
    else
        snd7_channel_state.lock_mask |= mask;
}

// Locks are plain bits, not counts: two locks of a channel are undone by one unlock. Sounds ended
// by the lock are not resumed.
void snd7_channel_unlock(uint32_t mask, uint32_t weak)
{
    if (weak & 1)
        snd7_channel_state.weak_lock_mask &= ~mask;
    else
        snd7_channel_state.lock_mask &= ~mask;
}

uint32_t snd7_channel_locked(uint32_t weak)
{
    return (weak & 1) ? snd7_channel_state.weak_lock_mask : snd7_channel_state.lock_mask;
}

int32_t snd7_channel_start_pcm(SoundDriverChannel* channel, uint32_t wave, uint32_t samples, int32_t length)
{
    // The header is checked before the record is changed, so a refused address leaves the channel
    // as it was.
    const uint8_t* header = kest_probe_qv_address(wave, kWaveHeaderBytes);
    if (header == nullptr)
        return 0;
    channel->wave.format = header[0];
    channel->wave.loop = header[1];
    channel->wave.sample_rate = u16_at(header + 2);
    channel->wave.timer = u16_at(header + 4);
    channel->wave.loop_start = u16_at(header + 6);
    channel->wave.length = byte_cursor::load_u32le(header + 8);
    channel->data_address = samples;
    channel->type = kSoundChannelPcm;
    begin_note(channel, length);
    channel->envelope_phase = kEnvelopeAttack;
    channel->active = 1;
    channel->start_request = 1;
    return 1;
}

int32_t snd7_channel_start_psg(SoundDriverChannel* channel, uint32_t duty, int32_t length)
{
    if (channel->number < kFirstPsgChannel || channel->number > kLastPsgChannel)
        return 0;
    // The duty travels in data_address, from where snd7_channel_sync hands it to the pulse setup.
    start_psg_like(channel, kSoundChannelPsg, duty, length);
    return 1;
}

int32_t snd7_channel_start_noise(SoundDriverChannel* channel, int32_t length)
{
    if (channel->number < kFirstNoiseChannel || channel->number > kLastNoiseChannel)
        return 0;
    // Noise has no data of its own; the record's address is passed back in so that the shared
    // start leaves it unchanged.
    start_psg_like(channel, kSoundChannelNoise, channel->data_address, length);
    return 1;
}

// Starts again with the type, wave and address already in the record, so one of the typed starts
// must have filled them.
void snd7_channel_start(SoundDriverChannel* channel, int32_t length)
{
    begin_note(channel, length);
    channel->envelope_phase = kEnvelopeAttack;
    channel->active = 1;
    channel->start_request = 1;
}

// A smaller stored value is a faster attack, since the envelope keeps value / 256 of the distance
// at each update. Setting 100 stores 155 and 108 stores 147; 109 reads the segment at 0xF2A6.
void snd7_channel_set_attack(SoundDriverChannel* channel, int32_t attack)
{
    if (attack <= kLinearAttackLimit)
        channel->attack = static_cast<uint8_t>(255 - attack);
    else
        channel->attack = segment_byte(static_cast<uint32_t>(static_cast<int32_t>(kAttackTableEnd) - attack));
}

void snd7_channel_set_decay(SoundDriverChannel* channel, int32_t decay)
{
    channel->decay_rate = static_cast<uint16_t>(rate_of(decay));
}

void snd7_channel_set_sustain(SoundDriverChannel* channel, int32_t sustain)
{
    channel->sustain = static_cast<uint8_t>(sustain);
}

void snd7_channel_set_release(SoundDriverChannel* channel, int32_t release)
{
    channel->release_rate = static_cast<uint16_t>(rate_of(release));
}

// Differs from the rate stored in a channel only for 127, which answers all 32 bits set instead of
// 0xFFFF.
uint32_t snd7_release_rate(int32_t value)
{
    return value == 127 ? 0xFFFFFFFF : rate_of(value);
}

// Only changes the phase. The channel stays active until main finds it quiet enough or the
// hardware has stopped.
void snd7_channel_release(SoundDriverChannel* channel)
{
    channel->envelope_phase = kEnvelopeRelease;
}

uint8_t snd7_channel_is_active(const SoundDriverChannel* channel)
{
    return channel->active;
}

// The sound plays on without an owner; when it ends, finish() sets its priority to 0 instead of
// calling back.
void snd7_channel_forget_callback(SoundDriverChannel* channel)
{
    if (channel == nullptr)
        return;
    channel->callback = nullptr;
    channel->callback_data = nullptr;
}

void snd7_channel_invalidate_wave(uint32_t start, uint32_t end)
{
    for (SoundDriverChannel& channel : snd7_channel_state.snd7_channel) {
        // Matches on the address of the first sample, with both ends included.
        if (!channel.active || channel.type != kSoundChannelPcm || channel.data_address < start
            || channel.data_address > end)
            continue;
        // With the request withdrawn, the next main checks the hardware instead, finds it stopped
        // and finishes the channel, which tells the owner.
        channel.start_request = 0;
        snd7_hw_stop(channel.number, 0);
    }
}

// The level is kept in 1/128 of a tenth of a decibel, 0 being full, and is returned in tenths.
// With update 0 it only reports the level and moves nothing.
int32_t snd7_channel_envelope(SoundDriverChannel* channel, int32_t update)
{
    if (update) {
        switch (channel->envelope_phase) {
        case kEnvelopeAttack: {
            // Shrinks the distance to full level by attack / 256 at each update. From -92544 with
            // attack 155 the level becomes -56032, or -438 in tenths of a decibel. Once the
            // distance rounds to 0 the decay begins.
            int32_t rest = (-channel->envelope_level * channel->attack) >> 8;
            channel->envelope_level = -rest;
            if (rest == 0)
                channel->envelope_phase = kEnvelopeDecay;
            break;
        }
        case kEnvelopeDecay: {
            int32_t target = decibel_square(channel->sustain) * 128;
            channel->envelope_level -= channel->decay_rate;
            if (channel->envelope_level <= target) {
                // The last step may overshoot, so the level is set to the sustain level exactly
                // before it is held.
                channel->envelope_level = target;
                channel->envelope_phase = kEnvelopeSustain;
            }
            break;
        }
        // No lower limit is kept here; main ends the channel once its total volume falls below
        // kReleaseSilence.
        case kEnvelopeRelease: channel->envelope_level -= channel->release_rate; break;
        default: break;
        }
    }
    return channel->envelope_level >> 7;
}

// Depth 0 makes the LFO silent until an owner sets it. Phase and delay counter are not touched;
// each note start clears those.
void snd7_lfo_init(SoundLfo* lfo)
{
    lfo->target = 0;
    lfo->speed = 16;
    lfo->depth = 0;
    lfo->range = 1;
    lfo->delay = 0;
}

void snd7_lfo_update(SoundLfo* lfo)
{
    if (lfo->delay_counter < lfo->delay) {
        lfo->delay_counter++;
        return;
    }
    // The phase holds a table index in its high byte and a fraction in its low byte. Speed 16 adds
    // 1024, which is 4 entries, so a wave of 128 takes 32 updates. From 0x7F00 the sum 0x8300 has
    // index 131, which wraps to 3, and the phase becomes 0x0300.
    uint32_t x = lfo->speed * 64u + lfo->phase;
    uint32_t index = x >> 8;
    if (index > 127)
        index &= 0x7F;
    lfo->phase = static_cast<uint16_t>((index << 8) | (x & 0xFF));
}

int32_t snd7_lfo_value(const SoundLfo* lfo)
{
    if (lfo->delay_counter < lfo->delay)
        return 0;
    // Worked out in 64 bits so that the product cannot overflow before the shift. A sine of 127
    // with depth 127 and range 1 gives 127 x 127 x 64 >> 14 = 63, just under a semitone of pitch.
    int64_t value = static_cast<int64_t>(snd7_hw_sin(lfo->phase >> 8)) * lfo->depth * lfo->range;
    value *= lfo->target == 1 ? 60 : 64;
    return static_cast<int32_t>(value >> 14);
}

// With update 0 the registers are recomputed from the current state, but envelope, automatic sweep
// and LFO stand still.
void snd7_channel_main(int32_t update)
{
    for (SoundDriverChannel& channel : snd7_channel_state.snd7_channel) {
        if (!channel.active)
            continue;
        // A requested channel has not reached the hardware yet. Testing it for activity here would
        // end the note before it sounded.
        if (channel.start_request) {
            channel.sync_flags |= kSyncStart;
            channel.start_request = 0;
        } else if (!snd7_hw_is_active(channel.number)) {
            finish(&channel);
            continue;
        }

        // All parts are in tenths of a decibel, so adding them multiplies the loudness factors.
        int32_t volume = channel.external_volume + channel.user_volume + decibel_square(channel.velocity)
            + snd7_channel_envelope(&channel, update);
        // Pitch counts 64 to a semitone: key 62 on root key 60 gives 128.
        int32_t pitch = (channel.key - channel.root_key) * 64 + channel.user_pitch;
        if (channel.sweep_pitch != 0 && channel.sweep_counter < channel.sweep_length) {
            // The offset shrinks evenly to nothing: a sweep of 128 over 4 updates adds 128, 96, 64
            // and 32. With the counter starting at 0, the test above also keeps a length of 0 out
            // of the division.
            int64_t remaining = static_cast<int64_t>(channel.sweep_length) - channel.sweep_counter;
            pitch += static_cast<int32_t>(channel.sweep_pitch * remaining / channel.sweep_length);
            if (update && channel.auto_sweep)
                channel.sweep_counter++;
        }

        // Read before the LFO moves on, so a note's first pass uses phase 0.
        int32_t lfo = snd7_lfo_value(&channel.lfo);
        if (update)
            snd7_lfo_update(&channel.lfo);
        int32_t lfoPan = 0;
        if (channel.lfo.target == 1) {
            // A volume of -32768 or less is left alone, so the LFO cannot lift it.
            if (volume >= -32767)
                volume += lfo;
        } else if (channel.lfo.target == 0) {
            pitch += lfo;
        } else if (channel.lfo.target == 2) {
            lfoPan = lfo;
        }

        int32_t pan = channel.instrument_pan + lfoPan;
        // Scales around the centre with rounding: range 64 turns a pan of 40 into 20. Range 127
        // bypasses this, as the formula would turn -64 into -63.
        if (channel.pan_range != 127)
            pan = (channel.pan_range * pan + 64) >> 7;

        // Only a released note ends by being quiet; a held one may fade below the limit and
        // return. The assignment discards a pending start and leaves the stop for sync, which
        // handles inactive channels too.
        if (channel.envelope_phase == kEnvelopeRelease && volume < kReleaseSilence) {
            channel.sync_flags = kSyncStop;
            finish(&channel);
            continue;
        }

        uint16_t volumeRegister = snd7_hw_calc_volume(volume);
        uint16_t timer = static_cast<uint16_t>(snd7_hw_calc_timer(channel.wave.timer, pitch));
        if (channel.type == kSoundChannelPsg)
            timer &= 0xFFFC;
        // The user pan is added after the range scaling, so pan_range does not narrow it. A user
        // pan of 20 with a pan of 50 makes 134, held to 127.
        int32_t hardwarePan = channel.user_pan + pan + 64;
        hardwarePan = hardwarePan < 0 ? 0 : (hardwarePan > 127 ? 127 : hardwarePan);
        // Only changed values raise a flag, so sync leaves registers that already match alone.
        if (volumeRegister != channel.volume_register) {
            channel.volume_register = volumeRegister;
            channel.sync_flags |= kSyncVolume;
        }
        if (timer != channel.timer) {
            channel.timer = timer;
            channel.sync_flags |= kSyncTimer;
        }
        if (hardwarePan != channel.pan) {
            channel.pan = static_cast<uint8_t>(hardwarePan);
            channel.sync_flags |= kSyncPan;
        }
    }
}

void snd7_channel_sync()
{
    // The first pass writes settings for all flagged channels and the second sets the start bits,
    // so notes begun in one update start close together.
    for (SoundDriverChannel& channel : snd7_channel_state.snd7_channel) {
        if (channel.sync_flags == 0)
            continue;
        int32_t number = channel.number;
        int32_t volume = channel.volume_register & 0xFF;
        uint32_t divider = channel.volume_register >> 8;
        // A channel just taken over and started carries both flags; the old sound has to stop
        // before the new setup is written.
        if (channel.sync_flags & kSyncStop)
            snd7_hw_stop(number, 0);
        // A start writes volume, timer and pan along with the rest, so their own flags matter only
        // without it.
        if (channel.sync_flags & kSyncStart) {
            if (channel.type == kSoundChannelPcm)
                snd7_hw_setup_pcm(number, channel.data_address, channel.wave.format, channel.wave.loop ? 1 : 2,
                    channel.wave.loop_start, channel.wave.length, volume, divider, channel.timer, channel.pan);
            else if (channel.type == kSoundChannelPsg)
                snd7_hw_setup_psg(number, channel.data_address, volume, divider, channel.timer, channel.pan);
            else
                snd7_hw_setup_noise(number, volume, divider, channel.timer, channel.pan);
        } else {
            if (channel.sync_flags & kSyncTimer)
                snd7_hw_set_timer(number, channel.timer);
            if (channel.sync_flags & kSyncVolume)
                snd7_hw_set_volume(number, volume, divider);
            if (channel.sync_flags & kSyncPan)
                snd7_hw_set_pan(number, channel.pan);
        }
    }
    for (SoundDriverChannel& channel : snd7_channel_state.snd7_channel) {
        if (channel.sync_flags == 0)
            continue;
        if (channel.sync_flags & kSyncStart)
            set_cnt_start(channel.number);
        // Cleared only in this pass, because the start flag is still needed after the first one.
        channel.sync_flags = 0;
    }
}

void snd7_capture_setup(uint32_t capture, uint32_t format, uint32_t destination, uint32_t length, uint32_t repeat,
    uint32_t source, uint32_t add)
{
    if (snd7_engine_state.snd7_channels == nullptr || capture > 1)
        return;
    // The repeat bit is inverted: bit 2 is set for a capture that runs once. Source 1, format 1,
    // no add and no repeat give 2 + 4 + 8 = 14. With one-bit arguments, bit 7, which
    // snd7_capture_is_active reads, stays clear.
    uint32_t control = add | (source << 1) | ((repeat == 0 ? 1u : 0u) << 2) | (format << 3);
    tamsel_sound_hw_write(snd7_engine_state.snd7_channels, kSoundRegCapture0 + capture, 1, control & 0xFF);
    tamsel_sound_hw_write(snd7_engine_state.snd7_channels, kCaptureDestination + 8 * capture, 4, destination);
    tamsel_sound_hw_write(snd7_engine_state.snd7_channels, kCaptureLength + 8 * capture, 2, length & 0xFFFF);
}

uint32_t snd7_capture_is_active(uint32_t capture)
{
    if (snd7_engine_state.snd7_channels == nullptr || capture > 1)
        return 0;
    return (tamsel_sound_hw_read(snd7_engine_state.snd7_channels, kSoundRegCapture0 + capture, 1) >> 7) & 1;
}

// Leaves the type to the caller, since it is stored outside these ten bytes. A refused address
// leaves the instrument unchanged.
int32_t read_settings(uint32_t address, SoundInstrument* instrument)
{
    const uint8_t* bytes = kest_probe_qv_address(address, kSettingsBytes);
    if (bytes == nullptr)
        return 0;
    instrument->wave = u16_at(bytes);
    instrument->slot = u16_at(bytes + 2);
    instrument->root_key = bytes[4];
    instrument->attack = bytes[5];
    instrument->decay = bytes[6];
    instrument->sustain = bytes[7];
    instrument->release = bytes[8];
    instrument->pan = bytes[9];
    return 1;
}

// Looks up the program's entry and, for key ranges and splits, the region for the key. On 0 the
// instrument may already hold a new type without its settings, so it must not be used.
int32_t snd7_bank_read_instrument(uint32_t bank, int32_t program, int32_t key, SoundInstrument* instrument)
{
    uint32_t count = 0;
    if (program < 0 || !read_u32(bank + kBankCount, &count) || static_cast<uint32_t>(program) >= count)
        return 0;
    uint32_t entry = 0;
    if (!read_u32(bank + kBankEntries + 4 * static_cast<uint32_t>(program), &entry))
        return 0;
    // An entry packs the type in its low byte and an offset from the bank above it: 0x00012001 is
    // type 1 at offset 0x120.
    uint8_t type = static_cast<uint8_t>(entry & 0xFF);
    uint32_t data = bank + (entry >> 8);

    uint32_t region;
    if (type >= kInstrumentPcm && type <= kInstrumentLastSingle) {
        instrument->type = type;
        return read_settings(data, instrument);
    }
    if (type == kInstrumentKeyRanges) {
        const uint8_t* range = kest_probe_qv_address(data, 2);
        if (range == nullptr || key < range[0] || key > range[1])
            return 0;
        // The two bytes give the first and last key, with one region for each key between them.
        // For keys 36..47, key 38 reads its region at data + 26.
        region = data + 2 + kRegionBytes * static_cast<uint32_t>(key - range[0]);
    } else if (type == kInstrumentKeySplits) {
        const uint8_t* upper = kest_probe_qv_address(data, 8);
        if (upper == nullptr)
            return 0;
        int32_t split = 0;
        // Takes the first split whose upper key is not below the note. With upper keys 47, 59 and
        // 127, key 50 falls in split 1, at data + 20. A key above all eight has no sound.
        while (split < 8 && upper[split] < key)
            split++;
        if (split == 8)
            return 0;
        region = data + 8 + kRegionBytes * static_cast<uint32_t>(split);
    } else {
        return 0;
    }
    const uint8_t* regionType = kest_probe_qv_address(region, 1);
    if (regionType == nullptr)
        return 0;
    instrument->type = regionType[0];
    return read_settings(region + 2, instrument);
}

// Gives the address of the wave header, not of its samples, or 0 when it cannot be found. Offset
// 0x200 in an archive at 0x02010000 gives 0x02010200.
uint32_t snd7_bank_wave(uint32_t archive, int32_t index)
{
    uint32_t offset = 0;
    if (archive == 0 || index < 0 || !read_u32(archive + kArchiveOffsets + 4 * static_cast<uint32_t>(index), &offset))
        return 0;
    return offset <= kArchiveRelativeMax ? archive + offset : offset;
}

// Starts the channel first and applies the instrument's settings only if that worked. Answers 0
// when the wave is missing or the channel cannot play the type, such as a pulse wave outside
// channels 8..13.
int32_t snd7_bank_note_on(SoundDriverChannel* channel, int32_t key, int32_t velocity, int32_t length, uint32_t bank,
    const SoundInstrument* instrument)
{
    int32_t release = instrument->release;
    // Length -1 replaces the caller's length. Release setting 0 becomes rate 1, the slowest that
    // rate_of gives.
    if (release == kReleaseForever) {
        length = -1;
        release = 0;
    }
    int32_t started = 0;
    switch (instrument->type) {
    case kInstrumentPcm: {
        uint32_t archive = 0;
        uint32_t count = 0;
        uint32_t offset = 0;
        // The slot selects one of the bank's links, eight bytes apart: slot 1 is read at bank +
        // 32. A link of 0 means that no archive is attached.
        if (!read_u32(bank + kBankLinks + 8u * instrument->slot, &archive) || archive == 0)
            return 0;
        if (!read_u32(archive + kArchiveCount, &count) || instrument->wave >= count)
            return 0;
        // An offset of 0 marks an entry without a wave. The samples follow directly after the
        // wave's 12-byte header.
        if (!read_u32(archive + kArchiveOffsets + 4u * instrument->wave, &offset) || offset == 0)
            return 0;
        uint32_t wave = offset <= kArchiveRelativeMax ? archive + offset : offset;
        started = snd7_channel_start_pcm(channel, wave, wave + kWaveHeaderBytes, length);
        break;
    }
    case kInstrumentPsg: started = snd7_channel_start_psg(channel, instrument->wave, length); break;
    case kInstrumentNoise: started = snd7_channel_start_noise(channel, length); break;
    case kInstrumentDirectPcm: {
        // For this type the wave and slot fields are the low and high halves of one address:
        // 0x4000 and 0x0200 give 0x02004000. No archive is involved.
        uint32_t wave = instrument->wave | (static_cast<uint32_t>(instrument->slot) << 16);
        if (wave == 0)
            return 0;
        started = snd7_channel_start_pcm(channel, wave, wave + kWaveHeaderBytes, length);
        break;
    }
    default: return 0;
    }
    if (!started)
        return 0;
    // These may follow the start because the start only set the request; main reads them when it
    // first computes the note.
    channel->key = static_cast<uint8_t>(key);
    channel->velocity = static_cast<uint8_t>(velocity);
    channel->root_key = instrument->root_key;
    snd7_channel_set_attack(channel, instrument->attack);
    snd7_channel_set_decay(channel, instrument->decay);
    snd7_channel_set_sustain(channel, instrument->sustain);
    snd7_channel_set_release(channel, release);
    // Banks store pan as 0..127 with 64 in the centre; the channel keeps it signed, -64..63, so
    // that main can scale and add it.
    channel->instrument_pan = static_cast<int8_t>(instrument->pan - 64);
    return 1;
}
