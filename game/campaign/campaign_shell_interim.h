// Stand-ins of the campaign's services that the game program's start-up, main loop and screen composition and the
// turn cycle call, until the campaign controller and its screens are built (INTERIM.md). No campaign battle runs:
// there is no picker to draw, preparing a mission latches a runtime fault (so the launch reports its text), and the
// campaign preview reports that it cannot open a mission. Counter_IncrementCapped and port_campaign_map are done as
// the campaign will do them. The controller's other services (start, resume, setup, per-frame step, overlays,
// leave and return, Survival triggers, the hard-campaign picker's state and input) are bound neutral by the program
// (game/shell/program/program_bindings.cpp): starting or resuming fails, nothing is open. Two of them the battle rules
// also call through their hooks, bound neutral in game/shell/program/program_bindings.cpp as well: port_campaign_busy
// (1 while scripts or scripted views hold up play; none run, 0) and port_campaign_reset (resets the controller before a
// non-campaign battle; no controller runs, nothing to reset). The battle command layer's campaign services (the
// selection notice, the pointer and setup queries) are bound neutral in its hooks as well: no campaign battle offers
// any of them.
#pragma once

#include <cstdint>

// The cap of a frame counter: 9999 hours, 59 minutes and 59 seconds of 60 Hz frames.
inline constexpr uint32_t kFrameCounterCap = 2159999940u;
// Campaign mission map ids.
inline constexpr uint32_t kCampaignFirstMap = 224;
inline constexpr uint32_t kCampaignLastMap = 251;

// Adds one frame to a counter, never beyond kFrameCounterCap.
void Counter_IncrementCapped(uint32_t* counter);
// Non-zero for a campaign mission map (224..251).
int port_campaign_map(uint32_t map_id);
// Opens mission 1..28 on the campaign map; 0 on failure.
int port_front_campaign_preview(uint32_t mission);
// Prepares a campaign mission battle; 0, or -1 on failure.
int port_campaign_prepare(uint32_t map_id);
// Draws the hard-campaign CO picker on the lower (upper = 0) or upper screen (0, or non-zero on failure).
int port_front_hard_picker_draw(uint32_t* pixels, int upper);
