#include "game/shell/program/self_check.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/rules_cells.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/program/program_local.h"
#include "game/shell/program/program_services.h"
#include "game/shell/program/screen_compose.h"
#include "game/shell/runtime/screen_context.h"
#include "platform/fs.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace self_check {
int32_t smoke_mode = 0;
int32_t deployment_mode = 0;
UnitRecord* test_unit = nullptr;
} // namespace self_check

using namespace self_check;
using program_state::main_runtime;
using program_state::rendered_front;
using program_state::two_front_smoke;

namespace {

// The unit type of the test units and the cells of the smoke battle's two units.
constexpr uint32_t kSmokeUnitCell[2][2] = { { 2, 2 }, { 3, 1 } };
// The maps of the two-front run's fronts 0 and 1.
constexpr uint16_t kTwoFrontMaps[2] = { 232, 252 };
// The second COs of players 1 and 2 on front 0 after the merge: player 1's CO of front 1 (9); player 2 yielded
// there, so it is no longer in play on front 1 and hands over nothing.
constexpr uint32_t kTwoFrontMergedCos[2] = { 9, 0 };
// A battle run that passes this frame ends with the guard line.
constexpr uint32_t kBattleFrameGuard = 6000;
// The folder of the frame dumps, below the working folder.
constexpr const char* kDumpFolder = "build/native";
// The HP bits of a unit's status word.
constexpr uint32_t kHpMask = 0x7F;
constexpr uint32_t kFuelMask = 0x7F;
// The home cell's x without the no-headquarters bit.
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

// The state a run expects at its end point.
struct Expected {
    uint8_t x, y; // test_unit's cell
    uint8_t acted; // test_unit's acted flag
    uint8_t hp; // test_unit's HP
    uint8_t fuel; // test_unit's fuel
    uint8_t target_hp; // HP of player 2's unit (0: destroyed)
    uint16_t day;
    uint16_t player; // the current player
    uint8_t owner; // the owner of the terrain under test_unit
    uint8_t finished; // 1 when the match is decided
    uint8_t winner; // the winning player (0: none)
};

// How a run prepares its battle.
enum class Setup { Smoke, Deployment, TwoFront };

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
    std::vector<HpStep> fight; // the other runs' expected HP steps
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
std::vector<Press> smoke_battle()
{
    return join({ { { 0, 20 }, { A, 12 }, { R, 8 }, { A, 40 }, { A, 20 }, { A, 60 } }, kEndTurn, kEndTurn,
        { { D, 8 }, { A, 12 }, { A, 20 }, { A, 20 }, { A, 60 } } });
}
// The largest movement cost a range map gives a reachable cell.
constexpr uint32_t kReachLimit = 110;

// The most steps a run records of its course or its fight.
constexpr size_t kCourseSteps = 32;

// The run in progress and what it has seen so far.
struct RunProgress {
    const SelfCheckRun* current = nullptr; // the run in progress (nullptr in a normal run)
    ProgramServices before; // the services in force before the run
    uint32_t frame = 0; // the run's frame (polls so far)
    const char* reason = nullptr; // set when the run ended itself by its guard or a reason of its own (printed)
    uint16_t route_key = 0; // the route run's chosen direction key (0 until chosen)
    std::vector<FrontStep> course; // the two-front run's course so far
    std::vector<HpStep> fight; // the other runs' HP steps so far

    // Makes `run` (nullptr: none) the run in progress, with nothing seen yet; `before` stays.
    void restart(const SelfCheckRun* run)
    {
        current = run;
        frame = 0;
        reason = nullptr;
        route_key = 0;
        course.clear();
        fight.clear();
    }
};
RunProgress progress;

// The battle runs.
const std::vector<SelfCheckRun>& runs()
{
    static const std::vector<SelfCheckRun> table = {
        // The smoke battle: a fight over two days that destroys player 2's only unit. With the prepared folder's
        // chart value 75 on plains (defence 110): day 1 deals 75 x 90 / 100 = 67 (target HP 33) and the counter
        // 75 x 4 / 10 x 90 / 100 = 27 (HP 73); day 2 deals 75 x 8 / 10 x 90 / 100 = 54, more than 33. Fuel: 99, one
        // step, then day 2's upkeep. The match goes on: test units count as no units built, so no rout.
        { "--smoke", "move/combat/casualty/turn/sprite/menu-input integration", Setup::Smoke, smoke_battle(),
            { 3, 2, 1, 73, 92, 0, 2, 1, 0, 0, 0 },
            { { "build/native/unit-menu.ppm", 1 }, { "build/native/live-map.ppm", 0 } }, 0, false, {},
            { { 100, 100 }, { 73, 33 }, { 73, 0 } } },
        // Each player's unit on its home cell; both players end their turns.
        { "--smoke-hq", "HQ deployment", Setup::Deployment, join({ { { 0, 20 } }, kEndTurn, kEndTurn }),
            { 0, 0, 0, 100, 99, 100, 2, 1, 1, 0, 0 }, { { "build/native/live-map.ppm", 0 } }, 0, false, {},
            { { 100, 100 } } },
        // The map animation ticks for 30 frames without keys.
        { "--animation-smoke", "map animation integration", Setup::Smoke, { { 0, 29 } },
            { 2, 2, 0, 100, 99, 100, 1, 1, 0, 0, 0 }, {}, 3, false, {}, { { 100, 100 } } },
        // The unit is selected, a destination two cells away picked, and the walk followed.
        { "--route-smoke", "route preview and deferred movement", Setup::Smoke,
            { { 0, 20 }, { A, 12 }, { 0, 8 }, { 0, 8 }, { A, 3 }, { 0, 40 }, { A, 20 } },
            { 2, 4, 1, 100, 97, 100, 1, 1, 0, 0, 0 },
            { { "build/native/route-preview.ppm", 52 }, { "build/native/route-moving.ppm", 56 } }, 0, true, {},
            { { 100, 100 } } },
        // The smoke battle with COs 20 and 4 for players 1 and 2.
        { "--smoke-co", "move/combat/casualty/turn/sprite/menu-input integration", Setup::Smoke, smoke_battle(),
            { 3, 2, 1, 73, 92, 0, 2, 1, 0, 0, 0 }, { { "build/native/live-map.ppm", 0 } }, 0, false, {},
            { { 100, 100 }, { 73, 33 }, { 73, 0 } } },
        // Both players end day 1 on front 0 and play moves to front 1; there player 1 ends the day and player 2
        // yields, which decides front 1 and merges it into front 0; back on front 0 player 1 ends day 2 and player 2
        // yields there too, which ends the battle with player 1 the winner.
        { "--two-front-smoke", "", Setup::TwoFront,
            join({ { { 0, 20 } }, kEndTurn, kEndTurn, kEndTurn, kYield, kEndTurn, kYield, { { 0, 30 } } }), {},
            { { "build/native/two-front-live-1.ppm", 1 }, { "build/native/two-front-live-3.ppm", 3 } }, 0, false,
            { { 0, 0, 1, 1, 1 }, { 0, 0, 2, 1, 1 }, { 1, 1, 1, 2, 1 }, { 1, 1, 2, 2, 1 }, { 0, 0, 1, 2, 1 },
                { 0, 0, 2, 2, 1 } },
            {} },
    };
    return table;
}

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
    if (state == nullptr || test_unit == nullptr)
        return 0;
    const struct {
        uint16_t key;
        int32_t dx, dy;
    } directions[] = { { D, 0, 1 }, { R, 1, 0 }, { L, -1, 0 }, { U, 0, -1 } };
    for (const auto& d : directions) {
        const uint32_t near = range_at(*state, test_unit->x + d.dx, test_unit->y + d.dy);
        const uint32_t far = range_at(*state, test_unit->x + 2 * d.dx, test_unit->y + 2 * d.dy);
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
    if (data_027c0288[0] == nullptr || s.rules.port_two_front_active() == 0 || progress.course.size() >= kCourseSteps)
        return;
    const BattleState* first = data_027c0288[0]->battle[0];
    const BattleState* second = data_027c0288[0]->battle[1];
    const BattleState* state = battle();
    if (first == nullptr || second == nullptr || state == nullptr)
        return;
    const FrontStep step { static_cast<uint8_t>(s.rules.port_two_front_current()), static_cast<uint8_t>(rendered_front),
        static_cast<uint8_t>(state->current_player), first->day, second->day };
    if (progress.course.empty() || !(progress.course.back() == step))
        progress.course.push_back(step);
}

// The battle run's HP step of this frame, recorded when it differs from the last one.
void observe_fight()
{
    if (test_unit == nullptr || progress.fight.size() >= kCourseSteps)
        return;
    const HpStep step { static_cast<uint8_t>(hp_of(test_unit)), static_cast<uint8_t>(hp_of(target_unit())) };
    if (progress.fight.empty() || !(progress.fight.back() == step))
        progress.fight.push_back(step);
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
    if (run.setup == Setup::TwoFront)
        observe_fronts();
    else
        observe_fight();
    if (progress.frame > script_length(run))
        return 0;
    *keys = script_keys(run, progress.frame);
    return progress.reason != nullptr ? 0 : 1;
}

int run_present(const uint32_t* lower)
{
    int result = progress.before.port.port_sdl_present(lower);
    const SelfCheckRun& run = *progress.current;
    if (run.every != 0 && progress.frame % run.every == 0) {
        char path[64];
        std::snprintf(path, sizeof(path), "build/native/animation-%03u.ppm", static_cast<unsigned>(progress.frame));
        dump(path);
    }
    for (const auto& [path, frame] : run.dumps)
        if (frame != 0 && frame == progress.frame)
            dump(path);
    return result;
}

// The two-front run: the course of turns and fronts went as expected; both fronts hold their maps and are
// decided, front 1 merged into front 0 (each player's second CO there is its CO of front 1), and the main result
// is shown on front 0 with player 1 the winner.
bool two_front_matches(const SelfCheckRun& run)
{
    const ProgramServices& s = program_services();
    if (progress.course != run.course || data_027c0288[0] == nullptr || s.rules.port_two_front_active() == 0
        || s.rules.port_two_front_current() != 0)
        return false;
    const BattleState* first = data_027c0288[0]->battle[0];
    const BattleState* second = data_027c0288[0]->battle[1];
    if (first == nullptr || second == nullptr || first->map_header_ptr->map_id != kTwoFrontMaps[0]
        || second->map_header_ptr->map_id != kTwoFrontMaps[1] || first->map_header_ptr->front_finished != 1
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
    if (state == nullptr || test_unit == nullptr)
        return false;
    const Expected& e = run.expected;
    const uint32_t acted = (test_unit->flags & rules::kFlagActed) != 0 ? 1 : 0;
    return progress.fight == run.fight && test_unit->type == kTypeFoot && test_unit->x == e.x && test_unit->y == e.y
        && acted == e.acted && hp_of(test_unit) == e.hp && (test_unit->fuel & kFuelMask) == e.fuel
        && hp_of(target_unit()) == e.target_hp && state->day == e.day && state->current_player == e.player
        && owner_under(*state, *test_unit) == e.owner && port_match_finished() == e.finished
        && port_match_winner() == e.winner;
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
        static_cast<unsigned>(progress.frame), 0u, 0u, reason,
        state != nullptr ? static_cast<unsigned>(state->day) : 0u,
        test_unit != nullptr ? static_cast<unsigned>(test_unit->fuel & kFuelMask) : 0u,
        static_cast<unsigned>(hp_of(target_unit())));
    if (progress.current != nullptr && progress.current->setup == Setup::TwoFront && data_027c0288[0] != nullptr
        && data_027c0288[0]->battle[0] != nullptr && data_027c0288[0]->battle[1] != nullptr) {
        const BattleState& first = *data_027c0288[0]->battle[0];
        const BattleState& second = *data_027c0288[0]->battle[1];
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
    if (test_unit != nullptr)
        port_diagnostic(
            "Smoke state: unit (%u, %u) flags %u HP %u fuel %u status %u, target HP %u, player %u, owner %u, "
            "finished %d, winner %d",
            static_cast<unsigned>(test_unit->x), static_cast<unsigned>(test_unit->y),
            static_cast<unsigned>(test_unit->flags), static_cast<unsigned>(hp_of(test_unit)),
            static_cast<unsigned>(test_unit->fuel & kFuelMask), static_cast<unsigned>(test_unit->status),
            static_cast<unsigned>(hp_of(target_unit())),
            state != nullptr ? static_cast<unsigned>(state->current_player) : 0u,
            state != nullptr ? static_cast<unsigned>(owner_under(*state, *test_unit)) : 0u, port_match_finished(),
            static_cast<int>(port_match_winner()));
}

} // namespace

const SelfCheckRun* self_check_find(const std::string& option)
{
    for (const SelfCheckRun& run : runs())
        if (option == run.option)
            return &run;
    return nullptr;
}

void self_check_begin(const SelfCheckRun* run)
{
    progress.restart(run);
    smoke_mode = run->setup == Setup::Smoke ? 1 : 0;
    deployment_mode = run->setup == Setup::Deployment ? 1 : 0;
    two_front_smoke = run->setup == Setup::TwoFront ? 1 : 0;
    platform::make_dirs(kDumpFolder);
    progress.before = program_services();
    ProgramServices services = progress.before;
    services.port.port_sdl_poll = run_poll;
    services.port.port_sdl_present = run_present;
    program_services_install(&services);
}

const SelfCheckRun* self_check_current()
{
    return progress.current;
}

int self_check_banner_on()
{
    return progress.current == nullptr ? 1 : 0;
}

int self_check_cutscene_on()
{
    return progress.current == nullptr ? 1 : 0;
}

int self_check_place_units()
{
    test_unit = nullptr;
    if (smoke_mode == 0 && deployment_mode == 0)
        return 0;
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
        if (deployment_mode != 0) {
            // The home cell: the headquarters, or for a map without one the cell the record keeps beside the
            // no-headquarters bit.
            x = state->players_ptr[player].hq_x & kNoHqMask;
            y = state->players_ptr[player].hq_y;
        }
        state->current_player = static_cast<uint16_t>(player);
        placed[player - 1] = Unit_Create(x, y, kTypeFoot);
    }
    state->current_player = current;
    if (placed[0] == nullptr || placed[1] == nullptr)
        return -1;
    test_unit = placed[0];
    Map_RebuildUnitTiles();
    return 0;
}

bool self_check_finish(bool loop_failed)
{
    const SelfCheckRun& run = *progress.current;
    bool passed = false;
    if (progress.reason != nullptr) {
        std::fputs(progress.reason, stderr);
    } else if (loop_failed) {
        const bool fault = main_runtime.latch.flag != 0 && main_runtime.latch.text != nullptr;
        if (!fault) // a step of the frame answered failure on its own; the log tells it from a wrong end state
            port_diagnostic(
                "Smoke run: frame %u failed without a runtime fault", static_cast<unsigned>(progress.frame));
        print_failure(fault ? main_runtime.latch.text : "smoke state assertion");
        if (fault) // printed once, here
            main_runtime.latch.shown = 1;
    } else if (!state_matches(run)) {
        print_failure("smoke state assertion");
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

void port_self_check_reset()
{
    smoke_mode = 0;
    deployment_mode = 0;
    test_unit = nullptr;
    progress.restart(nullptr);
}
KEST_MODULE_RESET(Program, port_self_check_reset)
