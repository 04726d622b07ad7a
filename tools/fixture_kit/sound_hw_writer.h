// Sample memory and driver tables for the sound hardware model and the driver's hardware layer: sounds of the
// handheld's sample formats placed in a block of handheld memory, and an ARM7 segment and volume table with
// invented contents.
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kit {

// The handheld address where the pack's main memory image starts.
inline constexpr uint32_t kSampleMemoryBase = 0x02000000;
// Bytes of the driver's shared work area at the start of the pack's main memory image.
inline constexpr uint32_t kSharedWorkBytes = 1024;
// Bytes of the ARM7 segment.
inline constexpr uint32_t kArm7SegmentBytes = 63624;

// Handheld memory holding sounds one after another, each 4-byte aligned and followed by 16 zero bytes.
class SampleMemory {
public:
    explicit SampleMemory(uint32_t base = kSampleMemoryBase)
        : base_(base)
    {
    }

    // Places PCM8 samples; the sound's handheld address.
    uint32_t pcm8(const std::vector<int8_t>& samples);
    // Places PCM16 samples; the sound's handheld address.
    uint32_t pcm16(const std::vector<int16_t>& samples);
    // Places an IMA-ADPCM sound: the header {initial sample, step index byte, 0} and the nibbles (each 0..15), two
    // to a byte, low nibble first; the sound's handheld address.
    uint32_t adpcm(int16_t initial, uint8_t index, const std::vector<uint8_t>& nibbles);
    // Places raw bytes (a bank, a wave archive, ...); their handheld address.
    uint32_t place(const Bytes& bytes);
    // The whole image from base(), for binding as handheld memory.
    Bytes& image() { return bytes_; }
    // Makes reads at `address` and beyond answer nullptr, as if memory ended there (the bytes stay in place).
    void end_reads_at(uint32_t address) { readEnd_ = address; }
    // Native pointer of a handheld address inside the placed sounds (and before end_reads_at), else nullptr.
    const uint8_t* at(uint32_t address) const;
    // Native pointer of the placed bytes of a sound (as the decoder reads them).
    const uint8_t* data(uint32_t address) const { return bytes_.data() + (address - base_); }
    uint32_t base() const { return base_; }
    // First handheld address past the placed bytes.
    uint32_t end() const { return base_ + static_cast<uint32_t>(bytes_.size()); }

private:
    uint32_t base_;
    Bytes bytes_;
    uint32_t readEnd_ = 0xFFFFFFFF;
};

// `count` PCM8 samples first, first + step, ... (each kept in -128..127 by wrapping).
std::vector<int8_t> pcm8_ramp(size_t count, int first, int step);

// The ARM7 segment with the sound driver's tables at their offsets: the master pan (s32 at 0xF7B8), the
// quarter-wave sine table (33 bytes at 0xF15C), the decibel-square table (128 s16 at 0xF180), the divider shifts (4
// bytes at 0xF280), the channel search order (16 bytes at 0xF284) and the attack table (19 bytes at 0xF294). Other
// bytes are 0. Contents are invented.
struct Arm7SegmentWriter {
    Arm7SegmentWriter();

    int32_t master_pan = -1;
    std::array<uint8_t, 33> sine {}; // default: round(127 * sin(i * pi / 64)), 0 .. 127
    std::array<int16_t, 128> decibel_square {}; // default: -723 at 0, then round(400 * log10(i / 127)), 0 at 127
    std::array<uint8_t, 4> divider_shift { 0, 1, 2, 4 };
    std::array<uint8_t, 16> search_order { 4, 5, 6, 7, 2, 0, 3, 1, 8, 9, 10, 11, 14, 12, 15, 13 };
    std::array<uint8_t, 19> attack_table { 0, 1, 5, 14, 26, 38, 51, 63, 73, 84, 92, 100, 109, 116, 123, 127, 132, 137,
        143 };

    Bytes bytes() const;
};

// The pack's 724-byte volume table, invented: byte i = i * 127 / 723 (rounded down), 0 at -72.3 dB, 127 at 0 dB.
Bytes volume_table();

} // namespace kit
