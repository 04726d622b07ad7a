// The shop's first-use seeding of the ownership sets on the kit's catalogue, and the Versus map selector's seeding of
// progress that was never seeded.
#include "game/front/front_state.h"
#include "game/front/shop_catalog.h"
#include "game/front/versus.h"
#include "game/saves/save_records.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/data/native_map_catalog.h"
#include "tests/game/front/front_test_support.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace shop_catalog_test {
namespace {

bool bit_set(uint32_t start, uint32_t bit)
{
    return ((save_records_state.gGameFlagsMid[start + bit / 8] >> (bit % 8)) & 1u) != 0;
}

class ShopCatalogTest : public front_test::Fixture {
protected:
    void SetUp() override
    {
        front_test::Fixture::SetUp();
        std::memset(save_records_state.gGameFlagsMid, 0, kGameFlagsMidSize);
        ASSERT_NE(port_native_maps_load(), 0);
    }
};

TEST_F(ShopCatalogTest, SeedingUnlocksEverythingButWhatTheCatalogueSells)
{
    // Map 180 is sold as a kind-2 row: its linked map is locked with it.
    map_tables.Ov000_gMapHeaders[180].linked_map_id = 200;
    save_records_state.gGameFlagsMid[0] = 0x5A; // game flags 32..39 are left alone
    ASSERT_EQ(shop_flags_unseeded(), 1);
    shop_seed_flags();
    EXPECT_EQ(shop_flags_unseeded(), 0);
    EXPECT_EQ(save_records_state.gGameFlagsMid[0], 0x5A);
    EXPECT_EQ(save_records_state.gGameFlagsMid[8], 0xFF);
    EXPECT_EQ(save_records_state.gGameFlagsMid[9], 0x07);
    struct Bit {
        uint32_t start;
        uint32_t bit;
        bool set;
    };
    const Bit bits[] = {
        { 10, 0, true },
        { 10, 1, true },
        { 10, 268, true }, // maps 0..268
        { 10, 41, false },
        { 10, 177, false },
        { 10, 138, false }, // sold maps (kind 3)
        { 10, 180, false },
        { 10, 200, false }, // a kind-2 map and its linked map
        { 10, 179, true },
        { 10, 183, true },
        { 44, 0, true },
        { 44, 20, true },
        { 44, 2, true }, // COs not sold
        { 44, 1, false },
        { 44, 11, false },
        { 44, 27, false }, // sold COs
        { 48, 0, true },
        { 48, 20, true }, // the only CO colours not sold
        { 48, 21, false },
        { 48, 1, false },
        { 48, 27, false },
    };
    for (const Bit& b : bits)
        EXPECT_EQ(bit_set(b.start, b.bit), b.set) << "byte " << b.start << " bit " << b.bit;
    // Maps 269..271 of the set's last byte stay locked; the CO set's last byte holds COs 24..27, all sold.
    EXPECT_EQ(save_records_state.gGameFlagsMid[43], 0x1F);
    EXPECT_EQ(save_records_state.gGameFlagsMid[47], 0x00);
}

TEST_F(ShopCatalogTest, ALinkedMapOutsideTheMapSetIsLeftAlone)
{
    map_tables.Ov000_gMapHeaders[180].linked_map_id = 0xFFFF;
    shop_seed_flags();
    // The map itself is locked; the per-map colour set (bytes 52..85) beyond the other sets is untouched.
    EXPECT_TRUE(std::all_of(save_records_state.gGameFlagsMid + 52, save_records_state.gGameFlagsMid + kGameFlagsMidSize,
        [](uint8_t b) { return b == 0; }));
    EXPECT_FALSE(bit_set(10, 180));
}

// Every row's ownership bit lies within its set (an index past a set is neither read nor written): maps 0..271,
// COs and CO colours 0..31, game flags 32..158.
TEST_F(ShopCatalogTest, EveryRowsBitLiesWithinItsSet)
{
    for (uint32_t i = 0; i < kShopCatalogRows; ++i) {
        const ShopCatalogRow& row = shop_catalog[i];
        switch (row.kind) {
        case kShopKindCoColours:
        case kShopKindCo: EXPECT_LT(row.bit, 32u) << "row " << i; break;
        case kShopKindLinkedMap:
        case kShopKindMap: EXPECT_LT(row.bit, 272u) << "row " << i; break;
        case kShopKindFeature:
            EXPECT_GE(row.bit, 32u) << "row " << i;
            EXPECT_LT(row.bit, 159u) << "row " << i;
            break;
        default: ADD_FAILURE() << "row " << i << ": kind " << row.kind;
        }
    }
}

TEST_F(ShopCatalogTest, AVersusPickOnProgressNeverSeededSeedsIt)
{
    open_front(1);
    versus_open_list(29);
    frame();
    ASSERT_EQ(frame(kKeyA), 0);
    ASSERT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_SETUP_COS));
    EXPECT_EQ(shop_flags_unseeded(), 0);
    EXPECT_TRUE(bit_set(44, 20));
    EXPECT_FALSE(bit_set(44, 1)) << "sold by the shop";
    EXPECT_TRUE(bit_set(48, 20));
}

} // namespace
} // namespace shop_catalog_test
