// The services of other subsystems that the battle rules call.
//
// The rules sit below the battle view, the computer player, the sound, the map effects, the cutscene, the front
// end, the modes, the saves, the campaign and the Design Room: they never name those subsystems' functions. Every
// call that must reach one goes through this table, which the game program binds at start-up (each slot to the
// owner's function or to its stand-in, INTERIM.md). Unbound slots hold neutral functions that do nothing and answer
// zero (kest::neutral), which is what rules tests run with unless they bind a slot themselves.
#pragma once

#include "game/shell/base/game_flag_ids.h"

#include <cstdint>

struct Combatant;
struct EventTrigger;
struct UnitRecord;

// X(owner folder, return type, slot, parameters): the slot is named after the service it is bound to.
#define KEST_RULES_HOOKS(X)                                                                                            \
    /* Computer player (game/ai). */                                                                                   \
    X(ai, void, PortRetailAi_LiveMapReset, ())                                                                         \
    X(ai, void, port_cpu_reset_profile, ())                                                                            \
    X(ai, int, PortRetailAi_DailyPending, ())                                                                          \
    X(ai, void, PortRetailAi_DailyQueue, (int32_t x, int32_t y, int32_t amount, int32_t flag))                         \
    X(ai, uint8_t*, PortRetailAi_TurnRecord, ())                                                                       \
    X(ai, void, PortRetailAi_Reset, ())                                                                                \
    X(ai, void, MapUnit_ResetAiState, (UnitRecord * unit))                                                             \
    X(ai, void, Player_ResetUnitsAiState, (uint32_t player))                                                           \
    /* Battle map view and input (game/battle_view). */                                                                \
    X(battle_view, int, port_battle_path_clear, (int32_t x, int32_t y))                                                \
    X(battle_view, int, port_battle_selection_active, ())                                                              \
    X(battle_view, void, port_menu_close, ())                                                                          \
    X(battle_view, void, port_battle_cancel, ())                                                                       \
    X(battle_view, void, Palette_LoadPlayerArmyBgRow, (uint32_t player))                                               \
    X(battle_view, void, port_corner_panel_reset, ())                                                                  \
    X(battle_view, void, port_map_camera_reset_preset, ())                                                             \
    X(battle_view, int, port_battle_motion_active, ())                                                                 \
    X(battle_view, int, port_menu_active, ())                                                                          \
    X(battle_view, int32_t, port_camera_busy, ())                                                                      \
    /* Campaign (game/campaign). */                                                                                    \
    X(campaign, int32_t, port_campaign_music, (uint32_t theme))                                                        \
    X(campaign, int, Campaign_CanPlayerBuildUnit, (uint32_t player, uint32_t type))                                    \
    X(campaign, void, port_campaign_reset, ())                                                                         \
    X(campaign, void, Game_EnterState20, ())                                                                           \
    X(campaign, int, EventTriggers_Run, (const EventTrigger* list, UnitRecord* unit, uint32_t value, uint32_t flag))   \
    X(campaign, int, port_campaign_busy, ())                                                                           \
    X(campaign, int, port_campaign_linked, ())                                                                         \
    X(campaign, int, port_campaign_menu, (uint32_t value, UnitRecord * unit))                                          \
    X(campaign, void, port_campaign_turn, ())                                                                          \
    X(campaign, int32_t, BattleScore_Speed, (uint32_t player))                                                         \
    X(campaign, int, Player1Team_HasPlayerInGame, ())                                                                  \
    X(campaign, uint32_t, Player_GetCurrentOrFirstInGame, ())                                                          \
    X(campaign, uint32_t, Co_GetExperience, (uint32_t co))                                                             \
    X(campaign, void, Co_SetExperience, (uint32_t co, uint32_t value))                                                 \
    /* Battle cutscene (game/cutscene). */                                                                             \
    X(cutscene, int, port_cutscene_active, ())                                                                         \
    X(cutscene, int32_t, port_cutscene_begin,                                                                          \
        (UnitRecord * attacker, UnitRecord * defender, Combatant * attacker_record, Combatant * defender_record))      \
    X(cutscene, void, port_cutscene_reset, ())                                                                         \
    /* Design Room (game/design). */                                                                                   \
    X(design, void, port_design_refit_map, ())                                                                         \
    /* Map effects and CO power presentation (game/effects). */                                                        \
    X(effects, void, PortTile_UnitDestroyedEffect, (UnitRecord * unit))                                                \
    X(effects, void, port_power_charge_battle,                                                                         \
        (UnitRecord * attacker, UnitRecord * defender, const Combatant* attacker_record,                               \
            const Combatant* defender_record))                                                                         \
    X(effects, int, port_power_activate, (uint32_t kind))                                                              \
    X(effects, int, port_power_present_active, ())                                                                     \
    X(effects, int, port_power_swap_start, (uint32_t plain_swap, uint32_t tag_swap))                                   \
    X(effects, const uint8_t*, Co_GetTagRecord, (uint32_t co, uint32_t partner))                                       \
    X(effects, void, port_day_banner_reset, ())                                                                        \
    X(effects, int, port_day_banner_active, ())                                                                        \
    X(effects, void, port_day_banner_start, ())                                                                        \
    X(effects, void, port_power_refresh_units, ())                                                                     \
    X(effects, void, port_power_start_turn, ())                                                                        \
    X(effects, void, port_power_reset, ())                                                                             \
    X(effects, int, PortRetailAi_CaptureViewPending, ())                                                               \
    X(effects, void, PortRetailAi_CaptureViewReset, ())                                                                \
    X(effects, uint32_t, MainLoop_GetFrameCount, ())                                                                   \
    /* Front end (game/front). */                                                                                      \
    X(campaign, int, GameFlag_IsSet, (GameFlag flag))                                                                  \
    X(front, void, port_front_result_reset, ())                                                                        \
    X(front, int, port_front_result_start, (int32_t winner))                                                           \
    X(front, int, port_front_result_input, (uint16_t keys))                                                            \
    X(front, int, port_front_result_scorecard, ())                                                                     \
    X(front, int, port_front_result_score_ready, ())                                                                   \
    /* Versus, War Room and Survival (game/modes). */                                                                  \
    X(modes, int, port_survival_budget_spent, ())                                                                      \
    /* Saves (game/saves). */                                                                                          \
    X(saves, uint8_t*, port_campaign_profile, ())                                                                      \
    /* The game program's load chain (game/shell): every shared prepared-data file. */                                 \
    X(shell, int, port_native_presentation_load, ())                                                                   \
    /* Sound (game/sound). */                                                                                          \
    X(sound, void, Sound_PlaySe, (uint32_t id))                                                                        \
    X(sound, void, port_unit_audio_effect, (uint32_t id))                                                              \
    X(sound, uint32_t, port_unit_audio_sound, (uint32_t type, uint32_t cue))

struct RulesHooks {
#define KEST_RULES_HOOK_SLOT(owner, result, slot, parameters) result(*slot) parameters;
    KEST_RULES_HOOKS(KEST_RULES_HOOK_SLOT)
#undef KEST_RULES_HOOK_SLOT
};

// The table the rules call through.
RulesHooks& rules_hooks();
// A table whose every slot is neutral.
RulesHooks rules_neutral_hooks();
// Replaces the whole table (the program's binding, tests); nullptr makes every slot neutral again.
void rules_install_hooks(const RulesHooks* hooks);
