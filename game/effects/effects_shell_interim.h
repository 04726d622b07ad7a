// Stand-ins of the map effects' and CO power presentation's services that the game program's start-up, main loop
// and screen composition call, until those presentations are built (INTERIM.md): the day banner, the playback's
// cargo, dive and capture views, and the CO power presentation. Nothing is presented yet: the banner never
// starts, no presentation is ever active, and the drawing services draw nothing.
#pragma once

#include <cstdint>

// --- Day banner ----------------------------------------------------------------------------------------------
// Enables or disables the day banner until changed again and stops a running one.
void port_day_banner_enable(int enabled);
// 1 while the day banner is showing, else 0.
int port_day_banner_active();
// The banner's input: 1 when it consumed the keys, else 0.
int port_day_banner_input(uint16_t keys);
// Draws one banner frame when it runs; 0, or negative on a fault.
int port_day_banner_draw(uint32_t* pixels);

// --- The computer player's playback views --------------------------------------------------------------------
// Per-frame update of the unit-show slots.
void PortRetailAi_CargoTick();
// Draws and advances the dive or surface animation; 0, or -1 on a fault.
int PortRetailAi_DiveViewDraw(uint32_t* pixels);
// Per-frame driver of the map-effect layer; 0, or -1 on a fault.
int PortRetailAi_CaptureViewDraw(uint32_t* pixels);

// --- CO power presentation -----------------------------------------------------------------------------------
// Enables or disables CO power presentations; disabling also stops a running one.
void port_power_present_enable(int enabled);
// Tells the presentation whether the upper screen is shown.
void port_power_present_dual(int two_screens);
// 1 while a CO power presentation runs or is queued, else 0.
int port_power_present_active();
// Input of a running presentation.
void port_power_present_input(uint16_t keys);
// Draws one presentation frame into the lower screen; negative on a failure.
int port_power_present_draw(uint32_t* pixels);
// Copies the prepared upper transition frame once; 1 when it drew, else 0.
int port_power_present_draw_upper(uint32_t* pixels);
// Keeps a copy of the finished lower-screen map frame as the transition's background.
void port_power_present_capture_map(const uint32_t* pixels);
// Keeps a copy of the composed upper screen for the transition.
void port_power_present_capture_upper(const uint32_t* pixels);
