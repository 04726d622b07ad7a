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
#include "game/shell/program/binding_macros.h"
#include "game/shell/program/load_chain.h"
#include "game/sound/audio_sink.h"
#include "game/sound/sound_driver.h"
#include "game/sound/unit_audio_interim.h"

#include <vector>

namespace {

// The stand-ins bound by the last binding.
std::vector<StandinBinding> standins;

// Binds 57 slots. Four get built functions (the camera preset, the two experience functions and
// the presentation load), so 53 entries go into the list.
void bind_rules()
{
    // A slot without a line below keeps what the neutral table holds and is not recorded, so a
    // forgotten slot does not show in the list.
    RulesHooks h = rules_neutral_hooks();
    KEST_BIND_NEUTRAL(standins, h, PortRetailAi_LiveMapReset, kOwnerAi);
    KEST_BIND_NEUTRAL(standins, h, port_cpu_reset_profile, kOwnerAi);
    KEST_BIND_NEUTRAL(standins, h, PortRetailAi_DailyPending, kOwnerAi);
    KEST_BIND_NEUTRAL(standins, h, PortRetailAi_DailyQueue, kOwnerAi);
    KEST_BIND_STANDIN(standins, h, PortRetailAi_TurnRecord, kOwnerAi);
    KEST_BIND_STANDIN(standins, h, port_battle_path_clear, kOwnerBattleView);
    KEST_BIND_NEUTRAL(standins, h, port_battle_selection_active, kOwnerBattleView);
    KEST_BIND_NEUTRAL(standins, h, port_menu_close, kOwnerBattleView);
    KEST_BIND_NEUTRAL(standins, h, port_battle_cancel, kOwnerBattleView);
    KEST_BIND_NEUTRAL(standins, h, Palette_LoadPlayerArmyBgRow, kOwnerBattleView);
    KEST_BIND_NEUTRAL(standins, h, port_corner_panel_reset, kOwnerBattleView);
    KEST_BIND_REAL(h, port_map_camera_reset_preset);
    KEST_BIND_STANDIN(standins, h, port_campaign_music, kOwnerCampaign);
    KEST_BIND_STANDIN(standins, h, Campaign_CanPlayerBuildUnit, kOwnerCampaign);
    KEST_BIND_NEUTRAL(standins, h, port_campaign_reset, kOwnerCampaign);
    KEST_BIND_NEUTRAL(standins, h, EventTriggers_Run, kOwnerCampaign);
    KEST_BIND_NEUTRAL(standins, h, port_campaign_busy, kOwnerCampaign);
    KEST_BIND_NEUTRAL(standins, h, port_campaign_linked, kOwnerCampaign);
    KEST_BIND_NEUTRAL(standins, h, port_campaign_menu, kOwnerCampaign);
    KEST_BIND_NEUTRAL(standins, h, port_campaign_turn, kOwnerCampaign);
    KEST_BIND_NEUTRAL(standins, h, BattleScore_Speed, kOwnerCampaign);
    KEST_BIND_STANDIN(standins, h, Player1Team_HasPlayerInGame, kOwnerCampaign);
    KEST_BIND_STANDIN(standins, h, Player_GetCurrentOrFirstInGame, kOwnerCampaign);
    KEST_BIND_REAL(h, Co_GetExperience);
    KEST_BIND_REAL(h, Co_SetExperience);
    KEST_BIND_NEUTRAL(standins, h, port_cutscene_active, kOwnerCutscene);
    KEST_BIND_NEUTRAL(standins, h, port_cutscene_begin, kOwnerCutscene);
    KEST_BIND_NEUTRAL(standins, h, port_cutscene_reset, kOwnerCutscene);
    KEST_BIND_NEUTRAL(standins, h, port_design_refit_map, kOwnerDesign);
    KEST_BIND_NEUTRAL(standins, h, PortTile_UnitDestroyedEffect, kOwnerEffects);
    KEST_BIND_STANDIN(standins, h, port_power_charge_battle, kOwnerEffects);
    KEST_BIND_STANDIN(standins, h, port_power_activate, kOwnerEffects);
    KEST_BIND_NEUTRAL(standins, h, port_power_present_active, kOwnerEffects);
    KEST_BIND_NEUTRAL(standins, h, port_power_swap_start, kOwnerEffects);
    KEST_BIND_STANDIN(standins, h, Co_GetTagRecord, kOwnerEffects);
    KEST_BIND_NEUTRAL(standins, h, port_day_banner_reset, kOwnerEffects);
    KEST_BIND_NEUTRAL(standins, h, port_day_banner_active, kOwnerEffects);
    KEST_BIND_STANDIN(standins, h, port_day_banner_start, kOwnerEffects);
    KEST_BIND_STANDIN(standins, h, port_power_refresh_units, kOwnerEffects);
    KEST_BIND_STANDIN(standins, h, port_power_start_turn, kOwnerEffects);
    KEST_BIND_STANDIN(standins, h, port_power_reset, kOwnerEffects);
    KEST_BIND_NEUTRAL(standins, h, PortRetailAi_CaptureViewPending, kOwnerEffects);
    KEST_BIND_NEUTRAL(standins, h, PortRetailAi_CaptureViewReset, kOwnerEffects);
    KEST_BIND_STANDIN(standins, h, MainLoop_GetFrameCount, kOwnerEffects);
    KEST_BIND_STANDIN(standins, h, GameFlag_IsSet, kOwnerFront);
    KEST_BIND_NEUTRAL(standins, h, SceneMode_IsCurrent, kOwnerFront);
    KEST_BIND_NEUTRAL(standins, h, port_survival_budget_spent, kOwnerModes);
    KEST_BIND_STANDIN(standins, h, port_front_result_reset, kOwnerModes);
    KEST_BIND_STANDIN(standins, h, port_front_result_start, kOwnerModes);
    KEST_BIND_STANDIN(standins, h, port_front_result_input, kOwnerModes);
    KEST_BIND_NEUTRAL(standins, h, port_front_result_scorecard, kOwnerModes);
    KEST_BIND_STANDIN(standins, h, port_front_result_score_ready, kOwnerModes);
    KEST_BIND_STANDIN(standins, h, port_campaign_profile, kOwnerSaves);
    KEST_BIND_REAL(h, port_native_presentation_load);
    KEST_BIND_STANDIN(standins, h, Sound_PlaySe, kOwnerSound);
    KEST_BIND_STANDIN(standins, h, port_unit_audio_effect, kOwnerSound);
    KEST_BIND_STANDIN(standins, h, port_unit_audio_sound, kOwnerSound);
    // The table is handed over only when its slots are set; `h` itself ends with this function.
    rules_install_hooks(&h);
}

// port_front_result_scorecard and port_unit_audio_effect are also bound in the rules' table, so
// each has two entries in the list: it counts slots, not services.
void bind_battle_view()
{
    BattleViewHooks h = battle_view_neutral_hooks();
    KEST_BIND_NEUTRAL(standins, h, port_front_result_scorecard, kOwnerModes);
    KEST_BIND_NEUTRAL(standins, h, port_front_result_draw, kOwnerModes);
    KEST_BIND_NEUTRAL(standins, h, port_front_result_draw_score, kOwnerModes);
    KEST_BIND_NEUTRAL(standins, h, port_campaign_experience_draw, kOwnerCampaign);
    KEST_BIND_STANDIN(standins, h, port_unit_audio_effect, kOwnerSound);
    battle_view_install_hooks(&h);
}

// Sound_PlaySe gets its second entry here, after the one from the rules' table.
void bind_effects()
{
    EffectsHooks h = effects_neutral_hooks();
    KEST_BIND_STANDIN(standins, h, Sound_PlaySe, kOwnerSound);
    effects_install_hooks(&h);
}

void bind_audio_device()
{
    // There is no neutral table to start from here, so a new slot of this struct needs a line of
    // its own below.
    SoundDriverServices driver {};
    // The slot names differ from the service names, so the _AS form is used and records the
    // service: slot `open` enters the list as kest_driver_open.
    KEST_BIND_NEUTRAL_AS(standins, driver, open, kest_driver_open, kOwnerSound);
    KEST_BIND_NEUTRAL_AS(standins, driver, close, kest_driver_close, kOwnerSound);
    KEST_BIND_NEUTRAL_AS(standins, driver, memory, kest_driver_memory, kOwnerSound);
    KEST_BIND_STANDIN_AS(standins, driver, channels, kest_driver_channels, kOwnerSound);
    KEST_BIND_NEUTRAL_AS(standins, driver, runtime_open, kest_driver_runtime_open, kOwnerSound);
    KEST_BIND_NEUTRAL_AS(standins, driver, runtime_close, kest_driver_runtime_close, kOwnerSound);
    KEST_BIND_NEUTRAL_AS(standins, driver, runtime_effect_active, kest_driver_runtime_effect_active, kOwnerSound);
    KEST_BIND_NEUTRAL_AS(standins, driver, runtime_missing, kest_driver_runtime_missing, kOwnerSound);
    KEST_BIND_STANDIN_AS(standins, driver, runtime_mix, kest_driver_runtime_mix, kOwnerSound);
    KEST_BIND_NEUTRAL_AS(standins, driver, runtime_request, kest_driver_runtime_request, kOwnerSound);
    KEST_BIND_NEUTRAL_AS(standins, driver, runtime_requests, kest_driver_runtime_requests, kOwnerSound);
    // This slot leads to the audio sink's function, which does not share the kest_driver_ prefix
    // of the others.
    KEST_BIND_STANDIN_AS(standins, driver, set_sink, port_audio_set_sink, kOwnerSound);
    port_sdl_bind_sound_services(&driver);
}

} // namespace

// Can be called again: each call rebinds the slots and rebuilds the list. One call leaves 53 + 5 +
// 1 + 12 = 71 entries, from the rules, the battle view, the effects and the audio device.
void port_bind_hooks()
{
    // The binders only append, so without this a second call would leave 142 entries instead of
    // 71.
    standins.clear();
    bind_rules();
    bind_battle_view();
    bind_effects();
    bind_audio_device();
    // The rules' part of the main-menu preparation (the prepared-data layer cannot name the rules).
    const StartupRuleHooks startup = { port_battle_mark_no_battle, TileCodeTable_Load };
    port_startup_rule_hooks_install(&startup);
}

// Empty until the first port_bind_hooks. The reference is to the live list, which the next binding
// clears and refills, so pointers and iterators into it do not outlast that call.
const std::vector<StandinBinding>& port_bound_standins()
{
    return standins;
}
