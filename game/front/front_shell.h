// The front end's life cycle (start, close, resume after a battle), its screen state machine and the four
// dispatchers that route each frame's keys, pointer events and drawing to the current screen. The main loop calls,
// every front-end frame and in this order: port_front_music; port_front_screen (and the selection and map id);
// port_front_input; port_front_pointer for each queued event while no launch was asked; port_front_intro_steps;
// port_front_draw (the lower screen, the frame clock); then the presenter's port_front_draw_top,
// port_front_intro_frame and port_front_screen_swap_allowed. Input dispatchers answer FrontLaunch codes
// (front_launch.h), drawing dispatchers 0 or -1; nothing here raises.
#pragma once

#include "game/shell/base/pointer_event.h"

#include <cstdint>

// Loads the shared prepared data and the front end's art and opens the title; 0, or -1 (the fault "title/menu
// asset missing or invalid" is latched for a bad asset).
int port_front_init();
// Loads the title and menu art the front end opens first, as port_front_init does, and lets it go again: 1 when it
// loads; else 0 after the line that names the file that could not be used.
int port_front_check_art();
// Checks the texts of the front end that a partial or damaged ui_data.bin would leave blank (the main menu's help
// lines, the shopkeeper's lines) and names each one on standard error and in the log; the number of lines.
uint32_t port_front_check_texts();
// Resets the state machine to an unloaded title (the art stays loaded).
void port_front_close();
// Back on the main menu's top page after a battle; a key still held does nothing.
void port_front_resume();
// The frame's keys (HandheldKeys held); a FrontLaunch code.
int32_t port_front_input(uint16_t keys);
// One queued pointer event; a FrontLaunch code.
int32_t port_front_pointer(PointerEvent event);
// A tap at (x, y) of the lower screen; a FrontLaunch code.
int32_t port_front_click(int32_t x, int32_t y);
// The lower screen (advances the frame clock) and the upper screen; 0 or -1.
int port_front_draw(uint32_t* pixels);
int port_front_draw_top(uint32_t* pixels);
// The music the current screen asks for: -1 silence, 0x70000000 the streamed track, else a sequence id.
int32_t port_front_music();
// The current FrontScreen.
int32_t port_front_screen();
// Whether port_front_init starts the boot sequence; whether both screens are shown; the boot steps of the next
// drawn frame.
void port_front_intro_enable(int enabled);
void port_front_dual(int two_screens);
void port_front_intro_steps(uint32_t steps);
// The boot sequence runs; the window shows the boot view (a boot frame drawn, or the sequence running).
int port_front_intro_active();
int port_front_intro_frame();
// The front end's frame counter (front_state.frame: one step per drawn lower screen).
uint32_t port_front_frame();
// One step of the frame counter, for an overlay that draws the lower screen itself (the campaign's CO picker in a
// battle).
void port_front_frame_step();
// 1 unless the one-screen window shows the map list.
int port_front_screen_swap_allowed();
// The shared hit boxes of the lower screen's touch controls: back (x 224..255, y 160..191) and confirm (x 224..255,
// y 128..159).
int front_back_control_hit(int32_t x, int32_t y);
int front_confirm_control_hit(int32_t x, int32_t y);

// Clears the state machine (start of each test).
void port_front_shell_reset();

// The Design Room's ways out: back to the main menu's page 8, and (after a test battle) back into the room.
void port_front_leave_design();
// Back from the Combat screen to the main menu's page `page` (5 the Combat page, 12 its difficulty page): the page is
// rebuilt with its Continue rule and bound.
void port_front_leave_combat(uint32_t menu_page);
void port_front_show_design();
// The campaign screen becomes the screen (a confirmed profile, a campaign battle's return, the preview).
void port_front_show_campaign();
