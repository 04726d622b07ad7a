// Stand-ins of the saves' services that the import of a suspended battle and the battle's continue call, until the
// battle suspend is built (INTERIM.md): every such operation reports plainly that it cannot. The suspended battle's
// map is bound neutral by the program (game/shell/program/program_bindings.cpp): nothing is suspended yet.
#pragma once

#include <cstdint>

// Restores a handheld battle record and writes it as the native suspend file; non-zero on success.
int port_battle_save_import_retail(const uint8_t* record);
// Restores the suspended battle into the live battle state; non-zero on success, 0 on failure.
int port_battle_save_load();
// The status text of the last battle suspend, continue or import.
const char* port_battle_save_message();

// Forgets the status text (start of each test).
void port_saves_shell_reset();
