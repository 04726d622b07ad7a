/*
 * Records the first runtime fault in the current latch, and can abandon the running step when one
 * occurs. A step run through port_fault_guarded is left by an exception, while outside a guard the
 * fault functions return 0 to their caller. The latch pointer, guard flag and diagnostic log are
 * shared file-level state; logging is optional and does nothing until a log is opened.
 */
#include "game/shell/fault_latch.h"

#include "game/shell/module_resets.h"
#include "platform/fs.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Thrown by a fault inside a guarded step and caught by its guard. It carries nothing: the latch holds the text.
struct FaultUnwind {
};

// The latch of the current runtime.
FaultLatch* current_latch = nullptr;
// 1 while a guarded step runs.
int fault_guard = 0;
// The open diagnostic log, or nullptr.
std::FILE* diagnostic_log = nullptr;
// Whether the close-at-exit function has been registered.
bool close_registered = false;

void close_log_at_exit()
{
    port_diagnostic_close();
}

} // namespace

void port_fault_set_current(FaultLatch* latch)
{
    current_latch = latch;
}

FaultLatch* port_fault_current()
{
    return current_latch;
}

int port_task_fault(const char* text)
{
    // The first fault wins: later ones neither replace the text nor add a log line until the flag
    // is cleared.
    if (current_latch != nullptr && current_latch->flag == 0) {
        current_latch->text = text;
        current_latch->flag = 1;
        port_diagnostic("Runtime fault: %s (opcode %d)", text != nullptr ? text : "(null)",
                        static_cast<int>(current_latch->opcode));
    }
    // Independent of the latch, so a guarded step is abandoned even for a repeated fault or with
    // no latch set.
    if (fault_guard != 0)
        throw FaultUnwind {};
    return 0;
}

int port_task_fault_opcode(const char* text, int16_t opcode)
{
    // Stored before the fault is raised so that the log line shows it, and under the same
    // first-fault test so that a later fault cannot alter it.
    if (current_latch != nullptr && current_latch->flag == 0)
        current_latch->opcode = opcode;
    return port_task_fault(text);
}

int port_missing_reached(const char* handheld_name)
{
    port_task_fault(handheld_name);
    return 0;
}

int port_fault_guarded(FaultLatch* latch, void (*fn)(void*), void* context)
{
    current_latch = latch;
    try {
        fault_guard = 1;
        fn(context);
        fault_guard = 0;
    } catch (const FaultUnwind&) {
        fault_guard = 0;
        return -1;
    } catch (...) {
        // Foreign exceptions pass through, but the guard must be cleared first or a later
        // unguarded fault would throw with nothing to catch it.
        fault_guard = 0;
        throw;
    }
    // A step that returns normally still yields -1 if the latch is set, including by a fault from
    // before the step.
    return latch != nullptr && latch->flag != 0 ? -1 : 0;
}

int port_fault_guard_active()
{
    return fault_guard;
}

int port_diagnostic_open(const char* path)
{
    // An open log is kept and the new path ignored.
    if (diagnostic_log != nullptr)
        return 0;
    diagnostic_log = platform::open_file(path, "w");
    if (diagnostic_log == nullptr)
        return -1;
    if (!close_registered) {
        if (std::atexit(close_log_at_exit) != 0) {
            port_diagnostic_close();
            return -1;
        }
        close_registered = true;
    }
    return 0;
}

void port_fault_latch_reset()
{
    current_latch = nullptr;
    fault_guard = 0;
    port_diagnostic_close();
}
KEST_MODULE_RESET(Base, port_fault_latch_reset)

void port_diagnostic(const char* format, ...)
{
    if (diagnostic_log == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(diagnostic_log, format, args);
    va_end(args);
    std::fputc('\n', diagnostic_log);
    // Flushed after each line so that the message is not left in the buffer if the program
    // crashes.
    std::fflush(diagnostic_log);
}

void port_diagnostic_close()
{
    if (diagnostic_log != nullptr) {
        std::fclose(diagnostic_log);
        diagnostic_log = nullptr;
    }
}
