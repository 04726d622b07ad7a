#include "platform/digest.h"
#include "platform/fs.h"
#include "setup_worker/extract_rom.h"
#include "setup_worker/worker_data.h"
#include "tests/case_name.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/rom_image_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace extract_rom_test {
namespace {

using kit::Bytes;

constexpr const char* kCyclic = "Invalid or cyclic directory";
constexpr const char* kUnsafe = "Unsafe filename";
constexpr const char* kOutside = "ROM region outside file";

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
    image[0x30] ^= 0x01; // the ARM7 offset: one byte of the header
    EXPECT_EQ(run(image, data), "Input does not match the repository KEVO SHA-1");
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
    EXPECT_EQ(run(image, shouting), "Input does not match the repository KEVO SHA-1");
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
    { "DotDot", [] { return with_names({ ".." }); }, kUnsafe },
    { "Dot", [] { return with_names({ "." }); }, kUnsafe },
    { "Slash", [] { return with_names({ "a/b" }); }, kUnsafe },
    { "Backslash", [] { return with_names({ "a\\b" }); }, kUnsafe },
    { "Colon", [] { return with_names({ "c:x" }); }, kUnsafe },
    { "DeviceName", [] { return with_names({ "CON" }); }, kUnsafe },
    { "DeviceNameWithExtension", [] { return with_names({ "nul.txt" }); }, kUnsafe },
    { "NumberedDevice", [] { return with_names({ "com1" }); }, kUnsafe },
    { "DeviceZero", [] { return with_names({ "LPT0.bin" }); }, kUnsafe },
    { "ConsoleInput", [] { return with_names({ "CONIN$" }); }, kUnsafe },
    { "DeviceBeforeBlanks", [] { return with_names({ "CON .txt" }); }, kUnsafe },
    { "TrailingDot", [] { return with_names({ "name." }); }, kUnsafe },
    { "TrailingBlank", [] { return with_names({ "name " }); }, kUnsafe },
    { "Wildcard", [] { return with_names({ "a*b" }); }, kUnsafe },
    { "ControlCharacter", [] { return with_names({ "a\tb" }); }, kUnsafe },
    { "EmptyFolderName",
        [] {
            return with_table({ { 0, { kit::fnt_dir("", 0xF001) } }, { 0, {} } }, 0);
        },
        kUnsafe },
    { "NamesDifferingInCase",
        [] {
            return with_names({ "Read.me", "READ.ME" });
        },
        kUnsafe },
    { "FileAndFolderDifferingInCase",
        [] {
            return with_table({ { 0, { kit::fnt_file("data"), kit::fnt_dir("DATA", 0xF001) } }, { 1, {} } }, 1);
        },
        kUnsafe },
    { "NotAscii", [] { return with_names({ "caf\xC3\xA9" }); }, "ROM file name is not ASCII" },
    { "FileIdOutsideTheFat",
        [] {
            return with_table({ { 3, { kit::fnt_file("f") } } }, 1);
        },
        "File ID outside FAT" },
    { "FilePastTheImageEnd",
        [] { return small_rom().file("f", kit::pattern_bytes(4, 8)).fat_entry(0, 0x5000, 0x7FFFFFFF); }, kOutside },
    { "FileEndBeforeStart", [] { return small_rom().file("f", kit::pattern_bytes(4, 9)).fat_entry(0, 0x5000, 0x4000); },
        kOutside },
};

class ExtractDamageTest : public ExtractTest, public ::testing::WithParamInterface<DamageCase> { };

TEST_P(ExtractDamageTest, FailsAndWritesNothing)
{
    EXPECT_EQ(run(GetParam().make().build()), GetParam().want);
    // The file system is read whole before the first file is written.
    EXPECT_FALSE(platform::path_exists(stage_ + "/extract"));
    EXPECT_EQ(platform::list_dir(dir_.path()), (std::vector<std::string> { "rom.nds" }));
}

INSTANTIATE_TEST_SUITE_P(Extract, ExtractDamageTest, ::testing::ValuesIn(kDamageCases), kest_test::CaseName());

TEST_F(ExtractTest, ANameTableThatEndsInsideAnEntryFails)
{
    // One directory whose only entry claims five name bytes where the table holds two.
    kit::ByteWriter fnt;
    fnt.u32(8).u16(0).u16(1).u8(5).text("ab");
    EXPECT_EQ(run(small_rom().name_table(fnt.take(), 0).build()), "ROM file name table ends inside an entry");
}

} // namespace
} // namespace extract_rom_test
