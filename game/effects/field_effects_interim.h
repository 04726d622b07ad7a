// Stand-ins of the map-effect layer's services that the power field effects call, until the effect sprite layer,
// the tile effects and the missiles are built (INTERIM.md): a missile falls without being shown, no flash or shake
// runs, and the layer draws nothing and has nothing pending, so a strike entry lasts its own frames only.
#pragma once

#include <cstdint>

// Starts a missile fall on the cell without damage: shows nothing; 0 (started).
int PortBlast_PowerMissileStart(int32_t x, int32_t y);
// Draws the map-effect layer: nothing; 0.
int PortRetailAi_CaptureViewDraw(uint32_t* pixels);
// 1 while a map effect is pending: never.
int PortRetailAi_CaptureViewPending();
// A white flash and a screen shake under the effect root: none runs.
void PortTile_Flash(int32_t fade_in, int32_t hold, int32_t fade_out, void* parent);
void PortTile_Shake(int32_t pattern, int32_t frames, void* parent);
