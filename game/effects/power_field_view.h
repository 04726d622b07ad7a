// The power's field effects on the map: after the cut-in the map camera visits the cells the power changed (the
// power field, co_power_functions.h) one after another; an effect sprite plays on each changed cell, a missile
// falls on each missile strike and the special strike explodes with a white flash and a screen shake.
#pragma once

#include <cstdint>

// Cell effects running at once at most, and the frames between two starts.
inline constexpr uint32_t kFieldSlots = 24;
inline constexpr uint32_t kFieldSpawnDelay = 5;

// One frame of the field playback: 1 drawn, 0 when every entry is shown and no effect runs, -1 on a failure
// (graphics missing, no free slot, a failed map render).
int power_field_draw(uint32_t* pixels);
// 1 while a cell effect runs.
int power_field_running();
// Cell effects running now.
uint32_t power_field_active_slots();
// Forgets the loaded cell-effect graphics, so that the next power's field loads those of its own CO and kind.
void power_field_view_forget_graphics();
// Stops every cell effect and forgets the loaded graphics.
void port_power_field_view_reset();
