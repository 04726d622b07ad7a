// The campaign screen's pictures and map effects: the world image built once from two ROM backgrounds, the
// prologue pictures, the markers, clouds and pop-up of the world map, the upper screen's panel, the launch
// presentation with its closing wipe, and the map's sprites (two drifting sprites, the crossing's bursts and the
// arrival) played from the presentation data's cell-animation files.
#pragma once

#include <cstdint>

inline constexpr int32_t kCampaignWorldWidth = 512;
inline constexpr int32_t kCampaignWorldHeight = 256;

// Builds the world image on first use; 0, or -1 when a file is missing or invalid (it is tried again next time).
int campaign_world_load();
// The world image (512 x 256, 0xAARRGGBB), valid once loaded.
const uint32_t* campaign_world_image();
// Loads the picture layers of prologue page 0..2; 0, or -1 (with the asset diagnostics) when a file fails.
int campaign_world_prologue_load(uint32_t phase);

// The map effects: back to the start with the view and random seed; the draw queue emptied; one frame of every
// sprite at the view; a burst right, left or up of a mission's marker and the arrival at another (1 when a sprite
// started); 1 while a burst or arrival still plays.
void campaign_world_fx_reset(int32_t view_x, int32_t view_y, uint32_t seed);
void campaign_world_fx_clear_queue();
void campaign_world_fx_frame(int32_t view_x, int32_t view_y);
uint32_t CampaignFx_BurstRight(uint32_t mission, int32_t view_x, int32_t view_y);
uint32_t CampaignFx_BurstLeft(uint32_t mission, int32_t view_x, int32_t view_y);
uint32_t CampaignFx_BurstUp(uint32_t mission, int32_t view_x, int32_t view_y);
uint32_t campaign_world_fx_arrival(uint32_t mission, int32_t view_x, int32_t view_y);
int campaign_world_fx_busy();
// Draws the queued sprites of the pass below (above = 0) or above the clouds.
void campaign_world_fx_draw(uint32_t* pixels, int above);

// What the effects show (offered to the rest of the program and to tests): the drifting sprites' positions, states,
// waits and next commands, the active slots, the queue count, and the crossing's bursts, arrivals, stage and age with
// the cleared missions.
struct CampaignFxSnapshot {
    int32_t drift_x[2];
    int32_t drift_y[2];
    uint32_t drift_state[2];
    uint32_t drift_wait[2];
    uint32_t drift_command[2]; // offset of the next command in the sprite's file (0: the slot is free)
    uint32_t active_slots; // bit s: slot s plays
    uint32_t other_sprites; // how many of slots 2..7 play
    uint32_t queued;
    uint32_t rng;
    uint32_t bursts;
    uint32_t arrivals;
    uint32_t return_stage;
    uint32_t return_age;
    uint32_t done_mask;
};
void port_front_campaign_effects(CampaignFxSnapshot* snapshot);
