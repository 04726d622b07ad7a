// The one place that binds the game program's services (program_services.h): each slot gets its owner's function,
// or for a service not built yet a stand-in of the owner's folder or the neutral function of kest::neutral. Every
// stand-in binding is recorded with its owner's folder, so that a test can hold INTERIM.md to what is bound.
#include "game/ai/ai_shell_interim.h"
#include "game/battle_view/battle_view_shell_interim.h"
#include "game/battle_view/map_camera.h"
#include "game/battle_view/match_panel.h"
#include "game/campaign/campaign_shell_interim.h"
#include "game/design/design_shell_interim.h"
#include "game/effects/effects_interim.h"
#include "game/front/front_shell_interim.h"
#include "game/intro/intro_shell_interim.h"
#include "game/modes/modes_shell_interim.h"
#include "game/rules/co_select.h"
#include "game/rules/map_load.h"
#include "game/rules/turn.h"
#include "game/rules/two_front_interim.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/saves/saves_interim.h"
#include "game/saves/saves_shell_interim.h"
#include "game/shell/port/sdl_audio.h"
#include "game/shell/port/sdl_input.h"
#include "game/shell/port/sdl_window.h"
#include "game/shell/program/program_services.h"
#include "game/sound/sound_requests.h"

#include <optional>
#include <vector>

namespace {

// The game's services and the list of their stand-in bindings.
struct Bindings {
    ProgramServices services {};
    std::vector<StandinBinding> standins;
};

// The owners' folders.
constexpr const char* kAi = "game/ai";
constexpr const char* kEffects = "game/effects";
constexpr const char* kCutscene = "game/cutscene";
constexpr const char* kFront = "game/front";
constexpr const char* kModes = "game/modes";
constexpr const char* kDesign = "game/design";
constexpr const char* kIntro = "game/intro";
constexpr const char* kSaves = "game/saves";
constexpr const char* kCampaign = "game/campaign";
constexpr const char* kRules = "game/rules";
constexpr const char* kBattleView = "game/battle_view";

// A slot bound to its owner's built function of the same name.
#define KEST_BIND(group, slot) b.services.group.slot = &::slot
// A slot bound to a stand-in of the same name in its owner's folder.
#define KEST_BIND_STANDIN(group, slot, owner)                                                                          \
    b.services.group.slot = &::slot;                                                                                   \
    b.standins.push_back(StandinBinding { #slot, owner })
// A slot bound to the neutral function: does nothing and answers 0.
#define KEST_BIND_NEUTRAL(group, slot, owner)                                                                          \
    b.services.group.slot = kest::neutral<decltype(b.services.group.slot)>();                                          \
    b.standins.push_back(StandinBinding { #slot, owner })

Bindings bind_game()
{
    Bindings b;

    KEST_BIND(port, port_sdl_display_mode);
    KEST_BIND(port, port_sdl_dual);
    KEST_BIND(port, port_sdl_open);
    KEST_BIND(port, port_sdl_close);
    KEST_BIND(port, port_sdl_error);
    KEST_BIND(port, port_sdl_title);
    KEST_BIND(port, port_sdl_upper);
    KEST_BIND(port, port_sdl_present);
    KEST_BIND(port, port_sdl_intro_view);
    KEST_BIND(port, port_sdl_set_swap_allowed);
    KEST_BIND(port, port_sdl_show_bottom);
    KEST_BIND(port, port_sdl_showing_upper);
    KEST_BIND(port, port_sdl_visible_pixels);
    KEST_BIND(port, port_sdl_intro_steps);
    KEST_BIND(port, port_sdl_poll);
    KEST_BIND(port, port_sdl_take_pointer);
    KEST_BIND(port, port_sdl_music);
    KEST_BIND(port, port_sdl_effect);
    KEST_BIND(port, port_sdl_sound_channels);
    KEST_BIND(port, port_sdl_check_sound_pack);

    KEST_BIND(sound, port_audio_music_fade);

    KEST_BIND_NEUTRAL(ai, PortRetailAi_DailyEnable, kAi);
    KEST_BIND_NEUTRAL(ai, PortRetailAi_DailyPending, kAi);
    KEST_BIND_NEUTRAL(ai, PortRetailAi_DailyTick, kAi);
    KEST_BIND_STANDIN(ai, PortRetailAi_ServiceViewInit, kAi);
    KEST_BIND_NEUTRAL(ai, PortRetailAi_ServiceViewDraw, kAi);
    KEST_BIND_NEUTRAL(ai, PortRetailAi_HeldDraw, kAi);
    KEST_BIND_NEUTRAL(ai, PortRetailAi_ResetPlayback, kAi);
    KEST_BIND_STANDIN(ai, port_cpu_step, kAi);

    KEST_BIND_NEUTRAL(effects, port_day_banner_enable, kEffects);
    KEST_BIND_NEUTRAL(effects, port_day_banner_active, kEffects);
    KEST_BIND_NEUTRAL(effects, port_day_banner_input, kEffects);
    KEST_BIND_NEUTRAL(effects, port_day_banner_draw, kEffects);
    KEST_BIND_NEUTRAL(effects, PortRetailAi_CargoTick, kEffects);
    KEST_BIND_NEUTRAL(effects, PortRetailAi_DiveViewDraw, kEffects);
    KEST_BIND_NEUTRAL(effects, PortRetailAi_CaptureViewDraw, kEffects);
    KEST_BIND_STANDIN(effects, port_map_animation_tick, kEffects);
    KEST_BIND_STANDIN(effects, MainLoop_GetFrameCount, kEffects);
    KEST_BIND_NEUTRAL(effects, port_power_present_enable, kEffects);
    KEST_BIND_NEUTRAL(effects, port_power_present_dual, kEffects);
    KEST_BIND_NEUTRAL(effects, port_power_present_active, kEffects);
    KEST_BIND_NEUTRAL(effects, port_power_present_input, kEffects);
    KEST_BIND_NEUTRAL(effects, port_power_present_draw, kEffects);
    KEST_BIND_NEUTRAL(effects, port_power_present_draw_upper, kEffects);
    KEST_BIND_NEUTRAL(effects, port_power_present_capture_map, kEffects);
    KEST_BIND_NEUTRAL(effects, port_power_present_capture_upper, kEffects);

    KEST_BIND_NEUTRAL(cutscene, port_cutscene_enable, kCutscene);
    KEST_BIND_NEUTRAL(cutscene, port_cutscene_map_transitions, kCutscene);
    KEST_BIND_NEUTRAL(cutscene, port_cutscene_active, kCutscene);
    KEST_BIND_NEUTRAL(cutscene, port_cutscene_draw, kCutscene);
    KEST_BIND_NEUTRAL(cutscene, port_cutscene_capture_map, kCutscene);
    KEST_BIND_NEUTRAL(cutscene, port_cutscene_reset, kCutscene);

    KEST_BIND_NEUTRAL(front, port_front_dual, kFront);
    KEST_BIND_NEUTRAL(front, port_front_intro_enable, kFront);
    KEST_BIND_STANDIN(front, port_front_init, kFront);
    KEST_BIND_NEUTRAL(front, port_front_close, kFront);
    KEST_BIND_NEUTRAL(front, port_front_screen, kFront);
    KEST_BIND_NEUTRAL(front, port_front_selection, kFront);
    KEST_BIND_NEUTRAL(front, port_front_map_id, kFront);
    KEST_BIND_NEUTRAL(front, port_front_input, kFront);
    KEST_BIND_NEUTRAL(front, port_front_pointer, kFront);
    KEST_BIND_STANDIN(front, port_front_draw, kFront);
    KEST_BIND_STANDIN(front, port_front_draw_top, kFront);
    KEST_BIND_STANDIN(front, port_front_music, kFront);
    KEST_BIND_NEUTRAL(front, port_front_intro_active, kFront);
    KEST_BIND_NEUTRAL(front, port_front_intro_frame, kFront);
    KEST_BIND_NEUTRAL(front, port_front_intro_steps, kFront);
    KEST_BIND_STANDIN(front, port_front_screen_swap_allowed, kFront);
    KEST_BIND_NEUTRAL(front, port_front_sound_channels, kFront);
    KEST_BIND_NEUTRAL(front, port_front_resume, kFront);

    KEST_BIND_STANDIN(modes, port_front_result_music, kModes);
    KEST_BIND_NEUTRAL(modes, port_front_apply_setup, kModes);
    KEST_BIND_STANDIN(modes, port_front_prepare_two_maps, kModes);
    KEST_BIND_NEUTRAL(modes, port_front_war_picker_active, kModes);
    KEST_BIND_NEUTRAL(modes, port_front_war_picker_input, kModes);
    KEST_BIND_NEUTRAL(modes, port_front_war_picker_click, kModes);
    KEST_BIND_STANDIN(modes, port_front_war_picker_draw, kModes);
    KEST_BIND_NEUTRAL(modes, port_front_war_return, kModes);
    KEST_BIND_NEUTRAL(modes, port_front_war_table, kModes);
    KEST_BIND_STANDIN(modes, port_war_prepare, kModes);
    KEST_BIND_NEUTRAL(modes, port_war_record_result, kModes);
    KEST_BIND_NEUTRAL(modes, port_war_setup_active, kModes);
    KEST_BIND_NEUTRAL(modes, port_front_survival_exit, kModes);
    KEST_BIND_NEUTRAL(modes, port_front_survival_next, kModes);
    KEST_BIND_NEUTRAL(modes, port_front_survival_summary, kModes);
    KEST_BIND_NEUTRAL(modes, port_survival_abandon, kModes);
    KEST_BIND_NEUTRAL(modes, port_survival_tick, kModes);
    KEST_BIND_STANDIN(modes, port_survival_finish, kModes);
    KEST_BIND_STANDIN(modes, port_survival_prepare, kModes);

    KEST_BIND_STANDIN(design, port_front_prepare_design_battle, kDesign);
    KEST_BIND_NEUTRAL(design, port_front_design_launch_failed, kDesign);
    KEST_BIND_NEUTRAL(design, port_front_return_to_design, kDesign);

    KEST_BIND_STANDIN(intro, port_boot_sequence_begin, kIntro);
    KEST_BIND_NEUTRAL(intro, port_boot_sequence_active, kIntro);
    KEST_BIND_STANDIN(intro, port_boot_sequence_step, kIntro);
    KEST_BIND_NEUTRAL(intro, port_boot_sequence_input, kIntro);
    KEST_BIND_STANDIN(intro, port_boot_sequence_music, kIntro);
    KEST_BIND_STANDIN(intro, port_boot_sequence_draw, kIntro);
    KEST_BIND_NEUTRAL(intro, port_boot_sequence_scene, kIntro);
    KEST_BIND_STANDIN(intro, port_boot_sequence_error, kIntro);
    KEST_BIND_STANDIN(intro, port_boot_sequence_close, kIntro);

    KEST_BIND_STANDIN(saves, port_retail_save_enabled, kSaves);
    KEST_BIND_STANDIN(saves, port_retail_save_prepare, kSaves);
    KEST_BIND_NEUTRAL(saves, port_retail_progress_load, kSaves);
    KEST_BIND_STANDIN(saves, port_retail_save_read, kSaves);
    KEST_BIND_STANDIN(saves, port_retail_save_install, kSaves);
    KEST_BIND_STANDIN(saves, port_retail_save_message, kSaves);
    KEST_BIND_NEUTRAL(saves, port_play_counters_load, kSaves);
    KEST_BIND_NEUTRAL(saves, port_play_counters_save, kSaves);
    KEST_BIND_NEUTRAL(saves, port_campaign_progress_open, kSaves);
    KEST_BIND_STANDIN(saves, port_battle_save_import_retail, kSaves);
    KEST_BIND_STANDIN(saves, port_battle_save_load, kSaves);
    KEST_BIND_NEUTRAL(saves, port_battle_save_map, kSaves);
    KEST_BIND_STANDIN(saves, port_battle_save_message, kSaves);
    KEST_BIND_STANDIN(saves, port_campaign_profile, kSaves);

    KEST_BIND_STANDIN(campaign, Counter_IncrementCapped, kCampaign);
    KEST_BIND_STANDIN(campaign, port_campaign_map, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_campaign_enable_linked, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_front_campaign_unlock_all, kCampaign);
    KEST_BIND_STANDIN(campaign, port_front_campaign_preview, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_campaign_reset, kCampaign);
    KEST_BIND_STANDIN(campaign, port_campaign_prepare, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_campaign_begin, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_campaign_resume, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_campaign_apply_setup, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_campaign_setup_active, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_campaign_busy, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_campaign_tick, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_campaign_draw, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_campaign_draw_field_scene, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_campaign_draw_upper, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_campaign_leave, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_campaign_return, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_survival_events_begin, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_survival_intro_active, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_front_hard_picker_active, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_front_hard_picker_input, kCampaign);
    KEST_BIND_NEUTRAL(campaign, port_front_hard_picker_click, kCampaign);
    KEST_BIND_STANDIN(campaign, port_front_hard_picker_draw, kCampaign);

    KEST_BIND(rules, port_battle_prepare_direct);
    KEST_BIND(rules, port_co_select);
    KEST_BIND(rules, port_battle_music);
    KEST_BIND(rules, port_turn_start_battle);
    KEST_BIND(rules, port_player_ui_take_dirty);
    KEST_BIND_NEUTRAL(rules, port_two_front_begin, kRules);
    KEST_BIND_NEUTRAL(rules, port_two_front_resolve, kRules);
    KEST_BIND_STANDIN(rules, port_two_front_active, kRules);
    KEST_BIND_STANDIN(rules, port_two_front_current, kRules);
    KEST_BIND_STANDIN(rules, port_two_front_other_open, kRules);
    KEST_BIND(rules, port_match_start);
    KEST_BIND(rules, port_match_result_enable);
    KEST_BIND(rules, port_match_check);
    KEST_BIND(rules, port_match_finished);
    KEST_BIND(rules, port_match_winner);
    KEST_BIND(rules, port_match_input);
    KEST_BIND(rules, port_match_reset);
    KEST_BIND(rules, port_match_draw);
    KEST_BIND(rules, port_match_draw_upper);

    KEST_BIND_STANDIN(battle_view, port_map_view_init, kBattleView);
    KEST_BIND_STANDIN(battle_view, port_map_view_init_pair, kBattleView);
    KEST_BIND_STANDIN(battle_view, port_map_view_draw_other, kBattleView);
    KEST_BIND(battle_view, port_map_camera_follow);
    KEST_BIND_STANDIN(battle_view, port_map_camera_draw_current, kBattleView);
    KEST_BIND_STANDIN(battle_view, port_map_camera_init, kBattleView);
    KEST_BIND(battle_view, port_camera_busy);
    KEST_BIND_STANDIN(battle_view, port_input_init, kBattleView);
    KEST_BIND_NEUTRAL(battle_view, port_battle_input, kBattleView);
    KEST_BIND_NEUTRAL(battle_view, port_battle_input_ai, kBattleView);
    KEST_BIND_NEUTRAL(battle_view, port_battle_pointer, kBattleView);
    KEST_BIND_NEUTRAL(battle_view, port_battle_selected_unit_slot, kBattleView);
    KEST_BIND_STANDIN(battle_view, port_map_cursor_set, kBattleView);
    KEST_BIND_NEUTRAL(battle_view, port_feedback_cursor, kBattleView);
    KEST_BIND_NEUTRAL(battle_view, port_battle_draw_field_hud, kBattleView);
    KEST_BIND_NEUTRAL(battle_view, port_battle_draw_top, kBattleView);
    KEST_BIND_NEUTRAL(battle_view, port_menu_draw, kBattleView);
    KEST_BIND_NEUTRAL(battle_view, port_menu_draw_upper, kBattleView);
    KEST_BIND_NEUTRAL(battle_view, port_menu_active, kBattleView);
    KEST_BIND_NEUTRAL(battle_view, port_menu_take_return, kBattleView);
    KEST_BIND_NEUTRAL(battle_view, port_menu_open_battle, kBattleView);

    return b;
}

#undef KEST_BIND
#undef KEST_BIND_STANDIN
#undef KEST_BIND_NEUTRAL

// The game's bindings, made at the first use.
const Bindings& game_bindings()
{
    static const Bindings bindings = bind_game();
    return bindings;
}

// The services a test installed in place of the game's (empty: the game's are in force).
std::optional<ProgramServices> installed;

} // namespace

const ProgramServices& program_game_services()
{
    return game_bindings().services;
}

const ProgramServices& program_services()
{
    return installed ? *installed : game_bindings().services;
}

void program_services_install(const ProgramServices* replacement)
{
    if (replacement != nullptr)
        installed = *replacement;
    else
        installed.reset();
}

const StandinBinding* program_standins(size_t* count)
{
    const Bindings& bindings = game_bindings();
    if (count != nullptr)
        *count = bindings.standins.size();
    return bindings.standins.data();
}
