// Stand-ins of the map effects' and CO power presentation's services that the battle rules ask whether they run,
// until those presentations are built (INTERIM.md): the banner never starts and no presentation is ever active.
// Their other services (switching, input, drawing, the playback's cargo, dive and capture views) are bound neutral
// by the program (game/shell/program_bindings.cpp).
#pragma once

// 1 while the day banner is showing, else 0.
int port_day_banner_active();
// 1 while a CO power presentation runs or is queued, else 0.
int port_power_present_active();
