// The reader of the handheld's sound archive (SDAT) as the sound driver pack needs it: the header, the four block
// offsets, the INFO lists of sequences, sequence archives, banks, wave archives, players, groups and streams, and
// the FAT. The archive is outside data: every offset and count is checked against the bytes that hold it, and a
// damaged archive throws SetupError (with no text of its own: the run reports "Setup failed: ").
#pragma once

#include "game/shell/runtime/rom_image.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace setup {

struct SdatSequence {
    uint32_t file = 0;
    uint16_t bank = 0;
    uint8_t volume = 0;
    uint8_t channel_priority = 0;
    uint8_t player_priority = 0;
    uint8_t player = 0;
};

struct SdatBank {
    uint32_t file = 0;
    std::array<uint16_t, 4> wave_archives {}; // 0xFFFF: an empty slot
};

struct SdatStream {
    uint32_t file = 0;
    uint8_t volume = 0;
    uint8_t priority = 0;
};

inline constexpr uint16_t kSdatNoWaveArchive = 0xFFFF;

// The entries of each kind by number; an absent entry (offset 0) is empty.
struct SoundArchive {
    std::vector<std::optional<SdatSequence>> sequences;
    std::vector<std::optional<uint32_t>> sequence_archives; // file ids
    std::vector<std::optional<SdatBank>> banks;
    std::vector<std::optional<uint32_t>> wave_archives; // file ids (the low 24 bits of the entry)
    std::vector<std::optional<uint16_t>> player_channel_masks;
    std::vector<std::optional<SdatStream>> streams;
    std::vector<native_rom::ByteView> files; // by file id, each inside the archive

    // The bytes of a file id; SetupError for an id outside the FAT.
    native_rom::ByteView file(uint32_t id) const;
};

// `size` bytes at `offset` of `bytes`, and the u32 there: SetupError ("") when they leave `bytes`. The pack writer
// reads the archive's files through them too.
native_rom::ByteView sound_slice(native_rom::ByteView bytes, uint64_t offset, uint64_t size);
uint32_t sound_u32(native_rom::ByteView bytes, uint64_t offset);

// Reads an archive; SetupError for a wrong header or tag, a non-empty group list, or any offset, count or size
// that leaves its block or the archive.
SoundArchive read_sound_archive(native_rom::ByteView bytes);

} // namespace setup
