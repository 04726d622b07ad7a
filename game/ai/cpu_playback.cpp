/*
 * Plays one decided action of the computer player on the live battle, spread over many calls so
 * that the walk, the target focus and the effects can run in between. PortRetailAi_PlayAction
 * drives it: accept() copies the action, start_walk() launches the recorded path, the moved()
 * callback marks the arrival, and run() steps through focus, commit and presentation until
 * finishing() names the AI state to resume in. The steps share cpu_playback_state, whose packet is
 * the working copy, and the battle's acting unit. The driver answers 0 while it must be called
 * again, 1 when the action is over and -1 on failure.
 */
#include "game/ai/cpu_playback.h"

#include "game/ai/ai_hooks.h"
#include "game/ai/cpu_driver.h"
#include "game/ai/cpu_service.h"
#include "game/ai/cpu_state.h"
#include "game/rules/attack.h"
#include "game/rules/co_select.h"
#include "game/rules/play_records.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/transport.h"
#include "game/rules/turn.h"
#include "game/rules/two_front.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"

using namespace ai_cpu;
using namespace rules;

namespace {

// The default member values are the idle state, so assigning a fresh object is a full reset. A new
// field needs a default that is correct between two actions, or must be set in accept(), which
// renews only some of the fields.
struct CpuPlaybackState {
    // The playback state.
    uint8_t playback_state = kPlaybackIdle;
    // The playback's copy of the action being played.
    UnitAction packet {};
    // Frames spent in the target focus.
    uint32_t focus_frames = 0;
    // The commit step has run its first part.
    bool focus_started = false;
    // The AI state to resume in after completion.
    uint32_t resume = kAiStateQueue;
    // The copy's fuel has been written to the unit.
    bool fuel_finalized = false;
    // Set while the walk is being started.
    bool starting_path = false;
    // Frames to wait after the walk before the commit.
    uint32_t arrival_fence = 0;
    // The commit met an action kind without a commit; every later call fails.
    bool playback_failed = false;
};
CpuPlaybackState cpu_playback_state;

// Frames of the target focus before the commit (button A ends it early).
constexpr uint32_t kFocusFrames = 30;
// The play counters of a human player's captures (begun, completed) and their cap.
constexpr uint32_t kPlayCapturesBegun = 892 + 4 * 14;
// The pair lies 4 apart: 892 + 56 = 948 for captures begun and 892 + 60 = 952 for captures
// completed.
constexpr uint32_t kPlayCapturesDone = 892 + 4 * 15;
constexpr uint32_t kPlayCounterMax = 999999;
// The capture presentation's flag: the player record has no flag byte besides its vision mask, whose bit 1 (the
// player's vision counts for the viewing side) is read as it, so the viewing side's captures under fog are still
// shown.
constexpr uint8_t kPresentationFlag = 1u << 1;
// Codes read from the route buffer.
constexpr uint32_t kPathCodes = 16;
// Playback phases of the turn state while an action plays.
constexpr uint8_t kPhaseAccepted = 1;
constexpr uint8_t kPhaseWalking = 2;
// The three done phases are set when the focus ends. The object and other ones are also set at
// once, without a focus, when the target cell is out of sight.
constexpr uint8_t kPhaseAttackDone = 3;
constexpr uint8_t kPhaseObjectDone = 4;
constexpr uint8_t kPhaseOtherDone = 5;
constexpr uint8_t kPhaseAttackFocus = 7;
constexpr uint8_t kPhaseObjectFocus = 8;
constexpr uint8_t kPhaseSiloFocus = 9;
constexpr uint8_t kPhaseUnloading = 10;

// These kinds belong to the player and not to a unit, so they go from accept() straight to the
// commit, without a walk, a focus or an acting unit being set. A new kind of that sort must be
// listed here and handled in commit_player(), whose default case would otherwise treat it as power
// 3.
bool player_level(uint8_t kind)
{
    return kind == kAiActionCoSwap || kind == kAiActionCoPower || kind == kAiActionSuperPower
        || kind == kAiActionTagPower || kind == kAiActionSetMode;
}

// Rain counts as fog even on a map whose fog setting is off.
bool fogged(const BattleState& s)
{
    return s.map_header_ptr->fog != 0 || s.map_header_ptr->weather == kWeatherRain;
}

// The cell is seen by the side shown on screen.
bool cell_visible(int32_t x, int32_t y)
{
    const BattleState& s = battle();
    uint32_t cell;
    if (!cell_index(s, x, y, &cell))
        return false;
    return s.map_grid_ptr->vision[1][cell] != 0;
}

// The acting unit; null between units.
UnitRecord* acting_ptr()
{
    BattleState& s = battle();
    return s.acting_unit;
}

// Writes the packet's fuel into the masked bits of the unit's fuel byte and keeps the other bits.
// It also zeroes destination_cost, so anything computed from that cost has to be done before this
// call.
void finalize_fuel()
{
    UnitRecord* unit = acting_ptr();
    if (unit == nullptr)
        return;
    unit->fuel = static_cast<uint8_t>((unit->fuel & ~kFuelMask) | (cpu_playback_state.packet.fuel_left & kFuelMask));
    cpu_playback_state.fuel_finalized = true;
    battle().destination_cost = 0;
}

void put_on_destination(UnitRecord* unit)
{
    unit->x = cpu_playback_state.packet.destination_x;
    unit->y = cpu_playback_state.packet.destination_y;
}

// The walk-end callback.
void moved(int interrupted, int32_t x, int32_t y, void*)
{
    BattleState& s = battle();
    if (interrupted != 0) {
        // A hidden unit blocked the path: the action becomes a wait where the walk stopped.
        cpu_playback_state.packet.kind = kAiActionWait;
        cpu_playback_state.packet.argument1 = 0;
        cpu_playback_state.packet.argument2 = 0;
    }
    if (s.acting_unit != nullptr) {
        s.acting_unit->x = static_cast<uint8_t>(x);
        s.acting_unit->y = static_cast<uint8_t>(y);
    }
    cpu_playback_state.packet.destination_x = static_cast<uint8_t>(x);
    cpu_playback_state.packet.destination_y = static_cast<uint8_t>(y);
    s.destination_x = static_cast<uint16_t>(x);
    s.destination_y = static_cast<uint16_t>(y);
    cpu_playback_state.playback_state = kPlaybackArrived;
    // A walk that ends inside the start call waits one run() call, a walk that ends later waits
    // two. With a fence of 2 the next two calls only count down and the third one commits.
    cpu_playback_state.arrival_fence = cpu_playback_state.starting_path ? 1 : 2;
    PortRetailAi_Trace(kAiTraceWalkDone, &cpu_playback_state.packet);
}

// The target cell of an attack or object attack; false when it lies outside the map or the target slot is empty.
bool focus_cell(int32_t* x, int32_t* y)
{
    const BattleState& s = battle();
    // An attack names its target by unit slot in argument1, while the object attack and the silo
    // launch carry the cell itself in argument1 and argument2.
    if (cpu_playback_state.packet.kind == kAiActionAttack) {
        const UnitRecord& target = s.units_ptr[cpu_playback_state.packet.argument1];
        if (target.type == 0)
            return false;
        *x = target.x;
        *y = target.y;
    } else {
        *x = cpu_playback_state.packet.argument1;
        *y = cpu_playback_state.packet.argument2;
    }
    uint32_t cell;
    return cell_index(s, *x, *y, &cell);
}

// Checks the action and copies it; 0 means it was taken, -1 that it was refused. The state stays
// idle on every refusal, so playback has not begun, although the last check comes after the packet
// and the random state were already replaced.
int accept(UnitAction* action)
{
    uint8_t kind = action->kind;
    if (PortRetailAi_ActionSupported(kind) == 0)
        return -1;
    const AiHooks& h = ai_hooks();
    // A kind with its own presentation is refused while that presentation is not ready, since the
    // commit would have to start it later, after the walk has already been shown.
    if ((kind == kAiActionSupply || kind == kAiActionRepair) && PortRetailAi_ServicePresentationReady() == 0)
        return -1;
    if ((kind == kAiActionDive || kind == kAiActionSurface) && h.PortRetailAi_DiveViewReady() == 0)
        return -1;
    if (kind == kAiActionCapture && h.PortRetailAi_CaptureViewReady() == 0)
        return -1;
    if (kind == kAiActionUnload && h.PortRetailAi_CargoReady() == 0)
        return -1;
    if (kind == kAiActionTransfer
        && port_cross_front_can_transfer(action->unit, action->destination_x, action->destination_y) == 0)
        return -1;
    // argument1 must be 1 to 4 and argument2 0 to 3; for example (4, 3) passes while (0, 2) and
    // (2, 4) are refused.
    if (kind == kAiActionSetMode && !(action->argument1 >= 1 && action->argument1 <= 4 && action->argument2 <= 3))
        return -1;
    cpu_playback_state.packet = *action;
    cpu_playback_state.fuel_finalized = false;
    cpu_playback_state.focus_frames = 0;
    cpu_playback_state.focus_started = false;
    // The default way back is the action queue; a CO swap replaces it at its commit.
    cpu_playback_state.resume = kAiStateQueue;
    // The generator continues from the state stored with the action, so random draws during
    // playback start from the packet's value and not from whatever was drawn since.
    Rng_SetState(cpu_playback_state.packet.rng_state);
    PortRetailAi_Trace(kAiTraceAccepted, &cpu_playback_state.packet);
    // No walk will follow, so the phase is set to walking here and the next call goes directly to
    // the commit.
    if (player_level(kind)) {
        cpu_playback_state.playback_state = kPlaybackCommit;
        cpu_turn_state.gAiTurnState[kAiPlaybackPhase] = kPhaseWalking;
        return 0;
    }
    BattleState& s = battle();
    // Slot 0 stands for no unit, and a slot whose type is 0 is empty. This has to be tested before
    // the acting unit is set, as the later steps write through that pointer.
    if (cpu_playback_state.packet.unit == 0 || s.units_ptr[cpu_playback_state.packet.unit].type == 0)
        return -1;
    UnitRecord* unit = &s.units_ptr[cpu_playback_state.packet.unit];
    s.acting_slot = cpu_playback_state.packet.unit;
    s.acting_unit = unit;
    s.origin_x = cpu_playback_state.packet.start_x;
    s.origin_y = cpu_playback_state.packet.start_y;
    s.destination_x = cpu_playback_state.packet.destination_x;
    s.destination_y = cpu_playback_state.packet.destination_y;
    unit->flags = static_cast<uint8_t>(unit->flags & ~kFlagLifted);
    h.port_camera_scroll_tile(unit->x, unit->y, 0);
    cpu_playback_state.playback_state = kPlaybackAccepted;
    cpu_turn_state.gAiTurnState[kAiPlaybackPhase] = kPhaseAccepted;
    return 0;
}

// Decodes the path and hands it to the motion code with moved() as its end callback. It returns 0
// once the walk has started, even if it has already ended by then.
int start_walk()
{
    Map_RebuildUnitTiles();
    int32_t xs[kAiPathCells];
    int32_t ys[kAiPathCells];
    uint32_t count = 0;
    if (PortRetailAi_DecodePath(&cpu_playback_state.packet, xs, ys, &count) == 0)
        return -1;
    // Kept aside because moved() may run inside the call below and overwrite the packet's
    // destination; the comparison afterwards shows whether the walk was cut short.
    uint8_t destination_x = cpu_playback_state.packet.destination_x;
    uint8_t destination_y = cpu_playback_state.packet.destination_y;
    // Set before the walk is started: moved() may run during that call and set the arrived state,
    // which a later assignment here would overwrite, leaving the playback waiting for a callback
    // that has already come.
    cpu_playback_state.playback_state = kPlaybackWalking;
    cpu_playback_state.starting_path = true;
    if (ai_hooks().port_battle_play_recorded(cpu_playback_state.packet.unit, xs, ys, count, moved, nullptr) == 0) {
        cpu_playback_state.starting_path = false;
        cpu_playback_state.playback_state = kPlaybackIdle;
        return -1;
    }
    cpu_playback_state.starting_path = false;
    BattleState& s = battle();
    UnitRecord* unit = acting_ptr();
    // The packet's fuel was meant for the full path. When the walk stops early it is worked out
    // again from the cost of the cells really walked: with 40 fuel and 6 used, 34 remain. This
    // must come before finalize_fuel(), which changes the unit's fuel and clears the cost.
    if (ai_hooks().port_battle_forced_wait() != 0 || cpu_playback_state.packet.destination_x != destination_x
        || cpu_playback_state.packet.destination_y != destination_y)
        cpu_playback_state.packet.fuel_left
            = static_cast<uint8_t>(unit_fuel(*unit) - Unit_GetFuelUsed(unit, static_cast<int32_t>(s.destination_cost)));
    // Under fog or rain the fuel is written as soon as the walk begins; otherwise it waits for
    // finish() or a later step.
    if (fogged(s))
        finalize_fuel();
    cpu_turn_state.gAiTurnState[kAiPlaybackPhase] = kPhaseWalking;
    return 0;
}

// The closing bookkeeping of a unit's action: fuel, capture progress, position and flags, then the
// unit tiles and the match check. It does nothing without an acting unit. The match check comes
// last so that it sees the final record and rebuilt tiles.
void finish()
{
    UnitRecord* unit = acting_ptr();
    if (unit == nullptr)
        return;
    // Fog and join have written the fuel earlier, and the flag keeps it from being written a
    // second time here.
    if (!cpu_playback_state.fuel_finalized)
        finalize_fuel();
    ActingUnit_ResetCaptureIfMoved();
    put_on_destination(unit);
    uint8_t flags = static_cast<uint8_t>((unit->flags & ~kFlagLifted) | kFlagActed);
    // A unit that is carried once the action is done, as a boarded one may be, is also marked
    // unshown.
    if ((flags & kFlagCarried) != 0)
        flags |= kFlagUnshown;
    unit->flags = flags;
    Map_RebuildUnitTiles();
    port_match_check();
}

// The state after a commit that answered `result`; 0 or 1 from the handler.
int result_step(int result)
{
    switch (result) {
    case 0: return -1;
    case 2: cpu_playback_state.playback_state = kPlaybackService; break;
    case 3: cpu_playback_state.playback_state = kPlaybackDive; break;
    case 4: cpu_playback_state.playback_state = kPlaybackEffect; break;
    case 5: cpu_playback_state.playback_state = kPlaybackUnload; return 0;
    default: cpu_playback_state.playback_state = kPlaybackFinishing; break;
    }
    return 1;
}

int commit_player()
{
    int result = 0;
    switch (cpu_playback_state.packet.kind) {
    case kAiActionSetMode:
        result = port_cross_front_set_ai(cpu_playback_state.packet.argument1, cpu_playback_state.packet.argument2);
        break;
    case kAiActionCoSwap: {
        if (port_co_swap_ai() == 0)
            return -1;
        const BattleState& s = battle();
        // After a swap the turn goes back to setup only when the current player's power_used reads
        // 2; otherwise the AI goes to its end state. This is read after the swap, so it reflects
        // what the swap left behind.
        cpu_playback_state.resume = is_player(s.current_player) && s.players_ptr[s.current_player].power_used == 2
            ? kAiStateSetup
            : kAiStateEnd;
        cpu_playback_state.playback_state = kPlaybackFinishing;
        return 1;
    }
    case kAiActionCoPower: result = rules_hooks().port_power_activate(1); break;
    case kAiActionSuperPower: result = rules_hooks().port_power_activate(2); break;
    default: result = rules_hooks().port_power_activate(3); break;
    }
    return result_step(result);
}

// The commit proper; 1 to go on into the next state in the same call, 0 or -1 to return that.
int commit_unit()
{
    BattleState& s = battle();
    UnitRecord* unit = acting_ptr();
    if (unit == nullptr || unit->type == 0)
        return -1;
    // Fixed: a silo launch, an explosion or a consumption starts a map effect that cannot start while another one
    // runs (a unit lost to fuel at the start of the turn is still being removed); the commit waits for it instead of
    // failing the action.
    if ((cpu_playback_state.packet.kind == kAiActionSilo || cpu_playback_state.packet.kind == kAiActionBomb
            || cpu_playback_state.packet.kind == kAiActionZadide)
        && rules_hooks().PortRetailAi_CaptureViewPending() != 0)
        return 0;
    unit->flags = static_cast<uint8_t>(unit->flags | kFlagActed);
    // Leaves before put_on_destination(), which commit() has already done for the unit. The
    // combat's answer selects the next state through result_step().
    if (cpu_playback_state.packet.kind == kAiActionAttack)
        return result_step(port_combat_attack_recorded(s.acting_slot, cpu_playback_state.packet.argument1,
            cpu_playback_state.packet.destination_x, cpu_playback_state.packet.destination_y));
    put_on_destination(unit);
    const AiHooks& h = ai_hooks();
    int32_t x = cpu_playback_state.packet.destination_x;
    int32_t y = cpu_playback_state.packet.destination_y;
    switch (cpu_playback_state.packet.kind) {
    case kAiActionWait:
        finish();
        cpu_playback_state.playback_state = kPlaybackFinishing;
        return 1;
    case kAiActionCapture: {
        uint32_t cell;
        // The commit below may hand the cell to a new owner, so the old terrain byte is read
        // first. Comparing the owners before and after tells a finished headquarters capture from
        // one that only added progress.
        uint8_t before = cell_index(s, x, y, &cell) ? s.map_grid_ptr->terrain[cell] : 0;
        PortRetailAi_CaptureCommit();
        uint8_t after = cell_index(s, x, y, &cell) ? s.map_grid_ptr->terrain[cell] : 0;
        uint32_t kind = attribute_kind(after);
        // The kind is taken from the byte after the capture. A cell outside the map gives 0 both
        // times, so no change of owner is reported.
        if (attribute_owner(before) != attribute_owner(after) && (kind == kKindHq || kind == kKindCampaignHq))
            port_match_capture(attribute_owner(before), s.current_player, x, y);
        finish();
        cpu_playback_state.playback_state = kPlaybackEffect;
        return 1;
    }
    case kAiActionAttackObject:
        h.PortRetailAi_ActingUnit_AttackObject(
            cpu_playback_state.packet.argument1, cpu_playback_state.packet.argument2, 0);
        cpu_playback_state.playback_state = kPlaybackEffect;
        return 1;
    case kAiActionSupply:
        if (PortRetailAi_ServiceStart(kAiActionSupply, 0) == 0)
            return -1;
        cpu_playback_state.playback_state = kPlaybackService;
        return 1;
    case kAiActionBoard:
        UnitAction_Board();
        finish();
        cpu_playback_state.playback_state = kPlaybackFinishing;
        return 1;
    case kAiActionUnload:
        // finish() is left to run(), which calls it once the cargo presentation is over; the units
        // are still being unloaded when this returns.
        if (h.PortRetailAi_CargoStart(&cpu_playback_state.packet) == 0)
            return -1;
        cpu_turn_state.gAiTurnState[kAiPlaybackPhase] = kPhaseUnloading;
        cpu_playback_state.playback_state = kPlaybackUnload;
        return 0;
    case kAiActionJoin:
        // The fuel left after the walk is written before the join, so the join works with the
        // unit's real fuel and not with the amount from before the move.
        finalize_fuel();
        UnitAction_Join();
        finish();
        cpu_playback_state.playback_state = kPlaybackFinishing;
        return 1;
    case kAiActionDive:
    case kAiActionSurface:
        // The view is started before the hidden flag changes, so a view that fails to start leaves
        // the unit as it was.
        if (h.PortRetailAi_DiveViewStart(unit->type, cpu_playback_state.packet.kind == kAiActionSurface ? 1 : 0) == 0)
            return -1;
        if (cpu_playback_state.packet.kind == kAiActionDive)
            unit->flags = static_cast<uint8_t>(unit->flags | kFlagHidden);
        else
            unit->flags = static_cast<uint8_t>(unit->flags & ~kFlagHidden);
        finish();
        cpu_playback_state.playback_state = kPlaybackDive;
        return 1;
    case kAiActionSilo:
        if (h.PortBlast_SiloStart(x, y, cpu_playback_state.packet.argument1, cpu_playback_state.packet.argument2) == 0)
            return -1;
        finish();
        cpu_playback_state.playback_state = kPlaybackEffect;
        return 1;
    case kAiActionBomb:
        if (h.PortBlast_BombStart(x, y) == 0)
            return -1;
        // The hit points are cleared and finish() runs while the unit still exists, because
        // finish() writes to its record. Only then is the unit removed, and the tiles are rebuilt
        // again because the rebuild in finish() still included it.
        unit->status = static_cast<uint16_t>(unit->status & ~kStatusHpMask);
        finish();
        Unit_Remove(s.acting_slot, 0);
        Map_RebuildUnitTiles();
        cpu_playback_state.playback_state = kPlaybackEffect;
        return 1;
    case kAiActionRepair:
        // The packet counts the directions of repair from 1 while the service start takes them
        // from 0, so 3 is passed on as 2. The range test keeps 0 from wrapping or going negative.
        if (cpu_playback_state.packet.argument1 < 1 || cpu_playback_state.packet.argument1 > 4)
            return -1;
        if (PortRetailAi_ServiceStart(kAiActionRepair, cpu_playback_state.packet.argument1 - 1) == 0)
            return -1;
        finish();
        cpu_playback_state.playback_state = kPlaybackService;
        return 1;
    case kAiActionZadide: {
        uint32_t cell;
        if (!cell_index(s, x, y, &cell))
            return -1;
        // The victim is whatever unit the grid holds on the arrival cell. It has to be looked up
        // before finish(), which puts the acting unit on that same cell and rebuilds the tiles.
        uint32_t victim_slot = s.map_grid_ptr->all_units[cell];
        if (victim_slot == 0 || victim_slot == s.acting_slot)
            return -1;
        UnitRecord* victim = &s.units_ptr[victim_slot];
        const PlayerRecord& owner = s.players_ptr[slot_owner(victim_slot)];
        // Only a unit of another team qualifies; one of the player's own or an ally's makes the
        // action fail.
        if (victim->type == 0 || owner.team == s.players_ptr[s.current_player].team)
            return -1;
        if (h.PortTile_ZadideStart(victim) == 0)
            return -1;
        finish();
        cpu_playback_state.playback_state = kPlaybackEffect;
        return 1;
    }
    case kAiActionTransfer: {
        // accept() has tested this already, but the walk lies between the two, so the test is
        // repeated for the cell actually reached.
        if (port_cross_front_can_transfer(s.acting_slot, x, y) == 0)
            return -1;
        finish();
        return result_step(port_cross_front_transfer(s.acting_slot));
    }
    default:
        // The latch makes every later PortRetailAi_PlayAction call answer -1 until the playback
        // state is reset.
        cpu_playback_state.playback_failed = true;
        port_task_fault("retail AI action commit not connected");
        return -1;
    }
}

// State 2: the commit's first part (focus), then the commit proper.
int commit()
{
    if (!cpu_playback_state.focus_started) {
        cpu_playback_state.focus_started = true;
        if (!player_level(cpu_playback_state.packet.kind)) {
            UnitRecord* unit = acting_ptr();
            if (unit == nullptr)
                return -1;
            put_on_destination(unit);
            unit->flags = static_cast<uint8_t>(unit->flags | kFlagActed);
            uint8_t kind = cpu_playback_state.packet.kind;
            if (kind == kAiActionAttack || kind == kAiActionAttackObject || kind == kAiActionSilo) {
                int32_t x = 0;
                int32_t y = 0;
                if (!focus_cell(&x, &y))
                    return -1;
                // Cursor and camera move only to a target the viewing side can see, so the screen
                // does not give away a hidden cell.
                bool visible = cell_visible(x, y);
                if (visible) {
                    BattleState& s = battle();
                    s.cursor_x = static_cast<int16_t>(x);
                    s.cursor_y = static_cast<int16_t>(y);
                    ai_hooks().port_camera_scroll_tile(x, y, 0);
                }
                // An attack takes the full focus time even when its target is unseen. An object
                // attack or a silo launch on an unseen cell skips it and only loses the rest of
                // this call.
                if (kind == kAiActionAttack) {
                    cpu_turn_state.gAiTurnState[kAiPlaybackPhase] = kPhaseAttackFocus;
                    cpu_playback_state.playback_state = kPlaybackFocus;
                } else if (visible) {
                    cpu_turn_state.gAiTurnState[kAiPlaybackPhase]
                        = kind == kAiActionAttackObject ? kPhaseObjectFocus : kPhaseSiloFocus;
                    cpu_playback_state.playback_state = kPlaybackFocus;
                } else {
                    cpu_turn_state.gAiTurnState[kAiPlaybackPhase]
                        = kind == kAiActionAttackObject ? kPhaseObjectDone : kPhaseOtherDone;
                    cpu_playback_state.playback_state = kPlaybackFocusOver;
                }
                return 0;
            }
        }
    }
    return player_level(cpu_playback_state.packet.kind) ? commit_player() : commit_unit();
}

// Holds the action open until cutscenes and power presentations are over, then returns to idle and
// reports where the AI goes on.
int finishing(uint32_t* next_state)
{
    RulesHooks& h = rules_hooks();
    if (h.port_cutscene_active() != 0 || h.port_power_present_active() != 0)
        return 0;
    // An attack usually comes here directly from result_step() and not through the effect state,
    // so a map effect it left running is waited for here.
    if (cpu_playback_state.packet.kind == kAiActionAttack && h.PortRetailAi_CaptureViewPending() != 0)
        return 0;
    // The fuel is written once more whether or not it was finalized, which also covers the commits
    // that do not call finish() themselves.
    if (!player_level(cpu_playback_state.packet.kind) && acting_ptr() != nullptr)
        finalize_fuel();
    PortRetailAi_Trace(kAiTraceActionDone, &cpu_playback_state.packet);
    cpu_playback_state.playback_state = kPlaybackIdle;
    *next_state = cpu_playback_state.resume;
    return 1;
}

int run(uint32_t* next_state)
{
    // Each pass handles one state; a handler answering 1 goes on into the next state in the same call.
    for (;;) {
        int r = 0;
        switch (cpu_playback_state.playback_state) {
        // Nothing here ends the walk; only moved() leaves this state.
        case kPlaybackWalking: return 0;
        case kPlaybackArrived:
            if (cpu_playback_state.arrival_fence > 0) {
                --cpu_playback_state.arrival_fence;
                return 0;
            }
            cpu_playback_state.playback_state = kPlaybackCommit;
            r = commit();
            break;
        case kPlaybackFocusOver:
            cpu_playback_state.playback_state = kPlaybackCommit;
            r = commit();
            break;
        case kPlaybackCommit: r = commit(); break;
        case kPlaybackFocus:
            ++cpu_playback_state.focus_frames;
            // The count is raised before the test, so without the button the focus ends on the
            // 31st call. The commit follows on the next call, because this state returns 0 either
            // way.
            if (cpu_playback_state.focus_frames > kFocusFrames
                || (gKeypad != nullptr && (gKeypad->held & kKeyA) != 0)) {
                cpu_turn_state.gAiTurnState[kAiPlaybackPhase] = cpu_playback_state.packet.kind == kAiActionAttack
                    ? kPhaseAttackDone
                    : cpu_playback_state.packet.kind == kAiActionAttackObject ? kPhaseObjectDone
                                                                              : kPhaseOtherDone;
                cpu_playback_state.playback_state = kPlaybackFocusOver;
            }
            return 0;
        case kPlaybackService: {
            int tick = PortRetailAi_ServiceTick();
            // 0 means the service is still running and a negative value that it failed; both go
            // back to the caller unchanged.
            if (tick <= 0)
                return tick;
            cpu_playback_state.playback_state = kPlaybackFinishing;
            r = 1;
            break;
        }
        case kPlaybackDive:
            if (ai_hooks().PortRetailAi_DiveViewPending() != 0)
                return 0;
            cpu_playback_state.playback_state = kPlaybackFinishing;
            r = 1;
            break;
        case kPlaybackEffect:
            if (rules_hooks().PortRetailAi_CaptureViewPending() != 0)
                return 0;
            cpu_playback_state.playback_state = kPlaybackFinishing;
            r = 1;
            break;
        case kPlaybackUnload:
            if (ai_hooks().PortRetailAi_CargoPending() != 0)
                return 0;
            // The cargo state is cleared before finish() closes the action, so the next unload
            // starts from an empty one.
            ai_hooks().PortRetailAi_CargoReset();
            finish();
            cpu_playback_state.playback_state = kPlaybackFinishing;
            r = 1;
            break;
        case kPlaybackFinishing: return finishing(next_state);
        // Idle and accepted are handled by PortRetailAi_PlayAction before it calls run(), so no
        // valid state falls through to here.
        default: return -1;
        }
        if (r <= 0)
            return r;
    }
}

} // namespace

// To be called again with the same purpose until it answers something other than 0. The action is
// read only in the idle state; afterwards the copy counts, so changes to the caller's action have
// no effect on the one being played. next_state is written only together with the answer 1.
int PortRetailAi_PlayAction(UnitAction* action, uint32_t* next_state)
{
    if (cpu_playback_state.playback_failed || action == nullptr || next_state == nullptr)
        return -1;
    if (cpu_playback_state.playback_state == kPlaybackIdle)
        return accept(action);
    if (cpu_playback_state.playback_state == kPlaybackAccepted)
        return start_walk();
    return run(next_state);
}

// Gives other code access to finish(). It uses the packet's destination and fuel, so it must run
// while the packet still belongs to the acting unit.
void PortRetailAi_FinishUnitAction()
{
    finish();
}

// Stops the presentations as well as the playback; port_cpu_playback_reset() alone would leave
// them running.
void PortRetailAi_ResetPlayback()
{
    const AiHooks& h = ai_hooks();
    h.PortRetailAi_CargoReset();
    rules_hooks().PortRetailAi_CaptureViewReset();
    h.PortRetailAi_DiveViewReset();
    PortRetailAi_ServiceReset();
    port_cpu_playback_reset();
}

// Gives the pixel centre of the target cell or of the moving unit, with 16 pixels to a cell. It
// answers -1 when there is nothing to follow, 1 when the cell is visible and 0 when it is not. On
// 0 the coordinates may be unwritten, so a caller should use them only on 1.
int PortRetailAi_CursorPosition(int32_t* x, int32_t* y, int32_t* target)
{
    if (cpu_playback_state.playback_state == kPlaybackIdle || cpu_playback_state.packet.unit == 0 || x == nullptr
        || y == nullptr)
        return -1;
    const BattleState& s = battle();
    if (cpu_playback_state.playback_state == kPlaybackFocus) {
        int32_t cx = 0;
        int32_t cy = 0;
        if (!focus_cell(&cx, &cy))
            return 0;
        // Only ever set to 1, so the caller has to clear it beforehand to tell a target from a
        // unit.
        if (target != nullptr)
            *target = 1;
        *x = cx * 16 + 8;
        *y = cy * 16 + 8;
        return cell_visible(cx, cy) ? 1 : 0;
    }
    if (s.units_ptr[cpu_playback_state.packet.unit].type == 0
        || UnitSlot_IsVisible(cpu_playback_state.packet.unit) == 0)
        return 0;
    float fx = 0.0f;
    float fy = 0.0f;
    // While the unit is in motion its position is fractional: 2.5 cells give 40 + 8 = 48 pixels.
    // Without a motion position the cell in the unit record is used.
    if (ai_hooks().port_battle_motion_position(cpu_playback_state.packet.unit, &fx, &fy) == 0) {
        fx = static_cast<float>(s.units_ptr[cpu_playback_state.packet.unit].x);
        fy = static_cast<float>(s.units_ptr[cpu_playback_state.packet.unit].y);
    }
    *x = static_cast<int32_t>(fx * 16.0f) + 8;
    *y = static_cast<int32_t>(fy * 16.0f) + 8;
    // Truncation assigns a unit between two cells to the lower one, so 2.5 is tested as cell 2.
    return cell_visible(static_cast<int32_t>(fx), static_cast<int32_t>(fy)) ? 1 : 0;
}

// Turns the packed steps into cells, start cell included. From (3, 4) the steps east, east, south
// and end give (3, 4), (4, 4), (5, 4), (5, 5) and a count of 4. It answers 1 only if the path
// stays on the map and ends on the action's destination. On failure count is untouched, but the
// arrays may be partly filled, and the battle's route buffer is overwritten in both cases.
int PortRetailAi_DecodePath(const UnitAction* action, int32_t* xs, int32_t* ys, uint32_t* count)
{
    BattleState* s = port_current_battle();
    if (action == nullptr || xs == nullptr || ys == nullptr || count == nullptr || s == nullptr
        || s->map_header_ptr == nullptr)
        return 0;
    int32_t width = s->map_header_ptr->width;
    int32_t height = s->map_header_ptr->height;
    int32_t x = action->start_x;
    int32_t y = action->start_y;
    if (x >= width || y >= height)
        return 0;
    UnpackNibblePairs(action->packed_path, s->route);
    uint32_t n = 0;
    xs[n] = x;
    ys[n] = y;
    ++n;
    for (uint32_t i = 0; i < kPathCodes; ++i) {
        uint8_t code = s->route[i];
        // An end code in first place is a valid path of one cell, provided that start and
        // destination are the same.
        if (code == kStepEnd || code == kStepEndAlt) {
            if (x != action->destination_x || y != action->destination_y)
                return 0;
            *count = n;
            return 1;
        }
        switch (code) {
        case kStepWest:
            // The bounds test after the switch looks only at the upper edges, so steps below 0 are
            // refused here and in the north case.
            if (x == 0)
                return 0;
            --x;
            break;
        case kStepEast: ++x; break;
        case kStepSouth: ++y; break;
        case kStepNorth:
            if (y == 0)
                return 0;
            --y;
            break;
        default: return 0;
        }
        // Also guards the caller's arrays, which hold kAiPathCells entries.
        if (x >= width || y >= height || n >= kAiPathCells)
            return 0;
        xs[n] = x;
        ys[n] = y;
        ++n;
    }
    // All 16 codes were steps and none ended the path, so a path has at most 15 steps.
    return 0;
}

void PortRetailAi_CaptureCommit()
{
    BattleState& s = battle();
    UnitRecord* unit = s.acting_unit;
    if (unit == nullptr)
        return;
    uint32_t player = s.current_player;
    int32_t x = cpu_playback_state.packet.destination_x;
    int32_t y = cpu_playback_state.packet.destination_y;
    uint32_t hp = unit_hp(*unit);
    // Hit points are rounded up to tens: 41 count as 5, 95 as 10 and 0 as 0.
    uint32_t shown = hp == 0 ? 0 : (hp - 1) / 10 + 1;
    // The rate is a percentage and the division drops the remainder: 5 shown points at a rate of
    // 150 give 750 / 100 = 7, and the player's increase is added after that.
    uint32_t points = shown * static_cast<uint32_t>(Player_GetCaptureRate(player)) / 100u
        + static_cast<uint32_t>(CaptureIncrease(player, 0));
    uint32_t cell = 0;
    uint8_t attribute = cell_index(s, x, y, &cell) ? s.map_grid_ptr->terrain[cell] : 0;
    uint32_t kind = attribute_kind(attribute);
    // The reset comes before the stored progress is read, so the new points are added to what it
    // leaves and not to an outdated value.
    ActingUnit_ResetCaptureIfMoved();
    ActingUnit_StartAtDest();
    uint32_t stored = Unit_GetCaptureProgress(unit);
    uint32_t total = stored + points;
    uint32_t capped = total < kCaptureComplete ? total : kCaptureComplete;
    // Only human players are counted. A capture begins when nothing was stored before, so one that
    // is completed in a single turn raises both counters.
    if (is_player(player) && s.players_ptr[player].controller == kControllerHuman) {
        if (stored == 0)
            PlayRecords_Increment(kPlayCapturesBegun, kPlayCounterMax);
        if (total >= kCaptureComplete)
            PlayRecords_Increment(kPlayCapturesDone, kPlayCounterMax);
    }
    // All three conditions must hold for the capture to pass without display or sound; the
    // progress and the change of owner below happen regardless.
    bool skipped = fogged(s) && !cell_visible(x, y) && (s.players_ptr[player].vision_mask & kPresentationFlag) == 0;
    if (!skipped) {
        // The capture presentation's setting is the battle animation setting: the rule block holds no other.
        uint32_t setting = s.rules.battle_animations;
        bool headquarters = kind == kKindHq || kind == kKindCampaignHq;
        // Settings 1 and 2 show every capture, 3 and above only a headquarters, and 0 none. Where
        // the display is left out, a completed capture still gets its sound.
        if (setting == 1 || setting == 2 || (setting >= 3 && headquarters))
            ai_hooks().PortCapture_StartDisplay(x, y, stored, capped, slot_owner(s.acting_slot));
        else if (total >= kCaptureComplete)
            ai_hooks().PortCapture_CompleteSound(slot_owner(s.acting_slot), kind);
    }
    unit->status = static_cast<uint16_t>((unit->status & ~kStatusCaptureMask) | (capped << kStatusCaptureShift));
    // With the cell taken, the progress just written is cleared again, so that the unit does not
    // carry a full count into its next capture.
    if (capped == kCaptureComplete) {
        unit->status = static_cast<uint16_t>(unit->status & ~kStatusCaptureMask);
        uint32_t former = attribute_owner(attribute);
        // The former owner is tested because a headquarters without a player as owner would index
        // outside the player records.
        if ((kind == kKindHq || kind == kKindCampaignHq) && is_player(former))
            s.players_ptr[former].hq_lost = 1;
        Tile_SetOwner(x, y);
    }
    Game_EnterState18();
}

void Combat_WriteBackAttacker()
{
    Combatant_WriteBack(&battle().fighters[0]);
}

void func_020dd138() { }

uint8_t PortRetailAi_PlaybackState()
{
    return cpu_playback_state.playback_state;
}

// A reference to the live copy: moved() can turn it into a wait, and the next accepted action
// replaces it. Copy it if it has to last longer.
const UnitAction& PortRetailAi_PlaybackPacket()
{
    return cpu_playback_state.packet;
}

// Clears this state only, including the failure latch, which accept() does not touch.
void port_cpu_playback_reset()
{
    cpu_playback_state = CpuPlaybackState {};
}
KEST_MODULE_RESET(Subsystem, port_cpu_playback_reset)
