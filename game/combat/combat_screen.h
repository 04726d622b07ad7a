// The Combat screen (front-end screen 18): the CO choice, the unit shop, the manual and the arena, one page at a
// time, and the run carried from stage to stage through the checkpoint. The front end's dispatchers call its keys
// (from the shared key state), taps and drawing while the screen is 18; the main menu's Combat entries open it.
#pragma once

#include "game/combat/arena_model.h"
#include "game/combat/combat_setup.h"

#include <cstdint>

enum CombatPage : uint32_t {
    kCmPageCos = 0,
    kCmPageShop = 1,
    kCmPageManual = 2,
    kCmPageArena = 4,
};

// The main menu's Combat entries: a new run, the checkpoint's run, the manual; the difficulty page's three runs.
inline constexpr uint32_t kCmEntryNew = 11;
inline constexpr uint32_t kCmEntryContinue = 12;
inline constexpr uint32_t kCmEntryManual = 28;
inline constexpr uint32_t kCmEntryEasy = 25;
inline constexpr uint32_t kCmEntryHard = 27;
// The main menu's pages a run returns to.
inline constexpr uint32_t kCmMenuCombatPage = 5;
inline constexpr uint32_t kCmMenuDifficultyPage = 12;
inline constexpr uint32_t kCmLastStage = 5;
// The arena view shows 16 x 12 tiles (17 x 13 with those partly shown).
inline constexpr int32_t kCmViewTilesWide = 16;
inline constexpr int32_t kCmViewTilesHigh = 12;

// The Combat screen's state (one record; every field is the screen's own).
struct CombatScreenState {
    uint32_t page; // the CombatPage shown
    CombatSetup setup; // the run's CO, budget and army
    uint32_t stage; // 0..5
    uint32_t difficulty; // 0..2
    uint32_t dead; // lost roster entries
    uint32_t shop_kind; // shop column 0..3
    uint32_t return_page; // 5 or 12
    uint32_t result_saved; // the won stage is committed
    uint32_t map_error; // the stage's files could not be loaded
    CombatMap map; // the current stage's map
    uint8_t terrain[kArenaTerrainBytes]; // and its terrain table
    CombatArena arena;
    uint32_t menu_loaded; // the menu art is loaded
    uint32_t manual_loaded; // the manual's art is loaded
    uint32_t arena_loaded; // the arena art is loaded
    uint32_t menu_failure_shown; // a menu entry's failure to load the files has been named on standard error
};

extern CombatScreenState cm_state;

// Progress flags 50..53 as bits 0..3: the Combat COs 3..6 that may be chosen.
uint32_t cm_unlocks();
// A main-menu entry (kCmEntry*): 1 when the Combat screen is to show, 0 when the menu stays.
int cm_open(uint32_t entry);
// Starts the current stage when the army is ready: the map, the rules and the arena; page 4 on success, else the
// map error.
void cm_finish();
// The rules of the current stage, the arena art and the arena; 0 or -1.
int ca_begin();
// A stage map file ("combat/%03x": LZ77 into at most 2,578 bytes) decoded into `map`, every cell id below 1,024; 1,
// or 0 with `map` unchanged.
int cm_stage_map_decode(const uint8_t* file, uint64_t size, CombatMap* map);
// The map and terrain table of `stage`; 0 or -1.
int cm_load_map(uint32_t stage);
// The menu art, once; 0 or -1.
int cm_load_menu();
// Screen 18's keys (the shared key state) and taps.
void cm_keys();
void cm_click(int32_t x, int32_t y);
// Both screens of screen 18 (`upper` 1 for the upper screen); 0, or -1 when the wallpaper fails.
int cm_draw(uint32_t* pixels, int upper);
// The arena's view origin in pixels (16 a tile), shared by the drawing and the aiming tap.
void cm_arena_view(const CombatArena* arena, int32_t* view_x, int32_t* view_y);
