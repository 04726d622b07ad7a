// The sound driver's channels: one software record for each of the 16 hardware channels. The sequencer asks for a
// channel for every note (the allocator picks one by priority and loudness), the bank reader finds the instrument of a
// program and key in an instrument bank (SBNK) and starts the channel with a wave of a wave archive (SWAR), a pulse
// duty or noise. Once per run of the sound thread the channel main turns each channel's envelope, pitch, sweep, LFO,
// volume and pan into register values, and the synchronisation writes the changes through the hardware layer,
// starting the new sounds together. Banks, archives and waves are read from handheld memory through the address
// probe; the tables come from the ARM7 segment.
#pragma once

#include <cstdint>

struct SoundDriverChannel;

// Called when a channel is taken from its owner or freed (reason 0) or when its sound finished (reason 1).
using SoundChannelCallback = void (*)(SoundDriverChannel* channel, int32_t reason, void* data);

// Channel types.
inline constexpr uint8_t kSoundChannelPcm = 0;
inline constexpr uint8_t kSoundChannelPsg = 1;
inline constexpr uint8_t kSoundChannelNoise = 2;
// Envelope phases.
inline constexpr uint8_t kEnvelopeAttack = 0;
inline constexpr uint8_t kEnvelopeDecay = 1;
inline constexpr uint8_t kEnvelopeSustain = 2;
inline constexpr uint8_t kEnvelopeRelease = 3;
// Sync flags.
inline constexpr uint8_t kSyncStart = 1 << 0;
inline constexpr uint8_t kSyncStop = 1 << 1;
inline constexpr uint8_t kSyncTimer = 1 << 2;
inline constexpr uint8_t kSyncVolume = 1 << 3;
inline constexpr uint8_t kSyncPan = 1 << 4;
// The envelope level of silence: -72.3 dB x 128.
inline constexpr int32_t kEnvelopeSilent = -92544;
// Offsets in the ARM7 segment of the channel tables.
inline constexpr uint32_t kSnd7SegmentDecibelSquare = 0xF180; // 128 s16
inline constexpr uint32_t kSnd7SegmentDividerShift = 0xF280; // 4 bytes
inline constexpr uint32_t kSnd7SegmentSearchOrder = 0xF284; // 16 bytes
inline constexpr uint32_t kSnd7SegmentAttackTable = 0xF294; // 19 bytes

// Low-frequency oscillator of a channel.
struct SoundLfo {
    uint8_t target; // 0 pitch, 1 volume, 2 pan
    uint8_t speed;
    uint8_t depth;
    uint8_t range;
    uint16_t delay; // updates before it starts
    uint16_t delay_counter;
    uint16_t phase; // high byte: the sine index
};

// A wave's header as read from its archive.
struct SoundWave {
    uint8_t format; // 0 PCM8, 1 PCM16, 2 IMA-ADPCM
    uint8_t loop; // non-zero: loops
    uint16_t sample_rate;
    uint16_t timer;
    uint16_t loop_start; // words
    uint32_t length; // words
};

struct SoundDriverChannel {
    uint16_t number; // hardware channel 0..15
    uint8_t type; // kSoundChannelPcm, Psg or Noise
    uint8_t envelope_phase; // kEnvelopeAttack .. kEnvelopeRelease
    uint8_t active;
    uint8_t start_request;
    uint8_t auto_sweep; // 1: the sweep advances at every update of the channel main, 0: at every sequencer tick
    uint8_t sync_flags; // kSync*
    uint8_t pan_range; // 127 = full
    uint8_t root_key; // the key at which the wave plays unshifted
    int16_t external_volume; // tenths of a decibel
    uint8_t key;
    uint8_t velocity;
    int8_t instrument_pan;
    int8_t user_pan;
    int16_t user_volume; // tenths of a decibel
    int16_t user_pitch; // 1/64 semitones
    int32_t envelope_level; // tenths of a decibel x 128
    int32_t sweep_counter;
    int32_t sweep_length;
    uint8_t attack;
    uint8_t sustain;
    uint16_t decay_rate;
    uint16_t release_rate;
    uint8_t priority;
    uint8_t pan; // the last hardware pan computed, 0..127
    uint16_t volume_register; // volume byte OR (divider << 8), the last computed
    uint16_t timer; // the last timer computed
    SoundLfo lfo;
    int16_t sweep_pitch; // 1/64 semitones
    int32_t length; // remaining sequencer ticks of the note, -1 = unlimited
    SoundWave wave;
    uint32_t data_address; // handheld address of the samples (PSG: the duty)
    SoundChannelCallback callback;
    void* callback_data; // the owner
    SoundDriverChannel* next; // the next channel of the owner's list
};

// An instrument found in a bank: the region's or entry's type and its settings.
struct SoundInstrument {
    uint8_t type; // 1 PCM from an archive, 2 PSG, 3 noise, 4 PCM at an address; others play nothing
    uint16_t wave; // wave index (PSG: the duty); type 4: the low half of the wave address
    uint16_t slot; // wave archive slot 0..3; type 4: the high half of the wave address
    uint8_t root_key;
    uint8_t attack;
    uint8_t decay;
    uint8_t sustain;
    uint8_t release;
    uint8_t pan;
};

// Numbers the 16 channels, clears their start requests, active and sync flags, and both lock masks.
void snd7_channel_init();
int32_t snd7_channel_count();
SoundDriverChannel* snd7_channel_at(int32_t index);
// Takes a channel of `mask` for a sound of `priority` (strong requests may take weakly locked channels); nullptr when
// every allowed channel plays at a higher priority.
SoundDriverChannel* snd7_channel_alloc(
    uint32_t mask, int32_t priority, int32_t strong, SoundChannelCallback callback, void* data);
SoundDriverChannel* snd7_channel_alloc_wave(
    uint32_t mask, int32_t priority, int32_t strong, SoundChannelCallback callback, void* data);
// Frees the channels of `mask` that are not locked (their owners hear reason 0).
void snd7_channel_free(uint32_t mask);
// Frees the channels of `mask` and locks them (weakly when `weak` bit 0 is set).
void snd7_channel_lock(uint32_t mask, uint32_t weak);
void snd7_channel_unlock(uint32_t mask, uint32_t weak);
uint32_t snd7_channel_locked(uint32_t weak);
// Starts a wave (header at `wave`, samples at `samples`); 1, or 0 when the header cannot be read.
int32_t snd7_channel_start_pcm(SoundDriverChannel* channel, uint32_t wave, uint32_t samples, int32_t length);
// Starts a pulse wave of `duty` (channels 8..13 only); 1 when started.
int32_t snd7_channel_start_psg(SoundDriverChannel* channel, uint32_t duty, int32_t length);
// Starts noise (channels 14 and 15 only); 1 when started.
int32_t snd7_channel_start_noise(SoundDriverChannel* channel, int32_t length);
void snd7_channel_start(SoundDriverChannel* channel, int32_t length);
void snd7_channel_set_attack(SoundDriverChannel* channel, int32_t attack);
void snd7_channel_set_decay(SoundDriverChannel* channel, int32_t decay);
void snd7_channel_set_sustain(SoundDriverChannel* channel, int32_t sustain);
void snd7_channel_set_release(SoundDriverChannel* channel, int32_t release);
// The decay or release rate of a setting 0..127 (0xFFFFFFFF for 127).
uint32_t snd7_release_rate(int32_t value);
void snd7_channel_release(SoundDriverChannel* channel);
uint8_t snd7_channel_is_active(const SoundDriverChannel* channel);
void snd7_channel_forget_callback(SoundDriverChannel* channel);
// Stops every active PCM channel playing samples at start..end.
void snd7_channel_invalidate_wave(uint32_t start, uint32_t end);
// The envelope in tenths of a decibel, advanced one step when `update` is set.
int32_t snd7_channel_envelope(SoundDriverChannel* channel, int32_t update);
// Turns every active channel's state into register values (advancing envelopes, sweeps and LFOs when `update`).
void snd7_channel_main(int32_t update);
// Writes the changed register values to the hardware and starts the new sounds together.
void snd7_channel_sync();
void snd7_lfo_init(SoundLfo* lfo);
// Advances an LFO by one update.
void snd7_lfo_update(SoundLfo* lfo);
// The LFO's value: 0 during its delay, else (sine x depth x range x 64, or x 60 for the volume) >> 14.
int32_t snd7_lfo_value(const SoundLfo* lfo);
// Programs capture 0 or 1 (not modelled by the hardware).
void snd7_capture_setup(uint32_t capture, uint32_t format, uint32_t destination, uint32_t length, uint32_t repeat,
    uint32_t source, uint32_t add);
uint32_t snd7_capture_is_active(uint32_t capture);
// Reads a 10-byte settings block; 1, or 0 when it cannot be read.
int32_t read_settings(uint32_t address, SoundInstrument* instrument);
// Finds the instrument of `program` for `key` in a bank; 1 when found.
int32_t snd7_bank_read_instrument(uint32_t bank, int32_t program, int32_t key, SoundInstrument* instrument);
// Starts `channel` with an instrument; 1 when started.
int32_t snd7_bank_note_on(SoundDriverChannel* channel, int32_t key, int32_t velocity, int32_t length, uint32_t bank,
    const SoundInstrument* instrument);
// The handheld address of wave `index` of a wave archive (0 when there is none).
uint32_t snd7_bank_wave(uint32_t archive, int32_t index);
