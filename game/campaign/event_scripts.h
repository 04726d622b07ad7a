// The story engine's scripts and triggers: the ten event-script slots (data_022977f0, event_script_state.h) and the
// queue of scripts waiting for one, the trigger lists of a map's event record and how a list is evaluated, and the
// mission time limit that the scripts set.
//
// A trigger list is a run of blocks, each zero or more condition records followed by one start record (types 23..25),
// ended by a record of type 26. A failing condition skips to its block's start record without running it; a start
// record reached in order starts (or queues) its script, usually once per save through its once-flag.
//
// Each frame the mission controller fills the handler table with the interpreter and steps the ten slots in order;
// a slot waits out its wait, then waits for the event window while a text is shown, then runs commands until one
// answers 0.
#pragma once

#include <cstdint>

struct EventCommand;
struct EventScriptSlot;
struct EventTrigger;
struct UnitRecord;

// Trigger types (the front-0, front-1 and any-front variants follow each other).
enum EventTriggerType : uint8_t {
    kTriggerDay = 0, // 0..2: day and current player
    kTriggerUnitType = 3, // 3..5: the unit passed to the run has a type
    kTriggerFlagSet = 6, // 6..8
    kTriggerFlagClear = 9, // 9..11
    kTriggerValue = 12, // 12..14: the value passed to the run
    kTriggerCallbackTrue = 15, // 15..17: the bound condition answers exactly 1
    kTriggerCallbackFalse = 18, // 18..20: the bound condition answers 0
    kTriggerNormalCampaign = 21,
    kTriggerHardCampaign = 22,
    kTriggerStart = 23, // 23..25: start records
    kTriggerListEnd = 26,
};

// The once-flag of a start record that has none.
inline constexpr uint8_t kTriggerNoOnceFlag = 255;
// Handlers in the command table (opcodes 0x00..0x5C).
inline constexpr uint32_t kEventHandlerCount = 93;
// A command handler: runs the command at the slot's current position; 1 = run on in this frame, 0 = yield.
using EventCommandHandler = int (*)(int16_t slot);
// The command handler table, opcode-indexed; a null entry makes a slot step over that command.
struct EventHandlersState {
    EventCommandHandler data_021585c0[kEventHandlerCount] = {};
};
extern EventHandlersState event_handlers;

// Starts a script in the first free slot (clearing the skip state, taking the input); null when all ten are in use.
EventScriptSlot* EventScript_Start(const EventCommand* script);
// Starts the script when no slot is in use, else puts it in the first empty queue entry (dropped when all are full).
void EventScript_StartOrQueue(const EventCommand* script);
// 1 while some slot is in use.
int EventScript_IsRunning();
// Scripts own the battle input (gEventScriptOwnsInput = 1).
void EventScript_TakeInput();
// Runs one slot for this frame.
void EventScript_StepSlot(int16_t slot);
// Starts the head of the queue, moving the other entries forward (the controller calls it when no slot is in use);
// 1 when a script started.
int EventScript_StartQueued();

// Evaluates a trigger list for a unit and a value: with run = 1 starts scripts and sets once-flags and answers 1
// when some script was started or queued, or a start record without a once-flag was reached whose front applies
// (event_front_applies; even with no script); with run = 0 only tests and answers 1 when some block would start one.
int EventTriggers_Run(const EventTrigger* list, UnitRecord* unit, uint32_t value, uint32_t run);
// The first record at or after `record` that is a start record or the end record.
const EventTrigger* EventTriggers_SkipBlock(const EventTrigger* record);
// Runs list 4 of the current map's record (a battle command was chosen); 0 without a record or list.
int MapScript_RunList10(uint32_t value, UnitRecord* unit);
// Runs list 5 of the current map's record (the match was decided); 0 without a record or list.
int MapScript_RunList14();

// The seconds of play used by player 1's team (each member's frame counter / 60, rounded down on its own).
int32_t Team_GetSecondsUsed(uint32_t player);
// The frames left of the current front's time limit, in whole seconds.
int32_t TimeLimit_GetFramesLeft();
// The time left of the current front seen from the main screen context (the previous contexts come back): in a
// Survival battle on a time course, the run's time left; else, with a time limit set, the frames left of it; 1 with
// the value stored, else 0 stored and 0.
int TimeLimit_GetRemaining(int32_t* out);

// The cap of a frame counter: 9999 hours, 59 minutes and 59 seconds of 60 Hz frames.
inline constexpr uint32_t kFrameCounterCap = 2159999940u;
// Adds one frame to a counter, never beyond kFrameCounterCap.
void Counter_IncrementCapped(uint32_t* counter);

// Clears the slots, the queue, the skip state, the input owner, the keys and the handler table (before a mission and
// after one; the controller fills the handler table every frame).
void port_event_scripts_reset();
