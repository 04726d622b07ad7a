#include "game/rules/turn_interim.h"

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

void port_two_front_after_advance()
{
}
