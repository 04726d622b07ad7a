/*
 * Answers -1 to a battle request and changes no state.
 */
#include "game/design/design_shell_interim.h"

int port_front_prepare_design_battle()
{
    return -1;
}
