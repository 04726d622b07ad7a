// The task runtime: the record that owns the task pool (task_system.h) and the fault latch (fault_latch.h), with
// guarded execution of task steps.
//
// A fault reported through port_task_fault while a guarded step (port_task_start, port_task_frame) runs leaves the
// step at once and the step answers -1. Once a runtime has latched a fault, PortTask_IsHalted answers 1 and no
// task tree or script of it runs again until port_task_init clears it.
#pragma once

#include "game/shell/base/fault_latch.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_system.h"

#include <cstddef>
#include <cstdint>

// One task context. The main screen's runtime is the main program's.
struct TaskRuntime {
    ScreenContext context; // the screen-context slots; current_context() points here while current
    TaskRecord tasks[kTaskPoolSize];
    TaskRecord* free_stack[kTaskPoolSize + 1]; // 80 slots and a null end marker
    TaskRecord* lists[kTaskListCount];
    uint32_t frame_count; // advanced by port_task_frame
    FaultLatch latch; // fault flag, fault opcode, fault text
};
static_assert(offsetof(TaskRuntime, context) == 0);

// Clears the whole record, wires its task slots, makes it current, fills gTaskCommands and runs Task_InitSystem.
void port_task_init(TaskRuntime* runtime);
// Runs fn as a guarded step with the runtime current. 0, or -1 when a fault left the step or the runtime's fault
// flag is set afterwards. Guarded steps do not nest.
int port_task_start(TaskRuntime* runtime, void (*fn)());
// Runs the lists 1, 2, 3, 5, 4 and 0 for one frame as a guarded step and counts the frame. 0, or -1 when the
// runtime was halted before or a fault happened (the remaining lists do not run and the frame is not counted).
int port_task_frame(TaskRuntime* runtime);
// Makes the runtime current and destroys every task of its 8 lists.
void port_task_destroy_all(TaskRuntime* runtime);
// Replaces the handler of an opcode 0..61. Answers 1, or 0 after the fault "invalid native task binding" for
// another opcode or a null handler.
int port_task_bind(int32_t opcode, TaskHandler fn);
// The number of the 80 slots in use.
uint32_t port_task_active(const TaskRuntime* runtime);
// The runtime that faults and checks address, or null.
TaskRuntime* port_task_current();
// The module's reset: no runtime is current (a test's runtime is gone after it).
void port_task_runtime_reset();

// 1 when the current runtime has latched a fault.
int PortTask_IsHalted();
// 1 when the task's next opcode may run: a runtime is current and not halted, the program counter is set and the
// opcode is below 62. A missing program counter (recorded as opcode -1) or a larger opcode latches "invalid task
// program counter or opcode"; a halted runtime answers 0 without a new fault.
int PortTask_CanRun(TaskRecord* task);
// The handler of every unassigned opcode: latches "unsupported task opcode" and ends the task's turn.
int unsupported(TaskRecord* task);
