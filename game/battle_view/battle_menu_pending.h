// Services of the battle menus that the corner panel calls, declared here until the battle menus land (replaced
// when the battle menus land).
#pragma once

// 1 while a battle menu is open.
int port_menu_active();
// 1 while the open menu is the attack confirmation.
int port_menu_attack_confirmation_active();
