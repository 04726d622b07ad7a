// The satellite of story map 242: it charges while the mission's time limit runs, strikes the best target when the
// scripts fire it, and is destroyed by nine silo launches. The battle side keeps the counters and the strike; the
// view side keeps the scene of the upper screen (orbit, charging, silo shot, laser, destruction) and its timing.
//
// The satellite applies only while the current front's game kind is campaign and its map is 242.
#pragma once

#include <cstdint>

// Hits the satellite can take, and its full charge in frames.
inline constexpr int32_t kSatelliteMissiles = 9;
inline constexpr uint32_t kSatelliteFullCharge = 36000;

// Scenes of the view.
enum SatelliteScene : int32_t {
    kSatelliteOff = 0,
    kSatelliteOrbit = 1,
    kSatelliteCharging = 2,
    kSatelliteShot = 3,
    kSatelliteLaser = 4,
    kSatelliteDestruction = 5,
};

// Battle side.
void port_campaign_satellite_reset();
void port_campaign_satellite_restore(int32_t missiles_left, uint32_t charge_frames);
int32_t port_campaign_satellite_missiles_left();
uint32_t port_campaign_satellite_charge_frames();
// The bound values: destroyed, charge above 32399 frames, fully charged.
int port_campaign_satellite_destroyed();
int port_campaign_satellite_nearly_charged();
int port_campaign_satellite_charged();
// A strike is pending on a campaign map 242.
int port_campaign_satellite_busy();
// One frame: the pending strike counts down and lands, else the charge grows while a time limit runs.
void port_campaign_satellite_tick();
// The bound actions: the strike is fired (lands after 102 frames), the charging scene.
void port_campaign_satellite_fire();
void port_campaign_satellite_charge();
// On a campaign map 242 with the satellite alive: whether (x, y) is a silo.
int port_campaign_satellite_can_launch(int32_t x, int32_t y);
// Fires the silo at (x, y) at the satellite.
void port_campaign_satellite_launch(int32_t x, int32_t y);

// View side.
struct SatelliteView {
    int32_t scene; // SatelliteScene
    int32_t age; // frames in the current scene
    int32_t flash_age; // frames left of a white flash, 0..6
    int32_t final_hit; // the current silo shot destroys the satellite
    int32_t body_y; // y of the satellite body
    uint32_t cosmetic_rng; // state of the scene's random positions
};
const SatelliteView& port_satellite_view();
void port_satellite_view_reset();
void port_satellite_view_show();
void port_satellite_view_charge();
void port_satellite_view_shot(int32_t final_hit);
void port_satellite_view_laser();
int port_satellite_view_busy();
void port_satellite_view_tick();
// Draws the scene on the upper screen: the sky, the body (shaken while it falls), the glow, the effects and the white
// flashes. 0 with no scene, 1 drawn, -1 when the sky or a sprite cannot be drawn.
int port_satellite_view_draw(uint32_t* screen);
// Reads the first `length` bytes of the ROM file "bmap/<name>" into `buffer`: 1, or 0 when the path would reach 1024
// characters or the file is missing or shorter.
int read_palette(const char* name, uint8_t* buffer, uint32_t length);
