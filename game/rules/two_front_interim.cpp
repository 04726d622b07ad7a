/*
 * Reports that no linked battle runs and makes its control steps do nothing; only the current
 * front is real.
 */
#include "game/rules/two_front_interim.h"

#include "game/shell/runtime/screen_context.h"

int port_two_front_active()
{
    return 0;
}

int port_two_front_can_act()
{
    return 0;
}

int port_two_front_other_open()
{
    return 0;
}

void port_two_front_after_advance() { }

uint32_t port_two_front_current()
{
    return data_027c0284;
}

void port_two_front_reset() { }
