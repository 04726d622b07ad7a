/*
 * Encodes samples into a growing block of emulated memory and builds the tables that go with it.
 * The sample methods turn their input into bytes and hand them to place(), whose returned address
 * at() later maps back to a native pointer. The segment writer fills its tables with defaults on
 * construction, and callers may change them before bytes() copies them to fixed offsets.
 */
#include "tools/fixture_kit/sound_hw_writer.h"

#include <cmath>
#include <numbers>

namespace kit {

namespace {

// Offsets of the driver's tables in the ARM7 segment.
constexpr uint32_t kMasterPanOffset = 0xF7B8;
constexpr uint32_t kSineOffset = 0xF15C;
constexpr uint32_t kDecibelSquareOffset = 0xF180;
constexpr uint32_t kDividerShiftOffset = 0xF280;
constexpr uint32_t kSearchOrderOffset = 0xF284;
constexpr uint32_t kAttackTableOffset = 0xF294;
// Zero bytes after every placed sound.
constexpr size_t kPadding = 16;

} // namespace

uint32_t SampleMemory::place(const Bytes& sound)
{
    // Padding is relative to the block's start, so addresses are aligned only if base_ is a
    // multiple of 4. Growing bytes_ can move it, which invalidates pointers obtained earlier.
    while (bytes_.size() % 4 != 0)
        bytes_.push_back(0);
    uint32_t address = base_ + static_cast<uint32_t>(bytes_.size());
    bytes_.insert(bytes_.end(), sound.begin(), sound.end());
    bytes_.insert(bytes_.end(), kPadding, 0);
    return address;
}

uint32_t SampleMemory::pcm8(const std::vector<int8_t>& samples)
{
    ByteWriter out;
    for (int8_t sample : samples)
        out.u8(static_cast<uint8_t>(sample));
    return place(out.data());
}

uint32_t SampleMemory::pcm16(const std::vector<int16_t>& samples)
{
    ByteWriter out;
    for (int16_t sample : samples)
        out.i16(sample);
    return place(out.data());
}

uint32_t SampleMemory::adpcm(int16_t initial, uint8_t index, const std::vector<uint8_t>& nibbles)
{
    ByteWriter out;
    out.i16(initial).u8(index).u8(0);
    for (size_t i = 0; i < nibbles.size(); i += 2) {
        uint32_t low = nibbles[i] & 0xF;
        // An odd count leaves the last high nibble 0: {1, 2, 3} becomes 0x21, 0x03.
        uint32_t high = i + 1 < nibbles.size() ? nibbles[i + 1] & 0xF : 0;
        out.u8(low | (high << 4));
    }
    return place(out.data());
}

const uint8_t* SampleMemory::at(uint32_t address) const
{
    // Testing against base_ first keeps the subtraction from wrapping. The padding after a sound
    // still counts as readable.
    if (address < base_ || address >= readEnd_ || address - base_ >= bytes_.size())
        return nullptr;
    return bytes_.data() + (address - base_);
}

std::vector<int8_t> pcm8_ramp(size_t count, int first, int step)
{
    // The cast through uint8_t wraps modulo 256, so 127 + 1 becomes -128.
    std::vector<int8_t> samples;
    for (size_t i = 0; i < count; i++)
        samples.push_back(static_cast<int8_t>(static_cast<uint8_t>(first + step * static_cast<int>(i))));
    return samples;
}

Arm7SegmentWriter::Arm7SegmentWriter()
{
    for (size_t i = 0; i < sine.size(); i++)
        sine[i] = static_cast<uint8_t>(std::lround(127.0 * std::sin(static_cast<double>(i) * std::numbers::pi / 64.0)));
    // Set by hand because log10(0) is minus infinity; the formula starts at index 1 and gives -119
    // at 64.
    decibel_square[0] = -723;
    for (size_t i = 1; i < decibel_square.size(); i++)
        decibel_square[i] = static_cast<int16_t>(std::lround(400.0 * std::log10(static_cast<double>(i) / 127.0)));
}

Bytes Arm7SegmentWriter::bytes() const
{
    Bytes segment(kArm7SegmentBytes, 0);
    uint32_t pan = static_cast<uint32_t>(master_pan);
    for (uint32_t i = 0; i < 4; i++)
        segment[kMasterPanOffset + i] = static_cast<uint8_t>(pan >> (8 * i));
    for (size_t i = 0; i < sine.size(); i++)
        segment[kSineOffset + i] = sine[i];
    for (size_t i = 0; i < decibel_square.size(); i++) {
        // Low byte first: -723 is 0xFD2D, stored as 0x2D, 0xFD. The 256 bytes end exactly where
        // the divider shifts begin, so this table has no room to grow.
        segment[kDecibelSquareOffset + 2 * i] = static_cast<uint8_t>(decibel_square[i] & 0xFF);
        segment[kDecibelSquareOffset + 2 * i + 1] = static_cast<uint8_t>((decibel_square[i] >> 8) & 0xFF);
    }
    for (size_t i = 0; i < divider_shift.size(); i++)
        segment[kDividerShiftOffset + i] = divider_shift[i];
    for (size_t i = 0; i < search_order.size(); i++)
        segment[kSearchOrderOffset + i] = search_order[i];
    for (size_t i = 0; i < attack_table.size(); i++)
        segment[kAttackTableOffset + i] = attack_table[i];
    return segment;
}

Bytes volume_table()
{
    Bytes table(724);
    // Multiplying first keeps the fraction until the end: 362 * 127 / 723 is 63, while 362 / 723
    // alone would be 0.
    for (uint32_t i = 0; i < table.size(); i++)
        table[i] = static_cast<uint8_t>(i * 127 / 723);
    return table;
}

} // namespace kit
