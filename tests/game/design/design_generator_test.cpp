#include "game/design/design_generator.h"
#include "game/design/design_refit.h"
#include "game/shell/base/hw_math.h"
#include "tests/game/design/design_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/golden.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace design_generator_test {
namespace {

using design_test::CaseName;
using design_test::doubles;
using design_test::picture_code;

class DesignGeneratorTest : public design_test::Fixture<> {
protected:
    // Makes a picture the current front's map.
    void draw(const std::vector<std::string>& rows)
    {
        MapHeader& header = *state().map_header_ptr;
        header.width = static_cast<uint16_t>(rows[0].size());
        header.height = static_cast<uint16_t>(rows.size());
        Map_BuildRowStarts();
        for (uint32_t y = 0; y < rows.size(); ++y)
            for (uint32_t x = 0; x < rows[y].size(); ++x)
                Ov006_SetMapCell(static_cast<int32_t>(x), static_cast<int32_t>(y), picture_code(rows[y][x]));
    }
    uint16_t code(int32_t x, int32_t y)
    {
        return state().map_grid_ptr->tile_codes[state().map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x)];
    }
    uint8_t attribute(int32_t x, int32_t y)
    {
        return state().map_grid_ptr->terrain[state().map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x)];
    }
};

// --- Steps that draw nothing -----------------------------------------------------------------------------------------

TEST_F(DesignGeneratorTest, CellsTakeTheGeneratorsAttributes)
{
    draw({ "...." });
    const struct {
        uint32_t code;
        uint8_t attribute;
    } cases[] = { { 0, 13 }, { 21, 12 }, { 32, 3 }, { 42, 7 }, { 97, 5 }, { 135, 4 }, { 360, 19 }, { 441, 22 },
        { 450, 6 }, { 453, 40 }, { 457, 43 }, { 458, 72 }, { 462, 75 } };
    for (const auto& c : cases) {
        Ov006_SetMapCell(0, 0, c.code);
        EXPECT_EQ(code(0, 0), c.code);
        EXPECT_EQ(attribute(0, 0), c.attribute) << c.code;
    }
    Ov006_SetMapCell(1, 0, 396); // a code of its own keeps the attribute
    EXPECT_EQ(attribute(1, 0), 1);
}

struct CoastCase {
    const char* name;
    std::vector<std::string> rows;
    int32_t want;
};

class DesignCoastTest : public DesignGeneratorTest, public kest_test::TableRow<CoastCase> { };

// The sea cell at (1, 1); shoals are code 0 here (':' is the refit's shoal, so they are placed by code below).
const CoastCase kCoastCases[] = {
    { "open_sea", { "~~~", "~~~", "~~~" }, -1 }, // four water neighbours
    { "land_on_both_sides", { "~.~", "~~~", "~.~" }, -1 }, // no water above or below
    { "corner_without_shoals", { "~.~", "~~.", "~~~" }, 0 }, // water left and below
    { "corner_with_two_shoals", { "~.~", "s~.", "~s~" }, 2 }, // 's': shoal (code 0) in this test
    { "three_water_one_shoal_opposite_water", { "~s~", "~~~", "~.~" }, 0 }, // below the shoal is land
    { "three_water_one_shoal_opposite_water_ok", { "~.~", "s~~", "~~~" }, 1 }, // right of the cell is water
};

KEST_TABLE_TEST(DesignCoastTest, CountsTheShoals)
{
    std::vector<std::string> rows = table_row().rows;
    std::vector<std::pair<int32_t, int32_t>> shoals;
    for (uint32_t y = 0; y < rows.size(); ++y)
        for (uint32_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == 's') {
                rows[y][x] = '~';
                shoals.emplace_back(x, y);
            }
    draw(rows);
    for (const auto& [x, y] : shoals)
        Ov006_SetMapCell(x, y, kCodeShoal);
    EXPECT_EQ(Ov006_CoastValue(1, 1), table_row().want);
}

KEST_TABLE(Design, DesignCoastTest, kest_test::table_rows(kCoastCases), CaseName());

TEST_F(DesignGeneratorTest, BridgesSpanWaterNotMarkedAsRoad)
{
    draw({ "~.~", "~~~", "..." });
    for (uint8_t& mark : design_generator.Ov006_gGenMarks)
        mark = 0;
    // (1, 1): water left and right -> 22.
    ASSERT_TRUE(Ov006_TryPlaceBridge(1, 1));
    EXPECT_EQ(code(1, 1), kCodeBridgeUpDown);
    // (0, 2): land on its right, but water above and outside below -> 21.
    ASSERT_TRUE(Ov006_TryPlaceBridge(0, 2));
    EXPECT_EQ(code(0, 2), kCodeBridgeLeftRight);
    // (2, 1): outside on the right is water, the bridge on the left is not: up (2, 0) sea and down (2, 2) land.
    EXPECT_FALSE(Ov006_TryPlaceBridge(2, 1));
    // A neighbour on the road path does not count as open water.
    draw({ "~~~", "~.~", "~~~" });
    design_generator.Ov006_gGenMarks[1 * kGenMarkStride + 0] = 2;
    ASSERT_TRUE(Ov006_TryPlaceBridge(1, 1));
    EXPECT_EQ(code(1, 1), kCodeBridgeLeftRight); // left is on the path: up and down decide
}

TEST_F(DesignGeneratorTest, RollsThatCannotFailOrSucceed)
{
    Rng_SetState(12345);
    for (int32_t i = 0; i < 20; ++i) {
        EXPECT_FALSE(Ov006_RollCellChance(0, kCodeMountain)); // no neighbour never grows
        EXPECT_FALSE(Ov006_RollCellChance(0, kCodeSea));
        EXPECT_TRUE(Ov006_RollCellChance(4, kCodeSea)); // t = 6 >= any draw 1..6
        EXPECT_TRUE(Ov006_RollCellChance(2, kCodeShoal)); // t = 4 >= any draw 1..4
    }
}

TEST_F(DesignGeneratorTest, NeighbourCountsTheOutsideAndSkipsMarkedCells)
{
    draw({ "~~.", "~.." });
    for (uint8_t& mark : design_generator.Ov006_gGenMarks)
        mark = 0;
    EXPECT_EQ(Ov006_CountCellNeighbors(0, 0, kCodeSea), 4); // outside left and above, sea right and below
    EXPECT_EQ(Ov006_CountCellNeighbors(2, 1, kCodeSea), 2); // outside right and below
    design_generator.Ov006_gGenMarks[0] = 1;
    EXPECT_EQ(Ov006_CountCellNeighbors(0, 0, kCodeSea), 0);
}

TEST_F(DesignGeneratorTest, ClearCellSearchFindsOnlyCellsInOpenWater)
{
    draw({ "~~~~", "~~~~", "~~~." });
    Rng_SetState(7);
    for (int32_t i = 0; i < 10; ++i) {
        const GenCell cell = Ov006_FindRandomClearCell(kCodeSea);
        ASSERT_TRUE(cell.set());
        // The land at (3, 2) spoils the blocks of the cells within one step of it.
        EXPECT_FALSE(cell.x >= 2 && cell.y >= 1) << cell.x << ", " << cell.y;
    }
    draw({ ".." });
    EXPECT_FALSE(Ov006_FindRandomClearCell(kCodeSea).set());
}

// --- Whole maps
// ----------------------------------------------------------------------------------------------------------

// The generator's property codes of each army: HQ, kind-14 base, city, kind-10 base.
bool is_hq(uint16_t code, uint32_t army)
{
    return code == 448 + 5 * army;
}
bool is_army_base(uint16_t code, uint32_t army)
{
    return code == 449 + 5 * army || code == 451 + 5 * army;
}

class DesignWholeMapTest : public DesignGeneratorTest, public kest_test::TableRow<uint32_t> {
protected:
    void generate(uint32_t seed)
    {
        Rng_SetState(seed);
        MapHeader& header = *state().map_header_ptr;
        header.width = 30;
        header.height = 20;
        Map_BuildRowStarts();
        Ov006_GenerateRandomMap();
    }
    // Cells a foot unit can walk from (x, y): every cell that is not water.
    std::vector<uint8_t> walkable_from(int32_t x, int32_t y)
    {
        std::vector<uint8_t> seen(600, 0);
        std::vector<std::pair<int32_t, int32_t>> queue { { x, y } };
        seen[static_cast<uint32_t>(y * 30 + x)] = 1;
        for (size_t at = 0; at < queue.size(); ++at)
            for (const auto& step : kNeighboursLeftUpRightDown) {
                const int32_t nx = queue[at].first + step[0];
                const int32_t ny = queue[at].second + step[1];
                if (nx < 0 || ny < 0 || nx >= 30 || ny >= 20 || seen[static_cast<uint32_t>(ny * 30 + nx)] != 0
                    || Ov006_IsWater(nx, ny))
                    continue;
                seen[static_cast<uint32_t>(ny * 30 + nx)] = 1;
                queue.emplace_back(nx, ny);
            }
        return seen;
    }
};

KEST_TABLE_TEST(DesignWholeMapTest, EveryGeneratedMapIsFitForABattle)
{
    generate(table_row());
    for (uint32_t army = 1; army <= 2; ++army) {
        int32_t hqs = 0;
        int32_t hx = 0, hy = 0;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 30; ++x)
                if (is_hq(code(x, y), army)) {
                    ++hqs;
                    hx = x;
                    hy = y;
                }
        ASSERT_EQ(hqs, 1) << "army " << army;
        const std::vector<uint8_t> reach = walkable_from(hx, hy);
        int32_t bases = 0;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 30; ++x)
                if (is_army_base(code(x, y), army)) {
                    ++bases;
                    EXPECT_LE(Ov006_Abs(x - hx), 2);
                    EXPECT_LE(Ov006_Abs(y - hy), 2);
                    EXPECT_EQ(reach[static_cast<uint32_t>(y * 30 + x)], 1)
                        << "base (" << x << ", " << y << ") of army " << army << " cannot be reached";
                }
        // 2..4 kind-14 bases and 1..3 kind-10 bases.
        EXPECT_GE(bases, 3);
        EXPECT_LE(bases, 7);
    }
    // After the refit no shoal is left without a shape.
    port_design_refit_map();
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x)
            if (attribute_kind(attribute(x, y)) == kKindShoal) {
                EXPECT_EQ(Ov006_GetShoalGraphic(x, y) & kShapeNone, 0) << x << ", " << y;
            }
}

KEST_TABLE(Design, DesignWholeMapTest, kest_test::table_values(1u, 2u, 3u, 77u, 4096u, 0xDEADBEEFu));

// --- Reference pictures of whole maps ---------------------------------------------------------------------------

// The colour of a terrain kind in the reference pictures (4 x 4 pixels a cell); an owned cell carries a 2 x 2 mark
// of its owner's colour in its middle.
uint32_t kind_colour(uint32_t kind)
{
    switch (kind) {
    case kKindPlain: return 0xFF9CD66Bu;
    case kKindRiver: return 0xFF5AA5F7u;
    case kKindMountain: return 0xFF946B31u;
    case kKindForest: return 0xFF2E7D32u;
    case kKindRoad: return 0xFFBDBDBDu;
    case kKindSea: return 0xFF1A3C9Cu;
    case kKindCity: return 0xFFF0F0F0u;
    case kKindHq: return 0xFFFFD740u;
    case kKindAirport: return 0xFFB39DDBu;
    case kKindPort: return 0xFF80DEEAu;
    case kKindBridge: return 0xFF8D6E63u;
    case kKindShoal: return 0xFFF5DEB3u;
    case kKindBase: return 0xFFFF8A65u;
    case kKindReef: return 0xFF004D40u;
    case kKindTower: return 0xFF6A1B9Au;
    default: return 0xFFFF00FFu; // a kind the generator never paints shows as magenta
    }
}

uint32_t owner_colour(uint32_t owner)
{
    return owner == 1 ? 0xFFE53935u : (owner == 2 ? 0xFF1E40FFu : 0xFF000000u);
}

class DesignReferenceMapTest : public DesignWholeMapTest { };

// Each seed's whole map against its reference picture (tests/golden/design/generated_seed_<seed>.ppm), pixel for
// pixel: a change to any step of the generator, or to its use of the shared random generator, shows here as the
// cells that differ.
KEST_TABLE_TEST(DesignReferenceMapTest, TheMapOfASeedEqualsItsReferencePicture)
{
    generate(table_row());
    constexpr int kCell = 4;
    std::vector<uint32_t> pixels(30 * kCell * 20 * kCell);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            const uint8_t terrain = attribute(x, y);
            const uint32_t owner = terrain >> 5u;
            for (int py = 0; py < kCell; ++py)
                for (int px = 0; px < kCell; ++px) {
                    const bool mark = owner != 0 && px >= 1 && px <= 2 && py >= 1 && py <= 2;
                    pixels[static_cast<size_t>((y * kCell + py) * 30 * kCell + x * kCell + px)]
                        = mark ? owner_colour(owner) : kind_colour(attribute_kind(terrain));
                }
        }
    const std::string name = "generated_seed_" + std::to_string(table_row());
    EXPECT_EQ(kit::golden_check("design", name, pixels.data(), 30 * kCell, 20 * kCell), "");
}

KEST_TABLE(Design, DesignReferenceMapTest, kest_test::table_values(1u, 77u, 4096u));

TEST_F(DesignGeneratorTest, TheSameSeedGivesTheSameMapAndTheFrameChangesIt)
{
    const auto run = [this](uint32_t seed, uint32_t frame) {
        doubles().frame = frame;
        Rng_SetState(seed);
        design_generate_map();
        return std::vector<uint8_t>(draft(), draft() + kDesignRecordSize);
    };
    const std::vector<uint8_t> a = run(5, 0);
    EXPECT_EQ(hw_rng.gRngState, 5u) << "the shared random state is restored";
    EXPECT_EQ(run(5, 0), a);
    EXPECT_NE(run(5, 1), a);
    EXPECT_EQ(a[kDesignRecordWidth], 30);
    EXPECT_EQ(a[kDesignRecordHeight], 20);
    EXPECT_EQ(a[kDesignRecordPlayers], 2);
    EXPECT_EQ(a[kDesignRecordArmies], 1);
    EXPECT_EQ(a[kDesignRecordArmies + 1], 2);
    EXPECT_EQ(design_room.design_x, 7);
    EXPECT_EQ(design_room.design_y, 4);
    EXPECT_STREQ(design_room.design_status, "Unsaved changes");
    for (uint32_t cell = 0; cell < 600; ++cell)
        EXPECT_EQ(a[kDesignRecordUnits + cell], 0);
    EXPECT_EQ(a[kDesignRecordSites], 0);
}

} // namespace
} // namespace design_generator_test
