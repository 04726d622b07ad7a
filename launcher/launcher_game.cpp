#include "launcher/launcher_game.h"

#include "platform/fs.h"

#include <cstdio>

namespace {

// Longest command lines (characters, without the terminating NUL).
constexpr size_t kPlayCommandLimit = 292;
constexpr size_t kWorkerCommandLimit = 844;
// The launcher leaves this many characters of its path limit for the names it appends to its folder.
constexpr size_t kFolderRoom = 32;
// LOCALAPPDATA is used when it is shorter than this.
constexpr size_t kLocalAppDataLimit = 220;

// The prepared files of the data folder that the launcher looks for.
const char* const kReadyNativeFiles[] = { "ui_data", "campaign_events", "campaign_credits", "map_catalog",
    "presentation", "commander_rules", "startup", "survival", "combat_arena", "intro_data_v2", "land", "cutscene",
    "factory", "corner", "field_v3", "cpu", "day", "tilefx", "capture", "objectfx", "blastfx", "cargo" };

bool game_path_fits(const std::string& path)
{
    return launcher_utf16_length(path) < kLauncherPathLimit;
}

bool game_has_file(const std::string& path)
{
    return game_path_fits(path) && platform::file_exists(path);
}

bool game_has_directory(const std::string& path)
{
    return game_path_fits(path) && platform::dir_exists(path);
}

// A path the launcher forms with backslashes, in the separators of the system it runs on.
std::string game_native_path(std::string path)
{
    if (platform::path_separator() != '\\')
        for (char& c : path)
            if (c == '\\')
                c = '/';
    return path;
}

} // namespace

size_t launcher_utf16_length(const std::string& text)
{
    size_t length = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            ++length;
        if (c >= 0xF0)
            ++length; // a four-byte sequence takes two UTF-16 units
    }
    return length;
}

std::string launcher_module_folder(const std::string& own_path)
{
    size_t length = launcher_utf16_length(own_path);
    if (length < 1 || length >= kLauncherPathLimit)
        return "";
    size_t slash = own_path.find_last_of('\\');
    if (slash == std::string::npos)
        return "";
    if (slash == 2 && own_path[1] == ':')
        return own_path.substr(0, 3);
    return own_path.substr(0, slash);
}

bool launcher_folder_roomy(const std::string& module_folder)
{
    return !module_folder.empty() && launcher_utf16_length(module_folder) + kFolderRoom <= kLauncherPathLimit - 1;
}

std::string launcher_join(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '\\')
        return folder + name;
    return folder + "\\" + name;
}

std::string launcher_settings_folder(const std::string& local_app_data)
{
    size_t length = launcher_utf16_length(local_app_data);
    if (length < 1 || length >= kLocalAppDataLimit)
        return "";
    return launcher_join(local_app_data, kLauncherSettingsFolder);
}

std::vector<LauncherDataEntry> launcher_data_entries()
{
    std::vector<LauncherDataEntry> entries;
    entries.push_back({ "kest-data-v15\\ready", false });
    entries.push_back({ "kest-data-v15\\build\\native-audio-driver\\kest.bin", false });
    for (const char* name : kReadyNativeFiles)
        entries.push_back({ std::string("kest-data-v15\\build\\native\\") + name + ".bin", false });
    entries.push_back({ "kest-data-v15\\extract\\files", true });
    return entries;
}

LauncherFileTests launcher_platform_file_tests()
{
    return { game_has_file, game_has_directory };
}

bool launcher_data_ready(const std::string& working, const LauncherFileTests& tests)
{
    if (working.empty())
        return false;
    for (const LauncherDataEntry& entry : launcher_data_entries()) {
        const std::string path = game_native_path(launcher_join(working, entry.path));
        if (!(entry.folder ? tests.has_directory(path) : tests.has_file(path)))
            return false;
    }
    return true;
}

std::string launcher_game_log_path(const std::string& working, const std::string& name)
{
    if (working.empty())
        return "";
    const std::string path = game_native_path(launcher_join(working, name));
    // Fixed: the log was created over whatever its name led to, so a link at kest-launch.log had the launcher
    // empty the file it points to and the game write into it; a link there now fails the start, as the setup
    // worker refuses one at its own log.
    if (!game_path_fits(path) || platform::path_is_link(path))
        return "";
    return path;
}

std::string launcher_play_command_line(const std::string& executable, int32_t single_screen)
{
    std::string line = "\"" + executable + "\" " + (single_screen != 0 ? "-s" : "-qv") + " --log";
    return launcher_utf16_length(line) <= kPlayCommandLimit ? line : "";
}

std::string launcher_worker_command_line(const std::string& worker, const std::string& rom)
{
    std::string line = "\"" + worker + "\" \"" + rom + "\" .";
    return launcher_utf16_length(line) <= kWorkerCommandLimit ? line : "";
}

std::vector<std::pair<std::string, std::string>> launcher_game_environment(
    const LauncherOptions& committed, const ScreenLayout& layout, int32_t retail)
{
    return {
        { "KEST_INPUT_BINDINGS", port_bindings_format(committed.input) },
        { "KEST_SCREEN_LAYOUT", port_layout_format(layout) },
        { "KEST_SAVE_FORMAT", retail != 0 ? "retail" : "native" },
        { "KEST_FREE_TRANSPORT", committed.free_transport != 0 ? "1" : "0" },
        { "KEST_LAUNCHER_WORKDIR", "1" },
    };
}

std::string launcher_exit_message(uint32_t code)
{
    char text[200];
    std::snprintf(text, sizeof text,
        "The game exited with code %lu (0x%08lx). See kest-launch.log and kest-debug.log beside the game for "
        "details.",
        static_cast<unsigned long>(code), static_cast<unsigned long>(code));
    return text;
}
