// The sound driver pack from the kit's sound archive and ARM7 program: its records, shared files and banks, the
// game's acceptance of it and a sequence that plays; the digest checks of the inputs and of the finished pack;
// damaged archives and programs.
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/pinned_values.h"
#include "game/sound/driver_pack.h"
#include "game/sound/driver_runtime.h"
#include "platform/digest.h"
#include "platform/fs.h"
#include "setup_worker/prepare_driver_data.h"
#include "setup_worker/prepare_writers.h"
#include "setup_worker/setup_error.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/sound_archive_writer.h"
#include "tools/fixture_kit/sound_hw_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace driver_data_test {
namespace {

using kit::Bytes;

// Header 16 + segment 63624 + volume table 724.
constexpr size_t kRecords = 64364;
// Five 32-bit words, then four single bytes from byte 20. The words are the id, the data address,
// an offset or (for the stream) a length, the bank address and the player mask; the bytes are the
// volume, two priorities and the player.
constexpr size_t kRecordBytes = 24;
// kRecords + 363 x 24.
constexpr size_t kImage = 73076;

uint32_t word(const Bytes& bytes, size_t at)
{
    // Low byte first. The cast matters for the top byte: shifted as a plain int, a value of 0x80
    // or more would run into the sign bit.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

std::string sha(const Bytes& bytes)
{
    return platform::sha256_hex(bytes.data(), bytes.size());
}

// A complete set of inputs that packs without error. Each test makes its own and damages only that
// one, so no change carries over to another test.
struct Inputs {
    Bytes archive = kit::SoundArchiveWriter::sample().bytes();
    Bytes arm7 = kit::arm7_program();
    Bytes volume_table = kit::volume_table();

    Bytes pack(std::string& summary) const { return setup::sound_pack_bytes(archive, arm7, volume_table, summary); }
    Bytes pack() const
    {
        std::string summary;
        return pack(summary);
    }
};

// Pins the digests of the kit's inputs and of the pack they yield.
void pin_kit_values()
{
    const Inputs inputs;
    // The pack is built before any pin is set, which works because sound_pack_bytes does not need
    // the pins; prepare_bytes is what compares against them. The last two pins come from this same
    // pack, so they show that both ways give equal bytes, while the record test below checks what
    // the bytes mean.
    const Bytes pack = inputs.pack();
    port_pin_set("sound_archive.sha256", sha(inputs.archive));
    port_pin_set("arm7.sha256", sha(inputs.arm7));
    port_pin_set("volume_table.sha256", sha(inputs.volume_table));
    port_pin_set("kest.bin.size", std::to_string(pack.size()));
    port_pin_set("kest.bin.sha256", sha(pack));
}

// The record with an id, or -1.
int find_record(const Bytes& pack, uint32_t id)
{
    // The count comes from the pack's own header. The answer is an index into the records, to be
    // passed to field or field8, and not a byte offset.
    const uint32_t count = word(pack, 8);
    for (uint32_t i = 0; i < count; ++i)
        if (word(pack, kRecords + i * kRecordBytes) == id)
            return static_cast<int>(i);
    return -1;
}

// Reads one of the five 32-bit words, index 0 to 4. The record must not be -1: as a size_t that
// wraps to the 24 bytes ahead of the records, which belong to the volume table, and gives a value
// without any failure.
uint32_t field(const Bytes& pack, int record, int index)
{
    return word(pack, kRecords + static_cast<size_t>(record) * kRecordBytes + static_cast<size_t>(index) * 4);
}

// Reads one of the four bytes behind the words, index 0 to 3, under the same rule for the record.
uint8_t field8(const Bytes& pack, int record, int index)
{
    return pack[kRecords + static_cast<size_t>(record) * kRecordBytes + 20 + static_cast<size_t>(index)];
}

// The image bytes at a handheld address.
const uint8_t* at_address(const Bytes& pack, uint32_t address)
{
    // The image stands for memory from 0x02000000, so address 0x02000400 is byte 1,024 of it.
    // kImage assumes 363 records; with another count the image would start elsewhere.
    return pack.data() + kImage + (address - 0x02000000);
}

class DriverDataTest : public ::testing::Test {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override
    {
        // TearDown also runs after an ASSERT has ended a test early, so an opened driver is closed
        // in that case too, and before the modules are reset.
        kest_driver_close();
        port_reset_modules();
    }

    kit::TempDir dir_ { "driver-data" };
};

TEST_F(DriverDataTest, TheKitArchiveGivesTheAcceptedRecordsWithSharedFilesAndBanks)
{
    std::string summary;
    const Bytes pack = Inputs().pack(summary);
    ASSERT_EQ(std::string(pack.begin(), pack.begin() + 4), "KRX4");
    EXPECT_EQ(word(pack, 4), 63624u);
    // 299 sequences + 63 archived sequences + the stream.
    EXPECT_EQ(word(pack, 8), 363u);
    EXPECT_EQ(pack.size(), kImage + word(pack, 12));
    // Files 0, 6 (the wave archive), 1, 3 and 7 once each; banks 0 and 1.
    EXPECT_EQ(summary,
        "363 entries (including staff stream), 2 banks, 5 shared files, " + std::to_string(pack.size()) + " bytes");

    // The first blob, file 0, follows the 1024-byte work area; its data at byte 28.
    const int first = find_record(pack, 0);
    // Later checks index with this record, so the test stops here if it is not the first one.
    ASSERT_EQ(first, 0);
    // 0x02000000 + 1,024 + 28 = 0x0200041C: the record points at the sequence data and not at the
    // "SSEQ" tag, which the next line finds 28 bytes earlier.
    EXPECT_EQ(field(pack, first, 1), 0x0200041Cu);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(at_address(pack, 0x02000400)), 4), "SSEQ");
    // Sequences 0 and 1 share bank 0; its slot 0 holds the wave archive, the other slots 0.
    const int second = find_record(pack, 1);
    EXPECT_EQ(field(pack, second, 3), field(pack, first, 3));
    const uint8_t* bank0 = at_address(pack, field(pack, first, 3));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bank0), 4), "SBNK");
    // word() reads from Bytes, so the bank's first 60 bytes are copied out. The four slots lie 8
    // bytes apart, at 24, 32, 40 and 48, and a filled slot holds a handheld address like those in
    // the records.
    const Bytes bank0_bytes(bank0, bank0 + 60);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(at_address(pack, word(bank0_bytes, 24))), 4), "SWAR");
    // The OR is 0 only if all three slots are 0, so one check covers them.
    EXPECT_EQ(word(bank0_bytes, 32) | word(bank0_bytes, 40) | word(bank0_bytes, 48), 0u);
    // Bank 1 has four empty slots.
    const uint8_t* bank1 = at_address(pack, field(pack, find_record(pack, 2), 3));
    const Bytes bank1_bytes(bank1, bank1 + 60);
    EXPECT_EQ(word(bank1_bytes, 24) | word(bank1_bytes, 32) | word(bank1_bytes, 40) | word(bank1_bytes, 48), 0u);
    EXPECT_NE(field(pack, find_record(pack, 2), 3), field(pack, first, 3));
    // Player masks: player 0 0xFFF0, player 2 0x0F00.
    EXPECT_EQ(field(pack, first, 4), 0xFFF0u);
    EXPECT_EQ(field(pack, find_record(pack, 2), 4), 0x0F00u);
    // Sequence 5 is absent; archive 0 gives nothing beside the plain sequences (ids 0..299 are theirs).
    EXPECT_EQ(find_record(pack, 5), -1);
    // Archive 1: entry 7 has no sequence; 6 and 8 keep their ids, at offsets 0 and 16 of the same data.
    EXPECT_EQ(find_record(pack, 65536 + 7), -1);
    // An archived sequence's id is its archive's number times 65,536 plus its entry number, which
    // keeps it clear of the plain sequences and lets entry 7 be missing without moving the entries
    // after it.
    const int six = find_record(pack, 65536 + 6);
    const int nine = find_record(pack, 65536 + 9);
    ASSERT_GE(six, 0);
    ASSERT_GE(nine, 0);
    EXPECT_EQ(field(pack, six, 2), 0u);
    EXPECT_EQ(field(pack, nine, 2), 16u);
    // Both records share one data address and differ only in the offset, so the archive's data is
    // stored once.
    EXPECT_EQ(field(pack, six, 1), field(pack, nine, 1));
    EXPECT_EQ(field8(pack, nine, 0), 90u);
    EXPECT_EQ(field8(pack, nine, 3), 1u);
    // The stream: its file's address and length, bank and mask 0, volume 110, priorities 0 and 90, player 0.
    const int stream = find_record(pack, 0x70000000);
    // The stream's id is above all others and the ids ascend, so it is the last of 363 records, at
    // index 362.
    EXPECT_EQ(stream, 362);
    EXPECT_EQ(field(pack, stream, 2), 2432492u);
    EXPECT_EQ(field(pack, stream, 3) | field(pack, stream, 4), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(at_address(pack, field(pack, stream, 1))), 4), "STRM");
    EXPECT_EQ(field8(pack, stream, 0), 110u);
    EXPECT_EQ(field8(pack, stream, 1), 0u);
    EXPECT_EQ(field8(pack, stream, 2), 90u);
    // Every address is a multiple of 4; ids ascend.
    for (int i = 0; i < 363; ++i) {
        // The bank address of the stream is 0 and passes as a multiple of 4 as well.
        EXPECT_EQ(field(pack, i, 1) % 4, 0u) << i;
        EXPECT_EQ(field(pack, i, 3) % 4, 0u) << i;
        if (i > 0) {
            EXPECT_LT(field(pack, i - 1, 0), field(pack, i, 0));
        }
    }
}

// A sequence archive is appended with its first record: one whose entries all lack a sequence adds no record and
// nothing to the data image.
TEST_F(DriverDataTest, AnArchiveWithoutASequenceAddsNothingToTheImage)
{
    std::string plain_summary;
    const Bytes plain = Inputs().pack(plain_summary);
    kit::SoundArchiveWriter archive = kit::SoundArchiveWriter::sample();
    // Two entries, both without a sequence. The file goes to the end of the list, so the files
    // before it keep their numbers and the sample's own records stay as they were.
    archive.files.push_back(kit::sequence_archive_file(Bytes(16, 0x11), { std::nullopt, std::nullopt }));
    // Index 2 makes this the third archive, whose entries would have the ids 131,072 and 131,073
    // looked for below.
    archive.sequence_archives.resize(3);
    archive.sequence_archives[2] = static_cast<uint32_t>(archive.files.size() - 1);
    Inputs inputs;
    inputs.archive = archive.bytes();
    std::string summary;
    const Bytes pack = inputs.pack(summary);
    // The summary holds the counts of entries, banks and shared files and the size in bytes, so
    // equal texts mean that none of them changed.
    EXPECT_EQ(summary, plain_summary);
    EXPECT_EQ(word(pack, 8), 363u);
    EXPECT_EQ(word(pack, 12), word(plain, 12));
    EXPECT_EQ(find_record(pack, 2u << 16), -1);
    EXPECT_EQ(find_record(pack, (2u << 16) | 1), -1);
}

TEST_F(DriverDataTest, ThePreparedPackOpensInTheGameAndASequencePlays)
{
    // prepare_bytes checks its inputs and its result against the pins, so they must be set first.
    pin_kit_values();
    const Inputs inputs;
    const std::string output = dir_ / "build/native-audio-driver/kest.bin";
    setup::prepare_bytes(inputs.archive, inputs.arm7, inputs.volume_table, output);
    // The temporary file must be gone once the pack is in place.
    EXPECT_FALSE(platform::file_exists(dir_ / "build/native-audio-driver/kest.tmp"));
    EXPECT_TRUE(setup::valid_pack(output));

    ASSERT_EQ(kest_driver_open(output.c_str()), 1) << kest_driver_failure();
    EXPECT_EQ(kest_driver_count(), 363u);
    ASSERT_EQ(kest_driver_start(0, 0), 1);
    // Two 16-bit samples for each of the 4,096 frames. The buffer starts as silence, so a value
    // other than 0 can only have come from the mixer.
    std::vector<int16_t> out(2 * 4096, 0);
    kest_driver_mix(out.data(), 4096);
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](int16_t sample) { return sample != 0; }));
}

TEST_F(DriverDataTest, TheRunsWriterReadsTheExtractedArchiveAndWritesTheAudioDriverFolder)
{
    pin_kit_values();
    const Inputs inputs;
    const std::string stage = dir_ / "stage";
    ASSERT_TRUE(platform::make_dirs(stage + "/extract/files/data"));
    ASSERT_TRUE(kit::write_file(stage + "/extract/files/data/sound_data.sdat", inputs.archive));
    // The program image and the worker data stay empty: the archive is read from the stage folder,
    // and the ARM7 program and the volume table are handed over directly.
    const std::vector<uint8_t> image;
    const setup::WorkerData data;
    setup::write_sound_pack(setup::PrepareContext { image, data, stage }, { inputs.arm7, inputs.volume_table });
    EXPECT_EQ(kit::read_file(stage + "/build/native-audio-driver/kest.bin"), inputs.pack());
}

// A row changes either its own copy of the inputs or one of the pins; both kinds go through the
// same damage function.
struct CheckCase {
    const char* name;
    std::function<void(Inputs&)> damage;
    const char* message;
};

// Flipping one bit with ^= 1 changes the byte whatever it held, so the digest is sure to differ.
// The last three rows leave the inputs alone and make the finished pack fail its own check.
const CheckCase kChecks[] = {
    { "volume_table", [](Inputs& in) { in.volume_table[100] ^= 1; },
        "Expected verified KEVO ARM9 volume lookup table" },
    { "archive", [](Inputs& in) { in.archive[200] ^= 1; }, "Expected verified KEVO retail SDAT and ARM7 binary" },
    { "arm7", [](Inputs& in) { in.arm7[0x300] ^= 1; }, "Expected verified KEVO retail SDAT and ARM7 binary" },
    { "unpinned_arm7", [](Inputs&) { port_pin_clear("arm7.sha256"); },
        "The built-in value arm7.sha256 is not pinned in this build (KEST_PINNED_VALUES), so no data folder can be "
        "checked" },
    { "pack_digest", [](Inputs&) { port_pin_set("kest.bin.sha256", std::string(64, '0')); },
        "Generated sound pack does not match verified KEVO layout" },
    { "pack_size", [](Inputs&) { port_pin_set("kest.bin.size", "18930504"); },
        "Generated sound pack does not match verified KEVO layout" },
    // Without a pin the built-in size (18,930,504 bytes) is checked, which the kit's small pack does not have.
    { "unpinned_size_is_built_in", [](Inputs&) { port_pin_clear("kest.bin.size"); },
        "Generated sound pack does not match verified KEVO layout" },
};

// Joins the fixture, with its temporary folder and module resets, to one row of the table. The
// resets belong here because the rows work with pins.
class DriverDataCheckTest : public DriverDataTest, public kest_test::TableRow<CheckCase> { };

KEST_TABLE_TEST(DriverDataCheckTest, FailsWithItsMessageAndLeavesNoPack)
{
    // Pins come from undamaged inputs and must be set before the row's damage; the other way
    // round, a row that clears or replaces a pin would be undone.
    pin_kit_values();
    Inputs inputs;
    table_row().damage(inputs);
    const std::string output = dir_ / "kest.bin";
    // Stays empty if nothing is thrown, which matches no row, so a missing error fails the test.
    std::string message;
    try {
        setup::prepare_bytes(inputs.archive, inputs.arm7, inputs.volume_table, output);
    } catch (const setup::SetupError& error) {
        message = error.what();
    }
    EXPECT_EQ(message, table_row().message);
    EXPECT_FALSE(platform::file_exists(output));
    EXPECT_FALSE(platform::file_exists(dir_ / "kest.tmp"));
}

KEST_TABLE(Checks, DriverDataCheckTest, kest_test::table_rows(kChecks), kest_test::CaseName());

// The reverse of word(): stores the value low byte first over four bytes that must already exist.
void poke(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Damage at two stages. The archive function changes the writer before it lays out the file, so
// offsets and sizes still agree; the bytes function changes the finished archive or the ARM7
// program, where they no longer do. A null leaves that stage out.
struct DamageCase {
    const char* name;
    std::function<void(kit::SoundArchiveWriter&)> archive;
    std::function<void(Bytes& archive, Bytes& arm7)> bytes;
};

// Several rows sit just past a limit: the archive claims one byte more than it has, a sequence
// asks for file 8 where the sample has files 0 to 7, and the short segment has 63,620 bytes
// instead of 63,624.
const DamageCase kDamage[] = {
    { "archive_tag", nullptr, [](Bytes& a, Bytes&) { a[0] = 'X'; } },
    { "archive_size", nullptr, [](Bytes& a, Bytes&) { poke(a, 8, word(a, 8) + 1); } },
    { "info_tag", nullptr, [](Bytes& a, Bytes&) { a[kit::SoundArchiveWriter::kInfoOffset] = 'X'; } },
    { "info_outside_archive", nullptr, [](Bytes& a, Bytes&) { poke(a, 28, 0x7FFFFFFF); } },
    // The first sequence entry's offset, in the list at INFO + 64 after its count.
    { "entry_outside_info", nullptr,
        [](Bytes& a, Bytes&) { poke(a, kit::SoundArchiveWriter::kInfoOffset + 68, 0x7FFFFFF0); } },
    { "list_count_outside_info", nullptr,
        [](Bytes& a, Bytes&) { poke(a, kit::SoundArchiveWriter::kInfoOffset + 64, 0x40000000); } },
    // The first FAT entry's offset (FAT at the offset in the block table's third pair, entries from byte 12).
    { "file_outside_archive", nullptr, [](Bytes& a, Bytes&) { poke(a, word(a, 32) + 12, 0xFFFFFF00); } },
    { "file_count_outside_fat", nullptr, [](Bytes& a, Bytes&) { poke(a, word(a, 32) + 8, 0x10000000); } },
    { "group_list", [](kit::SoundArchiveWriter& w) { w.groups = 1; }, nullptr },
    { "sequence_tag", [](kit::SoundArchiveWriter& w) { w.files[1][0] = 'X'; }, nullptr },
    { "archive_file_tag", [](kit::SoundArchiveWriter& w) { w.files[3][0] = 'X'; }, nullptr },
    { "archive_count", [](kit::SoundArchiveWriter& w) { poke(w.files[3], 28, 0x10000000); }, nullptr },
    { "stream_tag", [](kit::SoundArchiveWriter& w) { w.files[7][0] = 'X'; }, nullptr },
    { "no_stream", [](kit::SoundArchiveWriter& w) { w.streams = { std::nullopt }; }, nullptr },
    { "missing_bank", [](kit::SoundArchiveWriter& w) { w.sequences[0]->bank = 9; }, nullptr },
    { "missing_wave_archive", [](kit::SoundArchiveWriter& w) { w.banks[0]->wave_archives[1] = 4; }, nullptr },
    { "missing_player", [](kit::SoundArchiveWriter& w) { w.sequences[2]->player = 3; }, nullptr },
    { "file_id_outside_fat", [](kit::SoundArchiveWriter& w) { w.sequences[3]->file = 8; }, nullptr },
    { "short_bank", [](kit::SoundArchiveWriter& w) { w.files[5].resize(40); }, nullptr },
    { "short_segment", nullptr, [](Bytes&, Bytes& arm7) { arm7 = kit::arm7_program(Bytes(63620, 0)); } },
    { "autoload_outside_program", nullptr, [](Bytes&, Bytes& arm7) { poke(arm7, 0x15C, word(arm7, 0x158) + 1200); } },
    { "autoload_size_outside_program", nullptr, [](Bytes&, Bytes& arm7) { poke(arm7, arm7.size() - 20, 0x7FFFFFFF); } },
};

class DriverDataDamageTest : public kest_test::TableTest<DamageCase> { };

KEST_TABLE_TEST(DriverDataDamageTest, FailsWithoutATextOfItsOwn)
{
    kit::SoundArchiveWriter writer = kit::SoundArchiveWriter::sample();
    if (table_row().archive)
        table_row().archive(writer);
    Inputs inputs;
    inputs.archive = writer.bytes();
    // Comes after the archive is built, since these rows look up places in the finished bytes,
    // such as the file table's offset at byte 32.
    if (table_row().bytes)
        table_row().bytes(inputs.archive, inputs.arm7);
    // Starts as "none" because the expected error has an empty text; with an empty start, a pack
    // that was built without any error would pass too.
    std::string message = "none";
    try {
        inputs.pack();
    } catch (const setup::SetupError& error) {
        message = error.what();
    }
    EXPECT_EQ(message, "");
}

KEST_TABLE(Damage, DriverDataDamageTest, kest_test::table_rows(kDamage), kest_test::CaseName());

// The entries keep the order of the list and not that of their addresses: 0x037F8000 comes before
// 0x027C0000.
TEST(DriverDataArm7, TheRegionsAreTheStaticPartThenEachAutoloadEntry)
{
    const Bytes program = kit::arm7_program();
    const std::vector<setup::Arm7Region> regions = setup::arm7_regions(program);
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0].load, 0x02380000u);
    EXPECT_EQ(regions[0].bytes.size(), 0x200u);
    EXPECT_EQ(regions[1].load, 0x037F8000u);
    EXPECT_EQ(regions[1].bytes.size(), 63624u);
    // The same pointer, not just equal bytes: the region is a view into the program, so the
    // program must outlive the regions. The segment starts right behind the 0x200 bytes of the
    // static part.
    EXPECT_EQ(regions[1].bytes.data(), program.data() + 0x200);
    EXPECT_EQ(regions[2].load, 0x027C0000u);
    EXPECT_EQ(regions[2].bytes.size(), 0x100u);
    // The main-memory block follows the segment: its bytes count 0, 1, 2, ...
    EXPECT_EQ(regions[2].bytes[5], 5u);
}

} // namespace
} // namespace driver_data_test
