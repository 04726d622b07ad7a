// Fixed tables of the sound driver's hardware layer.
#pragma once

#include <cstdint>

// Entries of the pitch table: one octave in 1/64 semitones.
inline constexpr int kSnd7PitchEntries = 768;

// Timer fractions of the pitches 0..767 (1/64 semitones) of one octave, in 1/65536.
extern const uint16_t kSnd7PitchTable[kSnd7PitchEntries];
