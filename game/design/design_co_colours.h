// The CO colour room of the Design Room's menu page: a grid of the 27 COs (7 rows of 4 cells) in which the player
// picks a CO and chooses one of its eight colour variants and, from skill rank 10 on, its alternate picture. The
// choices go straight into the play records (the CO's setting byte, kCoSettingByte in co_colour_room.h: bits 3-5 the
// variant, bit 6 the alternate picture) and are saved on leaving when the player agrees; when the player declines, the
// room puts back what it changed. The front end's dispatchers call the key and tap handlers while the room shows; a
// handler that answers 1 asks the front end to leave the room for the main menu's page 8.
#pragma once

#include "game/shell/base/co_colour_room.h"

#include <cstdint>

// The frames of the picture slide when another CO is shown.
inline constexpr uint32_t kCoSlideFrames = 20;

// The grid, row by row; -1 is the empty cell.
extern const int8_t design_co_grid[kCoGridCells]; // NOLINT(readability-identifier-naming)

extern DesignCoState design_co;

// The CO of a cell (0 for the empty cell or one out of range) and whether a CO may be chosen (bought).
uint32_t dc_cell_co(uint32_t cell);
bool dc_co_available(uint32_t co);
// Opens the room: the cursor on the first available cell row by row, that cell's CO shown, the rest cleared.
void dc_open();
// Moves the cursor to a cell with an available CO; `vertical` also remembers its row.
void dc_select(uint32_t cell, int vertical);
// The A action; 1 when the room is to be left.
int dc_confirm();
// Keys (newly pressed and auto-repeated masks; Start is A here) and taps (lower-screen pixels); 1 to leave.
int dc_key(uint32_t pressed, uint32_t repeated);
int dc_tap(int32_t x, int32_t y);
// The room's state, for its drawing.
const DesignCoState* dc_room_state();
// One frame of the picture slide, and the picture's x offset.
void dc_slide_step();
int32_t dc_slide_offset();

// What the room shows, for tools: the selected cell's CO (0 when none), the chosen button (0..7 a colour variant,
// kCoPictureButton the alternate picture), and whether a variant is being chosen and the save prompt is open (1 or 0).
uint32_t port_front_design_co_id();
uint32_t port_front_design_co_variant();
int port_front_design_co_palette();
int port_front_design_co_save_prompt();

// Clears the room (start of each test).
void design_co_reset();
