/*
 * Builds ui_data.bin images with the fixture builder, loads them through the shell's own loader
 * and checks what ends up in the text and glyph tables. Most tests write a file into a temporary
 * folder that KEST_DATA names, call the loader or let Text_Get call it, then read
 * native_ui::ui_data and ui_glyphs. Those tables are shared by the whole process, so the fixture
 * resets the modules around each test. The damage table feeds one broken file per row and expects
 * a single message with the tables left as they were. UiParse goes straight to the parser, with
 * neither folder nor environment.
 */
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_ui.h"
#include "platform/fs.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/native_ui_writer.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace native_ui_test {
namespace {

// Works for any case struct with a `name` member. GoogleTest uses the result as part of the test
// name, so the names in one table must be non-empty, unique and made of letters and digits.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param)
{
    return param.param.name;
}

// Compared as the whole output, newline included, so a second message or a changed word in the
// loader fails the damage and log tests.
const char kInvalidLine[] = "Native data: ui_data.bin has invalid font/text records.\n";

// A prepared folder named by KEST_DATA, and the ui data forgotten before and after each test.
class UiDataTest : public ::testing::Test {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    // Loads with standard error captured; answers the load's result and stores the text.
    int load_capturing()
    {
        // Each call replaces `err`, so a test that loads twice has to check the first output
        // before the second load.
        testing::internal::CaptureStderr();
        int result = port_native_ui_load();
        err = testing::internal::GetCapturedStderr();
        return result;
    }

    // Declaration order matters: the folder is built from the path of `dir`, and the variable from
    // the folder. Members are constructed before SetUp and destroyed, in reverse, after TearDown,
    // so both resets run while the folder exists.
    kit::TempDir dir { "ui" };
    kit::PreparedFolder folder { dir.path() };
    kit::ScopedEnv env { "KEST_DATA", folder.native_dir().c_str() };
    std::string err;
};

TEST_F(UiDataTest, LoadsTextsAndGlyphs)
{
    kit::UiDataBuilder builder;
    ASSERT_TRUE(builder.write(folder));
    ASSERT_EQ(load_capturing(), 1);
    EXPECT_EQ(err, "");

    EXPECT_STREQ(Text_Get(builder.first_id(0)), "Fire");
    EXPECT_STREQ(Text_Get(builder.first_id(0) + 1), "Wait");
    EXPECT_STREQ(Text_Get(builder.first_id(1)), "Infantry");
    EXPECT_EQ(Text_Get(builder.first_id(1) + 1), nullptr) << "entry without a string";
    EXPECT_STREQ(Text_Get(builder.first_id(1) + 2), "Tank");
    EXPECT_STREQ(Text_Get(builder.first_id(20)), "Capture");
    EXPECT_STREQ(Text_Get(0), "Yes");
    EXPECT_STREQ(Text_Get(1), "No");
    EXPECT_EQ(Text_Get(2), nullptr) << "index past the bank's count";
    EXPECT_EQ(Text_Get(builder.first_id(5)), nullptr) << "empty bank";

    for (uint32_t glyph = 0; glyph < kGlyphCount; ++glyph) {
        EXPECT_EQ(ui_glyphs.Ov000_gGlyphWidths[glyph], builder.glyph_width_of(glyph)) << glyph;
        // Compares addresses: the pointer table must point into ui_data's own pixel storage. It is
        // an ASSERT because the memcmp below reads through the pointer.
        ASSERT_EQ(ui_glyphs.Ov000_gGlyphPixels[glyph], native_ui::ui_data.glyph_pixels[glyph]) << glyph;
        EXPECT_EQ(std::memcmp(ui_glyphs.Ov000_gGlyphPixels[glyph], builder.glyph(glyph).data(), kGlyphBytes), 0)
            << glyph;
    }
}

// One text and the character port_font_missing_glyph must answer for it. The first character that
// cannot be shown wins: "ACB" gives 'C', although 'B' cannot be shown either.
struct GlyphCase {
    const char* name;
    const char* text;
    uint8_t missing; // the character named, 0 for none
};

// Glyphs of the case font: 'A' has body pixels (value 10), 'B' only outline pixels, 'C' has width 0; the blank and
// control characters are never asked for.
const GlyphCase kGlyphCases[] = {
    { "AllShown", "AA A\rA", 0 },
    { "OnlyOutline", "AAB", 'B' },
    { "NoWidth", "ACB", 'C' },
    { "Empty", "", 0 },
};

class FontGlyphTest : public UiDataTest, public kest_test::TableRow<GlyphCase> { };

KEST_TABLE_TEST(FontGlyphTest, NamesTheFirstCharacterTheFontCannotShow)
{
    kit::UiDataBuilder builder;
    // In the pictures '.' is blank, '1' an outline pixel and 'A' a body pixel. 'C' gets body
    // pixels on purpose, so its zero width alone must make it count as missing.
    builder.glyph_width('A', 3).glyph_picture('A', { ".A.", "AAA", "1A1" });
    builder.glyph_width('B', 3).glyph_picture('B', { ".1.", "111", "1.1" });
    builder.glyph_width('C', 0).glyph_picture('C', { "AAA" });
    // With width 0 these two would be reported like 'C' if the check did not skip them, which is
    // what gives the "AA A\rA" row its value.
    builder.glyph_width(' ', 0).glyph_width('\r', 0);
    ASSERT_TRUE(builder.write(folder));
    ASSERT_EQ(load_capturing(), 1);
    EXPECT_EQ(port_font_missing_glyph(table_row().text), table_row().missing);
}

KEST_TABLE(Glyphs, FontGlyphTest, kest_test::table_rows(kGlyphCases), CaseName<GlyphCase>);

TEST_F(UiDataTest, LoadsOnceAndTextGetLoadsOnFirstUse)
{
    kit::UiDataBuilder builder;
    ASSERT_TRUE(builder.write(folder));
    EXPECT_STREQ(Text_Get(builder.first_id(0)), "Fire") << "Text_Get loads the data itself";
    // Kept to show that the later load leaves the same string block in place instead of allocating
    // another.
    const char* block = native_ui::ui_data.strings;
    ASSERT_NE(block, nullptr);

    // With the file gone, a second load can answer 1 only from what is already in memory.
    ASSERT_TRUE(platform::remove_file(folder.native_path("ui_data.bin")));
    EXPECT_EQ(load_capturing(), 1);
    EXPECT_EQ(err, "") << "a loaded file is not opened again";
    EXPECT_EQ(native_ui::ui_data.strings, block);
}

TEST_F(UiDataTest, MissingFileGivesTheOpenerMessageOnly)
{
    EXPECT_EQ(load_capturing(), 0);
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // line depends on the temporary path.
    EXPECT_EQ(err.rfind("Native data: could not open ui_data.bin (KEST_DATA=", 0), 0u) << err;
    EXPECT_EQ(err.find("invalid font/text"), std::string::npos);
    EXPECT_EQ(native_ui::ui_data.strings, nullptr);

    // No reset happens in between, so a repeated message shows that Text_Get tries the load again
    // after a failure.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Text_Get(0), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("could not open ui_data.bin"), std::string::npos);
}

TEST_F(UiDataTest, AcceptsTheLargestStringCount)
{
    kit::UiDataBuilder builder;
    // Fills up to the limit with strings that belong to no bank, so the bank records stay as they
    // were.
    builder.unbanked_strings(kUiMaxStrings - builder.string_count());
    ASSERT_EQ(builder.string_count(), kUiMaxStrings);
    ASSERT_TRUE(builder.write(folder));
    ASSERT_EQ(load_capturing(), 1) << err;
    EXPECT_STREQ(Text_Get(builder.first_id(0) + 1), "Wait");
    // The unbanked strings follow the last bank, so the number of one is its index minus the end
    // of bank 47. If that bank ended at index 10, entry 10 would hold unbanked text 0 and entry 12
    // text 2.
    EXPECT_STREQ(native_ui::ui_data.entries[kUiMaxStrings - 1],
        kit::UiDataBuilder::unbanked_text(kUiMaxStrings - 1 - builder.first_index(47) - builder.bank_size(47)).c_str());
}

TEST_F(UiDataTest, RetriesAfterAFailure)
{
    // A last byte other than zero gets the file refused. The good file then replaces it under the
    // same name with no reset, so a remembered failure would show up in the second load.
    ASSERT_TRUE(kit::UiDataBuilder().block_last_byte('z').write(folder));
    ASSERT_EQ(load_capturing(), 0);
    ASSERT_TRUE(kit::UiDataBuilder().write(folder));
    EXPECT_EQ(load_capturing(), 1);
    EXPECT_STREQ(Text_Get(0), "Yes");
}

// ---- Structure rules ------------------------------------------------------------------------------------------

struct DamageCase {
    const char* name;
    kit::Bytes (*make)();
};

// Drops one byte and leaves the stored sizes alone, so the header promises more than the file
// holds.
kit::Bytes truncated()
{
    kit::Bytes bytes = kit::UiDataBuilder().bytes();
    bytes.pop_back();
    return bytes;
}

// First ids must fall strictly from bank to bank; here bank 1 repeats that of bank 0.
kit::Bytes equal_first_ids()
{
    kit::UiDataBuilder b;
    return b.bank_record(1, b.first_id(0), b.first_index(1), b.bank_size(1)).bytes();
}

// Bank 3 starts above bank 0, which breaks the falling order that the lookup by first id relies
// on.
kit::Bytes rising_first_ids()
{
    kit::UiDataBuilder b;
    return b.bank_record(3, b.first_id(0) + 1, b.first_index(3), b.bank_size(3)).bytes();
}

// The bank is empty, so no string would be read through it, yet its start must still lie within
// the string count.
kit::Bytes first_index_past_count()
{
    kit::UiDataBuilder b;
    return b.bank_record(5, b.first_id(5), b.string_count() + 1, 0).bytes();
}

// The start is valid, but two entries from the last index run one past the end: with 10 strings,
// indices 9 and 10.
kit::Bytes bank_count_past_count()
{
    kit::UiDataBuilder b;
    return b.bank_record(5, b.first_id(5), b.string_count() - 1, 2).bytes();
}

// Valid offsets run from 0 to the block size minus 1; UiParse accepts that upper end.
kit::Bytes offset_equal_to_block_size()
{
    kit::UiDataBuilder b;
    return b.string_offset(2, b.block_size()).bytes();
}

// Numeric rows sit one step outside a limit: 47 and 49 around 48 banks, width 9 over 8, block size
// 2097153 = 2 * 1024 * 1024 + 1. "Empty" writes a file of no bytes, which must give the
// invalid-records line and not the opener's message.
const DamageCase kDamageCases[] = {
    { "OtherMagic", [] { return kit::UiDataBuilder().magic("KEU2").bytes(); } },
    { "FortySevenBanks", [] { return kit::UiDataBuilder().stored_bank_count(47).bytes(); } },
    { "FortyNineBanks", [] { return kit::UiDataBuilder().stored_bank_count(49).bytes(); } },
    { "TooManyStrings", [] { return kit::UiDataBuilder().stored_string_count(16385).bytes(); } },
    { "EmptyStringBlock", [] { return kit::UiDataBuilder().stored_block_size(0).bytes(); } },
    { "StringBlockTooLarge", [] { return kit::UiDataBuilder().stored_block_size(2097153).bytes(); } },
    { "GlyphWiderThanEight", [] { return kit::UiDataBuilder().glyph_width(65, 9).bytes(); } },
    { "EqualFirstIds", equal_first_ids },
    { "RisingFirstIds", rising_first_ids },
    { "FirstIndexPastStrings", first_index_past_count },
    { "BankRunsPastStrings", bank_count_past_count },
    { "OffsetEqualToBlockSize", offset_equal_to_block_size },
    { "BlockFirstByteNotZero", [] { return kit::UiDataBuilder().block_first_byte('a').bytes(); } },
    { "BlockLastByteNotZero", [] { return kit::UiDataBuilder().block_last_byte('a').bytes(); } },
    { "ByteAfterTheBlock", [] { return kit::UiDataBuilder().trailing_bytes(1).bytes(); } },
    { "LastByteMissing", truncated },
    { "Empty", [] { return kit::Bytes {}; } },
};

class UiDamageTest : public UiDataTest, public kest_test::TableRow<DamageCase> { };

KEST_TABLE_TEST(UiDamageTest, IsRefusedWithTheOneMessageAndChangesNoTable)
{
    // Tables filled with markers, as if an earlier state were in place.
    for (UiTextBank& bank : native_ui::ui_data.banks)
        bank = { 0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC };
    std::memset(native_ui::ui_data.glyph_pixels, 0x5C, sizeof(native_ui::ui_data.glyph_pixels));
    std::memset(ui_glyphs.Ov000_gGlyphWidths, 0x7E, sizeof(ui_glyphs.Ov000_gGlyphWidths));
    // Static because the table outlives the test body, and the check at the end compares this
    // address, not the characters.
    static const char kMarker[] = "marker";
    for (const char*& entry : native_ui::ui_data.entries)
        entry = kMarker;

    ASSERT_TRUE(folder.write_native("ui_data.bin", table_row().make()));
    EXPECT_EQ(load_capturing(), 0);
    EXPECT_EQ(err, kInvalidLine);

    EXPECT_EQ(native_ui::ui_data.strings, nullptr);
    for (const UiTextBank& bank : native_ui::ui_data.banks) {
        ASSERT_EQ(bank.first_id, 0xAAAAAAAAu);
        ASSERT_EQ(bank.first_index, 0xBBBBBBBBu);
        ASSERT_EQ(bank.count, 0xCCCCCCCCu);
    }
    for (uint32_t glyph = 0; glyph < kGlyphCount; ++glyph) {
        ASSERT_EQ(native_ui::ui_data.glyph_pixels[glyph][kGlyphBytes - 1], 0x5C);
        ASSERT_EQ(ui_glyphs.Ov000_gGlyphWidths[glyph], 0x7E);
        // These pointers were not marked above; they must still be null, so a refused file
        // publishes no glyph.
        ASSERT_EQ(ui_glyphs.Ov000_gGlyphPixels[glyph], nullptr);
    }
    for (const char* entry : native_ui::ui_data.entries)
        ASSERT_EQ(entry, kMarker);
}

KEST_TABLE(UiData, UiDamageTest, kest_test::table_rows(kDamageCases), CaseName<DamageCase>);

// The refusal reaches the diagnostic log too, as on standard error.
TEST_F(UiDataTest, ARefusalReachesTheLogAsOnStandardError)
{
    // The log is opened before the load, so that the message can reach it, and closed before it is
    // read back.
    const std::string log = dir / "kest-debug.log";
    ASSERT_EQ(port_diagnostic_open(log.c_str()), 0);
    ASSERT_TRUE(folder.write_native("ui_data.bin", kit::UiDataBuilder().stored_bank_count(49).bytes()));
    EXPECT_EQ(load_capturing(), 0);
    port_diagnostic_close();
    EXPECT_EQ(err, kInvalidLine);
    EXPECT_EQ(kit::read_text(log), kInvalidLine);
}

TEST(UiParse, AcceptsTheLimitsOfEachRule)
{
    kit::UiDataBuilder builder;
    // Width 8 is the widest accepted; the damage table holds the 9 that is refused.
    builder.glyph_width(3, 8);
    kit::Bytes bytes = builder.bytes();
    auto parsed = std::make_unique<native_ui::UiParsed>();
    ASSERT_TRUE(native_ui::parse_ui(bytes.data(), bytes.size(), parsed.get()));
    EXPECT_EQ(parsed->widths[3], 8);
    EXPECT_EQ(parsed->offsets.size(), builder.string_count());
    // The second entry of bank 1 has no string, and the parser keeps the marker for it instead of
    // an offset.
    EXPECT_EQ(parsed->offsets[builder.first_index(1) + 1], kUiNoString);
    EXPECT_EQ(parsed->block.size(), builder.block_size());

    kit::UiDataBuilder lastOffset;
    kit::Bytes edge = lastOffset.string_offset(0, lastOffset.block_size() - 1).bytes();
    EXPECT_TRUE(native_ui::parse_ui(edge.data(), edge.size(), parsed.get())) << "offset s - 1 names the last NUL";
}

// ---- Text ids -------------------------------------------------------------------------------------------------

struct LookupCase {
    const char* name;
    uint32_t id;
    const char* text; // nullptr: no text
};

// Banks 0..44 high up, then 0x02000000, 0x01000003 and 0x10 (below them nothing).
std::array<uint32_t, 48> lookup_first_ids()
{
    // Bank 44 comes to 0xC4000000, still above bank 45, so all 48 ids fall strictly as the loader
    // requires.
    std::array<uint32_t, 48> ids {};
    for (uint32_t bank = 0; bank < 45; ++bank)
        ids[bank] = 0xF0000000u - bank * 0x01000000u;
    ids[45] = 0x02000000;
    ids[46] = 0x01000003;
    ids[47] = 0x00000010;
    return ids;
}

// The bank is the first, going down, whose first id is not above the id; the index is then the
// id's low bits. For 0x01000005 that is bank 46 and index 5, "second-5"; the distance from
// 0x01000003 would give 2. For 0x11 it is index 17 of bank 47, where "Yes" and "No" come first, so
// "low-15".
const LookupCase kLookupCases[] = {
    { "IndexIsTheLowBitsNotTheDistance", 0x01000005, "second-5" },
    { "FirstEntryOfTheMiddleBank", 0x01000003, "second-3" },
    { "IndexPastTheBankTriesNoOtherBank", 0x01000007, nullptr }, // the last bank has an entry 7
    { "HighestIndexOfTheMiddleBank", 0x01FFFFFF, nullptr },
    { "TopBank", 0x02000001, "first-1" },
    { "LastBankIndexIsTheLowBits", 0x00000011, "low-15" },
    { "PastTheLastBank", 0x00000014, nullptr },
    { "BelowEveryBank", 0x0000000F, nullptr },
    { "HighBank", 0xF0000001, "Wait" },
};

class UiLookupTest : public UiDataTest, public kest_test::TableRow<LookupCase> { };

KEST_TABLE_TEST(UiLookupTest, FindsTheBankByFirstId)
{
    // The default texts keep their banks ("Fire" in bank 0, "Yes" and "No" in bank 47); the low banks get more.
    kit::UiDataBuilder builder;
    builder.first_ids(lookup_first_ids());
    for (uint32_t index = 0; index < 2; ++index)
        builder.add_text(45, "first-" + std::to_string(index));
    for (uint32_t index = 0; index < 6; ++index)
        builder.add_text(46, "second-" + std::to_string(index));
    // With "Yes" and "No" this makes 20 entries, indices 0 to 19, so id 0x14 (20) is the first one
    // past the end.
    for (uint32_t index = 0; index < 18; ++index)
        builder.add_text(47, "low-" + std::to_string(index));
    ASSERT_TRUE(builder.write(folder));

    const LookupCase& c = table_row();
    const char* text = Text_Get(c.id);
    // The streamed text is evaluated only when the check fails, and then it is not null.
    if (c.text == nullptr)
        EXPECT_EQ(text, nullptr) << text;
    else
        EXPECT_STREQ(text, c.text);
}

KEST_TABLE(UiData, UiLookupTest, kest_test::table_rows(kLookupCases), CaseName<LookupCase>);

} // namespace
} // namespace native_ui_test
