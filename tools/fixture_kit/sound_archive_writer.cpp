/*
 * Builds the sound fixtures as byte images: a whole archive, the sequence files inside it, and an
 * ARM7 program. An archive is described by vectors whose positions serve as ids, so absent entries
 * keep their place and files refer to each other by index. Serialising works from the inside out:
 * INFO comes first because its size places the FAT, then the FILE block, whose padding decides the
 * offsets that the FAT records. The sample archive feeds the fuzz seeds, which are copies of it
 * altered one aspect at a time.
 */
#include "tools/fixture_kit/sound_archive_writer.h"

#include "tools/fixture_kit/fuzz_seeds.h"
#include "tools/fixture_kit/sound_bank_writer.h"
#include "tools/fixture_kit/sound_hw_writer.h"
#include "tools/fixture_kit/sound_pack_writer.h"
#include "tools/fixture_kit/sound_seq_writer.h"

namespace kit {

namespace {

constexpr uint32_t kArchiveInfoLists = 64; // the first list, from the start of INFO
constexpr uint32_t kArchiveFileAlign = 32;
constexpr uint32_t kArchiveFatEntries = 12;
constexpr uint32_t kArm7Base = 0x02380000;
constexpr uint32_t kArm7StaticBytes = 0x200;
constexpr uint32_t kArm7MainBytes = 0x100;

// One INFO kind: its entries' bytes, nullopt for an absent entry.
using ArchiveKind = std::vector<std::optional<Bytes>>;

// Encodes one kind's entries through the given callback. An absent entry stays as nullopt rather
// than being dropped, so that later entries keep their index, which is their id.
template <typename T, typename Encode>
ArchiveKind archive_kind(const std::vector<std::optional<T>>& entries, Encode encode)
{
    ArchiveKind kind;
    for (const std::optional<T>& entry : entries) {
        if (!entry) {
            kind.emplace_back();
            continue;
        }
        ByteWriter out;
        encode(out, *entry);
        kind.emplace_back(out.take());
    }
    return kind;
}

// Lays out INFO as a header, eight list offsets, the lists, then the entries, with offsets counted
// from the start of INFO. Kind 5 is the group list: its length comes from groups, and its kinds
// element is ignored.
Bytes archive_info(const std::vector<ArchiveKind>& kinds, uint32_t groups)
{
    // The entries follow all the lists, so the lists are measured first. The sample has 8 counts
    // and 309 slots, 4 bytes each: 1268 bytes, which puts the first entry at 64 + 1268 = 1332.
    uint32_t lists_bytes = 0;
    for (size_t k = 0; k < kinds.size(); ++k)
        lists_bytes += 4 + 4 * static_cast<uint32_t>(k == 5 ? groups : kinds[k].size());
    ByteWriter out;
    out.text("INFO").u32(0);
    uint32_t list = kArchiveInfoLists;
    uint32_t entry = kArchiveInfoLists + lists_bytes;
    for (size_t k = 0; k < kinds.size(); ++k) {
        out.u32(list);
        list += 4 + 4 * static_cast<uint32_t>(k == 5 ? groups : kinds[k].size());
    }
    // The tag, the size and eight offsets take 40 bytes; the gap up to 64 is padded so that the
    // first list lies where its offset says.
    out.fill(kArchiveInfoLists - out.size());
    Bytes entries;
    for (size_t k = 0; k < kinds.size(); ++k) {
        if (k == 5) {
            out.u32(groups).fill(4 * static_cast<size_t>(groups));
            continue;
        }
        out.u32(static_cast<uint32_t>(kinds[k].size()));
        for (const std::optional<Bytes>& bytes : kinds[k]) {
            // Offset 0 marks an absent entry and uses no entry bytes. In the sample, sequence 0 is
            // at 1332 and sequence 1 at 1344, since a sequence entry is 12 bytes.
            out.u32(bytes ? entry : 0);
            if (bytes) {
                entries.insert(entries.end(), bytes->begin(), bytes->end());
                entry += static_cast<uint32_t>(bytes->size());
            }
        }
    }
    out.bytes(entries).align(4);
    // The size includes the alignment padding, so it can only be patched in at the end.
    out.patch_u32(4, static_cast<uint32_t>(out.size()));
    return out.take();
}

} // namespace

Bytes SoundArchiveWriter::bytes() const
{
    // The order is fixed, because a kind's position selects its INFO offset. The two empty kinds
    // hold places 5 and 6 so that streams land at 7.
    const std::vector<ArchiveKind> kinds = {
        archive_kind(sequences,
            [](ByteWriter& out, const ArchiveSequence& e) {
                out.u32(e.file).u16(e.bank).u8(e.volume).u8(e.channel_priority).u8(e.player_priority).u8(e.player);
                out.fill(2);
            }),
        archive_kind(sequence_archives, [](ByteWriter& out, uint32_t file) { out.u32(file); }),
        archive_kind(banks,
            [](ByteWriter& out, const ArchiveBank& e) {
                out.u32(e.file);
                for (uint16_t wave : e.wave_archives)
                    out.u16(wave);
            }),
        archive_kind(wave_archives, [](ByteWriter& out, uint32_t file) { out.u32(file | 0x01000000u); }),
        archive_kind(players, [](ByteWriter& out, uint16_t mask) { out.u8(16).u8(0).u16(mask).u32(0x1000); }),
        ArchiveKind {},
        ArchiveKind {},
        archive_kind(streams,
            [](ByteWriter& out, const ArchiveStream& e) {
                out.u32(e.file).u8(e.volume).u8(e.priority).u8(0).u8(0).fill(4);
            }),
    };
    const Bytes info = archive_info(kinds, groups);
    const auto fat_offset = static_cast<uint32_t>(kInfoOffset + info.size());
    const auto fat_size = static_cast<uint32_t>(kArchiveFatEntries + 16 * files.size());
    // The FAT has one 16-byte row per file, so the FILE block's place is known before any file is
    // laid out. In the sample: 80 + 4992 = 5072 for the FAT, plus 140 bytes gives 5212.
    const uint32_t file_offset = fat_offset + fat_size;

    ByteWriter block;
    block.text("FILE").u32(0).u32(static_cast<uint32_t>(files.size())).u32(0);
    std::vector<uint32_t> offsets;
    for (const Bytes& file : files) {
        // Alignment applies to the offset in the whole archive, not in the block. In the sample
        // the 16-byte block header ends at 5228, so 20 bytes of padding bring file 0 to 5248.
        while ((file_offset + block.size()) % kArchiveFileAlign != 0)
            block.u8(0);
        offsets.push_back(file_offset + static_cast<uint32_t>(block.size()));
        block.bytes(file);
    }
    block.align(4);
    block.patch_u32(4, static_cast<uint32_t>(block.size()));
    const Bytes file_block = block.take();

    ByteWriter out;
    const auto total = static_cast<uint32_t>(file_offset + file_block.size());
    out.text("SDAT").u16(0xFEFF).u16(0x0100).u32(total).u16(64).u16(4);
    out.u32(kSymbOffset).u32(kInfoOffset - kSymbOffset).u32(kInfoOffset).u32(static_cast<uint32_t>(info.size()));
    out.u32(fat_offset).u32(fat_size).u32(file_offset).u32(static_cast<uint32_t>(file_block.size()));
    out.fill(kSymbOffset - out.size());
    // A SYMB block of 16 bytes without names, exactly filling the space between the two block
    // offsets.
    out.text("SYMB").u32(kInfoOffset - kSymbOffset).fill(8);
    out.bytes(info);
    out.text("FAT ").u32(fat_size).u32(static_cast<uint32_t>(files.size()));
    // Rows are in file id order and hold the absolute offset and the unpadded size.
    for (size_t i = 0; i < files.size(); ++i)
        out.u32(offsets[i]).u32(static_cast<uint32_t>(files[i].size())).fill(8);
    out.bytes(file_block);
    return out.take();
}

Bytes sequence_file(const Bytes& code)
{
    ByteWriter out;
    // The 16-byte file header and the 12-byte DATA header make up the 28 bytes before the code;
    // the DATA size leaves out the file header.
    out.text("SSEQ").u16(0xFEFF).u16(0x0100).u32(static_cast<uint32_t>(28 + code.size())).u16(16).u16(1);
    out.text("DATA").u32(static_cast<uint32_t>(12 + code.size())).u32(28).bytes(code);
    return out.take();
}

Bytes sequence_archive_file(const Bytes& data, const std::vector<std::optional<ArchiveRecord>>& records)
{
    // Records are 12 bytes each, absent ones included, so 64 records put the data at 32 + 768 =
    // 800. The DATA block starts at byte 16, hence the subtraction in its size.
    const auto data_offset = static_cast<uint32_t>(32 + 12 * records.size());
    ByteWriter out;
    out.text("SSAR").u16(0xFEFF).u16(0x0100).u32(static_cast<uint32_t>(data_offset + data.size())).u16(16).u16(1);
    out.text("DATA").u32(static_cast<uint32_t>(data_offset - 16 + data.size())).u32(data_offset);
    out.u32(static_cast<uint32_t>(records.size()));
    for (const std::optional<ArchiveRecord>& record : records) {
        if (!record) {
            out.u32(0xFFFFFFFF).fill(8);
            continue;
        }
        out.u32(record->offset).u16(record->bank).u8(record->volume).u8(record->channel_priority);
        out.u8(record->player_priority).u8(record->player).fill(2);
    }
    out.bytes(data);
    return out.take();
}

SoundArchiveWriter SoundArchiveWriter::sample()
{
    SoundArchiveWriter archive;
    const Bytes first = SequenceWriter().program(0).note(60, 100, 48).end().bytes();
    const Bytes second = SequenceWriter().program(1).note(67, 100, 48).end().bytes();
    // Archive 1's data: two sequences, the second at offset 16.
    Bytes archived = SequenceWriter().program(1).note(64, 90, 24).end().bytes();
    // Pads the first sequence so that the second starts at 16, the offset the odd records use. A
    // first sequence longer than 16 bytes would be cut here.
    archived.resize(16, 0);
    const Bytes tail = SequenceWriter().program(1).note(72, 90, 24).end().bytes();
    archived.insert(archived.end(), tail.begin(), tail.end());
    std::vector<std::optional<ArchiveRecord>> records;
    for (uint32_t j = 0; j < 64; ++j) {
        if (j == 7) {
            records.emplace_back();
            continue;
        }
        ArchiveRecord record;
        record.offset = j % 2 == 0 ? 0 : 16;
        record.bank = 1;
        records.emplace_back(record);
    }
    WaveSpec square;
    square.loop = 1;
    // One period of 64 signed 8-bit samples, half high and half low; -96 is stored as 160.
    for (int i = 0; i < 64; i++)
        square.samples.push_back(static_cast<uint8_t>(i < 32 ? 96 : -96));
    InstrumentSettings pcm;
    InstrumentSettings psg;
    psg.type = 2;
    psg.wave = 4;
    // The position in this list is the file id used by the entries below, so inserting a file
    // means renumbering them.
    archive.files = {
        sequence_file(first),
        sequence_file(second),
        sequence_archive_file(archived, { ArchiveRecord {} }),
        sequence_archive_file(archived, records),
        SoundBankWriter().single(pcm).single(psg).bytes(),
        SoundBankWriter().single(psg).single(psg).bytes(),
        WaveArchiveWriter().add(square).bytes(),
        stream_file(),
    };
    for (uint32_t i = 0; i < 300; ++i) {
        if (i == 5) {
            archive.sequences.emplace_back();
            continue;
        }
        ArchiveSequence sequence;
        sequence.file = i == 1 ? 1 : 0;
        sequence.bank = i <= 1 ? 0 : 1;
        sequence.player = i <= 1 ? 0 : 2;
        archive.sequences.emplace_back(sequence);
    }
    archive.sequence_archives = { 2u, 3u };
    ArchiveBank bank0;
    bank0.file = 4;
    bank0.wave_archives[0] = 0;
    ArchiveBank bank1;
    bank1.file = 5;
    archive.banks = { bank0, bank1 };
    archive.wave_archives = { 6u };
    archive.players = { uint16_t { 0xFFF0 }, uint16_t { 0x00F0 }, uint16_t { 0x0F00 } };
    archive.streams = { ArchiveStream { 7, 110, 90 } };
    return archive;
}

Bytes arm7_program(const Bytes& segment)
{
    // Addresses assume the program is loaded at the base, so address minus base is the offset in
    // the output. A segment of 0x40 bytes puts the list at 0x02380000 + 0x200 + 0x40 + 0x100 =
    // 0x02380340.
    const auto data_start = kArm7Base + kArm7StaticBytes;
    const auto list_start = static_cast<uint32_t>(data_start + segment.size() + kArm7MainBytes);
    ByteWriter out;
    out.fill(0x158);
    // The list ends 24 bytes after its start because it has two 12-byte entries; a further entry
    // must raise that number.
    out.u32(list_start).u32(list_start + 24).u32(data_start).u32(list_start + 24).u32(list_start + 24);
    out.fill(kArm7StaticBytes - out.size());
    out.bytes(segment);
    for (uint32_t i = 0; i < kArm7MainBytes; ++i)
        out.u8(i);
    // Entries carry a destination but no source, so they must stand in the same order as the data
    // above.
    out.u32(0x037F8000).u32(static_cast<uint32_t>(segment.size())).u32(0);
    out.u32(0x027C0000).u32(kArm7MainBytes).u32(0x40);
    return out.take();
}

Bytes arm7_program()
{
    return arm7_program(Arm7SegmentWriter().bytes());
}

int run_fuzz_seed_sound_archive_command(int argc, char** argv)
{
    SoundArchiveWriter small = SoundArchiveWriter::sample();
    // Replaces the stream by a 64-byte stub before the copies are made, which keeps all the seeds
    // small.
    small.files[7] = ByteWriter().text("STRM").fill(60).take();
    SoundArchiveWriter groups = small;
    groups.groups = 2;
    SoundArchiveWriter no_bank = small;
    // Only banks 0 and 1 exist, so sequence 0 now names an absent bank. The dereference relies on
    // the sample having sequence 0.
    no_bank.sequences[0]->bank = 7;
    SoundArchiveWriter short_archive = small;
    // Leaves the 32 header bytes and 8 of the first record's 12. The file's own header still
    // states the full size, while the FAT gives 40.
    short_archive.files[3].resize(40);
    Bytes cut = small.bytes();
    // Halves the finished image, so the header's total size and offsets still describe the whole.
    cut.resize(cut.size() / 2);
    return write_fuzz_seeds("fuzz-seed-sound-archive", argc, argv,
        {
            { "archive", small.bytes() },
            { "groups", groups.bytes() },
            { "no-bank", no_bank.bytes() },
            { "short-sequence-archive", short_archive.bytes() },
            { "cut", cut },
        });
}

} // namespace kit
