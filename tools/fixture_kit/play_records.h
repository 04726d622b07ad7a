// The CO part of the play-records block (4,188 bytes, the game's gPlayRecords) as the tests set it up and read it
// back: each CO 0..27 has a 28-byte record from byte 56 whose first u32 holds the experience in bits 0..18 and other
// settings in bits 19..31; the u32 at byte 956 is the rank total of CO 1..27.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

inline constexpr uint32_t kPlayCoRecordsAt = 56;
inline constexpr uint32_t kPlayCoRecordBytes = 28;
inline constexpr uint32_t kPlayCoRankTotalAt = 956;
inline constexpr uint32_t kPlayCoIds = 28;

// The byte offset of CO co's first word.
inline constexpr uint32_t play_co_word_at(uint32_t co)
{
    return kPlayCoRecordsAt + kPlayCoRecordBytes * co;
}

// A CO's first word from its experience (bits 0..18) and the settings above it (bits 19..31).
inline constexpr uint32_t play_co_word(uint32_t experience, uint32_t settings = 0)
{
    return (experience & 0x7FFFFu) | settings << 19;
}

// The settings of a CO's first word: bits 27..29 the palette variant, bit 30 the picture variant, bit 31 the CO
// unlocked. The four Versus skill sets of the record are u32s from its byte 12.
inline constexpr uint32_t kPlayCoPaletteShift = 27;
inline constexpr uint32_t kPlayCoPictureBit = 1u << 30;
inline constexpr uint32_t kPlayCoUnlockedBit = 1u << 31;
inline constexpr uint32_t kPlayCoVersusSetsAt = 12;

// Writes and reads a little-endian u32 at a byte offset of a block of memory; the four bytes must lie inside it.
inline void poke_u32le(uint8_t* block, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        block[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t peek_u32le(const uint8_t* block, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(block[at + i]) << (8 * i);
    return value;
}

// Sets bits of CO co's first word in a play-records block (the CO unlocked bit as the ending's awards set it).
inline void play_co_set_bits(uint8_t* records, uint32_t co, uint32_t bits)
{
    poke_u32le(records, play_co_word_at(co), peek_u32le(records, play_co_word_at(co)) | bits);
}

} // namespace kit
