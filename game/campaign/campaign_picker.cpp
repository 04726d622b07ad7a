/*
 * Runs the CO picker shown before a campaign mission: slots are filled from an offer list, and the
 * result goes back as CO numbers. Slots come in pairs, the even one for an army's CO and the odd
 * one for its partner. An open slot stores an index into the offers, while a fixed slot takes its
 * CO from the mission header, so reading a slot goes through campaign_slot_value. Mission and
 * difficulty must be set before campaign_reset_choices, because both decide the offers and the
 * open slots. Keys and taps lead to the same list functions and return -1 for cancel, 1 for accept
 * and 0 to go on.
 */
#include "game/campaign/campaign_picker.h"

#include "game/campaign/campaign_hooks.h"
#include "game/campaign/game_flags.h"
#include "game/campaign/mission_controller.h"
#include "game/campaign/skill_editor.h"
#include "game/rules/map_load.h"
#include "game/saves/save_records.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The one record behind this code. The front functions below and outside callers of
// campaign_picker_edit change this same record.
CampaignPickerState picker;

// Missions count from 0, so mission 5 is map 229, and the 28 missions end at map 251.
constexpr uint32_t kPickerFirstMap = 224;
constexpr uint32_t kPickerMissions = 28;
// A header value just past the last CO, 27, which means that the slot is filled by choice.
constexpr uint32_t kPickerOpenSlot = 28;
constexpr uint32_t kPickerLastCo = 27;
constexpr uint8_t kPickerIdMask = 0x7F;
// Serves as an index that is not in the offers; picker_offer answers it with no CO.
constexpr uint8_t kPickerNoChoice = 255;
constexpr uint32_t kPickerSkillContext = 4;
// The remembered hard-campaign COs: profile bytes 130 + slot.
constexpr uint32_t kPickerRemembered = 130;
// A CO's unlocked bit: bit 7 of play-record byte 59 + 28 x CO.
constexpr uint32_t kPickerCoRecord = 59;
constexpr uint32_t kPickerCoRecordSize = 28;
constexpr uint8_t kPickerUnlockedBit = 0x80;
// Sounds.
constexpr uint32_t kPickerMoveSound = 0x10002;
constexpr uint32_t kPickerOpenSound = 0x10006;
constexpr uint32_t kPickerBackSound = 0x10009;
// The grids: the normal campaign's 5 x 4 cells, the hard campaign's first 28 cells of the CO order table.
constexpr int32_t kPickerColumns = 4;
constexpr int32_t kPickerNormalCells = 20;
constexpr int32_t kPickerHardCells = 28;
// Cell 18 of the normal order holds 0, no CO, so the cursor starts there when the slot's CO is not
// on the grid.
constexpr int32_t kPickerNormalStart = 18;
// The last of the 28 hard cells.
constexpr int32_t kPickerHardStart = 27;
constexpr uint8_t kPickerEmptyCell = 255;
constexpr uint8_t kPickerNormalOrder[kPickerNormalCells]
    = { 20, 21, 3, 5, 17, 22, 6, 255, 18, 23, 9, 255, 19, 24, 8, 255, 15, 13, 0, 255 };
// The hard offer list is read from up to 32 entries of the order table, while the grid shows the
// first 28.
constexpr uint32_t kPickerOrderBytes = 32;
// Taps: the button column, the slot rows, the grid.
constexpr int32_t kPickerButtonsX = 224;
constexpr int32_t kPickerGridX = 8;
constexpr int32_t kPickerGridY = 72;
constexpr int32_t kPickerCellPitch = 56;
constexpr int32_t kPickerCellWidth = 48;
constexpr int32_t kPickerCellHeight = 16;
constexpr int32_t kPickerNormalRowPitch = 24;
// The animated cursor's inward pulse over 16 frames.
constexpr int32_t kPickerCursorShake[16] = { 0, 0, 1, 1, 2, 2, 3, 3, 3, 3, 2, 2, 1, 1, 0, 0 };

void picker_sound(uint32_t id)
{
    campaign_hooks().port_unit_audio_effect(id);
}

uint32_t picker_map()
{
    return kPickerFirstMap + picker.mission;
}

uint32_t picker_players()
{
    return port_battle_map_players(picker_map());
}

bool picker_players_ok()
{
    // The code divides by the number of armies and builds slots from it; 2 to 5 players give 1 to
    // 4 armies, which need at most eight slots.
    const uint32_t p = picker_players();
    return p >= 2 && p <= 5;
}

// The last slot of the player's armies: 2 x P - 3.
int32_t picker_last_slot()
{
    // Three players mean two choosing armies and slots 0 to 3. The result is signed so that 0 or 1
    // player gives a negative number and loops up to it do not run.
    return 2 * static_cast<int32_t>(picker_players()) - 3;
}

// One row of slots for each mission. Out of range it gives 0, which covers the time after a reset
// when no mission is set yet.
uint32_t picker_header_byte(uint32_t slot)
{
    if (picker.mission >= kPickerMissions || slot >= kCampaignSlots)
        return 0;
    return campaign_header_cos[picker.mission * kCampaignSlots + slot];
}

bool picker_partner_rows()
{
    // In the normal campaign the first army's partner byte decides for the whole mission whether
    // partner slots are shown.
    return picker.hard != 0 || picker_header_byte(1) != 0;
}

bool picker_open(uint32_t slot)
{
    return campaign_header_co(slot) == kPickerOpenSlot;
}

// Offer entry i (past the list: no CO).
uint32_t picker_offer(uint32_t index)
{
    if (index >= kCampaignOffers)
        return 0;
    // Hard offers depend on the unlocked COs and are built by picker_build_hard_list; normal
    // offers are fixed for the mission.
    if (picker.hard != 0)
        return picker.hard_picks[index];
    if (picker.mission >= kPickerMissions)
        return 0;
    // Entries are four bytes with the lowest first, read byte by byte so that the machine's byte
    // order does not matter.
    const uint8_t* at = campaign_picks + 4 * (picker.mission * kCampaignOffers + index);
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16
        | static_cast<uint32_t>(at[3]) << 24;
}

// The index of a CO in the offer list, searched up to the terminator (which stands for CO 0); 255 when absent.
uint8_t picker_offer_index(uint32_t co)
{
    for (uint32_t i = 0; i < kCampaignOffers; ++i) {
        const uint32_t entry = picker_offer(i);
        // Compared before the end test, so CO 0 finds the terminator. In the offers 20, 21, 0, CO
        // 21 gives 1, CO 0 gives 2 and CO 5 gives 255.
        if (entry == co)
            return static_cast<uint8_t>(i);
        if (entry == 0)
            break;
    }
    return kPickerNoChoice;
}

// On such a mission an open partner slot may not stay empty, as hard_list_accept and
// hard_picker_accept check.
bool picker_second_map()
{
    return port_battle_campaign_second_map(picker_map()) != 0;
}

int32_t picker_cells()
{
    return picker.hard != 0 ? kPickerHardCells : kPickerNormalCells;
}

int32_t picker_rows()
{
    // 20 cells make five rows and 28 cells make seven.
    return picker_cells() / kPickerColumns;
}

uint32_t picker_cell_value(int32_t cell)
{
    if (cell < 0 || cell >= picker_cells())
        return kPickerEmptyCell;
    return picker.hard != 0 ? art_data_0215abe4_u8[cell] : kPickerNormalOrder[cell];
}

// A cell can be chosen when its CO is in the offers. The cell with value 0 also qualifies when the
// offers end in a terminator, which is how a slot is emptied.
bool picker_cell_qualifies(int32_t cell)
{
    const uint32_t value = picker_cell_value(cell);
    return value != kPickerEmptyCell && picker_offer_index(value) != kPickerNoChoice;
}

// Writes the choice at once, so the slot shows the CO while the cursor moves; picker_list_back
// undoes it from list_before. Callers check the cell first, as an unoffered CO would store 255.
void picker_select(int32_t cell)
{
    picker.list_slot = cell;
    picker.choices[picker.pick_slot] = picker_offer_index(picker_cell_value(cell));
    picker_sound(kPickerMoveSound);
}

bool picker_co_unlocked(uint32_t co)
{
    // For CO 3 this reads byte 59 + 28 x 3 = 143. The CO number is not checked here, so the caller
    // bounds it.
    return (save_records_state.gPlayRecords[kPickerCoRecord + kPickerCoRecordSize * co] & kPickerUnlockedBit) != 0;
}

// Collects unlocked COs in the order of the grid table, which sets the order in which free slots
// are filled later.
void picker_build_hard_list()
{
    uint32_t taken = 0;
    for (uint32_t i = 0; i < kPickerOrderBytes && taken < kCampaignOffers; ++i) {
        const uint32_t co = art_data_0215abe4_u8[i];
        if (co == 0)
            break;
        if (co <= kPickerLastCo && picker_co_unlocked(co))
            picker.hard_picks[taken++] = co;
    }
    // An army needs a CO and its partner another, so with fewer than two unlocked the list is
    // replaced by COs 20 and 21.
    if (taken < 2) {
        picker.hard_picks[0] = 20;
        picker.hard_picks[1] = 21;
        taken = 2;
    }
    // Clears the whole tail including the extra entry after the last offer, so a full list still
    // ends in 0 and old picks do not remain.
    std::fill(picker.hard_picks + taken, picker.hard_picks + kCampaignOffers + 1, 0u);
}

// A CO is in use for slot s: some slot's fixed byte, or an earlier open slot's CO (the hard campaign looks only at
// the two slots of s's army).
bool picker_used(uint32_t co, uint32_t slot)
{
    // Clearing the lowest bit gives the first slot of the pair: slot 5 looks at slots 4 and 5. Two
    // armies may therefore start with the same CO in the hard campaign.
    const uint32_t first = picker.hard != 0 ? slot & ~1u : 0;
    const uint32_t end = picker.hard != 0 ? first + 2 : kCampaignSlots;
    for (uint32_t k = first; k < end; ++k) {
        if (campaign_header_co(k) == co)
            return true;
        // Later open slots are left out because campaign_reset_choices has not settled them yet.
        if (k < slot && picker_open(k) && campaign_slot_value(k) == co)
            return true;
    }
    return false;
}

void picker_cancel()
{
    // The choices have been changed during browsing, so leaving without accepting brings back the
    // copy from campaign_picker_begin.
    std::memcpy(picker.choices, picker.original, kCampaignSlots);
    picker.hard_picker = 0;
    picker.phase = kCampaignPhaseWorld;
}

void picker_info_open()
{
    // An empty slot has no CO to show, so it is refused with the back sound.
    if (campaign_slot_value(picker.pick_slot) != 0) {
        picker.info = 1;
        picker.info_page = 0;
        picker.info_slot = picker.pick_slot;
        picker_sound(kPickerOpenSound);
    } else {
        picker_sound(kPickerBackSound);
    }
}

// The skill editor for the slot's CO; `refusal` plays the refusal sound when the CO has no skill rank.
void picker_skills(bool refusal)
{
    if (GameFlag_IsSet(kFlagSkillsUnlocked) == 0)
        return;
    const uint32_t co = campaign_slot_value(picker.pick_slot) & kPickerIdMask;
    if (force_rank_open_for(co, kPickerSkillContext) != 0) {
        // The editor shares the picker's phase, so the phase to return to is stored before
        // switching.
        picker.force_rank_return_phase = kCampaignPhasePicker;
        picker.phase = kCampaignPhaseSkills;
    } else if (refusal) {
        picker_sound(kPickerBackSound);
    }
}

void picker_list_back()
{
    // Puts back the choice held when the list was opened, undoing the selections made since then.
    picker.choices[picker.pick_slot] = static_cast<uint8_t>(picker.list_before);
    picker.list_open = 0;
    picker_sound(kPickerBackSound);
}

// Moves within the column to the next row that can be chosen, wrapping round. From row 0 of five,
// up gives (0 + 4) % 5 = 4. The last try is the starting row itself.
void picker_list_vertical(bool up)
{
    const int32_t rows = picker_rows();
    const int32_t column = picker.list_slot % kPickerColumns;
    int32_t row = picker.list_slot / kPickerColumns;
    for (int32_t tries = 0; tries < rows; ++tries) {
        row = up ? (row + rows - 1) % rows : (row + 1) % rows;
        const int32_t cell = column + kPickerColumns * row;
        if (picker_cell_qualifies(cell)) {
            picker_select(cell);
            // Moving up or down sets the row that hard_list_move keeps aiming for; moving sideways
            // does not change it.
            picker.list_anchor = cell;
            return;
        }
    }
}

int picker_slot_keys(uint32_t pressed, uint32_t repeated)
{
    if ((pressed & kKeyB) != 0) {
        picker_cancel();
        return -1;
    }
    // Guards the remainders below: with one player there would be no army to divide by.
    if (!picker_players_ok())
        return 0;
    const uint32_t armies = picker_players() - 1;
    uint32_t army = picker.pick_slot / 2;
    uint32_t partner = picker.pick_slot & 1u;
    // Up and down both flip between the two slots of a pair, so their direction does not matter.
    if (picker_partner_rows() && (repeated & (kKeyUp | kKeyDown)) != 0)
        partner ^= 1u;
    // With four players there are three armies, and left from army 0 gives (0 + 2) % 3 = 2, whose
    // slots are 4 and 5.
    if ((repeated & kKeyLeft) != 0)
        army = (army + armies - 1) % armies;
    if ((repeated & kKeyRight) != 0)
        army = (army + 1) % armies;
    const uint32_t slot = 2 * army + partner;
    if (slot != picker.pick_slot) {
        picker.pick_slot = slot;
        picker_sound(kPickerMoveSound);
    }
    // Start and A come after the movement, so they act on the slot reached in this same call.
    if ((pressed & kKeyStart) != 0)
        return hard_picker_accept();
    if ((pressed & kKeyA) != 0)
        hard_list_begin();
    return 0;
}

// The left edge of army a's column: 8 (m + 10 a) + 8, m by the player count.
int32_t picker_column_left(uint32_t army)
{
    const uint32_t p = picker_players();
    // With three players the columns begin at x 64 and 144; with two the single column begins at
    // 104.
    const int32_t m = p == 2 ? 12 : p == 3 ? 7 : 2;
    return 8 * (m + 10 * static_cast<int32_t>(army)) + 8;
}

// Splits the button column by height: back from 160, information from 128, skills from 96 and
// accept from 64. Higher taps do nothing.
int picker_button_tap(int32_t y)
{
    if (y >= 160) {
        // With the list open, back closes just the list and keeps the picker running.
        if (picker.list_open != 0) {
            picker_list_back();
            return 0;
        }
        picker_cancel();
        return -1;
    }
    if (y >= 128)
        picker_info_open();
    else if (y >= 96)
        picker_skills(false);
    else if (y >= 64 && picker.list_open == 0)
        return hard_picker_accept();
    return 0;
}

void picker_slot_tap(int32_t x, int32_t y)
{
    if (!picker_players_ok())
        return;
    const bool partners = picker_partner_rows();
    // Two rows fill y 16 to 47; a single row is centred at 24 to 39, so the row index below is 0
    // there and picks the CO slot.
    const int32_t top = partners ? 16 : 24;
    const int32_t bottom = partners ? 48 : 40;
    if (y < top || y >= bottom)
        return;
    for (uint32_t army = 0; army + 1 < picker_players(); ++army) {
        const int32_t left = picker_column_left(army);
        if (x >= left && x < left + kPickerCellWidth) {
            picker.pick_slot = 2 * army + static_cast<uint32_t>((y - top) / kPickerCellHeight);
            hard_list_begin();
            return;
        }
    }
}

void picker_list_tap(int32_t x, int32_t y)
{
    // Keeps both differences below from going negative, where division and remainder would give
    // wrong cells.
    if (x <= 7 || y <= 71)
        return;
    // At x 70 the offset is 62, which is column 1 with remainder 6, inside the cell. Taps reach
    // here with x below 224, so the column is at most 3.
    const int32_t column = (x - kPickerGridX) / kPickerCellPitch;
    if ((x - kPickerGridX) % kPickerCellPitch >= kPickerCellWidth)
        return;
    int32_t row = 0;
    // Hard rows touch each other; normal rows are 24 apart with 16 used, and a tap in the gap is
    // ignored.
    if (picker.hard != 0) {
        row = (y - kPickerGridY) / kPickerCellHeight;
    } else {
        if ((y - kPickerGridY) % kPickerNormalRowPitch >= kPickerCellHeight)
            return;
        row = (y - kPickerGridY) / kPickerNormalRowPitch;
    }
    const int32_t cell = column + kPickerColumns * row;
    // A row below the grid gives a cell past the last one, which does not qualify.
    if (hard_slot_available(cell) != 0) {
        // One tap selects and accepts. When the accept is refused the list stays open on the
        // tapped CO.
        picker_select(cell);
        hard_list_accept();
    }
}

void port_campaign_picker_reset()
{
    picker = CampaignPickerState {};
    picker.mission = kPickerMissions; // none yet: the first load rebuilds the choices
}

} // namespace
KEST_MODULE_RESET(Subsystem, port_campaign_picker_reset)

const CampaignPickerState& campaign_picker()
{
    return picker;
}

CampaignPickerState& campaign_picker_edit()
{
    return picker;
}

void campaign_picker_begin()
{
    // Has to run before the first change, since picker_cancel restores from this copy.
    std::memcpy(picker.original, picker.choices, kCampaignSlots);
    picker.pick_slot = 0;
    // Makes the first cursor draw appear in place instead of gliding from where it was last time.
    picker.cursor_ready = 0;
    picker.info = 0;
    picker.info_page = 0;
    picker.list_open = 0;
    picker.hard_picker = 0;
    picker.phase = kCampaignPhasePicker;
}

uint32_t campaign_picker_players()
{
    return picker_players();
}

bool campaign_picker_partner_rows()
{
    return picker_partner_rows();
}

uint32_t campaign_picker_cell_co(int32_t cell)
{
    return picker_cell_value(cell);
}

int32_t campaign_picker_cells()
{
    return picker_cells();
}

int32_t campaign_picker_column_x(uint32_t army)
{
    return picker_column_left(army);
}

void hard_picker_cursor(uint32_t* screen, int32_t x, int32_t y, int animate)
{
    int32_t inset = 0;
    if (animate != 0) {
        if (picker.cursor_ready != 0) {
            // Each axis farther than one pixel from the last drawn place moves half-way there.
            if (std::abs(x - picker.cursor_x) > 1)
                x = picker.cursor_x + (x - picker.cursor_x) / 2;
            if (std::abs(y - picker.cursor_y) > 1)
                y = picker.cursor_y + (y - picker.cursor_y) / 2;
        }
        // Stored before the pulse is added, so the pulse does not disturb the gliding.
        picker.cursor_x = x;
        picker.cursor_y = y;
        picker.cursor_ready = 1;
        const uint32_t frame = campaign_hooks().port_front_frame();
        // True for the first 16 of every 64 frames, so the cursor pulses once and then rests.
        if ((frame & 0x30u) == 0)
            inset = kPickerCursorShake[frame % 16];
    }
    // The corners sit around the cell and move inward with the inset: 3 narrows the span from x -
    // 4 to x + 44 down to x - 1 to x + 41.
    campaign_hooks().selector_corners(screen, x + inset - 4, x - inset + 44, y + inset - 4, y - inset + 12);
}

uint32_t campaign_header_co(uint32_t slot)
{
    // The hard campaign ignores the header for the armies in play: with three players slots 0 to 3
    // are open and later slots keep their header byte.
    if (picker.hard != 0 && slot / 2 + 1 < picker_players())
        return kPickerOpenSlot;
    return picker_header_byte(slot);
}

uint32_t campaign_slot_value(uint32_t slot)
{
    if (slot >= kCampaignSlots)
        return 0;
    // An open slot whose choice points at the terminator gives 0, no CO.
    return picker_open(slot) ? picker_offer(picker.choices[slot]) : campaign_header_co(slot);
}

// Gives the open slots their starting COs for the mission. In the normal campaign with offers 20,
// 21, 3 and slots 0 and 2 open, slot 0 gets 20 and slot 2 gets 21.
void campaign_reset_choices()
{
    // The loop below looks COs up in this list, so it has to be built first.
    if (picker.hard != 0)
        picker_build_hard_list();
    picker.pick_slot = 0;
    std::fill(picker.choices, picker.choices + kCampaignSlots, uint8_t { 0 });
    // Goes upwards because picker_used relies on the earlier slots being settled.
    for (uint32_t slot = 0; slot < kCampaignSlots; ++slot) {
        if (!picker_open(slot))
            continue;
        uint32_t index = 0;
        if (picker.hard != 0) {
            // A partner slot remembered as 0 comes back as no CO (the list's terminator). Fixed: a CO slot never
            // takes no CO from the memory, since a profile that remembers nothing holds 0 there and no army would
            // start with a CO.
            const uint32_t remembered = save_records_state.data_02290118[kPickerRemembered + slot] & kPickerIdMask;
            const bool partner = (slot & 1u) != 0;
            const uint8_t at = remembered != 0 || partner ? picker_offer_index(remembered) : kPickerNoChoice;
            if (at != kPickerNoChoice && !picker_used(remembered, slot))
                index = at;
        }
        // Moves on from a CO that is taken and stops at the terminator, so a slot stays empty once
        // the offers run out.
        while (picker_offer(index) != 0 && picker_used(picker_offer(index), slot))
            ++index;
        picker.choices[slot] = static_cast<uint8_t>(index);
    }
}

int hard_slot_available(int32_t cell)
{
    return picker_cell_qualifies(cell) ? 1 : 0;
}

void hard_list_begin()
{
    // A fixed slot of the normal campaign cannot be changed, so its list does not open.
    if (picker.hard == 0 && !picker_open(picker.pick_slot)) {
        picker_sound(kPickerBackSound);
        return;
    }
    // Kept for picker_list_back and as the choice that hard_list_accept hands over in an exchange.
    picker.list_before = picker.choices[picker.pick_slot];
    const uint32_t co = campaign_slot_value(picker.pick_slot);
    int32_t cell = picker.hard != 0 ? kPickerHardStart : kPickerNormalStart;
    for (int32_t i = 0; i < picker_cells(); ++i)
        if (picker_cell_value(i) == co) {
            cell = i;
            break;
        }
    picker.list_anchor = cell;
    picker.list_slot = cell;
    picker.list_open = 1;
    picker_sound(kPickerOpenSound);
}

// Steps to the next column and takes the cell nearest in search order to the anchor row. The
// columns wrap, and the fourth try is the starting column. Vertical steps are handled by
// picker_list_vertical.
void hard_list_move(int32_t dx, int32_t dy)
{
    (void)dy;
    // The row loops step by dx, so 0 would not end.
    if (dx != 1 && dx != -1)
        return;
    const int32_t rows = picker_rows();
    int32_t column = picker.list_slot % kPickerColumns;
    const int32_t anchor_row = picker.list_anchor / kPickerColumns;
    for (int32_t tries = 0; tries < kPickerColumns; ++tries) {
        column = (column + dx + kPickerColumns) % kPickerColumns;
        // For anchor row 2 of five, a step right tries rows 2, 3, 4 and then 1, 0; a step left
        // tries 2, 1, 0 and then 3, 4.
        for (int32_t row = anchor_row; row >= 0 && row < rows; row += dx)
            if (picker_cell_qualifies(column + kPickerColumns * row)) {
                picker_select(column + kPickerColumns * row);
                return;
            }
        for (int32_t row = anchor_row - dx; row >= 0 && row < rows; row -= dx)
            if (picker_cell_qualifies(column + kPickerColumns * row)) {
                picker_select(column + kPickerColumns * row);
                return;
            }
    }
}

// The new CO is already stored in the slot, so this either closes the list or refuses and leaves
// it open. If another slot holds the same CO, the two slots exchange: slot 0 moving from 20 to 21
// gives 20 to the slot that held 21.
void hard_list_accept()
{
    const uint32_t slot = picker.pick_slot;
    const uint32_t taken = campaign_slot_value(slot);
    if (taken == 0) {
        // Leaving a slot empty is allowed for a partner, and just when the mission has no second
        // map.
        if ((slot & 1u) != 0 && !picker_second_map()) {
            picker.list_open = 0;
            picker_sound(kPickerOpenSound);
        } else {
            picker_sound(kPickerBackSound);
        }
        return;
    }
    const bool partners = picker_partner_rows();
    for (int32_t i = 0; i <= picker_last_slot(); ++i) {
        const auto other = static_cast<uint32_t>(i);
        // Without partner slots the odd ones are not shown, so a match there is passed over.
        if (other == slot || (picker.hard == 0 && !partners && (other & 1u) != 0))
            continue;
        if (campaign_slot_value(other) != taken)
            continue;
        // An exchange is refused when the other slot is fixed, or when it would receive no CO
        // although it needs one.
        const bool refused = (picker.hard == 0 && !picker_open(other))
            || (picker_offer(picker.list_before) == 0 && ((other & 1u) == 0 || picker_second_map()));
        if (refused) {
            picker_sound(kPickerBackSound);
            return;
        }
        // Both slots index the same offer list, so the old index can be handed over as it is.
        picker.choices[other] = static_cast<uint8_t>(picker.list_before);
        break;
    }
    picker.list_open = 0;
    picker_sound(kPickerOpenSound);
}

uint32_t campaign_info_co(uint32_t slot)
{
    const uint32_t army = slot / 2;
    const uint32_t p = picker_players();
    // An army outside those that choose is read from the map's catalog row, where index 0 is
    // skipped because players count from 1.
    if (p < 2 || p > 5 || army + 1 >= p) {
        const MapCatalogRow* row = MapHeader_Get(picker_map());
        if (row == nullptr || army + 1 >= 5)
            return 0;
        const uint32_t co = row->cos[army + 1][slot & 1u] & kPickerIdMask;
        return co > kPickerLastCo ? 0 : co;
    }
    if (picker.hard == 0 && (slot & 1u) != 0 && !picker_partner_rows())
        return 0;
    return campaign_slot_value(slot) & kPickerIdMask;
}

void campaign_info_move(int32_t step)
{
    // With three players this walks slots 0 to 5, so it also shows the army that takes no part in
    // choosing.
    const auto n = static_cast<int32_t>(2 * std::min(picker_players(), 4u));
    if (n == 0)
        return;
    for (int32_t tries = 0; tries < n; ++tries) {
        // Adding n keeps a step of -1 from slot 0 positive: with n = 6 it gives slot 5. Slots
        // without a CO are passed over.
        picker.info_slot = static_cast<uint32_t>((static_cast<int32_t>(picker.info_slot) + step + n) % n);
        const uint32_t co = campaign_info_co(picker.info_slot);
        if (co >= 1 && co <= kPickerLastCo)
            break;
    }
    picker_sound(kPickerMoveSound);
}

int hard_picker_accept()
{
    const bool partners = picker_partner_rows();
    for (int32_t i = 0; i <= picker_last_slot(); ++i) {
        const auto slot = static_cast<uint32_t>(i);
        if ((picker.hard == 0 && !partners && (slot & 1u) != 0) || !picker_open(slot))
            continue;
        // A slot that still needs a CO stops the accept before the phase or the profile changes,
        // and without a sound.
        if (campaign_slot_value(slot) == 0 && ((slot & 1u) == 0 || picker_second_map()))
            return 0;
    }
    picker.info = 0;
    picker.list_open = 0;
    picker.hard_picker = 0;
    picker.phase = kCampaignPhaseWorld;
    // Remembers the chosen COs for campaign_reset_choices. An empty partner is stored as 0, which
    // comes back as an empty partner.
    if (picker.hard != 0)
        for (int32_t i = 0; i <= picker_last_slot(); ++i)
            save_records_state.data_02290118[kPickerRemembered + static_cast<uint32_t>(i)]
                = static_cast<uint8_t>(campaign_slot_value(static_cast<uint32_t>(i)));
    picker_sound(kPickerOpenSound);
    return 1;
}

int campaign_picker_keys(uint32_t pressed, uint32_t repeated)
{
    // The information view takes the keys first, so movement there does not reach the list or the
    // slots beneath it.
    if (picker.info != 0) {
        if ((pressed & kKeyB) != 0)
            picker.info = 0;
        if ((repeated & kKeyLeft) != 0)
            campaign_info_move(-1);
        if ((repeated & kKeyRight) != 0)
            campaign_info_move(1);
        if ((repeated & kKeyUp) != 0 && picker.info_page > 0)
            --picker.info_page;
        // Pages run from 0 to 3.
        if ((repeated & kKeyDown) != 0 && picker.info_page <= 2)
            ++picker.info_page;
        return 0;
    }
    if ((pressed & kKeyR) != 0) {
        picker_info_open();
        return 0;
    }
    if ((pressed & kKeyX) != 0) {
        picker_skills(true);
        return 0;
    }
    if (picker.list_open == 0)
        return picker_slot_keys(pressed, repeated);
    if ((pressed & kKeyB) != 0) {
        picker_list_back();
        return 0;
    }
    if ((repeated & kKeyLeft) != 0)
        hard_list_move(-1, 0);
    if ((repeated & kKeyRight) != 0)
        hard_list_move(1, 0);
    if ((repeated & kKeyUp) != 0)
        picker_list_vertical(true);
    if ((repeated & kKeyDown) != 0)
        picker_list_vertical(false);
    // Comes after the moves, so A accepts the cell reached in the same call.
    if ((pressed & kKeyA) != 0)
        hard_list_accept();
    return 0;
}

int campaign_picker_pointer(int32_t x, int32_t y)
{
    if (picker.info != 0) {
        // The corner is tested first, as it overlaps the lower band that turns to the next page.
        if (x >= kPickerButtonsX && y >= 160)
            picker.info = 0;
        else if (y >= 176 && picker.info_page < 3)
            ++picker.info_page;
        else if (y <= 39 && picker.info_page > 0)
            --picker.info_page;
        return 0;
    }
    if (picker.phase == kCampaignPhaseSkills) {
        // A result other than 0 means the editor has finished, and the picker takes over again.
        if (force_rank_pointer(x, y) != 0)
            picker.phase = kCampaignPhasePicker;
        return 0;
    }
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight)
        return 0;
    if (x >= kPickerButtonsX)
        return picker_button_tap(y);
    if (picker.list_open == 0)
        picker_slot_tap(x, y);
    else
        picker_list_tap(x, y);
    return 0;
}

int port_front_hard_picker_open()
{
    if (picker.hard == 0 || !picker_players_ok())
        return 0;
    campaign_picker_begin();
    // Set after campaign_picker_begin, which clears it.
    picker.hard_picker = 1;
    return 1;
}

int port_front_hard_picker_active()
{
    return picker.hard_picker != 0 ? 1 : 0;
}

int port_front_hard_picker_input(uint16_t keys)
{
    if (picker.hard_picker == 0)
        return 0;
    // The key state has to be updated before the pressed and repeated keys are read from it.
    campaign_hooks().port_input_update(keys);
    const uint32_t pressed = gKeypad != nullptr ? gKeypad->pressed : 0;
    const uint32_t repeated = gKeypad != nullptr ? gKeypad->repeat : 0;
    if (picker.phase == kCampaignPhaseSkills) {
        if (force_rank_input(pressed, repeated) != 0)
            picker.phase = kCampaignPhasePicker;
        return 0;
    }
    return campaign_picker_keys(pressed, repeated);
}

int port_front_hard_picker_click(int32_t x, int32_t y)
{
    if (picker.hard_picker == 0)
        return 0;
    return campaign_picker_pointer(x, y);
}

uint32_t port_front_campaign_slot_co(uint32_t player, uint32_t partner)
{
    if (player < 1 || player > 4 || partner > 1)
        return 0;
    // Players count from 1: player 3 with partner 1 is slot 5.
    return campaign_slot_value(2 * (player - 1) + partner);
}

int port_front_campaign_hard()
{
    return picker.hard != 0 ? 1 : 0;
}

// Puts a stored CO back into an open slot. The mission, the difficulty and the offers must be in
// place first, because the CO is turned into an index of the current offer list.
void port_front_campaign_restore_slot(uint32_t player, uint32_t partner, uint32_t co)
{
    if (player < 1 || player > 4 || partner > 1)
        return;
    const uint32_t slot = 2 * (player - 1) + partner;
    if (!picker_open(slot))
        return;
    co &= kPickerIdMask;
    // No CO is accepted just for a hard partner; elsewhere 0 leaves the current choice.
    if (co == 0 && !(picker.hard != 0 && partner == 1))
        return;
    const uint8_t index = picker_offer_index(co);
    // A CO that is no longer offered also leaves the choice as it was.
    if (index != kPickerNoChoice)
        picker.choices[slot] = index;
}

uint32_t port_front_campaign_co()
{
    return port_front_campaign_slot_co(1, 0);
}

uint32_t port_front_campaign_partner()
{
    return port_front_campaign_slot_co(1, 1);
}

void port_front_campaign_restore_co(uint32_t co)
{
    port_front_campaign_restore_slot(1, 0, co);
}

void port_front_campaign_restore_partner(uint32_t co)
{
    port_front_campaign_restore_slot(1, 1, co);
}
