// Constants and helpers that several sound files use with one meaning. Only the files of game/sound include it.
#pragma once

#include "game/sound/snd7_channel.h"
#include "game/sound/snd7_engine.h"
#include "game/sound/sound_hw.h"

#include <cstdint>

// Full gain of a music or stream player.
inline constexpr uint32_t kFullGain = 127;
// The level shift of each volume divider setting (CNT bits 8-9).
inline constexpr uint8_t kDividerShift[4] = { 0, 1, 2, 4 };
// The hardware channels that play noise.
inline constexpr uint32_t kFirstNoiseChannel = 14;
inline constexpr uint32_t kLastNoiseChannel = 15;

// A hardware channel's control register.
inline uint32_t channel_cnt(const SoundHwChannel& channel)
{
    return channel.reg[sound_reg_word(kSoundRegCnt)];
}

// The decibel-square table of the ARM7 segment: the volume in tenths of a decibel of a level 0..127; 0 while no
// segment is loaded.
// Fixed: a level above 127 (a sequence's volume, expression or velocity byte, or a sustain setting) reads the entry
// of its low 7 bits instead of the segment's bytes past the 128-entry table.
inline int32_t decibel_square(uint32_t level)
{
    if (snd7_engine_state.snd7_segment == nullptr)
        return 0;
    const uint8_t* entry = snd7_engine_state.snd7_segment + kSnd7SegmentDecibelSquare + 2 * (level & 0x7F);
    return static_cast<int16_t>(static_cast<uint16_t>(entry[0] | (entry[1] << 8)));
}

// Entries that sound_hold_samples may read past the last sample a step takes (never using them).
inline constexpr uint32_t kHoldSlack = 8;

// The sample each of `frames` steps ends on when every step adds `ticks` to a counter that stood at `start` and a
// sample is taken each `period` ticks: outputs[f] = samples[(start + (f + 1) x ticks) / period]. For ticks at most
// `period` (a step takes one sample at most), start + frames x ticks below 2^24 and `samples` readable kHoldSlack
// entries past the last one taken.
void sound_hold_samples(
    const int32_t* samples, uint32_t start, uint32_t ticks, uint32_t period, uint32_t frames, int32_t* outputs);
