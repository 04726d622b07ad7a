// Stand-in of the lower-screen field HUD until the upper-screen battle panel and the power HUD are built
// (INTERIM.md): it draws the corner info panel over the map and no power meters.
#pragma once

#include <cstdint>

// The corner panel over the lower-screen map; the forecast flag plays no part yet (no unit is ever selected).
void port_battle_draw_field_hud(uint32_t* pixels, int forecast);
