#include "game/effects/co_swap_view.h"

#include "game/shell/base/module_resets.h"

int port_power_swap_start(uint32_t, uint32_t)
{
    return 0;
}
int port_power_swap_active()
{
    return 0;
}
int swap_view_running()
{
    return 0;
}
void swap_view_input(uint16_t) { }
int swap_view_draw(uint32_t*)
{
    return 0;
}
int swap_view_load()
{
    return -1;
}
void swap_view_stop() { }
void port_co_swap_view_reset() { }
KEST_MODULE_RESET(Subsystem, port_co_swap_view_reset)
