/*
 * Turns key and pointer input on the battle map into unit commands: select a unit, choose a
 * destination, walk there, then wait or attack. Keys come in through battle_input and taps through
 * port_battle_pointer, and both end in battle_confirm_tile, which records a pending destination
 * and starts a walk. walk_frame advances the walk and finish_walk runs what was queued behind it.
 * The walk is only shown: the unit record keeps its old cell until a command is confirmed. All
 * steps share battle_command_state, the acting unit and the range marks, which a selection must
 * fill before a route can be traced.
 */
#include "game/battle_view/battle_command.h"

#include "game/battle_view/battle_menu.h"
#include "game/battle_view/battle_targeting.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/map_camera.h"
#include "game/battle_view/projection.h"
#include "game/battle_view/view_common.h"
#include "game/campaign/event_script_state.h"
#include "game/rules/funds.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/transport.h"
#include "game/rules/two_front.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "platform/env.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>

using namespace rules;

// The command state of the current battle and the pointer tracking.
BattleCommandState battle_command_state;

namespace {

using view_common::kCellPixels;
using view_common::on_map;
using view_common::state;
using view_common::visible_slot;

// Walk frames per cell at program start.
constexpr int32_t kDefaultFramesPerTile = 8;
// Sounds of the map: cursor moved, range preview shown, refused, target cycled.
constexpr uint32_t kSoundCursor = 0x10000;
constexpr uint32_t kSoundPreview = 0x10007;
constexpr uint32_t kSoundRefused = 0x10008;
constexpr uint32_t kSoundTarget = 0x1000B;
// Range preview kinds.
constexpr int32_t kPreviewMove = 1;
constexpr int32_t kPreviewAttack = 2;
// What follows a walk.
constexpr int32_t kQueuedRecorded = -2;
// Given by walk_to_menu once the walk has started uncut; it marks the one kind of walk that B can
// call back.
constexpr int32_t kQueuedMenu = -1;
constexpr int32_t kQueuedWait = 0;
constexpr int32_t kQueuedAttack = 1;

UnitRecord* acting_unit()
{
    return state().acting_unit;
}

void set_cursor(int32_t x, int32_t y)
{
    state().cursor_x = static_cast<int16_t>(x);
    state().cursor_y = static_cast<int16_t>(y);
}

void play_effect(uint32_t id)
{
    battle_view_hooks().port_unit_audio_effect(id);
}

bool cutscene_active()
{
    return rules_hooks().port_cutscene_active() != 0;
}

bool effect_pending()
{
    return rules_hooks().PortRetailAi_CaptureViewPending() != 0;
}

bool front_may_not_act()
{
    // With no two-front battle running the first test fails, so an ordinary battle is not held
    // back here.
    return port_two_front_active() != 0 && port_two_front_can_act() == 0;
}

uint32_t frame_number()
{
    return rules_hooks().MainLoop_GetFrameCount();
}

bool setup_open()
{
    return battle_view_hooks().port_campaign_setup_active() != 0 || battle_view_hooks().port_war_setup_active() != 0;
}

// The walk's step for the unit type under the battle animations setting.
int32_t show_step(uint32_t type)
{
    return static_cast<int32_t>(battle_view_hooks().port_unit_show_step(type, state().rules.battle_animations));
}

// Back to the selected unit with its movement map: the walk, the pending destination, fire mode and the preview
// are dropped, the cursor returns to the unit and the layers are rebuilt.
void back_to_selection()
{
    BattleCommand& c = battle_command_state.gBattleCommand;
    battle_view_hooks().port_unit_audio_stop();
    c.pending_move = 0;
    c.fire_mode = 0;
    c.preview = 0;
    c.motion = 0;
    c.pending_target = 0;
    c.motion_count = 0;
    c.reveal_destination_menu = 0;
    // The walk and the preview leave the unit record untouched, so its x and y are still the cell
    // the unit started from.
    if (acting_unit() != nullptr)
        set_cursor(acting_unit()->x, acting_unit()->y);
    Map_RebuildUnitTiles();
}

// The step code from one cell to the next.
uint8_t step_code(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // X is compared before y, and two equal cells would come out as north, so callers pass
    // neighbouring cells only.
    if (x1 < x0)
        return kStepWest;
    if (x1 > x0)
        return kStepEast;
    if (y1 > y0)
        return kStepSouth;
    return kStepNorth;
}

// The path steps of the walk's cells into steps (count - 1 codes and the end code; the buffer holds
// kWalkMaxCells bytes).
void build_steps(uint8_t* steps, int32_t count)
{
    const BattleCommand& c = battle_command_state.gBattleCommand;
    // Code i is the step that leaves cell i. The cells (2,5), (3,5), (3,6) give east, south, end.
    for (int32_t i = 0; i + 1 < count; ++i)
        steps[i] = step_code(c.motion_x[i], c.motion_y[i], c.motion_x[i + 1], c.motion_y[i + 1]);
    // With a count of 0 the end code goes to index 0 instead of index -1.
    steps[count > 0 ? count - 1 : 0] = kStepEnd;
}

// The cells of the walk up to where the steps were cut (the forced stop code or the end).
int32_t cells_before_cut(const uint8_t* steps, int32_t count)
{
    // A stop at code i means the unit does not leave cell i, so cells 0 to i remain. East followed
    // by a forced stop gives 2 cells; a stop in the first code gives 1, a unit that never moves.
    for (int32_t i = 0; i < count; ++i)
        if (steps[i] == kStepForcedStop || steps[i] == kStepEnd)
            return i + 1;
    return count;
}

// The end of a walk, in its last frame.
void finish_walk()
{
    BattleCommand& c = battle_command_state.gBattleCommand;
    const int32_t last = c.motion_count > 0 ? c.motion_count - 1 : 0;
    if (c.queued_attack == kQueuedRecorded) {
        // The callback is copied out and the walk cleared before the call, because
        // port_battle_play_recorded refuses while motion is set. This way the callback can start
        // the next recorded walk itself.
        RecordedMoveDone done = c.recorded_move_done;
        void* context = c.recorded_move_context;
        const int cut = c.motion_blocked;
        c.recorded_move_done = nullptr;
        c.recorded_move_context = nullptr;
        c.motion_blocked = 0;
        c.motion = 0;
        battle_view_hooks().port_unit_audio_stop();
        if (done != nullptr)
            done(cut, c.motion_x[last], c.motion_y[last], context);
        return;
    }
    // A cut walk ends in Wait whatever was asked for. start_walk has already moved the pending
    // cell to the last cell reached, so the unit is committed there.
    if (c.motion_blocked != 0) {
        c.motion_blocked = 0;
        c.motion = 0;
        battle_view_hooks().port_unit_audio_stop();
        port_battle_confirm_wait();
        return;
    }
    c.motion = 0;
    battle_view_hooks().port_unit_audio_stop();
    if (c.queued_attack == kQueuedAttack) {
        port_battle_confirm_attack();
    } else if (c.queued_attack == kQueuedWait) {
        port_battle_confirm_wait();
    } else {
        // From here port_battle_motion_position reports the pending cell for the unit although its
        // record has not moved. reveal_destination_menu then picks the menu: 2 for attack, 1 for
        // destination, 0 for none.
        c.preview = 1;
        if (c.reveal_destination_menu == 2)
            port_menu_open_attack();
        else if (c.reveal_destination_menu == 1)
            port_menu_open_destination();
        c.reveal_destination_menu = 0;
    }
}

// One frame of a running walk.
void walk_frame(int observe)
{
    BattleCommand& c = battle_command_state.gBattleCommand;
    const int32_t per = c.motion_frames_per_tile;
    // Reports each newly entered cell between the first and the last. With 8 frames per tile and 3
    // cells it fires at tick 8 for cell 1; tick 16 is not seen here, since the walk ends in the
    // frame that counts up to 16.
    if (per > 0 && c.motion_tick != 0 && c.motion_tick % per == 0 && c.motion_tick / per < c.motion_count) {
        const int32_t k = c.motion_tick / per;
        battle_view_hooks().port_unit_audio_map_step(acting_unit(), c.motion_x[k], c.motion_y[k]);
    }
    // B calls back only an uncut walk to a menu. A queued Wait or Fire, a recorded walk and a cut
    // walk run to their end, as does any walk while observing.
    if (observe == 0 && (gKeypad->pressed & kKeyB) != 0 && c.queued_attack == kQueuedMenu && c.motion_blocked == 0) {
        port_menu_close();
        if (c.selected != 0)
            back_to_selection();
        return;
    }
    c.motion_tick += 1;
    // Done after the tick is raised, so the camera gets the position of the new tick. Only
    // recorded walks pull the camera along.
    if (c.queued_attack == kQueuedRecorded) {
        float x = 0;
        float y = 0;
        if (port_battle_motion_position(static_cast<uint32_t>(c.motion_slot), &x, &y) != 0)
            port_camera_ai_follow_pixel(static_cast<int32_t>(kCellPixels * x), static_cast<int32_t>(kCellPixels * y));
    }
    if (c.motion_tick >= per * (c.motion_count - 1))
        finish_walk();
}

// Fire mode: the pressed-or-repeated direction keys cycle the cursor through the valid targets in reading order.
void cycle_targets()
{
    const uint16_t repeat = gKeypad->repeat;
    const bool forward = (repeat & (kKeyRight | kKeyDown)) != 0;
    const bool back = (repeat & (kKeyLeft | kKeyUp)) != 0;
    // Neither direction, or both together, does nothing. Right with up counts as both.
    if (forward == back)
        return;
    const int32_t step = forward ? 1 : -1;
    const int32_t width = state().map_header_ptr->width;
    const int32_t n = width * state().map_header_ptr->height;
    if (n <= 1)
        return;
    const int32_t cursor = state().cursor_y * width + state().cursor_x;
    for (int32_t tried = 1; tried < n; ++tried) {
        // The remainder of a negative number is negative in C++, hence the added n. On a 10 by 8
        // map, going back from index 0 gives -1, then 79, the cell (9,7). The loop ends before n,
        // so the current cell is not tried again and a lone target leaves the cursor still and
        // silent.
        const int32_t index = ((cursor + step * tried) % n + n) % n;
        const int32_t x = index % width;
        const int32_t y = index / width;
        if (fire_target_at(x, y) != 0) {
            set_cursor(x, y);
            play_effect(kSoundTarget);
            return;
        }
    }
}

// The keys of the battle input once no walk, cutscene or menu takes them.
void map_keys()
{
    BattleCommand& c = battle_command_state.gBattleCommand;
    const uint16_t pressed = gKeypad->pressed;
    // A repair or drop pick tests A before B, so A and B pressed in one frame confirm the pick; B wins over A only
    // in the map's own keys further down.
    if (c.repairing != 0) {
        if ((pressed & kKeyA) != 0) {
            repair_confirm(state().cursor_x, state().cursor_y);
        } else if ((pressed & kKeyB) != 0) {
            c.repairing = 0;
            port_menu_open_destination();
        }
        // While a pick is open the remaining keys are swallowed, so Start cannot open the battle
        // menu over it.
        return;
    }
    if (c.dropping >= 0) {
        if ((pressed & kKeyA) != 0) {
            drop_confirm(state().cursor_x, state().cursor_y);
        } else if ((pressed & kKeyB) != 0) {
            c.dropping = -1;
            port_menu_open_destination();
        }
        return;
    }
    // Start works with a unit selected too, and leaves the selection as it is.
    if ((pressed & kKeyStart) != 0) {
        c.range_preview = 0;
        port_menu_open_battle();
        return;
    }
    if ((pressed & kKeyB) != 0) {
        if (c.selected == 0) {
            // With nothing selected, B toggles the attack range of the unit under the cursor. Only
            // when there is no such unit does it cancel, which also clears a preview still
            // showing.
            if (show_unit_range(kPreviewAttack) == 0)
                port_battle_cancel();
        } else if (c.fire_mode != 0) {
            // The first B in fire mode only goes back to choosing a destination; a further B drops
            // the selection.
            back_to_selection();
        } else {
            c.range_preview = 0;
            battle_stop_sound_unless_cutscene();
            battle_selection_reset();
        }
        return;
    }
    if ((pressed & kKeyA) != 0)
        battle_confirm_tile();
}

// The walk's start along the route to the destination (Wait, Fire and the walk to a menu).
int start_walk(int32_t attack)
{
    // Returns 0 when nothing could be started. A nonzero result does not mean a walk is running,
    // because a route of one cell or a cut on the first cell confirms at once, so callers look at
    // motion as well.
    BattleCommand& c = battle_command_state.gBattleCommand;
    UnitRecord* unit = acting_unit();
    int32_t dest_x = unit->x;
    int32_t dest_y = unit->y;
    if (c.pending_move != 0) {
        dest_x = c.pending_x;
        dest_y = c.pending_y;
    }
    const int32_t count = port_battle_route(dest_x, dest_y, nullptr, nullptr);
    c.motion_count = count;
    if (count == 0)
        return 0;
    // One cell means the destination is the unit's own cell, so there is nothing to show and the
    // command is confirmed directly.
    if (count == 1)
        return attack == kQueuedAttack ? port_battle_confirm_attack() : port_battle_confirm_wait();
    // A later port_battle_route call writes over the route arrays, for example from
    // port_battle_path_clear, so the walk keeps its own copy. The route is at most kWalkMaxCells
    // long, which is also the size of steps.
    std::memcpy(c.motion_x, c.route_x, sizeof(int32_t) * static_cast<uint32_t>(count));
    std::memcpy(c.motion_y, c.route_y, sizeof(int32_t) * static_cast<uint32_t>(count));
    uint8_t steps[kWalkMaxCells] = {};
    build_steps(steps, count);
    state().destination_x = static_cast<uint16_t>(dest_x);
    state().destination_y = static_cast<uint16_t>(dest_y);
    // Works on the step codes in place; cells_before_cut then finds the code where the walk now
    // ends.
    c.motion_blocked = UnitPath_StopAtEnemy(unit->x, unit->y, unit->type, steps, kStepEnd, kWalkMaxCells);
    if (c.motion_blocked != 0) {
        const int32_t cells = cells_before_cut(steps, count);
        // The destination becomes the cell where the walk was cut, so the later Wait commits the
        // unit there. A route of 5 cells cut at code 2 keeps 3 cells and ends on the one with
        // index 2.
        c.pending_move = 1;
        c.pending_x = c.motion_x[cells - 1];
        c.pending_y = c.motion_y[cells - 1];
        set_cursor(c.pending_x, c.pending_y);
        c.motion_count = cells;
        port_menu_close();
        c.reveal_destination_menu = 0;
        // Cut before leaving its own cell: no walk will run and finish_walk will not clear the
        // cut, so it is cleared here and the unit waits where it stands.
        if (cells == 1) {
            c.motion_blocked = 0;
            return port_battle_confirm_wait();
        }
        // A cut walk loses its queued attack.
        attack = kQueuedWait;
    }
    const int32_t step = show_step(unit->type);
    if (step <= 0)
        return 0;
    c.queued_attack = attack;
    c.motion_tick = 0;
    c.motion = 1;
    // This is 16 divided by step, rounded up, and at least 1. A step of 4 gives 19 / 4 = 4 frames,
    // a step of 5 gives 20 / 5 = 4 and a step of 3 gives 18 / 3 = 6.
    c.motion_frames_per_tile = (step + 15) / step;
    c.motion_slot = state().acting_slot;
    battle_view_hooks().port_unit_audio_move(unit);
    return 1;
}

// The unit stands on the pending cell already (or nothing is pending).
bool at_pending_cell()
{
    // Compares the pending coordinates without looking at pending_move, so callers test that flag
    // first.
    const BattleCommand& c = battle_command_state.gBattleCommand;
    const UnitRecord* unit = acting_unit();
    return unit != nullptr && c.pending_x == unit->x && c.pending_y == unit->y;
}

// Starts the walk to a menu: queued_attack -1 when it started and was not cut.
void walk_to_menu()
{
    BattleCommand& c = battle_command_state.gBattleCommand;
    // Queued as a Wait and renamed only if a whole walk is running. A cut walk keeps the Wait, and
    // if the command was already confirmed there is no walk left to rename.
    const int started = port_battle_queue_action(kQueuedWait);
    if (started != 0 && c.motion != 0 && c.motion_blocked == 0)
        c.queued_attack = kQueuedMenu;
}

void port_battle_command_reset_statics()
{
    battle_command_state = BattleCommandState {};
    battle_command_state.gBattleCommand.motion_frames_per_tile = kDefaultFramesPerTile;
    // The zeroed state would read as an open drop pick, because any value from 0 up is taken as
    // one.
    battle_command_state.gBattleCommand.dropping = -1;
}

} // namespace

void port_battle_command_reset()
{
    port_battle_command_reset_statics();
}

KEST_MODULE_RESET(Subsystem, port_battle_command_reset)

// --- Shared helpers ------------------------------------------------------------------------------------------------

bool battle_free_transport_enabled()
{
    // Read from the environment on each call, and only the exact text "1" turns it on.
    std::optional<std::string> value = platform::env_get("KEST_FREE_TRANSPORT");
    return value.has_value() && *value == "1";
}

bool battle_free_transport_in_force()
{
    // port_battle_select takes a unit that has already acted only in its transport branch, so the
    // acted flag tells that unload-only selection from a normal one. Move, Wait and queued actions
    // all refuse while this holds.
    const UnitRecord* unit = acting_unit();
    return battle_command_state.gBattleCommand.selected != 0 && unit != nullptr && (unit->flags & kFlagActed) != 0
        && battle_free_transport_enabled();
}

void battle_from_cell(int32_t* x, int32_t* y)
{
    const BattleCommand& c = battle_command_state.gBattleCommand;
    // The pending cell comes before the unit's own, since a command acts from where the unit is
    // going while its record still has the old cell. With neither, both coordinates are -1.
    if (c.pending_move != 0) {
        *x = c.pending_x;
        *y = c.pending_y;
    } else if (acting_unit() != nullptr) {
        *x = acting_unit()->x;
        *y = acting_unit()->y;
    } else {
        *x = -1;
        *y = -1;
    }
}

void battle_selection_reset()
{
    BattleCommand& c = battle_command_state.gBattleCommand;
    // A recorded walk's callback is dropped here without being called. range_preview, acting_unit
    // and acting_slot are left alone, so callers that want the preview gone clear it themselves.
    c.recorded_move_done = nullptr;
    c.recorded_move_context = nullptr;
    c.selected = 0;
    c.fire_mode = 0;
    c.pending_move = 0;
    c.pending_target = 0;
    c.motion_blocked = 0;
    c.preview = 0;
    c.motion = 0;
    c.motion_count = 0;
    c.dropping = -1;
    c.repairing = 0;
    c.reveal_destination_menu = 0;
}

void battle_stop_sound_unless_cutscene()
{
    // A running cutscene keeps its sound.
    if (!cutscene_active())
        battle_view_hooks().port_unit_audio_stop();
}

void battle_finish_command()
{
    // Does not mark the unit as having acted; port_battle_move and port_battle_confirm_wait set
    // that flag before they call this.
    battle_command_state.gBattleCommand.range_preview = 0;
    battle_stop_sound_unless_cutscene();
    battle_selection_reset();
}

// --- Frame entry points ----------------------------------------------------------------------------------------

void port_input_init()
{
    Keypad_Init();
}

void port_input_update(uint16_t keys)
{
    Keypad_UpdateState(gKeypad, static_cast<uint16_t>(keys & 0xFFF));
}

void port_battle_input(uint16_t keys)
{
    // The keypad state advances even in frames the battle then ignores, so its tracking of presses
    // and repeats misses no frame.
    port_input_update(keys);
    // This also freezes a running walk, as walk_frame is reached only through battle_input.
    if (front_may_not_act() || effect_pending())
        return;
    battle_input(0);
}

void port_battle_input_ai(uint16_t keys)
{
    port_input_update(keys);
    if (front_may_not_act() || effect_pending())
        return;
    // With observe set, walks go on and cutscenes still get the keys, but menus, cursor and map
    // commands do not.
    battle_input(1);
}

void battle_input(int observe)
{
    BattleCommand& c = battle_command_state.gBattleCommand;
    // The order of these tests is the priority of the input: the first one that applies takes the
    // frame, and nothing below it sees the keys.
    if (c.motion != 0) {
        walk_frame(observe);
        return;
    }
    if (cutscene_active()) {
        battle_view_hooks().port_cutscene_input(gKeypad->pressed);
        return;
    }
    if (observe != 0) {
        c.range_preview = 0;
        return;
    }
    if (port_menu_active() != 0) {
        port_menu_input();
        return;
    }
    const int32_t old_x = state().cursor_x;
    const int32_t old_y = state().cursor_y;
    if (c.selected != 0 && c.fire_mode != 0)
        cycle_targets();
    else
        MapCursor_MoveByKeysFree();
    // A preview belongs to the unit under the cursor, so it goes when the cursor really changes
    // cell. Pushing against the map edge keeps it.
    if (state().cursor_x != old_x || state().cursor_y != old_y)
        c.range_preview = 0;
    // During setup the cursor still moves, but the map's own commands are out of reach and A,
    // Select and Start all open the battle menu.
    if (setup_open()) {
        if ((gKeypad->pressed & (kKeyA | kKeySelect | kKeyStart)) != 0)
            port_menu_open_battle();
        return;
    }
    if (port_menu_field_input(gKeypad->pressed) != 0)
        return;
    map_keys();
}

void MapCursor_MoveByKeysFree()
{
    // Bits 4 to 7 of the repeat keys are the directions, giving an index from 0 to 15. Each table
    // entry has four bytes, so index 1 reads bytes 4 to 7.
    const uint32_t index = (gKeypad->repeat >> 4) & 15u;
    // Two bytes, low byte first, make a signed 16-bit step. The cast is what gives negative steps:
    // FF FF would read as -1.
    const int16_t dx = static_cast<int16_t>(data_02169454[index * 4] | data_02169454[index * 4 + 1] << 8);
    const int16_t dy = static_cast<int16_t>(data_02169454[index * 4 + 2] | data_02169454[index * 4 + 3] << 8);
    const int32_t x = state().cursor_x;
    const int32_t y = state().cursor_y;
    const int32_t width = state().map_header_ptr->width;
    const int32_t height = state().map_header_ptr->height;
    bool sound = false;
    // Each axis is checked alone, so a diagonal push against an edge slides along it. The sound
    // plays only if at least one axis moved.
    if (x + dx >= 0 && x + dx < width) {
        state().cursor_x = static_cast<int16_t>(x + dx);
        sound = dx != 0;
    }
    if (y + dy >= 0 && y + dy < height) {
        state().cursor_y = static_cast<int16_t>(y + dy);
        sound = sound || dy != 0;
    }
    if (sound)
        play_effect(kSoundCursor);
}

void port_battle_pointer(PointerEvent event)
{
    BattleCommand& c = battle_command_state.gBattleCommand;
    // Tracking runs from a press to its release. Each event has to find it still set, or it is
    // ignored.
    if (event.type == kPointerPress)
        battle_command_state.tracking = 0;
    if (event.type == kPointerCancel) {
        battle_command_state.tracking = 0;
        return;
    }
    // Losing input in the middle of a press drops the press, so its release cannot count as a tap
    // once input is back.
    if (event_script.gEventScriptOwnsInput != 0 || c.motion != 0 || port_camera_pointer_blocked() != 0
        || cutscene_active() || effect_pending() || front_may_not_act()) {
        battle_command_state.tracking = 0;
        return;
    }
    const int32_t in_menu = port_menu_active() != 0 ? 1 : 0;
    int32_t target_x = -1;
    int32_t target_y = 0;
    bool found = false;
    if (in_menu != 0) {
        // A menu row is held in target_x with target_y left at 0, so the comparison with the start
        // position below serves rows and map cells alike.
        target_x = port_menu_pointer_row(event.x, event.y);
        found = target_x >= 0;
    } else {
        found = port_camera_screen_tile(event.x, event.y, state().map_header_ptr->width, state().map_header_ptr->height,
                    &target_x, &target_y)
            != 0;
    }
    if (!found) {
        // Sliding off the map or the menu keeps the press tracked but marks it as dragged, so it
        // can come back and move the cursor yet not end as a tap.
        if (event.type != kPointerPress && battle_command_state.tracking != 0
            && battle_command_state.menu_press == in_menu) {
            battle_command_state.dragged = 1;
        } else {
            battle_command_state.tracking = 0;
            return;
        }
    } else if (event.type == kPointerPress) {
        battle_command_state.tracking = 1;
        battle_command_state.menu_press = in_menu;
        battle_command_state.start_x = target_x;
        battle_command_state.start_y = target_y;
        battle_command_state.dragged = 0;
    } else {
        // If a menu opened or closed since the press, the press is dropped. Otherwise a press made
        // on the map could choose a row in the menu that came up under it.
        if (battle_command_state.tracking == 0 || battle_command_state.menu_press != in_menu) {
            battle_command_state.tracking = 0;
            return;
        }
        // Once set, dragged stays set until the next press: leaving the start cell and returning
        // to it is not a tap.
        if (target_x != battle_command_state.start_x || target_y != battle_command_state.start_y)
            battle_command_state.dragged = 1;
    }
    bool tap = false;
    if (event.type == kPointerRelease) {
        tap = battle_command_state.dragged == 0;
        battle_command_state.tracking = 0;
    }
    if (!found)
        return;
    if (in_menu != 0) {
        // Rows are reported during press and drag as well, with 0; only a completed tap passes 1.
        port_menu_choose_row(target_x, tap ? 1 : 0);
        return;
    }
    // In fire mode the pointer cannot leave the valid targets, just as cycle_targets stops only on
    // them.
    if (c.selected != 0 && c.fire_mode != 0 && c.motion == 0 && fire_target_at(target_x, target_y) == 0)
        return;
    if (target_x != state().cursor_x || target_y != state().cursor_y) {
        set_cursor(target_x, target_y);
        c.range_preview = 0;
        play_effect(kSoundCursor);
    }
    if (!tap)
        return;
    // A tap stands for the A key at the touched cell. An open repair or drop pick takes it before
    // the field menu and the plain confirm do.
    if (setup_open()) {
        port_menu_open_battle();
    } else if (c.repairing != 0) {
        repair_confirm(target_x, target_y);
    } else if (c.dropping >= 0) {
        drop_confirm(target_x, target_y);
    } else if (port_menu_field_input(kKeyA) == 0) {
        battle_confirm_tile();
    }
}

// --- Selection and destination -------------------------------------------------------------------------------------

void battle_confirm_tile()
{
    BattleCommand& c = battle_command_state.gBattleCommand;
    const int32_t x = state().cursor_x;
    const int32_t y = state().cursor_y;
    if (c.selected == 0) {
        // Takes the press when another team's unit is here, to show or hide its movement. It
        // returns 0 for an empty cell or a unit of the current player's team, and the press goes
        // on to selection.
        if (show_unit_range(kPreviewMove) != 0)
            return;
        if (port_battle_select(x, y) != 0) {
            // A transport that has already acted cannot walk, so its menu opens straight away.
            if (battle_free_transport_in_force())
                port_menu_open_destination();
            return;
        }
        if (port_production_available(x, y) != 0) {
            if (port_production_open(x, y) != 0)
                port_menu_open_factory();
        } else if (visible_slot(x, y) == 0) {
            // The battle menu opens only where no unit is seen. A unit that could not be selected,
            // such as one that has acted, gets no response.
            port_menu_open_battle();
        }
        return;
    }
    UnitRecord* unit = acting_unit();
    if (battle_free_transport_in_force()) {
        // An unload-only selection answers on the unit's own cell and nowhere else.
        if (x == unit->x && y == unit->y)
            port_menu_open_destination();
        return;
    }
    if (c.fire_mode != 0) {
        fire_confirm_tile();
        return;
    }
    const uint32_t slot = visible_slot(x, y);
    if (slot == 0) {
        if (state().acting_slot != 0 && ActingUnit_CanMoveTo(x, y) == 0)
            return;
        c.pending_move = 1;
        c.pending_x = x;
        c.pending_y = y;
        menu_after_move(0);
        return;
    }
    // Choosing the unit itself means staying: the pending cell equals its own, so menu_after_move
    // opens the menu without a walk.
    if (slot == state().acting_slot) {
        c.pending_move = 1;
        c.pending_x = unit->x;
        c.pending_y = unit->y;
        menu_after_move(0);
        return;
    }
    // Another unit's cell is tried as the destination for Load or Join. The old pending cell is
    // kept so that it can be put back if neither is possible.
    const int32_t saved_move = c.pending_move;
    const int32_t saved_x = c.pending_x;
    const int32_t saved_y = c.pending_y;
    c.pending_move = 1;
    c.pending_x = x;
    c.pending_y = y;
    if (port_battle_support_available(kCommandLoad) != 0 || port_battle_support_available(kCommandJoin) != 0) {
        c.reveal_destination_menu = 1;
        preview_start();
        // If a walk is running, finish_walk opens the menu, as reveal_destination_menu is 1. A
        // walk cut on the first cell has already ended the selection, so no menu may open then.
        if (c.motion == 0 && c.motion_blocked == 0 && c.selected != 0) {
            c.reveal_destination_menu = 0;
            port_menu_open_destination();
        }
        return;
    }
    c.pending_move = saved_move;
    c.pending_x = saved_x;
    c.pending_y = saved_y;
    int32_t fire_x = 0;
    int32_t fire_y = 0;
    // The unit on the cell is now treated as a target, and attack_origin supplies the cell to fire
    // from. If it finds none the press changes nothing.
    if (attack_origin(slot, &fire_x, &fire_y) == 0)
        return;
    c.pending_move = 1;
    c.pending_x = fire_x;
    c.pending_y = fire_y;
    // Must be set before an attack is queued, since port_battle_queue_action refuses one without a
    // target.
    c.pending_target = static_cast<int32_t>(slot);
    menu_after_move(1);
}

int port_battle_select(int32_t x, int32_t y)
{
    BattleCommand& c = battle_command_state.gBattleCommand;
    if (front_may_not_act() || port_match_finished() != 0 || rules_hooks().port_power_present_active() != 0
        || effect_pending() || c.selected != 0 || !on_map(x, y))
        return 0;
    BattleState& s = state();
    const uint32_t slot = visible_slot(x, y);
    // Only the current player's own units can be selected, not those of allies on the same team.
    if (slot == 0 || slot_owner(slot) != s.current_player)
        return 0;
    UnitRecord* unit = &s.units_ptr[slot];
    if ((unit->flags & kFlagActed) == 0) {
        s.acting_slot = static_cast<uint8_t>(slot);
        s.acting_unit = unit;
        // Set before the range is filled, so that the movement is worked out from this player's
        // view; show_unit_range switches the viewer to the owner for the same reason.
        s.viewing_player = s.current_player;
        RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
        RangeMap_FillUnitMoves(unit);
        // The preview and the selection share the same range marks, so filling them for one ends
        // the other.
        c.range_preview = 0;
        c.selected = 1;
        c.fire_mode = 0;
        c.selected_frame = frame_number();
        c.pending_move = 0;
        battle_view_hooks().port_campaign_selected(unit);
        return 1;
    }
    // Units that have already acted get through only with free transport switched on, a human
    // player in control, and a unit that is neither carried nor paralysed.
    if (!battle_free_transport_enabled() || unit->type == 0 || (unit->flags & (kFlagCarried | kFlagParalysed)) != 0
        || s.players_ptr[s.current_player].controller != kControllerHuman)
        return 0;
    bool droppable = false;
    // Either of the two cargo places is enough, provided it is filled and can be unloaded from
    // this very cell.
    for (uint32_t i = 0; i < 2; ++i)
        droppable = droppable || (unit->cargo[i] != 0 && Transport_CanUnloadCargo(unit, x, y, i) != 0);
    if (!droppable)
        return 0;
    s.acting_slot = static_cast<uint8_t>(slot);
    s.acting_unit = unit;
    s.viewing_player = s.current_player;
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    // Everything is unreached except the unit's own cell, so the selection offers no movement.
    RangeMap_Fill(kRangeUnreached);
    uint32_t index = 0;
    cell_index(s, x, y, &index);
    s.map_grid_ptr->range_marks[index] = kRangeStart;
    c.range_preview = 0;
    c.selected = 1;
    c.fire_mode = 0;
    c.selected_frame = frame_number();
    c.pending_move = 0;
    return 1;
}

// Returns 1 when the press was used up, even if only to hide a preview or play the refusal sound,
// and 0 when the caller should go on to its other meanings. The marks are drawn into the shared
// range buffer.
int show_unit_range(int32_t mode)
{
    BattleCommand& c = battle_command_state.gBattleCommand;
    BattleState& s = state();
    const int32_t x = s.cursor_x;
    const int32_t y = s.cursor_y;
    const uint32_t slot = visible_slot(x, y);
    if (slot == 0)
        return 0;
    UnitRecord* unit = &s.units_ptr[slot];
    if (unit->type == 0 || (unit->flags & kFlagCarried) != 0)
        return 0;
    const uint32_t owner = slot_owner(slot);
    const uint32_t front = port_two_front_current();
    // A preview counts as showing only on the front it was drawn for. On the other front the same
    // key draws a new one instead of hiding it.
    const bool shown_here = c.range_preview_front == static_cast<int32_t>(front);
    uint32_t index = 0;
    cell_index(s, x, y, &index);
    uint8_t* marks = s.map_grid_ptr->range_marks;
    if (mode == kPreviewMove) {
        if (s.players_ptr[owner].team == s.players_ptr[s.current_player].team)
            return 0;
        if (c.range_preview == kPreviewMove && shown_here) {
            c.range_preview = 0;
            return 1;
        }
        RangeMap_SetBuffer(marks);
        // The unit's owner becomes the viewer just for the fill, so the range is the one its owner
        // would get. The old viewer must go back, as the rest of the battle reads the same field.
        const uint16_t viewer = s.viewing_player;
        s.viewing_player = static_cast<uint16_t>(owner);
        RangeMap_FillUnitMoves(unit);
        s.viewing_player = viewer;
        c.range_preview = kPreviewMove;
        c.range_preview_front = static_cast<int32_t>(front);
        play_effect(kSoundPreview);
        return 1;
    }
    if (c.range_preview == kPreviewAttack && shown_here) {
        c.range_preview = 0;
        return 1;
    }
    const int direct = Unit_CanAttackDirect(unit);
    const int indirect = Unit_CanAttackIndirect(unit);
    if (direct == 0 && indirect == 0) {
        play_effect(kSoundRefused);
        return 1;
    }
    RangeMap_SetBuffer(marks);
    // A unit with indirect fire only is shown its range from where it stands, with no movement
    // added.
    if (direct == 0) {
        RangeMap_Fill(kRangeUnreached);
        RangeMap_MarkAttackRange(x, y, unit);
    } else {
        const uint16_t viewer = s.viewing_player;
        s.viewing_player = static_cast<uint16_t>(owner);
        RangeMap_FillUnitMoves(unit);
        s.viewing_player = viewer;
        // The unit's own cell is the start while the direct attack range is marked, and is set to
        // unreached afterwards so that the movement start does not stay in the preview.
        marks[index] = kRangeStart;
        RangeMap_MarkDirectAttackRange();
        marks[index] = kRangeUnreached;
        if (indirect != 0) {
            RangeMap_MarkAttackRange(x, y, unit);
            // For a unit with both kinds of attack the four neighbours are overwritten last, so
            // the indirect range just marked does not decide their value. Neighbours off the map
            // are skipped.
            for (const auto& d : kNeighboursLeftUpRightDown) {
                uint32_t near = 0;
                if (cell_index(s, x + d[0], y + d[1], &near))
                    marks[near] = 0;
            }
        }
    }
    c.range_preview = kPreviewAttack;
    c.range_preview_front = static_cast<int32_t>(front);
    play_effect(kSoundPreview);
    return 1;
}

// Traces the route backwards: from the destination it keeps stepping to the neighbour with the
// lowest range mark until it stands on the unit, then reverses the list. From a cell marked 5 with
// neighbours 4 and 3 it goes to 3. Returns the number of cells including both ends, or 0 when
// there is no route. xs and ys point into the command state and hold only until the next call.
int32_t port_battle_route(int32_t x, int32_t y, const int32_t** xs, const int32_t** ys)
{
    BattleCommand& c = battle_command_state.gBattleCommand;
    if (xs != nullptr)
        *xs = c.route_x;
    if (ys != nullptr)
        *ys = c.route_y;
    const UnitRecord* unit = acting_unit();
    if (c.selected == 0 || unit == nullptr || !on_map(x, y) || RangeMap_Get(x, y) > kRangeMaxMove)
        return 0;
    int32_t best = static_cast<int8_t>(RangeMap_Get(x, y));
    uint32_t count = 0;
    for (;;) {
        if (count == kWalkMaxCells)
            return 0;
        c.route_x[count] = x;
        c.route_y[count] = y;
        ++count;
        if (x == unit->x && y == unit->y)
            break;
        int32_t next_x = -1;
        int32_t next_y = -1;
        int32_t next_value = best;
        for (const auto& step : kNeighboursLeftUpRightDown) {
            const int32_t nx = x + step[0];
            const int32_t ny = y + step[1];
            if (!on_map(nx, ny))
                continue;
            const int32_t value = static_cast<int8_t>(RangeMap_Get(nx, ny));
            // Marks of 128 and up turn negative through the int8_t cast and are skipped; 255 reads
            // as -1. The mark must fall with each step, so the trace cannot circle, and among
            // equal neighbours the first in the order left, up, right, down wins.
            if (value >= 0 && value < next_value) {
                next_value = value;
                next_x = nx;
                next_y = ny;
            }
        }
        if (next_x < 0)
            return 0;
        best = next_value;
        x = next_x;
        y = next_y;
    }
    // Turns the list round so that it starts at the unit. With 5 cells, 0 and 4 then 1 and 3
    // change places, and the middle one stays.
    for (uint32_t i = 0; i < count / 2; ++i) {
        std::swap(c.route_x[i], c.route_x[count - 1 - i]);
        std::swap(c.route_y[i], c.route_y[count - 1 - i]);
    }
    return static_cast<int32_t>(count);
}

int port_battle_path_clear(int32_t x, int32_t y)
{
    const int32_t count = port_battle_route(x, y, nullptr, nullptr);
    if (count == 0)
        return 0;
    BattleState& s = state();
    const uint32_t team = s.players_ptr[s.current_player].team;
    // Starts at 1 to leave out the unit's own cell. The destination is included, and units of the
    // same team do not block.
    for (int32_t i = 1; i < count; ++i) {
        uint32_t index = 0;
        cell_index(
            s, battle_command_state.gBattleCommand.route_x[i], battle_command_state.gBattleCommand.route_y[i], &index);
        // Read from the grid of all units, so another team's unit blocks here even if visible_slot
        // does not report it.
        const uint32_t slot = s.map_grid_ptr->all_units[index];
        if (slot != 0 && s.players_ptr[slot_owner(slot)].team != team)
            return 0;
    }
    return 1;
}

int port_battle_move(int32_t x, int32_t y)
{
    BattleState& s = state();
    UnitRecord* unit = acting_unit();
    if (battle_command_state.gBattleCommand.selected == 0 || unit == nullptr || battle_free_transport_in_force()
        || !on_map(x, y) || port_battle_path_clear(x, y) == 0 || visible_slot(x, y) != 0
        || ActingUnit_CanMoveTo(x, y) == 0)
        return 0;
    // ActingUnit_CommitMove takes no arguments, so origin and destination have to stand in the
    // battle state before it is called.
    s.origin_x = unit->x;
    s.origin_y = unit->y;
    s.destination_x = static_cast<uint16_t>(x);
    s.destination_y = static_cast<uint16_t>(y);
    // The range mark of the destination is the movement cost, taken as fuel below. It is read
    // while the marks of the selection still apply, before the move is committed.
    const uint8_t cost = RangeMap_Get(x, y);
    ActingUnit_CommitMove();
    Unit_SubtractMoveFuel(unit, cost);
    unit->flags |= kFlagActed;
    battle_finish_command();
    Map_RebuildUnitTiles();
    return 1;
}

void menu_after_move(int32_t attack)
{
    BattleCommand& c = battle_command_state.gBattleCommand;
    // 1 asks for the destination menu and 2 for the attack menu; finish_walk reads this when the
    // walk ends. A walk already running simply picks up the new value.
    c.reveal_destination_menu = attack + 1;
    if (c.motion != 0)
        return;
    if (c.preview == 0 && c.pending_move != 0) {
        if (at_pending_cell()) {
            c.preview = 1;
            c.reveal_destination_menu = 0;
        } else if (c.selected != 0 && !battle_free_transport_in_force()) {
            walk_to_menu();
            if (c.motion != 0)
                return;
        }
    }
    // Reached when no walk is under way. If the walk was cut on the first cell the unit has
    // already waited and selected is 0, so no menu opens.
    if (c.motion == 0 && c.motion_blocked == 0 && c.selected != 0) {
        c.reveal_destination_menu = 0;
        if (attack != 0)
            port_menu_open_attack();
        else
            port_menu_open_destination();
    }
}

void preview_start()
{
    // Like the first half of menu_after_move, but it opens no menu itself; battle_confirm_tile
    // does that when no walk started.
    BattleCommand& c = battle_command_state.gBattleCommand;
    if (c.preview != 0 || c.motion != 0 || c.pending_move == 0)
        return;
    if (at_pending_cell()) {
        c.preview = 1;
        c.reveal_destination_menu = 0;
        return;
    }
    if (c.selected != 0 && !battle_free_transport_in_force())
        walk_to_menu();
}

int port_battle_queue_action(int32_t attack)
{
    BattleCommand& c = battle_command_state.gBattleCommand;
    if (c.selected == 0 || battle_free_transport_in_force() || c.motion != 0)
        return 0;
    if (attack == kQueuedAttack && c.pending_target == 0)
        return 0;
    // The unit has already been shown walking to the pending cell, so the command is confirmed
    // without a second walk.
    if (c.preview != 0) {
        c.preview = 0;
        return attack == kQueuedAttack ? port_battle_confirm_attack() : port_battle_confirm_wait();
    }
    return start_walk(attack);
}

int port_battle_confirm_wait()
{
    BattleCommand& c = battle_command_state.gBattleCommand;
    UnitRecord* unit = acting_unit();
    if (c.selected == 0 || unit == nullptr || battle_free_transport_in_force())
        return 0;
    if (c.pending_move != 0 && !at_pending_cell()) {
        // If the move is refused, the unit stays selected and only its pending destination is
        // dropped, so the player can choose again.
        const int result = port_battle_move(c.pending_x, c.pending_y);
        c.pending_move = 0;
        return result;
    }
    // Waiting in place spends the unit's action but no movement fuel.
    unit->flags |= kFlagActed;
    battle_finish_command();
    return 1;
}

void port_battle_cancel()
{
    battle_command_state.gBattleCommand.range_preview = 0;
    battle_stop_sound_unless_cutscene();
    battle_selection_reset();
}

int port_battle_preview_cancel()
{
    if (battle_command_state.gBattleCommand.selected == 0)
        return 0;
    // Unlike port_battle_cancel this keeps the unit selected.
    back_to_selection();
    return 1;
}

// --- Walk --------------------------------------------------------------------------------------------------------

int port_battle_play_recorded(
    uint32_t slot, const int32_t* xs, const int32_t* ys, uint32_t count, RecordedMoveDone done, void* context)
{
    // Returning 0 means that nothing was changed and done will not be called. On success done
    // receives whether the walk was cut and the cell it ended on, which may happen before this
    // function returns.
    BattleCommand& c = battle_command_state.gBattleCommand;
    BattleState& s = state();
    if (xs == nullptr || ys == nullptr || done == nullptr || count == 0 || count > kRecordedMaxCells || c.motion != 0
        || c.selected != 0 || cutscene_active() || rules_hooks().port_power_present_active() != 0 || slot == 0
        || slot >= kUnitSlotCount)
        return 0;
    UnitRecord* unit = &s.units_ptr[slot];
    if (unit->type == 0)
        return 0;
    const int32_t step = show_step(unit->type);
    if (step <= 0 || slot_owner(slot) != s.current_player || xs[0] != unit->x || ys[0] != unit->y)
        return 0;
    // The whole path is checked before any state is written: every cell on the map, and each
    // exactly one cell away from the one before.
    for (uint32_t i = 0; i < count; ++i) {
        if (!on_map(xs[i], ys[i]))
            return 0;
        if (i > 0 && Map_GetDistance(xs[i - 1], ys[i - 1], xs[i], ys[i]) != 1)
            return 0;
    }
    // Copied, so the caller's arrays are not needed after the return.
    for (uint32_t i = 0; i < count; ++i) {
        c.motion_x[i] = xs[i];
        c.motion_y[i] = ys[i];
    }
    uint8_t steps[kWalkMaxCells] = {};
    build_steps(steps, static_cast<int32_t>(count));
    c.motion_frames_per_tile = (step + 15) / step;
    c.motion_count = static_cast<int32_t>(count);
    s.acting_slot = static_cast<uint8_t>(slot);
    s.acting_unit = unit;
    s.origin_x = unit->x;
    s.origin_y = unit->y;
    // This is the end of the recorded path even if the walk is cut below; the cell really reached
    // is passed to done.
    s.destination_x = static_cast<uint16_t>(xs[count - 1]);
    s.destination_y = static_cast<uint16_t>(ys[count - 1]);
    unit->flags &= static_cast<uint8_t>(~kFlagYields);
    c.motion_blocked = UnitPath_StopAtEnemy(unit->x, unit->y, unit->type, steps, kStepEnd, kWalkMaxCells);
    if (c.motion_blocked != 0)
        c.motion_count = cells_before_cut(steps, static_cast<int32_t>(count));
    c.recorded_move_done = done;
    c.recorded_move_context = context;
    // One cell means no walk, either because the path has no step or because it was cut at the
    // first. The state is cleared before done runs, as in finish_walk.
    if (c.motion_count == 1) {
        const int cut = c.motion_blocked;
        c.motion_blocked = 0;
        c.recorded_move_done = nullptr;
        c.recorded_move_context = nullptr;
        done(cut, xs[0], ys[0], context);
        return 1;
    }
    c.motion_slot = static_cast<int32_t>(slot);
    c.motion_tick = 0;
    c.queued_attack = kQueuedRecorded;
    c.motion = 1;
    battle_view_hooks().port_unit_audio_move(unit);
    return 1;
}

int port_battle_motion_active()
{
    return battle_command_state.gBattleCommand.motion;
}

int port_battle_forced_wait()
{
    return battle_command_state.gBattleCommand.motion_blocked;
}

int32_t port_battle_motion_clock()
{
    return battle_command_state.gBattleCommand.motion_tick;
}

int port_battle_motion_position(uint32_t slot, float* x, float* y)
{
    // Gives the shown position in cells, with fractions, for a walking or previewed unit. On 0
    // neither x nor y is written, and the unit's record holds its place.
    const BattleCommand& c = battle_command_state.gBattleCommand;
    if (c.motion != 0) {
        if (static_cast<int32_t>(slot) != c.motion_slot || c.motion_count < 2 || c.motion_frames_per_tile <= 0)
            return 0;
        int32_t k = c.motion_tick / c.motion_frames_per_tile;
        // Keeps k + 1 within the walk's cells. With 8 frames per tile and 3 cells, tick 11 gives k
        // = 1 and t = 3 / 8, while tick 16 is held at k = 1 with t = 1, exactly the last cell.
        if (k > c.motion_count - 2)
            k = c.motion_count - 2;
        float t = static_cast<float>(c.motion_tick - k * c.motion_frames_per_tile)
            / static_cast<float>(c.motion_frames_per_tile);
        if (t > 1.0f)
            t = 1.0f;
        *x = static_cast<float>(c.motion_x[k]) + static_cast<float>(c.motion_x[k + 1] - c.motion_x[k]) * t;
        *y = static_cast<float>(c.motion_y[k]) + static_cast<float>(c.motion_y[k + 1] - c.motion_y[k]) * t;
        return 1;
    }
    if (c.preview != 0 && slot == state().acting_slot) {
        *x = static_cast<float>(c.pending_x);
        *y = static_cast<float>(c.pending_y);
        return 1;
    }
    return 0;
}

namespace {

// The index of the walk's current step, or -1 when the slot does not walk with two cells or more.
int32_t current_step(uint32_t slot)
{
    const BattleCommand& c = battle_command_state.gBattleCommand;
    if (c.motion == 0 || static_cast<int32_t>(slot) != c.motion_slot || c.motion_count < 2
        || c.motion_frames_per_tile <= 0)
        return -1;
    // Held to the last step as in port_battle_motion_position, so direction and position refer to
    // the same pair of cells.
    int32_t k = c.motion_tick / c.motion_frames_per_tile;
    return k > c.motion_count - 2 ? c.motion_count - 2 : k;
}

} // namespace

int32_t port_battle_motion_direction(uint32_t slot)
{
    const int32_t k = current_step(slot);
    if (k < 0)
        return -1;
    const BattleCommand& c = battle_command_state.gBattleCommand;
    return step_code(c.motion_x[k], c.motion_y[k], c.motion_x[k + 1], c.motion_y[k + 1]);
}

int32_t port_battle_motion_facing(uint32_t slot)
{
    // The result is 1 towards larger x and -1 towards smaller x. 0 stands both for a vertical step
    // and for a unit that is not walking.
    const int32_t k = current_step(slot);
    if (k < 0)
        return 0;
    const BattleCommand& c = battle_command_state.gBattleCommand;
    if (c.motion_x[k + 1] > c.motion_x[k])
        return 1;
    if (c.motion_x[k + 1] < c.motion_x[k])
        return -1;
    return 0;
}

// --- Queries ------------------------------------------------------------------------------------------------------

int port_battle_selection_active()
{
    return battle_command_state.gBattleCommand.selected;
}

int port_battle_move_selection_active()
{
    return battle_command_state.gBattleCommand.selected != 0 && battle_command_state.gBattleCommand.fire_mode == 0 ? 1
                                                                                                                   : 0;
}

int port_battle_preview_active()
{
    return battle_command_state.gBattleCommand.preview;
}

int port_battle_range_preview_active()
{
    // Marks drawn for the other front do not count, though range_preview stays set for them.
    return battle_command_state.gBattleCommand.range_preview != 0
            && battle_command_state.gBattleCommand.range_preview_front == static_cast<int32_t>(port_two_front_current())
        ? 1
        : 0;
}

int port_battle_selected_unit_slot()
{
    // acting_slot keeps its value after a selection ends, so it means nothing unless selected is
    // set.
    if (battle_command_state.gBattleCommand.selected == 0)
        return 0;
    const BattleState& s = state();
    const uint32_t slot = s.acting_slot;
    const uint32_t type = s.units_ptr[slot].type;
    return type >= kTypeFirst && type <= kTypeLast ? static_cast<int>(slot) : 0;
}

int port_battle_selected_pose(uint32_t slot, int32_t* facing, uint32_t* frames)
{
    // frames counts from the moment of selection; the unsigned subtraction stays right when the
    // counter wraps, as 2 - 0xFFFFFFFE gives 4. facing depends on bit 6 of the slot alone: slots 1
    // to 63 give 1, slots 64 to 127 give 0.
    const BattleCommand& c = battle_command_state.gBattleCommand;
    if (c.selected == 0 || c.motion != 0 || slot != state().acting_slot)
        return 0;
    *facing = (slot & 0x40u) == 0 ? 1 : 0;
    *frames = frame_number() - c.selected_frame;
    return 1;
}
