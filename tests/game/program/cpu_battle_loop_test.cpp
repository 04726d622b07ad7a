// A battle of two computer players run by the main loop: the loop routes each battle frame to the computer player's
// per-frame step (or, between turns, to the daily service queue), with the game's own bindings of the computer
// player, the rules' hooks, the turn change and the battle view's computer-input step (which runs the units' walks);
// the other presentations are the scripted world's. The units decide for real: they move, capture and fight.
#include "game/ai/cpu_driver.h"
#include "game/ai/cpu_service.h"
#include "game/ai/cpu_turn.h"
#include "game/program/main_loop.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_objects.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "shell_main_fixture.h"
#include "tools/fixture_kit/ai_classes.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/turn_data.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cpu_battle_loop_test {
namespace {

using shelltest::world;

// What the trace saw: (day, player) at every end of a turn, taken before the turn change (the player whose turn
// ends).
std::vector<std::pair<uint32_t, uint32_t>> turn_ends;
// Frames in which the daily queue was pending.
uint32_t daily_frames = 0;
// The slot of player 1's tank on its base.
uint32_t tank_slot = 0;

class CpuBattleLoop : public shelltest::ScriptedLoopTest {
protected:
    void SetUp() override
    {
        shelltest::ScriptedLoopTest::SetUp();
        if (HasFatalFailure())
            return;
        port_bind_hooks();
        ASSERT_TRUE(kit::BattleData::load()) << "the kit's rules data did not load";
        // No day banner runs in this world.
        rules_hooks().port_day_banner_start = [] {};
        turn_ends.clear();
        daily_frames = 0;
        ProgramServices services = shelltest::scripted_services();
        const ProgramServices& game = program_game_services();
        services.ai = game.ai;
        // A played move waits for its walk, and a purchase for the camera's scroll to the site; the battle view's
        // computer-input step runs both frame by frame.
        services.battle_view.port_battle_input_ai = game.battle_view.port_battle_input_ai;
        services.battle_view.port_camera_busy = game.battle_view.port_camera_busy;
        services.battle_view.port_map_camera_follow = game.battle_view.port_map_camera_follow;
        services.rules.port_match_check = game.rules.port_match_check;
        services.rules.port_match_finished = game.rules.port_match_finished;
        services.ai.PortRetailAi_DailyPending = [] {
            int pending = PortRetailAi_DailyPending();
            daily_frames += pending != 0 ? 1 : 0;
            return pending;
        };
        // The Design Room's test battle is the generated battle of two computer players.
        services.design.port_front_prepare_design_battle = [] {
            kit::TurnData data;
            kit::with_ai_classes(data.combat());
            data.repairs_on(kit::kTank, { kit::kBase }).combat().cost(kit::kTank, 60);
            if (!data.bind())
                return -1;
            kit::BattleBuilder b({ "HB......", "........", "........", "......BH" });
            b.player(1, kit::kComputer, 0).player(2, kit::kComputer, 1);
            b.owner(0, 0, 1).owner(1, 0, 1).owner(6, 3, 2).owner(7, 3, 2);
            b.unit(1, kit::kFoot, 2, 1).unit(1, kit::kTank, 1, 0).hp(45).unit(2, kit::kTank, 5, 3);
            b.unit(2, kit::kFoot, 6, 2);
            b.build();
            tank_slot = b.slot(1);
            port_current_battle()->players_ptr[1].funds = 1000;
            shelltest::begin_built_battle();
            return port_match_start() == 1 ? 0 : -1;
        };
        program_services_install(&services);
        PortRetailAi_SetTrace(
            [](const AiTraceRecord* record, void*) {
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
        shelltest::ScriptedLoopTest::TearDown();
    }
};

// Whole turns of both players through the main loop without a fault: each turn ends through the real turn change,
// and the repair of player 1's tank at the start of its turns is shown by the daily queue before it steps.
TEST_F(CpuBattleLoop, TwoComputerPlayersPlayWholeTurns)
{
    world.keys.assign(900, 0);
    world.launch_poll = 1;
    world.launch_code = 5; // the Design Room's test battle: no wipe
    EXPECT_EQ(main_loop_run(0), LoopEnd::Quit);
    const FaultLatch* latch = port_fault_current();
    EXPECT_EQ(latch != nullptr && latch->flag != 0 ? std::string(latch->text) : std::string(), "");
    const BattleState& s = *port_current_battle();
    // 900 polls: six whole turns (the walks and the purchases' camera scrolls take frames: the sixth ends near poll
    // 800), the seventh (player 1 on day 4) under way.
    using Turn = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(turn_ends, (std::vector<Turn> { { 1, 1 }, { 1, 2 }, { 2, 1 }, { 2, 2 }, { 3, 1 }, { 3, 2 } }));
    EXPECT_EQ(s.day, 4);
    EXPECT_GT(daily_frames, 0u) << "the daily repair popups were played";
    // The tank on its base: 45, then two steps at the start of player 1's turn on day 2 (70); in that turn the tank
    // leaves the base for the enemy's side (it ends beside player 2's base), so it is repaired no more.
    const UnitRecord& tank = s.units_ptr[tank_slot];
    EXPECT_EQ(tank.status & 0x7F, 70);
    EXPECT_NE(std::make_pair(tank.x, tank.y), std::make_pair(uint8_t { 1 }, uint8_t { 0 }));
    EXPECT_EQ(port_match_finished(), 0);
}

} // namespace
} // namespace cpu_battle_loop_test
