#include "game/shell/base/fault_latch.h"
#include "platform/fs.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>
#include <string>

namespace fault_latch_test {
namespace {

class FaultLatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        latch_ = FaultLatch {};
        port_fault_set_current(&latch_);
    }
    void TearDown() override
    {
        port_fault_set_current(nullptr);
        port_diagnostic_close();
    }
    FaultLatch latch_ {};
};

// Counts how far a guarded step got.
int reached = 0;

void step_that_faults(void*)
{
    reached = 1;
    port_task_fault("first");
    reached = 2; // never runs: the fault leaves the step
}

TEST_F(FaultLatchTest, FaultInsideGuardLeavesTheStep)
{
    reached = 0;
    EXPECT_EQ(port_fault_guarded(&latch_, step_that_faults, nullptr), -1);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(port_fault_guard_active(), 0);
    EXPECT_EQ(latch_.flag, 1u);
    EXPECT_STREQ(latch_.text, "first");
}

TEST_F(FaultLatchTest, OutsideGuardOnlyTheFirstFaultIsLatchedAndLogged)
{
    kit::TempDir dir;
    std::string log = dir / "kest-debug.log";
    ASSERT_EQ(port_diagnostic_open(log.c_str()), 0);
    latch_.opcode = 7;
    EXPECT_EQ(port_task_fault("first"), 0);
    EXPECT_EQ(port_task_fault("second"), 0);
    EXPECT_STREQ(latch_.text, "first");
    port_diagnostic_close();
    std::string bytes = kit::read_text(log);
    EXPECT_EQ(bytes, "Runtime fault: first (opcode 7)\n");
}

void step_that_survives(void*)
{
    reached = 1;
    port_task_fault_survived("cell %d: %s", 3, "bad picture");
    reached = 2; // runs: a survived fault does not leave the step
}

// A survived fault keeps its first text beside the latch, logs and prints it once, and neither halts the runtime nor
// leaves a guarded step; a later real fault is latched as usual.
TEST_F(FaultLatchTest, ASurvivedFaultIsKeptOnceAndHaltsNothing)
{
    kit::TempDir dir;
    std::string log = dir / "kest-debug.log";
    ASSERT_EQ(port_diagnostic_open(log.c_str()), 0);
    reached = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_fault_guarded(&latch_, step_that_survives, nullptr), 0);
    EXPECT_EQ(port_task_fault_survived("second"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Runtime fault: cell 3: bad picture (the game goes on)\n");
    EXPECT_EQ(reached, 2);
    EXPECT_EQ(latch_.flag, 0u);
    EXPECT_EQ(latch_.survived, 1u);
    EXPECT_STREQ(latch_.survived_text, "cell 3: bad picture");
    EXPECT_EQ(port_task_fault("real"), 0);
    EXPECT_EQ(latch_.flag, 1u);
    EXPECT_STREQ(latch_.text, "real");
    port_diagnostic_close();
    EXPECT_EQ(
        kit::read_text(log), "Runtime fault: cell 3: bad picture (the game goes on)\nRuntime fault: real (opcode 0)\n");
}

// The latch of a runtime of its own (the opening scenes'): port_fault_keep latches its first formatted text there,
// inside a guarded step of the current runtime too, without leaving the step, writing a log line or printing, and
// leaves the current latch alone; port_fault_clear makes it take a new text.
TEST_F(FaultLatchTest, AKeptFaultLatchesItsOwnRuntimeOnlyAndIsReportedByItsOwner)
{
    kit::TempDir dir;
    std::string log = dir / "kest-debug.log";
    ASSERT_EQ(port_diagnostic_open(log.c_str()), 0);
    FaultLatch own {};
    EXPECT_STREQ(port_fault_text(&own), "");
    reached = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_fault_guarded(
                  &latch_,
                  [](void* context) {
                      reached = 1;
                      port_fault_keep(static_cast<FaultLatch*>(context), "map %u of %u", 9u, 8u);
                      port_fault_keep(static_cast<FaultLatch*>(context), "second");
                      reached = 2;
                  },
                  &own),
        0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(reached, 2);
    EXPECT_EQ(own.flag, 1u);
    EXPECT_STREQ(port_fault_text(&own), "map 9 of 8");
    EXPECT_EQ(latch_.flag, 0u);
    EXPECT_EQ(port_fault_current(), &latch_);
    port_fault_clear(&own);
    EXPECT_EQ(own.flag, 0u);
    EXPECT_STREQ(port_fault_text(&own), "");
    EXPECT_EQ(port_fault_keep(&own, "third"), 0);
    EXPECT_STREQ(port_fault_text(&own), "third");
    EXPECT_EQ(port_fault_keep(nullptr, "nowhere"), 0);
    port_diagnostic_close();
    EXPECT_EQ(kit::read_text(log), "");
}

TEST_F(FaultLatchTest, GuardAnswersMinusOneWhenAlreadyLatched)
{
    latch_.flag = 1;
    EXPECT_EQ(port_fault_guarded(
                  &latch_, [](void*) {}, nullptr),
        -1);
    FaultLatch clean {};
    EXPECT_EQ(port_fault_guarded(
                  &clean, [](void*) {}, nullptr),
        0);
}

TEST_F(FaultLatchTest, TheLatchedTextIsFormattedAndKeptInTheLatch)
{
    kit::TempDir dir;
    std::string log = dir / "kest-debug.log";
    ASSERT_EQ(port_diagnostic_open(log.c_str()), 0);
    latch_.opcode = 3;
    char cell[] = "cell 12,7";
    EXPECT_EQ(port_task_fault("%s: tile code %u above %u", cell, 1024u, 1023u), 0);
    cell[0] = 'X'; // the caller's buffer changes; the latched copy does not
    EXPECT_STREQ(latch_.text, "cell 12,7: tile code 1024 above 1023");
    EXPECT_EQ(latch_.text, latch_.storage);
    port_diagnostic_close();
    EXPECT_EQ(kit::read_text(log), "Runtime fault: cell 12,7: tile code 1024 above 1023 (opcode 3)\n");
}

TEST_F(FaultLatchTest, WithAnOpcodeTheOpcodeIsRecordedAndTheTextFormatted)
{
    kit::TempDir dir;
    std::string log = dir / "kest-debug.log";
    ASSERT_EQ(port_diagnostic_open(log.c_str()), 0);
    EXPECT_EQ(port_task_fault_opcode(41, "opcode %d of script %s", 41, "intro"), 0);
    EXPECT_EQ(port_task_fault_opcode(9, "later"), 0); // latched already: neither opcode nor text change
    EXPECT_EQ(latch_.opcode, 41);
    EXPECT_STREQ(latch_.text, "opcode 41 of script intro");
    port_diagnostic_close();
    EXPECT_EQ(kit::read_text(log), "Runtime fault: opcode 41 of script intro (opcode 41)\n");
}

TEST_F(FaultLatchTest, AnOverlongTextIsCutAndMarked)
{
    std::string longText(600, 'a');
    longText[0] = 'B';
    EXPECT_EQ(port_task_fault("%s tail", longText.c_str()), 0);
    ASSERT_NE(latch_.text, nullptr);
    std::string latched = latch_.text;
    // 255 characters fit before the terminating zero; the last three become "...".
    ASSERT_EQ(latched.size(), 255u);
    EXPECT_EQ(latched.substr(0, 3), "Baa");
    EXPECT_EQ(latched.substr(250), "aa...");
    EXPECT_EQ(latch_.storage[255], '\0');
}

TEST_F(FaultLatchTest, ATextOfExactlyTheCapacityLessOneIsKeptWhole)
{
    std::string fits(255, 'f');
    EXPECT_EQ(port_task_fault("%s", fits.c_str()), 0);
    EXPECT_EQ(std::string(latch_.text), fits);
}

TEST_F(FaultLatchTest, MissingPlaceholderFaultsWithTheHandheldName)
{
    EXPECT_EQ(port_missing_reached("MainMenu_DrawFrame"), 0);
    EXPECT_STREQ(latch_.text, "MainMenu_DrawFrame");
}

TEST_F(FaultLatchTest, WithoutARuntimeNothingIsLatched)
{
    port_fault_set_current(nullptr);
    EXPECT_EQ(port_task_fault("nobody listens"), 0);
    EXPECT_EQ(latch_.flag, 0u);
}

TEST_F(FaultLatchTest, DiagnosticLogOpensOnceAndWritesNothingWhenClosed)
{
    kit::TempDir dir;
    port_diagnostic("not written anywhere");
    ASSERT_EQ(port_diagnostic_open((dir / "a.log").c_str()), 0);
    EXPECT_EQ(port_diagnostic_open((dir / "b.log").c_str()), 0);
    port_diagnostic("line %d", 1);
    port_diagnostic_close();
    EXPECT_FALSE(platform::file_exists(dir / "b.log"));
    std::string bytes = kit::read_text(dir / "a.log");
    EXPECT_EQ(bytes, "line 1\n");
    EXPECT_EQ(port_diagnostic_open((dir / "missing-folder/c.log").c_str()), -1);
}

struct ReportCase {
    const char* name;
    size_t length; // characters of the formatted line
    bool whole; // port_report_whole, else port_report_line(1, ...)
    size_t written; // characters written on standard error and in the log
};

// The report line's room holds 255 characters: port_report_line cuts a longer line there, port_report_whole never
// does; both keep the first 255 characters as the last line.
const ReportCase kReportCases[] = {
    { "LineOf255Fits", 255, false, 255 },
    { "LineOf256IsCut", 256, false, 255 },
    { "LineOf600IsCut", 600, false, 255 },
    { "WholeOf255", 255, true, 255 },
    { "WholeOf256", 256, true, 256 },
    { "WholeOf2000", 2000, true, 2000 },
};

class ReportLineTest : public FaultLatchTest, public kest_test::TableRow<ReportCase> { };

KEST_TABLE_TEST(ReportLineTest, WritesTheSameLineOnStandardErrorAndInTheLog)
{
    const ReportCase& c = table_row();
    kit::TempDir dir;
    const std::string log = dir / "kest-debug.log";
    ASSERT_EQ(port_diagnostic_open(log.c_str()), 0);
    // "Native data: " then letters that name their position, so that a cut or a second formatting shows.
    std::string tail;
    for (size_t i = 0; tail.size() + 13 < c.length; ++i)
        tail += static_cast<char>('a' + i % 26);
    const std::string line = "Native data: " + tail;
    ASSERT_EQ(line.size(), c.length);
    testing::internal::CaptureStderr();
    if (c.whole)
        port_report_whole("Native data: %s", tail.c_str());
    else
        port_report_line(1, "Native data: %s", tail.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    port_diagnostic_close();
    const std::string want = line.substr(0, c.written) + "\n";
    EXPECT_EQ(err, want);
    EXPECT_EQ(kit::read_text(log), want);
    EXPECT_EQ(std::string(port_diagnostic_last()), line.substr(0, 255));
}

KEST_TABLE(Report, ReportLineTest, kest_test::table_rows(kReportCases), kest_test::CaseName());

} // namespace
} // namespace fault_latch_test
