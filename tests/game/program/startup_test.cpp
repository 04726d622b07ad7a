#include "game/campaign/campaign_events.h"
#include "game/campaign/campaign_picker.h"
#include "game/campaign/campaign_screen.h"
#include "game/port/sdl_audio.h"
#include "game/program/load_chain.h"
#include "game/program/program_services.h"
#include "game/program/startup.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/two_front.h"
#include "game/rules/victory.h"
#include "game/saves/campaign_progress.h"
#include "game/saves/progress_image.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_startup.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/pinned_values.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "shell_main_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/combat_arena_writer.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/ending_art.h"
#include "tools/fixture_kit/play_records.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/retail_battle_writer.h"
#include "tools/fixture_kit/save_writer.h"
#include "tools/fixture_kit/startup_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace startup_test {
namespace {

using namespace program_state;

using shelltest::world;
using ::testing::ElementsAre;

// --- Folder tests ------------------------------------------------------------------------------------------------

// Creates the first `count` entries of the readiness list below `root` (files, and the last one as a folder).
void write_readiness(const std::string& root, size_t count)
{
    const std::vector<const char*>& list = port_readiness_list();
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        std::string path = root + "/" + list[i];
        if (i + 1 == list.size())
            ASSERT_TRUE(platform::make_dirs(path));
        else
            ASSERT_TRUE(kit::write_file(path, kit::Bytes { 1 }));
    }
}

void make_dir(const std::string& path)
{
    ASSERT_TRUE(platform::make_dirs(path)) << path;
}

TEST(ReadinessList, HasTheTwentyFiveEntriesEndingWithTheExtractedTree)
{
    const std::vector<const char*>& list = port_readiness_list();
    ASSERT_EQ(list.size(), 25u);
    EXPECT_STREQ(list.front(), "kest-data-v15/ready");
    EXPECT_STREQ(list[1], "kest-data-v15/build/native-audio-driver/kest.bin");
    EXPECT_STREQ(list[2], "kest-data-v15/build/native/ui_data.bin");
    EXPECT_STREQ(list[23], "kest-data-v15/build/native/cargo.bin");
    EXPECT_STREQ(list.back(), "kest-data-v15/extract/files");
}

TEST(PreparedAssets, CompleteFolderPassesAndEveryMissingEntryFails)
{
    const size_t entries = port_readiness_list().size();
    for (size_t present = 0; present <= entries; ++present) {
        kit::TempDir dir("readiness");
        write_readiness(dir.path(), present);
        EXPECT_EQ(port_windows_has_prepared_assets(dir.path().c_str()), present == entries ? 1 : 0)
            << present << " entries present";
    }
}

TEST(PreparedAssets, EntriesOfTheWrongKindFail)
{
    const std::vector<const char*>& list = port_readiness_list();
    {
        kit::TempDir dir("readiness");
        write_readiness(dir.path(), list.size() - 1);
        ASSERT_TRUE(kit::write_file(dir / list.back(), kit::Bytes { 1 })); // a file where the folder belongs
        EXPECT_EQ(port_windows_has_prepared_assets(dir.path().c_str()), 0);
    }
    {
        kit::TempDir dir("readiness");
        make_dir(dir / list.front()); // `ready` as a folder
        for (size_t i = 1; i + 1 < list.size(); ++i)
            ASSERT_TRUE(kit::write_file(dir / list[i], kit::Bytes { 1 }));
        make_dir(dir / list.back());
        EXPECT_EQ(port_windows_has_prepared_assets(dir.path().c_str()), 0);
    }
}

// --- The fixture tool's data folder ------------------------------------------------------------------------------

// The folder `kest_fixture prepared-folder DIR` writes for a developer without a ROM image.
class FixtureToolFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The game's own services, bound as the program binds them before --check-data (the sound pack is opened
        // through them), whatever test ran before.
        port_bind_hooks();
        std::string root = dir_.path();
        char* argv[] = { root.data() };
        ASSERT_EQ(kit::run_prepared_folder_command(1, argv), 0);
    }
    void TearDown() override
    {
        port_pin_reset();
        port_reset_data_modules();
    }

    kit::TempDir dir_ { "fixture-tool-folder" };
};

// The game started in the folder takes its data from it (every entry of the readiness list is there).
TEST_F(FixtureToolFolder, IsTakenAsThePreparedDataFolder)
{
    EXPECT_EQ(port_windows_has_prepared_assets(dir_.path().c_str()), 1);
}

// With the folder's own pin file applied (as a build configured with it has them), every load of --check-data
// succeeds, the sound pack's included; the same pack cut short by one byte is refused with the data check's text.
TEST_F(FixtureToolFolder, WithItsPinFileEveryCheckOfCheckDataPasses)
{
    std::vector<std::string> names;
    for (const auto& [name, value] : shelltest::pin_file_entries(kit::read_text(dir_ / "pinned-values.txt"))) {
        EXPECT_TRUE(port_pin_set(name.c_str(), value)) << name;
        names.push_back(name);
    }
    EXPECT_THAT(names,
        ElementsAre("presentation.bin", "survival.bin", "commander_rules.bin", "map_catalog.bin", "campaign_events.bin",
            "startup.bin", "campaign_events.layout", "kest.bin", "map_objects.tile_patterns"));
    kit::PreparedFolder folder(dir_.path());
    kit::ScopedEnv data("KEST_DATA", folder.native_dir().c_str());
    kit::ScopedEnv files("KEST_FILES", folder.files_dir().c_str());
    kit::ScopedEnv pack("KEST_AUDIO_DRIVER_PACK", folder.audio_driver_path().c_str());
    EXPECT_EQ(port_native_ui_load(), 1);
    EXPECT_EQ(port_native_startup_load(), 1);
    EXPECT_EQ(port_native_presentation_load(), 1);
    EXPECT_EQ(port_native_campaign_load(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(port_sdl_check_sound_pack(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    kit::Bytes bytes = kit::read_file(folder.audio_driver_path());
    bytes.pop_back();
    ASSERT_TRUE(kit::write_file(folder.audio_driver_path(), bytes));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(port_sdl_check_sound_pack(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
        "SDAT sound pack unavailable or damaged: " + folder.audio_driver_path() + ". Prepare ROM assets again.\n");
}

TEST(FolderTests, TellFilesFoldersAndMissingPathsApart)
{
    kit::TempDir dir("folder-tests");
    ASSERT_TRUE(kit::write_file(dir / "a/file.bin", kit::Bytes { 1 }));
    make_dir(dir / "a/folder");
    const char* root = dir.path().c_str();
    EXPECT_EQ(port_windows_has_file(root, "a/file.bin"), 1);
    EXPECT_EQ(port_windows_has_directory(root, "a/file.bin"), 0);
    EXPECT_EQ(port_windows_has_file(root, "a/folder"), 0);
    EXPECT_EQ(port_windows_has_directory(root, "a/folder"), 1);
    EXPECT_EQ(port_windows_has_file(root, "a/none"), 0);
    EXPECT_EQ(port_windows_has_directory(root, "a/none"), 0);
    EXPECT_EQ(port_windows_has_file(nullptr, "a/file.bin"), 0);
}

// The joined path must fit the 260-character buffer: 259 characters answer, 260 do not.
TEST(FolderTests, PathsOf260CharactersDoNotFit)
{
    kit::TempDir dir("long-path");
    const size_t base = dir.path().size() + 1; // the folder and its separator
    ASSERT_LT(base + 4, 259u);
    std::string fits(259 - base, 'f');
    std::string too_long(260 - base, 'g');
    ASSERT_TRUE(kit::write_file(dir / fits, kit::Bytes { 1 }));
    ASSERT_TRUE(kit::write_file(dir / too_long, kit::Bytes { 1 }));
    EXPECT_EQ(port_windows_has_file(dir.path().c_str(), fits.c_str()), 1);
    EXPECT_EQ(port_windows_has_file(dir.path().c_str(), too_long.c_str()), 0);
}

// --- The upward walk and the executable's folder ------------------------------------------------------------------

struct WalkCase {
    const char* name;
    const char* folder;
    const char* separators;
    std::vector<std::string> walk;
};

const WalkCase kWalks[] = {
    { "DriveFolder", "C:\\games", "\\", { "C:\\games", "C:\\" } },
    { "DeepDriveFolder", "D:\\a\\b\\c", "\\", { "D:\\a\\b\\c", "D:\\a\\b", "D:\\a", "D:\\" } },
    { "DriveRoot", "C:\\", "\\", { "C:\\" } },
    { "SlashFolder", "/opt/kest", "/", { "/opt/kest", "/opt", "/" } },
    { "SlashRoot", "/", "/", { "/" } },
    { "ShortRelative", "ab", "/", {} },
    { "RelativeWithoutRoot", "abc/def", "/", { "abc/def", "abc" } },
    { "MixedSeparators", "C:\\x/y", "\\/", { "C:\\x/y", "C:\\x", "C:\\" } },
};

class UpwardWalk : public kest_test::TableTest<WalkCase> { };

KEST_TABLE_TEST(UpwardWalk, EndsWithTheRootAfterTestingIt)
{
    EXPECT_EQ(port_upward_walk(table_row().folder, table_row().separators), table_row().walk);
}

KEST_TABLE(Start, UpwardWalk, kest_test::table_rows(kWalks), shelltest::CaseName<WalkCase>);

TEST(ExecutableFolder, CutsAtTheLastSeparatorKeepingARoot)
{
    EXPECT_EQ(port_executable_folder("C:\\games\\kest.exe", "\\/"), "C:\\games");
    EXPECT_EQ(port_executable_folder("C:\\kest.exe", "\\/"), "C:\\");
    EXPECT_EQ(port_executable_folder("/usr/games/kest", "/"), "/usr/games");
    EXPECT_EQ(port_executable_folder("/kest", "/"), "/");
    EXPECT_EQ(port_executable_folder("kest", "/"), "");
    EXPECT_EQ(port_executable_folder("", "/"), "");
    EXPECT_EQ(port_executable_folder("/" + std::string(258, 'k'), "/"), "/");
    EXPECT_EQ(port_executable_folder("/" + std::string(259, 'k'), "/"), "");
}

// --- Working folder ------------------------------------------------------------------------------------------------

enum class Holds { Nothing, PreparedData, ExtractedTree, PayloadTree, IncompleteData };

struct FolderCase {
    const char* name;
    const char* executable; // relative to the tree
    const char* start; // the current folder at start, relative to the tree
    std::vector<std::pair<const char*, Holds>> folders;
    bool launcher_workdir;
    const char* want; // the folder that must be current afterwards
};

const FolderCase kFolders[] = {
    { "DataBesideTheProgram", "app/kest_battle_live", "elsewhere", { { "app", Holds::PreparedData } }, false, "app" },
    { "DataInTheCurrentFolder", "bin/kest_battle_live", "here", { { "here", Holds::PreparedData } }, false, "here" },
    { "ExtractedTreeInTheCurrentFolder", "bin/kest_battle_live", "here", { { "here", Holds::ExtractedTree } }, false,
        "here" },
    { "PayloadInTheCurrentFolder", "bin/kest_battle_live", "here", { { "here", Holds::PayloadTree } }, false, "here" },
    { "ProgramFolderBeforeTheCurrentFolder", "app/kest_battle_live", "here",
        { { "app", Holds::PreparedData }, { "here", Holds::PreparedData } }, false, "app" },
    { "DataInAParent", "top/a/b/kest_battle_live", "elsewhere", { { "top", Holds::PreparedData } }, false, "top" },
    { "ExtractedTreeInAParent", "top/a/b/kest_battle_live", "elsewhere", { { "top/a", Holds::ExtractedTree } }, false,
        "top/a" },
    { "NearestParentWins", "top/a/b/kest_battle_live", "elsewhere",
        { { "top", Holds::PreparedData }, { "top/a", Holds::PayloadTree } }, false, "top/a" },
    { "IncompleteDataIsPassedBy", "top/a/b/kest_battle_live", "elsewhere",
        { { "top/a", Holds::IncompleteData }, { "top", Holds::ExtractedTree } }, false, "top" },
    { "LauncherWorkdirKeepsTheCurrentFolder", "app/kest_battle_live", "elsewhere", { { "app", Holds::PreparedData } },
        true, "elsewhere" },
};

class WorkingFolder : public kest_test::TableTest<FolderCase> { };

// Each folder of the tree holds a marker file named after it; the current folder is found by its marker.
KEST_TABLE_TEST(WorkingFolder, BecomesTheFolderThatHoldsTheGameFiles)
{
    const FolderCase& c = table_row();
    kit::TempDir dir("working-folder");
    for (const char* folder : { "app", "bin", "here", "elsewhere", "top", "top/a", "top/a/b" }) {
        std::string marker = std::string("marker-") + folder;
        for (char& ch : marker)
            ch = ch == '/' ? '-' : ch;
        ASSERT_TRUE(kit::write_file(dir / (std::string(folder) + "/" + marker), kit::Bytes { 1 }));
    }
    for (const auto& [folder, holds] : c.folders) {
        std::string root = dir / folder;
        switch (holds) {
        case Holds::PreparedData: write_readiness(root, port_readiness_list().size()); break;
        case Holds::IncompleteData: write_readiness(root, port_readiness_list().size() - 1); break;
        case Holds::ExtractedTree: make_dir(root + "/extract/files"); break;
        case Holds::PayloadTree: make_dir(root + "/test-assets/payload/extract/files"); break;
        case Holds::Nothing: break;
        }
    }
    kit::ScopedCwd cwd(dir / c.start);
    kit::ScopedEnv workdir("KEST_LAUNCHER_WORKDIR", c.launcher_workdir ? "" : nullptr);
    port_find_working_folder(dir / c.executable);
    std::string marker = std::string("marker-") + c.want;
    for (char& ch : marker)
        ch = ch == '/' ? '-' : ch;
    EXPECT_TRUE(platform::file_exists(marker)) << "the current folder is not " << c.want;
}

KEST_TABLE(Start, WorkingFolder, kest_test::table_rows(kFolders), shelltest::CaseName<FolderCase>);

// --- Default data paths -------------------------------------------------------------------------------------------

struct DefaultsCase {
    const char* name;
    size_t readiness; // entries of the readiness list present
    bool ready_is_folder; // `ready` is a folder
    bool payload; // test-assets/payload/extract/files and .../build/native-audio-driver
    bool own_trees; // extract/files and build/native-audio-driver
    const char* preset; // KEST_DATA before (nullptr: unset)
    const char* beside; // a sound pack written at this path (nullptr: none)
    const char* data; // wanted values (nullptr: unset)
    const char* files;
    const char* pack;
    bool empty_files_and_pack; // KEST_FILES and KEST_AUDIO_DRIVER_PACK set empty before (else unset)
};

constexpr size_t kAll = 25;

const DefaultsCase kDefaults[] = {
    { "CompleteDataFolder", kAll, false, false, false, nullptr, nullptr, "kest-data-v15/build/native",
        "kest-data-v15/extract/files", "kest-data-v15/build/native-audio-driver/kest.bin", false },
    { "ReadyAlone", 1, false, false, false, nullptr, nullptr, nullptr, nullptr, nullptr, false },
    { "ReadyIsAFolder", kAll, true, false, false, nullptr, nullptr, nullptr, nullptr, nullptr, false },
    { "SetVariablesStay", kAll, false, false, false, "mine", nullptr, "mine", "kest-data-v15/extract/files",
        "kest-data-v15/build/native-audio-driver/kest.bin", false },
    // An empty KEST_DATA counts as unset, as the opener takes it: the complete folder's value replaces it.
    { "EmptyVariableCountsAsUnset", kAll, false, false, false, "", nullptr, "kest-data-v15/build/native",
        "kest-data-v15/extract/files", "kest-data-v15/build/native-audio-driver/kest.bin", false },
    { "Payload", 0, false, true, false, nullptr, nullptr, nullptr, "test-assets/payload/extract/files",
        "test-assets/payload/build/native-audio-driver/kest.bin", false },
    { "OwnTreesBeforePayload", 0, false, true, true, nullptr, nullptr, nullptr, nullptr, nullptr, false },
    { "DataFolderBeforePayload", kAll, false, true, false, nullptr, nullptr, "kest-data-v15/build/native",
        "kest-data-v15/extract/files", "kest-data-v15/build/native-audio-driver/kest.bin", false },
    // KEST_DATA naming a data folder elsewhere brings its sound pack along: it was looked for in the working folder.
    { "PackBesideTheNamedDataFolder", 0, false, false, false, "other/kest-data-v15/build/native",
        "other/kest-data-v15/build/native-audio-driver/kest.bin", "other/kest-data-v15/build/native", nullptr,
        "other/kest-data-v15/build/native-audio-driver/kest.bin", false },
    { "PackBesideANamedFolderWithASlash", 0, false, false, false, "other/build/native/",
        "other/build/native-audio-driver/kest.bin", "other/build/native/", nullptr,
        "other/build/native-audio-driver/kest.bin", false },
    { "NoPackBesideTheNamedFolder", 0, false, false, false, "other/build/native", nullptr, "other/build/native",
        nullptr, nullptr, false },
    { "PackBesideBeforePayload", 0, false, true, false, "other/build/native",
        "other/build/native-audio-driver/kest.bin", "other/build/native", "test-assets/payload/extract/files",
        "other/build/native-audio-driver/kest.bin", false },
    // An empty KEST_FILES or KEST_AUDIO_DRIVER_PACK counts as unset too: the payload's and the pack beside the named
    // data folder fill them (they stayed empty).
    { "EmptyFilesAndPackCountAsUnset", 0, false, true, false, nullptr, nullptr, nullptr,
        "test-assets/payload/extract/files", "test-assets/payload/build/native-audio-driver/kest.bin", true },
    { "EmptyPackTakesThePackBeside", 0, false, false, false, "other/build/native",
        "other/build/native-audio-driver/kest.bin", "other/build/native", "",
        "other/build/native-audio-driver/kest.bin", true },
};

class DataDefaults : public kest_test::TableTest<DefaultsCase> { };

KEST_TABLE_TEST(DataDefaults, FillOnlyUnsetVariables)
{
    const DefaultsCase& c = table_row();
    kit::TempDir dir("data-defaults");
    if (c.ready_is_folder) {
        make_dir(dir / "kest-data-v15/ready");
        const std::vector<const char*>& list = port_readiness_list();
        for (size_t i = 1; i + 1 < list.size(); ++i)
            ASSERT_TRUE(kit::write_file(dir / list[i], kit::Bytes { 1 }));
        make_dir(dir / list.back());
    } else {
        write_readiness(dir.path(), c.readiness);
    }
    if (c.payload) {
        make_dir(dir / "test-assets/payload/extract/files");
        make_dir(dir / "test-assets/payload/build/native-audio-driver");
    }
    if (c.own_trees) {
        make_dir(dir / "extract/files");
        make_dir(dir / "build/native-audio-driver");
    }
    if (c.beside != nullptr) {
        ASSERT_TRUE(kit::write_file(dir / c.beside, kit::Bytes { 1 }));
    }
    kit::ScopedCwd cwd(dir.path());
    kit::ScopedEnv data("KEST_DATA", c.preset);
    kit::ScopedEnv files("KEST_FILES", c.empty_files_and_pack ? "" : nullptr);
    kit::ScopedEnv pack("KEST_AUDIO_DRIVER_PACK", c.empty_files_and_pack ? "" : nullptr);
    port_apply_data_defaults();
    auto value = [](const char* name) { return platform::env_get(name); };
    auto want = [](const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; };
    EXPECT_EQ(value("KEST_DATA"), want(c.data));
    EXPECT_EQ(value("KEST_FILES"), want(c.files));
    EXPECT_EQ(value("KEST_AUDIO_DRIVER_PACK"), want(c.pack));
}

KEST_TABLE(Start, DataDefaults, kest_test::table_rows(kDefaults), shelltest::CaseName<DefaultsCase>);

// --- The command line ----------------------------------------------------------------------------------------------

// A run of the program in this process with an empty data folder, no sound pack and a fresh current folder.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::reset_program();
        shelltest::reset_world();
    }
    void TearDown() override { shelltest::reset_program(); }

    struct Output {
        int status;
        std::string out;
        std::string err;
    };
    Output run(const std::vector<std::string>& args)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int status = shelltest::run_program(args);
        std::fflush(stdout);
        Output output { status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr() };
        return output;
    }

    shelltest::RunFolder run_ { "program-run" };
};

struct LineCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* out;
    const char* missing; // a prepared file whose opener message comes first on standard error, or nullptr
    const char* err;
};

const char* const kPreviewError = "Campaign preview must be a mission number from 1 to 28.\n";
// The one usage text, on standard output for "--help" and on standard error for a bad extra argument.
const char* const kUsage = port_usage_text().c_str();
const char* const kValueError = "Invalid retail profile or record number\n";
// An argument that names no option: said first, then the usage.
const std::string kUnknownBogus = "Unknown option: --bogus\n" + port_usage_text();
const std::string kUnknownFrobnicate = "Unknown option: --frobnicate\n" + port_usage_text();
const std::string kUnknownWord = "Unknown option: map1\n" + port_usage_text();

const LineCase kLines[] = {
    { "BothScreenModes", { "-qv", "-s" }, 2, "", nullptr, "Choose either -qv or -s, not both\n" },
    { "BothScreenModesReversed", { "-s", "-s", "-qv" }, 2, "", nullptr, "Choose either -qv or -s, not both\n" },
    { "SingleScreenTwice", { "-s", "-s", "--help" }, 0, kUsage, nullptr, "" },
    { "TwoScreensTwice", { "-qv", "--help", "-qv" }, 0, kUsage, nullptr, "" },
    { "Help", { "--help" }, 0, kUsage, nullptr, "" },
    { "ShortHelp", { "-h" }, 0, kUsage, nullptr, "" },
    { "HelpWithAnotherArgument", { "--help", "--bogus" }, 1, "", nullptr, kUnknownBogus.c_str() },
    { "UnknownArgument", { "--bogus" }, 1, "", nullptr, kUnknownBogus.c_str() },
    { "UnknownOption", { "-s", "--frobnicate" }, 1, "", nullptr, kUnknownFrobnicate.c_str() },
    { "UnknownWordAfterARun", { "--battle", "map1" }, 1, "", nullptr, kUnknownWord.c_str() },
    { "TwoExtraArguments", { "--battle", "--intro-preview" }, 1, "", nullptr, kUsage },
    { "CampaignPreviewAsLastArgument", { "--campaign-preview" }, 1, "", nullptr, kUsage },
    { "CampaignPreviewZero", { "--campaign-preview", "0" }, 2, "", nullptr, kPreviewError },
    { "CampaignPreviewTooLarge", { "--campaign-preview", "29" }, 2, "", nullptr, kPreviewError },
    { "CampaignPreviewNotANumber", { "--campaign-preview", "3x" }, 2, "", nullptr, kPreviewError },
    { "CampaignPreviewSigned", { "--campaign-preview", "+3" }, 2, "", nullptr, kPreviewError },
    { "CampaignPreviewEmpty", { "--campaign-preview", "" }, 2, "", nullptr, kPreviewError },
    { "CampaignPreviewHuge", { "--campaign-preview", "4294967299" }, 2, "", nullptr, kPreviewError },
    { "TwoRetailOperations", { "--import-save", "a", "--check-retail-save", "b" }, 2, "", nullptr,
        "Choose only one retail save operation.\n" },
    { "SameRetailOperationTwice", { "--check-retail-save", "a", "--check-retail-save", "b" }, 2, "", nullptr,
        "Choose only one retail save operation.\n" },
    { "CheckWithoutPath", { "--check-retail-save" }, 2, "", nullptr, "A retail save path is required.\n" },
    { "ImportWithoutPath", { "--import-save" }, 2, "", nullptr, "A retail save path is required.\n" },
    { "ProfileZero", { "--profile", "0" }, 2, "", nullptr, kValueError },
    { "ProfileFour", { "--profile", "4" }, 2, "", nullptr, kValueError },
    { "RecordSeven", { "--record", "7" }, 2, "", nullptr, kValueError },
    { "RecordNegative", { "--record", "-1" }, 2, "", nullptr, kValueError },
    { "RecordEmpty", { "--record", "" }, 2, "", nullptr, kValueError },
    { "ProfileAsLastArgument", { "--profile" }, 1, "", nullptr, kUsage },
    { "RecordWithCheck", { "--record", "2", "--check-retail-save", "a" }, 2, "", nullptr,
        "--record requires --import-save.\n" },
    { "RecordWithoutImport", { "--record", "2" }, 2, "", nullptr, "--record requires --import-save\n" },
    { "RecordZeroMeansNoRecord", { "--record", "0", "--bogus" }, 1, "", nullptr, kUnknownBogus.c_str() },
    // The line before the reader's own names the file and the reason.
    { "RecordZeroWithCheck", { "--record", "0", "--check-retail-save", "a" }, 1, "", nullptr,
        "Could not open a: no such file.\nCould not open retail save.\n" },
    { "ImportSave", { "--import-save", "a", "--profile", "3" }, 1, "", nullptr,
        "Could not open a: no such file.\nCould not open retail save.\n" },
    { "ImportBattleWithoutData", { "--import-save", "a", "--record", "2" }, 1, "", "ui_data.bin",
        "Prepare game data from the ROM before importing a suspended battle.\n" },
    { "CampaignRunWithoutData", { "--campaign-smoke" }, 1, "", "ui_data.bin",
        "Could not load the local font, text, startup or presentation data. Prepare game data from the ROM first.\n" },
    { "SingleScreenCampaignRunWithoutData", { "-s", "--campaign-smoke-7" }, 1, "", "ui_data.bin",
        "Could not load the local font, text, startup or presentation data. Prepare game data from the ROM first.\n" },
    { "NoData", {}, 1, "", "ui_data.bin",
        "Could not load the local font, text, startup or presentation data. Prepare game data from the ROM first.\n" },
    { "DirectBattleWithoutData", { "--battle" }, 1, "", "ui_data.bin",
        "Could not load the local font, text, startup or presentation data. Prepare game data from the ROM first.\n" },
    { "CheckDataWithoutData", { "--check-data" }, 1, "", "ui_data.bin",
        "Could not load the local font, text, startup or presentation data. Prepare game data from the ROM first.\n" },
};

class CommandLine : public ProgramRun, public kest_test::TableRow<LineCase> { };

KEST_TABLE_TEST(CommandLine, PrintsExactlyItsTextAndExitsWithItsStatus)
{
    const LineCase& c = table_row();
    Output output = run(c.args);
    EXPECT_EQ(output.status, c.status);
    EXPECT_EQ(output.out, c.out);
    // Each run that finds no prepared file says after its line where it looked and what can be done.
    std::string err = c.missing != nullptr ? run_.missing(c.missing) : "";
    const std::string guidance = c.missing != nullptr ? shelltest::data_guidance(run_.data) : "";
    EXPECT_EQ(output.err, err + c.err + guidance);
    // Without --log no log is written.
    EXPECT_FALSE(platform::file_exists("kest-debug.log"));
}

KEST_TABLE(Start, CommandLine, kest_test::table_rows(kLines), shelltest::CaseName<LineCase>);

// A retail save path that is not a regular file is refused without being read: a folder was called a truncated save,
// and a FIFO blocked both runs for good. The line before the reader's own names the file and the reason.
struct NotAFileCase {
    const char* name;
    const char* option;
    bool fifo; // else a folder
};

const NotAFileCase kNotAFiles[] = {
    { "CheckAFolder", "--check-retail-save", false },
    { "ImportAFolder", "--import-save", false },
    { "CheckAFifo", "--check-retail-save", true },
    { "ImportAFifo", "--import-save", true },
};

class NotAFile : public ProgramRun, public kest_test::TableRow<NotAFileCase> { };

KEST_TABLE_TEST(NotAFile, IsRefusedWithoutOpeningIt)
{
    const NotAFileCase& c = table_row();
    if (c.fifo) {
#ifdef _WIN32
        GTEST_SKIP() << "Windows has no FIFOs";
#else
        ASSERT_EQ(::mkfifo("user.sav", 0600), 0);
#endif
    } else {
        ASSERT_TRUE(platform::make_dir("user.sav"));
    }
    Output output = run({ c.option, "user.sav" });
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, "Could not open user.sav: not a regular file.\nRetail save is not a regular file.\n");
}

KEST_TABLE(Start, NotAFile, kest_test::table_rows(kNotAFiles), shelltest::CaseName<NotAFileCase>);

// The no-data advice names the fixture kit's play script of the checkout the program was built from by its absolute
// path, so that the command works from any folder (quoted for the shell where the path needs it); without the
// script there, it names it from the checkout's folder. (It always said "bash scripts/play-fixture.sh".)
struct ScriptCase {
    const char* name;
    const char* checkout; // below the test's folder; nullptr: no checkout known
    bool script; // the checkout holds scripts/play-fixture.sh
    const char* expected; // "@" stands for the test's folder
};

const ScriptCase kScripts[] = {
    { "ScriptThere", "korvath", true, "bash @/korvath/scripts/play-fixture.sh" },
    { "NoScriptThere", "korvath", false, "bash scripts/play-fixture.sh" },
    { "NoCheckoutKnown", nullptr, false, "bash scripts/play-fixture.sh" },
    { "PathWithASpace", "my korvath", true, "bash '@/my korvath/scripts/play-fixture.sh'" },
    { "PathWithAQuote", "it's korvath", true, "bash '@/it'\\''s korvath/scripts/play-fixture.sh'" },
};

class FixtureScriptCommand : public ::testing::Test, public kest_test::TableRow<ScriptCase> {
protected:
    kit::TempDir dir_ { "fixture-script" };
};

KEST_TABLE_TEST(FixtureScriptCommand, NamesTheScriptByItsAbsolutePathWhenItIsThere)
{
    const ScriptCase& c = table_row();
    const std::string root = dir_.path();
    if (root.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-")
        != std::string::npos) {
        GTEST_SKIP() << "the test's folder needs quoting itself: " << root;
    }
    const std::string checkout = c.checkout != nullptr ? dir_ / c.checkout : "";
    if (c.checkout != nullptr) {
        ASSERT_TRUE(platform::make_dirs(checkout + "/scripts"));
    }
    if (c.script) {
        ASSERT_TRUE(kit::write_file(checkout + "/scripts/play-fixture.sh", kit::Bytes { '#', '\n' }));
    }
    std::string expected = c.expected;
    if (const size_t at = expected.find('@'); at != std::string::npos)
        expected.replace(at, 1, root);
    EXPECT_EQ(port_fixture_script_command(checkout), expected);
}

KEST_TABLE(Start, FixtureScriptCommand, kest_test::table_rows(kScripts), shelltest::CaseName<ScriptCase>);

// The one usage text names each self-check run the command line accepts once, as a word of its list, keeps its lines
// within 120 columns, gives the preview's range and tells where keys are remapped on every system.
TEST(UsageText, NamesEveryRunOnceAndWhereKeysAreRemapped)
{
    const std::string& usage = port_usage_text();
    std::string words = usage;
    for (char& c : words)
        if (c == '\n')
            c = ' ';
    for (const char* option : port_self_check_options()) {
        const std::string word = std::string(" ") + option + " ";
        const size_t at = words.find(word);
        EXPECT_NE(at, std::string::npos) << option;
        EXPECT_EQ(words.find(word, at + 1), std::string::npos) << option;
    }
    size_t start = 0;
    for (size_t end = usage.find('\n'); end != std::string::npos; end = usage.find('\n', start)) {
        EXPECT_LE(end - start, 120u) << usage.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_EQ(start, usage.size()); // ends in a newline
    EXPECT_NE(usage.find("\n--campaign-preview N opens a staged campaign mission (1-28) for development.\n"),
        std::string::npos);
    EXPECT_NE(usage.find("\n--battle starts a battle on map 1 at once.\n"), std::string::npos);
    const std::string remap = "M toggles mute. Default controls: Z/Space confirm, X back, arrows select, Enter Start.\n"
                              "Remap them in the launcher's Options (Windows) or with KEST_INPUT_BINDINGS.\n";
    ASSERT_GE(usage.size(), remap.size());
    EXPECT_EQ(usage.substr(usage.size() - remap.size()), remap);
}

TEST_F(ProgramRun, HelpWithLogPrintsTheUsageAndLogsTheStart)
{
    Output output = run({ "--help", "--log" });
    EXPECT_EQ(output.status, 0);
    EXPECT_EQ(output.out, kUsage);
    EXPECT_EQ(output.err, "");
    port_diagnostic_close();
    EXPECT_EQ(kit::read_text("kest-debug.log"), "KEST native startup (dual screen)\n");
}

TEST_F(ProgramRun, SecondLogOptionChangesNothing)
{
    Output output = run({ "-s", "--log", "--log", "-h" });
    EXPECT_EQ(output.status, 0);
    port_diagnostic_close();
    EXPECT_EQ(kit::read_text("kest-debug.log"), "KEST native startup (single screen)\n");
}

TEST_F(ProgramRun, LogThatCannotBeOpenedExitsWithTwo)
{
    ASSERT_TRUE(platform::make_dir("kest-debug.log"));
    errno = 0;
    std::FILE* probe = platform::open_file("kest-debug.log", "w");
    ASSERT_EQ(probe, nullptr);
    std::string reason = std::strerror(errno);
    Output output = run({ "--log", "--help" });
    EXPECT_EQ(output.status, 2);
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, "kest-debug.log: " + reason + "\n");
}

// --- Runs with prepared data ----------------------------------------------------------------------------------

class DataRun : public ProgramRun {
protected:
    void SetUp() override
    {
        ProgramRun::SetUp();
        ASSERT_TRUE(shelltest::write_start_data(folder_));
    }
    kit::PreparedFolder folder_ { run_.dir / "prepared" };
    std::string native_ = folder_.native_dir();
    kit::ScopedEnv native_env_ { "KEST_DATA", native_.c_str() };
    std::string sound_pack_error_
        = "SDAT sound pack unavailable or damaged: " + run_.pack + ". Prepare ROM assets again.\n";
};

TEST_F(DataRun, CheckDataPassesTheLoadersAndStopsAtTheSoundPack)
{
    Output output = run({ "--check-data" });
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, sound_pack_error_);
}

struct DamageCase {
    const char* name;
    const char* file;
    enum { kTruncate, kRemove, kFlipLastByte, kDirectory } damage;
};

const DamageCase kDamages[] = {
    { "UiData", "ui_data.bin", DamageCase::kTruncate },
    { "Startup", "startup.bin", DamageCase::kFlipLastByte },
    { "Presentation", "presentation.bin", DamageCase::kTruncate },
    { "ComputerPlayerData", "cpu.bin", DamageCase::kRemove },
    { "CampaignEvents", "campaign_events.bin", DamageCase::kRemove },
    // The first file the start reads missing: no file of the folder opened, so the folder was not found.
    { "UiDataMissing", "ui_data.bin", DamageCase::kRemove },
    // A later file missing, or a folder at its name, after ui_data.bin opened from the folder.
    { "StartupMissing", "startup.bin", DamageCase::kRemove },
    { "StartupFolder", "startup.bin", DamageCase::kDirectory },
    { "PresentationFolder", "presentation.bin", DamageCase::kDirectory },
};

class CheckDataDamage : public DataRun, public kest_test::TableRow<DamageCase> {
protected:
    // The message of the loader that owns the damaged file, and after a file of the data every start loads (the ui,
    // startup and presentation chain, cpu.bin among it) what to do next, as a plain start says it: a file of the
    // folder that is refused, missing or not a file, after an earlier file opened from it, is named, to prepare the
    // folder again; when no file opened, where the files were looked for.
    std::string message(const DamageCase& c, const kit::Bytes& original) const
    {
        const std::string name = c.file;
        const std::string path = native_ + "/" + name;
        std::string guidance = shelltest::damaged_guidance(path);
        if (name == "ui_data.bin" && c.damage == DamageCase::kRemove)
            guidance = shelltest::data_guidance(native_);
        else if (c.damage == DamageCase::kRemove)
            guidance = shelltest::found_file_guidance("A prepared file is missing from the data folder:", path);
        else if (c.damage == DamageCase::kDirectory)
            guidance = shelltest::found_file_guidance("A prepared file of the data folder is not a file:", path);
        const std::string hint = name == "campaign_events.bin"
            ? ""
            : "Could not load the local font, text, startup or presentation data. Prepare game data from the ROM "
              "first.\n"
                + guidance;
        return loader_message(c, original) + hint;
    }
    std::string loader_message(const DamageCase& c, const kit::Bytes& original) const
    {
        std::string name = c.file;
        const bool folder = c.damage == DamageCase::kDirectory;
        std::string missing = std::string("Native data: could not open ") + c.file + " (KEST_DATA=" + native_
            + "; tried " + native_ + "): " + std::strerror(folder ? EISDIR : ENOENT) + "\n";
        if (c.damage == DamageCase::kRemove || folder)
            return missing + (name == "cpu.bin" ? "Native data: failed cpu.bin.\n" : "");
        if (name == "ui_data.bin")
            return "Native data: ui_data.bin has invalid font/text records.\n";
        if (name == "startup.bin") {
            kit::Bytes damaged(original.begin() + 4, original.end());
            damaged.back() ^= 0xFF;
            kit::Bytes payload(original.begin() + 4, original.end());
            return "Native data: startup.bin invalid (format=1, checksum=" + hex(kit::fnv1a64(damaged)) + ", expected "
                + hex(kit::fnv1a64(payload)) + ").\n";
        }
        if (name == "presentation.bin") {
            // What was read (one byte short) padded with the cleared buffer's zero, and the pinned digest.
            size_t payload = original.size() - 4;
            kit::Bytes partial(original.begin() + 4, original.end() - 1);
            partial.resize(payload, 0);
            return "Native data: presentation.bin invalid (format=0, payload=" + std::to_string(payload)
                + ", checksum=" + hex(kit::fnv1a64(partial)) + ", expected "
                + hex(kit::fnv1a64(kit::Bytes(original.begin() + 4, original.end()))) + ").\n" + "Native data: "
                + native_ + "/presentation.bin is cut short: it holds " + std::to_string(original.size() - 1)
                + " bytes, where its magic and payload take " + std::to_string(original.size()) + ".\n";
        }
        return missing;
    }
    static std::string hex(uint64_t value)
    {
        char text[24];
        std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(value));
        return text;
    }
    // Damages the case's file in the folder; *original receives its bytes as they were.
    void damage(const DamageCase& c, kit::Bytes* original)
    {
        std::string path = folder_.native_path(c.file);
        *original = kit::read_file(path);
        ASSERT_GT(original->size(), 4u);
        kit::Bytes damaged = *original;
        switch (c.damage) {
        case DamageCase::kTruncate: damaged.pop_back(); break;
        case DamageCase::kFlipLastByte: damaged.back() ^= 0xFF; break;
        case DamageCase::kRemove: ASSERT_TRUE(platform::remove_file(path)); break;
        case DamageCase::kDirectory:
            ASSERT_TRUE(platform::remove_file(path));
            ASSERT_TRUE(platform::make_dir(path));
            break;
        }
        if (c.damage != DamageCase::kRemove && c.damage != DamageCase::kDirectory) {
            ASSERT_TRUE(kit::write_file(path, damaged));
        }
    }
};

KEST_TABLE_TEST(CheckDataDamage, ReportsThatLoadersMessageAndWhatToDoNext)
{
    const DamageCase& c = table_row();
    kit::Bytes original;
    ASSERT_NO_FATAL_FAILURE(damage(c, &original));
    Output output = run({ "--check-data" });
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, message(c, original));
}

// With --log the loader's lines reach kest-debug.log too, after the start's line and as on standard error.
KEST_TABLE_TEST(CheckDataDamage, WithLogTheLoadersMessageAlsoReachesTheLog)
{
    const DamageCase& c = table_row();
    kit::Bytes original;
    ASSERT_NO_FATAL_FAILURE(damage(c, &original));
    Output output = run({ "--log", "--check-data" });
    port_diagnostic_close();
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.err, message(c, original));
    // The hint is the check's answer to the user, on standard error alone.
    EXPECT_EQ(kit::read_text("kest-debug.log"), "KEST native startup (dual screen)\n" + loader_message(c, original));
}

KEST_TABLE(Start, CheckDataDamage, kest_test::table_rows(kDamages), shelltest::CaseName<DamageCase>);

// --- The data check on a whole prepared folder --------------------------------------------------------------------

// The fixture tool's whole data folder as the working folder (its data paths taken from it, as the game takes them),
// with the folder's own values pinned.
class KitFolderRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::reset_program();
        shelltest::reset_world();
        std::string root = dir_.path();
        char* argv[] = { root.data() };
        testing::internal::CaptureStdout(); // the tool's "wrote ..." line
        const int written = kit::run_prepared_folder_command(1, argv);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(written, 0);
        pins_ = kit::read_text(dir_ / "pinned-values.txt");
    }
    void TearDown() override
    {
        port_pin_reset();
        shelltest::reset_program();
    }
    struct Output {
        int status;
        std::string out;
        std::string err;
    };
    // A run in a fresh program, the folder's values pinned (the reset returns them to the build's).
    Output run(const std::vector<std::string>& args)
    {
        shelltest::reset_program();
        for (const auto& [name, value] : shelltest::pin_file_entries(pins_))
            EXPECT_TRUE(port_pin_set(name.c_str(), value)) << name;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int status = shelltest::run_program(args);
        std::fflush(stdout);
        return Output { status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr() };
    }

    kit::TempDir dir_ { "kit-folder-run" };
    std::string pins_; // the folder's pinned-values.txt
    kit::PreparedFolder folder_ { dir_.path() };
    kit::ScopedCwd cwd_ { dir_.path() };
    kit::ScopedEnv workdir_ { "KEST_LAUNCHER_WORKDIR", "1" };
    kit::ScopedEnv data_ { "KEST_DATA", nullptr };
    kit::ScopedEnv files_ { "KEST_FILES", nullptr };
    kit::ScopedEnv pack_ { "KEST_AUDIO_DRIVER_PACK", nullptr };
    kit::ScopedEnv format_ { "KEST_SAVE_FORMAT", nullptr };
    kit::ScopedEnv video_ { "SDL_VIDEODRIVER", "dummy" };
    kit::ScopedEnv audio_ { "SDL_AUDIODRIVER", "dummy" };
};

const char* const kCheckPassed = "Native UI, startup, presentation, event and sound data loaded successfully.\n";

TEST_F(KitFolderRun, CheckDataPassesOnTheWholeFolder)
{
    Output output = run({ "--check-data" });
    EXPECT_EQ(output.status, 0) << output.err;
    EXPECT_EQ(output.out, kCheckPassed);
    // The kit's texts and font are whole: no help line is blank and the shop's texts can be shown.
    EXPECT_EQ(output.err, "");
}

// A data folder named by KEST_DATA whose extracted ROM tree is missing fails the check, which names the title's
// first file by its absolute path and the variable that names the tree (the check passed, and the start then failed).
TEST_F(KitFolderRun, CheckDataRefusesAFolderWithoutTheExtractedFiles)
{
    ASSERT_TRUE(platform::remove_tree(folder_.files_dir()));
    kit::ScopedEnv data("KEST_DATA", folder_.native_dir().c_str());
    Output output = run({ "--check-data" });
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.out, "");
    // The path in the system's own form (backslashes on Windows).
    std::string asset = platform::current_dir();
    for (const char* part : { "extract", "files", "bmap", "09f" })
        asset += platform::path_separator() + std::string(part);
    EXPECT_EQ(output.err,
        "Could not use the title/menu asset " + asset + ": no such file. The extracted ROM tree is the folder "
            + "KEST_FILES names (KEST_FILES is unset: extract/files below the working folder).\n");
}

// Every prepared file the game reads, cut to half its length: the check fails with the message of the file's loader,
// which names the file, and says nothing of success. (It passed with the map catalog, the credits, the Combat arena
// or the intro data cut short, which the game then refused.)
class CutShort : public KitFolderRun, public kest_test::TableRow<const char*> { };

KEST_TABLE_TEST(CutShort, FailsTheCheckNamingTheFile)
{
    const std::string name = table_row();
    const std::string path = folder_.native_path(name);
    kit::Bytes bytes = kit::read_file(path);
    ASSERT_GT(bytes.size(), 1u);
    bytes.resize(bytes.size() / 2);
    ASSERT_TRUE(kit::write_file(path, bytes));
    Output output = run({ "--check-data" });
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.out, "");
    EXPECT_THAT(output.err, ::testing::HasSubstr(name)) << output.err;
}

// The prepared files of the readiness list, from the folder's own entries.
std::vector<const char*> prepared_file_names()
{
    std::vector<const char*> names;
    const char* const prefix = "kest-data-v15/build/native/";
    for (const char* entry : port_readiness_list())
        if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0)
            names.push_back(entry + std::strlen(prefix));
    return names;
}

std::string file_case_name(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name;
    for (const char* c = info.param; *c != '\0' && *c != '.'; ++c)
        name += *c == '_' ? "" : std::string(1, *c);
    return name;
}

KEST_TABLE(EveryPreparedFile, CutShort, kest_test::table_rows(prepared_file_names()), file_case_name);

// A prepared file of the start's load in the folder that the working-folder search found, refused by its loader (cut
// short, or with a bad record): a start and the data check name the file by its absolute path after the fixed line and
// say to prepare the folder again. They do not say where the files were looked for or to set KEST_DATA: the folder
// was found.
struct FoundDamagedCase {
    const char* name;
    const char* file;
    bool bad_name; // land.bin with a bad resource name (refused after cutscene.bin was read), else cut to half
    std::vector<std::string> args;
};

const FoundDamagedCase kFoundDamaged[] = {
    { "UiDataCutShort", "ui_data.bin", false, {} },
    { "UiDataCutShortCheck", "ui_data.bin", false, { "--check-data" } },
    { "StartupCutShort", "startup.bin", false, {} },
    { "SurvivalCutShort", "survival.bin", false, {} },
    { "CargoCutShortCheck", "cargo.bin", false, { "--check-data" } },
    { "LandBadName", "land.bin", true, {} },
};

class FoundDamaged : public KitFolderRun, public kest_test::TableRow<FoundDamagedCase> {
protected:
    kit::ScopedEnv search_ { "KEST_LAUNCHER_WORKDIR", nullptr };
};

KEST_TABLE_TEST(FoundDamaged, NamesTheFileAndSaysToPrepareTheFolderAgain)
{
    const FoundDamagedCase& c = table_row();
    const std::string path = folder_.native_path(c.file);
    if (c.bad_name) {
        kit::LandBuilder land;
        land.name(5, "/bmap/abcd");
        ASSERT_TRUE(land.write(folder_));
    } else {
        kit::Bytes bytes = kit::read_file(path);
        ASSERT_GT(bytes.size(), 1u);
        bytes.resize(bytes.size() / 2);
        ASSERT_TRUE(kit::write_file(path, bytes));
    }
    Output output = run(c.args);
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.out, "");
    std::string shown = platform::current_dir();
    for (const char* part : { "kest-data-v15", "build", "native", c.file })
        shown += platform::path_separator() + std::string(part);
    const std::string tail
        = "Could not load the local font, text, startup or presentation data. Prepare game data from the ROM first.\n"
        + shelltest::damaged_guidance(shown);
    ASSERT_GE(output.err.size(), tail.size()) << output.err;
    EXPECT_EQ(output.err.substr(output.err.size() - tail.size()), tail) << output.err;
    EXPECT_EQ(output.err.find("looked for"), std::string::npos) << output.err;
    EXPECT_EQ(output.err.find("set KEST_DATA"), std::string::npos) << output.err;
}

KEST_TABLE(Start, FoundDamaged, kest_test::table_rows(kFoundDamaged), shelltest::CaseName<FoundDamagedCase>);

// The messages of the new loads for a file cut to half, word for word, and of files that are no files at all.
TEST_F(KitFolderRun, CutShortCreditsArenaAndIntroDataGetTheirOwnMessages)
{
    struct Cut {
        const char* name;
        std::string message; // "@size": the file's length is put in for it
    };
    const Cut cuts[] = {
        { "map_catalog.bin", "Map catalog: map_catalog.bin refused: payload of @size bytes, expected @full\n" },
        { "campaign_credits.bin", "Native data: campaign_credits.bin holds @half bytes, expected @whole.\n" },
        { "combat_arena.bin", "Native data: combat_arena.bin holds @half bytes, expected @whole.\n" },
        { "intro_data_v2.bin",
            "Native data: intro_data_v2.bin has incorrect format or size: a record the opening scenes need is missing, "
            "cut short or of another length, or bytes follow the last record.\n" },
    };
    for (const Cut& cut : cuts) {
        const std::string path = folder_.native_path(cut.name);
        const kit::Bytes whole = kit::read_file(path);
        kit::Bytes half(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
        ASSERT_TRUE(kit::write_file(path, half));
        std::string want = cut.message;
        auto put = [&want](const std::string& mark, uint64_t value) {
            if (const size_t at = want.find(mark); at != std::string::npos)
                want.replace(at, mark.size(), std::to_string(value));
        };
        put("@size", half.size() - 4);
        put("@full", whole.size() - 4);
        put("@half", half.size());
        put("@whole", whole.size());
        Output output = run({ "--check-data" });
        EXPECT_EQ(output.status, 1) << cut.name;
        EXPECT_EQ(output.out, "") << cut.name;
        EXPECT_EQ(output.err, want) << cut.name;
        ASSERT_TRUE(kit::write_file(path, whole));
    }
}

// Contents the credits and the arena refuse, each named with its place.
TEST_F(KitFolderRun, CreditsAndArenaContentsAreCheckedWhole)
{
    struct Damage {
        const char* file;
        kit::Bytes bytes;
        const char* message;
    };
    std::vector<kit::CreditPageSpec> pages = kit::ending_credit_pages();
    pages[27].time = 0;
    kit::CombatArenaBuilder enemies = kit::combat_arena();
    enemies.stages[3].max_enemies = 16;
    kit::CombatArenaBuilder magic = kit::combat_arena();
    magic.magic = "KESTCM01";
    const Damage damages[] = {
        { "campaign_credits.bin", kit::credits_file(pages),
            "Native data: campaign_credits.bin page 27: display time 0 not in 1..3600.\n" },
        { "combat_arena.bin", enemies.bytes(),
            "Native data: combat_arena.bin stage 3: its most enemies, fire mode, spawn count or a spawn's kind is out "
            "of range.\n" },
        { "combat_arena.bin", magic.bytes(),
            "Native data: combat_arena.bin does not begin with the magic KESTCM02.\n" },
    };
    for (const Damage& damage : damages) {
        const std::string path = folder_.native_path(damage.file);
        const kit::Bytes whole = kit::read_file(path);
        ASSERT_TRUE(kit::write_file(path, damage.bytes));
        Output output = run({ "--check-data" });
        EXPECT_EQ(output.status, 1) << damage.message;
        EXPECT_EQ(output.out, "");
        EXPECT_EQ(output.err, damage.message);
        ASSERT_TRUE(kit::write_file(path, whole));
    }
}

#ifndef _WIN32
// A FIFO, or a link to an endless device, as a prepared file ends the check at once with the opener's reason (the
// check waited for a writer for good, or read without end).
TEST_F(KitFolderRun, AFifoOrAnEndlessDeviceAsAPreparedFileEndsTheCheck)
{
    // Named by KEST_DATA, so that the opener meets them (in the working folder's data folder they are entries
    // of the readiness list that are not files, below).
    const std::string native = folder_.native_dir();
    kit::ScopedEnv data("KEST_DATA", native.c_str());
    kit::ScopedEnv pack("KEST_AUDIO_DRIVER_PACK", folder_.audio_driver_path().c_str());
    for (const char* name : { "presentation.bin", "ui_data.bin", "campaign_events.bin", "land.bin" }) {
        for (bool fifo : { true, false }) {
            const std::string path = folder_.native_path(name);
            const kit::Bytes whole = kit::read_file(path);
            ASSERT_TRUE(platform::remove_file(path));
            if (fifo) {
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            } else {
                std::error_code error;
                std::filesystem::create_symlink("/dev/zero", path, error);
                ASSERT_FALSE(error) << error.message();
            }
            Output output = run({ "--check-data" });
            EXPECT_EQ(output.status, 1) << name;
            EXPECT_EQ(output.out, "") << name;
            EXPECT_THAT(output.err,
                ::testing::StartsWith(std::string("Native data: could not open ") + name + " (KEST_DATA=" + native
                    + "; tried " + native + "): not a regular file\n"))
                << name;
            ASSERT_TRUE(platform::remove_file(path));
            ASSERT_TRUE(kit::write_file(path, whole));
        }
    }
}
#endif

// A huge presentation.bin (sparse, a terabyte) is refused by its length, without reading it to its end.
TEST_F(KitFolderRun, AHugePreparedFileIsRefusedByItsLength)
{
    constexpr uint64_t kHuge = uint64_t { 1 } << 40;
    std::error_code error;
    std::filesystem::resize_file(folder_.native_path("presentation.bin"), kHuge, error);
    if (error)
        GTEST_SKIP() << "this file system cannot hold a sparse file of 1 TiB: " << error.message();
    Output output = run({ "--check-data" });
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.out, "");
    EXPECT_THAT(output.err,
        ::testing::StartsWith("Native data: presentation.bin invalid (format=0, payload=682597, checksum="));
}

// A data folder that misses an entry of its readiness list is named as incomplete, with the entry, by the check
// and by a start: the check blamed the sound pack of the working folder, and a start ended in a runtime fault.
struct GapCase {
    const char* name;
    const char* entry; // below kest-data-v15
    bool folder; // make it a folder instead of removing it
    const char* gap;
};

const GapCase kGaps[] = {
    { "MapCatalog", "build/native/map_catalog.bin", false, "build/native/map_catalog.bin is missing" },
    { "Credits", "build/native/campaign_credits.bin", false, "build/native/campaign_credits.bin is missing" },
    { "CombatArena", "build/native/combat_arena.bin", false, "build/native/combat_arena.bin is missing" },
    { "IntroData", "build/native/intro_data_v2.bin", false, "build/native/intro_data_v2.bin is missing" },
    { "Ready", "ready", false, "ready is missing" },
    { "ReadyIsAFolder", "ready", true, "ready is not a file" },
    { "PresentationIsAFolder", "build/native/presentation.bin", true, "build/native/presentation.bin is not a file" },
    { "SoundPack", "build/native-audio-driver/kest.bin", false, "build/native-audio-driver/kest.bin is missing" },
};

class IncompleteFolder : public KitFolderRun, public kest_test::TableRow<GapCase> { };

KEST_TABLE_TEST(IncompleteFolder, IsNamedWithItsMissingEntry)
{
    const GapCase& c = table_row();
    const std::string path = folder_.data_dir() + "/" + c.entry;
    ASSERT_TRUE(platform::remove_file(path));
    if (c.folder) {
        make_dir(path);
    }
    const std::string message = "The prepared data folder " + platform::current_dir() + platform::path_separator()
        + "kest-data-v15 is incomplete: " + c.gap + ". Rename the incomplete kest-data-v15 folder and retry setup.\n";
    for (const std::vector<std::string>& args :
        { std::vector<std::string> { "--check-data" }, std::vector<std::string> {} }) {
        Output output = run(args);
        EXPECT_EQ(output.status, 1);
        EXPECT_EQ(output.out, "");
        EXPECT_EQ(output.err, message);
    }
    // KEST_DATA naming the folder itself is the user's choice: the folder's gap is no longer the working folder's.
    kit::ScopedEnv data("KEST_DATA", folder_.native_dir().c_str());
    EXPECT_EQ(port_data_folder_gap(), "");
}

KEST_TABLE(Start, IncompleteFolder, kest_test::table_rows(kGaps), shelltest::CaseName<GapCase>);

TEST_F(DataRun, BattleImportInRetailSaveModeExitsWithTwo)
{
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "retail");
    Output output = run({ "--import-save", "a", "--record", "3" });
    EXPECT_EQ(output.status, 2);
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, "Use native save mode to import a battle suspend.\n");
}

TEST_F(DataRun, BattleImportInNativeSaveModeReportsTheImportFailure)
{
    Output output = run({ "--import-save", "a", "--record", "3" });
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, "Could not open a: no such file.\nCould not open retail save.\n");
}

// "--import-save" with "--record" on a kit image: the progress is installed and its text printed first; then a
// record that is absent, or a campaign record while the installed profile plays the hard campaign, is refused with
// its text; any other present record goes to the battle import, whose failure names the battle save's text.
struct BattleRecordCase {
    const char* name;
    const char* format;
    uint32_t asked; // --record N
    std::vector<uint32_t> present; // battle records in the user's save
    uint8_t game_kind; // the asked record's byte 224 (0: a campaign battle)
    bool hard; // the installed profile is on the hard campaign
    enum { kMissing, kHardCampaign, kImportRuns } outcome;
    const char* user = "user.sav"; // the user's file
};

const BattleRecordCase kBattleRecords[] = {
    { "AbsentRecord", "native", 4, { 3, 6 }, 1, false, BattleRecordCase::kMissing },
    { "AbsentRecordOfAHardProfile", "native", 3, { 6 }, 0, true, BattleRecordCase::kMissing },
    { "CampaignRecordOfAHardProfile", "native", 3, { 3 }, 0, true, BattleRecordCase::kHardCampaign },
    { "CampaignRecordOfANormalProfile", "native", 3, { 3 }, 0, false, BattleRecordCase::kImportRuns },
    { "OtherRecordOfAHardProfile", "", 6, { 6 }, 2, true, BattleRecordCase::kImportRuns },
    // The retail save's own ".bak" file, which the install keeps aside as ".bak.kept": the record is read from there.
    { "RecordOfTheRetailSavesOwnBak", "", 6, { 6 }, 2, false, BattleRecordCase::kImportRuns, "kest-retail.sav.bak" },
};

class BattleRecordImport : public DataRun, public kest_test::TableRow<BattleRecordCase> { };

KEST_TABLE_TEST(BattleRecordImport, InstallsTheProgressThenChecksTheRecord)
{
    const BattleRecordCase& c = table_row();
    kit::ScopedEnv format("KEST_SAVE_FORMAT", c.format);
    // The asked records as patterns, around an empty progress record.
    kit::Bytes decoded = kit::save_decoded(c.present);
    const kit::Bytes empty = kit::save_empty_decoded();
    std::copy(empty.begin(), empty.begin() + kit::kSaveProgressSize, decoded.begin());
    // Profile 2's summary in the play records (88 + 840 + 16): byte 2 = hard campaign; its mission 1 cleared.
    decoded[kit::kSaveImagePlayRecords + 840 + 16 + 2] = c.hard ? 1 : 0;
    decoded[kit::kSaveImageStates + kit::kSaveImageStateSize + 2 + 1] = 1;
    decoded[kit::save_decoded_at(c.asked) + 224] = c.game_kind;
    const kit::Bytes user = kit::SaveImage::from_decoded(decoded).raw();
    ASSERT_TRUE(kit::write_file(c.user, user));
    // The retail save's own ".bak" file is kept aside by the install, which says where it now is.
    const std::string kept = std::string(c.user) == "kest-retail.sav.bak" ? "kest-retail.sav.bak.kept" : "";

    Output output = run({ "--import-save", c.user, "--profile", "2", "--record", std::to_string(c.asked) });

    EXPECT_EQ(output.status, 1);
    const bool native = std::string(c.format) == "native";
    // The install's own text first (profile 2 has its mission 1 cleared), on standard output; then the battle
    // import's line says what came of the record (it begins "Progress imported;").
    EXPECT_EQ(output.out,
        native ? "Retail progress and maps imported.\n"
               : "Retail progress imported. Profile 2 has 1 Normal Campaign mission clears. Original save was not "
                 "modified"
                + (kept.empty() ? std::string() : "; it is now " + kept) + ".\n");
    switch (c.outcome) {
    case BattleRecordCase::kMissing:
        EXPECT_EQ(
            output.err, "Progress imported; battle record " + std::to_string(c.asked) + " is missing or incomplete.\n");
        break;
    case BattleRecordCase::kHardCampaign:
        EXPECT_EQ(output.err, "Progress imported; hard campaign battle restore is not supported.\n");
        break;
    case BattleRecordCase::kImportRuns: {
        const std::string message = program_services().saves.port_battle_save_message();
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(output.err,
            (kept.empty()
                    ? std::string()
                    : "Kept kest-retail.sav.bak as kest-retail.sav.bak.kept before saving over it: it is the save "
                      "being imported.\n")
                + "Progress imported; battle import failed: " + message + "\n");
        break;
    }
    }
    // The progress stays installed whatever became of the battle, and the user's file is only read.
    EXPECT_TRUE(platform::file_exists(native ? "kest-imported.save" : "kest-retail.sav"));
    EXPECT_EQ(kit::read_file(kept.empty() ? c.user : kept), user);
}

KEST_TABLE(Start, BattleRecordImport, kest_test::table_rows(kBattleRecords), shelltest::CaseName<BattleRecordCase>);

// "--import-save PATH --record N" on the kit's battle-record images (default save mode, profile 1): an absent
// record, a record whose older copy the slot table still names, an empty record, a record of an unknown game kind and
// a two-front record are refused with their texts and exit 1, and no suspend file is written. The progress is
// installed first in every case, and its text printed (the kit's progress record clears no mission), and the user's
// file is only read. (The import that succeeds, which prepares the
// battle's map from the battle art, runs on the fixture tool's complete folder: headless_run_test.cpp.)
struct KitRecordCase {
    const char* name;
    const char* form; // kest_fixture retail-battle's form
    const char* err; // the battle import's line (after the install's own text on standard output)
};

const KitRecordCase kKitRecords[] = {
    { "NoRecord", "none", "Progress imported; battle record 6 is missing or incomplete.\n" },
    { "StaleGeneration", "stale-generation", "Progress imported; battle record 6 is missing or incomplete.\n" },
    { "EmptyRecord", "empty", "Progress imported; battle import failed: Unsupported or invalid retail battlefield.\n" },
    { "GameKind4", "game-kind-4",
        "Progress imported; battle import failed: Unsupported or invalid retail battlefield.\n" },
    { "TwoFronts", "two-front",
        "Progress imported; battle import failed: Two-front battles require retail save format.\n" },
};

class KitRecordImport : public DataRun, public kest_test::TableRow<KitRecordCase> { };

KEST_TABLE_TEST(KitRecordImport, RefusesTheRecordWithItsText)
{
    const KitRecordCase& c = table_row();
    std::string user = "user.sav";
    char* argv[] = { user.data(), const_cast<char*>(c.form) };
    ASSERT_EQ(kit::run_retail_battle_command(2, argv), 0);
    const kit::Bytes before = kit::read_file(user);
    Output output = run({ "--import-save", user, "--record", "6" });
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.out,
        "Retail progress imported. Profile 1 has 0 Normal Campaign mission clears. Original save was not modified.\n");
    EXPECT_EQ(output.err, c.err);
    EXPECT_EQ(kit::read_file(user), before);
    EXPECT_EQ(kit::read_file("kest-retail.sav"), before);
    EXPECT_FALSE(platform::file_exists("kest-versus.save"));
}

KEST_TABLE(Start, KitRecordImport, kest_test::table_rows(kKitRecords), shelltest::CaseName<KitRecordCase>);

// A failed install by the command line leaves the previous save as it was, in each mode, with the mode's text. The
// previous save is one its reader accepts: each import reads the save it replaces first, and keeps aside one that is
// refused as damaged instead.
struct FailedInstallCase {
    const char* name;
    const char* format;
    const char* target;
    const char* err;
};

const FailedInstallCase kFailedInstalls[] = {
    { "Default", "", "kest-retail.sav", "Could not save imported retail copy.\n" },
    { "Native", "native", "kest-imported.save", "Could not write the imported save.\n" },
    { "Retail", "retail", "kest-retail.sav", "Could not write the imported save.\n" },
};

class FailedInstall : public ProgramRun, public kest_test::TableRow<FailedInstallCase> { };

KEST_TABLE_TEST(FailedInstall, LeavesThePreviousSaveWhole)
{
    const FailedInstallCase& c = table_row();
    kit::ScopedEnv format("KEST_SAVE_FORMAT", c.format);
    const kit::Bytes user = kit::SaveImage::from_decoded(kit::save_decoded({ 2 })).raw();
    ASSERT_TRUE(kit::write_file("user.sav", user));
    const kit::Bytes previous = std::string(c.format) == "native"
        ? kit::native_import_file(kit::save_decoded({ 3 }))
        : kit::SaveImage::from_decoded(kit::save_decoded({ 3 })).raw();
    ASSERT_TRUE(kit::write_file(c.target, previous));
    // A file system whose rename does not replace: the new file's rename fails, the previous save moves to ".bak",
    // and the third rename (the new file onto the name) fails too, so the previous save has to come back.
    port_save_file_renames_keep_target(true);
    port_save_file_fault(SaveFileStep::Rename, 3);
    Output output = run({ "--import-save", "user.sav" });
    port_save_file_renames_keep_target(false);
    port_save_file_fault(SaveFileStep::None, 0);
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.out, "");
    // The file's own line says which file and why; the mode's text follows.
    EXPECT_EQ(output.err,
        "Could not save " + std::string(c.target) + ": cannot rename the .tmp file onto it (Input/output error).\n"
            + c.err);
    EXPECT_EQ(kit::read_file(c.target), previous);
    EXPECT_FALSE(platform::file_exists(std::string(c.target) + ".tmp"));
    EXPECT_FALSE(platform::file_exists(std::string(c.target) + ".bak"));
    EXPECT_EQ(kit::read_file("user.sav"), user);
}

KEST_TABLE(Start, FailedInstall, kest_test::table_rows(kFailedInstalls), shelltest::CaseName<FailedInstallCase>);

// "--import-save" in native mode over a native import file that its reader refuses as damaged (or, with none, over
// a damaged ".bak" of it): the import goes through, and the damaged bytes are kept aside beside it under ".damaged"
// first, said once, never lost.
struct DamagedImportCase {
    const char* name;
    const char* file; // where the damaged bytes lie: the native import file or its ".bak"
    kit::Bytes (*damage)(kit::Bytes file);
    const char* reason;
};

const DamagedImportCase kDamagedImports[] = {
    { "MarkerFlipped", "kest-imported.save",
        [](kit::Bytes file) {
            file[0] ^= 0x20;
            return file;
        },
        "its marker is not KEST-IMPORT-1" },
    { "OneByteShort", "kest-imported.save",
        [](kit::Bytes file) {
            file.pop_back();
            return file;
        },
        "67489 bytes where 67490 are expected" },
    { "CutTo100Bytes", "kest-imported.save",
        [](kit::Bytes file) {
            file.resize(100);
            return file;
        },
        "100 bytes where 67490 are expected" },
    { "MissingWithAOneByteShortBak", "kest-imported.save.bak",
        [](kit::Bytes file) {
            file.pop_back();
            return file;
        },
        "67489 bytes where 67490 are expected" },
};

class DamagedImport : public ProgramRun, public kest_test::TableRow<DamagedImportCase> { };

KEST_TABLE_TEST(DamagedImport, KeepsTheDamagedFileAsideAndSaysSoOnce)
{
    const DamagedImportCase& c = table_row();
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "native");
    const kit::Bytes decoded = kit::save_decoded({ 2 });
    const kit::Bytes user = kit::SaveImage::from_decoded(decoded).raw();
    ASSERT_TRUE(kit::write_file("user.sav", user));
    // The earlier import's file, then damaged.
    const kit::Bytes damaged = c.damage(kit::native_import_file(kit::save_decoded({ 3 })));
    ASSERT_TRUE(kit::write_file(c.file, damaged));
    Output output = run({ "--import-save", "user.sav" });
    EXPECT_EQ(output.status, 0);
    EXPECT_EQ(output.out, "Retail progress and maps imported.\n");
    const std::string aside = std::string(c.file) + ".damaged";
    EXPECT_EQ(output.err,
        "Kept " + std::string(c.file) + " as " + aside + " before saving over it: it is damaged (" + c.reason + ").\n");
    EXPECT_EQ(kit::read_file(aside), damaged);
    EXPECT_EQ(kit::read_file("kest-imported.save"), kit::native_import_file(decoded));
    for (const char* left : { ".tmp", ".bak", ".damaged-2", ".bak.damaged-2" })
        EXPECT_FALSE(platform::path_exists(std::string("kest-imported.save") + left)) << left;
    EXPECT_EQ(kit::read_file("user.sav"), user);
}

KEST_TABLE(Start, DamagedImport, kest_test::table_rows(kDamagedImports), shelltest::CaseName<DamagedImportCase>);

// "--import-save" in native mode over the native import file and the ".bak" file beside it, in each form. A ".bak"
// beside a file of the name is the copy from before its last replacement, which the replacement removes once the new
// file is in place; one in place of a missing name stands for the file. Beside a damaged file it may hold the last
// good bytes: it is kept aside first and said, damaged or not, as the damaged file is, and before it (so that no stop
// between the two leaves it in place of a missing name).
enum class ImportCopy : uint8_t { None, Whole, CutTo100Bytes, MarkerFlipped, OneByteShort };

struct BesideImportCase {
    const char* name;
    ImportCopy file; // kest-imported.save: an earlier import's file (with battle record 3), whole or damaged
    ImportCopy bak; // kest-imported.save.bak: another earlier file (with battle record 4)
    const char* earlier; // a file kept aside by an earlier run, left as it is ("" = none)
    const char* file_after; // where the file's bytes are afterwards ("" = saved over)
    const char* bak_after; // where the ".bak" file's bytes are afterwards ("" = removed or saved over)
    const char* err;
};

const BesideImportCase kBesideImports[] = {
    { "DamagedFileWholeBak", ImportCopy::CutTo100Bytes, ImportCopy::Whole, "", "kest-imported.save.damaged",
        "kest-imported.save.bak.kept",
        "Kept kest-imported.save.bak as kest-imported.save.bak.kept before removing it: it may hold the last good "
        "copy of kest-imported.save, which is damaged.\n"
        "Kept kest-imported.save as kest-imported.save.damaged before saving over it: it is damaged (100 bytes where "
        "67490 are expected).\n" },
    { "DamagedFileDamagedBak", ImportCopy::MarkerFlipped, ImportCopy::OneByteShort, "", "kest-imported.save.damaged",
        "kest-imported.save.bak.damaged",
        "Kept kest-imported.save.bak as kest-imported.save.bak.damaged before removing it: it is damaged (67489 bytes "
        "where 67490 are expected).\n"
        "Kept kest-imported.save as kest-imported.save.damaged before saving over it: it is damaged (its marker is "
        "not KEST-IMPORT-1).\n" },
    { "DamagedFileWholeBakEarlierKept", ImportCopy::OneByteShort, ImportCopy::Whole, "kest-imported.save.bak.kept",
        "kest-imported.save.damaged", "kest-imported.save.bak.kept-2",
        "Kept kest-imported.save.bak as kest-imported.save.bak.kept-2 before removing it: it may hold the last good "
        "copy of kest-imported.save, which is damaged.\n"
        "Kept kest-imported.save as kest-imported.save.damaged before saving over it: it is damaged (67489 bytes "
        "where 67490 are expected).\n" },
    { "MissingFileDamagedBak", ImportCopy::None, ImportCopy::CutTo100Bytes, "", "", "kest-imported.save.bak.damaged",
        "Kept kest-imported.save.bak as kest-imported.save.bak.damaged before saving over it: it is damaged (100 "
        "bytes where 67490 are expected).\n" },
    // The ".bak" is read in place of the missing name and accepted: it is the file, which the import replaces.
    { "MissingFileWholeBak", ImportCopy::None, ImportCopy::Whole, "", "", "", "" },
    // A whole file is newer than any ".bak" beside it: the stale copy goes, as after every replacement.
    { "WholeFileDamagedBak", ImportCopy::Whole, ImportCopy::CutTo100Bytes, "", "", "", "" },
    { "WholeFileWholeBak", ImportCopy::Whole, ImportCopy::Whole, "", "", "", "" },
};

kit::Bytes beside_import_copy(ImportCopy copy, uint32_t record)
{
    kit::Bytes file = kit::native_import_file(kit::save_decoded({ record }));
    switch (copy) {
    case ImportCopy::None: return {};
    case ImportCopy::Whole: break;
    case ImportCopy::CutTo100Bytes: file.resize(100); break;
    case ImportCopy::MarkerFlipped: file[0] ^= 0x20; break;
    case ImportCopy::OneByteShort: file.pop_back(); break;
    }
    return file;
}

class BesideImport : public ProgramRun, public kest_test::TableRow<BesideImportCase> { };

KEST_TABLE_TEST(BesideImport, KeepsEveryCopyThatMayHoldTheLastGoodBytes)
{
    const BesideImportCase& c = table_row();
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "native");
    const kit::Bytes decoded = kit::save_decoded({ 2 });
    const kit::Bytes user = kit::SaveImage::from_decoded(decoded).raw();
    ASSERT_TRUE(kit::write_file("user.sav", user));
    const std::string name = "kest-imported.save";
    const kit::Bytes file = beside_import_copy(c.file, 3);
    const kit::Bytes bak = beside_import_copy(c.bak, 4);
    const kit::Bytes earlier { 'o', 'l', 'd' };
    if (c.file != ImportCopy::None) {
        ASSERT_TRUE(kit::write_file(name, file));
    }
    if (c.bak != ImportCopy::None) {
        ASSERT_TRUE(kit::write_file(name + ".bak", bak));
    }
    if (c.earlier[0] != '\0') {
        ASSERT_TRUE(kit::write_file(c.earlier, earlier));
    }
    Output output = run({ "--import-save", "user.sav" });
    EXPECT_EQ(output.status, 0);
    EXPECT_EQ(output.out, "Retail progress and maps imported.\n");
    EXPECT_EQ(output.err, c.err);
    EXPECT_EQ(kit::read_file(name), kit::native_import_file(decoded));
    std::vector<std::string> expected { name };
    if (c.file_after[0] != '\0') {
        EXPECT_EQ(kit::read_file(c.file_after), file);
        expected.emplace_back(c.file_after);
    }
    if (c.bak_after[0] != '\0') {
        EXPECT_EQ(kit::read_file(c.bak_after), bak);
        expected.emplace_back(c.bak_after);
    }
    if (c.earlier[0] != '\0') {
        EXPECT_EQ(kit::read_file(c.earlier), earlier);
        expected.emplace_back(c.earlier);
    }
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> left = platform::list_dir(".");
    left.erase(std::remove_if(
                   left.begin(), left.end(), [&name](const std::string& entry) { return entry.rfind(name, 0) != 0; }),
        left.end());
    EXPECT_EQ(left, expected);
    EXPECT_EQ(kit::read_file("user.sav"), user);
}

KEST_TABLE(Start, BesideImport, kest_test::table_rows(kBesideImports), shelltest::CaseName<BesideImportCase>);

// --- Whole runs with a scripted window ---------------------------------------------------------------------------

struct Recorded {
    int display_mode = -1;
    int intro_enabled = -1;
    int progress_profile = -1;
    int preview = 0;
    uint32_t direct_map = 0;
    int retail_progress_profile = -1;
};
Recorded recorded;

ProgramServices recording_services()
{
    ProgramServices s = shelltest::scripted_services();
    s.port.port_sdl_display_mode = [](int two_screens) {
        recorded.display_mode = two_screens;
        return 0;
    };
    s.front.port_front_intro_enable = [](int enabled) { recorded.intro_enabled = enabled; };
    s.saves.port_campaign_progress_open
        = [](uint32_t profile) { recorded.progress_profile = static_cast<int>(profile); };
    s.saves.port_retail_progress_load = [](uint32_t profile) {
        recorded.retail_progress_profile = static_cast<int>(profile);
        return 0;
    };
    s.rules.port_battle_prepare_direct = [](uint32_t map) {
        recorded.direct_map = map;
        return 0;
    };
    s.port.port_sdl_error = [] { return "SDL2 runtime is unavailable"; };
    return s;
}

class ScriptedRun : public DataRun {
protected:
    void SetUp() override
    {
        DataRun::SetUp();
        recorded = Recorded {};
        ProgramServices services = recording_services();
        program_services_install(&services);
    }
};

TEST_F(ScriptedRun, NoArgumentsStartsTheFrontEndWithTwoScreensAndProfileZero)
{
    world.keys.assign(5, 0);
    Output output = run({ "--log" });
    EXPECT_EQ(output.status, 0);
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, ""); // the front end opens on the data and has nothing to say
    EXPECT_EQ(world.presents.size(), 5u);
    EXPECT_EQ(recorded.display_mode, 1);
    EXPECT_EQ(recorded.intro_enabled, 1);
    EXPECT_EQ(recorded.progress_profile, 0);
    EXPECT_EQ(recorded.retail_progress_profile, 0);
    EXPECT_THAT(shelltest::log_lines(),
        ElementsAre("KEST native startup (dual screen)", "Shutdown started (status 0)", "Shutdown complete"));
    // The play counters were written at the quit (native save mode: their own file, 104 u32).
    EXPECT_EQ(kit::read_file("kest-play-counters.save").size(), 416u);
}

TEST_F(ScriptedRun, ProfileOptionSelectsTheProfile)
{
    world.keys.assign(1, 0);
    Output output = run({ "-s", "--profile", "3" });
    EXPECT_EQ(output.status, 0);
    EXPECT_EQ(recorded.display_mode, 0);
    EXPECT_EQ(recorded.progress_profile, 2);
    EXPECT_EQ(recorded.retail_progress_profile, 2);
}

// The start applies the imported progress of the chosen profile from the save its mode reads: the retail save
// (points 111, profile 3's mission 2 cleared) or the native import file (points 222, mission 5 cleared).
struct StartImportCase {
    const char* name;
    const char* format;
    bool retail_file;
    uint32_t points;
    uint32_t done;
};

const StartImportCase kStartImports[] = {
    { "DefaultReadsTheRetailSave", "", true, 111, 1u << 2 },
    { "DefaultWithoutRetailSaveReadsTheImportFile", "", false, 222, 1u << 5 },
    { "NativeReadsTheImportFile", "native", true, 222, 1u << 5 },
    { "RetailReadsTheRetailSave", "retail", true, 111, 1u << 2 },
};

class StartImport : public ScriptedRun, public kest_test::TableRow<StartImportCase> { };

KEST_TABLE_TEST(StartImport, AppliesTheChosenProfilesProgress)
{
    const StartImportCase& c = table_row();
    kit::ScopedEnv format("KEST_SAVE_FORMAT", c.format);
    ProgramServices services = recording_services();
    services.saves.port_retail_progress_load = port_retail_progress_load;
    services.saves.port_campaign_progress_open = port_campaign_progress_open;
    program_services_install(&services);
    // Profile 3's campaign state lies at 5428 + 2 x 30; its missions from byte 2 on.
    const auto image = [](uint32_t points, uint32_t mission) {
        kit::Bytes decoded = kit::save_empty_decoded();
        kit::poke_u32le(decoded.data(), kit::kSaveImagePlayRecords, points);
        decoded[kit::kSaveImageStates + 2 * kit::kSaveImageStateSize + 2 + mission] = 1;
        return decoded;
    };
    if (c.retail_file) {
        ASSERT_TRUE(kit::write_file("kest-retail.sav", kit::SaveImage::from_decoded(image(111, 2)).raw()));
    }
    ASSERT_TRUE(kit::write_file("kest-imported.save", kit::native_import_file(image(222, 5))));
    world.keys.assign(1, 0);
    Output output = run({ "--profile", "3" });
    EXPECT_EQ(output.status, 0);
    EXPECT_EQ(output.err, "");
    EXPECT_EQ(port_campaign_active_profile(), 2u);
    EXPECT_EQ(port_campaign_progress_done(), c.done);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, 0), c.points);
}

KEST_TABLE(Start, StartImport, kest_test::table_rows(kStartImports), shelltest::CaseName<StartImportCase>);

TEST_F(ScriptedRun, LatchedFaultShutsDownWithStatusOneWithoutSavingPlayRecords)
{
    world.keys.assign(10, 0);
    world.fault_poll = 3;
    Output output = run({ "--log" });
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.err, "Runtime fault: a scripted fault (opcode 0)\n");
    EXPECT_EQ(world.polls, 3u);
    EXPECT_THAT(shelltest::log_lines(),
        ElementsAre("KEST native startup (dual screen)", "Runtime fault: a scripted fault (opcode 0)",
            "Shutdown started (status 1)", "Shutdown complete"));
}

TEST_F(ScriptedRun, DirectBattlePreparesMapOneAndStartsInBattle)
{
    world.keys.assign(3, 0);
    Output output = run({ "--battle" });
    EXPECT_EQ(output.status, 0);
    EXPECT_EQ(output.err, "");
    EXPECT_EQ(recorded.direct_map, 1u);
    EXPECT_EQ(recorded.progress_profile, -1); // an extra argument: no campaign progress
    // Battle frames from the first poll, no wipe.
    ASSERT_EQ(world.battle_inputs.size(), 3u);
    EXPECT_EQ(world.battle_inputs[0].first, 1u);
    EXPECT_EQ(world.presents.size(), 3u);
}

// What the two-front run had prepared when its battle started: per front the map id, the link, the two-front flag,
// day, current player, both players' controllers and the match tracking.
struct FrontSeen {
    uint16_t map_id, linked;
    uint8_t two_front;
    uint16_t day, player;
    uint8_t controller1, controller2;
    int32_t tracking;
};
struct TwoFrontSeen {
    int begun = -1;
    int active = 0;
    uint32_t shown = 9;
    FrontSeen fronts[2] {};
};
TwoFrontSeen two_front_seen;

int begin_and_record()
{
    TwoFrontSeen& seen = two_front_seen;
    seen.begun = port_two_front_begin();
    seen.active = port_two_front_active();
    seen.shown = port_two_front_current();
    for (uint32_t f = 0; f < 2; ++f) {
        const BattleState& state = *screen_contexts.data_027c0288[0]->battle[f];
        seen.fronts[f] = FrontSeen { state.map_header_ptr->map_id, state.rules.linked_map_id, state.rules.two_front,
            state.day, state.current_player, state.players_ptr[1].controller, state.players_ptr[2].controller,
            victory_state.matches[f].enabled };
    }
    return seen.begun;
}

// The developers' two-front run: "--battle" prepares maps 232 and 252 of the catalog through the rules as the two
// fronts of a running two-front battle, both players human on both, and plays on in battle mode on front 0.
TEST_F(ScriptedRun, TwoFrontDirectBattlePreparesBothFronts)
{
    // The kit's rules data (tile-code tables, field tables) in place of the start data's, with the ROM tree.
    ASSERT_TRUE(kit::RulesDataFiles().write(folder_));
    ASSERT_TRUE(kit::write_startup(folder_));
    std::string files = folder_.files_dir();
    kit::ScopedEnv files_env("KEST_FILES", files.c_str());
    two_front_seen = TwoFrontSeen {};
    ProgramServices services = recording_services();
    const RulesServices& game = program_game_services().rules;
    services.rules.port_battle_prepare_two_maps = game.port_battle_prepare_two_maps;
    services.rules.port_two_front_begin = begin_and_record;
    services.rules.port_two_front_active = game.port_two_front_active;
    services.rules.port_two_front_current = game.port_two_front_current;
    services.rules.port_two_front_other_open = game.port_two_front_other_open;
    services.rules.port_two_front_resolve = game.port_two_front_resolve;
    program_services_install(&services);
    program.two_front_smoke = 1;
    world.keys.assign(3, 0);

    Output output = run({ "--battle" });

    EXPECT_EQ(output.status, 0);
    EXPECT_EQ(output.err, "");
    EXPECT_EQ(recorded.direct_map, 0u) << "no single map prepared";
    EXPECT_EQ(two_front_seen.begun, 1);
    EXPECT_EQ(two_front_seen.active, 1);
    EXPECT_EQ(two_front_seen.shown, 0u);
    const uint16_t maps[2] = { 232, 252 };
    for (uint32_t f = 0; f < 2; ++f) {
        SCOPED_TRACE("front " + std::to_string(f));
        const FrontSeen& seen = two_front_seen.fronts[f];
        EXPECT_EQ(seen.map_id, maps[f]);
        EXPECT_EQ(seen.linked, maps[1 - f]);
        EXPECT_EQ(seen.two_front, 1);
        EXPECT_EQ(seen.day, 1);
        EXPECT_EQ(seen.player, 1);
        EXPECT_EQ(seen.controller1, 1);
        EXPECT_EQ(seen.controller2, 1);
        EXPECT_EQ(seen.tracking, 1);
    }
    ASSERT_EQ(world.battle_inputs.size(), 3u) << "battle frames from the first poll";
    EXPECT_EQ(world.battle_inputs[0].first, 1u);
}

TEST_F(ScriptedRun, DirectBattleThatCannotBePreparedNamesTheFault)
{
    ProgramServices services = recording_services();
    services.rules.port_battle_prepare_direct = [](uint32_t) {
        port_task_fault("no such map");
        return -1;
    };
    program_services_install(&services);
    world.keys.assign(3, 0);
    Output output = run({ "--battle", "--log" });
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.err, "Map initialization failed: no such map\n");
    EXPECT_EQ(world.polls, 0u);
    EXPECT_THAT(shelltest::log_lines(),
        ElementsAre("KEST native startup (dual screen)", "Runtime fault: no such map (opcode 0)",
            "Shutdown started (status 1)", "Shutdown complete"));
}

TEST_F(ScriptedRun, DirectBattleWhoseCosCannotBeSetSaysForWhichPlayer)
{
    ProgramServices services = recording_services();
    services.rules.port_co_select = [](uint32_t player, uint32_t) { return player == 2 ? 0 : 1; };
    program_services_install(&services);
    world.keys.assign(3, 0);
    Output output = run({ "--battle" });
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.err, "Direct battle: CO 4 could not be given to player 2\n");
    EXPECT_EQ(world.polls, 0u);
}

// The direct battle of "--battle" and the CO run ("--smoke-co") give players 1 and 2 the COs 20 and 4; the other
// runs on the direct battle ("--smoke" and its kin) play it without COs, so that the CO run is the one that tests them.
struct DirectCoCase {
    const char* name;
    const char* option;
    std::vector<std::pair<uint32_t, uint32_t>> selected; // (player, CO) of each CO choice at the start
};

std::vector<std::pair<uint32_t, uint32_t>> direct_co_choices;

const DirectCoCase kDirectCoCases[] = {
    { "Battle", "--battle", { { 1, 20 }, { 2, 4 } } },
    { "SmokeCo", "--smoke-co", { { 1, 20 }, { 2, 4 } } },
    { "Smoke", "--smoke", {} },
    { "SmokeHq", "--smoke-hq", {} },
    { "RouteSmoke", "--route-smoke", {} },
};

class DirectCos : public ScriptedRun, public kest_test::TableRow<DirectCoCase> { };

KEST_TABLE_TEST(DirectCos, AreGivenByTheDirectBattleAndTheCoRunOnly)
{
    const DirectCoCase& c = table_row();
    direct_co_choices.clear();
    ProgramServices services = recording_services();
    services.rules.port_co_select = [](uint32_t player, uint32_t co) {
        direct_co_choices.emplace_back(player, co);
        return 1;
    };
    program_services_install(&services);
    world.keys.assign(3, 0);
    run({ c.option });
    EXPECT_EQ(recorded.direct_map, 1u) << "the direct battle was prepared";
    EXPECT_EQ(direct_co_choices, c.selected);
}

KEST_TABLE(Start, DirectCos, kest_test::table_rows(kDirectCoCases), shelltest::CaseName<DirectCoCase>);

TEST_F(ScriptedRun, WindowThatCannotOpenEndsWithItsError)
{
    world.open_result = -1;
    Output output = run({ "--log" });
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.err, std::string("SDL2 runtime is unavailable\n"));
    EXPECT_THAT(shelltest::log_lines(),
        ElementsAre("KEST native startup (dual screen)", "Shutdown started (status 1)", "Shutdown complete"));
}

TEST_F(ScriptedRun, RetailSaveThatCannotBeReadEndsTheStart)
{
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "retail");
    ASSERT_TRUE(kit::write_file("kest-retail.sav", kit::Bytes(100, 0x42)));
    Output output = run({});
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.err,
        "Could not use the retail save kest-retail.sav: 100 bytes, neither a save memory of 262144 bytes nor one in "
        "the emulator's form with its footer.\n"
        "Could not open or create the retail save. Retail save is truncated or has an unsupported backup "
        "format.\n");
    EXPECT_EQ(kit::read_file("kest-retail.sav"), kit::Bytes(100, 0x42));
}

// A retail save that is damaged beside its ".bak" file (the copy from before its last save), or beside the copy of it
// that an import stopped between its two moves kept aside as ".bak.kept": retail mode does not start, and when that
// copy is whole the lines name it and say how to go on from it; a damaged copy, or none, is not named. Both files are
// left as they were. Moved away, as the line says (and the ".bak.kept" copy renamed to the save's name), the damaged
// save leaves the copy to the next start, which reads it (its points, 111).
struct DamagedRetailStartCase {
    const char* name;
    enum { kWhole, kDamaged, kNone, kKeptWhole } bak;
};

const DamagedRetailStartCase kDamagedRetailStarts[] = {
    { "WholeBak", DamagedRetailStartCase::kWhole },
    { "DamagedBak", DamagedRetailStartCase::kDamaged },
    { "NoBak", DamagedRetailStartCase::kNone },
    { "WholeBakKeptAside", DamagedRetailStartCase::kKeptWhole },
};

class DamagedRetailStart : public ScriptedRun, public kest_test::TableRow<DamagedRetailStartCase> { };

KEST_TABLE_TEST(DamagedRetailStart, NamesAWholeBakAndHowToGoOnFromIt)
{
    const DamagedRetailStartCase& c = table_row();
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "retail");
    const kit::Bytes damaged(100, 0x42);
    kit::Bytes decoded = kit::save_empty_decoded();
    kit::poke_u32le(decoded.data(), kit::kSaveImagePlayRecords, 111);
    kit::Bytes bak = kit::SaveImage::from_decoded(decoded).raw();
    if (c.bak == DamagedRetailStartCase::kDamaged)
        bak.resize(5000);
    ASSERT_TRUE(kit::write_file("kest-retail.sav", damaged));
    const bool kept = c.bak == DamagedRetailStartCase::kKeptWhole;
    const std::string copy = kept ? "kest-retail.sav.bak.kept" : "kest-retail.sav.bak";
    if (c.bak != DamagedRetailStartCase::kNone) {
        ASSERT_TRUE(kit::write_file(copy, bak));
    }
    Output output = run({});
    EXPECT_EQ(output.status, 1);
    const char* named = "";
    if (c.bak == DamagedRetailStartCase::kWhole)
        named = "kest-retail.sav.bak is whole: it holds the copy from before the last save of kest-retail.sav. To go "
                "on from that copy, move kest-retail.sav away and start the game again; the game then reads "
                "kest-retail.sav.bak in its place.\n";
    else if (kept)
        named = "kest-retail.sav.bak.kept is whole: it holds an earlier copy of kest-retail.sav, kept aside by a save "
                "of it. To go on from that copy, move kest-retail.sav away, rename kest-retail.sav.bak.kept to "
                "kest-retail.sav and start the game again.\n";
    EXPECT_EQ(output.err,
        std::string("Could not use the retail save kest-retail.sav: 100 bytes, neither a save memory of 262144 bytes "
                    "nor one in the emulator's form with its footer.\n")
            + named
            + "Could not open or create the retail save. Retail save is truncated or has an unsupported backup "
              "format.\n");
    EXPECT_EQ(kit::read_file("kest-retail.sav"), damaged);
    if (c.bak == DamagedRetailStartCase::kNone) {
        EXPECT_FALSE(platform::path_exists("kest-retail.sav.bak"));
        return;
    }
    EXPECT_EQ(kit::read_file(copy), bak);
    if (c.bak == DamagedRetailStartCase::kDamaged)
        return;

    // The damaged save moved away (and the kept copy given its name): the next start goes on from the copy.
    ASSERT_TRUE(platform::rename_file("kest-retail.sav", "moved-away.sav"));
    if (kept) {
        ASSERT_TRUE(platform::rename_file(copy, "kest-retail.sav"));
    }
    port_reset_modules();
    ProgramServices services = recording_services();
    services.saves.port_retail_progress_load = port_retail_progress_load;
    program_services_install(&services);
    world.keys.assign(1, 0);
    output = run({});
    EXPECT_EQ(output.status, 0);
    EXPECT_EQ(output.err, "");
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, 0), 111u);
    EXPECT_EQ(kit::read_file("moved-away.sav"), damaged);
}

KEST_TABLE(Start, DamagedRetailStart, kest_test::table_rows(kDamagedRetailStarts),
    shelltest::CaseName<DamagedRetailStartCase>);

TEST_F(ScriptedRun, RetailModeCreatesTheRetailSaveAtTheStart)
{
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "retail");
    world.keys.assign(1, 0);
    Output output = run({});
    EXPECT_EQ(output.status, 0);
    EXPECT_EQ(kit::read_file("kest-retail.sav").size(), 262144u);
    EXPECT_FALSE(platform::file_exists("kest-play-counters.save"));
}

TEST_F(ScriptedRun, CampaignPreviewDisablesTheIntroAndOpensTheMissionOnTheMap)
{
    world.keys.assign(3, 0);
    Output output = run({ "--campaign-preview", "28" });
    EXPECT_EQ(output.status, 0);
    EXPECT_EQ(output.err, "");
    EXPECT_EQ(recorded.intro_enabled, 0);
    EXPECT_EQ(world.presents.size(), 3u);
    EXPECT_EQ(port_front_campaign_mission(), 27u) << "mission 28 is lab 27";
    EXPECT_EQ(port_front_campaign_phase(), kCampaignPhaseWorld);
}

TEST_F(ScriptedRun, CampaignPreviewEndsWhenTheWorldMapCannotBeRead)
{
    const kit::TempDir empty;
    kit::ScopedEnv files { "KEST_FILES", empty.path().c_str() };
    world.keys.assign(3, 0);
    Output output = run({ "--campaign-preview", "3" });
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(recorded.intro_enabled, 0);
    EXPECT_EQ(world.polls, 0u);
}

TEST_F(ScriptedRun, IntroPreviewPlaysUntilTheWindowCloses)
{
    world.keys.assign(3, 0);
    Output output = run({ "--intro-preview" });
    EXPECT_EQ(output.status, 0);
    EXPECT_THAT(output.out, ::testing::StartsWith("Preview ended: ten-scene original startup sequence, "));
    EXPECT_EQ(output.err, "");
}

// A sequence that never ends: after 4001 presented frames the preview fails, with its scene, the frame count and,
// as the sequence itself reports no error, the reason that it did not end.
TEST_F(ScriptedRun, IntroPreviewStillRunningAtTheFrameLimitFails)
{
    ProgramServices services = program_services();
    services.intro.port_boot_sequence_begin = [] { return 0; };
    services.intro.port_boot_sequence_active = [] { return 1; };
    services.intro.port_boot_sequence_step = [] { return 0; };
    services.intro.port_boot_sequence_music = [] { return int32_t { -1 }; };
    services.intro.port_boot_sequence_draw = [](uint32_t*, int) { return 0; };
    services.intro.port_boot_sequence_scene = [] { return uint32_t { 4 }; };
    services.intro.port_boot_sequence_error = [] { return ""; };
    program_services_install(&services);
    world.keys.assign(5000, 0);
    Output output = run({ "--intro-preview" });
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, "Intro preview failed at scene 4 frame 4001: the sequence did not end\n");
    EXPECT_EQ(world.presents.size(), 4001u);
}

TEST_F(ScriptedRun, IntroPreviewReportsTheBootSequenceFailure)
{
    std::remove((platform::current_dir() + "/extract/files/quillsen/06c").c_str());
    Output output = run({ "--intro-preview" });
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, "Intro preview failed at scene 0 frame 0: Missing startup logo assets\n");
}

} // namespace
} // namespace startup_test
