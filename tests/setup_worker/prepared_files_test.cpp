/*
 * Holds the setup worker's output against its two counterparts: what setup::write_blob puts on
 * disk must parse with the game's port_native_container_parse and equal, byte for byte, what
 * kit::container builds. A change of layout in one of the three alone therefore fails here. The
 * tests that touch the disk each work in their own kit::TempDir.
 */
#include "game/shell/runtime/native_data.h"
#include "platform/fs.h"
#include "setup_worker/prepared_files.h"
#include "setup_worker/setup_error.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>
#include <string>

namespace prepared_files_test {
namespace {

TEST(PreparedFiles, ChecksumIsTheFnv1a64)
{
    // The published FNV-1a-64: no bytes give the offset basis; "a" gives (0xcbf29ce484222325 ^ 0x61) * 0x100000001b3.
    EXPECT_EQ(setup::checksum({}), 0xcbf29ce484222325ull);
    EXPECT_EQ(setup::checksum({ 'a' }), 0xaf63dc4c8601ec8cull);
}

TEST(PreparedFiles, WriteBlobWritesAContainerTheGameReads)
{
    kit::TempDir dir("blob");
    const kit::Bytes payload = kit::pattern_bytes(40, 3);
    // The test makes no build/native folder itself, so write_blob has to create the missing
    // parents.
    const std::string path = dir / "build/native/tilefx.bin";
    setup::write_blob(path, "KET1", payload);
    const kit::Bytes file = kit::read_file(path);
    ASSERT_EQ(file.size(), 16u + 40u);
    NativePayload read {};
    ASSERT_TRUE(port_native_container_parse(file.data(), file.size(), "KET1", 1, 40, &read));
    EXPECT_EQ(kit::Bytes(read.bytes, read.bytes + read.length), payload);
    EXPECT_EQ(file, kit::container("KET1", payload));
}

TEST(PreparedFiles, AFileThatCannotBeWrittenFailsWithTheSystemsText)
{
    kit::TempDir dir("blob");
    ASSERT_TRUE(kit::write_file(dir / "plain", { 1 }));
    try {
        // "plain" is a regular file, so it cannot also serve as the parent folder.
        setup::write_blob(dir / "plain/inside.bin", "KET1", { 1, 2 });
        FAIL() << "no error";
    } catch (const setup::SetupError& error) {
        // With position 0, rfind can match only at the start, which makes this a prefix test. The
        // system's text after the colon differs by platform and is left open.
        EXPECT_EQ(std::string(error.what()).rfind("Cannot create folder " + dir / "plain" + ": ", 0), 0u)
            << error.what();
    }
}

} // namespace
} // namespace prepared_files_test
