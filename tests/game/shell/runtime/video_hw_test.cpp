/*
 * Tests the video hardware layer in two parts: assigning VRAM banks to purposes, and the screen
 * hide state with the corner wipe built on it. The code under test keeps its results in globals
 * such as video_hw, screen_contexts and data_0216e2b0, so the tests reset state around themselves
 * and then read those globals directly. Table rows supply the inputs and expected values where one
 * procedure covers many cases; single tests cover sequences. The wipe tests drive a task by hand:
 * start it, overwrite the step in its user bytes, then call the update function and compare the
 * window rectangles after each call.
 */
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_runtime.h"
#include "game/shell/runtime/task_system.h"
#include "game/shell/runtime/video_hw.h"
#include "tests/param_tables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace video_hw_test {
namespace {

// Passes the name field of a row to GoogleTest as the suffix of the test name. Names must
// therefore be unique within a table and hold only letters, digits and underscores.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param)
{
    return param.param.name;
}

// ---- VRAM banks ------------------------------------------------------------------------------------------------

using Assign = void (*)(uint32_t mask);

// One call in a row's sequence. Steps run in order against the same state, so a later step sees
// the banks that an earlier one took.
struct Step {
    Assign assign;
    uint32_t mask;
};

// Control bytes A..G, (byte 7), H, I.
using Controls = std::array<uint8_t, kVramControlCount>;

// The controls and free_mask are the state after the last step, not after each one. A bank that
// was never touched keeps control byte 0, while one that was taken and then released reads 0x80
// and shows up in free_mask.
struct BankCase {
    const char* name;
    std::vector<Step> steps;
    Controls controls;
    uint16_t free_mask;
};

constexpr uint32_t A = kVramBankA, B = kVramBankB, C = kVramBankC, D = kVramBankD, E = kVramBankE, F = kVramBankF,
                   G = kVramBankG, H = kVramBankH, I = kVramBankI;

// The low bits of a control byte select the purpose and the bits from 0x08 upward the position
// within it: BG on A and B gives 0x81 and 0x81 + 0x08 = 0x89. Positions usually follow the order
// of the banks in the mask, so B and D get 0x81 and 0x89 as well; E, F and G together are spaced
// differently, as 0x81, 0x91 and 0x99. A combination that is not supported writes no new control
// byte. StandardLayout wraps its function in a lambda because that function takes no mask.
const BankCase kBankCases[] = {
    { "BgAB", { { GX_SetBankForBG, A | B } }, { 0x81, 0x89, 0, 0, 0, 0, 0, 0, 0, 0 }, 0 },
    { "BgAllOfAToD", { { GX_SetBankForBG, A | B | C | D } }, { 0x81, 0x89, 0x91, 0x99, 0, 0, 0, 0, 0, 0 }, 0 },
    { "BgBAndDNumberedByPosition", { { GX_SetBankForBG, B | D } }, { 0, 0x81, 0, 0x89, 0, 0, 0, 0, 0, 0 }, 0 },
    { "BgCAlone", { { GX_SetBankForBG, C } }, { 0, 0, 0x81, 0, 0, 0, 0, 0, 0, 0 }, 0 },
    { "BgFG", { { GX_SetBankForBG, F | G } }, { 0, 0, 0, 0, 0, 0x81, 0x89, 0, 0, 0 }, 0 },
    { "BgEFG", { { GX_SetBankForBG, E | F | G } }, { 0, 0, 0, 0, 0x81, 0x91, 0x99, 0, 0, 0 }, 0 },
    { "BgAAndEWritesNothingAndFreesB", { { GX_SetBankForBG, A | B }, { GX_SetBankForBG, A | E } },
        { 0x81, 0x80, 0, 0, 0, 0, 0, 0, 0, 0 }, static_cast<uint16_t>(B) },
    { "BgReassignedPowersOnTheFreedBanks", { { GX_SetBankForBG, A | B }, { GX_SetBankForBG, C } },
        { 0x80, 0x80, 0x81, 0, 0, 0, 0, 0, 0, 0 }, static_cast<uint16_t>(A | B) },
    { "ObjTakesBFromBg", { { GX_SetBankForBG, B }, { GX_SetBankForOBJ, B } }, { 0, 0x82, 0, 0, 0, 0, 0, 0, 0, 0 }, 0 },
    { "ObjAB", { { GX_SetBankForOBJ, A | B } }, { 0x82, 0x8A, 0, 0, 0, 0, 0, 0, 0, 0 }, 0 },
    { "ObjEG", { { GX_SetBankForOBJ, E | G } }, { 0, 0, 0, 0, 0x82, 0, 0x92, 0, 0, 0 }, 0 },
    { "ObjCWritesNothing", { { GX_SetBankForOBJ, C } }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 0 },
    { "TexAC", { { GX_SetBankForTex, A | C } }, { 0x83, 0, 0x8B, 0, 0, 0, 0, 0, 0, 0 }, 0 },
    { "TexPlttFG", { { GX_SetBankForTexPltt, F | G } }, { 0, 0, 0, 0, 0, 0x83, 0x8B, 0, 0, 0 }, 0 },
    { "TexPlttEGWritesNothing", { { GX_SetBankForTexPltt, E | G } }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 0 },
    { "SubBgHI", { { GX_SetBankForSubBG, H | I } }, { 0, 0, 0, 0, 0, 0, 0, 0, 0x81, 0x81 }, 0 },
    { "SubBgC", { { GX_SetBankForSubBG, C } }, { 0, 0, 0x84, 0, 0, 0, 0, 0, 0, 0 }, 0 },
    { "SubObjI", { { func_0210aaf8, I } }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x82 }, 0 },
    { "BgExtPlttFG", { { GX_SetBankForBGExtPltt, F | G } }, { 0, 0, 0, 0, 0, 0x84, 0x8C, 0, 0, 0 }, 0 },
    { "SubBgExtPlttH", { { GX_SetBankForSubBGExtPltt, H } }, { 0, 0, 0, 0, 0, 0, 0, 0, 0x82, 0 }, 0 },
    { "StandardLayout", { { [](uint32_t) { func_0202f94c(); }, 0 } },
        { 0x83, 0x81, 0x84, 0x84, 0x82, 0x83, 0x8C, 0, 0x82, 0 }, 0 },
};

// The bank masks and control bytes are global, so they are reset before each row to start from
// zero and again afterwards to leave nothing for later tests.
class VramBankTest : public kest_test::TableTest<BankCase> {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }
};

KEST_TABLE_TEST(VramBankTest, WritesTheControlBytesAndFreeMask)
{
    for (const Step& step : table_row().steps)
        step.assign(step.mask);
    // Copying the bytes into an array lets a single comparison cover all of them, including byte
    // 7, which has to stay 0 here.
    Controls got;
    std::memcpy(got.data(), video_hw.port_vram_controls, got.size());
    EXPECT_EQ(got, table_row().controls);
    EXPECT_EQ(video_hw.gGxVramBankMasks[kVramMaskFree], table_row().free_mask);
}

KEST_TABLE(Banks, VramBankTest, kest_test::table_rows(kBankCases), CaseName<BankCase>);

// Checks what the table row for the same layout cannot show: which mask slot records each bank,
// and the control bits outside the bank bytes. Clearing must then empty every slot and every bank
// byte but leave byte 7 alone.
TEST(VramBanks, StandardLayoutRecordsEachPurposeAndItsControlBits)
{
    port_video_reset();
    video_hw.port_vram_controls[7] = 0x5A; // not a bank
    // Starts with bits 12 and 13 set and bit 0 clear, so the expected 0x0001 proves both that
    // assigning texture banks sets bit 0 and that it drops the other two.
    video_hw.port_3d_control = 0x3000;
    func_0202f94c();
    EXPECT_EQ(video_hw.gGxVramBankMasks[kVramMaskTex], A);
    EXPECT_EQ(video_hw.gGxVramBankMasks[kVramMaskBg], B);
    EXPECT_EQ(video_hw.gGxVramBankMasks[kVramMaskSubBg], C);
    EXPECT_EQ(video_hw.gGxVramBankMasks[kVramMaskSubObj], D);
    EXPECT_EQ(video_hw.gGxVramBankMasks[kVramMaskObj], E);
    EXPECT_EQ(video_hw.gGxVramBankMasks[kVramMaskTexPltt], F);
    EXPECT_EQ(video_hw.gGxVramBankMasks[kVramMaskBgExtPltt], G);
    EXPECT_EQ(video_hw.gGxVramBankMasks[kVramMaskSubBgExtPltt], H);
    EXPECT_EQ(video_hw.port_3d_control, 0x0001);
    EXPECT_EQ(video_hw.port_display_control[0], kDisplayBgExtPltt);
    EXPECT_EQ(video_hw.port_display_control[1], kDisplayBgExtPltt);
    EXPECT_EQ(video_hw.port_vram_controls[7], 0x5A);

    Vram_ClearAllBankControl();
    for (uint32_t slot = 0; slot < kVramMaskCount; ++slot)
        EXPECT_EQ(video_hw.gGxVramBankMasks[slot], 0) << slot;
    for (uint32_t index = 0; index < kVramControlCount; ++index)
        EXPECT_EQ(video_hw.port_vram_controls[index], index == 7 ? 0x5A : 0) << index;
    port_video_reset();
}

TEST(VramBanks, TextureAndExtendedPaletteAssignmentsSetAndClearTheirControlBits)
{
    port_video_reset();
    // Every bit except bit 0 is set, so each change is visible: a non-zero mask sets bit 0 and
    // clears 0x3000, giving 0xCFFF, and a zero mask then clears only bit 0, giving 0xCFFE.
    video_hw.port_3d_control = 0xFFFE;
    GX_SetBankForTex(E); // no control byte, but a non-zero mask
    EXPECT_EQ(video_hw.port_3d_control, 0xCFFF);
    GX_SetBankForTex(0);
    EXPECT_EQ(video_hw.port_3d_control, 0xCFFE);

    // An unrelated value in the register shows that the extended palette bit is set and cleared
    // without disturbing its neighbours.
    video_hw.port_display_control[0] = 0x12;
    GX_SetBankForBGExtPltt(E | G); // not a known combination: the bit stays
    EXPECT_EQ(video_hw.port_display_control[0], 0x12u);
    GX_SetBankForBGExtPltt(E);
    EXPECT_EQ(video_hw.port_display_control[0], 0x12u | kDisplayBgExtPltt);
    GX_SetBankForBGExtPltt(0);
    EXPECT_EQ(video_hw.port_display_control[0], 0x12u);
    EXPECT_EQ(video_hw.port_vram_controls[4], 0x80); // E freed again

    GX_SetBankForSubBGExtPltt(H);
    EXPECT_EQ(video_hw.port_display_control[1], kDisplayBgExtPltt);
    GX_SetBankForSubBGExtPltt(0);
    EXPECT_EQ(video_hw.port_display_control[1], 0u);
    port_video_reset();
}

// ---- Screen effects and the corner wipe ------------------------------------------------------------------------

// A task runtime with both screens prepared as before a battle, and one task that waits in its script.
class ScreenEffectTest : public ::testing::Test {
protected:
    // The order matters: the task runtime has to exist before Task_Create, and both screens are
    // prepared before the effect state is initialised. The assertion stops a test from running
    // with a null task.
    void SetUp() override
    {
        port_video_reset();
        port_task_init(&runtime_);
        port_screen_pair_prepare();
        port_screen_graphics_prepare();
        Screens_InitEffectState();
        task_ = Task_Create(kWaitScript, 0);
        ASSERT_NE(task_, nullptr);
    }
    // The runtime is a static member shared by all tests of this fixture, so its tasks are
    // destroyed here rather than left for the next test.
    void TearDown() override
    {
        port_task_destroy_all(&runtime_);
        port_fault_set_current(nullptr);
        port_video_reset();
    }

    static inline TaskRuntime runtime_;
    // The wait keeps the task's script from reaching its end while a test calls the effect
    // functions on it directly.
    static constexpr TaskCommand kWaitScript[] = { { kTaskOpWaitFrames, 100, nullptr }, { kTaskOpEnd, 0, nullptr } };
    TaskRecord* task_ = nullptr;
};

TEST_F(ScreenEffectTest, InitHidesBothScreensSelectsTheCurrentOneAndClearsTheEffectByte)
{
    // Fills the state with values that differ from the expected result, so that the checks below
    // cannot pass on leftovers. The low nibble of hidden stands for the main screen and the high
    // nibble for the sub screen, hence 0x11 for both.
    data_0216e2b0 = ScreenEffectState { 0x00, 0x23, 0x1234 };
    screen_contexts.graphics.effect = 7;
    Screens_InitEffectState();
    EXPECT_EQ(data_0216e2b0.hidden, 0x11);
    EXPECT_EQ(func_02007748(), 1u);
    EXPECT_EQ(func_02007730(), 1u);
    EXPECT_EQ(ScreenEffect_GetScreens(), 0u);
    EXPECT_EQ(data_0216e2b0.screens, 0x20); // the high nibble stays
    EXPECT_EQ(screen_contexts.graphics.effect, 0);
}

// The screens value is the selection made for the effect: 1 means both screens, 2 the main one and
// 3 the sub one. A screen that is already hidden is left out, so hidden 0x01 selects 3.
struct HideCase {
    const char* name;
    uint8_t hidden;
    int result;
    uint32_t screens;
};

const HideCase kHideCases[] = {
    { "NeitherHidden", 0x00, 1, 1 },
    { "MainHidden", 0x01, 1, 3 },
    { "SubHidden", 0x10, 1, 2 },
};

class BeginHideTest : public ScreenEffectTest, public kest_test::TableRow<HideCase> { };

KEST_TABLE_TEST(BeginHideTest, SelectsTheScreensStillShownAndMarksBothHidden)
{
    data_0216e2b0.hidden = table_row().hidden;
    EXPECT_EQ(ScreenEffect_BeginHide(task_), table_row().result);
    EXPECT_EQ(ScreenEffect_GetScreens(), table_row().screens);
    EXPECT_EQ(data_0216e2b0.hidden, 0x11);
    EXPECT_EQ(task_->flags & kTaskFlagDestroyed, 0);
}

KEST_TABLE(Hide, BeginHideTest, kest_test::table_rows(kHideCases), CaseName<HideCase>);

// With nothing left to hide, the call returns 0, flags the task as destroyed and keeps the earlier
// selection of 2. The wipe start reports 0 in the same situation; it gets a fresh task because the
// first one is already flagged.
TEST_F(ScreenEffectTest, BeginHideWithBothScreensHiddenDestroysItsTask)
{
    data_0216e2b0.hidden = 0x11;
    func_02007710(2);
    EXPECT_EQ(ScreenEffect_BeginHide(task_), 0);
    EXPECT_NE(task_->flags & kTaskFlagDestroyed, 0);
    EXPECT_EQ(ScreenEffect_GetScreens(), 2u);
    EXPECT_EQ(ScreenWipe_GrowCornersStart(Task_Create(kWaitScript, 0)), 0);
}

TEST_F(ScreenEffectTest, WindowHelpersWriteTheRectanglesOfTheCurrentGraphicsContext)
{
    Screen_EnableEmptyWindows();
    for (uint8_t layer : screen_contexts.graphics.layer_windows)
        EXPECT_EQ(layer, 0x04);
    EXPECT_EQ(screen_contexts.graphics.object_windows, 0x04);
    EXPECT_EQ(screen_contexts.graphics.window_enable, 0x03);
    EXPECT_EQ(screen_contexts.graphics.windows[1].left, 255);
    EXPECT_EQ(screen_contexts.graphics.windows[1].right, 1);
    EXPECT_EQ(screen_contexts.graphics.windows[1].bottom, 0);
    EXPECT_EQ(data_0216e2b0.window_state, 0);

    Screen_ResetWindowRects();
    EXPECT_EQ(screen_contexts.graphics.windows[0].right, 255);
    EXPECT_EQ(screen_contexts.graphics.windows[0].bottom, 192);
    EXPECT_EQ(screen_contexts.graphics.windows[1].left, 255);
    EXPECT_EQ(screen_contexts.graphics.windows[1].bottom, 192);
    EXPECT_EQ(data_0216e2b0.window_state, 0xC000);

    // Window 0 covers the top left corner and window 1 the bottom right one. For 40 by 30, window
    // 1 starts at 256 - 40 = 216 and 192 - 30 = 162; its right edge of 256 is stored as 0 in a
    // byte.
    ScreenWipe_SetTopLeftBottomRightWindows(40, 30);
    EXPECT_EQ(screen_contexts.graphics.windows[0].left, 0);
    EXPECT_EQ(screen_contexts.graphics.windows[0].right, 40);
    EXPECT_EQ(screen_contexts.graphics.windows[0].top, 0);
    EXPECT_EQ(screen_contexts.graphics.windows[0].bottom, 30);
    EXPECT_EQ(screen_contexts.graphics.windows[1].left, 216);
    EXPECT_EQ(screen_contexts.graphics.windows[1].right, 0);
    EXPECT_EQ(screen_contexts.graphics.windows[1].top, 162);
    EXPECT_EQ(screen_contexts.graphics.windows[1].bottom, 192);
    ScreenWipe_SetTopLeftBottomRightWindows(0, 0); // 256 - 0 and 192 - 0 as bytes
    EXPECT_EQ(screen_contexts.graphics.windows[1].left, 0);
    EXPECT_EQ(screen_contexts.graphics.windows[1].top, 192);
    EXPECT_EQ(screen_contexts.secondary_graphics.window_enable, 0); // the other context is left alone
}

// The number of updates is 352 divided by the step, rounded up: 352 / 8 = 44, while 352 / 9 needs
// 40. Steps 8 and 9 sit on either side of the change in easing mode.
struct WipeCase {
    const char* name;
    uint16_t step;
    uint32_t updates; // until the script may continue
    int32_t mode; // easing of the corner sizes
};

const WipeCase kWipeCases[] = {
    { "StepOne", 1, 352, 0 },
    { "StepEight", 8, 44, 0 },
    { "StepNine", 9, 40, 4 },
    { "StepLarger", 200, 2, 4 },
};

class CornerWipeTest : public ScreenEffectTest, public kest_test::TableRow<WipeCase> { };

KEST_TABLE_TEST(CornerWipeTest, GrowsTheCornersUntilTheWholeScreenIsCovered)
{
    const WipeCase& c = table_row();
    data_0216e2b0.hidden = 0x00; // both shown: the wipe works on both screens
    ASSERT_EQ(ScreenWipe_GrowCornersStart(task_), 1);
    uint16_t step = 0;
    // The step lives at a byte offset inside the task's user area, so memcpy reads and writes it
    // without relying on alignment. Starting the wipe stores 1 there, which the test replaces with
    // the step of its row.
    std::memcpy(&step, task_->user + kWipeStepUserOffset, sizeof(step));
    EXPECT_EQ(step, 1);
    EXPECT_EQ(video_hw.data_0216e2a8, 0);
    for (GraphicsContext* gfx : { &screen_contexts.graphics, &screen_contexts.secondary_graphics }) {
        EXPECT_EQ(gfx->window_enable, 0x03);
        EXPECT_EQ(gfx->windows[0].right, 0);
        EXPECT_EQ(gfx->windows[1].left, 0);
    }

    std::memcpy(task_->user + kWipeStepUserOffset, &c.step, sizeof(c.step));
    // Completion clears this pointer, which is how the loop below learns that the wipe is over.
    // The limit of 1000 keeps a wipe that never finishes from hanging the test.
    task_->update = ScreenWipe_GrowCornersUpdate;
    uint32_t updates = 0;
    uint32_t progress = 0;
    while (task_->update != nullptr && updates < 1000) {
        int done = ScreenWipe_GrowCornersUpdate(task_);
        ++updates;
        // Mirrors the accumulated progress, capped at the full length: with a step of 200 it goes
        // to 200 and then to 352, not 400.
        progress = std::min<uint32_t>(progress + c.step, kCornerWipeLength);
        EXPECT_EQ(video_hw.data_0216e2a8, progress);
        EXPECT_EQ(done, progress == kCornerWipeLength ? 1 : 0);
        // The last update is left out because it replaces the corner rectangles with the
        // full-screen ones, which are checked after the loop.
        if (progress < kCornerWipeLength) {
            int32_t w = Math_Ease(c.mode, 0, 256, static_cast<int32_t>(progress), kCornerWipeLength);
            int32_t h = Math_Ease(c.mode, 0, 192, static_cast<int32_t>(progress), kCornerWipeLength);
            // Without this the cast would turn 256 into 0 and expect an empty window. With 255,
            // the left edge of window 1 comes out as 256 - 255 = 1.
            if (w == 256) // a full width does not fit the window byte (eased wipes reach it early)
                w = 255;
            for (GraphicsContext* gfx : { &screen_contexts.graphics, &screen_contexts.secondary_graphics }) {
                ASSERT_EQ(gfx->windows[0].right, static_cast<uint8_t>(w)) << updates;
                ASSERT_EQ(gfx->windows[0].bottom, static_cast<uint8_t>(h)) << updates;
                ASSERT_EQ(gfx->windows[1].left, static_cast<uint8_t>(256 - w)) << updates;
                ASSERT_EQ(gfx->windows[1].top, static_cast<uint8_t>(192 - h)) << updates;
            }
        }
    }
    EXPECT_EQ(updates, c.updates);
    for (GraphicsContext* gfx : { &screen_contexts.graphics, &screen_contexts.secondary_graphics }) {
        EXPECT_EQ(gfx->windows[0].right, 255);
        EXPECT_EQ(gfx->windows[0].bottom, 192);
        EXPECT_EQ(gfx->windows[1].left, 255);
    }
    EXPECT_EQ(data_0216e2b0.window_state, 0xC000);
}

KEST_TABLE(Wipes, CornerWipeTest, kest_test::table_rows(kWipeCases), CaseName<WipeCase>);

TEST_F(ScreenEffectTest, WipeWorksOnTheSelectedScreenOnlyAndRestoresTheCurrentContexts)
{
    data_0216e2b0.hidden = 0x01; // the main screen is hidden already: the wipe hides the sub screen
    // Recognisable values in the main screen's window; its right edge of 2 must survive as long as
    // the wipe works on the sub screen only.
    screen_contexts.graphics.windows[0] = WindowRect { 1, 2, 3, 4 };
    // Remembered before the wipe starts, because it has to reach the sub screen's context and
    // still leave both current pointers as they were.
    ScreenContext* context = current_context();
    GraphicsContext* gfx = screen_contexts.data_027c0280;
    ASSERT_EQ(ScreenWipe_GrowCornersStart(task_), 1);
    EXPECT_EQ(ScreenEffect_GetScreens(), 3u);
    EXPECT_EQ(screen_contexts.secondary_graphics.window_enable, 0x03);
    EXPECT_EQ(screen_contexts.graphics.window_enable, 0);
    EXPECT_EQ(screen_contexts.graphics.windows[0].right, 2);
    // A step above 8, so the expected values below use easing mode 4.
    const uint16_t step = 30;
    std::memcpy(task_->user + kWipeStepUserOffset, &step, sizeof(step));
    ScreenWipe_GrowCornersUpdate(task_);
    EXPECT_EQ(screen_contexts.secondary_graphics.windows[0].right, Math_Ease(4, 0, 256, 30, 352));
    EXPECT_EQ(screen_contexts.graphics.windows[0].right, 2);
    EXPECT_EQ(current_context(), context);
    EXPECT_EQ(screen_contexts.data_027c0280, gfx);

    // Selection 0: the screen whose context is current (the main one here).
    func_02007710(0);
    ScreenWipe_GrowCornersUpdate(task_);
    EXPECT_EQ(screen_contexts.graphics.windows[0].right, Math_Ease(4, 0, 256, 60, 352));
    EXPECT_EQ(screen_contexts.secondary_graphics.windows[0].right, Math_Ease(4, 0, 256, 30, 352));
}

} // namespace
} // namespace video_hw_test
