/*
 * Checks the start-up script loader and the small functions its scripts call. The load tests write
 * a startup.bin built from a scripts model into a temporary folder, run the loader with standard
 * error captured, and compare the tables, the result and the printed line with that model. The
 * script tests put one command in front of an end command, start a task on the pair and read the
 * text left in the fault latch. The other tests call functions directly on global records filled
 * beforehand. Those records, the pins and the loaded tables are shared by the whole process, so
 * the load and function fixtures reset the modules around each test.
 */
#include "game/campaign/event_script_state.h"
#include "game/saves/save_records.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_startup.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/native_data.h"
#include "game/shell/runtime/pinned_values.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_runtime.h"
#include "game/shell/runtime/video_hw.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/startup_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace native_startup_test {
namespace {

// Names a parameterised test after its row. The names must therefore be unique within a table and
// hold only letters, digits and underscores, which is what GoogleTest accepts.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param)
{
    return param.param.name;
}

// The loaded command at a position of the file.
const TaskCommand& loaded(uint32_t position)
{
    // The file stores the tables back to back, in the order of kStartupTables. A position past one
    // table is lowered by that table's count before the next is tried: with a first table of 5
    // commands, position 7 becomes index 2 of the second.
    for (const StartupTable& table : kStartupTables) {
        if (position < table.count)
            return table.commands[position];
        position -= table.count;
    }
    // Reached when the position is not below the sum of all counts. The function returns a
    // reference, so it has no null to give back.
    throw std::out_of_range("no such record");
}

// The line the loader prints for a failure.
std::string invalid_line(int format, uint64_t digest, const std::string& expected)
{
    // The longest line built here, with two 16-digit digests, is about 100 characters. A longer
    // one would be cut by snprintf and then fail the comparison.
    char line[160];
    std::snprintf(line, sizeof(line),
        "Native data: startup.bin invalid (format=%d, checksum=%016" PRIx64 ", expected %s).\n", format, digest,
        expected.c_str());
    return line;
}

// The first `records` records of a payload.
uint64_t digest_of(const kit::Bytes& payload, size_t records)
{
    // The payload must hold at least `records` records, because the end of the range is plain
    // iterator arithmetic. Zero records give the hash of an empty range, which the magic cases
    // rely on.
    return kit::fnv1a64(kit::Bytes(payload.begin(), payload.begin() + records * kit::StartupScripts::kRecordSize));
}

// Holds one temporary folder and one model of the scripts per test. A successful load is
// remembered, so the reset on both sides keeps the tables and pins of one test away from the next.
class StartupLoadTest : public ::testing::Test {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    // Writes the scripts (pinning their digest) and loads them with standard error captured.
    int load(const kit::StartupScripts& scripts)
    {
        EXPECT_TRUE(scripts.write(folder_));
        return load_written();
    }
    // Loads whatever the folder holds now and leaves the pin alone, so a test can pin one content
    // and load another. Each call replaces the text in stderr_.
    int load_written()
    {
        ::testing::internal::CaptureStderr();
        int result = port_native_startup_load();
        stderr_ = ::testing::internal::GetCapturedStderr();
        return result;
    }

    // The order of these members matters: the prepared folder is built from the path of the
    // temporary one, and the environment variable from the prepared folder. They are destroyed in
    // reverse, so the variable goes before the folder it names.
    kit::TempDir dir_ { "startup" };
    kit::PreparedFolder folder_ { dir_.path() };
    kit::ScopedEnv data_ { "KEST_DATA", folder_.native_dir().c_str() };
    kit::StartupScripts scripts_;
    std::string stderr_;
};

TEST_F(StartupLoadTest, SeventyOneRecordsLoadAndEveryBoundAddressBecomesItsTarget)
{
    ASSERT_EQ(load(scripts_), 1) << stderr_;
    EXPECT_EQ(stderr_, "");
    uint32_t checked = 0;
    for (uint32_t position = 0; position < kStartupRecordCount; ++position) {
        const kit::StartupRecord& record = scripts_.records()[position];
        const TaskCommand& command = loaded(position);
        SCOPED_TRACE(position);
        EXPECT_EQ(command.opcode, record.opcode);
        // The cast compares the 16-bit pattern, so a sign extension of the loaded argument cannot
        // make equal arguments differ.
        EXPECT_EQ(static_cast<uint16_t>(command.argument), record.argument);
        // Binding replaces an address by a pointer, and port_startup_value has to lead back from
        // that pointer to the value in the file.
        EXPECT_EQ(port_startup_value(command), record.value);
        // Picks out the values whose target is known. The other records are covered by the three
        // comparisons above.
        switch (record.value) {
        case kit::StartupScripts::kChildScriptStart:
            EXPECT_EQ(command.target.func, func_0202d6a8);
            ++checked;
            break;
        case kit::StartupScripts::kBankLayout:
            EXPECT_EQ(command.target.func, port_bind_func_0202f94c);
            ++checked;
            break;
        case kit::StartupScripts::kWipeStart:
            EXPECT_EQ(command.target.func, ScreenWipe_GrowCornersStart);
            ++checked;
            break;
        case kit::StartupScripts::kWipeUpdate:
            EXPECT_EQ(command.target.func, ScreenWipe_GrowCornersUpdate);
            ++checked;
            break;
        case kit::StartupScripts::kMissingDrawFrame:
            EXPECT_EQ(command.target.func, port_missing_MainMenu_DrawFrame);
            ++checked;
            break;
        case kit::StartupScripts::kTable3:
            EXPECT_EQ(command.target.script, startup_tables.data_0216d724);
            ++checked;
            break;
        case kit::StartupScripts::kChildScriptStart + 1: // not a bound address: stays the integer
            EXPECT_EQ(reinterpret_cast<uintptr_t>(command.target.script), 0x0202D6A9u);
            ++checked;
            break;
        default: break;
        }
    }
    // Without this count the loop would also pass if no record matched a case. A value held by
    // several records counts once for each, hence at least 7 and not exactly 7.
    EXPECT_GE(checked, 7u);
    // Loaded once: the file is not read again.
    ASSERT_TRUE(folder_.write_native("startup.bin", {}));
    // An empty file has no magic and could not load, so a result of 1 shows that the tables of the
    // first load were kept.
    EXPECT_EQ(load_written(), 1);
}

// One damaged file. The function gets the standard scripts as const and returns the bytes to
// write, so the rows cannot affect each other.
struct StartupFileCase {
    const char* name;
    std::function<kit::Bytes(const kit::StartupScripts&)> file;
    int format;
    size_t digested_records; // records in the running digest when it failed; -1 for the magic
};

// All rows fail on the shape of the file, which is format 0, before the digest is compared with
// the pin. The printed checksum covers just the whole records taken in up to that point.
const StartupFileCase kStartupFileCases[] = {
    { "SeventyRecords",
        [](const kit::StartupScripts& s) {
            kit::StartupScripts shorter = s;
            shorter.records().pop_back();
            return shorter.file();
        },
        0, 70 },
    { "SeventyTwoRecords",
        [](const kit::StartupScripts& s) {
            kit::StartupScripts longer = s;
            // The surplus record is not digested: the checksum stops at the 71 records the loader
            // wants.
            longer.records().push_back({ 14, 1, 30 });
            return longer.file();
        },
        0, 71 },
    { "OneByteMore",
        [](const kit::StartupScripts& s) {
            kit::Bytes file = s.file();
            // All 71 records are already in the digest when the extra byte shows up.
            file.push_back(0);
            return file;
        },
        0, 71 },
    { "HalfARecordShort",
        [](const kit::StartupScripts& s) {
            kit::Bytes file = s.file();
            // A record is 8 bytes long, so the last one keeps only 4. It is incomplete and stays
            // out of the digest, which leaves 70.
            file.resize(file.size() - 4);
            return file;
        },
        0, 70 },
    { "WrongMagic",
        [](const kit::StartupScripts& s) {
            kit::Bytes file = s.file();
            // The magic is checked before any record is read, so the digest is still that of no
            // bytes.
            file[0] = 'X';
            return file;
        },
        0, 0 },
    { "ShortMagic",
        [](const kit::StartupScripts&) {
            return kit::Bytes { 'K', 'E' };
        },
        0, 0 },
};

class StartupFileTest : public StartupLoadTest, public kest_test::TableRow<StartupFileCase> { };

KEST_TABLE_TEST(StartupFileTest, FailsWithFormatZeroAndTheDigestSoFar)
{
    ASSERT_TRUE(scripts_.write(folder_)); // pins the standard digest
    uint64_t pinned = *port_pin_digest(kStartupFile);
    // Replaces the file only. The pin still belongs to the standard scripts, so the message must
    // show that digest as the expected one.
    ASSERT_TRUE(folder_.write_native("startup.bin", table_row().file(scripts_)));
    EXPECT_EQ(load_written(), 0);
    kit::StartupScripts payload_source = scripts_;
    payload_source.records().push_back({ 14, 1, 30 });
    uint64_t digest = digest_of(payload_source.payload(), table_row().digested_records);
    // The loader prints the expected digest without the first two characters that digest_text puts
    // in front.
    EXPECT_EQ(stderr_, invalid_line(table_row().format, digest, kit::digest_text(pinned).substr(2)));
}

KEST_TABLE(Files, StartupFileTest, kest_test::table_rows(kStartupFileCases), CaseName<StartupFileCase>);

TEST_F(StartupLoadTest, ADigestOtherThanThePinnedOneFailsWithFormatOneAndAnUnpinnedOneIsSkipped)
{
    kit::StartupScripts other = scripts_;
    // Changing one argument keeps the magic and the record count right, so only the digest can
    // reject the file. The checksum then covers the whole payload, and the format is 1.
    other.record(3, 0).argument = 99;
    ASSERT_TRUE(scripts_.write(folder_));
    uint64_t pinned = *port_pin_digest(kStartupFile);
    ASSERT_TRUE(folder_.write_native("startup.bin", other.file()));
    EXPECT_EQ(load_written(), 0);
    EXPECT_EQ(stderr_, invalid_line(1, kit::fnv1a64(other.payload()), kit::digest_text(pinned).substr(2)));

    // With the pin gone the same file is accepted. The failed load before it was not remembered,
    // so the file is read again and the changed argument, 99, arrives in the table.
    ASSERT_TRUE(port_pin_clear(kStartupFile));
    EXPECT_EQ(load_written(), 1);
    EXPECT_EQ(loaded(kit::StartupScripts::position(3, 0)).argument, 99);
}

TEST_F(StartupLoadTest, WithoutAPinnedDigestTheMessageSaysSo)
{
    kit::StartupScripts shorter = scripts_;
    shorter.records().pop_back();
    // write_native stores the bytes without pinning a digest, unlike the write of the scripts
    // model. The record count is still checked, so 70 records fail with format 0.
    ASSERT_TRUE(folder_.write_native("startup.bin", shorter.file()));
    EXPECT_EQ(load_written(), 0);
    EXPECT_EQ(stderr_, invalid_line(0, kit::fnv1a64(shorter.payload()), "not pinned"));
}

TEST_F(StartupLoadTest, AMissingFileFailsWithTheOpenersMessageOnly)
{
    EXPECT_EQ(load_written(), 0);
    // Position 0 requires the opener's message to come first. The rest of its text is left open.
    EXPECT_EQ(stderr_.find("Native data: could not open startup.bin"), 0u) << stderr_;
    EXPECT_EQ(stderr_.find("invalid"), std::string::npos);
}

// A record whose opcode uses its value, where the value binds to nothing of that kind, loads like any other; a
// script that reaches it faults with the handheld name of the function ("func_" and the address) or table ("data_"
// and the address) it misses.
struct UnboundCase {
    const char* name;
    kit::StartupRecord record;
    const char* missing; // the fault text
};

// Each row gives an opcode a value of the wrong kind: an address one past a bound function, a
// table where a function is called, a function where a script is expected, or a plain number.
// Numbers are named like addresses, in eight hex digits: 30 is 0x1e and becomes "data_0000001e".
const UnboundCase kUnboundCases[] = {
    { "CallOfAnUnboundAddress", { 2, 0, 0x0202D6A9 }, "func_0202d6a9" },
    { "CallOfATable", { 22, 0, 0x0216D724 }, "func_0216d724" },
    { "ScriptOfAFunction", { 6, 0, 0x0202D6A8 }, "data_0202d6a8" },
    { "ScriptOfANumber", { 13, 0, 30 }, "data_0000001e" },
    { "ArgumentCallOfAFunction", { 24, 5, 0x02005784 }, "func_02005784" },
};

// Adds a task runtime to the load fixture, so that a loaded command can also be run. The tasks are
// destroyed and the current latch is dropped before the modules are reset.
class StartupUnboundTest : public StartupLoadTest, public kest_test::TableRow<UnboundCase> {
protected:
    void SetUp() override
    {
        StartupLoadTest::SetUp();
        port_task_init(&runtime_);
    }
    void TearDown() override
    {
        port_task_destroy_all(&runtime_);
        port_fault_set_current(nullptr);
        StartupLoadTest::TearDown();
    }
    static inline TaskRuntime runtime_;
    // Static because the lambda given to port_task_start captures nothing and still has to name
    // the script. The commands must also outlive the call that creates the task.
    static inline TaskCommand script_[2];
};

KEST_TABLE_TEST(StartupUnboundTest, LoadsAndFaultsWhereAScriptUsesIt)
{
    const UnboundCase& c = table_row();
    // The record is changed before load() writes and pins the scripts, so the digest matches and
    // the load succeeds in spite of the odd value.
    scripts_.record(4, 3) = c.record;
    ASSERT_EQ(load(scripts_), 1) << stderr_;
    EXPECT_EQ(stderr_, "");
    const TaskCommand& command = loaded(kit::StartupScripts::position(4, 3));
    EXPECT_EQ(command.opcode, c.record.opcode);
    EXPECT_EQ(static_cast<uint16_t>(command.argument), c.record.argument);
    EXPECT_EQ(port_startup_value(command), c.record.value);
    EXPECT_EQ(runtime_.latch.flag, 0u) << "nothing faults before a script reaches the record";
    script_[0] = command;
    script_[1] = { kTaskOpEnd, 0, nullptr };
    // The command under test comes first in the script, so starting the runtime already reaches
    // it. The result -1 reports the fault, and the latch keeps its text.
    EXPECT_EQ(port_task_start(&runtime_, [] { Task_Create(script_, 0); }), -1);
    ASSERT_NE(runtime_.latch.text, nullptr);
    EXPECT_STREQ(runtime_.latch.text, c.missing);
}

KEST_TABLE(Records, StartupUnboundTest, kest_test::table_rows(kUnboundCases), CaseName<UnboundCase>);

TEST_F(StartupLoadTest, NullPointersAndPlainValuesOfOtherOpcodesLoad)
{
    scripts_.record(4, 3) = { 2, 0, 0 }; // a call without a function faults when run, harmlessly
    scripts_.record(4, 4) = { 14, 3, 0x12345678 }; // a frame wait ignores its pointer
    scripts_.record(4, 5) = { 57, 2, 0 }; // a check without a function always jumps
    ASSERT_EQ(load(scripts_), 1) << stderr_;
    // The value of a frame wait is not used as an address, but it still has to survive loading
    // unchanged.
    EXPECT_EQ(port_startup_value(loaded(kit::StartupScripts::position(4, 4))), 0x12345678u);
}

// ---- Placeholders reached at run time --------------------------------------------------------------------------

// Placeholders by handheld address and the text they fault with.
struct PlaceholderCase {
    // Used three times: as the name of the test, as the end of the binding's name after
    // "port_missing_", and as the expected fault text.
    const char* name;
    uint32_t address;
};

const PlaceholderCase kPlaceholderCases[] = {
    { "Overlay_SwapSlot4ForSlots0And1", 0x02001618 },
    { "Overlay_SwapSlots0And1ForSlot4", 0x02001644 },
    { "func_02005a0c", 0x02005A0C },
    { "ScreenWipe_EaseUpUpdate", 0x02005D70 },
    { "WindowWipe_StartHide", 0x02006824 },
    { "SongFadeOut_Step", 0x02026664 },
    { "SongFadeOut_End", 0x0202669C },
    { "MedalCountTask_Update", 0x0202EA18 },
    { "CursorBandTask_Update", 0x0202EB68 },
    { "func_0202eccc", 0x0202ECCC },
    { "MainMenu_DrawFrame", 0x0202ECE0 },
    { "func_0202ef24", 0x0202EF24 },
    { "MainMenu_PageFlipUpdate", 0x0202EF40 },
    { "MainMenu_OpenUpdate", 0x0202F014 },
    { "MainMenu_Setup", 0x0202F0D8 },
    { "func_020b983c", 0x020B983C },
    { "GameMode_StartNext", 0x02102690 },
    { "func_ov004_022ade10", 0x022ADE10 },
};

// Needs no startup.bin: the binding is looked up by address and its function is put straight into
// a script built by hand.
class PlaceholderTest : public kest_test::TableTest<PlaceholderCase> {
protected:
    void SetUp() override { port_task_init(&runtime_); }
    void TearDown() override
    {
        port_task_destroy_all(&runtime_);
        port_fault_set_current(nullptr);
    }
    static inline TaskRuntime runtime_;
    static inline TaskCommand script_[2];
};

KEST_TABLE_TEST(PlaceholderTest, ScriptReachingItFaultsWithTheHandheldName)
{
    const StartupBinding* binding = port_startup_binding(table_row().address);
    ASSERT_NE(binding, nullptr);
    ASSERT_NE(binding->function, nullptr);
    EXPECT_EQ(std::string(binding->name), std::string("port_missing_") + table_row().name);
    script_[0] = { kTaskOpCall, 0, binding->function };
    script_[1] = { kTaskOpEnd, 0, nullptr };
    EXPECT_EQ(port_task_start(&runtime_, [] { Task_Create(script_, 0); }), -1);
    ASSERT_NE(runtime_.latch.text, nullptr);
    EXPECT_STREQ(runtime_.latch.text, table_row().name);
}

KEST_TABLE(Missing, PlaceholderTest, kest_test::table_rows(kPlaceholderCases), CaseName<PlaceholderCase>);

TEST(StartupBindings, EveryAddressIsBoundOnceAndNeighboursStayIntegers)
{
    for (uint32_t i = 0; i < kStartupBindingCount; ++i) {
        const StartupBinding& binding = kStartupBindings[i];
        SCOPED_TRACE(binding.name);
        // Comparing the two null checks with "not equal" demands exactly one target, a script or a
        // function, never both and never neither.
        EXPECT_NE((binding.script != nullptr), (binding.function != nullptr));
        // Compares pointers, not contents, so the lookup must return this very entry. If an
        // address were listed twice, one of the two would fail here.
        EXPECT_EQ(port_startup_binding(binding.address), &binding);
        // The lookup matches whole addresses only: one byte further on is not bound, even inside a
        // function or table.
        EXPECT_EQ(port_startup_binding(binding.address + 1), nullptr);
        if (i > 0) {
            // Strictly rising addresses keep the table sorted and rule out duplicates. The first
            // entry has no predecessor to compare with.
            EXPECT_LT(kStartupBindings[i - 1].address, binding.address);
        }
    }
    EXPECT_EQ(port_startup_binding(0x020051C8)->function, ScreenWipe_GrowCornersUpdate);
    EXPECT_EQ(port_startup_binding(0x020FD934)->function, func_020fd934);
    EXPECT_EQ(port_startup_binding(0x02159A24)->script, startup_tables.data_02159a24);
}

// ---- The small handheld functions of the start-up scripts ------------------------------------------------------

// A task runtime with both screens paired and their graphics prepared, a fault latch made current, and clean
// records.
class StartupFunctionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port_reset_modules();
        port_task_init(&runtime_);
        port_screen_pair_prepare();
        port_screen_graphics_prepare();
        // Set last, so that faults raised by direct calls land in the fixture's latch, where
        // fault() reads them, and not in that of the runtime.
        port_fault_set_current(&latch_);
    }
    void TearDown() override
    {
        port_startup_rule_hooks_install(nullptr);
        // latch_ ends with the fixture while the runtime is static, so the current latch must stop
        // pointing at it before the tasks are destroyed.
        port_fault_set_current(&runtime_.latch);
        port_task_destroy_all(&runtime_);
        port_reset_modules();
    }
    // An empty string stands for no fault, which lets a test compare one text in either case.
    std::string fault() const { return latch_.flag != 0 && latch_.text != nullptr ? latch_.text : ""; }

    static inline TaskRuntime runtime_;
    FaultLatch latch_ {};
};

struct RecordIdCase {
    const char* name;
    int32_t type, kind, record;
};

// For type 0 the kind picks the record: 0, 1 and 2 give 2, 3 and 4, and kind 7 falls back to 2.
// Types 1 to 3 have one record each, here tried with various kinds, and types outside 0 to 3 give
// 0.
const RecordIdCase kRecordIdCases[] = {
    { "CampaignKindZero", 0, 0, 2 },
    { "CampaignKindOne", 0, 1, 3 },
    { "CampaignKindTwo", 0, 2, 4 },
    { "CampaignKindSeven", 0, 7, 2 },
    { "Versus", 1, 3, 5 },
    { "WarRoom", 2, 0, 6 },
    { "Survival", 3, 9, 1 },
    { "TypeFour", 4, 0, 0 },
    { "TypeMinusOne", -1, 0, 0 },
};

class RecordIdTest : public kest_test::TableTest<RecordIdCase> { };

KEST_TABLE_TEST(RecordIdTest, MapsTypeAndKindToARecord)
{
    EXPECT_EQ(BattleSave_GetRecordId(table_row().type, table_row().kind), table_row().record);
}

KEST_TABLE(Ids, RecordIdTest, kest_test::table_rows(kRecordIdCases), CaseName<RecordIdCase>);

TEST_F(StartupFunctionTest, PresenceFlagsLiveInThePlayRecords)
{
    // The flags do not follow the record numbers: record 1 has its flag at byte 13, while records
    // 2 to 6 use bytes 8 to 12.
    const uint32_t offsets[] = { 13, 8, 9, 10, 11, 12 }; // records 1..6
    for (uint32_t record = 1; record <= 6; ++record) {
        EXPECT_EQ(func_020193e0(record), &save_records_state.gPlayRecords[offsets[record - 1]]) << record;
        // Each record gets a different value, 3 to 18, so reading a neighbour's byte would show.
        save_records_state.gPlayRecords[offsets[record - 1]] = static_cast<uint8_t>(record * 3);
        EXPECT_EQ(func_020193bc(record), record * 3) << record;
    }
    // Records 0 and 7 lie just outside the range. The address lookup answers null for them, and
    // the reader must turn that into 0.
    EXPECT_EQ(func_020193e0(0), nullptr);
    EXPECT_EQ(func_020193e0(7), nullptr);
    EXPECT_EQ(func_020193bc(7), 0u);
}

TEST_F(StartupFunctionTest, ARecordIsUsableWhenItsNewestCopyIsCompleteAndAloneInTheSlots)
{
    // The result reads the other way round from the test name: 0 means usable and 1 means
    // unusable. An id of 255 is refused as well.
    EXPECT_EQ(func_0201fe28(255), 1);
    // No copy of record 3 in the slots: unusable.
    port_retail_record_table_reset();
    EXPECT_EQ(func_0201fe28(3), 1);
    // Record 3 whole in slot 4 (one part, generation 2): usable.
    save_records_state.data_02297f3c[4] = 3;
    save_records_state.data_02297fa8[4] = 2;
    EXPECT_EQ(func_0201fe28(3), 0);
    // An older copy of it in slot 6 contradicts the newest one: unusable.
    save_records_state.data_02297f3c[6] = 3;
    save_records_state.data_02297fa8[6] = 1;
    EXPECT_EQ(func_0201fe28(3), 1);
    EXPECT_EQ(fault(), "");
}

TEST_F(StartupFunctionTest, SaveLoadingFaultsUntilTheSavesArePorted)
{

    latch_ = FaultLatch {};
    // The filler shows that a failed load returns 0 without touching the start of the caller's
    // buffer.
    std::memset(save_records_state.data_02291774, 0x5A, 16);
    EXPECT_EQ(Save_LoadRecord(6, save_records_state.data_02291774), 0);
    EXPECT_EQ(fault(), "Save_LoadRecord backend not implemented");
    EXPECT_EQ(save_records_state.data_02291774[0], 0x5A);
}

struct ContinueCase {
    const char* name;
    int32_t type;
    uint16_t map_a; // the u16 at 376 of the loaded record
    uint16_t map_b; // the u16 at 272
    int result;
    const char* fault;
};

// Types 1 and 3 answer 1 without loading a record, so no fault appears and the map numbers are
// ignored. Type 2 tries to load and faults, then judges the numbers in the buffer: 10 and 256
// allow continuing, while 257 or 268 in either place forbids it.
const ContinueCase kContinueCases[] = {
    { "Versus", 1, 0, 0, 1, "" },
    { "Survival", 3, 260, 260, 1, "" },
    { "WarRoomOnCatalogMaps", 2, 10, 256, 1, "Save_LoadRecord backend not implemented" },
    { "WarRoomOnADesignMap", 2, 257, 0, 0, "Save_LoadRecord backend not implemented" },
    { "WarRoomOnTheOtherDesignMap", 2, 0, 268, 0, "Save_LoadRecord backend not implemented" },
};

class VersusContinueTest : public StartupFunctionTest, public kest_test::TableRow<ContinueCase> { };

KEST_TABLE_TEST(VersusContinueTest, AnswersByTypeAndTheDesignMapsOfTheRecord)
{
    const ContinueCase& c = table_row();
    // Stored low byte first: 268 is 0x010C and becomes 0x0C, 0x01. The bytes can be planted in
    // advance because the failing load leaves the buffer as it was.
    save_records_state.data_02291774[376] = static_cast<uint8_t>(c.map_a);
    save_records_state.data_02291774[377] = static_cast<uint8_t>(c.map_a >> 8);
    save_records_state.data_02291774[272] = static_cast<uint8_t>(c.map_b);
    save_records_state.data_02291774[273] = static_cast<uint8_t>(c.map_b >> 8);
    EXPECT_EQ(VersusSave_CanContinue(c.type), c.result);
    EXPECT_EQ(fault(), c.fault);
}

KEST_TABLE(Continue, VersusContinueTest, kest_test::table_rows(kContinueCases), CaseName<ContinueCase>);

TEST_F(StartupFunctionTest, ProfileAndSurvivalQueriesReadTheirRecords)
{
    // The in-use byte of profile 0 is at 843 and that of profile 1 sixteen bytes later, at 859.
    save_records_state.gPlayRecords[843 + 16] = 1;
    EXPECT_EQ(Profile_IsInUse(0), 0);
    EXPECT_EQ(Profile_IsInUse(1), 1);
    EXPECT_EQ(Profile_IsInUse(2), 0);
    EXPECT_EQ(Profile_IsInUse(3), 0);
    EXPECT_EQ(Survival_IsPastFirstMap(), 0);
    // The answer is a plain yes or no: a stored 2 gives 1.
    game_records.data_022a7b80[6] = 2;
    EXPECT_EQ(Survival_IsPastFirstMap(), 1);
}

// What the rule hooks of the main-menu preparation saw, in call order: "mark" with the context current at the
// call, "load" with the menu byte 15 at the call.
struct RuleHookCall {
    std::string what;
    const void* context;
    uint8_t menuByte15;
    // Lets whole call lists be compared at once, which checks number, order and contents together.
    bool operator==(const RuleHookCall&) const = default;
};
// A global because the hooks are plain functions without captures. Tests that install them clear
// the list first, since it outlives a single test.
std::vector<RuleHookCall> rule_hook_calls;

// Hooks that record their calls.
const StartupRuleHooks kRecordingRuleHooks = {
    [] {
        rule_hook_calls.push_back({ "mark", current_context(), 0 });
    },
    []() -> uint32_t {
        // Copies the byte at the moment of the call. If the menu setting were written after the
        // load, this would hold the old 0x07.
        rule_hook_calls.push_back({ "load", nullptr, game_records.data_0229c720[15] });
        return 0;
    },
};

TEST_F(StartupFunctionTest, MainMenuPreparationMarksNoBattleAndFillsTheMayContinueFlags)
{
    rule_hook_calls.clear();
    port_startup_rule_hooks_install(&kRecordingRuleHooks);
    // The low four bits of this byte end up as the high four bits of menu byte 15, whose own low
    // bits stay: 0x0B and 0x07 make 0xB7.
    save_records_state.gPlayRecords[16] = 0x0B;
    save_records_state.gPlayRecords[843 + 16] = 1; // profile 1 in use
    game_records.data_022a7b80[6] = 1; // Survival past its first map
    game_records.data_0229c720[15] = 0x07;
    // The filler is neither 0 nor 1, so a flag that the preparation fails to write shows up in the
    // comparison below.
    std::memset(startup_records.data_022a7fac, 0xEE, sizeof(startup_records.data_022a7fac));
    // Marking the fronts switches the current context, so both pointers are kept here to check
    // that they are restored.
    ScreenContext* context = current_context();
    GraphicsContext* gfx = screen_contexts.data_027c0280;

    EXPECT_EQ(MainMenu_Prepare(), 1);
    // Each front marked with its own context current, then the tile codes loaded after the menu setting.
    const std::vector<RuleHookCall> want_calls = {
        { "mark", screen_contexts.data_027c0288[0], 0 },
        { "mark", screen_contexts.data_027c0288[1], 0 },
        { "load", nullptr, 0xB7 },
    };
    EXPECT_EQ(rule_hook_calls, want_calls);
    EXPECT_EQ(current_context(), context);
    EXPECT_EQ(screen_contexts.data_027c0280, gfx);
    EXPECT_EQ(game_records.data_0229c720[15], 0xB7);
    EXPECT_EQ(fault(), "");
    // Flag 1 comes from Survival and flag 3 from profile 1, the same record numbers that
    // BattleSave_GetRecordId gives for them. The rest must be cleared.
    const uint8_t want[kSaveRecordIds] = { 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 };
    for (uint32_t record = 0; record < kSaveRecordIds; ++record)
        EXPECT_EQ(startup_records.data_022a7fac[record], want[record]) << record;
}

TEST_F(StartupFunctionTest, MainMenuPreparationWithNeutralRuleHooksStillFillsTheFlags)
{
    rule_hook_calls.clear();
    port_startup_rule_hooks_install(&kRecordingRuleHooks);
    // Installing null has to undo the recording hooks, which the empty call list proves further
    // down.
    port_startup_rule_hooks_install(nullptr);
    save_records_state.gPlayRecords[843] = 1; // profile 0 in use
    std::memset(startup_records.data_022a7fac, 0xEE, sizeof(startup_records.data_022a7fac));
    EXPECT_EQ(MainMenu_Prepare(), 0);
    EXPECT_TRUE(rule_hook_calls.empty());
    EXPECT_EQ(fault(), "");
    // Only profile 0 is in use, and its campaign record is number 2.
    const uint8_t want[kSaveRecordIds] = { 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    for (uint32_t record = 0; record < kSaveRecordIds; ++record)
        EXPECT_EQ(startup_records.data_022a7fac[record], want[record]) << record;
}

TEST_F(StartupFunctionTest, BindingsCallTheirFunctions)
{
    startup_records.gLinkPlay = 1;
    EXPECT_EQ(port_bind_Link_ClearPlay(nullptr), 0);
    EXPECT_EQ(startup_records.gLinkPlay, 0u);
    set_current_front(1);
    EXPECT_EQ(port_bind_func_0200a630(nullptr), 0);
    EXPECT_EQ(current_front(), 0u);
    // Starts from reset video state, so the control value read afterwards must come from the call.
    port_video_reset();
    EXPECT_EQ(port_bind_func_0202f94c(nullptr), 0);
    EXPECT_EQ(video_hw.port_vram_controls[0], 0x83);
    std::memset(game_records.data_0229c768, 0x33, sizeof(game_records.data_0229c768));
    EXPECT_EQ(port_bind_MapSelect_ResetTables(nullptr), 0);
    for (uint32_t i = 0; i < kMapSelectRecordSize; ++i) {
        // Two ranges are cleared, bytes 0 to 255 and 260 to 264. Bytes 256 to 259 between them and
        // everything after 264 must keep the filler.
        bool cleared = i < 256 || (i >= 260 && i <= 264);
        EXPECT_EQ(game_records.data_0229c768[i], cleared ? 0 : 0x33) << i;
    }
    port_video_reset();
}

TEST_F(StartupFunctionTest, MainMenuResetsTouchOnlyTheirBytes)
{
    // With every bit set, a cleared bit and a byte touched by mistake are both visible.
    std::memset(game_records.data_0229c720, 0xFF, sizeof(game_records.data_0229c720));
    // Clears bytes 0 to 13 whole, but only the lowest bit of byte 17: 0xFF becomes 0xFE.
    EXPECT_EQ(port_bind_MainMenu_ClearCursors(nullptr), 0);
    for (uint32_t i = 0; i < kMainMenuStateSize; ++i)
        EXPECT_EQ(game_records.data_0229c720[i], i < 14 ? 0x00 : i == 17 ? 0xFE : 0xFF) << i;
    // The 5 of 0x25 goes into the high half of byte 15 and the low half keeps its F, giving 0x5F.
    MainMenu_SetUnk0f_4(0x25); // only the low nibble of the value counts
    EXPECT_EQ(game_records.data_0229c720[15], 0x5F);
    // Clears byte 17 whole but only the high half of byte 15, so 0x5F becomes 0x0F. Byte 16
    // between them stays as it was.
    MainMenu_Init();
    EXPECT_EQ(game_records.data_0229c720[17], 0);
    EXPECT_EQ(game_records.data_0229c720[15], 0x0F);
    EXPECT_EQ(game_records.data_0229c720[16], 0xFF);
}

TEST_F(StartupFunctionTest, ChildScriptStartsMakeTheParentWait)
{
    static const TaskCommand kParent[] = { { kTaskOpWaitFrames, 0, nullptr }, { kTaskOpEnd, 0, nullptr } };
    port_fault_set_current(&runtime_.latch);
    // The first child waits 10 frames and is therefore still alive after its start, while the
    // second script ends with its first command. The parent must count only the first.
    startup_tables.data_02159b44[0] = { kTaskOpWaitFrames, 10, nullptr };
    startup_tables.data_02159b44[1] = { kTaskOpEnd, 0, nullptr };
    startup_tables.data_0216a848[0] = { kTaskOpEnd, 0, nullptr };
    TaskRecord* parent = Task_Create(kParent, 0);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(func_0202d6a8(parent), 0);
    EXPECT_EQ(parent->pending_children, 1);
    ASSERT_NE(parent->first_child, nullptr);
    EXPECT_EQ(parent->first_child->script_start, startup_tables.data_02159b44);
    EXPECT_EQ(func_020fd934(parent), 0); // a script that ends at once leaves nothing to wait for
    EXPECT_EQ(parent->pending_children, 1);
    // The tables are global and belong to the loader, so the scripts written here are taken out
    // again.
    std::fill(std::begin(startup_tables.data_02159b44), std::end(startup_tables.data_02159b44), TaskCommand {});
    std::fill(std::begin(startup_tables.data_0216a848), std::end(startup_tables.data_0216a848), TaskCommand {});
}

TEST_F(StartupFunctionTest, FillRectWritesExactlyItsRectangle)
{
    uint16_t map[32 * 8];
    std::fill(std::begin(map), std::end(map), 0x1111);
    // The arguments after the map are x, y, width, height and the entry to write. A height of 0, a
    // width of 0 and a negative width must each write nothing, not wrap to a huge count.
    Bg_FillRect(map, 5, 1, 3, 0, 7);
    Bg_FillRect(map, 5, 1, 0, 2, 7);
    Bg_FillRect(map, 5, 1, -1, 2, 7);
    for (uint16_t entry : map)
        ASSERT_EQ(entry, 0x1111);
    Bg_FillRect(map, 5, 1, 3, 2, 7);
    // The map is 32 entries wide. Columns 5 to 7 of rows 1 and 2 are the entries 37 to 39 and 69
    // to 71, and every other entry must keep 0x1111.
    for (uint32_t i = 0; i < 32 * 8; ++i) {
        uint32_t x = i % 32, y = i / 32;
        bool inside = x >= 5 && x < 8 && y >= 1 && y < 3;
        ASSERT_EQ(map[i], inside ? 7 : 0x1111) << x << ", " << y;
    }
}

TEST_F(StartupFunctionTest, EventScriptInitResetsTheScriptStateAndTakesTheMainCharacterBase)
{
    // Any non-null address will do, since the test only compares this pointer and never reads a
    // command through it.
    static const EventCommand* const kSomeCommand
        = reinterpret_cast<const EventCommand*>(&event_script.gEventTextMap[1]);
    // From here to the call, the state gets values that differ from the expected ones, so each
    // check below proves a write by EventScript_Init.
    for (EventScriptSlot& slot : event_script.data_022977f0)
        slot = { kSomeCommand, kSomeCommand, 1, 5 };
    for (const EventCommand*& queued : event_script.gEventScriptQueue)
        queued = kSomeCommand;
    std::memset(game_records.gGameFlagsLow, 0xFF, sizeof(game_records.gGameFlagsLow));
    event_script.gEventScriptKeys = 3;
    event_script.gEventScriptOwnsInput = 1;
    game_records.data_02297774 = 1;
    std::fill(std::begin(event_script.gEventTextMap), std::end(event_script.gEventTextMap), 0x2222);
    std::memset(event_script.data_022978e0, 0x44, sizeof(event_script.data_022978e0));
    event_script.data_027c024c = event_script.data_027c0240 = 5;
    data_022977a4 = { 1, 2, 3 };
    event_script.data_02297790 = nullptr;

    EventScript_Init();
    for (const EventScriptSlot& slot : event_script.data_022977f0) {
        EXPECT_EQ(slot.start, nullptr);
        EXPECT_EQ(slot.current, kSomeCommand); // only the first word of each slot
    }
    for (const EventCommand* queued : event_script.gEventScriptQueue)
        EXPECT_EQ(queued, nullptr);
    for (uint8_t flags : game_records.gGameFlagsLow)
        EXPECT_EQ(flags, 0);
    EXPECT_EQ(event_script.gEventScriptKeys, 0);
    EXPECT_EQ(event_script.gEventScriptOwnsInput, 0);
    EXPECT_EQ(game_records.data_02297774, 0u);
    for (uint16_t entry : event_script.gEventTextMap)
        EXPECT_EQ(entry, 0);
    for (uint8_t offset : event_script.data_022978e0)
        EXPECT_EQ(offset, 0);
    EXPECT_EQ(event_script.data_027c024c, -160);
    EXPECT_EQ(event_script.data_027c0240, -160);
    EXPECT_EQ(data_022977a4.unk_00, 256);
    EXPECT_EQ(data_022977a4.unk_04, 0x01000000u);
    EXPECT_EQ(data_022977a4.unk_08, 0u);
    EXPECT_EQ(event_script.data_02297790, screen_contexts.main_bg);

    // With the second screen's screen_contexts.graphics current the base is not in the main background: it is not
    // taken.
    event_script.data_02297790 = nullptr;
    screen_contexts.data_027c0280 = &screen_contexts.secondary_graphics;
    EventScript_Init();
    EXPECT_EQ(event_script.data_02297790, nullptr);
    // The pointer is global, so the main screen is made current again before the test ends.
    screen_contexts.data_027c0280 = &screen_contexts.graphics;
}

} // namespace
} // namespace native_startup_test
