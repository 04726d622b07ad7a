// The game controller: a small SDL2 binding of its own (loaded and bound by name like the window layer), shared
// by the game and the launcher. Its state is polled, not taken from events. The interface has no SDL types.
#pragma once

#include <cstdint>

// Loads SDL2 and starts its game-controller subsystem; with `background` set, controller input also arrives while
// another window has focus (the launcher). 1 when the subsystem is ready; 0 after a clean failure. Once the
// library is loaded, answers whether the subsystem is ready.
int controller_open(int background);
// Closes the controller and the subsystem and releases the library.
void controller_close();
// The controller input word (see game/shell/base/input_bindings.h) of the first attached game controller, or 0. A
// controller reports nothing until it was seen once with every input released.
uint32_t controller_poll();
// The open controller's name, or nullptr.
const char* controller_name();
// Joysticks seen at the last poll.
int32_t controller_count();
