#include "game/effects/unit_moves.h"
#include "game/rules/battle_fronts.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/task_runtime.h"
#include "platform/fs.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/move_anim_writer.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace unit_moves_test {
namespace {

// Colours 2 and 3 of army 1 in the kit's army palettes (the battle menus' art): its main colour (31, 6, 4), widened
// c x 255 / 31 to 0xFF, 0x31 (6 x 255 / 31 = 49), 0x20 (4 x 255 / 31 = 32), and white.
constexpr uint32_t kColour2 = 0xFFFF3120u;
constexpr uint32_t kColour3 = 0xFFFFFFFFu;

class UnitMovesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kit::BattleData::load());
        port_reset_modules_keeping_data();
        runtime_ = std::make_unique<TaskRuntime>();
        port_task_init(runtime_.get());
        port_event_prepare();
        kit::BattleBuilder battle({ "...." });
        battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
        battle.build();
        std::memcpy(saved_names_, battle_art.move_files, sizeof(battle_art.move_files));
        std::memset(battle_art.move_files, 0, sizeof(battle_art.move_files));
    }
    void TearDown() override
    {
        std::memcpy(battle_art.move_files, saved_names_, sizeof(battle_art.move_files));
        port_reset_modules_keeping_data();
    }

    // Writes the cell file of a type and its tile file for style 1 and names them in move_files.
    void files(uint32_t type, const kit::MoveCellFile& cells, const kit::Bytes& tiles, uint32_t style = 1)
    {
        const std::string cell_name = "c" + std::to_string(type);
        const std::string tile_name = "t" + std::to_string(type) + "_" + std::to_string(style);
        tree_.add_raw("mu/" + cell_name, cells.bytes()).add_raw("mu/" + tile_name, tiles);
        std::strncpy(battle_art.move_files[type][0], cell_name.c_str(), kFactoryMoveFileSize - 1);
        std::strncpy(battle_art.move_files[type][style], tile_name.c_str(), kFactoryMoveFileSize - 1);
    }
    // Draws into a cleared screen; the result.
    int draw(uint32_t type, uint32_t frame, bool retail, uint32_t direction = 0, uint32_t style = 1)
    {
        pixels_.assign(256 * 192, 0);
        return retail ? port_map_moving_draw_retail(pixels_.data(), type, style, direction, 100, 80, frame)
                      : port_map_moving_draw(pixels_.data(), type, style, direction, 100, 80, frame);
    }
    uint32_t at(int32_t x, int32_t y) const { return pixels_[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)]; }

    std::unique_ptr<TaskRuntime> runtime_;
    kit::TempDir dir_ { "unit-moves" };
    kit::RomTree tree_ { dir_.path() };
    kit::ScopedEnv files_env_ { "KEST_FILES", tree_.root().c_str() };
    char saved_names_[kUnitTypeCount][kFactoryMoveFilesPerType][kFactoryMoveFileSize];
    std::vector<uint32_t> pixels_;
};

// Two steps of 10 frames: frame 5 falls into the second through the capped timing (4 + 4 frames) and into the first
// through the stored durations (10 + 10).
TEST_F(UnitMovesTest, DurationsAreCappedAtFourOrStored)
{
    kit::MoveCellFile cells;
    const uint32_t first = cells.cell({ { 0, 0, 0, 0, 0 } }); // 8 x 8, tile 0 (colour 2)
    const uint32_t second = cells.cell({ { 0, 0, 0, 0, 2 } }); // 8 x 8, tile 2 (colour 3)
    cells.steps(0, { { 10, static_cast<uint8_t>(first), 0 }, { 10, static_cast<uint8_t>(second), 0 } });
    kit::Bytes tiles = kit::move_tiles(2, 2);
    const kit::Bytes more = kit::move_tiles(2, 3);
    tiles.insert(tiles.end(), more.begin(), more.end());
    files(kit::kFoot, cells, tiles);
    ASSERT_EQ(draw(kit::kFoot, 5, false), 0);
    EXPECT_EQ(at(100, 80), kColour3);
    ASSERT_EQ(draw(kit::kFoot, 5, true), 0);
    EXPECT_EQ(at(100, 80), kColour2);
    // At half size an 8 x 8 sprite covers 4 x 4 pixels.
    EXPECT_EQ(at(103, 83), kColour2);
    EXPECT_EQ(at(104, 80), 0u);
    EXPECT_EQ(at(100, 84), 0u);
}

// Sampling every second column: unflipped, column 0 lands on the anchor; mirrored, column 7 does.
TEST_F(UnitMovesTest, MirroredSpritesSampleFromTheRight)
{
    kit::MoveCellFile cells;
    kit::MoveSprite sprite { 0, 0, 0, 0, 0 };
    const uint32_t plain = cells.cell({ sprite });
    sprite.flip_x = true;
    const uint32_t mirrored = cells.cell({ sprite });
    cells.steps(0, { { 1, static_cast<uint8_t>(plain), 0 } }).steps(1, { { 1, static_cast<uint8_t>(mirrored), 0 } });
    kit::Bytes tiles = kit::move_tiles(1, 0);
    kit::move_tile_pixel(tiles, 0, 8, 0, 0, 2);
    kit::move_tile_pixel(tiles, 0, 8, 7, 0, 3);
    files(kit::kFoot, cells, tiles);
    ASSERT_EQ(draw(kit::kFoot, 0, false, 0), 0);
    EXPECT_EQ(at(100, 80), kColour2);
    ASSERT_EQ(draw(kit::kFoot, 0, false, 1), 0);
    EXPECT_EQ(at(100, 80), kColour3);
}

// Type 4's single-sprite frames are centred: opaque pixels in source row 14, columns 4..10 (sampled 4, 6, 8, 10)
// land in destination columns 2..5 of their row, so o = (-(2 + 5) - 1) / 2 = -4 moves the leftmost to x - 2. The
// map's sprites stand above their anchor (rows -48..-1), where the row is negative.
struct CentreCase {
    const char* name;
    int32_t y_offset;
    int32_t row; // destination row of source row 14: (y offset + 14) / 2
};

const CentreCase kCentreCases[] = {
    { "BelowTheAnchor", 0, 7 },
    { "AboveTheAnchor", -32, -9 },
    { "JustAboveTheAnchor", -16, -1 },
};

class UnitMovesCentreTest : public UnitMovesTest, public kest_test::TableRow<CentreCase> { };

KEST_TABLE_TEST(UnitMovesCentreTest, TypeFourIsCentredOnItsFoot)
{
    const CentreCase& c = table_row();
    kit::MoveCellFile cells;
    const uint32_t cell = cells.cell({ { 0, c.y_offset, 0, 1, 0 } }); // 16 x 16
    cells.steps(0, { { 1, static_cast<uint8_t>(cell), 0 } });
    kit::Bytes tiles = kit::move_tiles(4, 0);
    for (uint32_t column = 4; column <= 10; ++column)
        kit::move_tile_pixel(tiles, 0, 16, column, 14, 2);
    files(kit::kTank, cells, tiles);
    files(5, cells, tiles);
    const int32_t y = 80 + c.row;
    ASSERT_EQ(draw(kit::kTank, 0, false), 0);
    EXPECT_EQ(at(98, y), kColour2);
    EXPECT_EQ(at(97, y), 0u);
    EXPECT_EQ(at(101, y), kColour2);
    EXPECT_EQ(at(102, y), 0u);
    ASSERT_EQ(draw(5, 0, false), 0);
    EXPECT_EQ(at(102, y), kColour2); // no correction for another type
}

KEST_TABLE(Rows, UnitMovesCentreTest, kest_test::table_rows(kCentreCases), kest_test::CaseName());

// A cell list without sprites draws nothing and succeeds.
TEST_F(UnitMovesTest, AnEmptyCellDrawsNothing)
{
    kit::MoveCellFile cells;
    const uint32_t cell = cells.cell({});
    cells.steps(0, { { 3, static_cast<uint8_t>(cell), 0 } });
    files(kit::kFoot, cells, kit::move_tiles(1, 2));
    EXPECT_EQ(draw(kit::kFoot, 0, false), 0);
    EXPECT_EQ(pixels_, std::vector<uint32_t>(256 * 192, 0));
}

// The cache keeps two type/style pairs: three pairs in turn refill it every time, two pairs only once each.
TEST_F(UnitMovesTest, TheCacheKeepsTwoPairs)
{
    kit::MoveCellFile cells;
    const uint32_t cell = cells.cell({ { 0, 0, 0, 0, 0 } });
    cells.steps(0, { { 1, static_cast<uint8_t>(cell), 0 } });
    for (uint32_t type : { 1u, 2u, 3u })
        files(type, cells, kit::move_tiles(1, 2));
    for (uint32_t type : { 1u, 2u, 3u, 1u, 2u, 3u })
        ASSERT_EQ(draw(type, 0, false), 0);
    EXPECT_EQ(port_move_cache_refills(), 6u);
    for (uint32_t type : { 1u, 2u, 1u, 2u })
        ASSERT_EQ(draw(type, 0, false), 0);
    EXPECT_EQ(port_move_cache_refills(), 8u); // 2 and 3 were cached last: 1 replaces 2, 2 replaces 3, then both hit
}

// Refusals: bad arguments, missing files, an invalid shape, sprite pixels beyond the tile file, a sequence of zero
// length.
TEST_F(UnitMovesTest, Refusals)
{
    kit::MoveCellFile cells;
    const uint32_t good = cells.cell({ { 0, 0, 0, 0, 0 } });
    const uint32_t bad_shape = cells.cell({ { 0, 0, 3, 0, 0 } });
    const uint32_t beyond = cells.cell({ { 0, 0, 0, 0, 1 } });
    cells.steps(0, { { 1, static_cast<uint8_t>(good), 0 } });
    cells.steps(1, { { 1, static_cast<uint8_t>(bad_shape), 0 } });
    cells.steps(2, { { 1, static_cast<uint8_t>(beyond), 0 } });
    files(kit::kFoot, cells, kit::move_tiles(1, 2));
    EXPECT_EQ(draw(kit::kFoot, 0, false, 0), 0);
    EXPECT_EQ(draw(kit::kFoot, 0, false, 1), -1);
    EXPECT_EQ(draw(kit::kFoot, 0, false, 2), -1);
    EXPECT_EQ(draw(kit::kFoot, 0, false, 3), -1); // no steps
    EXPECT_EQ(draw(kit::kFoot, 0, false, 4), -1);
    EXPECT_EQ(draw(27, 0, false), -1);
    EXPECT_EQ(draw(kit::kFoot, 0, false, 0, 0), -1);
    EXPECT_EQ(draw(kit::kFoot, 0, false, 0, 6), -1);
    EXPECT_EQ(draw(kit::kFoot, 0, false, 0, 2), -1); // no tile file for style 2
}

// A path of 1024 characters or more is refused; one of 1023 is read.
TEST_F(UnitMovesTest, PathsOf1024CharactersAreRefused)
{
    const std::string prefix = tree_.root() + "/mu/";
    std::string name;
    while (prefix.size() + name.size() + 201 < 1023)
        name += std::string(199, 'd') + "/";
    name += std::string(1023 - prefix.size() - name.size(), 'f');
    ASSERT_EQ((prefix + name).size(), 1023u);
    tree_.add_raw("mu/" + name, kit::Bytes(8, 1));
    uint8_t buffer[16];
    uint64_t length = 0;
    EXPECT_EQ(move_read(name.c_str(), buffer, sizeof(buffer), &length), 0);
    EXPECT_EQ(length, 8u);
    const std::string longer = name + "g";
    tree_.add_raw("mu/" + longer, kit::Bytes(8, 1));
    EXPECT_EQ(move_read(longer.c_str(), buffer, sizeof(buffer), &length), -1);
    tree_.add_raw("mu/empty", kit::Bytes {});
    EXPECT_EQ(move_read("empty", buffer, sizeof(buffer), &length), -1);
}

} // namespace
} // namespace unit_moves_test
