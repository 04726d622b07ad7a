/*
 * Checks the loader that fills cpu_data_state from cpu.bin: a good file must land byte for byte in
 * the right fields, and a bad one must be refused with an exact message. Each fixture test starts
 * from reset modules, and most build a file from a CpuWriter, change a few bytes, write it to a
 * prepared folder and call port_native_cpu_load, which answers 1 or 0 and reports on stderr. The
 * loader remembers a success and then no longer reads the file, so the resets keep one test's
 * tables from answering for the next. The refusals are covered in three groups: rows with values
 * out of range, a damaged container and an absent file.
 */
#include "game/ai/cpu_data.h"
#include "game/shell/base/module_resets.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/cpu_writer.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/prepared_folder.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace cpu_data_test {
namespace {

class CpuDataTest : public testing::Test {
protected:
    // Without this reset a load that succeeded in an earlier test would make the next call answer
    // 1 at once, and the tests that expect 0 would fail.
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    // Writes cpu.bin from the writer (optionally damaged) and loads it; answers the result, stderr in `errors`.
    int load(const kit::CpuWriter& writer, const kit::ContainerDamage& damage = {})
    {
        folder.write_native("cpu.bin", kit::container(kit::kCpuFileMagic, writer.payload(), damage));
        // Capturing starts after the file is written, so `errors` holds only what is printed
        // during the load.
        testing::internal::CaptureStderr();
        int result = port_native_cpu_load();
        errors = testing::internal::GetCapturedStderr();
        return result;
    }

    kit::NativeDataFolder native { "cpu" };
    // A reference into `native`, so `native` has to stay declared above it: members are
    // initialised in declaration order.
    kit::PreparedFolder& folder = native.folder();
    std::string errors;
};

TEST_F(CpuDataTest, LoadsEveryTableOnceAndKeepsIt)
{
    // Most of the marks sit on the last element of a table (28 unit types, 32 terrains, 42 sets),
    // so a copy that is short or shifted by one shows up in the comparisons below.
    kit::CpuWriter writer;
    writer.fits_lander[27] = 9;
    writer.terrain_factory_kind[31] = 3;
    writer.factory_domains[3] = 5;
    writer.target_group_type[11] = 20;
    writer.sets[41][0] = 40;
    writer.sets[41][28] = 33;
    writer.mods[40][12 + 2 * 25] = 77;
    writer.mods[40][13 + 2 * 25] = 55;
    // The value has to be one the loader recognises, since any other nonzero routine makes the
    // whole load fail.
    writer.routine[33] = 0x020995A4;
    writer.templates[33][0] = 12; // CO power margin
    writer.templates[33][3] = 14; // CO power chance with a tag partner
    writer.templates[33][6] = 201; // unit type 1: first threat base
    writer.templates[33][343] = 99; // unit type 26: last order weight
    ASSERT_EQ(load(writer), 1) << errors;
    EXPECT_EQ(errors, "");

    EXPECT_EQ(
        std::memcmp(cpu_data_state.gUnitFitsLander, writer.fits_lander, sizeof(cpu_data_state.gUnitFitsLander)), 0);
    EXPECT_EQ(
        std::memcmp(cpu_data_state.gUnitSupplyKind, writer.unit_supply_kind, sizeof(cpu_data_state.gUnitSupplyKind)),
        0);
    EXPECT_EQ(std::memcmp(cpu_data_state.gTerrainIsProperty, writer.terrain_is_property, 32), 0);
    EXPECT_EQ(std::memcmp(cpu_data_state.gTerrainFactoryKind, writer.terrain_factory_kind, 32), 0);
    EXPECT_EQ(std::memcmp(cpu_data_state.gTerrainSupplyKind, writer.terrain_supply_kind, 32), 0);
    EXPECT_EQ(std::memcmp(cpu_data_state.data_02161a64, writer.factory_domains, 4), 0);
    EXPECT_EQ(std::memcmp(cpu_data_state.gAiTargetGroupType, writer.target_group_type, 12), 0);
    for (uint32_t set = 0; set < kAiProfileSetCount; ++set) {
        ASSERT_EQ(cpu_data_state.data_02161b8c[set].modifier, writer.sets[set][0]) << set;
        ASSERT_EQ(std::memcmp(cpu_data_state.data_02161b8c[set].templates, &writer.sets[set][1], 28), 0) << set;
    }
    for (uint32_t row = 0; row < kAiProfileModsCount; ++row) {
        ASSERT_EQ(std::memcmp(cpu_data_state.gAiProfileMods[row].profile, writer.mods[row], 12), 0) << row;
        // Types count from 1 while the arrays count from 0. A row is 12 profile bytes followed by
        // a weight and chance pair per type: type 26 reads bytes 62 and 63, which hold the 77 and
        // 55 set above in row 40.
        for (uint32_t type = 1; type <= 26; ++type) {
            ASSERT_EQ(cpu_data_state.gAiProfileMods[row].build[type - 1].weight, writer.mods[row][12 + 2 * (type - 1)]);
            ASSERT_EQ(cpu_data_state.gAiProfileMods[row].build[type - 1].chance, writer.mods[row][13 + 2 * (type - 1)]);
        }
    }
    const AiProfileTemplate& last = cpu_data_state.gAiProfileTemplates[33];
    EXPECT_EQ(last.powerCheckRoutine, 0x020995A4u);
    EXPECT_EQ(last.coPowerMargin, 12);
    EXPECT_EQ(last.tagCoPowerChance, 14);
    EXPECT_EQ(last.units[0].directBase, 201);
    EXPECT_EQ(last.units[25].orderWeights[6], 99);
    for (uint32_t entry = 0; entry < kAiProfileTemplateCount; ++entry) {
        const AiProfileTemplate& row = cpu_data_state.gAiProfileTemplates[entry];
        const uint8_t* bytes = writer.templates[entry];
        ASSERT_EQ(row.powerCheckRoutine, writer.routine[entry]);
        ASSERT_EQ(row.superPartnerLimit, bytes[4]);
        ASSERT_EQ(row.superPowerChance, bytes[5]);
        for (uint32_t type = 1; type <= 26; ++type) {
            const AiTemplateUnit& unit = row.units[type - 1];
            // A template is 6 leading bytes and then 13 per unit type, the last 7 of them order
            // weights. Type 26 starts at 6 + 13 * 25 = 331, so its last weight is byte 343, the
            // one set to 99 above.
            const uint8_t* at = bytes + 6 + 13 * (type - 1);
            ASSERT_EQ(unit.indirectSpread, at[3]);
            ASSERT_EQ(unit.hpLimit, at[5]);
            ASSERT_EQ(std::memcmp(unit.orderWeights, at + 6, 7), 0);
        }
    }

    // Loaded once: a later call answers 1 without the file.
    ASSERT_TRUE(std::remove(folder.native_path("cpu.bin").c_str()) == 0);
    EXPECT_EQ(port_native_cpu_load(), 1);
}

// One way to spoil a default writer, with the complete stderr text expected for it. The text is
// compared whole, so a second message after the first bad row would fail the test too.
struct RowCase {
    const char* name;
    std::function<void(kit::CpuWriter&)> damage;
    const char* message;
};

class CpuRowTest : public CpuDataTest, public kest_test::TableRow<RowCase> { };

KEST_TABLE_TEST(CpuRowTest, NamesTheFirstBadRow)
{
    kit::CpuWriter writer;
    table_row().damage(writer);
    EXPECT_EQ(load(writer), 0);
    EXPECT_EQ(errors, table_row().message);

    // The loaded flag stayed clear: the repaired file loads.
    EXPECT_EQ(load(kit::CpuWriter()), 1) << errors;
}

// Byte 0 of a set is its modifier and byte 1 + n the template of CO n, hence the `1 +` in the
// indices. The limits are 40 for a modifier and 33 for a template; 41 and 34 are the first values
// refused.
const RowCase kRowCases[] = {
    { "ModifierAboveRange", [](kit::CpuWriter& w) { w.sets[0][0] = 41; },
        "Native data: CPU profile 0 has invalid modifier 41.\n" },
    { "ModifierFarAboveRange", [](kit::CpuWriter& w) { w.sets[41][0] = 255; },
        "Native data: CPU profile 41 has invalid modifier 255.\n" },
    { "TemplateOfLastCo", [](kit::CpuWriter& w) { w.sets[3][1 + 27] = 34; },
        "Native data: CPU profile 3 CO 27 has invalid template 34.\n" },
    { "ModifierBeforeTemplatesOfTheSameSet",
        [](kit::CpuWriter& w) {
            // Both bytes of set 5 are bad; the report of 99 shows that the modifier is checked
            // before the templates of its set.
            w.sets[5][1] = 200;
            w.sets[5][0] = 99;
        },
        "Native data: CPU profile 5 has invalid modifier 99.\n" },
    { "EarlierSetFirst",
        [](kit::CpuWriter& w) {
            // The bad modifier is in set 2 and the bad template in set 1. Set 1 is reported, so
            // each set is checked completely before the next one, not all modifiers first.
            w.sets[2][0] = 41;
            w.sets[1][1 + 4] = 40;
        },
        "Native data: CPU profile 1 CO 4 has invalid template 40.\n" },
    { "SetsBeforeTemplates",
        [](kit::CpuWriter& w) {
            // Template 0 has a bad routine, yet set 40 is reported: all sets are checked before
            // any template routine.
            w.routine[0] = 1;
            w.sets[40][1 + 10] = 34;
        },
        "Native data: CPU profile 40 CO 10 has invalid template 34.\n" },
    { "RoutineOneAboveAKnownId", [](kit::CpuWriter& w) { w.routine[5] = 0x02098E7D; },
        "Native data: CPU template 5 has unrecognized callback 0x02098e7d.\n" },
    { "RoutineOfAnotherKind", [](kit::CpuWriter& w) { w.routine[33] = 0xFFFFFFFF; },
        "Native data: CPU template 33 has unrecognized callback 0xffffffff.\n" },
};

KEST_TABLE(Cpu, CpuRowTest, kest_test::table_rows(kRowCases), [](const auto& c) { return std::string(c.param.name); });

TEST_F(CpuDataTest, AcceptsTheHighestIndicesAndEveryKnownRoutine)
{
    // The counterpart of the refused rows: 40 and 33 in every set must pass. The eleven known
    // routine ids go into templates 0 to 10 and the rest get 0, which is accepted as well.
    kit::CpuWriter writer;
    for (auto& set : writer.sets) {
        set[0] = 40;
        for (uint32_t co = 0; co < 28; ++co)
            set[1 + co] = 33;
    }
    for (uint32_t entry = 0; entry < 34; ++entry)
        writer.routine[entry] = entry < 11 ? kit::kKitPowerCheckIds[entry] : 0;
    EXPECT_EQ(load(writer), 1) << errors;
    EXPECT_EQ(cpu_data_state.data_02161b8c[41].templates[27], 33);
    EXPECT_EQ(cpu_data_state.gAiProfileTemplates[33].powerCheckRoutine, 0u);
}

struct ContainerCase {
    const char* name;
    int64_t payload_delta; // bytes added to or removed from the payload
    kit::ContainerDamage damage;
    const char* magic;
};

class CpuContainerTest : public CpuDataTest, public kest_test::TableRow<ContainerCase> { };

KEST_TABLE_TEST(CpuContainerTest, RefusesADamagedContainer)
{
    const ContainerCase& c = table_row();
    kit::Bytes payload = kit::CpuWriter().payload();
    // The sum is done in signed 64 bits so that a delta of -1 shortens the payload by one byte; a
    // delta of 1 appends a zero. The container is built afterwards, around the resized payload.
    payload.resize(static_cast<size_t>(static_cast<int64_t>(payload.size()) + c.payload_delta), 0);
    folder.write_native("cpu.bin", kit::container(c.magic, payload, c.damage));
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_native_cpu_load(), 0);
    // Wrong magic, size, checksum and trailing bytes share this one message, so the case name is
    // what tells the failures apart.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Native data: cpu.bin has incorrect format, size (expected 15842 payload bytes) or checksum.\n");
}

const ContainerCase kContainerCases[] = {
    { "OneByteShort", -1, {}, "KEI1" },
    { "OneByteLong", 1, {}, "KEI1" },
    { "ChecksumBit", 0, { 0, 1, 0 }, "KEI1" },
    { "TrailingByte", 0, { 0, 0, 1 }, "KEI1" },
    { "OtherMagic", 0, {}, "KEI2" },
};

KEST_TABLE(Cpu, CpuContainerTest, kest_test::table_rows(kContainerCases),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(CpuDataTest, AMissingFileIsReportedByTheOpener)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_native_cpu_load(), 0);
    // rfind with position 0 tests for a prefix: the text after `KEST_DATA=` is left unchecked.
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Native data: could not open cpu.bin (KEST_DATA=", 0), 0u);
}

TEST(CpuRoutineIds, KnowsZeroAndTheElevenIdsOnly)
{
    EXPECT_EQ(port_cpu_routine_known(0), 1);
    for (uint32_t id : kit::kKitPowerCheckIds) {
        EXPECT_EQ(port_cpu_routine_known(id), 1) << id;
        // An id 4 above a known one must be refused, so the check has to compare exact values and
        // not a range. This also requires that no two ids in the list lie 4 apart.
        EXPECT_EQ(port_cpu_routine_known(id + 4), 0) << id;
    }
}

} // namespace
} // namespace cpu_data_test
