#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/runtime/pinned_values.h"
#include "platform/fs.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/commanders_writer.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace native_commanders_test {
namespace {

// The returned text becomes part of the test's name, so within one table the names must differ and
// hold only letters, digits and underscores. GoogleTest stops the run when a name repeats.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param)
{
    return param.param.name;
}

using kit::CommandersBuilder;

// Stand-ins of the 32 power functions (the real ones live in a higher layer): each faults with its name, so a
// test can tell which one an address bound to.
#define KEST_TEST_POWER_FUNCTION(name, address)                                                                        \
    int32_t named_##name(uint32_t, UnitRecord*)                                                                        \
    {                                                                                                                  \
        return port_missing_reached(#name);                                                                            \
    }
KEST_CO_POWER_FUNCTIONS(KEST_TEST_POWER_FUNCTION)
#undef KEST_TEST_POWER_FUNCTION

// The table of the stand-ins above, as the program installs the real functions.
CoPowerFunctions named_functions()
{
    // Value initialisation leaves a slot null until the list below assigns it.
    CoPowerFunctions functions {};
#define KEST_TEST_POWER_SLOT(name, address) functions.name = named_##name;
    KEST_CO_POWER_FUNCTIONS(KEST_TEST_POWER_SLOT)
#undef KEST_TEST_POWER_SLOT
    return functions;
}

// True when `table` holds exactly the bytes of block `block` of the builder.
::testing::AssertionResult holds_block(const uint8_t* table, const CommandersBuilder& builder, uint32_t block)
{
    // This check has to come before memcmp, which may not be given a null pointer. It also makes
    // an unbound pointer report its block number instead of crashing the run.
    if (table == nullptr)
        return ::testing::AssertionFailure() << "no table for block " << block;
    // The builder's length decides how many bytes are compared, so a table that is longer than its
    // block would still pass here. PlacesEveryBlockInItsNamedTable compares the lengths
    // separately.
    kit::Bytes bytes = builder.block(block);
    if (std::memcmp(table, bytes.data(), bytes.size()) != 0)
        return ::testing::AssertionFailure() << "table does not hold block " << block;
    return ::testing::AssertionSuccess();
}

// The members are built in the order they are declared, and the order matters: folder takes its
// path from dir, and env takes the prepared path from folder. The environment variable is
// therefore set before a test body can start a load.
class CommandersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because a load that has already succeeded is not repeated (see LoadsOnce).
        // Tables left by an earlier test would otherwise be taken for the result of this one, and
        // the tests that expect zeroed rows would fail.
        port_reset_modules();
        latch = FaultLatch { 0, 0, nullptr };
        port_fault_set_current(&latch);
        const CoPowerFunctions functions = named_functions();
        // The load resolves function addresses against the installed table. With nothing
        // installed, the known addresses would bind port_co_unavailable and the named_ comparisons
        // would fail.
        port_co_power_functions_install(&functions);
    }
    void TearDown() override
    {
        port_co_power_functions_install(nullptr);
        port_reset_modules();
    }

    // Captures standard error around the load alone and overwrites err on each call, so a check of
    // err speaks of the latest load only. The capture must be ended before another begins, because
    // GoogleTest allows one at a time.
    int load_capturing()
    {
        testing::internal::CaptureStderr();
        int result = port_native_commanders_load();
        err = testing::internal::GetCapturedStderr();
        return result;
    }

    FaultLatch latch {};
    kit::TempDir dir { "commanders" };
    kit::PreparedFolder folder { dir.path() };
    kit::ScopedEnv env { "KEST_DATA", folder.native_dir().c_str() };
    std::string err;
};

// Samples fields from the start, the middle and the end of each row, and the last element of
// several arrays, so that a shifted offset or a short copy shows. The numbers given to the builder
// are byte offsets within a row of the file, or within a level for power_u32_at.
TEST_F(CommandersTest, ConvertsAllTwentyEightCos)
{
    CommandersBuilder builder;
    ASSERT_TRUE(builder.write(folder));
    ASSERT_EQ(load_capturing(), 1) << err;
    EXPECT_EQ(err, "");

    for (uint32_t co = 0; co < kCoCount; ++co) {
        SCOPED_TRACE("CO " + std::to_string(co));
        const CoRecord& row = co_tables.gCoTable[co];
        EXPECT_EQ(row.name_text, builder.co_u32_at(co, 0));
        EXPECT_EQ(row.biography_text[1], builder.co_u32_at(co, 8));
        EXPECT_EQ(row.super_text, builder.co_u32_at(co, 16));
        EXPECT_EQ(row.theme_song, builder.co_u16_at(co, 20));
        // The array starts at byte 22 (0x16), so element 5 is byte 27. In the same way unk_3C
        // starts at byte 60, and its element 27 is byte 87.
        EXPECT_EQ(row.unk_16[5], builder.co_u8_at(co, 27));
        EXPECT_EQ(row.power_cost, builder.co_u32_at(co, 28));
        EXPECT_EQ(row.super_cost, builder.co_u32_at(co, 32));
        EXPECT_EQ(row.colour, builder.co_u8_at(co, 37));
        EXPECT_EQ(row.army, builder.co_u8_at(co, 38));
        EXPECT_EQ(row.win_quotes[2], builder.co_u32_at(co, 48));
        EXPECT_EQ(row.swap_quotes[0], builder.co_u32_at(co, 52));
        EXPECT_EQ(row.swap_quotes[1], builder.co_u32_at(co, 56));
        EXPECT_EQ(row.unk_3C[27], builder.co_u8_at(co, 87));
        EXPECT_TRUE(holds_block(row.data[0], builder, co));
        EXPECT_TRUE(holds_block(row.data[2], builder, 73 + co));
        EXPECT_EQ(row.data[3], nullptr) << "a pointer of 0";
        // This table is not one of the file's blocks. It is bound through an address of its own,
        // which kBindCases lists as NoBoost.
        EXPECT_EQ(row.data[4], co_tables.Ov000_gNoBoost);
        // The tag entries are 8 bytes apart: partners at bytes 108, 116 and 124, with the stars
        // two bytes after each. The record pointers lead into the 48 blocks that start at 73, so
        // CO 27 with entry 2 expects block 102.
        for (uint32_t entry = 0; entry < 3; ++entry) {
            EXPECT_EQ(row.tags[entry].partner, builder.co_u16_at(co, 108 + 8 * entry));
            EXPECT_EQ(row.tags[entry].stars, builder.co_u16_at(co, 110 + 8 * entry));
            EXPECT_TRUE(holds_block(row.tags[entry].record, builder, 73 + (co + entry) % 48));
        }
        // The array runs from byte 132, where the three tag entries end, to byte 159, just before
        // the first level.
        EXPECT_EQ(row.tag_firepower[27], builder.co_u8_at(co, 159));
        for (uint32_t level = 0; level < 3; ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            const CoPowerBlock& block = row.levels[level];
            // The three levels start at bytes 160, 288 and 416 of the row.
            const uint32_t base = 160 + 128 * level;
            EXPECT_EQ(block.name_text, builder.power_u32_at(co, level, 0));
            EXPECT_EQ(block.power, native_commanders::callback(builder.power_u32_at(co, level, 4)));
            EXPECT_NE(block.power, nullptr);
            EXPECT_EQ(block.skills[15], builder.co_u8_at(co, base + 23));
            EXPECT_EQ(block.vision, static_cast<int16_t>(builder.co_u16_at(co, base + 24)));
            // CO 4 must read -4. A conversion that widened the stored 16 bits without their sign
            // would give 65532.
            EXPECT_EQ(block.bad_luck, -static_cast<int16_t>(co % 5)) << "signed values";
            EXPECT_EQ(block.com_tower_defence, static_cast<int16_t>(builder.co_u16_at(co, base + 40)));
            EXPECT_EQ(block.enemy_terrain_star_cut, builder.co_u8_at(co, base + 42));
            EXPECT_EQ(block.unk_2B, builder.co_u8_at(co, base + 43));
            // The blocks 121 to 125 are used in turn: CO 27 at level 2 gives 29 % 5 = 4, so block
            // 125.
            EXPECT_TRUE(holds_block(block.terrain_firepower, builder, 121 + (co + level) % 5));
            // The field effects: the file and palette indexes at 48 and 50, the two field sounds at 64 and 66.
            EXPECT_EQ(block.effect_file, kit::CommandersBuilder::field_effect_file(co, level));
            EXPECT_EQ(block.effect_palette, kit::CommandersBuilder::field_effect_palette(co, level));
            EXPECT_EQ(block.field_sounds[0], kit::CommandersBuilder::field_sound(co, level, 0));
            EXPECT_EQ(block.field_sounds[1], kit::CommandersBuilder::field_sound(co, level, 1));
            EXPECT_EQ(block.callbacks[0], named_UnitHighlightAllButZadide);
            EXPECT_EQ(block.callbacks[1], named_UnitNoBonus);
            EXPECT_EQ(block.callbacks[2], nullptr);
            EXPECT_TRUE(holds_block(block.tables[0], builder, 130 + level)) << "the movement-cost table";
            EXPECT_EQ(block.tables[2], nullptr);
            EXPECT_EQ(block.tables[3], co_tables.data_0216e03c);
            EXPECT_TRUE(holds_block(block.class_modifiers[10], builder, 73 + (co + 10) % 48));
        }
    }
    EXPECT_EQ(co_tables.gCoTable[0].levels[0].power, named_CoNoPower);
}

// The loop checks address, length and contents through the targets table. The named checks after
// it are needed because the loop would not notice a block stored under the wrong global; they take
// the first and last of the per-CO blocks, the starts of later runs and the last block.
TEST_F(CommandersTest, PlacesEveryBlockInItsNamedTable)
{
    CommandersBuilder builder;
    ASSERT_TRUE(builder.write(folder));
    ASSERT_EQ(load_capturing(), 1) << err;
    for (uint32_t block = 0; block < kCoBlockCount; ++block) {
        EXPECT_EQ(native_commanders::targets[block].address, CommandersBuilder::block_address(block)) << block;
        EXPECT_EQ(native_commanders::targets[block].length, CommandersBuilder::block_length(block)) << block;
        EXPECT_TRUE(holds_block(native_commanders::targets[block].table, builder, block));
    }
    EXPECT_TRUE(holds_block(data_0x02133c58, builder, 0));
    EXPECT_TRUE(holds_block(data_0x02134cf4, builder, 27));
    EXPECT_TRUE(holds_block(data_0x02152610, builder, 28));
    EXPECT_TRUE(holds_block(data_0x02152778, builder, 73));
    EXPECT_TRUE(holds_block(data_0x022f4558, builder, 126));
    EXPECT_TRUE(holds_block(data_0x022f4b98, builder, 134));
}

// Every table that the block list defines, by name, with its bytes.
std::map<std::string, kit::Bytes> block_tables()
{
    std::map<std::string, kit::Bytes> tables;
// Each entry copies its table, so the map is a snapshot that a later reset does not change. The
// sizeof works only because the names are arrays; with pointers it would copy just a few bytes.
#define KEST_CO_BLOCK(table, address, bytes) tables[#table] = kit::Bytes(table, table + sizeof(table));
#include "game/shell/data/native_commander_blocks.inc"
#undef KEST_CO_BLOCK
    return tables;
}

// The module's reset clears every table of the block list, and a load after it fills them again as the first did.
TEST_F(CommandersTest, TheResetClearsEveryBlockTableAndALoadFillsThemAgain)
{
    ASSERT_TRUE(CommandersBuilder().write(folder));
    ASSERT_EQ(load_capturing(), 1) << err;
    const std::map<std::string, kit::Bytes> loaded = block_tables();
    // Two entries with the same name would share one map key, so the size also proves that the
    // names are distinct.
    ASSERT_EQ(loaded.size(), kCoBlockCount);
    // A table that was zero after the load would pass the check for a cleared table without
    // proving anything, so each one must first hold some non-zero byte.
    for (const auto& [name, bytes] : loaded)
        EXPECT_NE(bytes, kit::Bytes(bytes.size(), 0)) << name << " is not filled by its load";

    // Besides clearing the tables, the reset must forget that the load was done. Otherwise the
    // next load would return 1 at once and leave the tables at zero.
    port_native_commanders_reset();
    for (const auto& [name, bytes] : block_tables())
        EXPECT_EQ(bytes, kit::Bytes(bytes.size(), 0)) << name << " is not cleared by the reset";

    ASSERT_EQ(load_capturing(), 1) << err;
    EXPECT_EQ(block_tables(), loaded);
}

// Deletes the file after the first load. A second load that returns 1 with nothing on standard
// error cannot have opened it again, since a missing file gives 0 and a message.
TEST_F(CommandersTest, LoadsOnce)
{
    ASSERT_TRUE(kit::write_commander_rules(folder));
    ASSERT_EQ(load_capturing(), 1);
    uint32_t name = co_tables.gCoTable[4].name_text;
    ASSERT_TRUE(platform::remove_file(folder.native_path("commander_rules.bin")));
    EXPECT_EQ(load_capturing(), 1);
    EXPECT_EQ(err, "");
    EXPECT_EQ(co_tables.gCoTable[4].name_text, name);
}

TEST_F(CommandersTest, UnpinnedDigestStillLoads)
{
    // Writes the file without going through the builder's own write. The next line confirms that
    // no digest is pinned for it, which is the condition under test.
    ASSERT_TRUE(folder.write_native("commander_rules.bin", CommandersBuilder().bytes()));
    ASSERT_FALSE(port_pin_digest("commander_rules.bin").has_value());
    EXPECT_EQ(load_capturing(), 1) << err;
}

TEST_F(CommandersTest, MissingFileGivesTheOpenerMessageOnly)
{
    EXPECT_EQ(load_capturing(), 0);
    // Searching backwards from position 0 is a test for a prefix. The rest of the message is left
    // out of the comparison because it holds the temporary folder's path, which varies.
    EXPECT_EQ(err.rfind("Native data: could not open commander_rules.bin (KEST_DATA=", 0), 0u) << err;
    EXPECT_EQ(err.find("invalid"), std::string::npos);
}

// An address that cannot be bound does not fail the load. A data pointer becomes null, a function
// address that is unknown becomes port_co_unavailable, and a function address of 0 becomes null.
// Bytes 88, 92 and 96 of a row are data[0], data[1] and data[2]; bytes 4 and 60 of a level are its
// power and callbacks[2].
TEST_F(CommandersTest, PointersBindOnlyToWholeBlocks)
{
    CommandersBuilder builder;
    builder
        .co_u32(2, 88, CommandersBuilder::block_address(1) + 4) // into the middle of block 1
        .co_u32(2, 92, CommandersBuilder::block_address(1)) // block 1 itself
        .co_u32(2, 96, 0x02133C50) // just before the first block
        .tag(2, 1, 9, 3, CommandersBuilder::kTable0216e03cAddress)
        .power_u32(3, 1, 4, CommandersBuilder::kUnknownFunctionAddress)
        .power_u32(3, 2, 4, 0)
        .power_u32(3, 2, 60, CommandersBuilder::kTobbeFlashAddress);
    ASSERT_TRUE(builder.write(folder));
    ASSERT_EQ(load_capturing(), 1) << err;
    EXPECT_EQ(co_tables.gCoTable[2].data[0], nullptr);
    EXPECT_EQ(co_tables.gCoTable[2].data[1], data_0x02133cd4);
    EXPECT_EQ(co_tables.gCoTable[2].data[2], nullptr);
    EXPECT_EQ(co_tables.gCoTable[2].tags[1].record, co_tables.data_0216e03c);
    EXPECT_EQ(co_tables.gCoTable[3].levels[1].power, port_co_unavailable);
    EXPECT_EQ(co_tables.gCoTable[3].levels[2].power, nullptr);
    EXPECT_EQ(co_tables.gCoTable[3].levels[2].callbacks[2], named_TobbeFlash);
}

// ---- Binding tables -------------------------------------------------------------------------------------------

struct BindCase {
    const char* name;
    uint32_t address;
    const uint8_t* table;
};

// Covers the first and last addresses of several runs and addresses just off a block. The 45
// blocks of 8 bytes end with 0x02152610 + 8 * 44 = 0x02152770, and the last block is 288 bytes
// long, so its address plus 288 is the first one past it.
const BindCase kBindCases[] = {
    { "Zero", 0, nullptr },
    { "NoBoost", 0x02350320, co_tables.Ov000_gNoBoost },
    { "Table0216e03c", 0x0216E03C, co_tables.data_0216e03c },
    { "FirstBlock", 0x02133C58, data_0x02133c58 },
    { "SecondBlockPlusFour", 0x02133CD4 + 4, nullptr },
    { "LastCoBlock", 0x02134CF4, data_0x02134cf4 },
    { "EightByteBlock", 0x02152610 + 8 * 44, data_0x02152770 },
    { "TwentyByteBlock", 0x02152778 + 20 * 47, data_0x02152b24 },
    { "SingleBlock", 0x022F46D8, data_0x022f46d8 },
    { "MoveCostBlock", 0x022F4718 + 288 * 4, data_0x022f4b98 },
    { "PastTheLastBlock", 0x022F4B98 + 288, nullptr },
    { "NoBoostPlusOne", 0x02350321, nullptr },
};

// Needs neither a load nor the CommandersTest fixture, because binding a data address depends on
// the address alone.
class BindDataTest : public kest_test::TableTest<BindCase> { };

KEST_TABLE_TEST(BindDataTest, ResolvesExactAddressesOnly)
{
    // Compares the pointers themselves, so another table with equal bytes would not pass.
    EXPECT_EQ(native_commanders::bind_data(table_row().address), table_row().table);
}

KEST_TABLE(Commanders, BindDataTest, kest_test::table_rows(kBindCases), CaseName<BindCase>);

struct CallbackCase {
    const char* name; // the handheld name the bound function faults with
    uint32_t address;
};

// The addresses are written out here instead of being taken from KEST_CO_POWER_FUNCTIONS, so a
// name and address that no longer belong together in the binding fail their row.
const CallbackCase kCallbackCases[] = {
    { "TobbeFlash", 0x020E1C6C },
    { "GoldRush", 0x020E1C8C },
    { "FerrelFlash", 0x020E1CEC },
    { "WarBonds", 0x020E1D0C },
    { "MarketCrash", 0x020E1D2C },
    { "UrbanMultiplier", 0x020E2264 },
    { "MoneyMultiplier", 0x020E2364 },
    { "PowerDefaultBonus", 0x020E23D8 },
    { "UnitNoBonus", 0x020E244C },
    { "UnitResupply", 0x020E2450 },
    { "UnitNonInfantryMove", 0x020E2474 },
    { "UnitRepair5HP", 0x020E2484 },
    { "UnitRepair2HP", 0x020E2498 },
    { "UnitHighlightNonFootUnits", 0x020E24AC },
    { "UnitHighlightAirUnits", 0x020E24F0 },
    { "UnitHighlightFootUnits", 0x020E2530 },
    { "UnitHighlightIndirectCombat", 0x020E2568 },
    { "UnitHighlightDirectCombat", 0x020E25A8 },
    { "UnitHighlightAllButZadide2", 0x020E25E8 },
    { "UnitHighlightAllButZadide", 0x020E2610 },
    { "Blizzard", 0x020E2638 },
    { "CoNoPower", 0x020E2658 },
    { "UrbanBlight", 0x020E3EB0 },
    { "BlackStorm", 0x020E3F9C },
    { "BlackWave", 0x020E4014 },
    { "Typhoon", 0x020E408C },
    { "Tsunami", 0x020E4108 },
    { "WinterFury", 0x020E4184 },
    { "AirborneAssault", 0x020E444C },
    { "CopterCommand", 0x020E4478 },
    { "CoveringFire", 0x020E4614 },
    { "ExMachina", 0x020E4F38 },
};

class CallbackTest : public CommandersTest, public kest_test::TableRow<CallbackCase> { };

KEST_TABLE_TEST(CallbackTest, KnownAddressBindsTheNamedFunction)
{
    CoCallback function = native_commanders::callback(table_row().address);
    ASSERT_NE(function, nullptr);
    ASSERT_NE(function, port_co_unavailable);
    EXPECT_EQ(function(3, nullptr), 0);
    ASSERT_EQ(latch.flag, 1u);
    EXPECT_STREQ(latch.text, table_row().name);
}

KEST_TABLE(Commanders, CallbackTest, kest_test::table_rows(kCallbackCases), CaseName<CallbackCase>);

// Only address 0 means that there is no callback. One or four bytes past TobbeFlash, the address
// of a data block and the highest address each bind the fallback, which faults when called.
TEST_F(CommandersTest, OtherAddressesBindTheUnavailableCallback)
{
    EXPECT_EQ(native_commanders::callback(0), nullptr);
    for (uint32_t address : { 0x020E1C6Du, 0x020E1C70u, 0x02133C58u, 0xFFFFFFFFu })
        EXPECT_EQ(native_commanders::callback(address), port_co_unavailable) << std::hex << address;
    EXPECT_EQ(port_co_unavailable(1, nullptr), 0);
    EXPECT_EQ(latch.flag, 1u);
    EXPECT_STREQ(latch.text, "CO power callback not integrated");
}

TEST_F(CommandersTest, KnownAddressesBindTheUnavailableCallbackUntilFunctionsAreInstalled)
{
    // All slots but GoldRush stay null, which shows that the fallback is chosen per function and
    // not for the table as a whole. The later calls see each new installation at once, while rows
    // that are already loaded keep the pointers they were bound to.
    CoPowerFunctions partial {};
    partial.GoldRush = named_GoldRush;
    port_co_power_functions_install(&partial);
    EXPECT_EQ(native_commanders::callback(0x020E1C8C), named_GoldRush);
    EXPECT_EQ(native_commanders::callback(0x020E1C6C), port_co_unavailable) << "TobbeFlash is not installed";
    port_co_power_functions_install(nullptr);
    for (const uint32_t address : { 0x020E1C8Cu, 0x020E4F38u })
        EXPECT_EQ(native_commanders::callback(address), port_co_unavailable) << std::hex << address;
}

// ---- Damaged files --------------------------------------------------------------------------------------------

struct DamageCase {
    const char* name;
    kit::Bytes (*file)(); // the file as written
    kit::Bytes (*buffer)(); // the payload buffer the digest is reported over
    const char* pin; // the digest pinned ("" for the file's own)
    // 0 when the magic or the length is wrong, 1 when both hold and only the digest differs.
    int format;
};

kit::Bytes default_payload()
{
    return CommandersBuilder().payload();
}

kit::Bytes short_file()
{
    kit::Bytes bytes = CommandersBuilder().bytes();
    bytes.pop_back();
    return bytes;
}

kit::Bytes short_buffer()
{
    kit::Bytes payload = default_payload();
    payload.back() = 0;
    return payload;
}

kit::Bytes long_file()
{
    kit::Bytes bytes = CommandersBuilder().bytes();
    bytes.push_back(0);
    return bytes;
}

// The last row shows that a missing pin does not excuse a wrong length; an unpinned file of the
// right form loads, as UnpinnedDigestStillLoads shows.
const DamageCase kDamageCases[] = {
    { "OneByteShort", short_file, short_buffer, "", 0 },
    { "OneByteLong", long_file, default_payload, "", 0 },
    { "OtherMagic", [] { return kit::fixed_payload("KRX2", default_payload()); },
        [] { return kit::Bytes(kCommanderRulesPayloadSize, 0); }, "", 0 },
    { "DigestDiffers", [] { return CommandersBuilder().bytes(); }, default_payload, "0x0123456789abcdef", 1 },
    { "ShortAndNotPinned", short_file, short_buffer, nullptr, 0 },
};

class CommandersDamageTest : public CommandersTest, public kest_test::TableRow<DamageCase> { };

KEST_TABLE_TEST(CommandersDamageTest, ReportsFormatAndDigestAndChangesNoTable)
{
    const DamageCase& c = table_row();
    ASSERT_TRUE(folder.write_native("commander_rules.bin", c.file()));
    std::string expected = "not pinned";
    // A null pin leaves the digest unpinned and the message says so. An empty one is replaced by
    // the digest of the undamaged payload, so those rows are refused for their format and not for
    // a badly chosen pin.
    if (c.pin != nullptr) {
        std::string pin = *c.pin != '\0' ? c.pin : kit::digest_text(kit::fnv1a64(default_payload()));
        ASSERT_TRUE(port_pin_set("commander_rules.bin", pin));
        // The message prints digests without their 0x, so the first two characters are dropped:
        // 0x0123456789abcdef is expected as 0123456789abcdef.
        expected = pin.substr(2);
    }
    // Marks a row and a block table before the load. A load that wrote anything before refusing
    // the file would overwrite a mark, while row 1 shows that the zeroed rows stay untouched too.
    co_tables.gCoTable[0].name_text = 0x5EED;
    std::memset(data_0x02133c58, 0x77, sizeof(data_0x02133c58));

    EXPECT_EQ(load_capturing(), 0);
    EXPECT_EQ(err,
        "Native data: commander_rules.bin invalid (format=" + std::to_string(c.format)
            + ", checksum=" + kit::digest_text(kit::fnv1a64(c.buffer())).substr(2) + ", expected " + expected + ").\n");
    EXPECT_EQ(co_tables.gCoTable[0].name_text, 0x5EEDu);
    EXPECT_EQ(co_tables.gCoTable[1].name_text, 0u);
    EXPECT_EQ(data_0x02133c58[0], 0x77);
    EXPECT_EQ(data_0x02133c58[sizeof(data_0x02133c58) - 1], 0x77);
}

KEST_TABLE(Commanders, CommandersDamageTest, kest_test::table_rows(kDamageCases), CaseName<DamageCase>);

// The second call differs from the first only in its length, so the refusal can have no other
// cause. The row checked in between shows that the length is tested before anything is written.
TEST_F(CommandersTest, BindPayloadRefusesAnotherLength)
{
    kit::Bytes payload = default_payload();
    EXPECT_EQ(native_commanders::bind_payload(payload.data(), payload.size() - 1, co_tables.gCoTable), 0);
    EXPECT_EQ(co_tables.gCoTable[0].name_text, 0u);
    EXPECT_EQ(native_commanders::bind_payload(payload.data(), payload.size(), co_tables.gCoTable), 1);
    EXPECT_EQ(co_tables.gCoTable[0].name_text, CommandersBuilder().co_u32_at(0, 0));
}

// ---- Tag stars ------------------------------------------------------------------------------------------------

struct TagCase {
    const char* name;
    uint32_t co;
    uint32_t partner;
    uint32_t stars;
};

// Bit 7 of the id is dropped first: 128 + 5 is looked up as 5, while 128 + 28 becomes 28, one past
// the last row. The partner is compared in full: 0x10009 cut to 16 bits would be 9 and wrongly
// give 4 stars. A partner that is not listed and an id without a row both give 0.
const TagCase kTagCases[] = {
    { "SecondEntry", 5, 9, 4 },
    { "FirstMatchWins", 5, 7, 2 },
    { "NotListed", 5, 11, 0 },
    { "IdBitSevenIgnored", 128 + 5, 9, 4 },
    { "PartnerAbove16Bits", 5, 0x10009, 0 },
    { "IdWithoutRow", 100, 9, 0 },
    { "IdWithoutRowAfterMask", 128 + 28, 9, 0 },
};

class TagStarsTest : public CommandersTest, public kest_test::TableRow<TagCase> { };

KEST_TABLE_TEST(TagStarsTest, ReturnsTheFirstMatchingEntry)
{
    CommandersBuilder builder;
    // Partner 7 is entered twice, with 2 stars and then 6, so the answer of 2 shows that the
    // search stops at the first match.
    builder.tag(5, 0, 7, 2, 0).tag(5, 1, 9, 4, 0).tag(5, 2, 7, 6, 0);
    ASSERT_TRUE(builder.write(folder));
    ASSERT_EQ(load_capturing(), 1) << err;
    EXPECT_EQ(Co_GetTagStars(table_row().co, table_row().partner), table_row().stars);
}

KEST_TABLE(Commanders, TagStarsTest, kest_test::table_rows(kTagCases), CaseName<TagCase>);

} // namespace
} // namespace native_commanders_test
