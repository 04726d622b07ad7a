#include "game/design/design_connect.h"
#include "game/design/design_refit.h"
#include "tests/game/design/design_fixture.h"
#include "tests/param_tables.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace design_connect_test {
namespace {

using design_test::CaseName;
using design_test::picture_code;

// The kit's river table A (tools/fixture_kit/design_art.h) answers, by the orthogonal bits o of a mask (up 8, left 4,
// right 2, down 1): -1 for the cell alone, 24 for up or down alone, 57 for left or right alone, else 380 + o.
class DesignConnectTest : public design_test::Fixture<> {
protected:
    void draw(const std::vector<std::string>& rows)
    {
        width_ = static_cast<uint32_t>(rows[0].size());
        height_ = static_cast<uint32_t>(rows.size());
        codes_.clear();
        for (const std::string& row : rows)
            for (char cell : row)
                codes_.push_back(picture_code(cell));
    }
    uint16_t& at(uint32_t x, uint32_t y) { return codes_[y * width_ + x]; }
    int32_t connected(uint32_t x, uint32_t y, uint32_t terrain)
    {
        return port_design_connected_cell(codes_.data(), design_room.design_tile_codes, width_, height_,
            static_cast<int32_t>(x), static_cast<int32_t>(y), terrain);
    }
    void refit_at(uint32_t x, uint32_t y)
    {
        port_design_refit_connections(codes_.data(), design_room.design_tile_codes, width_, height_,
            static_cast<int32_t>(x), static_cast<int32_t>(y));
    }

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    std::vector<uint16_t> codes_;
};

struct ShapeCase {
    const char* name;
    std::vector<std::string> rows;
    uint32_t x, y;
    uint32_t terrain; // the painted kind
    int32_t want;
};

class DesignConnectedCellTest : public DesignConnectTest, public kest_test::TableRow<ShapeCase> { };

const ShapeCase kShapeCases[] = {
    // Bridges (kind 12). O: rivers beside the cell, F: land beside it (up 8, left 4, right 2, down 1).
    { "bridge_on_vertical_river", { ".r.", ".r.", ".r." }, 1, 1, 12, 21 }, // O = 9, land left and right
    { "bridge_on_horizontal_river", { "...", "rrr", "..." }, 1, 1, 12, 22 }, // O = 6, land above and below
    { "bridge_on_river_going_down_only", { "...", ".r.", ".r." }, 1, 1, 12, -1 }, // O = 1
    { "bridge_on_mouth", { "r<~" }, 1, 0, 12, -1 },
    { "bridge_on_water_land_above_and_below", { ".", "~", "." }, 0, 1, 12, 22 }, // F = 9
    { "bridge_on_water_land_left_and_right", { ".~." }, 1, 0, 12, 21 }, // F = 6
    { "bridge_on_water_land_above_and_right", { "~.~", "~~.", "~~~" }, 1, 1, 12, -1 }, // F = 10
    { "bridge_on_open_water_beside_bridge", { "~~~", "~~~", "~B~" }, 1, 1, 12, 22 }, // F = 0, 22 below
    { "bridge_on_open_water_alone", { "~~~", "~~~", "~~~" }, 1, 1, 12, -1 },
    { "bridge_kept", { "b" }, 0, 0, 12, 21 },
    { "bridge_on_plain", { "." }, 0, 0, 12, -1 },
    // Rivers (kind 2): the land shape unless a river beside it decides.
    { "river_on_plain", { "...", "...", "..." }, 1, 1, 2, 395 }, // 380 + 15
    { "river_beside_river", { "...", "r..", "..." }, 1, 1, 2, 57 }, // river left alone
    { "river_on_sea", { "~" }, 0, 0, 2, -1 },
    // Seams (kind 16) and pipes (kind 15).
    { "seam_on_straight_pipe", { ".-." }, 1, 0, 16, 354 },
    { "seam_beside_seam", { "s-." }, 1, 0, 16, -1 },
    { "seam_on_corner", { "+" }, 0, 0, 16, -1 },
    { "pipe_alone", { "..." }, 1, 0, 15, 322 },
    { "pipe_below_vertical_pipe", { "|", "." }, 0, 1, 15, 323 },
    { "pipe_between_left_and_below", { "-.", ".|" }, 1, 0, 15, 321 }, // both holds 0: the corner left-down
    { "unknown_kind", { "." }, 0, 0, 3, -1 },
};

KEST_TABLE_TEST(DesignConnectedCellTest, ChoosesTheCode)
{
    const ShapeCase& c = table_row();
    draw(c.rows);
    EXPECT_EQ(connected(c.x, c.y, c.terrain), c.want);
}

KEST_TABLE(Design, DesignConnectedCellTest, kest_test::table_rows(kShapeCases), CaseName());

TEST_F(DesignConnectTest, RefusesCellsOutsideTheDraft)
{
    draw({ "..." });
    EXPECT_EQ(connected(3, 0, 2), -1);
    EXPECT_EQ(port_design_connected_cell(codes_.data(), design_room.design_tile_codes, 31, 1, 0, 0, 2), -1);
    at(0, 0) = 1024;
    EXPECT_EQ(connected(0, 0, 2), -1) << "a code above 1023 has no kind";
}

TEST_F(DesignConnectTest, ARiverEndGetsAMouthOnOpenSea)
{
    draw({ ".....", "..r..", "..v..", "~~~~~", "~~~~~" });
    refit_at(2, 1);
    // (2, 2) keeps its end (river above only: 24) and the sea below it becomes the mouth opening down.
    EXPECT_EQ(at(2, 2), 24);
    EXPECT_EQ(at(2, 3), kCodeMouthDown);
}

TEST_F(DesignConnectTest, NoMouthWhereLandLiesBeyond)
{
    draw({ ".....", "..r..", "..v..", "~~~~~", "~~~.~" });
    refit_at(2, 1);
    EXPECT_EQ(at(2, 3), kCodeSea);
}

TEST_F(DesignConnectTest, ARiverCutOffFromItsMouthLosesTheMouth)
{
    draw({ "~~<r." });
    at(3, 0) = 1; // the river end was painted over with plain
    refit_at(3, 0);
    EXPECT_EQ(at(2, 0), kCodeSea);
}

TEST_F(DesignConnectTest, ARiverCellLeftAloneBecomesPlain)
{
    draw({ "...", ".r.", ".r." });
    at(1, 1) = 1; // the upper river cell was painted over
    refit_at(1, 1);
    EXPECT_EQ(at(1, 2), 1);
}

TEST_F(DesignConnectTest, PipesAroundAChangedCellAreRefitted)
{
    // A pipe painted to the right of a vertical pipe's top (which runs off the map above).
    draw({ ".|-", ".|." });
    refit_at(2, 0);
    // (1, 0) is linked to the new cell (class 3: a straight pipe not facing it) and not connected (nothing above),
    // so it is refitted: the new pipe faces it from the right (hold 0: nothing else holds it) and the pipe below
    // faces it from below (hold 0): the corner right-down. The new cell then has one facing neighbour, to its left:
    // 322; the pipe below keeps 323.
    EXPECT_EQ(at(1, 0), 320);
    EXPECT_EQ(at(2, 0), 322);
    EXPECT_EQ(at(1, 1), 323);
}

TEST_F(DesignConnectTest, APlainPaintedBesidePipesStaysPlain)
{
    // Plain painted at the end of a horizontal pipe: the pipes around it are refitted, the plain cell is no pipe.
    draw({ "--.", "..." });
    at(2, 0) = 1;
    refit_at(2, 0);
    EXPECT_EQ(at(2, 0), 1);
    EXPECT_EQ(at(0, 0), 322);
}

} // namespace
} // namespace design_connect_test
