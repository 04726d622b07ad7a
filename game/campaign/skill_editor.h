// The skill editor: a full-screen overlay in which the player chooses the skills of one CO for one context (a
// Versus set 0..3, the campaign set 4 or the War Room set 5). The screen that offers it opens it for a CO and routes
// its keys and taps to it until it reports that it closed with a successful save. It lists the skills the CO may use
// in columns by rank (1..9, 10 the special skills, 11 the single entry "No skill"), the min(rank, 4) equip slots
// and their cursor.
//
// Taps on the lower screen (256 x 192): 128..159 x 0..31 the previous slot, 224..255 x 0..31 the next slot,
// 160..223 x 6..27 the slot tab (x - 160) / 16, 224..255 x 160..191 save and close, the grid x 0..239 with x mod 24
// below 16 and y 56..151 (column x / 24 + 1, row (y - 56) / 16), 240..255 x 136..151 "No skill".
#pragma once

#include "game/campaign/skill_sets.h"

#include <cstdint>

// The editor's state: the CO's columns, the four equipped ids being edited, the CO and its rank, the equip slot
// cursor, the row cursor, the remembered row and the column cursor (1..11).
struct ForceRank {
    SkillColumns columns;
    uint8_t equipped[4];
    uint32_t co;
    int32_t rank;
    uint32_t slot;
    uint32_t row;
    uint32_t remembered_row;
    uint32_t column;
};
// The editor and what lies beside it: whether it is open, the context, the failed save shown on the next drawing,
// the palette-cycle colours (16 BGR555, read once), whether they were read, and the frame it opened at.
struct ForceRankEditorState {
    ForceRank state;
    int open;
    uint32_t set;
    int save_failed;
    uint16_t cycle_colors[16];
    int cycle_ready;
    uint32_t origin; // the front end's frame when the editor opened
};
const ForceRankEditorState& force_rank_editor();

// Fills a record's columns for the rank it holds.
void port_campaign_skill_columns(ForceRank* record);
// Opens the editor for a CO and a context: 0 when the CO has no skill rank (skills locked or rank 0; nothing
// changes), else 1 with the columns filled, the cursor on the first non-empty column and the CO's current set of
// the context equipped.
int force_rank_open_for(uint32_t co, uint32_t context);
// One frame of keys (HandheldKeys masks: pressed act once, repeated move the cursor); 1 when B closed the editor
// with a successful save, else 0.
int force_rank_input(uint32_t pressed, uint32_t repeated);
// A tap on the lower screen; 1 when it closed the editor (as B), else 0.
int force_rank_pointer(int32_t x, int32_t y);
// A of the highlighted entry: equips it, empties the slot that holds it, or with "No skill" empties the slot at the
// cursor.
void force_rank_toggle();
// The highlighted skill id, 0 for "No skill".
uint8_t force_rank_highlighted();

// Drawing. The lower screen (`upper` 0): the two wall layers cross-fading on the clock since the opening, the
// editor's frame layer, the CO's face and rank, the equip slots (the current one's colour 12 cycling), the skill
// columns with the cursor, the highlighted skill's row, the failed-save message and the close button. The upper
// screen: the wall layers, the CO's portrait, a window and the four equipped skills as rows. 0, or -1 when a
// layer cannot be drawn.
int force_rank_draw(uint32_t* screen, int upper);
// One info row at y: the skill's icon at x 8, its name (or "No skill") at x 24, and its description from x 96
// wrapped to 120 pixels (`wide` 0, the lower screen) or 152 pixels (`wide` 1, the upper screen), in at most two
// lines 8 pixels apart; a carriage return forces a break.
void force_rank_row(uint32_t* screen, uint8_t skill, int32_t y, int wide);
// The 16 x 16 icon of skill id 32..127 at (x, y); nothing for another id.
void force_rank_icon(uint32_t* screen, uint8_t skill, int32_t x, int32_t y);
