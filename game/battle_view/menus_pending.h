// Services of the battle command layer, the unit icons and the two-front control that the menus call and that are
// being built elsewhere at the same time. Each has the name and signature its owner gives it; the bodies in
// menus_pending.cpp do the least the menus need and are replaced when those modules land.
#pragma once

#include <cstdint>

// --- Battle command layer (replaced when battle_command and battle_targeting land) ------------------------------

// 1 while a unit is selected.
int port_battle_selection_active();
// 1 during a walk that a hidden enemy cut short (it ends without a menu).
int port_battle_forced_wait();
// 1 when the selected unit may carry out `command` (2..12) at its destination.
int port_battle_support_available(int32_t command);
// 1 when the selected unit has a target from its destination.
int port_battle_destination_can_fire();
// 1 for an unmoved indirect unit without a target (Fire is listed disabled).
int port_battle_destination_fire_blocked();
// 1 when the free-transport rule is in force for the selected unit.
int port_battle_drop_only();
// The command menu's Wait (0) or the attack confirmation's Fire (1).
void port_battle_queue_action(int32_t attack);
// The command menu's Fire: fire mode on the first target.
void port_battle_target_fire();
// Carries a command out; 1 on success.
int port_battle_support_action(int32_t command);
// Back to the selected unit on its own cell (the move is not made).
void port_battle_preview_cancel();
// Ends the selection.
void port_battle_cancel();

// --- Unit icons (replaced when unit_icons lands) -----------------------------------------------------------------

// The four tile entries of one unit icon (top row at entries[0..1], bottom row at entries[32..33]).
void UnitIcon_DrawEntries(uint16_t* entries, uint32_t type, uint32_t owner_bits, uint32_t cargo, uint32_t capture,
    uint32_t hp, uint32_t hidden, uint32_t secret_hp, uint32_t fuel_low, uint32_t ammo_low, uint32_t paralysed);

// --- Two-front control (replaced when two_front lands) -----------------------------------------------------------

// -1 when the automatic CO of the linked maps does not apply, else 1 when front 1's player 1 is computer-played.
int port_two_front_auto_co();
// Switches front 1's player 1 between computer and human; 0 when it does not apply.
int port_two_front_toggle_auto_co();
