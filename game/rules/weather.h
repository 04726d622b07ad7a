// Weather of the current front: the weather fields of the map header, the per-front WeatherState (three chances and
// the days left of a special weather per player), the daily pick of the turn change, the weather of CO powers and
// campaign scripts, and the overlay drawn over the battle map (falling snow, rain and sand, birds in clear weather).
//
// Weather values are those of battle_state.h: 0 clear, 1 snow, 2 rain (counts as fog), 3 sand; the setting 4 means
// random; 254 is the snow of a CO power, which lasts two days. A non-clear weather that is not the map's own lasts
// until every player in play has used up its days, then the map's base weather returns.
#pragma once

#include <cstdint>

// The sizes of the overlay graphics unpacked from the ROM tree: three 4-bit tile images (snow, rain, sand) and
// four 8 x 16 bird frames.
inline constexpr uint32_t kWeatherImageCount = 3;
inline constexpr uint32_t kWeatherImageSize = 1024;
inline constexpr uint32_t kWeatherBirdTilesSize = 256;
// The ROM files of the overlay: the three images, then the bird frames.
inline constexpr const char* kWeatherImageFiles[kWeatherImageCount] = { "/bmap/0b0", "/bmap/0b1", "/bmap/0b2" };
inline constexpr const char* kWeatherBirdFile = "/bmap/0b3";
// Particles of the overlay (even frames draw 0..15, odd frames 16..31) and the birds.
inline constexpr uint32_t kWeatherParticles = 32;
inline constexpr uint32_t kWeatherParticleKinds = 16;
inline constexpr uint32_t kWeatherBirds = 4;

// --- Setting and chances ------------------------------------------------------------------------------------------

// Base, current and next weather := weather; the random flag := 0.
void SetMapWeather(uint32_t weather);
// The Versus setup's weather: 0..3 fixed, 4 random (clear with the random flag set); then the chances are reset.
// A setting above 4 faults "invalid native weather setting" and changes nothing.
void port_weather_configure(uint32_t setting);
// Weather_ResetChances, at battle preparation.
void port_weather_reset();
// Each of the three chances := 2 + the number of players 1..4 whose controller is 0 (absent); the days left of
// players 1..4 := 0.
void Weather_ResetChances();

// --- The daily pick ---------------------------------------------------------------------------------------------

// The weather of the next turn: from clear with the random flag a roll of Rng_RollTier over the snow, snow + rain
// and snow + rain + sand chances (1 snow, 2 rain, 3 sand, else clear); clear without it stays clear; any other
// weather returns to the base weather once it is not the map's own (or the weather is random) and
// Weather_TickDays answers 1, else it stays.
uint32_t Weather_PickNext();
// Counts down the current player's days left (when not 0); 0 while they are still not 0 or another player in play
// has days left, else 1.
int Weather_TickDays();
// Next weather := Weather_PickNext (a human player's turn end).
void port_weather_prepare_next();
// The turn change: the Versus sand rule, then Weather_SetDaysIfChanged(next) and current := next.
void port_weather_apply_next();
// After a battle is restored: the Versus sand rule alone. In a free battle whose weather is fixed clear, a current
// sand becomes clear and a queued sand the (corrected) current weather, with the diagnostic line "Versus weather:
// discarded Sand under fixed Clear (current %u, queued %u)".
void port_weather_restore_versus();

// --- Special weather --------------------------------------------------------------------------------------------

// Every player in play gets 2 days left for 254 (the snow of a power), else 1.
void Weather_SetDays(uint32_t weather);
// Weather_SetDays when the weather is 254, or non-zero and different from the current weather.
void Weather_SetDaysIfChanged(uint32_t weather);
// 254 gives 1 (snow); every other value is returned unchanged.
uint32_t Weather_ResolvePowerSnow(uint32_t weather);
// A CO power's weather: Weather_SetDays; current := next := Weather_ResolvePowerSnow(weather).
void port_weather_power(uint32_t weather);
// A campaign script's weather: SetMapWeather, Weather_SetDays, current := Weather_ResolvePowerSnow(weather).
void Weather_Change(uint32_t weather);
// The handheld game's empty weather hook.
void func_020d2190();

// --- Overlay ------------------------------------------------------------------------------------------------------

// Registers the three images (1,024 bytes each) and the bird frames (256 bytes) as ROM file destinations and unpacks
// "/bmap/0b0".."/bmap/0b3" into them. 0, or -1 when a file is missing, damaged or shorter than its destination, or
// when the running task has been halted by a fault.
int port_weather_init();
// Draws the birds, then (snow, rain or sand) the particles of this frame over a lower-screen buffer of 256 S x 192 S
// pixels (0xAARRGGBB, row stride 256 S): each sprite pixel becomes an S x S block. Nothing for S = 0.
void port_weather_draw(uint32_t* pixels, uint32_t scale, int32_t scroll_x, int32_t scroll_y);
// The bird pass alone: four birds in clear weather on land 0, never in game kind 4.
void port_weather_draw_birds(uint32_t* pixels, uint32_t scale, int32_t scroll_x, int32_t scroll_y);
// The output pixels written by the last particle pass and the last bird pass (0 when none).
uint32_t port_weather_pixels();
uint32_t port_weather_bird_pixels();

// The overlay's state reset: images, bird frames and both pixel counts cleared (new run, each test).
void port_weather_overlay_reset();
