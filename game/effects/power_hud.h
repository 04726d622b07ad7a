// CO panels and the power HUD: each army's COs with their faces, power meters (small stars for the CO power, large
// stars for the super power) and funds, drawn as the battle menu's panel, as the field HUD panel that slides to the
// side of the lower screen away from the cursor, and on the upper screen; and the army emblem and the large digits
// of the upper screen. Everything is drawn with the cell-list renderer (power_draw.h) from the power graphics of the
// presentation data.
//
// The panel palette of a player is its army's entry of power_palettes (army byte, or the player number when it is
// 0, minus 1, modulo 5) with colour 15 cycling through power_ready_colours while the main CO's CO power is usable,
// else through power_idle_colours (entry (frame / 4) mod 16 of MainLoop_GetFrameCount).
#pragma once

#include <cstdint>

// Draws player p's CO panel at (x, y): frames, funds (when `funds` is set), faces, and the power badge or the star
// meters; `right` selects the right-hand layout.
void draw_power_panel(uint32_t* screen, uint32_t player, int32_t x, int32_t y, uint32_t funds, uint32_t right);
// The battle menu's panel: funds only at (0, 0), left layout.
void port_power_draw_banner(uint32_t* screen, uint32_t player, int32_t x, int32_t y);
// Slides the field HUD panel away from the map cursor and draws the current player's panel at (side-panel x, 0)
// with funds, in the right layout when x > 119.
void port_power_draw_hud(uint32_t* screen);
// One step of the panel's slide towards the left or the right side.
void SidePanel_SlideLeft();
void SidePanel_SlideRight();
// Player p's upper-screen CO panel at (x, y); `hide_funds` shows "?" instead of the funds.
void port_power_draw_upper_hud(uint32_t* screen, uint32_t player, int32_t x, int32_t y, uint32_t hide_funds);
// Player p's 16 x 16 army emblem in style 0..2; nothing for an emblem or army outside 1..5.
void port_power_draw_army_icon(uint32_t* screen, uint32_t player, uint32_t style, int32_t x, int32_t y);
// The decimal value with 8 x 16 digits, the ones at x and each higher digit 8 pixels further left.
void port_power_draw_upper_number(uint32_t* screen, uint32_t value, int32_t x, int32_t y);
