// The CO information screens of the battle menu (menu kind 6): one CO of the battle on both screens. The lower
// page shows the tabs of the battle's CO slots and one of four pages (biography, skills, powers, unit
// modifiers); the upper page the name plate, tag partners, rank and experience and the body picture. The same
// drawing serves the campaign's CO picker as a preview of a CO that is not in a battle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Steps the shown CO slot (the battle menu's info_co_slot): direction 1 to the next slot, any other value to the
// previous one, modulo twice the player count (nothing without players). Outside a preview slots without a CO
// are stepped over, trying at most every slot once, the starting slot last; each slot taken plays the cursor
// sound. When no slot has a CO the slot stays and nothing is heard.
void co_info_select(int32_t direction);

// Draws a sprite description ({u16 count, then 6 bytes per cell: s8 y, shape in bits 6-7, x low byte, x bit 8 /
// flips / size, u16 tile}) at (x, y), cells from the last to the first; 4-bit tiles from `tiles` (pixels past
// `tileBytes` skipped), colours from a 16-entry BGR555 palette (bytes), index 0 transparent.
void co_piece(uint32_t* pixels, const uint8_t* tiles, uint32_t tileBytes, const uint8_t* palette,
    const uint8_t* description, uint32_t descriptionBytes, int32_t x, int32_t y);
// A unit type's 16 x 16 map icon in the colours of the player's army, mirrored for players 1 and 3; nothing for
// an army outside 1..5.
void co_unit_icon(uint32_t* pixels, uint32_t player, uint32_t type, int32_t x, int32_t y);

// Draws the lower page; 0, or -1 when the popup art, the background or the layer is unavailable.
int co_info_lower(uint32_t* pixels);
// Draws the upper page (the menu's upper panel calls it for kind 6 and for previews); 1 when it drew, 0 when the
// background could not be drawn (nothing more is drawn then).
int co_info_upper(uint32_t* pixels);

// A preview of a CO that is not in a battle: -1 unless 1 <= co <= 27, 1 <= players <= 4 and slot < 2 x players;
// else it draws the upper page (upper non-zero: 0 when drawn, -1 otherwise) or the lower page (0), showing page
// `page` (above 3 counts as 3) of slot `slot`, with `coPairs` (two CO bytes per player) and `armies` (one per
// player); the battle menu's page, slot and epoch are restored afterwards.
int port_menu_co_preview_draw(uint32_t* pixels, int upper, uint32_t co, uint32_t page, uint32_t slot, uint32_t players,
    const uint8_t* coPairs, const uint8_t* armies);
// The 384-byte small face tiles of a CO (its picture variant's), null for an id outside 0..27.
const uint8_t* port_co_small_face(uint32_t co);

// --- The pieces the pages are made of ----------------------------------------------------------------------------

// One icon of a page at a position.
struct CoInfoIcon {
    int32_t icon;
    int32_t x;
    int32_t y;
};
// The rank and experience icons of the upper page for experience points `experience`.
std::vector<CoInfoIcon> co_info_rank_icons(uint32_t experience);
// The firepower icon of the modifier page for a firepower bonus (245 + the step, limited to -20..20).
int32_t co_info_firepower_icon(int32_t firepower);
// The range and movement icons of a modifier cell at (w, n): the label icon (175 range, 174 movement) and, for
// a value -2..3, its number icon; none when both bonuses are 0.
std::vector<CoInfoIcon> co_info_bonus_icons(int32_t rangeBonus, int32_t moveBonus, int32_t w, int32_t n);
// The firepower, range and movement bonuses of a modifier cell.
struct CoInfoModifiers {
    int32_t firepower;
    int32_t range;
    int32_t move;
};
// The bonuses a preview shows for a unit type: the CO's class records without a power (the type's category and,
// unless the category is 0, its combat class) plus what the four skill ids `skills` add (firepower skills 8 and 9,
// by combat class 32..35, transport movement 36); all 0 for category 6.
CoInfoModifiers co_info_preview_modifiers(uint32_t co, const uint8_t* skills, uint32_t type);
// The skill ids the skills page lists for a CO slot (at most four, in id order).
std::vector<uint32_t> co_info_listed_skills(uint32_t slot);

// The module's reset (the body cache and the preview).
void port_co_info_reset();
