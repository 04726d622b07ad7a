/*
 * Checks how the current screen context and the front number together select a battle state, a
 * weather record and a graphics record, and what port_event_prepare clears, wires and registers.
 * The fixture gives each test freshly reset modules and a new task runtime, whose latch receives
 * the fault texts. Tests then change the shared globals for the current context, current graphics
 * and front, and read back what the lookups return. Where a test needs the wired contexts,
 * port_event_prepare has to run before the switch.
 */
#include "game/shell/module_resets.h"
#include "game/shell/screen_context.h"

#include "game/rules/battle_state.h"
#include "game/shell/rom_files.h"
#include "game/shell/task_runtime.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

class ScreenContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port_reset_modules();
        runtime_ = std::make_unique<TaskRuntime>();
        port_task_init(runtime_.get());
        // Front 0 is the common starting point; a test that needs front 1 sets it itself.
        data_027c0284 = 0;
    }
    void TearDown() override
    {
        // Runs while runtime_ still exists, because the fixture's members are destroyed only after
        // TearDown.
        port_reset_modules();
    }
    // Leaves something in every record that port_event_prepare must clear.
    static void dirty_everything()
    {
        // Index 1023 is the last byte of the 1024-byte tile code table, so a clear that stops
        // short is noticed.
        for (BattleState* state : {&data_02183b08, &data_02189cd8}) {
            state->day = 7;
            state->rules.game_kind = kGameKindSurvival;
            state->units[65].type = 3;
            state->tile_codes[1023] = 0x45;
            // Zeroing is not enough for this field: after the preparation it must point at the
            // state's own map_header again.
            state->map_header_ptr = nullptr;
        }
        native_weather[0].rain_chance = 30;
        native_weather[1].special_days[3] = 2;
        graphics.effect = 9;
        graphics.background = nullptr;
        secondary_graphics.windows[1].right = 200;
    }

    std::unique_ptr<TaskRuntime> runtime_;
};

// One combination of context and front, with the records it must lead to. The expected graphics
// record is not listed because it depends on the context alone.
struct FrontCase {
    const char* name;
    bool secondary;
    uint32_t front;
    BattleState* state;
    WeatherState* weather;
};

class FrontSwitchTest : public ScreenContextTest, public ::testing::WithParamInterface<FrontCase> { };

TEST_P(FrontSwitchTest, CurrentStateFollowsContextAndFront)
{
    port_event_prepare();
    const FrontCase& c = GetParam();
    // The context pointers are read from data_027c0288 here, after port_event_prepare has wired
    // them.
    Screen_SetCurrentBoth(c.secondary ? data_027c0288[1] : data_027c0288[0]);
    data_027c0284 = c.front;
    EXPECT_EQ(port_current_battle(), c.state);
    EXPECT_EQ(port_current_weather(), c.weather);
    EXPECT_EQ(data_027c0280, c.secondary ? &secondary_graphics : &graphics);
}

// The two contexts hold the battle states in opposite order, so the same front number means a
// different state in each. Secondary with front 1 gives data_02183b08 and native_weather[0], the
// same pair as main with front 0.
INSTANTIATE_TEST_SUITE_P(
    Fronts, FrontSwitchTest,
    ::testing::Values(FrontCase {"MainFront0", false, 0, &data_02183b08, &native_weather[0]},
                      FrontCase {"MainFront1", false, 1, &data_02189cd8, &native_weather[1]},
                      FrontCase {"SecondaryFront0", true, 0, &data_02189cd8, &native_weather[1]},
                      FrontCase {"SecondaryFront1", true, 1, &data_02183b08, &native_weather[0]}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(ScreenContextTest, PrepareClearsAndWiresBothFronts)
{
    dirty_everything();
    // A non-zero front, so that a preparation that reset it to 0 would fail the check below.
    data_027c0284 = 1;
    port_event_prepare();

    EXPECT_EQ(data_027c0288[0], &runtime_->context);
    EXPECT_EQ(data_027c0288[1], &secondary_screen);
    EXPECT_EQ(data_027c027c, &runtime_->context); // the current context and front stay
    EXPECT_EQ(data_027c0284, 1u);
    for (BattleState* state : {&data_02183b08, &data_02189cd8}) {
        EXPECT_EQ(state->day, 0);
        EXPECT_EQ(state->rules.game_kind, kGameKindCampaign);
        EXPECT_EQ(state->units[65].type, 0);
        EXPECT_EQ(state->tile_codes[1023], 0);
        // These pointers must lead into the same state object; wiring one front to the other's
        // arrays would fail here.
        EXPECT_EQ(state->map_header_ptr, &state->map_header);
        EXPECT_EQ(state->map_grid_ptr, &state->map_grid);
        EXPECT_EQ(state->units_ptr, state->units);
        EXPECT_EQ(state->players_ptr, state->players);
        EXPECT_EQ(state->tile_codes_ptr, state->tile_codes);
        EXPECT_EQ(state->sites_ptr, state->sites);
    }
    EXPECT_EQ(native_weather[0].rain_chance, 0);
    EXPECT_EQ(native_weather[1].special_days[3], 0);
    // Entry 0 is a context's own battle state and entry 1 the opposing one, hence the swapped
    // order for the secondary screen.
    EXPECT_EQ(runtime_->context.battle[0], &data_02183b08);
    EXPECT_EQ(runtime_->context.battle[1], &data_02189cd8);
    EXPECT_EQ(secondary_screen.battle[0], &data_02189cd8);
    EXPECT_EQ(secondary_screen.battle[1], &data_02183b08);
    EXPECT_EQ(secondary_screen.tasks, nullptr);
    EXPECT_EQ(secondary_screen.rule_hooks[0], nullptr);

    EXPECT_EQ(data_027c0280, &graphics);
    EXPECT_EQ(graphics.background, main_bg);
    EXPECT_EQ(graphics.palette, palette);
    EXPECT_EQ(graphics.effect, 0);
    EXPECT_EQ(secondary_graphics.background, sub_bg);
    EXPECT_EQ(secondary_graphics.palette, sub_palette);
    EXPECT_EQ(secondary_graphics.windows[1].right, 0);
    EXPECT_EQ(runtime_->latch.flag, 0u);
}

// The tile-code tables are the only file destinations after the preparation.
TEST_F(ScreenContextTest, PrepareRegistersTheTileCodeTablesAndForgetsOtherDestinations)
{
    kit::TempDir dir;
    kit::RomTree tree(dir / "files");
    kit::Bytes codes(1024);
    // The cast keeps the low byte, so i = 37 gives 259 - 256 = 3. The pattern repeats only after
    // 256 bytes, which exposes shifted or missing data.
    for (size_t i = 0; i < codes.size(); ++i)
        codes[i] = static_cast<uint8_t>(i * 7);
    tree.add_lz77("bmap/tiles", codes);
    kit::ScopedEnv files("KEST_FILES", tree.root().c_str());

    static uint8_t earlier[1024];
    // Registered with the full size before the preparation, so the refusal at the end comes from
    // the dropped registration and not from a buffer that is too small.
    port_file_register(earlier, sizeof(earlier));
    port_event_prepare();

    EXPECT_EQ(File_UnpackTo(data_02189cd8.tile_codes, "/bmap/tiles"), 1024u);
    EXPECT_EQ(std::memcmp(data_02189cd8.tile_codes, codes.data(), codes.size()), 0);
    EXPECT_EQ(File_UnpackTo(data_02183b08.tile_codes, "/bmap/tiles"), 1024u);
    // Checked before the refused unpack below, which latches a fault on purpose.
    EXPECT_EQ(runtime_->latch.flag, 0u);

    EXPECT_EQ(File_UnpackTo(earlier, "/bmap/tiles"), 0u);
    EXPECT_STREQ(runtime_->latch.text, "unregistered native file destination");
}

TEST_F(ScreenContextTest, PrepareWithoutARuntimeFaults)
{
    FaultLatch latch {};
    // The runtime object still exists; clearing the current context is what makes the preparation
    // fault. The local latch is made current first so that the text can be read from it.
    data_027c027c = nullptr;
    port_fault_set_current(&latch);
    port_event_prepare();
    EXPECT_STREQ(latch.text, "screen contexts prepared without a task runtime");
}

struct GfxCase {
    const char* name;
    // A function instead of a pointer, because the case values are built before SetUp runs, when
    // data_027c0288[0] is not wired yet. The test body calls it after the preparation.
    const void* (*screen)();
    GraphicsContext* want;
    bool faults;
};

class GfxForScreenTest : public ScreenContextTest, public ::testing::WithParamInterface<GfxCase> { };

TEST_P(GfxForScreenTest, MapsContextsAndGraphicsRecords)
{
    port_event_prepare();
    const GfxCase& c = GetParam();
    // Cleared so that the check below proves the call stored the pointer as well as returning it.
    data_027c0280 = nullptr;
    EXPECT_EQ(Screen_SetCurrentGfx(c.screen()), c.want);
    EXPECT_EQ(data_027c0280, c.want);
    if (c.faults)
        EXPECT_STREQ(runtime_->latch.text, "unregistered native screen");
    else
        EXPECT_EQ(runtime_->latch.flag, 0u);
}

// A context and its graphics record are both accepted and give the same result. An unrelated
// address or null falls back to the main graphics and latches a fault.
INSTANTIATE_TEST_SUITE_P(
    Screens, GfxForScreenTest,
    ::testing::Values(
        GfxCase {"MainContext", [] { return static_cast<const void*>(data_027c0288[0]); }, &graphics, false},
        GfxCase {"Graphics", [] { return static_cast<const void*>(&graphics); }, &graphics, false},
        GfxCase {"SecondaryContext", [] { return static_cast<const void*>(&secondary_screen); },
                 &secondary_graphics, false},
        GfxCase {"SecondaryGraphics", [] { return static_cast<const void*>(&secondary_graphics); },
                 &secondary_graphics, false},
        GfxCase {"Unknown", [] { return static_cast<const void*>(&data_02183b08); }, &graphics, true},
        GfxCase {"Null", [] { return static_cast<const void*>(nullptr); }, &graphics, true}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(ScreenContextTest, SwitchingToTheOtherFrontAndBack)
{
    port_event_prepare();
    ScreenContext* saved_context = data_027c027c;
    GraphicsContext* saved_gfx = data_027c0280;
    // Moves context and graphics together while the front stays 0, so entry 0 of the secondary
    // context is now used. That is why the day written next lands in data_02189cd8.
    Screen_SetCurrentBoth(data_027c0288[1]);
    port_current_battle()->day = 4; // front-0 code now reaches front 1
    Screen_SetCurrent(saved_context);
    // The graphics pointer is saved and put back separately from the context.
    data_027c0280 = saved_gfx;
    EXPECT_EQ(data_02189cd8.day, 4);
    EXPECT_EQ(data_02183b08.day, 0);
    EXPECT_EQ(port_current_battle(), &data_02183b08);

    data_027c0284 = 1;
    func_0200a630();
    EXPECT_EQ(data_027c0284, 0u);
}

// The range is half-open: the last byte of background memory counts as main, the address one past
// it does not.
TEST_F(ScreenContextTest, MainBackgroundBounds)
{
    EXPECT_EQ(PortNative_IsMainBg(main_bg), 1);
    EXPECT_EQ(PortNative_IsMainBg(main_bg + kBackgroundMemorySize - 1), 1);
    EXPECT_EQ(PortNative_IsMainBg(main_bg + kBackgroundMemorySize), 0);
    EXPECT_EQ(PortNative_IsMainBg(sub_bg), 0);
    EXPECT_EQ(PortNative_IsMainBg(nullptr), 0);
}

// Both lookups answer null when there is no current context, so callers can get a null pointer
// from them.
TEST_F(ScreenContextTest, NoBattleStateWithoutAContext)
{
    data_027c027c = nullptr;
    EXPECT_EQ(port_current_battle(), nullptr);
    EXPECT_EQ(port_current_weather(), nullptr);
}

} // namespace
