#include "game/shell/base/fault_latch.h"

#include "game/shell/base/module_resets.h"
#include "platform/fs.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Thrown by a fault inside a guarded step and caught by its guard. It carries nothing: the latch holds the text.
struct FaultUnwind { };

// The fault latch's state, returned to this by port_fault_latch_reset (which closes the log first).
struct FaultLatchState {
    // The latch of the current runtime.
    FaultLatch* current_latch = nullptr;
    // 1 while a guarded step runs.
    int fault_guard = 0;
    // The open diagnostic log, or nullptr.
    std::FILE* diagnostic_log = nullptr;
    // The last line given to the log (cut to the report line's length), kept while the log is closed too.
    char last_line[kReportLineCapacity] = "";
};
FaultLatchState fault_latch;

// Whether the close-at-exit function has been registered: the registration lasts the process, so no reset clears it.
struct FaultLatchExitState {
    bool close_registered = false;
};
FaultLatchExitState fault_latch_exit;

void close_log_at_exit()
{
    port_diagnostic_close();
}

// Formats a fault text into `storage` (kFaultTextCapacity bytes); a text that does not fit ends in "...".
#if defined(__GNUC__)
__attribute__((format(KEST_PRINTF_FORMAT, 2, 0)))
#endif
void format_fault(char* storage, const char* format, va_list args)
{
    int wanted = std::vsnprintf(storage, kFaultTextCapacity, format, args);
    if (wanted < 0) {
        storage[0] = '\0'; // an encoding error: nothing sensible to keep
    } else if (static_cast<size_t>(wanted) >= kFaultTextCapacity) {
        // Cut: the last three characters kept become "..." to show that the text goes on.
        std::memcpy(storage + kFaultTextCapacity - 4, "...", 4);
    }
}

// Latches the formatted text when `latch` has no fault yet; true when it did. A null format latches no text.
#if defined(__GNUC__)
__attribute__((format(KEST_PRINTF_FORMAT, 2, 0)))
#endif
bool latch_into(FaultLatch* latch, const char* format, va_list args)
{
    if (latch == nullptr || latch->flag != 0)
        return false;
    latch->text = nullptr;
    if (format != nullptr) {
        format_fault(latch->storage, format, args);
        latch->text = latch->storage;
    }
    latch->flag = 1;
    latch->shown = 0;
    return true;
}

// Latches and logs the formatted text when the current runtime has no fault yet.
#if defined(__GNUC__)
__attribute__((format(KEST_PRINTF_FORMAT, 1, 0)))
#endif
void latch_formatted(const char* format, va_list args)
{
    if (!latch_into(fault_latch.current_latch, format, args))
        return;
    port_diagnostic("Runtime fault: %s (opcode %d)",
        fault_latch.current_latch->text != nullptr ? fault_latch.current_latch->text : "(null)",
        static_cast<int>(fault_latch.current_latch->opcode));
}

// Leaves a guarded step by unwinding to its guard; outside one answers 0.
int leave_step()
{
    if (fault_latch.fault_guard != 0)
        throw FaultUnwind {};
    return 0;
}

} // namespace

void port_fault_set_current(FaultLatch* latch)
{
    fault_latch.current_latch = latch;
}

FaultLatch* port_fault_current()
{
    return fault_latch.current_latch;
}

int port_task_fault(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    latch_formatted(format, args);
    va_end(args);
    return leave_step();
}

int port_task_fault_opcode(int16_t opcode, const char* format, ...)
{
    if (fault_latch.current_latch != nullptr && fault_latch.current_latch->flag == 0)
        fault_latch.current_latch->opcode = opcode;
    va_list args;
    va_start(args, format);
    latch_formatted(format, args);
    va_end(args);
    return leave_step();
}

int port_task_fault_survived(const char* format, ...)
{
    if (fault_latch.current_latch != nullptr && fault_latch.current_latch->survived != 0)
        return 0;
    char own[kFaultTextCapacity];
    char* text = fault_latch.current_latch != nullptr ? fault_latch.current_latch->survived_text : own;
    va_list args;
    va_start(args, format);
    format_fault(text, format, args);
    va_end(args);
    if (fault_latch.current_latch != nullptr)
        fault_latch.current_latch->survived = 1;
    port_report_line(1, "Runtime fault: %s (the game goes on)", text);
    return 0;
}

int port_fault_keep(FaultLatch* latch, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    latch_into(latch, format, args);
    va_end(args);
    return 0;
}

const char* port_fault_text(const FaultLatch* latch)
{
    return latch != nullptr && latch->flag != 0 && latch->text != nullptr ? latch->text : "";
}

void port_fault_clear(FaultLatch* latch)
{
    if (latch != nullptr)
        *latch = FaultLatch {};
}

void port_fault_print(FaultLatch* latch)
{
    if (latch == nullptr || latch->flag == 0 || latch->shown != 0)
        return;
    std::fprintf(stderr, "Runtime fault: %s (opcode %d)\n", latch->text != nullptr ? latch->text : "(null)",
        static_cast<int>(latch->opcode));
    latch->shown = 1;
}

int port_missing_reached(const char* handheld_name)
{
    port_task_fault("%s", handheld_name);
    return 0;
}

int port_fault_guarded(FaultLatch* latch, void (*fn)(void*), void* context)
{
    fault_latch.current_latch = latch;
    try {
        fault_latch.fault_guard = 1;
        fn(context);
        fault_latch.fault_guard = 0;
    } catch (const FaultUnwind&) {
        fault_latch.fault_guard = 0;
        return -1;
    } catch (...) {
        fault_latch.fault_guard = 0;
        throw;
    }
    return latch != nullptr && latch->flag != 0 ? -1 : 0;
}

int port_fault_guard_active()
{
    return fault_latch.fault_guard;
}

int port_diagnostic_open(const char* path)
{
    if (fault_latch.diagnostic_log != nullptr)
        return 0;
    // Fixed: the log was opened by a plain open for writing, which wrote through a link at its name (the file it
    // points to emptied and filled with the log, a dangling link's target made) and waited for good on a FIFO
    // there. It is opened as every log is: a link or anything but a regular file is a log that cannot be opened.
    fault_latch.diagnostic_log = platform::open_output_file(path, false);
    if (fault_latch.diagnostic_log == nullptr)
        return -1;
    if (!fault_latch_exit.close_registered) {
        if (std::atexit(close_log_at_exit) != 0) {
            port_diagnostic_close();
            return -1;
        }
        fault_latch_exit.close_registered = true;
    }
    return 0;
}

void port_fault_latch_reset()
{
    port_diagnostic_close();
    fault_latch = FaultLatchState {};
}
KEST_MODULE_RESET(Base, port_fault_latch_reset)

void port_diagnostic(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(fault_latch.last_line, sizeof(fault_latch.last_line), format, copy);
    va_end(copy);
    if (fault_latch.diagnostic_log != nullptr) {
        std::vfprintf(fault_latch.diagnostic_log, format, args);
        std::fputc('\n', fault_latch.diagnostic_log);
        std::fflush(fault_latch.diagnostic_log);
    }
    va_end(args);
}

const char* port_diagnostic_last()
{
    return fault_latch.last_line;
}

void port_diagnostic_forget()
{
    fault_latch.last_line[0] = '\0';
}

void port_report_line(int console, const char* format, ...)
{
    char line[kReportLineCapacity];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    port_diagnostic("%s", line);
    if (console != 0)
        std::fprintf(stderr, "%s\n", line);
}

void port_report_whole(const char* format, ...)
{
    char line[kReportLineCapacity];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int wanted = std::vsnprintf(line, sizeof(line), format, copy);
    va_end(copy);
    // A longer line (one naming a data folder's path) is formatted again into room of its own length.
    std::vector<char> whole;
    const char* text = line;
    if (wanted >= static_cast<int>(sizeof(line))) {
        whole.resize(static_cast<size_t>(wanted) + 1);
        std::vsnprintf(whole.data(), whole.size(), format, args);
        text = whole.data();
    }
    va_end(args);
    port_diagnostic("%s", text);
    std::fprintf(stderr, "%s\n", text);
}

void port_diagnostic_close()
{
    if (fault_latch.diagnostic_log != nullptr) {
        std::fclose(fault_latch.diagnostic_log);
        fault_latch.diagnostic_log = nullptr;
    }
}
