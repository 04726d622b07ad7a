// The opening scenes 5 to 10 on the kit's data: the whole opening played once, each scene ending at its frame, with
// goldens of chosen frames on the way; background 3's affine step; the projection a new start begins with.
#include "game/intro/intro_geometry.h"
#include "game/intro/intro_runtime.h"
#include "game/intro/intro_scene_services.h"
#include "game/intro/intro_state.h"
#include "game/intro/intro_task_functions.h"
#include "game/intro/intro_tasks.h"
#include "game/intro/intro_video.h"
#include "game/shell/base/shared_ids.h"
#include "tests/game/intro/intro_test_support.h"
#include "tools/fixture_kit/golden.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace intro_scenes_test {
namespace {

class IntroScenesTest : public intro_test::Fixture {
protected:
    std::vector<uint32_t> pixels_ = std::vector<uint32_t>(kScreenPixelCount);
};

// One frame to look at: the scene, its frame, the golden's name, and the sprites queued in it (-1: not checked).
struct ScenesShot {
    uint32_t scene;
    int32_t frame;
    const char* golden;
    int32_t sprites;
};

// Scene 5 at 130: the turning emblem of background 3 sliding in, the first banner quad turning in, the first
// portrait; scene 6 at 60: the panels sliding left over the background fading in, the entry sprites' spirals;
// scene 7 at 60: the first commander's quad turning in, layer 3 under the blended layers, the portrait alone (the
// entry sprites paused); scene 8 at 100: layers 1 and 3 blending in over the panels and the spirals; scene 9 at
// 130: the second commander, flipped, with the second quad; scene 10 at 112: the first wallpaper alone, and at
// 270 the panels gone further back behind the seven entry pictures, all out (and darkened to black).
const ScenesShot kScenesShots[] = {
    { 5, 130, "opening-5-130", 2 },
    { 6, 60, "opening-6-060", -1 },
    { 7, 60, "opening-7-060", 1 },
    { 8, 100, "opening-8-100", -1 },
    { 9, 130, "opening-9-130", 1 },
    { 10, 112, "opening-10-112", 0 },
    { 10, 270, "opening-10-270", 0 },
};

TEST_F(IntroScenesTest, TheOpeningPlaysEachSceneToItsLastFrameThenEnds)
{
    ASSERT_EQ(port_boot_original_begin(), 0) << port_boot_original_error();
    // Scenes 5 to 10 last 447, 223, 223, 220, 220 and 439 frames: the first frame of scene n + 1 follows the last
    // frame of scene n, and the tick after scene 10's last frame reports the end.
    const uint32_t lengths[6] = { 447, 223, 223, 220, 220, 439 };
    const ScenesShot* shot = kScenesShots;
    const ScenesShot* const shots_end = kScenesShots + sizeof(kScenesShots) / sizeof(kScenesShots[0]);
    uint32_t ticks = 0;
    for (uint32_t scene = 5; scene <= 10; ++scene) {
        SCOPED_TRACE(scene);
        for (uint32_t frame = 0; frame < lengths[scene - 5]; ++frame) {
            ASSERT_EQ(port_boot_original_tick(), 0) << port_boot_original_error() << " at frame " << frame;
            ++ticks;
            ASSERT_EQ(port_boot_original_scene(), scene) << "frame " << frame;
            ASSERT_EQ(port_boot_original_frame(), static_cast<int32_t>(frame == lengths[scene - 5] - 1 ? 0 : frame))
                << "the clock restarts at the scene's last frame";
            if (shot == shots_end || shot->scene != scene || shot->frame != static_cast<int32_t>(frame))
                continue;
            if (shot->sprites >= 0) {
                EXPECT_EQ(intro_video.intro_sprite_count, static_cast<uint32_t>(shot->sprites)) << shot->golden;
            }
            ASSERT_EQ(port_boot_original_draw(pixels_.data()), 0);
            EXPECT_EQ(kit::golden_check("intro", shot->golden, pixels_.data(), kScreenWidth, kScreenHeight), "");
            ++shot;
        }
    }
    EXPECT_EQ(shot, shots_end);
    EXPECT_EQ(ticks, 1772u);
    EXPECT_EQ(port_boot_original_tick(), 1);
    EXPECT_STREQ(port_boot_original_error(), "");
    // Scene 8 destroyed the entry tasks at its end.
    for (uint32_t i = 0; i < kIntroEntryTasks; ++i)
        EXPECT_EQ(intro_state.entry_flags[i], 0u) << i;
}

TEST_F(IntroScenesTest, BackgroundThreeTakesItsMatrixFromTheParameterBlockEachFrame)
{
    ASSERT_EQ(port_boot_original_begin(), 0) << port_boot_original_error();
    ASSERT_EQ(port_boot_original_tick(), 0);
    // Scene 5's set-up: source (96, 96) at screen (352, 96), 1:1, no turn: pa = pd = (4096 * 256 / 256) >> 4 = 256,
    // pb = pc = 0; reference x = -256 * 352 + 96 * 256 = -65536, y = -256 * 96 + 96 * 256 = 0.
    const IntroGfx& g = intro_video.intro_gfx[0];
    EXPECT_EQ(g.pa, 256);
    EXPECT_EQ(g.pb, 0);
    EXPECT_EQ(g.pc, 0);
    EXPECT_EQ(g.pd, 256);
    EXPECT_EQ(g.ref_x, -65536);
    EXPECT_EQ(g.ref_y, 0);
    // A quarter turn (angle 64: sine 4096, cosine 0) at scale 512 (twice as large): pa = pd = 0, pb = (4096 * 256
    // / 512) >> 4 = 128, pc = -128; reference x = -128 * 96 + 96 * 256 = 12288, y = 128 * 352 + 96 * 256 = 69632.
    B_Ov004_SetBg3Params(&intro_state, 96, 96, 352, 96, 512, 512, 64);
    ASSERT_EQ(port_boot_original_tick(), 0);
    EXPECT_EQ(g.pa, 0);
    EXPECT_EQ(g.pb, 128);
    EXPECT_EQ(g.pc, -128);
    EXPECT_EQ(g.pd, 0);
    EXPECT_EQ(g.ref_x, 12288);
    EXPECT_EQ(g.ref_y, 69632);
    // Only the angle's low byte counts: 320 turns as 64.
    B_Ov004_SetBg3Params(&intro_state, 96, 96, 352, 96, 512, 512, 320);
    ASSERT_EQ(port_boot_original_tick(), 0);
    EXPECT_EQ(g.pb, 128);
    EXPECT_EQ(g.ref_y, 69632);
}

// Scene 10's first event starts scripts 0x022be078 and 0x022be3f8, each into the next slot (0, then 1); the second's
// clean-up (B_func_ov004_022b0000) then clears its own slot's flag, not the first's.
TEST_F(IntroScenesTest, TheEntrySceneStartsBothOfItsFirstScriptsIntoTheNextSlots)
{
    ASSERT_EQ(port_boot_original_begin(), 0) << port_boot_original_error();
    start_scene(10);
    ASSERT_EQ(port_boot_original_tick(), 0) << port_boot_original_error();
    ASSERT_EQ(port_boot_original_scene(), 10u);
    EXPECT_EQ(intro_state.slot_flags[0], 1u);
    EXPECT_EQ(intro_state.slot_flags[1], 1u);
    EXPECT_EQ(intro_state.slot_flags[2], 0u);
    IntroTask* second = intro_state.slots[1];
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->slot, 1);
    EXPECT_EQ(second->cleanup, &B_func_ov004_022b0000);
    B_Task_Destroy(second);
    EXPECT_EQ(intro_state.slot_flags[0], 1u);
    EXPECT_EQ(intro_state.slot_flags[1], 0u);
}

TEST_F(IntroScenesTest, ANewStartDrawsInPerspectiveAfterAnOrthographicScene)
{
    // Texture at 0x8000: texel 1 everywhere; palette at 160: colour 1 red.
    const auto centred_quad_drawn = [] {
        std::memset(intro_geometry.intro_tex + 0x8000, 0x11, 0x4000);
        intro_geometry.intro_texpal[160 + 2] = 0x1F;
        port_intro_geometry_frame_reset();
        B_Ov004_Init3d();
        // A 40 x 30 quad about the origin: in perspective about the screen's centre, orthographically at its corner.
        B_Ov004_SendTexturedQuad(-20, -15, 0, 5, 4, 40, 30, 0, 0, 0x8000, 160);
        return intro_geometry.intro_canvas[96 * kScreenWidth + 128] != 0;
    };
    ASSERT_EQ(port_boot_original_begin(), 0) << port_boot_original_error();
    start_scene(6); // orthographic
    ASSERT_FALSE(centred_quad_drawn());
    ASSERT_EQ(port_boot_original_begin(), 0) << port_boot_original_error();
    EXPECT_TRUE(centred_quad_drawn());
}

} // namespace
} // namespace intro_scenes_test
