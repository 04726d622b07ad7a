// What a selected unit can do where it goes, and doing it: targets and the cell to fire from, the damage forecast,
// the attack, and the unit commands of the command menu (Load, Supply, Dive, Surface, Drop 1, Drop 2, Capture,
// Join, Repair, Send, Launch) with the second-cell picks of Repair and Drop and the free-transport rule. Works on
// the command state of battle_command.h.
//
// "From" is the cell the unit acts from: the pending cell when a destination is pending, else its own cell.
#pragma once

#include "game/rules/attack.h"

#include <cstdint>

// The command numbers of the command menu.
enum BattleCommandAction : int32_t {
    kCommandWait = 0,
    kCommandFire = 1,
    kCommandLoad = 2,
    kCommandSupply = 3,
    kCommandDive = 4,
    kCommandSurface = 5,
    kCommandDrop1 = 6,
    kCommandDrop2 = 7,
    kCommandCapture = 8,
    kCommandJoin = 9,
    kCommandRepair = 10,
    kCommandSend = 11,
    kCommandLaunch = 12,
};

// --- Targets ---------------------------------------------------------------------------------------------------

// 1 when the selected unit may fire at (x, y) from its from-cell.
int fire_target_at(int32_t x, int32_t y);
// The cell to fire at the target slot from; 1 when one exists.
int attack_origin(uint32_t target, int32_t* x, int32_t* y);
// The lowest slot that can be fired at from the from-cell; 1 when found.
int destination_target(uint32_t* slot);
// A campaign object or pipe cell that can be fired at from the from-cell; 1 when found.
int destination_object(int32_t* x, int32_t* y);
int port_battle_destination_can_fire();
// An indirect unit that has not moved and has no target: Fire shows disabled.
int port_battle_destination_fire_blocked();
// The command menu's Fire: fire mode on the first target.
void port_battle_target_fire();
// Mode 0 leaves fire mode; any other enters it.
void port_battle_choose_action(int32_t mode);
int port_battle_targeting_active();
int port_battle_drop_only();
// The A action in fire mode on the cursor cell.
void fire_confirm_tile();

// --- Forecast and attack -----------------------------------------------------------------------------------------

// The forecast for the unit under the cursor; 1 when out was filled.
int port_battle_forecast(CombatForecast* out);
// Fires at the pending target from the from-cell; the attack's result.
int port_battle_confirm_attack();

// --- Commands ----------------------------------------------------------------------------------------------------

int port_battle_support_available(int32_t command);
// Carries a command out; 1 on success.
int port_battle_support_action(int32_t command);
// The second steps of Repair and Drop.
int repair_confirm(int32_t x, int32_t y);
int drop_confirm(int32_t x, int32_t y);
// The drop arrows: from-cell and the free directions of the chosen cargo (1 up, 2 down, 4 left, 8 right); 0
// unless a drop pick is open.
int port_battle_unload_range(int32_t* x, int32_t* y, uint32_t* directions);
