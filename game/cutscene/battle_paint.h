// What one scene frame of the battle cutscene paints under its HUD, in the driver's order: each side's half of the
// backdrop, its ground and prop, its figures and effect actors; the effect sprites of both sides; and over the
// finished frame the opening curtain. Faults (a backdrop palette out of range, a sprite texture out of range, an
// oversized frame) set the cutscene's `failed` flag; the frame is still finished and the driver ends the cutscene
// after it.
#pragma once

#include <cstdint>

// The side's half of the backdrop (the right half mirrored), scrolled by the camera.
void battle_paint_backdrop(uint32_t side, uint32_t* pixels);
// The side's ground (strip, floor and rail) and its prop.
void battle_paint_ground(uint32_t side, uint32_t* pixels);
// The side's figures, then its hit, smoke, extra and script actors, then its impact actors.
void battle_paint_actors(uint32_t side, uint32_t* pixels);
// The shot effects and projectiles of both sides.
void battle_paint_effect_sprites(uint32_t* pixels);
// The opening curtain at cutscene frame t (below 12): the map outside a central window that widens over 12 frames.
void battle_paint_curtain(uint32_t* pixels, const uint32_t* map, uint32_t t);
// The mask of a side's cells that flash now (not destroyed, showing the flash palette).
uint32_t battle_paint_flash_mask(uint32_t side);
