// The least of the battle menus that the corner panel needs: no menu is ever open. Replaced when the battle menus
// land.
#include "game/battle_view/battle_menu_pending.h"

int port_menu_active()
{
    return 0;
}

int port_menu_attack_confirmation_active()
{
    return 0;
}
