// Stand-ins of the campaign's services that the game program's start-up, main loop and screen composition call,
// until the campaign controller and its screens are built (INTERIM.md). No campaign battle runs: nothing is busy,
// no setup or picker is open, the overlays draw nothing, preparing or resuming a mission fails (preparation
// latches a runtime fault, so the launch reports its text), and the campaign preview reports that it cannot open
// a mission. Counter_IncrementCapped and port_campaign_map are done as the campaign will do them.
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

// Allows two-front campaign missions.
void port_campaign_enable_linked(int enabled);
// Makes every playable mission selectable.
void port_front_campaign_unlock_all(int enabled);
// Opens mission 1..28 on the campaign map; 0 on failure.
int port_front_campaign_preview(uint32_t mission);

// Prepares a campaign mission battle; 0, or -1 on failure.
int port_campaign_prepare(uint32_t map_id);
// Starts the controller of a launched mission; rebuilds it after a continued campaign battle; applies the
// hard-campaign CO choices. Each 0 on failure.
int port_campaign_begin();
int port_campaign_resume();
int port_campaign_apply_setup();
// 1 while a hard-campaign deployment setup is pending; 1 while scripts or scripted views hold up play.
int port_campaign_setup_active();
int port_campaign_busy();
// The campaign's per-frame step; non-zero when it owned this frame's input.
int port_campaign_tick(uint16_t keys);
// The event window and markers (lower screen), the satellite view over the field, the upper-screen overlays;
// each negative on failure.
int port_campaign_draw(uint32_t* pixels);
int port_campaign_draw_field_scene(uint32_t* pixels);
int port_campaign_draw_upper(uint32_t* pixels);
// Quitting a battle from the menu: resets the controller and returns to the campaign map or the main menu.
void port_campaign_leave();
// At the end of a campaign match: 0 when nothing was done, 1 when it took over, -1 when saving failed.
int port_campaign_return();
// Starts the map event triggers of a Survival battle; 0 on failure.
int port_survival_events_begin(int show_intro);
// Non-zero while the Survival intro wall is shown.
int port_survival_intro_active();

// The hard-campaign CO picker: open (non-zero), keys and releases (0 nothing, positive chosen, negative closed),
// drawing on the lower (upper = 0) or upper screen (0, or non-zero on failure).
int port_front_hard_picker_active();
int port_front_hard_picker_input(uint16_t keys);
int port_front_hard_picker_click(int32_t x, int32_t y);
int port_front_hard_picker_draw(uint32_t* pixels, int upper);
