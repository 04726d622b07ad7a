// Stand-in of the battle command layer's selection state that CO selection and the tag swap read, until the
// command layer is built (INTERIM.md): no unit is ever selected for moving yet.
#pragma once

// 1 while a unit is selected for moving; the command layer is not built yet (0).
int port_battle_selection_active();
