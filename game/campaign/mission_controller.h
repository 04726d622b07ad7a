// The mission controller: runs a story mission (maps 224..251, mission = map - 224) from the preparation of its map,
// or of its two linked maps, to the return to the campaign screen. It starts the mission's event data, runs the
// trigger lists at each turn start and each frame, steps the event scripts, routes the keys the scripts press into
// the battle input, takes the event window's input and the dialogue skip, overrides the battle music, draws the
// markers, the event window and the timer box, and at the end commits the result. In a reduced form it plays the
// introduction events of Survival maps.
//
// The lists of a mission's record: 0 and 1 at a turn start, 2 when a unit of player 1 is selected, 3 for a unit that
// acted or disappeared, 4 for a battle command, 5 when the match is decided, 6 every frame.
#pragma once

#include <cstdint>

struct MapEventRecord;
struct UnitRecord;

// Campaign mission map ids.
inline constexpr uint32_t kCampaignFirstMap = 224;
inline constexpr uint32_t kCampaignLastMap = 251;

// A two-front story mission: the event records of front 0 and front 1 and the completion callback.
struct LinkedMissionInfo {
    const MapEventRecord* record[2];
    void (*completed)(int won);
    int32_t context;
};

// Two-front story missions may be played (the program sets it at start).
void port_campaign_enable_linked(int enabled);
// 1 for a story mission map (224..251).
int port_campaign_map(uint32_t map_id);
// 1 when the mission can be played now: a single-map mission, or a two-front one while two-front missions are
// enabled and its linked map exists.
int port_campaign_playable(uint32_t map_id);
// Prepares the mission's battle with the COs chosen on the campaign screen; 0, or -1 on failure.
int port_campaign_prepare(uint32_t map_id);
// Starts the controller on the prepared mission; 1 when started.
int port_campaign_begin();
// Starts a two-front mission; 1 when started.
int port_campaign_begin_linked(const LinkedMissionInfo* info);
// Rebuilds the controller for a continued campaign battle; 1 when it applies.
int port_campaign_resume();
// 1 while a hard-campaign deploy waits for the CO picker.
int port_campaign_setup_active();
// Applies the hard-campaign CO choices; 1, or 0 when a pair is refused.
int port_campaign_apply_setup();
// Finishes a pending hard-campaign deploy and starts the controller; 1 when started.
int port_campaign_deploy();
// Ends every activity of the controller.
void port_campaign_reset();
// Active on a story mission (not on Survival events).
int port_campaign_active();
// Active on a two-front story mission.
int port_campaign_linked();
// Scripts, a strike, a scripted missile, the satellite view or the heal presentation hold up play.
int port_campaign_busy();
// The Survival intro wall is shown.
int port_survival_intro_active();
// The music track to play instead of `theme`: the theme while no override is set; -1 = silence.
int32_t port_campaign_music(uint32_t theme);
// The turn-start work: unit snapshot, the map objects' turn, lists 0 and 1, music override off.
void port_campaign_turn();
// A unit of player 1 was selected: list 2.
void port_campaign_selected(UnitRecord* unit);
// A battle command or the end of a turn: list 4; 1 when scripts were started.
int port_campaign_menu(uint32_t value, UnitRecord* unit);
// The mission's terms and hint scripts (started or queued), and whether the mission has them (0 terms, 1 hint).
void port_campaign_terms();
void port_campaign_hint();
int port_campaign_has_intel_script(uint32_t which);
// One battle frame; non-zero when the campaign takes this frame's input.
int port_campaign_tick(uint16_t keys);
// The lower screen's markers and event window (0, or the window's result).
int port_campaign_draw(uint32_t* pixels);
// The satellite view in place of the map while one of its shots, lasers or the destruction plays; -1 on a drawing
// failure.
int port_campaign_draw_field_scene(uint32_t* pixels);
// The upper screen's satellite view (while no battle menu is open, or while a shot, laser or destruction plays) and
// timer box; -1 on a drawing failure.
int port_campaign_draw_upper(uint32_t* pixels);
// The result screen was dismissed: 1 done, 0 not yet, -1 saving failed (the battle stays).
int port_campaign_return();
// The player quit the battle.
void port_campaign_leave();
// 1 while a shown marker asks for the pointer cursor (kinds 12 and 13).
int port_campaign_check_pointer();
// The text shown while a script's dialogue waits, else 0.
uint32_t port_campaign_text_id();
// Starts the events of a Survival map (with its intro wall when `show_intro`); 1 when started.
int port_survival_events_begin(int show_intro);
// The completion callback of two-front story missions: back to the campaign screen.
void linked_story_completed(int won);
