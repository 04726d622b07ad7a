/*
 * Checks how the two battle states are reached through a screen context and a front number, and
 * what port_event_prepare sets up for that. The main and secondary contexts each hold a pair of
 * battle pointers, crossed against each other, and the current front picks one of the pair.
 * Preparation clears both states and wires the contexts, so a switch needs it first. The last
 * tests cover file destinations, a missing runtime and the main-menu preparation. Everything lives
 * in globals, so the fixture installs and removes the pointers around each test.
 */
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/rules/tile_code_table.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/data/native_startup.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_runtime.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace battle_fronts_test {
namespace {

class BattleFrontsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The runtime owns the main screen context and the fault latch, so it has to exist before
        // port_task_init makes it current.
        runtime_ = std::make_unique<TaskRuntime>();
        port_task_init(runtime_.get());
        set_current_front(0);
    }
    void TearDown() override
    {
        // The globals may still point at the runtime, or at latches and hooks that were locals of
        // the finished test. They are cleared here, before runtime_ is destroyed with the fixture.
        port_startup_rule_hooks_install(nullptr);
        port_file_clear_regions();
        port_fault_set_current(nullptr);
        Screen_SetCurrent(nullptr);
        screen_contexts.data_027c0280 = nullptr;
        set_current_front(0);
    }
    // Leaves something in every record that port_event_prepare must clear.
    static void dirty_everything()
    {
        for (BattleState* state : { &data_02183b08, &data_02189cd8 }) {
            state->day = 7;
            // Must differ from the campaign kind, because that is what a cleared record reads and
            // what the test expects afterwards.
            state->rules.game_kind = GAME_SURVIVAL;
            state->units[65].type = UnitType { 3 };
            // Index 1023 is the last byte of the 1024-byte table, so a clear that stops short is
            // noticed.
            state->tile_codes[1023] = 0x45;
            state->map_header_ptr = nullptr;
        }
        native_weather[0].rain_chance = 30;
        native_weather[1].special_days[3] = 2;
        screen_contexts.graphics.effect = 9;
        screen_contexts.graphics.background = nullptr;
        screen_contexts.secondary_graphics.windows[1].right = 200;
    }

    std::unique_ptr<TaskRuntime> runtime_;
};

struct FrontCase {
    const char* name;
    bool secondary;
    uint32_t front;
    BattleState* state;
    WeatherState* weather;
};

class FrontSwitchTest : public BattleFrontsTest, public kest_test::TableRow<FrontCase> { };

KEST_TABLE_TEST(FrontSwitchTest, CurrentStateFollowsContextAndFront)
{
    // Has to come first, because it fills the battle pointers of both contexts that the switch
    // below relies on.
    port_event_prepare();
    const FrontCase& c = table_row();
    Screen_SetCurrentBoth(c.secondary ? screen_contexts.data_027c0288[1] : screen_contexts.data_027c0288[0]);
    set_current_front(c.front);
    // The result is entry c.front of the current context's pair. Front 0 is data_02183b08 on the
    // main context but data_02189cd8 on the secondary one, whose pair is swapped.
    EXPECT_EQ(port_current_battle(), c.state);
    EXPECT_EQ(port_current_weather(), c.weather);
    // Screen_SetCurrentBoth has to switch the graphics context along with the screen context, and
    // the front number has no influence on it.
    EXPECT_EQ(
        screen_contexts.data_027c0280, c.secondary ? &screen_contexts.secondary_graphics : &screen_contexts.graphics);
}

KEST_TABLE(Fronts, FrontSwitchTest,
    kest_test::table_values(FrontCase { "MainFront0", false, 0, &data_02183b08, &native_weather[0] },
        FrontCase { "MainFront1", false, 1, &data_02189cd8, &native_weather[1] },
        FrontCase { "SecondaryFront0", true, 0, &data_02189cd8, &native_weather[1] },
        FrontCase { "SecondaryFront1", true, 1, &data_02183b08, &native_weather[0] }),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(BattleFrontsTest, PrepareClearsAndWiresBothFronts)
{
    dirty_everything();
    // A value other than the default, so the later check can tell that preparation keeps the front
    // and does not reset it to 0.
    set_current_front(1);
    port_event_prepare();

    EXPECT_EQ(screen_contexts.data_027c0288[0], &runtime_->context);
    EXPECT_EQ(screen_contexts.data_027c0288[1], &screen_contexts.secondary_screen);
    EXPECT_EQ(current_context(), &runtime_->context); // the current context and front stay
    EXPECT_EQ(current_front(), 1u);
    for (BattleState* state : { &data_02183b08, &data_02189cd8 }) {
        EXPECT_EQ(state->day, 0);
        EXPECT_EQ(state->rules.game_kind, kGameKindCampaign);
        EXPECT_EQ(state->units[65].type, 0);
        EXPECT_EQ(state->tile_codes[1023], 0);
        // Each state's pointers must lead into that same state. A pointer into the other one would
        // mix the two fronts without any fault.
        EXPECT_EQ(state->map_header_ptr, &state->map_header);
        EXPECT_EQ(state->map_grid_ptr, &state->map_grid);
        EXPECT_EQ(state->units_ptr, state->units);
        EXPECT_EQ(state->players_ptr, state->players);
        EXPECT_EQ(state->tile_codes_ptr, state->tile_codes);
        EXPECT_EQ(state->sites_ptr, state->sites);
    }
    EXPECT_EQ(native_weather[0].rain_chance, 0);
    EXPECT_EQ(native_weather[1].special_days[3], 0);
    EXPECT_EQ(runtime_->context.battle[0], &data_02183b08);
    EXPECT_EQ(runtime_->context.battle[1], &data_02189cd8);
    EXPECT_EQ(screen_contexts.secondary_screen.battle[0], &data_02189cd8);
    EXPECT_EQ(screen_contexts.secondary_screen.battle[1], &data_02183b08);
    EXPECT_EQ(screen_contexts.secondary_screen.tasks, nullptr);
    EXPECT_EQ(screen_contexts.secondary_screen.rule_hooks[0], nullptr);

    EXPECT_EQ(screen_contexts.data_027c0280, &screen_contexts.graphics);
    EXPECT_EQ(screen_contexts.graphics.background, screen_contexts.main_bg);
    EXPECT_EQ(screen_contexts.graphics.palette, screen_contexts.palette);
    EXPECT_EQ(screen_contexts.graphics.effect, 0);
    EXPECT_EQ(screen_contexts.secondary_graphics.background, screen_contexts.sub_bg);
    EXPECT_EQ(screen_contexts.secondary_graphics.palette, screen_contexts.sub_palette);
    EXPECT_EQ(screen_contexts.secondary_graphics.windows[1].right, 0);
    EXPECT_EQ(runtime_->latch.flag, 0u);
}

// The tile-code tables are the only file destinations after the preparation.
TEST_F(BattleFrontsTest, PrepareRegistersTheTileCodeTablesAndForgetsOtherDestinations)
{
    kit::TempDir dir;
    kit::RomTree tree(dir / "files");
    kit::Bytes codes(1024);
    // The byte wraps at 256, so i = 37 gives 259 - 256 = 3. The varied pattern makes shifted or
    // partly unpacked data fail the comparison.
    for (size_t i = 0; i < codes.size(); ++i)
        codes[i] = static_cast<uint8_t>(i * 7);
    // The file is stored compressed, so the 1024 expected below is the unpacked size.
    tree.add_lz77("bmap/tiles", codes);
    kit::ScopedEnv files("KEST_FILES", tree.root().c_str());

    static uint8_t earlier[1024];
    // Registered before the preparation, which drops it. Unpacking to it later must write nothing,
    // return 0 and raise a fault.
    port_file_register(earlier, sizeof(earlier));
    port_event_prepare();

    EXPECT_EQ(File_UnpackTo(data_02189cd8.tile_codes, "/bmap/tiles"), 1024u);
    EXPECT_EQ(std::memcmp(data_02189cd8.tile_codes, codes.data(), codes.size()), 0);
    EXPECT_EQ(File_UnpackTo(data_02183b08.tile_codes, "/bmap/tiles"), 1024u);
    // Checked before the refused destination is tried, so the fault read at the end can come only
    // from that last call.
    EXPECT_EQ(runtime_->latch.flag, 0u);

    EXPECT_EQ(File_UnpackTo(earlier, "/bmap/tiles"), 0u);
    EXPECT_STREQ(runtime_->latch.text, "unregistered native file destination");
}

TEST_F(BattleFrontsTest, PrepareWithoutARuntimeFaultsAndTouchesNoState)
{
    // A local latch receives the fault, since this test takes away the current context that SetUp
    // installed.
    FaultLatch latch {};
    Screen_SetCurrent(nullptr);
    // A marker that preparation would clear to 0. The state is global and outlives the test, so
    // the day is put back to 0 at the end.
    data_02183b08.day = 9;
    port_fault_set_current(&latch);
    port_event_prepare();
    EXPECT_STREQ(latch.text, "screen contexts prepared without a task runtime");
    EXPECT_EQ(data_02183b08.day, 9);
    data_02183b08.day = 0;
}

TEST_F(BattleFrontsTest, SwitchingToTheOtherFrontAndBack)
{
    port_event_prepare();
    // Both current pointers are saved, because Screen_SetCurrentBoth replaces the two of them.
    // Restoring only the screen context would leave the secondary graphics current.
    ScreenContext* saved_context = current_context();
    GraphicsContext* saved_gfx = screen_contexts.data_027c0280;
    Screen_SetCurrentBoth(screen_contexts.data_027c0288[1]);
    port_current_battle()->day = 4; // front-0 code now reaches front 1
    Screen_SetCurrent(saved_context);
    screen_contexts.data_027c0280 = saved_gfx;
    EXPECT_EQ(data_02189cd8.day, 4);
    EXPECT_EQ(data_02183b08.day, 0);
    EXPECT_EQ(port_current_battle(), &data_02183b08);

    set_current_front(1);
    // Sets the current front back to 0, starting from 1 so that the change can be seen.
    func_0200a630();
    EXPECT_EQ(current_front(), 0u);
}

TEST_F(BattleFrontsTest, NoBattleStateWithoutAContext)
{
    Screen_SetCurrent(nullptr);
    EXPECT_EQ(port_current_battle(), nullptr);
    EXPECT_EQ(port_current_weather(), nullptr);
    port_battle_mark_no_battle(); // nothing to mark, and no fault
}

// The main-menu preparation with the rule hooks the program binds: both fronts lose their battle and the current
// battle state's tile-code table is loaded.
TEST_F(BattleFrontsTest, MainMenuPreparationWithTheRuleHooksMarksBothFrontsAndLoadsTheTileCodes)
{
    kit::TempDir dir;
    kit::ScopedEnv files("KEST_FILES", (dir / "files").c_str()); // no ROM tree
    port_game_records_reset();
    // Runs before the local latch is installed, so the text checked at the end comes from the
    // main-menu step.
    port_event_prepare();
    FaultLatch latch {};
    port_fault_set_current(&latch);
    const StartupRuleHooks hooks = { port_battle_mark_no_battle, TileCodeTable_Load };
    port_startup_rule_hooks_install(&hooks);
    // The two states start with different kinds, neither of them the no-battle kind, so each check
    // below needs a real change in its own state.
    data_02183b08.rules.game_kind = kGameKindFreeBattle;
    data_02189cd8.rules.game_kind = kGameKindCampaign;
    ScreenContext* context = current_context();

    EXPECT_EQ(MainMenu_Prepare(), 0);
    EXPECT_EQ(data_02183b08.rules.game_kind, kGameKindNoBattle);
    EXPECT_EQ(data_02189cd8.rules.game_kind, kGameKindNoBattle);
    EXPECT_EQ(current_context(), context);
    // The tile-code table is really loaded, and its file is missing.
    EXPECT_STREQ(latch.text, "asset file could not be opened");
    port_game_records_reset();
}

} // namespace
} // namespace battle_fronts_test
