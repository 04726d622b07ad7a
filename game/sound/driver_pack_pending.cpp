// Least forms of the hardware model and SND layer services the driver pack and the stream player call; replaced
// when the sound hardware model and the SND hardware layer land.
#include "game/sound/driver_pack_pending.h"

#include <cstring>

namespace {

// Bytes of the register image.
constexpr uint32_t kRegisterBytes = sizeof(SoundHwModel::registers);
// Bytes of the volume table.
constexpr uint32_t kVolumeTableBytes = 724;

// The bound volume table, or null.
const uint8_t* volume_table = nullptr;

// The standard IMA ADPCM step table.
constexpr int32_t kImaSteps[89] = { 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55,
    60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544,
    598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660,
    4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350,
    22385, 24623, 27086, 29794, 32767 };
// Step index changes by the low three bits of a nibble.
constexpr int32_t kImaIndexSteps[8] = { -1, -1, -1, -1, 2, 4, 6, 8 };

} // namespace

void tamsel_sound_hw_reset(SoundHwModel* hw, SoundMemoryReader reader)
{
    // The clear also wipes the reader field, so the reader has to be stored after it.
    std::memset(hw, 0, sizeof(*hw));
    hw->reader = reader;
}

void tamsel_sound_hw_write(SoundHwModel* hw, uint32_t offset, uint32_t width, uint32_t value)
{
    // An access that runs past the end is dropped whole, never in part: with 0x120 register bytes,
    // 4 bytes at 0x11C fit, while 4 bytes at 0x11E write nothing.
    if (offset + width > kRegisterBytes)
        return;
    // Low byte first, so a 2-byte write of 0x1234 stores 0x34 and then 0x12.
    for (uint32_t i = 0; i < width; ++i)
        hw->registers[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t tamsel_sound_hw_read(const SoundHwModel* hw, uint32_t offset, uint32_t width)
{
    if (offset + width > kRegisterBytes)
        return 0;
    uint32_t value = 0;
    for (uint32_t i = 0; i < width; ++i)
        value |= static_cast<uint32_t>(hw->registers[offset + i]) << (8 * i);
    return value;
}

// Only the cycle count moves here; the registers keep what was last written.
void tamsel_sound_hw_step(SoundHwModel* hw, uint32_t cycles)
{
    hw->cycles += cycles;
}

// The caller sizes `out`: words * 4 samples for format 0, words * 2 for format 1 and (words - 1) *
// 8 for format 2, whose first word is a header.
uint32_t tamsel_sound_decode(const uint8_t* source, uint32_t words, uint32_t format, int16_t* out)
{
    uint32_t written = 0;
    if (format == 0) {
        for (uint32_t i = 0; i < words * 4; ++i)
            out[written++] = static_cast<int16_t>(static_cast<int8_t>(source[i]) * 256);
    } else if (format == 1) {
        for (uint32_t i = 0; i < words * 2; ++i)
            out[written++] = static_cast<int16_t>(source[2 * i] | (source[2 * i + 1] << 8));
    } else if (format == 2 && words >= 1) {
        int32_t sample = static_cast<int16_t>(source[0] | (source[1] << 8));
        int32_t index = source[2] & 0x7F;
        if (index > 88)
            index = 88;
        // Nibble 8 is the low half of byte 4, just past the header; the low nibble of each byte
        // comes first.
        for (uint32_t i = 8; i < words * 8; ++i) {
            uint32_t nibble = (source[i / 2] >> (4 * (i & 1))) & 15u;
            int32_t step = kImaSteps[index];
            // Each shift truncates by itself, so the terms can't be merged into one
            // multiplication. With step 7, nibble 5 gives 0 + 1 + 7 = 8, and the index then rises
            // by 4.
            int32_t difference = step >> 3;
            if ((nibble & 1) != 0)
                difference += step >> 2;
            if ((nibble & 2) != 0)
                difference += step >> 1;
            if ((nibble & 4) != 0)
                difference += step;
            sample = (nibble & 8) != 0 ? (sample - difference < -32767 ? -32767 : sample - difference)
                                       : (sample + difference > 32767 ? 32767 : sample + difference);
            index += kImaIndexSteps[nibble & 7];
            // Keeps the next lookup inside the 89 steps.
            index = index < 0 ? 0 : (index > 88 ? 88 : index);
            out[written++] = static_cast<int16_t>(sample);
        }
    }
    return written;
}

// Keeps the pointer without copying, so the table must outlive its binding.
void snd7_set_volume_table(const uint8_t* table)
{
    volume_table = table;
}

uint8_t snd7_volume_table(uint32_t index)
{
    return volume_table != nullptr && index < kVolumeTableBytes ? volume_table[index] : 0;
}
