// The Survival screen (front-end screen 17): the courses of one budget kind, normal and hard, with their records;
// the per-map records; the prompt that starts a new run; between the maps of a run the continue prompt with the
// run's progress and the next map; and at a run's end its summary. The run itself is the Survival run's (reached
// through the front end's hooks); this screen starts it, asks for its launch and reads its records.
#pragma once

#include "game/shell/data/native_map_catalog.h"

#include <cstdint>

// Courses 0..2 are the normal courses of the three budget kinds (time, funds, turns), 3..5 their hard courses.
inline constexpr uint32_t kSurvivalKinds = 3;
inline constexpr uint32_t kSurvivalTimeCourse = 0;
inline constexpr uint32_t kSurvivalFundsCourse = 1;
// Time: 60 frames a second, 60 seconds a minute.
inline constexpr uint32_t kSurvivalFramesPerSecond = 60;
inline constexpr uint32_t kSurvivalSecondsPerMinute = 60;

// The screen's art.
struct SurvivalArt {
    uint8_t labels[2048];
    uint8_t strip[10304];
    uint8_t record_label[512];
    uint8_t panel[448];
    uint8_t palette[32];
    uint8_t strip_palettes[256];
    uint8_t cycle[32];
    uint8_t ranks[2432];
    uint8_t grade_art[4][2048];
    uint8_t grade_pal[4][32];
    uint8_t tiles[kCatalogMapMaxCells];
    VersusCatalogEntry preview;
};

// The screen's state and art (one record, kept for the whole run of the program; port_front_survival_reset assigns a
// default one).
struct SurvivalScreenState {
    uint32_t base; // budget kind shown: 0 time, 1 funds, 2 turns
    uint32_t row; // 0 the normal course, 1 the hard course
    uint32_t notice; // 0 none, 1 start prompt, 2 continue prompt, 3 summary
    uint32_t records; // 1 while the records view is open
    uint32_t cursor; // map position of the records view
    uint32_t wall_origin; // front-end frame at which the continue prompt or the summary opened
    uint32_t ready; // 1 once the art is loaded
    SurvivalArt art;
};
extern SurvivalScreenState survival_screen;

// Opens the screen on a budget kind (loading its art on first use); 0, or -1 with the screen unchanged.
int survival_open(uint32_t base);
// The confirm of the start prompt (start the run) and of the continue prompt (the next map); a FrontLaunch code.
int32_t survival_confirm();
// Keys (from the shared key state) and taps of the screen; a FrontLaunch code.
int32_t survival_keys();
int32_t survival_click(int32_t x, int32_t y);
// Draws the upper (upper = 1) or lower screen; 0, or -1 when a background failed.
int survival_draw(uint32_t* pixels, int upper);
// The scrolling wall of the continue prompt and the summary at `age` frames; 0 or -1.
int survival_wall_at(uint32_t* pixels, int upper, uint32_t age);

// The ways in from the main loop and the campaign controller.
void port_front_survival_next();
void port_front_survival_summary();
void port_front_survival_exit();
// The intro wall of a deployed Survival map on the upper screen, `age` frames after it appeared; 0, or -1 when it
// cannot be drawn.
int port_front_survival_intro_wall(uint32_t* pixels, uint32_t age);
// Queries.
uint32_t port_front_survival_mode();
uint32_t port_front_survival_records();
uint32_t port_front_survival_map();
void port_front_survival_return();

// The module's reset.
void port_front_survival_reset();
