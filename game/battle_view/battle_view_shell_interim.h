// Stand-ins of the battle input's services that the game program's main loop calls, until the battle command layer
// is built (INTERIM.md). The battle input, the cursor
// feedback, the HUD and the menus are bound neutral by the program (game/shell/program/program_bindings.cpp): no menu
// or selection exists yet. For the same reason the two services that the rules ask through their hooks are bound
// neutral in game/shell/program/program_bindings.cpp: port_battle_selection_active (1 while a unit is selected for
// moving, read by CO selection and the tag swap) answers 0, and port_menu_close (the victory rules close the battle
// menus) has no menu to close.
#pragma once

#include <cstdint>

// Clears the key state and its repeat timing (Keypad_Init).
void port_input_init();
// Places the map cursor on a cell of the current front.
void port_map_cursor_set(int32_t x, int32_t y);
