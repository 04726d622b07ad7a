#include "tools/fixture_kit/sound_pack_writer.h"

#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/fuzz_seeds.h"
#include "tools/fixture_kit/sound_hw_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit {

namespace {

// The zero bytes after each placed file.
constexpr uint32_t kFilePadding = 16;
// Plain sequences and the entries of sequence archives 1..4.
constexpr uint32_t kSequenceCount = 300;
constexpr uint32_t kArchiveEntries[4] = { 32, 16, 7, 7 };
// Sequences below this id are music (player 0); the others are effects.
constexpr uint32_t kMusicIds = 64;
// Offset of the commands in a sequence file (after the file header and the DATA block header).
constexpr uint32_t kSequenceDataOffset = 28;
// The stream's header fields.
constexpr uint32_t kStreamDataOffset = 104;
constexpr uint32_t kStreamBlocks = 2376;
// Sequence commands.
constexpr uint8_t kCommandProgram = 0x81;
constexpr uint8_t kCommandEnd = 0xFF;
// Instrument types of a bank.
constexpr uint8_t kInstrumentPcm = 1;
constexpr uint8_t kInstrumentPsg = 2;
constexpr uint8_t kInstrumentNoise = 3;
// A PI of its own (the kit does not rely on M_PI).
constexpr double kPi = 3.14159265358979323846;

// The standard file header of the archive's files: magic, byte order mark, version, size, header size, blocks.
void file_header(ByteWriter& w, const char* magic)
{
    w.text(magic).u16(0xFEFF).u16(0x0100).u32(0).u16(16).u16(1);
}

// Patches the file size (offset 8) and the DATA block size (offset 20) once the file is complete.
Bytes finish_file(ByteWriter& w)
{
    w.align(4);
    w.patch_u32(8, static_cast<uint32_t>(w.size()));
    w.patch_u32(20, static_cast<uint32_t>(w.size() - 16));
    return w.take();
}

// One note's commands: program, key, velocity, a variable-length length, the end.
void note_commands(ByteWriter& w, uint32_t program, uint32_t key, uint32_t length)
{
    w.u8(kCommandProgram).u8(program).u8(key).u8(100);
    if (length >= 0x80)
        w.u8(0x80 | (length >> 7));
    w.u8(length & 0x7F).u8(kCommandEnd);
}

Bytes sequence_file(uint32_t number)
{
    ByteWriter w;
    file_header(w, "SSEQ");
    w.text("DATA").u32(0).u32(kSequenceDataOffset);
    // Every tenth sequence plays the pulse instrument; music notes are longer.
    uint32_t program = number % 10 == 9 ? 1 : 0;
    note_commands(w, program, 48 + number % 24, number < kMusicIds ? 192 : 24);
    return finish_file(w);
}

// A sequence archive of `entries` entries; each entry one note (archives 3 and 4: the noise instrument).
// Answers the file and, through `offsets`, each entry's offset from the archive's data offset.
Bytes archive_file(uint32_t archive, uint32_t entries, uint32_t* data_offset, std::vector<uint32_t>* offsets)
{
    ByteWriter commands;
    for (uint32_t e = 0; e < entries; ++e) {
        offsets->push_back(static_cast<uint32_t>(commands.size()));
        uint32_t program = archive >= 3 ? 2 : 0;
        note_commands(commands, program, 60 + e, 12);
    }
    ByteWriter w;
    file_header(w, "SSAR");
    *data_offset = 32 + 12 * entries;
    w.text("DATA").u32(0).u32(*data_offset).u32(entries);
    for (uint32_t e = 0; e < entries; ++e)
        w.u32((*offsets)[e]).u16(archive == 2 ? 1 : 0).u8(100).u8(64).u8(32).u8(1).u16(0);
    w.bytes(commands.data());
    return finish_file(w);
}

Bytes wave_archive_file()
{
    ByteWriter w;
    file_header(w, "SWAR");
    w.text("DATA").u32(0).fill(32).u32(2);
    uint32_t first = 60 + 8;
    uint32_t second = first + 12 + 32;
    w.u32(first).u32(second);
    // Wave 0: PCM8 square wave of 32 samples, looped.
    w.u8(0).u8(1).u16(16364).u16(1024).u16(0).u32(8);
    for (int i = 0; i < 32; ++i)
        w.u8(i < 16 ? 64 : 0xC0);
    // Wave 1: PCM16 sine of 64 samples, looped.
    w.u8(1).u8(1).u16(32728).u16(512).u16(0).u32(32);
    for (int i = 0; i < 64; ++i)
        w.i16(static_cast<int32_t>(std::lround(12000.0 * std::sin(2.0 * kPi * i / 64.0))));
    return finish_file(w);
}

// A bank whose slot 0 links the wave archive: bank 0 has a PCM (wave 0), a pulse and a noise instrument, bank 1
// one PCM instrument (wave 1).
Bytes bank_file(int bank, uint32_t wave_archive)
{
    ByteWriter w;
    file_header(w, "SBNK");
    w.text("DATA").u32(0);
    w.u32(wave_archive).u32(0);
    for (int slot = 1; slot < 4; ++slot)
        w.u32(0).u32(0);
    const uint8_t types[3] = { kInstrumentPcm, kInstrumentPsg, kInstrumentNoise };
    uint32_t count = bank == 0 ? 3 : 1;
    w.u32(count);
    for (uint32_t i = 0; i < count; ++i)
        w.u32(types[i] | ((60 + 4 * count + 10 * i) << 8));
    for (uint32_t i = 0; i < count; ++i) {
        // wave index (the duty for the pulse), wave archive slot, root key, attack, decay, sustain, release, pan
        uint32_t wave = types[i] == kInstrumentPsg ? 3 : static_cast<uint32_t>(bank);
        w.u16(wave).u16(0).u8(60).u8(127).u8(110).u8(100).u8(120).u8(64);
    }
    return finish_file(w);
}

Bytes segment_bytes()
{
    Bytes segment(SoundPack::kSegmentBytes, 0);
    for (uint32_t i = 0; i <= 32; ++i)
        segment[SoundPack::kSineOffset + i] = static_cast<uint8_t>(std::lround(127.0 * std::sin(kPi / 64.0 * i)));
    for (uint32_t i = 0; i < 128; ++i) {
        long db = i == 0 ? -723 : std::max(-723L, std::lround(400.0 * std::log10(i / 127.0)));
        uint16_t value = static_cast<uint16_t>(static_cast<int16_t>(db));
        segment[SoundPack::kDecibelSquareOffset + 2 * i] = static_cast<uint8_t>(value);
        segment[SoundPack::kDecibelSquareOffset + 2 * i + 1] = static_cast<uint8_t>(value >> 8);
    }
    const uint8_t shifts[4] = { 0, 1, 2, 4 };
    std::memcpy(&segment[SoundPack::kDividerShiftOffset], shifts, 4);
    for (uint32_t i = 0; i < 16; ++i)
        segment[SoundPack::kSearchOrderOffset + i] = static_cast<uint8_t>(15 - i);
    // Attack multipliers for the settings 127 down to 109: 0 is an instant attack, larger ones are slower.
    const uint8_t attack[19] = { 0, 1, 5, 14, 26, 38, 51, 63, 73, 84, 92, 100, 109, 116, 123, 127, 132, 137, 143 };
    std::memcpy(&segment[SoundPack::kAttackTableOffset], attack, sizeof(attack));
    // No master pan (-1) and a seed of the driver's random generator.
    const uint32_t words[2] = { 0xFFFFFFFFu, 0x2468ACE1u };
    for (int k = 0; k < 2; ++k)
        for (int b = 0; b < 4; ++b)
            segment[SoundPack::kMasterPanOffset + 4 * k + b] = static_cast<uint8_t>(words[k] >> (8 * b));
    return segment;
}

// Volume bytes by tenths of a decibel + 723, with the divider ranges of the hardware layer applied (the byte is
// the level before the divider's shift).
Bytes volume_table_bytes()
{
    Bytes table(SoundPack::kVolumeTableBytes, 0);
    for (uint32_t i = 0; i < SoundPack::kVolumeTableBytes; ++i) {
        int db = static_cast<int>(i) - 723;
        double scale = db <= -241 ? 16.0 : db <= -121 ? 4.0 : db <= -61 ? 2.0 : 1.0;
        long value = std::lround(127.0 * std::pow(10.0, db / 200.0) * scale);
        table[i] = static_cast<uint8_t>(std::clamp(value, 0L, 127L));
    }
    return table;
}

} // namespace

Bytes stream_file()
{
    ByteWriter w;
    w.text("STRM").u16(0xFEFF).u16(0x0100).u32(SoundPack::kStreamBytes).u16(16).u16(2);
    w.text("HEAD").u32(80);
    // 24: wave type 2 (IMA-ADPCM), loop, 2 channels, a reserved byte, rate 22767, timer
    w.u8(2).u8(1).u8(2).u8(0).u16(22767).u16(736);
    w.u32(0).u32(2413380).u32(kStreamDataOffset).u32(kStreamBlocks).u32(512).u32(1016).u32(194).u32(380);
    w.fill(kStreamDataOffset - w.size());
    // Blocks of silence: sample 0 and step index 0 in every header, zero nibbles.
    w.fill(SoundPack::kStreamBytes - w.size());
    return w.take();
}

SoundPack::SoundPack()
    : segment(segment_bytes())
    , volume_table(volume_table_bytes())
    , image(kSharedWorkBytes, 0)
{
    wave_archive_ = place(wave_archive_file());
    banks_[0] = place(bank_file(0, wave_archive_));
    banks_[1] = place(bank_file(1, wave_archive_));
    for (uint32_t n = 0; n < kSequenceCount; ++n) {
        SoundPackRecord record;
        record.id = n;
        record.address = place(sequence_file(n)) + kSequenceDataOffset;
        record.bank = banks_[0];
        record.channel_mask = n < kMusicIds ? 0xFFFF : 0;
        record.volume = 100;
        record.channel_priority = 64;
        record.player_priority = n < kMusicIds ? 64 : 32;
        record.player = n < kMusicIds ? 0 : 1;
        records.push_back(record);
    }
    for (uint32_t archive = 1; archive <= 4; ++archive) {
        uint32_t data_offset = 0;
        std::vector<uint32_t> offsets;
        uint32_t address = place(archive_file(archive, kArchiveEntries[archive - 1], &data_offset, &offsets));
        for (uint32_t e = 0; e < offsets.size(); ++e) {
            SoundPackRecord record;
            record.id = archive * 65536 + e;
            record.address = address + data_offset;
            record.offset = offsets[e];
            record.bank = banks_[archive == 2 ? 1 : 0];
            record.volume = 100;
            record.channel_priority = 64;
            record.player_priority = 32;
            record.player = archive == 1 ? 2 : 1;
            records.push_back(record);
        }
    }
    stream_ = place(stream_file());
    SoundPackRecord stream;
    stream.id = kStreamId;
    stream.address = stream_;
    stream.offset = kStreamBytes;
    stream.volume = 127;
    stream.channel_priority = 64;
    stream.player_priority = 64;
    records.push_back(stream);
}

int SoundPack::find(uint32_t id) const
{
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].id == id)
            return static_cast<int>(i);
    return -1;
}

uint32_t SoundPack::place(const Bytes& file)
{
    image.resize((image.size() + 3) & ~size_t { 3 }, 0);
    uint32_t address = kImageBase + static_cast<uint32_t>(image.size());
    image.insert(image.end(), file.begin(), file.end());
    image.insert(image.end(), kFilePadding, 0);
    return address;
}

SoundPack& SoundPack::drop_stream()
{
    const int stream = find(kStreamId);
    if (stream < 0)
        return *this;
    image.resize(stream_ - kImageBase);
    SoundPackRecord& record = records[static_cast<size_t>(stream)];
    record = records[0];
    record.id = 0x60000000;
    stream_ = 0;
    return *this;
}

Bytes SoundPack::record_bytes() const
{
    ByteWriter w;
    for (const SoundPackRecord& r : records)
        w.u32(r.id)
            .u32(r.address)
            .u32(r.offset)
            .u32(r.bank)
            .u32(r.channel_mask)
            .u8(r.volume)
            .u8(r.channel_priority)
            .u8(r.player_priority)
            .u8(r.player);
    return w.take();
}

Bytes SoundPack::bytes() const
{
    ByteWriter w;
    w.text(magic);
    w.u32(header_segment_bytes.value_or(static_cast<uint32_t>(segment.size())));
    w.u32(header_record_count.value_or(static_cast<uint32_t>(records.size())));
    w.u32(header_data_bytes.value_or(static_cast<uint32_t>(image.size())));
    w.bytes(segment).bytes(volume_table).bytes(record_bytes()).bytes(image);
    return w.take();
}

uint64_t SoundPack::digest() const
{
    Bytes all = bytes();
    return fnv1a64(Bytes(all.begin() + 16, all.end()));
}

int run_fuzz_seed_sound_pack_command(int argc, char** argv)
{
    SoundPack pack;
    pack.drop_stream();
    Bytes whole = pack.bytes();
    // A seed is a mode byte followed by its input (sized once: growing a one-byte vector trips a false
    // out-of-bounds warning of the cross-compiler).
    auto raw = [](const Bytes& bytes) {
        Bytes seed(bytes.size() + 1, 0);
        std::copy(bytes.begin(), bytes.end(), seed.begin() + 1);
        return seed;
    };
    auto spliced = [&](const SoundPack& p) {
        Bytes all = p.bytes();
        Bytes records = p.record_bytes();
        Bytes seed(1 + 16 + records.size(), 1);
        std::copy(all.begin(), all.begin() + 16, seed.begin() + 1);
        std::copy(records.begin(), records.end(), seed.begin() + 17);
        return seed;
    };
    SoundPack duplicate;
    duplicate.drop_stream();
    duplicate.records[5].id = duplicate.records[4].id;
    SoundPack bad_bank;
    bad_bank.drop_stream();
    bad_bank.records[0].bank = SoundPack::kImageBase + static_cast<uint32_t>(bad_bank.image.size()) - 59;
    // A stream record over the first bytes of the image, which are not a stream of the accepted layout.
    SoundPack short_stream;
    short_stream.drop_stream();
    SoundPackRecord& stream = short_stream.records.back();
    stream.id = SoundPack::kStreamId;
    stream.address = SoundPack::kImageBase + 64;
    stream.offset = 256;
    stream.bank = 0;
    return write_fuzz_seeds("fuzz-seed-sound-pack", argc, argv,
        {
            { "header-only", raw(Bytes(whole.begin(), whole.begin() + 16)) },
            { "segment-cut", raw(Bytes(whole.begin(), whole.begin() + 4096)) },
            { "records", spliced(pack) },
            { "duplicate-id", spliced(duplicate) },
            { "bank-near-end", spliced(bad_bank) },
            { "short-stream", spliced(short_stream) },
        });
}

} // namespace kit
