#include "game/rules/weather.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/units.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/base/sprite_sizes.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_runtime.h"

#include <cstring>

using namespace rules;

namespace {

// Each chance starts at this many percent, plus one for every absent player.
constexpr uint8_t kChanceBase = 2;
// Days left given by a special weather: the snow of a power lasts two days, any other one day.
constexpr uint8_t kPowerSnowDays = 2;
constexpr uint8_t kSpecialDays = 1;
// The setting above which a Versus weather setting is invalid.
constexpr uint32_t kLastSetting = kWeatherRandom;

// The overlay covers the screen (256 x 192 output blocks); particles and birds wrap at 256.
constexpr uint32_t kWrap256 = 255;
// Particle sprites: a 4-u16 sprite record holds the shape in bits 14-15 of its second word (3 = none), the size in
// bits 14-15 of its third and the first tile in bits 0-9 of its fourth.
constexpr uint32_t kShapeNone = 3;
constexpr uint32_t kFirstTileMask = 0x3FF;
constexpr uint32_t kSpriteVariants = 3;
// Horizontal speed factors of rain and sand, the vertical one of rain, and sand's left shift.
constexpr uint32_t kRainSpeedX = 3;
constexpr uint32_t kRainSpeedY = 8;
constexpr uint32_t kSandSpeedX = 20;
constexpr int32_t kSandShiftX = 16;
// The hash seed of particles and birds: map id x 97 + index (birds: + front x 65536 + 0xB17D0000).
constexpr uint32_t kMapIdHashFactor = 97;
constexpr uint32_t kBirdHashFront = 65536;
constexpr uint32_t kBirdHashSeed = 0xB17D0000u;
constexpr uint32_t kBirdFrameSeed = 0x91A2B3C4u;
// Bird velocities in 1/256 map pixel per frame.
constexpr int32_t kBirdVelocity[kWeatherBirds][2] = { { 48, -80 }, { 96, -32 }, { 64, -112 }, { 128, -32 } };
// The flight area: maps of at most 32 cells wrap at 512 map pixels, larger ones at 1,024; maps below 32 cells mask
// the hash to 0..511, others to 0..1023.
constexpr uint32_t kBirdSmallMapCells = 32;
constexpr uint32_t kBirdSmallWrap = 512;
constexpr uint32_t kBirdLargeWrap = 1024;
// A bird sprite is 8 x 16 pixels (two tiles), drawn 8 pixels up and left of its point.
constexpr int32_t kBirdWidth = 8;
constexpr int32_t kBirdHeight = 16;
constexpr int32_t kBirdOffset = 8;
constexpr int32_t kBirdWrapY = 256;
// Bird frames: the cycle and the tiles of its parts.
constexpr uint32_t kBirdCycleMod = 255;
constexpr uint32_t kBirdCycle = 107;
// The land byte bits that must be clear for birds.
constexpr uint8_t kBirdLandMask = 0x7F;
// 4-bit tiles: 32 bytes, rows of 4 bytes.
constexpr uint32_t kTileBytes4 = 32;
constexpr uint32_t kTileRowBytes4 = 4;

// The weather overlay's art and counts (one record; port_weather_overlay_reset assigns a default one).
struct WeatherOverlayState {
    // The three tile images (snow, rain, sand), unpacked by port_weather_init.
    uint8_t images[kWeatherImageCount][kWeatherImageSize];
    // The four bird frames, two 8 x 8 tiles each.
    uint8_t bird_tiles[kWeatherBirdTilesSize];
    // Output pixels written by the last particle pass and the last bird pass.
    uint32_t changed;
    uint32_t bird_changed;
};
WeatherOverlayState weather_overlay;

MapHeader& header()
{
    return *battle().map_header_ptr;
}

WeatherState& weather_state()
{
    return *port_current_weather();
}

// The overlay's hash of a 32-bit value.
uint32_t overlay_hash(uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    v ^= v >> 16;
    return v;
}

// Colour index 1..15 of the overlay palette (two BGR555 colours per u32, the even index in the low half) as
// 0xFFRRGGBB, each channel c widened to (c << 3) | (c >> 2).
uint32_t palette_colour(uint32_t index)
{
    uint32_t pair = art_data_02139248_u32[index / 2];
    uint32_t colour = index % 2 == 0 ? pair & 0xFFFFu : pair >> 16;
    return bgr555_repeated(colour);
}

// Fills the S x S block of sprite pixel (sx, sy) (in 256 x 192 screen units) with a colour; false when the block
// lies outside the screen.
bool put_block(uint32_t* pixels, uint32_t scale, int32_t sx, int32_t sy, uint32_t colour)
{
    if (sx < 0 || sy < 0 || sx >= kScreenWidth || sy >= kScreenHeight)
        return false;
    const uint32_t stride = static_cast<uint32_t>(kScreenWidth) * scale;
    uint32_t* row = pixels + static_cast<uint32_t>(sy) * scale * stride + static_cast<uint32_t>(sx) * scale;
    for (uint32_t by = 0; by < scale; ++by, row += stride)
        for (uint32_t bx = 0; bx < scale; ++bx)
            row[bx] = colour;
    return true;
}

// Nibble (px AND 1) of a byte: the left pixel of a pair is the low nibble.
uint32_t nibble(uint8_t byte, uint32_t px)
{
    return nibble_pixel(byte, px);
}

// Draws one particle sprite record of an image at (x, y); answers the output pixels written.
uint32_t draw_sprite(
    uint32_t* pixels, uint32_t scale, const uint16_t* sprite, const uint8_t* image, int32_t x, int32_t y)
{
    uint32_t shape = sprite[1] >> 14;
    if (shape == kShapeNone)
        return 0;
    uint32_t size = sprite[2] >> 14;
    uint32_t width = kSpriteSizes[shape][size][0];
    uint32_t height = kSpriteSizes[shape][size][1];
    uint32_t first = sprite[3] & kFirstTileMask;
    uint32_t written = 0;
    for (uint32_t py = 0; py < height; ++py) {
        for (uint32_t px = 0; px < width; ++px) {
            uint32_t at
                = (first + px / 8 + (py / 8) * (width / 8)) * kTileBytes4 + (py % 8) * kTileRowBytes4 + (px % 8) / 2;
            if (at >= kWeatherImageSize)
                continue;
            uint32_t index = nibble(image[at], px);
            if (index == 0)
                continue;
            if (put_block(
                    pixels, scale, x + static_cast<int32_t>(px), y + static_cast<int32_t>(py), palette_colour(index)))
                written += scale * scale;
        }
    }
    return written;
}

// The Versus sand rule: in a free battle whose weather is fixed clear, sand is discarded from the current and the
// queued weather.
void discard_versus_sand()
{
    BattleState& state = battle();
    MapHeader& map = *state.map_header_ptr;
    if (state.rules.game_kind != kGameKindFreeBattle || map.random_weather != 0 || map.base_weather != kWeatherClear)
        return;
    if (map.weather != kWeatherSand && map.next_weather != kWeatherSand)
        return;
    port_diagnostic("Versus weather: discarded Sand under fixed Clear (current %u, queued %u)",
        static_cast<unsigned>(map.weather), static_cast<unsigned>(map.next_weather));
    if (map.weather == kWeatherSand)
        map.weather = kWeatherClear;
    if (map.next_weather == kWeatherSand)
        map.next_weather = map.weather;
}

} // namespace

// --- Setting and chances ------------------------------------------------------------------------------------------

void SetMapWeather(uint32_t weather)
{
    MapHeader& map = header();
    map.base_weather = static_cast<uint8_t>(weather);
    map.weather = static_cast<uint8_t>(weather);
    map.next_weather = static_cast<uint8_t>(weather);
    map.random_weather = 0;
}

void port_weather_configure(uint32_t setting)
{
    if (setting > kLastSetting) {
        port_diagnostic("Weather: setting %u not in 0..%u", setting, static_cast<unsigned>(kLastSetting));
        port_task_fault("invalid native weather setting");
        return;
    }
    SetMapWeather(setting == kWeatherRandom ? static_cast<uint32_t>(kWeatherClear) : setting);
    header().random_weather = setting == kWeatherRandom ? 1 : 0;
    Weather_ResetChances();
}

void port_weather_reset()
{
    Weather_ResetChances();
}

void Weather_ResetChances()
{
    const BattleState& state = battle();
    uint8_t chance = kChanceBase;
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        if (state.players_ptr[player].controller == kControllerAbsent)
            ++chance;
    WeatherState& weather = weather_state();
    weather.sand_chance = chance;
    weather.rain_chance = chance;
    weather.snow_chance = chance;
    std::memset(weather.special_days, 0, sizeof(weather.special_days));
}

// --- The daily pick ---------------------------------------------------------------------------------------------

uint32_t Weather_PickNext()
{
    const MapHeader& map = header();
    if (map.weather == kWeatherClear) {
        if (map.random_weather == 0)
            return kWeatherClear;
        const WeatherState& weather = weather_state();
        uint32_t snow = weather.snow_chance;
        uint32_t rain = snow + weather.rain_chance;
        uint32_t sand = rain + weather.sand_chance;
        return static_cast<uint32_t>(Rng_RollTier(snow, rain, sand));
    }
    if ((map.weather != map.base_weather || map.random_weather != 0) && Weather_TickDays() != 0)
        return map.base_weather;
    return map.weather;
}

int Weather_TickDays()
{
    const BattleState& state = battle();
    WeatherState& weather = weather_state();
    uint32_t current = state.current_player;
    if (is_player(current)) {
        uint8_t& days = weather.special_days[current - 1];
        if (days != 0) {
            --days;
            if (days != 0)
                return 0;
        }
    }
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        if (player != current && Player_IsInGame(player) && weather.special_days[player - 1] != 0)
            return 0;
    return 1;
}

void port_weather_prepare_next()
{
    uint32_t next = Weather_PickNext();
    header().next_weather = static_cast<uint8_t>(next);
}

void port_weather_apply_next()
{
    discard_versus_sand();
    uint32_t next = header().next_weather;
    Weather_SetDaysIfChanged(next);
    header().weather = static_cast<uint8_t>(next);
}

void port_weather_restore_versus()
{
    discard_versus_sand();
}

// --- Special weather --------------------------------------------------------------------------------------------

void Weather_SetDays(uint32_t weather)
{
    uint8_t days = weather == kWeatherPowerSnow ? kPowerSnowDays : kSpecialDays;
    WeatherState& state = weather_state();
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        if (Player_IsInGame(player))
            state.special_days[player - 1] = days;
}

void Weather_SetDaysIfChanged(uint32_t weather)
{
    if (weather == kWeatherPowerSnow || (weather != kWeatherClear && weather != header().weather))
        Weather_SetDays(weather);
}

uint32_t Weather_ResolvePowerSnow(uint32_t weather)
{
    return weather == kWeatherPowerSnow ? static_cast<uint32_t>(kWeatherSnow) : weather;
}

void port_weather_power(uint32_t weather)
{
    Weather_SetDays(weather);
    uint8_t resolved = static_cast<uint8_t>(Weather_ResolvePowerSnow(weather));
    header().weather = resolved;
    header().next_weather = resolved;
}

void Weather_Change(uint32_t weather)
{
    SetMapWeather(weather);
    Weather_SetDays(weather);
    header().weather = static_cast<uint8_t>(Weather_ResolvePowerSnow(weather));
}

void func_020d2190() { }

// --- Overlay ------------------------------------------------------------------------------------------------------

int port_weather_init()
{
    for (uint32_t k = 0; k < kWeatherImageCount; ++k) {
        port_file_register(weather_overlay.images[k], kWeatherImageSize);
        // Fixed: an image file shorter than its 1,024 bytes fails like a missing one instead of leaving the rest of
        // the image from the previous battle.
        if (File_UnpackKept(weather_overlay.images[k], kWeatherImageFiles[k]) != kWeatherImageSize)
            return -1;
    }
    port_file_register(weather_overlay.bird_tiles, kWeatherBirdTilesSize);
    if (File_UnpackKept(weather_overlay.bird_tiles, kWeatherBirdFile) != kWeatherBirdTilesSize)
        return -1;
    return PortTask_IsHalted() != 0 ? -1 : 0;
}

void port_weather_draw_birds(uint32_t* pixels, uint32_t scale, int32_t scroll_x, int32_t scroll_y)
{
    weather_overlay.bird_changed = 0;
    const BattleState& state = battle();
    const MapHeader& map = *state.map_header_ptr;
    if (pixels == nullptr || scale == 0 || map.weather != kWeatherClear || (map.land & kBirdLandMask) != 0
        || state.rules.game_kind == kGameKindOther)
        return;
    const uint32_t frame = rules_hooks().MainLoop_GetFrameCount();
    const uint32_t wrap_x = map.width <= kBirdSmallMapCells ? kBirdSmallWrap : kBirdLargeWrap;
    const uint32_t wrap_y = map.height <= kBirdSmallMapCells ? kBirdSmallWrap : kBirdLargeWrap;
    const uint32_t mask_x = (map.width < kBirdSmallMapCells ? kBirdSmallWrap : kBirdLargeWrap) - 1;
    const uint32_t mask_y = (map.height < kBirdSmallMapCells ? kBirdSmallWrap : kBirdLargeWrap) - 1;
    uint32_t written = 0;
    for (uint32_t bird = 0; bird < kWeatherBirds; ++bird) {
        uint32_t h
            = overlay_hash(map.map_id * kMapIdHashFactor + bird + current_front() * kBirdHashFront + kBirdHashSeed);
        uint32_t vx = static_cast<uint32_t>(kBirdVelocity[bird][0]);
        uint32_t vy = static_cast<uint32_t>(kBirdVelocity[bird][1]);
        // The low bits after the shift are the same for a logical and an arithmetic shift of the sum.
        int32_t x = static_cast<int32_t>(((frame * vx + (h & mask_x) * 256u) >> 8) & (wrap_x - 1)) - scroll_x;
        int32_t y = static_cast<int32_t>(((((h >> 16) & mask_y) * 256u + frame * vy) >> 8) & (wrap_y - 1)) - scroll_y;
        if (x < 0 || x >= kScreenWidth || y < 0 || y >= kBirdWrapY)
            continue;
        uint32_t h2 = overlay_hash(h ^ kBirdFrameSeed);
        uint32_t v = (frame + h2 % kBirdCycleMod) % kBirdCycle;
        uint32_t first_tile = v < 9 ? 0 : v < 15 ? 2 : (v >= 23 && v <= 32) ? 6 : 4;
        int32_t left = x - kBirdOffset;
        int32_t top = y - kBirdOffset;
        if (top >= kScreenHeight)
            top -= kBirdWrapY;
        for (int32_t py = 0; py < kBirdHeight; ++py) {
            for (int32_t px = 0; px < kBirdWidth; ++px) {
                uint32_t at = (first_tile + static_cast<uint32_t>(py) / 8) * kTileBytes4
                    + (static_cast<uint32_t>(py) % 8) * kTileRowBytes4 + static_cast<uint32_t>(px) / 2;
                uint32_t index = nibble(weather_overlay.bird_tiles[at], static_cast<uint32_t>(px));
                if (index != 0 && put_block(pixels, scale, left + px, top + py, palette_colour(index)))
                    written += scale * scale;
            }
        }
    }
    weather_overlay.bird_changed = written;
}

void port_weather_draw(uint32_t* pixels, uint32_t scale, int32_t scroll_x, int32_t scroll_y)
{
    weather_overlay.changed = 0;
    const BattleState& state = battle();
    const MapHeader& map = *state.map_header_ptr;
    const uint32_t weather = map.weather;
    port_weather_draw_birds(pixels, scale, scroll_x, scroll_y);
    if (pixels == nullptr || weather < kWeatherSnow || weather > kWeatherSand || scale == 0)
        return;
    const uint32_t frame = rules_hooks().MainLoop_GetFrameCount();
    const uint8_t* image = weather_overlay.images[weather - 1];
    const uint32_t first = frame % 2 == 0 ? 0 : kWeatherParticleKinds;
    uint32_t written = 0;
    for (uint32_t particle = first; particle < first + kWeatherParticleKinds; ++particle) {
        const uint32_t k = particle % kWeatherParticleKinds;
        const uint32_t speed_x = art_gWeatherParticleSpeeds_u16[3 * k];
        uint32_t speed_y = art_gWeatherParticleSpeeds_u16[3 * k + 1];
        const uint32_t variant = art_gWeatherParticleSpeeds_u16[3 * k + 2];
        const uint32_t h = overlay_hash(map.map_id * kMapIdHashFactor + particle);
        const uint16_t* sprite = nullptr;
        uint32_t move_x = 0;
        int32_t shift_x = 0;
        if (weather == kWeatherSand) {
            sprite = art_gWeatherSandSprite_u16;
            move_x = kSandSpeedX * speed_x * frame;
            shift_x = kSandShiftX;
        } else {
            // Fixed: a sprite variant beyond the three sprites of the table is not drawn.
            if (variant >= kSpriteVariants)
                continue;
            if (weather == kWeatherSnow) {
                sprite = art_gWeatherSnowSprites_u16_4[variant];
                move_x = speed_x * frame;
            } else {
                sprite = art_gWeatherRainSprites_u16_4[variant];
                speed_y *= kRainSpeedY;
                move_x = kRainSpeedX * speed_x * frame;
            }
        }
        int32_t x = static_cast<int32_t>((((h + move_x) >> 8) - static_cast<uint32_t>(scroll_x)) & kWrap256) - shift_x;
        int32_t y = static_cast<int32_t>((((h >> 16) + speed_y * frame) >> 8) - static_cast<uint32_t>(scroll_y))
            & static_cast<int32_t>(kWrap256);
        written += draw_sprite(pixels, scale, sprite, image, x, y);
    }
    weather_overlay.changed = written;
}

uint32_t port_weather_pixels()
{
    return weather_overlay.changed;
}

uint32_t port_weather_bird_pixels()
{
    return weather_overlay.bird_changed;
}

void port_weather_overlay_reset()
{
    weather_overlay = WeatherOverlayState {};
}
KEST_MODULE_RESET(Rules, port_weather_overlay_reset)
