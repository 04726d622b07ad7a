// Runtime fault latch and diagnostic log.
//
// Code that meets something it cannot survive reports it once through port_task_fault. The first text of the
// current runtime is latched and logged; while a guarded step runs, control leaves the step at once and the
// guard answers -1. Outside a guard port_task_fault answers 0 and its caller returns its own failure value.
//
// The text is a printf format with its arguments, so that a fault can name the cell, value or record that caused
// it. The formatted text is kept in the latch itself; a text longer than kFaultTextCapacity - 1 characters is cut
// there and ends in "...". A text that is not a literal is passed through "%s".
#pragma once

#include <cstddef>
#include <cstdint>

// The printf archetype of the format checks below: GNU's under MinGW, whose builds here take its ANSI C library
// (__USE_MINGW_ANSI_STDIO, which has %zu and %llu), the C library's own elsewhere.
#if defined(__MINGW32__)
#define KEST_PRINTF_FORMAT gnu_printf
#else
#define KEST_PRINTF_FORMAT printf
#endif

// Room for the latched text, its terminating zero included.
constexpr size_t kFaultTextCapacity = 256;
// Room for a report line (and the kept last diagnostic line), its terminating zero included.
constexpr size_t kReportLineCapacity = 256;

// The latch fields of one task runtime (flag, last examined opcode, latched text), kept in the runtime record.
struct FaultLatch {
    uint32_t flag; // 1 once a fault is latched
    int16_t opcode; // opcode last examined by the task system, -1 for a missing program counter
    const char* text; // the latched message: `storage` of this latch once a fault is latched, else null
    char storage[kFaultTextCapacity] = {}; // the formatted text (a copied latch's text still points at the original's)
    uint32_t shown = 0; // 1 once the latched text has been printed on standard error
    uint32_t survived = 0; // 1 once a fault that the game went on after is kept (port_task_fault_survived)
    char survived_text[kFaultTextCapacity] = {}; // its formatted text
};

// Makes `latch` the one that faults address (the current runtime's); nullptr means no runtime is current.
void port_fault_set_current(FaultLatch* latch);
// The latch of the current runtime, or nullptr.
FaultLatch* port_fault_current();

// Latches the formatted text and logs the first fault of the current runtime; leaves a guarded step, else
// answers 0.
int port_task_fault(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(KEST_PRINTF_FORMAT, 1, 2)))
#endif
    ;
// Faults like port_task_fault but with the given opcode recorded first (when no fault is latched yet).
int port_task_fault_opcode(int16_t opcode, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(KEST_PRINTF_FORMAT, 2, 3)))
#endif
    ;

// Reports a fault that its caller survives, the game going on without what failed (a battle cutscene that cannot
// play: the battle goes on). The first such text of the current runtime is kept in its latch (`survived`), logged
// and printed on standard error as "Runtime fault: <text> (the game goes on)"; later ones change nothing. The runtime
// is not halted and no guarded step is left; the self-check runs fail on a kept text. Answers 0.
int port_task_fault_survived(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(KEST_PRINTF_FORMAT, 1, 2)))
#endif
    ;

// Latches the formatted text in `latch` when it holds no fault yet (the first text wins) and answers 0: the latch of a
// runtime of its own, apart from the current one, whose owner reports the failure (the opening scenes' runtime: the
// boot sequence's caller reports its text once, in the log and on standard error or in the intro preview's message).
// Writes no log line and never leaves a guarded step: the failing operation returns and its runtime goes on to the end
// of the frame. The latch stays set until port_fault_clear.
int port_fault_keep(FaultLatch* latch, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(KEST_PRINTF_FORMAT, 2, 3)))
#endif
    ;
// The text latched in `latch`, or "" while it holds no fault.
const char* port_fault_text(const FaultLatch* latch);
// Clears `latch`: no fault, no text, nothing shown or kept.
void port_fault_clear(FaultLatch* latch);

// Prints "Runtime fault: <text> (opcode <n>)" on standard error when `latch` holds a fault whose text has not been
// printed yet, and marks it shown. A message that carries the latched text itself marks it shown instead.
void port_fault_print(FaultLatch* latch);

// The body of every "port_missing_" placeholder: a handheld function without a port was reached. Faults with the
// handheld function's name as the text and answers 0.
int port_missing_reached(const char* handheld_name);

// Runs fn(context) as a guarded step with `latch` current. Answers -1 when a fault left the step or the latch is
// set afterwards, else 0. Guarded steps do not nest.
int port_fault_guarded(FaultLatch* latch, void (*fn)(void*), void* context);
// 1 while a guarded step runs.
int port_fault_guard_active();

// Opens the diagnostic log once (mode "w"); 0, or -1 when it cannot be created.
int port_diagnostic_open(const char* path);
// Writes one formatted line to the log and flushes it; nothing while the log is closed.
void port_diagnostic(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(KEST_PRINTF_FORMAT, 1, 2)))
#endif
    ;
// The last line given to port_diagnostic or port_report_line (its first 255 characters), also while the log is
// closed; empty before the first line and after port_diagnostic_forget. A one-shot names with it the reason of a
// failure that a lower layer has only logged.
const char* port_diagnostic_last();
void port_diagnostic_forget();
// Writes one formatted line (at most 255 characters) to the log and, when `console` is non-zero, to standard error:
// the reason of a failure that the user must see.
void port_report_line(int console, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(KEST_PRINTF_FORMAT, 2, 3)))
#endif
    ;
// Writes one formatted line to the log and to standard error like port_report_line(1, ...), but whole, however long:
// a loader's refusal, whose text is fixed and may name a data folder's path.
void port_report_whole(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(KEST_PRINTF_FORMAT, 1, 2)))
#endif
    ;
// Closes the log (at exit, and between tests).
void port_diagnostic_close();
// The module's reset: no current latch, no guarded step running, the log closed.
void port_fault_latch_reset();
