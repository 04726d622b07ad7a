// The day banner: at the start of a player's turn a band in the army's colours glides in diagonally over the lower
// screen and fades to three-quarters, the three word glyphs and the day digits unfold one after another, everything
// holds, then folds away and fades out. It re-creates the handheld's background, blending and affine sprites for
// this one effect from the graphics of day.bin. While it runs it swallows the input and the turn change, the
// two-front switch, the campaign scripts and the computer player's end of turn wait for it.
//
// Stages: 0 idle, 1 open (6n + 34 frames), 2 hold (32 frames), 3 close (6n + 34 frames), 4 finished, where n is the
// number of day digits (1..3); the whole banner lasts 12n + 100 frames.
#pragma once

#include <cstdint>

// Stages of the banner.
inline constexpr uint32_t kDayStageIdle = 0;
inline constexpr uint32_t kDayStageOpen = 1;
inline constexpr uint32_t kDayStageHold = 2;
inline constexpr uint32_t kDayStageClose = 3;
inline constexpr uint32_t kDayStageFinished = 4;

// The running banner.
struct DayBannerTask {
    uint32_t frame; // frame counter of the stage
    uint32_t digit_count; // n, 1..3
    uint32_t digits; // 4 bits per digit, the most significant in the lowest nibble
    int32_t word_x; // X0 = 76 - 14n: x of the first word glyph
    int32_t digit_x; // X1 = 180 - 14n: x of the first digit
};

// The background state of the banner.
struct DayBannerGfx {
    int32_t scroll_x;
    int32_t scroll_y;
    uint32_t blend; // set while the band is blended
    int32_t eva; // band weight in sixteenths
    int32_t evb; // screen weight
};

// Enables or disables the banner for the run and stops a running one.
void port_day_banner_enable(int enabled);
// Stops a running banner and clears the skip state.
void port_day_banner_reset();
// Starts the banner for the current player at a turn start (nothing while disabled). An army byte outside 1..5
// faults "day banner army invalid".
void port_day_banner_start();
// 1 while enabled and in stages 1..3.
int port_day_banner_active();
// The stage.
uint32_t port_day_banner_stage();
// Skip and input swallowing: a newly pressed A, B or Start ends a running banner and swallows the keys until every
// key is released. 1 when the keys were consumed.
int port_day_banner_input(uint16_t keys);
// Steps and draws one frame into the lower screen (256 x 192, 0xAARRGGBB); 0, or -1 on a fault ("day banner OBJ
// raster failed" for a glyph whose tiles lie outside day.bin's OBJ tiles).
int port_day_banner_draw(uint32_t* pixels);

// The running banner's task and background state (read by the tests).
const DayBannerTask& port_day_banner_task();
const DayBannerGfx& port_day_banner_gfx();
// The number of glyphs queued by the last drawn frame.
uint32_t port_day_banner_queued();

// Clears the whole banner state; the banner is enabled again, as at start-up (start of each test).
void port_day_banner_module_reset();
