/*
 * Answers one call with success and turns the other into a fault.
 */
#include "game/ai/ai_shell_interim.h"

#include "game/shell/base/fault_latch.h"

int PortRetailAi_ServiceViewInit()
{
    return 1;
}

void port_cpu_step()
{
    port_task_fault("the computer player is not built yet");
}
