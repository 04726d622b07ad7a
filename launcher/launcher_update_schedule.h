// The launcher's side of its updates, the parts that decide: where the update files lie, the updater's two command
// lines, when an automatic check is due, what a check request does in each state, and the status texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The update paths of a launcher in `module_folder`; all empty (updates not possible) unless it is a release build
// whose own file name is "kest_launcher.exe" (any case) and the folder leaves room for 48 more characters within 259.
struct LauncherUpdatePaths {
    std::string update_dir; // <folder>\.kest-update
    std::string update_worker; // <update_dir>\worker.exe
    std::string update_ini; // <folder>\.kest-update.ini
    std::string manifest; // <update_dir>\pending.json
    std::string journal; // <update_dir>\journal.json: without the manifest, an apply ended and left its work files
    std::string lock; // <folder>\.kest-launcher.lock
};
LauncherUpdatePaths launcher_update_paths(
    const std::string& module_folder, const std::string& own_file_name, bool release_build);

// The repository the updater is told to check: the pinned value "update.repository" (only a maintainer has it),
// nothing while it is not pinned or holds anything but letters, digits and "_.-/".
std::optional<std::string> launcher_update_repository();
// The project page: "https://<web host>/<repository>" from the pinned "update.hosts" (its second name) and
// "update.repository"; empty while either is not pinned.
std::string launcher_project_page();
// The status text of a launcher that cannot update; says which pinned value is missing when that is the reason.
std::string launcher_update_off_text(bool paths_formed);

// The launcher's version tag, as the updater compares it.
inline constexpr const char* kLauncherVersionTag = "v2.74.0";

// "\"<worker>\" --update-check . <repository> <tag>" and "\"<worker>\" --update-apply . <pid>"; empty when longer
// than 1036 characters.
std::string launcher_update_check_command(
    const std::string& worker, const std::string& repository, const std::string& tag);
std::string launcher_update_apply_command(const std::string& worker, uint32_t process_id);

// `LastAttempt` of the schedule file: its leading decimal number (at most 32 characters read), 0 without one.
int64_t launcher_last_attempt(const std::string& text);
// True when an automatic check may run at `now` after the last attempt (seconds since 1970): never while the clock
// reads 0 or less; always when there was none or it lies in the future; else once 86400 seconds have passed.
bool launcher_update_due(int64_t now, int64_t last_check);

// What a check request does.
enum class UpdateRequest : int32_t {
    Nothing, // an automatic request that must wait, or updates are not possible
    ShowBusy, // a manual request while a check, ROM setup or the game runs
    RefuseEdits, // a manual request with unsaved Options edits
    Apply, // stage the worker and start the apply mode (an update is pending)
    Check, // stage the worker, write the schedule and start a check
};
struct UpdateRequestState {
    bool manual;
    bool busy; // a check, ROM setup or the game started for play runs
    bool pending;
    bool enabled;
    bool editing; // the Options pages are open
    bool edits_differ; // an edited option differs from the committed one
    int64_t now;
    int64_t last_check;
};
UpdateRequest launcher_update_request(const UpdateRequestState& state);

// The status text after a check that ended with `status`.
const char* launcher_update_result_text(uint32_t status);

// The status texts of the other situations.
inline constexpr const char* kUpdateStatusOff = "Updates not configured";
inline constexpr const char* kUpdateStatusUnpinned = "Updates not configured: update.repository is not pinned";
inline constexpr const char* kUpdateStatusIdle = "Automatic updates: once every 24 hours";
inline constexpr const char* kUpdateStatusRecovery = "Interrupted update \xE2\x80\x94 recovery required";
inline constexpr const char* kUpdateStatusChecking = "Checking GitHub / downloading update\xE2\x80\xA6";
inline constexpr const char* kUpdateStatusInstalling = "Installing verified update\xE2\x80\xA6";
inline constexpr const char* kUpdateStatusStaged = "Update staged \xE2\x80\x94 use Options to retry";
inline constexpr const char* kUpdateStatusNoWorker = "Could not prepare update worker";
inline constexpr const char* kUpdateStatusNoSchedule = "Could not save update schedule";
inline constexpr const char* kUpdateStatusNoStart = "Could not start update check";
