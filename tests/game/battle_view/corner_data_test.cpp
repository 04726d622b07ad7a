/*
 * Checks how corner.bin is loaded into corner_data_state. A test sets values on the corner
 * builder, writes the file into a temporary prepared folder, loads it through load_capturing, then
 * compares the loaded tables with the builder's payload at fixed byte offsets. The other tests
 * cover repeated loading, the limits of the two stored sizes, a wrong digest and the bounds of the
 * name plate lookups. Loaded data is global, so each test starts and ends with a module reset.
 */
#include "game/battle_view/corner_data.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "platform/fs.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/byte_patch.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace corner_data_test {
namespace {

// Names each table case in the test list; GoogleTest needs these names unique and free of spaces
// and punctuation.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param)
{
    return param.param.name;
}

class CornerDataTest : public ::testing::Test {
protected:
    // Without the reset a load could succeed from tables an earlier test left in memory, as
    // LoadsOnce shows, and never open this test's file.
    void SetUp() override
    {
        port_reset_modules();
        std::memset(Ov000_gUrbanTerrain, 0, sizeof(Ov000_gUrbanTerrain));
    }
    void TearDown() override
    {
        port_reset_modules();
        std::memset(Ov000_gUrbanTerrain, 0, sizeof(Ov000_gUrbanTerrain));
    }

    // Each call replaces err, so err describes the latest load only. The capture ends before the
    // caller asserts, which keeps failure output out of it.
    int load_capturing()
    {
        testing::internal::CaptureStderr();
        int result = port_corner_art_load();
        err = testing::internal::GetCapturedStderr();
        return result;
    }

    // The order of these members matters: folder is built from dir's path and env from folder's
    // path. The variable is therefore set before SetUp runs and dropped before the directory
    // object goes.
    kit::TempDir dir { "corner" };
    kit::PreparedFolder folder { dir.path() };
    kit::ScopedEnv env { "KEST_DATA", folder.native_dir().c_str() };
    kit::CornerBuilder corner;
    std::string err;
};

TEST_F(CornerDataTest, CopiesTheTablesAndDerivesTheShiftedOffsets)
{
    // Six distinct values, one of them negative, so a wrong shift or a lost sign shows up in the
    // comparisons below.
    corner.column_offset(0, -7).column_offset(1, 12).column_offset(2, 40);
    corner.column_offset(3, 150).column_offset(4, 171).column_offset(5, 203);
    ASSERT_TRUE(corner.write(folder));
    ASSERT_EQ(load_capturing(), 1) << err;
    EXPECT_EQ(err, "");

    const kit::Bytes& payload = corner.payload();
    EXPECT_EQ(std::memcmp(corner_data_state.corner_common, payload.data(), sizeof(corner_data_state.corner_common)), 0);
    EXPECT_EQ(std::memcmp(corner_data_state.corner_terrain_labels, payload.data() + 9056,
                  sizeof(corner_data_state.corner_terrain_labels)),
        0);
    // Entries are 16-bit little-endian, so entry 15 lies 30 bytes in. Below, colour 15 of palette
    // 15 is entry 15 * 16 + 15 = 255, at byte 510.
    EXPECT_EQ(corner_data_state.corner_label_palette[15], kit::get_u16le(payload, 17548 + 30));
    EXPECT_EQ(corner_data_state.corner_terrain_palettes[15][15], kit::get_u16le(payload, 25804 + 510));
    EXPECT_EQ(std::memcmp(corner_data_state.corner_army_tiles[9], payload.data() + 26316 + 9 * 256, 256), 0);
    EXPECT_EQ(corner_data_state.corner_unit_indices[27], kit::get_u16le(payload, 28940 + 54));
    EXPECT_EQ(std::memcmp(corner_data_state.corner_icons_file, payload.data() + 28996, 208), 0);
    EXPECT_EQ(corner_data_state.data_02166308[2], kit::get_u16le(payload, 29604));
    EXPECT_EQ(corner_data_state.gInfoPanelRestPos.side_threshold, kit::get_u16le(payload, 29606));
    EXPECT_EQ(corner_data_state.gInfoPanelRestPos.y1, static_cast<int16_t>(kit::get_u16le(payload, 29612)));
    EXPECT_EQ(corner_data_state.gInfoPanelWindowLeft[1][2], static_cast<int16_t>(kit::get_u16le(payload, 29624)));
    EXPECT_EQ(corner_data_state.data_021663f4[13][1], payload[29653]);
    EXPECT_EQ(corner_data_state.data_02166368[7], kit::get_u16le(payload, 29700));
    EXPECT_EQ(corner_data_state.data_027c0048[3], kit::get_u16le(payload, 29756));
    EXPECT_EQ(corner_data_state.corner_language_size, 100u);
    EXPECT_EQ(corner_data_state.corner_damage_size, 2000u);
    // The last slot is filled although the stored size is only 2000: the whole table is copied,
    // and it ends exactly where the payload ends.
    EXPECT_EQ(corner_data_state.corner_damage_tiles[21887], payload.back());

    // The shifted tables hold the same columns one and two entries further on, with 0 past the
    // end: at index 4 they give 171, 203 and 0.
    const int16_t columns[6] = { -7, 12, 40, 150, 171, 203 };
    const int16_t shiftedOne[6] = { 12, 40, 150, 171, 203, 0 };
    const int16_t shiftedTwo[6] = { 40, 150, 171, 203, 0, 0 };
    for (uint32_t index = 0; index < 6; ++index) {
        EXPECT_EQ(corner_data_state.data_0216635c[index], columns[index]) << index;
        EXPECT_EQ(corner_data_state.data_0216635e[index], shiftedOne[index]) << index;
        EXPECT_EQ(corner_data_state.data_02166360[index], shiftedTwo[index]) << index;
    }
    // These compare addresses, not contents: the entries must point at the loaded arrays, and two
    // of them share data_02166318.
    EXPECT_EQ(data_021663c8[0], corner_data_state.data_02166338);
    EXPECT_EQ(data_021663c8[4], corner_data_state.data_02166318);
    EXPECT_EQ(data_021663b4[2], corner_data_state.data_02166368);
    EXPECT_EQ(data_021663b4[3], corner_data_state.data_02166318);
}

// With the file gone, the second call can only succeed from what the first one loaded.
TEST_F(CornerDataTest, LoadsOnce)
{
    ASSERT_TRUE(corner.write(folder));
    ASSERT_EQ(load_capturing(), 1);
    ASSERT_TRUE(platform::remove_file(folder.native_path("corner.bin")));
    EXPECT_EQ(load_capturing(), 1);
    EXPECT_EQ(err, "");
}

struct SizeCase {
    const char* name;
    uint32_t language;
    uint32_t damage;
    int result;
};

// Both limits are inclusive: 2144 and 21888 load, one more is refused, and so is 0. Each refused
// row has just one bad size.
const SizeCase kSizeCases[] = {
    { "SmallestSizes", 1, 1, 1 },
    { "LargestSizes", 2144, 21888, 1 },
    { "LanguageZero", 0, 2000, 0 },
    { "LanguageTooLarge", 2145, 2000, 0 },
    { "ForecastZero", 100, 0, 0 },
    { "ForecastTooLarge", 100, 21889, 0 },
};

class CornerSizeTest : public CornerDataTest, public kest_test::TableRow<SizeCase> { };

KEST_TABLE_TEST(CornerSizeTest, ChecksBothSizesWithoutAMessage)
{
    corner.language_size(table_row().language).damage_size(table_row().damage);
    ASSERT_TRUE(corner.write(folder));
    // Marker values put in before the load; 77 is no row's language size, so finding it afterwards
    // proves that nothing was stored.
    std::memset(corner_data_state.corner_common, 0xE1, sizeof(corner_data_state.corner_common));
    corner_data_state.corner_language_size = 77;

    EXPECT_EQ(load_capturing(), table_row().result);
    EXPECT_EQ(err, "");
    if (table_row().result == 0) {
        EXPECT_EQ(corner_data_state.corner_common[0], 0xE1) << "a refused file changes no table";
        EXPECT_EQ(corner_data_state.corner_language_size, 77u);
    } else {
        EXPECT_EQ(corner_data_state.corner_language_size, table_row().language);
        EXPECT_EQ(corner_data_state.corner_damage_size, table_row().damage);
    }
}

KEST_TABLE(Corner, CornerSizeTest, kest_test::table_rows(kSizeCases), CaseName<SizeCase>);

TEST_F(CornerDataTest, DamagedContainerIsReportedByTheReader)
{
    // Only the digest's top bit is flipped. Unlike a size out of range, which is refused silently,
    // this prints a message.
    ASSERT_TRUE(folder.write_native("corner.bin", corner.bytes({ .digest_xor = 0x8000000000000000ULL })));
    EXPECT_EQ(load_capturing(), 0);
    EXPECT_EQ(err, "Native data: corner.bin has incorrect format, size (expected 53798 payload bytes) or checksum.\n");
}

TEST_F(CornerDataTest, NamePlatesStayInsideTheirTables)
{
    // Plates are 256 bytes each: terrain plate 24 ends at byte 6400 and fits in 6444, while plate
    // 25 would end at 6656. For units, plate 25 is the last accepted.
    corner.terrain_index(3, 24, 2).terrain_index(4, 25, 2).unit_index(5, 25).unit_index(6, 26);
    ASSERT_TRUE(corner.write(folder));
    ASSERT_EQ(load_capturing(), 1) << err;

    EXPECT_EQ(NativeCorner_Terrain_GetIconTiles(3), corner_data_state.corner_terrain_labels + 24 * 256);
    EXPECT_EQ(NativeCorner_Terrain_GetIconTiles(4), nullptr) << "plate 25 would end past 6,444 bytes";
    // Here the terrain number itself is out of range, as is unit type 28 below, so no plate was
    // set for either.
    EXPECT_EQ(NativeCorner_Terrain_GetIconTiles(32), nullptr);
    EXPECT_EQ(NativeCorner_UnitType_GetPictureTiles(5), corner_data_state.corner_unit_labels + 25 * 256);
    EXPECT_EQ(NativeCorner_UnitType_GetPictureTiles(6), nullptr);
    EXPECT_EQ(NativeCorner_UnitType_GetPictureTiles(28), nullptr);
}

} // namespace
} // namespace corner_data_test
