// Stand-ins of the campaign's screens that the game program's start-up and screen composition call, until the
// campaign screens and the CO picker's drawing are built (INTERIM.md): the campaign preview reports that it cannot
// open a mission, and the picker is not drawn (the battle menu's opener stays unbound, so it is never open).
#pragma once

#include <cstdint>

// Opens mission 1..28 on the campaign map; 0 on failure.
int port_front_campaign_preview(uint32_t mission);
// Draws the hard-campaign CO picker on the lower (upper = 0) or upper screen (0, or non-zero on failure).
int port_front_hard_picker_draw(uint32_t* pixels, int upper);
