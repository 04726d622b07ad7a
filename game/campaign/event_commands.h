// The story scripts' command interpreter: `command` runs one EventCommand for one event-script slot, and the shared
// state of the mission controller that commands write (the event window's next text, the markers over the map, the
// music override, the mission's end). Of the 92 opcodes 0x00..0x5B, 45 are carried out; the others, and any value
// above 0x5B, are refused with the runtime fault "unimplemented opening campaign event opcode" and free their slot.
//
// A command answers 1 to run the next command of the slot in the same frame and 0 to end the slot's turn for this
// frame. Every command first moves the slot on by one; a jump overwrites the position, a command that repeats
// itself moves it back.
#pragma once

#include <cstdint>

// Markers over the battle map that the scripts show.
inline constexpr uint32_t kEventHelperCount = 10;

// The controller state that commands write.
struct EventControlState {
    int32_t window_screen; // position passed to the event window with the next text (portrait side); 1 after reset
    int32_t window_army; // army colour of the next text's window; 1 after reset
    int32_t picture; // speaker picture of the next text
    uint32_t text_id; // id of the text shown
    int32_t window; // 1 while the event window is to be drawn
    int32_t dialogue; // 1 while a script text waits to be read
    int32_t armed; // 0 until all keys have been released once after a text opened
    int32_t debrief; // 1 once the mission's end has been started
    struct Helper {
        int32_t x;
        int32_t y;
        int32_t kind;
    } helpers[kEventHelperCount];
    int32_t helper_count; // markers in use, 0..10
    int32_t song; // music override; -1 = none
    int32_t muted_song; // 1 = the music is silenced
    int32_t fade_left; // frames left of a music fade-out; the music is silenced when it reaches 0
    int32_t timer_scene; // 1 = the mission's timer box is shown on the upper screen
    int32_t linked_mission; // 1 when a completion callback is set (a two-front mission)
};

// The controller state.
EventControlState& port_event_control();
// The state after a controller reset: window position and army 1, no song override, everything else 0.
void port_event_control_reset();

// Runs the command at the slot's current position; 1 = run the next command in this frame, 0 = yield.
int command(int16_t slot);
// Continues the slot at the command's target (a null target ends the script); 1.
int EventCmd_Jump(int16_t slot);
// The handlers of the carried-out opcodes, entered with the slot already past its command; each answers as
// `command` does. The opcode's operands are named in the comments (A, B: the command's values a and b; C: value c).
int EventCmd_Call(int16_t slot); // 0x00: calls the bound action; 1 while the slot is still in use
int EventCmd_Wait(int16_t slot); // 0x01: the slot waits C frames
int EventCmd_End(int16_t slot); // 0x04: frees the slot
int EventCmd_PressKeys(int16_t slot); // 0x11: the script presses keys A for C frames
int EventCmd_ReleaseInput(int16_t slot); // 0x12: the script gives the input back
int EventCmd_SetCursor(int16_t slot); // 0x14: the map cursor to (A, B), the camera following it
int EventCmd_OpenWindow(int16_t slot); // 0x17: the event window at position C with picture A
int EventCmd_CloseWindow(int16_t slot); // 0x18: closes the event window
int EventCmd_Text(int16_t slot); // 0x19: shows text C in the event window
int EventCmd_JumpIf(int16_t slot); // 0x1E: continues at the target when the bound condition holds
int EventCmd_SetVictoryRules(int16_t slot); // 0x20: the current front's victory-condition bits = A
int EventCmd_SetFront1VictoryRules(int16_t slot); // 0x21: front 1's victory-condition bits = A
int EventCmd_Nop(int16_t slot); // 0x23: nothing
int EventCmd_AddMarker(int16_t slot); // 0x29: a marker of kind C at (A, B)
int EventCmd_ClearMarkers(int16_t slot); // 0x2A: removes the markers
int EventCmd_SetRuleFlag(int16_t slot); // 0x2D: sets the battle rule byte the defaults set to 1
int EventCmd_ClearRuleFlag(int16_t slot); // 0x2E: clears that byte
int EventCmd_WindowArmyOf(int16_t slot); // 0x31: the window's army = player A's
int EventCmd_WindowArmy(int16_t slot); // 0x32: the window's army = A
int EventCmd_WindowArmyOfCurrent(int16_t slot); // 0x33: the window's army = the current player's
int EventCmd_SetPicture(int16_t slot); // 0x39: the speaker picture = A
int EventCmd_StopOthers(int16_t slot); // 0x3B: frees every other slot
int EventCmd_JumpIfFlag(int16_t slot); // 0x3F: continues at the target when game flag A is set
int EventCmd_WinForTeam(int16_t slot); // 0x41: defeats every team but player A's
int EventCmd_DefeatTeam(int16_t slot); // 0x43: defeats player A's team
int EventCmd_DefeatTeamOnFront1(int16_t slot); // 0x44: defeats player A's team on front 1
int EventCmd_PlaySound(int16_t slot); // 0x46: plays sound C
int EventCmd_PlaySong(int16_t slot); // 0x47: the music override = song C
int EventCmd_DefaultSong(int16_t slot); // 0x48: no music override
int EventCmd_FadeOutSong(int16_t slot); // 0x49: fades the music out over 32 frames
int EventCmd_Yield(int16_t slot); // 0x4A: ends the slot's turn
int EventCmd_FadeOutSongFor(int16_t slot); // 0x4B: fades the music out over A x 16 frames
int EventCmd_SetFlag(int16_t slot); // 0x4F: sets game flag A
int EventCmd_ClearFlag(int16_t slot); // 0x50: clears game flag A
int EventCmd_ScrollTo(int16_t slot); // 0x51: scrolls the camera to cell (A, B)
int EventCmd_CallUnlessSkipping(int16_t slot); // 0x52: as 0x00
int EventCmd_WaitUnlessSkipping(int16_t slot); // 0x53: as 0x01
int EventCmd_WaitEffects(int16_t slot); // 0x55, 0x57: repeats while a finale effect runs
int EventCmd_SceneMode(int16_t slot); // 0x59: scene mode A (the timer box, the satellite view)
// 0x4D: continues with the next command when the player's CO (or partner) is the given one, else skips value C
// commands; 1.
int EventScript_SkipUnlessCo(int16_t slot);
// 0x4E: continues at the target when player C's CO and partner are A and B in either order; 1.
int EventScript_JumpIfCos(int16_t slot);
// 0x5A and 0x5B: sets the current front's time limit to value C, or clears it; 1.
int EventScript_SetTimeLimit(int16_t slot);
int EventScript_ClearTimeLimit(int16_t slot);
// Refuses the command at the slot's position: the runtime fault for an unimplemented opcode, the slot freed; 0.
int EventCmd_Refuse(int16_t slot);

// 1 when Start may skip the dialogue: a campaign battle, no finale question open, and no slot runs the mission's
// terms or hint script.
int campaign_dialogue_skip_allowed();
// One frame of the music fade that commands 0x49 and 0x4B start: when it ends the music is silenced.
void port_event_music_tick();
// The override of the battle's music: -2 while silenced, the song while one is set, else -1 (none).
int32_t port_event_music_override();
// The player an operand names: 5 stands for the current player.
uint32_t event_player(int32_t operand);
