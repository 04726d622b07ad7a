/*
 * Satisfies calls to close menus by doing nothing.
 */
#include "game/battle_view/battle_menu_interim.h"

// Touches no state, so call order and repetition don't matter.
void port_menu_close()
{
}
