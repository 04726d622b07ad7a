#include "game/shell/base/fault_latch.h"
#include "game/shell/base/memory.h"
#include "game/shell/runtime/rom_files.h"
#include "platform/fs.h"
#include "tests/game/shell/shell_files_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace rom_files_test {
namespace {

using kit::Bytes;
using shell_files_test::Fixture;
using shell_files_test::HeapProbe;

constexpr const char* kBadDirectory = "invalid asset directory";
constexpr const char* kBadPath = "invalid asset path";
constexpr const char* kUnregistered = "unregistered native file destination";
constexpr const char* kCannotOpen = "asset file could not be opened";
constexpr const char* kBadLength = "invalid asset length";
constexpr const char* kBadStream = "unsupported or invalid compressed asset";

// Marks destination bytes that must stay as they were.
constexpr uint8_t kUntouched = 0xEE;

// A ROM tree in a fresh folder with KEST_FILES pointing at it, and one 4 KiB destination.
template <class Base = ::testing::Test> class RomFixture : public Fixture<Base> {
protected:
    RomFixture()
        : files_("KEST_FILES", dir_.path().c_str())
        , destination_(4096, kUntouched)
    {
    }

    uint8_t* destination() { return destination_.data(); }
    Bytes decoded(size_t count) const { return Bytes(destination_.begin(), destination_.begin() + count); }

    kit::TempDir dir_ { "rom-files" };
    kit::RomTree tree_ { dir_.path() };
    kit::ScopedEnv files_;
    Bytes destination_;
};

Bytes sample(size_t size, uint64_t seed = 1)
{
    return kit::lz77_sample(kit::Lz77Sample::Text, size, seed);
}

// ---- FS_ChangeDir

struct DirCase {
    const char* name;
    const char* path; // nullptr: a null path; "@LONG" + n: n characters
    size_t long_length; // for "@LONG": the length of the path
    const char* fault; // nullptr: accepted
    const char* want; // the directory afterwards ("" when refused: it stays as it was, "keep")
};

const DirCase kDirCases[] = {
    { "Plain", "bmap", 0, nullptr, "bmap" },
    { "Nested", "a/b/c", 0, nullptr, "a/b/c" },
    { "LeadingSlashesSkipped", "//a", 0, nullptr, "a" },
    { "OnlySlashes", "///", 0, nullptr, "" },
    { "Empty", "", 0, nullptr, "" },
    { "TrailingSlashKept", "a/", 0, nullptr, "a/" },
    { "Null", nullptr, 0, kBadDirectory, "keep" },
    { "ParentFolder", "a/../b", 0, kBadDirectory, "keep" },
    { "TwoDotsInAName", "a..b", 0, kBadDirectory, "keep" },
    { "Colon", "c:a", 0, kBadDirectory, "keep" },
    { "Backslash", "a\\b", 0, kBadDirectory, "keep" },
    { "LongestDirectory", "@LONG", 255, nullptr, "@LONG" },
    { "OneCharacterTooLong", "@LONG", 256, "asset directory too long", "keep" },
};

class ChangeDirTest : public Fixture<kest_test::TableTest<DirCase>> { };

KEST_TABLE_TEST(ChangeDirTest, SetsTheDirectoryOrFaultsLeavingItAsItWas)
{
    const DirCase& c = table_row();
    const std::string long_path(c.long_length, 'd');
    const bool is_long = c.path != nullptr && std::string(c.path) == "@LONG";
    ASSERT_EQ(FS_ChangeDir("keep"), 1);
    const int result = FS_ChangeDir(is_long ? long_path.c_str() : c.path);
    EXPECT_EQ(result, c.fault == nullptr ? 1 : 0);
    EXPECT_EQ(fault(), c.fault == nullptr ? "" : c.fault);
    EXPECT_EQ(port_file_directory(), std::string(c.want) == "@LONG" ? long_path : std::string(c.want));
}

KEST_TABLE(RomFiles, ChangeDirTest, kest_test::table_rows(kDirCases), shell_files_test::CaseName());

class ChangeDirLengthTest : public Fixture<> { };

TEST_F(ChangeDirLengthTest, LeadingSlashesDoNotCountTowardsTheDirectoryLength)
{
    const std::string path = std::string(2, '/').append(255, 'd');
    EXPECT_EQ(FS_ChangeDir(path.c_str()), 1);
    EXPECT_EQ(port_file_directory(), std::string(255, 'd'));
}

// ---- where File_UnpackTo reads from

struct PathCase {
    const char* name;
    const char* directory; // FS_ChangeDir before the read, nullptr for none
    const char* path;
    const char* fault; // nullptr: the file a/b.bin (or x.bin at the root) is read
};

const PathCase kPathCases[] = {
    { "FromTheRoot", nullptr, "/a/b.bin", nullptr },
    { "FromTheRootIgnoringTheDirectory", "elsewhere", "/a/b.bin", nullptr },
    { "FromTheDirectory", "//a", "b.bin", nullptr },
    { "FromAnEmptyDirectory", nullptr, "x.bin", nullptr },
    { "FromANestedDirectory", "a", "c/d.bin", nullptr },
    { "MissingFile", nullptr, "/a/missing.bin", kCannotOpen },
    { "RelativeStartsAtTheDirectoryOnly", "a/c", "b.bin", kCannotOpen },
    { "Null", nullptr, nullptr, kBadPath },
    { "ParentFolder", "a", "../x.bin", kBadPath },
    { "TwoDotsInAName", nullptr, "/a/b..bin", kBadPath },
    { "Colon", nullptr, "/a:b.bin", kBadPath },
    { "Backslash", nullptr, "/a\\b.bin", kBadPath },
};

class UnpackPathTest : public RomFixture<kest_test::TableTest<PathCase>> { };

KEST_TABLE_TEST(UnpackPathTest, ReadsTheNamedFileOfTheTree)
{
    const PathCase& c = table_row();
    tree_.add_lz77("a/b.bin", sample(40, 1)).add_lz77("x.bin", sample(40, 1)).add_lz77("a/c/d.bin", sample(40, 1));
    tree_.add_lz77("b.bin", sample(40, 2)); // also at the root: a relative path must not fall back to it
    port_file_register(destination(), 4096);
    if (c.directory != nullptr) {
        ASSERT_EQ(FS_ChangeDir(c.directory), 1);
    }
    const uint32_t result = File_UnpackTo(destination(), c.path);
    if (c.fault != nullptr) {
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(fault(), c.fault);
        return;
    }
    EXPECT_EQ(result, 48u);
    EXPECT_EQ(fault(), "");
    EXPECT_EQ(decoded(40), sample(40, 1));
}

KEST_TABLE(RomFiles, UnpackPathTest, kest_test::table_rows(kPathCases), shell_files_test::CaseName());

class RomFilesTest : public RomFixture<> { };

TEST_F(RomFilesTest, FullPathMustStayBelowTenTwentyFourCharacters)
{
    // root + "/" + name: the name that makes the full path exactly 1023 characters, and one longer.
    const size_t name_length = 1023 - dir_.path().size() - 1;
    port_file_register(destination(), 4096);
    EXPECT_EQ(File_UnpackTo(destination(), std::string(1, '/').append(name_length, 'n').c_str()), 0u);
    EXPECT_EQ(fault(), kCannotOpen); // accepted as a path; no such file
    latch_ = FaultLatch {};
    EXPECT_EQ(File_UnpackTo(destination(), std::string(1, '/').append(name_length + 1, 'n').c_str()), 0u);
    EXPECT_EQ(fault(), "asset path too long");
}

// The fault texts are fixed; the file that caused one is named in the diagnostic-log line just before it.
TEST_F(RomFilesTest, AFileThatCannotBeUsedIsNamedInTheLog)
{
    kit::TempDir logDir { "rom-files-log" };
    ASSERT_EQ(port_diagnostic_open((logDir / "kest-debug.log").c_str()), 0);
    tree_.add_raw("a/short.bin", Bytes(3, 0)); // 3 bytes: below the 4-byte minimum
    port_file_register(destination(), 4096);
    EXPECT_EQ(File_UnpackTo(destination(), "/a/missing.bin"), 0u);
    EXPECT_EQ(fault(), kCannotOpen);
    latch_ = FaultLatch {};
    EXPECT_EQ(File_UnpackTo(destination(), "/a/short.bin"), 0u);
    EXPECT_EQ(fault(), kBadLength);
    port_diagnostic_close();
    const std::string root = dir_.path();
    EXPECT_EQ(kit::read_text(logDir / "kest-debug.log"),
        "File_UnpackTo: could not open " + root
            + "/a/missing.bin\n"
              "Runtime fault: asset file could not be opened (opcode 0)\n"
              "File_UnpackTo: "
            + root
            + "/a/short.bin: length 3 not in 4..33554432\n"
              "Runtime fault: invalid asset length (opcode 0)\n");
}

TEST_F(RomFilesTest, DefaultRootIsExtractFilesBelowTheWorkingFolder)
{
    kit::ScopedCwd cwd(dir_.path());
    {
        // An empty KEST_FILES counts as unset.
        kit::ScopedEnv empty("KEST_FILES", "");
        EXPECT_EQ(port_files_root(), "extract/files");
    }
    kit::ScopedEnv unset("KEST_FILES", nullptr);
    EXPECT_EQ(port_files_root(), "extract/files");
    kit::RomTree(dir_ / "extract/files").add_lz77("bmap/0b0", sample(17));
    port_file_register(destination(), 4096);
    EXPECT_EQ(File_UnpackTo(destination(), "/bmap/0b0"), 32u);
    EXPECT_EQ(decoded(17), sample(17));
}

// ---- destinations

TEST_F(RomFilesTest, DestinationMustBeRegisteredWithRoom)
{
    tree_.add_lz77("f.bin", sample(16));
    EXPECT_EQ(File_UnpackTo(destination(), "/f.bin"), 0u);
    EXPECT_EQ(fault(), kUnregistered);

    latch_ = FaultLatch {};
    uint8_t other[16];
    port_file_register(other, 16);
    EXPECT_EQ(File_UnpackTo(destination(), "/f.bin"), 0u);
    EXPECT_EQ(fault(), kUnregistered);

    latch_ = FaultLatch {};
    port_file_register(destination(), 0);
    EXPECT_EQ(File_UnpackTo(destination(), "/f.bin"), 0u);
    EXPECT_EQ(fault(), kUnregistered);
    EXPECT_EQ(destination()[0], kUntouched);
}

TEST_F(RomFilesTest, RegisteringAgainReplacesTheCapacityInOneEntry)
{
    tree_.add_lz77("f.bin", sample(17));
    port_file_register(destination(), 16);
    port_file_register(destination(), 64);
    EXPECT_EQ(File_UnpackTo(destination(), "/f.bin"), 32u);
    EXPECT_EQ(decoded(17), sample(17));

    port_file_register(destination(), 16);
    EXPECT_EQ(File_UnpackTo(destination(), "/f.bin"), 0u);
    EXPECT_EQ(fault(), kBadStream);

    // Still one entry: 127 more distinct destinations fit.
    latch_ = FaultLatch {};
    for (size_t i = 1; i < kFileDestinationCount; ++i)
        port_file_register(destination() + i, 1);
    EXPECT_EQ(fault(), "");
}

TEST_F(RomFilesTest, TheHundredTwentyNinthDestinationIsRefused)
{
    tree_.add_lz77("f.bin", sample(8));
    for (size_t i = 0; i < kFileDestinationCount; ++i)
        port_file_register(destination() + 8 * i, 8);
    EXPECT_EQ(fault(), "");
    uint8_t late[8];
    port_file_register(late, 8);
    EXPECT_EQ(fault(), "native file destination registry full");
    latch_ = FaultLatch {};
    EXPECT_EQ(File_UnpackTo(late, "/f.bin"), 0u);
    EXPECT_EQ(fault(), kUnregistered);
    // A registered one may still change its capacity.
    latch_ = FaultLatch {};
    port_file_register(destination(), 16);
    EXPECT_EQ(fault(), "");
}

TEST_F(RomFilesTest, ClearingForgetsDestinationsAndTheDirectory)
{
    tree_.add_lz77("f.bin", sample(8));
    port_file_register(destination(), 4096);
    ASSERT_EQ(FS_ChangeDir("bmap"), 1);
    port_file_clear_regions();
    EXPECT_STREQ(port_file_directory(), "");
    EXPECT_EQ(File_UnpackTo(destination(), "/f.bin"), 0u);
    EXPECT_EQ(fault(), kUnregistered);
}

TEST_F(RomFilesTest, DecodingStaysWithinTheRegisteredCapacity)
{
    tree_.add_lz77("f.bin", sample(64));
    port_file_register(destination(), 63);
    EXPECT_EQ(File_UnpackTo(destination(), "/f.bin"), 0u);
    EXPECT_EQ(fault(), kBadStream);
    for (size_t i = 63; i < destination_.size(); ++i)
        ASSERT_EQ(destination_[i], kUntouched) << "byte " << i;
}

// ---- file lengths, contents and results

struct ContentCase {
    const char* name;
    Bytes (*make)();
    uint32_t want; // the result (0 with a fault, or 0 for an empty stream)
    const char* fault; // nullptr: no fault
};

constexpr size_t kMaxLength = 32u * 1024u * 1024u;

const ContentCase kContents[] = {
    { "ThreeBytes", [] { return Bytes(3, 0x10); }, 0, kBadLength },
    { "EmptyFile", [] { return Bytes {}; }, 0, kBadLength },
    { "HeaderOnly", [] { return kit::Lz77Writer(0).take(); }, 0, nullptr },
    { "OneByte", [] { return kit::lz77_compress(sample(1)); }, 16, nullptr },
    { "SixteenBytes", [] { return kit::lz77_compress(sample(16)); }, 16, nullptr },
    { "SeventeenBytes", [] { return kit::lz77_compress(sample(17)); }, 32, nullptr },
    { "LongestFile", [] { return kit::Lz77Writer(5).literals("ABCDE").trailer(Bytes(kMaxLength - 10, 0)).take(); }, 16,
        nullptr },
    { "OneByteLongerThanTheLongest",
        [] { return kit::Lz77Writer(5).literals("ABCDE").trailer(Bytes(kMaxLength - 9, 0)).take(); }, 0, kBadLength },
    { "NotCompressed", [] { return sample(64); }, 0, kBadStream },
    { "DamagedStream", [] { return kit::Lz77Writer(8).literals("AB").reference(3, 6).take(); }, 0, kBadStream },
    { "TruncatedStream",
        [] {
            Bytes stream = kit::lz77_compress(sample(500));
            stream.resize(stream.size() - 3);
            return stream;
        },
        0, kBadStream },
};

class UnpackContentTest : public RomFixture<kest_test::TableTest<ContentCase>> { };

KEST_TABLE_TEST(UnpackContentTest, AnswersTheDecodedSizeRoundedUpToSixteen)
{
    const ContentCase& c = table_row();
    tree_.add_raw("f.bin", c.make());
    port_file_register(destination(), 4096);
    EXPECT_EQ(File_UnpackTo(destination(), "/f.bin"), c.want);
    EXPECT_EQ(fault(), c.fault == nullptr ? "" : c.fault);
}

KEST_TABLE(RomFiles, UnpackContentTest, kest_test::table_rows(kContents), shell_files_test::CaseName());

// ---- the temporary buffer

TEST_F(RomFilesTest, RefusedReadBufferFaults)
{
    tree_.add_lz77("f.bin", sample(32));
    port_file_register(destination(), 4096);
    HeapProbe::install();
    HeapProbe::refuse = true;
    EXPECT_EQ(File_UnpackTo(destination(), "/f.bin"), 0u);
    EXPECT_EQ(fault(), "asset read failed");
}

void unpack_damaged(void* destination)
{
    File_UnpackTo(destination, "/damaged.bin");
}

TEST_F(RomFilesTest, ReadBufferIsFreedOnEveryPath)
{
    tree_.add_lz77("good.bin", sample(100)).add_raw("damaged.bin", sample(100));
    port_file_register(destination(), 4096);
    HeapProbe::install();
    EXPECT_EQ(File_UnpackTo(destination(), "/good.bin"), 112u);
    EXPECT_EQ(File_UnpackTo(destination(), "/damaged.bin"), 0u);
    EXPECT_EQ(fault(), kBadStream);
    // A fault inside a guarded step leaves File_UnpackTo while the buffer is held.
    FaultLatch guarded {};
    EXPECT_EQ(port_fault_guarded(&guarded, unpack_damaged, destination()), -1);
    EXPECT_STREQ(guarded.text, kBadStream);
    port_fault_set_current(&latch_);
    EXPECT_EQ(HeapProbe::allocations, 3u);
    EXPECT_EQ(HeapProbe::releases, 3u);
}

// ---- kept files

// File_UnpackKept: a file read again is copied from the first reading while its data folder, its stamp and the
// capacity stay and no clearing came between; otherwise the file's new bytes are read.
struct KeptCase {
    const char* name;
    bool other_folder; // the second reading is from another data folder holding the new bytes
    bool same_stamp; // the file is rewritten with bytes of the same length and given back its time of writing
    uint64_t capacity; // of the second reading
    void (*between)(); // run before the second reading, or nullptr
    bool reads_again; // the second reading gives the new bytes
};

const KeptCase kKeptCases[] = {
    { "AnUnchangedStampKeepsTheFirstReading", false, true, 4096, nullptr, false },
    { "ARewrittenFileIsRead", false, false, 4096, nullptr, true },
    { "AnotherDataFolderIsRead", true, true, 4096, nullptr, true },
    { "AnotherCapacityIsRead", false, true, 4000, nullptr, true },
    { "ClearingReadsAgain", false, true, 4096, port_file_clear_regions, true },
};

class UnpackKeptTest : public RomFixture<kest_test::TableTest<KeptCase>> { };

KEST_TABLE_TEST(UnpackKeptTest, CopiesTheFirstReadingWhileWhatItDependsOnStays)
{
    const KeptCase& c = table_row();
    // Streams of literals only: the same length for the same number of bytes.
    const Bytes first(100, 0x41);
    const Bytes second(c.same_stamp ? 100 : 200, 0x42);
    tree_.add_raw("bmap/f", kit::Lz77Writer(100).literals(first).take());
    port_file_register(destination(), 4096);
    ASSERT_EQ(File_UnpackKept(destination(), "/bmap/f"), 112u) << fault();
    ASSERT_EQ(decoded(100), first);
    kit::TempDir other_dir { "rom-files-other" };
    kit::RomTree other { other_dir.path() };
    kit::RomTree& target = c.other_folder ? other : tree_;
    const std::filesystem::path file = target.path("bmap/f");
    const auto written = c.other_folder ? std::filesystem::file_time_type {} : std::filesystem::last_write_time(file);
    platform::FileStamp before;
    ASSERT_TRUE(c.other_folder || platform::file_stamp(file.string(), &before));
    target.add_raw("bmap/f", kit::Lz77Writer(static_cast<uint32_t>(second.size())).literals(second).take());
    bool reads_again = c.reads_again;
    if (c.same_stamp && !c.other_folder) {
        std::filesystem::last_write_time(file, written);
        // The C++ library gives the time back only as finely as it reads it (whole seconds under mingw-w64), and
        // the system's stamp is finer: where the stamp did not come back, the file must be read again.
        platform::FileStamp after;
        ASSERT_TRUE(platform::file_stamp(file.string(), &after));
        reads_again = reads_again || !(after == before);
    }
    kit::ScopedEnv files("KEST_FILES", (c.other_folder ? other_dir : dir_).path().c_str());
    if (c.between != nullptr)
        c.between();
    port_file_register(destination(), c.capacity);
    std::fill(destination_.begin(), destination_.end(), kUntouched);
    const Bytes& want = reads_again ? second : first;
    EXPECT_EQ(File_UnpackKept(destination(), "/bmap/f"), (want.size() + 15) / 16 * 16) << fault();
    EXPECT_EQ(fault(), "");
    EXPECT_EQ(decoded(want.size()), want);
    for (size_t i = want.size(); i < destination_.size(); ++i)
        ASSERT_EQ(destination_[i], kUntouched) << "byte " << i;
    // File_UnpackTo never takes the kept copy.
    EXPECT_EQ(File_UnpackTo(destination(), "/bmap/f"), (second.size() + 15) / 16 * 16);
    EXPECT_EQ(decoded(second.size()), second);
}

KEST_TABLE(RomFiles, UnpackKeptTest, kest_test::table_rows(kKeptCases), shell_files_test::CaseName());

// A reading that faults keeps nothing: once the file is mended it is read; a file gone since it was kept is missed.
TEST_F(RomFilesTest, AFailedKeptReadingKeepsNothing)
{
    tree_.add_raw("f.bin", sample(100));
    port_file_register(destination(), 4096);
    EXPECT_EQ(File_UnpackKept(destination(), "/f.bin"), 0u);
    EXPECT_EQ(fault(), kBadStream);
    latch_ = FaultLatch {};
    tree_.add_lz77("f.bin", sample(100));
    EXPECT_EQ(File_UnpackKept(destination(), "/f.bin"), 112u);
    EXPECT_EQ(fault(), "");
    EXPECT_EQ(decoded(100), sample(100));
    std::remove(tree_.path("f.bin").c_str());
    EXPECT_EQ(File_UnpackKept(destination(), "/f.bin"), 0u);
    EXPECT_EQ(fault(), kCannotOpen);
}

} // namespace
} // namespace rom_files_test
