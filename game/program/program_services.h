// The services of the other subsystems that the game program's start-up, main loop and screen composition call:
// one small table of function pointers per owning subsystem, gathered in ProgramServices. The program's binding
// file (program_bindings.cpp) fills every slot with the owner's function or, for a service not built yet, with a
// stand-in of the owner's folder or the neutral function of kest::neutral (INTERIM.md lists each); tests install
// scripted services in their place, so that the loop can be driven frame by frame without a window or a battle.
//
// This header names no subsystem's header: the slots' signatures are written out here, and only the binding file
// includes the providers. Screen buffers are 256 x 192 pixels of 0xAARRGGBB, row after row.
#pragma once

#include "game/shell/base/hook_binding.h"
#include "game/shell/base/pointer_event.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Window, presentation, input and audio device of the SDL port layer (game/shell/sdl_*.h).
struct PortServices {
    // Chooses two screens (non-zero) or one; -1 once the library is loaded, else 0.
    int (*port_sdl_display_mode)(int two_screens);
    // 1 for two screens, 0 for one.
    int (*port_sdl_dual)();
    // Opens window, renderer, controller, sound pack and audio device; 0, or -1 with the reason in port_sdl_error.
    int (*port_sdl_open)(const char* title);
    void (*port_sdl_close)();
    const char* (*port_sdl_error)();
    void (*port_sdl_title)(const char* text);
    // Copies a frame into the upper-screen copy; shows the frame and waits for the next 1/60 s (0, or -1).
    void (*port_sdl_upper)(const uint32_t* buffer);
    int (*port_sdl_present)(const uint32_t* lower);
    // View state of the single-screen window.
    void (*port_sdl_intro_view)(int on);
    void (*port_sdl_set_swap_allowed)(int on);
    void (*port_sdl_show_bottom)();
    int (*port_sdl_showing_upper)();
    // The buffer the window shows as its main screen.
    const uint32_t* (*port_sdl_visible_pixels)(const uint32_t* lower);
    // Number of 60 Hz intro steps due now; 1 when not synchronised.
    uint32_t (*port_sdl_intro_steps)(int synchronised);
    // One poll: 0 when the window was closed, else 1 with the key mask; the next queued pointer event (1) or 0.
    int (*port_sdl_poll)(uint16_t* keys);
    int (*port_sdl_take_pointer)(PointerEvent* event);
    // Music track and sound effect requests; the Sound Room's channel meters (active mask, 16 levels).
    void (*port_sdl_music)(int32_t track);
    void (*port_sdl_effect)(int32_t id);
    uint32_t (*port_sdl_sound_channels)(uint8_t* buffer);
    // Checks the sound driver pack for the data check; 1 when usable, else 0 after printing why.
    int (*port_sdl_check_sound_pack)();
};

// Sound requests (game/sound).
struct SoundServices {
    // A music gain fade over `frames` 60 Hz frames (from < 0: from the current gain).
    void (*port_audio_music_fade)(int32_t from, int32_t to, int32_t frames);
};

// The computer player (game/ai): daily service queue, service and held-unit presentations, per-frame step.
struct AiServices {
    // Empties the daily service queue and switches it on (non-zero) or off.
    void (*PortRetailAi_DailyEnable)(int enabled);
    // 1 while queued daily service presentations have not all been shown.
    int (*PortRetailAi_DailyPending)();
    // Plays the daily queue one popup at a time; 0 or 1 while working, negative after a runtime fault.
    int (*PortRetailAi_DailyTick)();
    // Prepares the supply and repair service presentation; non-zero on success, 0 on failure.
    int (*PortRetailAi_ServiceViewInit)();
    // Draws the active service sprite; steps and draws the held-unit popups; each 0, or -1 on a fault.
    int (*PortRetailAi_ServiceViewDraw)(uint32_t* pixels);
    int (*PortRetailAi_HeldDraw)(uint32_t* pixels);
    // Resets the playback's presentations and state.
    void (*PortRetailAi_ResetPlayback)();
    // The computer player's step for this frame.
    void (*port_cpu_step)();
};

// Map effects and the CO power presentation (game/effects).
struct EffectsServices {
    // The day banner: switched on or off (stopping a running one), showing, its input (1 when consumed), a frame
    // (0, or -1 on a fault).
    void (*port_day_banner_enable)(int enabled);
    int (*port_day_banner_active)();
    int (*port_day_banner_input)(uint16_t keys);
    int (*port_day_banner_draw)(uint32_t* pixels);
    // The playback's cargo slots, dive view and map-effect layer; the drawing ones 0, or -1 on a fault.
    void (*PortRetailAi_CargoTick)();
    int (*PortRetailAi_DiveViewDraw)(uint32_t* pixels);
    int (*PortRetailAi_CaptureViewDraw)(uint32_t* pixels);
    // Stores the frame number of the current front; the number last stored.
    void (*port_map_animation_tick)(uint32_t frame);
    uint32_t (*MainLoop_GetFrameCount)();
    // The CO power presentation: switched on or off, told whether the upper screen shows, running, its input, a
    // lower frame (negative on failure), the upper transition frame (1 when drawn), and the copies of the finished
    // map frame and upper screen it fades from.
    void (*port_power_present_enable)(int enabled);
    void (*port_power_present_dual)(int two_screens);
    int (*port_power_present_active)();
    void (*port_power_present_input)(uint16_t keys);
    int (*port_power_present_draw)(uint32_t* pixels);
    int (*port_power_present_draw_upper)(uint32_t* pixels);
    void (*port_power_present_capture_map)(const uint32_t* pixels);
    void (*port_power_present_capture_upper)(const uint32_t* pixels);
};

// The battle cutscene (game/cutscene).
struct CutsceneServices {
    // Whether cutscenes play (0 also ends a running one); the map transitions around them.
    void (*port_cutscene_enable)(int enabled);
    void (*port_cutscene_map_transitions)(int enabled);
    // 1 while the cutscene runs; one tick and frame of it (negative on a fault); the map frame it fades from.
    int (*port_cutscene_active)();
    int (*port_cutscene_draw)(uint32_t* pixels);
    void (*port_cutscene_capture_map)(const uint32_t* pixels);
    // Ends any running cutscene and frees its buffers.
    void (*port_cutscene_reset)();
};

// The front end and its menu screens (game/front).
struct FrontServices {
    // The two-screen layouts of the title and map list; the boot intro before the title.
    void (*port_front_dual)(int two_screens);
    void (*port_front_intro_enable)(int enabled);
    // Loads the front end and shows screen 0 (0, or -1); resets it at shut-down.
    int (*port_front_init)();
    // Names the front end's texts that the prepared ui data leaves blank (--check-data); the number of lines.
    uint32_t (*port_front_check_texts)();
    int (*port_front_check_art)();
    void (*port_front_close)();
    // The current screen, the main-menu cursor and the map id for a launch.
    int32_t (*port_front_screen)();
    int32_t (*port_front_selection)();
    uint32_t (*port_front_map_id)();
    // Key and pointer handling of the current screen; a FrontLaunch code (game/front/front_launch.h).
    int32_t (*port_front_input)(uint16_t keys);
    int32_t (*port_front_pointer)(PointerEvent event);
    // Draws the lower and the upper screen; 0, or -1 on failure.
    int (*port_front_draw)(uint32_t* pixels);
    int (*port_front_draw_top)(uint32_t* pixels);
    // The track wanted by the current screen (-1: none).
    int32_t (*port_front_music)();
    // Non-zero while the boot intro runs, and while it is drawn; the frames the title entry advances next.
    int (*port_front_intro_active)();
    int (*port_front_intro_frame)();
    void (*port_front_intro_steps)(uint32_t steps);
    // Non-zero unless the single-screen map list is shown.
    int (*port_front_screen_swap_allowed)();
    // The Sound Room's meter values.
    void (*port_front_sound_channels)(uint32_t active_mask, const uint8_t* levels);
    // Back to the main menu's first page after a battle.
    void (*port_front_resume)();
};

// Versus, War Room and Survival (game/modes).
struct ModesServices {
    // Versus: the result screen's track (-1: none); the setup pushed into the battle (0, or -1 when its land
    // graphics fail); the two-map battle prepared (non-zero on success).
    int32_t (*port_front_result_music)();
    int (*port_front_apply_setup)();
    int (*port_front_prepare_two_maps)();
    // The War Room CO picker: open, keys and releases (0 nothing, 1 chosen, -1 closed), drawing on the lower
    // (upper = 0) or upper screen (0, or non-zero on failure).
    int (*port_front_war_picker_active)();
    int (*port_front_war_picker_input)(uint16_t keys);
    int (*port_front_war_picker_click)(int32_t x, int32_t y);
    int (*port_front_war_picker_draw)(uint32_t* pixels, int upper);
    // Back to the War Room screen; the table 0..3 chosen; the battle prepared (0, or -1); the result recorded
    // (non-zero on success); 1 while a War Room or Survival battle is in its CO setup.
    void (*port_front_war_return)();
    uint32_t (*port_front_war_table)();
    int (*port_war_prepare)(uint32_t map_id, uint32_t option);
    int (*port_war_record_result)(int32_t winner);
    int (*port_war_setup_active)();
    // Survival: the main menu after a quit, the continue prompt, the summary; the attempt abandoned; player 1's
    // time counted; a finished map recorded (1 next map, 0 run over, -1 saving failed); the next map prepared (0, or
    // -1).
    void (*port_front_survival_exit)();
    void (*port_front_survival_next)();
    void (*port_front_survival_summary)();
    void (*port_survival_abandon)();
    void (*port_survival_tick)();
    int (*port_survival_finish)(int32_t winner);
    int (*port_survival_prepare)();
};

// The Design Room (game/design).
struct DesignServices {
    // Prepares its test battle (0, or -1); back to the Design Room after a failed launch, after the battle.
    int (*port_front_prepare_design_battle)();
    void (*port_front_design_launch_failed)();
    void (*port_front_return_to_design)();
};

// The boot sequence of the intro preview (game/intro).
struct IntroServices {
    // Starts it (0, or -1 with the reason in port_boot_sequence_error); running; one frame (non-zero on failure).
    int (*port_boot_sequence_begin)();
    int (*port_boot_sequence_active)();
    int (*port_boot_sequence_step)();
    // Skips where allowed: a newly pressed A or Start, any pointer press.
    void (*port_boot_sequence_input)(uint16_t pressed, int pointer_pressed);
    // The track to play (-1: none); the stored upper (non-zero) or lower frame; the scene 1..11 (0 before).
    int32_t (*port_boot_sequence_music)();
    int (*port_boot_sequence_draw)(uint32_t* pixels, int upper);
    uint32_t (*port_boot_sequence_scene)();
    const char* (*port_boot_sequence_error)();
    void (*port_boot_sequence_close)();
    // The data check's load of intro_data_v2.bin: 1, or 0 after a "Native data: " line naming the file.
    int (*port_intro_data_check)();
};

// Saves and the retail import (game/saves).
struct SavesServices {
    // Retail save mode: on (KEST_SAVE_FORMAT "retail"); the save created (0 on failure); progress applied to a
    // profile (1 when some was); a save read into a progress image (0 with the reason in `message`); a save
    // installed (1 on success); the status.
    int (*port_retail_save_enabled)();
    int (*port_retail_save_prepare)();
    int (*port_retail_progress_load)(uint32_t profile);
    int (*port_retail_save_read)(const char* path, uint8_t* image, char* message, uint32_t capacity);
    int (*port_retail_save_install)(const char* path, uint32_t profile);
    const char* (*port_retail_save_message)();
    // The play counters merged in and written (0 on failure); the campaign progress of a profile opened.
    void (*port_play_counters_load)();
    int (*port_play_counters_save)();
    void (*port_campaign_progress_open)(uint32_t profile);
    // The suspended battle: imported from a handheld record and restored (each 1 on success), its map id (0: none),
    // the status text.
    int (*port_battle_save_import_retail)(const uint8_t* record);
    int (*port_battle_save_load)();
    uint32_t (*port_battle_save_map)();
    const char* (*port_battle_save_message)();
    // The active campaign profile record (data_02290118), whose byte 2 marks the hard campaign.
    uint8_t* (*port_campaign_profile)();
};

// The campaign (game/campaign).
struct CampaignServices {
    // Adds one frame to a counter, never beyond the cap of 9999 h 59 min 59 s.
    void (*Counter_IncrementCapped)(uint32_t* counter);
    // Non-zero for a campaign mission map.
    int (*port_campaign_map)(uint32_t map_id);
    // Two-front missions allowed; every mission selectable; mission 1..28 opened on the map (0 on failure).
    void (*port_campaign_enable_linked)(int enabled);
    void (*port_front_campaign_unlock_all)(int enabled);
    int (*port_front_campaign_preview)(uint32_t mission);
    // The controller reset before a non-campaign battle; a mission prepared (0, or -1).
    void (*port_campaign_reset)();
    int (*port_campaign_prepare)(uint32_t map_id);
    // The controller started, rebuilt after a continued battle, the hard-campaign COs applied; each 0 on failure.
    int (*port_campaign_begin)();
    int (*port_campaign_resume)();
    int (*port_campaign_apply_setup)();
    // 1 while a deployment setup is pending; 1 while scripts hold up play; the per-frame step (non-zero when it
    // owned the input).
    int (*port_campaign_setup_active)();
    int (*port_campaign_busy)();
    int (*port_campaign_tick)(uint16_t keys);
    // The event window, the satellite view over the field, the upper overlays; each negative on failure.
    int (*port_campaign_draw)(uint32_t* pixels);
    int (*port_campaign_draw_field_scene)(uint32_t* pixels);
    int (*port_campaign_draw_upper)(uint32_t* pixels);
    // Quitting from the menu; the end of a match (0 nothing done, 1 took over, -1 saving failed).
    void (*port_campaign_leave)();
    int (*port_campaign_return)();
    // Survival's map event triggers started (0 on failure); its intro wall shown.
    int (*port_survival_events_begin)(int show_intro);
    int (*port_survival_intro_active)();
    // The hard-campaign CO picker: open, keys and releases (0 nothing, positive chosen, negative closed), drawing.
    int (*port_front_hard_picker_active)();
    int (*port_front_hard_picker_input)(uint16_t keys);
    int (*port_front_hard_picker_click)(int32_t x, int32_t y);
    int (*port_front_hard_picker_draw)(uint32_t* pixels, int upper);
    // The data check's read of campaign_credits.bin: 1, or 0 after a "Native data: " line naming the file.
    int (*port_campaign_credits_check)();
};

// The Combat mode (game/combat).
struct CombatServices {
    // The data check's read of combat_arena.bin, every stage decoded: 1, or 0 after a "Native data: " line naming
    // the file.
    int (*port_combat_arena_check)();
};

// The battle model and rules (game/rules): preparation, CO select, music, turn start, two-front control, match.
struct RulesServices {
    // The direct battle prepared (0, or -1); a player's CO chosen (1 on success); the current player's track.
    int (*port_battle_prepare_direct)(uint32_t id);
    int (*port_co_select)(uint32_t player, uint32_t co);
    int32_t (*port_battle_music)();
    void (*port_turn_start_battle)();
    // 1 (and cleared) when the current player's palettes or COs changed since the last call.
    int (*port_player_ui_take_dirty)();
    // Two-front battles: started (1, or 0); the rules tick; running; the current front; the other front open.
    int (*port_two_front_begin)();
    int (*port_two_front_resolve)();
    int (*port_two_front_active)();
    uint32_t (*port_two_front_current)();
    int (*port_two_front_other_open)();
    // Two linked two-player maps prepared as front 0 and front 1 (0, or -1).
    int (*port_battle_prepare_two_maps)(uint32_t first, uint32_t second);
    // The match: tracking started (1 with 2..4 players), the result screen switched, the victory check, decided,
    // the winner, the result's input (1 when the battle is to end), reset.
    int (*port_match_start)();
    void (*port_match_result_enable)(int on);
    void (*port_match_check)();
    int (*port_match_finished)();
    int32_t (*port_match_winner)();
    int (*port_match_input)(uint16_t keys);
    void (*port_match_reset)();
};

// The battle map view, camera, input and menus (game/battle_view).
struct BattleViewServices {
    // The current front's map graphics, both fronts'; the other front's map at its own scroll (each 0, or -1).
    int (*port_map_view_init)();
    int (*port_map_view_init_pair)();
    int (*port_map_view_draw_other)(uint32_t* pixels, uint32_t frame);
    // The camera step; the lower-screen map (0, or -1); the current front's camera (0, or -1); 1 while it moves.
    void (*port_map_camera_follow)(int32_t jump);
    int (*port_map_camera_draw_current)(uint32_t* pixels);
    int (*port_map_camera_init)();
    int32_t (*port_camera_busy)();
    // The key state cleared; the player's input, the input while the computer player or camera acts, a pointer
    // event; the acting slot while a unit is selected (else 0); the map cursor placed on a cell.
    void (*port_input_init)();
    void (*port_battle_input)(uint16_t keys);
    void (*port_battle_input_ai)(uint16_t keys);
    void (*port_battle_pointer)(PointerEvent event);
    int (*port_battle_selected_unit_slot)();
    void (*port_map_cursor_set)(int32_t x, int32_t y);
    // The cursor, the field HUD, the upper screen, the menus (1 when a menu drew the upper screen).
    void (*port_feedback_cursor)(uint32_t* pixels, uint32_t frame);
    void (*port_battle_draw_field_hud)(uint32_t* pixels, int forecast);
    void (*port_battle_draw_top)(uint32_t* pixels);
    void (*port_menu_draw)(uint32_t* pixels);
    int (*port_menu_draw_upper)(uint32_t* pixels);
    // 1 while a menu is open; the open menu's kind (0: none); 1 once after the Leave Battle confirmation; the field
    // menu opened.
    int (*port_menu_active)();
    int32_t (*port_menu_kind)();
    int (*port_menu_take_return)();
    void (*port_menu_open_battle)();
    // The result panels of a decided match, lower and upper screen.
    void (*port_match_draw)(uint32_t* screen);
    void (*port_match_draw_upper)(uint32_t* screen);
};

// Every service the program calls, by owner.
struct ProgramServices {
    PortServices port;
    SoundServices sound;
    AiServices ai;
    EffectsServices effects;
    CutsceneServices cutscene;
    FrontServices front;
    ModesServices modes;
    DesignServices design;
    IntroServices intro;
    SavesServices saves;
    CampaignServices campaign;
    CombatServices combat;
    RulesServices rules;
    BattleViewServices battle_view;
};

// The game's services: every slot bound to its owner's function or stand-in.
const ProgramServices& program_game_services();
// The services in force (the game's unless replaced).
const ProgramServices& program_services();
// Replaces the services in force (tests); nullptr restores the game's. The table is copied.
void program_services_install(const ProgramServices* replacement);

// Binds every hook table of the game; start-up calls it first.
void port_bind_hooks();
// Every service the program binds, once each whatever the number of tables it is bound in, with its owner's folder
// and its kind (real, stand-in or neutral), in binding order.
const std::vector<ServiceBinding>& program_service_bindings();
