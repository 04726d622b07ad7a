/*
 * Decides when story scripts start and runs them in their slots. EventTriggers_Run walks a map's
 * trigger list, in which conditions guard the start record after them, and hands the scripts that
 * pass to EventScript_StartOrQueue, which starts one at once if none is running and queues it
 * otherwise. EventScript_StepSlot runs a slot's commands through the handler table until one
 * yields, and EventScript_StartQueued takes the head of the queue. All of these share the slots
 * and queue in event_script. The remaining functions work out play time and the time left under a
 * limit.
 */
#include "game/campaign/event_scripts.h"

#include "game/campaign/campaign_events.h"
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/event_commands.h"
#include "game/campaign/event_script_state.h"
#include "game/campaign/game_flags.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_load.h"
#include "game/rules/map_objects.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/screen_context.h"

#include <cstring>

EventHandlersState event_handlers;

namespace {

// The lists of a map's event record that this module runs.
constexpr uint32_t kEventListCommand = 4;
constexpr uint32_t kEventListDecided = 5;
// Frames per second of the play-time counters.
constexpr uint32_t kEventFramesPerSecond = 60;

// Where a trigger's front variant may apply: 0 front 0 only, 1 front 1 only, 2 any front.
bool event_front_applies(uint32_t variant)
{
    // The current battle is compared with the opposite front, so variants 0 and 1 both pass when
    // no battle is current.
    const BattleState* state = port_current_battle();
    if (variant == 0)
        return state != &data_02189cd8;
    if (variant == 1)
        return state != &data_02183b08;
    return true;
}

// The answer of a condition record's bound function; -1 (neither true nor false) when none is installed.
int event_callback_answer(const EventTrigger& record)
{
    if (record.callback == nullptr || record.callback->function == nullptr)
        return -1;
    return record.callback->function();
}

// Whether a condition record holds.
bool event_condition_holds(const EventTrigger& record, const UnitRecord* unit, uint32_t value)
{
    const uint32_t type = record.type;
    // The two difficulty types have no front variants, so they are answered before the type is
    // split into family and variant.
    if (type == kTriggerNormalCampaign)
        return Campaign_IsHardMode() == 0;
    if (type == kTriggerHardCampaign)
        return Campaign_IsHardMode() == 1;
    // Types come in threes, one per front variant: type 7 is family 6 with variant 1, front 1
    // only.
    const uint32_t family = type / 3 * 3;
    if (!event_front_applies(type % 3))
        return false;
    const BattleState& state = rules::battle();
    switch (family) {
    case kTriggerDay:
        // A value of -1 accepts every day and an argument of 0 every player; value 3 with argument
        // 1 holds on day 3 during player 1's turn.
        return (record.value == -1 || static_cast<int32_t>(state.day) == record.value)
            && (record.argument == 0 || state.current_player == record.argument);
    case kTriggerUnitType: return unit != nullptr && unit->type == record.argument;
    case kTriggerFlagSet: return GameFlag_IsSet(GameFlag_FromId(record.argument)) != 0;
    case kTriggerFlagClear: return GameFlag_IsSet(GameFlag_FromId(record.argument)) == 0;
    case kTriggerValue: return value == record.argument;
    // A missing function answers -1, so it fails this test and the next one alike.
    case kTriggerCallbackTrue: return event_callback_answer(record) == 1;
    case kTriggerCallbackFalse: return event_callback_answer(record) == 0;
    default: return false;
    }
}

bool event_is_start(uint32_t type)
{
    return type >= kTriggerStart && type < kTriggerListEnd;
}

// A list of the current map's record, or null.
const EventTrigger* event_map_list(uint32_t list)
{
    if (port_current_battle() == nullptr)
        return nullptr;
    const MapEventRecord* record = MapScript_Get();
    return record != nullptr ? record->lists[list] : nullptr;
}

} // namespace

EventScriptSlot* EventScript_Start(const EventCommand* script)
{
    func_02014c50();
    // Input is claimed before the slot search, so scripts own it even when no slot is found and
    // null is returned.
    EventScript_TakeInput();
    int32_t index = EventScript_FindSlot(nullptr);
    if (index < 0)
        return nullptr;
    EventScriptSlot& slot = event_script.data_022977f0[index];
    slot.start = script;
    slot.current = script;
    slot.waiting_for_window = 0;
    slot.wait = 0;
    return &slot;
}

void EventScript_StartOrQueue(const EventCommand* script)
{
    if (EventScript_IsRunning() == 0) {
        EventScript_Start(script);
        return;
    }
    // The first empty entry takes the script, which keeps the order of arrival. With all eight
    // entries filled the loop ends and the script is not stored.
    for (const EventCommand*& entry : event_script.gEventScriptQueue) {
        if (entry == nullptr) {
            entry = script;
            return;
        }
    }
}

int EventScript_IsRunning()
{
    for (const EventScriptSlot& slot : event_script.data_022977f0)
        if (slot.start != nullptr)
            return 1;
    return 0;
}

void EventScript_TakeInput()
{
    event_script.gEventScriptOwnsInput = 1;
}

void EventScript_StepSlot(int16_t index)
{
    if (index < 0 || static_cast<uint32_t>(index) >= kEventScriptSlotCount)
        return;
    EventScriptSlot& slot = event_script.data_022977f0[index];
    if (slot.start == nullptr)
        return;
    // A wait of 2 drops to 1 and returns; the next call drops it to 0 and runs on in that same
    // call.
    if (slot.wait != 0) {
        --slot.wait;
        if (slot.wait != 0)
            return;
    }
    if (slot.waiting_for_window != 0)
        return;
    // Tested again after each command, because a handler can free this slot or stop the script.
    while (slot.start != nullptr && slot.current != nullptr) {
        const uint8_t opcode = slot.current->opcode;
        if (opcode >= kEventHandlerCount) {
            // Fixed: an opcode past the handler table is refused like the unimplemented ones, never looked up
            // outside the table.
            ++slot.current;
            EventCmd_Refuse(index);
            return;
        }
        // The handler is entered with the slot still on the command and has to move it on;
        // answering 1 without moving would run the same command again without end.
        EventCommandHandler handler = event_handlers.data_021585c0[opcode];
        if (handler == nullptr) {
            ++slot.current;
            continue;
        }
        if (handler(index) == 0)
            return;
    }
}

int EventScript_StartQueued()
{
    const EventCommand* head = event_script.gEventScriptQueue[0];
    if (head == nullptr)
        return 0;
    // The other seven entries move one place forward; memmove is needed because source and target
    // overlap. The last entry is then cleared, or it would stand in the queue twice.
    std::memmove(event_script.gEventScriptQueue, event_script.gEventScriptQueue + 1,
        sizeof(event_script.gEventScriptQueue) - sizeof(event_script.gEventScriptQueue[0]));
    event_script.gEventScriptQueue[kEventScriptQueueSize - 1] = nullptr;
    return EventScript_Start(head) != nullptr ? 1 : 0;
}

const EventTrigger* EventTriggers_SkipBlock(const EventTrigger* record)
{
    // Stops on the next start record, not behind it; the caller steps over that record.
    while (record->type != kTriggerListEnd && !event_is_start(record->type))
        ++record;
    return record;
}

int EventTriggers_Run(const EventTrigger* list, UnitRecord* unit, uint32_t value, uint32_t run)
{
    if (list == nullptr)
        return 0;
    int result = 0;
    const EventTrigger* record = list;
    while (record->type != kTriggerListEnd) {
        if (!event_is_start(record->type)) {
            if (event_condition_holds(*record, unit, value)) {
                ++record;
                continue;
            }
            // One failed condition drops the rest of its block and a single start record. In the
            // list condition, start S, start T, a failure skips S, but T is still considered.
            record = EventTriggers_SkipBlock(record);
            if (record->type == kTriggerListEnd)
                break;
            ++record;
            continue;
        }
        if (event_front_applies(record->type - kTriggerStart)) {
            const bool once = record->argument != kTriggerNoOnceFlag;
            if (!once || GameFlag_IsSet(GameFlag_FromId(record->argument)) == 0) {
                // With `run` at 0 this is a dry run: it reports whether a start record would pass,
                // without starting a script or setting a flag.
                if (run == 0) {
                    result = 1;
                } else {
                    // A record without a once-flag counts as started even with no script: the frame list's
                    // result then holds the play-time counter and the satellite's charge for that frame.
                    if (!once)
                        result = 1;
                    if (record->script != nullptr) {
                        EventScript_StartOrQueue(record->script);
                        result = 1;
                    }
                    // The flag is set even when the record has no script, so the record is spent
                    // either way.
                    if (once)
                        GameFlag_Set(GameFlag_FromId(record->argument), 1);
                }
            }
        }
        ++record;
    }
    return result;
}

int MapScript_RunList10(uint32_t value, UnitRecord* unit)
{
    const EventTrigger* list = event_map_list(kEventListCommand);
    return list != nullptr ? EventTriggers_Run(list, unit, value, 1) : 0;
}

int MapScript_RunList14()
{
    const EventTrigger* list = event_map_list(kEventListDecided);
    // No unit and value 0 are passed, so unit-type conditions in this list fail.
    return list != nullptr ? EventTriggers_Run(list, nullptr, 0, 1) : 0;
}

int32_t Team_GetSecondsUsed(uint32_t)
{
    const BattleState& state = rules::battle();
    const uint32_t team = state.players_ptr[1].team;
    // Each player's frames are cut to whole seconds before they are added: 90 and 90 frames give 1
    // + 1 = 2 seconds, not 3.
    uint32_t seconds = state.players_ptr[1].time_used / kEventFramesPerSecond;
    for (uint32_t player = 2; player <= kPlayerCount; ++player)
        if (state.players_ptr[player].team == team)
            seconds += state.players_ptr[player].time_used / kEventFramesPerSecond;
    return static_cast<int32_t>(seconds);
}

int32_t TimeLimit_GetFramesLeft()
{
    const int32_t limit = static_cast<int32_t>(rules::battle().rules.time_limit / kEventFramesPerSecond);
    const int32_t used = Team_GetSecondsUsed(1);
    // Keeps the result from going negative once the limit is passed. A limit of 3600 frames is 60
    // seconds; with 45 used, 15 x 60 = 900 frames are left.
    if (used > limit)
        return 0;
    return (limit - used) * static_cast<int32_t>(kEventFramesPerSecond);
}

void Counter_IncrementCapped(uint32_t* counter)
{
    // Stopping at the cap keeps the counter from wrapping round to 0.
    if (counter != nullptr && *counter < kFrameCounterCap)
        ++*counter;
}

int TimeLimit_GetRemaining(int32_t* out)
{
    // The main screen context is addressed for the call (the current front seen from it); without prepared contexts
    // the current one stays.
    ScreenContext* context = current_context();
    GraphicsContext* graphicsContext = screen_contexts.data_027c0280;
    if (screen_contexts.data_027c0288[0] != nullptr)
        Screen_SetCurrentBoth(screen_contexts.data_027c0288[0]);
    int result = 0;
    *out = 0;
    const BattleState* state = port_current_battle();
    const uint8_t course = game_records.data_022a7b80[kSurvivalRunCourse];
    // The timed survival courses come first, so their own clock wins over a time limit in the
    // rules.
    if (state != nullptr && state->rules.game_kind == GAME_SURVIVAL
        && (course == SURVIVAL_TIME || course == SURVIVAL_HARD_TIME)) {
        *out = campaign_hooks().Survival_GetTimeLeft();
        result = 1;
    } else if (state != nullptr && state->rules.time_limit != 0) {
        *out = TimeLimit_GetFramesLeft();
        result = 1;
    }
    // Each path above must reach this restore, which is why the answer is kept in `result` instead
    // of being returned early.
    Screen_SetCurrent(context);
    screen_contexts.data_027c0280 = graphicsContext;
    return result;
}

void port_event_scripts_reset()
{
    std::memset(event_script.data_022977f0, 0, sizeof(event_script.data_022977f0));
    std::memset(event_script.gEventScriptQueue, 0, sizeof(event_script.gEventScriptQueue));
    event_script.gEventSkipState = 0;
    event_script.gEventScriptOwnsInput = 0;
    event_script.gEventScriptKeys = 0;
    // With the handler table empty, EventScript_StepSlot passes over commands without effect, so
    // the table must be filled again before scripts run.
    std::memset(event_handlers.data_021585c0, 0, sizeof(event_handlers.data_021585c0));
}
KEST_MODULE_RESET(Subsystem, port_event_scripts_reset)
