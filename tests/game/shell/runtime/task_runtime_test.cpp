/*
 * Exercises the task runtime: setting it up, running guarded steps and frames, destroying tasks,
 * binding handlers and latching faults. Small scripts and callbacks append ids to the shared
 * trace, so a test compares one list to see what ran, in which order and where a fault cut it off.
 * port_task_start and port_task_frame run code under a guard, where port_task_fault leaves at
 * once; outside a guard it latches the fault and returns to its caller. The fixture makes a new
 * runtime current and clears the trace before each test, then detaches the globals that point into
 * that runtime.
 */
#include "game/shell/runtime/task_runtime.h"
#include "platform/fs.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace task_runtime_test {
namespace {

// Ids recorded by the scripts and steps of a test, in order.
std::vector<int> trace;

int record_end(int32_t id, TaskRecord*)
{
    trace.push_back(id);
    return 0;
}

int fault_in_script(TaskRecord*)
{
    port_task_fault("script fault");
    trace.push_back(-1); // reached only outside a guarded step
    return 0;
}

// Moves pc past its own command and answers 1, which lets the script go on in the same run, so
// kTaskOpEnd is still reached inside Task_Create. Without the increment the same command would be
// met again.
int replacement_handler(TaskRecord* task)
{
    trace.push_back(1000);
    ++task->pc;
    return 1;
}

// The first user byte serves as the task's tag; a test sets it before the task is destroyed.
int record_destroyed(TaskRecord* task)
{
    trace.push_back(task->user[0]);
    return 0;
}

// A script that records `id` in every run after the one inside Task_Create.
const TaskCommand* loop_script(int16_t id)
{
    // Tasks keep reading the commands after this returns, so the scripts are never dropped. When
    // the outer vector grows it moves the inner vectors, whose buffers stay put, so pointers
    // handed out earlier remain valid.
    static std::vector<std::vector<TaskCommand>> kept;
    // Runs after the wait loop between the label and the jump and never reach the end command,
    // which keeps the task alive until it is destroyed.
    kept.push_back({ { kTaskOpWaitFrames, 0, {} }, { kTaskOpLabel, 1, {} }, { kTaskOpCallWithArg, id, record_end },
        { kTaskOpJump, 1, {} }, { kTaskOpEnd, 0, {} } });
    return kept.back().data();
}

class TaskRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runtime_ = std::make_unique<TaskRuntime>();
        port_task_init(runtime_.get());
        trace.clear();
    }
    void TearDown() override
    {
        // These globals point into runtime_, which is freed after TearDown, so they are cleared
        // first. Closing the log covers a test that stopped before closing its own.
        port_fault_set_current(nullptr);
        Screen_SetCurrent(nullptr);
        port_diagnostic_close();
    }

    std::unique_ptr<TaskRuntime> runtime_;
};

TEST_F(TaskRuntimeTest, InitClearsTheRecordWiresTheTaskSlotsAndMakesItCurrent)
{
    // Dirties the record first: with a live task in list 2, the empty list afterwards must be the
    // work of the second init.
    runtime_->frame_count = 9;
    runtime_->latch = FaultLatch { 1, 5, "old" };
    Task_Create(loop_script(1), 2);
    port_task_init(runtime_.get());

    EXPECT_EQ(runtime_->frame_count, 0u);
    EXPECT_EQ(runtime_->latch.flag, 0u);
    EXPECT_EQ(runtime_->latch.text, nullptr);
    EXPECT_EQ(port_task_active(runtime_.get()), 0u);
    EXPECT_EQ(runtime_->lists[2], nullptr);
    EXPECT_EQ(runtime_->context.tasks, runtime_->tasks);
    EXPECT_EQ(runtime_->context.free_stack, runtime_->free_stack);
    EXPECT_EQ(runtime_->context.free_cursor, runtime_->free_stack);
    EXPECT_EQ(runtime_->context.list_heads, runtime_->lists);
    // The stack has one entry more than the pool has slots, and the null there marks its end. A
    // cursor at the start of the stack means that the whole pool is free.
    EXPECT_EQ(runtime_->free_stack[kTaskPoolSize], nullptr);
    EXPECT_EQ(runtime_->context.battle[0], nullptr);
    EXPECT_EQ(current_context(), &runtime_->context);
    EXPECT_EQ(port_task_current(), runtime_.get());
    EXPECT_EQ(port_fault_current(), &runtime_->latch);
    EXPECT_EQ(task_system.gTaskSystemReady, 1u);
}

// Steps of port_task_start: each records 1, may fault, and records 2 afterwards.
void step_without_fault()
{
    trace.push_back(1);
    trace.push_back(2);
}

void step_with_fault()
{
    trace.push_back(1);
    port_task_fault("launch failed");
    trace.push_back(2);
}

void step_with_script_fault()
{
    static const TaskCommand script[] = { { kTaskOpCall, 0, fault_in_script }, { kTaskOpEnd, 0, {} } };
    trace.push_back(1);
    // The script runs inside Task_Create, so the fault leaves both Task_Create and the step:
    // neither the script's -1 nor the 2 is recorded.
    Task_Create(script, 0);
    trace.push_back(2);
}

void step_exhausting_the_pool()
{
    // The `<=` asks for one task more than the pool holds. An index is recorded only after its
    // creation returns, so the trace ends with kTaskPoolSize entries.
    for (uint32_t i = 0; i <= kTaskPoolSize; ++i) {
        Task_Create(loop_script(0), 3);
        trace.push_back(static_cast<int>(i));
    }
}

// An empty trace stands for the pool case, where only the length is checked, and a null text for a
// step that must not fault.
struct StepCase {
    const char* name;
    void (*step)();
    int answer;
    std::vector<int> trace;
    const char* text;
};

class GuardedStepTest : public TaskRuntimeTest, public kest_test::TableRow<StepCase> { };

KEST_TABLE_TEST(GuardedStepTest, AFaultLeavesTheStepAtOnce)
{
    const StepCase& c = table_row();
    EXPECT_EQ(port_task_start(runtime_.get(), c.step), c.answer);
    if (c.trace.empty())
        EXPECT_EQ(trace.size(), kTaskPoolSize); // every creation before the failing one finished
    else
        EXPECT_EQ(trace, c.trace);
    // The guard must be gone after a fault as well as after a normal end; left active, it would
    // have a later fault leave a step that is already over.
    EXPECT_EQ(port_fault_guard_active(), 0);
    if (c.text == nullptr) {
        EXPECT_EQ(runtime_->latch.flag, 0u);
    } else {
        EXPECT_EQ(runtime_->latch.flag, 1u);
        EXPECT_STREQ(runtime_->latch.text, c.text);
    }
}

KEST_TABLE(Steps, GuardedStepTest,
    kest_test::table_values(StepCase { "Clean", step_without_fault, 0, { 1, 2 }, nullptr },
        StepCase { "Fault", step_with_fault, -1, { 1 }, "launch failed" },
        StepCase { "ScriptFault", step_with_script_fault, -1, { 1 }, "script fault" },
        StepCase { "PoolExhausted", step_exhausting_the_pool, -1, {}, "task pool exhausted" }),
    [](const auto& test_case) { return std::string(test_case.param.name); });

int fault_on_destroy(TaskRecord* task)
{
    trace.push_back(task->user[0]);
    port_task_fault("destroy failed");
    return 0;
}

// A fault in a destroy callback ends the step, but the rest of the tree is still freed, without callbacks.
TEST_F(TaskRuntimeTest, AFaultWhileDestroyingLosesNoSlot)
{
    // The tree is parent 1 with children 2 and 3, plus a task without a callback under 2. Children
    // go before their parent and 2 faults first, so 3, 1 and the closing 99 are not recorded.
    static auto step = [] {
        TaskRecord* parent = Task_Create(loop_script(0), 2);
        TaskRecord* first = Task_Create(loop_script(0), parent);
        TaskRecord* second = Task_Create(loop_script(0), parent);
        Task_Create(loop_script(0), first);
        parent->user[0] = 1;
        first->user[0] = 2;
        second->user[0] = 3;
        Task_SetDestroyCallback(parent, record_destroyed);
        Task_SetDestroyCallback(first, fault_on_destroy);
        Task_SetDestroyCallback(second, record_destroyed);
        Task_Destroy(parent);
        trace.push_back(99);
    };
    EXPECT_EQ(port_task_start(runtime_.get(), step), -1);
    EXPECT_EQ(trace, std::vector<int> { 2 });
    EXPECT_STREQ(runtime_->latch.text, "destroy failed");
    EXPECT_EQ(port_task_active(runtime_.get()), 0u);
    EXPECT_EQ(runtime_->lists[2], nullptr);
    EXPECT_EQ(runtime_->context.free_cursor, runtime_->free_stack);
}

TEST_F(TaskRuntimeTest, AStepAfterALatchedFaultAnswersMinusOne)
{
    // The step itself runs to its end here. The -1 comes from the latch, which still holds the
    // earlier fault, so a finished step alone does not mean success.
    port_task_fault("earlier");
    EXPECT_EQ(port_task_start(runtime_.get(), step_without_fault), -1);
    EXPECT_EQ(trace, (std::vector<int> { 1, 2 }));
    EXPECT_STREQ(runtime_->latch.text, "earlier");
}

// The first fault wins: "second" changes neither the latched text nor the log. The latch also
// takes the opcode of the command that was running, kTaskOpCall, which the log prints as 2.
TEST_F(TaskRuntimeTest, OutsideAGuardTheFirstFaultIsLatchedAndLoggedOnce)
{
    kit::TempDir dir;
    std::string log = dir / "kest-debug.log";
    ASSERT_EQ(port_diagnostic_open(log.c_str()), 0);
    static const TaskCommand script[] = { { kTaskOpCall, 0, fault_in_script }, { kTaskOpEnd, 0, {} } };
    Task_Create(script, 0);
    EXPECT_EQ(trace, std::vector<int> { -1 }); // the reporter goes on with its own failure value
    EXPECT_EQ(port_task_fault("second"), 0);
    EXPECT_EQ(PortTask_IsHalted(), 1);
    port_diagnostic_close();
    EXPECT_STREQ(runtime_->latch.text, "script fault");
    EXPECT_EQ(runtime_->latch.opcode, kTaskOpCall);
    EXPECT_EQ(kit::read_text(log), "Runtime fault: script fault (opcode 2)\n");
}

TEST_F(TaskRuntimeTest, WithoutAnOpenLogNoFileIsWritten)
{
    kit::TempDir dir;
    // The working directory is the empty temporary one, so a log created under a relative name
    // would turn up in the listing.
    kit::ScopedCwd cwd(dir.path());
    port_task_fault("nobody writes this");
    EXPECT_EQ(runtime_->latch.flag, 1u);
    EXPECT_TRUE(platform::list_dir(dir.path()).empty());
}

TEST_F(TaskRuntimeTest, FrameRunsTheListsInItsOrderAndCountsTheFrame)
{
    // Each list gets one task, yet only six ids come back: a frame visits 1, 2, 3, 5, 4, 0 and
    // leaves lists 6 and 7 alone.
    for (int16_t list = 0; list < static_cast<int16_t>(kTaskListCount); ++list)
        Task_Create(loop_script(list), list);
    EXPECT_EQ(port_task_frame(runtime_.get()), 0);
    EXPECT_EQ(trace, (std::vector<int> { 1, 2, 3, 5, 4, 0 }));
    EXPECT_EQ(runtime_->frame_count, 1u);
    EXPECT_EQ(port_task_frame(runtime_.get()), 0);
    EXPECT_EQ(runtime_->frame_count, 2u);
}

TEST_F(TaskRuntimeTest, AFaultStopsTheFrameAndEveryLaterFrame)
{
    // The wait moves the fault into the frame; without it the fault would strike inside
    // Task_Create, outside a guard.
    static const TaskCommand faulting[]
        = { { kTaskOpWaitFrames, 0, {} }, { kTaskOpCall, 0, fault_in_script }, { kTaskOpEnd, 0, {} } };
    Task_Create(loop_script(1), 1);
    Task_Create(faulting, 3);
    // List 5 runs after list 3, so its missing id shows that the frame ended at the fault.
    Task_Create(loop_script(5), 5);
    EXPECT_EQ(port_task_frame(runtime_.get()), -1);
    EXPECT_EQ(trace, std::vector<int> { 1 });
    EXPECT_EQ(runtime_->frame_count, 0u);
    EXPECT_EQ(port_fault_guard_active(), 0);
    // The latch is not cleared between frames, so even list 1, which ran before the fault, does
    // not run again.
    EXPECT_EQ(port_task_frame(runtime_.get()), -1);
    EXPECT_EQ(trace, std::vector<int> { 1 });
}

TEST_F(TaskRuntimeTest, DestroyAllEmptiesEveryListAndRunsTheCallbacks)
{
    for (int16_t list = 0; list < static_cast<int16_t>(kTaskListCount); ++list) {
        TaskRecord* head = Task_Create(loop_script(0), list);
        TaskRecord* child = Task_Create(loop_script(0), head);
        // Tags are 10 + list for a head and 20 + list for its child. The child goes before its
        // head, list by list: 20, 10, then 21, 11, up to 27, 17.
        head->user[0] = static_cast<uint8_t>(10 + list);
        child->user[0] = static_cast<uint8_t>(20 + list);
        Task_SetDestroyCallback(head, record_destroyed);
        Task_SetDestroyCallback(child, record_destroyed);
    }
    // Another runtime becomes current, so port_task_destroy_all must work on the one it is given
    // and make that one current again.
    TaskRuntime other;
    port_task_init(&other);
    port_task_destroy_all(runtime_.get());
    EXPECT_EQ(current_context(), &runtime_->context);
    EXPECT_EQ(port_task_active(runtime_.get()), 0u);
    for (TaskRecord* head : runtime_->lists)
        EXPECT_EQ(head, nullptr);
    EXPECT_EQ(trace, (std::vector<int> { 20, 10, 21, 11, 22, 12, 23, 13, 24, 14, 25, 15, 26, 16, 27, 17 }));
    EXPECT_EQ(runtime_->context.free_cursor, runtime_->free_stack);
}

TEST_F(TaskRuntimeTest, BindReplacesAHandler)
{
    static const TaskCommand script[] = { { 16, 0, {} }, { kTaskOpEnd, 0, {} } };
    EXPECT_EQ(port_task_bind(16, replacement_handler), 1);
    Task_Create(script, 0);
    EXPECT_EQ(trace, std::vector<int> { 1000 });
    EXPECT_EQ(runtime_->latch.flag, 0u);
    EXPECT_EQ(port_task_active(runtime_.get()), 0u);
    // Init fills the handler table again, so a binding lasts only until the next init and has to
    // be made after it.
    port_task_init(runtime_.get());
    EXPECT_EQ(task_system.gTaskCommands[16], unsupported);
}

// Either half can spoil a binding: 62, -1 and 1000 are refused as opcodes even with a function,
// and the row with opcode 5 has no function.
struct BindCase {
    int32_t opcode;
    bool with_function;
};

class BadBindingTest : public TaskRuntimeTest, public kest_test::TableRow<BindCase> { };

KEST_TABLE_TEST(BadBindingTest, FaultsInvalidNativeTaskBinding)
{
    TaskHandler fn = table_row().with_function ? replacement_handler : nullptr;
    EXPECT_EQ(port_task_bind(table_row().opcode, fn), 0);
    EXPECT_STREQ(runtime_->latch.text, "invalid native task binding");
    // Searches the whole table, since a refused handler could have landed in a slot other than the
    // one asked for.
    for (TaskHandler handler : task_system.gTaskCommands)
        EXPECT_NE(handler, replacement_handler);
}

KEST_TABLE(Bindings, BadBindingTest,
    kest_test::table_values(
        BindCase { 62, true }, BindCase { -1, true }, BindCase { 1000, true }, BindCase { 5, false }));

TEST_F(TaskRuntimeTest, BadBindingInsideAGuardLeavesTheStep)
{
    // Inside a guard the refused binding does not return its 0: the fault leaves the step before
    // the 1 is recorded.
    static auto step = [] {
        port_task_bind(70, replacement_handler);
        trace.push_back(1);
    };
    EXPECT_EQ(port_task_start(runtime_.get(), step), -1);
    EXPECT_TRUE(trace.empty());
}

TEST_F(TaskRuntimeTest, CanRunAnswersZeroOnceHaltedWithoutANewFault)
{
    // Opcode 70 is one that port_task_bind refuses. If it raised a fault of its own here, the
    // latched opcode 3 or the text "first" could change.
    static const TaskCommand script[] = { { 70, 0, {} } };
    TaskRecord task {};
    task.pc = script;
    runtime_->latch = FaultLatch { 1, 3, "first" };
    EXPECT_EQ(PortTask_CanRun(&task), 0);
    EXPECT_EQ(runtime_->latch.opcode, 3);
    EXPECT_STREQ(runtime_->latch.text, "first");
    // Without a latch the runtime does not count as halted, yet the task may not run either: the
    // two answers are not opposites.
    port_fault_set_current(nullptr);
    EXPECT_EQ(PortTask_CanRun(&task), 0);
    EXPECT_EQ(PortTask_IsHalted(), 0);
}

} // namespace
} // namespace task_runtime_test
