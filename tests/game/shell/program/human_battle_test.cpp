// Battles played by hand on "--battle": the program's start-up prepares a generated battle in place of the map's
// own, and the main loop runs it with the game's own services (rules, battle view, menus, computer player, map
// effects, the day banner) on the fixture tool's data folder. Only the window layer is the scripted world's: its
// poll hands the loop one key mask per frame, as a player holding the handheld's keys would, so every selection,
// walk, menu row and target is reached by the keys alone.
#include "game/ai/cpu_driver.h"
#include "game/ai/cpu_playback.h"
#include "game/ai/cpu_service.h"
#include "game/ai/cpu_turn.h"
#include "game/battle_view/battle_command.h"
#include "game/battle_view/battle_menu.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/program/main_loop.h"
#include "shell_main_fixture.h"
#include "tools/fixture_kit/ai_classes.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/turn_data.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using shelltest::world;

// The key masks of the scripts.
constexpr uint16_t A = kKeyA;
constexpr uint16_t S = kKeyStart;
constexpr uint16_t U = kKeyUp;
constexpr uint16_t D = kKeyDown;
constexpr uint16_t L = kKeyLeft;
constexpr uint16_t R = kKeyRight;
// Frames without keys after a cursor step, and after a press that opens or closes a menu.
constexpr uint32_t kStepWait = 4;
constexpr uint32_t kMenuWait = 10;
// The HP bits of a unit's status word.
constexpr uint32_t kHpMask = 0x7F;

// A player's key presses as the loop's key masks: each press held for one frame, then released for its wait. The
// script follows the map cursor so that a cell is reached by direction presses; where the game moves the cursor
// itself (onto the first target of Fire, onto a player's headquarters at the start of a turn) the script is told.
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

// The actions the computer player's playback accepted: (player, kind, acting unit's type), in order.
struct Played {
    uint32_t player;
    uint32_t kind;
    uint32_t type;
    bool operator==(const Played&) const = default;
};
std::vector<Played> played;
// (day, player) at every end of a computer turn.
std::vector<std::pair<uint32_t, uint32_t>> turn_ends;

// The battle of a test, laid out by the direct battle's preparation.
struct Battle {
    std::vector<std::string> rows;
    std::vector<std::pair<uint32_t, uint32_t>> p1_owned;
    std::vector<std::pair<uint32_t, uint32_t>> p2_owned;
    uint8_t p2_controller;
    uint32_t p2_funds;
    // (player, type, x, y) in slot order.
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> units;
};
const Battle* current_battle = nullptr;

int prepare_battle(uint32_t)
{
    port_movement_prepare();
    kit::TurnData data;
    kit::CombatData& combat = kit::with_ai_classes(data.combat());
    // Tanks hit foot units with their second weapon; foot units fight foot units; a foot unit costs 1000.
    combat.chart(kit::kTank, 1, kit::kFoot, 75).chart(kit::kFoot, 1, kit::kFoot, 55).cost(kit::kFoot, 100);
    if (!data.bind())
        return -1;
    const Battle& battle = *current_battle;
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
    s.map_header_ptr->victory_rules = kVictoryRuleRout | kVictoryRuleHq;
    s.map_header_ptr->map_id = 0;
    s.players_ptr[2].funds = battle.p2_funds;
    CurrentPlayer_SyncState();
    Map_CountPlayerProperties();
    Map_RebuildUnitTiles();
    func_020c4448();
    s.day = 1;
    PortRetailAi_DailyEnable(1);
    return port_match_start() == 1 ? 0 : -1;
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
        ProgramServices services = shelltest::scripted_services();
        const ProgramServices& game = program_game_services();
        services.rules = game.rules;
        services.battle_view = game.battle_view;
        services.ai = game.ai;
        services.effects = game.effects;
        services.cutscene = game.cutscene;
        services.rules.port_battle_prepare_direct = prepare_battle;
        // The direct battle's COs are not in the kit's commander data.
        services.rules.port_co_select = [](uint32_t, uint32_t) { return 1; };
        program_services_install(&services);
        PortRetailAi_SetTrace(
            [](const AiTraceRecord* record, void*) {
                if (record->fields[1] == kAiTraceAccepted)
                    played.push_back({ record->fields[4], record->action.kind, record->fields[17] });
                if (record->fields[1] == kAiTraceTurnEnd)
                    turn_ends.emplace_back(record->fields[5], record->fields[4]);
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
        .press(A, 30) // fired
        .a_on(1, 2, 6) // the foot unit is selected
        .press(A, 20) // A on its own cell: the command menu (Wait) without a walk
        .press(A, 20) // Wait
        .end_turn(40)
        .press(A, 40); // player 2 skips its day banner
    play(battle, script);

    BattleState& s = state();
    EXPECT_EQ(cell(kP1First), std::make_pair(3, 1)) << "the tank on its new cell";
    EXPECT_TRUE(done(kP1First));
    // Tank against foot on plain: the chart's 75 for a full-HP tank, less the plain's one star of defence, with the
    // luck drawn from the battle's seed: 67 damage, 100 HP down to 33.
    EXPECT_EQ(hp(kP2First), 33u);
    EXPECT_EQ(hp(kP1First), 100u) << "the foot unit cannot hit a tank back";
    EXPECT_EQ(cell(kP1Second), std::make_pair(1, 2));
    EXPECT_TRUE(done(kP1Second)) << "the waiting foot unit";
    EXPECT_EQ(s.current_player, 2);
    EXPECT_EQ(s.day, 1);
    EXPECT_EQ(port_menu_active(), 0);
    EXPECT_EQ(kit::golden_check("shell", "human_turn_end", pixels, 256, 192), "");
}

} // namespace
