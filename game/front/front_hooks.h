// The services of other subsystems that the front end calls: the boot sequence that plays before the title, the
// key state, text, menu buttons, interface icons and map views of the battle view, the sound, the saved wallpaper
// choice, the game flags, the progress save after a shop purchase, the suspended battles and Survival run that the
// main menu's Continue buttons offer, what the Versus setup pushes into a battle (the cutscene switch, the saved
// skill-set choices), the COs' skill ranks, slots and sets and the skill editor that the Versus setup opens over its
// pages (its opening, keys, taps and drawing), and the screens of other subsystems that the front end hosts (the
// campaign, the War Room, Survival and Combat): their keys (read from the shared key state), taps and drawing (0 or
// -1) and the campaign screen's close at shut-down, the Design Room's opening, keys, taps, strokes and drawing, and
// the choices of its CO colour room (the room's state, its key and tap actions, the picture slide, the grid's COs);
// what the result screen reads of the campaign's score, the battle view's faces and unit icons and the Survival
// run's budget. The game program binds them at start-up; unbound slots are neutral (they do nothing and answer
// zero).
#pragma once

#include "game/shell/base/game_flag_ids.h"

#include <cstdint>

// A declaration is enough for this type and the next three, because the slots only pass them by
// pointer. Code that reads a member through such a pointer must include the type's own header.
// GameFlag differs: its slots take it by value, which is why game_flag_ids.h is included above.
struct DesignCoState;
// Handed out by port_menu_button and MenuButton_Select and passed back to MenuButton_Confirm. The
// pointer is not const, so a caller can change the button it is given.
struct MenuButton;
// Handed out by port_menu_cursor as a pointer that is not const, so the cursor can be changed in
// place through it.
struct MenuCursor;
// Handed out by port_survival_summary as a const pointer: the front end reads the summary and
// cannot write through it.
struct SurvivalSummary;

// X(owner folder, return type, slot, parameters): the slot is named after the service it is bound to.
#define KEST_FRONT_HOOKS(X)                                                                                            \
    X(shell, int, port_native_presentation_load, ())                                                                   \
    X(intro, int, port_boot_sequence_begin, ())                                                                        \
    X(intro, int, port_boot_sequence_active, ())                                                                       \
    X(intro, int, port_boot_sequence_step, ())                                                                         \
    X(intro, void, port_boot_sequence_input, (uint16_t pressed, int pointer_pressed))                                  \
    X(intro, int32_t, port_boot_sequence_music, ())                                                                    \
    X(intro, int, port_boot_sequence_draw, (uint32_t * pixels, int upper))                                             \
    X(intro, const char*, port_boot_sequence_error, ())                                                                \
    X(intro, void, port_boot_sequence_close, ())                                                                       \
    X(intro, int, port_boot_sequence_skipped, ())                                                                      \
    X(battle_view, void, port_input_update, (uint16_t keys))                                                           \
    X(battle_view, void, port_input_init, ())                                                                          \
    X(battle_view, void, port_map_editor_close, ())                                                                    \
    X(battle_view, void, port_ui_text, (uint32_t * pixels, int32_t x, int32_t y, const char* text, uint32_t colour))   \
    X(battle_view, MenuButton*, port_menu_button, (uint32_t index))                                                    \
    X(battle_view, uint8_t, Font_DrawGlyph, (uint8_t character, uint8_t * cells, uint32_t x_offset, uint32_t variant)) \
    X(battle_view, MenuCursor*, port_menu_cursor, ())                                                                  \
    X(battle_view, MenuButton*, MenuButton_Select, (uint8_t id))                                                       \
    X(battle_view, void, MenuButton_Confirm, (MenuButton * button))                                                    \
    X(battle_view, void, Menu_CancelSelected, ())                                                                      \
    X(battle_view, void, MenuButton_ClearAll, ())                                                                      \
    X(sound, void, Sound_PlaySe, (uint32_t id))                                                                        \
    X(sound, void, port_unit_audio_effect, (uint32_t id))                                                              \
    X(sound, void, port_audio_music_fade, (int32_t from, int32_t to, int32_t frames))                                  \
    X(saves, uint32_t, port_front_wallpaper_load, ())                                                                  \
    X(saves, int, port_front_wallpaper_store, (uint32_t index))                                                        \
    X(campaign, int, GameFlag_IsSet, (GameFlag flag))                                                                  \
    X(campaign, void, GameFlag_Set, (GameFlag flag, int on))                                                           \
    X(saves, int, port_war_progress_save, ())                                                                          \
    X(saves, int, port_retail_save_enabled, ())                                                                        \
    X(saves, int, port_campaign_profile_state, (uint32_t profile))                                                     \
    X(saves, uint32_t, port_campaign_active_profile, ())                                                               \
    X(saves, uint32_t, port_campaign_progress_mission, ())                                                             \
    X(saves, int, port_retail_campaign_profile_ending, (uint32_t profile))                                             \
    X(saves, int, port_combat_checkpoint_read, (uint8_t * checkpoint))                                                 \
    X(saves, int, port_battle_save_map_for, (uint32_t kind))                                                           \
    X(saves, int, port_battle_save_map_for_profile, (uint32_t kind, uint32_t profile))                                 \
    X(saves, void, port_battle_save_select, (uint32_t kind))                                                           \
    X(modes, int, port_survival_can_resume, ())                                                                        \
    X(modes, int, port_survival_resume, ())                                                                            \
    X(modes, uint32_t, port_survival_course_mode, ())                                                                  \
    X(modes, void, port_survival_abandon, ())                                                                          \
    X(saves, int, port_play_counters_save, ())                                                                         \
    X(saves, void, port_play_counters_load, ())                                                                        \
    X(saves, int, port_retail_progress_load, (uint32_t profile))                                                       \
    X(saves, void, port_campaign_progress_open, (uint32_t profile))                                                    \
    X(campaign, int, campaign_profile_enter, (uint32_t continuing, uint32_t new_hard))                                 \
    X(campaign, uint32_t, port_front_campaign_mission, ())                                                             \
    X(campaign, int32_t, campaign_keys, (uint16_t pressed, uint16_t repeated))                                         \
    X(campaign, int32_t, campaign_pointer, (int32_t x, int32_t y))                                                     \
    X(campaign, int, campaign_draw, (uint32_t * pixels, int upper))                                                    \
    X(campaign, uint32_t, port_front_campaign_phase, ())                                                               \
    X(campaign, int32_t, campaign_music, ())                                                                           \
    X(campaign, void, port_front_campaign_close, ())                                                                   \
    X(design, int, design_draw, (uint32_t * pixels, int upper))                                                        \
    X(combat, int, cm_open, (uint32_t entry))                                                                          \
    X(combat, void, cm_keys, ())                                                                                       \
    X(combat, void, cm_click, (int32_t x, int32_t y))                                                                  \
    X(combat, int, cm_draw, (uint32_t * pixels, int upper))                                                            \
    X(battle_view, void, port_front_icon, (uint32_t * pixels, int32_t n, int32_t x, int32_t y))                        \
    X(battle_view, const uint8_t*, port_front_co_frame_tiles, (const uint16_t** palette))                              \
    X(battle_view, int, port_map_view_init, ())                                                                        \
    X(battle_view, int, port_map_view_init_pair, ())                                                                   \
    X(cutscene, void, port_cutscene_enable, (int flag))                                                                \
    X(saves, int, port_versus_progress_save_set_indices, ())                                                           \
    X(campaign, int32_t, port_campaign_skill_rank, (uint32_t co))                                                      \
    X(campaign, int32_t, port_campaign_skill_slots, (int32_t rank))                                                    \
    X(campaign, void, port_skill_read_for, (uint32_t co, uint32_t context, uint8_t * out))                             \
    X(campaign, void, port_versus_skill_apply, (uint32_t player, uint32_t co_slot))                                    \
    X(campaign, int, force_rank_open_for, (uint32_t co, uint32_t context))                                             \
    X(campaign, int, force_rank_input, (uint32_t pressed, uint32_t repeated))                                          \
    X(campaign, int, force_rank_pointer, (int32_t x, int32_t y))                                                       \
    X(campaign, int, force_rank_draw, (uint32_t * pixels, int upper))                                                  \
    X(design, void, design_room_open, ())                                                                              \
    X(design, int32_t, design_room_keys, (uint32_t held, uint32_t pressed, uint32_t repeated))                         \
    X(design, int32_t, design_room_tap, (int32_t x, int32_t y))                                                        \
    X(design, void, design_room_stroke, (uint32_t kind, int32_t x, int32_t y))                                         \
    X(design, void, dc_open, ())                                                                                       \
    X(design, int, dc_key, (uint32_t pressed, uint32_t repeated))                                                      \
    X(design, int, dc_tap, (int32_t x, int32_t y))                                                                     \
    X(design, void, dc_slide_step, ())                                                                                 \
    X(design, int32_t, dc_slide_offset, ())                                                                            \
    X(design, const DesignCoState*, dc_room_state, ())                                                                 \
    X(design, uint32_t, dc_cell_co, (uint32_t cell))                                                                   \
    X(design, bool, dc_co_available, (uint32_t co))                                                                    \
    X(campaign, int32_t, BattleScore_Speed, (uint32_t player))                                                         \
    X(campaign, uint32_t, Player_GetCurrentOrFirstInGame, ())                                                          \
    X(battle_view, const uint8_t*, port_co_small_face, (uint32_t co))                                                  \
    X(battle_view, uint32_t, Player_GetUnitIconTile, (uint32_t player, uint32_t type))                                 \
    X(modes, uint32_t, port_survival_remaining, ())                                                                    \
    X(modes, uint32_t, Survival_GetMapCost, (uint32_t course))                                                         \
    X(modes, uint32_t, port_war_second_map, (uint32_t map))                                                            \
    X(modes, int, port_war_co_available, (uint32_t co))                                                                \
    X(modes, int, port_war_setup_active, ())                                                                           \
    X(modes, uint32_t, port_war_setup_partner, ())                                                                     \
    X(modes, int, port_war_requires_partner, ())                                                                       \
    X(modes, int, port_war_choose_cos, (uint32_t co, uint32_t partner))                                                \
    X(effects, uint32_t, MainLoop_GetFrameCount, ())                                                                   \
    X(modes, int, port_survival_start, (uint32_t course))                                                              \
    X(modes, const SurvivalSummary*, port_survival_summary, ())                                                        \
    X(modes, int, port_survival_map_index, ())                                                                         \
    X(modes, uint32_t, port_survival_current_map, ())                                                                  \
    X(modes, uint32_t, Survival_GetRecordIndex, (uint32_t course, uint32_t index))                                     \
    X(modes, uint32_t, SurvivalRecord_GetRankIcon, (uint32_t course))

// What zero means differs from slot to slot, so look at the caller before binding or faking one.
// port_native_presentation_load answers 0 for failure, while port_boot_sequence_begin and
// port_boot_sequence_step answer 0 for success and anything else for failure.
// port_boot_sequence_active is a plain yes or no. With a neutral table port_front_init therefore
// returns -1, at the latest at the presentation load, so a test that wants an initialised front
// end must bind at least that slot.
struct FrontHooks {
// Turns one line of the list into one function pointer member: X(sound, void, Sound_PlaySe,
// (uint32_t id)) becomes void(*Sound_PlaySe)(uint32_t id). The owner is dropped here and stays in
// the list for other expansions. The parameters keep their own brackets, so that a list with
// commas, such as the five parameters of port_ui_text, still counts as one macro argument.
#define KEST_FRONT_HOOK_SLOT(owner, result, slot, parameters) result(*slot) parameters;
    // A new service needs one more line in the list and no edit here. Members stand in the list's
    // order, so a table filled by position would shift when a line is inserted, while one filled
    // by slot name would not. Neutral answers have effects of their own: a draw slot answers 0,
    // which counts as drawn although no pixel was written; campaign_music answers 0, not the -1
    // that stands for no music; and slots that return a pointer answer null. A table whose
    // port_boot_sequence_begin or port_boot_sequence_step can fail should bind
    // port_boot_sequence_error too, since its text is printed after such a failure.
    KEST_FRONT_HOOKS(KEST_FRONT_HOOK_SLOT)
#undef KEST_FRONT_HOOK_SLOT
};

// The table the front end calls through.
FrontHooks& front_hooks();
// A table whose every slot is neutral.
FrontHooks front_neutral_hooks();
// Replaces the whole table (the program's binding, tests); nullptr makes every slot neutral again.
void front_install_hooks(const FrontHooks* hooks);
