/*
 * Both queries answer a constant 0, so callers find nothing running.
 */
#include "game/effects/effects_shell_interim.h"

int port_day_banner_active()
{
    return 0;
}

int port_power_present_active()
{
    return 0;
}
