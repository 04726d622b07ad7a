// The Versus screens of the front end: the map list (FRONT_MAP_LIST), where the map of a battle is chosen from the
// Versus catalogue by category, or the two maps of a two-map battle; and the two setup pages (FRONT_SETUP_COS,
// FRONT_SETUP_RULES), where each army gets its COs, control, team and skill sets and the nine rules are set. The
// setup is pushed into the battle state when the main program starts the battle. Everything keeps its value for
// the whole run, so each Versus battle starts from the last choices.
#pragma once

#include "game/shell/data/native_map_catalog.h"

#include <cstdint>

// --- The map list ----------------------------------------------------------------------------------------------

// Entries on a page of the two-screen grid (three columns of nine rows), rows of the one-screen list, tabs.
inline constexpr uint32_t kVersusGridPage = 27;
inline constexpr uint32_t kVersusGridRows = 9;
inline constexpr uint32_t kVersusListRows = 5;
inline constexpr uint32_t kVersusTabs = 6;
// The one-screen list's scroll-bar track: x 92..98, y 84..178.
inline constexpr int32_t kVersusTrackTop = 84;
inline constexpr int32_t kVersusTrackHeight = 95;
inline constexpr int32_t kVersusTrackLeft = 92;
inline constexpr int32_t kVersusTrackRight = 98;

// The map list's state (one record; port_front_versus_list_reset assigns a default one).
struct VersusListState {
    // The list: the catalogue entries the current battle type offers.
    VersusCatalogEntry maps[kVersusCatalogSize] {};
    uint32_t visible_count = 0;
    uint32_t choice = 0; // list index of the chosen entry
    uint32_t playlist = 0; // current tab 0..5 (catalogue category tab + 2)
    uint32_t saved[kVersusTabs] {}; // per tab, the position remembered when the tab was left
    uint32_t single_map_first = 0; // one-screen layout: position of the first visible row
    int32_t single_map_drag_anchor = 0; // grab point inside the scroll-bar thumb
    uint32_t qv = 0; // 1 while a two-map battle is set up
    uint32_t qv_first_choice = 0; // two-map battle: list index of the first map picked
    uint32_t qv_first_map = 0; // two-map battle: the first map's id, 0 while none is picked
    // Pointer-tracking statics of the pointer dispatcher.
    int32_t list_press = -1;
    uint32_t scroll_drag = 0;
    uint32_t confirm_on_release = 0;
};

extern VersusListState versus_list;

// The current tab's first list index and entry count.
struct VersusTab {
    uint32_t first;
    uint32_t count;
};
VersusTab versus_tab();
// The chosen entry, or null for an empty list.
const VersusCatalogEntry* versus_chosen();
// The per-map flag of a catalogue row (index row of kFlagsMapNameFirstColour; 0 past the set).
int versus_map_flag(uint32_t row);

// The start-up list: every catalogue entry, the first tab and entry chosen.
void versus_list_init();
// Opens the list from the battle-type page: id 29 a one-map battle (the whole catalogue), id 30 a two-map battle
// (the 2-player maps of categories 2..6, and default COs for armies 1 and 2).
void versus_open_list(uint32_t id);
// The next (odd direction) or previous tab that holds entries; each tab keeps its position.
void versus_cycle(int direction);
// Pages the chosen entry inside its tab (5 positions on the one-screen layout, 27 on the two-screen one), cyclic.
void versus_page(int forward);
// The first visible position of the one-screen list, scrolled minimally to show the chosen entry.
uint32_t single_map_visible_start();
// The scroll bar's thumb height and top (y) for the current tab and window.
void single_map_thumb(int32_t* top, int32_t* height);
void single_map_scroll_begin(int32_t y);
void single_map_scroll_to(int32_t y);
// The list index under (x, y), or -1.
int32_t versus_pointer_index(int32_t x, int32_t y);
// Undoes the first pick of a two-map battle.
void versus_back();
// Picks the chosen entry: 1 when a one-map battle launches at once (setup switched off), else 0.
int versus_pick();

// The screen's branches of the dispatchers; FrontLaunch codes.
int32_t versus_list_keys();
int32_t versus_list_pointer(int32_t type, int32_t x, int32_t y);
int32_t versus_list_click(int32_t x, int32_t y);

// Queries of the main program.
uint32_t port_front_map_id();
int port_front_two_maps();
uint32_t port_front_first_map();
uint32_t port_front_second_map();
uint32_t port_front_map_count();
// Prepares a two-map battle from the two picked maps: 1, or 0 (not a valid pair, not preparable, a fault).
int port_front_prepare_two_maps();

// --- The setup pages -------------------------------------------------------------------------------------------

inline constexpr uint32_t kSetupPlayers = 4;
// The fewest players of a map.
inline constexpr uint32_t kVersusFewestPlayers = 2;
// The CO page's rows: three a player (the CO, the partner, the control), the players' rows in turn.
inline constexpr uint32_t kSetupRowsPerPlayer = 3;
inline constexpr uint32_t kSetupRowCo = 0;
inline constexpr uint32_t kSetupRowPartner = 1;
inline constexpr uint32_t kSetupRowControl = 2;
// A player's two COs (the CO and the partner).
inline constexpr uint32_t kSetupCosPerPlayer = 2;
// The rules page's rows, in the order of VersusRules.
enum VersusRuleRow : uint32_t {
    kRuleRowFog = 0,
    kRuleRowWeather = 1,
    kRuleRowLand = 2,
    kRuleRowFunds = 3,
    kRuleRowDays = 4,
    kRuleRowGoal = 5,
    kRuleRowPowers = 6,
    kRuleRowVisual = 7,
    kRuleRowAi = 8,
};
// The rules' choices: five weathers and five visual settings; four lands, AI levels, teams and skill sets (2 bits).
inline constexpr uint32_t kSetupWeathers = 5;
inline constexpr uint32_t kSetupVisuals = 5;
inline constexpr uint32_t kSetupLandMask = 3;
inline constexpr uint32_t kSetupAiMask = 3;
inline constexpr uint32_t kSetupTeamMask = kSetupPlayers - 1;
inline constexpr uint32_t kSetupSkillSetMask = 3;
inline constexpr uint32_t kSetupSkillSetBits = 2;
inline constexpr uint32_t kSetupRules = 9;
inline constexpr uint32_t kSetupStartRow = 9;

// The nine rules, in the order of the rules rows.
struct VersusRules {
    uint32_t fog;
    uint32_t weather;
    uint32_t land;
    uint32_t funds;
    uint32_t days;
    uint32_t goal;
    uint32_t powers;
    uint32_t visual;
    uint32_t ai;
};

// The setup pages' state (one record; port_front_versus_reset assigns a default one, the start values below).
struct VersusSetupState {
    uint32_t co[kSetupPlayers] = { 20, 22, 23, 24 };
    uint32_t partner[kSetupPlayers] = { 21, 17, 9, 19 };
    uint32_t team[kSetupPlayers] = { 0, 1, 2, 3 };
    uint32_t cpu[kSetupPlayers] = { 0, 1, 1, 1 };
    uint32_t sets[kSetupPlayers][2] {};
    VersusRules rules { 0, 0, 0, 1000, 0, 0, 1, 1, 2 };
    uint32_t row = 0;
    uint32_t skill_picker = 0;
    uint32_t enabled = 1;
    // The setup's block flag; every opening of the map list clears it, and nothing in the program sets it.
    uint32_t setup_blocked = 0;
};

extern VersusSetupState versus_setup;

// The chosen map's player count (2..4).
uint32_t setup_players();
// A CO 1..27 is unlocked (the CO set of the progress flags).
int setup_co_unlocked(uint32_t co);
// The CO page's cursor along its cyclic order.
void setup_move_cursor(int delta);
// Changes the value under the cursor on the current page.
void setup_change(int delta);
// The next CO after `from` in pick order that fits slot p's CO (partner 0) or partner (partner 1) line.
uint32_t setup_step_co(uint32_t p, int partner, uint32_t from);
// Steps the skill set (0..3) of the CO or partner under the cursor.
void setup_step_set(int delta);
// Opens the skill editor over the CO page for the CO or partner under the cursor and its chosen set (only while
// skill sets are offered and for a CO with a skill rank); while `versus_setup.skill_picker` is set the editor takes the
// pages' keys, taps and drawing until it reports that it closed.
void setup_open_skills();
// The map pick's repair of the setup (teams, locked or invalid COs, goal, visual, skill sets).
void setup_prepare_for_pick();
// The skill set last chosen for CO `co` in player slot `player` (1..4), from the play records.
uint32_t port_versus_skill_set(uint32_t co, uint32_t player);
void setup_commit_skill_sets();
// Pushes the setup into the current front's battle state; 0 (one-map), 1 (two-map), or the map view's failure.
int setup_apply_current(int second_front);
// The setup pushed into both fronts of a two-map battle: front 0, then front 1, the first front's equipped skills
// kept through the second front's CO choice; front 0 is current afterwards.
void setup_apply_fronts();
// The setup's skill sets committed and the setup pushed into the current front's one-map battle; 0, or -1 (a fault
// is latched) when there is no battle or its land graphics cannot be loaded.
int port_front_apply_setup();
void port_front_setup_enable(int on);

int32_t setup_keys();
int32_t setup_click(int32_t x, int32_t y);

uint32_t port_front_setup_cpu(uint32_t player);
uint32_t port_front_setup_co(uint32_t player, uint32_t slot);
uint32_t port_front_setup_skill_set(uint32_t player, uint32_t slot);
uint32_t port_front_setup_weather();
uint32_t port_front_setup_ai();
uint32_t port_front_setup_option(uint32_t row);
uint32_t port_front_map_players();

// --- Drawing ---------------------------------------------------------------------------------------------------

int single_map_draw(uint32_t* lower);
int map_selector_bottom(uint32_t* lower);
int map_selector_preview(uint32_t* upper, const VersusCatalogEntry* entry, int show_map);
void selector_properties_spaced(
    uint32_t* screen, const VersusCatalogEntry* entry, int count, int32_t x, int32_t y, int32_t row_gap);
// The minimap pixel (x 0..4 width - 1, y 0..4 height - 1) of a map: 0 when transparent, else the screen colour.
uint32_t versus_minimap_pixel(const VersusCatalogEntry& entry, uint32_t x, uint32_t y);
// The one-screen list's minimap box: the drawn size and its top-left corner.
struct MinimapFit {
    int32_t left;
    int32_t top;
    uint32_t width;
    uint32_t height;
};
MinimapFit versus_minimap_fit(uint32_t map_width, uint32_t map_height);

int setup_panels_load();
// Army p's (0..4) rules-page panel at x from y 64, its number tiles in its top two rows; nothing for other p.
void setup_panel_at(uint32_t* screen, uint32_t p, int32_t x);
void setup_frame(uint32_t* screen, int32_t x);
void setup_medium(uint32_t* screen, uint32_t co, int32_t x, int32_t y);
void setup_draw_setting(uint32_t* screen, uint32_t row, const VersusRules* rules, int arrows);
void setup_draw_skills(uint32_t* screen, int32_t x, int32_t y, uint32_t co, uint32_t set);
int setup_draw_cos(uint32_t* screen, int upper);
int setup_draw_rules(uint32_t* screen, int upper);
// One screen of the current setup page (the wallpaper and the CO page, or the rules page), or while the skill editor
// is open over it only the editor's drawing; 0 or -1.
int setup_draw_page(uint32_t* screen, int upper);
// The rules row's position (one-screen layout of a one-map battle: 8 pixels lower).
void setup_row_position(uint32_t row, int32_t* x, int32_t* y);

// Clear the Versus state (tests): the setup's start values, the list, the loaded panel art and portraits.
void port_front_versus_reset();
void port_front_versus_list_reset();
void port_front_versus_draw_reset();
