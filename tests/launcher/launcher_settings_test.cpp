#include "launcher/launcher_settings.h"
#include "platform/fs.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/input_texts.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace launcher_settings_test {
namespace {

using kit::BindingsText;
using kit::Bound;

std::string read_text(const std::string& path)
{
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return "<missing>";
    std::string text;
    char block[256];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        text.append(block, got);
    std::fclose(file);
    return text;
}

void write_text(const std::string& path, const std::string& text)
{
    std::FILE* file = platform::open_file(path, "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// Every key's default and how a value is read.
struct KeyCase {
    const char* name;
    const char* ini;
    int32_t single_screen;
    int32_t retail_format;
    int32_t free_transport;
};
const KeyCase kKeys[] = {
    { "EmptyFileTakesTheDefaults", "", 0, 1, 0 },
    { "OnesReadAsOn", "[Display]\nSingleScreen=1\n[Save]\nRetailFormat=1\n[Gameplay]\nFreeTransport=1\n", 1, 1, 1 },
    { "ZerosReadAsOff", "[Display]\nSingleScreen=0\n[Save]\nRetailFormat=0\n[Gameplay]\nFreeTransport=0\n", 0, 0, 0 },
    // Non-zero is on for SingleScreen and RetailFormat, while FreeTransport is on only when exactly 1.
    { "TwosReadAsOnButFreeTransport",
        "[Display]\nSingleScreen=2\n[Save]\nRetailFormat=2\n[Gameplay]\nFreeTransport=2\n", 1, 1, 0 },
    // A present value without leading digits reads as 0, even where the default is 1.
    { "NoDigitsReadAsZero", "[Save]\nRetailFormat=yes\n[Gameplay]\nFreeTransport=on\n", 0, 0, 0 },
    { "LeadingDigitsAreRead", "[Display]\nSingleScreen=1abc\n[Gameplay]\nFreeTransport=1x\n", 1, 1, 1 },
    { "NamesIgnoreCaseAndBlanks", "[ display ]\n  singlescreen =  1  \n[GAMEPLAY]\nfreetransport=\"1\"\n", 1, 1, 1 },
    { "KeysOfAnotherSectionAreNotRead", "[Other]\nSingleScreen=1\nRetailFormat=0\n", 0, 1, 0 },
    { "BinaryGarbageAroundIsIgnored", "\x01\x02garbage\n[Display]\r\nSingleScreen=1\r\n\xff\xfe=\n", 1, 1, 0 },
};
class SettingsKeys : public kest_test::TableTest<KeyCase> { };
KEST_TABLE_TEST(SettingsKeys, ReadAsTheLauncherReadsThem)
{
    const KeyCase& c = table_row();
    LauncherOptions options = launcher_options_read(LauncherIni(c.ini));
    EXPECT_EQ(options.single_screen, c.single_screen);
    EXPECT_EQ(options.retail_format, c.retail_format);
    EXPECT_EQ(options.free_transport, c.free_transport);
}
KEST_TABLE(Launcher, SettingsKeys, kest_test::table_rows(kKeys), kest_test::CaseName());

struct TextCase {
    const char* name;
    std::string ini;
    bool bindings_taken;
    bool layout_taken;
};
const TextCase kTexts[] = {
    { "ValidTextsAreTaken",
        "[Input]\nBindings=" + BindingsText().key(Bound::A, 4).text() + "\n[Display]\nLayout=0 0 64 48 704 528 64 48\n",
        true, true },
    { "RepeatedKeyKeepsAllDefaults", "[Input]\nBindings=" + BindingsText().key(Bound::B, 29).text() + "\n", false,
        false },
    { "MuteKeyKeepsAllDefaults", "[Input]\nBindings=" + BindingsText().key(Bound::A, 16).text() + "\n", false, false },
    { "GuideKeepsAllDefaults", "[Input]\nBindings=" + BindingsText().pad(Bound::A, 5).text() + "\n", false, false },
    { "Version2KeepsAllDefaults", "[Input]\nBindings=" + BindingsText().version(2).text() + "\n", false, false },
    { "TwentyNinthNumberKeepsAllDefaults", "[Input]\nBindings=" + BindingsText().text() + ",5\n", false, false },
    { "ItemAfterTheEighthNumberRefusesTheLayout", "[Display]\nLayout=0 0 64 48 704 528 64 48 x\n", false, false },
    { "BlanksAfterTheEighthNumberAreAccepted", "[Display]\nLayout=0 0 64 48 704 528 64 48   \t\n", false, true },
    { "Width66RefusesTheLayout", "[Display]\nLayout=0 0 66 48 256 272 256 192\n", false, false },
    { "Height193RefusesTheLayout", "[Display]\nLayout=0 0 256 193 256 272 256 192\n", false, false },
};
class SettingsTexts : public kest_test::TableTest<TextCase> { };
KEST_TABLE_TEST(SettingsTexts, AreTakenWholeOrNotAtAll)
{
    const TextCase& c = table_row();
    LauncherOptions options = launcher_options_read(LauncherIni(c.ini));
    const LauncherOptions defaults = launcher_options_defaults();
    if (c.bindings_taken)
        EXPECT_EQ(port_bindings_format(options.input), BindingsText().key(Bound::A, 4).text());
    else
        EXPECT_EQ(port_bindings_format(options.input), port_bindings_format(defaults.input));
    if (c.layout_taken)
        EXPECT_EQ(port_layout_format(options.layout), "0 0 64 48 704 528 64 48");
    else
        EXPECT_EQ(port_layout_format(options.layout), "256 80 256 192 256 272 256 192");
}
KEST_TABLE(Launcher, SettingsTexts, kest_test::table_rows(kTexts), kest_test::CaseName());

TEST(SettingsFile, SaveKeepsEveryOtherLineAndRoundTrips)
{
    kit::TempDir dir("launcher-ini");
    const std::string path = dir / "launcher.ini";
    write_text(path, "; written by hand\r\n[Display]\r\nSingleScreen=1\r\nTheme=dark\r\n\r\n[Other]\r\nKeep=me\r\n");
    LauncherOptions edited = launcher_options_defaults();
    edited.single_screen = 0;
    edited.free_transport = 1;
    edited.layout = { { 112, 184, 256, 192 }, { 400, 184, 256, 192 } };
    edited.input.controller_enabled = 0;
    ASSERT_TRUE(launcher_save_layout(path, edited));
    ASSERT_TRUE(launcher_save_options(path, edited));
    EXPECT_EQ(read_text(path),
        "; written by hand\r\n[Display]\r\nSingleScreen=0\r\nTheme=dark\r\nLayout=112 184 256 192 400 184 256 192\r\n"
        "\r\n[Other]\r\nKeep=me\r\n[Input]\r\nBindings="
            + BindingsText().controller(0).text()
            + "\r\n[Save]\r\nRetailFormat=1\r\n[Gameplay]\r\nFreeTransport=1\r\n");
    EXPECT_FALSE(platform::path_exists(path + ".tmp"));
    LauncherIni ini;
    ASSERT_TRUE(launcher_ini_load(path, &ini));
    EXPECT_FALSE(launcher_options_differ(launcher_options_read(ini), edited));
}

// A text of code units below 0x10000 as UTF-16 bytes with the byte-order mark.
std::string utf16_bytes(const std::u16string& text, bool big_endian)
{
    std::string bytes;
    for (char16_t unit : u"\uFEFF" + text) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? std::string { high, low } : std::string { low, high };
    }
    return bytes;
}

// A settings file saved as UTF-16 (with its byte-order mark, either byte order) is read as the system's settings-file
// calls read it: its keys count (single screen on and native saves, where the defaults are off and retail). Saving
// sets the keys in the same file and keeps it UTF-16 in its byte order, every other line (a comment with a letter
// beyond ASCII) kept.
TEST(SettingsFile, AUtf16FileIsReadAndWrittenAsUtf16)
{
    for (const bool big_endian : { false, true }) {
        SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
        kit::TempDir dir("launcher-ini");
        const std::string path = dir / "launcher.ini";
        write_text(path,
            utf16_bytes(u"; caf\u00E9\r\n[Display]\r\nSingleScreen=1\r\n[Save]\r\nRetailFormat=0\r\n", big_endian));
        LauncherIni ini;
        ASSERT_TRUE(launcher_ini_load(path, &ini));
        const LauncherOptions read = launcher_options_read(ini);
        EXPECT_EQ(read.single_screen, 1);
        EXPECT_EQ(read.retail_format, 0);
        ASSERT_TRUE(launcher_save_options(path, launcher_options_defaults()));
        std::u16string bindings;
        for (char c : BindingsText().text())
            bindings.push_back(static_cast<char16_t>(c));
        EXPECT_EQ(read_text(path),
            utf16_bytes(
                u"; caf\u00E9\r\n[Display]\r\nSingleScreen=0\r\n[Save]\r\nRetailFormat=1\r\n[Input]\r\nBindings="
                    + bindings + u"\r\n[Gameplay]\r\nFreeTransport=0\r\n",
                big_endian));
    }
}

// A settings file saved as UTF-8 with its byte-order mark keeps the mark when it is saved again: a first line that
// begins with the bytes of a UTF-16 mark (here a comment) would otherwise make the saved file read as UTF-16.
TEST(SettingsFile, AUtf8MarkIsKeptOnSaving)
{
    const std::string marked = "\xEF\xBB\xBF";
    kit::TempDir dir("launcher-ini");
    const std::string path = dir / "launcher.ini";
    write_text(path, marked + "\xFE\xFF;\n[Display]\nSingleScreen=1\n");
    LauncherIni ini;
    ASSERT_TRUE(launcher_ini_load(path, &ini));
    EXPECT_EQ(launcher_options_read(ini).single_screen, 1);
    ini.set("Gameplay", "FreeTransport", "1");
    EXPECT_EQ(ini.text(), marked + "\xFE\xFF;\n[Display]\nSingleScreen=1\n[Gameplay]\nFreeTransport=1\n");
    const LauncherIni again(ini.text());
    EXPECT_EQ(launcher_options_read(again).single_screen, 1);
    EXPECT_EQ(launcher_options_read(again).free_transport, 1);
}

TEST(SettingsFile, NewFileIsCreatedAndAnEmptyPathFails)
{
    kit::TempDir dir("launcher-ini");
    const std::string path = dir / "launcher.ini";
    ASSERT_TRUE(launcher_save_options(path, launcher_options_defaults()));
    EXPECT_EQ(read_text(path),
        "[Input]\nBindings=" + BindingsText().text()
            + "\n[Display]\nSingleScreen=0\n[Save]\nRetailFormat=1\n[Gameplay]\nFreeTransport=0\n");
    EXPECT_FALSE(launcher_save_layout("", launcher_options_defaults()));
}

TEST(SettingsFile, AnUnreadableFileIsNeverReplaced)
{
    kit::TempDir dir("launcher-ini");
    // A folder where the file should be: it exists but cannot be read as a file.
    const std::string path = dir / "launcher.ini";
    ASSERT_TRUE(platform::make_dir(path));
    EXPECT_FALSE(launcher_save_options(path, launcher_options_defaults()));
    EXPECT_TRUE(platform::dir_exists(path));
    EXPECT_FALSE(platform::path_exists(path + ".tmp"));
    // A file above the size limit is not read, and so not rewritten either.
    const std::string big = dir / "big.ini";
    write_text(big, std::string(kLauncherIniLimit + 1, 'x'));
    EXPECT_FALSE(launcher_save_layout(big, launcher_options_defaults()));
    EXPECT_EQ(read_text(big).size(), kLauncherIniLimit + 1);
}

TEST(SettingsFile, FailedReplacementLeavesTheOldFileAndNoTemporary)
{
    kit::TempDir dir("launcher-ini");
    const std::string path = dir / "launcher.ini";
    write_text(path, "[Display]\nSingleScreen=1\n");
    // The ".tmp" name is taken by a folder, so the new text cannot be written.
    ASSERT_TRUE(platform::make_dir(path + ".tmp"));
    EXPECT_FALSE(launcher_save_options(path, launcher_options_defaults()));
    EXPECT_EQ(read_text(path), "[Display]\nSingleScreen=1\n");
}

// What an earlier, stopped save or another program left at the ".tmp" name, and what a save leaves: a link there is
// replaced, never written through (the file it points to, outside the folder, keeps its text), and the settings'
// own name becomes a file, not that link.
TEST(SettingsFile, ALinkAtTheTemporaryNameIsNotWrittenThrough)
{
#ifdef _WIN32
    GTEST_SKIP() << "making links needs a privilege on Windows";
#else
    kit::TempDir dir("launcher-ini");
    const std::string path = dir / "launcher.ini";
    const std::string outside = dir / "outside.txt";
    write_text(path, "[Display]\nSingleScreen=1\n");
    write_text(outside, "someone else's file\n");
    ASSERT_EQ(::symlink(outside.c_str(), (path + ".tmp").c_str()), 0);
    ASSERT_TRUE(launcher_save_options(path, launcher_options_defaults()));
    EXPECT_EQ(read_text(outside), "someone else's file\n");
    EXPECT_FALSE(platform::path_is_link(path));
    EXPECT_EQ(read_text(path),
        "[Display]\nSingleScreen=0\n[Input]\nBindings=" + BindingsText().text()
            + "\n[Save]\nRetailFormat=1\n[Gameplay]\nFreeTransport=0\n");
    EXPECT_FALSE(platform::path_exists(path + ".tmp"));
#endif
}

// Settings under a name that is there but cannot be read as a file are kept as they are: a FIFO (not waited on) and
// a link that leads nowhere.
TEST(SettingsFile, AFifoOrADanglingLinkAtTheNameIsKept)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs";
#else
    kit::TempDir dir("launcher-ini");
    const std::string fifo = dir / "fifo.ini";
    const std::string dangling = dir / "dangling.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink((dir / "elsewhere.ini").c_str(), dangling.c_str()), 0);
    LauncherIni ini;
    EXPECT_FALSE(launcher_ini_load(fifo, &ini));
    EXPECT_FALSE(launcher_save_options(fifo, launcher_options_defaults()));
    EXPECT_FALSE(launcher_save_options(dangling, launcher_options_defaults()));
    EXPECT_FALSE(platform::file_exists(fifo));
    EXPECT_TRUE(platform::other_than_file_exists(fifo));
    EXPECT_TRUE(platform::path_is_link(dangling));
    EXPECT_FALSE(platform::path_exists(dir / "elsewhere.ini"));
    EXPECT_FALSE(platform::path_exists(fifo + ".tmp"));
    EXPECT_FALSE(platform::path_exists(dangling + ".tmp"));
#endif
}

TEST(SettingsDiffer, EveryEditedFieldCounts)
{
    const LauncherOptions committed = launcher_options_defaults();
    EXPECT_FALSE(launcher_options_differ(committed, committed));
    LauncherOptions edited = committed;
    edited.input.controller_enabled = 0;
    EXPECT_TRUE(launcher_options_differ(edited, committed));
    edited = committed;
    edited.input.controller[kBindSwap] = 7;
    EXPECT_TRUE(launcher_options_differ(edited, committed));
    edited = committed;
    edited.layout.lower.y = 268;
    EXPECT_TRUE(launcher_options_differ(edited, committed));
    edited = committed;
    edited.retail_format = 0;
    EXPECT_TRUE(launcher_options_differ(edited, committed));
}

} // namespace
} // namespace launcher_settings_test
