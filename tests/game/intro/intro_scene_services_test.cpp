// The opening scenes' shared services: timed events, the entry tasks and their spiral sprites, the textured quads
// with back faces culled, and the map block builder with its view.
#include "game/intro/intro_binding.h"
#include "game/intro/intro_errors.h"
#include "game/intro/intro_geometry.h"
#include "game/intro/intro_scene_services.h"
#include "game/intro/intro_state.h"
#include "game/intro/intro_task_functions.h"
#include "game/intro/intro_tasks.h"
#include "game/intro/intro_video.h"
#include "game/shell/base/module_resets.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/intro_data_writer.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace intro_scene_services_test {
namespace {

class IntroSceneServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port_reset_modules();
        port_intro_tasks_set_work(&intro_state);
    }
    void TearDown() override { port_reset_modules(); }

    kit::TempDir dir_ { "intro-scene-services" };
    kit::ScopedEnv data_ { "KEST_DATA", dir_.path().c_str() };
    kit::ScopedEnv files_ { "KEST_FILES", dir_.path().c_str() };
};

TEST_F(IntroSceneServicesTest, ATimedEventFiresOnceAtTheFirstFrameThatReachesIt)
{
    intro_state.elapsed = 0;
    EXPECT_EQ(B_Ov004_CheckTimedEvent(&intro_state, 0, 0), 1);
    EXPECT_EQ(B_Ov004_CheckTimedEvent(&intro_state, 0, 0), 0);
    EXPECT_EQ(B_Ov004_CheckTimedEvent(&intro_state, 1, 10), 0);
    // The clock jumped past frame 10: the event still fires, once.
    intro_state.elapsed = 30;
    EXPECT_EQ(B_Ov004_CheckTimedEvent(&intro_state, 1, 10), 1);
    EXPECT_EQ(B_Ov004_CheckTimedEvent(&intro_state, 1, 10), 0);
    EXPECT_EQ(B_Ov004_CheckTimedEvent(&intro_state, 40, 0), 0); // no 41st event
}

TEST_F(IntroSceneServicesTest, EntryTasksQueueTheirSpiralsPauseAndEnd)
{
    ASSERT_TRUE(kit::write_file(dir_ / "intro_data_v2.bin", kit::intro_runtime_data().bytes()));
    ASSERT_EQ(B_LoadIntroData(), 1);
    B_Ov004_CreateSlotTasks(&intro_state);
    ASSERT_STREQ(port_fault_text(intro_fault()), "");
    // The kit's row 5: selector 1, W1 80, W2 150, T1 15, T2 30, T3 8, T4 24.
    IntroTask* task = intro_state.entry_tasks[5];
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->slot, 5);
    EXPECT_EQ(task->selector, 1);
    EXPECT_EQ(task->words[kW1], 80);
    EXPECT_EQ(task->words[kT4], 24);
    EXPECT_EQ(task->update, &B_Ov004Task_QueueSpiralSprite);
    EXPECT_EQ(intro_state.entry_flags[5], kIntroEntryRunning);

    // Row 0 waits no frame (its first call ends the wait), so it queues from the second pass; row 1 waits 3.
    uint32_t counts[3] = {};
    for (uint32_t& count : counts) {
        port_intro_video_frame_reset();
        run_nodes(kIntroGroupFades);
        count = intro_video.intro_sprite_count;
    }
    EXPECT_EQ(counts[0], 0u);
    EXPECT_EQ(counts[1], 1u);
    EXPECT_EQ(counts[2], 1u);

    B_func_ov004_022ba98c(&intro_state);
    port_intro_video_frame_reset();
    run_nodes(kIntroGroupFades);
    EXPECT_EQ(intro_video.intro_sprite_count, 0u);
    B_func_ov004_022ba964(&intro_state);
    EXPECT_EQ(intro_state.entry_flags[5], kIntroEntryRunning);

    B_Ov004_DestroySlotTasks(&intro_state);
    EXPECT_EQ(task->active, 0u);
    EXPECT_EQ(intro_state.entry_flags[5], 0u);
    EXPECT_STREQ(port_fault_text(intro_fault()), "");
}

TEST_F(IntroSceneServicesTest, QuadsFacingAwayAreCulled)
{
    // Texture at 0x8000: texel 1 everywhere; palette at 160: colour 1 red.
    std::memset(intro_geometry.intro_tex + 0x8000, 0x11, 0x4000);
    intro_geometry.intro_texpal[160 + 2] = 0x1F;
    B_Ov004_SetupOrtho3d();
    port_intro_geometry_frame_reset();
    B_Ov004_Init3d();
    B_Ov004_SendTexturedQuad(10, 20, 0, 5, 4, 40, 30, 0, 0, 0x8000, 160);
    EXPECT_EQ(intro_geometry.intro_canvas[20 * 256 + 10], 0xFFFF0000u);
    EXPECT_EQ(intro_geometry.intro_canvas[49 * 256 + 49], 0xFFFF0000u);
    EXPECT_EQ(intro_geometry.intro_canvas[50 * 256 + 49], 0u);
    // Centred on (100 + 32, 50 + 64), 20 x 10, grey 16 of 31: red 31 * 16 / 31 = 16 -> 0x84.
    B_Ov004_SendCentredQuad(100, 50, 0, 3, 4, 20, 10, 0x8000, 160, 16);
    EXPECT_EQ(intro_geometry.intro_canvas[114 * 256 + 132], 0xFF840000u);
    EXPECT_EQ(intro_geometry.intro_canvas[109 * 256 + 122], 0xFF840000u);
    EXPECT_EQ(intro_geometry.intro_canvas[108 * 256 + 132], 0u);
    B_func_ov004_022ada10();

    // In perspective, the same quad turned half a turn about y shows its back: nothing is drawn.
    B_Ov004_SetupPerspective3d();
    port_intro_geometry_frame_reset();
    B_Ov004_Init3d();
    B_G3_RotY(0, -4096);
    B_Ov004_SendTexturedQuad(-20, -15, 0, 5, 4, 40, 30, 0, 0, 0x8000, 160);
    EXPECT_EQ(std::count_if(std::begin(intro_geometry.intro_canvas), std::end(intro_geometry.intro_canvas),
                  [](uint32_t p) { return p != 0; }),
        0);
    B_G3_RotY(0, -4096);
    B_Ov004_SendTexturedQuad(-20, -15, 0, 5, 4, 40, 30, 0, 0, 0x8000, 160);
    EXPECT_EQ(intro_geometry.intro_canvas[96 * 256 + 128], 0xFFFF0000u);
    EXPECT_STREQ(port_fault_text(intro_fault()), "");
}

TEST_F(IntroSceneServicesTest, TheBlockMapBuildsFromResourcesAndShowsItsView)
{
    // A block resource: 32 x 32 entries numbered 1..1024 by row.
    kit::Bytes block;
    for (uint32_t i = 0; i < 1024; ++i) {
        block.push_back(static_cast<uint8_t>((i + 1) & 0xFF));
        block.push_back(static_cast<uint8_t>((i + 1) >> 8));
    }
    kit::RomTree tree(dir_.path());
    tree.add_lz77("quillsen/r20", block);
    B_Ov004_InitTileMap(&intro_state, 3, 3);
    B_Ov004_FillBlock(&intro_state, 0, 0, 0x0777);
    B_Ov004_BlitBlock(&intro_state, 1, 1, "r20");
    B_Ov004_BlitBlockMirrored(&intro_state, 2, 1, "r20");
    EXPECT_STREQ(port_fault_text(intro_fault()), "");
    // Entry (i, j) of the block map: blocks[j * 96 + i].
    const uint16_t* blocks = intro_state.view.blocks;
    EXPECT_EQ(blocks[0], 0x0777);
    EXPECT_EQ(blocks[32 * 96 + 32], 1); // block (1, 1), its first entry
    EXPECT_EQ(blocks[33 * 96 + 33], 34); // row 1, column 1: 32 + 1 + 1
    EXPECT_EQ(blocks[32 * 96 + 64], 32 | 0x400); // block (2, 1) mirrored: its row's last entry first, flipped
    B_Ov004_FillBlock(&intro_state, 3, 0, 1);
    EXPECT_STREQ(port_fault_text(intro_fault()), "Intro map rectangle range");

    // The view at (260, 264): entries from (32, 33) into a 32-wide map with wrap (row 33 on map row 1), the
    // remainder (4, 8) kept.
    intro_error_clear();
    intro_state.view.x = 260;
    intro_state.view.y = 264;
    B_Ov004_CopyViewToBgMap(&intro_state, intro_video.intro_maps[1], false);
    const uint8_t* map = intro_video.intro_maps[1];
    // Map entry (1, 1) holds block-map entry (33, 33): block (1, 1), row 1, column 1, numbered 1 * 32 + 1 + 1.
    EXPECT_EQ(map[(1 * 32 + 1) * 2] | map[(1 * 32 + 1) * 2 + 1] << 8, 34);
    // The 33rd column (entry 64, block (2, 1) mirrored) wraps onto map column 0 and is the one kept there.
    EXPECT_EQ(map[(1 * 32 + 0) * 2] | map[(1 * 32 + 0) * 2 + 1] << 8, 64 | 0x400);
    EXPECT_EQ(intro_state.view.scroll_x, 4);
    EXPECT_EQ(intro_state.view.scroll_y, 8);
}

} // namespace
} // namespace intro_scene_services_test
