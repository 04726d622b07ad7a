// The least of the command layer, the menus and the CO information screens that the battle panel needs: a unit
// of the current player can be selected and is then the acting unit, nothing ever aims, no menu is open until a
// caller sets the state, and the CO page draws nothing. Replaced when the battle command layer, the battle menus and
// the CO information screens land.
#include "game/battle_view/battle_panel_pending.h"

#include "game/rules/rules_cells.h"
#include "game/shell/base/module_resets.h"

namespace {

// The menu state: closed.
BattleMenu menu_state;
// The selected slot, 0 = none.
uint32_t selected_slot;

} // namespace

int port_battle_select(int32_t x, int32_t y)
{
    BattleState& state = rules::battle();
    uint32_t index = 0;
    if (selected_slot != 0 || !rules::cell_index(state, x, y, &index))
        return 0;
    const uint32_t slot = state.map_grid_ptr->visible_units[index];
    if (slot == 0 || rules::slot_owner(slot) != state.current_player)
        return 0;
    state.acting_slot = static_cast<uint8_t>(slot);
    state.acting_unit = &state.units_ptr[slot];
    selected_slot = slot;
    return 1;
}

int port_battle_selected_unit_slot()
{
    if (selected_slot == 0)
        return 0;
    const uint8_t type = rules::battle().units_ptr[selected_slot].type;
    return type >= 1 && type < kUnitTypeCount ? static_cast<int>(selected_slot) : 0;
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
    selected_slot = 0;
}

} // namespace

KEST_MODULE_RESET(Subsystem, port_battle_panel_pending_reset)
