// The cooperative task system: a pool of 80 task records that hang in eight lists or under a parent task and each
// frame run either a per-frame function or a few commands of a script.
//
// The pool, the free stack and the list heads live in the current task runtime (task_runtime.h) and are reached
// through the current screen context (screen_context.h, slots 7 to 10). Every operation works on the current
// context; without a task runtime current they fault "no task runtime is current" and do nothing.
#pragma once

#include <cstddef>
#include <cstdint>

struct TaskRecord;
struct TaskCommand;

// A function that a script hands its task to. Per-frame and destroy callbacks have the same shape (their answer
// is not used); for opcodes 20, 22, 57 and 58 the answer matters.
using TaskFunc = int (*)(TaskRecord* task);
// The function of opcode 24, called with the command's argument.
using TaskArgFunc = int (*)(int32_t argument, TaskRecord* task);
// A command handler of gTaskCommands: 0 ends the task's turn, anything else runs the next command at once.
using TaskHandler = int (*)(TaskRecord* task);
// The visitor of Task_ForEachByScript.
using TaskVisitor = void (*)(TaskRecord* task);

// The pointer of a script command: a script or a function, by opcode.
//   script:   opcodes 5, 6, 7, 8, 9, 10, 13
//   func:     opcodes 2, 3, 4, 20, 22, 57, 58
//   arg_func: opcode 24
// Other opcodes ignore it. Write the member that the opcode reads.
union TaskTarget {
    const TaskCommand* script;
    TaskFunc func;
    TaskArgFunc arg_func;

    constexpr TaskTarget()
        : script(nullptr)
    {
    }
    constexpr TaskTarget(std::nullptr_t)
        : script(nullptr)
    {
    }
    constexpr TaskTarget(const TaskCommand* target)
        : script(target)
    {
    }
    constexpr TaskTarget(TaskFunc target)
        : func(target)
    {
    }
    constexpr TaskTarget(TaskArgFunc target)
        : arg_func(target)
    {
    }
};

// One script command. A script is an array of commands ended by opcode 0.
struct TaskCommand {
    uint16_t opcode;
    int16_t argument;
    TaskTarget target;
};
static_assert(sizeof(TaskCommand) == 16);

// Opcodes with a handler; every other opcode below kTaskOpcodeCount faults "unsupported task opcode".
enum TaskOpcode : uint16_t {
    kTaskOpEnd = 0, // destroys the task and its descendants
    kTaskOpSkip = 1, // nothing
    kTaskOpCall = 2, // func(task), continue
    kTaskOpSetUpdate = 3, // func becomes the per-frame callback; ends the turn
    kTaskOpSetDestroy = 4, // func becomes the destroy callback
    kTaskOpStartChild = 5, // script runs in a child task (not waited for)
    kTaskOpStartChildAndWait = 6, // script runs in a waited-for child; ends the turn
    kTaskOpStartInList = 7, // script runs in a new head of list (argument)
    kTaskOpWaitForScriptEnd = 8, // waits while any task runs script
    kTaskOpDestroyByScript = 9, // destroys every task running script
    kTaskOpResumeByScript = 10, // resumes every task running script
    kTaskOpLabel = 11, // label number (argument)
    kTaskOpJump = 12, // jumps to label (argument)
    kTaskOpSetScript = 13, // continues with script
    kTaskOpWaitFrames = 14, // waits (argument) frames; ends the turn
    kTaskOpSetGroup = 15, // group = low byte of argument
    kTaskOpExitIfScriptRunning = 17, // ends this task when another one has the same script start
    kTaskOpCallWhileBusy = 20, // func(task); 1 repeats the command next frame
    kTaskOpCallWithTask = 22, // func(task) answers for the handler
    kTaskOpDestroyOther = 23, // destroys the first other task with the same script start
    kTaskOpCallWithArg = 24, // arg_func(argument, task) answers for the handler
    kTaskOpJumpIf = 57, // jumps to label (argument) when func is null or answers 1
    kTaskOpJumpUnless = 58, // jumps to label (argument) when func is null or answers 0
    kTaskOpNop = 60, // nothing
    kTaskOpEndAlso = 61, // as opcode 0
};

// The size of the handler table; opcodes from here on are invalid.
inline constexpr uint16_t kTaskOpcodeCount = 62;
// Task records in the pool.
inline constexpr uint32_t kTaskPoolSize = 80;
// Task lists; a parent field below this value is a list number.
inline constexpr uint32_t kTaskListCount = 8;
// Bytes of user data in each task.
inline constexpr uint32_t kTaskUserDataSize = 88;

// TaskRecord flag bits.
inline constexpr uint8_t kTaskFlagDestroyed = 0x01; // freed; the record keeps its links until reused
inline constexpr uint8_t kTaskFlagWaitedFor = 0x02; // counted in the parent's pending children
inline constexpr uint8_t kTaskFlagNew = 0x08; // being created; skipped by the tree run

// One task.
struct TaskRecord {
    const TaskCommand* script_start; // the script the task was created with; null marks a free slot
    const TaskCommand* script_base; // labels are searched from here
    const TaskCommand* pc; // the next command
    TaskFunc destroy_callback; // called when the task is freed
    TaskFunc update; // per-frame callback; while set it runs instead of the script
    uintptr_t parent; // address of the parent task, or the list number 0..7
    TaskRecord* first_child; // the newest child
    TaskRecord* newer_sibling;
    TaskRecord* older_sibling;
    uint16_t wait_counter; // frames left of a frame wait
    uint8_t group; // set by opcode 15; not read by the task system
    uint8_t flags; // kTaskFlag*
    uint8_t pending_children; // waited-for children still alive
    alignas(8) uint8_t user[kTaskUserDataSize]; // the owner's data
};
static_assert(sizeof(TaskRecord) == 168);

// The task system's handlers and readiness, set up at each start of the task runtime (no reset of their own).
struct TaskSystemState {
    // The command handlers, filled by port_task_init (task_runtime.h).
    TaskHandler gTaskCommands[kTaskOpcodeCount] = {};
    // Set by Task_InitSystem.
    uint32_t gTaskSystemReady = 0;
};
extern TaskSystemState task_system;

// New task running `script` at the head of list 0..7; runs its first commands at once. Answers the record
// (possibly already destroyed), or null when the pool is exhausted ("task pool exhausted") or the list number is
// not 0..7 ("task list number out of range").
TaskRecord* Task_Create(const TaskCommand* script, int32_t list);
// New task running `script` as the first child of `parent` (null means list 0).
TaskRecord* Task_Create(const TaskCommand* script, TaskRecord* parent);
// Task_Create under a parent; a task still alive after its first run is waited for by the parent. Null when the
// task could not be created or is already gone.
TaskRecord* Task_CreateChild(const TaskCommand* script, TaskRecord* parent);
// Unlinks and frees the task with all its descendants (children first, oldest first). Null and tasks already
// destroyed are ignored.
void Task_Destroy(TaskRecord* task);
// Runs a tree for one frame: older siblings first, then the task, then its children.
void Task_RunTree(TaskRecord* task);
// Task_RunTree on a list head; a null head is ignored.
void Task_RunList(TaskRecord* head);
// Runs script commands until a handler ends the task's turn.
void Task_RunScript(TaskRecord* task);
// Clears the per-frame callback: the script continues at the task's next run.
void Task_ResumeScript(TaskRecord* task);
// Task_ResumeScript for every task whose script start is `script`.
void Task_ResumeByScript(const TaskCommand* script);
// Moves the program counter to the label command (opcode 11 with argument `label`, searched from the script base
// up to the first opcode 0) and clears the per-frame callback. 1, or 0 with nothing changed when the script has
// no such label.
int Task_JumpToLabel(TaskRecord* task, int32_t label);
// Base and program counter = `script`, per-frame callback cleared; the script start stays.
void Task_SetScript(TaskRecord* task, const TaskCommand* script);
// Sets the destroy callback.
void Task_SetDestroyCallback(TaskRecord* task, TaskFunc fn);
// The first slot in pool order whose script start is `script`; null for none (and for a null script).
TaskRecord* Task_FindByScript(const TaskCommand* script);
// Calls the visitor with each slot, in pool order, whose script start is `script`.
void Task_ForEachByScript(const TaskCommand* script, TaskVisitor visitor);
// Task_Destroy for every task whose script start is `script`.
void Task_DestroyByScript(const TaskCommand* script);
// Clears all 80 slots, refills the free stack, clears the 8 lists and sets gTaskSystemReady.
void Task_InitSystem();
// Pops a slot from the free stack; null after the fault "task pool exhausted".
TaskRecord* Task_Alloc();
// Pushes a slot back on the free stack.
void Task_Free(TaskRecord* task);
// Advances one command; continue.
int Task_SkipCommand(TaskRecord* task);
// The per-frame callback of a frame wait: counts down and clears itself at 0.
int TaskWait_Update(TaskRecord* task);

// The parent task of a task, or null when it heads or belongs to a list.
TaskRecord* Task_GetParent(const TaskRecord* task);
// The list number of a task that belongs to a list, or -1 when it has a parent task.
int32_t Task_GetList(const TaskRecord* task);

// Command handlers (see TaskOpcode).
int end_task(TaskRecord* task);
int TaskCmd_CallAndContinue(TaskRecord* task);
int TaskCmd_SetUpdate(TaskRecord* task);
int func_020234b0(TaskRecord* task);
int TaskCmd_StartTaskUnderThis(TaskRecord* task);
int TaskCmd_StartChildAndWait(TaskRecord* task);
int TaskCmd_StartTaskInList(TaskRecord* task);
int TaskCmd_WaitForScriptEnd(TaskRecord* task);
int func_020233c0(TaskRecord* task);
int func_02023394(TaskRecord* task);
int func_02023380(TaskRecord* task);
int jump_label(TaskRecord* task);
int set_script(TaskRecord* task);
int TaskCmd_WaitFrames(TaskRecord* task);
int TaskCmd_SetGroup(TaskRecord* task);
int TaskCmd_ExitIfScriptRunning(TaskRecord* task);
int TaskCmd_CallWhileBusy(TaskRecord* task);
int TaskCmd_CallWithTask(TaskRecord* task);
int TaskCmd_DestroyOtherWithScript(TaskRecord* task);
int TaskCmd_CallWithArg(TaskRecord* task);
int TaskCmd_JumpToLabelIfCheck(TaskRecord* task);
int TaskCmd_JumpToLabelUnlessCheck(TaskRecord* task);
