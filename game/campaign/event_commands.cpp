/*
 * Runs story-script commands one at a time for a script slot. `command` steps the slot past the
 * command at its position and passes it to the handler for its opcode, so a handler reads its
 * operands from the entry just behind the position. Handlers change the battle, the game flags,
 * the slot itself or the controller state kept here, and their 1 or 0 decides whether the slot
 * goes on in the same frame. The skip state in event_script alters how window, text, wait and song
 * commands act. Song commands leave a song, fade count or mute that the two music functions at the
 * end turn into the current override.
 */
#include "game/campaign/event_commands.h"

#include "game/campaign/campaign_events.h"
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/campaign_objects.h"
#include "game/campaign/campaign_text.h"
#include "game/campaign/event_script_state.h"
#include "game/campaign/event_scripts.h"
#include "game/campaign/game_flags.h"
#include "game/campaign/satellite.h"
#include "game/campaign/story_map.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_load.h"
#include "game/rules/rules_cells.h"
#include "game/rules/two_front.h"
#include "game/rules/victory.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/screen_context.h"

#include <cstring>

namespace {

// The controller state.
EventControlState eventControl;

// Opcodes.
enum EventOpcode : uint8_t {
    kOpCall = 0x00,
    kOpWait = 0x01,
    kOpEnd = 0x04,
    kOpPressKeys = 0x11,
    kOpReleaseInput = 0x12,
    kOpSetCursor = 0x14,
    kOpOpenWindow = 0x17,
    kOpCloseWindow = 0x18,
    kOpText = 0x19,
    kOpJump = 0x1D,
    kOpJumpIf = 0x1E,
    kOpSetVictoryRules = 0x20,
    kOpSetFront1VictoryRules = 0x21,
    kOpNop = 0x23,
    kOpAddMarker = 0x29,
    kOpClearMarkers = 0x2A,
    kOpSetRuleFlag = 0x2D,
    kOpClearRuleFlag = 0x2E,
    kOpWindowArmyOf = 0x31,
    kOpWindowArmy = 0x32,
    kOpWindowArmyOfCurrent = 0x33,
    kOpSetPicture = 0x39,
    kOpStopOthers = 0x3B,
    kOpJumpIfFlag = 0x3F,
    kOpWinForTeam = 0x41,
    kOpDefeatTeam = 0x43,
    kOpDefeatTeamOnFront1 = 0x44,
    kOpPlaySound = 0x46,
    kOpPlaySong = 0x47,
    kOpDefaultSong = 0x48,
    kOpFadeOutSong = 0x49,
    kOpYield = 0x4A,
    kOpFadeOutSongFor = 0x4B,
    kOpSkipUnlessCo = 0x4D,
    kOpJumpIfCos = 0x4E,
    kOpSetFlag = 0x4F,
    kOpClearFlag = 0x50,
    kOpScrollTo = 0x51,
    kOpCallUnlessSkipping = 0x52,
    kOpWaitUnlessSkipping = 0x53,
    kOpWaitEffects = 0x55,
    kOpWaitEffectsAlso = 0x57,
    kOpSceneMode = 0x59,
    kOpSetTimeLimit = 0x5A,
    kOpClearTimeLimit = 0x5B,
};

// The skip states of gEventSkipState.
constexpr uint8_t kSkipNone = 0;
constexpr uint8_t kSkipping = 1;
// Set by a text that may not be passed over. As event_skipping tests for exactly 1, this value
// also ends a skip that is under way.
constexpr uint8_t kSkipLocked = 2;
// The close-window pause, the music gain, the fade frames, the frames per A unit of 0x4B.
constexpr int16_t kCloseWindowWait = 12;
constexpr int32_t kGainFull = 127;
constexpr int32_t kFadeFrames = 32;
constexpr int32_t kFadeUnitFrames = 16;
// A player operand that stands for the current player, and the army colour of player 0.
constexpr int32_t kCurrentPlayerOperand = 5;
// The same number as the operand above, but a different range: this one is an army colour and
// never goes through event_player.
constexpr int32_t kNoPlayerArmy = 5;
// The reason a script's defeat gives.
constexpr uint32_t kScriptDefeatReason = 0x80;
// The text that can never be skipped.
constexpr uint32_t kUnskippableText = 0x26000063;
// Scene modes: the timer box, and the satellite view on its map.
constexpr int16_t kSceneTimer = 6;
constexpr int16_t kSceneSatellite = 7;
constexpr uint32_t kCommandSatelliteMap = 242;
// The music override's silence mark.
constexpr int32_t kMusicSilenced = -2;

// The index is used unchecked; `command` turns away an index outside 0..9 before a handler gets
// it.
EventScriptSlot& event_slot(int16_t slot)
{
    return event_script.data_022977f0[slot];
}

// The command now being run (the slot has already moved past it).
const EventCommand& event_this(int16_t slot)
{
    // Valid only once the slot has moved on and before it is jumped or freed: event_go replaces
    // the position and event_free makes it null, so handlers read their operands first.
    return event_slot(slot).current[-1];
}

void event_free(int16_t slot)
{
    // Zeroing the whole slot clears `start`, which marks it free, together with the position, the
    // wait and the window hold, so the next script inherits none of them.
    std::memset(&event_slot(slot), 0, sizeof(EventScriptSlot));
}

bool event_skipping()
{
    return event_script.gEventSkipState == kSkipping;
}

// Continues at a target; a null target ends the script.
int event_go(int16_t slot, const EventCommand* target)
{
    if (target == nullptr) {
        event_free(slot);
        return 0;
    }
    event_slot(slot).current = target;
    return 1;
}

void event_music_gain_full()
{
    // Going from full gain to full gain in 0 frames cancels the volume drop of a fade that has
    // begun or ended.
    campaign_hooks().port_audio_music_fade(kGainFull, kGainFull, 0);
}

// Whether a text may be passed over while the player skips.
bool event_text_skippable(uint32_t id)
{
    // A text is held on screen if skipping is not allowed now, if it is the one unskippable id, if
    // it cannot be found, or if it contains a pause.
    if (campaign_dialogue_skip_allowed() == 0 || id == kUnskippableText)
        return false;
    const char* text = Text_Get(id);
    return text != nullptr && !campaign_text_pauses(text);
}

// Marks the mission's end unless a completion callback takes it.
void event_debrief()
{
    // With a completion callback set, the flag stays as it is and the callback is left to end the
    // mission.
    if (eventControl.linked_mission == 0)
        eventControl.debrief = 1;
}

// The opcodes whose effect passes while the player skips.
bool event_passes_while_skipping(uint8_t opcode)
{
    // Window and text commands are absent because their handlers test the skip state themselves.
    // The plain wait 0x01 is absent too, so its pause still counts during a skip, unlike that of
    // 0x53.
    switch (opcode) {
    case kOpPressKeys:
    case kOpAddMarker:
    case kOpPlaySong:
    case kOpDefaultSong:
    case kOpCallUnlessSkipping:
    case kOpWaitUnlessSkipping: return true;
    default: return false;
    }
}

} // namespace

EventControlState& port_event_control()
{
    return eventControl;
}

void port_event_control_reset()
{
    eventControl = EventControlState {};
    eventControl.window_screen = 1;
    eventControl.window_army = 1;
    // -1 has to be set by hand: the zero from the line above would be answered as song 0 by
    // port_event_music_override.
    eventControl.song = -1;
}
KEST_MODULE_RESET(Subsystem, port_event_control_reset)

uint32_t event_player(int32_t operand)
{
    // The result is unsigned, so a negative operand becomes a huge number: -1 gives 4294967295,
    // which an upper range check such as the one in EventCmd_WindowArmyOf catches.
    if (operand == kCurrentPlayerOperand)
        return rules::battle().current_player;
    return static_cast<uint32_t>(operand);
}

int command(int16_t slot)
{
    // A freed slot has a null position, so running it again does nothing and yields.
    if (slot < 0 || static_cast<uint32_t>(slot) >= kEventScriptSlotCount || event_slot(slot).current == nullptr)
        return 0;
    // The reference is bound before the step, so `cmd` still names this command after the position
    // has moved.
    const EventCommand& cmd = *event_slot(slot).current;
    ++event_slot(slot).current;
    // The slot has already moved on, so a command passed over here is simply left behind and the
    // next one runs in the same frame.
    if (event_skipping() && event_passes_while_skipping(cmd.opcode))
        return 1;
    switch (cmd.opcode) {
    case kOpCall: return EventCmd_Call(slot);
    case kOpWait: return EventCmd_Wait(slot);
    case kOpEnd: return EventCmd_End(slot);
    case kOpPressKeys: return EventCmd_PressKeys(slot);
    case kOpReleaseInput: return EventCmd_ReleaseInput(slot);
    case kOpSetCursor: return EventCmd_SetCursor(slot);
    case kOpOpenWindow: return EventCmd_OpenWindow(slot);
    case kOpCloseWindow: return EventCmd_CloseWindow(slot);
    case kOpText: return EventCmd_Text(slot);
    case kOpJump: return EventCmd_Jump(slot);
    case kOpJumpIf: return EventCmd_JumpIf(slot);
    case kOpSetVictoryRules: return EventCmd_SetVictoryRules(slot);
    case kOpSetFront1VictoryRules: return EventCmd_SetFront1VictoryRules(slot);
    case kOpNop: return EventCmd_Nop(slot);
    case kOpAddMarker: return EventCmd_AddMarker(slot);
    case kOpClearMarkers: return EventCmd_ClearMarkers(slot);
    case kOpSetRuleFlag: return EventCmd_SetRuleFlag(slot);
    case kOpClearRuleFlag: return EventCmd_ClearRuleFlag(slot);
    case kOpWindowArmyOf: return EventCmd_WindowArmyOf(slot);
    case kOpWindowArmy: return EventCmd_WindowArmy(slot);
    case kOpWindowArmyOfCurrent: return EventCmd_WindowArmyOfCurrent(slot);
    case kOpSetPicture: return EventCmd_SetPicture(slot);
    case kOpStopOthers: return EventCmd_StopOthers(slot);
    case kOpJumpIfFlag: return EventCmd_JumpIfFlag(slot);
    case kOpWinForTeam: return EventCmd_WinForTeam(slot);
    case kOpDefeatTeam: return EventCmd_DefeatTeam(slot);
    case kOpDefeatTeamOnFront1: return EventCmd_DefeatTeamOnFront1(slot);
    case kOpPlaySound: return EventCmd_PlaySound(slot);
    case kOpPlaySong: return EventCmd_PlaySong(slot);
    case kOpDefaultSong: return EventCmd_DefaultSong(slot);
    case kOpFadeOutSong: return EventCmd_FadeOutSong(slot);
    case kOpYield: return EventCmd_Yield(slot);
    case kOpFadeOutSongFor: return EventCmd_FadeOutSongFor(slot);
    // The EventScript_ handlers expect the position on their own command and move it themselves,
    // so the step taken above is undone first. Without that they would read the following
    // command's operands.
    case kOpSkipUnlessCo: --event_slot(slot).current; return EventScript_SkipUnlessCo(slot);
    case kOpJumpIfCos: --event_slot(slot).current; return EventScript_JumpIfCos(slot);
    case kOpSetFlag: return EventCmd_SetFlag(slot);
    case kOpClearFlag: return EventCmd_ClearFlag(slot);
    case kOpScrollTo: return EventCmd_ScrollTo(slot);
    case kOpCallUnlessSkipping: return EventCmd_CallUnlessSkipping(slot);
    case kOpWaitUnlessSkipping: return EventCmd_WaitUnlessSkipping(slot);
    case kOpWaitEffects:
    case kOpWaitEffectsAlso: return EventCmd_WaitEffects(slot);
    case kOpSceneMode: return EventCmd_SceneMode(slot);
    case kOpSetTimeLimit: --event_slot(slot).current; return EventScript_SetTimeLimit(slot);
    case kOpClearTimeLimit: --event_slot(slot).current; return EventScript_ClearTimeLimit(slot);
    default: return EventCmd_Refuse(slot);
    }
}

int EventCmd_Call(int16_t slot)
{
    const EventCommand& cmd = event_this(slot);
    if (cmd.callback != nullptr && cmd.callback->function != nullptr)
        cmd.callback->function();
    // The callback may have freed or reset this slot, so `start` is read after the call; with the
    // slot gone the turn has to end.
    return event_slot(slot).start != nullptr ? 1 : 0;
}

int EventCmd_Wait(int16_t slot)
{
    // EventScript_StepSlot counts this down before running on. With C = 3 the next three calls
    // leave 2, 1 and 0, and the third one runs the next command. C = 0 and C = 1 both resume on
    // the next call.
    event_slot(slot).wait = static_cast<int16_t>(event_this(slot).value_c);
    return 0;
}

int EventCmd_End(int16_t slot)
{
    event_free(slot);
    return 0;
}

int EventCmd_PressKeys(int16_t slot)
{
    const EventCommand& cmd = event_this(slot);
    // The key mask is stored once and cut to 16 bits; the slot's wait holds back the script's next
    // command for the C frames.
    event_script.gEventScriptKeys = static_cast<uint16_t>(cmd.value_a);
    event_slot(slot).wait = static_cast<int16_t>(cmd.value_c);
    return 0;
}

int EventCmd_ReleaseInput(int16_t /*slot*/)
{
    event_script.gEventScriptOwnsInput = 0;
    return 1;
}

int EventCmd_SetCursor(int16_t slot)
{
    const EventCommand& cmd = event_this(slot);
    rules::battle().cursor_x = cmd.value_a;
    rules::battle().cursor_y = cmd.value_b;
    campaign_hooks().port_map_camera_follow(0);
    return 0;
}

int EventCmd_OpenWindow(int16_t slot)
{
    const EventCommand& cmd = event_this(slot);
    // Position and picture are stored even during a skip, because a later text that cannot be
    // skipped opens the window itself and needs them.
    eventControl.window_screen = static_cast<int32_t>(cmd.value_c);
    eventControl.picture = cmd.value_a;
    if (!event_skipping())
        eventControl.window = 1;
    return 0;
}

int EventCmd_CloseWindow(int16_t slot)
{
    eventControl.dialogue = 0;
    eventControl.window = 0;
    port_front_event_close();
    // A skip drops the 12-frame pause, but the turn still ends here.
    if (!event_skipping())
        event_slot(slot).wait = kCloseWindowWait;
    return 0;
}

int EventCmd_Text(int16_t slot)
{
    const auto id = static_cast<uint32_t>(event_this(slot).value_c);
    // An unskippable text locks the skip state, which stops a running skip, and is then shown. A
    // skippable one is passed over during a skip, with no window opened; otherwise it puts the
    // state back to none, which also lifts an earlier lock.
    if (!event_text_skippable(id)) {
        event_script.gEventSkipState = kSkipLocked;
    } else {
        if (event_skipping())
            return 1;
        event_script.gEventSkipState = kSkipNone;
    }
    eventControl.text_id = id;
    // The window position and army go in before the text, as they belong to the text about to be
    // shown.
    port_front_event_context(eventControl.window_screen, eventControl.window_army);
    port_front_event_text(static_cast<uint32_t>(eventControl.picture), id);
    eventControl.window = 1;
    eventControl.dialogue = 1;
    eventControl.armed = 0;
    // Holds the slot: EventScript_StepSlot returns early while this is set, so the commands after
    // the text wait until it is cleared.
    event_slot(slot).waiting_for_window = 1;
    return 0;
}

int EventCmd_JumpIf(int16_t slot)
{
    const EventCommand& cmd = event_this(slot);
    // A missing condition counts as false, and the script goes on with the next command.
    if (cmd.condition != nullptr && cmd.condition->function != nullptr && cmd.condition->function() != 0)
        return event_go(slot, cmd.target);
    return 1;
}

int EventCmd_SetVictoryRules(int16_t slot)
{
    rules::battle().map_header_ptr->victory_rules = static_cast<uint8_t>(event_this(slot).value_a);
    return 1;
}

int EventCmd_SetFront1VictoryRules(int16_t slot)
{
    // Front 1's map header is written directly, whichever front is current, so this needs a
    // two-front battle; without one it raises a fault and ends the turn.
    if (port_two_front_active() == 0) {
        port_task_fault("campaign map flags require a linked battlefield");
        return 0;
    }
    data_02189cd8.map_header_ptr->victory_rules = static_cast<uint8_t>(event_this(slot).value_a);
    return 1;
}

int EventCmd_Nop(int16_t /*slot*/)
{
    return 1;
}

int EventCmd_AddMarker(int16_t slot)
{
    // Ten markers fit, at indexes 0..9. An eleventh raises a fault and is not stored, which keeps
    // the write below inside the array.
    if (eventControl.helper_count >= static_cast<int32_t>(kEventHelperCount)) {
        port_task_fault("campaign helper capacity exceeded");
        return 0;
    }
    const EventCommand& cmd = event_this(slot);
    eventControl.helpers[eventControl.helper_count++]
        = EventControlState::Helper { cmd.value_a, cmd.value_b, static_cast<int32_t>(cmd.value_c) };
    return 1;
}

int EventCmd_ClearMarkers(int16_t /*slot*/)
{
    // Only the count is reset; the old entries stay in the array until new markers overwrite them.
    eventControl.helper_count = 0;
    return 1;
}

int EventCmd_SetRuleFlag(int16_t /*slot*/)
{
    rules::battle().rules.unk_2C = 1;
    return 1;
}

int EventCmd_ClearRuleFlag(int16_t /*slot*/)
{
    rules::battle().rules.unk_2C = 0;
    return 1;
}

// The window's army colour is the player's army byte (25), as for every army colour, not its colour slot.
int EventCmd_WindowArmyOf(int16_t slot)
{
    const BattleState& state = rules::battle();
    const uint32_t player = event_player(event_this(slot).value_a);
    // Operand 5 has already become the current player here. Player 0 and numbers above the player
    // count have no record to read, so they take the fixed colour 5.
    eventControl.window_army = player == 0 || player > kPlayerCount ? kNoPlayerArmy : state.players_ptr[player].army;
    return 1;
}

int EventCmd_WindowArmy(int16_t slot)
{
    eventControl.window_army = event_this(slot).value_a;
    return 1;
}

int EventCmd_WindowArmyOfCurrent(int16_t /*slot*/)
{
    const BattleState& state = rules::battle();
    eventControl.window_army = state.players_ptr[state.current_player].army;
    return 1;
}

int EventCmd_SetPicture(int16_t slot)
{
    eventControl.picture = event_this(slot).value_a;
    // Normally the turn ends so that the picture change gets a frame of its own; during a skip the
    // script runs straight on.
    return event_skipping() ? 1 : 0;
}

int EventCmd_StopOthers(int16_t slot)
{
    // The queue is left alone, so scripts waiting in it can still be started later.
    for (uint32_t other = 0; other < kEventScriptSlotCount; ++other)
        if (other != static_cast<uint32_t>(slot))
            event_free(static_cast<int16_t>(other));
    return 0;
}

int EventCmd_JumpIfFlag(int16_t slot)
{
    const EventCommand& cmd = event_this(slot);
    if (GameFlag_IsSet(GameFlag_FromId(static_cast<uint16_t>(cmd.value_a))) != 0)
        return event_go(slot, cmd.target);
    return 1;
}

int EventCmd_WinForTeam(int16_t slot)
{
    // The mission's end is marked before the defeats are applied, as in EventCmd_DefeatTeam.
    event_debrief();
    LinkPlayers_DefeatOtherTeams(event_player(event_this(slot).value_a), kScriptDefeatReason);
    return 1;
}

int EventCmd_DefeatTeam(int16_t slot)
{
    event_debrief();
    LinkPlayers_DefeatTeam(event_player(event_this(slot).value_a), kScriptDefeatReason);
    return 1;
}

int EventCmd_DefeatTeamOnFront1(int16_t slot)
{
    // Unlike command 0x21, this one is passed over without a fault when there is no second front.
    if (port_two_front_active() == 0)
        return 1;
    // The operand is resolved before the contexts are switched, so 5 means the current player of
    // the battle the script was running in.
    const uint32_t player = event_player(event_this(slot).value_a);
    if (port_current_battle() == &data_02189cd8) {
        LinkPlayers_DefeatTeam(player, kScriptDefeatReason);
        port_match_check();
        return 1;
    }
    // The defeat has to be applied with front 1 current. The current context and the graphics
    // context are held separately, so both are saved here and both put back after the match check;
    // otherwise the rest of the script would act on front 1.
    ScreenContext* context = current_context();
    GraphicsContext* graphicsContext = screen_contexts.data_027c0280;
    Screen_SetCurrentBoth(screen_contexts.data_027c0288[1]);
    LinkPlayers_DefeatTeam(player, kScriptDefeatReason);
    port_match_check();
    Screen_SetCurrent(context);
    screen_contexts.data_027c0280 = graphicsContext;
    return 1;
}

int EventCmd_PlaySound(int16_t slot)
{
    campaign_hooks().port_unit_audio_effect(static_cast<uint32_t>(event_this(slot).value_c));
    return 1;
}

int EventCmd_PlaySong(int16_t slot)
{
    eventControl.song = static_cast<int32_t>(event_this(slot).value_c);
    // A mute left set would outrank the new song in port_event_music_override, and a fade count
    // left running would silence it some frames later, so both are cleared.
    eventControl.muted_song = 0;
    eventControl.fade_left = 0;
    event_music_gain_full();
    return 1;
}

int EventCmd_DefaultSong(int16_t /*slot*/)
{
    eventControl.song = -1;
    eventControl.muted_song = 0;
    eventControl.fade_left = 0;
    event_music_gain_full();
    // Ends the turn, whereas EventCmd_PlaySong lets the script run on.
    return 0;
}

int EventCmd_FadeOutSong(int16_t /*slot*/)
{
    // The hook lowers the volume while port_event_music_tick counts the same 32 frames; the mute
    // is set when the count reaches 0.
    eventControl.fade_left = kFadeFrames;
    campaign_hooks().port_audio_music_fade(kGainFull, 0, kFadeFrames);
    return 0;
}

int EventCmd_Yield(int16_t /*slot*/)
{
    return 0;
}

int EventCmd_FadeOutSongFor(int16_t slot)
{
    // A = 3 gives 3 x 16 = 48 frames.
    eventControl.fade_left = event_this(slot).value_a * kFadeUnitFrames;
    campaign_hooks().port_audio_music_fade(kGainFull, 0, eventControl.fade_left);
    // The tick ignores a count of 0 or less and so would never set the mute; for A = 0 the music
    // is therefore silenced at once.
    if (eventControl.fade_left <= 0) {
        eventControl.fade_left = 0;
        eventControl.muted_song = 1;
    }
    return 0;
}

int EventCmd_SetFlag(int16_t slot)
{
    GameFlag_Set(GameFlag_FromId(static_cast<uint16_t>(event_this(slot).value_a)), 1);
    return 1;
}

int EventCmd_ClearFlag(int16_t slot)
{
    GameFlag_Set(GameFlag_FromId(static_cast<uint16_t>(event_this(slot).value_a)), 0);
    return 1;
}

int EventCmd_ScrollTo(int16_t slot)
{
    const EventCommand& cmd = event_this(slot);
    campaign_hooks().port_camera_scroll_tile(cmd.value_a, cmd.value_b, 1);
    return 0;
}

int EventCmd_CallUnlessSkipping(int16_t slot)
{
    return EventCmd_Call(slot);
}

int EventCmd_WaitUnlessSkipping(int16_t slot)
{
    return EventCmd_Wait(slot);
}

int EventCmd_WaitEffects(int16_t slot)
{
    // Moving back onto this command makes the slot's next turn test again, and the 0 keeps the
    // test to one per frame.
    if (port_campaign_finale_effect_busy() != 0) {
        --event_slot(slot).current;
        return 0;
    }
    return 1;
}

int EventCmd_SceneMode(int16_t slot)
{
    const int16_t mode = event_this(slot).value_a;
    if (mode == kSceneTimer) {
        eventControl.timer_scene = 1;
        return 1;
    }
    // The satellite view is accepted on map 242 alone. On another map mode 7 falls through to the
    // fault below, like an unknown mode.
    if (mode == kSceneSatellite && rules::battle().map_header_ptr->map_id == kCommandSatelliteMap) {
        port_satellite_view_show();
        eventControl.timer_scene = 1;
        return 1;
    }
    port_task_fault("campaign scene mode not implemented");
    return 0;
}

int EventCmd_Refuse(int16_t slot)
{
    // Expects the slot to be past the refused command, so callers step it first. The opcode is
    // read before the slot is freed, since freeing clears the position; -1 is reported when there
    // is no position.
    const EventCommand* at = event_slot(slot).current;
    const int16_t opcode = at != nullptr ? static_cast<int16_t>(at[-1].opcode) : -1;
    port_task_fault_opcode(opcode, "unimplemented opening campaign event opcode");
    event_free(slot);
    return 0;
}

int EventCmd_Jump(int16_t slot)
{
    return event_go(slot, event_this(slot).target) != 0 ? 1 : 0;
}

int EventScript_SkipUnlessCo(int16_t slot)
{
    const EventCommand& cmd = *event_slot(slot).current;
    // Operand A packs two values: bit 0 picks the CO (0) or the partner (1), the bits above it the
    // player. A = 11 gives player 5, the current player, and the partner.
    const uint32_t player = event_player(cmd.value_a >> 1);
    const uint32_t co = static_cast<uint32_t>(Player_GetCoId(player, static_cast<uint32_t>(cmd.value_a & 1)));
    const auto count = static_cast<int32_t>(static_cast<uint32_t>(cmd.value_c));
    int32_t step = 1;
    // The position is still on this command, so the step includes it: C = 3 moves on by 4, past
    // this command and the next three. On a match, or with C at 0 or below, the step is 1.
    if (co != (static_cast<uint32_t>(cmd.value_b) & 0x7Fu) && count > 0)
        step = count + 1;
    event_slot(slot).current += step;
    return 1;
}

int EventScript_JumpIfCos(int16_t slot)
{
    const EventCommand& cmd = *event_slot(slot).current;
    ++event_slot(slot).current;
    const uint32_t player = event_player(static_cast<int32_t>(cmd.value_c));
    const auto first = static_cast<uint32_t>(Player_GetCoId(player, 0));
    const auto second = static_cast<uint32_t>(Player_GetCoId(player, 1));
    const uint32_t a = static_cast<uint32_t>(cmd.value_a) & 0x7Fu;
    const uint32_t b = static_cast<uint32_t>(cmd.value_b) & 0x7Fu;
    // Both orders are compared because the operands name a pair, not who leads it.
    if ((first == a && second == b) || (first == b && second == a))
        return event_go(slot, cmd.target);
    return 1;
}

int EventScript_SetTimeLimit(int16_t slot)
{
    const EventCommand& cmd = *event_slot(slot).current;
    ++event_slot(slot).current;
    // The limit is in frames, 60 to the second: 18000 stands for 300 seconds.
    rules::battle().rules.time_limit = static_cast<uint32_t>(cmd.value_c);
    return 1;
}

int EventScript_ClearTimeLimit(int16_t slot)
{
    ++event_slot(slot).current;
    // 0 means no limit, which is how TimeLimit_GetRemaining reads it.
    rules::battle().rules.time_limit = 0;
    return 1;
}

int campaign_dialogue_skip_allowed()
{
    const BattleState* state = port_current_battle();
    if (state == nullptr || state->rules.game_kind != kGameKindCampaign || port_campaign_finale_choice(0) >= 0)
        return 0;
    const MapCatalogRow* row = MapHeader_Get(state->map_header_ptr->map_id);
    // A map without a catalogue row has no terms or hint script to protect, so skipping is
    // allowed.
    if (row == nullptr)
        return 1;
    for (const EventScriptSlot& slot : event_script.data_022977f0) {
        if (slot.start == nullptr)
            continue;
        // `start` keeps the script's first command while jumps change only `current`, so these
        // scripts are still recognised after jumping elsewhere.
        if ((row->terms_script != nullptr && slot.start == row->terms_script)
            || (row->hint_script != nullptr && slot.start == row->hint_script))
            return 0;
    }
    return 1;
}

void port_event_music_tick()
{
    if (eventControl.fade_left <= 0)
        return;
    // The mute is set on the one tick that takes the count from 1 to 0; later ticks return above,
    // so a mute cleared by a song command is not set again.
    if (--eventControl.fade_left == 0)
        eventControl.muted_song = 1;
}

int32_t port_event_music_override()
{
    // The mute is tested first, because a fade leaves the song number in place.
    if (eventControl.muted_song != 0)
        return kMusicSilenced;
    return eventControl.song;
}
