// The volcano eruption: its art and refusals, the camera and the eruption's start, the end of an empty shot list,
// the spacing of the shots and the rock's launch, and the eruption of the front that is not current.
#include "game/effects/effects_hooks.h"
#include "game/effects/volcano.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/screen_context.h"
#include "tests/game/rules/combat_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/combat_data.h"
#include "tools/fixture_kit/effect_anim_writer.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace volcano_test {
namespace {

// The camera scrolls the tests saw, and whether the camera still moves.
std::vector<std::pair<int32_t, int32_t>> gScrolls;
int32_t gCameraBusy = 0;

int32_t record_scroll(int32_t x, int32_t y, int32_t centre)
{
    (void)centre;
    gScrolls.emplace_back(x, y);
    return 1;
}

int32_t camera_busy()
{
    return gCameraBusy;
}

int32_t find_scroll(int32_t* x, int32_t* y, int32_t centre)
{
    (void)centre;
    *x -= 7;
    *y -= 5;
    return 1;
}

class VolcanoTest : public combat_test::Fixture<> {
protected:
    void SetUp() override
    {
        combat_test::Fixture<>::SetUp();
        // The eruptions' and rocks' animations as the battle art holds them: a few frames, then the end (the rules
        // data's tables are filler, which an animation reads past).
        std::memcpy(keptEruption, port_direct_data_021488c4, sizeof(keptEruption));
        std::memcpy(keptOtherEruption, port_direct_data_021480e0, sizeof(keptOtherEruption));
        std::memcpy(keptRock, port_direct_data_02148eec, sizeof(keptRock));
        const std::vector<kit::AnimPair> ending = { { 4, 0 }, { 0, 1 } }; // frame 0 for four ticks, then the end
        const kit::Bytes animation = kit::sprite_animation({ kit::raw_cells({ { 0, 0, 0 } }) }, { ending, ending });
        const kit::Bytes eruption = kit::padded(animation, sizeof(port_direct_data_021488c4));
        const kit::Bytes otherEruption = kit::padded(animation, sizeof(port_direct_data_021480e0));
        const kit::Bytes rock = kit::padded(animation, sizeof(port_direct_data_02148eec));
        std::memcpy(port_direct_data_021488c4, eruption.data(), eruption.size());
        std::memcpy(port_direct_data_021480e0, otherEruption.data(), otherEruption.size());
        std::memcpy(port_direct_data_02148eec, rock.data(), rock.size());
        EffectsHooks hooks = effects_hooks();
        hooks.port_camera_scroll_tile = record_scroll;
        hooks.port_camera_busy = camera_busy;
        hooks.MapView_FindScroll = find_scroll;
        effects_install_hooks(&hooks);
        gScrolls.clear();
        gCameraBusy = 0;
        port_fault_set_current(&latch_);
        kit::BattleBuilder battle(std::vector<std::string>(20, std::string(30, '.')));
        battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
        build(kit::CombatData(), battle);
    }
    // The loaded animations, put back after each test.
    uint8_t keptEruption[sizeof(port_direct_data_021488c4)] {};
    uint8_t keptOtherEruption[sizeof(port_direct_data_021480e0)] {};
    uint8_t keptRock[sizeof(port_direct_data_02148eec)] {};
    void TearDown() override
    {
        std::memcpy(port_direct_data_021488c4, keptEruption, sizeof(keptEruption));
        std::memcpy(port_direct_data_021480e0, keptOtherEruption, sizeof(keptOtherEruption));
        std::memcpy(port_direct_data_02148eec, keptRock, sizeof(keptRock));
        port_fault_set_current(nullptr);
        combat_test::Fixture<>::TearDown();
    }
    // The four textures and the palette in the loaded data's ROM tree.
    static void write_assets()
    {
        kit::RomTree tree(port_files_root());
        const kit::Bytes texture(256, 0x21);
        for (const char* name : { "bmap/07a", "bmap/078", "bmap/07b", "bmap/079" })
            tree.add_lz77(name, texture);
        tree.add_raw("bmap/07c", kit::Bytes(32, 0x10));
    }
    std::string latched() const { return latch_.flag != 0 && latch_.text != nullptr ? latch_.text : ""; }
    // Steps until the eruption sprite has ended; the frames stepped (at most `limit`).
    int run_eruption(int limit = 1000)
    {
        int frames = 0;
        while (PortVolcano_Slot(0).eruption.data != nullptr && frames < limit) {
            PortVolcano_Step();
            ++frames;
        }
        return frames;
    }
    FaultLatch latch_ {};
};

TEST_F(VolcanoTest, AFrontAboveOneIsRefused)
{
    write_assets();
    PortVolcano_Start(2, 8, 8, nullptr);
    EXPECT_EQ(latched(), "volcano effect assets unavailable");
    EXPECT_EQ(PortVolcano_Pending(), 0);
}

TEST_F(VolcanoTest, MissingArtIsRefused)
{
    // A fresh root without the volcano art.
    kit::TempDir dir { "volcano-empty" };
    kit::ScopedEnv files { "KEST_FILES", dir.path().c_str() };
    PortVolcano_Start(0, 8, 8, nullptr);
    EXPECT_EQ(latched(), "asset file could not be opened") << "the file layer's fault is latched first";
    EXPECT_EQ(PortVolcano_Pending(), 0);
}

// The palette "07c" is read through the layer's palette area: a missing or short file is the layer's fault, latched
// before the eruption's own.
struct PaletteCase {
    const char* name;
    int32_t bytes; // the palette file's size, -1 for no file
    const char* fault;
};

const PaletteCase kPaletteCases[] = {
    { "Missing", -1, "capture asset missing" },
    { "Short", 31, "capture asset short read" },
    { "Whole", 32, "" },
};

class VolcanoPaletteTest : public VolcanoTest, public kest_test::TableRow<PaletteCase> { };

KEST_TABLE_TEST(VolcanoPaletteTest, IsReadThroughTheLayer)
{
    const PaletteCase& c = table_row();
    write_assets();
    kit::RomTree tree(port_files_root());
    std::filesystem::remove(tree.path("bmap/07c"));
    if (c.bytes >= 0)
        tree.add_raw("bmap/07c", kit::Bytes(static_cast<size_t>(c.bytes), 0x10));
    PortVolcano_Start(0, 8, 8, nullptr);
    EXPECT_EQ(latched(), c.fault);
    EXPECT_EQ(PortVolcano_Pending(), c.bytes == 32 ? 1 : 0);
}

KEST_TABLE(Palettes, VolcanoPaletteTest, kest_test::table_rows(kPaletteCases), kest_test::CaseName());

TEST_F(VolcanoTest, TheCameraGoesToTheVolcanoBeforeItErupts)
{
    write_assets();
    const uint16_t shots[] = { kVolcanoListEnd, 0 };
    PortVolcano_Start(0, 8, 6, shots);
    ASSERT_EQ(latched(), "");
    const VolcanoEffect& v = PortVolcano_Slot(0);
    EXPECT_EQ(v.x, 160); // 16 x (8 + 2)
    EXPECT_EQ(v.y, 104); // 16 x 6 + 8
    EXPECT_EQ(v.state, kVolcanoToCamera);
    EXPECT_EQ(PortVolcano_Pending(), 1);

    gCameraBusy = 1;
    PortVolcano_Step();
    EXPECT_EQ(gScrolls, (std::vector<std::pair<int32_t, int32_t>> { { 9, 8 } })) << "the volcano cell + (1, 2)";
    PortVolcano_Step();
    EXPECT_EQ(v.state, kVolcanoWaitCamera) << "the camera still moves";
    gCameraBusy = 0;
    PortVolcano_Step();
    EXPECT_EQ(v.state, kVolcanoRunning);
    EXPECT_NE(v.eruption.data, nullptr);
    EXPECT_EQ(combat_test::effect_requests(), std::vector<int32_t> { 160 });
}

TEST_F(VolcanoTest, AnEmptyListEndsFortyFramesAfterItsMarkerIsRead)
{
    write_assets();
    const uint16_t shots[] = { kVolcanoListEnd, 0 };
    PortVolcano_Start(0, 8, 6, shots);
    PortVolcano_Step(); // the camera
    PortVolcano_Step(); // the eruption starts
    const int eruption = run_eruption();
    ASSERT_LT(eruption, 1000);
    const VolcanoEffect& v = PortVolcano_Slot(0);
    EXPECT_NE(v.shots, nullptr) << "the marker is read in the frame after the eruption's end";
    PortVolcano_Step();
    EXPECT_EQ(v.shots, nullptr);
    EXPECT_EQ(v.launch_timer, 40);
    for (int frame = 0; frame < 39; ++frame)
        PortVolcano_Step();
    EXPECT_EQ(PortVolcano_Pending(), 1);
    PortVolcano_Step();
    EXPECT_EQ(PortVolcano_Pending(), 0);
    EXPECT_EQ(latched(), "");
}

TEST_F(VolcanoTest, RocksAreShotTwelveFramesApartOntoTheirCells)
{
    write_assets();
    const uint16_t shots[] = { 3, 4, 10, 2, kVolcanoListEnd, 0 };
    PortVolcano_Start(0, 8, 6, shots);
    PortVolcano_Step();
    PortVolcano_Step();
    run_eruption();
    const VolcanoEffect& v = PortVolcano_Slot(0);
    gScrolls.clear();
    PortVolcano_Step(); // the first shot
    ASSERT_EQ(v.shots, shots + 2);
    EXPECT_EQ(v.rocks[0].x, 56); // 16 x 3 + 8
    EXPECT_EQ(v.rocks[0].y, 72); // 16 x 4 + 8
    EXPECT_EQ(v.rocks[0].height, 100);
    EXPECT_EQ(gScrolls, (std::vector<std::pair<int32_t, int32_t>> { { 3, 4 } }));
    int frames = 0;
    while (v.shots == shots + 2 && frames < 100) {
        PortVolcano_Step();
        ++frames;
    }
    EXPECT_EQ(frames, 12);
    EXPECT_EQ(gScrolls.back(), (std::pair<int32_t, int32_t> { 10, 2 }));
}

TEST_F(VolcanoTest, AnEruptionOfTheOtherFrontMovesThatFrontsViewAndIsDrawnOnlyThere)
{
    write_assets();
    const uint16_t shots[] = { kVolcanoListEnd, 0 };
    PortVolcano_Start(1, 8, 6, shots);
    const VolcanoEffect& v = PortVolcano_Slot(1);
    EXPECT_EQ(v.other_front, 1);
    PortVolcano_Step();
    EXPECT_TRUE(gScrolls.empty()) << "the current front's camera stays";
    EXPECT_EQ(v.state, kVolcanoWaitCamera);
    EXPECT_EQ(data_02189cd8.map_header_ptr->scroll_x, 32); // cell 9 - 7 = 2
    EXPECT_EQ(data_02189cd8.map_header_ptr->scroll_y, 48); // cell 8 - 5 = 3
    gCameraBusy = 1;
    PortVolcano_Step();
    EXPECT_EQ(v.state, kVolcanoRunning) << "the other front does not wait for the camera";

    // Front 0 is current: its 3-D view has nothing to draw and its flat view draws no eruption of its own.
    std::vector<uint32_t> pixels(256 * 192, 0);
    EXPECT_EQ(PortVolcano_Draw(pixels.data()), 0);
    EXPECT_EQ(PortVolcano_DrawOther(pixels.data(), 0, 0), 0);
}

} // namespace
} // namespace volcano_test
