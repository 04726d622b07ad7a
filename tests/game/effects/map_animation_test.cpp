#include "game/effects/map_animation.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_runtime.h"
#include "tests/case_name.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/map_art_writer.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace map_animation_test {
namespace {

class MapAnimationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kit::BattleData::load());
        port_reset_modules_keeping_data();
        runtime_ = std::make_unique<TaskRuntime>();
        port_task_init(runtime_.get());
        port_event_prepare();
    }
    void TearDown() override { port_reset_modules_keeping_data(); }

    // Builds a battle on the current front and loads its animation (a fatal failure when it does not load, so that the
    // test stops before reading the banks).
    void prepare(uint16_t map_id = 1)
    {
        kit::BattleBuilder battle({ "..~~..", ".~~~..", "......" });
        battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 0, 0).unit(2, kit::kFoot, 4, 2);
        battle.build();
        port_current_battle()->map_header_ptr->map_id = map_id;
        CurrentPlayer_SyncState();
        Map_RebuildUnitTiles();
        ASSERT_EQ(port_map_animation_init(), 0) << fault();
    }
    std::vector<uint8_t> terrain() const
    {
        return std::vector<uint8_t>(port_map_animation_terrain(), port_map_animation_terrain() + kAnimTerrainBankSize);
    }
    std::vector<uint8_t> units() const
    {
        return std::vector<uint8_t>(port_map_animation_units(), port_map_animation_units() + kAnimUnitBankSize);
    }
    // Ticks frames first..last.
    void tick(uint32_t first, uint32_t last)
    {
        for (uint32_t frame = first; frame <= last; ++frame)
            port_map_animation_tick(frame);
    }
    std::string fault() const
    {
        const FaultLatch& latch = runtime_->latch;
        return latch.flag != 0 && latch.text != nullptr ? latch.text : "";
    }

    std::unique_ptr<TaskRuntime> runtime_;
};

bool same_range(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t from, size_t to)
{
    return std::equal(a.begin() + static_cast<std::ptrdiff_t>(from), a.begin() + static_cast<std::ptrdiff_t>(to),
        b.begin() + static_cast<std::ptrdiff_t>(from));
}

// The terrain shows frames 0, 1, 2, 3, 2, 1, each copied in four parts at 12k + 1, 4, 7 and 10, and frame 0 again
// from the next cycle (the kit's four frames all differ).
TEST_F(MapAnimationTest, TerrainFramesFollowTheirCycle)
{
    ASSERT_NO_FATAL_FAILURE(prepare());
    const std::vector<uint8_t> frame0 = terrain();
    tick(0, 12);
    EXPECT_EQ(terrain(), frame0);
    tick(13, 13); // the first part of frame 1
    const std::vector<uint8_t> partly = terrain();
    EXPECT_FALSE(same_range(partly, frame0, 0, 3072));
    EXPECT_TRUE(same_range(partly, frame0, 3072, kAnimTerrainBankSize));
    tick(14, 22);
    const std::vector<uint8_t> frame1 = terrain();
    EXPECT_TRUE(same_range(frame1, partly, 0, 3072));
    EXPECT_FALSE(same_range(frame1, frame0, 9216, kAnimTerrainBankSize));
    tick(23, 34);
    const std::vector<uint8_t> frame2 = terrain();
    tick(35, 46);
    const std::vector<uint8_t> frame3 = terrain();
    EXPECT_NE(frame2, frame1);
    EXPECT_NE(frame3, frame2);
    tick(47, 58);
    EXPECT_EQ(terrain(), frame2);
    tick(59, 70);
    EXPECT_EQ(terrain(), frame1);
    tick(71, 82);
    EXPECT_EQ(terrain(), frame0);
}

// Map 248 on front 0 shows frames 0, 1, 2, 1 and copies nothing from cycle position 47 through 71 and at 0.
TEST_F(MapAnimationTest, MapTwoFortyEightKeepsItsLastFrame)
{
    ASSERT_NO_FATAL_FAILURE(prepare(248));
    const std::vector<uint8_t> frame0 = terrain();
    tick(0, 22);
    const std::vector<uint8_t> frame1 = terrain();
    tick(23, 34);
    EXPECT_NE(terrain(), frame1);
    tick(35, 46);
    EXPECT_EQ(terrain(), frame1);
    tick(47, 72);
    EXPECT_EQ(terrain(), frame1);
    tick(73, 73);
    EXPECT_FALSE(same_range(terrain(), frame1, 0, 3072));
    EXPECT_TRUE(same_range(terrain(), frame0, 0, 3072));
}

// The units show frames 0, 1, 2, 1 every 15 frames, in five parts at 15k + 0, 3, 6, 9 and 12.
TEST_F(MapAnimationTest, UnitFramesFollowTheirCycle)
{
    ASSERT_NO_FATAL_FAILURE(prepare());
    const std::vector<uint8_t> frame0 = units();
    tick(0, 14);
    EXPECT_EQ(units(), frame0);
    tick(15, 15);
    EXPECT_FALSE(same_range(units(), frame0, 0, 4096));
    EXPECT_TRUE(same_range(units(), frame0, 4096, kAnimUnitBankSize));
    tick(16, 27);
    const std::vector<uint8_t> frame1 = units();
    EXPECT_FALSE(same_range(frame1, frame0, 16384, kAnimUnitBankSize));
    tick(28, 57);
    EXPECT_EQ(units(), frame1); // frame 2, then frame 1 again at 45..57
    tick(58, 72);
    EXPECT_EQ(units(), frame0);
}

// Frame numbers count modulo 2^31; on the secondary screen context the tick stores and copies nothing.
TEST_F(MapAnimationTest, FrameCounterAndContexts)
{
    ASSERT_NO_FATAL_FAILURE(prepare());
    port_map_animation_tick(0x80000005u);
    EXPECT_EQ(MainLoop_GetFrameCount(), 5u);
    const std::vector<uint8_t> before = terrain();
    Screen_SetCurrent(&screen_contexts.secondary_screen);
    port_map_animation_tick(13);
    Screen_SetCurrent(&runtime_->context);
    EXPECT_EQ(MainLoop_GetFrameCount(), 5u);
    EXPECT_EQ(terrain(), before);
    // Each front keeps its own counter.
    set_current_front(1);
    EXPECT_EQ(MainLoop_GetFrameCount(), 0u);
    set_current_front(0);
}

// The palette queue: a second write to an offset replaces the first, a ninth distinct offset and a bad write fault,
// and the writes are applied in queue order within the buffer.
TEST_F(MapAnimationTest, PaletteQueue)
{
    ASSERT_NO_FATAL_FAILURE(prepare());
    const uint8_t red[2] = { 0x1F, 0x00 };
    const uint8_t blue[2] = { 0x00, 0x7C };
    Palette_LoadWithCopy(red, 10, 2);
    Palette_LoadWithCopy(blue, 10, 2);
    Palette_LoadWithCopy(red, 510, 2);
    std::vector<uint8_t> palette(512, 0);
    EXPECT_EQ(port_map_animation_palette(palette.data(), 512), 0);
    EXPECT_EQ(palette[10], 0x00);
    EXPECT_EQ(palette[11], 0x7C);
    EXPECT_EQ(palette[510], 0x1F);
    EXPECT_EQ(port_map_animation_palette(palette.data(), 511), -1); // 510 + 2 > 511
    EXPECT_EQ(fault(), "");
    for (uint32_t offset = 20; offset < 32; offset += 2)
        Palette_LoadWithCopy(red, offset, 2); // entries 3..8
    EXPECT_EQ(fault(), "");
    Palette_LoadWithCopy(red, 40, 2);
    EXPECT_EQ(fault(), "animated palette queue overflow");
}

TEST_F(MapAnimationTest, BadPaletteWritesFault)
{
    ASSERT_NO_FATAL_FAILURE(prepare());
    const uint8_t red[2] = { 0x1F, 0x00 };
    Palette_LoadWithCopy(red, 511, 2);
    EXPECT_EQ(fault(), "invalid animated palette write");
}

TEST_F(MapAnimationTest, TransfersOutsideTheBanksFault)
{
    ASSERT_NO_FATAL_FAILURE(prepare());
    std::vector<uint8_t> elsewhere(64, 0);
    GfxQueue_AddKind1(elsewhere.data(), const_cast<uint8_t*>(port_map_animation_terrain()), 64);
    EXPECT_EQ(fault(), "invalid native animation transfer");
}

// The palette cycle hook runs on steps 1 and 2 of gCycleHookSteps with (1, 8) and (0, 8); the hook the tick
// installs queues colour 13 of its source at offsets 32 x row + 58 and + 90 and the fixed colour at 126.
TEST_F(MapAnimationTest, PaletteCycle)
{
    ASSERT_NO_FATAL_FAILURE(prepare());
    uint8_t steps[16];
    std::memcpy(steps, gCycleHookSteps, sizeof(steps));
    std::memset(gCycleHookSteps, 0, sizeof(gCycleHookSteps));
    gCycleHookSteps[1] = 1;
    gCycleHookSteps[2] = 2;
    static std::vector<std::pair<uint32_t, uint32_t>> calls;
    calls.clear();
    palette_cycle.port_palette_cycle_hook = [](uint32_t flag, uint32_t row) { calls.emplace_back(flag, row); };
    for (uint32_t frame = 0; frame < 16; ++frame)
        ScreenConfig_RunCycleHook(frame);
    std::memcpy(gCycleHookSteps, steps, sizeof(steps));
    EXPECT_EQ(calls,
        (std::vector<std::pair<uint32_t, uint32_t>> {
            { 1, 8 }, { 1, 8 }, { 1, 8 }, { 1, 8 }, { 0, 8 }, { 0, 8 }, { 0, 8 }, { 0, 8 } }));
    func_020f84b0(1, 8);
    std::vector<uint8_t> palette(512, 0);
    ASSERT_EQ(port_map_animation_palette(palette.data(), 512), 0);
    EXPECT_EQ(palette[314], data_021480c0[26]); // 32 x 8 + 58
    EXPECT_EQ(palette[346], data_021480c0[26]); // 32 x 8 + 90
    EXPECT_EQ(palette[127], data_02143f3c[1]);
}

// The HQ tiles take frame (counter >> 4) & 3 of the tall bank from byte 512 on, 256 bytes apart.
TEST_F(MapAnimationTest, HeadquartersTiles)
{
    ASSERT_NO_FATAL_FAILURE(prepare());
    std::vector<uint8_t> tiles(32768, 0);
    EXPECT_EQ(port_map_animation_hq_tiles(tiles.data(), 23551), -1);
    port_map_animation_tick(16 * 5); // frame 1
    ASSERT_EQ(port_map_animation_hq_tiles(tiles.data(), 23552), 0);
    const uint8_t* tall = port_map_animation_tall();
    EXPECT_EQ(std::memcmp(tiles.data() + 702 * 32, tall + 768, 4), 0); // row 0, left half
    EXPECT_EQ(std::memcmp(tiles.data() + 703 * 32, tall + 772, 4), 0); // row 0, right half
    EXPECT_EQ(std::memcmp(tiles.data() + 734 * 32 + 28, tall + 888, 4), 0); // row 15, left half
}

// Ground models, texture offsets and image scales.
TEST_F(MapAnimationTest, GroundModels)
{
    ASSERT_NO_FATAL_FAILURE(prepare());
    EXPECT_EQ(port_map_ground_model(2), 122u); // the kit's sea: animated
    EXPECT_EQ(port_map_ground_model(5), 84u | 0x4000u); // its road: flat, mirrored
    EXPECT_EQ(port_map_ground_model(480), port_map_ground_model(0));
    port_current_battle()->map_header_ptr->map_id = 248;
    EXPECT_EQ(port_map_ground_model(2), 81u); // map 248's table shows the sea flat
    EXPECT_EQ(MapTile3d_GetTextureOffset(78), 19968u);
    EXPECT_EQ(MapTile3d_GetTextureOffset(79), 20224u);
    EXPECT_EQ(MapTile3d_GetTextureOffset(100), 22912u);
    EXPECT_EQ(MapTile3d_GetImageScale(78), 2u);
    EXPECT_EQ(MapTile3d_GetImageScale(79), 1u);
}

// The ground tiles of the window: each animated model gets a group of four tiles from 736 on and its cells the
// group's entries in the terrain's palette row + 2.
TEST_F(MapAnimationTest, GroundTilesOfTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(prepare());
    std::vector<uint8_t> tiles(32768, 0);
    std::vector<uint16_t> map(2048, 0);
    ASSERT_EQ(port_map_animation_ground_tiles(tiles.data(), 32768, map.data(), 0, 0), 0);
    // Cell (2, 0) is sea (kind 2, palette row 2 + 2): entries 736..739.
    EXPECT_EQ(map[4], 736 | 4 << 12);
    EXPECT_EQ(map[5], 737 | 4 << 12);
    EXPECT_EQ(map[32 + 4], 738 | 4 << 12);
    EXPECT_EQ(map[0], 0); // plain is not animated
    EXPECT_EQ(port_map_animation_ground_tiles(tiles.data(), 736 * 32 + 64, map.data(), 0, 0), -1);
}

// The unit sprites of the window, and the units' static icon entries cleared under them.
TEST_F(MapAnimationTest, UnitSpritesClearTheirIconEntries)
{
    ASSERT_NO_FATAL_FAILURE(prepare());
    uint8_t icon_entry[2];
    uint8_t base_entry[2];
    // The tank's entry in the row of player 1's colour slot (2, beside its army 1).
    ASSERT_EQ(port_current_battle()->players_ptr[1].colour_slot, 2);
    uint8_t* const tank_icon = data_ov000_022f5d88 + 2 * (kUnitTypeCount + kit::kTank);
    std::memcpy(icon_entry, tank_icon, 2);
    std::memcpy(base_entry, gUnitIconTileBase + 2, 2); // player 1
    tank_icon[0] = 10;
    tank_icon[1] = 0;
    gUnitIconTileBase[2] = 100;
    gUnitIconTileBase[3] = 0x10; // palette bits above the tile number
    std::vector<uint16_t> map(2048, 0);
    map[0] = 141 | 0x1000; // the tank's second icon tile (100 + 4 x 10 + 1) on cell (0, 0)
    map[33] = 200 | 0x1000; // another tile
    PortComposeSprite sprites[129];
    const int count = port_unit_animation_sprites(0, 0, map.data(), sprites);
    std::memcpy(tank_icon, icon_entry, 2);
    std::memcpy(gUnitIconTileBase + 2, base_entry, 2);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(map[0], 0);
    EXPECT_EQ(map[33], 200 | 0x1000);
    EXPECT_EQ(sprites[0].x, 0);
    EXPECT_EQ(sprites[0].hflip, 1u); // player 1
    EXPECT_EQ(sprites[0].bank, 0u); // army 1 - 1
    EXPECT_EQ(sprites[1].x, 64);
    EXPECT_EQ(sprites[1].y, 32);
    EXPECT_EQ(sprites[1].hflip, 0u);
    EXPECT_EQ(sprites[1].bank, 1u);
}

// A missing file fails the set-up with the file layer's fault; a mark bank of another size fails it without one.
TEST_F(MapAnimationTest, MissingOrShortFilesFailTheSetUp)
{
    kit::BattleBuilder battle({ "...." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
    battle.build();
    kit::TempDir dir("map-animation");
    kit::RomTree tree(dir.path());
    kit::MapArt().write_rom(tree);
    kit::ScopedEnv files("KEST_FILES", tree.root().c_str());
    tree.add_lz77("bmap/01c", kit::Bytes(2800, 1)); // 112 bytes short
    EXPECT_EQ(port_map_animation_init(), -1);
    EXPECT_EQ(fault(), "");
    EXPECT_EQ(port_map_animation_terrain(), nullptr);
    std::remove(tree.path("bmap/021").c_str());
    EXPECT_EQ(port_map_animation_init(), -1);
    EXPECT_EQ(fault(), "asset file could not be opened");
}

} // namespace
} // namespace map_animation_test
