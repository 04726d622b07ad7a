/*
 * Checks how the contexts of the two screens are paired, given their fronts and graphics records,
 * and switched. The fixture resets the modules, makes a fresh TaskRuntime current and selects
 * front 0; that runtime's context is the main screen, while the second one lives in the global
 * screen_contexts. Tests that need both screens call prepare(), which pairs the contexts, binds
 * the fronts and then prepares the graphics. Results are read back from screen_contexts, from the
 * current context and front, and from the fault latch. Because screen_contexts outlives a test,
 * the modules are reset both before and after each one.
 */
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_runtime.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace screen_context_test {
namespace {

// Stand-in records of the two fronts: the contexts only hold their addresses, so these are never read through.
alignas(8) unsigned char front_tokens[4][8];
BattleState* token_battle(uint32_t index)
{
    return reinterpret_cast<BattleState*>(front_tokens[index]);
}
WeatherState* token_weather(uint32_t index)
{
    // Skips the two battle entries: front 1 gives entry 3, so a weather address never equals a
    // battle address.
    return reinterpret_cast<WeatherState*>(front_tokens[2 + index]);
}

class ScreenContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The runtime becomes current only after the reset, so a test starts from the state that
        // port_task_init leaves.
        port_reset_modules();
        runtime_ = std::make_unique<TaskRuntime>();
        port_task_init(runtime_.get());
        set_current_front(0);
    }
    void TearDown() override
    {
        port_reset_modules();
        screen_contexts.secondary_screen = ScreenContext {};
    }
    // Both contexts paired, both fronts bound to the stand-in records, both graphics contexts prepared.
    void prepare()
    {
        // A failed ASSERT returns from this helper only: the calling test goes on, with its fronts
        // unbound.
        ASSERT_EQ(port_screen_pair_prepare(), &runtime_->context);
        // Each front goes into both contexts: front 0 lands in slot 0 of the main one and in slot
        // 1 of the second.
        for (uint32_t front = 0; front < 2; ++front)
            port_screen_front_bind(front, token_battle(front), token_weather(front));
        port_screen_graphics_prepare();
    }

    std::unique_ptr<TaskRuntime> runtime_;
};

TEST_F(ScreenContextTest, PairPrepareTakesTheCurrentContextAndTheSecondScreen)
{
    // Differs from the 0 set in SetUp, so a pairing that reset the front would show below.
    set_current_front(1);
    EXPECT_EQ(port_screen_pair_prepare(), &runtime_->context);
    EXPECT_EQ(screen_contexts.data_027c0288[0], &runtime_->context);
    EXPECT_EQ(screen_contexts.data_027c0288[1], &screen_contexts.secondary_screen);
    EXPECT_EQ(current_context(), &runtime_->context); // the current context and front stay
    EXPECT_EQ(current_front(), 1u);
    EXPECT_EQ(runtime_->latch.flag, 0u);
}

TEST_F(ScreenContextTest, PairPrepareWithoutARuntimeFaultsAndChangesNothing)
{
    // A local latch replaces the runtime's, so the fault can still be recorded when there is no
    // current context.
    FaultLatch latch {};
    Screen_SetCurrent(nullptr);
    port_fault_set_current(&latch);
    EXPECT_EQ(port_screen_pair_prepare(), nullptr);
    EXPECT_STREQ(latch.text, "screen contexts prepared without a task runtime");
    EXPECT_EQ(screen_contexts.data_027c0288[0], nullptr);
    EXPECT_EQ(screen_contexts.data_027c0288[1], nullptr);
}

// The expected front equals the slot on the main screen and slot ^ 1 on the second: secondary slot
// 0 holds front 1, secondary slot 1 holds front 0.
struct SlotCase {
    const char* name;
    bool secondary;
    uint32_t slot;
    uint32_t front; // the front whose records the slot must hold
};

class FrontBindTest : public ScreenContextTest, public kest_test::TableRow<SlotCase> { };

KEST_TABLE_TEST(FrontBindTest, SecondaryScreenHoldsTheFrontsCrossed)
{
    prepare();
    const SlotCase& c = table_row();
    const ScreenContext& context = c.secondary ? screen_contexts.secondary_screen : runtime_->context;
    EXPECT_EQ(context.battle[c.slot], token_battle(c.front));
    EXPECT_EQ(context.weather[c.slot], token_weather(c.front));
}

KEST_TABLE(Slots, FrontBindTest,
    kest_test::table_values(SlotCase { "MainSlot0", false, 0, 0 }, SlotCase { "MainSlot1", false, 1, 1 },
        SlotCase { "SecondarySlot0", true, 0, 1 }, SlotCase { "SecondarySlot1", true, 1, 0 }),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(ScreenContextTest, GraphicsPrepareClearsBothContextsAndMakesTheMainOneCurrent)
{
    // Stale values go in first, so that the zeros and addresses expected below can only come from
    // the call.
    screen_contexts.graphics.effect = 9;
    screen_contexts.graphics.background = nullptr;
    screen_contexts.secondary_graphics.windows[1].right = 200;
    screen_contexts.data_027c0280 = &screen_contexts.secondary_graphics;
    port_screen_graphics_prepare();
    EXPECT_EQ(screen_contexts.data_027c0280, &screen_contexts.graphics);
    EXPECT_EQ(screen_contexts.graphics.background, screen_contexts.main_bg);
    EXPECT_EQ(screen_contexts.graphics.palette, screen_contexts.palette);
    EXPECT_EQ(screen_contexts.graphics.effect, 0);
    EXPECT_EQ(screen_contexts.secondary_graphics.background, screen_contexts.sub_bg);
    EXPECT_EQ(screen_contexts.secondary_graphics.palette, screen_contexts.sub_palette);
    EXPECT_EQ(screen_contexts.secondary_graphics.windows[1].right, 0);
}

// The screen is a function because the table is built before a test body runs, while
// data_027c0288[0] holds the main context only after prepare(). The wanted graphics are addresses
// inside a global, known from the start.
struct GfxCase {
    const char* name;
    const void* (*screen)();
    GraphicsContext* want;
    bool faults;
};

class GfxForScreenTest : public ScreenContextTest, public kest_test::TableRow<GfxCase> { };

KEST_TABLE_TEST(GfxForScreenTest, MapsContextsAndGraphicsRecords)
{
    prepare();
    const GfxCase& c = table_row();
    // Null here proves that the call stores its result, even when that result is the main record
    // which prepare() had already made current.
    screen_contexts.data_027c0280 = nullptr;
    EXPECT_EQ(Screen_SetCurrentGfx(c.screen()), c.want);
    EXPECT_EQ(screen_contexts.data_027c0280, c.want);
    // An address that is neither a context nor a graphics record, null included, still yields the
    // main graphics, but with a fault latched. Only the latch tells those two rows from
    // MainContext and Graphics.
    if (c.faults)
        EXPECT_STREQ(runtime_->latch.text, "unregistered native screen");
    else
        EXPECT_EQ(runtime_->latch.flag, 0u);
}

KEST_TABLE(Screens, GfxForScreenTest,
    kest_test::table_values(
        GfxCase { "MainContext", [] { return static_cast<const void*>(screen_contexts.data_027c0288[0]); },
            &screen_contexts.graphics, false },
        GfxCase { "Graphics", [] { return static_cast<const void*>(&screen_contexts.graphics); },
            &screen_contexts.graphics, false },
        GfxCase { "SecondaryContext", [] { return static_cast<const void*>(&screen_contexts.secondary_screen); },
            &screen_contexts.secondary_graphics, false },
        GfxCase { "SecondaryGraphics", [] { return static_cast<const void*>(&screen_contexts.secondary_graphics); },
            &screen_contexts.secondary_graphics, false },
        GfxCase {
            "Unknown", [] { return static_cast<const void*>(token_battle(0)); }, &screen_contexts.graphics, true },
        GfxCase { "Null", [] { return static_cast<const void*>(nullptr); }, &screen_contexts.graphics, true }),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(ScreenContextTest, SwitchingToTheOtherFrontAndBack)
{
    prepare();
    ScreenContext* saved_context = current_context();
    GraphicsContext* saved_gfx = screen_contexts.data_027c0280;
    // Moves the context and the graphics in one call; the front index stays 0.
    Screen_SetCurrentBoth(screen_contexts.data_027c0288[1]);
    EXPECT_EQ(current_context(), &screen_contexts.secondary_screen);
    EXPECT_EQ(screen_contexts.data_027c0280, &screen_contexts.secondary_graphics);
    // Front 0 of the second screen is front 1's record.
    EXPECT_EQ(current_context()->battle[current_front()], token_battle(1));
    // The way back restores the two saved values one by one. The front index was not changed, so
    // slot 0 reads front 0's record again.
    Screen_SetCurrent(saved_context);
    screen_contexts.data_027c0280 = saved_gfx;
    EXPECT_EQ(current_context()->battle[current_front()], token_battle(0));

    // Front 0 is already current at this point, so the call needs a 1 to change.
    set_current_front(1);
    func_0200a630();
    EXPECT_EQ(current_front(), 0u);
}

struct FrontCase {
    const char* name;
    uint32_t given;
    uint32_t want; // given & 1
};

class CurrentFrontTest : public ScreenContextTest, public kest_test::TableRow<FrontCase> { };

// Every reader indexes two-entry tables (the contexts' front slots, the per-front stores) with the current front,
// so the setter keeps only its low bit; the context stays.
KEST_TABLE_TEST(CurrentFrontTest, TheSetterKeepsTheLowBitAndTheContext)
{
    const FrontCase& c = table_row();
    set_current_front(c.want ^ 1u); // the other front first, so that every case sees a change
    // Taken after the first setter call, so the context is compared across the second one only.
    ScreenContext* context = current_context();
    set_current_front(c.given);
    EXPECT_EQ(current_front(), c.want);
    EXPECT_EQ(current_context(), context);
}

KEST_TABLE(Fronts, CurrentFrontTest,
    kest_test::table_values(FrontCase { "Zero", 0, 0 }, FrontCase { "One", 1, 1 }, FrontCase { "Two", 2, 0 },
        FrontCase { "Three", 3, 1 }, FrontCase { "AllBits", 0xFFFFFFFFu, 1 }),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// What one battle (or test) drew into the background memories and palettes is gone after the reset: the next one
// starts from cleared memories, whatever it leaves unwritten.
TEST_F(ScreenContextTest, TheResetClearsTheBackgroundMemoriesAndPalettes)
{
    // Marks the first and the last byte, so a clear that starts late or stops short is caught.
    screen_contexts.main_bg[0] = 0xEE;
    screen_contexts.main_bg[kBackgroundMemorySize - 1] = 0xEE;
    screen_contexts.sub_bg[4096] = 0x11;
    screen_contexts.palette[0] = 0x22;
    screen_contexts.sub_palette[kBackgroundPaletteSize - 1] = 0x33;
    // This is the reset that keeps data, not the one the fixture uses; the background memories and
    // palettes must not count as data to keep.
    port_reset_modules_keeping_data();
    EXPECT_EQ(screen_contexts.main_bg[0], 0);
    EXPECT_EQ(screen_contexts.main_bg[kBackgroundMemorySize - 1], 0);
    EXPECT_EQ(screen_contexts.sub_bg[4096], 0);
    EXPECT_EQ(screen_contexts.palette[0], 0);
    EXPECT_EQ(screen_contexts.sub_palette[kBackgroundPaletteSize - 1], 0);
}

// The accepted range is half open: main_bg + kBackgroundMemorySize - 1 is the last address inside,
// and the one after it is already outside.
TEST_F(ScreenContextTest, MainBackgroundBounds)
{
    EXPECT_EQ(PortNative_IsMainBg(screen_contexts.main_bg), 1);
    EXPECT_EQ(PortNative_IsMainBg(screen_contexts.main_bg + kBackgroundMemorySize - 1), 1);
    EXPECT_EQ(PortNative_IsMainBg(screen_contexts.main_bg + kBackgroundMemorySize), 0);
    EXPECT_EQ(PortNative_IsMainBg(screen_contexts.sub_bg), 0);
    EXPECT_EQ(PortNative_IsMainBg(nullptr), 0);
}

} // namespace
} // namespace screen_context_test
