// The services of other subsystems that the battle map view calls: the result screen of the modes, the campaign's
// experience panel and targets, the sound, the cutscene, the capture presentation, the War Room setup, the computer
// player's cursor, the map effects' unit textures and panel digits, and what the battle menus ask of the campaign,
// the modes, the saves, the map effects and the front end, and what the upper-screen panel asks of the power HUD
// and the Survival run. The game program binds them at start-up; unbound slots are neutral (they do nothing and
// answer zero).
#pragma once

#include "game/shell/base/game_flag_ids.h"

#include <cstdint>

// Lets the battle view call services of other folders through function pointers, so it needs no
// headers of theirs. One list macro holds a row per service, and the struct below turns each row
// into a pointer of the same name. A caller fetches the current table and calls through it, as
// co_info.cpp does with hooks().Co_GetExperience(coByte). The table is exchanged as a whole, so a
// binder that wants to set a few slots starts from the neutral table, overwrites those and
// installs the result; installing a second table drops what the first one bound.
struct PortComposeSprite;
// The slot signatures use these two records through pointers alone, so a declaration is enough and
// the header stays independent of the rules and sprite headers. Code that reads or fills their
// fields, such as the map step or the sprite composer, has to include the defining header itself.
// Changing a slot to take or return one of them by value would need the full type wherever the
// slot is called or bound.
struct UnitRecord;

// X(owner folder, return type, slot, parameters): the slot is named after the service it is bound to.
#define KEST_BATTLE_VIEW_HOOKS(X)                                                                                      \
    X(front, int, port_front_result_scorecard, ())                                                                     \
    X(front, int, port_front_result_draw, (uint32_t * screen, int upper))                                              \
    X(front, void, port_front_result_draw_score, (uint32_t * screen))                                                  \
    X(campaign, void, port_campaign_experience_draw, (uint32_t * screen, int upper))                                   \
    X(sound, void, port_unit_audio_effect, (uint32_t id))                                                              \
    X(effects, const uint8_t*, port_map_animation_units, ())                                                           \
    X(effects, uint32_t, Unit3d_GetTextureOffset, (uint32_t player, uint32_t type))                                    \
    X(effects, void, port_power_draw_upper_number, (uint32_t * pixels, uint32_t value, int32_t x, int32_t y))          \
    /* The battle command layer's services of other subsystems. */                                                     \
    X(sound, void, port_unit_audio_map_step, (const UnitRecord* unit, int32_t x, int32_t y))                           \
    X(sound, void, port_unit_audio_move, (const UnitRecord* unit))                                                     \
    X(sound, void, port_unit_audio_stop, ())                                                                           \
    X(sound, uint32_t, port_unit_show_step, (uint32_t type, uint32_t animations))                                      \
    X(cutscene, void, port_cutscene_input, (uint16_t keys))                                                            \
    X(effects, int, PortRetailAi_CaptureViewInit, ())                                                                  \
    X(effects, void, PortCapture_StartDisplay,                                                                         \
        (int32_t x, int32_t y, uint32_t before, uint32_t after, uint32_t player))                                      \
    X(effects, int, PortCapture_CompleteSound, (uint32_t player, uint32_t attribute))                                  \
    X(campaign, void, port_campaign_selected, (UnitRecord * unit))                                                     \
    X(campaign, int, port_campaign_setup_active, ())                                                                   \
    X(campaign, int, port_campaign_active, ())                                                                         \
    X(campaign, int, port_campaign_check_pointer, ())                                                                  \
    X(campaign, int, port_campaign_object_target, (int32_t from_x, int32_t from_y, int32_t x, int32_t y))              \
    X(campaign, int, port_campaign_find_pipe_target, (int32_t from_x, int32_t from_y, int32_t * x, int32_t * y))       \
    X(campaign, int, port_campaign_object_attack, (int32_t x, int32_t y))                                              \
    X(campaign, int, port_campaign_satellite_can_launch, (int32_t x, int32_t y))                                       \
    X(campaign, void, port_campaign_satellite_launch, (int32_t x, int32_t y))                                          \
    X(campaign, int, MapScript_RunList10, (uint32_t value, UnitRecord * unit))                                         \
    X(modes, int, port_war_setup_active, ())                                                                           \
    X(ai, int, PortRetailAi_CursorPosition, (int32_t * x, int32_t * y, int32_t * attack))                              \
    /* The battle menus' services of other subsystems. */                                                              \
    X(campaign, int, port_campaign_menu, (uint32_t value, UnitRecord * unit))                                          \
    X(campaign, int, port_campaign_has_intel_script, (uint32_t which))                                                 \
    X(campaign, void, port_campaign_terms, ())                                                                         \
    X(campaign, void, port_campaign_hint, ())                                                                          \
    X(campaign, int, port_front_hard_picker_open, ())                                                                  \
    X(campaign, int, port_campaign_deploy, ())                                                                         \
    X(modes, int, port_survival_map_index, ())                                                                         \
    X(modes, int, port_front_war_picker_open, ())                                                                      \
    X(modes, int, port_survival_can_resume, ())                                                                        \
    X(modes, int, port_war_deploy, ())                                                                                 \
    X(modes, void, port_front_war_save_choice, (uint32_t * pixels, int first_row))                                     \
    X(saves, int, port_battle_save_write, ())                                                                          \
    X(saves, const char*, port_battle_save_message, ())                                                                \
    X(saves, int, port_battle_save_map_for, (uint32_t kind))                                                           \
    X(saves, uint8_t*, port_campaign_profile, ())                                                                      \
    X(effects, int, port_power_can_activate, (uint32_t kind))                                                          \
    X(effects, int, port_power_can_tag, ())                                                                            \
    X(effects, int, port_power_activate, (uint32_t kind))                                                              \
    X(effects, uint32_t, MainLoop_GetFrameCount, ())                                                                   \
    X(effects, int, PortRetailAi_CaptureViewPending, ())                                                               \
    X(effects, int, PortTile_DeleteStart, (uint32_t slot))                                                             \
    X(cutscene, void, port_cutscene_enable, (int flag))                                                                \
    X(front, int, port_front_draw_dialogue_frame, (uint32_t * pixels, int32_t y))                                      \
    X(front, int, port_front_draw_dialogue_portrait, (uint32_t * pixels, uint32_t code, int32_t y, int32_t flags))     \
    X(front, int, port_front_battle_rules, (uint32_t * pixels, int mode, int row))                                     \
    X(front, int, port_front_roster_arrow, (uint32_t * pixels, int32_t x, int32_t y, int which))                       \
    X(front, int, port_front_battle_background, (uint32_t * pixels, uint32_t phase))                                   \
    X(campaign, int, GameFlag_IsSet, (GameFlag flag))                                                                  \
    X(campaign, uint32_t, Co_GetExperience, (uint32_t co))                                                             \
    X(campaign, void, port_skill_read_for, (uint32_t co, uint32_t kind, uint8_t * out))                                \
    /* The upper-screen battle panel's services of other subsystems. */                                                \
    X(effects, void, port_power_draw_army_icon,                                                                        \
        (uint32_t * pixels, uint32_t player, uint32_t kind, int32_t x, int32_t y))                                     \
    X(effects, void, port_power_draw_upper_hud,                                                                        \
        (uint32_t * pixels, uint32_t player, int32_t x, int32_t y, uint32_t hide))                                     \
    X(effects, void, port_power_draw_hud, (uint32_t * pixels))                                                         \
    X(modes, int, port_survival_active, ())                                                                            \
    X(modes, uint32_t, port_survival_course_mode, ())                                                                  \
    X(modes, uint32_t, port_survival_remaining, ())                                                                    \
    X(effects, void*, port_map_animation_bind, ())                                                                     \
    X(effects, int, port_map_animation_init, ())                                                                       \
    X(effects, void, port_map_animation_tick, (uint32_t frame))                                                        \
    X(effects, const uint8_t*, port_map_animation_terrain, ())                                                         \
    X(effects, const uint8_t*, port_map_animation_tall, ())                                                            \
    X(effects, const uint8_t*, port_map_animation_marks, ())                                                           \
    X(effects, int, port_map_animation_palette, (uint8_t * palette, uint32_t length))                                  \
    X(effects, int, port_map_animation_hq_tiles, (uint8_t * tiles, uint32_t length))                                   \
    X(effects, int, port_map_animation_ground_tiles,                                                                   \
        (uint8_t * tiles, uint32_t length, uint16_t * map, int32_t x0, int32_t y0))                                    \
    X(effects, uint32_t, port_map_ground_model, (uint32_t code))                                                       \
    X(effects, int, port_map_moving_draw,                                                                              \
        (uint32_t * pixels, uint32_t type, uint32_t colour_slot, uint32_t direction, int32_t x, int32_t y,             \
            uint32_t frame))                                                                                           \
    X(effects, int, port_map_moving_draw_retail,                                                                       \
        (uint32_t * pixels, uint32_t type, uint32_t colour_slot, uint32_t direction, int32_t x, int32_t y,             \
            uint32_t frame))                                                                                           \
    X(effects, int, port_unit_animation_sprites,                                                                       \
        (int32_t x0, int32_t y0, uint16_t * map, PortComposeSprite * sprites))                                         \
    X(effects, int, PortVolcano_DrawOther, (uint32_t * pixels, int32_t scroll_x, int32_t scroll_y))                    \
    X(effects, int, PortRetailAi_CargoPose,                                                                            \
        (int32_t slot, int32_t * type, int32_t * player, int32_t * x, int32_t * y, int32_t * direction,                \
            int32_t * frame))

// Members stand in the order of the list, so an initialiser that goes by position breaks when a
// row is moved; binding by member name does not depend on the order. Because a neutral slot
// answers zero, the caller's reading of zero decides what an unbound service looks like. In
// co_info.cpp a zero from port_front_battle_background counts as success and the page is drawn on,
// a zero from GameFlag_IsSet hides the special unit type, and a zero from Co_GetExperience gives
// the rank icons of no experience. Check that meaning when adding a service.
struct BattleViewHooks {
// Turns one row into one member: X(effects, int, port_power_can_tag, ()) becomes
// int(*port_power_can_tag)();. The parameter list is a single macro argument only because it keeps
// its own parentheses; without them the commas in (int32_t * x, int32_t * y) would split it into
// several arguments and the row would no longer fit the four columns. For the same reason a return
// type may not contain a bare comma. The owner column is dropped here.
#define KEST_BATTLE_VIEW_HOOK_SLOT(owner, result, slot, parameters) result(*slot) parameters;
    // Expands to the whole body of the struct, so a new row in the list adds its member here with
    // no further edit, and a changed signature makes a mismatched binding fail to compile. The
    // slot macro is undefined right afterwards and cannot leak into files that include this
    // header. The list macro stays defined, so other code can expand it with a macro of its own,
    // for instance one that makes use of the owner column.
    KEST_BATTLE_VIEW_HOOKS(KEST_BATTLE_VIEW_HOOK_SLOT)
#undef KEST_BATTLE_VIEW_HOOK_SLOT
};

// The table the battle view calls through.
BattleViewHooks& battle_view_hooks();
// A table whose every slot is neutral.
BattleViewHooks battle_view_neutral_hooks();
// Replaces the whole table (the program's binding, tests); nullptr makes every slot neutral again.
void battle_view_install_hooks(const BattleViewHooks* hooks);
