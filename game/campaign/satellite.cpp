#include "game/campaign/satellite.h"

#include "game/campaign/campaign_hooks.h"
#include "game/effects/sprite_record.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_objects.h"
#include "game/rules/play_records.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/strike_target.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/tiled_bg.h"
#include "platform/fs.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The battle side.
struct SatelliteBattle {
    int32_t missiles_left = kSatelliteMissiles; // hits the satellite can still take, 0 = destroyed
    uint32_t charge_frames = 0; // charge, 0..36000
    int32_t impact_frames = 0; // frames until the strike lands, 0 = none pending
};

// The satellite's map, the nearly-charged mark, the strike's delay, damage and pattern.
constexpr uint32_t kSatelliteMap = 242;
constexpr uint32_t kSatelliteNearlyCharged = 32399;
constexpr int32_t kSatelliteImpactFrames = 102;
constexpr int32_t kSatelliteStrikeDamage = 80;
constexpr uint32_t kSatelliteStrikePattern = 2;
// The strike is scored for player 4, the satellite's army, as the strike kind whose hit is the satellite's damage
// (80), over every cell whether seen or not.
// Fixed: the search scored for player 0 with the HP-damage kind of the strike powers (a hit of 30): player 0's team
// is 0, player 1's by default, so the satellite aimed at its own army's units and away from the player's, and
// reckoned with less than half its damage.
constexpr uint32_t kSatelliteStrikePlayer = 4;
constexpr uint32_t kSatelliteStrikeKind = 2;
constexpr uint32_t kSatelliteStrikeMode = 0;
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
// A fade's start at whatever gain the music has now.
constexpr int32_t kSatelliteGainCurrent = -1;

bool satellite_applies()
{
    const BattleState* state = port_current_battle();
    return state != nullptr && state->rules.game_kind == kGameKindCampaign
        && state->map_header_ptr->map_id == kSatelliteMap;
}

// The view's sprites: the body, the charging glow and the effects (sparks, shots, lasers, explosions); a sprite
// without animation data is free.
struct SatelliteEffect {
    PortRetailAiSprite sprite;
    int32_t x;
    int32_t y;
};
struct SatelliteSprites {
    PortRetailAiSprite body;
    PortRetailAiSprite glow;
    SatelliteEffect effects[12];
};

// The scene's art, read once on the first use of the view: the sprite tiles (the two files one after the other),
// the colour area of the sprite palettes (palettes 18 and 20 in a run of 32-byte palettes; the first 16 are the
// background's and unused), and the sky background.
struct SatelliteArt {
    bool loaded;
    uint8_t tiles[32768];
    uint8_t colours[1024];
    uint8_t sky_tiles[45056];
    uint8_t sky_map[4096];
    uint8_t sky_palette[512];
};

// The satellite's state (one record): the battle side, the view side, the view's sprites and the scene's art. The
// battle and the view start over with each campaign reset, the art with the program's resets alone.
struct SatelliteState {
    SatelliteBattle battle;
    SatelliteView view;
    SatelliteSprites sprites;
    SatelliteArt art;
};
SatelliteState satellite;

// Where each file of the art goes and how long it must be.
constexpr uint32_t kSatelliteBodyTiles = 8192;
constexpr uint32_t kSatelliteEffectTiles = 14144;
constexpr uint32_t kSatellitePaletteBytes = 32;
constexpr uint32_t kSatelliteBodyPalette = 18;
constexpr uint32_t kSatelliteEffectPalette = 20;
// The sky: 8 bits a pixel, 32 x 64 map cells.
constexpr uint32_t kSatelliteSkyBits = 8;
constexpr uint32_t kSatelliteSkyColumns = 32;
constexpr uint32_t kSatelliteSkyRows = 64;
// Animations: the body's (0 orbit, 1 broken) and the effects' (0 glow, 3 beam, 4 rising shot, 5 explosion,
// 6 spark, 7 laser).
constexpr uint32_t kSatelliteOrbitAnimation = 0;
constexpr uint32_t kSatelliteBrokenAnimation = 1;
constexpr uint32_t kSatelliteGlowAnimation = 0;
constexpr uint32_t kSatelliteBeamAnimation = 3;
constexpr uint32_t kSatelliteRisingAnimation = 4;
constexpr uint32_t kSatelliteExplosionAnimation = 5;
constexpr uint32_t kSatelliteSparkAnimation = 6;
constexpr uint32_t kSatelliteLaserAnimation = 7;
// Positions and timings of the scene's sprites.
constexpr int32_t kSatelliteCentreX = 128;
constexpr int32_t kSatelliteRisingY = 192;
constexpr int32_t kSatelliteRiseFrames = 16;
constexpr int32_t kSatelliteRiseStep = 8;
constexpr int32_t kSatelliteSparkHits = 2;
constexpr int32_t kSatelliteSparkPeriod = 8;
constexpr int32_t kSatelliteSparkX = 112;
constexpr int32_t kSatelliteSparkY = 44;
constexpr int32_t kSatelliteBlastPeriod = 20;
constexpr int32_t kSatelliteBlastX = 96;
constexpr int32_t kSatelliteBlastRise = 32;
constexpr int32_t kSatelliteBrokenAge = 222;
constexpr int32_t kSatelliteShakeEntries = 7;
// The destruction's white-out: from age 420, rising for 160 frames, held 30, fading over 50.
constexpr int32_t kSatelliteWhiteStart = 420;
constexpr int32_t kSatelliteWhiteRise = 160;
constexpr int32_t kSatelliteWhiteHold = 30;
constexpr int32_t kSatelliteWhiteEnd = 240;
constexpr uint32_t kSatelliteRandomMultiplier = 1664525;
constexpr uint32_t kSatelliteRandomIncrement = 1013904223;

// A whole ROM file decoded into `destination` when it is exactly `size` bytes.
bool satellite_unpack(uint8_t* destination, const char* name, uint32_t size)
{
    const std::string path = port_files_root() + "/bmap/" + name;
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    port_file_register(destination, size);
    const std::string rom_path = std::string("/bmap/") + name;
    return File_UnpackTo(destination, rom_path.c_str()) == size;
}

bool satellite_art_load()
{
    if (satellite.art.loaded)
        return true;
    SatelliteArt& art = satellite.art;
    const bool read = satellite_unpack(art.tiles, "085", kSatelliteBodyTiles)
        && satellite_unpack(art.tiles + kSatelliteBodyTiles, "087", kSatelliteEffectTiles)
        && satellite_unpack(art.sky_tiles, "08e", sizeof(art.sky_tiles))
        && satellite_unpack(art.sky_map, "08f", sizeof(art.sky_map))
        && read_palette("086", art.colours + kSatelliteBodyPalette * kSatellitePaletteBytes, kSatellitePaletteBytes)
            != 0
        && read_palette("088", art.colours + kSatelliteEffectPalette * kSatellitePaletteBytes, kSatellitePaletteBytes)
            != 0
        && read_palette("090", art.sky_palette, sizeof(art.sky_palette)) != 0;
    if (!read) {
        port_task_fault("Roziv Oviv scene resources unavailable");
        return false;
    }
    art.loaded = true;
    return true;
}

// Starts a sprite on animation n of an animation table (its size bounds the player's reads).
template <size_t Size>
void satellite_sprite_start(PortRetailAiSprite& sprite, const uint8_t (&data)[Size], uint32_t animation)
{
    campaign_hooks().PortRetailAiSprite_Init(&sprite, data, Size, 0, kSpriteFlagOffsets);
    if (animation != 0 && sprite.data != nullptr)
        campaign_hooks().PortRetailAiSprite_SetAnimation(&sprite, animation);
}

// Switches a sprite to another animation, starting it again when it had ended.
template <size_t Size>
void satellite_sprite_animation(PortRetailAiSprite& sprite, const uint8_t (&data)[Size], uint32_t animation)
{
    if (sprite.data == nullptr)
        satellite_sprite_start(sprite, data, animation);
    else
        campaign_hooks().PortRetailAiSprite_SetAnimation(&sprite, animation);
}

// One frame of a sprite's animation; false when it is free or its animation has ended.
bool satellite_sprite_advance(PortRetailAiSprite& sprite)
{
    return sprite.data != nullptr && campaign_hooks().PortRetailAiSprite_Advance(&sprite) != 0;
}

bool satellite_sprite_draw(uint32_t* screen, const PortRetailAiSprite& sprite, int32_t x, int32_t y)
{
    if (sprite.data == nullptr)
        return true;
    return campaign_hooks().PortCapture_RasterSceneSprite(
               screen, &sprite, x, y, satellite.art.tiles, satellite.art.colours)
        == 0;
}

// A new effect in the first free entry; with none free it is not shown.
void satellite_effect_add(uint32_t animation, int32_t x, int32_t y)
{
    for (SatelliteEffect& effect : satellite.sprites.effects) {
        if (effect.sprite.data != nullptr)
            continue;
        satellite_sprite_start(effect.sprite, port_direct_data_0213b8f0, animation);
        effect.x = x;
        effect.y = y;
        return;
    }
}

uint32_t satellite_random()
{
    satellite.view.cosmetic_rng = satellite.view.cosmetic_rng * kSatelliteRandomMultiplier + kSatelliteRandomIncrement;
    return satellite.view.cosmetic_rng;
}

// Moves every pixel's channels toward white by k / 16.
void satellite_whiten(uint32_t* screen, int32_t k)
{
    if (k <= 0)
        return;
    const uint32_t weight = static_cast<uint32_t>(k > 16 ? 16 : k);
    for (int32_t i = 0; i < kScreenWidth * kScreenHeight; ++i) {
        uint32_t pixel = 0xFF000000u;
        for (uint32_t shift = 0; shift < 24; shift += 8) {
            const uint32_t c = (screen[i] >> shift) & 0xFFu;
            pixel |= (c + (((255 - c) * weight) >> 4)) << shift;
        }
        screen[i] = pixel;
    }
}

// Unless a scene runs, reads the art (first use) and starts the orbit with the body on its first animation; false
// when the art cannot be read (no scene starts).
bool satellite_view_start()
{
    if (satellite.view.scene != kSatelliteOff)
        return true;
    if (!satellite_art_load())
        return false;
    satellite_sprite_start(satellite.sprites.body, port_direct_data_0213b8ac, kSatelliteOrbitAnimation);
    satellite.view.scene = kSatelliteOrbit;
    satellite.view.age = 0;
    return true;
}

void satellite_strike_lands()
{
    int16_t site[2] = { 0, 0 };
    if (Strike_FindBestSite(site, kSatelliteStrikePlayer, kSatelliteStrikeMode, kSatelliteStrikeKind) == 0)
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
    satellite.battle = SatelliteBattle {};
    port_satellite_view_reset();
}

// The art is read once for the whole run; tests start without it.
void port_satellite_art_reset()
{
    satellite.art = SatelliteArt {};
}

} // namespace
KEST_MODULE_RESET(Subsystem, port_satellite_art_reset)

void port_campaign_satellite_reset()
{
    satellite_reset_all();
}
KEST_MODULE_RESET(Subsystem, port_campaign_satellite_reset)

void port_campaign_satellite_restore(int32_t missiles_left, uint32_t charge_frames)
{
    // Fixed: counters from a damaged suspend file are held to their ranges.
    satellite.battle.missiles_left
        = missiles_left < 0 ? 0 : (missiles_left > kSatelliteMissiles ? kSatelliteMissiles : missiles_left);
    satellite.battle.charge_frames = charge_frames > kSatelliteFullCharge ? kSatelliteFullCharge : charge_frames;
    satellite.battle.impact_frames = 0;
    port_satellite_view_reset();
}

int32_t port_campaign_satellite_missiles_left()
{
    return satellite.battle.missiles_left;
}

uint32_t port_campaign_satellite_charge_frames()
{
    return satellite.battle.charge_frames;
}

int port_campaign_satellite_destroyed()
{
    return satellite.battle.missiles_left == 0 ? 1 : 0;
}

int port_campaign_satellite_nearly_charged()
{
    return satellite.battle.charge_frames > kSatelliteNearlyCharged ? 1 : 0;
}

int port_campaign_satellite_charged()
{
    return satellite.battle.charge_frames == kSatelliteFullCharge ? 1 : 0;
}

int port_campaign_satellite_busy()
{
    return satellite.battle.impact_frames != 0 && satellite_applies() ? 1 : 0;
}

void port_campaign_satellite_tick()
{
    if (!satellite_applies())
        return;
    if (satellite.battle.impact_frames != 0) {
        if (--satellite.battle.impact_frames == 0)
            satellite_strike_lands();
        return;
    }
    if (satellite.battle.missiles_left != 0 && rules::battle().rules.time_limit != 0
        && satellite.battle.charge_frames < kSatelliteFullCharge)
        ++satellite.battle.charge_frames;
}

void port_campaign_satellite_fire()
{
    satellite.battle.charge_frames = 0;
    satellite.battle.impact_frames = kSatelliteImpactFrames;
    port_satellite_view_laser();
    campaign_hooks().Sound_PlaySe(kSatelliteFireSound);
}

void port_campaign_satellite_charge()
{
    port_satellite_view_charge();
}

int port_campaign_satellite_can_launch(int32_t x, int32_t y)
{
    if (!satellite_applies() || satellite.battle.missiles_left == 0)
        return 0;
    const BattleState& state = rules::battle();
    uint32_t index = 0;
    if (!rules::cell_index(state, x, y, &index))
        return 0;
    return rules::attribute_kind(state.map_grid_ptr->terrain[index]) == kKindSilo ? 1 : 0;
}

void port_campaign_satellite_launch(int32_t x, int32_t y)
{
    satellite.battle.charge_frames = 0;
    BattleState& state = rules::battle();
    uint32_t index = 0;
    if (rules::cell_index(state, x, y, &index)) {
        state.map_grid_ptr->terrain[index] = kSatelliteUsedSilo;
        state.map_grid_ptr->tile_codes[index] = kSatelliteUsedSiloTile;
    }
    // Fixed: a launch after the destruction leaves the count at 0.
    if (satellite.battle.missiles_left > 0)
        --satellite.battle.missiles_left;
    PlayRecords_Increment(kSatelliteLaunchCounter, kSatelliteCounterCap);
    port_satellite_view_shot(satellite.battle.missiles_left == 0 ? 1 : 0);
    if (campaign_hooks().PortBlast_SatelliteSiloLaunch(x, y) == 0)
        campaign_hooks().Sound_PlaySe(kSatelliteSiloFailSound);
}

// ---- View ----------------------------------------------------------------------------------------------------------

const SatelliteView& port_satellite_view()
{
    return satellite.view;
}

void port_satellite_view_reset()
{
    satellite.view = SatelliteView {};
    satellite.view.body_y = kSatelliteBodyY;
    satellite.view.cosmetic_rng = kSatelliteSeed;
    satellite.sprites.body = PortRetailAiSprite {};
    satellite.sprites.glow = PortRetailAiSprite {};
    for (SatelliteEffect& effect : satellite.sprites.effects)
        effect = SatelliteEffect {};
}

void port_satellite_view_show()
{
    satellite_view_start();
}

void port_satellite_view_charge()
{
    if (satellite.view.scene != kSatelliteOff && satellite.view.scene != kSatelliteOrbit)
        return;
    if (!satellite_view_start())
        return;
    satellite_sprite_start(satellite.sprites.glow, port_direct_data_0213b8f0, kSatelliteGlowAnimation);
    satellite.view.scene = kSatelliteCharging;
    satellite.view.age = 0;
}

void port_satellite_view_shot(int32_t final_hit)
{
    if (!satellite_view_start())
        return;
    satellite.view.final_hit = final_hit;
    satellite.view.scene = kSatelliteShot;
    satellite.view.age = 0;
    satellite_effect_add(kSatelliteRisingAnimation, kSatelliteCentreX, kSatelliteRisingY);
}

void port_satellite_view_laser()
{
    if (!satellite_view_start())
        return;
    satellite.view.scene = kSatelliteLaser;
    satellite.view.age = 0;
    satellite_effect_add(kSatelliteLaserAnimation, kSatelliteCentreX, kSatelliteBodyY);
    satellite_effect_add(kSatelliteBeamAnimation, kSatelliteCentreX, kSatelliteBodyY);
}

int port_satellite_view_busy()
{
    return satellite.view.scene >= kSatelliteShot ? 1 : 0;
}

void port_satellite_view_tick()
{
    SatelliteView& view = satellite.view;
    if (view.scene == kSatelliteOff)
        return;
    ++view.age;
    if (view.flash_age != 0)
        --view.flash_age;
    satellite_sprite_advance(satellite.sprites.body);
    for (SatelliteEffect& effect : satellite.sprites.effects) {
        if (effect.sprite.data == nullptr)
            continue;
        const bool rising = view.scene == kSatelliteShot && effect.y == kSatelliteRisingY;
        if (!satellite_sprite_advance(effect.sprite) && !(rising && view.age <= kSatelliteRiseFrames))
            effect = SatelliteEffect {};
    }
    switch (view.scene) {
    case kSatelliteOrbit:
        if (satellite.battle.missiles_left <= kSatelliteSparkHits && view.age % kSatelliteSparkPeriod == 0) {
            const uint32_t first = satellite_random();
            const uint32_t second = satellite_random();
            satellite_effect_add(kSatelliteSparkAnimation, kSatelliteSparkX + static_cast<int32_t>((second >> 16) & 31),
                kSatelliteSparkY + static_cast<int32_t>((first >> 16) & 31));
        }
        break;
    case kSatelliteCharging:
        if (view.age % kSatelliteChargeSoundPeriod == 1)
            campaign_hooks().Sound_PlaySe(kSatelliteChargeSound);
        if (!satellite_sprite_advance(satellite.sprites.glow))
            satellite_sprite_start(satellite.sprites.glow, port_direct_data_0213b8f0, kSatelliteGlowAnimation);
        break;
    case kSatelliteShot:
        if (view.age == kSatelliteHitAge) {
            satellite_effect_add(kSatelliteExplosionAnimation, kSatelliteCentreX, kSatelliteBodyY);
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
        // The orbit goes on with the laser's age (unlike after a shot), so its sparks keep the laser's count.
        if (view.age > kSatelliteLaserEnd)
            view.scene = kSatelliteOrbit;
        break;
    case kSatelliteDestruction:
        if (view.age <= kSatelliteFallStart + kSatelliteFallFrames) {
            if (view.age % kSatelliteBlastPeriod == 0 && view.body_y < kScreenHeight) {
                const uint32_t first = satellite_random();
                const uint32_t second = satellite_random();
                satellite_effect_add(kSatelliteExplosionAnimation,
                    kSatelliteBlastX + static_cast<int32_t>((first >> 16) & 63),
                    view.body_y + static_cast<int32_t>((second >> 16) & 63) - kSatelliteBlastRise);
            }
            if (view.age >= kSatelliteFallStart)
                view.body_y = kSatelliteBodyY
                    + Math_Ease(1, 0, kSatelliteFallDepth, view.age - kSatelliteFallStart, kSatelliteFallFrames);
            if (view.age == kSatelliteBrokenAge)
                satellite_sprite_animation(
                    satellite.sprites.body, port_direct_data_0213b8ac, kSatelliteBrokenAnimation);
        }
        if (view.age > kSatelliteFallEnd) {
            campaign_hooks().port_audio_music_fade(kSatelliteGainCurrent, kSatelliteGainFull, kSatelliteGainFrames);
            port_satellite_view_reset();
        }
        break;
    default: break;
    }
}

int port_satellite_view_draw(uint32_t* screen)
{
    const SatelliteView& view = satellite.view;
    if (view.scene == kSatelliteOff)
        return 0;
    if (port_text_bg(satellite.art.sky_tiles, sizeof(satellite.art.sky_tiles), satellite.art.sky_map,
            sizeof(satellite.art.sky_map), satellite.art.sky_palette, sizeof(satellite.art.sky_palette),
            kSatelliteSkyBits, kSatelliteSkyColumns, kSatelliteSkyRows, 0, 0, screen)
        != 0)
        return -1;
    if (view.body_y < kScreenHeight) {
        int32_t dx = 0;
        int32_t dy = 0;
        if (view.scene == kSatelliteDestruction && view.age < kSatelliteFallStart + kSatelliteFallFrames) {
            const auto* shake = reinterpret_cast<const int8_t*>(port_direct_gEffectSceneShakeOffsets);
            dx = shake[2 * (view.age % kSatelliteShakeEntries)];
            dy = shake[2 * (view.age % kSatelliteShakeEntries) + 1];
        }
        if (!satellite_sprite_draw(screen, satellite.sprites.body, kSatelliteCentreX + dx, view.body_y + dy))
            return -1;
    }
    if (view.scene == kSatelliteCharging
        && !satellite_sprite_draw(screen, satellite.sprites.glow, kSatelliteCentreX, view.body_y))
        return -1;
    for (const SatelliteEffect& effect : satellite.sprites.effects) {
        if (effect.sprite.data == nullptr)
            continue;
        int32_t y = effect.y;
        if (view.scene == kSatelliteShot && effect.y == kSatelliteRisingY) {
            if (view.age > kSatelliteRiseFrames)
                continue;
            y = kSatelliteRisingY - kSatelliteRiseStep * view.age;
        }
        if (!satellite_sprite_draw(screen, effect.sprite, effect.x, y))
            return -1;
    }
    if (view.flash_age != 0)
        satellite_whiten(
            screen, view.flash_age <= 2 ? 8 * view.flash_age : 4 * (kSatelliteFlashFrames - view.flash_age));
    if (view.scene == kSatelliteDestruction && view.age >= kSatelliteWhiteStart) {
        const int32_t t = view.age - kSatelliteWhiteStart;
        int32_t k = 0;
        if (t < kSatelliteWhiteRise)
            k = t / 10;
        else if (t < kSatelliteWhiteRise + kSatelliteWhiteHold)
            k = 16;
        else
            k = (kSatelliteWhiteEnd - t) * 16 / 50;
        satellite_whiten(screen, k);
    }
    return 1;
}

int read_palette(const char* name, uint8_t* buffer, uint32_t length)
{
    const std::string path = port_files_root() + "/bmap/" + name;
    if (path.size() >= kAssetPathLimit)
        return 0;
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return 0;
    const size_t read = std::fread(buffer, 1, length, file);
    std::fclose(file);
    return read == length ? 1 : 0;
}
