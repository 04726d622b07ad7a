// The sound driver pack: the kit's synthetic pack opens; each damaged form is refused with the check that caught
// it; the address probe and the sample reader stay inside the image; an opened file's stream body is read when first
// reached.
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/pinned_values.h"
#include "game/sound/driver_pack.h"
#include "game/sound/snd7_hw.h"
#include "game/sound/sound_hw.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/sound_pack_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace driver_pack_test {
namespace {

using kit::SoundPack;

class DriverPackTest : public ::testing::Test {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    // Writes the pack's bytes to a file and opens it by path.
    int open_file(const kit::Bytes& bytes)
    {
        std::string path = (dir_ / "kest.bin");
        EXPECT_TRUE(kit::write_file(path, bytes));
        return kest_driver_open(path.c_str());
    }
    static std::string failure() { return kest_driver_failure(); }

    kit::TempDir dir_ { "sound-pack" };
};

TEST_F(DriverPackTest, TheKitPackOpensAndTheDriverHasRunOnce)
{
    SoundPack pack;
    ASSERT_EQ(open_file(pack.bytes()), 1) << failure();
    EXPECT_EQ(failure(), "");
    EXPECT_EQ(kest_driver_opened(), 1);
    EXPECT_EQ(kest_driver_count(), 363u);
    EXPECT_EQ(kest_driver_id(0), 0u);
    EXPECT_EQ(kest_driver_id(300), 65536u);
    EXPECT_EQ(kest_driver_id(362), 0x70000000u);
    EXPECT_EQ(kest_driver_id(363), 0xFFFFFFFFu);
    size_t data_bytes = pack.image.size();
    // 363 x 24 + 63624 + data bytes + 2620
    EXPECT_EQ(kest_driver_memory(), 8712u + 63624u + data_bytes + 2620u);
    // The first event of the driver: its periodic alarm at tick 65536 (cycle 65536 x 64 = 4194304); the clock
    // leaves the alarm at the next tick, 4194368, and the hardware model is stepped up to it.
    EXPECT_EQ(kest_driver_cycle(), 4194368u);
    // The sound bias register.
    EXPECT_EQ(tamsel_sound_hw_read(kest_driver_hardware(), 0x104, 2), 0x200u);
    // Shared work: cleared, the 16 global sequence variables -1.
    const uint8_t* shared = kest_probe_qv_address(0x02000000, 1024);
    EXPECT_EQ(shared[607], 0);
    EXPECT_EQ(shared[608], 0xFF);
    EXPECT_EQ(shared[639], 0xFF);
    EXPECT_EQ(shared[640], 0);
    // The player volume curve.
    EXPECT_EQ(kest_driver_player_volume_db(0), -723);
    EXPECT_EQ(kest_driver_player_volume_db(1), -421);
    EXPECT_EQ(kest_driver_player_volume_db(64), -60);
    EXPECT_EQ(kest_driver_player_volume_db(127), 0);
    // The volume table is bound to the SND layer.
    EXPECT_EQ(snd7_volume_table(723), pack.volume_table[723]);

    kest_driver_close();
    EXPECT_EQ(kest_driver_opened(), 0);
    EXPECT_EQ(kest_driver_memory(), 2620u); // the fixed part alone
    EXPECT_EQ(kest_driver_count(), 0u);
    EXPECT_EQ(kest_driver_id(0), 0xFFFFFFFFu);
    EXPECT_EQ(snd7_volume_table(723), 0);
    EXPECT_EQ(sample_memory(0x02000000), nullptr);
}

TEST_F(DriverPackTest, PinnedDigestIsCheckedWhenPinned)
{
    SoundPack pack;
    ASSERT_TRUE(port_pin_set("kest.bin", kit::digest_text(pack.digest())));
    EXPECT_EQ(open_file(pack.bytes()), 1) << failure();
    ASSERT_TRUE(port_pin_set("kest.bin", kit::digest_text(pack.digest() ^ 1)));
    EXPECT_EQ(open_file(pack.bytes()), 0);
    EXPECT_EQ(failure().rfind("digest 0x", 0), 0u) << failure();
    EXPECT_EQ(kest_driver_memory(), 2620u); // the fixed part alone
}

TEST_F(DriverPackTest, RecordCountsOtherThan363AreRefusedEvenWithTheirOwnDigestPinned)
{
    SoundPack fewer;
    fewer.records.erase(fewer.records.begin() + 299); // sequence 299
    SoundPack more;
    kit::SoundPackRecord extra = more.records[299];
    extra.id = 300;
    more.records.insert(more.records.begin() + 300, extra);
    for (const SoundPack* pack : { &fewer, &more }) {
        ASSERT_TRUE(port_pin_set("kest.bin", kit::digest_text(pack->digest())));
        EXPECT_EQ(open_file(pack->bytes()), 0);
    }
    EXPECT_EQ(failure(), "record count 364, not 363");
    ASSERT_TRUE(port_pin_set("kest.bin", kit::digest_text(fewer.digest())));
    EXPECT_EQ(open_file(fewer.bytes()), 0);
    EXPECT_EQ(failure(), "record count 362, not 363");
}

struct DamageCase {
    const char* name;
    std::function<void(SoundPack&)> damage;
    const char* failure;
};

class DamagedPackTest : public DriverPackTest, public kest_test::TableRow<DamageCase> { };

KEST_TABLE_TEST(DamagedPackTest, IsRefusedWithTheCheckThatCaughtIt)
{
    SoundPack pack;
    table_row().damage(pack);
    EXPECT_EQ(kest_driver_open_bytes(pack.bytes().data(), pack.bytes().size()), 0);
    EXPECT_EQ(failure(), table_row().failure);
    EXPECT_EQ(kest_driver_opened(), 0);
    EXPECT_EQ(kest_driver_memory(), 2620u); // the fixed part alone
    EXPECT_EQ(kest_driver_count(), 0u);
}

// The handheld address just past the kit pack's image (its data bytes are 2450924: 0x022565ec).
uint32_t image_end(const SoundPack& pack)
{
    return SoundPack::kImageBase + static_cast<uint32_t>(pack.image.size());
}

const DamageCase kDamage[] = {
    { "magic", [](SoundPack& p) { p.magic = "KRX3"; }, "header: magic is not KRX4" },
    // Refused from the header alone, before anything is allocated.
    { "count_0", [](SoundPack& p) { p.header_record_count = 0; }, "header: record count 0 not in 1..4096" },
    { "count_4097", [](SoundPack& p) { p.header_record_count = 4097; }, "header: record count 4097 not in 1..4096" },
    { "data_1023", [](SoundPack& p) { p.header_data_bytes = 1023; }, "header: data bytes 1023 not in 1024..67108864" },
    { "data_over_64_mib", [](SoundPack& p) { p.header_data_bytes = 67108865; },
        "header: data bytes 67108865 not in 1024..67108864" },
    { "segment_63623", [](SoundPack& p) { p.header_segment_bytes = 63623; }, "header: segment bytes 63623, not 63624" },
    { "one_byte_short", [](SoundPack& p) { p.header_data_bytes = static_cast<uint32_t>(p.image.size()) + 1; },
        "the pack ends before its 363 records and 2450925 data bytes" },
    { "duplicate_id", [](SoundPack& p) { p.records[5].id = 4; },
        "record 5: id 0x00000004 not above the previous id 0x00000004" },
    { "descending_id", [](SoundPack& p) { p.records[5].id = 3; },
        "record 5: id 0x00000003 not above the previous id 0x00000004" },
    { "volume_128", [](SoundPack& p) { p.records[7].volume = 128; },
        "record 7: volume 128, channel priority 64 or player 0 out of range" },
    { "channel_priority_128", [](SoundPack& p) { p.records[7].channel_priority = 128; },
        "record 7: volume 100, channel priority 128 or player 0 out of range" },
    { "player_3", [](SoundPack& p) { p.records[7].player = 3; },
        "record 7: volume 100, channel priority 64 or player 3 out of range" },
    { "sequence_below_image", [](SoundPack& p) { p.records[0].address = 0x01FFFFFF; },
        "record 0: sequence address 0x01ffffff outside the image" },
    { "sequence_at_image_end", [](SoundPack& p) { p.records[0].address = image_end(p); },
        "record 0: sequence address 0x022565ec outside the image" },
    { "sequence_offset_past_end", [](SoundPack& p) { p.records[0].offset = static_cast<uint32_t>(p.image.size()); },
        "record 0: sequence offset 2450924 leaves the image" },
    { "sequence_with_15_bytes_left",
        [](SoundPack& p) {
            p.records[0].address = image_end(p) - 20;
            p.records[0].offset = 5;
        },
        "record 0: fewer than 16 bytes follow the sequence's first command" },
    { "bank_59_bytes_before_end",
        [](SoundPack& p) {
            uint32_t bank = image_end(p);
            p.image.insert(p.image.end(), { 'S', 'B', 'N', 'K' });
            p.image.resize(p.image.size() + 55, 0);
            p.records[0].bank = bank + 1;
        },
        "record 0: bank 0x022565ed has fewer than 60 bytes in the image" },
    { "bank_not_sbnk", [](SoundPack& p) { p.records[0].bank = p.wave_archive_address(); },
        "record 0: no SBNK at bank 0x02000400" },
    { "stream_with_bank", [](SoundPack& p) { p.records.back().bank = p.bank_address(0); },
        "record 362: the stream's bank is 0x0200050c, not 0" },
    { "stream_length", [](SoundPack& p) { p.records.back().offset -= 1; },
        "record 362: the stream is not of the accepted layout" },
    { "stream_past_image", [](SoundPack& p) { p.records.back().address += 32; },
        "record 362: the stream's 2432492 bytes run past the image" },
    { "stream_channels", [](SoundPack& p) { p.image[p.stream_address() - SoundPack::kImageBase + 26] = 1; },
        "record 362: the stream is not of the accepted layout" },
};
KEST_TABLE(Damage, DamagedPackTest, kest_test::table_rows(kDamage), kest_test::CaseName());

TEST_F(DriverPackTest, OneTrailingByteIsRefused)
{
    kit::Bytes bytes = SoundPack().bytes();
    bytes.push_back(0);
    EXPECT_EQ(open_file(bytes), 0);
    EXPECT_EQ(failure(), "bytes follow the data image");
    bytes.pop_back();
    EXPECT_EQ(open_file(bytes), 1) << failure();
}

TEST_F(DriverPackTest, BankWithSixtyBytesLeftIsAccepted)
{
    SoundPack pack;
    uint32_t bank = image_end(pack);
    pack.image.insert(pack.image.end(), { 'S', 'B', 'N', 'K' });
    pack.image.resize(pack.image.size() + 56, 0);
    pack.records[0].bank = bank;
    EXPECT_EQ(kest_driver_open_bytes(pack.bytes().data(), pack.bytes().size()), 1) << failure();
}

TEST_F(DriverPackTest, AMissingFileIsRefused)
{
    EXPECT_EQ(kest_driver_open((dir_ / "none.bin").c_str()), 0);
    EXPECT_EQ(failure(), "cannot open " + (dir_ / "none.bin"));
    EXPECT_EQ(open_file(kit::Bytes { 'K', 'R', 'X', '4' }), 0);
    EXPECT_EQ(failure(), "header: shorter than 16 bytes");
}

TEST_F(DriverPackTest, OpeningAgainReleasesThePreviousPack)
{
    SoundPack pack;
    ASSERT_EQ(kest_driver_open_bytes(pack.bytes().data(), pack.bytes().size()), 1);
    pack.records[7].volume = 200;
    EXPECT_EQ(kest_driver_open_bytes(pack.bytes().data(), pack.bytes().size()), 0);
    EXPECT_EQ(kest_driver_count(), 0u);
    EXPECT_EQ(sample_memory(0x02000400), nullptr);
}

// The kit's pack with a stream body that is not silence, so that a body left unread shows (the open checks only the
// stream's header).
SoundPack pack_with_patterned_stream()
{
    SoundPack pack;
    uint32_t stream = pack.stream_address() - SoundPack::kImageBase;
    for (uint32_t at = 64; at < SoundPack::kStreamBytes; ++at)
        pack.image[stream + at] = static_cast<uint8_t>(at * 7 + (at >> 12));
    return pack;
}

// An opened file's stream body is read from the file by the first read that reaches it, whichever reader that is.
TEST_F(DriverPackTest, TheStreamBodyIsReadByTheFirstReadThatReachesIt)
{
    SoundPack pack = pack_with_patterned_stream();
    const uint32_t stream = pack.stream_address();
    const uint32_t stream_end = stream + SoundPack::kStreamBytes;
    struct Case {
        const char* name;
        std::function<void()> first_read;
    };
    const Case cases[] = {
        { "probe_of_the_stream", [&] { kest_probe_qv_address(stream, SoundPack::kStreamBytes); } },
        { "probe_past_its_head", [&] { kest_probe_qv_address(stream + 4096, 1); } },
        { "probe_of_the_image_end", [&] { kest_probe_qv_address(image_end(pack) - 4, 4); } },
        { "sample_read_of_its_last_byte", [&] { sample_memory(stream_end - 1); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(open_file(pack.bytes()), 1) << failure();
        c.first_read();
        // The whole image after the driver's shared work area (its first 1024 bytes, set by the open).
        const uint8_t* image = sample_memory(SoundPack::kImageBase);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(std::equal(pack.image.begin() + 1024, pack.image.end(), image + 1024));
    }
}

using DriverPackDeathTest = DriverPackTest;

TEST_F(DriverPackDeathTest, AStreamBodyChangedInTheFileAfterTheOpenIsAFatalError)
{
    SoundPack pack = pack_with_patterned_stream();
    ASSERT_EQ(open_file(pack.bytes()), 1) << failure();
    pack.image[pack.stream_address() - SoundPack::kImageBase + 100000] ^= 1;
    ASSERT_TRUE(kit::write_file(dir_ / "kest.bin", pack.bytes()));
    // Reads that end before the stream's body (its header was read at open) do not read the file again.
    const uint32_t body = pack.stream_address() + 4096;
    EXPECT_EQ(kest_probe_qv_address(pack.stream_address(), 4096)[24], 2); // the header's ADPCM wave type
    EXPECT_EQ(sample_memory(body - 1), kest_probe_qv_address(body - 1, 1));
    EXPECT_EXIT(kest_probe_qv_address(pack.stream_address(), SoundPack::kStreamBytes), ::testing::ExitedWithCode(15),
        "tamsel-native: native sound driver: KEST driver pack changed since it was opened: .*kest.bin");
    // A file cut short is refused the same way.
    kit::Bytes bytes = pack.bytes();
    bytes.resize(bytes.size() - 100);
    ASSERT_TRUE(kit::write_file(dir_ / "kest.bin", bytes));
    EXPECT_EXIT(sample_memory(image_end(pack) - 1), ::testing::ExitedWithCode(15),
        "KEST driver pack changed since it was opened");
}

TEST_F(DriverPackDeathTest, ProbeStaysInsideTheImage)
{
    SoundPack pack;
    ASSERT_EQ(kest_driver_open_bytes(pack.bytes().data(), pack.bytes().size()), 1);
    uint32_t last = image_end(pack) - 4; // 0x022565e8
    const uint8_t* tail = kest_probe_qv_address(last, 4);
    EXPECT_EQ(tail, sample_memory(last));
    EXPECT_EQ(tail, kest_probe_qv_address(0x02000000, 1) + pack.image.size() - 4);
    EXPECT_EQ(sample_memory(0x01FFFFFF), nullptr);
    EXPECT_EQ(sample_memory(image_end(pack)), nullptr);
    // A 16-bit sample read that starts on the image's last byte reads a zero guard byte after it, inside the
    // allocation.
    const uint8_t* last_byte = sample_memory(image_end(pack) - 1);
    ASSERT_NE(last_byte, nullptr);
    EXPECT_EQ(last_byte[1], 0);
    EXPECT_EXIT(kest_probe_qv_address(last, 5), ::testing::ExitedWithCode(15),
        "tamsel-native: native sound driver: KEST driver memory read outside prepared input: 022565e8 \\+ 5");
    EXPECT_EXIT(kest_probe_qv_address(0x01FFFFFF, 1), ::testing::ExitedWithCode(15),
        "KEST driver memory read outside prepared input: 01ffffff \\+ 1");
}

} // namespace
} // namespace driver_pack_test
