// The Design Room's map canvas and the campaign recap's mission map, drawn with the perspective map renderer from a
// private battle state built from the caller's cell arrays. For the length of one draw the current front points at
// the private state; afterwards the real state, camera, preset and graphics binding are restored. The picture gets
// the handheld's 3-D colour depth. The editor keeps its own scroll and a cursor that glides between cells.
//
// The first private draw (or one with another map id or other armies) sets the current front's map graphics up for
// the private scene; closing or suspending the editor sets the real front's graphics up again.
#pragma once

#include <cstdint>

// Cell arrays of w x h entries in row order: tile codes, terrain attribute bytes (kind bits 0-4, owner bits 5-7),
// for the editor unit bytes (bits 0-5 type 1..26, bits 6-7 army slot 0..3, 0 = none); five army bytes (neutral,
// players 1..4), each 0..5.
//
// The Design Room's map: 0, or -1 when w or h is outside 1..40, w x h > 1288, an army byte is above 5 or the draw
// fails. Only the rows above `shown_rows` are drawn in full (the caller covers the others with opaque pixels); the
// renderer's kept state is the same as after a whole frame.
int port_map_editor_draw(const uint16_t* tile_codes, const uint8_t* attributes, const uint8_t* units, int32_t width,
    int32_t height, const uint8_t* armies, int32_t cursor_x, int32_t cursor_y, uint32_t tick, int32_t cursor_kind,
    int32_t shown_rows, uint32_t* pixels);
// A campaign recap of map id 224..268 with the camera moved by (x - 50, y, z) hundredths of a cell; 0, or -1 for a
// bad id or size or a failed draw.
int port_map_recap_draw(const uint16_t* tile_codes, const uint8_t* attributes, int32_t width, int32_t height,
    const uint8_t* armies, uint32_t map_id, int32_t camera_x, int32_t camera_y, int32_t camera_z, uint32_t tick,
    uint32_t* pixels);
// A newly loaded map starts at the top left: the editor view is set up again at its next draw.
void port_map_editor_reset_view();
// As reset, and the real front's map graphics are set up again when the private scene had replaced them.
void port_map_editor_close();
// Sets the real front's map graphics up again when the private scene had replaced them; the view state stays.
void port_map_editor_suspend();

// The editor view as its last draw left it: scroll and gliding cursor in map pixels.
int32_t port_map_editor_scroll_x();
int32_t port_map_editor_scroll_y();
int32_t port_map_editor_cursor_x();
int32_t port_map_editor_cursor_y();
// 1 while the current front's map graphics are those of the private scene.
int port_map_editor_graphics_ready();

// The module's reset (new run, each test).
void port_map_scene_reset();
