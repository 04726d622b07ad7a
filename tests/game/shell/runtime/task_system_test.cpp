/*
 * Exercises the task runtime by building small command scripts, turning them into tasks and
 * comparing what they recorded with an expected sequence. Scripts and callbacks report through
 * file-level variables: ids go into trace, while the frame counter and the stamps tell in which
 * run something happened. The fixture resets these variables and initialises a fresh runtime
 * before each test, keeps the script memory alive, and detaches the runtime afterwards.
 * Task_Create already runs a script once, so tests count that run in, clear trace after it, or
 * begin the script with a zero-frame wait. Faults are read back from a latch.
 */
#include "game/shell/base/fault_latch.h"
#include "game/shell/runtime/task_runtime.h"
#include "game/shell/runtime/task_system.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/temp_dir.h"

#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace task_system_test {
namespace {

// What the scripts of a test did, in order: ids of recorded runs and of destroy callbacks.
std::vector<int> trace;
// The frame number the test is running (0 while tasks are created).
int frame = 0;
// Frames stamped by the stamp functions.
int stamped_before = -1;
int stamped_after = -1;
// Answers the check functions of opcodes 20, 57 and 58 give, and how often they were called.
int check_answer = 0;
int busy_calls = 0;
// How many of the coming busy() calls still answer 1. It keeps falling below zero once used up,
// which still answers 0.
int busy_answers_left = 0;

// Records the command's argument and ends the task's turn.
int record_end(int32_t id, TaskRecord*)
{
    trace.push_back(id);
    return 0;
}

// Records the command's argument and continues.
int record_continue(int32_t id, TaskRecord*)
{
    trace.push_back(id);
    return 1;
}

// Both stamp functions return 0, yet the wait cases expect the script to go on in the same frame:
// kTaskOpCall, unlike kTaskOpCallWithArg, does not end the turn on a 0 answer. Otherwise a
// zero-frame wait after stamp_before would measure 2 frames instead of 1.
int stamp_before(TaskRecord*)
{
    stamped_before = frame;
    return 0;
}

int stamp_after(TaskRecord*)
{
    stamped_after = frame;
    return 0;
}

int answer_check(TaskRecord*)
{
    return check_answer;
}

int busy(TaskRecord*)
{
    ++busy_calls;
    // The test reads the old value and then decrements, so a start value of 2 answers 1, 1, 0 over
    // three calls.
    return busy_answers_left-- > 0 ? 1 : 0;
}

// Destroy callback: records the id kept in the first byte of the user data.
int record_destroyed(TaskRecord* task)
{
    // The id is a single byte here, so a test has to use ids of 0 to 255.
    trace.push_back(task->user[0]);
    return 0;
}

int set_update_from_script(TaskRecord* task)
{
    // The offset of 900 keeps these entries apart from the small ids that scripts record, and the
    // frame number shows when the callback ran: 901 is frame 1, and 900 would mean a run during
    // task creation.
    trace.push_back(900 + frame);
    return 0;
}

class TaskSystemTest : public ::testing::Test {
protected:
    // The recording variables are globals and outlive the fixture object, so each one has to be
    // reset here or a test would see what the previous one left behind.
    void SetUp() override
    {
        runtime_ = std::make_unique<TaskRuntime>();
        port_task_init(runtime_.get());
        trace.clear();
        frame = 0;
        stamped_before = -1;
        stamped_after = -1;
        check_answer = 0;
        busy_calls = 0;
        busy_answers_left = 0;
    }
    void TearDown() override
    {
        // The current pointers are cleared here because googletest destroys the fixture, and with
        // it runtime_, only after TearDown. Without this they would go on pointing at freed
        // memory, or at the local latch of the test that runs without a runtime.
        port_fault_set_current(nullptr);
        Screen_SetCurrent(nullptr);
        // Also closes the log when a test left its body early through an ASSERT.
        port_diagnostic_close();
    }

    // A script kept alive for the test: records `id` once per run (also in the run inside Task_Create).
    const TaskCommand* looping(int16_t id)
    {
        // record_end returns 0 and so ends the turn right after the id is recorded. The next run
        // goes on at the jump, returns to label 1 and records once more; kTaskOpEnd is never
        // reached.
        return keep({ { kTaskOpLabel, 1, {} }, { kTaskOpCallWithArg, id, record_end }, { kTaskOpJump, 1, {} },
            { kTaskOpEnd, 0, {} } });
    }
    // As looping(), but the run inside Task_Create records nothing.
    const TaskCommand* looping_later(int16_t id)
    {
        // The wait stands before the label, so it takes up the creation run only: the jump goes
        // back to label 1 and skips it, and each later run records the id once.
        return keep({ { kTaskOpWaitFrames, 0, {} }, { kTaskOpLabel, 1, {} }, { kTaskOpCallWithArg, id, record_end },
            { kTaskOpJump, 1, {} }, { kTaskOpEnd, 0, {} } });
    }
    const TaskCommand* keep(std::vector<TaskCommand> script)
    {
        // Tasks keep raw pointers into these scripts. A std::deque does not relocate its elements
        // on push_back, so pointers handed out earlier stay valid while further scripts are added.
        scripts_.push_back(std::move(script));
        return scripts_.back().data();
    }
    // Runs list `list` for one frame as the next frame.
    void run_list(uint32_t list)
    {
        // The counter goes up before the run, so callbacks in the first run see frame 1. The list
        // head is read anew on each call because creating or destroying tasks may have replaced
        // it.
        ++frame;
        Task_RunList(runtime_->lists[list]);
    }

    std::unique_ptr<TaskRuntime> runtime_;
    std::deque<std::vector<TaskCommand>> scripts_;
};

TEST_F(TaskSystemTest, TreesRunOldestSiblingFirstAndParentsBeforeChildren)
{
    // An integer as second argument puts the task at the top level of that list, a task pointer
    // makes it a child of that task.
    TaskRecord* a = Task_Create(looping(1), 1);
    Task_Create(looping(11), a);
    Task_Create(looping(12), a);
    TaskRecord* b = Task_Create(looping(2), 1);
    Task_Create(looping(21), b);
    trace.clear();

    run_list(1);
    EXPECT_EQ(trace, (std::vector<int> { 1, 11, 12, 2, 21 }));
    // The head is the newest task of the list although the run starts with the oldest, so the walk
    // has to reach the far end of the sibling chain first.
    EXPECT_EQ(runtime_->lists[1], b);
    EXPECT_EQ(Task_GetList(a), 1);
    EXPECT_EQ(Task_GetParent(a->first_child), a);
}

// Spawns a new head of list 1 (not run before the list runs again) and a child (run in the same frame).
TEST_F(TaskSystemTest, NewHeadsWaitForTheNextRunWhileNewChildrenRunAtOnce)
{
    // The leading wait uses up the creation run. In the first listed run the script records 1,
    // creates both tasks, whose own creation runs stop at their waits, and then waits itself. The
    // child is visited after its parent in that same pass and records 3.
    const TaskCommand* spawner = keep({ { kTaskOpWaitFrames, 0, {} }, { kTaskOpCallWithArg, 1, record_continue },
        { kTaskOpStartInList, 1, looping_later(2) }, { kTaskOpStartChild, 0, looping_later(3) },
        { kTaskOpWaitFrames, 0, {} }, { kTaskOpLabel, 1, {} }, { kTaskOpCallWithArg, 4, record_end },
        { kTaskOpJump, 1, {} }, { kTaskOpEnd, 0, {} } });
    Task_Create(spawner, 1);
    EXPECT_TRUE(trace.empty());

    run_list(1);
    EXPECT_EQ(trace, (std::vector<int> { 1, 3 }));
    trace.clear();
    run_list(1);
    // Task 2 became the new head of the list, so it is the youngest sibling and comes after the
    // spawner and the spawner's child.
    EXPECT_EQ(trace, (std::vector<int> { 4, 3, 2 }));
}

TEST_F(TaskSystemTest, ChildWaitResumesTheParentOnTheNextFrame)
{
    const TaskCommand* child = keep({ { kTaskOpCallWithArg, 7, record_end }, { kTaskOpEnd, 0, {} } });
    const TaskCommand* parent = keep(
        { { kTaskOpStartChildAndWait, 0, child }, { kTaskOpCallWithArg, 1, record_end }, { kTaskOpEnd, 0, {} } });
    // Creating the parent also creates the child, whose creation run records 7 and ends its turn
    // before reaching kTaskOpEnd. The child is therefore still alive and the parent has one
    // pending child.
    TaskRecord* task = Task_Create(parent, 0);
    EXPECT_EQ(trace, std::vector<int> { 7 });
    EXPECT_EQ(task->pending_children, 1);
    ASSERT_NE(task->first_child, nullptr);
    EXPECT_NE(task->first_child->flags & kTaskFlagWaitedFor, 0);

    run_list(0); // the parent waits; the child ends itself
    EXPECT_EQ(trace, std::vector<int> { 7 });
    EXPECT_EQ(task->pending_children, 0);
    EXPECT_EQ(task->first_child, nullptr);

    run_list(0);
    EXPECT_EQ(trace, (std::vector<int> { 7, 1 }));
    // Recording 1 ended the parent's turn just before its kTaskOpEnd, so it counts as active for
    // one more frame.
    EXPECT_EQ(port_task_active(runtime_.get()), 1u);
    run_list(0);
    EXPECT_EQ(port_task_active(runtime_.get()), 0u);
}

TEST_F(TaskSystemTest, AChildThatEndsInItsFirstRunIsNotWaitedFor)
{
    TaskRecord* parent = Task_Create(looping_later(1), 0);
    const TaskCommand* quick = keep({ { kTaskOpEnd, 0, {} } });
    // Task_Create hands back the record even though the task has already ended, while
    // Task_CreateChild returns null in the same situation. The flag must be read before the next
    // creation, because freed slots are given out again.
    TaskRecord* created = Task_Create(quick, 0);
    ASSERT_NE(created, nullptr);
    EXPECT_NE(created->flags & kTaskFlagDestroyed, 0);
    EXPECT_EQ(Task_CreateChild(quick, parent), nullptr);
    // A count raised for a child that is already gone would never come down, and the parent would
    // wait without end.
    EXPECT_EQ(parent->pending_children, 0);
    EXPECT_EQ(parent->first_child, nullptr);
    EXPECT_EQ(port_task_active(runtime_.get()), 1u);
}

struct WaitCase {
    int16_t frames;
    // Frames between the two stamps. A wait of 0 still gives up the rest of the current run, so it
    // measures 1, the same as a wait of 1.
    int resumes_after;
};

class FrameWaitTest : public TaskSystemTest, public kest_test::TableRow<WaitCase> { };

KEST_TABLE_TEST(FrameWaitTest, ScriptContinuesExactlyAfterTheCount)
{
    // The first wait moves stamp_before out of the creation run, where frame is 0, into frame 1.
    const TaskCommand* script = keep(
        { { kTaskOpWaitFrames, 0, {} }, { kTaskOpCall, 0, stamp_before }, { kTaskOpWaitFrames, table_row().frames, {} },
            { kTaskOpCall, 0, stamp_after }, { kTaskOpWaitFrames, 0, {} }, { kTaskOpEnd, 0, {} } });
    Task_Create(script, 2);
    // The longest case stamps in frame 1 + 7 = 8, so 12 runs are enough. A wait that never ends
    // leaves stamped_after at -1 and fails the comparison instead of hanging the test.
    for (int i = 0; i < 12 && stamped_after < 0; ++i)
        run_list(2);
    EXPECT_EQ(stamped_before, 1);
    EXPECT_EQ(stamped_after - stamped_before, table_row().resumes_after);
}

KEST_TABLE(Counts, FrameWaitTest,
    kest_test::table_values(
        WaitCase { 0, 1 }, WaitCase { 1, 1 }, WaitCase { 2, 2 }, WaitCase { 3, 3 }, WaitCase { 7, 7 }),
    [](const auto& test_case) { return "Wait" + std::to_string(test_case.param.frames); });

TEST_F(TaskSystemTest, DestructionRunsCallbacksChildrenFirstOldestFirst)
{
    const TaskCommand* idle = looping_later(0);
    TaskRecord* parent = Task_Create(idle, 3);
    TaskRecord* older = Task_Create(idle, parent);
    TaskRecord* grandchild = Task_Create(idle, older);
    TaskRecord* newer = Task_CreateChild(idle, parent);
    TaskRecord* newer_child = Task_Create(idle, newer);
    TaskRecord* other = Task_Create(idle, 3);
    const std::pair<TaskRecord*, int> ids[]
        = { { parent, 1 }, { older, 2 }, { grandchild, 3 }, { newer, 4 }, { other, 5 }, { newer_child, 6 } };
    for (const auto& [task, id] : ids) {
        task->user[0] = static_cast<uint8_t>(id);
        Task_SetDestroyCallback(task, record_destroyed);
    }
    // Only newer counts as waited for: it came from Task_CreateChild, while older was attached
    // with Task_Create, which does not make the parent wait.
    EXPECT_EQ(parent->pending_children, 1);

    Task_Destroy(parent);
    // Older siblings' trees before a task's own children, children before their parent.
    EXPECT_EQ(trace, (std::vector<int> { 3, 2, 6, 4, 1 }));
    EXPECT_EQ(runtime_->lists[3], other);
    EXPECT_EQ(other->newer_sibling, nullptr);
    EXPECT_EQ(other->older_sibling, nullptr);
    EXPECT_EQ(port_task_active(runtime_.get()), 1u);
    // The records can still be read after destruction because they lie in the runtime's storage
    // and no task has been created since that could have taken over their slots.
    for (TaskRecord* task : { parent, older, grandchild, newer, newer_child }) {
        EXPECT_NE(task->flags & kTaskFlagDestroyed, 0);
        EXPECT_EQ(task->script_start, nullptr);
    }

    Task_Destroy(parent); // already destroyed: nothing happens
    Task_Destroy(nullptr);
    EXPECT_EQ(trace.size(), 5u);
    EXPECT_EQ(port_task_active(runtime_.get()), 1u);
}

TEST_F(TaskSystemTest, DestroyingAWaitedForChildReleasesItsParent)
{
    TaskRecord* parent = Task_Create(looping_later(1), 0);
    TaskRecord* first = Task_CreateChild(looping_later(2), parent);
    TaskRecord* second = Task_CreateChild(looping_later(3), parent);
    EXPECT_EQ(parent->pending_children, 2);
    Task_Destroy(second);
    EXPECT_EQ(parent->pending_children, 1);
    EXPECT_EQ(parent->first_child, first);
    // One child is still pending, so the parent is skipped although its script holds no waiting
    // command: the block comes from pending_children alone. Only the first child records.
    run_list(0);
    EXPECT_EQ(trace, std::vector<int> { 2 });
    Task_Destroy(first);
    EXPECT_EQ(parent->pending_children, 0);
    run_list(0);
    EXPECT_EQ(trace, (std::vector<int> { 2, 1 }));
}

TEST_F(TaskSystemTest, TheEightyFirstTaskFaultsPoolExhausted)
{
    const TaskCommand* idle = looping_later(0);
    // The tasks are spread over the lists in turn, which shows that the pool limit is shared by
    // all lists and not counted for each one.
    for (uint32_t i = 0; i < kTaskPoolSize; ++i)
        ASSERT_NE(Task_Create(idle, static_cast<int32_t>(i % kTaskListCount)), nullptr) << i;
    EXPECT_EQ(port_task_active(runtime_.get()), kTaskPoolSize);
    EXPECT_EQ(runtime_->latch.flag, 0u);

    EXPECT_EQ(Task_Create(idle, 0), nullptr);
    EXPECT_EQ(runtime_->latch.flag, 1u);
    EXPECT_STREQ(runtime_->latch.text, "task pool exhausted");
    EXPECT_EQ(port_task_active(runtime_.get()), kTaskPoolSize);
}

TEST_F(TaskSystemTest, FreedSlotsAreReused)
{
    const TaskCommand* idle = looping_later(0);
    std::vector<TaskRecord*> tasks;
    for (uint32_t i = 0; i < kTaskPoolSize; ++i)
        tasks.push_back(Task_Create(idle, 0));
    // With a full pool this leaves exactly one free slot, so the next creation has to return the
    // same address, even for another list.
    Task_Destroy(tasks[17]);
    EXPECT_EQ(Task_Create(idle, 1), tasks[17]);
    EXPECT_EQ(runtime_->latch.flag, 0u);
}

TEST_F(TaskSystemTest, OnlyTheAssignedOpcodesHaveHandlers)
{
    const std::vector<uint16_t> assigned
        = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 20, 22, 23, 24, 57, 58, 60, 61 };
    // A slot without its own handler must hold the function unsupported, so the table is compared
    // in both directions: an assigned opcode without a handler fails just as an unassigned one
    // with a handler does.
    for (uint16_t opcode = 0; opcode < kTaskOpcodeCount; ++opcode) {
        SCOPED_TRACE(opcode);
        bool is_assigned = std::find(assigned.begin(), assigned.end(), opcode) != assigned.end();
        EXPECT_EQ(task_system.gTaskCommands[opcode] != unsupported, is_assigned);
    }
}

class UnsupportedOpcodeTest : public TaskSystemTest, public kest_test::TableRow<uint16_t> { };

KEST_TABLE_TEST(UnsupportedOpcodeTest, FaultsUnsupportedTaskOpcode)
{
    const TaskCommand* script = keep({ { kTaskOpCallWithArg, 1, record_continue }, { table_row(), 0, {} },
        { kTaskOpCallWithArg, 2, record_continue }, { kTaskOpEnd, 0, {} } });
    // The fault already happens in the creation run. The first command has recorded 1 by then, and
    // the third is not reached.
    TaskRecord* task = Task_Create(script, 0);
    EXPECT_EQ(trace, std::vector<int> { 1 });
    EXPECT_EQ(runtime_->latch.flag, 1u);
    EXPECT_STREQ(runtime_->latch.text, "unsupported task opcode");
    EXPECT_EQ(runtime_->latch.opcode, static_cast<int16_t>(table_row()));
    EXPECT_EQ(PortTask_IsHalted(), 1);
    run_list(0); // a halted runtime runs nothing
    EXPECT_EQ(trace, std::vector<int> { 1 });
    // The program counter stays on the faulting command, which is at index 1.
    EXPECT_EQ(task->pc, script + 1);
}

KEST_TABLE(Unassigned, UnsupportedOpcodeTest, kest_test::table_values(16, 18, 19, 21, 25, 30, 42, 56, 59),
    [](const auto& test_case) { return "Opcode" + std::to_string(test_case.param); });

TEST_F(TaskSystemTest, OpcodeSixtyTwoLatchesAnInvalidProgramAndLogsItsOpcode)
{
    kit::TempDir dir;
    std::string log = dir / "kest-debug.log";
    ASSERT_EQ(port_diagnostic_open(log.c_str()), 0);
    const TaskCommand* script
        = keep({ { 62, 0, {} }, { kTaskOpCallWithArg, 1, record_continue }, { kTaskOpEnd, 0, {} } });
    Task_Create(script, 0);
    Task_Create(keep({ { 63, 0, {} } }), 0); // a second fault logs nothing
    // The log is closed before it is read back and before dir goes out of scope.
    port_diagnostic_close();
    EXPECT_TRUE(trace.empty());
    EXPECT_STREQ(runtime_->latch.text, "invalid task program counter or opcode");
    EXPECT_EQ(runtime_->latch.opcode, 62);
    EXPECT_EQ(kit::read_text(log), "Runtime fault: invalid task program counter or opcode (opcode 62)\n");
}

TEST_F(TaskSystemTest, SettingANullScriptLatchesAMissingProgramCounter)
{
    const TaskCommand* script = keep({ { kTaskOpSetScript, 0, nullptr }, { kTaskOpEnd, 0, {} } });
    Task_Create(script, 0);
    EXPECT_STREQ(runtime_->latch.text, "invalid task program counter or opcode");
    // There is no command to take an opcode from once the program counter is null, so -1 is
    // latched instead of the opcode of the command that set it.
    EXPECT_EQ(runtime_->latch.opcode, -1);
}

struct BrokenScriptCase {
    const char* name;
    std::vector<TaskCommand> script;
    const char* fault;
};

class BrokenScriptTest : public TaskSystemTest, public kest_test::TableRow<BrokenScriptCase> { };

// Scripts that would loop without end or address outside the lists stop with a fault instead.
KEST_TABLE_TEST(BrokenScriptTest, FaultsInsteadOfHangingOrWritingOutOfBounds)
{
    const TaskCommand* script = keep(table_row().script);
    Task_Create(script, 4);
    EXPECT_EQ(runtime_->latch.flag, 1u);
    EXPECT_STREQ(runtime_->latch.text, table_row().fault);
    // Whatever list number the script asked for, a list head may only be the script's own task in
    // list 4; anything else would be a stray write.
    for (TaskRecord* head : runtime_->lists) {
        if (head != nullptr) {
            EXPECT_EQ(head->script_start, script);
        }
    }
}

// In JumpToMissingLabel the label 2 stands behind kTaskOpEnd, so the search has to stop at the end
// command and not run past it. The command numbers in the fault texts count from 0: a call after
// one label is command 1.
KEST_TABLE(Scripts, BrokenScriptTest,
    kest_test::table_values(
        BrokenScriptCase { "JumpToMissingLabel",
            { { kTaskOpLabel, 1, {} }, { kTaskOpJump, 2, {} }, { kTaskOpEnd, 0, {} }, { kTaskOpLabel, 2, {} } },
            "task script jumps to a missing label 2" },
        BrokenScriptCase { "JumpIfToMissingLabel", { { kTaskOpJumpIf, 5, {} }, { kTaskOpEnd, 0, {} } },
            "task script jumps to a missing label 5" },
        BrokenScriptCase { "JumpUnlessToMissingLabel", { { kTaskOpJumpUnless, 5, {} }, { kTaskOpEnd, 0, {} } },
            "task script jumps to a missing label 5" },
        BrokenScriptCase { "ListEight", { { kTaskOpStartInList, 8, {} }, { kTaskOpEnd, 0, {} } },
            "task list number 8 out of range 0..7" },
        BrokenScriptCase { "ListNegative", { { kTaskOpStartInList, -1, {} }, { kTaskOpEnd, 0, {} } },
            "task list number -1 out of range 0..7" },
        BrokenScriptCase { "CallWithoutFunction", { { kTaskOpCall, 0, {} }, { kTaskOpEnd, 0, {} } },
            "task command has no function (command 0 of its script, opcode 2)" },
        BrokenScriptCase { "CallWithArgWithoutFunction",
            { { kTaskOpLabel, 1, {} }, { kTaskOpCallWithArg, 0, {} }, { kTaskOpEnd, 0, {} } },
            "task command has no function (command 1 of its script, opcode 24)" }),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(TaskSystemTest, CreateRejectsBadListsAndNullScripts)
{
    EXPECT_EQ(Task_Create(looping(1), 8), nullptr);
    EXPECT_STREQ(runtime_->latch.text, "task list number 8 out of range 0..7");
    // Initialising again clears the latch. The first fault stays latched otherwise, and the second
    // text would not be seen.
    port_task_init(runtime_.get());
    EXPECT_EQ(Task_Create(nullptr, 0), nullptr);
    EXPECT_STREQ(runtime_->latch.text, "task created without a script");
    EXPECT_EQ(port_task_active(runtime_.get()), 0u);
}

TEST_F(TaskSystemTest, WithoutARuntimeTaskOperationsFault)
{
    FaultLatch latch {};
    Screen_SetCurrent(nullptr);
    port_fault_set_current(&latch);
    EXPECT_EQ(Task_Create(looping(1), 0), nullptr);
    EXPECT_STREQ(latch.text, "no task runtime is current");
}

TEST_F(TaskSystemTest, ExitIfScriptRunningLeavesOnlyTheFirst)
{
    const TaskCommand* script = keep({ { kTaskOpExitIfScriptRunning, 0, {} }, { kTaskOpLabel, 1, {} },
        { kTaskOpCallWithArg, 1, record_end }, { kTaskOpJump, 1, {} }, { kTaskOpEnd, 0, {} } });
    TaskRecord* first = Task_Create(script, 0);
    TaskRecord* second = Task_Create(script, 0);
    EXPECT_EQ(first->flags & kTaskFlagDestroyed, 0);
    // The second task finds the first one running the same script and ends inside Task_Create, so
    // the returned record is already marked destroyed and first is the list head again.
    EXPECT_NE(second->flags & kTaskFlagDestroyed, 0);
    EXPECT_EQ(Task_FindByScript(script), first);
    EXPECT_EQ(port_task_active(runtime_.get()), 1u);
    EXPECT_EQ(runtime_->lists[0], first);
}

TEST_F(TaskSystemTest, ScriptLookupsWorkInPoolOrder)
{
    const TaskCommand* shared = looping_later(1);
    const TaskCommand* single = looping_later(2);
    TaskRecord* a = Task_Create(shared, 0);
    TaskRecord* b = Task_Create(single, 0);
    TaskRecord* c = Task_Create(shared, 5);
    EXPECT_EQ(Task_FindByScript(shared), a);
    // Destroyed records have a null script_start, so a plain comparison would take a freed slot
    // for a match.
    EXPECT_EQ(Task_FindByScript(nullptr), nullptr);

    // A lambda without captures can still reach a static local, and clearing it covers a repeated
    // run of the test in the same process.
    static std::vector<TaskRecord*> visited;
    visited.clear();
    Task_ForEachByScript(shared, [](TaskRecord* task) { visited.push_back(task); });
    EXPECT_EQ(visited, (std::vector<TaskRecord*> { a, c }));

    Task_DestroyByScript(shared);
    EXPECT_EQ(Task_FindByScript(shared), nullptr);
    EXPECT_EQ(Task_FindByScript(single), b);
    EXPECT_EQ(runtime_->lists[5], nullptr);
}

TEST_F(TaskSystemTest, ScriptCommandsControlOtherTasks)
{
    const TaskCommand* waiter_target = looping_later(5);
    TaskRecord* target = Task_Create(waiter_target, 6);
    // Waits while the target runs, then destroys every task of another script and resumes a third.
    const TaskCommand* paused = keep({ { kTaskOpSetUpdate, 0, set_update_from_script }, { kTaskOpLabel, 1, {} },
        { kTaskOpCallWithArg, 3, record_end }, { kTaskOpJump, 1, {} }, { kTaskOpEnd, 0, {} } });
    TaskRecord* sleeper = Task_Create(paused, 6);
    const TaskCommand* doomed = looping_later(4);
    Task_Create(doomed, 6);
    const TaskCommand* controller
        = keep({ { kTaskOpWaitForScriptEnd, 0, waiter_target }, { kTaskOpCallWithArg, 1, record_continue },
            { kTaskOpDestroyByScript, 0, doomed }, { kTaskOpResumeByScript, 0, paused },
            { kTaskOpSetGroup, 0x1234, {} }, { kTaskOpCallWithArg, 2, record_end }, { kTaskOpEnd, 0, {} } });
    TaskRecord* control = Task_Create(controller, 7);
    EXPECT_EQ(control->pc, controller); // still waiting
    EXPECT_NE(sleeper->update, nullptr);

    Task_Destroy(target);
    // Only list 7 runs here, so trace holds the controller's entries alone. The missing 900 also
    // shows that the creation run of paused set its callback without calling it.
    Task_RunList(runtime_->lists[7]);
    EXPECT_EQ(trace, (std::vector<int> { 1, 2 }));
    // Only the low byte of the argument 0x1234 is kept.
    EXPECT_EQ(control->group, 0x34);
    EXPECT_EQ(Task_FindByScript(doomed), nullptr);
    EXPECT_EQ(sleeper->update, nullptr);

    trace.clear();
    run_list(6);
    EXPECT_EQ(trace, std::vector<int> { 3 });
}

TEST_F(TaskSystemTest, DestroyOtherRemovesTheFirstOtherTaskInPoolOrder)
{
    // The wait keeps the creation runs from destroying anything before all three tasks exist.
    const TaskCommand* script = keep({ { kTaskOpWaitFrames, 0, {} }, { kTaskOpDestroyOther, 0, {} },
        { kTaskOpWaitFrames, 0, {} }, { kTaskOpEnd, 0, {} } });
    TaskRecord* a = Task_Create(script, 0);
    TaskRecord* b = Task_Create(script, 0);
    TaskRecord* c = Task_Create(script, 0);
    Task_RunTree(c); // runs a, b, c: a destroys b, then c destroys a
    EXPECT_NE(a->flags & kTaskFlagDestroyed, 0);
    EXPECT_NE(b->flags & kTaskFlagDestroyed, 0);
    EXPECT_EQ(c->flags & kTaskFlagDestroyed, 0);
    EXPECT_EQ(runtime_->lists[0], c);
    EXPECT_EQ(c->older_sibling, nullptr);
}

struct CheckCase {
    const char* name;
    uint16_t opcode;
    bool with_function;
    // What answer_check returns. In the cases without a function it is set to the value that would
    // prevent the jump, to show that it is not consulted.
    int answer;
    bool jumps;
};

class ConditionalJumpTest : public TaskSystemTest, public kest_test::TableRow<CheckCase> { };

KEST_TABLE_TEST(ConditionalJumpTest, JumpsByTheCheck)
{
    const CheckCase& c = table_row();
    check_answer = c.answer;
    TaskTarget check = c.with_function ? TaskTarget(answer_check) : TaskTarget();
    const TaskCommand* script = keep({ { c.opcode, 3, check }, { kTaskOpCallWithArg, 1, record_end },
        { kTaskOpLabel, 3, {} }, { kTaskOpCallWithArg, 2, record_end }, { kTaskOpEnd, 0, {} } });
    Task_Create(script, 0);
    EXPECT_EQ(trace, std::vector<int> { c.jumps ? 2 : 1 });
    EXPECT_EQ(runtime_->latch.flag, 0u);
}

// A jump without a function is unconditional for both opcodes. With a function, kTaskOpJumpIf
// needs an answer of exactly 1, so 2 does not jump.
KEST_TABLE(Checks, ConditionalJumpTest,
    kest_test::table_values(CheckCase { "IfWithoutFunction", kTaskOpJumpIf, false, 0, true },
        CheckCase { "IfOne", kTaskOpJumpIf, true, 1, true }, CheckCase { "IfZero", kTaskOpJumpIf, true, 0, false },
        CheckCase { "IfTwo", kTaskOpJumpIf, true, 2, false },
        CheckCase { "UnlessWithoutFunction", kTaskOpJumpUnless, false, 1, true },
        CheckCase { "UnlessZero", kTaskOpJumpUnless, true, 0, true },
        CheckCase { "UnlessOne", kTaskOpJumpUnless, true, 1, false }),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(TaskSystemTest, CallWhileBusyRepeatsTheCallEachFrame)
{
    // The creation run and frame 1 each get the answer 1 and stay on the command. The third call,
    // in frame 2, gets 0, and the script goes on to record 1 in that same run.
    busy_answers_left = 2;
    const TaskCommand* script
        = keep({ { kTaskOpCallWhileBusy, 0, busy }, { kTaskOpCallWithArg, 1, record_end }, { kTaskOpEnd, 0, {} } });
    Task_Create(script, 0);
    EXPECT_EQ(busy_calls, 1);
    run_list(0);
    EXPECT_EQ(busy_calls, 2);
    EXPECT_TRUE(trace.empty());
    run_list(0);
    EXPECT_EQ(busy_calls, 3);
    EXPECT_EQ(trace, std::vector<int> { 1 });
}

TEST_F(TaskSystemTest, UpdateCallbacksRunInsteadOfTheScriptUntilResumed)
{
    const TaskCommand* script = keep({ { kTaskOpWaitFrames, 0, {} }, { kTaskOpSetUpdate, 0, set_update_from_script },
        { kTaskOpCallWithArg, 1, record_end }, { kTaskOpEnd, 0, {} } });
    TaskRecord* task = Task_Create(script, 0);
    run_list(0); // the script sets the callback, which runs in the same frame
    run_list(0);
    EXPECT_EQ(trace, (std::vector<int> { 901, 902 }));
    // Resuming drops the callback, and the script continues behind the command that set it, which
    // records 1 in frame 3.
    Task_ResumeScript(task);
    run_list(0);
    EXPECT_EQ(trace, (std::vector<int> { 901, 902, 1 }));
}

TEST_F(TaskSystemTest, SetScriptRunsTheNewScriptAtOnceAndLabelsSearchFromIt)
{
    // Label 9 exists only in this script, so the jump succeeds only when the search starts from
    // script_base and not from script_start. The jump passes over the command that would record 3.
    const TaskCommand* second = keep({ { kTaskOpCallWithArg, 2, record_continue }, { kTaskOpJump, 9, {} },
        { kTaskOpCallWithArg, 3, record_continue }, { kTaskOpLabel, 9, {} }, { kTaskOpCallWithArg, 4, record_end },
        { kTaskOpEnd, 0, {} } });
    const TaskCommand* first
        = keep({ { kTaskOpCallWithArg, 1, record_continue }, { kTaskOpSetScript, 0, second }, { kTaskOpEnd, 0, {} } });
    TaskRecord* task = Task_Create(first, 0);
    EXPECT_EQ(trace, (std::vector<int> { 1, 2, 4 }));
    EXPECT_EQ(task->script_start, first);
    EXPECT_EQ(task->script_base, second);
}

TEST_F(TaskSystemTest, CallAnswersDecideWhetherTheTurnContinues)
{
    const TaskCommand* script = keep(
        { { kTaskOpCallWithTask, 0, answer_check }, { kTaskOpCallWithArg, 1, record_end }, { kTaskOpEnd, 0, {} } });
    check_answer = 0;
    Task_Create(script, 0);
    EXPECT_TRUE(trace.empty());
    check_answer = 1;
    Task_Create(script, 1);
    EXPECT_EQ(trace, std::vector<int> { 1 });
}

TEST_F(TaskSystemTest, DestroyCallbackCommandAndEndOpcodes)
{
    const TaskCommand* script
        = keep({ { kTaskOpSetDestroy, 0, record_destroyed }, { kTaskOpWaitFrames, 0, {} }, { kTaskOpEndAlso, 0, {} } });
    TaskRecord* task = Task_Create(script, 0);
    // The id is stored after creation and before the run that ends the task, so the callback finds
    // 42 when it is called.
    task->user[0] = 42;
    run_list(0);
    EXPECT_EQ(trace, std::vector<int> { 42 });
    EXPECT_NE(task->flags & kTaskFlagDestroyed, 0);
    EXPECT_EQ(runtime_->lists[0], nullptr);
}

TEST_F(TaskSystemTest, ListZeroDoesNotRunBeforeTheSystemIsReady)
{
    Task_Create(looping_later(1), 0);
    // With this flag at 0 a run of list 0 leaves its tasks alone without destroying them: the same
    // task records 1 as soon as the flag is set again.
    task_system.gTaskSystemReady = 0;
    run_list(0);
    EXPECT_TRUE(trace.empty());
    task_system.gTaskSystemReady = 1;
    run_list(0);
    EXPECT_EQ(trace, std::vector<int> { 1 });
}

} // namespace
} // namespace task_system_test
