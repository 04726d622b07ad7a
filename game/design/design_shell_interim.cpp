#include "game/design/design_shell_interim.h"

int port_front_prepare_design_battle()
{
    return -1;
}

void port_front_design_launch_failed() { }

void port_front_return_to_design() { }
