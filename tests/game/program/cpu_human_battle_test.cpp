// A human against the computer on "--battle": the program's start-up prepares the direct battle (here a generated
// one: player 1 human, player 2 the computer, whose turn comes first) and the main loop runs it. The computer's
// turn plays through the game's own bindings (its walks in the battle view's computer-input step, the camera's
// scroll to a production site) and hands the turn back to the human, whose input the loop then routes to the
// (scripted) battle view.
#include "game/ai/cpu_driver.h"
#include "game/ai/cpu_playback.h"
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
#include <optional>
#include <string>
#include <vector>

namespace cpu_human_battle_test {
namespace {

using shelltest::world;

// The actions the playback accepted: (player, kind, acting unit's type), in order.
struct Played {
    uint32_t player;
    uint32_t kind;
    uint32_t type;
    bool operator==(const Played&) const = default;
};
std::vector<Played> played;
// (day, player) at every end of a computer turn.
std::vector<std::pair<uint32_t, uint32_t>> turn_ends;
// The poll of the first battle input routed to the human's battle view after the computer's turn ended.
uint32_t human_input_poll = 0;

int prepare_battle(uint32_t)
{
    port_bind_hooks();
    // The battle's rules data is the kit's own, not the start data's.
    kit::PreparedFolder& rules_data = kit::BattleData::folder();
    std::string native = rules_data.native_dir();
    std::string files = rules_data.files_dir();
    kit::ScopedEnv data_env("KEST_DATA", native.c_str());
    kit::ScopedEnv files_env("KEST_FILES", files.c_str());
    if (!kit::BattleData::load())
        return -1;
    // No day banner runs in this world; nor do the map effects (their driver draws from the asset files).
    rules_hooks().port_day_banner_start = [] {};
    rules_hooks().PortRetailAi_CaptureViewPending = [] { return 0; };
    kit::TurnData data;
    kit::CombatData& combat = kit::with_ai_classes(data.combat());
    combat.chart(kit::kTank, 1, kit::kFoot, 75).chart(kit::kFoot, 1, kit::kFoot, 55).cost(kit::kFoot, 100);
    if (!data.bind())
        return -1;
    // Player 2's tank stands next to player 1's foot unit, its foot unit two cells from a neutral city, its base
    // free for a purchase.
    kit::BattleBuilder b({ "H.......", "........", "...C....", ".....B.H" });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).current(2);
    b.owner(0, 0, 1).owner(5, 3, 2).owner(7, 3, 2);
    b.unit(1, kit::kFoot, 1, 1).unit(2, kit::kTank, 2, 1).unit(2, kit::kFoot, 5, 2);
    b.build();
    port_current_battle()->players_ptr[2].funds = 1000;
    shelltest::begin_built_battle();
    return 0;
}

class CpuHumanBattle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The kit's rules data is made once for the process before the run's folders name theirs; it is named
        // again while the battle is prepared.
        ASSERT_TRUE(kit::BattleData::load());
        run_.emplace("cpu-human");
        folder_.emplace(run_->dir / "prepared");
        native_ = folder_->native_dir();
        native_env_.emplace("KEST_DATA", native_.c_str());
        // The battle's art (map effects, the computer player's popups) is read from the kit's file tree while the
        // battle runs, not only while it is prepared.
        files_ = kit::BattleData::folder().files_dir();
        files_env_.emplace("KEST_FILES", files_.c_str());
        shelltest::reset_program();
        shelltest::reset_world();
        ASSERT_TRUE(shelltest::write_start_data(*folder_));
        played.clear();
        turn_ends.clear();
        human_input_poll = 0;
        ProgramServices services = shelltest::scripted_services();
        const ProgramServices& game = program_game_services();
        services.ai = game.ai;
        services.battle_view.port_battle_input_ai = game.battle_view.port_battle_input_ai;
        services.battle_view.port_camera_busy = game.battle_view.port_camera_busy;
        services.battle_view.port_map_camera_follow = game.battle_view.port_map_camera_follow;
        services.battle_view.port_battle_input = [](uint16_t) {
            if (human_input_poll == 0 && !turn_ends.empty())
                human_input_poll = world.polls;
        };
        services.rules.port_match_check = game.rules.port_match_check;
        services.rules.port_match_finished = game.rules.port_match_finished;
        services.rules.port_battle_prepare_direct = prepare_battle;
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

    std::optional<shelltest::RunFolder> run_;
    std::optional<kit::PreparedFolder> folder_;
    std::string native_;
    std::optional<kit::ScopedEnv> native_env_;
    std::string files_;
    std::optional<kit::ScopedEnv> files_env_;
};

TEST_F(CpuHumanBattle, ComputerTurnPlaysAndHandsTheTurnBack)
{
    world.keys.assign(600, 0);
    int status = shelltest::run_program({ "--battle" });
    EXPECT_EQ(status, 0);
    const FaultLatch* latch = port_fault_current();
    EXPECT_EQ(latch != nullptr && latch->flag != 0 ? std::string(latch->text) : std::string(), "");
    const BattleState& s = *port_current_battle();
    // The computer's foot unit walks (and waits), its tank attacks the human's foot unit next to it.
    EXPECT_EQ(played, (std::vector<Played> { { 2, kAiActionWait, kit::kFoot }, { 2, kAiActionAttack, kit::kTank } }));
    ASSERT_EQ(turn_ends.size(), 1u);
    EXPECT_EQ(turn_ends[0], (std::pair<uint32_t, uint32_t> { 1, 2 })) << "day 1, player 2 before the turn change";
    EXPECT_EQ(s.current_player, 1);
    EXPECT_EQ(s.day, 2);
    // After its actions the computer buys at its base with all of its 1,000 funds; the camera's scroll to the base
    // takes frames before the turn ends.
    EXPECT_EQ(s.players_ptr[2].funds_spent, 1000u);
    EXPECT_EQ(human_input_poll, 243u) << "the human's input is routed once the turn is handed back";
    // The human's foot unit (slot 1) took the tank's hit: 100 HP down to 33.
    EXPECT_EQ(s.units_ptr[1].status & 0x7F, 33);
}

} // namespace
} // namespace cpu_human_battle_test
