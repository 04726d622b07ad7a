/*
 * Writes effect files, well formed or deliberately damaged, into a prepared folder, runs their
 * loaders and checks the global tables, the bound script targets and the exact text on stderr. The
 * fixture resets the modules before and after a test and gives it a fault latch of its own, so
 * loaded flags and tables do not carry over. Tests that use a file writer go through load(), which
 * keeps the loader's messages; the others call a loader directly on what is already in the folder
 * or in memory. The refusal table damages one valid file per row and then loads an undamaged one.
 * The cargo tests at the end also fill the battle art, which supplies the unit values that
 * cargo.bin does not hold.
 */
#include "game/effects/effect_files.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/effect_writer.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/prepared_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace effect_files_test {
namespace {

// The loader of each script-carrying file.
int load_named(const std::string& file)
{
    if (file == "tilefx.bin")
        return port_native_tilefx_load();
    if (file == "capture.bin")
        return port_native_capture_load();
    if (file == "objectfx.bin")
        return port_native_objectfx_load();
    // Whatever other name comes in ends here, so a further effect file needs its own branch above,
    // or its tests would run the blast loader.
    return port_native_blastfx_load();
}

class EffectFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A loader that has already run returns 1 without reading its file, so a load left over
        // from an earlier test would hide this test's file.
        port_reset_modules();
        port_fault_set_current(&latch);
    }
    void TearDown() override { port_reset_modules(); }

    // Returns the loader's own result, 1 for loaded and 0 for refused. The text in errors is
    // replaced by each call, so a test that loads several files has to check it after each one.
    int load(const kit::EffectFileWriter& writer)
    {
        writer.write(folder);
        // The capture starts after the write, so errors holds only what the loader prints. It has
        // to end before the return, because googletest allows one stderr capture at a time.
        testing::internal::CaptureStderr();
        int result = load_named(writer.name());
        errors = testing::internal::GetCapturedStderr();
        return result;
    }

    kit::NativeDataFolder native { "effects" };
    // Refers into native and so must stay declared after it: members are initialised in the order
    // of their declaration.
    kit::PreparedFolder& folder = native.folder();
    // Faults raised while a test runs land here, where their flag and text can be read.
    FaultLatch latch {};
    std::string errors;
};

TEST_F(EffectFilesTest, EveryFileLoadsOnceWithItsDefaults)
{
    for (const char* name : kit::kEffectFileNames) {
        SCOPED_TRACE(name);
        ASSERT_EQ(load(kit::EffectFileWriter(name)), 1) << errors;
        EXPECT_EQ(errors, "");
        // With the file gone, the second load can only answer 1 from what is already in memory; a
        // loader that went back to the file would fail.
        ASSERT_EQ(std::remove(folder.native_path(name).c_str()), 0);
        EXPECT_EQ(load_named(name), 1);
    }
}

TEST_F(EffectFilesTest, CopiesDataBlocksUnchanged)
{
    kit::EffectFileWriter capture("capture.bin");
    kit::EffectFileWriter tilefx("tilefx.bin");
    kit::EffectFileWriter blastfx("blastfx.bin");
    ASSERT_EQ(load(capture), 1) << errors;
    ASSERT_EQ(load(tilefx), 1) << errors;
    ASSERT_EQ(load(blastfx), 1) << errors;
    // Pairs a block as the writer holds it with the global table that the load should have copied
    // it to.
    struct Table {
        kit::EffectFileWriter* writer;
        const char* block;
        const uint8_t* table;
        size_t size;
    };
    const Table tables[] = {
        { &capture, "data_0214a568", PortCapture_data_0214a568, sizeof(PortCapture_data_0214a568) },
        { &capture, "data_02166310", PortCapture_data_02166310, sizeof(PortCapture_data_02166310) },
        { &capture, "data_021691b0", PortCapture_data_021691b0, sizeof(PortCapture_data_021691b0) },
        { &tilefx, "data_0213d9c0", PortTile_data_0213d9c0, sizeof(PortTile_data_0213d9c0) },
        { &tilefx, "data_021574c0", PortTile_data_021574c0, sizeof(PortTile_data_021574c0) },
        { &tilefx, "data_02169238", PortTile_data_02169238, sizeof(PortTile_data_02169238) },
        { &blastfx, "data_0213dd38", PortBlast_data_0213dd38, sizeof(PortBlast_data_0213dd38) },
        { &blastfx, "data_02169180", PortBlast_data_02169180, sizeof(PortBlast_data_02169180) },
    };
    for (const Table& table : tables) {
        const kit::Bytes& bytes = table.writer->block(table.block);
        // The size is asserted first because memcmp reads as many bytes from the table as the
        // block has; a longer block would run past the table's end.
        ASSERT_EQ(bytes.size(), table.size) << table.block;
        EXPECT_EQ(std::memcmp(table.table, bytes.data(), bytes.size()), 0) << table.block;
    }
}

// The contents of a data block's table: its bytes.
template <size_t N> std::vector<uint64_t> contents(const uint8_t (&table)[N])
{
    return std::vector<uint64_t>(table, table + N);
}

// The contents of a script block's table: each command's opcode, argument and target.
template <size_t N> std::vector<uint64_t> contents(const TaskCommand (&script)[N])
{
    std::vector<uint64_t> values;
    for (const TaskCommand& command : script) {
        values.push_back(command.opcode);
        // Going through uint16_t fixes the value at 16 bits: -1 would be stored as 0xFFFF instead
        // of being widened with its sign to 64 bits.
        values.push_back(static_cast<uint16_t>(command.argument));
        // The target is read as a script pointer even where a function was bound. The values are
        // only compared with zero and with each other inside one run, so the addresses themselves
        // need not be known.
        values.push_back(reinterpret_cast<uintptr_t>(command.target.script));
    }
    return values;
}

// Every table that the block lists of the four files define, by name, with its contents.
std::map<std::string, std::vector<uint64_t>> block_tables()
{
    std::map<std::string, std::vector<uint64_t>> tables;
// For the prefix PortCapture and the name data_021690f8 this expands to
// tables["PortCapture_data_021690f8"] = contents(PortCapture_data_021690f8). The table's array
// type picks the overload, bytes or commands, and supplies its length; kind, offset and bytes go
// unused. A block added to one of the lists is therefore covered without a change here.
#define KEST_TEST_BLOCK_TABLE(prefix, name, kind, offset, bytes) tables[#prefix "_" #name] = contents(prefix##_##name);
    PORT_TILEFX_BLOCKS(KEST_TEST_BLOCK_TABLE)
    PORT_CAPTURE_BLOCKS(KEST_TEST_BLOCK_TABLE)
    PORT_OBJECTFX_BLOCKS(KEST_TEST_BLOCK_TABLE)
    PORT_BLASTFX_BLOCKS(KEST_TEST_BLOCK_TABLE)
#undef KEST_TEST_BLOCK_TABLE
    return tables;
}

bool all_zero(const std::vector<uint64_t>& values)
{
    // An empty list also counts as all zero, since std::all_of is true when there is nothing to
    // check.
    return std::all_of(values.begin(), values.end(), [](uint64_t value) { return value == 0; });
}

// The module's reset clears every table of the block lists, and a load after it fills them again as the first did.
TEST_F(EffectFilesTest, TheResetClearsEveryBlockTableAndALoadFillsThemAgain)
{
    for (const char* name : kit::kEffectFileNames)
        ASSERT_EQ(load(kit::EffectFileWriter(name)), 1) << name << ": " << errors;
    // A copy by value: the tables are globals that the reset below clears, so the first load's
    // contents must be kept apart from them.
    const std::map<std::string, std::vector<uint64_t>> loaded = block_tables();
    // Without this check, a table that no load fills would pass the reset check below without
    // proving anything.
    for (const auto& [name, values] : loaded)
        EXPECT_FALSE(all_zero(values)) << name << " is not filled by its load";

    // Only the effects' own reset is called, not the reset of all modules, so the clearing has to
    // be its work.
    port_native_effects_reset();
    for (const auto& [name, values] : block_tables())
        EXPECT_TRUE(all_zero(values)) << name << " is not cleared by the reset";

    // Reads the files written above again. If the reset had left a loaded flag set, the loader
    // would still return 1 but the tables would stay zero, and the comparison below would fail.
    for (const char* name : kit::kEffectFileNames)
        ASSERT_EQ(load_named(name), 1) << name;
    EXPECT_EQ(block_tables(), loaded);
}

TEST_F(EffectFilesTest, BindsHandheldAddressesToTheirTargets)
{
    kit::EffectFileWriter tilefx("tilefx.bin");
    kit::EffectFileWriter objectfx("objectfx.bin");
    kit::EffectFileWriter capture("capture.bin");
    capture.record("data_021690f8", 2) = { 1, 7, 0x12345678 }; // unbound skip: its value is kept as it was
    // Opcode 17 is accepted here because its value is 0; the refusal table has the same opcode
    // refused with the value 1.
    capture.record("data_021690f8", 4) = { 17, 0, 0 };
    ASSERT_EQ(load(tilefx), 1) << errors;
    ASSERT_EQ(load(objectfx), 1) << errors;
    ASSERT_EQ(load(capture), 1) << errors;

    // The opcode stays as written while the record's address, 0x020ec1d8, gives way to the
    // function bound to it. This fixture installs no effect functions, so that is the
    // port_missing_ function of the same address.
    const TaskCommand& shake = PortCapture_data_021690f8[5];
    EXPECT_EQ(shake.opcode, capture.record("data_021690f8", 5).opcode);
    EXPECT_EQ(shake.target.func, static_cast<TaskFunc>(port_missing_func_020ec1d8));

    const TaskCommand& plain = PortCapture_data_021690f8[2];
    EXPECT_EQ(plain.opcode, 1);
    EXPECT_EQ(plain.argument, 7);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(plain.target.script), 0x12345678u);
    EXPECT_EQ(PortCapture_data_021690f8[4].opcode, 17);

    // The wait for the camera becomes a per-frame callback.
    ASSERT_EQ(tilefx.record("gTileEffectTaskScript", 3).opcode, kEffectWaitCameraOpcode);
    // The opcode itself is rewritten at load, so the table differs here from the record in the
    // file.
    const TaskCommand& wait = PortTile_gTileEffectTaskScript[3];
    EXPECT_EQ(wait.opcode, kTaskOpSetUpdate);
    EXPECT_EQ(wait.argument, 0);
    EXPECT_EQ(wait.target.func, static_cast<TaskFunc>(port_missing_func_02169e38));

    // The object attack script starts the unit removal script of tilefx.bin.
    EXPECT_EQ(PortObject_data_02168380[11].target.script, PortTile_data_02168f48);
    EXPECT_EQ(PortObject_data_02168380[9].target.func, static_cast<TaskFunc>(port_missing_Combat_WriteBackAttacker));

    // Every script keeps its final record.
    EXPECT_EQ(PortCapture_data_021690f8[16].opcode, capture.record("data_021690f8", 16).opcode);
}

TEST_F(EffectFilesTest, AnOpcode24RecordGetsTheArgumentFormOfItsFunction)
{
    kit::EffectFileWriter blastfx("blastfx.bin");
    // Only the opcode and the argument change and the record keeps its address, so the
    // two-argument form of the target follows from the opcode alone.
    blastfx.record("data_02168f90", 3).opcode = kTaskOpCallWithArg;
    blastfx.record("data_02168f90", 3).argument = 9;
    ASSERT_EQ(load(blastfx), 1) << errors;
    EXPECT_EQ(PortBlast_data_02168f90[3].target.arg_func, static_cast<TaskArgFunc>(port_missing_func_02026530));
    EXPECT_EQ(PortBlast_data_02168f90[3].argument, 9);
}

TEST_F(EffectFilesTest, AFunctionWithoutAPortFaultsWithItsHandheldName)
{
    kit::EffectFileWriter capture("capture.bin");
    ASSERT_EQ(load(capture), 1) << errors;
    // Calling the bound target is harmless to the test run: it returns 0 and leaves its name in
    // the latch.
    EXPECT_EQ(PortCapture_data_021690f8[0].target.func(nullptr), 0);
    EXPECT_EQ(latch.flag, 1u);
    EXPECT_STREQ(latch.text, "func_020b9c68");

    // The latch keeps its first fault, so it is emptied before the second call; otherwise the text
    // would still read func_020b9c68.
    latch = FaultLatch {};
    // The two-argument form of a function that the binding test casts to the one-argument
    // TaskFunc. Both exist as overloads, and static_cast chooses between them rather than
    // converting one into the other.
    EXPECT_EQ(port_missing_Combat_WriteBackAttacker(3, nullptr), 0);
    EXPECT_STREQ(latch.text, "Combat_WriteBackAttacker");
}

// One damaged file. The damage edits a writer that holds valid defaults, and message is the whole
// stderr text with its newlines, because the test compares for equality.
struct RefusalCase {
    const char* name;
    const char* file;
    std::function<void(kit::EffectFileWriter&)> damage;
    const char* message;
};

class EffectRefusalTest : public EffectFilesTest, public kest_test::TableRow<RefusalCase> { };

KEST_TABLE_TEST(EffectRefusalTest, RefusesWithItsMessage)
{
    const RefusalCase& c = table_row();
    kit::EffectFileWriter writer(c.file);
    c.damage(writer);
    EXPECT_EQ(load(writer), 0);
    EXPECT_EQ(errors, c.message);

    // The loaded flag stayed clear: the repaired file loads.
    EXPECT_EQ(load(kit::EffectFileWriter(c.file)), 1) << errors;
}

// In these messages, value is what the file holds and relocation is the address the record must
// hold, 0 where nothing is bound to it. When the address is right but the opcode cannot use its
// target, a second line gives the reason.
const RefusalCase kRefusals[] = {
    { "BoundValueOneHigher", "capture.bin",
        [](kit::EffectFileWriter& w) {
            // One above the bound 0x020ec1d8: the address has to match exactly, and one close to
            // it is not accepted.
            w.record("data_021690f8", 5) = { 2, 0, 0x020EC1D9 };
        },
        "Native data: capture.bin data_021690f8[5]: opcode=2 arg=0 value=0x020ec1d9 expected "
        "relocation=0x020ec1d8.\n" },
    { "UnboundRecordWithAnAddressOpcode", "capture.bin",
        [](kit::EffectFileWriter& w) {
            // Opcode 3 takes an address, so a record without a binding may not use it. An unbound
            // record of opcode 1 may hold any value, as 0x12345678 in the binding test shows.
            w.record("data_02168df0", 1) = { 3, 4, 0x020EC5CC };
        },
        "Native data: capture.bin data_02168df0[1]: opcode=3 arg=4 value=0x020ec5cc expected "
        "relocation=0x00000000.\n" },
    { "ExitIfRunningWithAValue", "tilefx.bin",
        [](kit::EffectFileWriter& w) {
            w.record("gScreenShakeScript", 2) = { 17, 0, 1 };
        },
        "Native data: tilefx.bin gScreenShakeScript[2]: opcode=17 arg=0 value=0x00000001 expected "
        "relocation=0x00000000.\n" },
    { "DestroyOtherWithAValue", "blastfx.bin",
        [](kit::EffectFileWriter& w) {
            w.record("data_02168e48", 4) = { 23, 0, 5 };
        },
        "Native data: blastfx.bin data_02168e48[4]: opcode=23 arg=0 value=0x00000005 expected "
        "relocation=0x00000000.\n" },
    { "BoundRecordWithAnotherAddress", "blastfx.bin",
        [](kit::EffectFileWriter& w) {
            // An address being present is not enough; it has to be the one bound to this very
            // record, 0x02021bbc.
            w.record("data_02158838", 1) = { 3, 0, 0x020ECF30 };
        },
        "Native data: blastfx.bin data_02158838[1]: opcode=3 arg=0 value=0x020ecf30 expected "
        "relocation=0x02021bbc.\n" },
    { "OpcodeAboveTheTable", "objectfx.bin",
        [](kit::EffectFileWriter& w) {
            // Argument and value are both 0, so the opcode alone causes the refusal.
            w.record("data_02168d68", 0) = { 62, 0, 0 };
        },
        "Native data: objectfx.bin data_02168d68[0]: opcode=62 arg=0 value=0x00000000 expected "
        "relocation=0x00000000.\n" },
    { "BoundRecordWithAPlainOpcode", "blastfx.bin",
        [](kit::EffectFileWriter& w) { w.record("data_02168e48", 1).opcode = 14; },
        "Native data: blastfx.bin data_02168e48[1]: opcode=14 arg=0 value=0x020ed33c expected "
        "relocation=0x020ed33c.\n"
        "Native data: blastfx.bin data_02168e48[1]: opcode 14 does not fit its target: the opcode takes no address, "
        "0x020ed33c is bound to a function.\n" },
    { "WaitForCameraWithACallOpcode", "tilefx.bin",
        [](kit::EffectFileWriter& w) { w.record("gTileEffectTaskScript", 3).opcode = 2; },
        "Native data: tilefx.bin gTileEffectTaskScript[3]: opcode=2 arg=0 value=0x02169e38 expected "
        "relocation=0x02169e38.\n"
        "Native data: tilefx.bin gTileEffectTaskScript[3]: opcode 2 does not fit its target: the opcode calls a "
        "function, 0x02169e38 is bound to the camera wait, which only opcode 26 can use.\n" },
    { "FunctionStartedAsAScript", "capture.bin",
        [](kit::EffectFileWriter& w) { w.record("data_021690f8", 0).opcode = 5; },
        "Native data: capture.bin data_021690f8[0]: opcode=5 arg=0 value=0x020b9c68 expected "
        "relocation=0x020b9c68.\n"
        "Native data: capture.bin data_021690f8[0]: opcode 5 does not fit its target: the opcode starts a script, "
        "0x020b9c68 is bound to a function.\n" },
    { "ScriptCalledAsAFunction", "objectfx.bin",
        [](kit::EffectFileWriter& w) { w.record("data_02168380", 11).opcode = 2; },
        "Native data: objectfx.bin data_02168380[11]: opcode=2 arg=0 value=0x02168f48 expected "
        "relocation=0x02168f48.\n"
        "Native data: objectfx.bin data_02168380[11]: opcode 2 does not fit its target: the opcode calls a function, "
        "0x02168f48 is bound to a script.\n" },
    { "ObjectfxFirstRecord", "objectfx.bin",
        [](kit::EffectFileWriter& w) {
            // Both records are damaged but only one is reported: the load stops at its first
            // refusal, and data_02168380 is checked before data_02168e18.
            w.record("data_02168380", 0).value = 0;
            w.record("data_02168e18", 1).value = 0;
        },
        "Native data: objectfx.bin data_02168380[0]: opcode=2 arg=0 value=0x00000000 expected "
        "relocation=0x020b9c9c.\n" },
    { "FinalLabel", "capture.bin",
        [](kit::EffectFileWriter& w) {
            // No line about the record's value or relocation appears, so the record passes that
            // check and is refused only for its opcode in the last place.
            w.record("data_021690f8", 16) = { 11, 0, 0 };
        },
        "Native data: capture.bin data_021690f8: invalid final opcode 11 (record 16).\n" },
    { "FinalOfTheShakeScript", "tilefx.bin",
        [](kit::EffectFileWriter& w) {
            w.record("gScreenShakeScript", 5) = { 1, 0, 0 };
        },
        "Native data: tilefx.bin gScreenShakeScript: invalid final opcode 1 (record 5).\n" },
    { "NameWithoutTerminator", "capture.bin",
        [](kit::EffectFileWriter& w) {
            // All four bytes are letters, so none is left for the terminator; a name in this block
            // can have three characters at most.
            w.block("data_02168d1c") = { 'a', 'b', 'c', 'd' };
        },
        "Native data: capture.bin data_02168d1c: missing string terminator at payload offset 316.\n" },
    { "LastTextureNameWithoutTerminator", "tilefx.bin",
        [](kit::EffectFileWriter& w) {
            w.block("data_02169230") = { 't', 'x', '0', '9' };
        },
        "Native data: tilefx.bin data_02169230: missing string terminator at payload offset 6322.\n" },
    { "NamesBeforeScripts", "blastfx.bin",
        [](kit::EffectFileWriter& w) {
            // A script record is changed along with the name below, yet only the name is reported,
            // which pins the order of the checks: names first, then scripts.
            w.record("data_02168e48", 5) = { 11, 0, 0 };
            w.block("data_021691c4") = { 'p', 'a', 'l', '1' };
        },
        "Native data: blastfx.bin data_021691c4: missing string terminator at payload offset 1926.\n" },
    { "ShakePatternWithoutEnd", "tilefx.bin", [](kit::EffectFileWriter& w) { w.block("data_021571fc").assign(20, 1); },
        "Native data: tilefx.bin data_021571fc: missing shake pattern end at payload offset 5864.\n" },
};

KEST_TABLE(Effects, EffectRefusalTest, kest_test::table_rows(kRefusals),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(EffectFilesTest, TheContainerMustMatchInMagicSizeAndDigest)
{
    for (const char* name : kit::kEffectFileNames) {
        SCOPED_TRACE(name);
        kit::EffectFileWriter writer(name);
        // One text serves for a wrong format, size or checksum, so it does not tell which check
        // failed; the expected size comes from the writer and differs by file.
        const std::string message = std::string("Native data: ") + name + " has incorrect format, size (expected "
            + std::to_string(writer.payload_size()) + " payload bytes) or checksum.\n";
        folder.write_native(name, kit::container(writer.magic(), writer.payload(), { 0, 0x10, 0 }));
        // The capture is done by hand because load() would first overwrite the damaged container
        // with a valid file.
        testing::internal::CaptureStderr();
        EXPECT_EQ(load_named(name), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
    }
}

class CargoTest : public EffectFilesTest { };

TEST_F(CargoTest, LoadsDirectionsAndTheUnitSoundsOfTheBattleArt)
{
    // The step and the two sounds of a unit type come from the battle art rather than from
    // cargo.bin, so they are set before the load.
    for (uint32_t type = 0; type < kUnitTypeCount; ++type) {
        // 0xFFFE read as a signed 16-bit number is -2, the step expected of type 3 below; type 26
        // gets 26 + 1 = 27.
        battle_art.port_unit_map_steps[type] = static_cast<uint16_t>(type == 3 ? 0xFFFE : type + 1);
        battle_art.port_unit_map_sounds[type] = static_cast<uint16_t>(0x100 + type);
        battle_art.port_unit_map_cargo_sounds[type] = static_cast<uint16_t>(type % 2 ? 0x8000 : 0x4000);
    }
    kit::CargoWriter writer;
    // A negative component shows that the sign survives the file.
    writer.directions[2][0] = -7;
    ASSERT_TRUE(writer.write(folder));
    ASSERT_EQ(port_native_cargo_load(), 1);
    for (uint32_t direction = 0; direction < kCargoDirections; ++direction) {
        EXPECT_EQ(cargo_tables.PortCargo_Directions[direction][0], writer.directions[direction][0]);
        EXPECT_EQ(cargo_tables.PortCargo_Directions[direction][1], writer.directions[direction][1]);
    }
    EXPECT_EQ(cargo_tables.PortCargo_Entries[3].map_step, -2);
    EXPECT_EQ(cargo_tables.PortCargo_Entries[26].map_step, 27);
    // 0x100 + 26 = 0x11A.
    EXPECT_EQ(cargo_tables.PortCargo_Entries[26].step_sound, 0x11A);
    // 0x8000 would turn negative in a signed 16-bit field, so this also shows that the sound is
    // kept unsigned, unlike the step.
    EXPECT_EQ(cargo_tables.PortCargo_Entries[1].second_sound, 0x8000);
    EXPECT_EQ(cargo_tables.PortCargo_Entries[2].second_sound, 0x4000);
}

TEST_F(CargoTest, RefusesAPayloadOfFifteenOrSeventeenBytes)
{
    // One byte short of and one byte past the 16 that the loader expects.
    for (size_t size : { 15u, 17u }) {
        kit::Bytes payload = kit::CargoWriter().payload();
        // Cuts the last byte for 15 or appends a zero for 17. The container is built afterwards
        // from the resized payload, so the length is what is wrong with it.
        payload.resize(size, 0);
        folder.write_native("cargo.bin", kit::container(kit::kCargoFileMagic, payload));
        testing::internal::CaptureStderr();
        EXPECT_EQ(port_native_cargo_load(), 0) << size;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Native data: cargo.bin has incorrect format, size (expected 16 payload bytes) or checksum.\n");
    }
}

} // namespace
} // namespace effect_files_test
