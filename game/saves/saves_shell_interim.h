// Stand-ins of the saves' services that the game program's one-shot modes and the battle's continue call, until the
// retail import and the battle suspend are built (INTERIM.md): every such operation reports plainly that it cannot.
// Loading the imported progress and writing the suspended battle's map are bound neutral by the program
// (game/shell/program/program_bindings.cpp): nothing is imported or suspended yet.
#pragma once

#include <cstdint>

// Validates and installs a handheld save as the imported progress of a profile; non-zero on success.
int port_retail_save_install(const char* path, uint32_t profile);

// Restores a handheld battle record and writes it as the native suspend file; non-zero on success.
int port_battle_save_import_retail(const uint8_t* record);
// Restores the suspended battle into the live battle state; non-zero on success, 0 on failure.
int port_battle_save_load();
// The status text of the last battle suspend, continue or import.
const char* port_battle_save_message();

// Forgets the status text (start of each test).
void port_saves_shell_reset();
