#include "platform/digest.h"
#include "platform/fs.h"
#include "setup_worker/extract_rom.h"
#include "setup_worker/worker_data.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/rom_image_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace extract_rom_test {
namespace {

using kit::Bytes;

constexpr const char* kCyclic = "Invalid or cyclic directory";
// A root folder's first entry lies right after the main table's one entry (8 bytes), at name table offset 0x8; with
// a second folder, at 0x10.
constexpr const char* kUnsafeRootEntry = " in the root folder (name table offset 0x8)";

// A small ARM9 program keeps the images short.
kit::RomImage small_rom()
{
    return kit::RomImage().arm9_main(kit::pattern_bytes(0xC00, 3));
}

// Worker data whose expected digest is the SHA-1 of `image`, written as the file would be.
setup::WorkerData data_for(const Bytes& image, const std::string& before = "", const std::string& after = "\n")
{
    setup::WorkerData data;
    data.add("config/KEVO/rom.sha1", before + platform::sha1_hex(image.data(), image.size()) + after);
    return data;
}

class ExtractTest : public ::testing::Test {
protected:
    // Extracts `image` with `data` into the stage; answers the error's text, "" on success.
    std::string run(const Bytes& image, const setup::WorkerData& data)
    {
        EXPECT_TRUE(kit::write_file(rom_, image));
        try {
            testing::internal::CaptureStdout();
            extracted_ = setup::extract(rom_, data, stage_);
            printed_ = testing::internal::GetCapturedStdout();
        } catch (const std::exception& error) {
            printed_ = testing::internal::GetCapturedStdout();
            return error.what();
        }
        return "";
    }
    std::string run(const Bytes& image) { return run(image, data_for(image)); }
    Bytes extracted_file(const std::string& path) const { return kit::read_file(stage_ + "/extract/files/" + path); }

    kit::TempDir dir_ { "extract" };
    std::string rom_ = dir_ / "rom.nds";
    std::string stage_ = dir_ / "stage";
    Bytes extracted_;
    std::string printed_;
};

TEST_F(ExtractTest, WritesNestedFoldersAndEmptyFiles)
{
    const Bytes deep = kit::pattern_bytes(300, 1);
    const Bytes top = kit::pattern_bytes(7, 2);
    const Bytes image = small_rom()
                            .overlay({ 0, 0x021A0000, 0, kit::pattern_bytes(0x20, 4) })
                            .file("a/b/deep.bin", deep)
                            .file("a/empty", {})
                            .file("top.bin", top)
                            .build();
    ASSERT_EQ(run(image), "");
    EXPECT_EQ(extracted_, image);
    EXPECT_EQ(extracted_file("a/b/deep.bin"), deep);
    EXPECT_EQ(extracted_file("top.bin"), top);
    EXPECT_TRUE(platform::file_exists(stage_ + "/extract/files/a/empty"));
    EXPECT_TRUE(extracted_file("a/empty").empty());
    EXPECT_EQ(platform::list_dir(stage_ + "/extract/files"), (std::vector<std::string> { "a", "top.bin" }));
    EXPECT_EQ(printed_, "KEVO verified: 3 game files extracted\n");
}

TEST_F(ExtractTest, AFolderWithoutFilesLeavesNoFolder)
{
    // Root: "hollow" (no entries) and "sub" holding file id 0.
    const Bytes fnt = kit::fnt_table({ { 0, { kit::fnt_dir("hollow", 0xF001), kit::fnt_dir("sub", 0xF002) } },
        { 0, {} }, { 0, { kit::fnt_file("only") } } });
    ASSERT_EQ(run(small_rom().name_table(fnt, 1).build()), "");
    EXPECT_EQ(platform::list_dir(stage_ + "/extract/files"), (std::vector<std::string> { "sub" }));
    EXPECT_EQ(extracted_file("sub/only"), kit::RomImage::file_data(0));
}

TEST_F(ExtractTest, AnotherImageFailsBeforeAnythingIsRead)
{
    Bytes image = small_rom().file("f", kit::pattern_bytes(4, 5)).build();
    const setup::WorkerData data = data_for(image);
    const std::string wanted = platform::sha1_hex(image.data(), image.size());
    image[0x30] ^= 0x01; // the ARM7 offset: one byte of the header
    // The fixed text, then in plain words what the file is and which image the worker takes.
    EXPECT_EQ(run(image, data),
        "Input does not match the repository KEVO SHA-1: " + rom_ + " is not the supported ROM image (this file: "
            + std::to_string(image.size()) + " bytes, SHA-1 " + platform::sha1_hex(image.data(), image.size())
            + "; the setup takes only the image whose SHA-1 is " + wanted + ")");
    EXPECT_FALSE(platform::path_exists(stage_));
}

TEST_F(ExtractTest, TheDigestFileIsComparedAsText)
{
    const Bytes image = small_rom().file("f", kit::pattern_bytes(4, 6)).build();
    // Blanks before the token and a comment after it are not part of it.
    EXPECT_EQ(run(image, data_for(image, "  \t", "  KEVO\n")), "");
    // Upper-case digits are another text: the computed digest is lower case.
    std::string upper = platform::sha1_hex(image.data(), image.size());
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    setup::WorkerData shouting;
    shouting.add("config/KEVO/rom.sha1", upper);
    EXPECT_EQ(run(image, shouting),
        "Input does not match the repository KEVO SHA-1: " + rom_ + " is not the supported ROM image (this file: "
            + std::to_string(image.size()) + " bytes, SHA-1 " + platform::sha1_hex(image.data(), image.size())
            + "; the setup takes only the image whose SHA-1 is " + upper + ")");
}

struct DamageCase {
    const char* name;
    std::function<kit::RomImage()> make;
    const char* want;
};

// A root holding one file of each name given.
kit::RomImage with_names(std::vector<std::string> names)
{
    kit::RomImage rom = small_rom();
    for (const std::string& name : names)
        rom.file_at({ name }, kit::pattern_bytes(4, 7));
    return rom;
}

// A hand-made name table of `directories` whose files take `files` allocation entries.
kit::RomImage with_table(const std::vector<kit::FntDirectory>& directories, uint32_t files)
{
    return small_rom().name_table(kit::fnt_table(directories), files);
}

const DamageCase kDamageCases[] = {
    { "Cycle",
        [] {
            return with_table({ { 0, { kit::fnt_dir("loop", 0xF001) } }, { 0, { kit::fnt_dir("back", 0xF000) } } }, 0);
        },
        kCyclic },
    { "FolderReachedTwice",
        [] {
            return with_table(
                { { 0, { kit::fnt_dir("x", 0xF001), kit::fnt_dir("y", 0xF001) } }, { 0, { kit::fnt_file("f") } } }, 1);
        },
        kCyclic },
    { "IdBelowTheRoot",
        [] {
            return with_table({ { 0, { kit::fnt_dir("x", 0xEFFF) } } }, 0);
        },
        kCyclic },
    { "IdPastTheNameTable",
        [] {
            return with_table({ { 0, { kit::fnt_dir("x", 0xF005) } } }, 0);
        },
        kCyclic },
    { "DotDot", [] { return with_names({ ".." }); }, "Unsafe filename \"..\"{root}" },
    { "Dot", [] { return with_names({ "." }); }, "Unsafe filename \".\"{root}" },
    { "Slash", [] { return with_names({ "a/b" }); }, "Unsafe filename \"a/b\"{root}" },
    { "Backslash", [] { return with_names({ "a\\b" }); }, "Unsafe filename \"a\\b\"{root}" },
    { "Colon", [] { return with_names({ "c:x" }); }, "Unsafe filename \"c:x\"{root}" },
    { "DeviceName", [] { return with_names({ "CON" }); }, "Unsafe filename \"CON\"{root}" },
    { "DeviceNameWithExtension", [] { return with_names({ "nul.txt" }); }, "Unsafe filename \"nul.txt\"{root}" },
    { "NumberedDevice", [] { return with_names({ "com1" }); }, "Unsafe filename \"com1\"{root}" },
    { "DeviceZero", [] { return with_names({ "LPT0.bin" }); }, "Unsafe filename \"LPT0.bin\"{root}" },
    { "ConsoleInput", [] { return with_names({ "CONIN$" }); }, "Unsafe filename \"CONIN$\"{root}" },
    { "DeviceBeforeBlanks", [] { return with_names({ "CON .txt" }); }, "Unsafe filename \"CON .txt\"{root}" },
    { "TrailingDot", [] { return with_names({ "name." }); }, "Unsafe filename \"name.\"{root}" },
    { "TrailingBlank", [] { return with_names({ "name " }); }, "Unsafe filename \"name \"{root}" },
    { "Wildcard", [] { return with_names({ "a*b" }); }, "Unsafe filename \"a*b\"{root}" },
    // A control character is shown by its code.
    { "ControlCharacter", [] { return with_names({ "a\tb" }); }, "Unsafe filename \"a\\x09b\"{root}" },
    // Root: "sub" (1 + 3 name bytes + 2 id bytes, then the end byte) from 0x10; sub's entries from 0x17.
    { "DotDotInAFolder",
        [] {
            return small_rom().file_at({ "sub", ".." }, kit::pattern_bytes(4, 7));
        },
        "Unsafe filename \"..\" in folder \"sub\" (name table offset 0x17)" },
    { "EmptyFolderName",
        [] {
            return with_table({ { 0, { kit::fnt_dir("", 0xF001) } }, { 0, {} } }, 0);
        },
        "Unsafe filename \"\" in the root folder (name table offset 0x10)" },
    // "Read.me" takes 1 + 7 bytes from 0x8.
    { "NamesDifferingInCase",
        [] {
            return with_names({ "Read.me", "READ.ME" });
        },
        "Unsafe filename \"READ.ME\" in the root folder (name table offset 0x10): another name there differs only in "
        "case" },
    // The file "data" takes 1 + 4 bytes from 0x10.
    { "FileAndFolderDifferingInCase",
        [] {
            return with_table({ { 0, { kit::fnt_file("data"), kit::fnt_dir("DATA", 0xF001) } }, { 1, {} } }, 1);
        },
        "Unsafe filename \"DATA\" in the root folder (name table offset 0x15): another name there differs only in "
        "case" },
    { "NotAscii", [] { return with_names({ "caf\xC3\xA9" }); }, "ROM file name is not ASCII" },
    { "FileIdOutsideTheFat",
        [] {
            return with_table({ { 3, { kit::fnt_file("f") } } }, 1);
        },
        "File ID outside FAT" },
    // 0x7FFFFFFF - 0x5000 = 2147463167 bytes.
    { "FilePastTheImageEnd",
        [] { return small_rom().file("f", kit::pattern_bytes(4, 8)).fat_entry(0, 0x5000, 0x7FFFFFFF); },
        "ROM region outside file: file \"f\" (id 0) at offset 0x5000, 2147463167 bytes long; the ROM file has "
        "{image size} bytes" },
    { "FileEndBeforeStart", [] { return small_rom().file("f", kit::pattern_bytes(4, 9)).fat_entry(0, 0x5000, 0x4000); },
        "ROM region outside file: file \"f\" (id 0) ends at 0x4000 before its start 0x5000" },
};

class ExtractDamageTest : public ExtractTest, public kest_test::TableRow<DamageCase> { };

// The expected text with "{root}" standing for kUnsafeRootEntry and "{image size}" for the image's size in bytes.
std::string expected_text(std::string want, size_t image_size)
{
    for (const auto& [mark, text] : { std::pair<std::string, std::string> { "{root}", kUnsafeRootEntry },
             std::pair<std::string, std::string> { "{image size}", std::to_string(image_size) } })
        if (const size_t at = want.find(mark); at != std::string::npos)
            want.replace(at, mark.size(), text);
    return want;
}

KEST_TABLE_TEST(ExtractDamageTest, FailsAndWritesNothing)
{
    const Bytes image = table_row().make().build();
    EXPECT_EQ(run(image), expected_text(table_row().want, image.size()));
    // The file system is read whole before the first file is written.
    EXPECT_FALSE(platform::path_exists(stage_ + "/extract"));
    EXPECT_EQ(platform::list_dir(dir_.path()), (std::vector<std::string> { "rom.nds" }));
}

KEST_TABLE(Extract, ExtractDamageTest, kest_test::table_rows(kDamageCases), kest_test::CaseName());

TEST_F(ExtractTest, ATableOutsideTheImageIsNamedWithItsPlace)
{
    Bytes image = small_rom().file("f", kit::pattern_bytes(4, 10)).build();
    // The name table's size (header word 0x44) made to run far past the image's end.
    kit::ByteWriter size;
    size.u32(0x7FFFFFFF);
    const Bytes word = size.take();
    std::copy(word.begin(), word.end(), image.begin() + 0x44);
    const uint32_t offset
        = image[0x40] | image[0x41] << 8 | image[0x42] << 16 | static_cast<uint32_t>(image[0x43]) << 24;
    char where[32];
    std::snprintf(where, sizeof where, "0x%x", offset);
    EXPECT_EQ(run(image, data_for(image)),
        std::string("ROM region outside file: the file name table at offset ") + where
            + ", 2147483647 bytes long; the ROM file has " + std::to_string(image.size()) + " bytes");
}

TEST_F(ExtractTest, ANameTableThatEndsInsideAnEntryFails)
{
    // One directory whose only entry claims five name bytes where the table holds two.
    kit::ByteWriter fnt;
    fnt.u32(8).u16(0).u16(1).u8(5).text("ab");
    EXPECT_EQ(run(small_rom().name_table(fnt.take(), 0).build()), "ROM file name table ends inside an entry");
}

} // namespace
} // namespace extract_rom_test
