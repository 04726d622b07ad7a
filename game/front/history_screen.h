// The History screen (FRONT_HISTORY): 100 records of the player's play counters in four tabs of 43, 25, 25 and 7,
// nine a page, each with a bronze, a silver and a gold medal earned when its counter reaches the medal's threshold
// (300 medals in all). The upper screen shows the medal total, pictures that grow with it and the description of
// what the cursor is on. The medal total is also drawn on the main menu's upper screen.
#pragma once

#include <cstdint>

inline constexpr uint32_t kHistoryRecords = 100;
inline constexpr uint32_t kHistoryTabs = 4;
inline constexpr uint32_t kHistoryPageRows = 9;
inline constexpr uint32_t kHistoryMedalMax = 300;

// The screen's state and art (one record; port_front_history_reset assigns a default one).
struct HistoryState {
    uint32_t tab = 0;
    uint32_t pages[kHistoryTabs] {};
    uint32_t row = 0; // 0..8
    uint32_t col = 0; // 0 the record, 1..3 its bronze, silver and gold medal
    uint32_t loaded = 0;
    // The art.
    uint8_t maps[4096] {};
    uint8_t tabs[4096] {};
    uint8_t tab_pal[32] {};
    uint8_t upper_tiles[4096] {};
    uint8_t upper_pal[160] {};
    uint8_t upper_obj[17920] {};
    uint8_t obj_pal[320] {};
    uint8_t item_tiles[768] {};
    uint8_t item_palette[32] {};
};

extern HistoryState history_screen;

// Play counter n (0..103) of the play records.
uint32_t history_counter(uint32_t n);
// The medals record `record` holds, 0..3 (none while its counter is 0).
uint32_t history_medals(uint32_t record);
// The medal total over every record, 0..300.
uint32_t history_medal_total();
// The level of the upper screen's pictures for a medal total: 0 below 10, 1 from 10, 2 from 50, 3 from 100, 4 from
// 150, 5 at 300.
uint32_t history_level(uint32_t total);

// Lowers the row to the current page's last entry when beyond it.
void history_clamp();
// Turns the current tab's page by `step` (+1 or -1) with wrap-around, then clamps the row.
void history_page(int32_t step);
// Opens the screen from the main menu: its art on first use ("History resources unavailable" in the log and -1 when
// it cannot be read), then the first tab, page, row and column; 0 when open.
int history_open();

// The screen's branches of the key, tap and drawing dispatchers (`upper` 1 for the upper screen).
int32_t history_keys();
int32_t history_click(int32_t x, int32_t y);
int history_draw(uint32_t* pixels, int upper);
// The medal total panel of the main menu's upper screen: "T/300" beside a medal.
void front_draw_medals(uint32_t* pixels);

uint32_t port_front_history_tab();
uint32_t port_front_history_page();
// history_screen.col + 4 x history_screen.row.
uint32_t port_front_history_cell();

// Clears the screen's state and art (start of each test).
void port_front_history_reset();
