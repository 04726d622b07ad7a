// Services of the unit icons, the cursor and range feedback and the battle command layer that the map renderer and
// the flat map view call, while those modules are being written. Each keeps the name and signature its owner will
// have; the bodies in map_renderer_pending.cpp do the least the map views need and are replaced when the owners land.
#pragma once

#include <cstdint>

// --- Unit icons (replaced when the unit icons land) ----------------------------------------------------------------

// Loads the icon tiles and the army palettes of the current front's flat map view; 1 on success.
int UnitIcons_LoadMapGraphics();
// Writes the icon of the unit on map cell (x, y) into map C of the flat view, or clears the cell there.
void MapView_DrawUnitTile(int32_t x, int32_t y);
// Writes 17 cells of terrain of one map row into maps A and B of the flat view.
void MapBg_DrawTileRow(int32_t column, int32_t screen_row, int32_t first_x, int32_t map_row);
// 1 when the player's transport hides what it carries from the viewer.
int UnitType_HidesCargo(uint32_t type, uint32_t viewer, uint32_t player);

// --- Cursor and range feedback (replaced when the feedback lands) --------------------------------------------------

// Loads the cursor and arrow graphics; 0, or -1.
int port_feedback_init();
// Per-frame preparation of the range colours.
void port_feedback_prepare();
// The colour of a ground pixel at map pixel (x, y) after range tints and arrows.
uint32_t port_feedback_ground(int32_t x, int32_t y, uint32_t colour);
// Draws the Design Room's cursor of the given kind at map pixel (x, y).
void port_feedback_editor_cursor(uint32_t* screen, uint32_t frame, int32_t x, int32_t y, int32_t kind);

// --- Battle command layer (replaced when the command layer lands) --------------------------------------------------

// 1 while a unit walks along its route.
int port_battle_motion_active();
// The walk's clock in frames.
uint32_t port_battle_motion_clock();
// The floating cell position of a walking unit; 1 when it gives one.
int port_battle_motion_position(uint32_t slot, float* x, float* y);
// The direction of the current step (0 west, 1 east, 2 south, 3 north), -1 when the slot does not walk.
int port_battle_motion_direction(uint32_t slot);
// +1 for a step east, -1 for a step west, 0 otherwise.
int port_battle_motion_facing(uint32_t slot);
// The pose of the selected unit: its facing and the frames since it was selected; 1 when the slot is selected.
int port_battle_selected_pose(uint32_t slot, int32_t* facing, uint32_t* frames);
