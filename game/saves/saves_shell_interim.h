// Stand-ins of the saves' services that the game program's start-up, one-shot modes and main loop call, until the
// saves and the retail import are built (INTERIM.md). The save format switch is read as it will be; every
// operation that would read or write a save reports plainly that it cannot. Loading the progress and the play
// counters, opening a profile's campaign progress, writing the play counters and the suspended battle's map are
// bound neutral by the program (game/shell/program/program_bindings.cpp): nothing is stored or read yet.
#pragma once

#include "game/saves/retail_image.h"

#include <cstdint>

// Non-zero when KEST_SAVE_FORMAT is "retail".
int port_retail_save_enabled();
// In retail save mode creates the retail save when it does not exist; 0 when it can be neither opened nor
// written (the reason in port_retail_save_message()). Native save mode needs nothing here and answers 1.
int port_retail_save_prepare();
// Reads and checks a handheld save into a progress image of kRetailProgressImageSize bytes; non-zero on success,
// else 0 with the reason in `message` (at most capacity - 1 characters).
int port_retail_save_read(const char* path, uint8_t* image, char* message, uint32_t capacity);
// Validates and installs a handheld save as the imported progress of a profile; non-zero on success.
int port_retail_save_install(const char* path, uint32_t profile);
// The last retail-save status text.
const char* port_retail_save_message();

// Restores a handheld battle record and writes it as the native suspend file; non-zero on success.
int port_battle_save_import_retail(const uint8_t* record);
// Restores the suspended battle into the live battle state; non-zero on success, 0 on failure.
int port_battle_save_load();
// The status text of the last battle suspend, continue or import.
const char* port_battle_save_message();

// Forgets the status texts (start of each test).
void port_saves_shell_reset();
