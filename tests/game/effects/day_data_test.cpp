/*
 * Checks that loading day.bin yields a view of each part of its payload, and that damaged or
 * oversized files are refused. Each test fills a DayWriter, optionally spoils it, and passes its
 * payload to load(), which wraps it in a container, writes it to a temporary native folder and
 * runs the real loader. The results are the return code, the captured stderr text and the pointer
 * from port_day_data(). Loaded data outlives a single call, so the modules are reset around every
 * test, and within a test before a second file can be read.
 */
#include "game/effects/day_data.h"
#include "game/shell/base/module_resets.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/day_writer.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/prepared_folder.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace day_data_test {
namespace {

class DayDataTest : public testing::Test {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    // Overwrites day.bin and errors on every call. Passing another magic spoils the container
    // while leaving the payload intact.
    int load(const kit::Bytes& payload, const char* magic = kit::kDayFileMagic)
    {
        folder.write_native("day.bin", kit::container(magic, payload));
        testing::internal::CaptureStderr();
        int result = port_native_day_load();
        errors = testing::internal::GetCapturedStderr();
        return result;
    }

    // Compares only as many bytes as the expected part holds, so a view that is too long still
    // matches; the tile sizes are therefore checked separately.
    static bool same(const uint8_t* view, const kit::Bytes& bytes)
    {
        return std::memcmp(view, bytes.data(), bytes.size()) == 0;
    }

    // Must stay declared before folder, which binds to a reference obtained from it during
    // construction.
    kit::NativeDataFolder native { "day" };
    kit::PreparedFolder& folder = native.folder();
    std::string errors;
};

TEST_F(DayDataTest, KeepsThePayloadAndFindsEveryPart)
{
    kit::DayWriter writer;
    ASSERT_EQ(load(writer.payload()), 1) << errors;
    EXPECT_EQ(errors, "");
    const DayBannerData* day = port_day_data();
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->allied_tile_bytes, writer.allied_tiles.size());
    EXPECT_EQ(day->army5_tile_bytes, writer.army5_tiles.size());
    EXPECT_EQ(day->obj_tile_bytes, writer.obj_tiles.size());
    EXPECT_TRUE(same(day->allied_map, writer.allied_map));
    EXPECT_TRUE(same(day->army5_map, writer.army5_map));
    EXPECT_TRUE(same(day->palettes, writer.palettes));
    EXPECT_TRUE(same(day->cell_record, writer.cell_record));
    EXPECT_TRUE(same(day->allied_tiles, writer.allied_tiles));
    EXPECT_TRUE(same(day->army5_tiles, writer.army5_tiles));
    EXPECT_TRUE(same(day->obj_tiles, writer.obj_tiles));

    // With the file gone, the second load can only succeed from the data already held, and the
    // pointer must not change.
    ASSERT_EQ(std::remove(folder.native_path("day.bin").c_str()), 0);
    EXPECT_EQ(port_native_day_load(), 1);
    EXPECT_EQ(port_day_data(), day);
}

struct SizeCase {
    const char* name;
    // Edits the writer before payload() is built, so the container around the damaged payload is
    // still well formed.
    std::function<void(kit::DayWriter&)> damage;
};

class DaySizeTest : public DayDataTest, public kest_test::TableRow<SizeCase> { };

KEST_TABLE_TEST(DaySizeTest, RefusesAWrongSizeWithoutAMessageOfItsOwn)
{
    kit::DayWriter writer;
    table_row().damage(writer);
    kit::Bytes payload = writer.payload();
    EXPECT_EQ(load(payload), 0);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(port_day_data(), nullptr);

    // Parsing directly, without the container, must also refuse and leave the output untouched.
    DayBannerData parsed {};
    EXPECT_FALSE(port_day_parse(payload.data(), payload.size(), &parsed));
    EXPECT_EQ(parsed.obj_tiles, nullptr);
}

const SizeCase kSizeCases[] = {
    { "ObjCountOneShort", [](kit::DayWriter& w) { w.count_c = static_cast<uint32_t>(w.obj_tiles.size() - 1); } },
    { "ObjCountOneLong", [](kit::DayWriter& w) { w.count_c = static_cast<uint32_t>(w.obj_tiles.size() + 1); } },
    { "ExtraByteAfterObjTiles",
        [](kit::DayWriter& w) {
            w.obj_tiles.push_back(0);
            // 208 tiles of 32 bytes are 6656, so the payload ends one byte after the counted data.
            w.count_c = 6656; // the 208 tiles written before the extra byte
        } },
    { "AlliedCountZero",
        [](kit::DayWriter& w) {
            w.count_a = 0;
            // The object count absorbs the allied bytes, so the total still fits and only the zero
            // count can cause the refusal.
            w.count_c = static_cast<uint32_t>(w.obj_tiles.size() + w.allied_tiles.size());
        } },
    { "Army5CountZero",
        [](kit::DayWriter& w) {
            w.count_b = 0;
            w.count_c = static_cast<uint32_t>(w.obj_tiles.size() + w.army5_tiles.size());
        } },
    { "ObjCountZero",
        [](kit::DayWriter& w) {
            w.obj_tiles.clear();
            w.count_c = 0;
        } },
    { "AlliedCountBeyondThePayload", [](kit::DayWriter& w) { w.count_a = 0xFFFFFFFF; } },
    { "CountsThatWrapAround",
        [](kit::DayWriter& w) {
            // A + B wraps past 2^32 to the true sum: the sizes must still be refused.
            w.count_a = static_cast<uint32_t>(w.allied_tiles.size()) + 0x80000000u;
            w.count_b = static_cast<uint32_t>(w.army5_tiles.size()) + 0x80000000u;
        } },
    { "ShorterThanTheFixedPart",
        [](kit::DayWriter& w) {
            w.allied_tiles.clear();
            w.army5_tiles.clear();
            w.obj_tiles.clear();
            // With no tiles, 8372 bytes would remain; dropping one leaves 8371.
            w.cell_record.pop_back();
        } },
};

KEST_TABLE(
    Day, DaySizeTest, kest_test::table_rows(kSizeCases), [](const auto& c) { return std::string(c.param.name); });

TEST_F(DayDataTest, TheContainerReaderReportsADamagedFile)
{
    EXPECT_EQ(load(kit::DayWriter().payload(), "KRX2"), 0);
    EXPECT_EQ(errors, "Native data: day.bin has incorrect format, size or checksum.\n");
    EXPECT_EQ(port_day_data(), nullptr);
}

TEST_F(DayDataTest, AcceptsAPayloadOfExactlyOneMebibyteAndNoMore)
{
    kit::DayWriter writer;
    uint64_t fixed = 8372 + writer.allied_tiles.size() + writer.army5_tiles.size();
    // Fills whatever the fixed 8372 bytes and the other two tile parts leave, so the payload lands
    // exactly on the limit.
    writer.obj_tiles.assign(kDayMaximumPayload - fixed, 0x5A);
    ASSERT_EQ(load(writer.payload()), 1) << errors;
    EXPECT_EQ(port_day_data()->obj_tile_bytes, kDayMaximumPayload - fixed);

    // Without this reset the next load would return 1 from the data already held and never see the
    // larger file.
    port_native_day_reset();
    writer.obj_tiles.push_back(0x5A);
    EXPECT_EQ(load(writer.payload()), 0);
    EXPECT_EQ(errors, "Native data: day.bin has incorrect format, size or checksum.\n");
}

} // namespace
} // namespace day_data_test
