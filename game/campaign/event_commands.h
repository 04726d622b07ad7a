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
struct EventControl {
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
EventControl& port_event_control();
// The state after a controller reset: window position and army 1, no song override, everything else 0.
void port_event_control_reset();

// Runs the command at the slot's current position; 1 = run the next command in this frame, 0 = yield.
int command(int16_t slot);
// Continues the slot at the command's target (a null target ends the script); 1.
int EventCmd_Jump(int16_t slot);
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
