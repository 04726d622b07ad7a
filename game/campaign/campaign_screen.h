// The campaign screen of the front end: the prologue pages, the world map with its mission markers, the mission
// briefing and terms, the mission CO picker and skill editor (campaign_picker.h, skill_editor.h), the notice of a
// mission that cannot be played, the launch presentation that ends in a campaign launch, and the ending
// (campaign_ending.h) after the last story mission is won or a finished profile is continued. Its phase, mission,
// difficulty and CO choices live in the picker's state (campaign_picker.h); the rest is kept here.
//
// The world map's view scrolls with an ease-in-out over 60 frames; after a won battle the crossing runs (a pause,
// the finished mission's tag, three bursts, the scroll to the next mission and its arrival) before the new
// mission's marker pops up.
#pragma once

#include <cstdint>

inline constexpr uint32_t kCampaignPhasePrologueLast = 2;
inline constexpr uint32_t kCampaignPhaseBriefing = 5;
inline constexpr uint32_t kCampaignPhaseTerms = 6;
inline constexpr uint32_t kCampaignPhaseNotice = 8;
inline constexpr uint32_t kCampaignPhaseLaunch = 9;
inline constexpr uint32_t kCampaignScrollFrames = 60;
inline constexpr uint32_t kCampaignMarkerSettled = 128;
inline constexpr uint32_t kCampaignWipeEnd = 352;
inline constexpr uint32_t kCampaignEntryLength = 532;

// The screen's own state.
struct CampaignScreenState {
    uint32_t unlocked; // the furthest story mission offered, 0..24
    uint32_t done_mask; // bit i: mission i cleared
    uint32_t unlock_all; // every playable mission may be chosen
    int32_t x; // the view origin on the world image
    int32_t y;
    int32_t from_x; // the eased scroll
    int32_t from_y;
    int32_t to_x;
    int32_t to_y;
    uint32_t scroll_frame; // 60: no scroll running
    uint32_t map_age; // frames since the selected marker was shown; 128 and above: its pop-up is complete
    uint32_t world_age;
    uint32_t line; // the briefing row shown
    uint32_t return_stage; // the crossing after a won battle, 0 when none runs
    uint32_t return_age;
    uint32_t cross_from; // the finished mission of the crossing and its next mission
    uint32_t cross_to;
    uint32_t bursts; // bursts and arrivals the crossing has started
    uint32_t arrivals;
    uint32_t wipe; // the launch's closing wipe, 0..352
    uint32_t entry_age; // frames of the launch presentation
    uint32_t entry_wiping; // the closing wipe was asked for
};
const CampaignScreenState& campaign_screen();

// Enters the campaign screen for the open profile: the world image, the done missions, the prologue for a profile
// without progress, else the world map on the furthest mission. 0, or -1 when its art cannot be loaded.
int campaign_begin();
// A profile was confirmed on the slot page: for a new campaign the active profile record is cleared and given the
// difficulty; the campaign screen is entered (0), or -1 when its art cannot be loaded.
int campaign_profile_enter(uint32_t continuing, uint32_t new_hard);

// One frame of keys (newly pressed and auto-repeated HandheldKeys): 0 stay, 1 leave to the campaign menu page,
// 2 launch the mission, 4 leave to the menu's top page.
int32_t campaign_keys(uint16_t pressed, uint16_t repeated);
// One tap on the lower screen; the same results.
int32_t campaign_pointer(int32_t x, int32_t y);
// One lower-screen frame of the screen's clocks: the text, the scroll, the marker, the crossing and the launch
// presentation (campaign_draw runs it before drawing the lower screen).
void campaign_frame();
// Draws the lower (upper = 0) or upper screen of the current phase; 0, or -1 when drawing fails.
int campaign_draw(uint32_t* pixels, int upper);
// Draws one screen of the ending (phases 11..19; the lower screen moves it on by a frame) and takes its phase.
int campaign_ending_draw(uint32_t* pixels, int upper);

// The next choosable mission from the selected one (direction 1 forward, else backward); the selection changes
// (choices rebuilt, scroll started) only when one is found.
void campaign_cycle_mission(int direction);
// Starts the eased scroll from the view to the selected mission's marker.
void campaign_scroll_to_mission();
// The view origin that centres a marker at x (or y).
int32_t CampaignMap_CenterScrollX(int32_t x);
int32_t campaign_centre_y(int32_t y);
// The ease-in-out of `from` to `to` at step t of d.
int32_t Math_EaseInOut(int32_t from, int32_t to, int32_t t, int32_t d);
// The marker of mission 0..28 in world pixels.
void campaign_marker(uint32_t mission, int32_t* x, int32_t* y);
// The CO of the terms page's skill window and skill editor: army 0's fixed CO of the selected mission (an open slot
// gives 0), or 0 in a hard-campaign map of more than one player.
uint32_t campaign_terms_co();
// The mission's number as the player sees it (labs are counted in after their parent).
uint32_t campaign_display_number(uint32_t mission);

// Services for the program, the battle and the campaign controller.
uint32_t port_front_campaign_mission();
uint32_t port_front_campaign_phase();
void port_front_campaign_unlock_all(int enabled);
void port_front_campaign_return(int won);
// The front end's close at shut-down: a crossing still running gives the music its full gain back at once; no
// crossing stage and an empty map-effect draw queue remain.
void port_front_campaign_close();
// Opens the campaign screen's world map on mission 1..28 (the preview run); 1, or 0 for a mission that is not on the
// map or when the screen cannot be prepared.
int port_front_campaign_preview(uint32_t mission);
void port_front_campaign_view(int32_t* x, int32_t* y);
uint32_t port_front_campaign_text_id();
// The song the front end plays on the campaign screen in the current phase (-1: none; the ending's in 11..19).
int32_t campaign_music();
uint32_t port_front_campaign_text_visible();
uint32_t port_front_campaign_entry_age();
uint32_t port_front_campaign_wipe();
uint32_t port_front_campaign_transition();
