#include "launcher/launcher_game.h"
#include "launcher/launcher_import.h"
#include "platform/fs.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/input_texts.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace launcher_game_test {
namespace {

TEST(GameStart, PlayCommandLineFollowsTheScreenSwitch)
{
    EXPECT_EQ(launcher_play_command_line("C:\\Games\\kest_battle_live.exe", 0),
        "\"C:\\Games\\kest_battle_live.exe\" -qv --log");
    EXPECT_EQ(launcher_play_command_line("C:\\Games\\kest_battle_live.exe", 1),
        "\"C:\\Games\\kest_battle_live.exe\" -s --log");
    // At most 292 characters: 2 quotes + 280 + " -qv --log" (10) = 292 is taken, 281 (293) is too long; "-s" is one
    // character shorter, so 281 fits there and 282 does not.
    EXPECT_EQ(launcher_play_command_line(std::string(281, 'a'), 0), "");
    EXPECT_EQ(launcher_play_command_line(std::string(280, 'a'), 0).size(), 292u);
    EXPECT_EQ(launcher_play_command_line(std::string(282, 'a'), 1), "");
    EXPECT_EQ(launcher_play_command_line(std::string(281, 'a'), 1).size(), 292u);
}

TEST(GameStart, WorkerCommandLineNamesTheRomAndTheLauncherFolder)
{
    EXPECT_EQ(launcher_worker_command_line("C:\\Temp\\kst1A2B.tmp.exe", "D:\\roms\\my game.qvr"),
        "\"C:\\Temp\\kst1A2B.tmp.exe\" \"D:\\roms\\my game.qvr\" .");
    // At most 844 characters: 4 quotes, 2 blanks and "." = 7 around the two paths, so 837 path characters make
    // 844, the longest taken, and 838 make 845, too long.
    EXPECT_EQ(launcher_worker_command_line(std::string(438, 'w'), std::string(400, 'r')), "");
    EXPECT_EQ(launcher_worker_command_line(std::string(437, 'w'), std::string(400, 'r')).size(), 844u);
}

TEST(GameStart, EnvironmentCarriesTheCommittedBindingsAndThePassedLayout)
{
    LauncherOptions committed = launcher_options_defaults();
    committed.input.controller_enabled = 0;
    committed.free_transport = 1;
    const ScreenLayout layout { { 64, 200, 128, 96 }, { 224, 96, 480, 360 } };
    auto environment = launcher_game_environment(committed, layout, 0);
    ASSERT_EQ(environment.size(), 5u);
    EXPECT_EQ(environment[0].first, "KEST_INPUT_BINDINGS");
    EXPECT_EQ(environment[0].second, kit::BindingsText().controller(0).text());
    EXPECT_EQ(environment[1].first, "KEST_SCREEN_LAYOUT");
    EXPECT_EQ(environment[1].second, "64 200 128 96 224 96 480 360");
    EXPECT_EQ(environment[2].first, "KEST_SAVE_FORMAT");
    EXPECT_EQ(environment[2].second, "native");
    EXPECT_EQ(environment[3].first, "KEST_FREE_TRANSPORT");
    EXPECT_EQ(environment[3].second, "1");
    EXPECT_EQ(environment[4].first, "KEST_LAUNCHER_WORKDIR");
    EXPECT_EQ(environment[4].second, "1");
    committed.free_transport = 0;
    environment = launcher_game_environment(committed, layout, 1);
    EXPECT_EQ(environment[2].second, "retail");
    EXPECT_EQ(environment[3].second, "0");
}

TEST(GameStart, ExitCodesAreReportedInDecimalAndHex)
{
    // 0xC0000005, a negative NT status, is 3221225477 unsigned.
    EXPECT_EQ(launcher_exit_message(0xC0000005u),
        "The game exited with code 3221225477 (0xc0000005). See kest-launch.log and kest-debug.log beside the game "
        "for details.");
    EXPECT_EQ(launcher_exit_message(1),
        "The game exited with code 1 (0x00000001). See kest-launch.log and kest-debug.log beside the game for "
        "details.");
}

// The log of a game run lies in the game's folder, and a link at its name is never written through: the start
// fails instead (the launcher then reports that Windows could not start the game).
TEST(GameStart, LogPathIsRefusedWithoutAFolderWhenTooLongOrAtALink)
{
    kit::TempDir dir("launcher-log");
    const std::string play_log = dir.path() + platform::path_separator() + kLauncherPlayLog;
    EXPECT_EQ(launcher_game_log_path(dir.path(), kLauncherPlayLog), play_log);
    // An old log is a plain file: it is emptied by the next start, so its path is given.
    ASSERT_TRUE(kit::write_file(play_log, kit::Bytes { 'o', 'l', 'd' }));
    EXPECT_EQ(launcher_game_log_path(dir.path(), kLauncherPlayLog), play_log);
    EXPECT_EQ(launcher_game_log_path("", kLauncherPlayLog), "");
    // 243 + a separator + 15 ("kest-launch.log") = 259 characters fit; one more does not.
    EXPECT_EQ(launcher_game_log_path(std::string(243, 'w'), kLauncherPlayLog).size(), 259u);
    EXPECT_EQ(launcher_game_log_path(std::string(244, 'w'), kLauncherPlayLog), "");
#ifndef _WIN32
    const std::string target = dir / "elsewhere.txt";
    ASSERT_TRUE(kit::write_file(target, kit::Bytes { 'k', 'e', 'e', 'p' }));
    ASSERT_EQ(::symlink(target.c_str(), (dir / kLauncherImportLog).c_str()), 0);
    EXPECT_EQ(launcher_game_log_path(dir.path(), kLauncherImportLog), "");
    EXPECT_EQ(kit::read_file(target), (kit::Bytes { 'k', 'e', 'e', 'p' }));
    // A link that leads nowhere would have the log created where it leads.
    ASSERT_TRUE(platform::remove_file(play_log));
    ASSERT_EQ(::symlink((dir / "nowhere.txt").c_str(), play_log.c_str()), 0);
    EXPECT_EQ(launcher_game_log_path(dir.path(), kLauncherPlayLog), "");
#endif
}

struct FolderCase {
    const char* name;
    std::string own_path;
    std::string folder;
};
const FolderCase kFolders[] = {
    { "Plain", "C:\\Games\\Korvath\\kest_launcher.exe", "C:\\Games\\Korvath" },
    { "DriveRootKeepsItsBackslash", "D:\\kest_launcher.exe", "D:\\" },
    { "NoBackslash", "kest_launcher.exe", "" },
    { "Empty", "", "" },
    { "TooLong", "C:\\" + std::string(256, 'a') + "\\k.exe", "" },
};
class ModuleFolder : public kest_test::TableTest<FolderCase> { };
KEST_TABLE_TEST(ModuleFolder, IsTheLaunchersFolder)
{
    EXPECT_EQ(launcher_module_folder(table_row().own_path), table_row().folder);
}
KEST_TABLE(Launcher, ModuleFolder, kest_test::table_rows(kFolders), kest_test::CaseName());

TEST(GamePaths, SettingsFolderAndRoomForNames)
{
    EXPECT_EQ(
        launcher_settings_folder("C:\\Users\\p\\AppData\\Local"), "C:\\Users\\p\\AppData\\Local\\KEST Native Port");
    EXPECT_EQ(launcher_settings_folder(""), "");
    EXPECT_EQ(launcher_settings_folder(std::string(219, 'a')).size(), 236u);
    EXPECT_EQ(launcher_settings_folder(std::string(220, 'a')), "");
    // 227 + 32 = 259 fits; 228 does not.
    EXPECT_TRUE(launcher_folder_roomy(std::string(227, 'a')));
    EXPECT_FALSE(launcher_folder_roomy(std::string(228, 'a')));
    EXPECT_EQ(launcher_join("D:\\", "x"), "D:\\x");
}

// File tests that answer from a set of names, recording what was asked.
std::set<std::string> ready_present;
std::vector<std::string> ready_asked;
bool ready_has(const std::string& path)
{
    ready_asked.push_back(path);
    return ready_present.count(path) != 0;
}

TEST(DataReadiness, EveryEntryInOrderAndTheFirstMissingEnds)
{
    std::vector<LauncherDataEntry> entries = launcher_data_entries();
    ASSERT_EQ(entries.size(), 25u); // ready, the sound pack, 22 prepared files, the extracted files
    EXPECT_EQ(entries[0].path, "kest-data-v15\\ready");
    EXPECT_EQ(entries[1].path, "kest-data-v15\\build\\native-audio-driver\\kest.bin");
    EXPECT_EQ(entries[2].path, "kest-data-v15\\build\\native\\ui_data.bin");
    EXPECT_EQ(entries[23].path, "kest-data-v15\\build\\native\\cargo.bin");
    EXPECT_EQ(entries[24].path, "kest-data-v15\\extract\\files");
    EXPECT_TRUE(entries[24].folder);
    const char separator = platform::path_separator();
    ready_present.clear();
    ready_asked.clear();
    for (const LauncherDataEntry& entry : entries) {
        std::string path = "W\\" + entry.path;
        for (char& c : path)
            if (c == '\\')
                c = separator;
        ready_present.insert(path);
    }
    EXPECT_TRUE(launcher_data_ready("W", { ready_has, ready_has }));
    EXPECT_EQ(ready_asked.size(), 25u);
    std::string missing = std::string("W") + separator + "kest-data-v15" + separator + "build" + separator + "native"
        + separator + "ui_data.bin";
    ready_present.erase(missing);
    ready_asked.clear();
    EXPECT_FALSE(launcher_data_ready("W", { ready_has, ready_has }));
    EXPECT_EQ(ready_asked.size(), 3u);
    EXPECT_FALSE(launcher_data_ready("", { ready_has, ready_has }));
}

} // namespace
} // namespace launcher_game_test
