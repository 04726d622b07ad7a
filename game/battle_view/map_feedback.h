// The command state shown on the lower-screen battle map: the map cursor (normal, attack, factory and delete kinds,
// gliding between targets), the tint of reachable and attackable cells, the route arrow from the selected unit to
// the cursor, the drop cells of a transport, and the campaign's map markers. Cursor and markers lie flat on the
// ground: each pixel of their sprites is projected on its own through the map camera.
#pragma once

#include <cstdint>

// Sizes of the ROM images and palettes.
inline constexpr uint32_t kCursorTileBytes = 4096;
inline constexpr uint32_t kArrowTileBytes = 2560;
inline constexpr uint32_t kFeedbackPaletteColours = 16;

// Loads the cursor and arrow images ("/bmap/027", "/bmap/029") and palettes ("028", "02a"); 0, or -1 on any failure.
int port_feedback_init();
// Once per frame before the ground is drawn: the route copy and the drop pick.
void port_feedback_prepare();
// The colour of the ground pixel at map pixel (x, y) after tints and arrows; colour is its lit terrain colour.
uint32_t port_feedback_ground(int32_t x, int32_t y, uint32_t colour);
// Whether port_feedback_ground would change any colour as things stand (after port_feedback_prepare): false when no
// drop pick, range or route is shown, so that a frame can skip it.
bool port_feedback_ground_changes();
// The tint of one pixel at (u, v) 0..15 inside its cell: shimmering when lit, dimmed to 23/31 otherwise.
uint32_t port_feedback_range_colour(uint32_t colour, uint32_t frame, int32_t u, int32_t v, int lit);
// Draws the map cursor into the 256 x 192 lower-screen buffer.
void port_feedback_cursor(uint32_t* screen, uint32_t frame);
// Draws animation `kind` at `frame` with its origin at map pixel (x, y).
void feedback_cursor_at(uint32_t* screen, uint32_t frame, uint32_t kind, int32_t x, int32_t y);
// The delete cursor (delete 1) or kinds 0..3 as flat images on the ground with their corner at map pixel (x, y).
void port_feedback_editor_cursor(uint32_t* screen, uint32_t frame, int32_t x, int32_t y, int32_t remove);
// A campaign marker of a type at map pixel (x, y), at the current frame or a given one.
void port_feedback_marker(uint32_t* screen, int32_t x, int32_t y, uint32_t type);
void port_feedback_marker_frame(uint32_t* screen, uint32_t frame, int32_t x, int32_t y, uint32_t type);
// The corner zone of a screen point: 1 right edge, 2 lower-right corner, 3 bottom edge, else 0.
uint32_t Screen_AddCornerIndex(int32_t x, int32_t y);
// Forgets the images, the route copy and the glide (new battle, each test).
void port_map_feedback_reset();
