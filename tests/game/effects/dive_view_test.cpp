// The dive and hide animation: its assets, the sets and animations by unit type and direction, the sounds, and the
// cells it is not shown on.
#include "game/effects/dive_view.h"
#include "game/effects/effects_hooks.h"
#include "game/rules/rules_cells.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/task_runtime.h"
#include "tests/game/rules/combat_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/combat_data.h"
#include "tools/fixture_kit/effect_anim_writer.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace dive_view_test {
namespace {

// The sprite draws the tests saw: the map point's x and y.
std::vector<std::pair<int32_t, int32_t>> gDraws;

int record_draw(uint32_t* screen, const PortRetailAiSprite* sprite, const uint8_t* data, uint32_t length,
    const uint8_t* tiles, uint32_t tiles_length, const uint8_t* palette, int32_t x, int32_t y, int32_t scale)
{
    (void)screen;
    (void)sprite;
    (void)data;
    (void)length;
    (void)tiles;
    (void)tiles_length;
    (void)palette;
    (void)scale;
    gDraws.emplace_back(x, y);
    return 0;
}

class DiveViewTest : public combat_test::Fixture<> {
protected:
    void SetUp() override
    {
        combat_test::Fixture<>::SetUp();
        // Both sets' animations as the battle art holds them: two looping one-frame animations (the rules data's
        // tables are filler).
        std::memcpy(keptDive, port_direct_gSubDiveAnim, sizeof(keptDive));
        std::memcpy(keptHide, port_direct_gStealthHideAnim, sizeof(keptHide));
        const std::vector<kit::AnimPair> loop = { { 1, 0 }, { 0, 255 } }; // frame 0 for one tick, then loop
        const kit::Bytes animation = kit::sprite_animation({ kit::raw_cells({ { 0, 0, 0 } }) }, { loop, loop });
        const kit::Bytes dive = kit::padded(animation, sizeof(port_direct_gSubDiveAnim));
        const kit::Bytes hide = kit::padded(animation, sizeof(port_direct_gStealthHideAnim));
        std::memcpy(port_direct_gSubDiveAnim, dive.data(), dive.size());
        std::memcpy(port_direct_gStealthHideAnim, hide.data(), hide.size());
        EffectsHooks hooks = effects_hooks();
        hooks.PortRetailAiSprite_Draw = record_draw;
        effects_install_hooks(&hooks);
        gDraws.clear();
        port_dive_view_reset();
    }
    void TearDown() override
    {
        std::memcpy(port_direct_gSubDiveAnim, keptDive, sizeof(keptDive));
        std::memcpy(port_direct_gStealthHideAnim, keptHide, sizeof(keptHide));
        combat_test::Fixture<>::TearDown();
    }
    // The loaded animations, put back after each test.
    uint8_t keptDive[sizeof(port_direct_gSubDiveAnim)] {};
    uint8_t keptHide[sizeof(port_direct_gStealthHideAnim)] {};
    // Both sets' tiles and palettes in the loaded data's ROM tree.
    static void write_assets()
    {
        kit::RomTree tree(port_files_root());
        const kit::Bytes tiles(64, 0x11);
        const kit::Bytes palette(32, 0x1F);
        tree.add_lz77("bmap/072", tiles).add_raw("bmap/074", palette);
        tree.add_lz77("bmap/075", tiles).add_raw("bmap/077", palette);
    }
    // A 40 x 20 map with the view scrolled to cell (2, 1); the acting unit's destination (x, y).
    void build_battle(int32_t x, int32_t y)
    {
        kit::BattleBuilder battle(std::vector<std::string>(20, std::string(40, '.')));
        battle.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).current(1);
        build(kit::CombatData(), battle);
        state().map_header_ptr->scroll_x = 32;
        state().map_header_ptr->scroll_y = 16;
        state().destination_x = static_cast<uint16_t>(x);
        state().destination_y = static_cast<uint16_t>(y);
    }
};

TEST_F(DiveViewTest, NothingStartsBeforeTheAssetsAreReady)
{
    build_battle(4, 4);
    {
        // Without the art the view stays unprepared and nothing is latched; a later call tries again.
        kit::TempDir dir { "dive-empty" };
        kit::ScopedEnv files { "KEST_FILES", dir.path().c_str() };
        EXPECT_EQ(PortRetailAi_DiveViewInit(), 0);
        EXPECT_EQ(PortTask_IsHalted(), 0);
    }
    EXPECT_EQ(PortRetailAi_DiveViewStart(24, 0), 0);
    EXPECT_EQ(PortRetailAi_DiveViewPending(), 0);
}

// Which set and animation a start plays, and its sound.
struct DiveCase {
    const char* name;
    uint32_t type;
    uint32_t surfacing;
    uint32_t set;
    uint32_t animation;
    int32_t sound;
};

const DiveCase kDiveCases[] = {
    { "SubDives", 24, 0, 0, 0, 157 },
    { "SubSurfaces", 24, 1, 0, 1, 158 },
    { "StealthHides", 12, 0, 1, 0, 157 },
    { "StealthShows", 12, 1, 1, 0, 158 },
};

class DiveCaseTest : public DiveViewTest, public kest_test::TableRow<DiveCase> { };

KEST_TABLE_TEST(DiveCaseTest, TheTypeChoosesTheSetAndTheDirectionTheSound)
{
    const DiveCase& c = table_row();
    write_assets();
    build_battle(4, 4);
    ASSERT_EQ(PortRetailAi_DiveViewInit(), 1);
    ASSERT_EQ(PortRetailAi_DiveViewStart(c.type, c.surfacing), 1);
    EXPECT_EQ(PortRetailAi_DiveViewState().set, c.set);
    EXPECT_EQ(PortRetailAi_DiveViewState().animation, c.animation);
    EXPECT_EQ(combat_test::effect_requests(), std::vector<int32_t> { c.sound });
    EXPECT_EQ(PortRetailAi_DiveViewPending(), 1);
    EXPECT_EQ(PortRetailAi_DiveViewStart(c.type, c.surfacing), 0) << "one animation at a time";

    EXPECT_EQ(PortRetailAi_DiveViewDraw(nullptr), 0);
    EXPECT_EQ(gDraws, (std::vector<std::pair<int32_t, int32_t>> { { 72, 72 } })); // 16 x 4 + 8
}

KEST_TABLE(Units, DiveCaseTest, kest_test::table_rows(kDiveCases), rules_test::CaseName());

TEST_F(DiveViewTest, ACellOffTheViewPlaysNothingAndDoesNotHoldThePlayback)
{
    write_assets();
    ASSERT_EQ(PortRetailAi_DiveViewInit(), 1);
    // The view's cells are columns 2..17 and rows 1..12: column 18 lies 16 columns right of the scroll cell.
    build_battle(18, 4);
    EXPECT_EQ(PortRetailAi_DiveViewStart(24, 0), 1);
    EXPECT_EQ(PortRetailAi_DiveViewPending(), 0);
    EXPECT_TRUE(combat_test::effect_requests().empty());

    build_battle(17, 12);
    EXPECT_EQ(PortRetailAi_DiveViewStart(24, 0), 1);
    EXPECT_EQ(PortRetailAi_DiveViewPending(), 1) << "the view's last cell still shows it";
}

// A side that does not see the map (vision mask bit 1 clear) shows the animation only on a cell of the viewer's
// visibility layer, whatever its own layer holds.
struct SightCase {
    const char* name;
    uint8_t own; // the current side's layer at the cell
    uint8_t viewer; // the viewer's layer at the cell
    int32_t pending;
};

const SightCase kSightCases[] = {
    { "SeenByTheViewer", 0, 1, 1 },
    { "SeenOnlyByTheActingSide", 1, 0, 0 },
};

class DiveSightTest : public DiveViewTest, public kest_test::TableRow<SightCase> { };

KEST_TABLE_TEST(DiveSightTest, TheViewersLayerDecides)
{
    const SightCase& c = table_row();
    write_assets();
    ASSERT_EQ(PortRetailAi_DiveViewInit(), 1);
    build_battle(4, 4);
    state().players_ptr[state().current_player].vision_mask &= ~2u;
    uint32_t cell = 0;
    ASSERT_TRUE(rules::cell_index(state(), 4, 4, &cell));
    state().map_grid_ptr->vision[0][cell] = c.own;
    state().map_grid_ptr->vision[1][cell] = c.viewer;
    EXPECT_EQ(PortRetailAi_DiveViewStart(24, 0), 1);
    EXPECT_EQ(PortRetailAi_DiveViewPending(), c.pending);
    EXPECT_EQ(combat_test::effect_requests().size(), static_cast<size_t>(c.pending)) << "the dive's sound";
}

KEST_TABLE(Layers, DiveSightTest, kest_test::table_rows(kSightCases), rules_test::CaseName());

} // namespace
} // namespace dive_view_test
