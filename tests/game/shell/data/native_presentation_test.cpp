/*
 * Runs the loader of presentation.bin, and the chain of prepared data files loaded with it,
 * against folders generated by the fixture kit. The fixture writes a complete valid folder; a test
 * then changes bytes through a kit writer or directly in the folder, loads with standard error
 * captured, and compares the return value, the exact message text and the global tables. Those
 * tables and the loaders' state outlive a test, so the fixture resets the modules before and after
 * it. Most cases sit in tables whose rows hold one change and its expected outcome. They cover
 * address binding, damaged files, sprite counts, the file chain and terrain photos.
 */
#include "game/effects/day_data.h"
#include "game/effects/effect_files.h"
#include "game/program/load_chain.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/pinned_values.h"
#include "platform/fs.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/presentation_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace native_presentation_test {
namespace {

// Forgets every loader of the chain, and the pinned digests.
void reset_chain()
{
    // The loaders keep their result in globals: once a load has succeeded, the next one returns 1
    // without reading files. A test that skipped this would see the tables of the test before it.
    port_reset_modules();
}

// Gives sixteen lower-case hex digits with leading zeros, the form in which the loader prints a
// digest, so expected messages can be compared as plain text. The value 255 becomes
// 00000000000000ff.
std::string hex16(uint64_t value)
{
    // Sixteen digits and the terminating zero; one byte less would cut off the last digit.
    char text[17];
    std::snprintf(text, sizeof(text), "%016" PRIx64, value);
    return text;
}

// Bytes of a table as a vector, for comparisons.
kit::Bytes table_bytes(const uint8_t* table, size_t size)
{
    return kit::Bytes(table, table + size);
}

// Gives a test a full valid data folder and freshly reset modules. A test that wants another file
// writes it over the folder's copy before it calls load().
class PresentationTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The reset also forgets the pinned digests, so it has to come before the folder is
        // written: in the other order the digest pinned for presentation.bin would be lost and the
        // load would fail.
        reset_chain();
        ASSERT_TRUE(kit::write_prepared_data(folder));
    }
    void TearDown() override { reset_chain(); }

    // Runs the whole chain and returns the loader's result, 1 for success and 0 for failure. What
    // went to standard error lands in errors, which is overwritten by the next call, so a test
    // checks it before loading again.
    int load()
    {
        // GoogleTest allows one standard error capture at a time, so the capture is ended right
        // after the load, before any check can leave the function.
        testing::internal::CaptureStderr();
        int result = port_native_presentation_load();
        errors = testing::internal::GetCapturedStderr();
        return result;
    }

    // Rewrites presentation.bin from a writer and pins its digest.
    void write_presentation(const kit::PresentationWriter& writer) { ASSERT_TRUE(writer.write(folder)); }

    // Owns the folder that the reference below points into. Members are built in the order they
    // are declared, so this one has to stay first.
    kit::NativeDataFolder native { "presentation" };
    kit::PreparedFolder& folder = native.folder();
    std::string errors;
};

// Covers a first load from files and a second one from memory.
TEST_F(PresentationTest, LoadsAGeneratedFolderOnceAndAgainAfterSuccessWithoutFiles)
{
    ASSERT_EQ(load(), 1) << errors;
    EXPECT_EQ(errors, "");
    // The whole chain ran.
    EXPECT_NE(port_day_data(), nullptr);
    EXPECT_NE(PortCapture_data_021690f8[0].target.func, nullptr);

    // With the files gone, the second load can succeed without a message only if it relies on what
    // the first one left in memory.
    ASSERT_TRUE(platform::remove_tree(folder.native_dir()));
    EXPECT_EQ(load(), 1);
    EXPECT_EQ(errors, "");
}

// Walks the loader's record list and the kit's layout side by side. The payload has no gaps: a
// record starts where the one before it ends, so a running sum of the sizes has to reproduce the
// offsets and finish at the payload size.
TEST_F(PresentationTest, CopiesEachRecordIntoItsTableAtTheDocumentedOffset)
{
    ASSERT_EQ(load(), 1) << errors;
    // An unchanged writer holds the same default payload that the fixture wrote to the folder, so
    // it serves as the expected content.
    kit::PresentationWriter writer;
    const std::vector<kit::PresentationRecordLayout>& layout = kit::presentation_layout();
    // The loop indexes the loader's list with the layout's index, so unequal lengths must stop the
    // test before it starts.
    ASSERT_EQ(layout.size(), kPresentationRecordCount);
    const PresentationRecord* records = port_presentation_records();
    uint32_t offset = 0;
    for (size_t i = 0; i < layout.size(); ++i) {
        SCOPED_TRACE(layout[i].name);
        // The loader's order and sizes give the documented offsets.
        ASSERT_STREQ(records[i].name, layout[i].name);
        ASSERT_EQ(offset, layout[i].offset);
        ASSERT_EQ(records[i].size, layout[i].size);
        offset += records[i].size;
        const PresentationRecord* byName = port_presentation_record(layout[i].name);
        // The lookup has to return the entry of the list itself, not merely one that looks like
        // it. The check is fatal because the next line dereferences the result.
        ASSERT_EQ(byName, &records[i]);
        ASSERT_EQ(table_bytes(byName->table, byName->size), writer.record(layout[i].name));
    }
    EXPECT_EQ(offset, kPresentationPayloadSize);
    // An unknown name gives null, so a caller has to check the result before using it.
    EXPECT_EQ(port_presentation_record("no_such_table"), nullptr);

    // The named tables are the ones filled.
    EXPECT_EQ(
        table_bytes(campaign_rank_palette, sizeof(campaign_rank_palette)), writer.record("campaign_rank_palette"));
    EXPECT_EQ(table_bytes(gArmyPalettes, sizeof(gArmyPalettes)), writer.record("gArmyPalettes"));
    EXPECT_EQ(table_bytes(power_alphabet, sizeof(power_alphabet)), writer.record("power_alphabet"));
    EXPECT_EQ(table_bytes(port_co_faces, sizeof(port_co_faces)), writer.record("port_co_faces"));
}

// Every table that the record list defines, by name, with its bytes.
std::map<std::string, kit::Bytes> record_tables()
{
    // Keyed by name, so a name listed twice would collapse into one entry and the map would come
    // out smaller than the record count.
    std::map<std::string, kit::Bytes> tables;
// The record list is a macro that applies its argument to each record. The name is used both as
// text for the key and as the variable itself, and sizeof needs the real array here, not a pointer
// to it.
#define KEST_TEST_RECORD_TABLE(name, bytes) tables[#name] = table_bytes(name, sizeof(name));
    PORT_PRESENTATION_RECORDS(KEST_TEST_RECORD_TABLE)
#undef KEST_TEST_RECORD_TABLE
    return tables;
}

// The module's reset clears every table of the record list, and a load after it copies the file into them again.
TEST_F(PresentationTest, TheResetClearsEveryRecordTableAndALoadFillsThemAgain)
{
    // Goes through three states: filled, cleared and filled again. The first content is compared
    // with the writer, so the check for zeros further down cannot pass merely because the load had
    // filled nothing.
    ASSERT_EQ(load(), 1) << errors;
    kit::PresentationWriter writer;
    const std::map<std::string, kit::Bytes> loaded = record_tables();
    ASSERT_EQ(loaded.size(), kPresentationRecordCount);
    for (const auto& [name, bytes] : loaded)
        ASSERT_EQ(bytes, writer.record(name)) << name;

    // Resets this one module and not the whole chain, so the other loaders keep their state.
    port_native_presentation_reset();
    for (const auto& [name, bytes] : record_tables())
        EXPECT_EQ(bytes, kit::Bytes(bytes.size(), 0)) << name << " is not cleared by the reset";

    // The fixture's load() runs the whole chain; here the step for presentation.bin is called by
    // itself, so the capture is done by hand.
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_native_presentation_data_load(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Comparing the maps covers names, sizes and bytes in one step.
    EXPECT_EQ(record_tables(), loaded);
}

// The file stores unit records of 108 bytes with 32-bit addresses in them; loading turns these
// into rows with real pointers. The test recomputes the fields from the raw bytes of
// unit_terrain_bytes and compares them with the bound rows.
TEST_F(PresentationTest, BindsTheUnitRecords)
{
    ASSERT_EQ(load(), 1) << errors;
    kit::PresentationWriter writer;
    const kit::Bytes& area = writer.record("unit_terrain_bytes");
    // Restates the binding rule for the kit's addresses: zero is null, three fixed addresses stand
    // for separate tables, and another address is a distance into the unit area. The area's start
    // plus 40 becomes unit_terrain_bytes + 40. There is no range check, so this suits only
    // addresses known to lie in the area, as in the kit's defaults.
    auto bound = [&](uint32_t address) -> const uint8_t* {
        if (address == 0)
            return nullptr;
        if (address == kit::kKitListTables[0])
            return presentation_tables.data_ov000_02350340;
        if (address == kit::kKitListTables[1])
            return presentation_tables.data_ov000_02350360;
        if (address == kit::kKitListTables[2])
            return presentation_tables.data_ov000_02350380;
        return unit_terrain_bytes + (address - kit::kKitUnitTerrainArea);
    };
    for (uint32_t type = 0; type < kUnitTypeCount; ++type) {
        SCOPED_TRACE(type);
        const UnitTypeStats& row = presentation_tables.Ov000_gUnitStats[type];
        // An offset into the area, not an address. Type 2 starts 216 bytes after the first record.
        uint32_t at = kit::kKitUnitRecords + 108 * type;
        EXPECT_EQ(row.name_text_id, writer.unit_terrain_u32(at));
        EXPECT_EQ(row.weapon_text_ids[1], writer.unit_terrain_u32(at + 8));
        // The cost is stored low byte first in two bytes: 0x2C followed by 0x01 gives 300. The
        // shift binds tighter than the bitwise or, so no brackets are needed.
        EXPECT_EQ(row.cost_div10, area[at + 12] | area[at + 13] << 8);
        EXPECT_EQ(row.movement, area[at + 16]);
        EXPECT_EQ(row.direct_without_ammo, area[at + 23]);
        EXPECT_EQ(row.unit_class, area[at + 28]);
        EXPECT_EQ(row.kind_flags, area[at + 31]);
        EXPECT_EQ(row.unk_25[1], area[at + 34]);
        // The 64 damage bytes take offsets 35 to 98. The two list addresses follow at 100 and 104,
        // and the second of them ends the 108-byte record.
        EXPECT_EQ(std::memcmp(row.damage, &area[at + 35], 64), 0);
        EXPECT_EQ(row.cargo_rules, bound(writer.unit_terrain_u32(at + 24)));
        EXPECT_EQ(row.repair_list, bound(writer.unit_terrain_u32(at + 100)));
        EXPECT_EQ(row.second_list, bound(writer.unit_terrain_u32(at + 104)));
    }
    // The defaults hold lists of every kind.
    EXPECT_EQ(presentation_tables.Ov000_gUnitStats[22].cargo_rules, presentation_tables.data_ov000_02350360);
    // Together with the lines around it this shows that the defaults hold null as well as real
    // lists; otherwise the loop could pass on nothing but nulls.
    EXPECT_EQ(presentation_tables.Ov000_gUnitStats[0].cargo_rules, nullptr);
    EXPECT_NE(presentation_tables.Ov000_gUnitStats[7].cargo_rules, nullptr);
}

// Terrain records are 24 bytes long, and their two addresses are distances into the picture area
// instead of the unit area. The remaining values are copied as they stand.
TEST_F(PresentationTest, BindsTheTerrainRecords)
{
    ASSERT_EQ(load(), 1) << errors;
    kit::PresentationWriter writer;
    for (uint32_t kind = 0; kind < kTerrainKindCount; ++kind) {
        SCOPED_TRACE(kind);
        const TerrainStats& row = presentation_tables.Ov000_gTerrainStats[kind];
        uint32_t at = kit::kKitTerrainRecords + 24 * kind;
        uint32_t picture = writer.unit_terrain_u32(at);
        EXPECT_EQ(row.picture, picture == 0 ? nullptr : terrain_picture_bytes + (picture - kit::kKitPictureArea));
        // The kit's defaults give each kind a palette address, so null needs no handling here,
        // unlike the picture above, which kind 0 leaves at zero.
        EXPECT_EQ(row.palette, terrain_picture_bytes + (writer.unit_terrain_u32(at + 4) - kit::kKitPictureArea));
        EXPECT_EQ(row.unk_10, writer.unit_terrain_u32(at + 8));
        EXPECT_EQ(row.unk_18, writer.unit_terrain_u32(at + 16));
        EXPECT_EQ(row.defence_stars, writer.unit_terrain_u32(at + 20));
    }
    EXPECT_EQ(presentation_tables.Ov000_gTerrainStats[0].picture, nullptr);
}

// Both ends are exclusive: the end minus one is the address of the last byte inside, and the end
// itself already lies outside.
constexpr uint32_t kUnitAreaEnd = kit::kKitUnitTerrainArea + kit::kKitUnitTerrainAreaSize;
constexpr uint32_t kPictureAreaEnd = kit::kKitPictureArea + kit::kKitPictureAreaSize;

// One changed address and what has to become of it. Rows that fail leave field and want null,
// since the test looks at them only when the load succeeds.
struct BindCase {
    const char* name;
    // Applied to a writer that holds the defaults, so the rest of the file stays valid and the
    // changed address alone decides the outcome.
    std::function<void(kit::PresentationWriter&)> change;
    bool binds;
    // A pointer to the row's pointer, because the table of cases is built before any load has run;
    // it is followed after the load to read what was bound.
    const uint8_t* const* field; // the pointer to check when it binds
    const uint8_t* want;
    const char* reason = nullptr; // when it does not bind: the log's line after the fixed one
};

class BindingTest : public PresentationTest, public kest_test::TableRow<BindCase> { };

// An address binds only if the list fits in its area from there. The cargo cases need 28 bytes:
// the end minus 28, 0x022f5ba8, binds and 0x022f5ba9 is refused. A repair list with 31 bytes left
// is refused too, while one byte is enough for a second list or a picture. Separate tables bind at
// their exact start, so 0x02350341 is refused, and a picture may not lie in the unit area.
KEST_TABLE_TEST(BindingTest, BindsAddressesInsideTheirAreasOnly)
{
    const BindCase& c = table_row();
    kit::PresentationWriter writer;
    c.change(writer);
    // Pins the digest of the changed file as well, so the load gets past the digest check and
    // reaches the binding under test.
    write_presentation(writer);
    if (c.binds) {
        ASSERT_EQ(load(), 1) << errors;
        EXPECT_EQ(*c.field, c.want);
    } else {
        EXPECT_EQ(load(), 0);
        EXPECT_EQ(errors, "Native data: failed unit and terrain pointer binding.\n");
        EXPECT_EQ(std::string(port_diagnostic_last()), c.reason);
    }
}

// The unit area ends at 0x022f4538 + 5772 = 0x022f5bc4, the picture area at 0x022caf24 + 63184 = 0x022da5f4.
const BindCase kBindCases[] = {
    { "CargoInTheSecondTable",
        [](kit::PresentationWriter& w) { w.unit_pointer(3, kit::UnitPointer::Cargo, 0x02350360); }, true,
        &presentation_tables.Ov000_gUnitStats[3].cargo_rules, presentation_tables.data_ov000_02350360 },
    { "RepairInTheFirstTable",
        [](kit::PresentationWriter& w) { w.unit_pointer(4, kit::UnitPointer::Repair, 0x02350340); }, true,
        &presentation_tables.Ov000_gUnitStats[4].repair_list, presentation_tables.data_ov000_02350340 },
    { "SecondListInTheThirdTable",
        [](kit::PresentationWriter& w) { w.unit_pointer(26, kit::UnitPointer::Second, 0x02350380); }, true,
        &presentation_tables.Ov000_gUnitStats[26].second_list, presentation_tables.data_ov000_02350380 },
    { "NullRepairList", [](kit::PresentationWriter& w) { w.unit_pointer(5, kit::UnitPointer::Repair, 0); }, true,
        &presentation_tables.Ov000_gUnitStats[5].repair_list, nullptr },
    { "CargoAtTheAreaStart",
        [](kit::PresentationWriter& w) { w.unit_pointer(1, kit::UnitPointer::Cargo, kit::kKitUnitTerrainArea); }, true,
        &presentation_tables.Ov000_gUnitStats[1].cargo_rules, unit_terrain_bytes },
    { "CargoListEndingAtTheAreaEnd",
        [](kit::PresentationWriter& w) { w.unit_pointer(2, kit::UnitPointer::Cargo, kUnitAreaEnd - 28); }, true,
        &presentation_tables.Ov000_gUnitStats[2].cargo_rules, unit_terrain_bytes + kit::kKitUnitTerrainAreaSize - 28 },
    { "SecondListAtTheLastByte",
        [](kit::PresentationWriter& w) { w.unit_pointer(6, kit::UnitPointer::Second, kUnitAreaEnd - 1); }, true,
        &presentation_tables.Ov000_gUnitStats[6].second_list, unit_terrain_bytes + kit::kKitUnitTerrainAreaSize - 1 },
    { "CargoOnePastTheArea",
        [](kit::PresentationWriter& w) { w.unit_pointer(3, kit::UnitPointer::Cargo, kUnitAreaEnd); }, false, nullptr,
        nullptr, "Native data: presentation.bin unit type 3: cargo rule list address 0x022f5bc4 binds to nothing" },
    { "CargoOneBeforeTheArea",
        [](kit::PresentationWriter& w) { w.unit_pointer(3, kit::UnitPointer::Cargo, kit::kKitUnitTerrainArea - 1); },
        false, nullptr, nullptr,
        "Native data: presentation.bin unit type 3: cargo rule list address 0x022f4537 binds to nothing" },
    { "CargoListRunningPastTheArea",
        [](kit::PresentationWriter& w) { w.unit_pointer(2, kit::UnitPointer::Cargo, kUnitAreaEnd - 27); }, false,
        nullptr, nullptr,
        "Native data: presentation.bin unit type 2: cargo rule list address 0x022f5ba9 binds to nothing" },
    { "RepairListRunningPastTheArea",
        [](kit::PresentationWriter& w) { w.unit_pointer(26, kit::UnitPointer::Repair, kUnitAreaEnd - 31); }, false,
        nullptr, nullptr,
        "Native data: presentation.bin unit type 26: repair list address 0x022f5ba5 binds to nothing" },
    { "SecondListInsideATable",
        [](kit::PresentationWriter& w) { w.unit_pointer(0, kit::UnitPointer::Second, 0x02350341); }, false, nullptr,
        nullptr, "Native data: presentation.bin unit type 0: second list address 0x02350341 binds to nothing" },
    { "TerrainPictureAtTheLastByte", [](kit::PresentationWriter& w) { w.terrain_picture(31, kPictureAreaEnd - 1); },
        true, &presentation_tables.Ov000_gTerrainStats[31].picture,
        terrain_picture_bytes + kit::kKitPictureAreaSize - 1 },
    { "TerrainPaletteNull", [](kit::PresentationWriter& w) { w.terrain_palette(9, 0); }, true,
        &presentation_tables.Ov000_gTerrainStats[9].palette, nullptr },
    { "TerrainPictureOnePastTheArea", [](kit::PresentationWriter& w) { w.terrain_picture(31, kPictureAreaEnd); }, false,
        nullptr, nullptr,
        "Native data: presentation.bin terrain kind 31: picture address 0x022da5f4 binds to nothing" },
    { "TerrainPaletteBeforeTheArea", [](kit::PresentationWriter& w) { w.terrain_palette(0, kit::kKitPictureArea - 1); },
        false, nullptr, nullptr,
        "Native data: presentation.bin terrain kind 0: palette address 0x022caf23 binds to nothing" },
    { "TerrainPictureInTheUnitArea",
        [](kit::PresentationWriter& w) { w.terrain_picture(12, kit::kKitUnitTerrainArea); }, false, nullptr, nullptr,
        "Native data: presentation.bin terrain kind 12: picture address 0x022f4538 binds to nothing" },
};

// GoogleTest builds the test's name from this text, so a new row needs a name that no other row
// has, made of letters and digits.
KEST_TABLE(Presentation, BindingTest, kest_test::table_rows(kBindCases),
    [](const auto& c) { return std::string(c.param.name); });

// Standard error gets the fixed line alone; the diagnostic log gets it and then the record's line, the last one kept.
TEST_F(PresentationTest, ABindingFailureNamesTheRecordInTheLogOnly)
{
    kit::TempDir logDir("presentation-log");
    const std::string log = logDir / "kest-debug.log";
    // A result of 0 means that the log was opened. It has to be open before the load, or the lines
    // would not reach the file.
    ASSERT_EQ(port_diagnostic_open(log.c_str()), 0);
    kit::PresentationWriter writer;
    writer.unit_pointer(3, kit::UnitPointer::Cargo, kUnitAreaEnd);
    write_presentation(writer);
    EXPECT_EQ(load(), 0);
    // Closed before the file is read back, so that the lines are written out by then. The last
    // line can still be asked for afterwards, as the final check does.
    port_diagnostic_close();
    const std::string reason
        = "Native data: presentation.bin unit type 3: cargo rule list address 0x022f5bc4 binds to nothing";
    EXPECT_EQ(errors, "Native data: failed unit and terrain pointer binding.\n");
    // The captured text already ends with a line break, so the record's line follows directly; any
    // further line in the log would fail the comparison.
    EXPECT_EQ(kit::read_text(log), errors + reason + "\n");
    EXPECT_EQ(std::string(port_diagnostic_last()), reason);
}

// Rows are bound in rising order of type and a failure does not undo the earlier ones. With type 5
// broken, row 4 is complete while row 6 still holds the zeros of the reset, so a failed load can
// leave this table partly filled.
TEST_F(PresentationTest, AFailedBindingKeepsTheRowsBoundBeforeIt)
{
    kit::PresentationWriter writer;
    // Address 1 is neither null nor the start of a table, and it lies in no area, so it binds to
    // nothing.
    writer.unit_pointer(5, kit::UnitPointer::Second, 1);
    write_presentation(writer);
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(
        presentation_tables.Ov000_gUnitStats[4].name_text_id, writer.unit_terrain_u32(kit::kKitUnitRecords + 108 * 4));
    EXPECT_NE(presentation_tables.Ov000_gUnitStats[4].repair_list, nullptr);
    EXPECT_EQ(presentation_tables.Ov000_gUnitStats[6].name_text_id, 0u);
}

// The settings-table digest of presentation.bin as pinned by the kit.
uint64_t pinned_presentation()
{
    std::optional<uint64_t> digest = port_pin_digest("presentation.bin");
    // Without a pin this gives 0, and the expected message then would not match the loader's text.
    return digest.value_or(0);
}

// One way to damage the file, with the pieces of the message it has to produce. The functions take
// the valid payload because both the damaged file and the expected checksum are derived from it.
struct FileCase {
    const char* name;
    std::function<kit::Bytes(const kit::Bytes& payload)> file; // the whole file from the right payload
    // The flag printed in the message: 0 when the size or the magic is wrong, 1 when both are
    // right and just the digest differs.
    int format;
    // The checksum covers a buffer of the expected payload size, whatever the file holds. Bytes
    // that were not read count as zero, and bytes past the expected size are left out.
    std::function<kit::Bytes(const kit::Bytes& payload)> staged; // what the digest is taken over
    // The line after the fixed one, naming the file with its folder and what is wrong; "@path" stands for the path.
    std::function<std::string(const kit::Bytes& payload)> named;
};

class PresentationFileTest : public PresentationTest, public kest_test::TableRow<FileCase> { };

// The folder's path is known only while the test runs, so the case tables carry a marker instead.
// The first marker is replaced; text without one, such as the empty text, comes back unchanged.
std::string expand_path(std::string text, const std::string& path)
{
    const size_t at = text.find("@path");
    if (at != std::string::npos)
        text.replace(at, 5, path);
    return text;
}

// The damaged bytes replace the file while the pinned digest stays that of the valid payload. The
// loader has to refuse before it copies anything, so the tables keep the zeros that the fixture's
// reset gave them.
KEST_TABLE_TEST(PresentationFileTest, RefusesADamagedFileAndTouchesNoTable)
{
    const FileCase& c = table_row();
    kit::Bytes payload = kit::PresentationWriter().payload();
    ASSERT_TRUE(folder.write_native("presentation.bin", c.file(payload)));
    EXPECT_EQ(load(), 0);
    // The whole text is compared, so an additional line on standard error would fail the test as
    // well.
    EXPECT_EQ(errors,
        "Native data: presentation.bin invalid (format=" + std::to_string(c.format) + ", payload=682597, checksum="
            + hex16(kit::fnv1a64(c.staged(payload))) + ", expected " + hex16(pinned_presentation()) + ").\n"
            + expand_path(c.named(payload), folder.native_path("presentation.bin")));
    EXPECT_EQ(table_bytes(campaign_rank_palette, 32), kit::Bytes(32, 0));
    EXPECT_EQ(table_bytes(port_co_faces, sizeof(port_co_faces)), kit::Bytes(sizeof(port_co_faces), 0));
    EXPECT_EQ(presentation_tables.Ov000_gUnitStats[3].name_text_id, 0u);
}

kit::Bytes with_magic(const char* magic, const kit::Bytes& payload)
{
    // Puts the four magic bytes before the payload, which is the complete layout of such a file.
    return kit::fixed_payload(magic, payload);
}

const FileCase kFileCases[] = {
    { "OneByteShort", [](const kit::Bytes& p) { return with_magic("KEP2", kit::Bytes(p.begin(), p.end() - 1)); }, 0,
        [](const kit::Bytes& p) {
            kit::Bytes staged = p;
            // The byte that is missing from the file stays zero in the buffer, so the checksum is
            // taken over the payload with its last byte cleared.
            staged.back() = 0;
            return staged;
        },
        // The magic and 682,597 payload bytes make 682,601; one byte less is held.
        [](const kit::Bytes&) {
            return std::string(
                "Native data: @path is cut short: it holds 682600 bytes, where its magic and payload take 682601.\n");
        } },
    { "OneByteLong",
        [](const kit::Bytes& p) {
            kit::Bytes longer = p;
            // The checksum leaves out the extra byte, so the message shows equal checksum and
            // expected digest; the file is refused for its size alone.
            longer.push_back(7);
            return with_magic("KEP2", longer);
        },
        0, [](const kit::Bytes& p) { return p; },
        [](const kit::Bytes&) {
            return std::string("Native data: @path: payload of 682598 bytes, expected 682597.\n");
        } },
    { "OtherMagic", [](const kit::Bytes& p) { return with_magic("KEP1", p); }, 0,
        [](const kit::Bytes& p) { return kit::Bytes(p.size(), 0); },
        [](const kit::Bytes&) { return std::string("Native data: @path: magic \"KEP1\", expected \"KEP2\".\n"); } },
    { "DigestDiffers",
        [](const kit::Bytes& p) {
            kit::Bytes changed = p;
            // Flips a single bit far inside the payload; size and magic stay right, so nothing but
            // the digest can reveal it. The staged function below has to make the same change,
            // because the checksum is taken over the changed bytes.
            changed[400000] ^= 0x20;
            return with_magic("KEP2", changed);
        },
        1,
        [](const kit::Bytes& p) {
            kit::Bytes changed = p;
            changed[400000] ^= 0x20;
            return changed;
        },
        // The line above gives both digests: nothing follows it.
        [](const kit::Bytes&) { return std::string(); } },
};

KEST_TABLE(Presentation, PresentationFileTest, kest_test::table_rows(kFileCases),
    [](const auto& c) { return std::string(c.param.name); });

// A drawn sprite list (CO panels, cut-in, swap view, tag transition) that counts more sprites than its bytes hold is
// refused at load with its name, and no table is touched; a list filled to its last byte loads.
struct SpriteListCase {
    const char* name;
    const char* list;
    // Two bytes wide as in the file, so 0xFFFF, or 65535, is the largest count that a case can ask
    // for.
    uint16_t count;
    const char* message; // "" when the file loads
};

class SpriteListTest : public PresentationTest, public kest_test::TableRow<SpriteListCase> { };

// A list is a two-byte count followed by sprites of six bytes, so it holds its size less 2,
// divided by 6 and rounded down. 16 bytes hold 14 / 6 = 2 sprites and 76 bytes hold 74 / 6 = 12.
// Reaching that number loads; one more is refused.
KEST_TABLE_TEST(SpriteListTest, CountsAreHeldToTheListsBytes)
{
    const SpriteListCase& c = table_row();
    kit::PresentationWriter writer;
    // A reference into the writer: the edits below change what is written to the file. A copy
    // would leave the default count in place.
    kit::Bytes& list = writer.record(c.list);
    // The count is stored low byte first: 13 becomes 0x0D and 0x00.
    list[0] = static_cast<uint8_t>(c.count);
    list[1] = static_cast<uint8_t>(c.count >> 8);
    write_presentation(writer);
    const bool loads = c.message[0] == '\0';
    EXPECT_EQ(load(), loads ? 1 : 0);
    EXPECT_EQ(errors, c.message);
    if (!loads) {
        // The count check has to come before the copying, so a table that has nothing to do with
        // the bad list is still zero.
        EXPECT_EQ(table_bytes(campaign_rank_palette, 32), kit::Bytes(32, 0));
    }
}

const SpriteListCase kSpriteListCases[] = {
    // 8 bytes: the count and one sprite of 6 bytes.
    { "PairListOfOne", "upper_pair_oam", 1, "" },
    { "PairListOfTwo", "upper_pair_oam", 2,
        "Native data: presentation.bin sprite list upper_pair_oam counts 2 sprites, its 8 bytes hold 1.\n" },
    { "FaceListOfFiller", "upper_face_oam", 0xA5A5,
        "Native data: presentation.bin sprite list upper_face_oam counts 42405 sprites, its 8 bytes hold 1.\n" },
    // 20 bytes: the count and three sprites (18 bytes).
    { "SuperPowerListOfThree", "upper_super_power_oam", 3, "" },
    { "SuperPowerListOfFour", "upper_super_power_oam", 4,
        "Native data: presentation.bin sprite list upper_super_power_oam counts 4 sprites, its 20 bytes hold 3.\n" },
    // The lower-screen panel's frames, 28 bytes: the count and four sprites (24 bytes), two bytes spare.
    { "PanelFrameOfFour", "power_frame", 4, "" },
    { "PanelFrameOfFive", "power_frame", 5,
        "Native data: presentation.bin sprite list power_frame counts 5 sprites, its 28 bytes hold 4.\n" },
    { "PanelFrameRightAllOnes", "power_frame_right", 0xFFFF,
        "Native data: presentation.bin sprite list power_frame_right counts 65535 sprites, its 28 bytes hold 4.\n" },
    // 8 bytes each: one sprite.
    { "PanelFaceOfTwo", "power_face_oam", 2,
        "Native data: presentation.bin sprite list power_face_oam counts 2 sprites, its 8 bytes hold 1.\n" },
    { "PanelFaceRightAllOnes", "power_face_right_oam", 0xFFFF,
        "Native data: presentation.bin sprite list power_face_right_oam counts 65535 sprites, its 8 bytes hold 1.\n" },
    { "PanelMoneyOfTwo", "power_money_oam", 2,
        "Native data: presentation.bin sprite list power_money_oam counts 2 sprites, its 8 bytes hold 1.\n" },
    { "PanelStarOfTwo", "power_star_oam", 2,
        "Native data: presentation.bin sprite list power_star_oam counts 2 sprites, its 8 bytes hold 1.\n" },
    { "PanelSuperStarAllOnes", "power_super_oam", 0xFFFF,
        "Native data: presentation.bin sprite list power_super_oam counts 65535 sprites, its 8 bytes hold 1.\n" },
    // 16 bytes: two sprites; 20 bytes: three.
    { "PanelPowerBadgeOfThree", "power_active_oam", 3,
        "Native data: presentation.bin sprite list power_active_oam counts 3 sprites, its 16 bytes hold 2.\n" },
    { "PanelSuperBadgeOfFour", "power_super_active_oam", 4,
        "Native data: presentation.bin sprite list power_super_active_oam counts 4 sprites, its 20 bytes hold 3.\n" },
    { "PanelTagBadgeAllOnes", "power_tag_oam", 0xFFFF,
        "Native data: presentation.bin sprite list power_tag_oam counts 65535 sprites, its 16 bytes hold 2.\n" },
    // The portrait, 76 bytes: twelve sprites (72 bytes), two bytes spare.
    { "PortraitOfTwelve", "power_portrait_oam", 12, "" },
    { "PortraitOfThirteen", "power_portrait_oam", 13,
        "Native data: presentation.bin sprite list power_portrait_oam counts 13 sprites, its 76 bytes hold 12.\n" },
    { "PortraitAllOnes", "power_portrait_oam", 0xFFFF,
        "Native data: presentation.bin sprite list power_portrait_oam counts 65535 sprites, its 76 bytes hold 12.\n" },
    // The tag transition: lower body 52 bytes (eight sprites), caps 16 (two), bar and digit 8 (one each).
    { "TagLowerOfEight", "tag_lower_oam", 8, "" },
    { "TagLowerOfNine", "tag_lower_oam", 9,
        "Native data: presentation.bin sprite list tag_lower_oam counts 9 sprites, its 52 bytes hold 8.\n" },
    { "TagCapOfThree", "tag_cap_oam", 3,
        "Native data: presentation.bin sprite list tag_cap_oam counts 3 sprites, its 16 bytes hold 2.\n" },
    { "TagBarAllOnes", "tag_bar_oam", 0xFFFF,
        "Native data: presentation.bin sprite list tag_bar_oam counts 65535 sprites, its 8 bytes hold 1.\n" },
    { "TagDigitOfTwo", "tag_digit_oam", 2,
        "Native data: presentation.bin sprite list tag_digit_oam counts 2 sprites, its 8 bytes hold 1.\n" },
};

KEST_TABLE(Presentation, SpriteListTest, kest_test::table_rows(kSpriteListCases),
    [](const auto& c) { return std::string(c.param.name); });

// Combines a missing pin with a wrong magic, so that the refusal prints both the words that
// replace the digest and the line about the magic.
TEST_F(PresentationTest, WithoutAPinnedDigestTheMessageSaysSo)
{
    // Has to follow the fixture's setup, which pins the digest.
    port_pin_clear("presentation.bin");
    ASSERT_TRUE(folder.write_native("presentation.bin", with_magic("KEP3", kit::PresentationWriter().payload())));
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(errors,
        "Native data: presentation.bin invalid (format=0, payload=682597, checksum="
            + hex16(kit::fnv1a64(kit::Bytes(kPresentationPayloadSize, 0))) + ", expected not pinned).\n"
            + "Native data: " + folder.native_path("presentation.bin") + ": magic \"KEP3\", expected \"KEP2\".\n");
}

// Covers the six map lists of twelve slots and the budgets. The count of a list is the number of
// ids before the first zero, or twelve when there is no zero.
TEST_F(PresentationTest, LoadsTheSurvivalBudgetsAndMapLists)
{
    kit::SurvivalWriter writer;
    writer.maps[0][0] = 7;
    writer.maps[0][1] = 9;
    // Fills all twelve slots with 300 to 311, so no zero ends the list and its length has to stop
    // the count.
    for (uint32_t slot = 0; slot < 12; ++slot)
        writer.maps[5][slot] = static_cast<uint16_t>(300 + slot);
    // A zero in the first slot makes the list empty, so its count is expected to be 0.
    writer.maps[3][0] = 0;
    // Uses the top bit and four different bytes, so a signed value or a wrong byte order would
    // show.
    writer.budgets[4] = 0xFEDCBA98;
    ASSERT_TRUE(writer.write(folder));
    ASSERT_EQ(load(), 1) << errors;
    EXPECT_EQ(presentation_tables.gSurvivalModeBudgets[4], 0xFEDCBA98u);
    EXPECT_EQ(presentation_tables.gSurvivalModeBudgets[0], writer.budgets[0]);
    EXPECT_EQ(std::memcmp(presentation_tables.gSurvivalMapsMode2, writer.maps[2],
                  sizeof(presentation_tables.gSurvivalMapsMode2)),
        0);
    EXPECT_EQ(std::memcmp(presentation_tables.gSurvivalMapsMode5, writer.maps[5],
                  sizeof(presentation_tables.gSurvivalMapsMode5)),
        0);
    EXPECT_EQ(port_survival_maps(1), presentation_tables.gSurvivalMapsMode1);
    // The lists are numbered 0 to 5. For 6 there is no list, and the count asked for below is 0
    // instead of a read past the end.
    EXPECT_EQ(port_survival_maps(6), nullptr);
    EXPECT_EQ(port_survival_map_count(0), 2u); // two ids and ten zeros
    EXPECT_EQ(port_survival_map_count(5), 12u);
    EXPECT_EQ(port_survival_map_count(3), 0u);
    EXPECT_EQ(port_survival_map_count(6), 0u);
}

// One step of the chain, removed or damaged in turn.
struct ChainCase {
    const char* file;
    const char* tail; // the lines after the file's first line ("" when there is none)
    // The file's first line when damaged; empty: built from the container's payload size.
    std::function<std::string(const kit::PreparedFolder&)> damaged;
};

// Builds the message for files whose refusal states the expected payload size. It takes the size
// from the file in the folder, so the file has to exist when this is called.
std::string reader_line(const kit::PreparedFolder& folder, const char* file)
{
    // The 16 bytes taken off are the container's header in front of the payload.
    uint64_t payload = kit::read_file(folder.native_path(file)).size() - 16;
    return std::string("Native data: ") + file + " has incorrect format, size (expected " + std::to_string(payload)
        + " payload bytes) or checksum.\n";
}

// The message for files whose refusal does not state a size; among the cases, factory.bin and
// day.bin.
std::string alloc_line(const char* file)
{
    return std::string("Native data: ") + file + " has incorrect format, size or checksum.\n";
}

// The fixed-payload message of presentation.bin or commander_rules.bin for a payload with its last byte changed.
std::string fixed_line(const kit::PreparedFolder& folder, const char* file)
{
    kit::Bytes bytes = kit::read_file(folder.native_path(file));
    // Skips the four magic bytes, which the digest does not cover.
    kit::Bytes payload(bytes.begin() + 4, bytes.end());
    // Taken before the byte is changed: this is the digest of the good payload, the one that is
    // pinned.
    std::string expected = hex16(kit::fnv1a64(payload));
    // The same change as the test makes to the file. Flipping all eight bits always gives another
    // value, so the two digests are taken over different payloads.
    payload.back() ^= 0xFF;
    // The message for presentation.bin also states the payload size, the one for
    // commander_rules.bin does not.
    std::string format = std::string(file) == "presentation.bin" ? "format=1, payload=682597" : "format=1";
    return std::string("Native data: ") + file + " invalid (" + format + ", checksum=" + hex16(kit::fnv1a64(payload))
        + ", expected " + expected + ").\n";
}

// Runs the chain with one file missing or damaged. The first line comes from reading the file, and
// the lines after it from the steps that pass the failure on.
class ChainTest : public PresentationTest, public kest_test::TableRow<ChainCase> {
protected:
    // Compares the start of the output with the given text and what follows the first line break
    // with the row's tail. Just the start is compared because the line about a file that cannot be
    // opened goes on after the given text.
    void expect_failure(const std::string& first)
    {
        EXPECT_EQ(load(), 0);
        ASSERT_EQ(errors.substr(0, first.size()), first) << errors;
        size_t end = errors.find('\n');
        // Without a line break, end + 1 would wrap round to 0 and the whole output would be
        // compared with the tail.
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(errors.substr(end + 1), table_row().tail);
    }
};

// A missing file ends the load with 0. Once the folder is complete again, a load in the same
// process has to succeed without a reset, so a failure must leave no step in a state that blocks
// the next attempt.
KEST_TABLE_TEST(ChainTest, AMissingFileStopsTheChainWithItsLabel)
{
    const char* file = table_row().file;
    ASSERT_TRUE(platform::remove_file(folder.native_path(file)));
    expect_failure(std::string("Native data: could not open ") + file + " (KEST_DATA=" + folder.native_dir()
        + "; tried " + folder.native_dir() + "): ");

    // Nothing was marked loaded: with the file back the chain completes.
    ASSERT_TRUE(kit::write_prepared_data(folder));
    EXPECT_EQ(load(), 1) << errors;
}

KEST_TABLE_TEST(ChainTest, ADamagedFileStopsTheChainWithItsMessage)
{
    const ChainCase& c = table_row();
    // Built while the file is still intact, since the message may need the digest of the good
    // payload.
    std::string first = c.damaged(folder);
    kit::Bytes bytes = kit::read_file(folder.native_path(c.file));
    bytes.back() ^= 0xFF; // the last payload byte: the digest no longer matches
    // Writes the bytes without changing the pinned digest or the checksum in the container, so the
    // change is noticed.
    ASSERT_TRUE(folder.write_native(c.file, bytes));
    expect_failure(first);
    EXPECT_EQ(errors.substr(0, errors.find('\n') + 1), first);
}

// The last line for five files that share one step of the chain. For factory.bin, corner.bin and
// field_v3.bin a line naming the rejected file comes before it.
const char kArtLabel[] = "Native data: failed land, cutscene, factory, corner or field art.\n";

const ChainCase kChainCases[] = {
    { "presentation.bin", "", [](const kit::PreparedFolder& f) { return fixed_line(f, "presentation.bin"); } },
    { "survival.bin", "Native data: failed survival.bin.\n",
        [](const kit::PreparedFolder&) {
            return std::string("Native data: survival.bin invalid; prepare data from the verified ROM.\n");
        } },
    { "commander_rules.bin", "Native data: failed commander_rules.bin.\n",
        [](const kit::PreparedFolder& f) { return fixed_line(f, "commander_rules.bin"); } },
    { "land.bin", kArtLabel, [](const kit::PreparedFolder& f) { return reader_line(f, "land.bin"); } },
    { "cutscene.bin", kArtLabel, [](const kit::PreparedFolder& f) { return reader_line(f, "cutscene.bin"); } },
    { "factory.bin",
        "Native data: factory.bin rejected.\nNative data: failed land, cutscene, factory, corner or field art.\n",
        [](const kit::PreparedFolder&) { return alloc_line("factory.bin"); } },
    { "corner.bin",
        "Native data: corner.bin rejected.\nNative data: failed land, cutscene, factory, corner or field art.\n",
        [](const kit::PreparedFolder& f) { return reader_line(f, "corner.bin"); } },
    { "field_v3.bin",
        "Native data: field_v3.bin rejected.\nNative data: failed land, cutscene, factory, corner or field art.\n",
        [](const kit::PreparedFolder& f) { return reader_line(f, "field_v3.bin"); } },
    { "cpu.bin", "Native data: failed cpu.bin.\n",
        [](const kit::PreparedFolder& f) { return reader_line(f, "cpu.bin"); } },
    { "day.bin", "Native data: failed day.bin.\n", [](const kit::PreparedFolder&) { return alloc_line("day.bin"); } },
    { "tilefx.bin", "Native data: failed tilefx.bin.\n",
        [](const kit::PreparedFolder& f) { return reader_line(f, "tilefx.bin"); } },
    { "capture.bin", "Native data: failed capture.bin.\n",
        [](const kit::PreparedFolder& f) { return reader_line(f, "capture.bin"); } },
    { "objectfx.bin", "Native data: failed objectfx.bin.\n",
        [](const kit::PreparedFolder& f) { return reader_line(f, "objectfx.bin"); } },
    { "blastfx.bin", "Native data: failed blastfx.bin.\n",
        [](const kit::PreparedFolder& f) { return reader_line(f, "blastfx.bin"); } },
    { "cargo.bin", "Native data: failed cargo.bin.\n",
        [](const kit::PreparedFolder& f) { return reader_line(f, "cargo.bin"); } },
};

std::string chain_case_name(const testing::TestParamInfo<ChainCase>& param)
{
    std::string name;
    for (const char* c = param.param.file; *c != '\0' && *c != '.'; ++c)
        if (*c != '_')
            name += *c;
    return name;
}

KEST_TABLE(Presentation, ChainTest, kest_test::table_rows(kChainCases), chain_case_name);

// A terrain kind and owner with the picture, size and palette they have to give. Positions are
// offsets, so a row can say none with -1, which is why they are signed.
struct PhotoCase {
    const char* name;
    uint32_t kind;
    uint32_t owner;
    // May be null, which leaves the kit's defaults as they are.
    std::function<void(kit::PresentationWriter&)> change;
    int64_t picture; // offset in terrain_picture_bytes, -1 for none
    uint32_t size;
    int64_t palette; // offset in terrain_picture_bytes, -1 for none
};

class PhotoTest : public PresentationTest, public kest_test::TableRow<PhotoCase> { };

// Loads the row's version of the file, then asks for the photo and checks the returned picture
// together with the size and palette that the call hands back through its arguments.
KEST_TABLE_TEST(PhotoTest, PicksThePictureOfTheKindAndOwner)
{
    const PhotoCase& c = table_row();
    kit::PresentationWriter writer;
    if (c.change)
        c.change(writer);
    write_presentation(writer);
    ASSERT_EQ(load(), 1) << errors;
    // Starts the outputs with a made-up size and a palette pointer that no row expects, so a call
    // that left them untouched would not pass.
    uint32_t size = 77;
    const uint8_t* palette = terrain_picture_bytes;
    const uint8_t* picture = port_terrain_photo(c.kind, c.owner, &size, &palette);
    EXPECT_EQ(picture, c.picture < 0 ? nullptr : terrain_picture_bytes + c.picture);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(palette, c.palette < 0 ? nullptr : terrain_picture_bytes + c.palette);
}

// The kit's defaults: terrain kind k (k > 0) shows picture 1 + k % 21 with palette 1416 + 32 k; HQ row r picture
// 10 + r, city row r picture 16 + r, their palettes at 2440 + 32 r and 2440 + 32 (r + 6).
int64_t picture_at(uint32_t index)
{
    // Read from the kit's own picture list instead of written out, so the cases follow if the
    // kit's pictures change.
    return kit::kit_terrain_pictures()[index].offset;
}
uint32_t picture_size(uint32_t index)
{
    return kit::kit_terrain_pictures()[index].size;
}

// Kinds 6 and 8 look in owner rows first: city row 3 gives picture 16 + 3 = 19 with its palette at
// 2440 + 32 * 9 = 2728. Owner 6 has no row, so kind 6 shows its own picture, 1 + 6 % 21 = 7, with
// its palette at 1416 + 192 = 1608. Kind 32 lies past the table and gives nothing. A null picture,
// or a row picture outside the area, shows the first picture of 1416 bytes.
const PhotoCase kPhotoCases[] = {
    { "OwnedCityRow3", 6, 3, nullptr, picture_at(19), picture_size(19), 2440 + 32 * 9 },
    { "CityOwnerBeyondTheRows", 6, 6, nullptr, picture_at(7), picture_size(7), 1416 + 32 * 6 },
    { "OwnedHqRow0", 8, 0, nullptr, picture_at(10), picture_size(10), 2440 },
    { "OwnedHqRow5", 8, 5, nullptr, picture_at(15), picture_size(15), 2440 + 32 * 5 },
    { "PlainKind", 21, 2, nullptr, picture_at(1), picture_size(1), 1416 + 32 * 21 },
    { "KindBeyondTheTable", 32, 0, nullptr, -1, 0, -1 },
    { "NullPictureShowsTheFirst", 0, 0, nullptr, 0, 1416, 1416 },
    { "RowPictureOutsideTheArea", 8, 2,
        [](kit::PresentationWriter& w) { w.owned_row(true, 2, 0x1234, kit::kKitPictureArea + 3000); }, 0, 1416,
        1416 + 32 * 8 },
    { "RowPictureOutsideWithoutPalette", 6, 2,
        [](kit::PresentationWriter& w) {
            // The row's palette lies inside the area and is still not used: once the row's picture
            // is unusable, the palette comes from the terrain kind.
            w.owned_row(false, 2, 0, kit::kKitPictureArea + 3000);
            // Takes away the kind's palette too, so none is left to return while the first picture
            // is still shown.
            w.terrain_palette(6, 0);
        },
        0, 1416, -1 },
    { "RowPaletteOutsideTheArea", 6, 1,
        [](kit::PresentationWriter& w) { w.owned_row(false, 1, kit::kKitPictureArea + 58324, 5); }, 58324, 1532, -1 },
    { "UnknownPictureKeepsThePalette", 12, 0,
        [](kit::PresentationWriter& w) { w.terrain_picture(12, kit::kKitPictureArea + 100); }, -1, 0, 1416 + 32 * 12 },
};

// The two cases just above differ in what survives: a bad row palette keeps the row's picture
// without a palette, and an address inside the area where no known picture starts gives no picture
// but keeps the kind's palette.
KEST_TABLE(Presentation, PhotoTest, kest_test::table_rows(kPhotoCases),
    [](const auto& c) { return std::string(c.param.name); });

} // namespace
} // namespace native_presentation_test
