// The front end's screen state machine: the screen numbers, and the state that its screens, dispatchers and
// drawing services share. Everything runs on the main thread, one step per 60 Hz frame.
#pragma once

#include "game/shell/base/front_screen_ids.h"
#include "game/shell/base/shared_ids.h"

#include <cstdint>

// The title entry's clock runs to this age (in boot steps); the attract loop restarts the boot sequence past 751.
inline constexpr uint32_t kTitleEntryEnd = 752;
// Steps of the title-to-menu opening animation.
inline constexpr uint32_t kOpeningSteps = 72;
// The remembered cursor rows of menu pages 0..13.
inline constexpr uint32_t kFrontMenuPages = 14;

// The shell's state (one record; every field is the front end's own; port_front_shell_reset assigns a default one:
// one boot step a frame, the opening's scale 1.0).
struct FrontShellState {
    uint32_t screen; // the current FrontScreen
    uint32_t frame; // drawn front-end frames; screens time their animations against it
    uint32_t loaded; // 1 after port_front_init succeeded, 0 after port_front_close
    int32_t launch_pending; // a FrontLaunch code left by a menu callback
    uint32_t block_confirm; // keys ignored until A, B and Start are all released
    uint32_t draw_failed; // a drawing step failed during this frame
    uint32_t opening; // 0 idle, else the opening animation's step 1..72
    uint32_t title_entry_engaged; // the title entry after the boot sequence runs
    uint32_t title_entry_age; // its age in boot steps, 0..752
    uint32_t title_entry_skipped; // the player skipped the boot sequence
    uint32_t boot_presented; // the lower screen of this frame is a boot-sequence frame
    uint32_t boot_failures; // boot sequences that could not start or stopped on the way (reported and closed)
    uint32_t intro_steps = 1; // boot steps the next drawn frame runs
    uint32_t intro_enabled; // port_front_init starts the boot sequence
    uint32_t dual_layout; // both screens shown at once
    uint32_t wallpaper_origin; // the frame at which the menu wallpaper's animation restarts
    int32_t intro_translate; // the title picture's offset during the opening animation
    int32_t intro_scale = 4096; // and its scale (4096 = 1.0)
    uint32_t band_picture; // the menu's animated selection band
    uint32_t band_step;
    uint32_t band_timer;
    uint32_t band_scroll;
    uint8_t cursors[kFrontMenuPages]; // the remembered cursor row of each menu page
};

extern FrontShellState front_state;

// The title's and the menu's art, read by port_front_init (one record; port_front_shell_reset returns it to its
// defaults).
struct FrontTitleArtState {
    // The title-screen picture with its sky, built once at start-up.
    uint32_t title_background[kScreenPixelCount] {};
    // The title's art: the logo (256 x 128, one byte a pixel, 0 transparent) and its 256 colours, the prompt layer
    // (32 x 32 tiles of 4-bit art and its 16 colours), the legal notice strip (seven 32 x 16 blocks) and its colours.
    uint8_t logo[32768] {};
    uint8_t logo_palette[512] {};
    uint8_t prompt_tiles[8192] {};
    uint8_t prompt_map[2048] {};
    uint8_t prompt_palette[32] {};
    uint8_t notice_strip_tiles[2048] {};
    uint8_t notice_strip_palette[32] {};
    // The menu's art: label tiles, 19 palettes of 16 colours, the menu resource and the band tiles.
    uint8_t labels[107264] {};
    uint8_t palettes[608] {};
    uint8_t menu_resource[1116] {};
    uint8_t band_tiles[2048] {};
    // The menu wallpaper's still picture (built once at start-up; kept with the title art).
    uint32_t shell_wall[kScreenPixelCount] {};
};

extern FrontTitleArtState title_art;

// 1 while the title refuses input: on the title with the title entry engaged and its age below 150 (below 25 after
// a skip) or above 687.
int port_front_title_entry_active();
// 1 while the opening animation runs.
int port_front_opening();
// Leaves the title for the main menu with the opening animation (A, or a tap, inside the title's window).
void front_leave_title();
