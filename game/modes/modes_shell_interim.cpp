#include "game/modes/modes_shell_interim.h"

#include "game/shell/base/fault_latch.h"

int port_survival_finish(int32_t winner)
{
    (void)winner;
    return -1;
}

int port_survival_prepare()
{
    port_task_fault("Survival is not built yet");
    return -1;
}
