#include "game/program/self_check.h"

#include "game/battle_view/battle_menu.h"
#include "game/cutscene/cutscene_driver.h"
#include "game/design/design_battle.h"
#include "game/design/design_model.h"
#include "game/effects/effect_sprites.h"
#include "game/front/front_state.h"
#include "game/front/versus.h"
#include "game/port/sdl_audio.h"
#include "game/port/sdl_window.h"
#include "game/program/main_loop.h"
#include "game/program/program_local.h"
#include "game/program/program_services.h"
#include "game/program/screen_compose.h"
#include "game/program/self_check_campaign.h"
#include "game/program/self_check_extras.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/combat.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/screen_context.h"
#include "platform/fs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The test units of a battle run: with `smoke_mode` the direct battle gets a unit of type 1 for player 1 at (2, 2)
// and one for player 2 at (3, 1) instead of the map's own units; with `deployment_mode` each of players 1 and 2
// gets a unit of type 1 on its home cell. `test_unit` is player 1's unit (nullptr when neither mode is on).
namespace self_check {
// Cleared by port_self_check_reset.
struct SelfCheckState {
    int32_t smoke_mode = 0;
    int32_t deployment_mode = 0;
    UnitRecord* test_unit = nullptr;
};
static SelfCheckState test_units;
} // namespace self_check

using namespace self_check;
using program_state::main_screen;
using program_state::program;

namespace {

// The run whose direct battle gives players 1 and 2 their COs.
constexpr const char* kSmokeCoOption = "--smoke-co";
// The unit type of the test units and the cells of the smoke battle's two units.
constexpr uint32_t kSmokeUnitCell[2][2] = { { 2, 2 }, { 3, 1 } };
// The second COs of players 1 and 2 on front 0 after the merge: player 1's CO of front 1; player 2 yielded there, so
// it is no longer in play on front 1 and hands over nothing.
constexpr uint32_t kTwoFrontMergedCos[2] = { kTwoFrontSmokeCos[0], 0 };
// The frames the battle cutscene's run leaves after each attack: the whole cutscene (zoom-in, scene, fade-out and
// zoom-out) and the map's return, with room to spare.
constexpr uint16_t kCutsceneWait = 600;
// The scene frame of the battle cutscene's dump.
constexpr uint32_t kCutsceneDumpFrame = 120;
// A battle run that passes this frame ends with the guard line.
constexpr uint32_t kBattleFrameGuard = 6000;
// The folder of the frame dumps, below the working folder.
constexpr const char* kDumpFolder = "build/native";

// The runs' frame clock, set to 0 at the start of each run (port_self_check_reset leaves it).
struct RunClockState {
    // The runs' frame clock: it moves on only by the pacer's waits, so a run is paced at exactly 60 frames per second
    // of its own time without sleeping (a run checks frames, not the wall clock).
    uint64_t run_clock_now = 0;
};
RunClockState run_clock;
uint64_t run_clock_counter()
{
    return run_clock.run_clock_now;
}
uint64_t run_clock_frequency()
{
    return 1000; // milliseconds: each wait of the pacer is whole milliseconds, so the clock meets every deadline
}
void run_clock_delay(uint32_t ms)
{
    run_clock.run_clock_now += ms;
}
constexpr PacerClock kRunClock = { run_clock_counter, run_clock_frequency, run_clock_delay };
// The HP bits of a unit's status word.
constexpr uint32_t kHpMask = 0x7F;
constexpr uint32_t kFuelMask = 0x7F;
// The home cell's x without the no-headquarters bit, and its y: the low 7 bits of each byte (the map count ORs the
// catalogue's second headquarters byte into y whole, bit 7 too).
constexpr uint32_t kNoHqMask = 0x7F;
// The CO id byte of a player's CO slot.
constexpr uint32_t kCoIdMask = 0xFF;

} // namespace

// The types of the run table. SelfCheckRun, declared in the header, holds them, so they are not file-local.
namespace self_check {

// One press of the script: `keys` held for one frame, then `wait` frames without keys.
struct Press {
    uint16_t keys;
    uint16_t wait;
};

// The state a run expects at its end point, as far as its script decides it. The rest is derived from the data
// at hand as the run goes: the test unit's cell from its start and the steps the script takes, its HP and its
// target's from the fights the combat data allows, its fuel from the unit's fuel rules, the owner under it from
// the map, and the match's end from the victory rules over the units left.
struct Expected {
    int8_t dx, dy; // test_unit's steps from its start cell (the route run: in the picked direction)
    uint8_t acted; // test_unit's acted flag
    uint8_t attacks; // the attacks of test_unit on its target
    uint16_t day;
    uint16_t player; // the current player
};

// How a run prepares its battle.
enum class Setup { Smoke, Deployment, TwoFront, Boot, Menu, QvLaunch, Design, Campaign };
// What a menu run adds: the audio run's sound requests and checks, the display run's pointer mapping check.
enum class MenuExtra { None, Audio, Display };

// One step of a battle run's fight: the HP of the test unit and of its target (0: destroyed). The run records a
// step each time one of them changes.
struct HpStep {
    uint8_t unit_hp, target_hp;
    bool operator==(const HpStep&) const = default;
};

// One step of the two-front run's course: the front in play, the front the lower screen drew last, the current
// player and both fronts' days. The run records a step each time one of them changes.
struct FrontStep {
    uint8_t front;
    uint8_t shown;
    uint8_t player;
    uint16_t day0, day1;
    bool operator==(const FrontStep&) const = default;
};

} // namespace self_check

struct SelfCheckRun {
    const char* option;
    const char* integration; // the %s of the success line ("" for a run with a line of its own)
    Setup setup;
    std::vector<Press> script;
    Expected expected;
    // Dumps: the file and the run frame (1 = first polled frame); `every` > 0 dumps every `every`-th frame instead.
    std::vector<std::pair<const char*, uint32_t>> dumps;
    uint32_t every;
    bool route; // the route run: the destination is picked from the range map after the selection
    std::vector<FrontStep> course; // the two-front run's expected course (empty for the other runs)
    // The battle cutscene is on, and this file is dumped at its scene frame kCutsceneDumpFrame (nullptr: off).
    const char* cutscene_dump;
    // The menu runs: the player count of the Versus map they launch, and what the run adds to them.
    uint32_t players = 0;
    MenuExtra extra = MenuExtra::None;
    // The Design Room runs: the draft is invalid (one army without units) and must be refused.
    bool invalid_draft = false;
    // The campaign runs: the mission they play (1-based).
    uint32_t mission = 0;
};

namespace {

// The scripts' key masks, one letter each so that a script reads as a key sequence.
constexpr uint16_t A = kKeyA;
constexpr uint16_t R = kKeyRight;
constexpr uint16_t D = kKeyDown;
constexpr uint16_t U = kKeyUp;
constexpr uint16_t S = kKeyStart;
constexpr uint16_t L = kKeyLeft;
// The field menu's last row (end the turn) and its confirmation.
const std::vector<Press> kEndTurn = { { S, 12 }, { U, 8 }, { A, 12 }, { D, 8 }, { A, 60 } };
// The field menu's options (its third row without powers), their yield row (below deleting) and its confirmation.
const std::vector<Press> kYield
    = { { S, 12 }, { D, 8 }, { D, 8 }, { A, 12 }, { D, 8 }, { A, 12 }, { D, 8 }, { A, 60 } };

// The presses of several pieces of script, one after the other.
std::vector<Press> join(std::initializer_list<std::vector<Press>> pieces)
{
    std::vector<Press> script;
    for (const std::vector<Press>& piece : pieces)
        script.insert(script.end(), piece.begin(), piece.end());
    return script;
}

// The smoke battle. Day 1: player 1's unit steps right, below player 2's unit, and fires at it (the target keeps
// some HP and strikes back); both players end their turns. Day 2: the cursor starts on the target; player 1
// selects its unit below it, stays, and fires again, which destroys the target.
// `fight` frames follow each attack (the battle cutscene's run waits for its cutscene there).
std::vector<Press> smoke_battle(uint16_t fight = 60)
{
    return join({ { { 0, 20 }, { A, 12 }, { R, 8 }, { A, 40 }, { A, 20 }, { A, fight } }, kEndTurn, kEndTurn,
        { { D, 8 }, { A, 12 }, { A, 20 }, { A, 20 }, { A, fight } } });
}
// The largest movement cost a range map gives a reachable cell.
constexpr uint32_t kReachLimit = 110;

// The most steps a run records of its course or its fight.
constexpr size_t kCourseSteps = 32;

// What the battle runs keep of their test units from one frame to the next, to derive what the next one must show.
struct SmokeUnitWatch {
    bool placed = false; // the test units were placed (the fields below are set)
    uint8_t start_x = 0, start_y = 0; // test_unit's cell when placed
    uint32_t target_slot = 0; // the slot of player 2's test unit
    UnitRecord unit {}, target {}; // both units' records at the last poll (the target's type 0 once destroyed)
    std::vector<uint8_t> owners; // the owner of every cell when the units were placed
    int32_t move_cost = -1; // the range map's cost of test_unit's destination while shown (-1: not seen)
    uint32_t fuel = 0; // test_unit's fuel as its fuel rules make it
    uint16_t day = 0, player = 0; // the day and the current player at the last poll
    SmokeMatch match; // the players as placed, and the match's end the victory rules give (self_check_match_check)
    const char* wrong = nullptr; // what went against the data (nullptr: nothing)
};

// What the boot run sees: the boot sequence shown, its end, the frames of the title entry since, the music asked
// and the screen shown during the sequence.
struct BootWatch {
    bool booted = false; // the sequence was seen running
    bool ended = false; // and then ended
    uint32_t last_scene = 0; // the scene of the last frame that saw the sequence running
    bool intro_music = false; // the boot sequence's song was asked for
    bool misrouted = false; // single-screen: a boot frame was not shown on the one display
    uint32_t entry_frame = 0; // frames of the title entry since the end
};

// What a menu run sees: the front-end frames before the battle and its keys there, the battle's frames, the
// battle as launched, the windows seen open and the return to the main menu.
struct MenuWatch {
    uint32_t front_frames = 0; // front-end frames presented before the battle
    uint32_t list_frames = 0; // of them on the map list
    uint32_t battle_frames = 0; // frames since the launch: the battle's, then the front end's until the main menu
    uint32_t return_frames = 0; // front-end frames since the return
    bool top_page_done = false; // Versus was confirmed on the menu's top page
    bool launched = false;
    bool launch_ok = false; // the battle is the one set up: map, player count, controllers
    uint32_t map_id = 0;
    bool production = false; // the production list was seen open, and closed again
    bool production_closed = false;
    bool co_window = false;
    bool options = false;
    bool returned = false; // back on the main menu after leaving the battle
    bool sounds_requested = false; // the audio run's requests were made
    uint32_t qv_picks = 0; // the two-map run's picks on the map list
    uint32_t qv_maps[2] = { 0, 0 }; // the two maps the two-map run picks (0: not chosen yet)
    bool qv_pair = false; // the two-map battle holds the picked maps on its two fronts
    // The two-map run in single-screen mode.
    uint16_t qv_key = 0; // the cursor key it presses (right, or left at the map's right edge)
    int32_t qv_cursor = -1; // the cursor's column when the upper view was opened
    bool qv_read_only = false; // keys given while the upper view was shown moved nothing
    bool qv_held = false; // the key still held after the swap back moved nothing
    bool qv_released = false; // a press after the release moved the cursor
    uint32_t qv_turn_ended = 0; // the battle frame at which player 1's turn was over (0: not yet)
    bool qv_handoff = false; // front 1 became active and the window came back to the lower screen, keys held
    bool qv_handoff_dumped = false;
};

// What a Design Room run sees: the front-end frames, the room seen open, the test battle's frames.
struct DesignWatch {
    uint32_t front_frames = 0;
    bool room = false; // the Design Room was seen on screen
    bool launched = false;
    uint32_t battle_frames = 0;
    bool dumped = false;
};

// The run in progress and what it has seen so far.
struct RunProgressState {
    const SelfCheckRun* current = nullptr; // the run in progress (nullptr in a normal run)
    ProgramServices before; // the services in force before the run
    uint32_t frame = 0; // the run's frame (polls so far)
    const char* reason = nullptr; // set when the run ended itself by its guard or a reason of its own (printed)
    std::string reason_text; // the storage of a reason made up from the data at hand
    uint16_t route_key = 0; // the route run's chosen direction key (0 until chosen)
    std::vector<FrontStep> course; // the two-front run's course so far
    std::vector<HpStep> fight; // the other runs' HP steps so far
    SmokeUnitWatch watch; // the battle runs' test units
    bool cutscene_dumped = false; // the battle cutscene's frame has been dumped
    BootWatch boot; // the boot run's observations
    MenuWatch menu; // the menu runs' observations
    DesignWatch design; // the Design Room runs' observations

    // Makes `run` (nullptr: none) the run in progress, with nothing seen yet; `before` stays.
    void restart(const SelfCheckRun* run)
    {
        current = run;
        frame = 0;
        reason = nullptr;
        reason_text.clear();
        route_key = 0;
        course.clear();
        fight.clear();
        watch = SmokeUnitWatch {};
        cutscene_dumped = false;
        boot = BootWatch {};
        menu = MenuWatch {};
        design = DesignWatch {};
    }
};
RunProgressState progress;

// A campaign run of a mission.
SelfCheckRun campaign_run(const char* option, uint32_t mission)
{
    return { option, "", Setup::Campaign, {}, {}, {}, 0, false, {}, nullptr, 0, MenuExtra::None, false, mission };
}

// The battle runs.
const std::vector<SelfCheckRun>& runs()
{
    static const std::vector<SelfCheckRun> table = {
        // The smoke battle: a fight over two days between the two test units (the second attack destroys the
        // target where the data lets it). The test units count as built, so once the target's destruction has
        // played, a map with the rout rule ends player 2 and the match, won by player 1.
        { "--smoke", "move/combat/casualty/turn/sprite/menu-input integration", Setup::Smoke, smoke_battle(),
            { 1, 0, 1, 2, 2, 1 }, { { "build/native/unit-menu.ppm", 1 }, { "build/native/live-map.ppm", 0 } }, 0, false,
            {}, nullptr },
        // Each player's unit on its home cell; both players end their turns.
        { "--smoke-hq", "HQ deployment", Setup::Deployment, join({ { { 0, 20 } }, kEndTurn, kEndTurn }),
            { 0, 0, 0, 0, 2, 1 }, { { "build/native/live-map.ppm", 0 } }, 0, false, {}, nullptr },
        // The map animation ticks for 30 frames without keys.
        { "--animation-smoke", "map animation integration", Setup::Smoke, { { 0, 29 } }, { 0, 0, 0, 0, 1, 1 }, {}, 3,
            false, {}, nullptr },
        // The unit is selected, a destination two cells away picked, and the walk followed.
        { "--route-smoke", "route preview and deferred movement", Setup::Smoke,
            { { 0, 20 }, { A, 12 }, { 0, 8 }, { 0, 8 }, { A, 3 }, { 0, 40 }, { A, 20 } }, { 2, 0, 1, 0, 1, 1 },
            { { "build/native/route-preview.ppm", 52 }, { "build/native/route-moving.ppm", 56 } }, 0, true, {},
            nullptr },
        // The smoke battle with COs 20 and 4 for players 1 and 2.
        { kSmokeCoOption, "move/combat/casualty/turn/sprite/menu-input integration", Setup::Smoke, smoke_battle(),
            { 1, 0, 1, 2, 2, 1 }, { { "build/native/live-map.ppm", 0 } }, 0, false, {}, nullptr },
        // The smoke battle with the battle cutscene on: each attack plays its cutscene to its end before the
        // script goes on.
        { "--battle-smoke", "move/combat/casualty/turn/sprite/menu-input integration", Setup::Smoke,
            smoke_battle(kCutsceneWait), { 1, 0, 1, 2, 2, 1 }, { { "build/native/live-map.ppm", 0 } }, 0, false, {},
            "build/native/live-battle.ppm" },
        // Both players end day 1 on front 0 and play moves to front 1; there player 1 ends the day and player 2
        // yields, which decides front 1 and merges it into front 0; back on front 0 player 1 ends day 2 and player 2
        // yields there too, which ends the battle with player 1 the winner.
        { "--two-front-smoke", "", Setup::TwoFront,
            join({ { { 0, 20 } }, kEndTurn, kEndTurn, kEndTurn, kYield, kEndTurn, kYield, { { 0, 30 } } }), {},
            { { "build/native/two-front-live-1.ppm", 1 }, { "build/native/two-front-live-3.ppm", 3 } }, 0, false,
            { { 0, 0, 1, 1, 1 }, { 0, 0, 2, 1, 1 }, { 1, 1, 1, 2, 1 }, { 1, 1, 2, 2, 1 }, { 0, 0, 1, 2, 1 },
                { 0, 0, 2, 2, 1 } },
            nullptr },
        // The boot sequence to the title without keys; the title entry is followed to its frame 149.
        { "--boot-smoke", "", Setup::Boot, {}, {}, {}, 0, false, {}, nullptr },
        // The menu runs: from the title through the menu, the Versus map list and both setup pages to a battle on a
        // map of 2, 3 or 4 players; there a production site's list is opened and cancelled, the CO window and the
        // options opened, and the battle left for the main menu.
        { "--menu-smoke", "", Setup::Menu, {}, {}, {}, 0, false, {}, nullptr, 2 },
        { "--normal-smoke", "", Setup::Menu, {}, {}, {}, 0, false, {}, nullptr, 2 },
        { "--three-player-smoke", "", Setup::Menu, {}, {}, {}, 0, false, {}, nullptr, 3 },
        { "--four-player-smoke", "", Setup::Menu, {}, {}, {}, 0, false, {}, nullptr, 4 },
        // The menu run; back on the main menu every CO theme, the fixed tracks, the unit sounds and the fixed effects
        // are asked for, and the sound driver and the audio callback's output are checked.
        { "--audio-smoke", "", Setup::Menu, {}, {}, {}, 0, false, {}, nullptr, 2, MenuExtra::Audio },
        // The menu run, and at its end the window's pointer mapping onto the lower screen.
        { "--display-smoke", "", Setup::Menu, {}, {}, {}, 0, false, {}, nullptr, 2, MenuExtra::Display },
        // From the title through the Versus screens to a two-map battle on maps 1 and 10, through the corner wipe.
        { "--qv-launch-smoke", "", Setup::QvLaunch, {}, {}, {}, 0, false, {}, nullptr, 2 },
        // From the title through the Other Modes and Design Room pages to the map editor; there the guide is
        // dismissed, the own map chosen, an infantry of each army drawn and the map played as a test battle (the
        // invalid run draws only army 1's and must be refused while the room stays open).
        { "--design-smoke", "", Setup::Design, {}, {}, {}, 0, false, {}, nullptr, 2, MenuExtra::None, false },
        { "--design-invalid-smoke", "", Setup::Design, {}, {}, {}, 0, false, {}, nullptr, 2, MenuExtra::None, true },
        // The campaign runs: from the title through the campaign screen to mission N's battle, its dialogue skipped,
        // the turn ended (which wins the mission), the result confirmed and the world map back
        // (self_check_campaign.h).
        campaign_run("--campaign-smoke", 1),
        campaign_run("--campaign-smoke-2", 2),
        campaign_run("--campaign-smoke-4", 4),
        campaign_run("--campaign-smoke-5", 5),
        campaign_run("--campaign-smoke-6", 6),
        campaign_run("--campaign-smoke-7", 7),
        campaign_run("--campaign-smoke-8", 8),
        campaign_run("--campaign-smoke-9", 9),
        campaign_run("--campaign-smoke-10", 10),
    };
    return table;
}

// The boot run ends after this frame of the title entry; its dumps.
constexpr uint32_t kBootEntryLastFrame = 149;
constexpr uint32_t kBootEntryDumps[] = { 32, 64, 87, 124, 149 };
// The boot sequence's song.
constexpr int32_t kBootSong = 41;

// The frame of the script's end: every press and its wait.
uint32_t script_length(const SelfCheckRun& run)
{
    uint32_t frames = 0;
    for (const Press& press : run.script)
        frames += 1u + press.wait;
    return frames;
}

// The presses of the route run that take the picked direction.
constexpr size_t kRouteSteps[2] = { 2, 3 };

// The range map's value at a cell of the current map (255 outside it or without a range map).
uint32_t range_at(const BattleState& state, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= state.map_header_ptr->width || y >= state.map_header_ptr->height
        || state.range_rows[y] == nullptr)
        return 255;
    return state.range_rows[y][x];
}

// The first direction (down, right, left, up) whose cell two steps away and the cell between are in reach of the
// selected test unit; 0 when none is.
uint16_t pick_route_key()
{
    const BattleState* state = battle();
    if (state == nullptr || test_units.test_unit == nullptr)
        return 0;
    const struct {
        uint16_t key;
        int32_t dx, dy;
    } directions[] = { { D, 0, 1 }, { R, 1, 0 }, { L, -1, 0 }, { U, 0, -1 } };
    for (const auto& d : directions) {
        const uint32_t near = range_at(*state, test_units.test_unit->x + d.dx, test_units.test_unit->y + d.dy);
        const uint32_t far = range_at(*state, test_units.test_unit->x + 2 * d.dx, test_units.test_unit->y + 2 * d.dy);
        if (near >= 1 && near <= kReachLimit && far >= 1 && far <= kReachLimit)
            return d.key;
    }
    return 0;
}

// The script's key mask of a run frame (1-based).
uint16_t script_keys(const SelfCheckRun& run, uint32_t frame)
{
    uint32_t at = 1;
    for (size_t index = 0; index < run.script.size(); ++index) {
        const Press& press = run.script[index];
        if (frame == at) {
            if (run.route && (index == kRouteSteps[0] || index == kRouteSteps[1])) {
                if (progress.route_key == 0)
                    progress.route_key = pick_route_key();
                if (progress.route_key == 0)
                    progress.reason = "route smoke could not find a two-step destination\n";
                return progress.route_key;
            }
            return press.keys;
        }
        at += 1u + press.wait;
    }
    return 0;
}

// Player 2's first unit (the smoke battle's target), or nullptr.
UnitRecord* target_unit()
{
    BattleState* state = battle();
    if (state == nullptr)
        return nullptr;
    for (uint32_t slot = kUnitSlotsPerPlayer + 1; slot <= kUnitSlotsPerPlayer + kUnitSlotsUsedPerPlayer; ++slot)
        if (state->units_ptr[slot].type != 0)
            return &state->units_ptr[slot];
    return nullptr;
}

uint32_t hp_of(const UnitRecord* unit)
{
    return unit != nullptr ? unit->status & kHpMask : 0;
}

// The owner bits of the terrain byte under a unit.
uint32_t owner_under(const BattleState& state, const UnitRecord& unit)
{
    return state.map_grid_ptr->terrain[state.map_grid_ptr->row_starts[unit.y] + unit.x] >> 5;
}

void dump(const char* path)
{
    dump_frame(path);
}

// The two-front run's step of this frame, recorded when it differs from the last one.
void observe_fronts()
{
    const ProgramServices& s = program_services();
    if (screen_contexts.data_027c0288[0] == nullptr || s.rules.port_two_front_active() == 0
        || progress.course.size() >= kCourseSteps)
        return;
    const BattleState* first = screen_contexts.data_027c0288[0]->battle[0];
    const BattleState* second = screen_contexts.data_027c0288[0]->battle[1];
    const BattleState* state = battle();
    if (first == nullptr || second == nullptr || state == nullptr)
        return;
    const FrontStep step { static_cast<uint8_t>(s.rules.port_two_front_current()),
        static_cast<uint8_t>(program.rendered_front), static_cast<uint8_t>(state->current_player), first->day,
        second->day };
    if (progress.course.empty() || !(progress.course.back() == step))
        progress.course.push_back(step);
}

// The damage values one side of a fight can strike with: its damage with the counter bonus, moved by every luck
// draw its owner's luck allows (none without luck); empty when the luck range leaves the draw open.
std::vector<int32_t> smoke_strike_values(const Combatant& side, uint32_t owner, bool counter, bool luck)
{
    const int32_t percent = 100 + (counter ? Combatant_GetCounterBonus(&side) : 0);
    const int32_t damage = static_cast<int16_t>(HwDiv32(side.base_damage * percent, 100));
    if (damage == 0 || !luck)
        return { damage };
    const int32_t good = std::abs(Player_GetGoodLuck(owner));
    const int32_t bad = std::abs(Player_GetBadLuck(owner));
    if (good == 0)
        return {};
    std::vector<int32_t> values;
    for (int32_t g = 0; g < good; ++g)
        for (int32_t b = 0; b < std::max(bad, 1); ++b)
            values.push_back(std::max(damage + g - b, 0));
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// The HP pairs (attacker, defender) an attack of the unit in `attacker_slot` on the unit in `defender_slot` can
// end with by the loaded data: each side's weapon, defence and base damage as the combat forecast takes them, the
// counter bonus, every luck draw of the owners' luck ranges, the strike order and the rule for a fight in which
// both sides fall. Empty when the luck rules leave the outcome open.
std::vector<HpStep> smoke_attack_outcomes(const BattleState& state, uint32_t attacker_slot, uint32_t defender_slot)
{
    Combatant sides[2] {};
    Combatant_Init(&sides[0], attacker_slot);
    Combatant_Init(&sides[1], defender_slot);
    const int32_t distance
        = std::abs(sides[0].unit->x - sides[1].unit->x) + std::abs(sides[0].unit->y - sides[1].unit->y);
    Combatant_PickWeapon(&sides[0], &sides[1], distance, 1);
    Combatant_PickWeapon(&sides[1], &sides[0], distance, 0);
    const uint32_t owners[2] = { rules::slot_owner(attacker_slot), rules::slot_owner(defender_slot) };
    const int32_t hp[2] = { static_cast<int32_t>(hp_of(sides[0].unit)), static_cast<int32_t>(hp_of(sides[1].unit)) };
    int32_t defence[2];
    std::vector<int32_t> strikes[2];
    for (uint32_t side = 0; side < 2; ++side) {
        defence[side] = std::min(
            kDefenceMax, sides[side].defence + HwDiv32(Combat_DisplayHp(hp[side]) * sides[side].terrain_defence, 10));
        strikes[side] = smoke_strike_values(sides[side], owners[side], side == 1, state.rules.no_luck == 0);
        if (strikes[side].empty())
            return {};
    }
    const uint32_t first = CounterFirst(owners[1]) != 0 ? 1 : 0;
    const uint32_t second = 1 - first;
    std::vector<HpStep> outcomes;
    for (int32_t attacker_strike : strikes[0])
        for (int32_t defender_strike : strikes[1]) {
            const int32_t strike[2] = { attacker_strike, defender_strike };
            int32_t after[2];
            const int32_t blow = HwDiv32(Combat_DisplayHp(hp[first]) * strike[first], 10);
            after[second] = hp[second] - HwDiv32((kDefenceMax - defence[second]) * blow, 100);
            const int32_t answer = HwDiv32(Combat_DisplayHp(after[second]) * strike[second], 10);
            after[first] = hp[first] - HwDiv32((kDefenceMax - defence[first]) * answer, 100);
            // Both sides fallen: the one further below ends at 0, the other at 1.
            if (after[0] <= 0 && after[1] <= 0) {
                const bool attacker_lower = after[0] < after[1];
                after[0] = attacker_lower ? 0 : 1;
                after[1] = attacker_lower ? 1 : 0;
            }
            outcomes.push_back(
                { static_cast<uint8_t>(std::max(after[0], 0)), static_cast<uint8_t>(std::max(after[1], 0)) });
        }
    return outcomes;
}

uint32_t smoke_slot_of(const BattleState& state, const UnitRecord* unit)
{
    return static_cast<uint32_t>(unit - state.units_ptr);
}

// A changed HP step of the fight against the attacks the data allows from the units as they were at the last
// poll, with test_unit on the cell it fired from.
void smoke_check_fight_step(BattleState& state, const HpStep& step)
{
    SmokeUnitWatch& watch = progress.watch;
    const uint32_t slot = smoke_slot_of(state, test_units.test_unit);
    const UnitRecord unit_now = *test_units.test_unit;
    const UnitRecord target_now = state.units_ptr[watch.target_slot];
    *test_units.test_unit = watch.unit;
    test_units.test_unit->x = unit_now.x;
    test_units.test_unit->y = unit_now.y;
    state.units_ptr[watch.target_slot] = watch.target;
    const std::vector<HpStep> outcomes = smoke_attack_outcomes(state, slot, watch.target_slot);
    *test_units.test_unit = unit_now;
    state.units_ptr[watch.target_slot] = target_now;
    if (outcomes.empty()) {
        port_diagnostic("Smoke fight: the luck rules leave the attack's outcome open; its HP are not compared");
        return;
    }
    if (std::find(outcomes.begin(), outcomes.end(), step) != outcomes.end())
        return;
    watch.wrong = "a fight's HP is not one the combat data allows";
    for (const HpStep& outcome : outcomes)
        port_diagnostic("Smoke fight: the attack from HP %u and %u may end with %u and %u",
            static_cast<unsigned>(hp_of(&watch.unit)), static_cast<unsigned>(hp_of(&watch.target)),
            static_cast<unsigned>(outcome.unit_hp), static_cast<unsigned>(outcome.target_hp));
}

// The battle run's HP step of this frame, recorded (and checked against the data) when it differs from the last
// one.
void observe_fight(BattleState& state)
{
    if (test_units.test_unit == nullptr || progress.fight.size() >= kCourseSteps)
        return;
    const HpStep step { static_cast<uint8_t>(hp_of(test_units.test_unit)), static_cast<uint8_t>(hp_of(target_unit())) };
    if (progress.fight.empty() || !(progress.fight.back() == step)) {
        if (!progress.fight.empty() && progress.watch.placed)
            smoke_check_fight_step(state, step);
        progress.fight.push_back(step);
    }
}

// The cell the run's script takes test_unit to (the route run's once its direction is picked).
bool smoke_destination(const SelfCheckRun& run, int32_t* x, int32_t* y)
{
    int32_t dx = run.expected.dx;
    int32_t dy = run.expected.dy;
    if (run.route) {
        const int32_t steps = run.expected.dx;
        switch (progress.route_key) {
        case D: dx = 0, dy = steps; break;
        case U: dx = 0, dy = -steps; break;
        case R: dx = steps, dy = 0; break;
        case L: dx = -steps, dy = 0; break;
        default: return false;
        }
    }
    *x = progress.watch.start_x + dx;
    *y = progress.watch.start_y + dy;
    return true;
}

// test_unit's fuel by its fuel rules: a move takes the fuel of the range map's cost to the destination, each of
// player 1's days from the second takes the unit's daily burn where it stands, and then its owner's cell of a kind
// its type is repaired on fills it.
void smoke_observe_fuel(const SelfCheckRun& run, const BattleState& state)
{
    SmokeUnitWatch& watch = progress.watch;
    if (test_units.test_unit == nullptr || !watch.placed)
        return;
    int32_t x = 0;
    int32_t y = 0;
    const bool moving = smoke_destination(run, &x, &y) && (x != watch.start_x || y != watch.start_y);
    const bool at_start = test_units.test_unit->x == watch.start_x && test_units.test_unit->y == watch.start_y;
    if (moving && at_start) {
        const uint32_t cost = range_at(state, x, y);
        if (cost >= 1 && cost <= kReachLimit)
            watch.move_cost = static_cast<int32_t>(cost);
    }
    if (watch.unit.x != test_units.test_unit->x || watch.unit.y != test_units.test_unit->y) {
        if (watch.move_cost < 0 && watch.wrong == nullptr)
            watch.wrong = "test unit moved without a range map to its destination";
        else if (test_units.test_unit->type != kTypeSpecial)
            watch.fuel -= std::min<uint32_t>(
                watch.fuel, static_cast<uint32_t>(watch.move_cost) * static_cast<uint32_t>(Player_GetFuelRate(1)));
    }
    if ((state.day != watch.day || state.current_player != watch.player) && state.current_player == 1
        && state.day >= 2) {
        watch.fuel
            -= std::min<uint32_t>(watch.fuel, static_cast<uint32_t>(Unit_GetDailyFuelBurn(test_units.test_unit)));
        const uint8_t attribute
            = state.map_grid_ptr
                  ->terrain[state.map_grid_ptr->row_starts[test_units.test_unit->y] + test_units.test_unit->x];
        if (rules::attribute_owner(attribute) == 1
            && UnitType_RepairsOn(test_units.test_unit->type, rules::attribute_kind(attribute)) != 0)
            watch.fuel = presentation_tables.Ov000_gUnitStats[test_units.test_unit->type].max_fuel & kFuelMask;
    }
}

// Keeps both test units' records, the day and the player of this poll for the next one.
void smoke_remember_units(const BattleState& state)
{
    SmokeUnitWatch& watch = progress.watch;
    if (test_units.test_unit == nullptr || !watch.placed)
        return;
    watch.unit = *test_units.test_unit;
    watch.target = state.units_ptr[watch.target_slot];
    watch.day = state.day;
    watch.player = state.current_player;
}

// The match's end as the victory check leaves it in this frame, which the battle plays after this poll: when no map
// effect (a unit's destruction among them) and no cutscene holds the check, it runs on the units the players hold
// now. `played` is false at the end point, after which no frame is played.
void smoke_observe_match(const BattleState& state, bool played)
{
    SmokeMatch& match = progress.watch.match;
    if (!progress.watch.placed || !played || PortRetailAi_CaptureViewPending() != 0
        || program_services().cutscene.port_cutscene_active() != 0)
        return;
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        const uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
        match.sides[player].has_units = false;
        for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot)
            if (state.units_ptr[slot].type != 0)
                match.sides[player].has_units = true;
    }
    self_check_match_check(match);
}

// The boot run's poll: follows the sequence and then the title entry; 0 ends the run.
int boot_poll()
{
    const ProgramServices& s = program_services();
    BootWatch& boot = progress.boot;
    if (s.front.port_front_intro_active() != 0) {
        boot.booted = true;
        boot.last_scene = s.intro.port_boot_sequence_scene();
        return 1;
    }
    // Fixed: a boot sequence that could not start, or stopped at a scene, is reported ("Boot sequence skipped: ...")
    // and closed, and the title comes up without it; the run used to follow that title and pass.
    if (front_state.boot_failures != 0)
        return 0;
    if (!boot.booted)
        return 1;
    boot.ended = true;
    ++boot.entry_frame;
    return boot.entry_frame <= kBootEntryLastFrame ? 1 : 0;
}

// The boot run's presentation: in single-screen mode a boot frame must be the one shown; the title entry's frames
// are dumped.
void boot_present()
{
    const ProgramServices& s = program_services();
    BootWatch& boot = progress.boot;
    const bool dual = s.port.port_sdl_dual() != 0;
    if (!dual && s.front.port_front_intro_frame() != 0 && s.port.port_sdl_showing_upper() == 0)
        boot.misrouted = true;
    for (uint32_t frame : kBootEntryDumps)
        if (boot.ended && boot.entry_frame == frame) {
            char path[64];
            std::snprintf(path, sizeof(path), "%s/title-entry-%s-%03u.ppm", kDumpFolder, dual ? "dual" : "single",
                static_cast<unsigned>(frame));
            dump(path);
        }
}

// The boot run's music: notes the boot sequence's song.
void boot_music(int32_t track)
{
    if (track == kBootSong)
        progress.boot.intro_music = true;
    progress.before.port.port_sdl_music(track);
}

void print_failure(const char* reason);

// The menu runs: a front-end step every kMenuStep frames (one frame with a key, the rest without), within
// kMenuFrontGuard front-end frames; the battle's script by battle frame; the end kMenuReturnFrames frames after the
// return to the main menu.
constexpr uint32_t kMenuStep = 6;
constexpr uint32_t kMenuFrontGuard = 220;
// The map list's frames count apart, within kMenuListGuard: a map takes at most 5 tab keys, 37 Right and 4 Down on
// the one-screen list of the whole catalogue (on the grid fewer: 5 tab keys, 6 pages, 2 columns, 8 rows) and A; the
// two-map run picks two.
constexpr uint32_t kMenuListGuard
    = 2 * kMenuStep * (kVersusTabs - 1 + kVersusCatalogSize / kVersusListRows + kVersusListRows - 1 + 1);
constexpr uint32_t kMenuReturnFrames = 10;
// The audio run waits after its requests until an effect has been heard, at most this many frames.
constexpr uint32_t kAudioWaitFrames = 120;
constexpr uint32_t kMenuVersusRow = 2;
constexpr uint32_t kMenuFrontDumps[] = { 0, 4, 26 };
constexpr uint32_t kMenuBattleDumps[] = { 2, 10, 22 };
// The battle frames of the script: the cursor on a production site and its list opened, checked and cancelled;
// the field menu's CO window opened, checked and closed; the options opened and checked, Leave Battle confirmed.
enum MenuCue : uint32_t {
    kCueSite = 30,
    kCueSiteOpen = 32,
    kCueSiteCheck = 40,
    kCueSiteCancel = 42,
    kCueSiteClosed = 48,
    kCueField = 56,
    kCueCo = 62,
    kCueCoCheck = 70,
    kCueCoClose = 72,
    kCueFieldClose = 78,
    kCueField2 = 86,
    kCueDown1 = 92,
    kCueDown2 = 98,
    kCueOptions = 104,
    kCueOptionsCheck = 110,
    kCueLeaveRow = 112,
    kCueLeave = 118,
    kCueYesRow = 124,
    kCueYes = 130,
};
// A menu run whose battle (its windows and the way back to the main menu) passes this frame has failed, with this
// line.
constexpr uint32_t kMenuBattleGuard = 400;
constexpr const char* kMenuPopupTimeout = "battle popup return smoke timed out\n";

// The list index of map `id` on the map list, or -1.
int32_t map_list_index(uint32_t id)
{
    for (uint32_t index = 0; index < versus_list.visible_count; ++index)
        if (versus_list.maps[index].map_id == id)
            return static_cast<int32_t>(index);
    return -1;
}

// The key that takes the map list's choice towards list index `want`, the way the list lays out its entries: R to
// the next tab that holds entries until the wanted tab shows; then on the two-screen grid (pages of three columns of
// nine rows, Down wrapping inside a column) X to the wanted page, Right to its column and Down to its row, and on the
// one-screen list (Down through the whole tab) Right, five entries on, while the entry lies five or more ahead, then
// Down. A once the wanted entry is chosen.
uint16_t map_list_key(uint32_t want)
{
    if (versus_list.playlist != versus_list.maps[want].group - kMapCategoryVersusFirst)
        return kKeyR;
    const VersusTab tab = versus_tab();
    const uint32_t at = versus_list.choice - tab.first;
    const uint32_t target = want - tab.first;
    if (at == target)
        return A;
    if (front_state.dual_layout != 0) {
        if (at / kVersusGridPage != target / kVersusGridPage)
            return kKeyX;
        return at % kVersusGridPage / kVersusGridRows != target % kVersusGridPage / kVersusGridRows ? R : D;
    }
    return (target + tab.count - at) % tab.count >= kVersusListRows ? R : D;
}

// Ends the menu run on the map list: the catalogue at hand offers nothing it can pick.
uint16_t menu_no_map(const char* what)
{
    progress.reason_text
        = std::string("menu smoke found ") + what + " on the map list\nmenu smoke did not reach battle\n";
    progress.reason = progress.reason_text.c_str();
    return 0;
}

// The menu run's map: the first entry of the list (in the list's order: by tab, then by row) with the run's player
// count.
uint16_t menu_map_key(const SelfCheckRun& run)
{
    for (uint32_t index = 0; index < versus_list.visible_count; ++index)
        if (versus_list.maps[index].player_count == run.players)
            return map_list_key(index);
    char what[32];
    std::snprintf(what, sizeof(what), "no %u-player map", static_cast<unsigned>(run.players));
    return menu_no_map(what);
}

// The front-end key of a menu run's step, by screen: through the title, the menu's top page to Versus, its New, the
// normal battle, the map list to the first map of the run's player count, and both setup pages to the launch.
uint16_t menu_front_key(const SelfCheckRun& run)
{
    const ProgramServices& s = program_services();
    MenuWatch& menu = progress.menu;
    switch (s.front.port_front_screen()) {
    case FRONT_TITLE: return S;
    case FRONT_MAIN_MENU:
        if (!menu.top_page_done) {
            if (static_cast<uint32_t>(s.front.port_front_selection()) != kMenuVersusRow)
                return D;
            menu.top_page_done = true;
        }
        return A;
    case FRONT_VERSUS_TYPE: return A;
    case FRONT_MAP_LIST: return menu_map_key(run);
    case FRONT_SETUP_COS: return A;
    case FRONT_SETUP_RULES: return S;
    default: return 0;
    }
}

// A production site of player 1 without a unit on it: its cell, or false.
bool menu_production_site(const BattleState& state, int32_t* x, int32_t* y)
{
    const MapHeader& header = *state.map_header_ptr;
    for (uint32_t row = 0; row < header.height && row < kMapMaxSide; ++row)
        for (uint32_t column = 0; column < header.width; ++column) {
            const uint32_t index = state.map_grid_ptr->row_starts[row] + column;
            const uint8_t attribute = state.map_grid_ptr->terrain[index];
            const uint32_t kind = rules::attribute_kind(attribute);
            if ((kind == kKindBase || kind == kKindAirport || kind == kKindPort)
                && rules::attribute_owner(attribute) == 1 && state.map_grid_ptr->all_units[index] == 0) {
                *x = static_cast<int32_t>(column);
                *y = static_cast<int32_t>(row);
                return true;
            }
        }
    return false;
}

// The battle as launched: the chosen map with the run's player count, player 1 human, the others computer-played,
// the players past the map's count absent.
bool menu_launch_matches(const SelfCheckRun& run, const BattleState& state)
{
    if (state.map_header_ptr->map_id != progress.menu.map_id || state.map_header_ptr->player_count != run.players)
        return false;
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        const uint8_t expected
            = player > run.players ? kControllerAbsent : (player == 1 ? kControllerHuman : kControllerComputer);
        if (state.rules.controller[player] != expected || state.players_ptr[player].controller != expected)
            return false;
    }
    return true;
}

// The battle's key of a menu run at battle frame `frame`.
uint16_t menu_battle_key(uint32_t frame)
{
    const ProgramServices& s = program_services();
    MenuWatch& menu = progress.menu;
    const int32_t kind = s.battle_view.port_menu_kind();
    switch (frame) {
    case kCueSite: {
        int32_t x = 0;
        int32_t y = 0;
        const BattleState* state = battle();
        if (state == nullptr || !menu_production_site(*state, &x, &y)) {
            progress.reason = "menu smoke found no owned production tile\n";
            return 0;
        }
        s.battle_view.port_map_cursor_set(x, y);
        return 0;
    }
    case kCueSiteOpen:
    case kCueField:
    case kCueField2: return frame == kCueSiteOpen ? A : S;
    case kCueSiteCheck: menu.production = kind == MENU_FACTORY; return 0;
    case kCueSiteCancel:
    case kCueCoClose:
    case kCueFieldClose: return kKeyB;
    case kCueSiteClosed: menu.production_closed = kind == 0; return 0;
    case kCueCo:
    case kCueOptions:
    case kCueLeave:
    case kCueYes: return A;
    case kCueCoCheck: menu.co_window = kind == MENU_CO_INFO; return 0;
    case kCueDown1:
    case kCueDown2:
    case kCueYesRow: return D;
    case kCueOptionsCheck: menu.options = kind == MENU_OPTIONS; return 0;
    case kCueLeaveRow: return U;
    default: return 0;
    }
}

// The two-map run's maps where the two-map list holds both, and the battle frames it runs after the launch.
constexpr uint32_t kQvMaps[2] = { 1, 10 };
constexpr uint32_t kQvBattleFrames = 12;
constexpr uint32_t kQvTwoMapRow = 1;
constexpr int32_t kQvWipeDump = 270;

// The single-screen half of the two-map run, by battle frame: the upper (other front's) view opened after the opening
// wipe, cursor keys given while it shows and still held after the swap back, a press after their release, then
// player 1's turn ended by the field menu with the upper view opened again while the computer plays; the run ends
// once play has moved to front 1 and the window is back on the lower screen.
constexpr uint32_t kQvUpperOpen = 19; // swap requested after this frame's presentation
constexpr uint32_t kQvUpperClose = 30; // swap back requested after this frame's presentation
constexpr uint32_t kQvHeldEnd = 36; // the key is held through this frame
constexpr uint32_t kQvPress = 41; // the press after the release
constexpr uint32_t kQvPressChecked = 50;
constexpr uint32_t kQvEndTurnFrom = 51; // the field menu's end of turn from this frame
constexpr uint32_t kQvSingleGuard = 4000;

// The two-map run's maps from the two-map list at hand: maps 1 and 10 where it holds both, else its first and its
// last entry (the same map twice on a list of one).
void qv_choose_maps()
{
    MenuWatch& menu = progress.menu;
    if (menu.qv_maps[0] != 0 || versus_list.visible_count == 0)
        return;
    if (map_list_index(kQvMaps[0]) >= 0 && map_list_index(kQvMaps[1]) >= 0) {
        menu.qv_maps[0] = kQvMaps[0];
        menu.qv_maps[1] = kQvMaps[1];
        return;
    }
    menu.qv_maps[0] = versus_list.maps[0].map_id;
    menu.qv_maps[1] = versus_list.maps[versus_list.visible_count - 1].map_id;
}

// The two-map run's front-end key: the two-map battle type, then on the map list the first and the second map in
// turn.
uint16_t qv_front_key(const SelfCheckRun& run)
{
    const ProgramServices& s = program_services();
    MenuWatch& menu = progress.menu;
    const int32_t screen = s.front.port_front_screen();
    if (screen == FRONT_VERSUS_TYPE)
        return static_cast<uint32_t>(s.front.port_front_selection()) == kQvTwoMapRow ? A : D;
    if (screen != FRONT_MAP_LIST)
        return menu_front_key(run);
    qv_choose_maps();
    const int32_t want = map_list_index(menu.qv_maps[std::min<uint32_t>(menu.qv_picks, 1)]);
    if (want < 0)
        return menu_no_map("no map");
    const uint16_t key = map_list_key(static_cast<uint32_t>(want));
    if (key == A)
        ++menu.qv_picks;
    return key;
}

// The single-screen half's keys and checks of this battle frame; 0 ends the run.
int qv_single_poll(uint16_t* keys)
{
    const ProgramServices& s = program_services();
    MenuWatch& menu = progress.menu;
    const uint32_t f = menu.battle_frames;
    const BattleState* state = battle();
    if (state == nullptr || f > kQvSingleGuard)
        return 0;
    const int32_t cursor = state->cursor_x;
    if (f == kQvUpperOpen)
        menu.qv_key = cursor + 1 < state->map_header_ptr->width ? kKeyRight : kKeyLeft;
    if (f > kQvUpperOpen && f <= kQvUpperClose) {
        *keys = menu.qv_key;
        if (s.port.port_sdl_showing_upper() == 0)
            menu.qv_cursor = -2; // the upper view was not shown
    } else if (f > kQvUpperClose && f <= kQvHeldEnd) {
        menu.qv_read_only = menu.qv_read_only || (f == kQvUpperClose + 1 && cursor == menu.qv_cursor);
        *keys = menu.qv_key;
    } else if (f == kQvHeldEnd + 1) {
        menu.qv_held = menu.qv_read_only && cursor == menu.qv_cursor;
    } else if (f == kQvPress) {
        *keys = menu.qv_key;
    } else if (f == kQvPressChecked) {
        menu.qv_released = menu.qv_held && cursor != menu.qv_cursor;
    } else if (f >= kQvEndTurnFrom && menu.qv_turn_ended == 0) {
        uint32_t at = kQvEndTurnFrom;
        for (const Press& press : kEndTurn) {
            if (f == at)
                *keys = press.keys;
            at += 1u + press.wait;
        }
        if (f >= at && s.rules.port_two_front_current() == 0 && state->current_player != 1)
            menu.qv_turn_ended = f;
    } else if (menu.qv_turn_ended != 0 && !menu.qv_handoff && s.rules.port_two_front_current() == 1) {
        // Play moved to front 1: the window follows it to the lower screen and holds the keys.
        menu.qv_handoff = s.port.port_sdl_showing_upper() == 0 && program_state::program.linked_display[1] == 1;
        if (!menu.qv_handoff)
            return 0;
    }
    return menu.qv_handoff_dumped ? 0 : 1;
}

int menu_poll(const SelfCheckRun& run, uint16_t* keys)
{
    const ProgramServices& s = program_services();
    MenuWatch& menu = progress.menu;
    *keys = 0;
    if (main_loop_front_end() != 0) {
        if (menu.launched) {
            menu.returned = s.front.port_front_screen() == FRONT_MAIN_MENU;
            // Fixed: a battle left for another screen than the main menu kept the run waiting until the frame guard
            // of the battle runs; the frames until the main menu comes back count against the battle's guard.
            if (!menu.returned && ++menu.battle_frames > kMenuBattleGuard) {
                progress.reason = kMenuPopupTimeout;
                return 0;
            }
            if (menu.returned && run.extra == MenuExtra::Audio && !menu.sounds_requested) {
                self_check_audio_requests(progress.before.port.port_sdl_music, progress.before.port.port_sdl_effect);
                menu.sounds_requested = true;
            }
            if (!menu.returned || ++menu.return_frames <= kMenuReturnFrames)
                return 1;
            // The audio run lets the last effects play until the output shows one.
            return run.extra == MenuExtra::Audio && port_sdl_effect_output() == 0
                    && menu.return_frames <= kAudioWaitFrames
                ? 1
                : 0;
        }
        if (menu.front_frames - menu.list_frames > kMenuFrontGuard || menu.list_frames > kMenuListGuard) {
            port_diagnostic("Menu run: front-end frames %u (%u on the map list), screen %d, tab %u, choice %u",
                static_cast<unsigned>(menu.front_frames), static_cast<unsigned>(menu.list_frames),
                static_cast<int>(s.front.port_front_screen()), static_cast<unsigned>(versus_list.playlist),
                static_cast<unsigned>(versus_list.choice));
            progress.reason = "menu smoke did not reach battle\n";
            return 0;
        }
        if (menu.front_frames % kMenuStep == kMenuStep - 1)
            *keys = run.setup == Setup::QvLaunch ? qv_front_key(run) : menu_front_key(run);
        menu.map_id = s.front.port_front_map_id();
        return progress.reason != nullptr ? 0 : 1;
    }
    if (!menu.launched) {
        menu.launched = true;
        const BattleState* state = battle();
        menu.launch_ok = state != nullptr && menu_launch_matches(run, *state);
        port_diagnostic("Menu run: battle launched on map %u after %u front-end frames (%u on the map list)",
            static_cast<unsigned>(menu.map_id), static_cast<unsigned>(menu.front_frames),
            static_cast<unsigned>(menu.list_frames));
        const ScreenContext* context = screen_contexts.data_027c0288[0];
        menu.qv_pair = context != nullptr && context->battle[0] != nullptr && context->battle[1] != nullptr
            && context->battle[0]->map_header_ptr->map_id == menu.qv_maps[0]
            && context->battle[1]->map_header_ptr->map_id == menu.qv_maps[1];
    }
    ++menu.battle_frames;
    if (run.setup == Setup::QvLaunch)
        return s.port.port_sdl_dual() != 0 ? (menu.battle_frames > kQvBattleFrames ? 0 : 1) : qv_single_poll(keys);
    if (menu.battle_frames > kMenuBattleGuard) {
        progress.reason = kMenuPopupTimeout;
        return 0;
    }
    *keys = menu_battle_key(menu.battle_frames);
    return progress.reason != nullptr ? 0 : 1;
}

// The single-screen half's swaps and dumps after this battle frame's presentation.
void qv_single_present()
{
    MenuWatch& menu = progress.menu;
    const uint32_t f = menu.battle_frames;
    if (program_services().port.port_sdl_dual() != 0 || battle() == nullptr)
        return;
    if (f == kQvUpperOpen) {
        menu.qv_cursor = battle()->cursor_x;
        port_sdl_request_screen_swap();
    } else if (f == kQvUpperOpen + 2) {
        dump("build/native/qv-single-other-front.ppm");
    } else if (f == kQvUpperClose) {
        port_sdl_request_screen_swap();
    } else if (menu.qv_turn_ended == f) {
        // The computer plays on: the player looks at the other front meanwhile.
        port_sdl_request_screen_swap();
    } else if (menu.qv_handoff && !menu.qv_handoff_dumped) {
        dump("build/native/qv-single-secondary-active.ppm");
        menu.qv_handoff_dumped = true;
    }
}

void menu_present()
{
    MenuWatch& menu = progress.menu;
    char path[64];
    if (!menu.launched && program_services().front.port_front_screen() == FRONT_MAP_LIST)
        ++menu.list_frames;
    if (!menu.launched && progress.current->setup == Setup::QvLaunch) {
        if (program_state::program.battle_wipe_close == kQvWipeDump)
            dump("build/native/versus-corner-wipe.ppm");
        if (program_state::program.battle_wipe_close == kWipeLength)
            dump("build/native/versus-corner-wipe-full.ppm");
        ++menu.front_frames;
        return;
    }
    if (!menu.launched) {
        for (uint32_t frame : kMenuFrontDumps)
            if (menu.front_frames == frame) {
                std::snprintf(path, sizeof(path), "%s/menu-live-%03u.ppm", kDumpFolder, static_cast<unsigned>(frame));
                dump(path);
            }
        ++menu.front_frames;
        return;
    }
    if (progress.current->setup == Setup::QvLaunch) {
        qv_single_present();
        return;
    }
    if (menu.returned) {
        if (menu.return_frames == kMenuReturnFrames) {
            std::snprintf(path, sizeof(path), "%s/menu-live-return.ppm", kDumpFolder);
            dump(path);
        }
        return;
    }
    for (uint32_t frame : kMenuBattleDumps)
        if (menu.battle_frames == frame) {
            std::snprintf(path, sizeof(path), "%s/menu-co-options-%02u.ppm", kDumpFolder, static_cast<unsigned>(frame));
            dump(path);
        }
}

// The two-map run's end: both fronts hold the picked maps.
bool qv_finish()
{
    const MenuWatch& menu = progress.menu;
    if (!menu.launched || !menu.qv_pair) {
        std::fputs("QV launch smoke did not start the selected map pair\n", stderr);
        return false;
    }
    std::printf("PASS: QV Battle launched from Versus with maps %u and %u\n", static_cast<unsigned>(menu.qv_maps[0]),
        static_cast<unsigned>(menu.qv_maps[1]));
    if (program_services().port.port_sdl_dual() != 0)
        return true;
    if (!menu.qv_read_only || !menu.qv_held || !menu.qv_released || !menu.qv_handoff || !menu.qv_handoff_dumped) {
        print_failure("smoke state assertion");
        port_diagnostic("QV single-screen run: upper view read-only %d, held key ignored %d, press after release "
                        "moved %d, turn over at frame %u, front 1 active on the lower screen %d",
            menu.qv_read_only ? 1 : 0, menu.qv_held ? 1 : 0, menu.qv_released ? 1 : 0,
            static_cast<unsigned>(menu.qv_turn_ended), menu.qv_handoff ? 1 : 0);
        return false;
    }
    std::printf("PASS: read-only upper preview, input release, and automatic active-front handoff\n");
    return true;
}

// The menu run's end: the battle was the one set up, every window was seen, and the main menu came back.
bool menu_finish(const SelfCheckRun& run)
{
    const MenuWatch& menu = progress.menu;
    if (!menu.launched || !menu.launch_ok || !menu.production || !menu.production_closed || !menu.co_window
        || !menu.options || !menu.returned) {
        print_failure("smoke state assertion");
        port_diagnostic("Menu run: launched %d (as set up %d, map %u), production list %d closed %d, CO window %d, "
                        "options %d, main menu again %d",
            menu.launched ? 1 : 0, menu.launch_ok ? 1 : 0, static_cast<unsigned>(menu.map_id), menu.production ? 1 : 0,
            menu.production_closed ? 1 : 0, menu.co_window ? 1 : 0, menu.options ? 1 : 0, menu.returned ? 1 : 0);
        return false;
    }
    if (run.extra == MenuExtra::Audio)
        return self_check_audio_finish();
    if (run.extra == MenuExtra::Display)
        return self_check_display_finish();
    std::printf("PASS: SDL %u-player Versus launch, dual production preview/cancel, CO/Options and return to main "
                "menu\n",
        static_cast<unsigned>(run.players));
    return true;
}

// The Design Room runs: front-end keys by front-end frame, from the title to the map editor, the guide dismissed
// (from 42 frames after the opening), the kind switched twice (new drafts, retail drafts, the own map), an
// infantry placed for army 1 and (the valid run) for army 2 beside it, and Select.
struct DesignKey {
    uint32_t frame;
    uint16_t keys;
};
constexpr uint16_t kDesignShoulders = kKeyL | kKeyR;
constexpr DesignKey kDesignKeys[] = { { 10, kKeyStart }, { 100, kKeyRight }, { 120, D }, { 124, D }, { 128, D },
    { 132, A }, { 152, D }, { 156, A }, { 202, kKeyB }, { 220, kDesignShoulders }, { 224, kDesignShoulders },
    { 228, S }, { 232, A }, { 236, R }, { 240, kKeyY }, { 244, A }, { 248, kKeySelect } };
// The army-2 infantry is skipped by the invalid run.
constexpr uint32_t kDesignSecondUnitFrame = 244;
// A run that has not launched (or, invalid, been refused) by this front-end frame has failed; the battle frame of
// the dump and the end; the invalid run's end.
constexpr uint32_t kDesignFrontGuard = 320;
constexpr uint32_t kDesignDumpFrame = 10;
constexpr uint32_t kDesignBattleFrames = 12;
constexpr uint32_t kDesignRefusedFrame = 260;
constexpr const char* kDesignDump = "build/native/design-live-test-battle.ppm";

int design_poll(const SelfCheckRun& run, uint16_t* keys)
{
    const ProgramServices& s = program_services();
    DesignWatch& design = progress.design;
    *keys = 0;
    if (main_loop_front_end() != 0) {
        if (design.launched)
            return 0; // back from the test battle
        design.room = design.room || s.front.port_front_screen() == FRONT_DESIGN;
        if (run.invalid_draft && design.front_frames >= kDesignRefusedFrame)
            return 0;
        if (design.front_frames > kDesignFrontGuard) {
            progress.reason = "Design smoke did not start a draft\n";
            return 0;
        }
        for (const DesignKey& key : kDesignKeys)
            if (key.frame == design.front_frames && !(run.invalid_draft && key.frame == kDesignSecondUnitFrame))
                *keys = key.keys;
        return 1;
    }
    design.launched = true;
    ++design.battle_frames;
    return design.battle_frames > kDesignBattleFrames ? 0 : 1;
}

void design_present()
{
    DesignWatch& design = progress.design;
    if (!design.launched) {
        ++design.front_frames;
        return;
    }
    if (design.battle_frames == kDesignDumpFrame && !design.dumped) {
        dump(kDesignDump);
        design.dumped = true;
    }
}

// The Design Room run's end: the test battle ran and was dumped, or (invalid) the draft was refused with the check's
// text while the room stayed open.
bool design_finish(const SelfCheckRun& run)
{
    const DesignWatch& design = progress.design;
    const int32_t screen = program_services().front.port_front_screen();
    if (run.invalid_draft) {
        if (design.room && !design.launched && screen == FRONT_DESIGN && design_status_is(kDesignPlaceUnits)) {
            std::printf("PASS: SDL Design Room rejected an invalid draft and stayed open\n");
            return true;
        }
    } else if (design.room && design.launched && design.dumped) {
        std::printf("PASS: SDL Design Room launched and rendered its test battle\n");
        return true;
    }
    if (!design.room || (!run.invalid_draft && !design.launched)) {
        std::fputs("Design smoke did not start a draft\n", stderr);
        return false;
    }
    print_failure("smoke state assertion");
    port_diagnostic("Design run: room %d, launched %d, dumped %d, screen %d, status %s", design.room ? 1 : 0,
        design.launched ? 1 : 0, design.dumped ? 1 : 0, static_cast<int>(screen),
        design_room.design_status != nullptr ? design_room.design_status : "(none)");
    return false;
}

int run_poll(uint16_t* keys)
{
    if (progress.before.port.port_sdl_poll(keys) == 0)
        return 0;
    ++progress.frame;
    const SelfCheckRun& run = *progress.current;
    if (progress.frame > kBattleFrameGuard) {
        progress.reason = "campaign live smoke exceeded frame guard\n";
        return 0;
    }
    if (run.setup == Setup::Boot) {
        *keys = 0;
        return boot_poll();
    }
    if (run.setup == Setup::Menu || run.setup == Setup::QvLaunch)
        return menu_poll(run, keys);
    if (run.setup == Setup::Design)
        return design_poll(run, keys);
    if (run.setup == Setup::Campaign)
        return self_check_campaign_poll(keys, &progress.reason);
    if (run.setup == Setup::TwoFront) {
        observe_fronts();
    } else if (BattleState* state = battle(); state != nullptr) {
        observe_fight(*state);
        smoke_observe_fuel(run, *state);
        smoke_remember_units(*state);
        smoke_observe_match(*state, progress.frame <= script_length(run));
    }
    if (progress.frame > script_length(run))
        return 0;
    *keys = script_keys(run, progress.frame);
    return progress.reason != nullptr ? 0 : 1;
}

int run_present(const uint32_t* lower)
{
    int result = progress.before.port.port_sdl_present(lower);
    const SelfCheckRun& run = *progress.current;
    if (run.setup == Setup::Boot) {
        boot_present();
        return result;
    }
    if (run.setup == Setup::Menu || run.setup == Setup::QvLaunch) {
        menu_present();
        return result;
    }
    if (run.setup == Setup::Design) {
        design_present();
        return result;
    }
    if (run.setup == Setup::Campaign) {
        self_check_campaign_present();
        return result;
    }
    if (run.every != 0 && progress.frame % run.every == 0) {
        char path[64];
        std::snprintf(path, sizeof(path), "build/native/animation-%03u.ppm", static_cast<unsigned>(progress.frame));
        dump(path);
    }
    for (const auto& [path, frame] : run.dumps)
        if (frame != 0 && frame == progress.frame)
            dump(path);
    // The scene frame just drawn (the cutscene's frame count has moved past it); the first cutscene only.
    const ProgramServices& s = progress.before;
    if (run.cutscene_dump != nullptr && !progress.cutscene_dumped && s.cutscene.port_cutscene_active() != 0
        && port_cutscene_phase() == 2 && port_cutscene_frame() == kCutsceneDumpFrame + 1) {
        dump(run.cutscene_dump);
        progress.cutscene_dumped = true;
    }
    return result;
}

// The two-front run: the course of turns and fronts went as expected; both fronts hold their maps and are
// decided, front 1 merged into front 0 (each player's second CO there is its CO of front 1), and the main result
// is shown on front 0 with player 1 the winner.
bool two_front_matches(const SelfCheckRun& run)
{
    const ProgramServices& s = program_services();
    if (progress.course != run.course || screen_contexts.data_027c0288[0] == nullptr
        || s.rules.port_two_front_active() == 0 || s.rules.port_two_front_current() != 0)
        return false;
    const BattleState* first = screen_contexts.data_027c0288[0]->battle[0];
    const BattleState* second = screen_contexts.data_027c0288[0]->battle[1];
    if (first == nullptr || second == nullptr || first->map_header_ptr->map_id != kTwoFrontSmokeMaps[0]
        || second->map_header_ptr->map_id != kTwoFrontSmokeMaps[1] || first->map_header_ptr->front_finished != 1
        || second->map_header_ptr->front_finished != 1)
        return false;
    for (uint32_t player = 1; player <= 2; ++player)
        if ((first->players_ptr[player].co_slot[1] & kCoIdMask) != kTwoFrontMergedCos[player - 1])
            return false;
    return port_match_front_finished(0) == 1 && port_match_front_finished(1) == 1 && s.rules.port_match_winner() == 1
        && match_results_visible() == 1;
}

// The end state against the run's expectation.
bool state_matches(const SelfCheckRun& run)
{
    if (run.setup == Setup::TwoFront)
        return two_front_matches(run);
    const BattleState* state = battle();
    if (state == nullptr || test_units.test_unit == nullptr)
        return false;
    const Expected& e = run.expected;
    const SmokeUnitWatch& watch = progress.watch;
    const uint32_t acted = (test_units.test_unit->flags & rules::kFlagActed) != 0 ? 1 : 0;
    int32_t x = 0;
    int32_t y = 0;
    if (watch.wrong != nullptr || !watch.placed || !smoke_destination(run, &x, &y) || progress.fight.empty())
        return false;
    // The fight: every change was an attack's outcome (checked as it came), no more of them than the script's
    // attacks, and the last one is the units' HP now.
    const HpStep last { static_cast<uint8_t>(hp_of(test_units.test_unit)), static_cast<uint8_t>(hp_of(target_unit())) };
    const uint32_t index = static_cast<uint32_t>(state->map_grid_ptr->row_starts[y] + x);
    return progress.fight.size() <= 1u + e.attacks && progress.fight.back() == last
        && test_units.test_unit->type == kTypeFoot && test_units.test_unit->x == x && test_units.test_unit->y == y
        && acted == e.acted && (test_units.test_unit->fuel & kFuelMask) == watch.fuel && state->day == e.day
        && state->current_player == e.player && index < watch.owners.size()
        && owner_under(*state, *test_units.test_unit) == watch.owners[index]
        && port_match_finished() == watch.match.finished && port_match_winner() == watch.match.winner;
}

// The frames the run played: a run that reached its end point stopped at the poll after its last frame.
uint32_t frames_played()
{
    return progress.frame > 0 ? progress.frame - 1 : 0;
}

void print_failure(const char* reason)
{
    const BattleState* state = battle();
    std::fprintf(stderr,
        "SDL smoke failed at frame %u, phase %u, battle frame %u: %s (day %u, fuel %u, target HP %u)\n",
        static_cast<unsigned>(progress.frame), static_cast<unsigned>(port_cutscene_phase()),
        static_cast<unsigned>(port_cutscene_frame()), reason, state != nullptr ? static_cast<unsigned>(state->day) : 0u,
        test_units.test_unit != nullptr ? static_cast<unsigned>(test_units.test_unit->fuel & kFuelMask) : 0u,
        static_cast<unsigned>(hp_of(target_unit())));
    if (progress.current != nullptr && progress.current->setup == Setup::TwoFront
        && screen_contexts.data_027c0288[0] != nullptr && screen_contexts.data_027c0288[0]->battle[0] != nullptr
        && screen_contexts.data_027c0288[0]->battle[1] != nullptr) {
        const BattleState& first = *screen_contexts.data_027c0288[0]->battle[0];
        const BattleState& second = *screen_contexts.data_027c0288[0]->battle[1];
        const ProgramServices& s = program_services();
        port_diagnostic("Two-front end: front %u, maps %u and %u, finished words %u and %u, matches finished %d and "
                        "%d, winner %d, result shown %d, second COs %u and %u, other front's COs %u and %u",
            static_cast<unsigned>(s.rules.port_two_front_current()),
            static_cast<unsigned>(first.map_header_ptr->map_id), static_cast<unsigned>(second.map_header_ptr->map_id),
            static_cast<unsigned>(first.map_header_ptr->front_finished),
            static_cast<unsigned>(second.map_header_ptr->front_finished), port_match_front_finished(0),
            port_match_front_finished(1), static_cast<int>(s.rules.port_match_winner()), match_results_visible(),
            static_cast<unsigned>(first.players_ptr[1].co_slot[1] & kCoIdMask),
            static_cast<unsigned>(first.players_ptr[2].co_slot[1] & kCoIdMask),
            static_cast<unsigned>(second.players_ptr[1].co_slot[0] & kCoIdMask),
            static_cast<unsigned>(second.players_ptr[2].co_slot[0] & kCoIdMask));
    }
    for (const FrontStep& step : progress.course)
        port_diagnostic("Two-front course: front %u shown %u player %u days %u and %u",
            static_cast<unsigned>(step.front), static_cast<unsigned>(step.shown), static_cast<unsigned>(step.player),
            static_cast<unsigned>(step.day0), static_cast<unsigned>(step.day1));
    for (const HpStep& step : progress.fight)
        port_diagnostic("Smoke fight: unit HP %u, target HP %u", static_cast<unsigned>(step.unit_hp),
            static_cast<unsigned>(step.target_hp));
    if (progress.watch.wrong != nullptr)
        port_diagnostic("Smoke state: %s", progress.watch.wrong);
    if (test_units.test_unit != nullptr)
        port_diagnostic("Smoke state: expected fuel %u, finished %u, winner %u",
            static_cast<unsigned>(progress.watch.fuel), static_cast<unsigned>(progress.watch.match.finished),
            static_cast<unsigned>(progress.watch.match.winner));
    if (test_units.test_unit != nullptr)
        port_diagnostic(
            "Smoke state: unit (%u, %u) flags %u HP %u fuel %u status %u, target HP %u, player %u, owner %u, "
            "finished %d, winner %d",
            static_cast<unsigned>(test_units.test_unit->x), static_cast<unsigned>(test_units.test_unit->y),
            static_cast<unsigned>(test_units.test_unit->flags), static_cast<unsigned>(hp_of(test_units.test_unit)),
            static_cast<unsigned>(test_units.test_unit->fuel & kFuelMask),
            static_cast<unsigned>(test_units.test_unit->status), static_cast<unsigned>(hp_of(target_unit())),
            state != nullptr ? static_cast<unsigned>(state->current_player) : 0u,
            state != nullptr ? static_cast<unsigned>(owner_under(*state, *test_units.test_unit)) : 0u,
            port_match_finished(), static_cast<int>(port_match_winner()));
}

// Replaces the direct battle's units by the test units of `smoke_mode` or `deployment_mode`; 0, or -1 (test_unit
// then nullptr) when a unit could not be placed.
int place_units()
{
    test_units.test_unit = nullptr;
    BattleState* state = battle();
    if (state == nullptr)
        return -1;
    for (uint32_t slot = 1; slot < kUnitSlotCount; ++slot)
        state->units_ptr[slot] = UnitRecord {};
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        state->players_ptr[player].unit_count = 0;
    const uint16_t current = state->current_player;
    UnitRecord* placed[2] = { nullptr, nullptr };
    for (uint32_t player = 1; player <= 2; ++player) {
        uint32_t x = kSmokeUnitCell[player - 1][0];
        uint32_t y = kSmokeUnitCell[player - 1][1];
        if (test_units.deployment_mode != 0) {
            // The home cell: the headquarters, or for a map without one the cell the record keeps beside the
            // no-headquarters bit.
            x = state->players_ptr[player].hq_x & kNoHqMask;
            y = state->players_ptr[player].hq_y & kNoHqMask;
        }
        state->current_player = static_cast<uint16_t>(player);
        placed[player - 1] = Unit_Create(x, y, kTypeFoot);
    }
    state->current_player = current;
    if (placed[0] == nullptr || placed[1] == nullptr)
        return -1;
    test_units.test_unit = placed[0];
    Map_RebuildUnitTiles();
    // What the run derives its expectations from: the start, both units as placed, the map's owners.
    SmokeUnitWatch& watch = progress.watch;
    watch.placed = true;
    watch.start_x = test_units.test_unit->x;
    watch.start_y = test_units.test_unit->y;
    watch.target_slot = smoke_slot_of(*state, placed[1]);
    watch.unit = *test_units.test_unit;
    watch.target = *placed[1];
    watch.fuel = test_units.test_unit->fuel & kFuelMask;
    watch.day = state->day;
    watch.player = state->current_player;
    // The players as the units leave them: the match's end follows from them by the victory rules.
    watch.match = SmokeMatch {};
    watch.match.player_count = state->map_header_ptr->player_count;
    watch.match.victory_rules = state->map_header_ptr->victory_rules;
    watch.match.campaign = state->rules.game_kind == kGameKindCampaign;
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        watch.match.sides[player] = { Player_IsInGame(player) != 0, state->players_ptr[player].team,
            Player_CountUnitsBuilt(player) > 0, false };
    // A unit placed on its home cell stands on its own headquarters when the player has one.
    for (uint32_t player = 1; test_units.deployment_mode != 0 && player <= 2; ++player) {
        const UnitRecord& unit = *placed[player - 1];
        const uint8_t attribute = state->map_grid_ptr->terrain[state->map_grid_ptr->row_starts[unit.y] + unit.x];
        const uint32_t kind = rules::attribute_kind(attribute);
        if ((state->players_ptr[player].hq_x & ~kNoHqMask) == 0
            && ((kind != kKindHq && kind != kKindCampaignHq) || rules::attribute_owner(attribute) != player))
            watch.wrong = "a test unit is not on its player's headquarters";
    }
    const MapHeader& header = *state->map_header_ptr;
    watch.owners.assign(kMapMaxCells, 0);
    for (uint32_t y = 0; y < header.height && y < kMapMaxSide; ++y)
        for (uint32_t x = 0; x < header.width; ++x)
            watch.owners[state->map_grid_ptr->row_starts[y] + x]
                = static_cast<uint8_t>(state->map_grid_ptr->terrain[state->map_grid_ptr->row_starts[y] + x] >> 5);
    return 0;
}

// The main loop's `direct_battle_units` in a battle run: called by the direct battle's preparation after the turn has
// started (the home cells are counted) and the cursor is on player 1's home cell; places the test units and answers
// 0 with player 1's unit's cell, or -1 (test_unit then nullptr) when a unit could not be placed.
int direct_battle_units(int32_t* x, int32_t* y)
{
    if (place_units() != 0)
        return -1;
    *x = test_units.test_unit->x;
    *y = test_units.test_unit->y;
    return 0;
}

} // namespace

const SelfCheckRun* self_check_find(const std::string& option)
{
    for (const SelfCheckRun& run : runs())
        if (option == run.option)
            return &run;
    return nullptr;
}

void self_check_use_run_clock()
{
    run_clock.run_clock_now = 0;
    port_sdl_set_clock(&kRunClock);
}

void self_check_begin(const SelfCheckRun* run)
{
    progress.restart(run);
    // The audio run keeps SDL's clock: it waits for the audio callback, which SDL calls in real time.
    if (run->extra != MenuExtra::Audio)
        self_check_use_run_clock();
    test_units.smoke_mode = run->setup == Setup::Smoke ? 1 : 0;
    test_units.deployment_mode = run->setup == Setup::Deployment ? 1 : 0;
    program.direct_battle_units
        = test_units.smoke_mode != 0 || test_units.deployment_mode != 0 ? direct_battle_units : nullptr;
    program.two_front_smoke = run->setup == Setup::TwoFront ? 1 : 0;
    platform::make_dirs(kDumpFolder);
    progress.before = program_services();
    ProgramServices services = progress.before;
    services.port.port_sdl_poll = run_poll;
    services.port.port_sdl_present = run_present;
    if (run->setup == Setup::Boot)
        services.port.port_sdl_music = boot_music;
    if (run->setup == Setup::Campaign)
        self_check_campaign_begin(run->mission);
    program_services_install(&services);
}

const SelfCheckRun* self_check_current()
{
    return progress.current;
}

int self_check_front_run()
{
    return progress.current != nullptr
            && (progress.current->setup == Setup::Boot || progress.current->setup == Setup::Menu
                || progress.current->setup == Setup::QvLaunch || progress.current->setup == Setup::Design
                || progress.current->setup == Setup::Campaign)
        ? 1
        : 0;
}

int self_check_banner_on()
{
    // The battle runs, the two-front run and the menu runs (the two-map launch among them) go without the day banner
    // and the daily services; the boot, Design Room and campaign runs keep them.
    if (progress.current == nullptr)
        return 1;
    switch (progress.current->setup) {
    case Setup::Smoke:
    case Setup::Deployment:
    case Setup::TwoFront:
    case Setup::Menu:
    case Setup::QvLaunch: return 0;
    case Setup::Boot:
    case Setup::Design:
    case Setup::Campaign: return 1;
    }
    return 1;
}

int self_check_intro_on()
{
    return progress.current == nullptr
            || (progress.current->setup != Setup::Menu && progress.current->setup != Setup::QvLaunch
                && progress.current->setup != Setup::Design && progress.current->setup != Setup::Campaign)
        ? 1
        : 0;
}

int self_check_direct_cos_on()
{
    // The direct battle's COs (20 for player 1, 4 for player 2) are the CO run's own; the other runs on the direct
    // battle play it without COs.
    return progress.current == nullptr || std::strcmp(progress.current->option, kSmokeCoOption) == 0 ? 1 : 0;
}

int self_check_cutscene_on()
{
    // The battle runs keep battle cutscenes off, but the one that dumps a cutscene; the two-front run has them on.
    if (progress.current == nullptr || progress.current->cutscene_dump != nullptr)
        return 1;
    return progress.current->setup == Setup::Smoke || progress.current->setup == Setup::Deployment ? 0 : 1;
}

namespace {

// The boot run's end: the sequence ran and ended, the title entry reached its last frame, the song was asked for
// and, in single-screen mode, every boot frame was shown.
bool boot_finish()
{
    const BootWatch& boot = progress.boot;
    const bool dual = program_services().port.port_sdl_dual() != 0;
    if (boot.misrouted) {
        std::fputs("Single-screen intro routed to the wrong display\n", stderr);
        return false;
    }
    const uint32_t failures = front_state.boot_failures;
    if (failures != 0 || !boot.booted || !boot.ended || boot.entry_frame <= kBootEntryLastFrame || !boot.intro_music) {
        print_failure(failures != 0 ? "the boot sequence was skipped" : "smoke state assertion");
        port_diagnostic("Boot run: booted %d (last scene %u), skipped %u times, ended %d, title-entry frames %u, song "
                        "asked %d",
            boot.booted ? 1 : 0, static_cast<unsigned>(boot.last_scene), static_cast<unsigned>(failures),
            boot.ended ? 1 : 0, static_cast<unsigned>(boot.entry_frame), boot.intro_music ? 1 : 0);
        return false;
    }
    std::printf("PASS: live ten-scene boot to title, %s screen and original intro music\n", dual ? "dual" : "single");
    return true;
}

} // namespace

bool self_check_finish(bool loop_failed)
{
    const SelfCheckRun& run = *progress.current;
    bool passed = false;
    if (progress.reason != nullptr) {
        std::fputs(progress.reason, stderr);
    } else if (loop_failed) {
        const bool fault = main_screen.main_runtime.latch.flag != 0 && main_screen.main_runtime.latch.text != nullptr;
        if (!fault) // a step of the frame answered failure on its own; the log tells it from a wrong end state
            port_diagnostic(
                "Smoke run: frame %u failed without a runtime fault", static_cast<unsigned>(progress.frame));
        print_failure(fault ? main_screen.main_runtime.latch.text : "smoke state assertion");
        if (fault) // printed once, here
            main_screen.main_runtime.latch.shown = 1;
    } else if (main_screen.main_runtime.latch.survived != 0) {
        // A fault the game went on after (damaged battle cutscene data): the run played on, and fails on it.
        print_failure(main_screen.main_runtime.latch.survived_text);
    } else if (run.setup == Setup::Boot) {
        passed = boot_finish();
    } else if (run.setup == Setup::Menu) {
        passed = menu_finish(run);
    } else if (run.setup == Setup::QvLaunch) {
        passed = qv_finish();
    } else if (run.setup == Setup::Design) {
        passed = design_finish(run);
    } else if (run.setup == Setup::Campaign) {
        passed = self_check_campaign_finish();
        if (!passed)
            print_failure("smoke state assertion");
    } else if (!state_matches(run)) {
        print_failure("smoke state assertion");
    } else if (run.cutscene_dump != nullptr && !progress.cutscene_dumped) {
        print_failure("no battle cutscene reached its dump frame");
    } else {
        passed = true;
        if (run.setup == Setup::TwoFront)
            std::printf(
                "PASS: SDL two-front linked turns, active bottom/other top map handoff, secondary merge and main "
                "result\n");
        else
            std::printf("PASS: native SDL2 %s, %u frames\n", run.integration, static_cast<unsigned>(frames_played()));
    }
    // The end point's dumps, also of a run that failed after its battle was prepared (kept as its artefacts).
    if (battle() != nullptr && progress.frame > 0)
        for (const auto& [path, frame] : run.dumps)
            if (frame == 0)
                dump(path);
    program_services_install(&progress.before);
    progress.current = nullptr;
    return passed;
}

void self_check_match_check(SmokeMatch& match)
{
    // Victory tracking runs on a map of 2..4 players.
    constexpr uint32_t kTrackedPlayers[2] = { 2, kPlayerCount };
    if (match.finished != 0 || match.player_count < kTrackedPlayers[0] || match.player_count > kTrackedPlayers[1])
        return;
    for (uint32_t player = 1; player <= match.player_count; ++player) {
        SmokeMatchSide& side = match.sides[player];
        if (side.in_game && (match.victory_rules & kVictoryRuleRout) != 0 && side.built && !side.has_units)
            side.in_game = false;
    }
    uint32_t candidate = 0;
    for (uint32_t player = 1; player <= match.player_count; ++player) {
        if (!match.sides[player].in_game)
            continue;
        if (candidate == 0)
            candidate = player;
        else if (match.sides[player].team != match.sides[candidate].team)
            return;
    }
    match.finished = 1;
    match.winner = static_cast<uint8_t>(
        candidate != 0 && match.campaign && match.sides[candidate].team == match.sides[1].team ? 1 : candidate);
}

void port_self_check_reset()
{
    test_units = SelfCheckState {};
    // The test units the run handed to the main loop go with it.
    if (program.direct_battle_units == direct_battle_units)
        program.direct_battle_units = nullptr;
    progress.restart(nullptr);
}
KEST_MODULE_RESET(Program, port_self_check_reset)
