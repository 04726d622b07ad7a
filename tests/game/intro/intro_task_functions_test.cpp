// The intro's task functions: the tween rule (d + 1 values, the script resumed by the last), the two-layer slide's
// limits, the overshoot curve, the entry appearance and the spiral sprites of the entry tasks.
#include "game/intro/intro_errors.h"
#include "game/intro/intro_scene_services.h"
#include "game/intro/intro_state.h"
#include "game/intro/intro_task_functions.h"
#include "game/intro/intro_tasks.h"
#include "game/intro/intro_video.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace intro_task_functions_test {
namespace {

class IntroTaskFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port_reset_modules();
        port_intro_tasks_set_work(&intro_state);
        // The sine halves of the 4,096-step pair table: round(4096 sin(2 pi i / 4096)); and the 256-step table.
        for (uint32_t i = 0; i < 4096; ++i) {
            const auto sine = static_cast<int16_t>(std::lround(4096.0 * std::sin(i * 6.283185307179586 / 4096)));
            data_0214d4c4[4 * i] = static_cast<uint8_t>(sine);
            data_0214d4c4[4 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(sine) >> 8);
        }
        for (uint32_t i = 0; i < 320; ++i)
            gSineTable[i] = static_cast<int16_t>(std::lround(4096.0 * std::sin(i * 6.283185307179586 / 256)));
    }
    void TearDown() override { port_reset_modules(); }

    // A pool task running `update` as its per-frame function, set up by `setup`.
    static IntroTask* task_with(IntroTaskFunction setup, IntroTaskFunction update)
    {
        IntroTask* task = B_Task_Create(nullptr, kIntroGroupFirst);
        setup(task);
        task->update = update;
        return task;
    }

    // Calls the task's per-frame function until it resumes its script (at most `limit` calls); the calls made.
    static int run_until_resumed(
        IntroTask* task, IntroTaskFunction update, int limit, std::vector<int32_t>* values, const int32_t* watched)
    {
        int calls = 0;
        while (task->update != nullptr && calls < limit) {
            update(task);
            ++calls;
            if (values != nullptr)
                values->push_back(*watched);
        }
        return calls;
    }
};

TEST_F(IntroTaskFunctionsTest, ATweenWritesDurationPlusOneValuesThenResumes)
{
    // 022b5190: A from 0 to -144 over 223 frames: 224 calls, the last writing -144.
    IntroTask* task = task_with(B_func_ov004_022b5190, B_func_ov004_022b50b4);
    std::vector<int32_t> values;
    EXPECT_EQ(run_until_resumed(task, B_func_ov004_022b50b4, 1000, &values, &intro_state.vars[kVarA]), 224);
    EXPECT_EQ(values.front(), 0);
    EXPECT_EQ(values[1], 0); // linear: -144 * 1 / 223 truncated
    EXPECT_EQ(values[112], -72); // -16,128 / 223 = -72.3, truncated
    EXPECT_EQ(values.back(), -144);

    // A duration of 0 writes its end value once and resumes in the same call.
    task = task_with(B_func_ov004_022b5190, B_func_ov004_022b50b4);
    task->words[kT1] = 0;
    EXPECT_EQ(run_until_resumed(task, B_func_ov004_022b50b4, 10, &values, &intro_state.vars[kVarA]), 1);
    EXPECT_EQ(intro_state.vars[kVarA], -144);

    // Two stages: 022b19d4 turns D from -17,408 through 0 to 17,408 over 14 and 14 frames: 15 + 15 calls.
    task = task_with(B_func_ov004_022b19d4, B_Ov004_EaseUnk904Twice);
    values.clear();
    EXPECT_EQ(run_until_resumed(task, B_Ov004_EaseUnk904Twice, 100, &values, &intro_state.vars[kVarD]), 30);
    EXPECT_EQ(values[0], -17408);
    EXPECT_EQ(values[14], 0);
    EXPECT_EQ(values[15], 0);
    EXPECT_EQ(values[29], 17408);
    EXPECT_STREQ(port_fault_text(intro_fault()), "");
}

// The blend weight EVA written by each call of a blend task until it resumes its script (at most 200 calls).
std::vector<int32_t> blend_weights(IntroTask* task, IntroTaskFunction update)
{
    std::vector<int32_t> weights;
    while (task->update != nullptr && weights.size() < 200) {
        update(task);
        weights.push_back(intro_video.intro_gfx[0].eva);
    }
    return weights;
}

TEST_F(IntroTaskFunctionsTest, AHoldIsAStageOfItsFramesLikeTheTweensBesideIt)
{
    // The pulse: up 0 -> 16 over 20 frames (21 calls), hold 22 frames (23 calls), down 16 -> 0 over 12 (13 calls):
    // 57 calls; 16 stands from the up's last call through the down's first, 1 + 23 + 1 = 25 calls.
    std::vector<int32_t> weights
        = blend_weights(task_with(B_func_ov004_022b02f8, B_Ov004Task_PulseAlphaBlend), B_Ov004Task_PulseAlphaBlend);
    ASSERT_EQ(weights.size(), 57u);
    EXPECT_EQ(weights[0], 0);
    EXPECT_EQ(weights[19], 15); // 16 x 19 / 20 = 15.2
    EXPECT_EQ(std::count(weights.begin(), weights.end(), 16), 25);
    EXPECT_EQ(weights[20], 16);
    EXPECT_EQ(weights[44], 16);
    EXPECT_EQ(weights[45], 15); // 16 - 16 x 1 / 12, truncated
    EXPECT_EQ(weights.back(), 0);

    // 022b1cf8: up 20, hold 15, down 15: 21 + 16 + 16 = 53 calls.
    weights = blend_weights(task_with(B_func_ov004_022b1cf8, B_Ov004_BlendFadeInOut), B_Ov004_BlendFadeInOut);
    EXPECT_EQ(weights.size(), 53u);
    EXPECT_EQ(std::count(weights.begin(), weights.end(), 16), 18);

    // A hold of 0 frames is one call: 21 + 1 + 16 = 38.
    IntroTask* task = task_with(B_func_ov004_022b1cf8, B_Ov004_BlendFadeInOut);
    task->words[kT2] = 0;
    weights = blend_weights(task, B_Ov004_BlendFadeInOut);
    EXPECT_EQ(weights.size(), 38u);
    EXPECT_EQ(std::count(weights.begin(), weights.end(), 16), 3);
    EXPECT_STREQ(port_fault_text(intro_fault()), "");
}

TEST_F(IntroTaskFunctionsTest, TheTwoLayerSlideKeepsEachLayerInItsRange)
{
    IntroLayer layers[kIntroLayers] {};
    for (uint32_t i = 0; i < kIntroLayers; ++i)
        layers[i].background = static_cast<uint8_t>(i);
    B_Screen_InitLayers(layers);
    // 022b4114: 512 -> -256 over 30.
    IntroTask* task = task_with(B_func_ov004_022b4114, B_Ov004Task_SlideLayers1And2ScrollX);
    B_Ov004Task_SlideLayers1And2ScrollX(task);
    EXPECT_EQ(intro_video.intro_gfx[0].scroll_x[1], 256); // 512 is outside -256..256
    EXPECT_EQ(intro_video.intro_gfx[0].scroll_x[2], 512); // inside 0..512
    EXPECT_EQ(run_until_resumed(task, B_Ov004Task_SlideLayers1And2ScrollX, 100, nullptr, nullptr), 30);
    EXPECT_EQ(intro_video.intro_gfx[0].scroll_x[1], static_cast<uint16_t>(-256)); // -256 is inside
    EXPECT_EQ(intro_video.intro_gfx[0].scroll_x[2], 0); // outside 0..512
}

TEST_F(IntroTaskFunctionsTest, TheOvershootCurvePassesThroughItsEnds)
{
    struct Case {
        int32_t amplitude, from, to, t, duration, expected;
    };
    const Case cases[] = {
        { 100, 0, 4096, 0, 30, 0 },
        { 100, 0, 4096, 30, 30, 4096 }, // p = 4096, sine of step 2048 is 0
        // Half-way: p = 2048, sine of step 1024 is 4096, h = 409600 / 314 = 1304, the bulge (4096 * 1304 + 2048)
        // >> 12 = 1304, so ((2048 + 1304) * 4096) >> 12 = 3352.
        { 100, 0, 4096, 15, 30, 3352 },
        // From 190 down to 128 at the half: ((2048 + 1304) * -62) >> 12 = -207,824 >> 12 = -51 (floor), 139.
        { 100, 190, 128, 15, 30, 139 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Math_EaseOvershoot(c.amplitude, c.from, c.to, c.t, c.duration), c.expected)
            << c.from << " -> " << c.to << " at " << c.t;
}

TEST_F(IntroTaskFunctionsTest, AnEntryAppearsOverSevenFramesAndTheOutAndBackEndsAtItsThirdValue)
{
    // 022b0918 names entry record 3.
    IntroTask* task = task_with(B_func_ov004_022b0918, B_Ov004_EntryAppear);
    B_Ov004_EntryAppear(task);
    EXPECT_EQ(intro_state.entries[3].active, 1);
    EXPECT_EQ(intro_state.entries[3].grey, 31);
    EXPECT_EQ(intro_state.entries[3].width, 2);
    EXPECT_EQ(run_until_resumed(task, B_Ov004_EntryAppear, 100, nullptr, nullptr), 7);
    EXPECT_EQ(intro_state.entries[3].grey, 0);
    EXPECT_EQ(intro_state.entries[3].width, 64);
    EXPECT_EQ(intro_state.entries[3].height, 128);
    EXPECT_EQ(intro_state.entries[2].active, 0);

    // B_Ov004_InitTween: A 136 -> -120 (out, 40 calls) -> -376 (back, 40 calls).
    task = task_with(B_Ov004_InitTween, B_Ov004_EaseValueOutAndBack);
    std::vector<int32_t> values;
    EXPECT_EQ(run_until_resumed(task, B_Ov004_EaseValueOutAndBack, 200, &values, &intro_state.vars[kVarA]), 80);
    EXPECT_EQ(values[0], 136);
    EXPECT_EQ(values[39], -120);
    EXPECT_EQ(values[40], -120);
    EXPECT_EQ(values[79], -376);
}

TEST_F(IntroTaskFunctionsTest, BackgroundThreeSlidesInFromWhereItsSetUpPlacedItAndZooms)
{
    // Scene 5's set-up places the picture's centre (96, 96) at the screen point (352, 96); 022b6ad0 slides that point
    // 352 -> 104 (overshoot 110, 30 frames) -> 72 (105 frames) while the scale eases 304 -> 256.
    B_Ov004_SetBg3Params(&intro_state, 96, 96, 352, 96, 256, 256, 0);
    IntroTask* task = task_with(B_func_ov004_022b6ad0, B_Ov004Task_SlideAndZoomBg3);
    B_Ov004Task_SlideAndZoomBg3(task);
    const IntroBg3Params& bg3 = intro_state.bg3;
    EXPECT_EQ(bg3.x, 352);
    EXPECT_EQ(bg3.y, 96);
    EXPECT_EQ(bg3.scale_x, 304);
    EXPECT_EQ(bg3.scale_y, 304);
    EXPECT_EQ(bg3.centre_x, 96); // the picture's own point stays
    EXPECT_EQ(bg3.centre_y, 96);
    // 31 calls of the first stage in all (the last at its end value), then 106 of the second.
    EXPECT_EQ(run_until_resumed(task, B_Ov004Task_SlideAndZoomBg3, 300, nullptr, nullptr), 30 + 106);
    EXPECT_EQ(bg3.x, 72);
    EXPECT_EQ(bg3.scale_x, 256);
}

TEST_F(IntroTaskFunctionsTest, SpiralSpritesComeOneAFrameAndStopWhilePaused)
{
    // Entry row 2: selector 1, W1 100, W2 150, wait 2 frames, spiral 5 frames, turn 16, wobble 0.
    IntroTask* task = task_with(B_func_ov004_022baccc, B_Ov004Task_QueueSpiralSprite);
    task->slot = 2;
    task->selector = 1;
    task->words[kW1] = 100;
    task->words[kW2] = 150;
    task->words[kT1] = 2;
    task->words[kT2] = 5;
    task->words[kT3] = 16;
    intro_state.entry_flags[2] = kIntroEntryRunning;
    std::vector<uint32_t> counts;
    for (int frame = 0; frame < 4; ++frame) {
        port_intro_video_frame_reset();
        B_Ov004Task_QueueSpiralSprite(task);
        counts.push_back(intro_video.intro_sprite_count);
    }
    EXPECT_EQ(counts, (std::vector<uint32_t> { 0, 0, 1, 1 }));
    // The second spiral frame (t = 1): radius 512 - 512 * 4^2 / 5^2 = 512 - 327 = 185; x = 100 + 185 * S[48] /
    // 4096 = 100 + 185 * 3784 / 4096 = 270; y = 150 - 185 * S[112] / 4096 - S[16] * 0 = 150 - 185 * 1567 / 4096 =
    // 80. Selector 1 takes the second cell list; character offset 1,024.
    EXPECT_EQ(intro_video.intro_sprites[0].x_flags, 270);
    EXPECT_EQ(intro_video.intro_sprites[0].y, 80);
    EXPECT_EQ(intro_video.intro_sprites[0].cells, intro_video.B_data_027c0040);
    EXPECT_EQ(intro_video.intro_sprites[0].character_offset, 1024);

    // Paused: no sprite, no progress.
    intro_state.entry_flags[2] = kIntroEntryPaused;
    const int32_t counter = task->counter;
    port_intro_video_frame_reset();
    B_Ov004Task_QueueSpiralSprite(task);
    EXPECT_EQ(intro_video.intro_sprite_count, 0u);
    EXPECT_EQ(task->counter, counter);

    // Running again: the spiral's remaining frames, then the script resumes.
    intro_state.entry_flags[2] = kIntroEntryRunning;
    int calls = 0;
    while (task->update != nullptr && calls < 20) {
        port_intro_video_frame_reset();
        B_Ov004Task_QueueSpiralSprite(task);
        EXPECT_LE(intro_video.intro_sprite_count, 1u);
        ++calls;
    }
    EXPECT_EQ(calls, 3);

    // The entry tasks' clean-up clears the slot flag of its slot, as every clean-up does, and frees its row.
    intro_state.entry_tasks[2] = task;
    intro_state.slot_flags[2] = 1;
    intro_state.slot_flags[3] = 1;
    B_func_ov004_022baa9c(task);
    EXPECT_EQ(intro_state.slot_flags[2], 0u);
    EXPECT_EQ(intro_state.slot_flags[3], 1u);
    EXPECT_EQ(intro_state.entry_flags[2], 0u);
    EXPECT_EQ(intro_state.entry_tasks[2], nullptr);
}

} // namespace
} // namespace intro_task_functions_test
