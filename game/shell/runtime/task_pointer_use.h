// How a task script command uses its pointer field, by opcode: the task system runs it as a script, calls it as a
// TaskFunc or as a TaskArgFunc, or ignores it. Loaders that turn prepared scripts into TaskCommands check with it
// that a bound target is of the kind its opcode uses.
#pragma once

#include "game/shell/runtime/task_system.h"

#include <cstdint>

enum class TaskPointerUse { None, Script, Function, ArgFunction };

inline TaskPointerUse task_pointer_use(uint16_t opcode)
{
    switch (opcode) {
    case kTaskOpStartChild:
    case kTaskOpStartChildAndWait:
    case kTaskOpStartInList:
    case kTaskOpWaitForScriptEnd:
    case kTaskOpDestroyByScript:
    case kTaskOpResumeByScript:
    case kTaskOpSetScript: return TaskPointerUse::Script;
    case kTaskOpCall:
    case kTaskOpSetUpdate:
    case kTaskOpSetDestroy:
    case kTaskOpCallWhileBusy:
    case kTaskOpCallWithTask:
    case kTaskOpJumpIf:
    case kTaskOpJumpUnless: return TaskPointerUse::Function;
    case kTaskOpCallWithArg: return TaskPointerUse::ArgFunction;
    default: return TaskPointerUse::None;
    }
}
