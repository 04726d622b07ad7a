// The CO colour room of the Design Room's menu page: a grid of the 27 COs (7 rows of 4 cells) in which the player
// picks a CO and chooses one of its eight colour variants and, from skill rank 10 on, its alternate picture. The
// choices go straight into the play records (the last byte of the CO's 28-byte record: bits 3-5 the variant, bit 6
// the alternate picture) and are saved on leaving when the player agrees. The front end's dispatchers call the key
// and tap handlers while the room shows; a handler that answers 1 asks the front end to leave the room for the main
// menu's page 8.
#pragma once

#include <cstdint>

inline constexpr uint32_t kCoGridRows = 7;
inline constexpr uint32_t kCoGridColumns = 4;
inline constexpr uint32_t kCoGridCells = 28;
inline constexpr uint32_t kCoNoCell = 28; // no CO can be chosen
inline constexpr uint32_t kCoPictureButton = 8;
inline constexpr uint32_t kCoSlideFrames = 20;
// The CO's setting: the last byte of its 28-byte play record (bits 3-5 the colour variant, bit 6 the alternate
// picture), which needs this skill rank.
inline constexpr uint32_t kCoSettingByte = 59;
inline constexpr uint32_t kCoRecordSize = 28;
inline constexpr uint8_t kCoVariantShift = 3;
inline constexpr uint8_t kCoVariantMask = 7;
inline constexpr uint8_t kCoPictureBit = 0x40;
inline constexpr int32_t kCoPictureRank = 10;
// The layout the taps and the drawing share: the top row of each grid row on the lower screen, and the top-left
// corners of the nine buttons of the palette (0..7 the colour variants on an arc, 8 the alternate picture).
inline constexpr int32_t kCoGridRowTops[kCoGridRows] = { 8, 24, 56, 88, 120, 152, 168 };
inline constexpr int32_t kCoButtonX[kCoPictureButton + 1] = { 8, 38, 69, 100, 131, 162, 193, 224, 118 };
inline constexpr int32_t kCoButtonY[kCoPictureButton + 1] = { 70, 62, 56, 53, 53, 56, 62, 70, 120 };

// The grid, row by row; -1 is the empty cell.
extern const int8_t design_co_grid[kCoGridCells]; // NOLINT(readability-identifier-naming)

struct DesignCoState {
    uint32_t dc_cell; // selected cell, kCoNoCell none
    uint32_t dc_grid_row; // the remembered row (vertical moves and taps)
    uint32_t dc_display_co; // the CO whose picture shows
    uint32_t dc_slide; // picture slide counter
    uint32_t dc_palette_mode; // choosing a variant for the selected CO
    uint32_t dc_variant; // chosen button 0..8
    uint32_t dc_row_variant; // last colour variant 0..7
    uint32_t dc_changed; // bit c: CO c changed
    uint32_t dc_prompt; // the save prompt is open
    uint32_t dc_yes; // the prompt's cursor is on yes
    uint32_t dc_error; // the last save failed
};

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
