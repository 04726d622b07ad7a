// The battle result screen, shown on both screens once a match is decided (campaign, War Room, Versus and Survival
// battles alike). It runs in stages:
//   0 the outcome: a fade from white, the winning side's faces on the upper screen and the others' on the lower,
//     the win and lose banners; a confirm starts the outro;
//   1 outside Versus, when the winner has a CO: the victory page with the CO's (and tag partner's) portrait, name
//     and win quote;
//   2 the statistics page of each army in play (Left and Right choose the army, Down and Up the list of units lost
//     or built);
//   3 in campaign and War Room battles only: the score card, whose counters count up one point a frame (a confirm
//     skips to the end, the next one leaves).
// Survival battles leave from stage 0. The match layer of the battle model opens the screen, passes it the keys and
// draws it; it draws the score card's frame itself and calls port_front_result_draw_score for its counters.
//
// Frame numbers count lower-screen draws of the current stage (60 a second). With F the larger of the two face
// counts, D = 6 F + 12 when there is any face, else 0: the confirm of stage 0 is taken from frame D + 96 (a
// Survival battle leaves from D + 109), the outro lasts D + 64 frames, stages 1 and 2 take a confirm after frame 23.
#pragma once

#include "game/front/front_assets.h"

#include <cstdint>

// Sizes of the screen's images and lists.
inline constexpr uint32_t kResultArmies = 4;
inline constexpr uint32_t kResultFaces = 8;
inline constexpr uint32_t kResultFaceBytes = 1152;
inline constexpr uint32_t kResultPortraitBytes = 13824;
inline constexpr uint32_t kResultNameBytes = 512;
// A face's CO byte (the low byte of a CO slot word): the CO in bits 0-6, bit 7 for the clone palettes.
inline constexpr uint32_t kResultCoMask = 0x7F;
inline constexpr uint32_t kResultCloneBit = 0x80;
inline constexpr uint32_t kResultCoByteMask = 0xFF;

// Stages.
inline constexpr uint32_t kResultOutcome = 0;
inline constexpr uint32_t kResultVictory = 1;
inline constexpr uint32_t kResultStatistics = 2;
inline constexpr uint32_t kResultScore = 3;

// The screen's one record; port_front_result_start clears it whole.
struct ResultViewState {
    uint32_t open; // 1 while the view is open
    uint32_t intro_done; // the player confirmed the outcome: the outro runs
    uint32_t versus; // the battle is a Versus battle
    uint32_t stage; // kResultOutcome .. kResultScore
    uint32_t frame; // lower-screen draws of this stage (stage 3: input calls)
    uint32_t upper_frame; // frame as the last lower-screen draw found it; both screens animate by it
    uint32_t scroll; // advanced by every lower-screen draw
    uint32_t previous_scroll; // its value before the last advance; scrolls the Versus wallpaper
    uint32_t previous_keys; // the keys of the last input call; all held when opened
    uint32_t portrait_count; // 0 none, 1 CO, 2 CO and tag partner
    int32_t winner; // the winning player, 0 none
    uint32_t speed; // the score card
    uint32_t power;
    uint32_t technique;
    uint32_t largest; // the largest of the three
    uint32_t total;
    uint32_t rank; // 2..5
    uint32_t score_ready; // the score card's count-up has ended
    uint32_t selected_army; // index into armies (statistics page)
    uint32_t list_page; // 0 units built, 1 units lost
    uint32_t armies[kResultArmies]; // the players in play, in player order
    uint32_t army_count;
    uint32_t happy[kResultFaces]; // CO bytes of the winning team, CO before partner
    uint32_t happy_count;
    uint32_t sad[kResultFaces]; // CO bytes of the other teams
    uint32_t sad_count;
    uint32_t co; // CO and tag-partner bytes of the portrait army (bit 7: alternate colours)
    uint32_t partner;
    int32_t quote[2]; // win-quote text ids of the CO and the partner
    uint32_t co_name_size;
    uint32_t partner_name_size;
    uint8_t co_portrait[kResultPortraitBytes];
    uint8_t partner_portrait[kResultPortraitBytes];
    uint8_t co_name[kResultNameBytes];
    uint8_t partner_name[kResultNameBytes];
    uint8_t happy_images[kResultFaces][kResultFaceBytes];
    uint8_t sad_images[kResultFaces][kResultFaceBytes];
    TiledBackground wallpaper1; // the CO's wallpaper (lower screen of the victory page)
    TiledBackground wallpaper2; // the partner's, or the CO's (upper screen)
};

extern ResultViewState result_view;

// Opens the screen for a decided match won by `winner` (0 none): loads the front end when it is not loaded, the
// faces, portraits, names and wallpapers. 0, or -1 after "Asset read failed: %s" or "Asset data invalid: %s" in the
// diagnostic log when art is missing or damaged.
int port_front_result_start(int32_t winner);
// Closes the view.
void port_front_result_reset();
// The frame's keys (HandheldKeys held); 1 when the player has dismissed the screen, else 0.
int port_front_result_input(uint16_t keys);
// Draws the lower (screen 0) or upper screen (1): 1 when drawn, 0 when closed or in the score stage, -1 after the
// runtime fault "result screen graphics could not be rendered". A lower-screen draw advances the stage's frame.
int port_front_result_draw(uint32_t* buffer, int screen);
// 1 while open and in the score stage.
int port_front_result_scorecard();
// 1 once the score card's count-up has ended.
int port_front_result_score_ready();
// The score card's labels, counters, total and rank on the lower screen.
void port_front_result_draw_score(uint32_t* buffer);
// The result screen's music: 21 for a special mission, else 20.
int32_t port_front_result_music();

// Clears the record (start of each test).
void port_front_result_clear();
// The bookkeeping of a lower-screen draw: once the outro has ended, the next stage (the victory page outside Versus
// with a portrait, its win quotes picked; else the statistics) with frame 0; otherwise the upper frame := frame.
// Then the previous scroll counter := the scroll counter, which advances by 1.
void result_frame_bookkeeping();

// The unsigned decimal `value` in the 8 x 16 statistics digits (interface palette, pixel 0 transparent): the last
// digit at columns x..x+7, each earlier one 8 pixels further left; 0 draws one "0"; columns left of 0 are skipped.
void result_stats_number(uint32_t* buffer, int32_t x, int32_t y, uint32_t value);
// The 36 confetti pieces of the victory page at age `t` (frames since they began to fall).
void result_confetti(uint32_t* buffer, int32_t t);
// Frames the outcome's faces add: 6 F + 12 with F the larger face count, 0 without faces.
uint32_t result_face_delay();
