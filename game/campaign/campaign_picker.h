// The mission CO picker: before a campaign mission the player chooses the COs of the mission's open CO slots (slot
// s = 2 x army + partner, armies 0 .. P - 2 of a map of P players; the last army is the opponent). In the normal
// campaign the mission tables fix some slots (their `campaign_header_cos` byte; 28 marks an open slot) and offer a
// list of COs for the others (`campaign_picks`); in the hard campaign every slot of the player's armies is open and
// the offer is the hard list, the unlocked COs in the order of the battle art's CO order table. The picker runs on
// the campaign screen (phase 7) or, in the hard campaign, over the battle's deploy stage; the skill editor opens from
// it (phase 10) and returns to it.
//
// It keeps the campaign screen's mission, difficulty, phase and CO choices, which the battle reads through the slot
// services below.
#pragma once

#include <cstdint>

inline constexpr uint32_t kCampaignSlots = 8;
inline constexpr uint32_t kCampaignOffers = 28;
// Campaign phases the picker sets: the world map, the picker, the skill editor.
inline constexpr uint32_t kCampaignPhaseWorld = 4;
inline constexpr uint32_t kCampaignPhasePicker = 7;
inline constexpr uint32_t kCampaignPhaseSkills = 10;

struct CampaignPickerState {
    // The campaign screen's state that the picker reads and sets.
    uint32_t mission; // 0..27, map 224 + mission
    uint32_t hard; // the hard campaign
    uint32_t phase;
    uint8_t choices[kCampaignSlots]; // per slot, an index into the offer list (open slots only)
    uint32_t pick_slot; // the slot being edited
    uint32_t force_rank_return_phase; // the phase the skill editor returns to
    // The picker.
    uint32_t info; // the info view is open, its page 0..3 and the slot whose CO it shows
    uint32_t info_page;
    uint32_t info_slot;
    uint32_t list_open; // the CO grid has the input
    int32_t list_slot; // grid cell under the list cursor
    int32_t list_anchor; // grid cell that fixes the row of sideways moves
    uint32_t list_before; // the edited slot's choice when the list opened
    uint32_t hard_picker; // 1 while the picker runs inside a battle
    uint8_t original[kCampaignSlots]; // the choices when the picker opened, restored on cancel
    uint32_t cursor_ready; // the animated cursor's last drawn position is valid
    int32_t cursor_x;
    int32_t cursor_y;
    uint32_t hard_picks[kCampaignOffers + 1]; // the hard list, 0-terminated
};
const CampaignPickerState& campaign_picker();
// The same state for the campaign screen, which sets the mission, difficulty and phase.
CampaignPickerState& campaign_picker_edit();
// Opens the picker on the campaign screen (phase 7) on slot 0, remembering the choices for a cancel.
void campaign_picker_begin();

// Rebuilds the hard list (hard campaign) and every choice: each open slot starts at its remembered hard-campaign CO
// (when offered and unused) or the first entry, then steps over COs already in use.
void campaign_reset_choices();
// The fixed CO byte of slot s (28 open, 0 no CO; bit 7 may be set).
uint32_t campaign_header_co(uint32_t slot);
// The slot's CO: the offer entry at its choice for an open slot, else its fixed byte.
uint32_t campaign_slot_value(uint32_t slot);
// One frame of keys (newly pressed and auto-repeated HandheldKeys): 1 accepted, -1 cancelled, 0 otherwise.
int campaign_picker_keys(uint32_t pressed, uint32_t repeated);
// One tap on the lower screen: 1 accepted, -1 cancelled, 0 otherwise.
int campaign_picker_pointer(int32_t x, int32_t y);
// The CO the info view shows for slot s (the opponent's too); the info view's step to the next slot with a CO.
uint32_t campaign_info_co(uint32_t slot);
void campaign_info_move(int32_t step);
// List mode: open, take the CO under the cursor, move sideways.
void hard_list_begin();
void hard_list_accept();
void hard_list_move(int32_t dx, int32_t dy);
// 1 when the grid cell exists in the current campaign's grid, is not empty and its CO is offered.
int hard_slot_available(int32_t cell);
// What the drawing reads: the mission's player count P, whether partner rows exist, the CO of a grid cell (255 an
// empty cell; cells past the current campaign's grid are empty), the grid's cell count, and the left edge of army
// a's column on the lower screen.
uint32_t campaign_picker_players();
bool campaign_picker_partner_rows();
uint32_t campaign_picker_cell_co(int32_t cell);
int32_t campaign_picker_cells();
int32_t campaign_picker_column_x(uint32_t army);
// Checks and accepts all picks: 1 accepted (the hard campaign remembers them in the profile), 0 refused.
int hard_picker_accept();

// The picker inside a hard-campaign battle: open it (1, or 0 outside a hard campaign or on a map without 2..5
// players), whether it is open, one frame of the frame's raw keys, one tap (1 accepted, -1 cancelled, 0 open).
int port_front_hard_picker_open();
int port_front_hard_picker_active();
int port_front_hard_picker_input(uint16_t keys);
int port_front_hard_picker_click(int32_t x, int32_t y);

// Drawing. One screen of the picker (`upper` 0 the lower screen): the skill editor's while it is open from the
// picker, the CO info view's while that is open, else the picker's own over the drifting wallpaper layer: on the
// lower screen the panel with one column per picked army, the CO grid (offered COs in their colours, the others as
// black silhouettes), the slots' name plates and badges, the cursors and the buttons; on the upper screen the
// heading, the selected army's portraits, skill strips and emblem, and a miniature of the mission's map. 0, or -1
// when the picker's art cannot be loaded or a layer cannot be rendered (the art is loaded again on the next call).
int campaign_picker_draw(uint32_t* screen, int upper);
// The picker in a battle: the lower screen first steps the front end's frame, then draws as above.
int port_front_hard_picker_draw(uint32_t* screen, int upper);
// The four-corner cursor around the 48 x 16 box at (x, y), still or (animate 1) gliding from where it was last drawn
// and pulsing inward in 16 of every 64 frames.
void hard_picker_cursor(uint32_t* screen, int32_t x, int32_t y, int animate);

// The effective CO of player 1..4's CO slot (partner 0) or partner slot (partner 1).
uint32_t port_front_campaign_slot_co(uint32_t player, uint32_t partner);
// The hard campaign is played.
int port_front_campaign_hard();
// A continued battle's CO (bit 7 cleared) back into an open slot's choice; 0 changes nothing, except for a partner
// slot of the hard campaign, which then chooses no partner.
void port_front_campaign_restore_slot(uint32_t player, uint32_t partner, uint32_t co);
// Player 1's CO and partner slots: port_front_campaign_slot_co and port_front_campaign_restore_slot for player 1.
uint32_t port_front_campaign_co();
uint32_t port_front_campaign_partner();
void port_front_campaign_restore_co(uint32_t co);
void port_front_campaign_restore_partner(uint32_t co);
// A campaign battle on map_id was prepared or continued: the difficulty from the open profile, the mission of the
// map, the choices rebuilt when the mission changed or the campaign is hard, the furthest story mission offered
// raised to the mission's story position, and the campaign screen shown (kept with the screen, campaign_screen.cpp).
void port_front_campaign_loaded(uint32_t map_id);
