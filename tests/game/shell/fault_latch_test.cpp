/*
 * Checks how a runtime fault ends a guarded step or, outside a guard, is latched and logged while
 * the caller carries on. The fixture makes its own latch the current one, so faults raised through
 * the port functions can be read back from it.
 */
#include "game/shell/fault_latch.h"

#include "platform/fs.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>
#include <string>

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
        // The port holds a pointer into this fixture, so it is detached before the fixture is
        // destroyed.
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
    // The logged line takes its number from here; the exact comparison below also shows that the
    // second fault adds no line.
    latch_.opcode = 7;
    EXPECT_EQ(port_task_fault("first"), 0);
    EXPECT_EQ(port_task_fault("second"), 0);
    EXPECT_STREQ(latch_.text, "first");
    port_diagnostic_close();
    std::string bytes = kit::read_text(log);
    EXPECT_EQ(bytes, "Runtime fault: first (opcode 7)\n");
}

TEST_F(FaultLatchTest, GuardAnswersMinusOneWhenAlreadyLatched)
{
    // With the flag already set, even a step that does nothing gives -1; the same step on a fresh
    // latch gives 0.
    latch_.flag = 1;
    EXPECT_EQ(port_fault_guarded(&latch_, [](void*) {}, nullptr), -1);
    FaultLatch clean {};
    EXPECT_EQ(port_fault_guarded(&clean, [](void*) {}, nullptr), 0);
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
    // A second open reports success but keeps the first file, so the line lands in a.log.
    EXPECT_EQ(port_diagnostic_open((dir / "b.log").c_str()), 0);
    port_diagnostic("line %d", 1);
    port_diagnostic_close();
    EXPECT_FALSE(platform::file_exists(dir / "b.log"));
    std::string bytes = kit::read_text(dir / "a.log");
    EXPECT_EQ(bytes, "line 1\n");
    // The log is closed by now, so this open really tries the path and fails on the absent folder.
    EXPECT_EQ(port_diagnostic_open((dir / "missing-folder/c.log").c_str()), -1);
}

} // namespace
