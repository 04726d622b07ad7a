// The corner info panel over the lower-screen battle map: the terrain of the cell under the map cursor (name plate,
// picture, defence stars, capture points or structure hit points), the unit standing there (name plate, icon with
// badges, HP, fuel, ammunition) and its cargo or a hidden-cargo mark, and the damage forecast while a unit aims.
// The panel sits in a bottom corner and slides out of the half of the screen the cursor moves into and in on the
// other side.
//
// The panel is made of sprites in the handheld's attribute layout: its parts are queued into a private queue of
// 128 entries and drawn by a private rasteriser from a private 32 KiB tile memory and 256-colour palette over the
// map, after the area behind the panel has been darkened. Its art and layout tables come from corner.bin
// (corner_data.h). The panel's position, side and described cell live in each front's battle state.
#pragma once

#include "game/rules/attack.h"

#include <cstdint>

inline constexpr uint32_t kCornerVramSize = 32768;
inline constexpr uint32_t kCornerQueueSize = 128;
inline constexpr uint32_t kCornerPaletteSize = 256;

// Forgets the prepared state; the next draw prepares again and puts the panel at its left rest position (x 3) on
// the cursor cell.
void port_corner_panel_reset();
// Clears the tile memory, palette, queue, window and forecast and forgets the prepared state (the module's reset).
void port_corner_panel_clear();
// Draws the panel over the lower screen; 0 when it drew or had nothing to draw, -1 after drawing when the task
// runtime has a latched fault.
int port_corner_panel_draw(uint32_t* lower);

// Moves the panel one frame toward the side away from the map cursor (the start of every layout).
void NativeCorner_InfoPanel_Slide();
// Lays out the panel at its current position for the described cell into the sprite queue and the window
// rectangle; a forecast (or null) adds the damage figure.
void NativeCorner_InfoPanel_Draw(const CombatForecast* forecast);
// Queues one unit icon with its badge (slot 0 the unit, 1 and 2 its cargo), writing its tiles into tile memory.
void NativeCorner_InfoPanel_DrawUnit(int32_t x, int32_t y, uint32_t type, uint32_t owner, uint32_t carries,
    uint32_t capture, uint32_t flags, uint32_t slot);
// Queues the cells of a sprite list ({s16 count, then three u16 per cell}, `words` u16 long) at (x, y). The high
// bits of y (mode, shape) and of x (flips, size) are ORed into the cells' attributes; attribute 2 gets `base`
// added. A 129th entry faults "corner OAM queue exhausted" and is not queued.
void NativeCorner_Oam_PutSprite(int32_t x, int32_t y, const uint16_t* list, uint32_t words, uint16_t base);
// Queues the current frame of one stat-icon animation of corner_icons_file.
void NativeCorner_SpriteFile_Queue(int32_t x, int32_t y, uint32_t animation, uint16_t base);
// Copies bytes into the panel's tile memory at a byte offset; a copy that would leave it faults "corner OBJ
// transfer out of bounds" and is skipped.
void NativeCorner_Vram_Write(uint32_t offset, const uint8_t* bytes, uint32_t length);

// Empties the sprite queue (each draw does it first).
void port_corner_queue_clear();
// The queued sprite entries (three u16 each) and their count; the window rectangle {x1, x2, y1, y2}; the tile
// memory and the palette (read by tests and tools).
uint32_t port_corner_queue_count();
const uint16_t* port_corner_queue_entry(uint32_t index);
const uint8_t* port_corner_window();
const uint8_t* port_corner_vram();
const uint16_t* port_corner_palette();
