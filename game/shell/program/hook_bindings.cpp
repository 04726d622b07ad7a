#include "game/shell/program/hook_bindings.h"

#include "game/ai/ai_turn_interim.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/battle_view_interim.h"
#include "game/battle_view/map_camera.h"
#include "game/campaign/campaign_music_interim.h"
#include "game/campaign/campaign_turn_interim.h"
#include "game/campaign/co_experience.h"
#include "game/effects/effects_co_interim.h"
#include "game/effects/effects_combat_interim.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/effects_interim.h"
#include "game/effects/effects_turn_interim.h"
#include "game/front/front_interim.h"
#include "game/modes/modes_result_interim.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/tile_code_table.h"
#include "game/saves/saves_interim.h"
#include "game/shell/base/hook_binding.h"
#include "game/shell/data/native_startup.h"
#include "game/shell/port/sdl_audio.h"
#include "game/shell/program/load_chain.h"
#include "game/sound/audio_sink.h"
#include "game/sound/sound_driver.h"
#include "game/sound/unit_audio_interim.h"

#include <vector>

namespace {

// The stand-ins bound by the last binding.
std::vector<StandinBinding> standins;

// Binds a slot to the owner's function of the same name, which is a stand-in (INTERIM.md).
#define KEST_BIND_STANDIN(table, owner, slot)                                                                          \
    do {                                                                                                               \
        (table).slot = &::slot;                                                                                        \
        standins.push_back(StandinBinding { #slot, "game/" #owner });                                                  \
    } while (false)
// Leaves a slot neutral: the service has no stand-in of its own, it does nothing and answers zero (INTERIM.md).
#define KEST_BIND_NEUTRAL(table, owner, slot)                                                                          \
    do {                                                                                                               \
        (table).slot = kest::neutral<decltype((table).slot)>();                                                        \
        standins.push_back(StandinBinding { #slot, "game/" #owner });                                                  \
    } while (false)
// Binds a slot to the owner's built function of the same name.
#define KEST_BIND_REAL(table, slot) (table).slot = &::slot

void bind_rules()
{
    RulesHooks h = rules_neutral_hooks();
    KEST_BIND_NEUTRAL(h, ai, PortRetailAi_LiveMapReset);
    KEST_BIND_NEUTRAL(h, ai, port_cpu_reset_profile);
    KEST_BIND_NEUTRAL(h, ai, PortRetailAi_DailyPending);
    KEST_BIND_NEUTRAL(h, ai, PortRetailAi_DailyQueue);
    KEST_BIND_STANDIN(h, ai, PortRetailAi_TurnRecord);
    KEST_BIND_STANDIN(h, battle_view, port_battle_path_clear);
    KEST_BIND_NEUTRAL(h, battle_view, port_battle_selection_active);
    KEST_BIND_NEUTRAL(h, battle_view, port_menu_close);
    KEST_BIND_NEUTRAL(h, battle_view, port_battle_cancel);
    KEST_BIND_NEUTRAL(h, battle_view, Palette_LoadPlayerArmyBgRow);
    KEST_BIND_NEUTRAL(h, battle_view, port_corner_panel_reset);
    KEST_BIND_REAL(h, port_map_camera_reset_preset);
    KEST_BIND_STANDIN(h, campaign, port_campaign_music);
    KEST_BIND_STANDIN(h, campaign, Campaign_CanPlayerBuildUnit);
    KEST_BIND_NEUTRAL(h, campaign, port_campaign_reset);
    KEST_BIND_NEUTRAL(h, campaign, EventTriggers_Run);
    KEST_BIND_NEUTRAL(h, campaign, port_campaign_busy);
    KEST_BIND_NEUTRAL(h, campaign, port_campaign_linked);
    KEST_BIND_NEUTRAL(h, campaign, port_campaign_menu);
    KEST_BIND_NEUTRAL(h, campaign, port_campaign_turn);
    KEST_BIND_NEUTRAL(h, campaign, BattleScore_Speed);
    KEST_BIND_STANDIN(h, campaign, Player1Team_HasPlayerInGame);
    KEST_BIND_STANDIN(h, campaign, Player_GetCurrentOrFirstInGame);
    KEST_BIND_REAL(h, Co_GetExperience);
    KEST_BIND_REAL(h, Co_SetExperience);
    KEST_BIND_NEUTRAL(h, cutscene, port_cutscene_active);
    KEST_BIND_NEUTRAL(h, cutscene, port_cutscene_begin);
    KEST_BIND_NEUTRAL(h, cutscene, port_cutscene_reset);
    KEST_BIND_NEUTRAL(h, design, port_design_refit_map);
    KEST_BIND_NEUTRAL(h, effects, PortTile_UnitDestroyedEffect);
    KEST_BIND_STANDIN(h, effects, port_power_charge_battle);
    KEST_BIND_STANDIN(h, effects, port_power_activate);
    KEST_BIND_NEUTRAL(h, effects, port_power_present_active);
    KEST_BIND_NEUTRAL(h, effects, port_power_swap_start);
    KEST_BIND_STANDIN(h, effects, Co_GetTagRecord);
    KEST_BIND_NEUTRAL(h, effects, port_day_banner_reset);
    KEST_BIND_NEUTRAL(h, effects, port_day_banner_active);
    KEST_BIND_STANDIN(h, effects, port_day_banner_start);
    KEST_BIND_STANDIN(h, effects, port_power_refresh_units);
    KEST_BIND_STANDIN(h, effects, port_power_start_turn);
    KEST_BIND_STANDIN(h, effects, port_power_reset);
    KEST_BIND_NEUTRAL(h, effects, PortRetailAi_CaptureViewPending);
    KEST_BIND_NEUTRAL(h, effects, PortRetailAi_CaptureViewReset);
    KEST_BIND_STANDIN(h, effects, MainLoop_GetFrameCount);
    KEST_BIND_STANDIN(h, front, GameFlag_IsSet);
    KEST_BIND_NEUTRAL(h, front, SceneMode_IsCurrent);
    KEST_BIND_NEUTRAL(h, modes, port_survival_budget_spent);
    KEST_BIND_STANDIN(h, modes, port_front_result_reset);
    KEST_BIND_STANDIN(h, modes, port_front_result_start);
    KEST_BIND_STANDIN(h, modes, port_front_result_input);
    KEST_BIND_NEUTRAL(h, modes, port_front_result_scorecard);
    KEST_BIND_STANDIN(h, modes, port_front_result_score_ready);
    KEST_BIND_STANDIN(h, saves, port_campaign_profile);
    KEST_BIND_REAL(h, port_native_presentation_load);
    KEST_BIND_STANDIN(h, sound, Sound_PlaySe);
    KEST_BIND_STANDIN(h, sound, port_unit_audio_effect);
    KEST_BIND_STANDIN(h, sound, port_unit_audio_sound);
    rules_install_hooks(&h);
}

void bind_battle_view()
{
    BattleViewHooks h = battle_view_neutral_hooks();
    KEST_BIND_NEUTRAL(h, modes, port_front_result_scorecard);
    KEST_BIND_NEUTRAL(h, modes, port_front_result_draw);
    KEST_BIND_NEUTRAL(h, modes, port_front_result_draw_score);
    KEST_BIND_NEUTRAL(h, campaign, port_campaign_experience_draw);
    KEST_BIND_STANDIN(h, sound, port_unit_audio_effect);
    battle_view_install_hooks(&h);
}

void bind_effects()
{
    EffectsHooks h = effects_neutral_hooks();
    KEST_BIND_STANDIN(h, sound, Sound_PlaySe);
    effects_install_hooks(&h);
}

// Binds a slot of another name to the owner's stand-in function (INTERIM.md).
#define KEST_BIND_STANDIN_AS(table, owner, slot, function)                                                             \
    do {                                                                                                               \
        (table).slot = &::function;                                                                                    \
        standins.push_back(StandinBinding { #function, "game/" #owner });                                              \
    } while (false)
// Leaves a slot of another name neutral, recorded under the name of the owner's service (INTERIM.md).
#define KEST_BIND_NEUTRAL_AS(table, owner, slot, service)                                                              \
    do {                                                                                                               \
        (table).slot = kest::neutral<decltype((table).slot)>();                                                        \
        standins.push_back(StandinBinding { #service, "game/" #owner });                                               \
    } while (false)

void bind_audio_device()
{
    SoundDriverServices driver {};
    KEST_BIND_NEUTRAL_AS(driver, sound, open, kest_driver_open);
    KEST_BIND_NEUTRAL_AS(driver, sound, close, kest_driver_close);
    KEST_BIND_NEUTRAL_AS(driver, sound, memory, kest_driver_memory);
    KEST_BIND_STANDIN_AS(driver, sound, channels, kest_driver_channels);
    KEST_BIND_NEUTRAL_AS(driver, sound, runtime_open, kest_driver_runtime_open);
    KEST_BIND_NEUTRAL_AS(driver, sound, runtime_close, kest_driver_runtime_close);
    KEST_BIND_NEUTRAL_AS(driver, sound, runtime_effect_active, kest_driver_runtime_effect_active);
    KEST_BIND_NEUTRAL_AS(driver, sound, runtime_missing, kest_driver_runtime_missing);
    KEST_BIND_STANDIN_AS(driver, sound, runtime_mix, kest_driver_runtime_mix);
    KEST_BIND_NEUTRAL_AS(driver, sound, runtime_request, kest_driver_runtime_request);
    KEST_BIND_NEUTRAL_AS(driver, sound, runtime_requests, kest_driver_runtime_requests);
    KEST_BIND_STANDIN_AS(driver, sound, set_sink, port_audio_set_sink);
    port_sdl_bind_sound_services(&driver);
}

} // namespace

void port_bind_hooks()
{
    standins.clear();
    bind_rules();
    bind_battle_view();
    bind_effects();
    bind_audio_device();
    // The rules' part of the main-menu preparation (the prepared-data layer cannot name the rules).
    const StartupRuleHooks startup = { port_battle_mark_no_battle, TileCodeTable_Load };
    port_startup_rule_hooks_install(&startup);
}

const std::vector<StandinBinding>& port_bound_standins()
{
    return standins;
}
