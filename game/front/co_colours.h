// The CO colour room (screen FRONT_CO_COLOURS) as the front end shows it: its art, the opening from the main menu's
// Design Room page, the key and tap dispatch and the drawing of both screens. The room's choices (the cursor, the
// palette, the save prompt) are the Design Room's (reached through the front end's hooks); this module reads them
// to draw.
//
// Art (ROM files, read once for the run; LZ77 files must decode to exactly their size, the others must have it):
// "quillsen/03a" grid tiles (1,024, LZ77), "quillsen/03b" grid map (2,048, LZ77), "quillsen/03c" the grid's five
// palettes (160), "quillsen/03d" the upper frame map (2,048, LZ77; drawn with the selector skin's frame tiles and the
// interface palette), "quillsen/03e" palette-mode tiles (8,192, LZ77), "quillsen/03f" palette-mode map (2,048,
// LZ77), "quillsen/040" palette-mode palette (32), "quillsen/041" button pictures (4,608, LZ77: nine 32 x 32
// pictures), "quillsen/042" button cells (184: a table of nine u16 cell offsets, each cell a u16 count and 6-byte
// object entries), "quillsen/043" button palette (32).
#pragma once

#include <cstdint>

inline constexpr const char* kCoRoomArtMissing = "CO editor resources unavailable";
inline constexpr const char* kCoRoomSave = "Save current data";
inline constexpr const char* kCoRoomSaveFailed = "Could not save. Try again?";
inline constexpr const char* kCoRoomOverwrite = "over existing data?";
inline constexpr const char* kCoRoomSaveAsk = "Save current data?";
inline constexpr const char* kCoRoomChangeFailed = "Could not save change.";
inline constexpr const char* kCoRoomChangePicture = "Change picture.";
inline constexpr const char* kCoRoomSelectColour = "Select color.";
inline constexpr const char* kCoRoomSelectCo = "Select CO.";
inline constexpr const char* kCoRoomPurchase = "Purchase CO colors in Varovu Duvu.";

// Opens the room from the main menu: reads the art the first time (a failure logs kCoRoomArtMissing and answers -1:
// the room stays closed), resets the room's choices and shows the screen; 0 when it opened.
int co_colours_open();
// The keys of one frame (from the shared key state) and a tap at a lower-screen pixel; they never start a launch.
// Leaving the room shows the main menu's Design Room page.
int32_t dc_keys();
int32_t dc_click(int32_t x, int32_t y);
// One screen of the room (upper 1 for the upper one); the lower call also steps the picture slide. 0, or -1 when a
// background cannot be drawn.
int dc_draw(uint32_t* pixels, int upper);
// The selection frame: the four 8 x 8 corner tiles of the common controls around a w x h box at (x, y).
void dc_cursor(uint32_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height);
// Button n (0..7 the colour variants, 8 the alternate picture) and its frame when it is the chosen one.
void dc_draw_button(uint32_t* pixels, uint32_t n);

// Forgets the art and the picture cache (start of each test).
void co_colours_reset();
