// Services of the battle menus that the battle command layer, the unit
// commands and the cursor feedback call while those are being built elsewhere: declared here with their own names
// and signatures, with the least bodies in battle_command_pending.cpp.
#pragma once

#include "game/rules/two_front.h"

#include <cstdint>

// --- Battle menus (replaced when the battle menus land) ---

// Open the field menu (kind 1), the factory (3), the unit command menu (2) and the attack confirmation (5).
void port_menu_open_battle();
void port_menu_open_factory();
void port_menu_open_destination();
void port_menu_open_attack();
// 1 while a menu is open; 1 while the attack confirmation is open; 1 during the delete pick.
int port_menu_active();
int port_menu_attack_confirmation_active();
int port_menu_delete_active();
void port_menu_close();
// The open menu's keys; the row under a lower-screen point (-1 none); a row selected and maybe confirmed.
void port_menu_input();
int port_menu_pointer_row(int32_t x, int32_t y);
void port_menu_choose_row(int32_t row, int32_t confirm);
// The delete pick on the map; 1 when it used the keys.
int port_menu_field_input(uint16_t keys);
