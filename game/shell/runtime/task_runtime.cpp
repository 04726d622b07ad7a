/*
 * Runs task scripts inside guarded steps, so that a fault stops one runtime and is kept in its
 * latch. port_task_init comes first: it wires the record, makes it current and fills the handler
 * table. Then port_task_start runs a single function and port_task_frame runs the task lists, both
 * through port_fault_guarded. While scripts run, the task system asks PortTask_CanRun before each
 * command and looks up the handler in the table filled here.
 */
#include "game/shell/runtime/task_runtime.h"

#include "game/shell/base/module_resets.h"

#include <cstring>

namespace {

// The runtime in force, cleared by port_task_runtime_reset.
struct TaskRuntimeState {
    // The runtime that faults and checks address.
    TaskRuntime* current = nullptr;
};
TaskRuntimeState task_runtime;
// Texts latched by the runtime itself.
constexpr const char* kInvalidProgram = "invalid task program counter or opcode";
constexpr const char* kUnsupportedOpcode = "unsupported task opcode";
constexpr const char* kInvalidBinding = "invalid native task binding";

// The order in which a frame runs the lists; lists 6 and 7 are not run.
constexpr uint32_t kFrameListOrder[] = { 1, 2, 3, 5, 4, 0 };

// The opcodes with a handler, and their handlers.
struct Assignment {
    uint16_t opcode;
    TaskHandler handler;
};
// Opcodes not listed here keep the unsupported handler, which port_task_init first puts in each
// table entry.
constexpr Assignment kAssignments[] = {
    { kTaskOpEnd, end_task },
    { kTaskOpSkip, Task_SkipCommand },
    { kTaskOpCall, TaskCmd_CallAndContinue },
    { kTaskOpSetUpdate, TaskCmd_SetUpdate },
    { kTaskOpSetDestroy, func_020234b0 },
    { kTaskOpStartChild, TaskCmd_StartTaskUnderThis },
    { kTaskOpStartChildAndWait, TaskCmd_StartChildAndWait },
    { kTaskOpStartInList, TaskCmd_StartTaskInList },
    { kTaskOpWaitForScriptEnd, TaskCmd_WaitForScriptEnd },
    { kTaskOpDestroyByScript, func_020233c0 },
    { kTaskOpResumeByScript, func_02023394 },
    { kTaskOpLabel, func_02023380 },
    { kTaskOpJump, jump_label },
    { kTaskOpSetScript, set_script },
    { kTaskOpWaitFrames, TaskCmd_WaitFrames },
    { kTaskOpSetGroup, TaskCmd_SetGroup },
    { kTaskOpExitIfScriptRunning, TaskCmd_ExitIfScriptRunning },
    { kTaskOpCallWhileBusy, TaskCmd_CallWhileBusy },
    { kTaskOpCallWithTask, TaskCmd_CallWithTask },
    { kTaskOpDestroyOther, TaskCmd_DestroyOtherWithScript },
    { kTaskOpCallWithArg, TaskCmd_CallWithArg },
    { kTaskOpJumpIf, TaskCmd_JumpToLabelIfCheck },
    { kTaskOpJumpUnless, TaskCmd_JumpToLabelUnlessCheck },
    { kTaskOpNop, func_02023380 },
    { kTaskOpEndAlso, end_task },
};
static_assert(sizeof(kAssignments) / sizeof(kAssignments[0]) == 25);

// Makes a runtime the one that faults, checks and task operations address.
void make_current(TaskRuntime* runtime)
{
    // The three pointers move together, so that task operations, the screen context and the fault
    // latch belong to the same runtime.
    task_runtime.current = runtime;
    Screen_SetCurrent(&runtime->context);
    port_fault_set_current(&runtime->latch);
}

// The function of a guarded step.
struct StepCall {
    void (*fn)();
};

void run_step(void* context)
{
    StepCall* call = static_cast<StepCall*>(context);
    if (call->fn != nullptr)
        call->fn();
}

void run_frame(void* context)
{
    TaskRuntime* runtime = static_cast<TaskRuntime*>(context);
    for (uint32_t list : kFrameListOrder) {
        // The head is read when the list's turn comes, so a task that a list 1 script starts in
        // list 0 already runs in the same frame.
        Task_RunList(runtime->lists[list]);
        if (runtime->latch.flag != 0)
            return;
    }
    ++runtime->frame_count;
}

} // namespace

void port_task_init(TaskRuntime* runtime)
{
    // Zeroing the record also clears the latch, which ends a halt. free_cursor stays null until
    // Task_InitSystem sets it.
    std::memset(static_cast<void*>(runtime), 0, sizeof(TaskRuntime));
    runtime->context.tasks = runtime->tasks;
    runtime->context.free_stack = runtime->free_stack;
    runtime->context.list_heads = runtime->lists;
    make_current(runtime);
    // The table is shared by all runtimes, so an init also drops handlers set by port_task_bind;
    // bindings have to be made after it.
    for (TaskHandler& handler : task_system.gTaskCommands)
        handler = unsupported;
    for (const Assignment& assignment : kAssignments)
        task_system.gTaskCommands[assignment.opcode] = assignment.handler;
    // This works on current_context(), so make_current has to come before it.
    Task_InitSystem();
}

int port_task_start(TaskRuntime* runtime, void (*fn)())
{
    make_current(runtime);
    StepCall call { fn };
    return port_fault_guarded(&runtime->latch, run_step, &call);
}

int port_task_frame(TaskRuntime* runtime)
{
    // Tested before make_current, so a halted runtime does not become the current one.
    if (runtime->latch.flag != 0)
        return -1;
    make_current(runtime);
    return port_fault_guarded(&runtime->latch, run_frame, runtime);
}

void port_task_destroy_all(TaskRuntime* runtime)
{
    make_current(runtime);
    // A reference, because Task_Destroy moves the head itself to the next older task: with C, B, A
    // linked newest first, they go in that order until the head is null.
    for (TaskRecord*& head : runtime->lists) {
        while (head != nullptr) {
            TaskRecord* task = head;
            Task_Destroy(task);
            if (head == task) // cannot happen while the links are sound; never loop on it
                head = task->older_sibling;
        }
    }
}

int port_task_bind(int32_t opcode, TaskHandler fn)
{
    if (opcode < 0 || opcode >= kTaskOpcodeCount || fn == nullptr) {
        // Reported before the fault, which may leave the step at once. The latched text names no
        // opcode, so this line carries it: opcode 62 prints with the range 0..61.
        port_diagnostic("Task binding refused: opcode %d (0..%d)%s", static_cast<int>(opcode), kTaskOpcodeCount - 1,
            fn == nullptr ? " with no handler" : "");
        port_task_fault("%s", kInvalidBinding);
        return 0;
    }
    task_system.gTaskCommands[opcode] = fn;
    return 1;
}

uint32_t port_task_active(const TaskRuntime* runtime)
{
    uint32_t active = 0;
    for (const TaskRecord& task : runtime->tasks) {
        // create_task sets script_start and free_one clears it, so a non-null value marks a slot
        // in use.
        if (task.script_start != nullptr)
            ++active;
    }
    return active;
}

TaskRuntime* port_task_current()
{
    return task_runtime.current;
}

void port_task_runtime_reset()
{
    task_runtime = TaskRuntimeState {};
}
KEST_MODULE_RESET(Runtime, port_task_runtime_reset)

int PortTask_IsHalted()
{
    FaultLatch* latch = port_fault_current();
    // Without a latch the answer is "not halted", whereas PortTask_CanRun refuses to run a task
    // without one.
    return latch != nullptr && latch->flag != 0 ? 1 : 0;
}

int PortTask_CanRun(TaskRecord* task)
{
    FaultLatch* latch = port_fault_current();
    if (latch == nullptr || latch->flag != 0)
        return 0;
    if (task->pc == nullptr) {
        port_task_fault_opcode(-1, "%s", kInvalidProgram);
        return 0;
    }
    uint16_t opcode = task->pc->opcode;
    // Recorded before the range test, so a refused opcode such as 62 is already in the latch when
    // the fault is raised.
    latch->opcode = static_cast<int16_t>(opcode);
    // Task_RunScript indexes gTaskCommands with this opcode, so just 0 to 61 may pass.
    if (opcode < kTaskOpcodeCount)
        return 1;
    port_task_fault("%s", kInvalidProgram);
    return 0;
}

// The program counter stays on the command, and the answer 0 ends the loop in Task_RunScript.
int unsupported(TaskRecord* task)
{
    int16_t opcode = task->pc != nullptr ? static_cast<int16_t>(task->pc->opcode) : int16_t { -1 };
    port_task_fault_opcode(opcode, "%s", kUnsupportedOpcode);
    return 0;
}
