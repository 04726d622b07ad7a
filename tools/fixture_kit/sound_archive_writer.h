// A sound archive (SDAT) and an ARM7 program in the layouts that the setup worker reads to build the sound driver
// pack, with invented contents. SoundArchiveWriter::sample() is the kit's archive: it yields exactly the 363
// records the game accepts:
//   file 0  a sequence (program 0, one note, the end)          sequence 0, bank 0
//   file 1  a sequence (program 1, a PSG note, the end)        sequence 1, bank 0 (shares bank 0 with sequence 0)
//   file 2  sequence archive 0 (present, yields no record)
//   file 3  sequence archive 1: 64 entries, entry 7 without a sequence (0xFFFFFFFF), on bank 1, player 1
//   file 4  bank 0: wave archive 0 in slot 0, the other slots empty
//   file 5  bank 1: all four slots empty (PSG instruments only)
//   file 6  wave archive 0: one looped square wave
//   file 7  the stream (kit::stream_file())
//   sequences 2..299 on file 0 with bank 1 and player 2, except sequence 5, which is absent
// so 299 sequences + 63 archived sequences + the stream.
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kit {

struct ArchiveSequence {
    uint32_t file = 0;
    uint16_t bank = 0;
    uint8_t volume = 100;
    uint8_t channel_priority = 64;
    uint8_t player_priority = 64;
    uint8_t player = 0;
};

struct ArchiveBank {
    uint32_t file = 0;
    std::array<uint16_t, 4> wave_archives { 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF };
};

struct ArchiveStream {
    uint32_t file = 0;
    uint8_t volume = 0;
    uint8_t priority = 0;
};

// One record of a sequence archive; nullopt is an entry without a sequence (offset 0xFFFFFFFF).
struct ArchiveRecord {
    uint32_t offset = 0; // from the start of the archive's sequence data
    uint16_t bank = 0;
    uint8_t volume = 90;
    uint8_t channel_priority = 32;
    uint8_t player_priority = 48;
    uint8_t player = 1;
};

class SoundArchiveWriter {
public:
    // The kit's archive described above.
    static SoundArchiveWriter sample();

    std::vector<Bytes> files; // by file id
    std::vector<std::optional<ArchiveSequence>> sequences;
    std::vector<std::optional<uint32_t>> sequence_archives; // file ids
    std::vector<std::optional<ArchiveBank>> banks;
    std::vector<std::optional<uint32_t>> wave_archives; // file ids
    std::vector<std::optional<uint16_t>> players; // track channel masks
    std::vector<std::optional<ArchiveStream>> streams;
    uint32_t groups = 0; // entries of the group list (each at offset 0)

    // Header, SYMB, INFO, FAT and FILE blocks.
    Bytes bytes() const;
    // Offsets of the blocks in bytes(): SYMB, INFO, FAT, FILE (tests damage them).
    static constexpr uint32_t kSymbOffset = 64;
    static constexpr uint32_t kInfoOffset = 80;
};

// A sequence file ("SSEQ") around code: its data at offset 28 (the u32 at byte 24).
Bytes sequence_file(const Bytes& code);
// A sequence archive ("SSAR"): its records from byte 32, its data after them.
Bytes sequence_archive_file(const Bytes& data, const std::vector<std::optional<ArchiveRecord>>& records);

// The ARM7 program: a 0x200-byte static part holding the module parameters at 0x158, the autoload data (the
// segment for work memory at 0x037F8000, then 0x100 bytes for main memory at 0x027C0000), then the autoload list.
Bytes arm7_program(const Bytes& segment);
// The ARM7 segment of the kit's driver tables (kit::Arm7SegmentWriter) inside the program.
Bytes arm7_program();

// kest_fixture fuzz-seed-sound-archive DIR: the kit's archive with a short stream file, and damaged forms of it.
int run_fuzz_seed_sound_archive_command(int argc, char** argv);

} // namespace kit
