// The War Room screen of the front end (FRONT_WAR_ROOM): four lists of War Room maps (two-, three- and four-player
// maps and linked pairs) and four tables, the three best results of the selected map and table, and the launch of
// its battle; the in-battle CO picker of the War Room and Survival setup phase; and the War Room save prompt that
// the battle menu draws. The lists, table and selections keep their values for the whole run.
#pragma once

#include "game/front/front_assets.h"
#include "game/shell/data/native_map_catalog.h"

#include <cstdint>

inline constexpr uint32_t kWarLists = 4;
inline constexpr uint32_t kWarListCapacity = 44;
inline constexpr uint32_t kWarPageRows = 7;
inline constexpr uint32_t kWarGridCells = 28;

// The screen's art: the rank icons (icon/res_icon1_cg_E), the frame map of the lower screen, twelve 128 x 16 bar
// images (0-3 the list names, 4-7 the table names, 8-11 the table names of the linked list) and their palette.
inline constexpr uint32_t kWarRankIconFile = 2432;
inline constexpr uint32_t kWarFrameMapBytes = 1536;
inline constexpr uint32_t kWarBarImagesBytes = 12288;
// The screen's state and art (one record; port_front_war_reset assigns a default one).
struct WarRoomState {
    uint8_t rank_icons[kWarRankIconFile] {};
    uint8_t bg_map[kWarFrameMapBytes] {};
    uint8_t bars[kWarBarImagesBytes] {};
    uint8_t bar_pal[kFrontPaletteBytes] {};
    // The screen's state.
    uint32_t ready = 0;
    const VersusCatalogEntry* maps[kWarLists][kWarListCapacity] {};
    uint32_t counts[kWarLists] {};
    uint32_t positions[kWarLists] {};
    uint32_t list = 0;
    uint32_t table = 0;
    uint32_t notice = 0;
    // The picker's state: open, skill editor shown, the pending CO and partner, the stage and the cursor.
    uint32_t picker = 0;
    uint32_t skills = 0;
    uint32_t draft[2] {};
    uint32_t pick_row = 0;
    uint32_t pick = 0;
};

extern WarRoomState war_screen;

// Opens the screen: 0 with screen 13, -1 when its art is missing or a list would be empty or overfull.
int war_open();
// Moves the current list's selection one page of 7 rows forward (+1) or back (-1), keeping the row.
void war_page(int direction);
// Asks for the battle of the selected map when it is open (or shows the notice of an unplayable linked pair).
void war_confirm();
// 1 when map m is open (owned, or on a fresh profile an id up to 168).
int war_map_open(uint32_t map);
// The screen's branches of the front end's dispatchers: FrontLaunch codes, and 0 / -1 for the drawing.
int32_t war_keys();
int32_t war_click(int32_t x, int32_t y);
int war_draw(uint32_t* pixels, int upper);
// A CO's 48 x 16 small face at (x, y), mirrored when asked.
void war_face(uint32_t* buffer, int32_t x, int32_t y, uint32_t co, int mirrored);

// Queries of the main program.
uint32_t port_front_war_map();
uint32_t port_front_war_list();
uint32_t port_front_war_table();
uint32_t port_front_war_count();
uint32_t port_front_war_position();
// The front end after a War Room battle or a quit from it: the War Room screen as it was, or the main menu's War
// Room page when the lists cannot be built.
void port_front_war_return();
// The War Room save prompt of the battle menu with its cursor on answer 0 or 1.
void port_front_war_save_choice(uint32_t* buffer, int choice);

// The CO picker: opened during the setup phase of a War Room or Survival battle (1, or 0 outside it), whether it is
// open, one frame of keys and one tap (1 chosen, -1 closed without a choice, 0 still open), and a screen drawn
// (`upper` non-zero for the upper screen; 0, or -1 when it cannot be).
int port_front_war_picker_open();
int port_front_war_picker_active();
int port_front_war_picker_input(uint16_t keys);
int port_front_war_picker_click(int32_t x, int32_t y);
int port_front_war_picker_draw(uint32_t* buffer, int upper);
// Puts the cursor on the first selectable cell of CO `co`, else on the first selectable cell.
void war_pick_seek(uint32_t co);
// Takes the CO under the cursor: 1 when the COs were chosen and the picker closed, else 0.
int war_pick_accept();
// 1 when the grid's cell holds a CO the current stage may take.
int war_pick_selectable(uint32_t index);

// Clears the screen's and the picker's state and art (tests).
void port_front_war_reset();
