#include "game/effects/capture_view.h"
#include "game/effects/effect_files.h"
#include "game/effects/effect_scripts.h"
#include "game/effects/effect_sprites.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/tile_effects.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "tests/game/rules/rules_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/effect_anim_writer.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/obj_cells.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace effect_layer_test {
namespace {

using rules_test::CaseName;

// Sounds requested through the effects' hook, in order.
std::vector<uint32_t> sounds;
// What the cutscene hook answers.
int cutsceneActive = 0;
// Projected cells handed to the map camera.
uint32_t projectedCells = 0;

void record_sound(uint32_t id)
{
    sounds.push_back(id);
}
int cutscene_active()
{
    return cutsceneActive;
}
int32_t camera_idle()
{
    return 0;
}
int32_t scroll_accepted(int32_t, int32_t, int32_t)
{
    return 1;
}
void count_projected(uint32_t*, int32_t, int32_t, int32_t, int32_t, uint32_t, const uint8_t*, const uint16_t*)
{
    ++projectedCells;
}

// Colour index 1 everywhere.
uint8_t solid(uint32_t, uint32_t, uint32_t)
{
    return 1;
}
// Two colours in 2 x 2 blocks.
uint8_t checker(uint32_t tile, uint32_t x, uint32_t y)
{
    return static_cast<uint8_t>(1 + ((x / 2 + y / 2 + tile) & 1));
}

// The background of the drawing tests: red 0x20, green 0x40, blue 0x60.
constexpr uint32_t kBackground = 0xFF204060u;

class EffectLayerTest : public rules_test::Fixture<> {
protected:
    void SetUp() override
    {
        rules_test::Fixture<>::SetUp();
        // After the rules data, which points the data and ROM folders at its own.
        native = std::make_unique<kit::NativeDataFolder>("effect_layer");
        files = std::make_unique<kit::ScopedEnv>("KEST_FILES", romDir.path().c_str());
        port_native_effects_reset();
        set_digit_art();
        const EffectScriptFunctions functions = port_effect_script_functions();
        port_effect_script_functions_install(&functions);
        EffectsHooks hooks = effects_hooks();
        hooks.port_unit_audio_effect = record_sound;
        hooks.port_cutscene_active = cutscene_active;
        hooks.port_camera_busy = camera_idle;
        hooks.port_camera_scroll_tile = scroll_accepted;
        hooks.port_map_camera_effect_cell = count_projected;
        effects_install_hooks(&hooks);
        sounds.clear();
        cutsceneActive = 0;
        projectedCells = 0;
        frame.assign(256 * 192, kBackground);

        kit::BattleBuilder b({ "........", "........", "........", "........", "........", "........", "........" });
        b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).unit(1, kit::kFoot, 5, 5).unit(2, kit::kTank, 1, 1);
        build(b);
        state().players_ptr[1].colour_slot = 1;
        state().players_ptr[2].colour_slot = 2;
        state().players_ptr[1].vision_mask = 2;
        state().players_ptr[2].vision_mask = 0;
        write_files();
    }
    void TearDown() override
    {
        std::memcpy(port_direct_data_02166310, keptCells, sizeof(keptCells));
        std::memcpy(port_direct_data_02139fd0, keptTiles, sizeof(keptTiles));
        std::memcpy(port_direct_data_02138c68, keptPalette, sizeof(keptPalette));
        port_effect_script_functions_install(nullptr);
        rules_test::Fixture<>::TearDown();
        files.reset();
        native.reset();
    }

    // The battle art's digits: one 8 x 8 cell at tile 848 of OBJ palette 15 (a base of 16 + d shows digit d's
    // tile 864 + d); digit d's tile is a frame of colour 1 around colour 2 + d.
    void set_digit_art()
    {
        std::memcpy(keptCells, port_direct_data_02166310, sizeof(keptCells));
        std::memcpy(keptTiles, port_direct_data_02139fd0, sizeof(keptTiles));
        std::memcpy(keptPalette, port_direct_data_02138c68, sizeof(keptPalette));
        kit::Bytes cells = kit::raw_cells({ { 0, 0, 848 | 15u << 12 } });
        std::memcpy(port_direct_data_02166310, cells.data(), cells.size());
        kit::Bytes tiles = kit::obj_tiles(64, [](uint32_t tile, uint32_t x, uint32_t y) {
            bool edge = x == 0 || y == 0 || x == 7 || y == 7;
            return static_cast<uint8_t>(edge ? 1 : 2 + tile % 14);
        });
        std::memcpy(port_direct_data_02139fd0, tiles.data(), tiles.size());
        kit::Bytes colours = kit::bgr555_palette({ 0, 0x0000, 0x001F, 0x03E0, 0x7C00, 0x03FF, 0x7C1F, 0x7FE0, 0x7FFF,
            0x0010, 0x0200, 0x4000, 0x0210, 0x4010, 0x4200, 0x5294 });
        std::memcpy(port_direct_data_02138c68, colours.data(), colours.size());
    }

    // tilefx.bin and capture.bin with scripts that play, their pictures in a ROM tree.
    void write_files()
    {
        kit::EffectFileWriter tilefx("tilefx.bin");
        kit::playable_tilefx_scripts(tilefx);
        // Pattern 1: four pairs, then the end.
        kit::ByteWriter shake;
        shake.i16(1).i16(0).i16(0).i16(1).i16(-1).i16(0).i16(0).i16(-1).i16(0x7FFF).i16(0);
        tilefx.block("data_021571fc") = shake.take();
        kit::set_effect_name(tilefx, "data_02169180", "tfx");
        // Kind 0..7: one 16 x 16 frame shown twice, an event, two more frames, the end.
        kit::Bytes cells = kit::raw_cells({ { 0xF0, 0x41F8, 0 } });
        tilefx.block("data_0213d81c")
            = kit::padded(kit::sprite_animation({ cells }, { { { 2, 0 }, { 0, 5 }, { 2, 0 }, { 0, 1 } } }), 156);
        for (const char* name : { "data_021691c8", "data_021691cc", "data_021691d0" })
            kit::set_effect_name(tilefx, name, name + 11);
        ASSERT_TRUE(tilefx.write(native->folder()));

        kit::EffectFileWriter capture("capture.bin");
        kit::playable_capture_scripts(capture);
        kit::set_effect_name(capture, "data_02169180", "cap");
        kit::set_effect_name(capture, "data_021691b0", "capt");
        kit::set_effect_name(capture, "data_021691ac", "pp");
        kit::set_effect_name(capture, "data_021691a8", "ap");
        kit::set_effect_name(capture, "data_021691bc", "cp");
        const char* figures[] = { "data_02168d1c", "data_02168d20", "data_02168d24", "data_02168d28", "data_02168d2c" };
        for (const char* name : figures)
            kit::set_effect_name(capture, name, "fg");
        // Caption: a 32 x 16 cell (animation 0 looping, animation 1 the completion mark); property picture: a
        // 32 x 32 cell; army figure: a 16 x 16 cell in animations 0..3.
        kit::Bytes caption = kit::raw_cells({ { 0x40F8, 0x81F0, 0 } });
        capture.block("data_0214a670")
            = kit::padded(kit::sprite_animation({ caption }, { { { 1, 0 }, { 0, 255 } }, { { 1, 0 }, { 0, 0 } } }), 44);
        kit::Bytes property = kit::raw_cells({ { 0xF0, 0x81F0, 0 } });
        capture.block("data_0214a618")
            = kit::padded(kit::sprite_animation({ property }, { { { 1, 0 }, { 0, 255 } } }), 88);
        kit::Bytes figure = kit::raw_cells({ { 0xF0, 0x41F8, 0 } });
        std::vector<kit::AnimPair> loop = { { 1, 0 }, { 0, 255 } };
        capture.block("data_0214a568")
            = kit::padded(kit::sprite_animation({ figure }, { loop, loop, loop, loop }), 176);
        ASSERT_TRUE(capture.write(native->folder()));
        ASSERT_EQ(port_native_tilefx_load(), 1);
        ASSERT_EQ(port_native_capture_load(), 1);

        kit::Bytes armyPalettes;
        for (uint16_t colour = 0; colour < 6; ++colour) {
            kit::Bytes one = kit::bgr555_palette({ 0, static_cast<uint16_t>(0x001F + colour * 0x0C00),
                static_cast<uint16_t>(0x03E0 + colour * 0x0003) });
            armyPalettes.insert(armyPalettes.end(), one.begin(), one.end());
        }
        tree.add_raw("cap/pp", kit::obj_tiles(320, checker))
            .add_raw("cap/ap", armyPalettes)
            .add_raw("cap/cp", kit::bgr555_palette({ 0, 0x7FFF, 0x0421 }))
            .add_lz77("cap/fg", kit::obj_tiles(4, checker))
            .add_lz77("capt/004", kit::obj_tiles(8, solid))
            .add_lz77("tfx/c8", kit::obj_tiles(4, solid))
            .add_raw("tfx/d0", kit::bgr555_palette({ 0, 0x7FFF }));
    }

    // One frame of the layer's driver into `frame`.
    int draw() { return PortRetailAi_CaptureViewDraw(frame.data()); }
    uint32_t at(int x, int y) const { return frame[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)]; }

    std::unique_ptr<kit::NativeDataFolder> native;
    kit::TempDir romDir { "effect_rom" };
    kit::RomTree tree { romDir.path() };
    std::unique_ptr<kit::ScopedEnv> files;
    std::vector<uint32_t> frame;
    // The battle art's digit cells, tiles and palette, put back after each test.
    uint8_t keptCells[8];
    uint8_t keptTiles[2048];
    uint8_t keptPalette[32];
};

// --- Sprite slots and queues -----------------------------------------------------------------------------------

TEST_F(EffectLayerTest, The33rdQueuedSpriteFaultsWithoutAdvancing)
{
    kit::Bytes data = kit::sprite_animation({ kit::raw_cells({ { 0, 0, 0 } }) }, { { { 100, 0 }, { 0, 255 } } });
    PortRetailAiSprite* sprite
        = PortCapture_CreateSprite(data.data(), static_cast<uint32_t>(data.size()), 0, kSpriteFlagOffsets);
    ASSERT_NE(sprite, nullptr);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(PortCapture_DrawSprite(sprite, 10, 20), 1);
    EXPECT_EQ(PortCapture_DrawCount(), 32u);
    EXPECT_EQ(sprite->frames_left, 68); // 100 - 32
    EXPECT_EQ(PortCapture_DrawSprite(sprite, 10, 20), 0);
    EXPECT_EQ(sprite->frames_left, 68);
    EXPECT_EQ(fault(), "capture OBJ queue exhausted");
}

TEST_F(EffectLayerTest, AFifthSpriteFaultsAndIsNull)
{
    kit::Bytes data = kit::sprite_animation({ kit::raw_cells({ { 0, 0, 0 } }) }, { { { 1, 0 }, { 0, 0 } } });
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(PortCapture_CreateSprite(data.data(), static_cast<uint32_t>(data.size()), 0, kSpriteFlagOffsets),
            PortCapture_Sprite(i));
    EXPECT_EQ(
        PortCapture_CreateSprite(data.data(), static_cast<uint32_t>(data.size()), 0, kSpriteFlagOffsets), nullptr);
    EXPECT_EQ(fault(), "capture sprite slots exhausted");
    // A freed slot is taken again.
    PortCapture_FreeSprite(PortCapture_Sprite(2));
    EXPECT_EQ(PortCapture_CreateSprite(data.data(), static_cast<uint32_t>(data.size()), 0, kSpriteFlagOffsets),
        PortCapture_Sprite(2));
}

// A frame whose cell count runs past the animation data (24 bytes, the one frame's count at byte 8: two cells end at
// 22, three would end at 28) leaves the sprite free: neither queue takes it, so no walk reads past the data.
TEST_F(EffectLayerTest, AFrameCountingPastItsDataQueuesNothing)
{
    for (const uint16_t count : { 3, 0x7FFF }) {
        kit::Bytes data = kit::sprite_animation({ kit::raw_cells({ { 0, 0, 0 } }) }, { { { 100, 0 }, { 0, 255 } } });
        ASSERT_EQ(data.size(), 24u);
        data[8] = static_cast<uint8_t>(count);
        data[9] = static_cast<uint8_t>(count >> 8);
        PortRetailAiSprite* sprite
            = PortCapture_CreateSprite(data.data(), static_cast<uint32_t>(data.size()), 0, kSpriteFlagOffsets);
        ASSERT_NE(sprite, nullptr) << count;
        EXPECT_EQ(sprite->data, nullptr) << count;
        EXPECT_EQ(PortCapture_DrawSprite(sprite, 10, 20), 0) << count;
        EXPECT_EQ(PortCapture_DrawEffect(sprite, 10, 20), 0) << count;
        EXPECT_EQ(PortCapture_DrawCount(), 0u) << count;
        EXPECT_EQ(PortCapture_ProjectedCount(), 0u) << count;
        EXPECT_EQ(fault(), "") << count;
    }
}

TEST_F(EffectLayerTest, MapSpritesAreQueuedInsideTheirWindowOnly)
{
    kit::Bytes data = kit::sprite_animation({ kit::raw_cells({ { 0, 0, 0 } }) }, { { { 100, 0 }, { 0, 255 } } });
    PortRetailAiSprite* sprite
        = PortCapture_CreateSprite(data.data(), static_cast<uint32_t>(data.size()), 0, kSpriteFlagOffsets);
    EXPECT_EQ(PortCapture_DrawMapSprite(sprite, -129, 0), 1);
    EXPECT_EQ(PortCapture_DrawMapSprite(sprite, 384, 0), 1);
    EXPECT_EQ(PortCapture_DrawMapSprite(sprite, 0, 320), 1);
    EXPECT_EQ(PortCapture_DrawCount(), 0u);
    EXPECT_EQ(sprite->frames_left, 97); // advanced all the same
    EXPECT_EQ(PortCapture_DrawMapSprite(sprite, -128, 319), 1);
    ASSERT_EQ(PortCapture_DrawCount(), 1u);
    EXPECT_EQ(PortCapture_Draws()[0].x, 0x180u); // -128 in 9 bits
    EXPECT_EQ(PortCapture_Draws()[0].y, 0x3Fu); // 319 in 8 bits
}

TEST_F(EffectLayerTest, NumbersQueueOneDigitEachRightToLeft)
{
    PortCapture_Number(100, 50, 1208);
    ASSERT_EQ(PortCapture_DrawCount(), 4u);
    const uint32_t xs[] = { 100, 93, 86, 79 };
    const uint32_t bases[] = { 24, 16, 18, 17 }; // 16 + 8, 0, 2, 1
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(PortCapture_Draws()[i].x, xs[i]);
        EXPECT_EQ(PortCapture_Draws()[i].y, 50u);
        EXPECT_EQ(PortCapture_Draws()[i].base, bases[i]);
    }
    PortCapture_Number(10, 10, 0);
    EXPECT_EQ(PortCapture_DrawCount(), 5u);
    EXPECT_EQ(PortCapture_Draws()[4].base, 16u);
    PortCapture_Number(10, 10, -1);
    EXPECT_EQ(PortCapture_DrawCount(), 5u);
    EXPECT_EQ(fault(), "negative capture count");
}

TEST_F(EffectLayerTest, DigitsStopWhenTheQueueFills)
{
    for (int i = 0; i < 30; ++i)
        PortCapture_Number(10, 10, 0);
    PortCapture_Number(100, 10, 123);
    EXPECT_EQ(PortCapture_DrawCount(), 32u);
    EXPECT_EQ(PortCapture_Draws()[31].base, 18u); // the 2 of 123 was the last to fit
    EXPECT_EQ(fault(), "capture digit queue exhausted");
}

// --- Rasterising ------------------------------------------------------------------------------------------------

struct RasterCase {
    const char* name;
    uint16_t a0, a1; // the cell's first and second attributes (tile 0)
    uint32_t drawn; // pixels drawn
    int left, top, right, bottom; // their bounding box
};

const RasterCase kRasterCases[] = {
    // 64 x 64 at y offset 200: rows -56..7, so 8 rows show.
    { "YOffset200IsAboveTheTop", 200 | 0x0000, 0xC000, 8 * 64, 0, 0, 63, 7 },
    // 16 x 16 at x 250: columns 250..255 show.
    { "XOffset250ShowsSixColumns", 0x0000, 250 | 0x4000, 6 * 16, 250, 0, 255, 15 },
    // Not affine with bit 9: hidden.
    { "HiddenWithoutAffine", 0x0200, 0x4000, 0, -1, -1, -1, -1 },
    // Affine, double size, matrix 0 at half scale: the 16 x 16 sprite fills a 32 x 32 box.
    { "AffineDoubleSize", 0x0300, 0x4000, 32 * 32, 0, 0, 31, 31 },
    // Affine without double size at half scale: the 16 x 16 box shows the middle of the enlarged picture.
    { "AffineHalfScale", 0x0100, 0x4000, 16 * 16, 0, 0, 15, 15 },
};

class RasterTest : public EffectLayerTest, public kest_test::TableRow<RasterCase> { };

KEST_TABLE_TEST(RasterTest, DrawnPixels)
{
    const RasterCase& c = table_row();
    kit::Bytes tiles = kit::obj_tiles(1024, solid);
    std::vector<uint8_t> colours(1024, 0);
    colours[2 * 257] = 0x1F; // OBJ palette 0, colour 1: red 31
    PortCapture_Affine(0, 128, 0, 0, 128);
    kit::Bytes cells = kit::raw_cells({ { c.a0, c.a1, 0 } });
    std::vector<uint32_t> out(256 * 192, 0);
    ASSERT_EQ(raster(out.data(), ObjDraw { cells.data(), 0, 0, 0 }, tiles.data(), kEffectTileBytes, colours.data()), 0);
    uint32_t drawn = 0;
    int left = -1, top = -1, right = -1, bottom = -1;
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x)
            if (out[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)] != 0) {
                EXPECT_EQ(out[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)], 0xFFFF0000u);
                if (drawn++ == 0)
                    left = right = x, top = bottom = y;
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
            }
    EXPECT_EQ(drawn, c.drawn);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(bottom, c.bottom);
}

KEST_TABLE(Cells, RasterTest, kest_test::table_rows(kRasterCases), CaseName());

TEST_F(EffectLayerTest, RasterRefusesProhibitedShapesAndTilesPastTheArea)
{
    kit::Bytes tiles = kit::obj_tiles(1024, solid);
    std::vector<uint8_t> colours(1024, 0);
    std::vector<uint32_t> out(256 * 192, 0);
    kit::Bytes shape3 = kit::raw_cells({ { 0xC000, 0, 0 } });
    EXPECT_EQ(
        raster(out.data(), ObjDraw { shape3.data(), 0, 0, 0 }, tiles.data(), kEffectTileBytes, colours.data()), -1);
    // 64 x 64 from tile 1000: its 64 tiles end past tile 1023.
    kit::Bytes late = kit::raw_cells({ { 0, 0xC000, 1000 } });
    EXPECT_EQ(raster(out.data(), ObjDraw { late.data(), 0, 0, 0 }, tiles.data(), kEffectTileBytes, colours.data()), -1);
}

// The sprite that the per-frame callback below queues.
PortRetailAiSprite* queuedSprite = nullptr;
int queue_sprite(TaskRecord*)
{
    PortCapture_DrawSprite(queuedSprite, 0, 0);
    return 1;
}
// A script that queues queuedSprite every frame.
const TaskCommand kQueueScript[] = { { kTaskOpSetUpdate, 0, TaskTarget(queue_sprite) }, { kTaskOpEnd, 0, nullptr } };

TEST_F(EffectLayerTest, TheDriverFaultsOnACellPastTheTileArea)
{
    kit::Bytes data = kit::sprite_animation({ kit::raw_cells({ { 0, 0xC000, 1000 } }) }, { { { 9, 0 }, { 0, 255 } } });
    queuedSprite = PortCapture_CreateSprite(data.data(), static_cast<uint32_t>(data.size()), 0, kSpriteFlagOffsets);
    ASSERT_NE(Task_Create(kQueueScript, PortCapture_Root()), nullptr);
    EXPECT_EQ(PortRetailAi_CaptureViewPending(), 1);
    EXPECT_EQ(draw(), -1);
    EXPECT_EQ(fault(), "capture OBJ raster failed");
}

// Queues queuedSprite as an OBJ sprite and as a projected effect every frame.
int queue_both(TaskRecord*)
{
    PortCapture_DrawSprite(queuedSprite, 0, 0);
    PortCapture_DrawEffect(queuedSprite, 8, 8);
    return 1;
}
const TaskCommand kQueueBothScript[] = { { kTaskOpSetUpdate, 0, TaskTarget(queue_both) }, { kTaskOpEnd, 0, nullptr } };

// An animation that stops before its first frame leaves its sprite without a cell list; the driver leaves such a
// sprite out of both queues (it used to read the projected queue's cell list through a null pointer).
TEST_F(EffectLayerTest, ASpriteWithoutAFrameYetIsLeftOutOfBothQueues)
{
    kit::Bytes data = kit::sprite_animation({ kit::raw_cells({ { 0, 0, 0 } }) }, { { { 0, 0 } } });
    queuedSprite = PortCapture_CreateSprite(data.data(), static_cast<uint32_t>(data.size()), 0, kSpriteFlagOffsets);
    ASSERT_NE(queuedSprite, nullptr);
    ASSERT_EQ(queuedSprite->cells, nullptr);
    ASSERT_NE(Task_Create(kQueueBothScript, PortCapture_Root()), nullptr);
    EXPECT_EQ(draw(), 0);
    EXPECT_EQ(fault(), "");
    EXPECT_EQ(PortCapture_DrawCount(), 0u);
    EXPECT_EQ(projectedCells, 0u);
}

// --- Assets ----------------------------------------------------------------------------------------------------

TEST_F(EffectLayerTest, AssetDirectoryRules)
{
    PortCapture_ChangeDir("//bmap");
    EXPECT_STREQ(PortCapture_Directory(), "bmap");
    PortCapture_ChangeDir("abcdefghijklmnop"); // 16 characters
    EXPECT_STREQ(PortCapture_Directory(), "bmap");
    EXPECT_EQ(fault(), "capture asset directory invalid");
}

TEST_F(EffectLayerTest, AssetReadsAreChecked)
{
    PortCapture_ChangeDir("a/../b");
    EXPECT_EQ(fault(), "capture asset directory invalid");
    EXPECT_EQ(PortCapture_LoadPalette("ap", 0, 1000, 32), 0);
    EXPECT_EQ(fault(), "capture asset directory invalid"); // the first fault stays latched
}

struct AssetCase {
    const char* name;
    const char* file;
    int32_t palette_offset, length;
    const char* fault;
};

const AssetCase kAssetCases[] = {
    { "PaletteRange", "ap", 1000, 32, "capture palette range invalid" },
    { "MissingFile", "none", 0, 32, "capture asset missing" },
    { "ShortRead", "cp", 0, 64, "capture asset short read" },
    { "UnsafeName", "..", 0, 32, "capture asset range invalid" },
};

class AssetTest : public EffectLayerTest, public kest_test::TableRow<AssetCase> { };

KEST_TABLE_TEST(AssetTest, FaultText)
{
    const AssetCase& c = table_row();
    PortCapture_ChangeDir("cap");
    EXPECT_EQ(PortCapture_LoadPalette(c.file, 0, c.palette_offset, c.length), 0);
    EXPECT_EQ(fault(), c.fault);
}

KEST_TABLE(Reads, AssetTest, kest_test::table_rows(kAssetCases), CaseName());

// --- Shake and flash -------------------------------------------------------------------------------------------

// Runs the driver `frames` times; the shake offsets after each frame as "x,y " items.
std::string shake_trace(int frames, std::vector<uint32_t>& pixels)
{
    std::string trace;
    for (int i = 0; i < frames; ++i) {
        EXPECT_EQ(PortRetailAi_CaptureViewDraw(pixels.data()), 0);
        trace += std::to_string(tile_screen.PortTile_ShakeX) + "," + std::to_string(tile_screen.PortTile_ShakeY) + " ";
    }
    return trace;
}

TEST_F(EffectLayerTest, ATwentyFrameShakePlaysAFourPairPatternFiveTimes)
{
    PortTile_Shake(1, 20, nullptr);
    std::string trace;
    for (int i = 0; i < 20; ++i) {
        trace += shake_trace(1, frame);
        EXPECT_EQ(PortTile_FlashOrTimedShakePending(), 1) << "frame " << i + 1;
    }
    std::string once = "1,0 0,1 -1,0 0,-1 ";
    EXPECT_EQ(trace, once + once + once + once + once);
    // The script ends on the next frame and its end callback clears the offsets.
    EXPECT_EQ(shake_trace(1, frame), "0,0 ");
    EXPECT_EQ(PortTile_FlashOrTimedShakePending(), 0);
    EXPECT_EQ(PortRetailAi_CaptureViewPending(), 0);
}

TEST_F(EffectLayerTest, AShakeOfMinusOneFramesPlaysEachPairOnce)
{
    PortTile_Shake(1, -1, nullptr);
    EXPECT_EQ(PortTile_FlashOrTimedShakePending(), 0);
    // The end mark keeps the last pair until the script's end callback.
    EXPECT_EQ(shake_trace(6, frame), "1,0 0,1 -1,0 0,-1 0,-1 0,0 ");
    EXPECT_EQ(PortRetailAi_CaptureViewPending(), 0);
}

TEST_F(EffectLayerTest, AShakePatternAbove3Faults)
{
    PortTile_Shake(4, 20, nullptr);
    EXPECT_EQ(fault(), "invalid tile shake");
    EXPECT_EQ(PortRetailAi_CaptureViewPending(), 0);
}

struct FlashCase {
    const char* name;
    int32_t fade_in, hold, fade_out;
    std::vector<int32_t> brightness; // after each frame until the task is gone
    int32_t after; // brightness left behind
};

const FlashCase kFlashCases[] = {
    // 4, 8, 12, 16 in; the hold of 0 resumes at once; 8, 0 out; the end frame.
    { "FadeInAndOut", 4, 0, 2, { 4, 8, 12, 16, 16, 8, 0, 0 }, 0 },
    // White at once, five hold frames, and without a fade-out the white stays.
    { "HoldWithoutFadeOut", 0, 5, 0, { 16, 16, 16, 16, 16, 16, 16, 16 }, 16 },
};

class FlashTest : public EffectLayerTest, public kest_test::TableRow<FlashCase> { };

KEST_TABLE_TEST(FlashTest, Brightness)
{
    const FlashCase& c = table_row();
    PortTile_Flash(c.fade_in, c.hold, c.fade_out, nullptr);
    std::vector<int32_t> seen;
    for (size_t i = 0; i < c.brightness.size(); ++i) {
        EXPECT_EQ(PortTile_FlashOrTimedShakePending(), 1);
        ASSERT_EQ(draw(), 0);
        seen.push_back(tile_screen.PortTile_Brightness);
    }
    EXPECT_EQ(seen, c.brightness);
    EXPECT_EQ(PortTile_FlashOrTimedShakePending(), 0);
    EXPECT_EQ(tile_screen.PortTile_Brightness, c.after);
}

KEST_TABLE(Flashes, FlashTest, kest_test::table_rows(kFlashCases), CaseName());

TEST_F(EffectLayerTest, ComposeShiftsAndBrightens)
{
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x)
            frame[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)]
                = 0xFF000000u | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(y);
    tile_screen.PortTile_ShakeX = 3;
    tile_screen.PortTile_ShakeY = -2;
    PortTile_Compose(frame.data());
    EXPECT_EQ(at(0, 0), 0xFF000000u); // left 3 columns black
    EXPECT_EQ(at(2, 100), 0xFF000000u);
    EXPECT_EQ(at(3, 0), 0xFF000002u); // from (0, 2)
    EXPECT_EQ(at(255, 189), 0xFF00FCBFu); // from (252, 191)
    EXPECT_EQ(at(100, 190), 0xFF000000u); // bottom 2 rows black
    tile_screen.PortTile_ShakeX = 0;
    tile_screen.PortTile_ShakeY = 0;
    tile_screen.PortTile_Brightness = 8;
    frame.assign(256 * 192, kBackground);
    PortTile_Compose(frame.data());
    // 0x20 + (255 - 0x20) x 8 / 16 = 143, 0x40 + 191 x 8 / 16 = 159, 0x60 + 159 x 8 / 16 = 175
    EXPECT_EQ(at(0, 0), 0xFF8F9FAFu);
}

// --- Unit destruction ------------------------------------------------------------------------------------------

TEST_F(EffectLayerTest, DestructionsWaitDuringACutsceneAndOnly256Fit)
{
    cutsceneActive = 1;
    UnitRecord& tank = unit(64 + 1);
    ASSERT_EQ(tank.x, 1);
    for (int i = 0; i < 300; ++i) {
        tank.y = static_cast<uint8_t>(i % 7);
        PortTile_UnitDestroyedEffect(&tank);
    }
    EXPECT_EQ(PortTile_DestructionPending(), 1);
    EXPECT_EQ(PortRetailAi_CaptureViewPending(), 1);
    EXPECT_EQ(PortCapture_Root()->first_child, nullptr);
    PortTile_StartNextDestruction();
    EXPECT_EQ(PortCapture_Root()->first_child, nullptr); // not while the cutscene runs
    cutsceneActive = 0;
    int started = 0;
    while (PortTile_DestructionPending() != 0 && started < 400) {
        PortTile_StartNextDestruction();
        TaskRecord* task = PortCapture_Root()->first_child;
        ASSERT_NE(task, nullptr);
        if (started == 0) {
            EXPECT_EQ(PortTile_TaskData(task)->y, 0); // the oldest first
        }
        if (started == 255) {
            EXPECT_EQ(PortTile_TaskData(task)->y, 3); // 255 mod 7
        }
        Task_Destroy(task);
        ++started;
    }
    EXPECT_EQ(started, 256);
}

TEST_F(EffectLayerTest, AUnitDestructionPlaysItsEffectOnTheMap)
{
    UnitRecord& foot = unit(1);
    const uint8_t kept = presentation_tables.Ov000_gUnitStats[foot.type].destroy_effect;
    presentation_tables.Ov000_gUnitStats[foot.type].destroy_effect = 0;
    PortTile_UnitDestroyedEffect(&foot);
    presentation_tables.Ov000_gUnitStats[foot.type].destroy_effect = kept;
    ASSERT_NE(PortCapture_Root()->first_child, nullptr);
    int frames = 0;
    while (PortRetailAi_CaptureViewPending() != 0 && frames < 200) {
        ASSERT_EQ(draw(), 0) << fault();
        ++frames;
    }
    // 1 wait, 1 scroll and camera wait, then the sprite: 2 frames, event (sound 163 of kind 0, shake and flash), 2
    // frames, the end; the shake and the flash outlive the effect.
    EXPECT_EQ(sounds, (std::vector<uint32_t> { 163 }));
    EXPECT_EQ(projectedCells, 4u);
    EXPECT_EQ(tile_screen.PortTile_Brightness, 0);
    EXPECT_EQ(tile_screen.PortTile_ShakeX, 0);
    EXPECT_GT(frames, 20); // the 20-frame shake holds the layer
}

// A destruction of kind 24 shows as 30 + the owner's army colour, its army byte: 31..35 for armies 1..5, 31 for army
// 0, whatever its colour slot.
struct ArmyBlastCase {
    const char* name;
    uint8_t army;
    uint8_t colour_slot;
    TileEffectKind kind;
};

const ArmyBlastCase kArmyBlastCases[] = {
    { "ArmyThreeOnColourSlotFive", 3, 5, 33 },
    { "ArmyFiveOnColourSlotOne", 5, 1, 35 },
    { "ArmyZeroOnColourSlotSix", 0, 6, 31 },
};

class ArmyBlastTest : public EffectLayerTest, public kest_test::TableRow<ArmyBlastCase> { };

KEST_TABLE_TEST(ArmyBlastTest, KindFollowsTheOwnersArmy)
{
    const ArmyBlastCase& c = table_row();
    UnitRecord& tank = unit(64 + 1);
    state().players_ptr[2].army = c.army;
    state().players_ptr[2].colour_slot = c.colour_slot;
    uint8_t& effect = presentation_tables.Ov000_gUnitStats[tank.type].destroy_effect;
    const uint8_t kept = effect;
    effect = 24;
    cutsceneActive = 1;
    PortTile_UnitDestroyedEffect(&tank);
    effect = kept;
    cutsceneActive = 0;
    PortTile_StartNextDestruction();
    TaskRecord* task = PortCapture_Root()->first_child;
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(PortTile_TaskData(task)->kind, c.kind);
}

KEST_TABLE(ArmyBlasts, ArmyBlastTest, kest_test::table_rows(kArmyBlastCases), CaseName());

// --- Capture ---------------------------------------------------------------------------------------------------

// A property shows the owner's army style, or 0 when neutral; a map with a fixed army style shows that style on
// every property but the HQs.
TEST_F(EffectLayerTest, PropertyArmyFollowsTheMapsFixedStyleButNotOnHqs)
{
    MapCatalogRow& row = map_tables.Ov000_gMapHeaders[state().map_header_ptr->map_id];
    const uint8_t kept = row.army_style;
    struct Case {
        uint8_t fixed;
        uint32_t tile_code;
        uint32_t army;
    };
    const Case cases[] = {
        { 0, 2 * 32 + 9, 2 }, // a city of player 2
        { 0, 9, 0 }, // a neutral city
        { 4, 2 * 32 + 9, 4 }, { 4, 9, 4 }, { 4, 1 * 32 + 8, 1 }, // player 1's HQ keeps its owner's style
    };
    for (const Case& c : cases) {
        row.army_style = c.fixed;
        EXPECT_EQ(Map_GetTileArmy(c.tile_code), c.army) << int(c.fixed) << " " << c.tile_code;
    }
    row.army_style = kept;
}

// The property picture's and the army figure's palettes are the owners' army colours (their army bytes), 32 bytes
// each at 32 x the army colour of the army palette file, whatever their colour slots.
TEST_F(EffectLayerTest, CapturePalettesAreTheOwnersArmyColours)
{
    state().players_ptr[1].army = 3;
    state().players_ptr[2].army = 4;
    ASSERT_EQ(state().players_ptr[1].colour_slot, 1);
    ASSERT_EQ(state().players_ptr[2].colour_slot, 2);
    // Colour 1 of army colour c in the kit's file: 0x001F + c x 0x0C00.
    auto colour1 = [](uint32_t obj_palette) {
        const uint8_t* at = PortCapture_Palettes() + (16 + obj_palette) * 32 + 2;
        return static_cast<uint32_t>(at[0] | at[1] << 8);
    };
    PortCapture_PropertyPicture_Load(2 * 32 + 9, 500, 5); // a city of player 2
    EXPECT_EQ(colour1(5), 0x001Fu + 4 * 0x0C00u);
    PortCapture_CaptureArmyGfx_Load(1, 4);
    EXPECT_EQ(colour1(4), 0x001Fu + 3 * 0x0C00u);
    EXPECT_EQ(fault(), "");
}

TEST_F(EffectLayerTest, ACaptureFrom0To10CountsTheRemainingPointsDown)
{
    ASSERT_EQ(PortRetailAi_CaptureViewInit(), 1);
    state().map_grid_ptr->terrain[state().map_grid_ptr->row_starts[5] + 5] = 2 * 32 + 9; // a city of player 2
    ASSERT_NE(PortCapture_StartDisplay(5, 5, 0, 10, 1), nullptr);
    EXPECT_EQ(state().presentation_hold, 1);
    std::string points;
    int frames = 0;
    while (PortRetailAi_CaptureViewPending() != 0 && frames < 500) {
        ASSERT_EQ(draw(), 0) << fault();
        ++frames;
        int32_t shown = PortRetailAi_CaptureViewPoints();
        points += (shown < 0 ? "-" : std::to_string(shown)) + " ";
        if (frames == 42) {
            // The picture of 10 points left: caption, picture, figure and the two digits "10".
            ASSERT_EQ(PortCapture_DrawCount(), 5u);
            EXPECT_EQ(PortCapture_Draws()[3].base, 16u);
            EXPECT_EQ(PortCapture_Draws()[4].base, 17u);
            EXPECT_EQ(PortCapture_Draws()[3].x, 88u); // 16 x 5 - 0 + 8
            EXPECT_EQ(PortCapture_Draws()[4].x, 81u);
            EXPECT_EQ(PortCapture_Draws()[3].y, 84u); // 16 x 5 + 16 - 12
        }
    }
    // Two frames of waits, three shakes of 10 frames (8 counted, a resume, the end), then the count: one point a
    // frame from frame 32 on, held at 10 for its resume and its end, and the controller ends on frame 44.
    std::string waiting;
    for (int i = 0; i < 31; ++i)
        waiting += "0 ";
    EXPECT_EQ(points, waiting + "1 2 3 4 5 6 7 8 9 10 10 10 - ");
    EXPECT_EQ(frames, 44);
    EXPECT_EQ(sounds, (std::vector<uint32_t> { 151, 151, 151, 152 }));
    EXPECT_EQ(state().presentation_hold, 0);
}

struct CompletionCase {
    const char* name;
    uint32_t player; // the capturing player (1 sees the map, 2 does not)
    uint8_t kind; // terrain kind of the property
    std::vector<uint32_t> sounds;
};

const CompletionCase kCompletionCases[] = {
    { "CityByTheViewingSide", 1, 9, { 151, 151, 151, 152, 241, 150 } },
    { "HeadquartersByTheViewingSide", 1, 8, { 151, 151, 151, 152, 153, 241 } },
    { "CityByTheOtherSide", 2, 9, { 151, 151, 151, 152, 242, 150 } },
};

class CompletionTest : public EffectLayerTest, public kest_test::TableRow<CompletionCase> { };

KEST_TABLE_TEST(CompletionTest, SoundsAndTheCountBackUp)
{
    const CompletionCase& c = table_row();
    ASSERT_EQ(PortRetailAi_CaptureViewInit(), 1);
    state().map_grid_ptr->terrain[state().map_grid_ptr->row_starts[2] + 2] = c.kind;
    ASSERT_NE(PortCapture_StartDisplay(2, 2, 10, 20, c.player), nullptr);
    std::string points;
    int frames = 0;
    int32_t last = -2;
    while (PortRetailAi_CaptureViewPending() != 0 && frames < 500) {
        ASSERT_EQ(draw(), 0) << fault();
        ++frames;
        int32_t shown = PortRetailAi_CaptureViewPoints();
        if (shown != last && shown >= 0)
            points += std::to_string(20 - shown) + " ";
        last = shown;
    }
    EXPECT_EQ(sounds, c.sounds);
    // Remaining points: 10 down to 0, then the count back up from 3 to 20.
    EXPECT_EQ(points, "10 9 8 7 6 5 4 3 2 1 0 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 ");
    EXPECT_EQ(state().presentation_hold, 0);
}

KEST_TABLE(Completions, CompletionTest, kest_test::table_rows(kCompletionCases), CaseName());

TEST_F(EffectLayerTest, ThePictureStaysOnScreenAtTheMapEdges)
{
    ASSERT_EQ(PortRetailAi_CaptureViewInit(), 1);
    TaskRecord* picture = PortCapture_StartDisplay(0, 6, 0, 4, 1);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(PortCapture_PictureData(picture)->x, 32); // 8 clamped
    EXPECT_EQ(PortCapture_PictureData(picture)->y, 112); // 16 x 6 + 16
    PortRetailAi_CaptureViewReset();
    EXPECT_EQ(PortRetailAi_CaptureViewPending(), 0);
    state().map_header_ptr->scroll_y = -200;
    picture = PortCapture_StartDisplay(7, 6, 0, 4, 1);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(PortCapture_PictureData(picture)->x, 120); // 16 x 7 + 8
    EXPECT_EQ(PortCapture_PictureData(picture)->y, 192); // 312 clamped
}

TEST_F(EffectLayerTest, CaptureGoldenFrame)
{
    ASSERT_EQ(PortRetailAi_CaptureViewInit(), 1);
    state().map_grid_ptr->terrain[state().map_grid_ptr->row_starts[5] + 5] = 2 * 32 + 9;
    PortCapture_StartDisplay(5, 5, 0, 10, 1);
    for (int i = 0; i < 36; ++i)
        ASSERT_EQ(draw(), 0) << fault();
    frame.assign(256 * 192, kBackground);
    ASSERT_EQ(draw(), 0);
    EXPECT_EQ(kit::golden_check("effects", "capture_15_left", frame.data(), 256, 192), "");
}

TEST_F(EffectLayerTest, ShakeAndFlashGoldenFrame)
{
    ASSERT_EQ(PortRetailAi_CaptureViewInit(), 1);
    state().map_grid_ptr->terrain[state().map_grid_ptr->row_starts[5] + 5] = 2 * 32 + 9;
    PortCapture_StartDisplay(5, 5, 0, 10, 1);
    for (int i = 0; i < 36; ++i)
        ASSERT_EQ(draw(), 0) << fault();
    PortTile_Shake(1, 20, nullptr);
    PortTile_Flash(4, 0, 2, nullptr);
    ASSERT_EQ(draw(), 0);
    frame.assign(256 * 192, kBackground);
    // Second frame of both: offset (0, 1), brightness 8.
    ASSERT_EQ(draw(), 0);
    EXPECT_EQ(tile_screen.PortTile_ShakeY, 1);
    EXPECT_EQ(tile_screen.PortTile_Brightness, 8);
    EXPECT_EQ(kit::golden_check("effects", "capture_shaken_flash", frame.data(), 256, 192), "");
}

} // namespace
} // namespace effect_layer_test

namespace effect_layer_test {
namespace {

// --- Script binding, removal, fog and the victory check ---------------------------------------------------------

TEST_F(EffectLayerTest, ScriptRecordsBindTheEffectsFunctions)
{
    EXPECT_EQ(PortCapture_data_021690f8[5].target.func, static_cast<TaskFunc>(PortCapture_CaptureShake_Start));
    EXPECT_EQ(PortCapture_data_021690f8[0].target.func, static_cast<TaskFunc>(PortCapture_MenuPop));
    // The camera wait becomes a per-frame callback.
    EXPECT_EQ(PortTile_gTileEffectTaskScript[3].opcode, kTaskOpSetUpdate);
    EXPECT_EQ(PortTile_gTileEffectTaskScript[3].target.func, static_cast<TaskFunc>(PortTile_WaitCamera));
    EXPECT_EQ(PortTile_gScreenShakeScript[4].target.func, static_cast<TaskFunc>(PortTile_ScreenShake_Update));
}

TEST_F(EffectLayerTest, TheDeleteCommandRemovesTheUnitBehindItsEffect)
{
    const uint8_t kept = presentation_tables.Ov000_gUnitStats[unit(1).type].destroy_effect;
    presentation_tables.Ov000_gUnitStats[unit(1).type].destroy_effect = 0;
    EXPECT_EQ(PortTile_DeleteStart(0), 0);
    EXPECT_EQ(PortTile_DeleteStart(30), 0); // no unit in the slot
    EXPECT_EQ(PortTile_DeleteStart(1), 1);
    EXPECT_EQ(state().presentation_hold, 1);
    EXPECT_EQ(PortTile_DeleteStart(65), 0); // an effect is pending
    int frames = 0;
    while (PortRetailAi_CaptureViewPending() != 0 && frames < 200) {
        ASSERT_EQ(draw(), 0) << fault();
        ++frames;
    }
    presentation_tables.Ov000_gUnitStats[unit(1).type].destroy_effect = kept;
    EXPECT_EQ(unit(1).type, 0); // removed
    EXPECT_EQ(unit(65).type, kit::kTank);
    EXPECT_EQ(state().presentation_hold, 0);
    EXPECT_EQ(sounds, (std::vector<uint32_t> { 163 }));
}

TEST_F(EffectLayerTest, UnseenUnitsInFogShowNoDestruction)
{
    kit::BattleBuilder b({ "........", "........", "........", "........", "........", "........", "........" });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).unit(1, kit::kFoot, 6, 6).unit(2, kit::kTank, 0, 0);
    b.fog(true);
    build(b);
    Map_RebuildVision();
    ASSERT_EQ(Map_IsFoggy(), 1);
    PortTile_UnitDestroyedEffect(&unit(65));
    EXPECT_EQ(PortRetailAi_CaptureViewPending(), 0);
    EXPECT_EQ(PortTile_DestructionPending(), 0);
    // The viewing side's own unit is seen.
    PortTile_UnitDestroyedEffect(&unit(1));
    EXPECT_EQ(PortRetailAi_CaptureViewPending(), 1);
}

TEST_F(EffectLayerTest, TheVictoryCheckRunsWhenTheLastEffectEnds)
{
    ASSERT_EQ(port_match_start(), 1);
    // The check recounts the property totals: player 1 owns none on this map of plains.
    state().players_ptr[1].property_total = 99;
    PortTile_Shake(1, 2, nullptr);
    ASSERT_EQ(draw(), 0);
    ASSERT_EQ(draw(), 0);
    EXPECT_EQ(state().players_ptr[1].property_total, 99); // the shake still runs
    ASSERT_EQ(draw(), 0); // the shake's script ends
    EXPECT_EQ(PortRetailAi_CaptureViewPending(), 0);
    EXPECT_EQ(state().players_ptr[1].property_total, 0);
    // Nothing pending before the frame: no check.
    state().players_ptr[1].property_total = 99;
    ASSERT_EQ(draw(), 0);
    EXPECT_EQ(state().players_ptr[1].property_total, 99);
}

} // namespace
} // namespace effect_layer_test

namespace effect_layer_test {
namespace {

TEST_F(EffectLayerTest, AnAffineFrameLoadsItsMatricesWhenQueued)
{
    const int16_t keptSine = gSineTable[0];
    const int16_t keptCosine = gSineTable[64];
    gSineTable[0] = 0;
    gSineTable[64] = 4096;
    kit::Bytes frameData = kit::affine_frame({ { 0, 512, 256 } }, kit::raw_cells({ { 0, 0, 0 } }));
    kit::Bytes data = kit::sprite_animation({ frameData }, { { { 5, 0 }, { 0, 0 } } });
    PortRetailAiSprite* sprite
        = PortCapture_CreateSprite(data.data(), static_cast<uint32_t>(data.size()), 0, kSpriteFlagOffsets);
    ASSERT_NE(sprite, nullptr);
    sprite->affine_slot = 5;
    EXPECT_EQ(PortCapture_DrawSprite(sprite, 40, 30 | kObjAffine), 1);
    gSineTable[0] = keptSine;
    gSineTable[64] = keptCosine;
    const EffectMatrix& m = PortCapture_Matrix(5);
    EXPECT_EQ(m.pa, 128); // 4096 x 16 / 512: twice as wide
    EXPECT_EQ(m.pb, 0);
    EXPECT_EQ(m.pc, 0);
    EXPECT_EQ(m.pd, 256); // 4096 x 16 / 256
    ASSERT_EQ(PortCapture_DrawCount(), 1u);
    EXPECT_EQ(PortCapture_Draws()[0].x, 40u | 5u << 9);
    PortCapture_Affine(32, 1, 0, 0, 1);
    EXPECT_EQ(fault(), "capture affine slot invalid");
}

struct TextureCase {
    const char* name;
    const char* texture;
    const char* palette;
    uint32_t size; // the decoded texture size kept
    const char* fault;
};

const TextureCase kTextureCases[] = {
    { "Loads", "c8", "d0", 128, "" }, // four tiles
    { "PaletteMissing", "c8", "zz", 128, "map effect palette missing or invalid" },
    { "PaletteNameUnsafe", "c8", "a:b", 0, "map effect asset path invalid" },
};

class TextureTest : public EffectLayerTest, public kest_test::TableRow<TextureCase> { };

KEST_TABLE_TEST(TextureTest, LoadsOrFaults)
{
    const TextureCase& c = table_row();
    PortCapture_ChangeDir("tfx");
    EXPECT_EQ(PortCapture_LoadEffectTexture(c.texture, c.palette), c.fault[0] == 0 ? 1 : 0);
    EXPECT_EQ(PortCapture_EffectTextureSize(), c.size);
    EXPECT_EQ(fault(), c.fault);
}

KEST_TABLE(Textures, TextureTest, kest_test::table_rows(kTextureCases), CaseName());

} // namespace
} // namespace effect_layer_test
