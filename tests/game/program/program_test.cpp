// The built kest_battle_live run as a process: exact standard output, standard error and exit status.
#include "game/campaign/campaign_events.h"
#include "game/program/startup.h"
#include "game/shell/runtime/pinned_values.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "shell_main_fixture.h"
#include "tests/game/port/sdl_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/retail_battle_writer.h"
#include "tools/fixture_kit/save_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#ifndef KEST_BATTLE_LIVE
#error "KEST_BATTLE_LIVE must name the built program"
#endif

namespace program_test {
namespace {

struct ProcessResult {
    int status;
    std::string out;
    std::string err;
};

// The program's path in the system's form: a cross build names it by its build-host path, which Wine reaches
// through its drive Z:.
std::string program_path()
{
    std::string path = KEST_BATTLE_LIVE;
    if (platform::path_separator() == '\\' && !path.empty() && path[0] == '/') {
        path = "Z:" + path;
        for (char& c : path)
            c = c == '/' ? '\\' : c;
    }
    return path;
}

std::string in_quotes(const std::string& text)
{
    return "\"" + text + "\"";
}

// Runs the program with `args` in the current folder, its two output streams sent to files.
ProcessResult run_process(const std::vector<std::string>& args, const kit::TempDir& dir)
{
    std::string out = dir / "stdout.txt";
    std::string err = dir / "stderr.txt";
    std::string command = in_quotes(program_path());
    for (const std::string& arg : args)
        command += " " + in_quotes(arg);
    command += " >" + in_quotes(out) + " 2>" + in_quotes(err);
    if (platform::path_separator() == '\\')
        command = in_quotes(command); // the command processor strips one pair of quotes around the whole line
    int raw = std::system(command.c_str());
    int status = raw;
#if !defined(_WIN32)
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    return { status, kit::read_text(out), kit::read_text(err) };
}

class ProgramProcess : public ::testing::Test {
protected:
    shelltest::RunFolder run_ { "program-process" };
};

struct ProcessCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* out;
    bool missing_ui_data; // the opener's message for ui_data.bin comes first on standard error
    const char* err;
};

// An argument that names no option: said first, then the usage.
const std::string kUnknownBogus = "Unknown option: --bogus\n" + port_usage_text();

const ProcessCase kProcesses[] = {
    { "BothScreenModes", { "-qv", "-s" }, 2, "", false, "Choose either -qv or -s, not both\n" },
    { "Usage", { "-s", "-s", "--help" }, 0, port_usage_text().c_str(), false, "" },
    { "UnknownArgument", { "--bogus" }, 1, "", false, kUnknownBogus.c_str() },
    { "BadRecord", { "--record", "9" }, 2, "", false, "Invalid retail profile or record number\n" },
    { "RecordWithoutImport", { "--record", "4" }, 2, "", false, "--record requires --import-save\n" },
    { "NoData", {}, 1, "", true,
        "Could not load the local font, text, startup or presentation data. Prepare game data from the ROM first.\n" },
    { "CheckDataWithoutData", { "--check-data" }, 1, "", true,
        "Could not load the local font, text, startup or presentation data. Prepare game data from the ROM first.\n" },
    { "RetailSaveCheckOfAMissingFile", { "--check-retail-save", "save.sav" }, 1, "", false,
        "Could not open save.sav: no such file.\nCould not open retail save.\n" },
};

class ProgramOutput : public ProgramProcess, public kest_test::TableRow<ProcessCase> { };

KEST_TABLE_TEST(ProgramOutput, PrintsExactlyItsTextAndExitsWithItsStatus)
{
    const ProcessCase& c = table_row();
    ProcessResult result = run_process(c.args, run_.dir);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    std::string err = c.missing_ui_data ? run_.missing("ui_data.bin") : "";
    const std::string guidance = c.missing_ui_data ? shelltest::data_guidance(run_.data) : "";
    EXPECT_EQ(result.err, err + c.err + guidance);
}

KEST_TABLE(Process, ProgramOutput, kest_test::table_rows(kProcesses), shelltest::CaseName<ProcessCase>);

// Without KEST_DATA and without a data folder, a plain start and the data check name the two folders they looked in
// as absolute paths below the working folder, and both say what to do next. Without KEST_LAUNCHER_WORKDIR they also
// name the folders the working-folder search tried, in its order: the program's folder, the current folder, then the
// program's folder and each folder above it up to the root.
struct NoFolderCase {
    const char* name;
    std::vector<std::string> args;
    bool search; // KEST_LAUNCHER_WORKDIR unset
};

const NoFolderCase kNoFolders[] = {
    { "PlainStart", {}, false },
    { "CheckData", { "--check-data" }, false },
    { "PlainStartAfterTheSearch", {}, true },
    { "CheckDataAfterTheSearch", { "--check-data" }, true },
};

// The folders of the search, each once, in the order first tried.
std::string searched_folders(const std::string& cwd)
{
    std::vector<std::string> folders;
    const auto add = [&folders](const std::string& folder) {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    };
    std::string folder = program_path();
    folder.resize(folder.find_last_of(platform::path_separator()));
    add(folder);
    add(cwd);
    for (std::string up = folder;;) {
        add(up);
        const size_t cut = up.find_last_of(platform::path_separator());
        if (up == "/" || (up.size() == 3 && up[1] == ':') || cut == std::string::npos)
            break;
        up.resize(cut == 0 ? 1 : cut == 2 && up[1] == ':' ? 3 : cut);
    }
    std::string text;
    for (const std::string& each : folders)
        text += "  " + each + "\n";
    return text;
}

class NoDataFolder : public ProgramProcess, public kest_test::TableRow<NoFolderCase> { };

KEST_TABLE_TEST(NoDataFolder, NamesTheFoldersItLookedInAndWhatToDo)
{
    kit::ScopedEnv data("KEST_DATA", nullptr);
    kit::ScopedEnv workdir("KEST_LAUNCHER_WORKDIR", table_row().search ? nullptr : "1");
    const std::string cwd = platform::current_dir();
    const char sep = platform::path_separator();
    const std::string first = cwd + sep + "kest-data-v15" + sep + "build" + sep + "native";
    const std::string second = cwd + sep + "build" + sep + "native";
    ProcessResult result = run_process(table_row().args, run_.dir);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // The folders go one a line, indented.
    const std::string searched = table_row().search
        ? "below the working folder, chosen after looking for a data folder in:\n" + searched_folders(cwd)
        : "below the working folder (KEST_LAUNCHER_WORKDIR is set, so no other folder was searched).\n";
    const std::string opener = "Native data: could not open ui_data.bin (KEST_DATA=unset; tried " + first + " and "
        + second + "): " + std::strerror(ENOENT) + "\n";
    EXPECT_EQ(result.err,
        opener
            + "Could not load the local font, text, startup or presentation data. Prepare game data from the ROM "
              "first.\n"
            + "The prepared files were looked for in:\n  " + first + "\n  " + second + "\n" + searched
            + shelltest::data_next_step());
    // After the opener's line (whose form is fixed), no line runs past 120 columns for this test's folders.
    ASSERT_EQ(result.err.compare(0, opener.size(), opener), 0);
    std::istringstream lines(result.err.substr(opener.size()));
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 120u) << line;
}

KEST_TABLE(Process, NoDataFolder, kest_test::table_rows(kNoFolders), shelltest::CaseName<NoFolderCase>);

// "--check-retail-save" on the kit's save images: the raw image, the emulator form, a truncated image, one without a
// progress record and a blank save memory. Nothing is written: the file is unchanged and no retail save appears.
struct RetailCheckCase {
    const char* name;
    const char* form;
    int status;
    const char* out;
    const char* reason; // what the line before the reader's text says of the file, or nullptr
    const char* err;
};

// The reasons of a refused save, after its path.
constexpr const char* kShortSave
    = "262143 bytes, neither a save memory of 262144 bytes nor one in the emulator's form with its footer";
constexpr const char* kNoProgress = "none of its slots holds a valid, complete copy of the version-29 progress record";
// The line naming a refused save's file and why, before the reader's own text.
std::string refused_save_line(const std::string& path, const char* reason)
{
    return reason != nullptr ? "Could not use the retail save " + path + ": " + reason + ".\n" : "";
}

const RetailCheckCase kRetailChecks[] = {
    { "Raw", "valid", 0, "Retail save is valid.\n", nullptr, "" },
    { "EmulatorFooter", "footer", 0, "Retail save is valid.\n", nullptr, "" },
    { "Truncated", "truncated", 1, "", kShortSave, "Retail save is truncated or has an unsupported backup format.\n" },
    { "NoProgressRecord", "no-progress", 1, "", kNoProgress, "No complete retail version-29 progress record found.\n" },
    { "BlankMemory", "blank", 1, "", kNoProgress, "No complete retail version-29 progress record found.\n" },
};

class RetailSaveCheck : public ProgramProcess, public kest_test::TableRow<RetailCheckCase> { };

KEST_TABLE_TEST(RetailSaveCheck, PrintsItsVerdictAndWritesNothing)
{
    const RetailCheckCase& c = table_row();
    const std::string path = run_.dir / "user.sav";
    char* argv[] = { const_cast<char*>(path.c_str()), const_cast<char*>(c.form) };
    ASSERT_EQ(kit::run_retail_save_command(2, argv), 0);
    const kit::Bytes before = kit::read_file(path);
    ProcessResult result = run_process({ "--check-retail-save", path }, run_.dir);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, refused_save_line(path, c.reason) + c.err);
    EXPECT_EQ(kit::read_file(path), before);
    EXPECT_FALSE(platform::file_exists("kest-retail.sav"));
}

KEST_TABLE(Process, RetailSaveCheck, kest_test::table_rows(kRetailChecks), shelltest::CaseName<RetailCheckCase>);

// "--import-save" on a kit image in each save mode: its text, its exit status and the file it installs; the user's
// file is never changed, and a refused save installs nothing.
struct ImportCase {
    const char* name;
    const char* format;
    bool truncated;
    int status;
    const char* out;
    const char* err;
    const char* installed; // the file the import writes, or nullptr
};

const ImportCase kImports[] = {
    { "Default", "", false, 0,
        "Retail progress imported. Profile 2 has 2 Normal Campaign mission clears. Original save was not modified.\n",
        "", "kest-retail.sav" },
    { "Native", "native", false, 0, "Retail progress and maps imported.\n", "", "kest-imported.save" },
    { "Retail", "retail", false, 0, "Retail progress and maps imported.\n", "", "kest-retail.sav" },
    { "Truncated", "", true, 1, "", "Retail save is truncated or has an unsupported backup format.\n", nullptr },
};
// The reason of the refused import's line, before the reader's text.
constexpr const char* kImportRefusal = kShortSave;

class RetailSaveImport : public ProgramProcess, public kest_test::TableRow<ImportCase> { };

KEST_TABLE_TEST(RetailSaveImport, InstallsTheSaveAndLeavesTheUsersFileAlone)
{
    const ImportCase& c = table_row();
    kit::ScopedEnv format("KEST_SAVE_FORMAT", c.format);
    // Profile 2 (campaign state 1, from byte 5428 + 30) has missions 0 and 3 cleared.
    kit::Bytes decoded = kit::save_empty_decoded();
    decoded[kit::kSaveImageStates + kit::kSaveImageStateSize + 2 + 0] = 1;
    decoded[kit::kSaveImageStates + kit::kSaveImageStateSize + 2 + 3] = 1;
    kit::Bytes user = kit::SaveImage::from_decoded(decoded).raw();
    if (c.truncated)
        user.pop_back();
    const std::string path = run_.dir / "user.sav";
    ASSERT_TRUE(kit::write_file(path, user));
    ProcessResult result = run_process({ "--import-save", path, "--profile", "2" }, run_.dir);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, refused_save_line(path, c.truncated ? kImportRefusal : nullptr) + c.err);
    EXPECT_EQ(kit::read_file(path), user);
    for (const char* file : { "kest-retail.sav", "kest-imported.save" }) {
        EXPECT_EQ(platform::file_exists(file), c.installed != nullptr && std::string(file) == c.installed) << file;
    }
    if (std::string(c.format).empty() && c.installed != nullptr) {
        EXPECT_EQ(kit::read_file("kest-retail.sav"), user);
    }
}

KEST_TABLE(Process, RetailSaveImport, kest_test::table_rows(kImports), shelltest::CaseName<ImportCase>);

TEST_F(ProgramProcess, LogOptionWritesTheStartLineInTheWorkingFolder)
{
    ProcessResult result = run_process({ "--log", "--help" }, run_.dir);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, port_usage_text());
    EXPECT_EQ(kit::read_text("kest-debug.log"), "KEST native startup (dual screen)\n");
}

#if !defined(_WIN32)
// What is at the log's name in place of a file: a link to a file, a link that leads nowhere, a FIFO, a second name
// (a hard link) of another file.
enum class LogOccupant { FileLink, DanglingLink, Fifo, HardLink };
struct LogCase {
    const char* name;
    LogOccupant occupant;
    int error; // the reason the system gives for the refused open
};
const LogCase kLogCases[] = {
    { "LinkToAFile", LogOccupant::FileLink, ELOOP },
    { "DanglingLink", LogOccupant::DanglingLink, ELOOP },
    { "Fifo", LogOccupant::Fifo, EINVAL },
    { "HardLinkToAFile", LogOccupant::HardLink, EMLINK },
};
class LogOccupied : public ProgramProcess, public kest_test::TableRow<LogCase> { };

// A log that is not a regular file cannot be opened: status 2 and the system's reason for "kest-debug.log", nothing
// written through a link, no wait on a FIFO (a reader holds it open, so that a write through it would not wait
// but go through).
KEST_TABLE_TEST(LogOccupied, IsALogThatCannotBeOpened)
{
    const LogCase& c = table_row();
    int reader = -1;
    if (c.occupant == LogOccupant::Fifo) {
        ASSERT_EQ(::mkfifo("kest-debug.log", 0600), 0);
        reader = ::open("kest-debug.log", O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
    } else {
        if (c.occupant == LogOccupant::FileLink || c.occupant == LogOccupant::HardLink) {
            ASSERT_TRUE(kit::write_file("kept.txt", kit::Bytes { 'k', 'e', 'p', 't', '\n' }));
        }
        if (c.occupant == LogOccupant::HardLink) {
            ASSERT_EQ(::link("kept.txt", "kest-debug.log"), 0);
        } else {
            ASSERT_EQ(::symlink("kept.txt", "kest-debug.log"), 0);
        }
    }
    const ProcessResult result = run_process({ "--log", "--help" }, run_.dir);
    char drained[64];
    const ssize_t through = reader >= 0 ? ::read(reader, drained, sizeof(drained)) : 0;
    if (reader >= 0)
        ::close(reader);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string("kest-debug.log: ") + std::strerror(c.error) + "\n");
    EXPECT_LE(through, 0);
    if (c.occupant == LogOccupant::FileLink || c.occupant == LogOccupant::HardLink) {
        EXPECT_EQ(kit::read_text("kept.txt"), "kept\n");
    }
    if (c.occupant == LogOccupant::DanglingLink) {
        EXPECT_FALSE(platform::path_exists("kept.txt"));
    }
}
KEST_TABLE(Process, LogOccupied, kest_test::table_rows(kLogCases), shelltest::CaseName<LogCase>);
#endif

// A complete fixture folder whose campaign event layout this build does not pin: --check-data fails, and the
// reason reaches standard error, not only kest-debug.log.
TEST_F(ProgramProcess, CheckDataSaysWhyTheCampaignEventsAreRefused)
{
    if (port_pin_text(kCampaignEventsLayoutKey))
        GTEST_SKIP() << "this build pins the campaign event layout";
    kit::PreparedFolder folder(run_.dir / "fixture");
    ASSERT_TRUE(kit::write_prepared_data(folder));
    ASSERT_TRUE(kit::write_catalog_data(folder));
    port_pin_reset(); // the writers pinned their files and the layout in this process only
    kit::ScopedEnv data("KEST_DATA", folder.native_dir().c_str());
    ProcessResult result = run_process({ "--check-data", "--log" }, run_.dir);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    const std::string reason = "Campaign events: layout table not pinned; no campaign event address can be bound";
    // What it means and how to get a build that passes follow the loader's line, the command that checks the fixture
    // kit's folder on a line of its own, naming the checkout's script by its absolute path.
    const std::string command = shelltest::fixture_script_command() + " --check-data";
    EXPECT_EQ(result.err,
        reason
            + "\nThis build cannot start campaign or Survival battles, as it pins no campaign event layout; the rest "
              "of the game plays.\n"
              "A build that passes this check is configured with -DKEST_PINNED_VALUES=FILE naming a pin file that "
              "holds\n"
              "campaign_events.layout. The fixture kit's data folder carries its own, pinned-values.txt, with which "
              "this command\n"
              "builds the game and checks the folder:\n"
              "  "
            + command
            + "\nFor a folder prepared from a ROM image, kest_pins FOLDER prints the digests to pin, and the layout "
              "line comes from the\n"
              "project's maintainer.\n");
    // No line but the command's runs past 120 columns.
    std::istringstream text(result.err);
    for (std::string line; std::getline(text, line);) {
        if (line != "  " + command) {
            EXPECT_LE(line.size(), 120u) << line;
        }
    }
    std::vector<std::string> lines = shelltest::log_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), reason), lines.end());
}

// The intro preview opens the window before anything is loaded. Without an SDL2 runtime (the Windows build here)
// it ends silently with status 1.
TEST_F(ProgramProcess, IntroPreviewReportsWhyItCannotPlay)
{
    ProcessResult result = run_process({ "--intro-preview" }, run_.dir);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    if (!sdltest::sdl_runtime_present()) {
#if defined(_WIN32)
        EXPECT_EQ(result.err, "");
        return;
#else
        FAIL() << "libSDL2-2.0.so.0 cannot be loaded";
#endif
    }
    // On SDL's dummy audio driver a missing sound pack is expected and not reported.
    EXPECT_EQ(result.err, "Intro preview failed at scene 0 frame 0: Missing startup logo assets\n");
}

// One-shot runs as a user starts them, in the folder `kest_fixture prepared-folder` writes (no values pinned, as on a
// build from this repository alone): what they print when they cannot do their work.
class KitFolderProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string root = dir_.path();
        char* argv[] = { root.data() };
        ASSERT_EQ(kit::run_prepared_folder_command(1, argv), 0);
    }
    kit::TempDir dir_ { "kit-folder-process" };
    kit::ScopedCwd cwd_ { dir_.path() };
    kit::ScopedEnv data_ { "KEST_DATA", nullptr };
    kit::ScopedEnv files_ { "KEST_FILES", nullptr };
    kit::ScopedEnv pack_ { "KEST_AUDIO_DRIVER_PACK", nullptr };
    kit::ScopedEnv workdir_ { "KEST_LAUNCHER_WORKDIR", nullptr };
    kit::ScopedEnv format_ { "KEST_SAVE_FORMAT", nullptr };
    kit::ScopedEnv pins_ { "KEST_PINNED_VALUES", nullptr };
    kit::ScopedEnv video_ { "SDL_VIDEODRIVER", "dummy" };
    kit::ScopedEnv audio_ { "SDL_AUDIODRIVER", "dummy" };
};

// A campaign preview whose campaign screen cannot be prepared ends with status 1 and names the file on standard
// error (it used to say nothing there; the reason was in the log only).
TEST_F(KitFolderProcess, CampaignPreviewThatCannotOpenSaysWhy)
{
    ASSERT_TRUE(platform::remove_file(dir_ / "kest-data-v15/extract/files/pelmar/res_gmap_map1"));
    ProcessResult result = run_process({ "--campaign-preview", "1" }, dir_);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Campaign preview 1 could not be opened: Asset read failed: pelmar/res_gmap_map1\n");
}

// A campaign or Survival battle record passes its checks, but its battle cannot be prepared while the campaign event
// layout is not pinned: the failure line gives the reason (the fault the preparation latched) instead of ending
// empty.
struct UnpinnedImportCase {
    const char* name;
    const char* form; // kest_fixture retail-battle's form
    const char* record; // the record the form fills
};

const UnpinnedImportCase kUnpinnedImports[] = {
    { "Campaign", "campaign", "2" },
    { "Survival", "survival", "1" },
};

class UnpinnedImport : public KitFolderProcess, public kest_test::TableRow<UnpinnedImportCase> { };

KEST_TABLE_TEST(UnpinnedImport, NamesWhyTheBattleCouldNotBePrepared)
{
    const UnpinnedImportCase& c = table_row();
    std::string user = "user.sav";
    char* argv[] = { user.data(), const_cast<char*>(c.form) };
    ASSERT_EQ(kit::run_retail_battle_command(2, argv), 0);
    ProcessResult result = run_process({ "--import-save", user, "--record", c.record }, dir_);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
        "Retail progress imported. Profile 1 has 0 Normal Campaign mission clears. Original save was not modified.\n");
    EXPECT_EQ(result.err,
        "Campaign events: layout table not pinned; no campaign event address can be bound\n"
        "Progress imported; battle import failed: original campaign event data is missing or invalid\n");
}

KEST_TABLE(Process, UnpinnedImport, kest_test::table_rows(kUnpinnedImports), shelltest::CaseName<UnpinnedImportCase>);

} // namespace
} // namespace program_test
