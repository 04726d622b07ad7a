/*
 * Tests the fixture kit's own builders, since other tests rely on their files being valid, or
 * damaged in exactly the way asked for. Containers are read back with the game's parsers, so the
 * kit is not judged by its own idea of the format. The seed command is run as a function with an
 * argument array, and the folder helper is checked first for its literal paths and then by reading
 * back what it wrote.
 */
#include "game/shell/runtime/native_data.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>
#include <string>

namespace container_writer_test {
namespace {

TEST(ContainerWriter, DamageChangesOnlyItsField)
{
    kit::Bytes payload = kit::pattern_bytes(24, 9);
    kit::Bytes good = kit::container("KTW1", payload);
    ASSERT_EQ(good.size(), 16u + 24u);
    // The header will claim 23 bytes while all 24 payload bytes still follow it.
    kit::Bytes shorter = kit::container("KTW1", payload, { .length_delta = -1 });
    // Flips bit 40 of the stored digest alone; the payload it was computed from stays as it was.
    kit::Bytes flipped = kit::container("KTW1", payload, { .digest_xor = uint64_t { 1 } << 40 });
    kit::Bytes longer = kit::container("KTW1", payload, { .trailing = 2 });

    PreparedDataHeader header;
    // The header parser accepts both damaged headers, which is what lets the altered field be read
    // back here.
    ASSERT_TRUE(port_native_header_parse(shorter.data(), shorter.size(), &header));
    EXPECT_EQ(header.length, 23u);
    ASSERT_TRUE(port_native_header_parse(flipped.data(), flipped.size(), &header));
    EXPECT_EQ(header.digest, kit::fnv1a64(payload) ^ (uint64_t { 1 } << 40));
    EXPECT_EQ(longer.size(), good.size() + 2);
    // The two extra bytes come after an unchanged container, so the header does not count them.
    EXPECT_EQ(kit::Bytes(longer.begin(), longer.begin() + static_cast<std::ptrdiff_t>(good.size())), good);
    // Skipping the 16 header bytes shows that neither kind of damage reached the payload.
    for (const kit::Bytes* bytes : { &shorter, &flipped })
        EXPECT_EQ(kit::Bytes(bytes->begin() + 16, bytes->end()), payload);

    // The fixed form has only four bytes in front of the payload, against 16 for a container.
    EXPECT_EQ(kit::fixed_payload("KTW2", payload).size(), 4u + 24u);
    // The text is padded with zeros to all 16 hex digits, however small the value.
    EXPECT_EQ(kit::digest_text(0xABCull), "0x0000000000000abc");
}

TEST(ContainerWriter, FuzzSeedsAreTheInputsTheirNamesSay)
{
    kit::TempDir dir("seeds");
    std::string corpus = dir / "corpus";
    // The array starts with the folder itself: the command gets neither a program name nor its own
    // name.
    char* argv[] = { corpus.data() };
    ASSERT_EQ(kit::run_fuzz_seed_container_command(1, argv), 0);

    struct Seed {
        const char* name;
        bool container; // a valid container of KFZ1 within the fuzz maximum
        bool fixed; // a valid fixed-payload file of KFZ2
    };
    // A row with both flags false must be refused by both parsers.
    const Seed seeds[] = {
        { "container-empty", true, false },
        { "container-small", true, false },
        { "container-maximum", true, false },
        { "container-extra-byte", false, false },
        { "container-length-off", false, false },
        { "container-bad-digest", false, false },
        { "fixed-exact", false, true },
        { "fixed-short", false, false },
        { "fixed-long", false, false },
        { "fixed-other-magic", false, false },
    };
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.name);
        kit::Bytes bytes = kit::read_file(corpus + "/" + seed.name);
        // Without this stop, an empty read would satisfy the rows that expect refusal and prove
        // nothing about the seed.
        ASSERT_FALSE(bytes.empty());
        NativePayload payload;
        // Both parsers see every seed, so a valid container must also be refused as a fixed
        // payload, and the other way round.
        EXPECT_EQ(port_native_container_parse(
                      bytes.data(), bytes.size(), kit::kFuzzContainerMagic, 0, kit::kFuzzContainerMaximum, &payload),
            seed.container);
        EXPECT_EQ(
            port_native_fixed_parse(bytes.data(), bytes.size(), kit::kFuzzFixedMagic, kit::kFuzzFixedLength, &payload),
            seed.fixed ? 1 : 0);
    }

    testing::internal::CaptureStderr();
    // A count of 0 makes the command ignore argv and take its usage path, with 2 as the result.
    EXPECT_EQ(kit::run_fuzz_seed_container_command(0, argv), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "usage: kest_fixture fuzz-seed-container DIR\n");
}

TEST(PreparedFolderLayout, PathsFollowTheDataFolderLayout)
{
    kit::TempDir dir("layout");
    kit::PreparedFolder folder(dir.path());
    EXPECT_EQ(folder.native_path("a.bin"), dir.path() + "/kest-data-v15/build/native/a.bin");
    EXPECT_EQ(folder.files_dir(), dir.path() + "/kest-data-v15/extract/files");
    EXPECT_EQ(folder.audio_driver_path(), dir.path() + "/kest-data-v15/build/native-audio-driver/kest.bin");
    EXPECT_EQ(folder.ready_path(), dir.path() + "/kest-data-v15/ready");
    ASSERT_TRUE(folder.write_ready());
    ASSERT_TRUE(folder.write_audio_driver(kit::Bytes { 1, 2 }));
    ASSERT_TRUE(folder.write_rom_file("data/x.bin", kit::Bytes { 3 }));
    EXPECT_EQ(kit::read_file(folder.audio_driver_path()), (kit::Bytes { 1, 2 }));
    EXPECT_EQ(kit::read_file(folder.files_dir() + "/data/x.bin"), kit::Bytes { 3 });
    EXPECT_TRUE(kit::read_file(folder.ready_path()).empty());
}

} // namespace
} // namespace container_writer_test
