#include "game/intro/intro_errors.h"

#include "game/shell/base/module_resets.h"

namespace {

struct IntroErrorsState {
    // The intro runtime's latch: clear while nothing failed in the current run.
    FaultLatch intro_latch_record {};
};
IntroErrorsState intro_errors;

} // namespace

FaultLatch* intro_fault()
{
    return &intro_errors.intro_latch_record;
}

void intro_error_clear()
{
    port_fault_clear(&intro_errors.intro_latch_record);
}

KEST_MODULE_RESET(Subsystem, intro_error_clear)
