/*
 * Runs the map editor's screen: turns keys, taps and drags into cursor moves, tool use, slot
 * switches, panel input and a launch code that asks for a test battle. Keys and taps first pass a
 * chain of states that take the input for themselves (transition, name panel, intro, no-data
 * notice, open panel) before reaching the map. Map and tool choices live in design_room, while
 * design_screen holds the short-lived screen state. Handlers move design_x and design_y first and
 * then call design_use_tool, so that order matters. A tap on the map starts a stroke, which later
 * drag events continue cell by cell.
 */
#include "game/design/design_room.h"

#include "game/design/design_battle.h"
#include "game/design/design_files.h"
#include "game/design/design_guide.h"
#include "game/design/design_hooks.h"
#include "game/design/design_model.h"
#include "game/design/design_panels.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/front_screen_ids.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/module_resets.h"

#include <cstdlib>

// Short-lived screen state shared by keys, taps, strokes and the front's queries. design_room_open
// replaces it whole, so nothing in it outlasts a reopening of the room.
DesignScreenState design_screen;

namespace {

// The room's sounds: a choice made, a cursor moved or a tool dropped.
constexpr uint32_t kRoomChoiceSound = 0x10001;
constexpr uint32_t kRoomMovedSound = 0x10002;
// Taps on the toolbar count from this many frames after it appeared.
constexpr uint32_t kRoomToolbarDelay = 16;
// Also the width of a toolbar button: 256 / 32 gives eight square buttons, 0 to 7.
constexpr int32_t kRoomToolbarHeight = 32;
constexpr int32_t kRoomScreenWidth = 256;
constexpr int32_t kRoomScreenHeight = 192;
// The HQ brush, and the brush that stands for it while the owner is neutral.
constexpr uint32_t kRoomHqBrush = 12;
constexpr uint32_t kRoomNeutralHqBrush = 13;

uint32_t room_now()
{
    return design_hooks().port_front_frame();
}

// True for both the retail and the new-draft kinds: these two take their size and player count
// from the record in design_retail_map, while the own map has a fixed size.
bool room_record_kind()
{
    return design_room.design_retail != kDesignKindOwn;
}

// The size of the map being edited; false without an editable map.
bool room_map_size(int32_t* width, int32_t* height)
{
    // The outputs stay untouched on this path, so callers must test the result before using them.
    if (design_room.design_invalid != 0)
        return false;
    if (!room_record_kind()) {
        *width = static_cast<int32_t>(kDesignOwnWidth);
        *height = static_cast<int32_t>(kDesignOwnHeight);
        return true;
    }
    // A record kind can be chosen with no draft attached. A zero width or height also counts as no
    // map, which keeps the cursor limits meaningful.
    const uint8_t* draft = design_room.design_retail_map;
    if (draft == nullptr || draft[kDesignRecordWidth] == 0 || draft[kDesignRecordHeight] == 0)
        return false;
    *width = draft[kDesignRecordWidth];
    *height = draft[kDesignRecordHeight];
    return true;
}

// Without a draft the count falls back to 2. A draft's byte is passed on as it is, even 0, so
// callers that divide by it must check first.
uint32_t room_players()
{
    const uint8_t* draft = design_room.design_retail_map;
    return draft != nullptr ? draft[kDesignRecordPlayers] : 2;
}

// One more than the number of entries, so valid unit values run from 0 up to and including
// design_unit_entries().
uint32_t room_unit_count()
{
    return design_unit_entries() + 1;
}

// Steps with wrap-around. Going back adds count - 1 instead of subtracting 1, so the unsigned
// value never drops below zero: with count 5, back from 0 gives 4 and forward from 4 gives 0.
// count must not be 0.
uint32_t room_step(uint32_t value, uint32_t count, bool back)
{
    return back ? (value + count - 1) % count : (value + 1) % count;
}

// Stops at the map's edges instead of wrapping. Each axis is handled separately, so two directions
// held together move diagonally in one call.
void room_move_cursor(uint32_t repeated, int32_t width, int32_t height)
{
    int32_t x = design_room.design_x;
    int32_t y = design_room.design_y;
    if ((repeated & kKeyLeft) != 0 && x > 0)
        --x;
    if ((repeated & kKeyRight) != 0 && x + 1 < width)
        ++x;
    if ((repeated & kKeyUp) != 0 && y > 0)
        --y;
    if ((repeated & kKeyDown) != 0 && y + 1 < height)
        ++y;
    design_room.design_x = x;
    design_room.design_y = y;
}

// Switches to slot `slot` of the current kind and loads it, unless the map has unsaved changes.
void room_switch_slot(uint32_t slot)
{
    if (design_room.design_dirty != 0) {
        design_room.design_status = kDesignSaveBeforeSwitching;
        return;
    }
    // The slot must be set before design_load, which takes no argument. The check above keeps
    // unsaved edits from being replaced by the load.
    design_room.design_slot = slot;
    design_load();
}

// The single way out, used by B on the map and by panels that ask to leave. Unsaved changes are
// not checked here, so callers must have settled that already.
void room_leave()
{
    design_screen.design_stroke_active = 0;
    design_hooks().port_map_editor_close();
    design_hooks().port_front_leave_design();
}

// Asks design_play_error first: a non-null text means the map cannot be played, and it becomes the
// status line while the room stays open. Otherwise the editor is suspended, not closed as in
// room_leave, and the launch code goes back to the caller.
int32_t room_test_battle()
{
    const char* error = design_play_error();
    if (error != nullptr) {
        design_room.design_status = error;
        port_diagnostic("Design Room: test battle rejected (%s)", error);
        return kDesignLaunchNone;
    }
    design_screen.design_stroke_active = 0;
    design_screen.design_transition = 0;
    design_hooks().port_map_editor_suspend();
    return kDesignLaunchTest;
}

// A pressed, or A held while a direction repeats, applies the tool.
bool room_apply_wanted(uint32_t held, uint32_t pressed, uint32_t repeated)
{
    const uint32_t directions = kKeyLeft | kKeyRight | kKeyUp | kKeyDown;
    return (pressed & kKeyA) != 0 || ((held & kKeyA) != 0 && (repeated & directions) != 0);
}

// Keys of the own map. The cursor moves before the tool is applied, so holding A with a direction
// paints the cell just entered, not the one left behind.
int32_t room_own_keys(uint32_t held, uint32_t pressed, uint32_t repeated)
{
    room_move_cursor(repeated, static_cast<int32_t>(kDesignOwnWidth), static_cast<int32_t>(kDesignOwnHeight));
    if ((pressed & kKeyStart) != 0) {
        design_room.design_unit_mode ^= 1u;
        // Drops any tool chosen on the toolbar, so that the new mode decides what A does.
        design_room.design_pointer_tool = kToolFollowMode;
    }
    if ((pressed & kKeySelect) != 0)
        return room_test_battle();
    const bool units = design_room.design_unit_mode != 0;
    // A reference, so the range check and the L/R step below write straight back to whichever
    // selection the mode uses.
    uint32_t& value = units ? design_room.design_unit : design_room.design_brush;
    const uint32_t count = units ? room_unit_count() : kDesignBrushCount;
    if (value >= count)
        value = 0;
    // L steps back and R forward; L wins when both bits are set. Stepping also selects the
    // matching placing tool, replacing an eraser or picker chosen earlier.
    if ((pressed & (kKeyL | kKeyR)) != 0) {
        value = room_step(value, count, (pressed & kKeyL) != 0);
        design_room.design_pointer_tool = units ? kToolPlaceUnit : kToolPaintTerrain;
    }
    if ((pressed & kKeyX) != 0)
        design_save();
    if ((pressed & kKeyY) != 0) {
        if (units)
            design_room.design_army ^= 1u;
        else
            room_switch_slot(room_step(design_room.design_slot, kDesignOwnSlots, false));
    }
    // Start has just switched the mode, so an A pressed in the same frame is ignored instead of
    // acting with the other tool.
    if (room_apply_wanted(held, pressed, repeated) && (pressed & kKeyStart) == 0)
        design_use_tool();
    return kDesignLaunchNone;
}

// Keys of the retail and new-draft kinds. Start cycles three tools, and the tool decides whether
// L, R and Y switch slots, step units or step terrain.
int32_t room_record_keys(uint32_t held, uint32_t pressed, uint32_t repeated)
{
    int32_t width = 0;
    int32_t height = 0;
    const bool attached = design_room.design_retail_map != nullptr;
    if ((pressed & kKeyStart) != 0 && attached) {
        design_room.design_retail_tool = (design_room.design_retail_tool + 1) % 3;
        design_room.design_pointer_tool = kToolFollowMode;
    }
    const uint32_t tool = design_room.design_retail_tool;
    // Handled before the draft check below, so the player can still move on from a slot that has
    // no draft. L goes back, R and Y go forward.
    if (tool == kRetailToolCursor && (pressed & (kKeyL | kKeyR | kKeyY)) != 0)
        room_switch_slot(room_step(design_room.design_slot, kDesignRecordSlots, (pressed & kKeyL) != 0));
    // The attached flag dates from before a possible slot switch; room_map_size reads the draft
    // again, so a load that left none also ends here.
    if (!attached || !room_map_size(&width, &height))
        return kDesignLaunchNone;
    room_move_cursor(repeated, width, height);
    if ((pressed & kKeyX) != 0)
        design_save();
    if ((pressed & kKeySelect) != 0)
        return room_test_battle();
    if (tool == kRetailToolUnits || tool == kRetailToolTerrain) {
        const bool units = tool == kRetailToolUnits;
        uint32_t& value = units ? design_room.design_unit : design_room.design_retail_brush;
        const uint32_t count = units ? room_unit_count() : kDesignBrushCount;
        if (value >= count)
            value = 0;
        if ((pressed & (kKeyL | kKeyR)) != 0) {
            value = room_step(value, count, (pressed & kKeyL) != 0);
            design_room.design_pointer_tool = units ? kToolPlaceUnit : kToolPaintTerrain;
        }
        const uint32_t players = room_players();
        // The check for players keeps room_step from dividing by zero. Armies run from 0 to
        // players - 1, but owners have one more value because 0 is neutral: with two players the
        // owner goes 0, 1, 2, 0.
        if ((pressed & kKeyY) != 0 && players > 0) {
            if (units)
                design_room.design_army = room_step(design_room.design_army, players, false);
            else
                design_room.design_terrain_owner = room_step(design_room.design_terrain_owner, players + 1, false);
        }
        // Comes after both the brush and the owner steps, so a neutral owner never keeps the HQ
        // brush, whichever of the two changed.
        if (design_room.design_terrain_owner == 0 && design_room.design_retail_brush == kRoomHqBrush)
            design_room.design_retail_brush = kRoomNeutralHqBrush;
    }
    if (room_apply_wanted(held, pressed, repeated))
        design_use_tool();
    return kDesignLaunchNone;
}

// Back on the map: the eyedropper on a draft, else the discard check and the way out.
void room_back()
{
    if (design_room.design_retail_map != nullptr) {
        design_pick_cursor(design_room.design_retail_tool == kRetailToolUnits ? 1 : 0);
        return;
    }
    // The first B only arms design_leave and shows the warning; a second B leaves. Any other key
    // press or a tap on the map disarms it, so the two presses must follow each other.
    if (design_room.design_dirty != 0 && design_room.design_leave == 0) {
        design_room.design_leave = 1;
        design_room.design_status = kDesignPressBackAgain;
        return;
    }
    room_leave();
}

// Moves the cursor to the cell under a lower-screen pixel; false when the point lies off the map.
bool room_cell_at(int32_t x, int32_t y)
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t cell_x = 0;
    int32_t cell_y = 0;
    if (!room_map_size(&width, &height)
        || design_hooks().port_camera_screen_tile(x, y, width, height, &cell_x, &cell_y) == 0 || cell_x < 0
        || cell_y < 0 || cell_x >= width || cell_y >= height)
        return false;
    // Written only once every check has passed, so a point off the map leaves the cursor where it
    // was.
    design_room.design_x = cell_x;
    design_room.design_y = cell_y;
    return true;
}

bool room_pick_tool(int32_t tool)
{
    return tool == kToolPickUnit || tool == kToolPickTerrain;
}

// Buttons are 32 pixels wide, so x = 100 gives button 3. Button 0 opens the menu even without an
// editable map; the others need one.
void room_toolbar_tap(int32_t x)
{
    // Ignores a tap too soon after the toolbar appeared: shown at frame 100, it takes taps from
    // frame 116.
    if (room_now() < design_screen.design_toolbar_frame + kRoomToolbarDelay)
        return;
    const int32_t button = x / kRoomToolbarHeight;
    int32_t width = 0;
    int32_t height = 0;
    if (button == 0) {
        design_open_from_toolbar(kDesignPanelMenu, 0);
        return;
    }
    if (!room_map_size(&width, &height))
        return;
    design_room.design_leave = 0;
    if (button == 4) {
        const uint32_t unit = design_room.design_unit;
        // For the record kinds, unit value 0 opens the panel on entry 1 instead.
        design_open_from_toolbar(kDesignPanelUnits, room_record_kind() && unit == 0 ? 1 : unit);
        return;
    }
    if (button == 7) {
        uint32_t brush = room_record_kind() ? design_room.design_retail_brush : design_room.design_brush;
        if (room_record_kind() && design_room.design_terrain_owner == 0 && brush == kRoomHqBrush)
            brush = kRoomNeutralHqBrush;
        design_open_from_toolbar(kDesignPanelTerrain, brush);
        return;
    }
    // Tapping the active tool again drops it. The button number itself is stored as the tool, so
    // button order and tool values must stay in step.
    if (design_room.design_pointer_tool == button) {
        design_room.design_pointer_tool = kToolNone;
        design_hooks().port_unit_audio_effect(kRoomMovedSound);
        return;
    }
    design_room.design_pointer_tool = button;
    // Buttons 1..3 are unit tools and set unit mode; buttons 5 and 6 are terrain tools and set terrain mode (rather
    // than leaving the mode as it was), so that the own map's keys go with the chosen tool: L and R step the brush
    // (not the unit) and Y switches the slot (not the army).
    design_room.design_unit_mode = button < 5 ? 1 : 0;
    design_room.design_retail_tool = button < 5 ? kRetailToolUnits : kRetailToolTerrain;
    design_hooks().port_unit_audio_effect(kRoomChoiceSound);
}

bool room_intro_running()
{
    return design_guide.design_intro != 0;
}

} // namespace

// Order matters: the old editor is closed and the state cleared before the guide begins and the
// map loads. The slot is left as it was, and the kind too unless a retail save is enabled.
void design_room_open()
{
    port_diagnostic("Design Room: opening editor");
    design_hooks().port_map_editor_close();
    const uint32_t now = room_now();
    design_screen = DesignScreenState {};
    design_panels = DesignPanelState {};
    design_screen.design_toolbar_frame = now;
    design_room.design_unit = 1;
    design_room.design_brush = 0;
    design_room.design_retail_brush = 0;
    design_room.design_unit_mode = 0;
    design_room.design_panel = 0;
    design_room.design_leave = 0;
    design_guide_begin();
    if (design_hooks().port_retail_save_enabled() != 0)
        design_room.design_retail = kDesignKindNew;
    design_load();
    // Relies on the status design_load has just set. An empty own slot would give nothing to edit,
    // so the room switches to a new draft and loads again.
    if (design_room.design_retail == kDesignKindOwn && design_room.design_invalid == 0
        && design_status_is(kDesignEmptySlot)) {
        design_room.design_retail = kDesignKindNew;
        design_load();
    }
    // The "retail mode" of the line is the editing kind the room settled on (0 own map, 1 retail, 2 new draft).
    port_diagnostic("Design Room: draft ready (retail mode %u, intro %u)",
        static_cast<unsigned>(design_room.design_retail), static_cast<unsigned>(design_guide.design_intro));
}

// Handles one frame of keys. Each state above the map returns early, so the order of the checks is
// their priority. Only the Select key on the map can yield a launch code other than none.
int32_t design_room_keys(uint32_t held, uint32_t pressed, uint32_t repeated)
{
    // Keys still held from the battle must not act here. Even the frame that sees them all
    // released is swallowed; input counts from the next one.
    if (design_screen.design_return_release != 0) {
        if (held == 0)
            design_screen.design_return_release = 0;
        return kDesignLaunchNone;
    }
    if (design_screen.design_transition != 0)
        return kDesignLaunchNone;
    // Checked before the general panel branch, since the name panel has its own key handler.
    if (design_room.design_panel == kDesignPanelName) {
        design_name_keys_input(pressed, repeated);
        return kDesignLaunchNone;
    }
    if (room_intro_running()) {
        design_guide_step();
        if ((pressed & kKeyB) != 0)
            design_guide_dismiss();
        else if ((pressed & (kKeyA | kKeyStart)) != 0)
            design_guide_advance();
        return kDesignLaunchNone;
    }
    if (design_screen.design_no_data != 0) {
        if ((pressed & (kKeyA | kKeyStart)) != 0)
            design_no_data_accept();
        return kDesignLaunchNone;
    }
    if (design_room.design_panel != 0) {
        if (design_panel_keys(pressed, repeated) != 0)
            room_leave();
        return kDesignLaunchNone;
    }
    if ((pressed & kKeyB) != 0) {
        room_back();
        return kDesignLaunchNone;
    }
    // An idle frame ends here, before design_leave is cleared, so waiting between two presses of B
    // does not cancel the way out.
    if ((pressed | repeated) == 0)
        return kDesignLaunchNone;
    design_room.design_leave = 0;
    const uint32_t shoulders = kKeyL | kKeyR;
    // Both shoulders held and at least one newly pressed, so holding them switches the kind once.
    // Tested before the per-kind handlers, which would read the same press as a step.
    if ((held & shoulders) == shoulders && (pressed & shoulders) != 0) {
        if (design_hooks().port_retail_save_enabled() != 0)
            return kDesignLaunchNone;
        if (design_room.design_dirty != 0) {
            design_room.design_status = kDesignSaveBeforeSwitching;
            return kDesignLaunchNone;
        }
        // Indexed by the current kind: own map to new draft, new draft to retail, retail to own
        // map. Slot and tool start afresh because the kinds have separate slot counts.
        static constexpr uint32_t kNextKind[3] = { kDesignKindNew, kDesignKindOwn, kDesignKindRetail };
        design_room.design_retail = kNextKind[design_room.design_retail % 3];
        design_room.design_slot = 0;
        design_room.design_unit_mode = 0;
        design_room.design_retail_tool = kRetailToolCursor;
        design_load();
        return kDesignLaunchNone;
    }
    return room_record_kind() ? room_record_keys(held, pressed, repeated) : room_own_keys(held, pressed, repeated);
}

// Any tap first ends the previous stroke, even one that is then rejected. The gates follow the
// same priority as in design_room_keys.
int32_t design_room_tap(int32_t x, int32_t y)
{
    design_screen.design_stroke_active = 0;
    if (design_screen.design_transition != 0 || design_screen.design_return_release != 0 || x < 0
        || x >= kRoomScreenWidth || y < 0 || y >= kRoomScreenHeight)
        return kDesignLaunchNone;
    if (design_room.design_panel == kDesignPanelName) {
        design_name_tap(x, y);
        return kDesignLaunchNone;
    }
    if (room_intro_running()) {
        design_guide_advance();
        return kDesignLaunchNone;
    }
    if (design_screen.design_no_data != 0) {
        design_no_data_accept();
        return kDesignLaunchNone;
    }
    if (design_room.design_panel != 0) {
        if (design_panel_tap(x, y) != 0)
            room_leave();
        return kDesignLaunchNone;
    }
    if (y < kRoomToolbarHeight) {
        room_toolbar_tap(x);
        return kDesignLaunchNone;
    }
    if (!room_cell_at(x, y))
        return kDesignLaunchNone;
    design_room.design_leave = 0;
    design_use_tool();
    // A pick acts once per tap, so it starts no stroke to drag on.
    if (!room_pick_tool(design_room.design_pointer_tool))
        design_screen.design_stroke_active = 1;
    return kDesignLaunchNone;
}

void design_room_stroke(uint32_t kind, int32_t x, int32_t y)
{
    if (design_screen.design_stroke_active == 0)
        return;
    if (kind == kDesignStrokeCancel) {
        design_screen.design_stroke_active = 0;
        return;
    }
    // Under the intro or a panel a drag paints nothing, but the stroke stays active until its
    // release.
    if (room_intro_running() || design_room.design_panel != 0) {
        if (kind == kDesignStrokeRelease)
            design_screen.design_stroke_active = 0;
        return;
    }
    // Must be read before room_cell_at below, which overwrites the cursor with the new cell.
    const int32_t from_x = design_room.design_x;
    const int32_t from_y = design_room.design_y;
    // Sliding onto the toolbar or off the map ends the stroke, so coming back does not draw a line
    // across the gap.
    if (design_screen.design_transition != 0 || y < kRoomToolbarHeight || !room_cell_at(x, y)) {
        design_screen.design_stroke_active = 0;
        return;
    }
    const int32_t tool = design_room.design_pointer_tool;
    if (tool != kToolNone && !room_pick_tool(tool)) {
        // The cells of the line from the stroke's last cell to this one, the start excluded.
        const int32_t to_x = design_room.design_x;
        const int32_t to_y = design_room.design_y;
        const int32_t dx = std::abs(to_x - from_x);
        const int32_t dy = -std::abs(to_y - from_y);
        const int32_t sx = from_x < to_x ? 1 : -1;
        const int32_t sy = from_y < to_y ? 1 : -1;
        int32_t error = dx + dy;
        int32_t cx = from_x;
        int32_t cy = from_y;
        // Fills the cells a fast drag skips. From (0, 0) to (3, 1), dx is 3, dy is -1 and error
        // starts at 2; the steps visit (1, 0), (2, 1) and (3, 1). Both tests use the same doubled
        // error, so one step may move on both axes. With no change of cell the loop does not run,
        // so the tool is not applied twice to one cell.
        while (cx != to_x || cy != to_y) {
            const int32_t twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                cx += sx;
            }
            if (twice <= dx) {
                error += dx;
                cy += sy;
            }
            design_room.design_x = cx;
            design_room.design_y = cy;
            design_room.design_leave = 0;
            design_use_tool();
        }
    }
    // Checked after the line is drawn, so the cell where the pointer lifts is still painted.
    if (kind == kDesignStrokeRelease)
        design_screen.design_stroke_active = 0;
}

namespace {

// The room shows again after a test battle (or a failed start): no panel, no transition, no stroke, and no key
// until all are released.
void room_come_back(const char* status)
{
    design_screen.design_return_release = 1;
    design_screen.design_stroke_active = 0;
    design_screen.design_transition = 0;
    design_screen.design_no_data = 0;
    // Restarts the toolbar delay, so taps right after the return do not press a button.
    design_screen.design_toolbar_frame = room_now();
    design_room.design_panel = 0;
    design_room.design_leave = 0;
    design_room.design_status = status;
    design_hooks().port_front_show_design();
}

} // namespace

void port_front_return_to_design()
{
    room_come_back(design_room.design_dirty != 0 ? kDesignUnsaved : kDesignReturned);
}

void port_front_design_launch_failed()
{
    room_come_back(kDesignLaunchFailed);
}

int port_front_design_intro_active()
{
    return design_hooks().port_front_screen() == FRONT_DESIGN && room_intro_running() ? 1 : 0;
}

// Reports 1 while something on the design screen is still opening or closing: a screen transition,
// the guide's start delay or exit, a confirm panel that is not ready, or the first kNameOpenFrames
// frames of the name panel.
int port_front_design_transition_active()
{
    if (design_hooks().port_front_screen() != FRONT_DESIGN)
        return 0;
    if (design_screen.design_transition != 0)
        return 1;
    const uint32_t now = room_now();
    if (room_intro_running()
        && (now < design_guide.design_open_frame + kGuideStartDelay || design_guide.design_guide_exit != 0))
        return 1;
    const uint32_t panel = design_room.design_panel;
    if (panel == kDesignPanelConfirm && design_confirm_ready() == 0)
        return 1;
    return panel == kDesignPanelName && now < design_guide.design_name_frame + kNameOpenFrames ? 1 : 0;
}

uint32_t port_front_design_panel()
{
    return design_room.design_panel;
}

uint32_t port_front_design_selection()
{
    return design_guide.design_panel_selection;
}

// Clears only the screen state; the map and tool choices in design_room are not touched.
void design_screen_reset()
{
    design_screen = DesignScreenState {};
}

KEST_MODULE_RESET(Subsystem, design_screen_reset)
