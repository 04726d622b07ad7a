// The sound driver's hardware layer: the only way the modelled driver reaches the sound hardware. It programs
// channels for PCM, pulse (PSG) or noise sounds, changes their volume, pan and timer, stops them and reads their busy
// state; sets the master volume, master pan, surround decay and output selector; and turns the driver's musical
// units into register values: a pitch in 1/64 semitones into a timer, a volume in tenths of a decibel into a volume
// byte and divider. Every write goes to the hardware model the engine runs on (snd7_channels).
#pragma once

#include <cstdint>

// Offsets in the ARM7 segment of the initial master pan (s32) and of the quarter-wave sine table (33 bytes).
inline constexpr uint32_t kSnd7SegmentMasterPan = 0xF7B8;
inline constexpr uint32_t kSnd7SegmentSine = 0xF15C;
// Bytes of the pack's volume table: one per tenth of a decibel from -72.3 dB to 0.
inline constexpr uint32_t kSnd7VolumeTableBytes = 724;
// The quietest volume in tenths of a decibel.
inline constexpr int32_t kSnd7SilentDecibels = -723;
// Channels that follow the surround rule: all but 1 and 3.
inline constexpr uint32_t kSnd7SurroundMask = 0xFFF5;

// Clears the recorded volumes and pans and the surround decay; the master pan comes from the ARM7 segment.
void snd7_hw_reset();
// Programs a PCM or ADPCM sound (repeat 1 loop, 2 one-shot) with its start bit clear.
void snd7_hw_setup_pcm(int32_t channel, uint32_t address, uint32_t format, uint32_t repeat, uint32_t loop_start,
    uint32_t length, int32_t volume, uint32_t divider, uint32_t timer, int32_t pan);
// Programs a pulse wave of duty 0..7 (channels 8..13) with its start bit clear.
void snd7_hw_setup_psg(int32_t channel, uint32_t duty, int32_t volume, uint32_t divider, uint32_t timer, int32_t pan);
// Programs noise (channels 14, 15) with its start bit clear.
void snd7_hw_setup_noise(int32_t channel, int32_t volume, uint32_t divider, uint32_t timer, int32_t pan);
// Clears the start bit; `hold` (bit 0) keeps the last sample.
void snd7_hw_stop(int32_t channel, uint32_t hold);
// Sets the volume byte and divider.
void snd7_hw_set_volume(int32_t channel, int32_t volume, uint32_t divider);
// Sets the timer reload to -timer.
void snd7_hw_set_timer(int32_t channel, uint32_t timer);
// Sets the pan (0 left .. 64 centre .. 127 right), overridden by a master pan.
void snd7_hw_set_pan(int32_t channel, int32_t pan);
// 1 while the channel's start (busy) bit is set.
uint32_t snd7_hw_is_active(int32_t channel);
// The channel's control register.
uint32_t snd7_hw_control(int32_t channel);
// Sets the master pan: 0..127 overrides every channel's pan, a negative pan gives each channel its own back.
void snd7_hw_set_master_pan(int32_t pan);
// Sets the surround decay (0 off) and applies the surround rule to every channel but 1 and 3.
void snd7_hw_set_surround_decay(int32_t decay);
// Sets the master enable bit.
void snd7_hw_enable();
// Sets the master volume (0..127).
void snd7_hw_set_master_volume(uint32_t volume);
// Sets the output selectors (0..3 each) and the channel 1 and 3 routing bits.
void snd7_hw_set_output_selector(uint32_t left, uint32_t right, uint32_t channel1, uint32_t channel3);
// The timer for `base_timer` raised by `pitch` 1/64 semitones: 16 at least, 0xFFFFFFFF when over 65535.
uint32_t snd7_hw_calc_timer(uint32_t base_timer, int32_t pitch);
// (divider << 8) OR volume byte of a volume in tenths of a decibel.
uint16_t snd7_hw_calc_volume(int32_t decibels);
// The sine of index 0..127 (one full wave) from the segment's quarter-wave table.
int32_t snd7_hw_sin(int32_t index);
// The pitch table entry 0..767.
uint16_t snd7_pitch_table(int32_t index);
// The same as snd7_pitch_table.
uint16_t tamsel_snd7_pitch_table(int32_t index);
// Binds the pack's 724-byte volume table (nullptr unbinds it).
void snd7_set_volume_table(const uint8_t* table);
// The volume table's byte 0..723, 0 without a table.
uint8_t snd7_volume_table(int32_t index);

// Returns the layer to its state before any driver ran (no volume table, master pan none).
void port_snd7_hw_clear();
