// The launcher's Windows program: the window, its controls and painting, the message loop, the game start and
// ROM setup. Everything the window decides comes from the portable launcher library; this part is the system's
// side of it. Tests drive it through the calls below (under Wine in the Windows build).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a test puts in place of the system's dialogs and of the carried setup worker.
struct LauncherHooks {
    // Shows a message (UTF-8 text and caption, MessageBox flags) and answers the button chosen; nullptr: the system's
    // message box.
    int (*message_box)(const std::string& text, const std::string& caption, uint32_t flags);
    // Picks the ROM image: true and the path, or false for Cancel; nullptr: the system's open-file dialog.
    bool (*pick_rom)(std::string* path);
    // The setup worker's bytes in place of the resource (nullptr: the resource).
    const std::vector<uint8_t>* worker;
    // Picks the save file to import: true and the path, or false for Cancel; nullptr: the system's open-file dialog.
    bool (*pick_save)(std::string* path);
    // The banner artwork's bytes in place of the resource (nullptr: the resource).
    const std::vector<uint8_t>* artwork;
    // The interface scale in percent (1..100) in place of the one the screen gives (0: the screen's).
    int32_t scale;
};
void launcher_set_hooks(const LauncherHooks& hooks);

// Start-up up to the open window, from the launcher's own path (UTF-8; empty: the running program's path). False
// when the window cannot be made.
bool launcher_start(const std::string& own_path, int show);
// Runs the message loop until the window is gone; answers the exit status.
int launcher_message_loop();
// Handles the messages waiting now (tests).
void launcher_pump();
// The end of the run: closes the game's handle (the game keeps running) and frees what the window held.
void launcher_finish();

// Test access: the window, a command as a button click, the page, and the running children.
void* launcher_window();
void launcher_click(int32_t id);
int32_t launcher_current_page();
bool launcher_game_running();
bool launcher_setup_running();
int32_t launcher_setup_percent();
// The phase text shown under the setup progress bar (UTF-8).
std::string launcher_setup_phase();
// The update status text of the Home and Options pages.
std::string launcher_update_status();
// The size of the banner artwork that was loaded; false when there is none.
bool launcher_artwork_size(int32_t* width, int32_t* height);
