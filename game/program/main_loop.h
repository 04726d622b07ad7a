// The game program's 60 Hz main loop and the launch of a battle: one iteration per frame in one of two modes, the
// front end (which takes the input, draws the lower screen and may ask for a battle) and the battle of the current
// front; `initialize`, which prepares each kind of battle; the ways back to the front end; and the small
// functions that decide which keys reach the game while the single-screen window shows the other front.
//
// Every service of another module is called through the services table (program_services.h).
#pragma once

#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/runtime/task_runtime.h"

#include <cstdint>

// The corner wipe's length: a counter of 352 means no wipe.
inline constexpr int32_t kWipeLength = 352;
// The counter's step per frame.
inline constexpr int32_t kWipeStep = 30;

// The linked maps of the developers' two-front run (fronts 0 and 1), and the COs of players 1 and 2 on its front 1
// (front 0 gets the direct battle's), which the merge must hand to front 0 as their second COs.
inline constexpr uint32_t kTwoFrontSmokeMaps[2] = { 232, 252 };
inline constexpr uint32_t kTwoFrontSmokeCos[2] = { 9, 7 };

// The kind of battle a launch prepares, from the launch code at each launch (front_launch.h); a direct battle is a
// Versus battle. Continuing a suspended War Room or Survival battle turns the kind into WarRoom or Survival once
// the battle is loaded.
enum class LaunchKind {
    Versus,
    Continue,
    Campaign,
    TwoMapVersus,
    DesignRoom,
    WarRoom,
    Survival,
};

// The launch state shared by start-up, the loop, the screen composition and the self-check runs.
namespace program_state {
// The main loop's state, returned to these values by port_main_loop_reset.
struct ProgramState {
    // Map id of the next battle (initially 1).
    uint32_t selected_map = 1;
    // The kind of the battle launched last (initially Versus).
    LaunchKind launch_kind = LaunchKind::Versus;
    // Set by `initialize` when a step failed.
    int32_t initialization_failed = 0;
    // The corner-wipe counters of the front end (closing, initially 0) and of the battle (opening, initially 352).
    int32_t battle_wipe_open = kWipeLength;
    int32_t battle_wipe_close = 0;
    // A launch code waiting for the closing wipe to finish (0 = none).
    int32_t pending_versus_launch = 0;
    // The map views of both fronts are prepared; the front whose map camera was last prepared.
    int32_t two_front_views = 0;
    uint32_t rendered_front = 0;
    // The developers' two-front run: the direct battle prepares maps 232 and 252 as the two fronts of a two-front
    // battle with both players human.
    int32_t two_front_smoke = 0;
    // The front shown in the single-screen window during a two-front or linked-map battle, and the input hold.
    int32_t linked_display[2] = { -1, -1 };
    // The upper and the lower screen.
    uint32_t upper_pixels[kScreenPixelCount] = {};
    uint32_t lower_pixels[kScreenPixelCount] = {};
    // The handheld battle record an import restores (inside the progress image), and its result.
    const uint8_t* retail_battle = nullptr;
    int32_t retail_battle_ok = 0;
    // Test units put in place of the direct battle's own by a developers' run (null: the map's own units). Called
    // when a plain Versus battle is prepared, after its turn has started and the cursor is on player 1's home cell;
    // answers 0 and the cell the cursor goes to, or -1 when a unit could not be placed: the preparation then fails.
    int (*direct_battle_units)(int32_t* x, int32_t* y) = nullptr;
};
extern ProgramState program;

// The task runtime of the main screen, which port_main_loop_reset leaves as it is.
struct MainRuntimeState {
    TaskRuntime main_runtime;
};
extern MainRuntimeState main_screen;
} // namespace program_state

// Prepares the battle of the launch kind; 0, or the failing step's result (initialization_failed is then set).
// Run as a guarded step: port_task_start(&main_runtime, main_loop_initialize_step).
int initialize();
void main_loop_initialize_step();
// Restores `retail_battle` through the saves and keeps the result in `retail_battle_ok`; run as a guarded step.
int import_retail_battle();
void main_loop_import_retail_battle_step();

// The key mask that may reach the game this frame (see the single-screen two-front rule).
uint16_t qv_battle_visible_input(int front_end, uint16_t keys);
// 1 when the match is decided, the campaign is not busy and the result belongs to front 0.
int match_results_visible();
// Prepares both fronts' map views and the camera of the current front as needed; 0 or -1.
int prepare_two_front_views();
// 1 while a two-front battle runs, or a linked-map battle has a campaign or War Room CO setup open.
int single_qv_battle();

// How a run of the loop ended.
enum class LoopEnd {
    Quit, // the window was closed or Escape pressed: status 0
    Failure, // a drawing, presentation, initialisation or save failure, or a latched runtime fault: status 1
};

// Runs the loop from its first frame, in battle mode (a direct battle) or front-end mode, until it ends.
LoopEnd main_loop_run(int battle_mode);
// 1 while the loop runs the front end, 0 during a battle.
int main_loop_front_end();
// 1 once a battle has been launched in this run (its resources are then released before the next one and at
// shut-down).
int main_loop_battle_launched();
// Marks the direct battle of start-up as launched.
void main_loop_mark_launched();

// The loop's and the launch state's reset: the launch state to its start values (program start, tests).
void port_main_loop_reset();
