/*
 * Runs the panels of the Design Room: it says how many rows a panel has and where they lie, turns
 * keys and taps into a selection, and carries out the chosen row. Both input paths end in
 * design_panel_confirm, which opens another panel, asks in the confirm dialog or starts a timed
 * transition. A transition only records its start frame and pending values; design_transition_step
 * must then run every frame to apply them and to open the next panel. The open panel, the
 * selection and the pending values are shared globals, so helpers that read the open panel must
 * run before it changes.
 */
#include "game/design/design_panels.h"

#include "game/design/design_files.h"
#include "game/design/design_guide.h"
#include "game/design/design_hooks.h"
#include "game/design/design_model.h"
#include "game/design/design_refit.h"
#include "game/design/design_room.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_ui.h"

#include <cstdlib>
#include <cstring>

DesignPanelState design_panels;

namespace {

constexpr uint32_t kPanelChoiceSound = 0x10001;
constexpr uint32_t kPanelMoveSound = 0x10002;
constexpr uint32_t kPanelRefuseSound = 0x10008;
constexpr uint32_t kPanelBackSound = 0x10009;
constexpr uint32_t kPanelConfirmSound = 0x1000A;
constexpr uint32_t kPanelSaveBeginSound = 68;
constexpr uint32_t kPanelSaveDoneSound = 67;

// Room menu rows.
constexpr uint32_t kMenuFile = 0;
constexpr uint32_t kMenuHelp = 1;
constexpr uint32_t kMenuFill = 2;
constexpr uint32_t kMenuLeave = 3;
// File panel rows.
constexpr uint32_t kFileLoad = 0;
constexpr uint32_t kFileSave = 1;
constexpr uint32_t kFileRename = 2;

constexpr uint32_t kFillChoices = 5;
constexpr uint32_t kFillRandom = 4;
constexpr uint32_t kMenuRows = 4;
constexpr uint32_t kTerrainRow = 6;

// Transition lengths.
constexpr uint32_t kNameCloseFrames = 32;
constexpr uint32_t kPaletteOpenFrames = 10;
constexpr uint32_t kPaletteCloseFrames = 5;
constexpr uint32_t kArmyApplyAfter = 4;
constexpr uint32_t kArmyEndAfter = 11;
constexpr uint32_t kListFrames = 2;
constexpr uint32_t kFillDelay = 32;
constexpr uint32_t kFillTail = 33;
constexpr uint32_t kLoadDelay = 18;
constexpr uint32_t kLoadTail = 37;
constexpr uint32_t kSaveDelay = 32;
constexpr uint32_t kSaveEmptyDelay = 2;
constexpr uint32_t kSaveTail = 49;
// The toolbar's slide heads for this position, covering a fifth of the remaining distance at each
// step.
constexpr int32_t kToolbarEaseTarget = 196608;
constexpr int32_t kToolbarEaseDivisor = 5;

// The confirm dialog's prompts: Design Room texts 34/35 (leave), 19 (load), 20 (save), 29 + choice (fill), and the
// name entry's two ui texts.
constexpr uint32_t kPromptLeave = 34;
constexpr uint32_t kPromptLeaveChanged = 35;
constexpr uint32_t kPromptLoad = 19;
constexpr uint32_t kPromptSave = 20;
constexpr uint32_t kPromptFill = 29;
// The two name prompts are complete text ids and are returned as they stand, while the prompts
// above are offsets added to kDesignTextBase.
constexpr uint32_t kPromptNameCancel = 0xC00002FD;
constexpr uint32_t kPromptNameAccept = 0xC00002FC;
constexpr uint32_t kConfirmFirstReady = 16;
constexpr uint32_t kConfirmLatestReady = 270;

// Fill codes.
constexpr uint16_t kPanelSeaCode = 42;
// Sea and wood are given as cell codes; plain and mountain are given as terrain bytes, and
// design_fill looks their codes up in the cell table.
constexpr uint16_t kPanelWoodCode = 135;
constexpr uint8_t kPanelPlainByte = 1;
constexpr uint8_t kPanelMountainByte = 3;

// The brush that stands for the retail HQ brush while the owner is neutral, and the brush a left move lands on
// instead.
constexpr uint32_t kPanelNeutralHq = 13;
constexpr uint32_t kPanelTerrainLeftFix = 11;

// The lower screen's corner back button, and the record kinds' list back box.
constexpr int32_t kCornerX = 224;
constexpr int32_t kCornerY = 160;
constexpr DesignRect kListBackBox { 112, 0, 32, 16 };
constexpr DesignRect kHelpPageBox { 224, 128, 32, 32 };

// Army buttons of the record kinds' unit palette and owner buttons of their terrain palette (16 x 16).
constexpr DesignRect kUnitArmyButtons[4]
    = { { 210, 110, 16, 16 }, { 234, 110, 16, 16 }, { 210, 134, 16, 16 }, { 234, 134, 16, 16 } };
constexpr DesignRect kOwnerButtons[5]
    = { { 216, 118, 16, 16 }, { 200, 102, 16, 16 }, { 232, 102, 16, 16 }, { 200, 134, 16, 16 }, { 232, 134, 16, 16 } };

// The record kinds' unit palette's vertical moves by position (entry - 1), for 26 and 27 entries.
struct PanelOffsetRun {
    // The runs are searched in order and the first whose `last` is not below the position wins, so
    // each table must stay sorted by it.
    uint32_t last; // positions up to this one
    int32_t delta;
};
// With 26 entries the rows are 1..7, 8..13, 14..19 and 20..25. Up from entry 1 (position 0) adds
// 19 and lands on 20, the same column of the last row. Entry 7 stays put, since no other row has a
// seventh column.
constexpr PanelOffsetRun kUp26[] = { { 5, 19 }, { 6, 0 }, { 12, -7 }, { 24, -6 }, { 25, 0 } };
constexpr PanelOffsetRun kDown26[] = { { 5, 7 }, { 6, 0 }, { 18, 6 }, { 24, -19 }, { 25, 0 } };
// With 27 entries the rows are 1..7, 8..14, 15..20 and 21..26. The seventh column holds only 7 and
// 14, so a vertical move swaps those two: 7 + 7 = 14 and 14 - 7 = 7.
constexpr PanelOffsetRun kUp27[] = { { 5, 20 }, { 6, 7 }, { 19, -7 }, { 25, -6 } };
constexpr PanelOffsetRun kDown27[] = { { 12, 7 }, { 13, -7 }, { 19, 6 }, { 25, -20 } };

// The frame counter behind every start stamp and age here. Ages are unsigned differences, so they
// stay right when the counter wraps.
uint32_t panel_now()
{
    return design_hooks().port_front_frame();
}

void panel_sound(uint32_t id)
{
    design_hooks().port_unit_audio_effect(id);
}

bool panel_record_kind()
{
    return design_room.design_retail != kDesignKindOwn;
}

// The player count byte of the attached draft; without a draft it answers 2, so that army choices
// still have a range.
uint32_t panel_players()
{
    const uint8_t* draft = design_room.design_retail_map;
    return draft != nullptr ? draft[kDesignRecordPlayers] : 2;
}

// One selection serves all panels, and callers write through the reference. Whoever changes the
// panel must therefore also set a selection that fits the new one.
uint32_t& panel_selection()
{
    return design_guide.design_panel_selection;
}

// The right and bottom edges are outside, so touching boxes never both claim a point.
bool panel_inside(const DesignRect& r, int32_t x, int32_t y)
{
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Replaces any running transition. Pending values must be stored by the caller, and the applied
// mark is cleared so that a one-time action can run again.
void panel_start_transition(uint32_t transition)
{
    design_screen.design_transition = transition;
    design_screen.design_transition_frame = panel_now();
    design_panels.design_transition_applied = 0;
    if (transition == kTransitionToolbarOut)
        design_panels.design_toolbar_ease = kToolbarEaseStart;
}

// `action` picks the prompt and the deed, `target` is the row or slot it concerns, and `parent` is
// the panel that a refusal returns to.
void panel_open_confirm(uint32_t action, uint32_t target, uint32_t parent)
{
    design_room.design_panel = kDesignPanelConfirm;
    // Row 1 refuses and row 0 accepts, so a hasty press on a fresh dialog changes nothing.
    panel_selection() = 1;
    design_guide.design_confirm_action = action;
    design_guide.design_confirm_target = target;
    design_guide.design_confirm_parent = parent;
    design_guide.design_confirm_frame = panel_now();
    design_guide.design_confirm_forced = 0;
    design_guide.design_confirm_spoken = 0;
}

// Raises the no-data message over the open panel. While it stands, design_panel_keys and
// design_panel_tap pass nothing on to that panel.
void panel_no_data()
{
    design_screen.design_no_data = 1;
    design_screen.design_no_data_frame = panel_now();
    panel_sound(kPanelRefuseSound);
}

// Transitions 7..9: the panel closes and the transition carries the target.
void panel_start_action(uint32_t transition, uint32_t delay, uint32_t target)
{
    design_room.design_panel = kDesignPanelNone;
    design_panels.design_transition_delay = delay;
    design_panels.design_transition_target = target;
    design_panels.design_transition_ok = 0;
    panel_start_transition(transition);
}

// --- Palettes ------------------------------------------------------------------------------------------------------

bool panel_palette(uint32_t panel)
{
    return panel == kDesignPanelUnits || panel == kDesignPanelTerrain;
}

// Sizes and places the entry for the panel that is open now, so it is meaningful only while a
// palette is open.
DesignRect panel_entry_rect(uint32_t entry)
{
    const bool units = design_room.design_panel == kDesignPanelUnits;
    const uint32_t count = design_panel_count(design_room.design_panel);
    return panel_record_kind() ? port_design_retail_entry(entry, units ? 1 : 0, count)
                               : port_design_palette_rect(entry, units ? 1 : 0, count);
}

// The own map's nearest entry strictly above (dy < 0) or below; `current` when there is none.
uint32_t panel_own_vertical(uint32_t current, int32_t dy)
{
    const uint32_t count = design_panel_count(design_room.design_panel);
    const DesignRect from = panel_entry_rect(current);
    uint32_t best = current;
    int32_t bestDy = 0;
    int32_t bestDx = 0;
    for (uint32_t entry = 0; entry < count; ++entry) {
        const DesignRect to = panel_entry_rect(entry);
        const int32_t vertical = dy < 0 ? from.y - to.y : to.y - from.y;
        // This also drops the current entry itself, whose distance is 0.
        if (vertical <= 0)
            continue;
        const int32_t horizontal = std::abs(to.x - from.x);
        // `best == current` means that nothing was found yet, because the current entry can never
        // be a candidate. A smaller vertical distance wins first, then a smaller horizontal one.
        if (best == current || vertical < bestDy || (vertical == bestDy && horizontal < bestDx)) {
            best = entry;
            bestDy = vertical;
            bestDx = horizontal;
        }
    }
    return best;
}

// The record kinds' unit palette rows: entries 1.. in rows of 7, 6 (7 with 27 entries), 6 and 6.
void panel_unit_row(uint32_t entry, uint32_t count, uint32_t* first, uint32_t* length)
{
    const uint32_t second = count == 27 ? 7 : 6;
    const uint32_t rows[4] = { 7, second, 6, 6 };
    uint32_t start = 1;
    for (uint32_t row = 0; row < 4; ++row) {
        // The last row takes whatever is left, so both outputs are always written.
        if (entry < start + rows[row] || row == 3) {
            *first = start;
            *length = rows[row];
            return;
        }
        start += rows[row];
    }
}

// `position` is the entry minus 1, and the answer is a distance to add to the entry. A count other
// than 27 uses the tables for 26.
int32_t panel_unit_offset(uint32_t position, uint32_t count, int32_t dy)
{
    const PanelOffsetRun* runs = nullptr;
    uint32_t runCount = 0;
    if (count == 27) {
        runs = dy < 0 ? kUp27 : kDown27;
        runCount = 4;
    } else {
        runs = dy < 0 ? kUp26 : kDown26;
        runCount = 5;
    }
    for (uint32_t i = 0; i < runCount; ++i)
        if (position <= runs[i].last)
            return runs[i].delta;
    return 0;
}

// Brings a value into 0..count - 1, also from below: -1 with a count of 6 gives remainder -1, then
// 5. The count must not be 0, and callers widen to 64 bits before adding so that a step left of 0
// is really negative.
uint32_t panel_wrap(int64_t value, uint32_t count)
{
    const auto n = static_cast<int64_t>(count);
    return static_cast<uint32_t>(((value % n) + n) % n);
}

// Moves the selection in a record kind's palette. A target that may not be chosen leaves the
// selection where it was.
void panel_record_move(int32_t dx, int32_t dy)
{
    uint32_t& selection = panel_selection();
    const uint32_t panel = design_room.design_panel;
    const uint32_t count = design_panel_count(panel);
    const uint32_t old = selection;
    if (panel == kDesignPanelTerrain) {
        // A horizontal move stays in its row of six: entry 8 has row start 6 and column 2.
        const uint32_t rowStart = old - old % kTerrainRow;
        if (dx != 0) {
            uint32_t target = rowStart + panel_wrap(static_cast<int64_t>(old % kTerrainRow) + dx, kTerrainRow);
            // One refused entry is stepped over in the same direction. From entry 6, left wraps to
            // 11; if 11 may not be chosen, 10 is tried, and if that fails too the selection stays
            // on 6.
            if (design_palette_selectable(target) == 0)
                target = rowStart + panel_wrap(static_cast<int64_t>(target % kTerrainRow) + dx, kTerrainRow);
            selection = design_palette_selectable(target) != 0 ? target : old;
        } else if (dy != 0) {
            // Vertical moves wrap over the whole list of 18: up from entry 2 gives -4, which
            // becomes 14, the same column of the last row.
            const uint32_t target = panel_wrap(static_cast<int64_t>(old) + 6 * dy, count);
            selection = design_palette_selectable(target) != 0 ? target : old;
        }
        return;
    }
    // The eraser cannot stay selected in the record kinds: even a frame without a direction moves
    // it to entry 1. The return also keeps `old - 1` and `old - first` below from running under 0.
    if (old == 0 || old >= count) {
        selection = 1;
        return;
    }
    if (dx != 0) {
        uint32_t first = 0;
        uint32_t length = 0;
        panel_unit_row(old, count, &first, &length);
        const uint32_t target = first + panel_wrap(static_cast<int64_t>(old - first) + dx, length);
        selection = design_palette_selectable(target) != 0 ? target : old;
    } else if (dy != 0) {
        // The sum is signed and checked against both ends before it is narrowed to an entry number
        // again.
        const int64_t target = static_cast<int64_t>(old) + panel_unit_offset(old - 1, count, dy);
        selection = target > 0 && target < count && design_palette_selectable(static_cast<uint32_t>(target)) != 0
            ? static_cast<uint32_t>(target)
            : old;
    }
}

// The army (units, own terrain) or owner (record terrain) of the open palette, and the number of choices.
uint32_t panel_army_value()
{
    if (panel_record_kind() && design_room.design_panel == kDesignPanelTerrain)
        return design_room.design_terrain_owner;
    return design_room.design_army;
}

// Record terrain has one choice more than there are players, because owner 0 stands for neutral.
uint32_t panel_army_choices()
{
    if (!panel_record_kind())
        return 2;
    return design_room.design_panel == kDesignPanelTerrain ? panel_players() + 1 : panel_players();
}

// Asks for army or owner `choice`: a different valid one starts transition 5; true when it did.
bool panel_choose_army(uint32_t choice)
{
    // This range check is what lets the tap code offer all its buttons without looking at the
    // player count: a button for a missing player ends here with the refusal sound.
    if (choice >= panel_army_choices() || choice == panel_army_value()) {
        panel_sound(kPanelRefuseSound);
        return false;
    }
    // The army itself changes some frames later, in design_transition_step; until then the palette
    // still works with the old one.
    design_panels.design_pending_army = choice;
    panel_start_transition(kTransitionArmy);
    panel_sound(kPanelChoiceSound);
    return true;
}

// After a move or an army change the selection must be selectable.
void panel_fix_selection()
{
    uint32_t& selection = panel_selection();
    if (design_palette_selectable(selection) != 0)
        return;
    const bool left = design_panels.design_move_left != 0;
    if (design_room.design_panel == kDesignPanelUnits)
        selection = left ? design_panel_count(kDesignPanelUnits) - 1 : 1;
    else
        selection = left ? kPanelTerrainLeftFix : kPanelNeutralHq;
}

// Returns true when the frame ended (an army change began).
bool panel_palette_keys(uint32_t pressed, int32_t dx, int32_t dy)
{
    const uint32_t count = design_panel_count(design_room.design_panel);
    uint32_t& selection = panel_selection();
    // Kept beyond this frame, because the army transition calls panel_fix_selection later and
    // needs the last direction then. A vertical move counts as not left.
    if (dx != 0 || dy != 0)
        design_panels.design_move_left = dx < 0 ? 1 : 0;
    if (!panel_record_kind()) {
        // A selection beyond the palette's end is brought back to 0 before it is used to measure
        // distances.
        if (selection >= count)
            selection = 0;
        if (dx != 0)
            selection = panel_wrap(static_cast<int64_t>(selection) + dx, count);
        else if (dy != 0)
            selection = panel_own_vertical(selection, dy);
    } else {
        panel_record_move(dx, dy);
    }
    const uint32_t back = kKeyL | kKeyY;
    const uint32_t forward = kKeyR | kKeyX;
    if ((pressed & (back | forward)) != 0) {
        const uint32_t choices = panel_army_choices();
        const uint32_t current = panel_army_value();
        // Adding choices - 1 steps back without an unsigned value falling below 0: owner 0 with
        // two players has 3 choices and goes to (0 + 2) % 3 = 2. If keys of both groups are
        // pressed, back wins.
        const uint32_t next = (pressed & back) != 0 ? (current + choices - 1) % choices : (current + 1) % choices;
        // Ending here keeps an accept key of the same frame from confirming an entry while the
        // army is about to change.
        if (panel_choose_army(next))
            return true;
    }
    panel_fix_selection();
    return false;
}

// --- Fill -----------------------------------------------------------------------------------------------------------

void panel_fill_random()
{
    uint8_t* draft = design_room.design_retail_draft;
    uint8_t name[kDesignRecordNameSize];
    // The generator builds a whole new draft, so the map's name is set aside and put back: a fill
    // replaces the terrain, not the name.
    std::memcpy(name, draft + kDesignRecordName, kDesignRecordNameSize);
    design_generate_map();
    std::memcpy(draft + kDesignRecordName, name, kDesignRecordNameSize);
    // The new map has two players, so an owner or army chosen for a third or fourth player would
    // be out of range. Both go back to player 1, which is 1 as an owner and 0 as an army.
    design_room.design_terrain_owner = 1;
    design_room.design_army = 0;
    // Kept: the handheld game sets only the status "Unsaved changes" here and leaves the map clean, so Back, a slot
    // switch or a load would then drop the new map without the warning the status promises; the fill marks the map
    // changed, as the other fills do.
    design_room.design_dirty = 1;
}

} // namespace

// Gives the box of a row of the panel that is open now. Taps are matched against these boxes, for
// example row 1 of a record's File panel at y 48..63.
DesignRect design_popup_row(uint32_t row)
{
    const bool record = panel_record_kind();
    const auto r = static_cast<int32_t>(row);
    switch (design_room.design_panel) {
    case kDesignPanelMenu: return DesignRect { 24, 24 + 16 * r, 32, 16 };
    case kDesignPanelFile: return DesignRect { 24, 32 + 16 * r, record ? 72 : 80, 16 };
    case kDesignPanelLoad:
    case kDesignPanelSave:
        return record ? DesignRect { 24, 48 + 16 * r, 80, 16 } : DesignRect { 24, 32 + 16 * r, 176, 16 };
    case kDesignPanelFill: return DesignRect { 24, 24 + 16 * r, record ? 40 : 88, 16 };
    default: return DesignRect { 24, 32 + 16 * r, 176, 16 };
    }
}

// Terrain entries lie six to a row: entry 8 is column 2 of row 1, at x 66 and y 62. Units use the
// uneven rows of panel_unit_row, with the eraser apart at the bottom: entry 16 of 26 is column 2
// of row 2, at x 72 and y 90.
DesignRect port_design_palette_rect(uint32_t entry, int units, uint32_t count)
{
    if (units == 0) {
        const auto e = static_cast<int32_t>(entry);
        return DesignRect { 32 * (e % 6) + 2, 48 * (e / 6) + 14, 32, 48 };
    }
    if (entry == 0)
        return DesignRect { 8, 164, 48, 24 };
    uint32_t first = 0;
    uint32_t length = 0;
    panel_unit_row(entry, count, &first, &length);
    const uint32_t second = count == 27 ? 7 : 6;
    // These starts must agree with the row lengths in panel_unit_row, which supplies `first`;
    // otherwise column and row would come from different layouts.
    const uint32_t rowStarts[4] = { 1, 8, 8 + second, 14 + second };
    uint32_t row = 0;
    while (row < 3 && rowStarts[row + 1] <= entry)
        ++row;
    const auto column = static_cast<int32_t>(entry - first);
    return DesignRect { 35 * column + 2, 33 * static_cast<int32_t>(row) + 24, 34, 33 };
}

// The record kinds keep the unit grid but use narrower boxes shifted 3 to the right; the eraser's
// box is the same in both.
DesignRect port_design_retail_entry(uint32_t entry, int units, uint32_t count)
{
    if (units == 0) {
        static constexpr int32_t kRowsY[3] = { 28, 70, 118 };
        // The remainder keeps the row index within the three listed heights for any entry number.
        const auto e = static_cast<int32_t>(entry % kDesignBrushCount);
        return DesignRect { 6 + 32 * (e % 6), kRowsY[e / 6], 24, 31 };
    }
    const DesignRect own = port_design_palette_rect(entry, 1, count);
    if (entry == 0)
        return own;
    return DesignRect { own.x + 3, own.y, 24, 31 };
}

// Row counts used for wrapping and for matching taps. The unit palette counts the eraser as entry
// 0, and File has its third row, the rename, only while a record draft is attached.
uint32_t design_panel_count(uint32_t panel)
{
    const bool record = panel_record_kind();
    switch (panel) {
    case kDesignPanelMenu: return kMenuRows;
    case kDesignPanelUnits: return design_unit_entries() + 1;
    case kDesignPanelTerrain: return kDesignBrushCount;
    case kDesignPanelFile: return record && design_room.design_retail_map != nullptr ? 3 : 2;
    case kDesignPanelLoad:
    case kDesignPanelSave: return design_slot_count(design_room.design_retail);
    case kDesignPanelFill: return kFillChoices;
    case kDesignPanelConfirm: return 2;
    default: return 0;
    }
}

// Switches at once, without the closing transitions of design_show_panel, and does the work that
// belongs to arriving: time stamps, the palette's opening and a fresh look at the slots.
void design_set_panel(uint32_t panel, uint32_t selection)
{
    design_room.design_panel = panel;
    panel_selection() = selection;
    // The toolbar is timed from this frame when the last panel goes away.
    if (panel == kDesignPanelNone)
        design_screen.design_toolbar_frame = panel_now();
    if (panel == kDesignPanelName)
        design_guide.design_name_frame = panel_now();
    if (panel_palette(panel))
        panel_start_transition(kTransitionPaletteOpen);
    // This range test relies on the order of the panel numbers from File to Save.
    if (panel >= kDesignPanelFile && panel <= kDesignPanelSave)
        design_refresh_slots();
}

// Chooses how to get from the open panel to `panel`. Some pairs need a transition first, and then
// the open panel stays as it is until design_transition_step makes the switch.
void design_show_panel(uint32_t panel, uint32_t selection)
{
    const uint32_t from = design_room.design_panel;
    const bool fromNameDialog = from == kDesignPanelConfirm && design_guide.design_confirm_parent == kDesignPanelName;
    // A palette closes through its transition, which always ends on no panel with selection 0.
    if (panel_palette(from) && panel == kDesignPanelNone) {
        panel_start_transition(kTransitionPaletteClose);
        panel_sound(kPanelBackSound);
        return;
    }
    if (from == kDesignPanelFile && (panel == kDesignPanelLoad || panel == kDesignPanelSave)) {
        design_panels.design_pending_panel = panel;
        design_panels.design_pending_selection = selection;
        panel_start_transition(kTransitionList);
        return;
    }
    // The name entry and its own dialog swap directly in both directions. Going through
    // design_set_panel would restart the name entry's time stamp and reset the selection.
    if (from == kDesignPanelName && panel == kDesignPanelConfirm) {
        design_room.design_panel = kDesignPanelConfirm;
        return;
    }
    if (fromNameDialog && panel == kDesignPanelName) {
        design_room.design_panel = kDesignPanelName;
        return;
    }
    // Any other way out of the name entry, also from its dialog, waits for the closing transition
    // and carries the target as pending.
    if (from == kDesignPanelName || fromNameDialog) {
        design_panels.design_pending_panel = panel;
        design_panels.design_pending_selection = selection;
        panel_start_transition(kTransitionNameClose);
        return;
    }
    design_set_panel(panel, selection);
}

// Goes one level up and selects the row that led here. The confirm dialog finds its way back
// through the parent and target stored by panel_open_confirm.
void design_back_panel()
{
    const bool record = panel_record_kind();
    switch (design_room.design_panel) {
    case kDesignPanelLoad: design_set_panel(kDesignPanelFile, kFileLoad); return;
    // In the record kinds the File panel is entered on Load again, in the own map on Save.
    case kDesignPanelSave: design_set_panel(kDesignPanelFile, record ? kFileLoad : kFileSave); return;
    case kDesignPanelConfirm: {
        const uint32_t parent = design_guide.design_confirm_parent;
        if (parent == kDesignPanelName) {
            design_show_panel(kDesignPanelName, 0);
            return;
        }
        if (parent == kDesignPanelMenu) {
            design_room.design_panel = kDesignPanelMenu;
            panel_selection() = design_guide.design_confirm_target;
            return;
        }
        // For load, save and fill the target is also the row that was chosen, so the list reopens
        // on it.
        design_set_panel(parent, design_guide.design_confirm_target);
        return;
    }
    case kDesignPanelFill:
        design_room.design_panel = kDesignPanelMenu;
        panel_selection() = kMenuFill;
        return;
    case kDesignPanelHelp:
        if (record) {
            design_set_panel(kDesignPanelNone, 0);
        } else {
            design_room.design_panel = kDesignPanelMenu;
            panel_selection() = kMenuHelp;
        }
        return;
    case kDesignPanelFile:
        design_room.design_panel = kDesignPanelMenu;
        panel_selection() = kMenuFile;
        return;
    default: design_show_panel(kDesignPanelNone, 0); return;
    }
}

// Fill choices have consecutive prompts: choice 2 asks with text 29 + 2 = 31. The leave prompt is
// picked anew at each call from the unsaved mark.
uint32_t design_confirm_text()
{
    switch (design_guide.design_confirm_action) {
    case kConfirmLeave: return kDesignTextBase + (design_room.design_dirty != 0 ? kPromptLeaveChanged : kPromptLeave);
    case kConfirmLoad: return kDesignTextBase + kPromptLoad;
    case kConfirmSave: return kDesignTextBase + kPromptSave;
    case kConfirmFill: return kDesignTextBase + kPromptFill + design_guide.design_confirm_target;
    case kConfirmNameCancel: return kPromptNameCancel;
    default: return kPromptNameAccept;
    }
}

// Answers whether the dialog takes an answer yet. It waits two frames for each byte of its prompt
// plus 16: 40 bytes need 96 frames, and from 127 bytes on the limit of 270 applies.
int design_confirm_ready()
{
    const uint32_t age = panel_now() - design_guide.design_confirm_frame;
    // The quiet frames come before the forced mark, so nothing can shorten them.
    if (age < kConfirmQuietFrames)
        return 0;
    if (design_guide.design_confirm_forced != 0)
        return 1;
    const char* text = Text_Get(design_confirm_text());
    if (text == nullptr || static_cast<uint8_t>(text[0]) < 32)
        return age >= kConfirmFirstReady ? 1 : 0;
    uint32_t n = 0;
    // Text ends at the first byte below 32, a control byte or the terminating zero. The unsigned
    // cast keeps bytes above 127 from counting as negative and ending it early.
    while (static_cast<uint8_t>(text[n]) >= 32)
        ++n;
    return age >= 2 * n + kConfirmFirstReady || age >= kConfirmLatestReady ? 1 : 0;
}

// Carries out the selected row of the open panel. The answer is 1 only when leaving the room was
// confirmed; in all other cases it is 0 and the room goes on.
int design_panel_confirm()
{
    const uint32_t row = panel_selection();
    const bool record = panel_record_kind();
    switch (design_room.design_panel) {
    case kDesignPanelMenu:
        if (row == kMenuFile) {
            design_show_panel(kDesignPanelFile, 0);
        } else if (row == kMenuHelp) {
            design_panels.design_help_page = 0;
            design_show_panel(kDesignPanelHelp, 0);
        } else if (row == kMenuFill) {
            design_show_panel(kDesignPanelFill, 0);
        } else if (row == kMenuLeave) {
            panel_open_confirm(kConfirmLeave, kMenuLeave, kDesignPanelMenu);
        }
        return 0;
    case kDesignPanelFile:
        if (row == kFileLoad) {
            if (!record) {
                design_show_panel(kDesignPanelLoad, design_room.design_slot);
                return 0;
            }
            // The slot table is read again before it is searched, so that the no-data message
            // rests on the present files.
            design_refresh_slots();
            bool any = false;
            for (uint32_t slot = 0; slot < kDesignRecordSlots; ++slot)
                any = any || design_slots.valid[slot] != 0;
            if (any)
                design_show_panel(kDesignPanelLoad, design_room.design_slot);
            else
                panel_no_data();
        } else if (row == kFileSave) {
            design_show_panel(kDesignPanelSave, design_room.design_slot);
        } else if (row == kFileRename && design_room.design_retail_map != nullptr) {
            design_name_open();
            design_set_panel(kDesignPanelName, 0);
        }
        return 0;
    case kDesignPanelLoad:
        // The bound is tested first because the row indexes the slot arrays. An unsaved map asks
        // before it is replaced; a clean one loads at once.
        if (row < kDesignOwnSlots && design_slots.present[row] != 0 && design_slots.valid[row] != 0) {
            if (design_room.design_dirty != 0)
                panel_open_confirm(kConfirmLoad, row, kDesignPanelLoad);
            else
                panel_start_action(kTransitionLoad, kLoadDelay, row);
        } else if (record) {
            panel_no_data();
        } else {
            design_room.design_status = kDesignNoReadableMap;
        }
        return 0;
    case kDesignPanelSave:
        // A record can be saved only while its draft is attached and its slot's file was readable;
        // the own map goes straight to the question.
        if (!record || (design_room.design_retail_map != nullptr && design_room.design_invalid == 0))
            panel_open_confirm(kConfirmSave, row, kDesignPanelSave);
        else
            design_room.design_status = kDesignNoEditableDraft;
        return 0;
    case kDesignPanelFill: panel_open_confirm(kConfirmFill, row, kDesignPanelFill); return 0;
    case kDesignPanelConfirm: {
        // Checked here as well as in the callers, so an early confirm has no effect on any path.
        if (design_confirm_ready() == 0)
            return 0;
        panel_sound(kPanelConfirmSound);
        if (row != 0) {
            design_back_panel();
            return 0;
        }
        const uint32_t target = design_guide.design_confirm_target;
        switch (design_guide.design_confirm_action) {
        case kConfirmLeave: return 1;
        case kConfirmLoad: panel_start_action(kTransitionLoad, kLoadDelay, target); break;
        case kConfirmSave: {
            // Whether the slot already holds a file decides the wait before writing: 32 frames
            // when it does, 2 when it is empty.
            const bool had = target < kDesignOwnSlots && design_slots.present[target] != 0;
            panel_start_action(kTransitionSave, had ? kSaveDelay : kSaveEmptyDelay, target);
            panel_sound(kPanelSaveBeginSound);
            break;
        }
        case kConfirmFill: panel_start_action(kTransitionFill, kFillDelay, target); break;
        case kConfirmNameCancel: design_show_panel(kDesignPanelNone, 0); break;
        // What remains is accepting the name. It is taken over first; closing from this dialog
        // then runs the name entry's closing transition, since the dialog's parent is the name
        // entry.
        default:
            design_name_accept();
            design_show_panel(kDesignPanelNone, 0);
            break;
        }
        return 0;
    }
    // Flips between help pages 0 and 1.
    case kDesignPanelHelp: design_panels.design_help_page ^= 1u; return 0;
    case kDesignPanelUnits:
    case kDesignPanelTerrain: {
        const bool units = design_room.design_panel == kDesignPanelUnits;
        // In the record kinds the eraser and an HQ without an owner cannot be chosen; the palette
        // stays open and no tool changes.
        if (record
            && ((units && row == 0)
                || (!units && row < kDesignBrushCount && design_retail_brushes[row].kind == kKindHq
                    && design_room.design_terrain_owner == 0)))
            return 0;
        if (units) {
            design_room.design_unit = row;
            // The pointer tool, the own map's mode and the record kinds' tool are set together, so
            // that they agree whichever kind is being edited.
            design_room.design_pointer_tool = kToolPlaceUnit;
            design_room.design_unit_mode = 1;
            design_room.design_retail_tool = kRetailToolUnits;
        } else {
            if (record)
                design_room.design_retail_brush = row;
            else
                design_room.design_brush = row;
            design_room.design_pointer_tool = kToolPaintTerrain;
            design_room.design_unit_mode = 0;
            design_room.design_retail_tool = kRetailToolTerrain;
        }
        // The choice is stored before this call; the palette itself stays open until its closing
        // transition ends.
        design_show_panel(kDesignPanelNone, 0);
        return 0;
    }
    default: design_show_panel(kDesignPanelNone, 0); return 0;
    }
}

// A or Start (or a tap) on the no-data message: nothing in its first frames; before its 44th frame its start moves 44
// frames further back, which skips its appearance; from then on it closes.
void design_no_data_accept()
{
    const uint32_t age = panel_now() - design_screen.design_no_data_frame;
    if (age < kConfirmQuietFrames)
        return;
    if (age < kNoDataTypedFrames)
        design_screen.design_no_data_frame -= kNoDataTypedFrames;
    else
        design_screen.design_no_data = 0;
}

// Handles one frame of keys: `pressed` serves actions and `repeated` serves movement. The order
// matters, because the no-data message and then an unready dialog swallow all keys, B included.
// The answer is that of design_panel_confirm, 1 for leaving.
int design_panel_keys(uint32_t pressed, uint32_t repeated)
{
    const uint32_t accept = kKeyA | kKeyStart;
    if (design_screen.design_no_data != 0) {
        if ((pressed & accept) != 0)
            design_no_data_accept();
        return 0;
    }
    const uint32_t panel = design_room.design_panel;
    if (panel == kDesignPanelConfirm && design_confirm_ready() == 0) {
        // The press only makes the dialog ready. Returning here means that a second press is
        // needed to answer it.
        if ((pressed & accept) != 0 && panel_now() - design_guide.design_confirm_frame >= kConfirmQuietFrames)
            design_guide.design_confirm_forced = 1;
        return 0;
    }
    if ((pressed & kKeyB) != 0) {
        design_back_panel();
        return 0;
    }
    if (panel < kDesignPanelMenu || panel > kDesignPanelHelp) {
        design_show_panel(kDesignPanelNone, 0);
        return 0;
    }
    const int32_t dx = (repeated & kKeyRight) != 0 ? 1 : ((repeated & kKeyLeft) != 0 ? -1 : 0);
    const int32_t dy = (repeated & kKeyDown) != 0 ? 1 : ((repeated & kKeyUp) != 0 ? -1 : 0);
    uint32_t& selection = panel_selection();
    if (panel == kDesignPanelMenu || (panel >= kDesignPanelFile && panel <= kDesignPanelFill)) {
        // Lists also follow left and right, but up and down win when both are held. The selection
        // wraps at both ends.
        const int32_t step = dy != 0 ? dy : dx;
        if (step != 0)
            selection = panel_wrap(static_cast<int64_t>(selection) + step, design_panel_count(panel));
    } else if (panel == kDesignPanelConfirm) {
        // Here left and right win, and there is no wrap: backward means row 0, forward row 1. The
        // sound plays only on a real change.
        const int32_t step = dx != 0 ? dx : dy;
        const uint32_t next = step < 0 ? 0 : (step > 0 ? 1 : selection);
        if (next != selection) {
            selection = next;
            panel_sound(kPanelMoveSound);
        }
    } else if (panel_palette(panel)) {
        // An army change ends the frame before the accept key is looked at.
        if (panel_palette_keys(pressed, dx, dy))
            return 0;
    }
    if ((pressed & accept) != 0)
        return design_panel_confirm();
    return 0;
}

// The touch counterpart of design_panel_keys with the same answer. A hit first sets the selection
// and then confirms it, so one tap does both.
int design_panel_tap(int32_t x, int32_t y)
{
    if (design_screen.design_no_data != 0) {
        design_no_data_accept();
        return 0;
    }
    const uint32_t panel = design_room.design_panel;
    const bool record = panel_record_kind();
    const bool corner = x >= kCornerX && y >= kCornerY;
    if (panel == kDesignPanelMenu || (panel >= kDesignPanelFile && panel <= kDesignPanelFill)) {
        const uint32_t count = design_panel_count(panel);
        for (uint32_t row = 0; row < count; ++row)
            if (panel_inside(design_popup_row(row), x, y)) {
                panel_selection() = row;
                return design_panel_confirm();
            }
        // In the own map a tap beside the rows goes back; the record kinds want it inside their
        // back box.
        if (!record || panel_inside(kListBackBox, x, y))
            design_back_panel();
        return 0;
    }
    if (panel == kDesignPanelConfirm) {
        if (design_confirm_ready() == 0) {
            // As with the keys, a tap on an unready dialog only finishes its prompt and does not
            // answer.
            if (panel_now() - design_guide.design_confirm_frame >= kConfirmQuietFrames)
                design_guide.design_confirm_forced = 1;
            return 0;
        }
        // Two buttons of 32 x 16 stand side by side. With left at 64, x 64..95 accepts and 96..127
        // refuses.
        const int32_t left = record && design_guide.design_confirm_parent != kDesignPanelName ? 64 : 24;
        if (y < 168 || y > 183 || x < left || x >= left + 64)
            return 0;
        panel_selection() = x < left + 32 ? 0 : 1;
        return design_panel_confirm();
    }
    if (panel == kDesignPanelHelp) {
        if (corner)
            design_back_panel();
        else if (!record || panel_inside(kHelpPageBox, x, y))
            design_panel_confirm();
        return 0;
    }
    if (panel_palette(panel)) {
        if (corner) {
            design_show_panel(kDesignPanelNone, 0);
            return 0;
        }
        if (!record) {
            // Army buttons are 30 wide with gaps of 2: x 60..89 is army 0, 90 and 91 hit nothing,
            // and 92..121 is army 1. Further right the quotient is 2 or more, which
            // panel_choose_army refuses.
            if (y >= 164 && y <= 187 && x >= 60 && (x - 60) % 32 < 30) {
                panel_choose_army(static_cast<uint32_t>((x - 60) / 32));
                return 0;
            }
        } else if (panel == kDesignPanelUnits) {
            for (uint32_t k = 0; k < 4; ++k)
                if (panel_inside(kUnitArmyButtons[k], x, y)) {
                    panel_choose_army(k);
                    return 0;
                }
        } else {
            // The button index is the owner itself, with 0 as neutral.
            for (uint32_t k = 0; k < 5; ++k)
                if (panel_inside(kOwnerButtons[k], x, y)) {
                    panel_choose_army(k);
                    return 0;
                }
        }
        const uint32_t count = design_panel_count(panel);
        // Entries that may not be chosen are passed over, so a tap on one does nothing and leaves
        // the selection alone.
        for (uint32_t entry = 0; entry < count; ++entry)
            if (design_palette_selectable(entry) != 0 && panel_inside(panel_entry_rect(entry), x, y)) {
                panel_selection() = entry;
                return design_panel_confirm();
            }
        return 0;
    }
    if (panel == kDesignPanelName) {
        design_name_tap(x, y);
        return 0;
    }
    return 0;
}

// The panel opens only after the toolbar has slid out; until then it is held as pending and the
// open panel is unchanged.
void design_open_from_toolbar(uint32_t panel, uint32_t selection)
{
    design_panels.design_pending_panel = panel;
    design_panels.design_pending_selection = selection;
    design_screen.design_toolbar_frame = panel_now();
    panel_start_transition(kTransitionToolbarOut);
}

// Covers the whole draft with one terrain and removes its units and sites. Choices 0 to 3 are sea,
// plain, mountain and wood, and 4 makes a random map.
void design_fill(uint32_t choice)
{
    uint8_t* draft = design_room.design_retail_map;
    if (draft == nullptr || design_room.design_invalid != 0) {
        design_room.design_status = kDesignFillNeedsDraft;
        return;
    }
    if (choice == kFillRandom) {
        panel_fill_random();
        return;
    }
    uint32_t code = 0;
    switch (choice) {
    case 0: code = kPanelSeaCode; break;
    case 3: code = kPanelWoodCode; break;
    default: code = design_lowest_code(choice == 1 ? kPanelPlainByte : kPanelMountainByte); break;
    }
    // The lookup answers 1024 when no code has the wanted terrain byte. Leaving here, before the
    // first write, keeps the draft as it was.
    if (code >= kDesignTileCodeCount) {
        design_room.design_status = kDesignTerrainUnavailable;
        return;
    }
    const uint32_t width = draft[kDesignRecordWidth];
    const uint32_t height = draft[kDesignRecordHeight];
    const uint32_t cells = width * height;
    // The second bound keeps a bad size in the record from writing past its 600 cells.
    for (uint32_t cell = 0; cell < cells && cell < kDesignRecordMaxCells; ++cell) {
        design_record_set_code(draft, cell, code);
        draft[kDesignRecordUnits + cell] = 0;
    }
    // No site is left after a fill. The second byte holds 1 plus the most sites of one owner, so
    // its empty value is 1, not 0.
    draft[kDesignRecordSites] = 0;
    draft[kDesignRecordSitesMost] = 1;
    uint16_t codes[kDesignRecordMaxCells] = {};
    uint8_t terrain[kDesignRecordMaxCells] = {};
    // The refit works on separate arrays of codes and terrain, and the codes are written back to
    // the record afterwards.
    for (uint32_t cell = 0; cell < cells && cell < kDesignRecordMaxCells; ++cell)
        codes[cell] = design_record_code(draft, cell);
    // The rules of the new-draft kind are used whichever record kind is edited, so code 0 reads as
    // shoal and codes 3 and 67 as plain.
    design_draft_terrain_as(draft, terrain, kDesignKindNew);
    port_design_refit_draft(codes, terrain, width, height);
    for (uint32_t cell = 0; cell < cells && cell < kDesignRecordMaxCells; ++cell)
        design_record_set_code(draft, cell, codes[cell]);
    design_hooks().port_map_editor_reset_view();
    design_room.design_dirty = 1;
    design_room.design_status = kDesignUnsaved;
}

// Advances the running transition. The toolbar moves by one step per call, so it needs exactly one
// call a frame; the others go by their age in frames.
void design_transition_step()
{
    const uint32_t transition = design_screen.design_transition;
    if (transition == 0)
        return;
    const uint32_t age = panel_now() - design_screen.design_transition_frame;
    switch (transition) {
    case kTransitionToolbarOut: {
        int32_t& v = design_panels.design_toolbar_ease;
        // The division drops the remainder, so the value stalls 4 short of the target, at -196604.
        // The end mark must lie above that, or the transition would never finish.
        v += (-v - kToolbarEaseTarget) / kToolbarEaseDivisor;
        if (v < kToolbarEaseEnd) {
            // Cleared before the panel is set, here and below: opening a palette starts a new
            // transition inside design_set_panel, and clearing afterwards would cancel it.
            design_screen.design_transition = 0;
            design_set_panel(design_panels.design_pending_panel, design_panels.design_pending_selection);
        }
        return;
    }
    case kTransitionNameClose:
        if (age >= kNameCloseFrames) {
            design_screen.design_transition = 0;
            design_set_panel(design_panels.design_pending_panel, design_panels.design_pending_selection);
        }
        return;
    case kTransitionPaletteOpen:
        // The sound needs a call in the very frame after the start; if that frame is missed it is
        // not played.
        if (age == 1)
            panel_sound(kPanelConfirmSound);
        if (age >= kPaletteOpenFrames)
            design_screen.design_transition = 0;
        return;
    case kTransitionPaletteClose:
        if (age >= kPaletteCloseFrames) {
            design_screen.design_transition = 0;
            design_set_panel(kDesignPanelNone, 0);
        }
        return;
    case kTransitionArmy:
        // The army changes once, at age 5, and the transition goes on to age 12. The applied mark
        // keeps the frames between from doing it again.
        if (age > kArmyApplyAfter && design_panels.design_transition_applied == 0) {
            design_panels.design_transition_applied = 1;
            if (panel_record_kind() && design_room.design_panel == kDesignPanelTerrain)
                design_room.design_terrain_owner = design_panels.design_pending_army;
            else
                design_room.design_army = design_panels.design_pending_army;
            // A new owner can bar the selected brush, as neutral does with the HQ, so the
            // selection is checked again.
            panel_fix_selection();
        }
        if (age > kArmyEndAfter) {
            design_screen.design_transition = 0;
            panel_sound(kPanelConfirmSound);
        }
        return;
    case kTransitionList:
        if (age >= kListFrames) {
            design_screen.design_transition = 0;
            design_set_panel(design_panels.design_pending_panel, design_panels.design_pending_selection);
        }
        return;
    default: break;
    }
    // Transitions 7..9: the action at the delay, the end after the tail.
    const uint32_t delay = design_panels.design_transition_delay;
    // Reached at the delay or at the first later call, and the applied mark makes it run only
    // once, so a load or save is not repeated during the tail.
    if (age >= delay && design_panels.design_transition_applied == 0) {
        design_panels.design_transition_applied = 1;
        const uint32_t target = design_panels.design_transition_target;
        if (transition == kTransitionFill) {
            design_fill(target);
        } else if (transition == kTransitionLoad) {
            design_load_action(target);
        } else {
            design_save_action(target);
            // Success is read from the status line, which the save must leave at one of these two
            // texts. Changing how a save reports its result would also change this mark and the
            // closing sound.
            design_panels.design_transition_ok
                = design_status_is(kDesignMapSaved) || design_status_is(kDesignMapSavedRetail) ? 1 : 0;
            if (design_panels.design_transition_ok != 0)
                panel_sound(kPanelSaveDoneSound);
        }
    }
    const uint32_t tail
        = transition == kTransitionFill ? kFillTail : (transition == kTransitionLoad ? kLoadTail : kSaveTail);
    // The tail counts from the delay: a load ends at 18 + 37 = 55 frames, a save over a file at 32
    // + 49 = 81 and one into an empty slot at 2 + 49 = 51.
    if (age >= delay + tail) {
        design_screen.design_transition = 0;
        // The panel was already closed when the action began; setting it again restarts the
        // toolbar's time stamp.
        design_set_panel(kDesignPanelNone, 0);
    }
}

// Clears only this module's own state; the room, screen and guide states used here are separate
// objects.
void design_panels_reset()
{
    design_panels = DesignPanelState {};
}

KEST_MODULE_RESET(Subsystem, design_panels_reset)
