/*
 * Checks how prepared data files are found, opened and verified, from the bare FNV-1a-64 digest up
 * to the readers that load whole files. The file tests work in a temporary folder, write a sound
 * or deliberately damaged file and compare the reader's answer, its buffer and the text on
 * standard error. Two file forms appear: containers that store their own length and digest, and
 * fixed-payload files of a magic and raw bytes whose digest is pinned in a settings table.
 * KEST_DATA, the working folder, the pins and the diagnostic log belong to the whole process, so
 * scoped objects, resets and closing calls bracket their use.
 */
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/native_data.h"
#include "game/shell/runtime/pinned_values.h"
#include "platform/fs.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace native_data_test {
namespace {

// The first bytes of an open file, up to 64 (the test files are small).
std::string read_open_file(std::FILE* file)
{
    char text[64];
    size_t got = std::fread(text, 1, sizeof text, file);
    // Closes the file it was given, so the caller must not use or close it again.
    std::fclose(file);
    return std::string(text, got);
}

// Names a parameterised case after its `name` field.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param)
{
    return param.param.name;
}

// A prepared folder in a fresh temporary folder, named by KEST_DATA while the object lives.
struct DataFolder {
    explicit DataFolder(const char* label)
        : dir(label)
        , folder(dir.path())
        , env("KEST_DATA", folder.native_dir().c_str())
    {
    }
    // Members are built in this order and destroyed in reverse: the folder needs the temporary
    // directory's path and the variable needs the folder's path, and KEST_DATA stops naming the
    // folder before the directory goes away.
    kit::TempDir dir;
    kit::PreparedFolder folder;
    kit::ScopedEnv env;
};

std::string missing_line(const std::string& name, const std::string& shown, const std::string& tried, int error)
{
    // The error text comes from strerror, so the expected line follows the system's own wording
    // for the given error number.
    return "Native data: could not open " + name + " (KEST_DATA=" + shown + "; tried " + tried
        + "): " + std::strerror(error) + "\n";
}

// ---- FNV-1a-64 -------------------------------------------------------------------------------------------------

struct ChecksumCase {
    const char* name;
    const char* text;
    uint64_t digest;
};

// Published FNV-1a-64 test vectors.
const ChecksumCase kChecksumCases[] = {
    { "NoBytes", "", 0xcbf29ce484222325ULL },
    { "OneLetter", "a", 0xaf63dc4c8601ec8cULL },
    { "Word", "foobar", 0x85944171f73967e8ULL },
};

class ChecksumTest : public kest_test::TableTest<ChecksumCase> { };

KEST_TABLE_TEST(ChecksumTest, MatchesPublishedVectors)
{
    const ChecksumCase& c = table_row();
    // The terminator is not hashed: strlen gives 0 for the empty text, whose digest is then the
    // starting basis.
    EXPECT_EQ(port_native_checksum(c.text, std::strlen(c.text)), c.digest);
}

KEST_TABLE(Fnv1a64, ChecksumTest, kest_test::table_rows(kChecksumCases), CaseName<ChecksumCase>);

TEST(Checksum, NoBytesGiveTheOffsetBasisAndRunningDigestsAgreeWithWholeOnes)
{
    // A null pointer is accepted together with a length of 0 and yields the basis.
    EXPECT_EQ(port_native_checksum(nullptr, 0), kNativeChecksumBasis);
    EXPECT_EQ(kNativeChecksumBasis, 0xcbf29ce484222325ULL);
    kit::Bytes bytes = kit::pattern_bytes(1000, 7);
    // Splits the 1000 bytes into 333 and 667 and feeds the first digest into the second call; the
    // result must equal one pass over the whole.
    uint64_t running = port_native_checksum_update(kNativeChecksumBasis, bytes.data(), 333);
    running = port_native_checksum_update(running, bytes.data() + 333, bytes.size() - 333);
    EXPECT_EQ(running, port_native_checksum(bytes.data(), bytes.size()));
    // Ties the readers' digest to the fixture kit's, which the container and pin tests below use
    // to build their files and expectations.
    EXPECT_EQ(running, kit::fnv1a64(bytes));
}

// ---- Finding and opening a prepared file -----------------------------------------------------------------------

// The payload length of the readers' calls on files that are no prepared files.
constexpr uint64_t kOddFileLength = 64;

// Where the test puts a copy of the file, relative to the working folder.
enum Place : unsigned { kInVersioned = 1, kInPlain = 2, kInDataDir = 4 };

struct OpenCase {
    const char* name;
    // Bits of Place, so one row can put copies into several folders at once and show by the
    // content which of them is preferred.
    unsigned places; // where the file is written (its content names the place)
    const char* dataDir; // KEST_DATA: nullptr unset, else relative to the working folder ("" stays empty)
    const char* found; // the content expected, or nullptr when nothing may open
    const char* shown; // KEST_DATA text of the message
    const char* tried; // the candidates named by the message; "{cwd}" stands for the working folder
};

const OpenCase kOpenCases[] = {
    { "UnsetPrefersTheVersionedFolder", kInVersioned | kInPlain, nullptr, "versioned", "", "" },
    { "UnsetFallsBackToBuildNative", kInPlain, nullptr, "plain", "", "" },
    { "UnsetAndNowhere", 0, nullptr, nullptr, "unset", "{cwd}/kest-data-v15/build/native and {cwd}/build/native" },
    { "SetIsTheOnlyPlaceSearched", kInVersioned | kInPlain | kInDataDir, "mine", "mine", "", "" },
    { "SetWithoutTheFileTriesNothingElse", kInVersioned | kInPlain, "mine", nullptr, "mine", "mine" },
    // An empty KEST_DATA counts as unset: the two folders are searched, not "/art.bin" at the root.
    { "EmptyCountsAsUnset", kInVersioned | kInPlain, "", "versioned", "", "" },
    { "EmptyAndNowhere", 0, "", nullptr, "unset", "{cwd}/kest-data-v15/build/native and {cwd}/build/native" },
};

class NativeOpenTest : public kest_test::TableTest<OpenCase> { };

KEST_TABLE_TEST(NativeOpenTest, SearchesTheFoldersInOrder)
{
    const OpenCase& c = table_row();
    kit::TempDir dir("native-open");
    // Declared after the temporary folder, so it is destroyed first and the process has left the
    // folder when that is removed.
    kit::ScopedCwd cwd(dir.path());
    if (c.places & kInVersioned) {
        ASSERT_TRUE(kit::write_file("kest-data-v15/build/native/art.bin", kit::ByteWriter().text("versioned").take()));
    }
    if (c.places & kInPlain) {
        ASSERT_TRUE(kit::write_file("build/native/art.bin", kit::ByteWriter().text("plain").take()));
    }
    if (c.places & kInDataDir) {
        ASSERT_TRUE(kit::write_file("mine/art.bin", kit::ByteWriter().text("mine").take()));
    }
    // A null value leaves KEST_DATA unset, while "" sets it to an empty text; the table has rows
    // for both because the opener must treat them alike.
    kit::ScopedEnv env("KEST_DATA", c.dataDir);

    // The capture spans the open call alone, so the comparison below sees just what the opener
    // printed.
    testing::internal::CaptureStderr();
    std::FILE* file = port_native_data_open("art.bin");
    std::string err = testing::internal::GetCapturedStderr();
    if (c.found != nullptr) {
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(read_open_file(file), c.found);
        EXPECT_EQ(err, "");
    } else {
        EXPECT_EQ(file, nullptr);
        // Without KEST_DATA the folders searched are named as absolute paths below the working folder.
        std::string tried = c.tried;
        // Replaces the marker until none is left, as a row can name it twice; 5 is the length of
        // "{cwd}".
        for (size_t at = tried.find("{cwd}"); at != std::string::npos; at = tried.find("{cwd}"))
            tried.replace(at, 5, platform::current_dir());
        // The rows are written with '/', while the message uses the platform's own separator.
        if (platform::path_separator() != '/')
            std::replace(tried.begin(), tried.end(), '/', platform::path_separator());
        EXPECT_EQ(err, missing_line("art.bin", c.shown, tried, ENOENT));
    }
}

KEST_TABLE(SearchOrder, NativeOpenTest, kest_test::table_rows(kOpenCases), CaseName<OpenCase>);

TEST(NativeOpen, AbsoluteDataFolderIsNamedTwiceWhenTheFileIsMissing)
{
    DataFolder data("native-open");
    const kit::PreparedFolder& folder = data.folder;
    // The folder holds a file under another name, so the ENOENT below is about the file and not
    // about the folder.
    ASSERT_TRUE(folder.write_native("other.bin", kit::Bytes { 1 }));
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_native_data_open("art.bin"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        missing_line("art.bin", folder.native_dir(), folder.native_dir(), ENOENT));
    std::FILE* file = port_native_data_open("other.bin");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

// A relative folder path of `length` characters made of nested names of 200 letters, so that no single name is
// too long for the system.
std::string nested_dir(size_t length)
{
    std::string nested;
    // Adds names of 201 characters, slash included, while more than that is still needed. This
    // leaves 1 to 201 characters for the last name, so the path never ends in a slash. For 1018 it
    // makes 5 * 201 = 1005 characters and 13 more.
    while (nested.size() + 201 < length)
        nested += std::string(200, 'd') + "/";
    return nested + std::string(length - nested.size(), 'e');
}

TEST(NativeOpen, PathsOf1024CharactersOrMoreAreSkipped)
{
    kit::TempDir dir("native-open");
    kit::ScopedCwd cwd(dir.path());
    for (size_t length : { size_t { 1018 }, size_t { 1500 } }) {
        // "<1018 characters>/a.bin" is 1024 characters long.
        std::string longDir = nested_dir(length);
        kit::ScopedEnv env("KEST_DATA", longDir.c_str());
        testing::internal::CaptureStderr();
        EXPECT_EQ(port_native_data_open("a.bin"), nullptr);
        // ENAMETOOLONG instead of ENOENT tells a path given up for its length from a file that is
        // simply absent.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), missing_line("a.bin", longDir, longDir, ENAMETOOLONG));
    }
}

// The opener's line goes to the diagnostic log as well, whole and as on standard error, however long the folder's
// name; the kept last line is its first 255 characters.
TEST(NativeOpen, TheMissingFilesLineReachesTheLogWhole)
{
    kit::TempDir dir("native-open");
    kit::ScopedCwd cwd(dir.path());
    // Length 10 gives an ordinary missing path and 1500 one over the limit, so both kinds of line
    // pass through the log.
    for (size_t length : { size_t { 10 }, size_t { 1500 } }) {
        SCOPED_TRACE(length);
        std::string folder = nested_dir(length);
        kit::ScopedEnv env("KEST_DATA", folder.c_str());
        const std::string log = dir / "kest-debug.log";
        // Both rounds use the same log path, so the second comparison also needs this call to
        // start the log afresh instead of appending to the first round's line.
        ASSERT_EQ(port_diagnostic_open(log.c_str()), 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(port_native_data_open("a.bin"), nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        // Closed before the file is read back, so that the whole line has reached it.
        port_diagnostic_close();
        // A folder of 1018 characters plus the 6 of "/a.bin" reaches 1024 and is skipped; a
        // shorter path is tried and fails because nothing is there.
        const std::string want = missing_line("a.bin", folder, folder, length < 1018 ? ENOENT : ENAMETOOLONG);
        EXPECT_EQ(err, want);
        EXPECT_EQ(kit::read_text(log), want);
        // The kept line has no newline, hence size() - 1; a longer line is cut at 255 characters.
        EXPECT_EQ(std::string(port_diagnostic_last()), want.substr(0, std::min<size_t>(want.size() - 1, 255)));
    }
}

TEST(NativeOpen, PathOf1023CharactersIsTried)
{
    kit::TempDir dir("native-open");
    kit::ScopedCwd cwd(dir.path());
    std::string nested = nested_dir(1017);
    // The longest path still tried: 1017 characters of folder plus the 6 of "/a.bin", one below
    // the length at which a path is skipped.
    ASSERT_EQ((nested + "/a.bin").size(), 1023u);
    if (!kit::write_file(nested + "/a.bin", kit::ByteWriter().text("deep").take()))
        GTEST_SKIP() << "this system cannot create a file at a relative path of 1023 characters";
    kit::ScopedEnv env("KEST_DATA", nested.c_str());
    std::FILE* file = port_native_data_open("a.bin");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(read_open_file(file), "deep");
}

TEST(NativeOpen, AFolderOfTheFilesNameIsPassedOver)
{
    kit::TempDir dir("native-open");
    kit::ScopedCwd cwd(dir.path());
    // Writing a file below art.bin turns that name into a folder in the place searched first. The
    // opener must go on to build/native instead of stopping at it.
    ASSERT_TRUE(kit::write_file("kest-data-v15/build/native/art.bin/inside", kit::Bytes { 1 }));
    ASSERT_TRUE(kit::write_file("build/native/art.bin", kit::ByteWriter().text("plain").take()));
    kit::ScopedEnv env("KEST_DATA", nullptr);
    std::FILE* file = port_native_data_open("art.bin");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(read_open_file(file), "plain");
}

// Something other than a regular file under a prepared file's name is refused by the opener at once, with the
// reason: a FIFO blocked the open until a writer came, and a device was read without end.
struct NotRegularCase {
    const char* name;
    enum { kFifo, kLinkToDevice } kind;
};

const NotRegularCase kNotRegularCases[] = {
    { "Fifo", NotRegularCase::kFifo },
    { "LinkToAnEndlessDevice", NotRegularCase::kLinkToDevice },
};

class NotRegularTest : public kest_test::TableTest<NotRegularCase> { };

KEST_TABLE_TEST(NotRegularTest, IsRefusedWithoutWaitingOrReading)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs and no endless devices under a file's name";
#else
    const NotRegularCase& c = table_row();
    DataFolder data("native-open");
    const std::string path = data.folder.native_path("presentation.bin");
    if (c.kind == NotRegularCase::kFifo) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else {
        std::error_code error;
        // Reading /dev/zero never reaches an end, and the link's name looks like that of an
        // ordinary prepared file, so the opener has to judge the target and not the link.
        std::filesystem::create_symlink("/dev/zero", path, error);
        ASSERT_FALSE(error) << error.message();
    }
    // The reason is the opener's own text in the place where missing_line puts strerror's, so the
    // line is spelled out here.
    const std::string reason = "Native data: could not open presentation.bin (KEST_DATA=" + data.folder.native_dir()
        + "; tried " + data.folder.native_dir() + "): not a regular file\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_native_data_open("presentation.bin"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), reason);

    // The readers stop there too, with the opener's line alone.
    kit::Bytes buffer(kOddFileLength);
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_native_fixed_read("presentation.bin", "KTF1", buffer.data(), buffer.size(), "presentation.bin"),
        FixedPayloadStatus::Missing);
    EXPECT_EQ(port_battle_art_read("presentation.bin", "KTA1", buffer.data(), buffer.size()), 0);
    // The line appears twice, once for each reader call, so neither reader adds a message of its
    // own after the opener's.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), reason + reason);
#endif
}

KEST_TABLE(NativeOpen, NotRegularTest, kest_test::table_rows(kNotRegularCases), CaseName<NotRegularCase>);

// A prepared file of a terabyte (sparse: it takes no room) is refused after reading no more than its format allows;
// the fixed-payload reader names its length from the file's size. Reading it to its end took hours.
TEST(OversizedFile, IsRefusedWithoutReadingItToItsEnd)
{
    constexpr uint64_t kHuge = uint64_t { 1 } << 40;
    DataFolder data("native-huge");
    for (const char* name : { "fixed.bin", "art.bin" }) {
        const std::string path = data.folder.native_path(name);
        const char* magic = std::string(name) == "fixed.bin" ? "KTF1" : "KTA1";
        ASSERT_TRUE(data.folder.write_native(name, kit::container(magic, kit::pattern_bytes(kOddFileLength, 5), {})));
        std::error_code error;
        // Stretches the file to 2^40 bytes. The added part reads as zeros and reading it would
        // succeed, so only a check of the length can end the work early.
        std::filesystem::resize_file(path, kHuge, error);
        if (error)
            GTEST_SKIP() << "this file system cannot hold a sparse file of 1 TiB: " << error.message();
    }
    kit::Bytes buffer(kOddFileLength);
    FixedPayloadReport report { 0, 0, 0 };
    EXPECT_EQ(port_native_fixed_read("fixed.bin", "KTF1", buffer.data(), buffer.size(), "fixed.bin", &report),
        FixedPayloadStatus::BadFormat);
    EXPECT_EQ(report.problem, FixedPayloadProblem::LongPayload);
    // The payload starts after the 4-byte magic, so 2^40 - 4 bytes are found where the caller
    // asked for 64.
    EXPECT_EQ(report.found, kHuge - 4);
    EXPECT_EQ(
        report.why, "payload of " + std::to_string(kHuge - 4) + " bytes, expected " + std::to_string(kOddFileLength));

    testing::internal::CaptureStderr();
    EXPECT_EQ(port_battle_art_read("art.bin", "KTA1", buffer.data(), buffer.size()), 0);
    // Starts as 1, so the 0 expected after the refusal must have been written by the call.
    uint64_t size = 1;
    EXPECT_EQ(port_battle_art_alloc("art.bin", "KTA1", kOddFileLength, &size), nullptr);
    EXPECT_EQ(size, 0u);
    // The two readers word their refusal differently: the first knows the exact length it wants
    // and names it, the second has only a maximum and names no size.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Native data: art.bin has incorrect format, size (expected " + std::to_string(kOddFileLength)
            + " payload bytes) or checksum.\nNative data: art.bin has incorrect format, size or checksum.\n");
}

// ---- Checksummed containers in memory --------------------------------------------------------------------------

TEST(ContainerParse, AcceptsTheExactFormAndRefusesEveryDigestBit)
{
    kit::Bytes payload = kit::pattern_bytes(40, 3);
    kit::Bytes good = kit::container("KTS1", payload);
    NativePayload found {};
    // Minimum and maximum are both 40, so the bounds include the payload's exact length at either
    // end.
    ASSERT_TRUE(port_native_container_parse(good.data(), good.size(), "KTS1", 40, 40, &found));
    EXPECT_EQ(kit::Bytes(found.bytes, found.bytes + found.length), payload);
    for (int bit = 0; bit < 64; ++bit) {
        // Flips one digest bit at a time, all 64 in turn. The bounds of 0 to 4096 are wide enough
        // that only the digest gives a reason to refuse.
        kit::Bytes bad = kit::container("KTS1", payload, { .digest_xor = uint64_t { 1 } << bit });
        EXPECT_FALSE(port_native_container_parse(bad.data(), bad.size(), "KTS1", 0, 4096, &found)) << "bit " << bit;
    }
    // The payload begins at offset 16, after the header. Steps of 13 damage bytes 16, 29, 42 and
    // 55 of the 56, which includes the first and the last payload byte.
    for (size_t at = 16; at < good.size(); at += 13) {
        kit::Bytes bad = good;
        bad[at] ^= 0x10;
        EXPECT_FALSE(port_native_container_parse(bad.data(), bad.size(), "KTS1", 0, 4096, &found)) << "byte " << at;
    }
    // Sizes 0 to 15 cannot hold the 16-byte header and must be refused, although the buffer behind
    // them is sound.
    for (size_t size = 0; size < 16; ++size)
        EXPECT_FALSE(port_native_container_parse(good.data(), size, "KTS1", 0, 4096, &found)) << "size " << size;
}

TEST(ContainerParse, HeaderFieldsAreLittleEndian)
{
    // A payload of 0x0102 bytes has two different low bytes in its stored length, so reading them
    // in the wrong order gives another number.
    kit::Bytes bytes = kit::container("KTS1", kit::pattern_bytes(0x0102, 5));
    PreparedDataHeader header;
    ASSERT_TRUE(port_native_header_parse(bytes.data(), bytes.size(), &header));
    EXPECT_EQ(std::string(header.magic, 4), "KTS1");
    EXPECT_EQ(header.length, 0x0102u);
    EXPECT_EQ(header.digest, kit::fnv1a64(kit::pattern_bytes(0x0102, 5)));
    EXPECT_FALSE(port_native_header_parse(bytes.data(), 15, &header));
}

// ---- port_battle_art_read --------------------------------------------------------------------------------------

constexpr uint64_t kArtLength = 24;
// The reader's line for a damaged art.bin of kArtLength payload bytes.
constexpr const char* kArtDamaged
    = "Native data: art.bin has incorrect format, size (expected 24 payload bytes) or checksum.\n";

struct ArtReadCase {
    const char* name;
    const char* magic; // written magic
    uint64_t payloadLength; // payload bytes written
    kit::ContainerDamage damage;
    bool ok;
};

// The rows with a wrong stored length keep the payload intact but misstate its size. The rows with
// another payload length agree with themselves, length and digest included, and fail because 23 or
// 25 bytes are not the 24 requested.
const ArtReadCase kArtReadCases[] = {
    { "Exact", "KTA1", kArtLength, {}, true },
    { "OneExtraByte", "KTA1", kArtLength, { .trailing = 1 }, false },
    { "StoredLengthOneMore", "KTA1", kArtLength, { .length_delta = 1 }, false },
    { "StoredLengthOneLess", "KTA1", kArtLength, { .length_delta = -1 }, false },
    { "PayloadOneShorter", "KTA1", kArtLength - 1, {}, false },
    { "PayloadOneLonger", "KTA1", kArtLength + 1, {}, false },
    { "DigestLowBit", "KTA1", kArtLength, { .digest_xor = 1 }, false },
    { "DigestHighBit", "KTA1", kArtLength, { .digest_xor = uint64_t { 1 } << 63 }, false },
    { "OtherMagic", "KTA2", kArtLength, {}, false },
};

class ArtReadTest : public kest_test::TableTest<ArtReadCase> { };

KEST_TABLE_TEST(ArtReadTest, ReadsOnlyTheExactContainer)
{
    const ArtReadCase& c = table_row();
    DataFolder data("art-read");
    const kit::PreparedFolder& folder = data.folder;
    kit::Bytes payload = kit::pattern_bytes(c.payloadLength, 11);
    ASSERT_TRUE(folder.write_native("art.bin", kit::container(c.magic, payload, c.damage)));

    kit::Bytes buffer(kArtLength, 0xEE);
    testing::internal::CaptureStderr();
    int result = port_battle_art_read("art.bin", "KTA1", buffer.data(), kArtLength);
    std::string err = testing::internal::GetCapturedStderr();
    if (c.ok) {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(buffer, payload);
        EXPECT_EQ(err, "");
    } else {
        EXPECT_EQ(result, 0);
        // Each damaged row expects this same line, so the text does not tell which of the checks
        // refused the file.
        EXPECT_EQ(err, kArtDamaged);
    }
}

KEST_TABLE(Container, ArtReadTest, kest_test::table_rows(kArtReadCases), CaseName<ArtReadCase>);

TEST(ArtRead, EmptyAndHeaderOnlyFilesAreDamagedAndAMissingFileIsReportedOnce)
{
    DataFolder data("art-read");
    const kit::PreparedFolder& folder = data.folder;
    kit::Bytes buffer(kArtLength);

    // 0 is an empty file, 10 ends within the header, and 16 is a whole header that promises 24
    // payload bytes with none behind it.
    for (size_t size : { size_t { 0 }, size_t { 10 }, size_t { 16 } }) {
        kit::Bytes whole = kit::container("KTA1", kit::pattern_bytes(kArtLength, 2));
        ASSERT_TRUE(folder.write_native("art.bin", kit::Bytes(whole.begin(), whole.begin() + size)));
        testing::internal::CaptureStderr();
        EXPECT_EQ(port_battle_art_read("art.bin", "KTA1", buffer.data(), kArtLength), 0) << size;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), kArtDamaged) << size;
    }

    testing::internal::CaptureStderr();
    EXPECT_EQ(port_battle_art_read("none.bin", "KTA1", buffer.data(), kArtLength), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        missing_line("none.bin", folder.native_dir(), folder.native_dir(), ENOENT));
}

// ---- port_battle_art_alloc -------------------------------------------------------------------------------------

constexpr uint64_t kAllocMaximum = 48;

struct ArtAllocCase {
    const char* name;
    uint64_t payloadLength;
    kit::ContainerDamage damage;
    bool ok;
};

// The accepted lengths run from 1 to the maximum, both included: 48 bytes pass and 49 do not, and
// a payload of 0 is refused although its container is well formed.
const ArtAllocCase kArtAllocCases[] = {
    { "Zero", 0, {}, false },
    { "One", 1, {}, true },
    { "Maximum", kAllocMaximum, {}, true },
    { "MaximumPlusOne", kAllocMaximum + 1, {}, false },
    { "OneExtraByte", 20, { .trailing = 1 }, false },
    { "StoredLengthOneMore", 20, { .length_delta = 1 }, false },
    { "DigestBit", 20, { .digest_xor = uint64_t { 1 } << 31 }, false },
};

class ArtAllocTest : public kest_test::TableTest<ArtAllocCase> { };

KEST_TABLE_TEST(ArtAllocTest, AllocatesOnlyForAnExactContainerWithinTheMaximum)
{
    const ArtAllocCase& c = table_row();
    DataFolder data("art-alloc");
    const kit::PreparedFolder& folder = data.folder;
    kit::Bytes payload = kit::pattern_bytes(c.payloadLength, 13);
    ASSERT_TRUE(folder.write_native("art.bin", kit::container("KTB1", payload, c.damage)));

    uint64_t size = 12345;
    testing::internal::CaptureStderr();
    void* result = port_battle_art_alloc("art.bin", "KTB1", kAllocMaximum, &size);
    std::string err = testing::internal::GetCapturedStderr();
    if (c.ok) {
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(size, c.payloadLength);
        const uint8_t* bytes = static_cast<const uint8_t*>(result);
        EXPECT_EQ(kit::Bytes(bytes, bytes + size), payload);
        EXPECT_EQ(err, "");
    } else {
        EXPECT_EQ(result, nullptr);
        // A refusal also sets the size to 0, so the caller is not left with a stale length beside
        // the null result.
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(err, "Native data: art.bin has incorrect format, size or checksum.\n");
    }
    // The block belongs to the caller, who releases it with free. In the refused rows this frees a
    // null pointer, which does nothing.
    std::free(result);
}

KEST_TABLE(Container, ArtAllocTest, kest_test::table_rows(kArtAllocCases), CaseName<ArtAllocCase>);

// ---- Fixed-payload files ---------------------------------------------------------------------------------------

TEST(FixedParse, ReportsThePayloadPresentAfterAMatchingMagic)
{
    kit::Bytes payload = kit::pattern_bytes(10, 17);
    kit::Bytes file = kit::fixed_payload("KTF1", payload);
    NativePayload found {};
    EXPECT_EQ(port_native_fixed_parse(file.data(), file.size(), "KTF1", 10, &found), 1);
    EXPECT_EQ(kit::Bytes(found.bytes, found.bytes + found.length), payload);
    // A refusal still tells how much payload was there: the file of 14 bytes loses 3, and the 11
    // left less the 4 of the magic make 7.
    EXPECT_EQ(port_native_fixed_parse(file.data(), file.size() - 3, "KTF1", 10, &found), 0);
    EXPECT_EQ(found.length, 7u);
    // Growing the vector may move its bytes, so the pointer found earlier must not be used after
    // this; the next lines read only the length that a new parse has set.
    file.push_back(0);
    EXPECT_EQ(port_native_fixed_parse(file.data(), file.size(), "KTF1", 10, &found), 0);
    // 11 payload bytes are present, but the count stops at the expected 10.
    EXPECT_EQ(found.length, 10u);
    // Leaving off the added byte restores the right size, so the magic alone causes this refusal,
    // and then no payload length is reported.
    EXPECT_EQ(port_native_fixed_parse(file.data(), file.size() - 1, "KTF2", 10, &found), 0);
    EXPECT_EQ(found.length, 0u);
    EXPECT_EQ(port_native_fixed_parse(file.data(), 3, "KTF1", 10, &found), 0);
    EXPECT_EQ(found.length, 0u);
}

constexpr uint64_t kFixedLength = 32;
// A key of the settings table, used as the fixed-payload file's name.
constexpr const char* kFixedName = "survival.bin";

enum class PinMode { Unpinned, Matching, Mismatching };

struct FixedCase {
    const char* name;
    const char* magic;
    uint64_t payloadLength; // bytes of payload written
    PinMode pin;
    FixedPayloadStatus status;
    // 1 when magic and payload length are both right, even if the digest check then fails;
    // otherwise 0.
    int format;
    // Payload bytes placed in the buffer: no more than kFixedLength even for a longer file, and 0
    // when the magic does not match.
    uint64_t got;
    bool logsSkip; // the diagnostic log says the digest was not checked
    FixedPayloadProblem problem;
    const char* why; // "@digest": the digest found and the one pinned
};

const FixedCase kFixedCases[] = {
    { "PinnedAndEqual", "KTF1", kFixedLength, PinMode::Matching, FixedPayloadStatus::Ok, 1, kFixedLength, false,
        FixedPayloadProblem::None, "" },
    { "Unpinned", "KTF1", kFixedLength, PinMode::Unpinned, FixedPayloadStatus::Ok, 1, kFixedLength, true,
        FixedPayloadProblem::None, "" },
    { "PinnedAndDifferent", "KTF1", kFixedLength, PinMode::Mismatching, FixedPayloadStatus::BadDigest, 1, kFixedLength,
        false, FixedPayloadProblem::OtherDigest, "@digest" },
    { "OneByteShort", "KTF1", kFixedLength - 1, PinMode::Matching, FixedPayloadStatus::BadFormat, 0, kFixedLength - 1,
        false, FixedPayloadProblem::ShortPayload, "payload of 31 bytes, expected 32" },
    { "OneByteLong", "KTF1", kFixedLength + 1, PinMode::Matching, FixedPayloadStatus::BadFormat, 0, kFixedLength, false,
        FixedPayloadProblem::LongPayload, "payload of 33 bytes, expected 32" },
    // The bytes after the payload are told by the file's length, not only the one read past the payload.
    { "FarTooLong", "KTF1", kFixedLength + 5000, PinMode::Matching, FixedPayloadStatus::BadFormat, 0, kFixedLength,
        false, FixedPayloadProblem::LongPayload, "payload of 5032 bytes, expected 32" },
    { "OtherMagic", "KTF9", kFixedLength, PinMode::Matching, FixedPayloadStatus::BadFormat, 0, 0, false,
        FixedPayloadProblem::OtherMagic, "magic \"KTF9\", expected \"KTF1\"" },
    { "UnpinnedOneByteShort", "KTF1", kFixedLength - 1, PinMode::Unpinned, FixedPayloadStatus::BadFormat, 0,
        kFixedLength - 1, false, FixedPayloadProblem::ShortPayload, "payload of 31 bytes, expected 32" },
};

class FixedReadTest : public kest_test::TableTest<FixedCase> {
protected:
    // Pins outlive a single test, so the built-in ones are restored both before and after each
    // row.
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }
};

KEST_TABLE_TEST(FixedReadTest, ChecksFormThenPinnedDigest)
{
    const FixedCase& c = table_row();
    DataFolder data("fixed-read");
    const kit::PreparedFolder& folder = data.folder;
    kit::Bytes payload = kit::pattern_bytes(c.payloadLength, 19);
    ASSERT_TRUE(folder.write_fixed(kFixedName, c.magic, payload));
    switch (c.pin) {
    // Clearing the pin leads to the path where the file is accepted on its form alone and the log
    // notes that the digest was not checked.
    case PinMode::Unpinned: ASSERT_TRUE(port_pin_clear(kFixedName)); break;
    // The pin covers the payload as written, even in rows of the wrong size. Those files match
    // their pin and still have to be refused for their form.
    case PinMode::Matching: ASSERT_TRUE(port_pin_set(kFixedName, kit::digest_text(kit::fnv1a64(payload)))); break;
    case PinMode::Mismatching:
        // Flipping one bit leaves a well-formed pin that cannot equal the digest of the payload.
        ASSERT_TRUE(port_pin_set(kFixedName, kit::digest_text(kit::fnv1a64(payload) ^ 0x100)));
        break;
    }
    ASSERT_EQ(port_diagnostic_open((data.dir / "log").c_str()), 0);

    kit::Bytes buffer(kFixedLength, 0xC3);
    // The -1 and 999 are values that no row expects, so a field the reader fails to set shows up.
    FixedPayloadReport report { -1, 999, 0 };
    testing::internal::CaptureStderr();
    FixedPayloadStatus status
        = port_native_fixed_read(kFixedName, "KTF1", buffer.data(), kFixedLength, kFixedName, &report);
    // Faults in a file that did open reach the caller through the status and the report; nothing
    // is printed for them.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    port_diagnostic_close();

    EXPECT_EQ(status, c.status);
    EXPECT_EQ(report.format, c.format);
    EXPECT_EQ(report.got, c.got);
    // The buffer holds the payload bytes read, the rest is as it was; the digest covers the whole buffer.
    kit::Bytes want(kFixedLength, 0xC3);
    // For a payload one byte short, 31 bytes are copied and the last stays 0xC3; for another magic
    // nothing is copied and the buffer must be unchanged.
    std::copy(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(c.got), want.begin());
    EXPECT_EQ(buffer, want);
    EXPECT_EQ(report.digest, kit::fnv1a64(want));
    EXPECT_EQ(report.problem, c.problem);
    std::string why = c.why;
    // The digests are known only once the payload has been built, so the table holds a marker and
    // the text is put together here.
    if (why == "@digest")
        why = "digest " + kit::digest_text(report.digest) + ", pinned "
            + kit::digest_text(kit::fnv1a64(payload) ^ 0x100);
    EXPECT_STREQ(report.why, why.c_str());
    std::string log = kit::read_text(data.dir / "log");
    if (c.logsSkip)
        EXPECT_EQ(log,
            "Native data: survival.bin digest not pinned (found " + kit::digest_text(report.digest)
                + "); digest check skipped\n");
    else
        EXPECT_EQ(log, "");
}

KEST_TABLE(FixedPayload, FixedReadTest, kest_test::table_rows(kFixedCases), CaseName<FixedCase>);

// A file too short for its magic, and a magic of bytes that are not letters, are told apart from a payload of
// the wrong size.
TEST(FixedRead, AShortOrUnprintableMagicIsNamed)
{
    DataFolder data("fixed-read");
    const kit::PreparedFolder& folder = data.folder;
    kit::Bytes buffer(kFixedLength);
    FixedPayloadReport report { 0, 0, 0 };
    ASSERT_TRUE(folder.write_native(kFixedName, kit::Bytes { 'K', 'T' }));
    EXPECT_EQ(port_native_fixed_read(kFixedName, "KTF1", buffer.data(), kFixedLength, kFixedName, &report),
        FixedPayloadStatus::BadFormat);
    EXPECT_EQ(report.problem, FixedPayloadProblem::ShortMagic);
    EXPECT_STREQ(report.why, "the file holds 2 bytes, too few for the magic \"KTF1\"");

    // The odd magic, then a payload of the right length (built whole: GCC 12 at -O3 warns falsely on growing a
    // four-byte vector).
    kit::Bytes odd(4 + kFixedLength, 0);
    // 0x00 and 0xFF are unprintable and a bare quote would seem to end the quoted magic, so the
    // message shows these three as \x escapes and only the T as itself.
    odd[0] = 0x00;
    odd[1] = 'T';
    odd[2] = 0xFF;
    odd[3] = '"';
    ASSERT_TRUE(folder.write_native(kFixedName, odd));
    EXPECT_EQ(port_native_fixed_read(kFixedName, "KTF1", buffer.data(), kFixedLength, kFixedName, &report),
        FixedPayloadStatus::BadFormat);
    EXPECT_EQ(report.problem, FixedPayloadProblem::OtherMagic);
    EXPECT_STREQ(report.why, "magic \"\\x00T\\xFF\\x22\", expected \"KTF1\"");
    // The payload is measured despite the wrong magic: the file's 36 bytes less 4 make 32.
    EXPECT_EQ(report.found, kFixedLength);
}

TEST(FixedRead, MissingFileIsReportedOnlyByTheOpenerAndPinFixedPinsWhatWasWritten)
{
    DataFolder data("fixed-read");
    const kit::PreparedFolder& folder = data.folder;
    kit::Bytes buffer(kFixedLength);

    testing::internal::CaptureStderr();
    EXPECT_EQ(port_native_fixed_read(kFixedName, "KTF1", buffer.data(), kFixedLength, kFixedName),
        FixedPayloadStatus::Missing);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        missing_line(kFixedName, folder.native_dir(), folder.native_dir(), ENOENT));
    // pin_fixed takes the digest from the file, so it has to fail while the file does not exist.
    EXPECT_FALSE(folder.pin_fixed(kFixedName));

    kit::Bytes payload = kit::pattern_bytes(kFixedLength, 23);
    ASSERT_TRUE(folder.write_fixed(kFixedName, "KTF1", payload));
    ASSERT_TRUE(folder.pin_fixed(kFixedName));
    // The pin is the digest of the payload alone, without the 4 bytes of the magic in front of it.
    EXPECT_EQ(port_pin_digest(kFixedName), std::optional<uint64_t>(kit::fnv1a64(payload)));
    EXPECT_EQ(
        port_native_fixed_read(kFixedName, "KTF1", buffer.data(), kFixedLength, kFixedName), FixedPayloadStatus::Ok);
    EXPECT_EQ(buffer, payload);
    // Pins are shared by the whole process; without this the digest set here would decide later
    // reads of survival.bin.
    port_pin_reset();
}

TEST(FixedRead, WritePinnedFixedPinsThePayloadItWrote)
{
    DataFolder data("fixed-pinned");
    const kit::PreparedFolder& folder = data.folder;
    kit::Bytes buffer(kFixedLength);

    kit::Bytes payload = kit::pattern_bytes(kFixedLength, 29);
    ASSERT_TRUE(folder.write_pinned_fixed(kFixedName, "KTF1", payload));
    std::optional<uint64_t> pinned = port_pin_digest(kFixedName);
    EXPECT_EQ(pinned, std::optional<uint64_t>(kit::fnv1a64(payload)));
    // Reading the file back pins the same digest, and the reader accepts the file under it.
    ASSERT_TRUE(folder.pin_fixed(kFixedName));
    // The pin made from the bytes in memory and the one made from the file must be the same.
    EXPECT_EQ(port_pin_digest(kFixedName), pinned);
    EXPECT_EQ(
        port_native_fixed_read(kFixedName, "KTF1", buffer.data(), kFixedLength, kFixedName), FixedPayloadStatus::Ok);
    EXPECT_EQ(buffer, payload);
    // A name the settings table does not hold cannot be pinned.
    EXPECT_FALSE(folder.write_pinned_fixed("not_a_setting.bin", "KTF1", payload));
    port_pin_reset();
}

} // namespace
} // namespace native_data_test
