/*
 * Runs the computer player's turn as a state machine, one state per update: set-up, unit phases
 * and their queue, playback of each chosen action, production, the power step and the end of the
 * turn. A decision routine fills gUnitAction and leaves by throwing AiDecisionExit; the valid
 * field then tells whether there is something to play. Playback names the state to go on with. The
 * state, the phase index, the flags and the bound callbacks all live in cpu_turn_state, so the
 * callbacks have to be bound before the first action is shown.
 */
#include "game/ai/cpu_turn.h"

#include "game/ai/ai_hooks.h"
#include "game/ai/cpu_adjust.h"
#include "game/ai/cpu_build.h"
#include "game/ai/cpu_build_choice.h"
#include "game/ai/cpu_build_sites.h"
#include "game/ai/cpu_build_tries.h"
#include "game/ai/cpu_driver.h"
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_marks.h"
#include "game/ai/cpu_power.h"
#include "game/ai/cpu_profile.h"
#include "game/ai/cpu_queue.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_threat.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"

using namespace ai_cpu;
using namespace rules;

CpuTurnState cpu_turn_state;

namespace {

// The faults of the playback and of the end of a turn.
constexpr char kFaultInvalidState[] = "retail AI playback returned invalid state";
constexpr char kFaultPlayback[] = "retail AI action playback failed";
constexpr char kFaultEndTurn[] = "retail AI end-turn service failed";
// The end-action record counts this many units and production ends.
constexpr uint8_t kProductionUnitLimit = 50;
// The last production step.
constexpr uint8_t kLastProductionStep = 9;
// Steps of a packed path.
constexpr uint32_t kPathSteps = 12;

// Releases the camera before reporting, so that happens even if the handler does not return. The
// turn state is left as it was, and turn_failed stays set until port_cpu_turn_reset.
void fail(const char* text)
{
    cpu_turn_state.turn_failed = 1;
    if (cpu_turn_state.gAiReleaseCamera != nullptr)
        cpu_turn_state.gAiReleaseCamera();
    if (cpu_turn_state.playback_ops.task_fault != nullptr)
        cpu_turn_state.playback_ops.task_fault(text);
}

// The empty hooks at the ends of production.
void func_020b81b8() { }
void func_020b81a4() { }

// One production step; 1 when it started something.
int run_production_step(uint8_t step)
{
    switch (step) {
    case 1: return func_02091eb0();
    case 2: return AiTurn_TrySiteAction();
    case 3: return AiTurn_TryBuildFighter();
    case 4: return func_02091c54();
    case 5: return AiTurn_TryBuildCruiser();
    case 6: return AiTurn_TryBuildFootUnit();
    case 7: return func_02092134();
    case 8: return func_02090154();
    case 9: return func_02091904();
    default: return 0;
    }
}

// Step 2 is skipped only when it is day 1 and no units are counted; steps 3 to 5 are skipped when
// either holds. On day 2 with a count of 0, step 2 runs and 3 to 5 do not.
bool production_step_skipped(uint8_t step)
{
    bool first_day = battle().day == 1;
    bool no_units = gAiEndActions.unitCount == 0;
    if (step == 2)
        return first_day && no_units;
    if (step >= 3 && step <= 5)
        return first_day || no_units;
    return false;
}

} // namespace

// Takes a copy, and only when all four callbacks are set; a refused call leaves the earlier
// binding in place.
int AiTurn_BindOperations(const AiPlaybackOps* bound)
{
    if (bound == nullptr || bound->busy == nullptr || bound->play_action == nullptr || bound->end_turn == nullptr
        || bound->task_fault == nullptr)
        return 0;
    cpu_turn_state.playback_ops = *bound;
    return 1;
}

int AiTurn_Failed()
{
    return cpu_turn_state.turn_failed != 0 ? 1 : 0;
}

void AiTurn_Update()
{
    if (ai_hooks().EventScript_IsRunning() != 0)
        return;
    switch (cpu_turn_state.gAiTurnState[kAiState]) {
    case kAiStateSetup: AiTurn_Start(); break;
    case kAiStatePhase: AiTurn_RunPhase(); break;
    case kAiStateQueue: AiTurn_RunQueue(); break;
    case kAiStateShow: AiTurn_ShowAction(); break;
    case kAiStateProduction: AiTurn_RunEndActions(); break;
    case kAiStatePowerStep: AiTurn_RunPowerStep(); break;
    case kAiStateEnd: AiTurn_Restart(); break;
    default: break;
    }
}

// Catches decisions thrown outside the queue, such as the swap ordered by AiTurn_RunPowerStep, and
// sends them to playback. AiTurn_RunQueue catches its own, while a plain AiTurn_Update would let
// the others escape to its caller.
void AiTurn_UpdateResumable()
{
    try {
        AiTurn_Update();
    } catch (const AiDecisionExit&) {
        cpu_turn_state.gAiTurnState[kAiPlaybackPhase] = 0;
        cpu_turn_state.gAiTurnState[kAiState] = kAiStateShow;
    }
}

uint8_t AiTurn_GetState()
{
    return cpu_turn_state.gAiTurnState[kAiState];
}

void AiTurn_SetState(uint8_t value)
{
    cpu_turn_state.gAiTurnState[kAiState] = value;
}

void AiTurn_ClearCaptureMarks()
{
    BattleState& s = battle();
    for (uint32_t i = 0; i < kSiteListSize; ++i) {
        s.sites_ptr[i].claims = 0;
        s.sites_ptr[i].ai[0] = 0;
        s.sites_ptr[i].ai[1] = 0;
    }
}

// Prepares the turn for the current player: claims, unit marks and transport counts from earlier
// turns are cleared before the phases run. The frame count is mixed into the random state, so the
// draws depend on when the turn starts.
void AiTurn_Start()
{
    BattleState& s = battle();
    uint32_t base = s.current_first_slot;
    s.acting_slot = static_cast<uint8_t>(base);
    s.acting_unit = &s.units_ptr[base];
    Rng_SetState(Rng_Next() + rules_hooks().MainLoop_GetFrameCount());
    AiProfile_BuildForPlayer(s.current_player);
    AiTurn_FindUnitDomains();
    AiTurn_ClearCaptureMarks();
    AiTurn_MarkReachableTiles();
    AiTurn_ClearUnitMarks();
    Ai_ClearTransportsSentToUnit();
    AiTurn_CountCaptureTargets();
    gAiEndActions.step = 0;
    gAiEndActions.buyStep = 0;
    AiTurn_UpdateUnitModes();
    // Only these two bits are worked out afresh each turn; the other turn flags keep their values.
    uint8_t flags = cpu_turn_state.gAiTurnState[kAiTurnFlags]
        & static_cast<uint8_t>(~(kAiTurnTerrainTargets | kAiTurnObjectTargets));
    if (func_0209dec0() == 1)
        flags |= kAiTurnTerrainTargets;
    if (Player_TeamHasNoInvader() != 0)
        flags |= kAiTurnObjectTargets;
    cpu_turn_state.gAiTurnState[kAiTurnFlags] = flags;
    cpu_turn_state.gAiTurnState[kAiPhaseIndex] = 0;
    cpu_turn_state.gAiTurnState[kAiPlaybackPhase] = 0;
    cpu_turn_state.gAiTurnState[kAiState] = kAiStatePhase;
}

void AiTurn_RunPhase()
{
    const MapHeader& header = *battle().map_header_ptr;
    bool fog = header.fog != 0 || header.weather == kWeatherRain;
    const AiPhaseBuilder* table = fog ? gAiUnitPhasesFog : gAiUnitPhases;
    uint32_t count = fog ? kAiUnitPhaseFogCount : kAiUnitPhaseCount;
    uint32_t index = cpu_turn_state.gAiTurnState[kAiPhaseIndex];
    // Fixed: a phase index past the table in use (rain ended by a power in the fog table's last power check leaves
    // index 32 for the 32-entry clear table) ends the unit phases instead of reading past the table.
    if (index >= count)
        AiAction_EndUnitActions();
    else
        table[index]();
    // Advanced only after the builder returns, so a builder that leaves by exception is run again
    // when this state comes back.
    cpu_turn_state.gAiTurnState[kAiPhaseIndex] = static_cast<uint8_t>(index + 1);
}

// Handles one queue entry per call; entry 0 ends the list and returns to the phases. A unit entry
// becomes the acting unit and is lifted off the map while its routine decides. Without a valid
// action it is put back here; with one, the cursor moves on and playback takes over.
void AiTurn_RunQueue()
{
    BattleState& s = battle();
    uint8_t entry = *cpu_queue_state.gAiQueueCursor;
    if (entry == 0) {
        cpu_turn_state.gAiTurnState[kAiState] = kAiStatePhase;
        return;
    }
    bool unit_entry = entry != kAiQueuePlayerEntry;
    if (!unit_entry) {
        cpu_turn_state.gUnitAction.valid = 0;
    } else {
        UnitRecord& unit = s.units_ptr[entry];
        s.acting_slot = entry;
        s.acting_unit = &unit;
        cpu_profile_state.gAiActiveUnitProfile = unit.type >= 1 && unit.type <= kAiProfileUnitTypes
            ? &cpu_profile_state.gAiProfile->units[unit.type - 1]
            : nullptr;
        if (unit.type == 0 || (unit.flags & kFlagActed) != 0) {
            ++cpu_queue_state.gAiQueueCursor;
            return;
        }
        s.origin_x = unit.x;
        s.origin_y = unit.y;
        cpu_turn_state.gAiTurnState[kAiTurnFlags] = static_cast<uint8_t>(
            cpu_turn_state.gAiTurnState[kAiTurnFlags] & ~(kAiTurnThreatBuilt | kAiTurnServiceErrand));
        cpu_turn_state.gAiTurnState[kAiUnitFlags] = 0;
        cpu_turn_state.gUnitAction.kind = 0;
        cpu_turn_state.gUnitAction.argument1 = 0;
        cpu_turn_state.gUnitAction.argument2 = 0;
        cpu_turn_state.gUnitAction.valid = 0;
        // With the unit's own cell emptied, range and target searches can treat it as a free place
        // to stop.
        uint32_t cell;
        if (cell_index(s, unit.x, unit.y, &cell))
            s.map_grid_ptr->visible_units[cell] = 0;
        unit.flags = static_cast<uint8_t>(unit.flags | kFlagLifted);
        cpu_turn_state.gAiTurnState[kAiUnitRandom]
            = static_cast<uint8_t>(HwMod32(static_cast<int32_t>(Rng_Next()), 100));
        // Kept for the routine about to run; AiTransport_PickFootUnit reads it as the transport's
        // movement for this turn.
        cpu_turn_state.gAiTurnState[kAiUsableMovement] = static_cast<uint8_t>(Unit_GetUsableMovement(&unit));
    }
    // An exit is the normal end of a decision, not an error. It does not prove there is an action,
    // since waiting in place throws with valid still 0.
    try {
        if (cpu_queue_state.gAiQueueRoutine != nullptr)
            cpu_queue_state.gAiQueueRoutine();
    } catch (const AiDecisionExit&) {
    }
    if (cpu_turn_state.gUnitAction.valid != 0) {
        ++cpu_queue_state.gAiQueueCursor;
        cpu_turn_state.gAiTurnState[kAiState] = kAiStateShow;
        return;
    }
    UnitRecord* acting = s.acting_unit;
    uint32_t cell;
    if (unit_entry && acting != nullptr && cell_index(s, acting->x, acting->y, &cell))
        s.map_grid_ptr->visible_units[cell] = entry;
    if (acting != nullptr)
        acting->flags = static_cast<uint8_t>(acting->flags & ~kFlagLifted);
    ++cpu_queue_state.gAiQueueCursor;
}

// Turns a decision into the playback record and never returns. The adjustment may change any of
// the five values first. A wait on the unit's own cell records no action: it sets a mark in the
// fuel byte and throws, so the queue puts the unit back.
void AiUnit_PerformAction(int16_t x, int16_t y, uint8_t kind, uint8_t argument1, uint8_t argument2)
{
    AiUnit_AdjustAction(&x, &y, &kind, &argument1, &argument2);
    AiUnit_MarkFinishingCapture(kind);
    BattleState& s = battle();
    UnitRecord* unit = s.acting_unit;
    if (x == unit->x && y == unit->y && kind == kAiActionWait) {
        unit->fuel = static_cast<uint8_t>(unit->fuel | kAiWaitedMark);
        throw AiDecisionExit {};
    }
    // The routine may have left another layer bound or a flood from another cell, so the unit's
    // range is filled again before the path to the final cell is traced from it.
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    RangeMap_FillUnitMoves(unit);
    RangeMap_TracePath(x, y, s.route, kRouteBufferSize);
    uint8_t steps[kPathSteps];
    for (uint32_t i = 0; i < kPathSteps; ++i)
        steps[i] = s.route[i];
    PackNibblePairs(steps, cpu_turn_state.gUnitAction.packed_path);
    cpu_turn_state.gUnitAction.destination_x = static_cast<uint8_t>(x);
    cpu_turn_state.gUnitAction.destination_y = static_cast<uint8_t>(y);
    cpu_turn_state.gUnitAction.unit = s.acting_slot;
    cpu_turn_state.gUnitAction.rng_state = hw_rng.gRngState;
    cpu_turn_state.gUnitAction.start_x = static_cast<uint8_t>(s.origin_x);
    cpu_turn_state.gUnitAction.start_y = static_cast<uint8_t>(s.origin_y);
    cpu_turn_state.gUnitAction.kind = kind;
    cpu_turn_state.gUnitAction.argument1 = argument1;
    cpu_turn_state.gUnitAction.argument2 = argument2;
    cpu_turn_state.gUnitAction.fuel_left
        = static_cast<uint8_t>(unit_fuel(*unit) - Unit_GetFuelUsed(unit, s.destination_cost));
    cpu_turn_state.gUnitAction.valid = 1;
    throw AiDecisionExit {};
}

// Sets only these three fields; the unit, path and arguments keep whatever the last action left
// there.
void AiPlayer_PerformAction(uint8_t kind)
{
    cpu_turn_state.gUnitAction.valid = 1;
    cpu_turn_state.gUnitAction.rng_state = hw_rng.gRngState;
    cpu_turn_state.gUnitAction.kind = kind;
    throw AiDecisionExit {};
}

// A result of 0 means playback is still going, and the same action is offered again at the next
// update. A result of 1 is accepted only with a next state up to kAiStateEnd; anything else, a
// missing callback included, is reported as a fault.
void AiTurn_ShowAction()
{
    uint32_t next = kAiStateQueue;
    int result = cpu_turn_state.playback_ops.play_action != nullptr
        ? cpu_turn_state.playback_ops.play_action(&cpu_turn_state.gUnitAction, &next)
        : -1;
    if (result == 0)
        return;
    if (result == 1 && next <= kAiStateEnd) {
        cpu_turn_state.gUnitAction.valid = 0;
        cpu_turn_state.gAiTurnState[kAiPlaybackPhase] = 0;
        cpu_turn_state.gAiTurnState[kAiState] = static_cast<uint8_t>(next);
        return;
    }
    fail(result == 1 ? kFaultInvalidState : kFaultPlayback);
}

void AiTurn_RunEndActions()
{
    if (AiBuild_BuyAtSite() == 1)
        return;
    // Step 0 is the set-up of production. AiTurn_Start resets the step, and moving it to 1 here
    // lets later updates go straight on to the buying steps.
    while (gAiEndActions.step == 0) {
        AiEndActions_Start();
        gAiEndActions.step = 1;
        AiEndActions_BuildThreatMaps();
    }
    if (gAiEndActions.unitCount >= kProductionUnitLimit) {
        cpu_turn_state.gAiTurnState[kAiState] = kAiStatePowerStep;
        func_020b81b8();
        return;
    }
    while (gAiEndActions.step <= kLastProductionStep) {
        uint8_t step = gAiEndActions.step;
        if (!production_step_skipped(step)) {
            // Returns without advancing, so a step that started something is tried again until it
            // finds nothing more to do or the unit limit ends production.
            if (run_production_step(step) != 0)
                return;
            if (step != 7)
                func_02093720();
        }
        gAiEndActions.step = static_cast<uint8_t>(step + 1);
    }
    func_020b81a4();
    cpu_turn_state.gAiTurnState[kAiState] = kAiStatePowerStep;
}

// Asks for a swap when the tag value is kTagFired, or when it is kTagNone and the front CO is
// closer to a super power. The request throws, so the end state is set only when no swap is made.
void AiTurn_RunPowerStep()
{
    const BattleState& s = battle();
    uint8_t tag = is_player(s.current_player) ? s.players_ptr[s.current_player].power_used : 0;
    if (tag == kTagFired)
        AiPlayer_PerformAction(kAiActionCoSwap);
    if (tag == kTagNone && AiCo_FrontCloserToSuper() == 1)
        AiPlayer_PerformAction(kAiActionCoSwap);
    cpu_turn_state.gAiTurnState[kAiState] = kAiStateEnd;
}

void AiTurn_Restart()
{
    // The end of the turn is traced before the turn changes, whether the change then succeeds or not.
    PortRetailAi_Trace(kAiTraceTurnEnd, nullptr);
    if (cpu_turn_state.playback_ops.end_turn == nullptr || cpu_turn_state.playback_ops.end_turn() == 0) {
        fail(kFaultEndTurn);
        return;
    }
    // The current player is read after end_turn, so this looks at whoever plays next. The camera
    // is released only when that is not a computer player.
    const BattleState& s = battle();
    bool computer_next
        = is_player(s.current_player) && s.players_ptr[s.current_player].controller == kControllerComputer;
    if (!computer_next && cpu_turn_state.gAiReleaseCamera != nullptr)
        cpu_turn_state.gAiReleaseCamera();
    cpu_turn_state.gAiTurnState[kAiState] = kAiStateSetup;
}

void port_cpu_reset_profile()
{
    cpu_turn_state.gAiTurnState[kAiState] = kAiStateSetup;
    cpu_turn_state.gAiTurnState[kAiPlaybackPhase] = 0;
    cpu_turn_state.gUnitAction.valid = 0;
    if (cpu_turn_state.gAiReleaseCamera != nullptr)
        cpu_turn_state.gAiReleaseCamera();
}

// Also drops the bound callbacks and the failure flag, so AiTurn_BindOperations is needed again;
// port_cpu_reset_profile keeps both.
void port_cpu_turn_reset()
{
    cpu_turn_state = CpuTurnState {};
}
KEST_MODULE_RESET(Subsystem, port_cpu_turn_reset)
