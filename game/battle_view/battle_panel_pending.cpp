// The least of the command layer, the menus and the CO information screens that the battle panel needs: no unit
// is selected or aims, no menu is open until a caller sets the state, and the CO page draws nothing. Replaced when
// the battle command layer, the battle menus and the CO information screens land.
#include "game/battle_view/battle_panel_pending.h"

#include "game/shell/base/module_resets.h"

namespace {

// The menu state: closed.
BattleMenu menu_state;

} // namespace

int port_battle_selected_unit_slot()
{
    return 0;
}

int port_battle_targeting_active()
{
    return 0;
}

BattleMenu& port_battle_menu()
{
    return menu_state;
}

int co_info_upper(uint32_t* pixels)
{
    (void)pixels;
    return 0;
}

int co_info_preview_pending()
{
    return 0;
}

namespace {

void port_battle_panel_pending_reset()
{
    menu_state = BattleMenu {};
}

} // namespace

KEST_MODULE_RESET(Subsystem, port_battle_panel_pending_reset)
