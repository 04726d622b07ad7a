// The handheld save image: slot checks, the newest complete copy of a record, reassembly of parts, the slot table,
// the raw and footer forms of the file, and the round trip through the encoder.
#include "game/saves/retail_image.h"
#include "game/saves/save_records.h"
#include "game/shell/base/module_resets.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/save_writer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace retail_image_test {
namespace {

using kest_test::CaseName;

const std::string kValid;
const std::string kTruncated = "Retail save is truncated or has an unsupported backup format.";
const std::string kNoProgress = "No complete retail version-29 progress record found.";
const std::string kBadParts = "Retail progress has invalid lengths, gaps or overlapping parts.";
const std::string kBadTable = "Retail slot table references a damaged or mismatched slot.";

// A slot of record 0 in one part with the given generation and table.
kit::SaveSlot progress_slot(uint32_t generation, const std::vector<uint8_t>& table, uint32_t seed = 11)
{
    kit::SaveSlot slot;
    slot.generation = generation;
    slot.payload = kit::save_pattern(kit::kSaveProgressSize, seed);
    slot.table = table;
    return slot;
}

// A part of record `record` (parts in all), covering [offset, offset + length) of the pattern with `seed`.
kit::SaveSlot part_slot(uint32_t record, uint32_t part, uint32_t parts, uint32_t offset, uint32_t length,
    const std::vector<uint8_t>& table, uint32_t generation = 1, uint32_t seed = 11)
{
    const kit::Bytes whole = kit::save_pattern(kit::save_record_length(record), seed);
    kit::SaveSlot slot;
    slot.record = record;
    slot.part = part;
    slot.parts = parts;
    slot.generation = generation;
    slot.offset = offset;
    slot.payload.assign(whole.begin() + offset, whole.begin() + offset + length);
    slot.table = table;
    return slot;
}

class RetailImageTest : public ::testing::Test {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    // Decodes the bytes; the message, "" on success.
    std::string decode(const kit::Bytes& file)
    {
        char message[kRetailMessageSize] = "unset";
        image_.assign(kRetailProgressImageSize, 0xEE);
        const int read = port_retail_save_decode(file.data(), file.size(), image_.data(), message, sizeof(message));
        EXPECT_EQ(read == 1, message[0] == '\0') << message;
        return message;
    }
    bool has(uint32_t record) const
    {
        const uint32_t at = kit::save_decoded_mask_at(record);
        uint32_t mask = 0;
        for (uint32_t i = 0; i < 4; ++i)
            mask |= static_cast<uint32_t>(image_[at + i]) << (8 * i);
        return (mask >> kit::save_decoded_mask_bit(record) & 1u) != 0;
    }
    kit::Bytes progress() const { return kit::Bytes(image_.begin(), image_.begin() + kit::kSaveProgressSize); }

    std::vector<uint8_t> image_;
};

TEST_F(RetailImageTest, AnImageOfEveryRecordReadsBackAsWrittenThroughTheKitAndTheEncoder)
{
    const kit::Bytes decoded = kit::save_decoded({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 });
    ASSERT_EQ(decode(kit::SaveImage::from_decoded(decoded).raw()), kValid);
    EXPECT_EQ(image_, decoded);

    kit::Bytes encoded(kRetailSaveSize);
    port_retail_save_encode(decoded.data(), encoded.data());
    EXPECT_EQ(encoded, kit::SaveImage::from_decoded(decoded).raw());
    ASSERT_EQ(decode(encoded), kValid);
    EXPECT_EQ(image_, decoded);
}

TEST_F(RetailImageTest, TheEncoderWritesOnlyPresentRecordsAndTheirMasks)
{
    const kit::Bytes decoded = kit::save_decoded({ 2, 8 });
    kit::Bytes encoded(kRetailSaveSize);
    port_retail_save_encode(decoded.data(), encoded.data());
    ASSERT_EQ(decode(encoded), kValid);
    EXPECT_EQ(image_, decoded);
    EXPECT_TRUE(has(2));
    EXPECT_TRUE(has(8));
    EXPECT_FALSE(has(1));
    EXPECT_FALSE(has(7));
    // Slot 1 (record 1 absent) and the 4,096 bytes after the slots stay 0xFF.
    EXPECT_EQ(encoded[kit::kSaveSlotSize], 0xFF);
    EXPECT_EQ(encoded[kRetailSaveSize - 1], 0xFF);
}

// The file forms: the footer rule applies to bodies of 249,857..262,143 bytes only. Record 0 lies in slot 0 (lost
// under the footer rule, which blanks slot 0) or in slot 1.
struct FormCase {
    const char* name;
    uint32_t progress_slot;
    int form; // 0 raw, 1 raw with bytes added, 2 raw with bytes taken off, 3 footer
    uint32_t amount; // bytes added or taken off, or the bytes cut from the front of the body
    const std::string* want;
};

const FormCase kForms[] = {
    { "RawWhole", 0, 0, 0, &kValid },
    { "RawOneByteShort", 0, 2, 1, &kTruncated },
    { "RawWithBytesAfter", 0, 1, 5000, &kValid },
    { "FooterShortBodyBlanksSlotZero", 0, 3, 4096, &kNoProgress },
    { "FooterShortBodyKeepsSlotOne", 1, 3, 4096, &kValid },
    { "FooterLongestBody", 1, 3, 1, &kValid },
    // 262,144 + 122 bytes: longer than the footer rule allows, read as a raw image from offset 0.
    { "FooterWholeBodyIsRaw", 0, 3, 0, &kValid },
    // A body of 249,856 bytes is too short.
    { "FooterBodyTooShort", 1, 3, 12288, &kTruncated },
    { "Empty", 0, 2, kRetailSaveSize, &kTruncated },
};

class RetailFormTest : public RetailImageTest, public kest_test::TableRow<FormCase> { };

KEST_TABLE_TEST(RetailFormTest, ReadsOrRefusesTheFileForm)
{
    const FormCase& c = table_row();
    kit::SaveImage save;
    save.slot(c.progress_slot,
        progress_slot(1,
            kit::save_table(c.progress_slot == 0 ? std::vector<uint32_t> { 0 } : std::vector<uint32_t> { 0xFF, 0 })));
    kit::Bytes file = save.raw();
    if (c.form == 1)
        file.resize(file.size() + c.amount, 0x33);
    else if (c.form == 2)
        file.resize(file.size() - c.amount);
    else if (c.form == 3)
        file = save.with_footer(c.amount);
    EXPECT_EQ(decode(file), *c.want);
    if (*c.want == kValid) {
        EXPECT_EQ(progress(), kit::save_pattern(kit::kSaveProgressSize, 11));
    }
}

KEST_TABLE(Forms, RetailFormTest, kest_test::table_rows(kForms), CaseName());

TEST_F(RetailImageTest, TheNewestCompleteGenerationWinsAndAnIncompleteOneFallsBack)
{
    // Record 0: generation 5 whole in slot 0; generation 6 in two parts in slots 2 and 3.
    const std::vector<uint8_t> table = kit::save_table({ 0, 0xFF, 0, 0 });
    kit::SaveImage save;
    save.slot(0, progress_slot(5, table, 50));
    save.slot(2, part_slot(0, 0, 2, 0, 3000, table, 6, 60));
    save.slot(3, part_slot(0, 1, 2, 3000, kit::kSaveProgressSize - 3000, table, 6, 60));
    ASSERT_EQ(decode(save.raw()), kValid);
    EXPECT_EQ(progress(), kit::save_pattern(kit::kSaveProgressSize, 60));

    // Without its second part, generation 6 is incomplete: generation 5 is read.
    kit::SaveImage older;
    const std::vector<uint8_t> shortTable = kit::save_table({ 0, 0xFF, 0 });
    older.slot(0, progress_slot(5, shortTable, 50));
    older.slot(2, part_slot(0, 0, 2, 0, 3000, shortTable, 6, 60));
    ASSERT_EQ(decode(older.raw()), kValid);
    EXPECT_EQ(progress(), kit::save_pattern(kit::kSaveProgressSize, 50));
}

TEST_F(RetailImageTest, FindingTheNewestCopyMarksItsSlotsOnly)
{
    // Record 4 of generation 2 in slots 1 and 5 (parts 1 and 0), an older copy in slot 3, record 2 in slot 4.
    for (uint32_t slot = 0; slot < kRetailSlotCount; ++slot)
        save_records_state.data_02297f3c[slot] = 0xFF;
    const uint32_t ids[] = { 1, 3, 4, 5 };
    const uint8_t records[] = { 4, 4, 2, 4 };
    const uint8_t parts[] = { 0x11, 0x00, 0x00, 0x01 };
    const uint32_t generations[] = { 2, 1, 9, 2 };
    for (uint32_t i = 0; i < 4; ++i) {
        save_records_state.data_02297f3c[ids[i]] = records[i];
        save_records_state.data_02297f3c[kRetailRecordPartsAt + ids[i]] = parts[i];
        save_records_state.data_02297fa8[ids[i]] = generations[i];
    }
    EXPECT_EQ(Save_FindNewestRecord(4), 1);
    std::vector<uint32_t> marked;
    for (uint32_t slot = 0; slot < kRetailSlotCount; ++slot)
        if ((save_records_state.data_02297f3c[kRetailRecordFlagsAt + slot] & kRetailSlotMarked) != 0)
            marked.push_back(slot);
    EXPECT_EQ(marked, (std::vector<uint32_t> { 1, 5 }));
    EXPECT_EQ(Save_FindNewestRecord(7), -1);
    for (uint32_t slot = 0; slot < kRetailSlotCount; ++slot)
        EXPECT_EQ(save_records_state.data_02297f3c[kRetailRecordFlagsAt + slot] & kRetailSlotMarked, 0) << slot;
}

// Parts of record 0 in slots 0 and 1: overlapping, leaving a gap, or exact.
struct PartsCase {
    const char* name;
    uint32_t first_length;
    uint32_t second_offset;
    const std::string* want;
};

const PartsCase kParts[] = {
    { "Exact", 3000, 3000, &kValid },
    { "OverlapByOneByte", 3001, 3000, &kBadParts },
    { "GapOfOneByte", 2999, 3000, &kBadParts },
};

class RetailPartsTest : public RetailImageTest, public kest_test::TableRow<PartsCase> { };

KEST_TABLE_TEST(RetailPartsTest, PartsMustCoverTheRecordExactlyOnce)
{
    const PartsCase& c = table_row();
    const std::vector<uint8_t> table = kit::save_table({ 0, 0 });
    kit::SaveImage save;
    save.slot(0, part_slot(0, 0, 2, 0, c.first_length, table));
    save.slot(1, part_slot(0, 1, 2, c.second_offset, kit::kSaveProgressSize - c.second_offset, table));
    EXPECT_EQ(decode(save.raw()), *c.want);
}

KEST_TABLE(Parts, RetailPartsTest, kest_test::table_rows(kParts), CaseName());

TEST_F(RetailImageTest, TheSlotTableDecidesWhichSlotsCount)
{
    // Record 3 in slot 5, which the table marks free: the record is absent.
    kit::SaveImage freed;
    freed.slot(0, progress_slot(1, kit::save_table({ 0 })));
    freed.slot(5, part_slot(3, 0, 1, 0, kit::kSaveBattleRecordSize, {}));
    ASSERT_EQ(decode(freed.raw()), kValid);
    EXPECT_FALSE(has(3));

    // The table names record 3 for a slot that holds record 4: the whole read fails.
    kit::SaveImage mismatched;
    mismatched.slot(0, progress_slot(1, kit::save_table({ 0, 3 })));
    mismatched.slot(1, part_slot(4, 0, 1, 0, kit::kSaveBattleRecordSize, {}));
    EXPECT_EQ(decode(mismatched.raw()), kBadTable);

    // The table names a slot whose checksum is wrong: that slot holds nothing, so the read fails.
    kit::SaveImage damaged;
    damaged.slot(0, progress_slot(1, kit::save_table({ 0, 3 })));
    kit::SaveSlot bad = part_slot(3, 0, 1, 0, kit::kSaveBattleRecordSize, {});
    bad.bad_checksum = true;
    damaged.slot(1, bad);
    EXPECT_EQ(decode(damaged.raw()), kBadTable);
}

TEST_F(RetailImageTest, AnOlderCopyTheTableStillAssignsMakesTheRecordAbsent)
{
    // Record 2 of generation 1 in slot 1 and of generation 2 in slot 2, both assigned to record 2 by the table.
    const std::vector<uint8_t> table = kit::save_table({ 0, 2, 2 });
    kit::SaveImage save;
    save.slot(0, progress_slot(1, table));
    save.slot(1, part_slot(2, 0, 1, 0, kit::kSaveBattleRecordSize, table, 1));
    save.slot(2, part_slot(2, 0, 1, 0, kit::kSaveBattleRecordSize, table, 2));
    ASSERT_EQ(decode(save.raw()), kValid);
    EXPECT_FALSE(has(2));

    // Freed by the table, the older copy no longer counts.
    kit::SaveImage freed;
    const std::vector<uint8_t> newer = kit::save_table({ 0, 0xFF, 2 });
    freed.slot(0, progress_slot(1, newer));
    freed.slot(1, part_slot(2, 0, 1, 0, kit::kSaveBattleRecordSize, newer, 1));
    freed.slot(2, part_slot(2, 0, 1, 0, kit::kSaveBattleRecordSize, newer, 2, 77));
    ASSERT_EQ(decode(freed.raw()), kValid);
    EXPECT_TRUE(has(2));
    EXPECT_EQ(kit::Bytes(image_.begin() + kit::save_decoded_at(2),
                  image_.begin() + kit::save_decoded_at(2) + kit::kSaveBattleRecordSize),
        kit::save_pattern(kit::kSaveBattleRecordSize, 77));
}

// Slots that are not valid: each counts as free, so a save of only that slot has no progress record.
struct SlotCase {
    const char* name;
    uint8_t marker;
    uint8_t version;
    bool bad_checksum;
    bool valid;
};

const SlotCase kSlots[] = {
    { "Valid55", 0x55, 29, false, true },
    { "ValidAA", 0xAA, 29, false, true },
    { "OtherMarker", 0x56, 29, false, false },
    { "Version28", 0x55, 28, false, false },
    { "BadChecksum", 0x55, 29, true, false },
};

class RetailSlotTest : public RetailImageTest, public kest_test::TableRow<SlotCase> { };

KEST_TABLE_TEST(RetailSlotTest, ChecksTheSlotInTheCheckBufferAndInAFile)
{
    const SlotCase& c = table_row();
    kit::SaveSlot slot = progress_slot(1, kit::save_table({ 0 }));
    slot.marker = c.marker;
    slot.version = c.version;
    slot.bad_checksum = c.bad_checksum;
    const kit::Bytes bytes = kit::save_slot_bytes(slot);
    std::memcpy(retail_image_state.data_02298050, bytes.data(), bytes.size());
    EXPECT_EQ(Save_CheckBuffer(), c.valid ? 0 : 1);
    EXPECT_EQ(decode(kit::SaveImage().slot(0, slot).raw()), c.valid ? kValid : kNoProgress);
}

KEST_TABLE(Slots, RetailSlotTest, kest_test::table_rows(kSlots), CaseName());

TEST_F(RetailImageTest, TheReaderGivesTheSlotBookkeepingBack)
{
    save_records_state.data_02297f3c[3] = 7;
    save_records_state.data_02297f3c[kRetailRecordFlagsAt + 3] = kRetailSlotMarked;
    save_records_state.data_02297fa8[3] = 42;
    const std::vector<uint8_t> before(
        save_records_state.data_02297f3c, save_records_state.data_02297f3c + kRetailRecordTableSize);
    ASSERT_EQ(decode(kit::SaveImage::from_decoded(kit::save_decoded({ 1 })).raw()), kValid);
    EXPECT_EQ(std::vector<uint8_t>(
                  save_records_state.data_02297f3c, save_records_state.data_02297f3c + kRetailRecordTableSize),
        before);
    EXPECT_EQ(save_records_state.data_02297fa8[3], 42u);
    EXPECT_EQ(decode(kit::Bytes(10, 0)), kTruncated);
    EXPECT_EQ(std::vector<uint8_t>(
                  save_records_state.data_02297f3c, save_records_state.data_02297f3c + kRetailRecordTableSize),
        before);
}

// Design records: the kit's valid map and one field broken at a time.
struct DesignCase {
    const char* name;
    uint32_t at;
    uint8_t value;
    int valid;
};

const DesignCase kDesigns[] = {
    { "Valid", 1220, 0, 1 }, { "Width31", 0, 31, 0 }, { "Height21", 1, 21, 0 }, { "WidthZero", 0, 0, 0 },
    { "OnePlayer", 1219, 1, 0 }, { "FivePlayers", 1219, 5, 0 }, { "SameArmies", 1222, 1, 0 }, { "Army6", 1221, 6, 0 },
    { "UnitOfPlayer3", 1227, 0x81, 0 }, { "UnitType27", 1227, 27, 0 }, { "UnitTypeZeroOfPlayer2", 1227, 0x40, 0 },
    { "CellCode1025", 3, 4, 0 }, // high byte of cell 0: 4 x 256 + 1 = 1025
};

class RetailDesignTest : public kest_test::TableTest<DesignCase> { };

KEST_TABLE_TEST(RetailDesignTest, KeepsTheMapInvariants)
{
    kit::Bytes record = kit::save_design_record();
    record[table_row().at] = table_row().value;
    EXPECT_EQ(port_retail_design_record_valid(record.data()), table_row().valid);
}

KEST_TABLE(Designs, RetailDesignTest, kest_test::table_rows(kDesigns), CaseName());

TEST_F(RetailImageTest, AnInvalidDesignRecordIsAbsentAndFiftyOneUnitsAreTooMany)
{
    kit::Bytes record = kit::save_design_record();
    record[0] = 30; // 30 x 3 cells: 51 units of player 1 fit
    for (uint32_t cell = 0; cell < 51; ++cell)
        record[1227 + cell] = 0x01;
    EXPECT_EQ(port_retail_design_record_valid(record.data()), 0);
    record[1227 + 50] = 0;
    EXPECT_EQ(port_retail_design_record_valid(record.data()), 1);

    kit::Bytes decoded = kit::save_decoded({ 7 });
    decoded[kit::save_decoded_at(7)] = 31;
    ASSERT_EQ(decode(kit::SaveImage::from_decoded(decoded).raw()), kValid);
    EXPECT_FALSE(has(7));
}

} // namespace
} // namespace retail_image_test
