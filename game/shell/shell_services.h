// The services of other modules that the game program's start-up, main loop and screen composition call, gathered
// in one table of function pointers. The game binds the window layer and every subsystem's service (or its
// interim form, INTERIM.md); tests put scripted services in their place, so that the loop can be driven frame by
// frame without a window or a battle.
//
// Each entry is X(slot, function): the slot keeps the name of the service, its type is that of the function the
// game binds. When a module replaces a stand-in of battle_services_interim.h, its entries here name the module's
// own function.
#pragma once

#include "game/ai/ai_shell_interim.h"
#include "game/battle_view/map_camera.h"
#include "game/battle_view/match_panel.h"
#include "game/campaign/campaign_interim.h"
#include "game/campaign/campaign_shell_interim.h"
#include "game/cutscene/cutscene_interim.h"
#include "game/cutscene/cutscene_shell_interim.h"
#include "game/design/design_shell_interim.h"
#include "game/effects/effects_interim.h"
#include "game/effects/effects_shell_interim.h"
#include "game/front/front_shell_interim.h"
#include "game/intro/intro_shell_interim.h"
#include "game/modes/modes_shell_interim.h"
#include "game/rules/co_select.h"
#include "game/rules/map_load.h"
#include "game/rules/rules_interim.h"
#include "game/rules/turn.h"
#include "game/rules/victory.h"
#include "game/saves/saves_shell_interim.h"
#include "game/shell/battle_services_interim.h"
#include "game/shell/sdl_audio.h"
#include "game/shell/sdl_input.h"
#include "game/shell/sdl_window.h"
#include "game/sound/sound_requests.h"

#include <cstdint>

// Window, presentation, input and audio (game/shell/sdl_*.h).
#define KEST_SHELL_SDL_SERVICES(X)                                                                                     \
    X(port_sdl_display_mode, ::port_sdl_display_mode)                                                                  \
    X(port_sdl_dual, ::port_sdl_dual)                                                                                  \
    X(port_sdl_open, ::port_sdl_open)                                                                                  \
    X(port_sdl_close, ::port_sdl_close)                                                                                \
    X(port_sdl_error, ::port_sdl_error)                                                                                \
    X(port_sdl_title, ::port_sdl_title)                                                                                \
    X(port_sdl_upper, ::port_sdl_upper)                                                                                \
    X(port_sdl_present, ::port_sdl_present)                                                                            \
    X(port_sdl_intro_view, ::port_sdl_intro_view)                                                                      \
    X(port_sdl_set_swap_allowed, ::port_sdl_set_swap_allowed)                                                          \
    X(port_sdl_show_bottom, ::port_sdl_show_bottom)                                                                    \
    X(port_sdl_showing_upper, ::port_sdl_showing_upper)                                                                \
    X(port_sdl_visible_pixels, ::port_sdl_visible_pixels)                                                              \
    X(port_sdl_intro_steps, ::port_sdl_intro_steps)                                                                    \
    X(port_sdl_poll, ::port_sdl_poll)                                                                                  \
    X(port_sdl_take_pointer, ::port_sdl_take_pointer)                                                                  \
    X(port_sdl_music, ::port_sdl_music)                                                                                \
    X(port_sdl_effect, ::port_sdl_effect)                                                                              \
    X(port_sdl_sound_channels, ::port_sdl_sound_channels)                                                              \
    X(port_sdl_check_sound_pack, ::port_sdl_check_sound_pack)                                                          \
    X(port_audio_music_fade, ::port_audio_music_fade)

// Computer player (game/ai), map effects and CO power presentation (game/effects), battle cutscene
// (game/cutscene).
#define KEST_SHELL_PRESENTATION_SERVICES(X)                                                                            \
    X(PortRetailAi_DailyEnable, ::PortRetailAi_DailyEnable)                                                            \
    X(PortRetailAi_DailyPending, ::PortRetailAi_DailyPending)                                                          \
    X(PortRetailAi_DailyTick, ::PortRetailAi_DailyTick)                                                                \
    X(PortRetailAi_ServiceViewInit, ::PortRetailAi_ServiceViewInit)                                                    \
    X(PortRetailAi_ServiceViewDraw, ::PortRetailAi_ServiceViewDraw)                                                    \
    X(PortRetailAi_HeldDraw, ::PortRetailAi_HeldDraw)                                                                  \
    X(PortRetailAi_ResetPlayback, ::PortRetailAi_ResetPlayback)                                                        \
    X(port_cpu_step, ::port_cpu_step)                                                                                  \
    X(port_day_banner_enable, ::port_day_banner_enable)                                                                \
    X(port_day_banner_active, ::port_day_banner_active)                                                                \
    X(port_day_banner_input, ::port_day_banner_input)                                                                  \
    X(port_day_banner_draw, ::port_day_banner_draw)                                                                    \
    X(PortRetailAi_CargoTick, ::PortRetailAi_CargoTick)                                                                \
    X(PortRetailAi_DiveViewDraw, ::PortRetailAi_DiveViewDraw)                                                          \
    X(PortRetailAi_CaptureViewDraw, ::PortRetailAi_CaptureViewDraw)                                                    \
    X(port_map_animation_tick, ::port_map_animation_tick)                                                              \
    X(MainLoop_GetFrameCount, ::MainLoop_GetFrameCount)                                                                \
    X(port_power_present_enable, ::port_power_present_enable)                                                          \
    X(port_power_present_dual, ::port_power_present_dual)                                                              \
    X(port_power_present_active, ::port_power_present_active)                                                          \
    X(port_power_present_input, ::port_power_present_input)                                                            \
    X(port_power_present_draw, ::port_power_present_draw)                                                              \
    X(port_power_present_draw_upper, ::port_power_present_draw_upper)                                                  \
    X(port_power_present_capture_map, ::port_power_present_capture_map)                                                \
    X(port_power_present_capture_upper, ::port_power_present_capture_upper)                                            \
    X(port_cutscene_enable, ::port_cutscene_enable)                                                                    \
    X(port_cutscene_map_transitions, ::port_cutscene_map_transitions)                                                  \
    X(port_cutscene_active, ::port_cutscene_active)                                                                    \
    X(port_cutscene_draw, ::port_cutscene_draw)                                                                        \
    X(port_cutscene_capture_map, ::port_cutscene_capture_map)                                                          \
    X(port_cutscene_reset, ::port_cutscene_reset)

// Front end (game/front), Versus, War Room and Survival (game/modes), Design Room (game/design), boot sequence
// (game/intro).
#define KEST_SHELL_FRONT_SERVICES(X)                                                                                   \
    X(port_front_dual, ::port_front_dual)                                                                              \
    X(port_front_intro_enable, ::port_front_intro_enable)                                                              \
    X(port_front_init, ::port_front_init)                                                                              \
    X(port_front_close, ::port_front_close)                                                                            \
    X(port_front_screen, ::port_front_screen)                                                                          \
    X(port_front_selection, ::port_front_selection)                                                                    \
    X(port_front_map_id, ::port_front_map_id)                                                                          \
    X(port_front_input, ::port_front_input)                                                                            \
    X(port_front_pointer, ::port_front_pointer)                                                                        \
    X(port_front_draw, ::port_front_draw)                                                                              \
    X(port_front_draw_top, ::port_front_draw_top)                                                                      \
    X(port_front_music, ::port_front_music)                                                                            \
    X(port_front_intro_active, ::port_front_intro_active)                                                              \
    X(port_front_intro_frame, ::port_front_intro_frame)                                                                \
    X(port_front_intro_steps, ::port_front_intro_steps)                                                                \
    X(port_front_screen_swap_allowed, ::port_front_screen_swap_allowed)                                                \
    X(port_front_sound_channels, ::port_front_sound_channels)                                                          \
    X(port_front_resume, ::port_front_resume)                                                                          \
    X(port_front_result_music, ::port_front_result_music)                                                              \
    X(port_front_apply_setup, ::port_front_apply_setup)                                                                \
    X(port_front_prepare_two_maps, ::port_front_prepare_two_maps)                                                      \
    X(port_front_war_picker_active, ::port_front_war_picker_active)                                                    \
    X(port_front_war_picker_input, ::port_front_war_picker_input)                                                      \
    X(port_front_war_picker_click, ::port_front_war_picker_click)                                                      \
    X(port_front_war_picker_draw, ::port_front_war_picker_draw)                                                        \
    X(port_front_war_return, ::port_front_war_return)                                                                  \
    X(port_front_war_table, ::port_front_war_table)                                                                    \
    X(port_war_prepare, ::port_war_prepare)                                                                            \
    X(port_war_record_result, ::port_war_record_result)                                                                \
    X(port_war_setup_active, ::port_war_setup_active)                                                                  \
    X(port_front_survival_exit, ::port_front_survival_exit)                                                            \
    X(port_front_survival_next, ::port_front_survival_next)                                                            \
    X(port_front_survival_summary, ::port_front_survival_summary)                                                      \
    X(port_survival_abandon, ::port_survival_abandon)                                                                  \
    X(port_survival_tick, ::port_survival_tick)                                                                        \
    X(port_survival_finish, ::port_survival_finish)                                                                    \
    X(port_survival_prepare, ::port_survival_prepare)                                                                  \
    X(port_front_prepare_design_battle, ::port_front_prepare_design_battle)                                            \
    X(port_front_design_launch_failed, ::port_front_design_launch_failed)                                              \
    X(port_front_return_to_design, ::port_front_return_to_design)                                                      \
    X(port_boot_sequence_begin, ::port_boot_sequence_begin)                                                            \
    X(port_boot_sequence_active, ::port_boot_sequence_active)                                                          \
    X(port_boot_sequence_step, ::port_boot_sequence_step)                                                              \
    X(port_boot_sequence_input, ::port_boot_sequence_input)                                                            \
    X(port_boot_sequence_music, ::port_boot_sequence_music)                                                            \
    X(port_boot_sequence_draw, ::port_boot_sequence_draw)                                                              \
    X(port_boot_sequence_scene, ::port_boot_sequence_scene)                                                            \
    X(port_boot_sequence_error, ::port_boot_sequence_error)                                                            \
    X(port_boot_sequence_close, ::port_boot_sequence_close)

// Saves and retail import (game/saves), campaign (game/campaign).
#define KEST_SHELL_PROGRESS_SERVICES(X)                                                                                \
    X(port_retail_save_enabled, ::port_retail_save_enabled)                                                            \
    X(port_retail_save_prepare, ::port_retail_save_prepare)                                                            \
    X(port_retail_progress_load, ::port_retail_progress_load)                                                          \
    X(port_retail_save_read, ::port_retail_save_read)                                                                  \
    X(port_retail_save_install, ::port_retail_save_install)                                                            \
    X(port_retail_save_message, ::port_retail_save_message)                                                            \
    X(port_play_counters_load, ::port_play_counters_load)                                                              \
    X(port_play_counters_save, ::port_play_counters_save)                                                              \
    X(port_campaign_progress_open, ::port_campaign_progress_open)                                                      \
    X(port_battle_save_import_retail, ::port_battle_save_import_retail)                                                \
    X(port_battle_save_load, ::port_battle_save_load)                                                                  \
    X(port_battle_save_map, ::port_battle_save_map)                                                                    \
    X(port_battle_save_message, ::port_battle_save_message)                                                            \
    X(port_campaign_map, ::port_campaign_map)                                                                          \
    X(port_campaign_enable_linked, ::port_campaign_enable_linked)                                                      \
    X(port_front_campaign_unlock_all, ::port_front_campaign_unlock_all)                                                \
    X(port_front_campaign_preview, ::port_front_campaign_preview)                                                      \
    X(port_campaign_reset, ::port_campaign_reset)                                                                      \
    X(port_campaign_prepare, ::port_campaign_prepare)                                                                  \
    X(port_campaign_begin, ::port_campaign_begin)                                                                      \
    X(port_campaign_resume, ::port_campaign_resume)                                                                    \
    X(port_campaign_apply_setup, ::port_campaign_apply_setup)                                                          \
    X(port_campaign_setup_active, ::port_campaign_setup_active)                                                        \
    X(port_campaign_busy, ::port_campaign_busy)                                                                        \
    X(port_campaign_tick, ::port_campaign_tick)                                                                        \
    X(port_campaign_draw, ::port_campaign_draw)                                                                        \
    X(port_campaign_draw_field_scene, ::port_campaign_draw_field_scene)                                                \
    X(port_campaign_draw_upper, ::port_campaign_draw_upper)                                                            \
    X(port_campaign_leave, ::port_campaign_leave)                                                                      \
    X(port_campaign_return, ::port_campaign_return)                                                                    \
    X(port_survival_events_begin, ::port_survival_events_begin)                                                        \
    X(port_survival_intro_active, ::port_survival_intro_active)                                                        \
    X(port_front_hard_picker_active, ::port_front_hard_picker_active)                                                  \
    X(port_front_hard_picker_input, ::port_front_hard_picker_input)                                                    \
    X(port_front_hard_picker_click, ::port_front_hard_picker_click)                                                    \
    X(port_front_hard_picker_draw, ::port_front_hard_picker_draw)

// Battle model and rules (game/rules), battle map view and input (game/battle_view).
#define KEST_SHELL_BATTLE_SERVICES(X)                                                                                  \
    X(port_battle_prepare_direct, ::port_battle_prepare_direct)                                                        \
    X(port_co_select, ::port_co_select)                                                                                \
    X(port_battle_music, ::port_battle_music)                                                                          \
    X(port_turn_start_battle, ::port_turn_start_battle)                                                                \
    X(port_two_front_begin, interim::port_two_front_begin)                                                             \
    X(port_two_front_resolve, interim::port_two_front_resolve)                                                         \
    X(port_two_front_active, interim::port_two_front_active)                                                           \
    X(port_two_front_current, interim::port_two_front_current)                                                         \
    X(port_two_front_other_open, interim::port_two_front_other_open)                                                   \
    X(port_match_start, ::port_match_start)                                                                            \
    X(port_match_result_enable, ::port_match_result_enable)                                                            \
    X(port_match_check, ::port_match_check)                                                                            \
    X(port_match_finished, ::port_match_finished)                                                                      \
    X(port_match_winner, ::port_match_winner)                                                                          \
    X(port_match_input, ::port_match_input)                                                                            \
    X(port_match_reset, ::port_match_reset)                                                                            \
    X(port_match_draw, ::port_match_draw)                                                                              \
    X(port_match_draw_upper, ::port_match_draw_upper)                                                                  \
    X(port_map_view_init, interim::port_map_view_init)                                                                 \
    X(port_map_view_init_pair, interim::port_map_view_init_pair)                                                       \
    X(port_map_view_draw_other, interim::port_map_view_draw_other)                                                     \
    X(port_map_camera_follow, ::port_map_camera_follow)                                                                \
    X(port_map_camera_draw_current, interim::port_map_camera_draw_current)                                             \
    X(port_map_camera_init, interim::port_map_camera_init)                                                             \
    X(port_camera_busy, ::port_camera_busy)                                                                            \
    X(port_input_init, interim::port_input_init)                                                                       \
    X(port_battle_input, interim::port_battle_input)                                                                   \
    X(port_battle_input_ai, interim::port_battle_input_ai)                                                             \
    X(port_battle_pointer, interim::port_battle_pointer)                                                               \
    X(port_battle_selected_unit_slot, interim::port_battle_selected_unit_slot)                                         \
    X(port_map_cursor_set, interim::port_map_cursor_set)                                                               \
    X(port_feedback_cursor, interim::port_feedback_cursor)                                                             \
    X(port_battle_draw_field_hud, interim::port_battle_draw_field_hud)                                                 \
    X(port_battle_draw_top, interim::port_battle_draw_top)                                                             \
    X(port_menu_draw, interim::port_menu_draw)                                                                         \
    X(port_menu_draw_upper, interim::port_menu_draw_upper)                                                             \
    X(port_menu_active, interim::port_menu_active)                                                                     \
    X(port_menu_take_return, interim::port_menu_take_return)                                                           \
    X(port_menu_open_battle, interim::port_menu_open_battle)

// Joins the five groups into the one list from which both the members of ShellServices and the
// initialisers in kGameServices are generated. Because both follow this order, a new service needs
// just one entry in a group, and the groups can be rearranged without the table and the structure
// drifting apart. Slot names must be unique across all five groups, since a repeated name would
// declare the same member twice. The function an entry names must be declared by one of the
// headers included above.
#define KEST_SHELL_SERVICES(X)                                                                                         \
    KEST_SHELL_SDL_SERVICES(X)                                                                                         \
    KEST_SHELL_PRESENTATION_SERVICES(X)                                                                                \
    KEST_SHELL_FRONT_SERVICES(X)                                                                                       \
    KEST_SHELL_PROGRESS_SERVICES(X)                                                                                    \
    KEST_SHELL_BATTLE_SERVICES(X)

// A plain aggregate without default initialisers, which is what allows the positional table in
// kGameServices. A value-initialised table therefore has null in every slot, and a test that
// starts from one must fill each slot that the code under test will call. A field added by hand
// after player_ui_dirty would also need an initialiser in kGameServices, or it would be null
// there; one added before the generated members would shift every initialiser by one place.
struct ShellServices {
// Turns an entry into a function pointer member: X(port_front_init, ::port_front_init) becomes
// decltype(&::port_front_init) port_front_init. The slot's type follows the function's
// declaration, so a changed signature shows up as a compile error in callers and scripted services
// that no longer fit. The function must not be overloaded, or its address would have no single
// type. The leading :: matters where slot and function share a name, because the member would
// otherwise change the meaning of the name used in its own declaration. Default arguments are not
// part of a pointer type, so calls through a slot must pass every argument.
#define KEST_SHELL_SLOT(slot, function) decltype(&function) slot;
    // Declares the members in list order, from port_sdl_display_mode to port_menu_open_battle. The
    // slot names hide where a function comes from: port_menu_draw is bound to
    // interim::port_menu_draw, yet callers write just the slot name, so binding another function
    // with the same signature changes the entry's second argument and no call. The helper macro is
    // undefined straight afterwards so that it does not leak into the files that include this
    // header.
    KEST_SHELL_SERVICES(KEST_SHELL_SLOT)
#undef KEST_SHELL_SLOT
    // Set whenever the current player's palettes or COs change; the main loop then refreshes the window title
    // and clears it.
    uint8_t* player_ui_dirty;
};

// The game's services: every slot bound to the function its entry names.
const ShellServices& shell_game_services();
// The services in force (the game's unless replaced).
const ShellServices& shell_services();
// Replaces the services in force (tests); nullptr restores the game's. The table is copied.
void shell_services_install(const ShellServices* services);
