/*
 * Drives the computer player's turn one step at a time. port_cpu_step checks whose turn it is,
 * performs the first-call setup, enters the current front and ticks the planner's state machine.
 * Operations must be bound before a front can be entered, and a front must be prepared before a
 * tick; planner_owner ties the planner's records to one battle state, so a change of front is
 * noticed. A failure in play stops the steps until the marks are cleared, while a failed setup
 * lasts until PortRetailAi_LiveMapReset or the module reset.
 */
#include "game/ai/cpu_driver.h"

#include "game/ai/ai_hooks.h"
#include "game/ai/cpu_build.h"
#include "game/ai/cpu_build_sites.h"
#include "game/ai/cpu_build_weights.h"
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_playback.h"
#include "game/ai/cpu_profile.h"
#include "game/ai/cpu_queue.h"
#include "game/ai/cpu_service.h"
#include "game/ai/cpu_transport.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/turn.h"
#include "game/rules/two_front.h"
#include "game/rules/victory.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"

#include <cstring>

using namespace rules;

namespace {

// The two failure flags have separate lives: startup_failed belongs to the setup, driver_failed to
// play, and clear_failed drops only the latter. The operations are held by value because the state
// machine is bound to their address here, which must outlast the caller's table.
struct CpuDriverState {
    // The playback operations are bound.
    bool playback_bound = false;
    // The playback has failed; no step runs until a reset.
    bool driver_failed = false;
    // The bound operations.
    AiPlaybackOps services {};
    // The battle state that the planner's records belong to, or none.
    const BattleState* planner_owner = nullptr;
    // The first-call setup of port_cpu_step has succeeded.
    bool services_ready = false;
    // The first-call setup has failed (reported once).
    bool startup_failed = false;
    // The trace observer and its context.
    AiTraceSink sink = nullptr;
    // The observer's context.
    void* sink_context = nullptr;
};
CpuDriverState cpu_driver_state;

// Game kinds that may run linked fronts without a campaign.
constexpr uint8_t kGameKindLinkedA = 1;
constexpr uint8_t kGameKindLinkedB = 2;
// The action kinds every match needs, and the two of a linked battle.
constexpr uint8_t kRequiredKinds[] = { 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 15, 16, 17, 18, 22, 23, 24, 25 };
constexpr uint8_t kLinkedKinds[] = { 26, 27 };
// Bits of PortRetailAi_MissingFeatures.
constexpr uint32_t kMissingService = 0x01;
constexpr uint32_t kMissingCargo = 0x04;
constexpr uint32_t kMissingDive = 0x08;
// Four bits at once (0x02, 0x10, 0x20, 0x40), none shared with the other masks.
constexpr uint32_t kMissingCapture = 0x72;

// Clears the failed marks of the driver and of the state machine.
void clear_failed()
{
    // Both marks go together: the tick copies the state machine's failure into the driver's, so
    // clearing one alone would bring the failure back.
    cpu_driver_state.driver_failed = false;
    cpu_turn_state.turn_failed = 0;
}

void release_camera()
{
    ai_hooks().port_camera_ai_control(0);
}

void task_fault(const char* text)
{
    // The text is passed as an argument so that a percent sign in it is not taken as a format.
    port_task_fault("%s", text);
}

// Goes through the bound operations and stays silent while none are bound.
void report(const char* text)
{
    if (cpu_driver_state.services.task_fault != nullptr)
        cpu_driver_state.services.task_fault(text);
}

// Holds the planner back while anything is being shown or a menu is open. A finished match counts
// as busy as well, so no further steps are planned after it.
int busy()
{
    const BattleState* s = port_current_battle();
    RulesHooks& h = rules_hooks();
    if (s != nullptr && (s->presentation_hold != 0 || s->cargo_presentation != 0))
        return 1;
    return h.port_cutscene_active() != 0 || h.port_power_present_active() != 0 || h.port_battle_motion_active() != 0
            || h.port_menu_active() != 0 || h.port_camera_busy() != 0 || port_match_finished() != 0
        ? 1
        : 0;
}

int end_turn()
{
    // Returns 0 before touching anything when the turn cannot end yet; func_020ddb38 runs only
    // once the end is allowed and before the turn passes on.
    if (port_turn_can_end_ai() == 0)
        return 0;
    func_020ddb38();
    return port_turn_end_ai();
}

// Makes the planner belong to the current state after a successful preparation; reports a failed one.
int prepare_front()
{
    if (PortRetailAi_PrepareMap() == 0) {
        cpu_driver_state.driver_failed = true;
        release_camera();
        report("retail AI map preparation failed");
        return 0;
    }
    // Recorded only after success, because PortRetailAi_EnterFront takes a matching owner as proof
    // that the map is prepared.
    cpu_driver_state.planner_owner = port_current_battle();
    return 1;
}

bool computer_has_turn(const BattleState& s)
{
    // The range check comes first so that a number that is no player's does not index the player
    // table.
    return is_player(s.current_player) && s.players_ptr[s.current_player].controller == kControllerComputer;
}

} // namespace

void port_cpu_step()
{
    const BattleState* s = port_current_battle();
    if (s == nullptr || !computer_has_turn(*s)) {
        release_camera();
        return;
    }
    // With two fronts active, the computer must also be allowed to act on this one.
    if (port_two_front_active() != 0 && port_two_front_can_act() == 0) {
        release_camera();
        return;
    }
    if (cpu_driver_state.startup_failed)
        return;
    // The views are initialised before PortRetailAi_UseNativeServices, which asks whether they are
    // ready. The chain stops at the first failure, and that one alone is reported.
    if (!cpu_driver_state.services_ready) {
        const char* fault = nullptr;
        if (ai_hooks().PortRetailAi_CaptureViewInit() == 0)
            fault = "retail AI capture graphics initialization failed";
        else if (ai_hooks().PortRetailAi_DiveViewInit() == 0)
            fault = "retail AI dive graphics initialization failed";
        else if (PortRetailAi_ServiceViewInit() == 0)
            fault = "retail AI service graphics initialization failed";
        else if (PortRetailAi_UseNativeServices() == 0) {
            // The general text covers refusals with every feature present, such as a linked battle
            // whose two fronts are not active.
            const char* missing = PortRetailAi_FirstMissingFeature();
            fault = missing != nullptr ? missing : "retail AI native services unavailable in this match";
        }
        if (fault != nullptr) {
            cpu_driver_state.startup_failed = true;
            port_task_fault("%s", fault);
            return;
        }
        cpu_driver_state.services_ready = true;
    }
    if (PortRetailAi_EnterFront() == 1)
        PortRetailAi_Tick();
}

// Accepts 2 to 8, 10 to 12, 15 to 18 and 22 to 27, so kinds 9, 13, 14 and 19 to 21 return 0.
int PortRetailAi_ActionSupported(uint32_t kind)
{
    return (kind >= 2 && kind <= 8) || (kind >= 10 && kind <= 12) || (kind >= 15 && kind <= 18)
            || (kind >= 22 && kind <= 27)
        ? 1
        : 0;
}

// The order decides which gap is named: with service and cargo both missing, only the service text
// is returned.
const char* PortRetailAi_FirstMissingFeature()
{
    if (PortRetailAi_ServicePresentationReady() == 0)
        return "retail AI: service popup renderer is missing";
    if (ai_hooks().PortRetailAi_CaptureViewReady() == 0)
        return "retail AI: capture presentation/completion is missing";
    if (ai_hooks().PortRetailAi_CargoReady() == 0)
        return "retail AI: cargo presentation/completion is missing";
    if (ai_hooks().PortRetailAi_DiveViewReady() == 0)
        return "retail AI: dive/emerge effects are missing";
    return nullptr;
}

uint32_t PortRetailAi_MissingFeatures()
{
    // Collects every gap instead of stopping at the first: service and cargo both missing give
    // 0x01 | 0x04 = 0x05.
    uint32_t mask = 0;
    if (PortRetailAi_ServicePresentationReady() == 0)
        mask |= kMissingService;
    if (ai_hooks().PortRetailAi_CaptureViewReady() == 0)
        mask |= kMissingCapture;
    if (ai_hooks().PortRetailAi_CargoReady() == 0)
        mask |= kMissingCargo;
    if (ai_hooks().PortRetailAi_DiveViewReady() == 0)
        mask |= kMissingDive;
    return mask;
}

int PortRetailAi_UseNativeServices()
{
    if (ai_hooks().PortRetailAi_CargoReady() == 0 || ai_hooks().PortRetailAi_CaptureViewReady() == 0
        || ai_hooks().PortRetailAi_DiveViewReady() == 0 || PortRetailAi_ServicePresentationReady() == 0)
        return 0;
    const BattleState* s = port_current_battle();
    // A linked battle has extra conditions: both fronts active, a game kind of 1 or 2 or else a
    // linked campaign, and the two linked action kinds.
    if (s != nullptr && (s->rules.linked_map_id != 0 || s->rules.two_front != 0)) {
        if (port_two_front_active() == 0)
            return 0;
        uint8_t kind = s->rules.game_kind;
        if (kind != kGameKindLinkedA && kind != kGameKindLinkedB && rules_hooks().port_campaign_linked() == 0)
            return 0;
        for (uint8_t linked : kLinkedKinds)
            if (PortRetailAi_ActionSupported(linked) == 0)
                return 0;
    }
    for (uint8_t required : kRequiredKinds)
        if (PortRetailAi_ActionSupported(required) == 0)
            return 0;
    // A local table is enough, since PortRetailAi_Bind copies it.
    const AiPlaybackOps ops = { busy, PortRetailAi_PlayAction, end_turn, task_fault };
    return PortRetailAi_Bind(&ops);
}

int PortRetailAi_Bind(const AiPlaybackOps* ops)
{
    // All four operations are required because the tick calls busy without testing it for null.
    if (ops == nullptr || ops->busy == nullptr || ops->play_action == nullptr || ops->end_turn == nullptr
        || ops->task_fault == nullptr)
        return 0;
    cpu_driver_state.services = *ops;
    if (AiTurn_BindOperations(&cpu_driver_state.services) == 0)
        return 0;
    cpu_turn_state.gAiReleaseCamera = release_camera;
    cpu_driver_state.playback_bound = true;
    clear_failed();
    return 1;
}

int PortRetailAi_EnterFront()
{
    if (!cpu_driver_state.playback_bound || cpu_driver_state.driver_failed)
        return 0;
    const BattleState* current = port_current_battle();
    // The usual path on each step: the planner already belongs to this battle state, and its
    // progress is kept.
    if (cpu_driver_state.planner_owner != nullptr && cpu_driver_state.planner_owner == current)
        return 1;
    // An action still marked valid belongs to the old front. The driver fails here instead of
    // wiping an action in the middle of its playback.
    if (cpu_turn_state.gUnitAction.valid != 0) {
        cpu_driver_state.driver_failed = true;
        release_camera();
        report("retail AI front changed during action playback");
        return 0;
    }
    reset_planner();
    cpu_driver_state.planner_owner = nullptr;
    return prepare_front();
}

// Starts afresh even when the battle state's address is unchanged, a case PortRetailAi_EnterFront
// would treat as already prepared. With no current battle it returns 0 after the resets, and the
// planner stays without an owner until a front is entered.
int PortRetailAi_BeginMap()
{
    if (!cpu_driver_state.playback_bound)
        return 0;
    release_camera();
    PortRetailAi_ResetPlayback();
    reset_planner();
    clear_failed();
    cpu_driver_state.planner_owner = nullptr;
    if (port_current_battle() == nullptr)
        return 0;
    return prepare_front();
}

int PortRetailAi_PrepareMap()
{
    BattleState* s = port_current_battle();
    if (s == nullptr || s->map_grid_ptr == nullptr || s->map_header_ptr == nullptr)
        return 0;
    // Points the state at its own site array before func_020c4448 runs.
    s->sites_ptr = s->sites;
    func_020c4448();
    RangeMap_SetBuffer(s->map_grid_ptr->range_marks);
    return 1;
}

void PortRetailAi_Tick()
{
    // A failed playback or end of turn of the state machine leaves the driver failed as well.
    if (AiTurn_Failed() != 0)
        cpu_driver_state.driver_failed = true;
    if (!cpu_driver_state.playback_bound || cpu_driver_state.planner_owner == nullptr
        || cpu_driver_state.driver_failed) {
        release_camera();
        return;
    }
    const BattleState* s = port_current_battle();
    // PortRetailAi_EnterFront settles the owner just before the tick in port_cpu_step, so this
    // catches a tick called on its own after the battle has changed.
    if (cpu_driver_state.planner_owner != s) {
        cpu_driver_state.driver_failed = true;
        release_camera();
        report("retail AI tick ran on the wrong front");
        return;
    }
    bool computer = computer_has_turn(*s);
    // Set before the busy test, so the computer keeps the camera while an animation holds up its
    // next step.
    ai_hooks().port_camera_ai_control(computer ? 1 : 0);
    if (!computer)
        return;
    if (cpu_driver_state.services.busy() != 0)
        return;
    // The two trace points enclose one planner step; a busy tick records neither.
    PortRetailAi_Trace(kAiTraceBeforeStep, nullptr);
    AiTurn_UpdateResumable();
    PortRetailAi_Trace(kAiTraceAfterStep, nullptr);
}

// Returns the planner's records to their starting values and aims its pointers at their own
// storage again, since the state machine works through those pointers. The bound operations, the
// camera callback and the trace sink are left alone, so no new binding is needed afterwards.
void reset_planner()
{
    std::memset(cpu_turn_state.ai_turn_state, 0, sizeof(cpu_turn_state.ai_turn_state));
    cpu_turn_state.gAiTurnState = cpu_turn_state.ai_turn_state;
    gAiEndActions = AiEndActionsState {};
    std::memset(&cpu_profile_state.ai_profile_record, 0, sizeof(cpu_profile_state.ai_profile_record));
    cpu_profile_state.gAiProfile = &cpu_profile_state.ai_profile_record;
    cpu_turn_state.gUnitAction = UnitAction {};
    std::memset(cpu_queue_state.gAiQueue, 0, sizeof(cpu_queue_state.gAiQueue));
    std::memset(cpu_queue_state.gAiQueueSortKeys, 0, sizeof(cpu_queue_state.gAiQueueSortKeys));
    cpu_queue_state.gAiQueueCursor = cpu_queue_state.gAiQueue;
    cpu_queue_state.gAiQueueRoutine = nullptr;
    cpu_profile_state.gAiActiveUnitProfile = nullptr;
    cpu_transport_state = CpuTransportState {};
    cpu_build_weights_state = CpuBuildWeightsState {};
    cpu_build_sites_state = CpuBuildSitesState {};
    std::memset(cpu_finders_state.data_022a6dd8, 0, sizeof(cpu_finders_state.data_022a6dd8));
}

// Leaves the binding and services_ready in place, so the next port_cpu_step goes straight to
// entering the front.
void PortRetailAi_Reset()
{
    release_camera();
    PortRetailAi_ResetPlayback();
    reset_planner();
    clear_failed();
    cpu_driver_state.planner_owner = nullptr;
}

void PortRetailAi_LiveMapReset()
{
    PortRetailAi_Reset();
    // Clearing both flags makes the next port_cpu_step repeat the setup, even after an earlier
    // attempt failed.
    cpu_driver_state.services_ready = false;
    cpu_driver_state.startup_failed = false;
}

void PortRetailAi_SetTrace(AiTraceSink trace_sink, void* context)
{
    cpu_driver_state.sink = trace_sink;
    // Removing the sink drops its context too, so no stale pointer is kept.
    cpu_driver_state.sink_context = trace_sink != nullptr ? context : nullptr;
}

void PortRetailAi_Trace(uint32_t point, const UnitAction* action)
{
    if (cpu_driver_state.sink == nullptr)
        return;
    // Starts at zero, so the battle and unit fields read 0 when there is no battle or unit table.
    AiTraceRecord record {};
    uint32_t* f = record.fields;
    const BattleState* s = port_current_battle();
    f[0] = kAiTraceVersion;
    f[1] = point;
    f[2] = rules_hooks().MainLoop_GetFrameCount();
    f[3] = hw_rng.gRngState;
    f[6] = cpu_turn_state.gAiTurnState[kAiState];
    f[7] = cpu_turn_state.gAiTurnState[kAiPlaybackPhase];
    f[8] = cpu_turn_state.gAiTurnState[kAiPhaseIndex];
    f[9] = cpu_turn_state.gAiTurnState[kAiUnitRandom];
    f[10] = cpu_turn_state.gAiTurnState[kAiUnitFlags];
    f[11] = cpu_turn_state.gAiTurnState[kAiTurnFlags];
    f[12] = gAiEndActions.step;
    f[13] = gAiEndActions.buyStep;
    if (s != nullptr) {
        f[4] = s->current_player;
        f[5] = s->day;
        f[14] = s->acting_slot;
        if (s->units_ptr != nullptr) {
            const UnitRecord& unit = s->units_ptr[s->acting_slot];
            f[15] = unit.x;
            f[16] = unit.y;
            f[17] = unit.type;
            f[18] = unit_hp(unit);
            f[19] = unit_fuel(unit);
            f[20] = unit_ammo(unit);
        }
        if (s->current_player <= kPlayerCount && s->players_ptr != nullptr)
            f[21] = s->players_ptr[s->current_player].funds;
    }
    // Without an action from the caller, the record carries the planner's current one.
    record.action = action != nullptr ? *action : cpu_turn_state.gUnitAction;
    cpu_driver_state.sink(&record, cpu_driver_state.sink_context);
}

void port_cpu_driver_reset()
{
    // Goes further than PortRetailAi_LiveMapReset: the binding and the trace sink are dropped as
    // well.
    cpu_driver_state = CpuDriverState {};
}
KEST_MODULE_RESET(Subsystem, port_cpu_driver_reset)
