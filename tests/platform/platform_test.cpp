#include "platform/digest.h"
#include "platform/dynlib.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <gtest/gtest.h>

namespace platform_test {
namespace {

TEST(PlatformFs, FileAndDirectoryTestsTellKindsApart)
{
    kit::TempDir dir;
    ASSERT_TRUE(kit::write_file(dir / "a/b/file.bin", { 1, 2, 3 }));
    EXPECT_TRUE(platform::dir_exists(dir / "a/b"));
    EXPECT_TRUE(platform::file_exists(dir / "a/b/file.bin"));
    EXPECT_FALSE(platform::file_exists(dir / "a/b"));
    EXPECT_FALSE(platform::dir_exists(dir / "a/b/file.bin"));
    EXPECT_FALSE(platform::file_exists(dir / "missing"));
    EXPECT_EQ(platform::list_dir(dir / "a"), std::vector<std::string> { "b" });
    EXPECT_EQ(kit::read_file(dir / "a/b/file.bin"), (kit::Bytes { 1, 2, 3 }));
}

// A file's stamp gives its length and moves on when it is rewritten with another length or another time of writing;
// a folder or nothing at all has none.
TEST(PlatformFs, AFileStampFollowsItsWriting)
{
    kit::TempDir dir;
    ASSERT_TRUE(kit::write_file(dir / "file", { 1, 2, 3 }));
    platform::FileStamp first;
    ASSERT_TRUE(platform::file_stamp(dir / "file", &first));
    EXPECT_EQ(first.size, 3u);
    platform::FileStamp again;
    ASSERT_TRUE(platform::file_stamp(dir / "file", &again));
    EXPECT_EQ(again, first);
    ASSERT_TRUE(kit::write_file(dir / "file", { 1, 2, 3, 4 }));
    platform::FileStamp longer;
    ASSERT_TRUE(platform::file_stamp(dir / "file", &longer));
    EXPECT_EQ(longer.size, 4u);
    EXPECT_NE(longer, first);
    const std::filesystem::path path(dir / "file");
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::seconds(5));
    platform::FileStamp older;
    ASSERT_TRUE(platform::file_stamp(dir / "file", &older));
    EXPECT_NE(older, longer);
    platform::FileStamp none;
    EXPECT_FALSE(platform::file_stamp(dir / "missing", &none));
    EXPECT_FALSE(platform::file_stamp(dir.path(), &none));
}

TEST(PlatformFs, RenameReplacesAndRemoveTreeEmpties)
{
    kit::TempDir dir;
    ASSERT_TRUE(kit::write_file(dir / "old", { 1 }));
    ASSERT_TRUE(kit::write_file(dir / "new", { 2, 2 }));
    ASSERT_TRUE(platform::rename_file(dir / "new", dir / "old"));
    EXPECT_EQ(kit::read_file(dir / "old"), (kit::Bytes { 2, 2 }));
    EXPECT_FALSE(platform::file_exists(dir / "new"));
    ASSERT_TRUE(kit::write_file(dir / "tree/x/y/z.bin", { 9 }));
    EXPECT_TRUE(platform::remove_tree(dir / "tree"));
    EXPECT_FALSE(platform::dir_exists(dir / "tree"));
}

TEST(PlatformFs, ExecutableAndCurrentFolder)
{
    std::string exe = platform::executable_path();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(platform::file_exists(exe));
    kit::TempDir dir;
    {
        kit::ScopedCwd cwd(dir.path());
        ASSERT_TRUE(kit::write_file("here.txt", { 7 }));
    }
    EXPECT_TRUE(platform::file_exists(dir / "here.txt"));
}

TEST(PlatformFs, ParentDir)
{
    EXPECT_EQ(platform::parent_dir("a/b/c.bin"), "a/b");
    EXPECT_EQ(platform::parent_dir("c.bin"), "");
    EXPECT_EQ(platform::parent_dir("/c.bin"), "/");
}

TEST(PlatformFs, LinksAreTold)
{
    kit::TempDir dir("platform-link");
    const std::string file = dir / "file";
    ASSERT_TRUE(kit::write_file(file, kit::Bytes { 1 }));
    EXPECT_FALSE(platform::path_is_link(file));
    EXPECT_FALSE(platform::path_is_link(dir.path()));
    EXPECT_FALSE(platform::path_is_link(dir / "missing"));
#ifndef _WIN32
    ASSERT_EQ(::symlink(file.c_str(), (dir / "link").c_str()), 0);
    EXPECT_TRUE(platform::path_is_link(dir / "link"));
#endif
}

// A link inside a tree (or the tree itself a link) is removed, and what it points to stays.
TEST(PlatformFs, RemoveTreeNeverFollowsALink)
{
    kit::TempDir dir("platform-tree");
    ASSERT_TRUE(kit::write_file(dir / "outside/keep.bin", kit::Bytes { 1 }));
    ASSERT_TRUE(kit::write_file(dir / "tree/own.bin", kit::Bytes { 2 }));
#ifdef _WIN32
    GTEST_SKIP() << "making links needs a privilege on Windows";
#else
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "tree/link").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "top-link").c_str()), 0);
    EXPECT_TRUE(platform::remove_tree(dir / "tree"));
    EXPECT_FALSE(platform::path_exists(dir / "tree"));
    EXPECT_TRUE(platform::remove_tree(dir / "top-link"));
    EXPECT_FALSE(platform::path_exists(dir / "top-link"));
    EXPECT_EQ(kit::read_file(dir / "outside/keep.bin"), kit::Bytes { 1 });
#endif
}

TEST(PlatformFs, OtherThanAFileIsTold)
{
    kit::TempDir dir("platform-kind");
    ASSERT_TRUE(kit::write_file(dir / "file", kit::Bytes { 1 }));
    EXPECT_FALSE(platform::other_than_file_exists(dir / "file"));
    EXPECT_FALSE(platform::other_than_file_exists(dir / "missing"));
    EXPECT_TRUE(platform::other_than_file_exists(dir.path()));
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_TRUE(platform::other_than_file_exists(dir / "fifo"));
    ASSERT_EQ(::symlink((dir / "fifo").c_str(), (dir / "to-fifo").c_str()), 0);
    EXPECT_TRUE(platform::other_than_file_exists(dir / "to-fifo"));
    ASSERT_EQ(::symlink((dir / "missing").c_str(), (dir / "dangling").c_str()), 0);
    EXPECT_FALSE(platform::other_than_file_exists(dir / "dangling"));
#endif
}

// An input is opened only when it is a regular file within its bound; every other kind is refused at once (a FIFO
// with no writer would hold a plain open, a device would be read without end), and "not there" is told apart from
// "there but not to be read".
TEST(PlatformFs, InputFilesAreRegularFilesWithinTheirBound)
{
    kit::TempDir dir("platform-input");
    ASSERT_TRUE(kit::write_file(dir / "file", kit::Bytes { 1, 2, 3, 4 }));
    struct Case {
        std::string path;
        uint64_t max_size;
        platform::InputOpen want;
        const char* reason;
    };
    std::vector<Case> cases = {
        { dir / "file", 4, platform::InputOpen::Opened, "opened" },
        { dir / "file", 3, platform::InputOpen::TooLarge, "larger than 3 bytes" },
        { dir / "missing", 4, platform::InputOpen::Missing, "no such file" },
        { dir / "file/below", 4, platform::InputOpen::Missing, "no such file" },
        { dir.path(), 4, platform::InputOpen::NotRegular, "not a regular file" },
    };
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink((dir / "missing").c_str(), (dir / "dangling").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "file").c_str(), (dir / "link").c_str()), 0);
    cases.push_back({ dir / "fifo", 4, platform::InputOpen::NotRegular, "not a regular file" });
    cases.push_back({ "/dev/zero", 4, platform::InputOpen::NotRegular, "not a regular file" });
    cases.push_back({ dir / "dangling", 4, platform::InputOpen::Missing, "no such file" });
    cases.push_back({ dir / "link", 4, platform::InputOpen::Opened, "opened" });
#endif
    for (const Case& c : cases) {
        platform::InputFile input = platform::open_input_file(c.path, c.max_size);
        EXPECT_EQ(input.status, c.want) << c.path;
        EXPECT_EQ(platform::input_open_reason(input, c.max_size), c.reason) << c.path;
        EXPECT_EQ(input.file != nullptr, c.want == platform::InputOpen::Opened) << c.path;
        if (input.file != nullptr) {
            EXPECT_EQ(input.size, 4u);
            unsigned char bytes[8] {};
            EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, input.file), 4u) << c.path;
            EXPECT_EQ(bytes[3], 4);
            std::fclose(input.file);
        }
    }
    // The plain open for reading refuses the same kinds.
    EXPECT_EQ(platform::open_file(dir.path(), "rb"), nullptr);
#ifndef _WIN32
    EXPECT_EQ(platform::open_file(dir / "fifo", "rb"), nullptr);
    EXPECT_EQ(errno, EINVAL);
#endif
}

// The temporary of a whole-file write is made anew, never through a link: a stale file or link left at its name is
// removed (the link's target untouched), a folder there is refused, and a new file never takes a name in use.
TEST(PlatformFs, NewFilesNeverWriteThroughALink)
{
    kit::TempDir dir("platform-new");
    ASSERT_TRUE(kit::write_file(dir / "target", kit::Bytes { 7 }));
    ASSERT_TRUE(kit::write_file(dir / "stale.tmp", kit::Bytes { 1, 2 }));
    EXPECT_EQ(platform::create_new_file(dir / "stale.tmp"), nullptr);
    EXPECT_EQ(errno, EEXIST);
    std::FILE* file = platform::create_fresh_file(dir / "stale.tmp");
    ASSERT_NE(file, nullptr);
    std::fputc(9, file);
    std::fclose(file);
    EXPECT_EQ(kit::read_file(dir / "stale.tmp"), kit::Bytes { 9 });
    ASSERT_TRUE(platform::make_dir(dir / "folder.tmp"));
    EXPECT_EQ(platform::create_fresh_file(dir / "folder.tmp"), nullptr);
    EXPECT_TRUE(platform::dir_exists(dir / "folder.tmp"));
#ifndef _WIN32
    for (const char* name : { "link.tmp", "dangling.tmp" }) {
        const std::string target = std::string(name) == "link.tmp" ? dir / "target" : dir / "nowhere";
        ASSERT_EQ(::symlink(target.c_str(), (dir / name).c_str()), 0);
        EXPECT_EQ(platform::create_new_file(dir / name), nullptr) << name;
        file = platform::create_fresh_file(dir / name);
        ASSERT_NE(file, nullptr) << name;
        std::fputc(5, file);
        std::fclose(file);
        EXPECT_FALSE(platform::path_is_link(dir / name));
        EXPECT_EQ(kit::read_file(dir / name), kit::Bytes { 5 });
    }
    EXPECT_EQ(kit::read_file(dir / "target"), kit::Bytes { 7 });
    EXPECT_FALSE(platform::path_exists(dir / "nowhere"));
#endif
}

// A file written in place (a log) is created, emptied or appended to; a link or a FIFO at its name is refused at once.
TEST(PlatformFs, OutputFilesAreRegularFilesNeverLinks)
{
    kit::TempDir dir("platform-output");
    std::FILE* file = platform::open_output_file(dir / "log", false);
    ASSERT_NE(file, nullptr);
    std::fputs("one", file);
    std::fclose(file);
    file = platform::open_output_file(dir / "log", true);
    ASSERT_NE(file, nullptr);
    std::fputs("two", file);
    std::fclose(file);
    EXPECT_EQ(kit::read_file(dir / "log"), (kit::Bytes { 'o', 'n', 'e', 't', 'w', 'o' }));
    file = platform::open_output_file(dir / "log", false);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(kit::read_file(dir / "log").empty());
    EXPECT_EQ(platform::open_output_file(dir.path(), true), nullptr);
#ifndef _WIN32
    ASSERT_TRUE(kit::write_file(dir / "target", kit::Bytes { 7 }));
    ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
    EXPECT_EQ(platform::open_output_file(dir / "link", false), nullptr);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(kit::read_file(dir / "target"), kit::Bytes { 7 });
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(platform::open_output_file(dir / "fifo", true), nullptr);
#endif
}

// A file written in place is refused when it has a second name (a hard link): the other name's file is left as it
// was, never emptied and filled with the log.
TEST(PlatformFs, OutputFilesWithASecondNameAreRefused)
{
    kit::TempDir dir("platform-output-links");
    ASSERT_TRUE(kit::write_file(dir / "theirs", kit::Bytes { 'k', 'e', 'p', 't' }));
    std::error_code error;
    std::filesystem::create_hard_link(dir / "theirs", dir / "log", error);
    ASSERT_FALSE(error) << error.message();
    for (const bool append : { false, true }) {
        errno = 0;
        EXPECT_EQ(platform::open_output_file(dir / "log", append), nullptr) << append;
        EXPECT_EQ(errno, EMLINK) << append;
    }
    EXPECT_EQ(kit::read_file(dir / "theirs"), (kit::Bytes { 'k', 'e', 'p', 't' }));
}

// The names Windows takes for devices in every folder, refused on every system by the ROM extraction and the
// updater alike.
TEST(PlatformFs, ReservedDeviceNames)
{
    const struct {
        const char* name;
        bool reserved;
    } kNames[] = {
        { "CON", true },
        { "con", true },
        { "Nul.txt", true },
        { "AUX.tar.gz", true },
        { "PRN", true },
        { "COM0", true },
        { "com9.log", true },
        { "LPT0", true },
        { "lpt5.bin", true },
        { "COM\xC2\xB9", true }, // COM and superscript one
        { "LPT\xC2\xB3.txt", true },
        { "CONIN$", true },
        { "conout$.txt", true },
        { "CON .txt", true },
        { "NUL  ", true },
        { "COM10", false },
        { "LPT", false },
        { "COMA", false },
        { "CONSOLE", false },
        { "CON_.txt", false },
        { "xCON", false },
        { "CONIN", false },
        { "a.CON", false },
        { ".CON", false },
        { "", false },
    };
    for (const auto& c : kNames)
        EXPECT_EQ(platform::reserved_device_name(c.name), c.reserved) << c.name;
}

// SHA-256 of "abc": ba7816bf... (the standard's first example).
TEST(PlatformDigest, StreamedAndFileDigestsEqualTheWholeOne)
{
    const std::string abc_digest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    const uint8_t abc[] = { 'a', 'b', 'c' };
    platform::Sha256Stream stream;
    EXPECT_TRUE(stream.update(abc, 1));
    EXPECT_TRUE(stream.update(abc + 1, 0));
    EXPECT_TRUE(stream.update(abc + 1, 2));
    EXPECT_EQ(stream.finish_hex(), abc_digest);
    EXPECT_EQ(platform::sha256_hex(abc, 3), abc_digest);
    kit::TempDir dir("platform-digest");
    // Past one 1 MiB block: the file digest equals the digest of its bytes taken whole.
    kit::Bytes big((size_t { 1 } << 20) + 3, 0x5A);
    big[big.size() - 1] = 7;
    ASSERT_TRUE(kit::write_file(dir / "big", big));
    EXPECT_EQ(platform::sha256_file_hex(dir / "big"), platform::sha256_hex(big.data(), big.size()));
    EXPECT_EQ(platform::sha256_file_hex(dir / "missing"), "");
}

TEST(PlatformEnv, SetEmptyAndUnsetAreDistinct)
{
    const char* name = "KEST_PLATFORM_TEST_VARIABLE";
    ASSERT_TRUE(platform::env_set(name, "value"));
    EXPECT_EQ(platform::env_get(name), std::optional<std::string>("value"));
    ASSERT_TRUE(platform::env_set(name, ""));
    ASSERT_TRUE(platform::env_get(name).has_value());
    EXPECT_EQ(*platform::env_get(name), "");
    ASSERT_TRUE(platform::env_set(name, nullptr));
    EXPECT_FALSE(platform::env_get(name).has_value());
}

// Libraries that read the C runtime's getenv (SDL2.dll built with mingw-w64 does) see every write.
TEST(PlatformEnv, WritesReachTheCRuntimeGetenv)
{
    const char* name = "KEST_PLATFORM_TEST_CRT_VARIABLE";
    ASSERT_TRUE(platform::env_set(name, "disk"));
    ASSERT_NE(std::getenv(name), nullptr);
    EXPECT_STREQ(std::getenv(name), "disk");
    ASSERT_TRUE(platform::env_set(name, "dummy"));
    ASSERT_NE(std::getenv(name), nullptr);
    EXPECT_STREQ(std::getenv(name), "dummy");
    ASSERT_TRUE(platform::env_set(name, nullptr));
    EXPECT_EQ(std::getenv(name), nullptr);
    EXPECT_FALSE(platform::env_get(name).has_value());
}

TEST(PlatformDynlib, MissingLibraryAndSymbolAreReported)
{
    EXPECT_EQ(platform::dynlib_open("kest-no-such-library-xyz"), nullptr);
    EXPECT_FALSE(platform::dynlib_error().empty());
    EXPECT_EQ(platform::dynlib_symbol(nullptr, "anything"), nullptr);
}

} // namespace
} // namespace platform_test
