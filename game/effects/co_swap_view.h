// The CO swap view: in a tag battle the incoming CO says one of its swap quotes in the event window; then for a
// plain swap both portraits slide across a caption and the screen flashes white before the turn ends, and for a
// swap that hands over a tag power the partner's super power fires right after the quote. The view runs inside the
// power presentation (power_cutin.h), which draws it and passes it the keys first.
#pragma once

#include <cstdint>

// Starts the view of a swap whose CO slots the caller has already swapped: 0 when presentations are off (the
// caller then ends the turn or fires the power itself), else 1.
int port_power_swap_start(uint32_t end_turn, uint32_t handoff);
// 1 while the view runs.
int port_power_swap_active();
// The same, for the presentation.
int swap_view_running();
// Input of a running view: the quote window's pages, then the skip.
void swap_view_input(uint16_t keys);
// One frame of the view: the map and the quote window, or the portraits and caption; -1 on a failure.
int swap_view_draw(uint32_t* pixels);
// Loads the portraits, the caption layer and letters (first frame after the quote); 0 or -1.
int swap_view_load();
// Stops the view, closing the quote window when it is open.
void swap_view_stop();

// Clears the view (start of each test).
void port_co_swap_view_reset();
