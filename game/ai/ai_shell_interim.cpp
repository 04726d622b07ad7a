#include "game/ai/ai_shell_interim.h"

#include "game/shell/fault_latch.h"

void PortRetailAi_DailyEnable(int enabled)
{
    // Nothing is ever queued, so there is nothing to empty and the switch changes nothing.
    (void)enabled;
}

int PortRetailAi_DailyPending()
{
    return 0;
}

int PortRetailAi_DailyTick()
{
    return 0;
}

int PortRetailAi_ServiceViewInit()
{
    return 1;
}

int PortRetailAi_ServiceViewDraw(uint32_t* pixels)
{
    (void)pixels;
    return 0;
}

int PortRetailAi_HeldDraw(uint32_t* pixels)
{
    (void)pixels;
    return 0;
}

void PortRetailAi_ResetPlayback() { }

void port_cpu_step()
{
    port_task_fault("the computer player is not built yet");
}
