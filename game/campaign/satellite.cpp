#include "game/campaign/satellite.h"

#include "game/campaign/campaign_hooks.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_objects.h"
#include "game/rules/play_records.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/strike_target.h"
#include "game/rules/vision.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"

namespace {

// The battle side.
struct SatelliteBattle {
    int32_t missiles_left = kSatelliteMissiles; // hits the satellite can still take, 0 = destroyed
    uint32_t charge_frames = 0; // charge, 0..36000
    int32_t impact_frames = 0; // frames until the strike lands, 0 = none pending
};
SatelliteBattle satelliteBattle;
// The view side.
SatelliteView satelliteView;

// The satellite's map, the nearly-charged mark, the strike's delay, damage and pattern.
constexpr uint32_t kSatelliteMap = 242;
constexpr uint32_t kSatelliteNearlyCharged = 32399;
constexpr int32_t kSatelliteImpactFrames = 102;
constexpr int32_t kSatelliteStrikeDamage = 80;
constexpr uint32_t kSatelliteStrikePattern = 2;
constexpr uint32_t kSatelliteStrikeKind = 4;
constexpr uint32_t kSatelliteStrikeMode = 2;
// Sounds: the fire, a failed silo missile, the charge hum, the shot's explosion, the destruction.
constexpr uint32_t kSatelliteFireSound = 181;
constexpr uint32_t kSatelliteSiloFailSound = 155;
constexpr uint32_t kSatelliteChargeSound = 180;
constexpr uint32_t kSatelliteHitSound = 172;
constexpr uint32_t kSatelliteFallSound = 182;
// A used silo: terrain attribute and tile code.
constexpr uint8_t kSatelliteUsedSilo = 18;
constexpr uint16_t kSatelliteUsedSiloTile = 416;
// The play counter of silo launches (counter 19 of the 104 at byte 892).
constexpr uint32_t kSatelliteLaunchCounter = 892 + 4 * 19;
constexpr uint32_t kSatelliteCounterCap = 999999;
// The view: the body's rest height, the random seed, the flash length, the scene timings.
constexpr int32_t kSatelliteBodyY = 60;
constexpr uint32_t kSatelliteSeed = 2210032;
constexpr int32_t kSatelliteFlashFrames = 6;
constexpr int32_t kSatelliteHitAge = 17;
constexpr int32_t kSatelliteShotEnd = 80;
constexpr int32_t kSatelliteLaserEnd = 101;
constexpr int32_t kSatelliteFallStart = 120;
constexpr int32_t kSatelliteFallFrames = 120;
constexpr int32_t kSatelliteFallEnd = 660;
constexpr int32_t kSatelliteChargeSoundPeriod = 600;
constexpr int32_t kSatelliteFallDepth = 192;
constexpr int32_t kSatelliteGainFull = 127;
constexpr int32_t kSatelliteGainLow = 80;
constexpr int32_t kSatelliteGainFrames = 40;

bool satellite_applies()
{
    const BattleState* state = port_current_battle();
    return state != nullptr && state->rules.game_kind == kGameKindCampaign
        && state->map_header_ptr->map_id == kSatelliteMap;
}

void satellite_view_start()
{
    if (satelliteView.scene == kSatelliteOff) {
        satelliteView.scene = kSatelliteOrbit;
        satelliteView.age = 0;
    }
}

void satellite_strike_lands()
{
    int16_t site[2] = { 0, 0 };
    if (Strike_FindBestSite(site, 0, kSatelliteStrikeMode, kSatelliteStrikeKind) == 0)
        return;
    Units_DamageAroundTile(site[0], site[1], kSatelliteStrikeDamage, kSatelliteStrikePattern);
    Map_RebuildUnitTiles();
    if (campaign_hooks().PortRetailAi_CaptureViewInit() != 0) {
        campaign_hooks().PortTile_Flash(4, 0, 20, nullptr);
        campaign_hooks().PortTile_Shake(2, 90, nullptr);
    }
}

void satellite_reset_all()
{
    satelliteBattle = SatelliteBattle {};
    port_satellite_view_reset();
}

} // namespace

void port_campaign_satellite_reset()
{
    satellite_reset_all();
}
KEST_MODULE_RESET(Subsystem, port_campaign_satellite_reset)

void port_campaign_satellite_restore(int32_t missiles_left, uint32_t charge_frames)
{
    // Fixed: counters from a damaged suspend file are held to their ranges.
    satelliteBattle.missiles_left
        = missiles_left < 0 ? 0 : (missiles_left > kSatelliteMissiles ? kSatelliteMissiles : missiles_left);
    satelliteBattle.charge_frames = charge_frames > kSatelliteFullCharge ? kSatelliteFullCharge : charge_frames;
    satelliteBattle.impact_frames = 0;
    port_satellite_view_reset();
}

int32_t port_campaign_satellite_missiles_left()
{
    return satelliteBattle.missiles_left;
}

uint32_t port_campaign_satellite_charge_frames()
{
    return satelliteBattle.charge_frames;
}

int port_campaign_satellite_destroyed()
{
    return satelliteBattle.missiles_left == 0 ? 1 : 0;
}

int port_campaign_satellite_nearly_charged()
{
    return satelliteBattle.charge_frames > kSatelliteNearlyCharged ? 1 : 0;
}

int port_campaign_satellite_charged()
{
    return satelliteBattle.charge_frames == kSatelliteFullCharge ? 1 : 0;
}

int port_campaign_satellite_busy()
{
    return satelliteBattle.impact_frames != 0 && satellite_applies() ? 1 : 0;
}

void port_campaign_satellite_tick()
{
    if (!satellite_applies())
        return;
    if (satelliteBattle.impact_frames != 0) {
        if (--satelliteBattle.impact_frames == 0)
            satellite_strike_lands();
        return;
    }
    if (satelliteBattle.missiles_left != 0 && rules::battle().rules.time_limit != 0
        && satelliteBattle.charge_frames < kSatelliteFullCharge)
        ++satelliteBattle.charge_frames;
}

void port_campaign_satellite_fire()
{
    satelliteBattle.charge_frames = 0;
    satelliteBattle.impact_frames = kSatelliteImpactFrames;
    port_satellite_view_laser();
    campaign_hooks().Sound_PlaySe(kSatelliteFireSound);
}

void port_campaign_satellite_charge()
{
    port_satellite_view_charge();
}

int port_campaign_satellite_can_launch(int32_t x, int32_t y)
{
    if (!satellite_applies() || satelliteBattle.missiles_left == 0)
        return 0;
    const BattleState& state = rules::battle();
    uint32_t index = 0;
    if (!rules::cell_index(state, x, y, &index))
        return 0;
    return rules::attribute_kind(state.map_grid_ptr->terrain[index]) == kKindSilo ? 1 : 0;
}

void port_campaign_satellite_launch(int32_t x, int32_t y)
{
    satelliteBattle.charge_frames = 0;
    BattleState& state = rules::battle();
    uint32_t index = 0;
    if (rules::cell_index(state, x, y, &index)) {
        state.map_grid_ptr->terrain[index] = kSatelliteUsedSilo;
        state.map_grid_ptr->tile_codes[index] = kSatelliteUsedSiloTile;
    }
    // Fixed: a launch after the destruction leaves the count at 0.
    if (satelliteBattle.missiles_left > 0)
        --satelliteBattle.missiles_left;
    PlayRecords_Increment(kSatelliteLaunchCounter, kSatelliteCounterCap);
    port_satellite_view_shot(satelliteBattle.missiles_left == 0 ? 1 : 0);
    if (campaign_hooks().PortBlast_SatelliteSiloLaunch(x, y) == 0)
        campaign_hooks().Sound_PlaySe(kSatelliteSiloFailSound);
}

// ---- View ----------------------------------------------------------------------------------------------------------

const SatelliteView& port_satellite_view()
{
    return satelliteView;
}

void port_satellite_view_reset()
{
    satelliteView = SatelliteView {};
    satelliteView.body_y = kSatelliteBodyY;
    satelliteView.cosmetic_rng = kSatelliteSeed;
}

void port_satellite_view_show()
{
    satellite_view_start();
}

void port_satellite_view_charge()
{
    if (satelliteView.scene != kSatelliteOff && satelliteView.scene != kSatelliteOrbit)
        return;
    satellite_view_start();
    satelliteView.scene = kSatelliteCharging;
    satelliteView.age = 0;
}

void port_satellite_view_shot(int32_t final_hit)
{
    satellite_view_start();
    satelliteView.final_hit = final_hit;
    satelliteView.scene = kSatelliteShot;
    satelliteView.age = 0;
}

void port_satellite_view_laser()
{
    satellite_view_start();
    satelliteView.scene = kSatelliteLaser;
    satelliteView.age = 0;
}

int port_satellite_view_busy()
{
    return satelliteView.scene >= kSatelliteShot ? 1 : 0;
}

void port_satellite_view_tick()
{
    SatelliteView& view = satelliteView;
    if (view.scene == kSatelliteOff)
        return;
    ++view.age;
    if (view.flash_age != 0)
        --view.flash_age;
    switch (view.scene) {
    case kSatelliteCharging:
        if (view.age % kSatelliteChargeSoundPeriod == 1)
            campaign_hooks().Sound_PlaySe(kSatelliteChargeSound);
        break;
    case kSatelliteShot:
        if (view.age == kSatelliteHitAge) {
            view.flash_age = kSatelliteFlashFrames;
            campaign_hooks().Sound_PlaySe(kSatelliteHitSound);
        } else if (view.age == kSatelliteShotEnd) {
            view.scene = view.final_hit != 0 ? kSatelliteDestruction : kSatelliteOrbit;
            view.age = 0;
            if (view.final_hit != 0) {
                campaign_hooks().port_audio_music_fade(kSatelliteGainFull, kSatelliteGainLow, kSatelliteGainFrames);
                campaign_hooks().Sound_PlaySe(kSatelliteFallSound);
            }
        }
        break;
    case kSatelliteLaser:
        if (view.age > kSatelliteLaserEnd) {
            view.scene = kSatelliteOrbit;
            view.age = 0;
        }
        break;
    case kSatelliteDestruction:
        if (view.age >= kSatelliteFallStart && view.age <= kSatelliteFallStart + kSatelliteFallFrames)
            view.body_y = kSatelliteBodyY
                + Math_Ease(1, 0, kSatelliteFallDepth, view.age - kSatelliteFallStart, kSatelliteFallFrames);
        if (view.age > kSatelliteFallEnd) {
            campaign_hooks().port_audio_music_fade(kSatelliteGainLow, kSatelliteGainFull, kSatelliteGainFrames);
            port_satellite_view_reset();
        }
        break;
    default: break;
    }
}
