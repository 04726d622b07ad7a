// The Design Room's map model and tools. The room edits one map at a time in one of three editing kinds
// (`design_retail`):
//
//   0  its own 16 x 12 two-army map (NativeDesignMap: `design_tiles`, brush indexes 0..17, and `design_roster`,
//      unit bytes), four slots of "KRXMAP" files
//   1  a retail draft: a map in the handheld game's map-record layout (RetailDesignRecord, below), three slots
//   2  a new draft in the same layout, generated at random when its slot is empty, three slots
//
// A terrain byte holds the terrain kind in bits 0-4 and the owner in bits 5-7 (in a record 1..4 = player slot, in
// the own map 1..2 = army). A record stores a cell code per cell; the cell table `design_tile_codes` (the ROM file
// "bmap/003") gives each code's terrain byte.
//
// Every tool refuses by pointing `design_status` at one of its fixed texts and leaving the map as it was; every
// change sets `design_dirty` and the status "Unsaved changes".
#pragma once

#include "game/shell/base/shared_ids.h"

#include <cstdint>

// RetailDesignRecord: 1828 bytes, little-endian.
inline constexpr uint32_t kDesignRecordSize = 1828;
inline constexpr uint32_t kDesignRecordWidth = 0; // 1..30
inline constexpr uint32_t kDesignRecordHeight = 1; // 1..20, width x height 1..600
inline constexpr uint32_t kDesignRecordCells = 2; // 600 u16 cell codes, row-major with the width as stride
inline constexpr uint32_t kDesignRecordName = 1202; // 16 printable characters, the rest zero
inline constexpr uint32_t kDesignRecordNameSize = 16;
inline constexpr uint32_t kDesignRecordPlayers = 1219; // 2..4
inline constexpr uint32_t kDesignRecordArmies = 1221; // army of players 1..4
inline constexpr uint32_t kDesignRecordSites = 1225; // site count
inline constexpr uint32_t kDesignRecordSitesMost = 1226; // 1 + the most sites of one owner
inline constexpr uint32_t kDesignRecordUnits = 1227; // 600 unit bytes: type in bits 0-5, player slot - 1 in 6-7
inline constexpr uint32_t kDesignRecordMaxWidth = 30;
inline constexpr uint32_t kDesignRecordMaxHeight = 20;
inline constexpr uint32_t kDesignRecordMaxCells = 600;

// NativeDesignMap: 16 x 12 cells.
inline constexpr uint32_t kDesignOwnWidth = 16;
inline constexpr uint32_t kDesignOwnHeight = 12;
inline constexpr uint32_t kDesignOwnCells = 192;
inline constexpr uint32_t kDesignBrushCount = 18;
inline constexpr uint32_t kDesignTileCodeCount = 1024;

// Editing kinds and tools.
inline constexpr uint32_t kDesignKindOwn = 0;
inline constexpr uint32_t kDesignKindRetail = 1;
inline constexpr uint32_t kDesignKindNew = 2;
inline constexpr int32_t kToolNone = -2;
inline constexpr int32_t kToolFollowMode = -1;
inline constexpr int32_t kToolPickUnit = 1;
inline constexpr int32_t kToolPlaceUnit = 2;
inline constexpr int32_t kToolEraseUnit = 3;
inline constexpr int32_t kToolPickTerrain = 5;
inline constexpr int32_t kToolPaintTerrain = 6;
// design_retail_tool.
inline constexpr uint32_t kRetailToolCursor = 0;
inline constexpr uint32_t kRetailToolUnits = 1;
inline constexpr uint32_t kRetailToolTerrain = 2;
// The screen's palettes (design_panel): the unit palette and the terrain palette.
inline constexpr uint32_t kDesignPanelUnits = 2;
inline constexpr uint32_t kDesignPanelTerrain = 3;
// The pick sound.
inline constexpr uint32_t kDesignPickSound = 0x1000A;

// The fixed texts of the tools.
inline constexpr const char* kDesignUnsaved = "Unsaved changes";
inline constexpr const char* kDesignCannotStand = "Unit cannot stand on this tile";
inline constexpr const char* kDesignUnitLimit = "Limit is 50 units per player";
inline constexpr const char* kDesignPropertyLimit = "Limit is 60 properties";
inline constexpr const char* kDesignHqNeedsArmy = "Select an army for HQ";
inline constexpr const char* kDesignReefNeedsSea = "Reef requires sea";
inline constexpr const char* kDesignNoShape = "No matching terrain shape here";
inline constexpr const char* kDesignNoCode = "Terrain has no cell code";
inline constexpr const char* kDesignBrushUnavailable = "This terrain is unavailable in the brush list";

// A retail brush: a terrain kind, owned (by `design_terrain_owner`) or not.
struct DesignRetailBrush {
    uint8_t kind;
    uint8_t owned;
};

// The own map's brushes (terrain bytes), the retail brushes, the fill choices and the legacy unit codes. The tables
// keep their given names.
extern const uint8_t design_terrain[kDesignBrushCount]; // NOLINT(readability-identifier-naming)
extern const DesignRetailBrush design_retail_brushes[kDesignBrushCount]; // NOLINT(readability-identifier-naming)
// The last choice (Random) has no kind.
extern const uint8_t design_fill_terrain[5]; // NOLINT(readability-identifier-naming)
extern const char* const design_fill_labels[5]; // NOLINT(readability-identifier-naming)
// Legacy codes 1..6; index 0 is no code.
extern const uint8_t design_legacy_units[7]; // NOLINT(readability-identifier-naming)

// The editor's model state.
struct DesignRoomState {
    uint32_t design_retail; // editing kind 0..2
    uint32_t design_slot; // current slot, 0-based
    int32_t design_x; // cursor cell
    int32_t design_y;
    uint8_t design_tiles[kDesignOwnCells]; // the own map's brush indexes
    uint8_t design_roster[kDesignOwnCells]; // the own map's unit bytes: type bits 0-5, army bit 6
    uint8_t design_retail_draft[kDesignRecordSize]; // the draft being edited
    uint8_t* design_retail_map; // the draft while one is attached, else null
    uint8_t design_tile_codes[kDesignTileCodeCount]; // cell code -> terrain byte
    int32_t design_pointer_tool; // kTool*
    uint32_t design_unit_mode; // own map: 0 terrain, 1 units
    uint32_t design_retail_tool; // record kinds: kRetailTool*
    uint32_t design_unit; // unit palette entry
    uint32_t design_army; // army of placed units (own map 0..1, records 0..player count - 1)
    uint32_t design_brush; // own brush 0..17
    uint32_t design_retail_brush; // retail brush 0..17
    uint32_t design_terrain_owner; // owner of owned retail brushes, 0..player count
    uint32_t design_panel; // the open panel of the screen
    uint32_t design_dirty; // unsaved changes
    uint32_t design_invalid; // the slot's file was unreadable: no editing or saving
    const char* design_status; // the status line
    uint32_t design_leave; // the first Back on a changed map was seen
};

extern DesignRoomState design_room;

// Applies `design_pointer_tool` at the cursor cell.
void design_use_tool();
// Paints the chosen retail brush into the draft at the cursor.
void design_retail_paint();
// The eyedropper: takes the unit (units 1) or the terrain (0) under the cursor.
void design_pick_cursor(int units);
// 1 when palette entry `entry` of the open panel may be chosen.
int design_palette_selectable(uint32_t entry);
// A new random draft (30 x 20, two players of armies 1 and 2, no units); answers the status text.
const char* design_generate_map();

// The number of unit palette entries after the eraser (26 with game flag 43, else 25), and the unit type of an
// entry (0 for the eraser, an entry out of range or a list entry of 0).
uint32_t design_unit_entries();
uint32_t design_unit_type(uint32_t entry);
// Whether a unit type can stand on a terrain kind (CO 0's movement costs hold no 255 for it).
bool design_unit_can_stand(UnitType type, TerrainKind kind);
// The terrain byte of a record cell code (0xFF for a code above 1023).
uint8_t design_code_terrain(uint32_t code);
// The lowest cell code whose terrain byte is `terrain`, or 1024 when none.
uint32_t design_lowest_code(uint8_t terrain);
// The draft's terrain array for the refit: river mouths as rivers, and in kind 2 code 0 as shoal and codes 3 and
// 67 as plain.
void design_draft_terrain(const uint8_t* record, uint8_t* terrain);
// The same with the rules of editing kind `kind`.
void design_draft_terrain_as(const uint8_t* record, uint8_t* terrain, uint32_t kind);
// The cell code of record cell `cell`, and writing one.
uint16_t design_record_code(const uint8_t* record, uint32_t cell);
void design_record_set_code(uint8_t* record, uint32_t cell, uint32_t code);
// Recounts a record's site bytes (1225 and 1226).
void design_count_sites(uint8_t* record);

// Whether the status line shows `text` (compared by content: the texts are shared constants, but a build may keep
// one copy of a text per translation unit).
bool design_status_is(const char* text);

// Clears the model (start of each test).
void design_model_reset();
