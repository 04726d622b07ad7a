#include "game/design/design_refit.h"
#include "tests/game/design/design_fixture.h"
#include "tests/param_tables.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace design_refit_test {
namespace {

using design_test::CaseName;
using design_test::picture_code;

// The kit's shapes (tools/fixture_kit/design_art.h): with o the orthogonal mask up 8, left 4, right 2, down 1, a road
// shows 400 + o (road neighbours), a sea cell 42 without land beside it, else 464 + o (land), a shoal 480 + o
// (land) and no shape without orthogonal land; a plain cell right of a tall object shows 130.
class DesignRefitTest : public design_test::Fixture<> {
protected:
    // Codes and attributes (from the kit's cell table) of a picture.
    void draw(const std::vector<std::string>& rows)
    {
        width_ = static_cast<uint32_t>(rows[0].size());
        height_ = static_cast<uint32_t>(rows.size());
        codes_.clear();
        for (const std::string& row : rows)
            for (char cell : row)
                codes_.push_back(picture_code(cell));
        terrain();
    }
    void terrain()
    {
        attributes_.clear();
        for (uint16_t code : codes_)
            attributes_.push_back(design_room.design_tile_codes[code]);
    }
    uint16_t at(uint32_t x, uint32_t y) const { return codes_[y * width_ + x]; }
    void refit() { port_design_refit_draft(codes_.data(), attributes_.data(), width_, height_); }
    // Makes the drawn map the current front's map.
    void make_current()
    {
        MapHeader& header = *state().map_header_ptr;
        header.width = static_cast<uint16_t>(width_);
        header.height = static_cast<uint16_t>(height_);
        Map_BuildRowStarts();
        for (uint32_t cell = 0; cell < codes_.size(); ++cell) {
            state().map_grid_ptr->tile_codes[cell] = codes_[cell];
            state().map_grid_ptr->terrain[cell] = attributes_[cell];
        }
    }

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    std::vector<uint16_t> codes_;
    std::vector<uint8_t> attributes_;
};

// --- Cells refitted on a whole draft ---------------------------------------------------------------------------------

struct CellCase {
    const char* name;
    std::vector<std::string> rows;
    uint32_t x, y;
    uint16_t want;
};

class DesignRefitCellTest : public DesignRefitTest, public kest_test::TableRow<CellCase> { };

const CellCase kCellCases[] = {
    // Roads: a road or bridge counts above and below only with code 22, left and right only with code 21.
    { "road_alone", { "...", ".=.", "..." }, 1, 1, 400 },
    { "road_up_and_down", { ".=.", ".=.", ".=." }, 1, 1, 409 }, // 400 + 8 + 1
    { "road_left_bridge_right", { "...", "==b", "..." }, 1, 1, 406 }, // 21 counts on the right: 400 + 4 + 2
    { "road_up_down_bridge_right", { "...", "==B", "..." }, 1, 1, 404 }, // 22 does not count on the right
    { "road_bridge_above", { ".B.", ".=.", "..." }, 1, 1, 408 },
    { "road_corner", { "==", ".." }, 0, 0, 402 }, // outside the map counts as no road
    // Sea: land beside it (rivers are land, mouths, bridge tiles and shoals are not).
    { "sea_open", { "~~~", "~~~", "~~~" }, 1, 1, 42 },
    { "sea_land_left", { ".~~" }, 1, 0, 468 }, // 464 + 4
    { "sea_river_left", { "r~" }, 1, 0, 468 },
    { "sea_mouth_left", { "<~" }, 1, 0, 42 },
    { "sea_bridge_left", { "b~" }, 1, 0, 42 },
    { "sea_land_up_and_down", { "~.~", "~~~", "~.~" }, 1, 1, 473 }, // 464 + 8 + 1
    // Shoals: a shape by the land beside them, else they turn to sea.
    { "shoal_land_left", { ".:" }, 1, 0, 484 },
    { "shoal_without_land", { "~:~" }, 1, 0, 42 },
    // Left shadow: plain right of a tall object shows 130 and back to 1 elsewhere.
    { "plain_right_of_mountain", { "M." }, 1, 0, 130 },
    { "plain_right_of_owned_hq", { "1." }, 1, 0, 130 },
    { "plain_right_of_road", { "=." }, 1, 0, 1 },
};

KEST_TABLE_TEST(DesignRefitCellTest, FitsTheCell)
{
    const CellCase& c = table_row();
    draw(c.rows);
    refit();
    EXPECT_EQ(at(c.x, c.y), c.want);
}

KEST_TABLE(Design, DesignRefitCellTest, kest_test::table_rows(kCellCases), CaseName());

TEST_F(DesignRefitTest, ShadowedPlainReturnsWhereNothingTallIsLeft)
{
    draw({ "...", "..." });
    codes_[0] = design_test::picture_code('.');
    codes_[1] = kit::kDesignPlainShadowed; // (1, 0): shadowed with plain to its left
    codes_[3] = kit::kDesignPlainShadowed; // (0, 1): shadowed in the first column
    terrain();
    refit();
    EXPECT_EQ(at(1, 0), 1);
    EXPECT_EQ(at(0, 1), 1);
}

TEST_F(DesignRefitTest, PlainUnderARemovedMountainReturnsToPlain)
{
    draw({ "...", "M.." });
    codes_[0] = kCodePlainUnderMountain; // (0, 0): over a mountain, stays
    codes_[1] = kCodePlainUnderMountain; // (1, 0): over plain, back to 1
    codes_[2] = kCodePlainUnderMountainB; // (2, 0): over plain, back to 1
    terrain();
    refit();
    EXPECT_EQ(at(0, 0), kCodePlainUnderMountain);
    EXPECT_EQ(at(1, 0), 1);
    EXPECT_EQ(at(2, 0), 1);
}

TEST_F(DesignRefitTest, TheDraftRefitLeavesTheCurrentMapAlone)
{
    draw({ ".=." });
    make_current();
    draw({ "~~.", "~~." });
    refit();
    EXPECT_EQ(state().map_header_ptr->width, 3);
    EXPECT_EQ(state().map_header_ptr->height, 1);
    EXPECT_EQ(state().map_grid_ptr->tile_codes[1], 97) << "the current map is not refitted";
    EXPECT_EQ(at(1, 0), 466); // 464 + right land
}

// --- Shoal rules
// -------------------------------------------------------------------------------------------------------

// The kit gives diagonal land alone a rule selector (kShoalSelectorMasks); b is the bare-shoal mask up 8, left 4,
// right 2, down 1.
struct ShoalCase {
    const char* name;
    std::vector<std::string> rows;
    uint32_t x, y;
    int32_t want; // kShapeNone: no shape
};

class DesignShoalTest : public DesignRefitTest, public kest_test::TableRow<ShoalCase> { };

const ShoalCase kShoalCases[] = {
    { "up_left_land_bare_right", { ".~~", "~::", "~~~" }, 1, 1, 242 }, // selector 0x0200
    { "up_left_land_nothing_right", { ".~~", "~:~", "~~~" }, 1, 1, kShapeNone },
    { "up_left_land_last_column", { ".~", "~:" }, 1, 1, 183 },
    { "up_right_land_bare_up_and_left", { "~:.", "::~", "~~~" }, 1, 1, 47 }, // 0x0C00, b = 12
    { "up_right_land_bare_down", { "~~.", "~:~", "~:~" }, 1, 1, 182 }, // 0x0C00, b = 1
    { "down_left_land_bare_right", { "~~~", "~::", ".~~" }, 1, 1, 274 }, // 0x1200, b = 2
    { "down_right_land_bare_left", { "~~~", "::~", "~~." }, 1, 1, 110 }, // 0x4800, b & 7 = 4
    { "both_up_corners_land", { ".~.", "~:~", "~~~" }, 1, 1, 183 }, // 0x0A00, b = 0
    { "both_up_corners_land_bare_up", { ".:.", "~:~", "~~~" }, 1, 1, 211 }, // 0x0A00, b = 8, up-left is land
    { "both_down_corners_land_bare_up", { "~:~", "~:~", ".~." }, 1, 1, 208 }, // 0x2200, b & 9 = 8
    { "land_left", { "~~~", ".:~", "~~~" }, 1, 1, 484 }, // a plain entry: 480 + 4
    { "no_land", { "~~~", "~:~", "~~~" }, 1, 1, kShapeNone },
};

KEST_TABLE_TEST(DesignShoalTest, ChoosesTheShape)
{
    const ShoalCase& c = table_row();
    draw(c.rows);
    make_current();
    const int32_t shape = Ov006_GetShoalGraphic(static_cast<int32_t>(c.x), static_cast<int32_t>(c.y));
    if (c.want == kShapeNone)
        EXPECT_NE(shape & kShapeNone, 0) << shape;
    else
        EXPECT_EQ(shape, c.want);
}

KEST_TABLE(Design, DesignShoalTest, kest_test::table_rows(kShoalCases), CaseName());

// --- Whole maps
// ----------------------------------------------------------------------------------------------------------

TEST_F(DesignRefitTest, RefittingTwiceChangesNothingMore)
{
    draw({ "~~~~~~", "~::..~", "~.M=.~", "~.==F~", "~~r~~~" });
    refit();
    const std::vector<uint16_t> once = codes_;
    terrain();
    refit();
    EXPECT_EQ(codes_, once);
    // The lone shoal at (1, 1) has land below it only: 480 + 1; the one at (2, 1) land below and right: 480 + 3.
    EXPECT_EQ(once[1 * 6 + 1], 481);
    EXPECT_EQ(once[1 * 6 + 2], 483);
}

// (1, 1) has land only at its upper left (rule 0x0200) and no bare shoal to its right: it turns to sea, with the
// sea's attribute, and its sea shape is 42 (no orthogonal land); (1, 0) keeps a shape (land left). The same holds on
// maps wider than 30 or taller than 20, up to the battle's largest (40 cells a side, 1288 cells in all).
TEST_F(DesignRefitTest, TheWholeMapRefitTurnsShapelessShoalsToSeaFirst)
{
    struct Case {
        const char* name;
        uint32_t width, height;
    };
    const Case cases[] = { { "3 x 2", 3, 2 }, { "32 x 2", 32, 2 }, { "3 x 22", 3, 22 }, { "40 x 32", 40, 32 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows(c.height, std::string(c.width, '~'));
        rows[0][0] = '.';
        rows[0][1] = ':';
        rows[1][1] = ':';
        draw(rows);
        make_current();
        port_design_refit_map();
        EXPECT_EQ(state().map_grid_ptr->tile_codes[c.width + 1], 42);
        EXPECT_EQ(state().map_grid_ptr->terrain[c.width + 1], kKindSea);
        EXPECT_EQ(state().map_grid_ptr->tile_codes[1], 484);
    }
}

TEST(DesignPropertyKind, NamesTheHqAndTheOtherProperties)
{
    EXPECT_EQ(Ov006_GetPropertyKind(8 | 1 << 5), 2);
    for (uint32_t kind : { 6, 10, 11, 14, 16, 17, 22 })
        EXPECT_EQ(Ov006_GetPropertyKind(kind), 1) << kind;
    for (uint32_t kind : { 0, 1, 2, 5, 7, 12, 13, 15, 19, 20 })
        EXPECT_EQ(Ov006_GetPropertyKind(kind), 0) << kind;
}

} // namespace
} // namespace design_refit_test
