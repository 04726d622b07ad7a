// The sound driver pack (build/native-audio-driver/kest.bin, "KRX4"), written from invented contents: an ARM7
// segment of the right size with the tables the driver reads (quarter sine, decibel-square table, divider shifts,
// channel search order, attack table, master pan, random seed), a volume table, and a data image of the handheld's
// main memory from address 0x02000000 holding sequence files, sequence archives, two instrument banks, one wave
// archive and the one stream of the accepted layout (silence), with exactly 363 records:
//   ids 0..299            plain sequences (a program change, one note, the end)
//   ids 65536..65567      entries 0..31 of sequence archive 1
//   ids 131072..131087    entries 0..15 of sequence archive 2
//   ids 196608..196614    entries 0..6 of sequence archive 3 (the infantry's cutscene footsteps)
//   ids 262144..262150    entries 0..6 of sequence archive 4 (the other foot units' cutscene footsteps)
//   id 0x70000000         the stream
// The kit keeps its own copy of every size and offset, apart from the game's.
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// One 24-byte sound record.
struct SoundPackRecord {
    uint32_t id = 0;
    uint32_t address = 0;
    uint32_t offset = 0;
    uint32_t bank = 0;
    uint32_t channel_mask = 0;
    uint8_t volume = 0;
    uint8_t channel_priority = 0;
    uint8_t player_priority = 0;
    uint8_t player = 0;
};

class SoundPack {
public:
    static constexpr uint32_t kImageBase = 0x02000000;
    static constexpr uint32_t kSegmentBytes = 63624;
    static constexpr uint32_t kVolumeTableBytes = 724;
    static constexpr uint32_t kRecordBytes = 24;
    static constexpr uint32_t kRecordCount = 363;
    static constexpr uint32_t kStreamId = 0x70000000;
    static constexpr uint32_t kStreamBytes = 2432492;
    // Segment offsets of the tables the driver reads.
    static constexpr uint32_t kSineOffset = 0xF15C;
    static constexpr uint32_t kDecibelSquareOffset = 0xF180;
    static constexpr uint32_t kDividerShiftOffset = 0xF280;
    static constexpr uint32_t kSearchOrderOffset = 0xF284;
    static constexpr uint32_t kAttackTableOffset = 0xF294;
    static constexpr uint32_t kMasterPanOffset = 0xF7B8;
    static constexpr uint32_t kRandomSeedOffset = 0xF7BC;

    // The complete synthetic pack.
    SoundPack();

    // The parts, free to change before bytes() (a test's damaged pack).
    Bytes segment;
    Bytes volume_table;
    std::vector<SoundPackRecord> records;
    Bytes image;
    // The header's fields; none takes the parts' own sizes.
    std::optional<uint32_t> header_record_count;
    std::optional<uint32_t> header_data_bytes;
    std::optional<uint32_t> header_segment_bytes;
    std::string magic = "KRX4";

    // Handheld addresses of the instrument banks, the wave archive and the stream.
    uint32_t bank_address(int bank) const { return banks_[bank]; }
    uint32_t wave_archive_address() const { return wave_archive_; }
    uint32_t stream_address() const { return stream_; }
    // The index of the record with an id, or -1.
    int find(uint32_t id) const;
    // Appends a file to the image at the next 4-byte boundary, followed by 16 zero bytes; answers its address.
    uint32_t place(const Bytes& file);
    // Takes the stream (2.4 MB, the last file of the image) out: the image ends before it and its record becomes a
    // copy of sequence 0's under the id 0x60000000, so that the pack keeps its 363 records in ascending order. A pack
    // of about 0.1 MB that loads as the whole one does (nothing requires the stream), for fuzzing.
    SoundPack& drop_stream();

    // The header and the parts.
    Bytes bytes() const;
    // The records alone, 24 bytes each.
    Bytes record_bytes() const;
    // FNV-1a-64 of everything after the header (the digest the settings table pins as "kest.bin").
    uint64_t digest() const;

private:
    uint32_t banks_[2] = {};
    uint32_t wave_archive_ = 0;
    uint32_t stream_ = 0;
};

// The stream file of the accepted layout: a 2,432,492-byte STRM of stereo IMA-ADPCM silence.
Bytes stream_file();

// kest_fixture fuzz-seed-sound-pack DIR: seeds of the sound pack fuzz target. A seed's first byte picks the form:
// 0, the rest is a whole pack (damaged headers and short packs); 1, the rest is a header and the records that the
// fuzz target places between the kit pack's segment and volume table and its data image (of the pack without its
// stream, SoundPack::drop_stream).
int run_fuzz_seed_sound_pack_command(int argc, char** argv);

} // namespace kit
