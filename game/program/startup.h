// Start-up and shut-down of the game program: the working-folder search and the default data paths, the command
// line, the one-shot modes (usage, data check, retail save check and import, intro preview), the normal start that
// opens saves, front end, window and sound, and the shut-down after the main loop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The program: answers the exit status (0 success, 1 failure, 2 bad command line or unusable combination).
int kest_battle_live_main(int argc, char** argv);

// --- Folder tests ------------------------------------------------------------------------------------------------
// 1 when `folder` + separator + `relative` is a regular file (file test) or a directory (directory test), else 0.
// `relative` is written with '/' and takes the system's separator. A joined path of 260 or more characters (UTF-16
// code units) answers 0, as the handheld port's fixed path buffer does.
int port_windows_has_file(const char* folder, const char* relative);
int port_windows_has_directory(const char* folder, const char* relative);
// 1 when every entry of the readiness list exists below `folder`, tested in order and stopping at the first
// missing one: kest-data-v15/ready, the sound driver pack, the 22 prepared files (regular files each) and the
// directory kest-data-v15/extract/files.
int port_windows_has_prepared_assets(const char* folder);

// The readiness list, relative paths with '/'; the last entry is a directory, every other a regular file.
const std::vector<const char*>& port_readiness_list();

// --- Working folder and default data paths -----------------------------------------------------------------------
// The folders the upward walk tests, in order, starting with `folder` itself: each step cuts the path at its last
// separator (any character of `separators`). A separator right after a drive ("C:\") or at the start ("/") stays,
// so the walk ends with the root: a drive root of exactly three characters, or "/". Paths of two characters or
// less that are no root end the walk.
std::vector<std::string> port_upward_walk(const std::string& folder, const char* separators);
// The folder of an executable path (cut at its last separator, a root keeping its separator); "" when the path is
// outside 1..259 characters or has no separator.
std::string port_executable_folder(const std::string& executable, const char* separators);
// Step 1 of start-up: unless KEST_LAUNCHER_WORKDIR is set, makes the folder that holds the prepared data (or an
// extracted ROM tree) the current folder: the executable's folder, else the current folder, else the nearest
// folder on the upward walk from the executable's folder. Answers the folders it tried, each once, in the order first
// tried (the current folder as its absolute path); none when KEST_LAUNCHER_WORKDIR is set.
std::vector<std::string> port_find_working_folder(const std::string& executable);
// Step 2 of start-up: KEST_DATA, KEST_FILES and KEST_AUDIO_DRIVER_PACK default to the complete data folder below
// the current folder, and KEST_FILES and KEST_AUDIO_DRIVER_PACK to the test-assets payload, each only when unset (an
// empty value counts as unset).
// KEST_AUDIO_DRIVER_PACK also defaults to the sound pack beside the folder KEST_DATA names (its
// port_pack_beside_data), when that file is there.
void port_apply_data_defaults();
// The sound pack's path beside the prepared files' folder that KEST_DATA names: the folder's parent +
// "native-audio-driver/kest.bin" (kest-data-v15/build/native -> kest-data-v15/build/native-audio-driver/kest.bin);
// nothing while KEST_DATA is unset or empty.
std::optional<std::string> port_pack_beside_data();
// What is wrong with the prepared data folder below the working folder, when KEST_DATA is unset and the folder
// kest-data-v15 is there but not complete: the first entry of the readiness list that is not there, relative to
// that folder, as "build/native/map_catalog.bin is missing" (or "ready is not a file"); "" otherwise.
std::string port_data_folder_gap();

// The command that starts the fixture kit's play script of the checkout `checkout` from any folder: "bash" and the
// script's absolute path (quoted for the shell when it holds other characters than letters, digits and /._-+:,@%=)
// when the script is there, else "bash scripts/play-fixture.sh" (run from the checkout's folder).
std::string port_fixture_script_command(const std::string& checkout);

// The one usage text: "--help" prints it on standard output, a command line with an unknown or surplus argument on
// standard error. It names every option and every self-check run, and ends in a newline.
const std::string& port_usage_text();
// The self-check options of the developers' runs, recognised as the single extra argument.
const std::vector<const char*>& port_self_check_options();
