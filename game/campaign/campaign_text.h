// The campaign's text engine and its dialogue window: one instance lays a ui text out into pages of lines with a
// reveal time for every character, reveals it a frame at a time with a typing sound, turns pages on A, and draws
// the text, the window with its portrait and the finale question's marker. The event scripts, the ending and the
// CO swap view open the event window; opening it replaces whatever text was laid out before.
//
// Control bytes of a text: 9 and 10 take an argument byte (skipped); 11 takes one (16..25 set the reveal speed to
// argument - 16 ticks per character, the speed starting at 2); 12 and 15 break the page, 13 the line; 14 pauses 10
// ticks while the speed is not 0; other bytes below 32 are ignored. A character advances by its glyph width + 1.
#pragma once

#include <cstdint>

inline constexpr uint32_t kCampaignTextPages = 64;
inline constexpr uint32_t kCampaignTextPageBytes = 512;
// The text of the finale question, whose window shows the choice marker instead of the page cursor.
inline constexpr uint32_t kFinaleQuestionText = 0x26000063;

// The row the window shows: portrait code, text id, screen (0 top, else bottom) and army.
struct CampaignDialogue {
    uint32_t picture;
    uint32_t text_id;
    int32_t screen;
    int32_t army;
};

// The engine's state.
struct CampaignTextState {
    uint8_t pages[kCampaignTextPages][kCampaignTextPageBytes]; // characters, NUL-terminated; 13 separates lines
    uint16_t times[kCampaignTextPages][kCampaignTextPageBytes]; // reveal time of each character, non-decreasing
    uint32_t page_count; // at least 1
    uint32_t page; // the current page
    uint32_t age; // frames since the current page began
    uint32_t event_open; // 1 while the event window is open
    CampaignDialogue event_line; // the event window's row
    int32_t event_position; // position and army of the next event text; 1 initially and after a close
    int32_t event_army;
    uint32_t ending_dialogue_active; // the army of the ending's dialogue row while one is shown, else 0
};
const CampaignTextState& port_campaign_text();

// Lays a text out: page 0, age 0. A text that does not exist is one empty page.
void campaign_text(uint32_t text_id);
// Lays a row's text out for the window (the briefing and terms rows); the event window stays closed.
void campaign_text_row(const CampaignDialogue& row);
// A on the text: reveals the current page, else turns to the next page; 1 when the last page was fully shown.
int campaign_text_turn();
// Sets the age; in a dialogue context plays the typing sound once for every newly revealed character.
void campaign_text_age(uint32_t age);
// The characters of the current page revealed at the current age.
uint32_t campaign_text_revealed();
// Turns to the next page of the laid-out text (age 0); nothing on the last page.
void campaign_text_next_page();
// Draws the revealed part of the current page from row y, 16 pixels a line.
void campaign_draw_text(uint32_t* screen, int32_t y, uint32_t colour);
// The width of a text as the campaign's screens measure it: each character's glyph width plus 1 (characters below
// 32 count nothing), summed.
int32_t campaign_text_width(const char* text);
// Whether a text holds the pause byte 0x14 or ends right after a control code 9, 10 or 11 (the code's argument byte
// the last of the text, or missing). The argument byte of 9, 10 and 11 is stepped over, not examined. Such a text is
// shown even while the player skips the event texts, and stops the skip through a briefing.
bool campaign_text_pauses(const char* text);
// Draws the window of the current row; 0, or -1 when the portrait cannot be drawn.
int campaign_dialogue(uint32_t* screen);
// The page cursor's position and the end of the last line.
void campaign_dialogue_cursor(int32_t* x, int32_t* y, int32_t* end_x);

// The event window: the position and army of the next text, opening it on a text, one frame of keys (1 when A was
// pressed on the fully revealed last page), drawing (0 when closed) and closing.
void port_front_event_context(int32_t position, int32_t army);
void port_front_event_text(uint32_t picture, uint32_t text_id);
int port_front_event_input(uint32_t keys);
int port_front_event_draw(uint32_t* pixels);
void port_front_event_close();
// The window's text margin, the page cursor and the number of pages.
void port_front_event_layout(int32_t* text_x, int32_t* end_x, int32_t* cursor_x, int32_t* cursor_y, uint32_t* pages);
// The ending marks its dialogue with the row's army (0 = none).
void port_campaign_ending_dialogue(uint32_t army);
