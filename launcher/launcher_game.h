// Where the launcher finds the game and its data, and how it starts the game and the setup worker: the command
// lines, the five environment variables the game reads, the data readiness test and the report of a failed run.
// Paths are UTF-8; their limits count UTF-16 characters, as the launcher's Windows side stores them.
#pragma once

#include "launcher/launcher_settings.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Longest path the launcher keeps (characters, without the terminating NUL: 259).
constexpr size_t kLauncherPathLimit = 260;

// UTF-16 characters of a UTF-8 text.
size_t launcher_utf16_length(const std::string& text);

// The launcher's folder from its own path: the path cut at its last backslash, keeping the backslash of a drive
// root ("C:\"). Empty when the path is not 1..259 characters long or has no backslash.
std::string launcher_module_folder(const std::string& own_path);
// True when the module folder leaves room for the names the launcher appends (32 characters within 259).
bool launcher_folder_roomy(const std::string& module_folder);
// Joins a folder and a name with a backslash (no second one after a drive root's).
std::string launcher_join(const std::string& folder, const std::string& name);
// The settings file's path from LOCALAPPDATA: "<folder>\KEST Native Port\launcher.ini"; empty when the folder's
// name is not 1..219 characters long.
std::string launcher_settings_folder(const std::string& local_app_data);

// The game program's name beside the launcher, and the log names of a play start and of the worker.
inline constexpr const char* kLauncherGameProgram = "kest_battle_live.exe";
inline constexpr const char* kLauncherPlayLog = "kest-launch.log";
inline constexpr const char* kLauncherSetupLog = "kest-setup.log";

// The data folder's readiness list, in the order tested: relative paths (backslashes) and whether each is a
// folder.
struct LauncherDataEntry {
    std::string path;
    bool folder;
};
std::vector<LauncherDataEntry> launcher_data_entries();

// Tells whether a file or a folder exists (the launcher's file tests; tests supply their own).
struct LauncherFileTests {
    bool (*has_file)(const std::string& path);
    bool (*has_directory)(const std::string& path);
};
// The file tests of the platform layer; a joined path of 260 characters or more answers false.
LauncherFileTests launcher_platform_file_tests();
// True when every entry of the readiness list exists in `working`; the first missing entry ends the test.
bool launcher_data_ready(const std::string& working, const LauncherFileTests& tests);

// The path of a game run's log (kest-launch.log, kest-import.log) in `working`, in the system's own separators;
// empty when it cannot be formed: no working folder, a path of 260 characters or more, or a link at that name.
std::string launcher_game_log_path(const std::string& working, const std::string& name);

// The command line of a play start: the game's path in double quotes, then "-s" or "-qv", then "--log"; empty
// when it would be longer than 292 characters.
std::string launcher_play_command_line(const std::string& executable, int32_t single_screen);

// The setup worker's command line: "\"<worker>\" \"<rom>\" ."; empty when longer than 844 characters.
std::string launcher_worker_command_line(const std::string& worker, const std::string& rom);

// The five variables set around the game's start, in the order they are set: the committed bindings, the layout
// passed in, the save format passed in, the committed free transport switch and the working-folder mark.
std::vector<std::pair<std::string, std::string>> launcher_game_environment(
    const LauncherOptions& committed, const ScreenLayout& layout, int32_t retail);

// The report of a game that ended with a non-zero exit code (decimal and eight hexadecimal digits).
std::string launcher_exit_message(uint32_t code);

// The launcher's fixed messages and captions that the game start uses.
inline constexpr const char* kLauncherMsgApplySettings = "Could not apply the launcher settings.";
inline constexpr const char* kLauncherMsgStartFailed
    = "Windows could not start the game. Check that SDL2.dll is in the same folder as the game executable.";
