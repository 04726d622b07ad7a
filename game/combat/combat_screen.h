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

extern uint32_t cm_page;
extern CombatSetup cm_setup;
extern uint32_t cm_stage; // 0..5
extern uint32_t cm_difficulty; // 0..2
extern uint32_t cm_dead; // lost roster entries
extern uint32_t cm_shop_kind; // shop column 0..3
extern uint32_t cm_return_page; // 5 or 12
extern uint32_t cm_result_saved;
extern uint32_t cm_map_error;
extern CombatMap cm_map;
extern uint8_t cm_terrain[kArenaTerrainBytes];
extern CombatArena cm_arena;
extern uint32_t cm_menu_loaded;
extern uint32_t cm_manual_loaded;
extern uint32_t ca_loaded;

// Progress flags 50..53 as bits 0..3: the Combat COs 3..6 that may be chosen.
uint32_t cm_unlocks();
// A main-menu entry (kCmEntry*): 1 when the Combat screen is to show, 0 when the menu stays.
int cm_open(uint32_t entry);
// Starts the current stage when the army is ready: the map, the rules and the arena; page 4 on success, else the
// map error.
void cm_finish();
// The rules of cm_stage, the arena art and the arena; 0 or -1.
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
