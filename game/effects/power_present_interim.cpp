/*
 * Keeps the on/off switch for power presentation and starts no animation: a start marks the power
 * field as shown up to its count, and the running test answers 0.
 */
#include "game/effects/power_present_interim.h"

#include "game/effects/co_power_functions.h"
#include "game/shell/base/module_resets.h"

namespace {

// Whether powers are presented in this battle.
int presentEnabled = 0;

} // namespace

void port_power_present_enable(int enabled)
{
    presentEnabled = enabled;
}

int port_power_present_enabled()
{
    return presentEnabled;
}

void port_power_present_start()
{
    gPowerField.shown = gPowerField.count;
}

int port_power_present_running()
{
    return 0;
}

void port_power_present_interim_reset()
{
    presentEnabled = 0;
}
KEST_MODULE_RESET(Subsystem, port_power_present_interim_reset)
