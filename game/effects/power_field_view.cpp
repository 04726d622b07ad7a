#include "game/effects/power_field_view.h"

#include "game/effects/co_power_functions.h"
#include "game/shell/base/module_resets.h"

int power_field_draw(uint32_t*)
{
    gPowerField.shown = gPowerField.count;
    return 0;
}
int power_field_running()
{
    return 0;
}
uint32_t power_field_active_slots()
{
    return 0;
}
void port_power_field_view_reset() { }
KEST_MODULE_RESET(Subsystem, port_power_field_view_reset)
