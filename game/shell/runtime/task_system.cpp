#include "game/shell/runtime/task_system.h"

#include "game/shell/base/fault_latch.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_runtime.h"

TaskSystemState task_system;

namespace {

// The context whose pool the task operations use; null after the fault when no task runtime is current (none at
// all, or the second screen context, which has no task slots).
ScreenContext* pool_context()
{
    ScreenContext* context = current_context();
    if (context == nullptr || context->tasks == nullptr || context->free_stack == nullptr
        || context->free_cursor == nullptr || context->list_heads == nullptr) {
        port_task_fault("no task runtime is current");
        return nullptr;
    }
    return context;
}

// Moves the program counter to the next command.
void advance(TaskRecord* task)
{
    ++task->pc;
}

// Sets up a new task and links it as the newest member of a list (parent below kTaskListCount) or as the newest
// child of a parent task, then runs its first commands.
TaskRecord* create_task(const TaskCommand* script, uintptr_t parent)
{
    ScreenContext* context = pool_context();
    if (context == nullptr)
        return nullptr;
    if (script == nullptr) {
        // Fixed: a null script start marks a free slot, so such a task would leak its slot.
        port_task_fault("task created without a script");
        return nullptr;
    }
    TaskRecord* task = Task_Alloc();
    if (task == nullptr)
        return nullptr;
    task->script_start = script;
    task->script_base = script;
    task->pc = script;
    task->wait_counter = 0;
    task->group = 0;
    task->pending_children = 0;
    task->flags = kTaskFlagNew;
    task->destroy_callback = nullptr;
    task->update = nullptr;
    task->first_child = nullptr;
    task->newer_sibling = nullptr;
    task->older_sibling = nullptr;
    task->parent = parent;

    TaskRecord** head
        = parent < kTaskListCount ? &context->list_heads[parent] : &reinterpret_cast<TaskRecord*>(parent)->first_child;
    if (*head != nullptr)
        (*head)->newer_sibling = task;
    task->older_sibling = *head;
    *head = task;

    Task_RunScript(task);
    task->flags = static_cast<uint8_t>(task->flags & ~kTaskFlagNew);
    return task;
}

// Frees one task: destroy callback (unless skipped), slot back on the free stack, callbacks and script cleared,
// the waiting parent told.
void free_one(TaskRecord* task, bool callbacks)
{
    TaskFunc callback = task->destroy_callback;
    // Cleared first, so a callback that destroys its own task does not run again.
    task->destroy_callback = nullptr;
    if (callbacks && callback != nullptr)
        callback(task);
    if ((task->flags & kTaskFlagDestroyed) != 0)
        return; // the callback destroyed it already
    Task_Free(task);
    task->update = nullptr;
    task->script_start = nullptr;
    task->script_base = nullptr;
    task->flags = static_cast<uint8_t>(task->flags | kTaskFlagDestroyed);
    if ((task->flags & kTaskFlagWaitedFor) != 0) {
        TaskRecord* parent = Task_GetParent(task);
        if (parent != nullptr && parent->pending_children > 0)
            --parent->pending_children;
    }
}

// Frees a task's older siblings' trees, then its children's trees, then the task: every child chain oldest
// first, children before their parent. Tasks already destroyed are skipped with their stale links.
void free_tree(TaskRecord* task, bool callbacks)
{
    if (task == nullptr || (task->flags & kTaskFlagDestroyed) != 0)
        return;
    free_tree(task->older_sibling, callbacks);
    if ((task->flags & kTaskFlagDestroyed) != 0)
        return;
    free_tree(task->first_child, callbacks);
    if ((task->flags & kTaskFlagDestroyed) != 0)
        return;
    free_one(task, callbacks);
}

// True for a slot that runs `script`.
bool runs_script(const TaskRecord& task, const TaskCommand* script)
{
    return script != nullptr && task.script_start == script;
}

// Jumps to a label and reports a label the script does not hold.
int jump_or_fault(TaskRecord* task, int32_t label)
{
    if (Task_JumpToLabel(task, label) != 0)
        return 1;
    // Fixed: the jump would stay on its own command and repeat without end.
    port_task_fault("task script jumps to a missing label %d", static_cast<int>(label));
    return 0;
}

// Opcodes 57 and 58: jumps to the label (argument) when the command has no function or the function answers
// `wanted`; otherwise advances. Continues.
int jump_on_answer(TaskRecord* task, int wanted)
{
    const TaskCommand* command = task->pc;
    if (command->target.func == nullptr || command->target.func(task) == wanted)
        return jump_or_fault(task, command->argument);
    advance(task);
    return 1;
}

// The first task other than `task`, in pool order, with the same script start; null for none.
TaskRecord* first_other_with_script(TaskRecord* task)
{
    ScreenContext* context = pool_context();
    if (context == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < kTaskPoolSize; ++i) {
        TaskRecord* other = &context->tasks[i];
        if (other != task && runs_script(*other, task->script_start))
            return other;
    }
    return nullptr;
}

// Reports a calling command whose function is missing. Fixed: the call commands (opcodes 2, 20, 22, 24) would
// call through a null pointer; the script stops with a fault instead.
int missing_function(const TaskRecord* task)
{
    port_task_fault("task command has no function (command %lld of its script, opcode %u)",
        static_cast<long long>(task->pc - task->script_start), static_cast<unsigned>(task->pc->opcode));
    return 0;
}

} // namespace

TaskRecord* Task_GetParent(const TaskRecord* task)
{
    return task->parent < kTaskListCount ? nullptr : reinterpret_cast<TaskRecord*>(task->parent);
}

int32_t Task_GetList(const TaskRecord* task)
{
    return task->parent < kTaskListCount ? static_cast<int32_t>(task->parent) : -1;
}

TaskRecord* Task_Create(const TaskCommand* script, int32_t list)
{
    if (list < 0 || static_cast<uint32_t>(list) >= kTaskListCount) {
        // Fixed: any other value would be taken for a parent task's address.
        port_task_fault("task list number %d out of range 0..%u", static_cast<int>(list),
            static_cast<unsigned>(kTaskListCount - 1));
        return nullptr;
    }
    return create_task(script, static_cast<uintptr_t>(list));
}

TaskRecord* Task_Create(const TaskCommand* script, TaskRecord* parent)
{
    return create_task(script, reinterpret_cast<uintptr_t>(parent));
}

TaskRecord* Task_CreateChild(const TaskCommand* script, TaskRecord* parent)
{
    TaskRecord* task = Task_Create(script, parent);
    if (task == nullptr || (task->flags & kTaskFlagDestroyed) != 0)
        return nullptr;
    task->flags = static_cast<uint8_t>(task->flags | kTaskFlagWaitedFor);
    if (parent != nullptr)
        ++parent->pending_children;
    return task;
}

void Task_Destroy(TaskRecord* task)
{
    if (task == nullptr || (task->flags & kTaskFlagDestroyed) != 0)
        return;
    ScreenContext* context = pool_context();
    if (context == nullptr)
        return;

    TaskRecord* newer = task->newer_sibling;
    TaskRecord* older = task->older_sibling;
    if (newer != nullptr)
        newer->older_sibling = older;
    if (older != nullptr)
        older->newer_sibling = newer;
    TaskRecord* parent = Task_GetParent(task);
    TaskRecord** head = parent == nullptr ? &context->list_heads[task->parent] : &parent->first_child;
    if (*head == task)
        *head = older;
    task->newer_sibling = nullptr;
    task->older_sibling = nullptr;

    try {
        free_tree(task, true);
    } catch (...) {
        // A fault left a destroy callback: free the rest of the tree without callbacks so no slot is lost.
        free_tree(task, false);
        throw;
    }
}

void Task_RunTree(TaskRecord* task)
{
    while (task != nullptr) {
        if (PortTask_IsHalted() != 0)
            return;
        if (task_system.gTaskSystemReady == 0 && task->parent == 0 && current_context() != nullptr
            && current_context()->list_heads != nullptr && current_context()->list_heads[0] == task)
            return;
        if (task->older_sibling != nullptr) {
            Task_RunTree(task->older_sibling);
            if (PortTask_IsHalted() != 0)
                return;
        }
        if (task->pending_children == 0 && (task->flags & kTaskFlagNew) == 0) {
            if (task->update != nullptr) {
                task->update(task);
            } else {
                Task_RunScript(task);
                if (task->update != nullptr && PortTask_IsHalted() == 0)
                    task->update(task);
            }
        }
        if ((task->flags & kTaskFlagDestroyed) != 0)
            return;
        task = task->first_child;
    }
}

void Task_RunList(TaskRecord* head)
{
    if (head != nullptr)
        Task_RunTree(head);
}

void Task_RunScript(TaskRecord* task)
{
    while (task->script_start != nullptr && task->pending_children == 0 && task->update == nullptr) {
        if (PortTask_CanRun(task) == 0)
            return;
        TaskHandler handler = task_system.gTaskCommands[task->pc->opcode];
        if (handler == nullptr) {
            // Fixed: the handler table is filled by port_task_init; before that an empty entry would be called, so
            // every opcode counts as unsupported.
            unsupported(task);
            return;
        }
        if (handler(task) == 0)
            return;
    }
}

void Task_ResumeScript(TaskRecord* task)
{
    task->update = nullptr;
}

void Task_ResumeByScript(const TaskCommand* script)
{
    Task_ForEachByScript(script, Task_ResumeScript);
}

int Task_JumpToLabel(TaskRecord* task, int32_t label)
{
    for (const TaskCommand* command = task->script_base; command != nullptr && command->opcode != kTaskOpEnd;
         ++command) {
        if (command->opcode == kTaskOpLabel && command->argument == label) {
            task->pc = command;
            task->update = nullptr;
            return 1;
        }
    }
    return 0;
}

void Task_SetScript(TaskRecord* task, const TaskCommand* script)
{
    task->script_base = script;
    task->pc = script;
    task->update = nullptr;
}

void Task_SetDestroyCallback(TaskRecord* task, TaskFunc fn)
{
    task->destroy_callback = fn;
}

TaskRecord* Task_FindByScript(const TaskCommand* script)
{
    ScreenContext* context = pool_context();
    if (context == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < kTaskPoolSize; ++i) {
        if (runs_script(context->tasks[i], script))
            return &context->tasks[i];
    }
    return nullptr;
}

void Task_ForEachByScript(const TaskCommand* script, TaskVisitor visitor)
{
    ScreenContext* context = pool_context();
    if (context == nullptr)
        return;
    for (uint32_t i = 0; i < kTaskPoolSize; ++i) {
        if (runs_script(context->tasks[i], script))
            visitor(&context->tasks[i]);
    }
}

void Task_DestroyByScript(const TaskCommand* script)
{
    Task_ForEachByScript(script, Task_Destroy);
}

void Task_InitSystem()
{
    ScreenContext* context = current_context();
    if (context == nullptr || context->tasks == nullptr || context->free_stack == nullptr
        || context->list_heads == nullptr) {
        port_task_fault("no task runtime is current");
        return;
    }
    for (uint32_t i = 0; i < kTaskPoolSize; ++i) {
        context->tasks[i] = TaskRecord {};
        context->free_stack[i] = &context->tasks[i];
    }
    context->free_stack[kTaskPoolSize] = nullptr;
    context->free_cursor = context->free_stack;
    for (uint32_t i = 0; i < kTaskListCount; ++i)
        context->list_heads[i] = nullptr;
    task_system.gTaskSystemReady = 1;
}

TaskRecord* Task_Alloc()
{
    ScreenContext* context = pool_context();
    if (context == nullptr)
        return nullptr;
    TaskRecord* task = *context->free_cursor;
    if (task == nullptr) {
        port_task_fault("task pool exhausted");
        return nullptr;
    }
    ++context->free_cursor;
    return task;
}

void Task_Free(TaskRecord* task)
{
    ScreenContext* context = pool_context();
    if (context == nullptr)
        return;
    if (context->free_cursor == context->free_stack) {
        // Fixed: more frees than allocations would write before the free stack.
        port_task_fault("task freed twice");
        return;
    }
    --context->free_cursor;
    *context->free_cursor = task;
}

int Task_SkipCommand(TaskRecord* task)
{
    advance(task);
    return 1;
}

int TaskWait_Update(TaskRecord* task)
{
    if (task->wait_counter > 0)
        --task->wait_counter;
    if (task->wait_counter == 0)
        task->update = nullptr;
    return 0;
}

int end_task(TaskRecord* task)
{
    Task_Destroy(task);
    return 0;
}

int TaskCmd_CallAndContinue(TaskRecord* task)
{
    TaskFunc fn = task->pc->target.func;
    if (fn == nullptr)
        return missing_function(task);
    advance(task);
    fn(task);
    return 1;
}

int TaskCmd_SetUpdate(TaskRecord* task)
{
    TaskFunc fn = task->pc->target.func;
    advance(task);
    task->update = fn;
    return 0;
}

int func_020234b0(TaskRecord* task)
{
    task->destroy_callback = task->pc->target.func;
    advance(task);
    return 1;
}

int TaskCmd_StartTaskUnderThis(TaskRecord* task)
{
    const TaskCommand* script = task->pc->target.script;
    Task_Create(script, task);
    advance(task);
    return 1;
}

int TaskCmd_StartChildAndWait(TaskRecord* task)
{
    const TaskCommand* script = task->pc->target.script;
    Task_CreateChild(script, task);
    advance(task);
    return 0;
}

int TaskCmd_StartTaskInList(TaskRecord* task)
{
    const TaskCommand* command = task->pc;
    Task_Create(command->target.script, static_cast<int32_t>(command->argument));
    advance(task);
    return 1;
}

int TaskCmd_WaitForScriptEnd(TaskRecord* task)
{
    if (Task_FindByScript(task->pc->target.script) != nullptr)
        return 0;
    advance(task);
    return 1;
}

int func_020233c0(TaskRecord* task)
{
    const TaskCommand* command = task->pc;
    Task_DestroyByScript(command->target.script);
    advance(task);
    return 1;
}

int func_02023394(TaskRecord* task)
{
    Task_ResumeByScript(task->pc->target.script);
    advance(task);
    return 1;
}

int func_02023380(TaskRecord* task)
{
    advance(task);
    return 1;
}

int jump_label(TaskRecord* task)
{
    return jump_or_fault(task, task->pc->argument);
}

int set_script(TaskRecord* task)
{
    Task_SetScript(task, task->pc->target.script);
    return 1;
}

int TaskCmd_WaitFrames(TaskRecord* task)
{
    int16_t frames = task->pc->argument;
    if (frames > 0) {
        task->wait_counter = static_cast<uint16_t>(frames);
        task->update = TaskWait_Update;
    }
    advance(task);
    return 0;
}

int TaskCmd_SetGroup(TaskRecord* task)
{
    task->group = static_cast<uint8_t>(task->pc->argument & 0xFF);
    advance(task);
    return 1;
}

int TaskCmd_ExitIfScriptRunning(TaskRecord* task)
{
    if (first_other_with_script(task) != nullptr) {
        Task_Destroy(task);
        return 0;
    }
    advance(task);
    return 1;
}

int TaskCmd_CallWhileBusy(TaskRecord* task)
{
    const TaskCommand* command = task->pc;
    if (command->target.func == nullptr)
        return missing_function(task);
    advance(task);
    if (command->target.func(task) == 1) {
        task->pc = command;
        return 0;
    }
    return 1;
}

int TaskCmd_CallWithTask(TaskRecord* task)
{
    TaskFunc fn = task->pc->target.func;
    if (fn == nullptr)
        return missing_function(task);
    advance(task);
    return fn(task);
}

int TaskCmd_DestroyOtherWithScript(TaskRecord* task)
{
    Task_Destroy(first_other_with_script(task));
    advance(task);
    return 1;
}

int TaskCmd_CallWithArg(TaskRecord* task)
{
    const TaskCommand* command = task->pc;
    if (command->target.arg_func == nullptr)
        return missing_function(task);
    advance(task);
    return command->target.arg_func(command->argument, task);
}

int TaskCmd_JumpToLabelIfCheck(TaskRecord* task)
{
    return jump_on_answer(task, 1);
}

int TaskCmd_JumpToLabelUnlessCheck(TaskRecord* task)
{
    return jump_on_answer(task, 0);
}
