// The services of the sound hardware model and of the SND hardware layer that the driver pack and the stream
// player call, while the model is being built in its own files. Replaced when the sound hardware model
// (sound_hw.h) and the SND hardware layer (snd7_hw.h) land: the names and signatures are theirs.
#pragma once

#include <cstdint>

// The memory reader of the hardware model: the native pointer of a handheld address, or null.
using SoundMemoryReader = const uint8_t* (*)(uint32_t address);

// The register file of the 16-channel sound hardware model (least form: the register image and the reader).
struct SoundHwModel {
    uint8_t registers[0x120]; // the register image, by offset from the sound register base
    SoundMemoryReader reader; // where samples are read
    uint64_t cycles; // cycles stepped since the reset
};

// Clears the whole record and sets the memory reader.
void tamsel_sound_hw_reset(SoundHwModel* hw, SoundMemoryReader reader);
// Register write of width 1, 2 or 4 bytes at a register offset; out-of-range writes are ignored.
void tamsel_sound_hw_write(SoundHwModel* hw, uint32_t offset, uint32_t width, uint32_t value);
// The little-endian value of width bytes at a register offset; 0 out of range.
uint32_t tamsel_sound_hw_read(const SoundHwModel* hw, uint32_t offset, uint32_t width);
// Advances the channels by a number of sound-processor cycles.
void tamsel_sound_hw_step(SoundHwModel* hw, uint32_t cycles);
// Decodes `words` 32-bit words of sample data of format 0 (PCM8), 1 (PCM16) or 2 (IMA-ADPCM) into `out`; answers
// the number of samples written (0 for another format).
uint32_t tamsel_sound_decode(const uint8_t* source, uint32_t words, uint32_t format, int16_t* out);

// Binds the pack's 724-byte volume table (null unbinds it).
void snd7_set_volume_table(const uint8_t* table);
// The volume table byte at index 0..723, or 0 without a table.
uint8_t snd7_volume_table(uint32_t index);
