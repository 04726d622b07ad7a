/*
 * Answers that no unit is selected for moving, whatever the battle state.
 */
#include "game/battle_view/battle_select_interim.h"

int port_battle_selection_active()
{
    return 0;
}
