// The Design Room's drawing: what the room shows on its two 256 x 192 screens each frame. The front end calls
// design_draw once per frame for each screen while the room shows, the lower screen first (that call also advances
// the panel transitions, design_panels.h), then the upper one. Pixels are 0xAARRGGBB.
//
// Art comes from the extracted ROM tree and is read once for the run: the interface art ("mapedit/000" toolbar
// pictures, "mapedit/001" object palette, "mapedit/002" army buttons, "mapedit/004" and "mapedit/005" labels and
// their cells, "mapedit/009" and "mapedit/00a" cards and their cells) on the first draw, the upper wallpaper
// ("mapedit/006" tiles, "mapedit/007" map, "mapedit/008" palette) on the first upper draw, the help's icons
// ("mapedit/00b" tiles, "mapedit/00c" cells; drawn only when both load) on the first look at its second page, the
// terrain art (the terrain tiles and palette the prepared land data names for land 0, and the cell table "bmap/003")
// on the first draw, the name entry's art ("quillsen/055" map, "quillsen/059".."05b" button tiles, cells and
// palette, "quillsen/056".."058" caret tiles, cells and palette; plain frames when any is missing) on its first
// opening. Files marked LZ77 below must decode to exactly their size, the others must have exactly it. A failure of
// the interface or terrain art logs its line and the draw answers -1 for that frame.
//
// Terrain, units and counts are drawn with the shared battle art: a terrain kind's 16 x 32 picture (an HQ's from the
// army pictures) in the kind's palette for its owner's army, a terrain's icon and a unit's picture as the corner
// art's 32 x 16 plates, unit icons through the battle view's plain map icon of an army, numbers in the small digits
// of the battle art, army icons and the popup texts' icons from the factory icon set. The terrain tiles of land 0
// are read and checked with the cell table on the first draw.
//
// The name entry lies on the front end's map wallpaper (the light fill when it cannot be drawn); its buttons are
// cells 0..2 of the button cells centred on the buttons and its caret cell 0 of the caret cells.
//
// The canvas is the battle view's editor map (port_map_editor_draw); texts, popup frames, cursors, the back button
// and icons are the battle view's, the dialogue window and the guide's face (dialogue face 21) the front end's. The
// miniature maps draw each cell as the map-preview tile of its terrain kind (owned cells the tile of their army) and
// each unit as the preview's unit mark in its army's unit colours. The palettes' buttons: on the own map an infantry
// icon in each army's colours, the chosen army's framed; in the record kinds the pictures of "mapedit/002" (five
// 16 x 16 pictures, one per owner: the neutral one and players 1..4), the chosen one framed. A popup window and the
// dialogue box at rest depend only on their place and that art: each is drawn once and the pixels it wrote are copied
// on later frames (until the hooks change or the module resets); the upper wallpaper's whole map is drawn once too.
#pragma once

#include <cstdint>

// The sizes of the interface art.
inline constexpr uint32_t kDesignToolbarBytes = 8192; // LZ77: 16 pictures of 32 x 32, 4 bits a pixel
inline constexpr uint32_t kDesignObjectPaletteBytes = 64;
inline constexpr uint32_t kDesignArmyButtonBytes = 640; // LZ77
inline constexpr uint32_t kDesignLabelBytes = 736; // LZ77
inline constexpr uint32_t kDesignLabelCellBytes = 96;
inline constexpr uint32_t kDesignCardBytes = 2944; // LZ77
inline constexpr uint32_t kDesignCardCellBytes = 80;
inline constexpr uint32_t kDesignWallTileBytes = 27008; // LZ77
inline constexpr uint32_t kDesignWallMapBytes = 2048; // LZ77, 32 x 32 entries
inline constexpr uint32_t kDesignWallPaletteBytes = 64;
inline constexpr uint32_t kDesignHelpIconBytes = 640; // LZ77
inline constexpr uint32_t kDesignHelpIconCellBytes = 104;
// The terrain art: the battle map's terrain tiles of land 0 (LZ77) and their palette (9 rows of 16 colours).
inline constexpr uint32_t kDesignTerrainTileBytes = 23552;
inline constexpr uint32_t kDesignTerrainPaletteBytes = 288;
// The name entry's art.
inline constexpr uint32_t kDesignNameMapBytes = 2048; // LZ77
inline constexpr uint32_t kDesignNameButtonBytes = 1536; // LZ77
inline constexpr uint32_t kDesignNameButtonCellBytes = 84;
inline constexpr uint32_t kDesignNameButtonPaletteBytes = 32;
inline constexpr uint32_t kDesignNameCaretBytes = 64; // LZ77
inline constexpr uint32_t kDesignNameCaretCellBytes = 24;
inline constexpr uint32_t kDesignNameCaretPaletteBytes = 32;

// The upper screen's fill below the wallpaper, and the light fill of the help and the name entry.
inline constexpr uint32_t kDesignUpperFill = 0xFFE9F1DB;
// The colour of the guide's lines.
inline constexpr uint32_t kDesignGuideInk = 0xFF101010;

// Draws one screen of the room (upper 1 for the upper screen); 0, or -1 when art cannot be loaded or drawn.
int design_draw(uint32_t* pixels, int upper);

// Cell n of a handheld sprite cell bank (a table of u16 cell offsets; each cell a u16 count and 6-byte object entries
// of three u16 attributes: y in bits 0-7 and shape in 14-15, x in bits 0-8 and size in 14-15, tile in bits 0-9) at
// (x, y) from 4-bit tiles with a 16-colour palette: entries drawn last to first, shape 3 skipped, colour 0
// transparent, an entry drawn only when its tiles lie inside the data.
void design_cell(uint32_t* pixels, const uint8_t* cells, uint32_t cells_size, uint32_t n, const uint8_t* tiles,
    uint32_t tiles_size, const uint8_t* palette, int32_t x, int32_t y);

// Forgets the art and the logged first draws (start of each test).
void design_draw_reset();
