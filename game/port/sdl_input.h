// Input of the game window: one poll per frame folds keyboard and controller into the handheld key mask through
// the bindings, and turns the mouse into touch events of the lower screen (the pointer queue). The same poll
// handles the quit request, the single-screen swap key and the mute key.
#pragma once

#include "game/shell/base/input_bindings.h"
#include "game/shell/base/pointer_event.h"

#include <cstdint>

// Events the queue holds in one frame.
constexpr int32_t kPointerQueueSize = 128;

// One poll: 0 when the window was closed or Escape is held (the mask is not written), else 1 with the
// HandheldKeys mask in *keys. Events the previous frame left in the pointer queue are dropped first.
int port_sdl_poll(uint16_t* keys);
// 1 and the next queued pointer event, or 0 when the queue is exhausted.
int port_sdl_take_pointer(PointerEvent* event);

// Appends one event to the pointer queue. Presses, drags and releases are window points that are mapped to the
// lower screen; outside it a press is ignored and a drag or release ends the touch with a cancel. When the queue
// is full a drag is dropped and any other event replaces the last entry, so a release or cancel is never lost.
void queue_pointer(int32_t type, int32_t x, int32_t y);

// The mouse actions the poll turns into pointer events.
enum MouseAction : int32_t {
    kMouseLeftDown,
    kMouseMotion,
    kMouseLeftUp,
    kMouseFocusLost,
};
// Handles one mouse action at window point (x, y) (renderer logical coordinates).
void port_sdl_mouse(int32_t action, int32_t x, int32_t y);
// 1 between an accepted press and its release.
int port_sdl_pointer_held();

// The bindings read at the last opening.
const InputBindings& port_sdl_bindings();
