/*
 * Checks that a load turns the native data files into the game's global tables, or reports a
 * damaged file and leaves the tables alone. Builders hold the fixture payloads; a test may alter
 * them, writes them into a temporary folder that KEST_DATA points to, and then runs the load with
 * standard error captured. Successful loads are compared with the bytes still held in the
 * builders, so no expected table is typed out by hand. Failure rows each damage one file and
 * return the exact message expected. The tables are process-wide state, so the fixture resets the
 * modules around each test; the last group loads the corner file alone and checks its palette
 * choice.
 */
#include "game/battle_view/corner_data.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "platform/fs.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace native_battle_art_test {
namespace {

// Turns a row's `name` into the last part of the test's name. GoogleTest accepts only letters,
// digits and underscores there and needs the names in one table to be unique, so new rows must
// keep to that.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param)
{
    return param.param.name;
}

// Builds the number by shifting, so the result doesn't depend on the host's byte order: bytes 34
// 12 (hex) with width 2 give 0x1234. `width` may be at most 4, as a larger one would shift past 32
// bits, and the caller must keep `at + width` inside `bytes`, since nothing here checks it.
uint32_t le_value(const kit::Bytes& bytes, size_t at, uint32_t width)
{
    uint32_t value = 0;
    for (uint32_t index = 0; index < width; ++index)
        value |= static_cast<uint32_t>(bytes[at + index]) << (8 * index);
    return value;
}

// True when a table holds `bytes` decoded as little-endian elements of `width` bytes.
::testing::AssertionResult holds_decoded(const void* table, const kit::Bytes& bytes, uint32_t width)
{
    // Reading the table as raw bytes lets one helper serve tables of different element types and
    // dimensions; the table must be at least as long as `bytes`.
    const uint8_t* raw = static_cast<const uint8_t*>(table);
    // Only whole elements are compared. A tail shorter than `width` is skipped and empty `bytes`
    // succeed at once, so the slice passed in should be a multiple of `width`.
    for (size_t at = 0; at + width <= bytes.size(); at += width) {
        uint32_t value = 0;
        std::memcpy(&value, raw + at, width); // the host's order, low bytes first on the hosts we build for
        uint32_t expected = le_value(bytes, at, width);
        if (width == 2)
            value &= 0xFFFF;
        else if (width == 1)
            value &= 0xFF;
        if (value != expected)
            return ::testing::AssertionFailure()
                << "element at byte " << at << " is " << value << ", want " << expected;
    }
    return ::testing::AssertionSuccess();
}

// Copies `count` bytes starting at `at`. The range is not checked, so it must lie inside `bytes`.
kit::Bytes slice(const kit::Bytes& bytes, size_t at, size_t count)
{
    return kit::Bytes(
        bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
}

// Shared fixture. GoogleTest builds a new object for each test, so builder changes and the
// temporary folder don't carry over, while the loaded tables are globals and need the resets in
// SetUp and TearDown.
class BattleArtTest : public ::testing::Test {
protected:
    // A load that already succeeded is answered without reading files, so without this reset a
    // test could see the tables of an earlier one.
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    // Captures only what the load itself prints, so output from writing the fixture files stays
    // out of `err`. Each call replaces `err`, and the result is 1 for success and 0 for failure.
    int load_capturing()
    {
        testing::internal::CaptureStderr();
        int result = port_native_battle_art_load();
        err = testing::internal::GetCapturedStderr();
        return result;
    }

    // The order of these members matters: `folder` is built from the path of `dir`, and `env` from
    // the folder inside it. They are destroyed in reverse, so the variable goes before the
    // directory it names.
    kit::TempDir dir { "battle-art" };
    kit::PreparedFolder folder { dir.path() };
    kit::ScopedEnv env { "KEST_DATA", folder.native_dir().c_str() };
    // Starts with valid default contents for all the files; a test changes a builder before
    // writing it, and later compares the tables with the same builder.
    kit::BattleArtFiles files;
    std::string err;
};

TEST_F(BattleArtTest, FillsTheLandCutsceneAndFactoryTables)
{
    ASSERT_TRUE(files.write(folder));
    ASSERT_EQ(load_capturing(), 1) << err;
    EXPECT_EQ(err, "");

    // The land payload starts with 16 names of 10 bytes in four groups of four: tiles, flat, pal,
    // bg_pal. One name is taken from each group at a different position, so swapped groups or a
    // wrong stride show up.
    EXPECT_STREQ(battle_art.land_tiles[0], "/bmap/t0");
    EXPECT_STREQ(battle_art.land_flat[1], "/bmap/f1");
    EXPECT_STREQ(battle_art.land_pal[2], "/bmap/p2");
    EXPECT_STREQ(battle_art.land_bg_pal[3], "/bmap/b3");
    // The palettes follow the names, at 16 * 10 = 160, and their 384 bytes bring the payload to
    // 544.
    EXPECT_TRUE(holds_decoded(battle_art.land_owner_palettes, slice(files.land.payload(), 160, 384), 2));

    // The three blocks lie back to back: 47836 + 648 = 48484, and 12 more bytes end the payload at
    // 48496, the size the loader demands.
    const kit::Bytes& cutscene = files.cutscene.payload();
    EXPECT_TRUE(holds_decoded(battle_art.port_battle_data, slice(cutscene, 0, 47836), 1));
    EXPECT_TRUE(holds_decoded(battle_art.port_unit_sounds, slice(cutscene, 47836, 648), 4));
    EXPECT_TRUE(holds_decoded(battle_art.port_unit_cue_lengths, slice(cutscene, 48484, 12), 1));

    // `sections` is the fixed part of the factory payload, before the icon records. The offsets
    // below run on from block to block and end at 36102 + 28 = 36130, the number that the factory
    // failure rows build on.
    const kit::Bytes& sections = files.factory.sections();
    EXPECT_TRUE(holds_decoded(battle_art.factory_pictures, slice(sections, 0, 25920), 1));
    // The last entry of the table is checked, so a wrong stride in either dimension would miss it.
    // The files take 27 * 6 * 32 = 5184 bytes after the pictures, from 25920 to 31104.
    EXPECT_STREQ(battle_art.move_files[26][5], "/move/u26_5");
    // The default fixture repeats 3, 4, 5, 6 over the unit types, so neighbours differ and a
    // shifted copy fails; type 26 gives 3 + 26 % 4 = 5.
    for (uint32_t type = 0; type < 27; ++type)
        EXPECT_EQ(battle_art.port_unit_map_steps[type], 3 + type % 4) << type;
    EXPECT_TRUE(holds_decoded(battle_art.port_unit_map_sounds, slice(sections, 31158, 54), 2));
    EXPECT_TRUE(holds_decoded(battle_art.port_unit_map_cargo_sounds, slice(sections, 31212, 54), 2));
    EXPECT_TRUE(holds_decoded(battle_art.info_production_frame, slice(sections, 31266, 868), 1));
    EXPECT_TRUE(holds_decoded(battle_art.info_small_font, slice(sections, 32134, 2048), 1));
    EXPECT_TRUE(holds_decoded(battle_art.factory_icon_palettes, slice(sections, 34182, 192), 4));
    EXPECT_TRUE(holds_decoded(battle_art.factory_targets, slice(sections, 34374, 1728), 1));
    EXPECT_TRUE(holds_decoded(battle_art.factory_move_icons, slice(sections, 36102, 28), 1));
}

TEST_F(BattleArtTest, BuildsTheIconTableFromTheRecords)
{
    // A large icon beside the default ones: 32 by 32 tiles at 32 bytes each is 32768 bytes of
    // pixels. A width of 33 is refused by a failure row below.
    files.factory.add_icon(kit::FactoryBuilder::icon(100, 32, 32, 3));
    ASSERT_TRUE(files.write(folder));
    ASSERT_EQ(load_capturing(), 1) << err;

    // Counting the filled slots catches stray entries that the loop over the records can't see,
    // since that loop visits only indices that have a record.
    uint32_t filled = 0;
    for (const FactoryIcon& icon : battle_art.factory_icons)
        filled += icon.tiles != nullptr ? 1 : 0;
    EXPECT_EQ(filled, files.factory.icons().size());
    for (const kit::FactoryBuilder::Icon& record : files.factory.icons()) {
        SCOPED_TRACE("icon " + std::to_string(record.index));
        const FactoryIcon& icon = battle_art.factory_icons[record.index];
        // Records give sizes in tiles and the table gives them in pixels, 8 to a tile, so the
        // added icon becomes 256 by 256.
        EXPECT_EQ(icon.width, record.width * 8u);
        EXPECT_EQ(icon.height, record.height * 8u);
        EXPECT_EQ(icon.palette, record.palette);
        // Stops here on null, because the memcmp below would read through the pointer.
        ASSERT_NE(icon.tiles, nullptr);
        EXPECT_EQ(std::memcmp(icon.tiles, record.tiles.data(), record.tiles.size()), 0);
    }
    // The fixture has no record for index 1, so that slot must stay empty.
    EXPECT_EQ(battle_art.factory_icons[1].tiles, nullptr);
    EXPECT_EQ(battle_art.factory_icons[1].width, 0u);
}

TEST_F(BattleArtTest, CopiesTheFieldRecordsInOrder)
{
    // The values are chosen to expose narrowing and sign errors: a negative x, a z that needs more
    // than 16 bits, and angles at or above 0x8000 that must not come back negative.
    files.field.camera_preset(2, -1000, 2000, 300000, 0x4000, 0x8000, 0xC000, 15, 10);
    ASSERT_TRUE(files.write(folder));
    ASSERT_EQ(load_capturing(), 1) << err;

    // Adds up the sizes in the loader's own record list and compares each start with the
    // builder's. Both sides must agree on order and size with no gaps, otherwise bytes would land
    // in the wrong table.
    uint32_t offset = 0;
    for (uint32_t record = 0; record < kFieldTableCount; ++record) {
        const native_battle_art::FieldRecord& field = native_battle_art::kFieldRecords[record];
        SCOPED_TRACE(field.name);
        // Asserted, not just expected: after one wrong boundary all later comparisons would fail
        // too and hide the first cause.
        ASSERT_EQ(offset, kit::FieldBuilder::record_offset(record)) << "record boundary";
        ASSERT_EQ(field.bytes, kit::FieldBuilder::record_size(record));
        // A record with element 0 has no width to decode with, and a width of 0 would keep
        // holds_decoded at the same offset forever. Its place and size are still checked above.
        if (field.element != 0) {
            EXPECT_TRUE(holds_decoded(field.table, files.field.record(record), field.element));
        }
        offset += field.bytes;
    }
    EXPECT_EQ(offset, kFieldPayloadSize);

    // Pins some names to their positions, so a record inserted or moved in the list fails here
    // even if the builder was changed in the same way.
    EXPECT_STREQ(native_battle_art::kFieldRecords[0].name, "art_data_0216826c_u32");
    EXPECT_STREQ(native_battle_art::kFieldRecords[58].name, "gSineTable");
    EXPECT_STREQ(native_battle_art::kFieldRecords[104].name, "gCameraPresets");
    EXPECT_STREQ(native_battle_art::kFieldRecords[131].name, "art_gCoPickOrder_u8");
    EXPECT_EQ(kit::FieldBuilder::record_offset(104), 55045u);
    // The last record starts at 65358 and holds 27 bytes, which gives the payload size of 65385.
    EXPECT_EQ(kit::FieldBuilder::record_offset(131), 65358u);

    const CameraPreset& preset = gCameraPresets[2];
    EXPECT_EQ(preset.x, -1000);
    EXPECT_EQ(preset.y, 2000);
    EXPECT_EQ(preset.z, 300000);
    EXPECT_EQ(preset.angle_x, 0x4000);
    EXPECT_EQ(preset.angle_y, 0x8000);
    EXPECT_EQ(preset.angle_z, 0xC000);
    EXPECT_EQ(preset.view_width, 15);
    EXPECT_EQ(preset.view_height, 10);

    kit::Bytes sine = files.field.record(58);
    // Element 1 of a 16-bit table starts at byte 2. The cast restores the sign: le_value returns
    // 0xFFFF as 65535, while the table would hold -1.
    EXPECT_EQ(gSineTable[1], static_cast<int16_t>(le_value(sine, 2, 2)));
    EXPECT_EQ(std::memcmp(art_gCoPickOrder_u8, files.field.record(131).data(), 27), 0);
    EXPECT_EQ(std::memcmp(gBmapDir, files.field.record(68).data(), 6), 0);
}

// Every table that the record list of field_v3.bin defines, by name, with its bytes.
std::map<std::string, kit::Bytes> field_tables()
{
    std::map<std::string, kit::Bytes> tables;
// The list is included with this macro defined, so each of its entries becomes a statement that
// copies `bytes` bytes from the named global into the map. These are copies, so a result taken
// before a reset keeps the loaded contents.
#define KEST_FIELD_TABLE(name, type, dims, bytes)                                                                      \
    tables[#name]                                                                                                      \
        = kit::Bytes(reinterpret_cast<const uint8_t*>(&name), reinterpret_cast<const uint8_t*>(&name) + bytes);
#include "game/shell/data/native_field_tables.inc"
#undef KEST_FIELD_TABLE
    return tables;
}

// The module's reset clears every table of the record list, and a load after it fills them again as the first did.
TEST_F(BattleArtTest, TheResetClearsEveryFieldTableAndALoadFillsThemAgain)
{
    ASSERT_TRUE(files.write(folder));
    ASSERT_EQ(load_capturing(), 1) << err;
    const std::map<std::string, kit::Bytes> loaded = field_tables();
    // A name listed twice would share one map entry and make the count too small.
    ASSERT_EQ(loaded.size(), kFieldTableCount);
    // Needed for the reset check to mean anything: a table that was zero even after the load would
    // pass as cleared.
    for (const auto& [name, bytes] : loaded)
        EXPECT_NE(bytes, kit::Bytes(bytes.size(), 0)) << name << " is not filled by its load";

    port_native_battle_art_reset();
    for (const auto& [name, bytes] : field_tables())
        EXPECT_EQ(bytes, kit::Bytes(bytes.size(), 0)) << name << " is not cleared by the reset";

    // The reset must also forget that a load has succeeded; otherwise this call would return 1 at
    // once and leave the tables zero.
    ASSERT_EQ(load_capturing(), 1) << err;
    EXPECT_EQ(field_tables(), loaded);
}

TEST_F(BattleArtTest, LoadsOnceAndNeedsNoFileAfterwards)
{
    ASSERT_TRUE(files.write(folder));
    ASSERT_EQ(load_capturing(), 1) << err;
    // With the files gone, the second call can succeed only by relying on the first load. The
    // reset in TearDown ends that state for the next test.
    for (const char* name : { "land.bin", "cutscene.bin", "factory.bin", "corner.bin", "field_v3.bin" })
        ASSERT_TRUE(platform::remove_file(folder.native_path(name)));
    EXPECT_EQ(load_capturing(), 1);
    EXPECT_EQ(err, "");
    EXPECT_NE(battle_art.factory_icons[335].tiles, nullptr);
}

TEST_F(BattleArtTest, AcceptsAShortLandNameWithItsNul)
{
    // The nine characters and their terminator fill the 10-byte field exactly. Name 5 is the
    // second of the second group, hence land_flat[1]. The failure row with one more character
    // covers the other side of this limit.
    files.land.name(5, "/bmap/abc");
    ASSERT_TRUE(files.write(folder));
    ASSERT_EQ(load_capturing(), 1) << err;
    EXPECT_STREQ(battle_art.land_flat[1], "/bmap/abc");
}

TEST_F(BattleArtTest, KeepsTheFactoryPayloadAfterACornerFailure)
{
    // Makes corner.bin unacceptable while factory.bin stays valid, so the load fails after the
    // factory payload has been accepted.
    files.corner.language_size(0);
    ASSERT_TRUE(files.write(folder));
    ASSERT_EQ(load_capturing(), 0);
    EXPECT_EQ(err, "Native data: corner.bin rejected.\n");
    EXPECT_EQ(battle_art.factory_icons[335].tiles, nullptr) << "nothing is published before the whole load succeeds";

    // With factory.bin removed, the next load can get the icons only from the payload kept by the
    // failed one.
    ASSERT_TRUE(platform::remove_file(folder.native_path("factory.bin")));
    files.corner.language_size(1);
    // Writes only the corner file; writing the whole set would bring factory.bin back and the test
    // would prove nothing.
    ASSERT_TRUE(files.corner.write(folder));
    ASSERT_EQ(load_capturing(), 1) << err;
    EXPECT_EQ(err, "");
    ASSERT_NE(battle_art.factory_icons[335].tiles, nullptr);
    // Icon 335 is the last default record, and the comparison covers 8 tiles of 32 bytes, 256 in
    // all.
    EXPECT_EQ(std::memcmp(battle_art.factory_icons[335].tiles, files.factory.icons().back().tiles.data(), 8 * 32), 0);
}

// ---- Failures -------------------------------------------------------------------------------------------------

// One damage: changes the builders or replaces a file, and answers the expected standard error.
struct FailureCase {
    // Becomes part of the test's name through CaseName.
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything. The function
    // must leave a complete set of files in the folder, with one of them damaged.
    std::string (*damage)(kit::BattleArtFiles& files, const kit::PreparedFolder& folder);
};

// Writes all files, then gives `name` other bytes.
void write_with(
    kit::BattleArtFiles& files, const kit::PreparedFolder& folder, const char* name, const kit::Bytes& bytes)
{
    // The whole set is written first so that the damaged file is the only thing wrong. A failed
    // ASSERT leaves just this helper; the calling lambda goes on, but the test is already marked
    // as failed.
    ASSERT_TRUE(files.write(folder));
    ASSERT_TRUE(folder.write_native(name, bytes));
}

// Two lines are expected: the place where reading stopped, then the rejection. `size` is the
// length of the payload, not of the file with its container.
std::string factory_offset_line(uint64_t offset, uint64_t size)
{
    return "Native data: factory.bin invalid picture, target or icon record (offset " + std::to_string(offset) + " of "
        + std::to_string(size) + ").\nNative data: factory.bin rejected.\n";
}

// Offset of the icon records' end in the default factory payload.
size_t icons_end(const kit::FactoryBuilder& factory)
{
    // The icon records come last in the payload, so its length is also their end. Rows that append
    // an icon must call this first, or the new record would be counted in.
    return factory.payload().size();
}

// For factory rows the reported offset tells how far reading got. A block or header that is cut
// short reports its own start, bad contents in the fixed sections report their end at 36130, and a
// bad icon reports the byte after its 8-byte header, before its tiles.
const FailureCase kFailureCases[] = {
    { "LandDigest",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            // Only the digest is altered, so the payload itself would have been accepted.
            write_with(f, folder, "land.bin", f.land.bytes({ .digest_xor = 1 }));
            return std::string("Native data: land.bin has incorrect format, size (expected 544 payload bytes) or "
                               "checksum.\n");
        } },
    { "LandNameWithoutNul",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            // Ten characters fill the field and leave no room for the terminator.
            f.land.name(5, "/bmap/abcd");
            write_with(f, folder, "land.bin", f.land.bytes());
            return std::string("Native data: land.bin invalid resource name 5.\n");
        } },
    { "LandNameOtherFolder",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            // Name 15 differs from the required folder in one letter. Name 14 is the bare prefix
            // with nothing after it, and the message must blame 15, not 14.
            f.land.name(15, "/bmaq/a");
            f.land.name(14, "/bmap/");
            write_with(f, folder, "land.bin", f.land.bytes());
            return std::string("Native data: land.bin invalid resource name 15.\n");
        } },
    { "CutsceneOneByteLonger",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            write_with(f, folder, "cutscene.bin", f.cutscene.bytes({ .trailing = 1 }));
            return std::string("Native data: cutscene.bin has incorrect format, size (expected 48496 payload bytes) "
                               "or checksum.\n");
        } },
    { "CuesWithoutZero",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            // Twelve bytes without a zero, so the cue list has no end.
            f.cutscene.cues(kit::Bytes(12, 3));
            write_with(f, folder, "cutscene.bin", f.cutscene.bytes());
            return std::string("Native data: cutscene.bin invalid sound cues.\n");
        } },
    { "CuesStartingWithZero",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            // The list does end with a zero, but a zero in first place makes it empty, which is
            // refused as well.
            f.cutscene.cues({ 0, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 0 });
            write_with(f, folder, "cutscene.bin", f.cutscene.bytes());
            return std::string("Native data: cutscene.bin invalid sound cues.\n");
        } },
    { "FactoryContainer",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            // This message gives no expected size, unlike the one for land.bin, because the
            // factory payload grows with its icon records.
            write_with(f, folder, "factory.bin", f.factory.bytes({ .length_delta = 1 }));
            return std::string("Native data: factory.bin has incorrect format, size or checksum.\n"
                               "Native data: factory.bin rejected.\n");
        } },
    { "FactoryCutInTheMoveIcons",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            // The shortened payload gets a fresh, valid container, so the checksum passes and the
            // section check is reached. The last block needs 28 bytes from 36102 but only 27 are
            // left, so its start is reported.
            kit::Bytes payload(f.factory.sections().begin(), f.factory.sections().end() - 1);
            write_with(f, folder, "factory.bin", kit::container("KEF1", payload));
            return factory_offset_line(36102, 36129);
        } },
    { "FactoryWithoutIcons",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            f.factory.clear_icons();
            write_with(f, folder, "factory.bin", f.factory.bytes());
            return factory_offset_line(36130, 36130);
        } },
    { "FactoryWithoutIcon335",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            // The single icon is valid and is read to its end, 36130 + 8 + 32 = 36170. The missing
            // icon 335 is noticed only then, so offset and size are equal.
            f.factory.clear_icons().add_icon(kit::FactoryBuilder::icon(334, 1, 1, 0));
            write_with(f, folder, "factory.bin", f.factory.bytes());
            return factory_offset_line(36130 + 8 + 32, 36130 + 8 + 32);
        } },
    { "FactoryRepeatedIcon",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            size_t end = icons_end(f.factory);
            // The default records already contain index 7. The header is enough to refuse the
            // repeat, so the offset stops before the 32 tile bytes.
            f.factory.add_icon(kit::FactoryBuilder::icon(7, 1, 1, 0));
            write_with(f, folder, "factory.bin", f.factory.bytes());
            return factory_offset_line(end + 8, end + 8 + 32);
        } },
    { "FactoryIconWidth33",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            size_t end = icons_end(f.factory);
            f.factory.add_icon(kit::FactoryBuilder::icon(9, 33, 1, 0));
            write_with(f, folder, "factory.bin", f.factory.bytes());
            return factory_offset_line(end + 8, end + 8 + 33 * 32);
        } },
    { "FactoryIconHeight0",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            size_t end = icons_end(f.factory);
            // With a height of 0 there are no tile bytes, so the payload ends right after the
            // header.
            f.factory.add_icon(kit::FactoryBuilder::Icon { 9, 1, 0, 0, {} });
            write_with(f, folder, "factory.bin", f.factory.bytes());
            return factory_offset_line(end + 8, end + 8);
        } },
    { "FactoryIconPalette6",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            size_t end = icons_end(f.factory);
            f.factory.add_icon(kit::FactoryBuilder::icon(9, 1, 1, 6));
            write_with(f, folder, "factory.bin", f.factory.bytes());
            return factory_offset_line(end + 8, end + 8 + 32);
        } },
    { "FactoryIconIndex336",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            size_t end = icons_end(f.factory);
            f.factory.add_icon(kit::FactoryBuilder::icon(336, 1, 1, 0));
            write_with(f, folder, "factory.bin", f.factory.bytes());
            return factory_offset_line(end + 8, end + 8 + 32);
        } },
    { "FactoryIconTilesCut",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            size_t end = icons_end(f.factory);
            kit::FactoryBuilder::Icon icon = kit::FactoryBuilder::icon(9, 2, 2, 0);
            // Two by two tiles need 4 * 32 = 128 bytes; one is missing.
            icon.tiles.resize(127);
            f.factory.add_icon(icon);
            write_with(f, folder, "factory.bin", f.factory.bytes());
            return factory_offset_line(end + 8, end + 8 + 127);
        } },
    { "FactoryShortIconHeader",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            size_t end = icons_end(f.factory);
            // Seven bytes can't hold an 8-byte header, so nothing of the record is consumed and
            // the offset stays at `end`.
            f.factory.tail({ 9, 0, 1, 0, 1, 0, 0 });
            write_with(f, folder, "factory.bin", f.factory.bytes());
            return factory_offset_line(end, end + 7);
        } },
    { "FactoryPictureNameWithoutNul",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            // All 32 bytes are used, so the name has no terminator and reading it as a string
            // would run on into the next bytes.
            f.factory.picture_name(26, 4, 1, kit::Bytes(32, 'n'));
            write_with(f, folder, "factory.bin", f.factory.bytes());
            return factory_offset_line(36130, icons_end(f.factory));
        } },
    { "FactoryPictureValue22",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            f.factory.picture_value(3, 2, 22);
            write_with(f, folder, "factory.bin", f.factory.bytes());
            return factory_offset_line(36130, icons_end(f.factory));
        } },
    { "FactoryMoveFileWithoutNul",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            f.factory.move_file(0, 0, kit::Bytes(32, 'm'));
            write_with(f, folder, "factory.bin", f.factory.bytes());
            return factory_offset_line(36130, icons_end(f.factory));
        } },
    { "FactoryTargetRowWithoutSeven",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            // Fills the whole 64-byte row with 6; a target row must contain a 7 to be accepted.
            f.factory.target_row(13, kit::Bytes(64, 6));
            write_with(f, folder, "factory.bin", f.factory.bytes());
            return factory_offset_line(36130, icons_end(f.factory));
        } },
    { "CornerContainer",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            // The payload is unchanged and only the container's tag is wrong, so the container
            // check must fail before any contents are looked at.
            write_with(f, folder, "corner.bin", kit::container("KEC2", f.corner.payload()));
            return std::string("Native data: corner.bin has incorrect format, size (expected 53798 payload bytes) or "
                               "checksum.\nNative data: corner.bin rejected.\n");
        } },
    { "CornerForecastSize",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            // The container is valid here, so the line about format and checksum is absent and
            // only the rejection is printed.
            f.corner.damage_size(21889);
            write_with(f, folder, "corner.bin", f.corner.bytes());
            return std::string("Native data: corner.bin rejected.\n");
        } },
    { "FieldContainer",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            write_with(f, folder, "field_v3.bin", f.field.bytes({ .length_delta = -1 }));
            return std::string("Native data: field_v3.bin has incorrect format, size (expected 65385 payload bytes) "
                               "or checksum.\nNative data: field_v3.bin rejected.\n");
        } },
    // The two 8-byte sprite lists hold a u16 count and one sprite of 6 bytes.
    { "FieldEffectCellsOnePastTheList",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            // The count is a little-endian 2. Two sprites would need 2 + 2 * 6 = 14 bytes, but the
            // table has 8.
            f.field.table("port_direct_data_02166eb4", kit::Bytes { 2, 0 });
            write_with(f, folder, "field_v3.bin", f.field.bytes());
            return std::string("Native data: field_v3.bin sprite list port_direct_data_02166eb4 counts 2 sprites, its "
                               "8 bytes hold 1.\nNative data: field_v3.bin rejected.\n");
        } },
    { "FieldDigitCellsCountAllOnes",
        [](kit::BattleArtFiles& f, const kit::PreparedFolder& folder) {
            // Read as a signed number this count would be -1 and could slip under the limit of 1;
            // the message shows that it is taken as 65535.
            f.field.table("port_direct_data_02166310", kit::Bytes { 0xFF, 0xFF });
            write_with(f, folder, "field_v3.bin", f.field.bytes());
            return std::string("Native data: field_v3.bin sprite list port_direct_data_02166310 counts 65535 sprites, "
                               "its 8 bytes hold 1.\nNative data: field_v3.bin rejected.\n");
        } },
};

class BattleArtFailureTest : public BattleArtTest, public kest_test::TableRow<FailureCase> { };

KEST_TABLE_TEST(BattleArtFailureTest, ReportsTheFileAndChangesNoTable)
{
    // Must run before the load, since it both writes the files and supplies the expected text.
    std::string expected = table_row().damage(files, folder);
    // Fills tables fed by different files with patterns that the fixtures wouldn't produce. A load
    // that copied the good files before finding the bad one would overwrite some of them.
    std::memset(battle_art.land_tiles, 'L', sizeof(battle_art.land_tiles));
    std::memset(battle_art.port_unit_cue_lengths, 0xC1, sizeof(battle_art.port_unit_cue_lengths));
    std::memset(battle_art.factory_targets, 0xF7, sizeof(battle_art.factory_targets));
    std::memset(gSineTable, 0x5A, sizeof(gSineTable));
    std::memset(art_gCoPickOrder_u8, 0x3C, sizeof(art_gCoPickOrder_u8));

    EXPECT_EQ(load_capturing(), 0);
    EXPECT_EQ(err, expected);
    // Mostly the last element is examined, which shows that the pattern survived up to the table's
    // end; in the sine table two 0x5A bytes read as 0x5A5A.
    EXPECT_EQ(battle_art.land_tiles[3][9], 'L');
    EXPECT_EQ(battle_art.port_unit_cue_lengths[0], 0xC1);
    EXPECT_EQ(battle_art.factory_targets[26][63], 0xF7);
    EXPECT_EQ(gSineTable[319], 0x5A5A);
    EXPECT_EQ(art_gCoPickOrder_u8[26], 0x3C);
    // The icon slots got no pattern: they are null after the reset in SetUp and must still be
    // null.
    for (const FactoryIcon& icon : battle_art.factory_icons)
        ASSERT_EQ(icon.tiles, nullptr);
}

KEST_TABLE(BattleArt, BattleArtFailureTest, kest_test::table_rows(kFailureCases), CaseName<FailureCase>);

TEST_F(BattleArtTest, MissingFileGivesTheOpenerMessageOnly)
{
    ASSERT_TRUE(files.write(folder));
    ASSERT_TRUE(platform::remove_file(folder.native_path("cutscene.bin")));
    EXPECT_EQ(load_capturing(), 0);
    // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
    // line contains the temporary path, which differs between runs.
    EXPECT_EQ(err.rfind("Native data: could not open cutscene.bin (KEST_DATA=", 0), 0u) << err;
    // The first newline must be the last character, so nothing follows the opener's line. For an
    // empty `err` both sides would be npos, a case the prefix check above already fails.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line";
}

TEST_F(BattleArtTest, MissingFieldFileIsRejectedAfterTheOpenerMessage)
{
    ASSERT_TRUE(files.write(folder));
    ASSERT_TRUE(platform::remove_file(folder.native_path("field_v3.bin")));
    EXPECT_EQ(load_capturing(), 0);
    EXPECT_EQ(err.rfind("Native data: could not open field_v3.bin", 0), 0u) << err;
    // Unlike cutscene.bin, this file gets a second line. The newline at the front of the searched
    // text makes sure the rejection starts a line of its own.
    EXPECT_NE(err.find("\nNative data: field_v3.bin rejected.\n"), std::string::npos) << err;
}

// ---- The corner panel's terrain palettes

struct PaletteCase {
    const char* name;
    uint32_t kind;
    uint32_t army;
    int32_t palette; // -1: none
};

// Kind 6 is urban (palette index 6 % 7 = 6), kind 2 is not (palette index 2).
const PaletteCase kPaletteCases[] = {
    { "UrbanWithArmy", 6, 3, 9 },
    { "UrbanWithoutArmy", 6, 0, 6 },
    { "OtherKindWithArmy", 2, 3, 2 },
    { "ArmyPastThePalettes", 6, 10, -1 },
    { "KindPast31", 32, 1, -1 },
};

// corner.bin alone loaded (the battle art's field tables cleared), then kind 6 made urban.
class CornerPaletteTest : public BattleArtTest, public kest_test::TableRow<PaletteCase> {
protected:
    void SetUp() override
    {
        // This override replaces the base version, so the base must be called explicitly to get
        // its module reset.
        BattleArtTest::SetUp();
        // Starts with no kind marked as urban, so the single flag set in the test decides the
        // outcome.
        std::memset(Ov000_gUrbanTerrain, 0, sizeof(Ov000_gUrbanTerrain));
    }
};

KEST_TABLE_TEST(CornerPaletteTest, PicksTheArmyPaletteForUrbanKinds)
{
    // The folder holds no other file, which is enough because the corner loader is called directly
    // instead of the full battle art load.
    ASSERT_TRUE(files.corner.write(folder));
    ASSERT_EQ(port_corner_art_load(), 1);
    // Set after the load so that the flag is in place for the lookup whatever the load does to the
    // table.
    Ov000_gUrbanTerrain[6] = 1;
    const uint16_t* palette = NativeCorner_Terrain_GetPalette(table_row().kind, table_row().army);
    if (table_row().palette < 0)
        EXPECT_EQ(palette, nullptr);
    else
        EXPECT_EQ(palette, corner_data_state.corner_terrain_palettes[table_row().palette]);
}

KEST_TABLE(Corner, CornerPaletteTest, kest_test::table_rows(kPaletteCases), kest_test::CaseName());

} // namespace
} // namespace native_battle_art_test
