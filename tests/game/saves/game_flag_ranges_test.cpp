// The flag block's named bit sets: each index lands on its byte and bit of gGameFlagsMid (the layout the saves
// store), an index past its range touches nothing, and "any set" and "set all" stay within the range.
#include "game/saves/game_flag_ranges.h"
#include "game/saves/save_records.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/game_records.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"

#include <cstring>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace game_flag_ranges_test {
namespace {

using kest_test::CaseName;

class GameFlagRangesTest : public ::testing::Test {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    // The bytes of the flag block that are not zero, as (byte, value) pairs.
    static std::vector<std::pair<uint32_t, uint8_t>> set_bytes()
    {
        std::vector<std::pair<uint32_t, uint8_t>> bytes;
        for (uint32_t i = 0; i < kGameFlagsMidSize; ++i)
            if (save_records_state.gGameFlagsMid[i] != 0)
                bytes.emplace_back(i, save_records_state.gGameFlagsMid[i]);
        return bytes;
    }
};

// One index of a named range and the byte and bit it is stored in (byte = (first + index) / 8).
struct PlaceCase {
    const char* name;
    GameFlagRange range;
    uint32_t index;
    uint32_t byte;
    uint8_t mask;
};

const PlaceCase kPlaces[] = {
    { "Category17", kFlagShopCategory17Offered, 0, 8, 0x80 }, // block bit 71
    { "SeededByteFirst", kFlagsShopSeededByte, 0, 8, 0x01 }, { "SeededByteLast", kFlagsShopSeededByte, 7, 8, 0x80 },
    { "SeededLowLast", kFlagsShopSeededLow, 2, 9, 0x04 }, // block bit 74
    { "MapFirst", kFlagsMapOwned, 0, 10, 0x01 },
    { "Map268", kFlagsMapOwned, 268, 43, 0x10 }, // 80 + 268 = 348: byte 43, bit 4
    { "MapLast", kFlagsMapOwned, 271, 43, 0x80 }, { "CoOne", kFlagsCoUnlocked, 1, 44, 0x02 },
    { "Co27", kFlagsCoUnlocked, 27, 47, 0x08 }, // 352 + 27 = 379: byte 47, bit 3
    { "CoColoursNine", kFlagsCoColoursBought, 9, 49, 0x02 }, // 384 + 9 = 393: byte 49, bit 1
    { "CoColoursLast", kFlagsCoColoursBought, 31, 51, 0x80 }, { "MapNameFirst", kFlagsMapNameFirstColour, 0, 52, 0x01 },
    { "MapNameLast", kFlagsMapNameFirstColour, 271, 85, 0x80 }, // the block's last bit
};

class GameFlagRangePlace : public GameFlagRangesTest, public kest_test::TableRow<PlaceCase> { };

KEST_TABLE_TEST(GameFlagRangePlace, AnIndexIsItsOneBitOfTheBlock)
{
    const PlaceCase& c = table_row();
    game_records.gGameFlagsLow[0] = 0x11;
    save_records_state.gGameFlagsHigh[0] = 0x22;
    GameFlagRange_Set(c.range, c.index, 1);
    using Bytes = std::vector<std::pair<uint32_t, uint8_t>>;
    EXPECT_EQ(set_bytes(), (Bytes { { c.byte, c.mask } }));
    EXPECT_EQ(GameFlagRange_IsSet(c.range, c.index), 1);
    EXPECT_EQ(GameFlagRange_AnySet(c.range), 1);
    if (c.index > 0) {
        EXPECT_EQ(GameFlagRange_IsSet(c.range, c.index - 1), 0);
    }
    EXPECT_EQ(GameFlagRange_IsSet(c.range, c.index + 1), 0);
    // The other flag records are not touched.
    EXPECT_EQ(game_records.gGameFlagsLow[0], 0x11);
    EXPECT_EQ(save_records_state.gGameFlagsHigh[0], 0x22);
    // Clearing leaves the rest of the byte.
    save_records_state.gGameFlagsMid[c.byte] = 0xFF;
    GameFlagRange_Set(c.range, c.index, 0);
    EXPECT_EQ(save_records_state.gGameFlagsMid[c.byte], static_cast<uint8_t>(~c.mask));
    EXPECT_EQ(GameFlagRange_IsSet(c.range, c.index), 0);
}

KEST_TABLE(Ranges, GameFlagRangePlace, kest_test::table_rows(kPlaces), CaseName());

TEST_F(GameFlagRangesTest, AnIndexPastItsRangeIsNeitherReadNorWritten)
{
    // Index 32 of the CO set would be the CO colour set's index 0 (byte 48, bit 0).
    GameFlagRange_Set(kFlagsCoUnlocked, 32, 1);
    EXPECT_TRUE(set_bytes().empty());
    GameFlagRange_Set(kFlagsCoColoursBought, 0, 1);
    EXPECT_EQ(GameFlagRange_IsSet(kFlagsCoUnlocked, 32), 0);
    EXPECT_EQ(GameFlagRange_AnySet(kFlagsCoUnlocked), 0);
    // The map set ends at byte 43; the map-name set's last index is the block's last bit.
    GameFlagRange_Set(kFlagsMapOwned, 272, 1);
    GameFlagRange_Set(kFlagsMapNameFirstColour, 272, 1);
    GameFlagRange_Set(kFlagsMapNameFirstColour, 0xFFFFFFFFu, 1);
    using Bytes = std::vector<std::pair<uint32_t, uint8_t>>;
    EXPECT_EQ(set_bytes(), (Bytes { { 48, 0x01 } }));
    // A range over the flags 32..94 (bytes 0..7) or past the block is refused: flags go through GameFlag_Set.
    GameFlagRange_Set(GameFlagRange { 0, 8 }, 3, 1);
    GameFlagRange_Set(GameFlagRange { kFlagBlockBits - 4, 8 }, 0, 1);
    GameFlagRange_SetAll(GameFlagRange { 0xFFFFFFF8u, 16 });
    EXPECT_EQ(set_bytes(), (Bytes { { 48, 0x01 } }));
    save_records_state.gGameFlagsMid[0] = 0x08;
    EXPECT_EQ(GameFlagRange_IsSet(GameFlagRange { 0, 8 }, 3), 0);
}

TEST_F(GameFlagRangesTest, AnySetAndSetAllStayWithinTheRange)
{
    // Bits of byte 9 past the seeded low bits, and the bytes on both sides of the map set.
    save_records_state.gGameFlagsMid[9] = 0xF8;
    save_records_state.gGameFlagsMid[44] = 0xFF;
    EXPECT_EQ(GameFlagRange_AnySet(kFlagsShopSeededLow), 0);
    EXPECT_EQ(GameFlagRange_AnySet(kFlagsMapOwned), 0);
    EXPECT_EQ(GameFlagRange_AnySet(kFlagShopCategory17Offered), 0);
    save_records_state.gGameFlagsMid[9] = 0x10;
    GameFlagRange_SetAll(kFlagsShopSeededLow);
    EXPECT_EQ(save_records_state.gGameFlagsMid[9], 0x17);
    EXPECT_EQ(save_records_state.gGameFlagsMid[8], 0x00);
    EXPECT_EQ(save_records_state.gGameFlagsMid[10], 0x00);
    GameFlagRange_SetAll(kFlagsShopSeededByte);
    EXPECT_EQ(save_records_state.gGameFlagsMid[8], 0xFF);
    EXPECT_EQ(save_records_state.gGameFlagsMid[7], 0x00);
    EXPECT_EQ(GameFlagRange_AnySet(kFlagShopCategory17Offered), 1);
    // The map set's last byte alone makes it "any set".
    save_records_state.gGameFlagsMid[43] = 0x80;
    EXPECT_EQ(GameFlagRange_AnySet(kFlagsMapOwned), 1);
}

} // namespace
} // namespace game_flag_ranges_test
