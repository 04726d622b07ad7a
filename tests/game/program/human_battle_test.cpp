// Battles played by hand on "--battle": the program's start-up prepares a generated battle in place of the map's
// own, and the main loop runs it with the game's own services (rules, battle view, menus, computer player, map
// effects, the day banner) on the fixture tool's data folder. Only the window layer is the scripted world's: its
// poll hands the loop one key mask per frame, as a player holding the handheld's keys would, so every selection,
// walk, menu row and target is reached by the keys alone.
#include "game/ai/cpu_driver.h"
#include "game/ai/cpu_playback.h"
#include "game/ai/cpu_service.h"
#include "game/ai/cpu_turn.h"
#include "game/battle_view/battle_menu.h"
#include "game/cutscene/cutscene_driver.h"
#include "game/program/main_loop.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_objects.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "shell_main_fixture.h"
#include "tools/fixture_kit/ai_classes.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/turn_data.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace human_battle_test {
namespace {

using program_state::program;

using shelltest::world;

// The key masks of the scripts.
constexpr uint16_t A = kKeyA;
constexpr uint16_t S = kKeyStart;
constexpr uint16_t U = kKeyUp;
constexpr uint16_t D = kKeyDown;
constexpr uint16_t L = kKeyLeft;
constexpr uint16_t R = kKeyRight;
// Frames without keys after a cursor step, after a press that opens or closes a menu, and after an attack (its
// cutscene plays to its end: the zoom onto the fight, the scene, its fade-out and the zoom back).
constexpr uint32_t kStepWait = 4;
constexpr uint32_t kMenuWait = 10;
constexpr uint32_t kFightWait = 400;
// The HP bits of a unit's status word.
constexpr uint32_t kHpMask = 0x7F;

// A player's key presses as the loop's key masks: each press held for one frame, then released for its wait. The
// script follows the map cursor so that a cell is reached by direction presses; where the game moves the cursor
// itself (onto the first target of Fire, back to where the player left it at the start of a turn) the script is told.
class KeyScript {
public:
    KeyScript(int32_t x, int32_t y)
        : x_(x)
        , y_(y)
    {
    }
    KeyScript& idle(uint32_t frames)
    {
        keys.insert(keys.end(), frames, 0);
        return *this;
    }
    KeyScript& press(uint16_t key, uint32_t wait = kMenuWait)
    {
        keys.push_back(key);
        return idle(wait);
    }
    // Direction presses from the cursor's cell to (x, y), across first.
    KeyScript& cursor_to(int32_t x, int32_t y)
    {
        for (; x_ != x; x_ += x_ < x ? 1 : -1)
            press(x_ < x ? R : L, kStepWait);
        for (; y_ != y; y_ += y_ < y ? 1 : -1)
            press(y_ < y ? D : U, kStepWait);
        return *this;
    }
    // The game put the cursor on (x, y).
    KeyScript& cursor_at(int32_t x, int32_t y)
    {
        x_ = x;
        y_ = y;
        return *this;
    }
    KeyScript& a_on(int32_t x, int32_t y, uint32_t wait = kMenuWait)
    {
        cursor_to(x, y);
        return press(A, wait);
    }
    // Start, the field menu's last row (End, reached upwards from the first) and the confirmation's second row.
    KeyScript& end_turn(uint32_t wait) { return press(S).press(U).press(A).press(D).press(A, wait); }

    std::vector<uint16_t> keys;

private:
    int32_t x_;
    int32_t y_;
};

// The actions the computer player's playback accepted: (poll, player, kind, acting unit's type), in order.
struct Played {
    uint32_t poll;
    uint32_t player;
    uint32_t kind;
    uint32_t type;
    bool operator==(const Played&) const = default;
};
std::vector<Played> played;
// (poll, day, player) at every end of a computer turn.
struct TurnEnd {
    uint32_t poll;
    uint32_t day;
    uint32_t player;
    bool operator==(const TurnEnd&) const = default;
};
std::vector<TurnEnd> turn_ends;
// One unit as a record of the battle state: slot, type, cell and HP.
struct UnitState {
    uint32_t slot;
    uint32_t type;
    uint32_t x;
    uint32_t y;
    uint32_t hp;
    bool operator==(const UnitState&) const = default;
};
// The battle as the computer ended its turn, before the turn change: every unit, the owner of the cell (4, 2), player
// 2's funds and spending, the current player and the day.
struct Handback {
    std::vector<UnitState> units;
    uint32_t city_owner;
    uint32_t funds;
    uint32_t spent;
    uint32_t player;
    uint32_t day;
};
Handback handback;

std::vector<UnitState> units_of(const BattleState& s)
{
    std::vector<UnitState> units;
    for (uint32_t slot = 0; slot < kUnitSlotCount; ++slot) {
        const UnitRecord& u = s.units_ptr[slot];
        if (u.type != 0)
            units.push_back({ slot, u.type, u.x, u.y, u.status & kHpMask });
    }
    return units;
}

// The battle of a test, laid out by the direct battle's preparation.
struct Battle {
    std::vector<std::string> rows;
    std::vector<std::pair<uint32_t, uint32_t>> p1_owned;
    std::vector<std::pair<uint32_t, uint32_t>> p2_owned;
    uint8_t p2_controller;
    uint32_t p2_funds;
    // (player, type, x, y) in slot order.
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> units;
    // (slot, capture points) of units half-way through a capture.
    std::vector<std::pair<uint32_t, uint32_t>> capturing = {};
    // The chart value of foot units' second weapon against tanks (0: they cannot hit tanks).
    uint8_t foot_against_tank = 0;
};
const Battle* current_battle = nullptr;

// The battle cutscenes the loop drew: the poll of each one's first frame and the frames it was drawn for.
struct CutsceneSeen {
    uint32_t poll;
    uint32_t frames;
    bool operator==(const CutsceneSeen&) const = default;
};
std::vector<CutsceneSeen> cutscenes;
// The lower screen of the first cutscene's scene frame kSceneShot.
constexpr uint32_t kSceneShot = 60;
std::vector<uint32_t> scene_shot;
uint32_t last_cutscene_poll = 0;

int draw_cutscene(uint32_t* pixels)
{
    const int result = program_game_services().cutscene.port_cutscene_draw(pixels);
    if (cutscenes.empty() || world.polls > last_cutscene_poll + 1)
        cutscenes.push_back({ world.polls, 0 });
    ++cutscenes.back().frames;
    last_cutscene_poll = world.polls;
    // The scene frame just drawn (the frame count has moved past it).
    if (scene_shot.empty() && port_cutscene_phase() == 2 && port_cutscene_frame() == kSceneShot + 1)
        scene_shot.assign(pixels, pixels + 256 * 192);
    return result;
}

int prepare_battle(uint32_t)
{
    kit::TurnData data;
    kit::CombatData& combat = kit::with_ai_classes(data.combat());
    // Tanks hit foot units with their second weapon and tanks with their first; foot units fight foot units (and
    // tanks where the battle says so); a foot unit costs 1000.
    const Battle& battle = *current_battle;
    combat.chart(kit::kTank, 1, kit::kFoot, 75).chart(kit::kTank, 0, kit::kTank, 55);
    combat.chart(kit::kFoot, 1, kit::kFoot, 55).chart(kit::kFoot, 1, kit::kTank, battle.foot_against_tank);
    combat.cost(kit::kFoot, 100);
    if (!data.bind())
        return -1;
    kit::BattleBuilder b(battle.rows);
    b.player(1, kit::kHuman, 0).player(2, battle.p2_controller, 1).current(1);
    for (const auto& [x, y] : battle.p1_owned)
        b.owner(x, y, 1);
    for (const auto& [x, y] : battle.p2_owned)
        b.owner(x, y, 2);
    for (const auto& [player, unit] : battle.units)
        b.unit(player, static_cast<uint8_t>(unit[0]), unit[1], unit[2]);
    b.build();
    BattleState& s = *port_current_battle();
    s.players_ptr[2].funds = battle.p2_funds;
    for (const auto& [slot, points] : battle.capturing)
        s.units_ptr[slot].status
            = static_cast<uint16_t>(s.units_ptr[slot].status | points << rules::kStatusCaptureShift);
    shelltest::begin_built_battle();
    return 0;
}

class HumanBattle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data folder a developer without a ROM image gets from the fixture tool: the rules data, the battle's
        // art, the panels' art and the sound pack.
        std::string root = run_.dir / "prepared";
        char* argv[] = { root.data() };
        ::testing::internal::CaptureStdout();
        ASSERT_EQ(kit::run_prepared_folder_command(1, argv), 0);
        ::testing::internal::GetCapturedStdout();
        folder_.emplace(root);
        native_ = folder_->native_dir();
        files_ = folder_->files_dir();
        native_env_.emplace("KEST_DATA", native_.c_str());
        files_env_.emplace("KEST_FILES", files_.c_str());
        shelltest::reset_program();
        shelltest::reset_world();
        played.clear();
        turn_ends.clear();
        cutscenes.clear();
        scene_shot.clear();
        last_cutscene_poll = 0;
        handback = {};
        ProgramServices services = shelltest::scripted_services();
        const ProgramServices& game = program_game_services();
        services.rules = game.rules;
        services.battle_view = game.battle_view;
        services.ai = game.ai;
        services.effects = game.effects;
        services.cutscene = game.cutscene;
        services.cutscene.port_cutscene_draw = draw_cutscene;
        services.rules.port_battle_prepare_direct = prepare_battle;
        // Switched off: start-up gives the direct battle's two fixed COs, which the generated battle cannot take
        // (start-up would stop); the battle keeps the builder's COs.
        services.rules.port_co_select = [](uint32_t, uint32_t) { return 1; };
        program_services_install(&services);
        PortRetailAi_SetTrace(
            [](const AiTraceRecord* record, void*) {
                if (record->fields[1] == kAiTraceAccepted)
                    played.push_back({ world.polls, record->fields[4], record->action.kind, record->fields[17] });
                if (record->fields[1] == kAiTraceTurnEnd) {
                    turn_ends.push_back({ world.polls, record->fields[5], record->fields[4] });
                    const BattleState& s = *port_current_battle();
                    const MapGrid& grid = *s.map_grid_ptr;
                    handback = { units_of(s), static_cast<uint32_t>(grid.terrain[grid.row_starts[2] + 4] >> 5),
                        s.players_ptr[2].funds, s.players_ptr[2].funds_spent, s.current_player, s.day };
                }
            },
            nullptr);
    }
    void TearDown() override
    {
        PortRetailAi_SetTrace(nullptr, nullptr);
        rules_install_hooks(nullptr);
        EXPECT_TRUE(kit::TurnData::bind_default());
        shelltest::reset_program();
    }

    // Runs "--battle" on the battle with the script's keys; the loop ends at the poll after the last key.
    void play(const Battle& battle, const KeyScript& script)
    {
        current_battle = &battle;
        world.keys = script.keys;
        EXPECT_EQ(shelltest::run_program({ "--battle" }), 0);
        const FaultLatch* latch = port_fault_current();
        EXPECT_EQ(latch != nullptr && latch->flag != 0 ? std::string(latch->text) : std::string(), "");
    }

    BattleState& state() { return *port_current_battle(); }
    UnitRecord& unit(uint32_t slot) { return state().units_ptr[slot]; }
    uint32_t hp(uint32_t slot) { return unit(slot).status & kHpMask; }
    bool done(uint32_t slot) { return (unit(slot).flags & rules::kFlagActed) != 0; }
    std::pair<int32_t, int32_t> cell(uint32_t slot) { return { unit(slot).x, unit(slot).y }; }

    shelltest::RunFolder run_ { "human-battle" };
    std::optional<kit::PreparedFolder> folder_;
    std::string native_;
    std::string files_;
    std::optional<kit::ScopedEnv> native_env_;
    std::optional<kit::ScopedEnv> files_env_;
};

// Unit slots: player 1's units from slot 1, player 2's from slot 65.
constexpr uint32_t kP1First = 1;
constexpr uint32_t kP1Second = 2;
constexpr uint32_t kP2First = kUnitSlotsPerPlayer + 1;

TEST_F(HumanBattle, WholeTurnByKeys)
{
    // Both players human. Player 1's tank walks two cells right and fires at player 2's foot unit; its own foot
    // unit waits where it stands; player 1 ends the turn.
    const Battle battle { { "H.......", "........", "........", ".......H" }, { { 0, 0 } }, { { 7, 3 } }, kit::kHuman,
        0, { { 1, { kit::kTank, 1, 1 } }, { 1, { kit::kFoot, 1, 2 } }, { 2, { kit::kFoot, 4, 1 } } } };
    KeyScript script(0, 0); // the cursor starts on player 1's headquarters
    script.idle(30)
        .press(A) // the day banner is skipped
        .a_on(1, 1, 6) // the tank is selected
        .a_on(3, 1, 40) // its destination: it walks, then the command menu opens (Fire, Wait)
        .press(A) // Fire: the cursor goes onto the only target
        .cursor_at(4, 1)
        .press(A, kFightWait) // fired: the cutscene of the fight
        .a_on(1, 2, 6) // the foot unit is selected
        .press(A, 20) // A on its own cell: the command menu (Wait) without a walk
        .press(A, 20) // Wait
        .end_turn(40)
        .press(A, 40); // player 2 skips its day banner
    play(battle, script);

    BattleState& s = state();
    EXPECT_EQ(cell(kP1First), std::make_pair(3, 1)) << "the tank on its new cell";
    EXPECT_TRUE(done(kP1First));
    // A full-HP tank against a foot unit on plain (chart 75, the plain's defence and the battle's seeded luck): 67 HP
    // lost, 100 down to 33.
    EXPECT_EQ(hp(kP2First), 33u);
    EXPECT_EQ(hp(kP1First), 100u) << "the foot unit cannot hit a tank back";
    EXPECT_EQ(cell(kP1Second), std::make_pair(1, 2));
    EXPECT_TRUE(done(kP1Second)) << "the waiting foot unit";
    EXPECT_EQ(s.current_player, 2);
    EXPECT_EQ(s.day, 1);
    EXPECT_EQ(port_menu_active(), 0);
    EXPECT_EQ(kit::golden_check("shell", "human_turn_end", program.lower_pixels, 256, 192), "");
    // The attack's cutscene: drawn in place of the map from the poll of the fire confirmation (poll 121) for 219
    // frames (the zoom onto the fight, the scene, its fade-out and the zoom back), and a frame of its scene: each
    // half in its side's colours under the HUD, the tank's ten figures on the left, the four the foot unit keeps of
    // its ten on the right.
    EXPECT_EQ(cutscenes, (std::vector<CutsceneSeen> { { 121, 219 } }));
    ASSERT_EQ(scene_shot.size(), 256u * 192u);
    EXPECT_EQ(kit::golden_check("shell", "human_attack_cutscene", scene_shot.data(), 256, 192), "");
}

// Player 1 (human) against player 2 (the computer) to the result. Day 1: the human's tank walks and fires at the
// computer's foot unit at (7, 0), its foot unit walks over the mountain onto the computer's headquarters and starts
// the capture, and the human ends the turn. The computer's turn follows in the same loop: its foot unit on the city
// (4, 2) finishes the capture it had begun, the weakened foot unit walks off, its tank fires at the human's tank, and
// it buys a foot unit at its base. Mountains keep its tank from the headquarters. Day 2: the human's foot unit
// completes the capture and wins.
TEST_F(HumanBattle, AgainstTheComputerToItsResult)
{
    const Battle battle { { "H.........", "..........", "....C.....", ".........M", "..B.....MH" }, { { 0, 0 } },
        { { 2, 4 }, { 9, 4 } }, kit::kComputer, 1000,
        { { 1, { kit::kTank, 3, 0 } }, { 1, { kit::kFoot, 9, 2 } }, { 2, { kit::kFoot, 7, 0 } },
            { 2, { kit::kFoot, 4, 2 } }, { 2, { kit::kTank, 6, 1 } } },
        { { kP2First + 1, 10 } }, 15 };
    KeyScript script(0, 0);
    script.idle(30)
        .press(A) // the day banner is skipped
        .a_on(3, 0, 6) // the tank is selected
        .a_on(6, 0, 40) // it walks; the command menu opens (Fire, Wait)
        .press(A) // Fire: the cursor goes onto the first target in reading order
        .cursor_at(7, 0)
        .press(A, kFightWait) // fired: the cutscene of the fight
        .a_on(9, 2, 6) // the foot unit is selected
        .a_on(9, 4, 40) // it walks onto the headquarters; the command menu opens (Capture, Wait)
        .press(A, 60) // Capture
        .end_turn(1000) // the computer plays its turn (its attack with a cutscene); the day-2 banner ends by itself
        .cursor_at(9, 4) // each player's cursor is kept: player 1's is where it ended day 1
        .press(A, 6) // the foot unit is selected
        .press(A, 20) // A on its own cell: Capture, Wait
        .press(A, 60); // Capture: the headquarters falls
    play(battle, script);

    // The computer's turn as its playback accepted it, and the battle when it ended its turn (traced before the turn
    // change).
    // The human confirmed End Turn at poll 715; the computer's turn then ran frame by frame (its day banner, the
    // capture display, the walk, the attack and its cutscene, the camera's scroll to the base for the purchase)
    // until poll 1221.
    EXPECT_EQ(played,
        (std::vector<Played> { { 837, 2, kAiActionCapture, kit::kFoot }, { 855, 2, kAiActionWait, kit::kFoot },
            { 868, 2, kAiActionAttack, kit::kTank } }));
    EXPECT_EQ(turn_ends, (std::vector<TurnEnd> { { 1221, 1, 2 } })) << "day 1, player 2";
    EXPECT_EQ(handback.units,
        (std::vector<UnitState> {
            { kP1First, kit::kTank, 6, 0, 46 }, // fired at (7, 0) from its new cell; hit by the computer's tank
            { kP1Second, kit::kFoot, 9, 4, 100 }, // on the headquarters
            { kP2First, kit::kFoot, 5, 1, 33 }, // hit by the human's tank, walked off
            { kP2First + 1, kit::kFoot, 4, 2, 100 }, // stayed on the city it captured
            { kP2First + 2, kit::kTank, 6, 1, 76 }, // fired at the human's tank and took its counter
            { kP2First + 3, kit::kFoot, 2, 4, 100 }, // bought at the base
        }));
    EXPECT_EQ(handback.city_owner, 2u) << "the computer's capture";
    // The purchase: 1000 + 2000 of income for the headquarters and the base - 1000 for the foot unit.
    EXPECT_EQ(handback.funds, 2000u);
    EXPECT_EQ(handback.spent, 1000u);
    EXPECT_EQ(handback.player, 2u);
    EXPECT_EQ(handback.day, 1u);
    // Both attacks showed their cutscene: the human's tank's and, 246 frames long, the computer's tank's, which
    // moved the end of the computer's turn by as much.
    EXPECT_EQ(cutscenes, (std::vector<CutsceneSeen> { { 131, 233 }, { 903, 246 } }));

    // The result as the result screen reads it: player 1 won on day 2 by taking player 2's headquarters at (9, 4),
    // and the result screen was started.
    const MatchRecord& match = victory_state.matches[0];
    EXPECT_EQ(match.finished, 1);
    EXPECT_EQ(match.winner, 1);
    EXPECT_EQ(match.last_reason, kReasonHqCaptured);
    EXPECT_EQ(match.capturer[2], 1);
    EXPECT_EQ(std::make_pair(match.capture_x[2], match.capture_y[2]), std::make_pair(9, 4));
    EXPECT_EQ(victory_state.result_started, 1u);
    EXPECT_EQ(state().day, 2);
    EXPECT_EQ(units_of(state()),
        (std::vector<UnitState> { { kP1First, kit::kTank, 6, 0, 46 }, { kP1Second, kit::kFoot, 9, 4, 100 } }))
        << "the defeated army is removed";
}

} // namespace
} // namespace human_battle_test
