// The campaign's two screens of the main menu: the save-slot page (FRONT_CAMPAIGN_SLOTS, the menu's page 10 with
// the three campaign profiles) and the difficulty window (FRONT_CAMPAIGN_DIFFICULTY, Normal or Hard before a new
// campaign). The campaign's own screen takes over once a slot is confirmed.
#pragma once

#include <cstdint>

// The slot choice: the profiles that may be chosen (bits 0..2), the one under the cursor, whether the page was
// opened to continue, the difficulty of a new campaign and the difficulty window's row (0 Normal, 1 Hard).
struct CampaignSlotState {
    uint32_t slot_mask;
    uint32_t slot;
    uint32_t continuing;
    uint32_t new_hard;
    uint32_t difficulty;
};

extern CampaignSlotState campaign_slots;

// Opens the slot choice for Continue (`continuing` 1) or a new campaign (`hard` its difficulty): the selectable
// profiles are the occupied ones for Continue, the free ones else; none selectable does nothing. With any profile
// occupied the menu flips to the slot page, else the new campaign starts at once (its launch code is left in
// launch_pending).
void campaign_slots_open(uint32_t continuing, uint32_t hard);
// Confirms the profile under the cursor: a profile other than the active one (or any in the retail save format)
// is loaded after the play counters are saved (a failed save keeps the slot page); Continue with a suspended
// campaign battle answers the continue launch code; otherwise the campaign screen is entered. A FrontLaunch code.
int32_t campaign_slot_confirm();
// Draws the touch control of `which` (0 back, 1 confirm) at (x, y).
void port_front_control_icon(uint32_t* pixels, uint32_t which, int32_t x, int32_t y);

// Opens the difficulty window on Normal.
void campaign_difficulty_open();

// The flip to page 10 reached its middle: the slot page becomes the screen, its buttons disabled by the mask.
void campaign_slots_enter();

// Keys, taps and drawing of the two screens; FrontLaunch codes, and 0 or -1 for the drawing.
int32_t campaign_slots_keys();
int32_t campaign_slots_click(int32_t x, int32_t y);
int campaign_slots_draw(uint32_t* pixels);
int campaign_slots_draw_top(uint32_t* pixels);
int32_t campaign_difficulty_keys();
int32_t campaign_difficulty_click(int32_t x, int32_t y);
int campaign_difficulty_draw(uint32_t* pixels);
int campaign_difficulty_draw_top(uint32_t* pixels);

// Clears the slot choice (start of each test).
void port_campaign_slots_reset();
