// The one place that binds the game program's services (program_services.h): each slot gets its owner's function,
// or for a service not built yet a stand-in of the owner's folder or the neutral function of kest::neutral. Every
// stand-in binding is recorded with its owner's folder, so that a test can hold INTERIM.md to what is bound.
#include "game/ai/ai_hooks.h"
#include "game/ai/cpu_build.h"
#include "game/ai/cpu_driver.h"
#include "game/ai/cpu_link.h"
#include "game/ai/cpu_playback.h"
#include "game/ai/cpu_service.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/battle_view/battle_command.h"
#include "game/battle_view/battle_menu.h"
#include "game/battle_view/battle_panel.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/battle_view_shell_interim.h"
#include "game/battle_view/corner_panel.h"
#include "game/battle_view/map_camera.h"
#include "game/battle_view/map_feedback.h"
#include "game/battle_view/map_renderer.h"
#include "game/battle_view/map_view.h"
#include "game/battle_view/match_panel.h"
#include "game/battle_view/menu_draw.h"
#include "game/battle_view/projection.h"
#include "game/battle_view/ui_text.h"
#include "game/battle_view/unit_icons.h"
#include "game/campaign/campaign_event_interim.h"
#include "game/campaign/campaign_music_interim.h"
#include "game/campaign/campaign_shell_interim.h"
#include "game/campaign/campaign_turn_interim.h"
#include "game/campaign/co_experience.h"
#include "game/design/design_shell_interim.h"
#include "game/effects/capture_view.h"
#include "game/effects/cargo_view.h"
#include "game/effects/co_power.h"
#include "game/effects/co_power_functions.h"
#include "game/effects/co_swap_view.h"
#include "game/effects/day_banner.h"
#include "game/effects/dive_view.h"
#include "game/effects/effect_scripts.h"
#include "game/effects/effect_sprites.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/map_animation.h"
#include "game/effects/missile_effects.h"
#include "game/effects/object_effects.h"
#include "game/effects/power_cutin.h"
#include "game/effects/power_hud.h"
#include "game/effects/sprite_anim.h"
#include "game/effects/tile_effects.h"
#include "game/effects/unit_moves.h"
#include "game/effects/volcano.h"
#include "game/front/front_interim.h"
#include "game/front/front_shell_interim.h"
#include "game/intro/intro_shell_interim.h"
#include "game/modes/modes_result_interim.h"
#include "game/modes/modes_shell_interim.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/co_select.h"
#include "game/rules/map_load.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/tile_code_table.h"
#include "game/rules/turn.h"
#include "game/rules/two_front.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/saves/saves_interim.h"
#include "game/saves/saves_shell_interim.h"
#include "game/shell/base/hook_binding.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_startup.h"
#include "game/shell/port/sdl_audio.h"
#include "game/shell/port/sdl_input.h"
#include "game/shell/port/sdl_window.h"
#include "game/shell/program/binding_macros.h"
#include "game/shell/program/load_chain.h"
#include "game/shell/program/program_services.h"
#include "game/sound/audio_sink.h"
#include "game/sound/driver_pack.h"
#include "game/sound/driver_runtime.h"
#include "game/sound/sound_requests.h"

#include <optional>
#include <vector>

namespace {

// The game's services and the list of their stand-in bindings.
struct Bindings {
    // Starts empty, not from a neutral table. A slot that bind_game has no line for gets neither a
    // built nor a neutral function, so a new slot of ProgramServices needs its line there.
    ProgramServices services {};
    std::vector<StandinBinding> standins;
};

Bindings bind_game()
{
    Bindings b;

    // KEST_BIND_REAL takes the address of the global function with the slot's own name, so a name
    // or signature that does not fit stops the build at this line. Nothing is recorded for such a
    // slot.
    KEST_BIND_REAL(b.services.port, port_sdl_display_mode);
    KEST_BIND_REAL(b.services.port, port_sdl_dual);
    KEST_BIND_REAL(b.services.port, port_sdl_open);
    KEST_BIND_REAL(b.services.port, port_sdl_close);
    KEST_BIND_REAL(b.services.port, port_sdl_error);
    KEST_BIND_REAL(b.services.port, port_sdl_title);
    KEST_BIND_REAL(b.services.port, port_sdl_upper);
    KEST_BIND_REAL(b.services.port, port_sdl_present);
    KEST_BIND_REAL(b.services.port, port_sdl_intro_view);
    KEST_BIND_REAL(b.services.port, port_sdl_set_swap_allowed);
    KEST_BIND_REAL(b.services.port, port_sdl_show_bottom);
    KEST_BIND_REAL(b.services.port, port_sdl_showing_upper);
    KEST_BIND_REAL(b.services.port, port_sdl_visible_pixels);
    KEST_BIND_REAL(b.services.port, port_sdl_intro_steps);
    KEST_BIND_REAL(b.services.port, port_sdl_poll);
    KEST_BIND_REAL(b.services.port, port_sdl_take_pointer);
    KEST_BIND_REAL(b.services.port, port_sdl_music);
    KEST_BIND_REAL(b.services.port, port_sdl_effect);
    KEST_BIND_REAL(b.services.port, port_sdl_sound_channels);
    KEST_BIND_REAL(b.services.port, port_sdl_check_sound_pack);

    // The effects' hook table holds the same function (bind_effects), so a new signature has to
    // fit both slots.
    KEST_BIND_REAL(b.services.sound, port_audio_music_fade);

    KEST_BIND_REAL(b.services.ai, PortRetailAi_DailyEnable);
    // The rules reach this function through their own hook as well, so the program and the rules
    // get their answer from the same place.
    KEST_BIND_REAL(b.services.ai, PortRetailAi_DailyPending);
    KEST_BIND_REAL(b.services.ai, PortRetailAi_DailyTick);
    KEST_BIND_REAL(b.services.ai, PortRetailAi_ServiceViewInit);
    KEST_BIND_REAL(b.services.ai, PortRetailAi_ServiceViewDraw);
    KEST_BIND_REAL(b.services.ai, PortRetailAi_HeldDraw);
    KEST_BIND_REAL(b.services.ai, PortRetailAi_ResetPlayback);
    KEST_BIND_REAL(b.services.ai, port_cpu_step);

    KEST_BIND_REAL(b.services.effects, port_day_banner_enable);
    KEST_BIND_REAL(b.services.effects, port_day_banner_active);
    KEST_BIND_REAL(b.services.effects, port_day_banner_input);
    KEST_BIND_REAL(b.services.effects, port_day_banner_draw);
    KEST_BIND_REAL(b.services.effects, PortRetailAi_CargoTick);
    KEST_BIND_REAL(b.services.effects, PortRetailAi_DiveViewDraw);
    KEST_BIND_REAL(b.services.effects, PortRetailAi_CaptureViewDraw);
    // The battle view's hook table holds this function too. Calling it through both tables in one
    // frame would run it twice.
    KEST_BIND_REAL(b.services.effects, port_map_animation_tick);
    // Bound in three places: here, in the rules' table and in the battle view's table. Replacing
    // it in one of them alone would let their frame counts drift apart.
    KEST_BIND_REAL(b.services.effects, MainLoop_GetFrameCount);
    KEST_BIND_REAL(b.services.effects, port_power_present_enable);
    KEST_BIND_REAL(b.services.effects, port_power_present_dual);
    KEST_BIND_REAL(b.services.effects, port_power_present_active);
    KEST_BIND_REAL(b.services.effects, port_power_present_input);
    KEST_BIND_REAL(b.services.effects, port_power_present_draw);
    KEST_BIND_REAL(b.services.effects, port_power_present_draw_upper);
    KEST_BIND_REAL(b.services.effects, port_power_present_capture_map);
    KEST_BIND_REAL(b.services.effects, port_power_present_capture_upper);

    KEST_BIND_NEUTRAL(b.standins, b.services.cutscene, port_cutscene_enable, kOwnerCutscene);
    KEST_BIND_NEUTRAL(b.standins, b.services.cutscene, port_cutscene_map_transitions, kOwnerCutscene);
    // Neutral, so it answers zero and callers see no cutscene running, whatever was passed to the
    // other slots of this group. The rules' and the effects' tables bind the same service as
    // neutral. Once it is built, all three lines have to change together, or parts of the game
    // would disagree on whether a scene is running.
    KEST_BIND_NEUTRAL(b.standins, b.services.cutscene, port_cutscene_active, kOwnerCutscene);
    KEST_BIND_NEUTRAL(b.standins, b.services.cutscene, port_cutscene_draw, kOwnerCutscene);
    KEST_BIND_NEUTRAL(b.standins, b.services.cutscene, port_cutscene_capture_map, kOwnerCutscene);
    KEST_BIND_NEUTRAL(b.standins, b.services.cutscene, port_cutscene_reset, kOwnerCutscene);

    KEST_BIND_NEUTRAL(b.standins, b.services.front, port_front_dual, kOwnerFront);
    KEST_BIND_NEUTRAL(b.standins, b.services.front, port_front_intro_enable, kOwnerFront);
    KEST_BIND_STANDIN(b.standins, b.services.front, port_front_init, kOwnerFront);
    KEST_BIND_NEUTRAL(b.standins, b.services.front, port_front_close, kOwnerFront);
    // In this and the next two slots the zero is read as a value and not just as "no": screen 0,
    // selection 0 and map id 0.
    KEST_BIND_NEUTRAL(b.standins, b.services.front, port_front_screen, kOwnerFront);
    KEST_BIND_NEUTRAL(b.standins, b.services.front, port_front_selection, kOwnerFront);
    KEST_BIND_NEUTRAL(b.standins, b.services.front, port_front_map_id, kOwnerFront);
    KEST_BIND_NEUTRAL(b.standins, b.services.front, port_front_input, kOwnerFront);
    KEST_BIND_NEUTRAL(b.standins, b.services.front, port_front_pointer, kOwnerFront);
    KEST_BIND_STANDIN(b.standins, b.services.front, port_front_draw, kOwnerFront);
    KEST_BIND_STANDIN(b.standins, b.services.front, port_front_draw_top, kOwnerFront);
    KEST_BIND_STANDIN(b.standins, b.services.front, port_front_music, kOwnerFront);
    // With this at zero the intro reads as not running, which agrees with the neutral frame and
    // step slots below. A built version has to replace the three together.
    KEST_BIND_NEUTRAL(b.standins, b.services.front, port_front_intro_active, kOwnerFront);
    KEST_BIND_NEUTRAL(b.standins, b.services.front, port_front_intro_frame, kOwnerFront);
    KEST_BIND_NEUTRAL(b.standins, b.services.front, port_front_intro_steps, kOwnerFront);
    KEST_BIND_STANDIN(b.standins, b.services.front, port_front_screen_swap_allowed, kOwnerFront);
    KEST_BIND_NEUTRAL(b.standins, b.services.front, port_front_sound_channels, kOwnerFront);
    KEST_BIND_NEUTRAL(b.standins, b.services.front, port_front_resume, kOwnerFront);

    KEST_BIND_STANDIN(b.standins, b.services.modes, port_front_result_music, kOwnerModes);
    // The owner is the last argument and does not follow from the prefix: this port_front_ service
    // belongs to game/modes, and others further down to game/design and game/campaign. A test
    // holds INTERIM.md to the recorded folder, so a wrong owner here shows up there.
    KEST_BIND_NEUTRAL(b.standins, b.services.modes, port_front_apply_setup, kOwnerModes);
    KEST_BIND_STANDIN(b.standins, b.services.modes, port_front_prepare_two_maps, kOwnerModes);
    KEST_BIND_NEUTRAL(b.standins, b.services.modes, port_front_war_picker_active, kOwnerModes);
    KEST_BIND_NEUTRAL(b.standins, b.services.modes, port_front_war_picker_input, kOwnerModes);
    KEST_BIND_NEUTRAL(b.standins, b.services.modes, port_front_war_picker_click, kOwnerModes);
    KEST_BIND_STANDIN(b.standins, b.services.modes, port_front_war_picker_draw, kOwnerModes);
    KEST_BIND_NEUTRAL(b.standins, b.services.modes, port_front_war_return, kOwnerModes);
    KEST_BIND_NEUTRAL(b.standins, b.services.modes, port_front_war_table, kOwnerModes);
    KEST_BIND_STANDIN(b.standins, b.services.modes, port_war_prepare, kOwnerModes);
    KEST_BIND_NEUTRAL(b.standins, b.services.modes, port_war_record_result, kOwnerModes);
    // The battle view's table binds this service as neutral too; both have to change when it is
    // built.
    KEST_BIND_NEUTRAL(b.standins, b.services.modes, port_war_setup_active, kOwnerModes);
    KEST_BIND_NEUTRAL(b.standins, b.services.modes, port_front_survival_exit, kOwnerModes);
    KEST_BIND_NEUTRAL(b.standins, b.services.modes, port_front_survival_next, kOwnerModes);
    KEST_BIND_NEUTRAL(b.standins, b.services.modes, port_front_survival_summary, kOwnerModes);
    KEST_BIND_NEUTRAL(b.standins, b.services.modes, port_survival_abandon, kOwnerModes);
    KEST_BIND_NEUTRAL(b.standins, b.services.modes, port_survival_tick, kOwnerModes);
    KEST_BIND_STANDIN(b.standins, b.services.modes, port_survival_finish, kOwnerModes);
    KEST_BIND_STANDIN(b.standins, b.services.modes, port_survival_prepare, kOwnerModes);

    KEST_BIND_STANDIN(b.standins, b.services.design, port_front_prepare_design_battle, kOwnerDesign);
    // Neutral, so telling the design side about a failed launch has no effect, and neither does
    // the return slot below.
    KEST_BIND_NEUTRAL(b.standins, b.services.design, port_front_design_launch_failed, kOwnerDesign);
    KEST_BIND_NEUTRAL(b.standins, b.services.design, port_front_return_to_design, kOwnerDesign);

    KEST_BIND_STANDIN(b.standins, b.services.intro, port_boot_sequence_begin, kOwnerIntro);
    // Answers zero without looking at anything, so the boot sequence reads as finished even
    // straight after port_boot_sequence_begin. A caller that waits for its end goes on at once.
    KEST_BIND_NEUTRAL(b.standins, b.services.intro, port_boot_sequence_active, kOwnerIntro);
    KEST_BIND_STANDIN(b.standins, b.services.intro, port_boot_sequence_step, kOwnerIntro);
    KEST_BIND_NEUTRAL(b.standins, b.services.intro, port_boot_sequence_input, kOwnerIntro);
    KEST_BIND_STANDIN(b.standins, b.services.intro, port_boot_sequence_music, kOwnerIntro);
    KEST_BIND_STANDIN(b.standins, b.services.intro, port_boot_sequence_draw, kOwnerIntro);
    KEST_BIND_NEUTRAL(b.standins, b.services.intro, port_boot_sequence_scene, kOwnerIntro);
    KEST_BIND_STANDIN(b.standins, b.services.intro, port_boot_sequence_error, kOwnerIntro);
    KEST_BIND_STANDIN(b.standins, b.services.intro, port_boot_sequence_close, kOwnerIntro);

    KEST_BIND_STANDIN(b.standins, b.services.saves, port_retail_save_enabled, kOwnerSaves);
    KEST_BIND_STANDIN(b.standins, b.services.saves, port_retail_save_prepare, kOwnerSaves);
    KEST_BIND_NEUTRAL(b.standins, b.services.saves, port_retail_progress_load, kOwnerSaves);
    KEST_BIND_STANDIN(b.standins, b.services.saves, port_retail_save_read, kOwnerSaves);
    KEST_BIND_STANDIN(b.standins, b.services.saves, port_retail_save_install, kOwnerSaves);
    KEST_BIND_STANDIN(b.standins, b.services.saves, port_retail_save_message, kOwnerSaves);
    // Load and save are neutral as a pair: the load brings nothing in and the save puts nothing
    // out, so play counters do not outlast a run through these slots.
    KEST_BIND_NEUTRAL(b.standins, b.services.saves, port_play_counters_load, kOwnerSaves);
    KEST_BIND_NEUTRAL(b.standins, b.services.saves, port_play_counters_save, kOwnerSaves);
    KEST_BIND_NEUTRAL(b.standins, b.services.saves, port_campaign_progress_open, kOwnerSaves);
    KEST_BIND_STANDIN(b.standins, b.services.saves, port_battle_save_import_retail, kOwnerSaves);
    KEST_BIND_STANDIN(b.standins, b.services.saves, port_battle_save_load, kOwnerSaves);
    KEST_BIND_NEUTRAL(b.standins, b.services.saves, port_battle_save_map, kOwnerSaves);
    KEST_BIND_STANDIN(b.standins, b.services.saves, port_battle_save_message, kOwnerSaves);
    KEST_BIND_STANDIN(b.standins, b.services.saves, port_campaign_profile, kOwnerSaves);

    KEST_BIND_STANDIN(b.standins, b.services.campaign, Counter_IncrementCapped, kOwnerCampaign);
    KEST_BIND_STANDIN(b.standins, b.services.campaign, port_campaign_map, kOwnerCampaign);
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_campaign_enable_linked, kOwnerCampaign);
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_front_campaign_unlock_all, kOwnerCampaign);
    KEST_BIND_STANDIN(b.standins, b.services.campaign, port_front_campaign_preview, kOwnerCampaign);
    // The rules have their own slot for this reset, also neutral. A built version bound only here
    // would not be reached when the rules start the reset.
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_campaign_reset, kOwnerCampaign);
    KEST_BIND_STANDIN(b.standins, b.services.campaign, port_campaign_prepare, kOwnerCampaign);
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_campaign_begin, kOwnerCampaign);
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_campaign_resume, kOwnerCampaign);
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_campaign_apply_setup, kOwnerCampaign);
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_campaign_setup_active, kOwnerCampaign);
    // Neutral here and in the rules' table, so both the program and the rules see a campaign that
    // is not busy and have nothing to wait for.
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_campaign_busy, kOwnerCampaign);
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_campaign_tick, kOwnerCampaign);
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_campaign_draw, kOwnerCampaign);
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_campaign_draw_field_scene, kOwnerCampaign);
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_campaign_draw_upper, kOwnerCampaign);
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_campaign_leave, kOwnerCampaign);
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_campaign_return, kOwnerCampaign);
    // This and the next survival service belong to the campaign folder, while the other survival
    // slots of the program sit in the modes group above.
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_survival_events_begin, kOwnerCampaign);
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_survival_intro_active, kOwnerCampaign);
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_front_hard_picker_active, kOwnerCampaign);
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_front_hard_picker_input, kOwnerCampaign);
    KEST_BIND_NEUTRAL(b.standins, b.services.campaign, port_front_hard_picker_click, kOwnerCampaign);
    KEST_BIND_STANDIN(b.standins, b.services.campaign, port_front_hard_picker_draw, kOwnerCampaign);

    // The rules' services are all built, so this group adds nothing to the list.
    KEST_BIND_REAL(b.services.rules, port_battle_prepare_direct);
    KEST_BIND_REAL(b.services.rules, port_co_select);
    KEST_BIND_REAL(b.services.rules, port_battle_music);
    KEST_BIND_REAL(b.services.rules, port_turn_start_battle);
    KEST_BIND_REAL(b.services.rules, port_player_ui_take_dirty);
    KEST_BIND_REAL(b.services.rules, port_two_front_begin);
    KEST_BIND_REAL(b.services.rules, port_two_front_resolve);
    KEST_BIND_REAL(b.services.rules, port_two_front_active);
    KEST_BIND_REAL(b.services.rules, port_two_front_current);
    KEST_BIND_REAL(b.services.rules, port_two_front_other_open);
    KEST_BIND_REAL(b.services.rules, port_battle_prepare_two_maps);
    KEST_BIND_REAL(b.services.rules, port_match_start);
    KEST_BIND_REAL(b.services.rules, port_match_result_enable);
    KEST_BIND_REAL(b.services.rules, port_match_check);
    KEST_BIND_REAL(b.services.rules, port_match_finished);
    KEST_BIND_REAL(b.services.rules, port_match_winner);
    KEST_BIND_REAL(b.services.rules, port_match_input);
    KEST_BIND_REAL(b.services.rules, port_match_reset);

    KEST_BIND_REAL(b.services.battle_view, port_map_view_init);
    // The single-map and the paired start are separate slots, and port_map_view_draw_other goes
    // with the paired one; a replacement table should cover them together.
    KEST_BIND_REAL(b.services.battle_view, port_map_view_init_pair);
    KEST_BIND_REAL(b.services.battle_view, port_map_view_draw_other);
    KEST_BIND_REAL(b.services.battle_view, port_map_camera_follow);
    KEST_BIND_REAL(b.services.battle_view, port_map_camera_draw_current);
    KEST_BIND_REAL(b.services.battle_view, port_map_camera_init);
    KEST_BIND_REAL(b.services.battle_view, port_camera_busy);
    KEST_BIND_REAL(b.services.battle_view, port_input_init);
    KEST_BIND_REAL(b.services.battle_view, port_battle_input);
    KEST_BIND_REAL(b.services.battle_view, port_battle_input_ai);
    KEST_BIND_REAL(b.services.battle_view, port_battle_pointer);
    KEST_BIND_REAL(b.services.battle_view, port_battle_selected_unit_slot);
    // The one slot of this group without a built function, and so the last entry of the list: {
    // "port_map_cursor_set", "game/battle_view" }.
    KEST_BIND_STANDIN(b.standins, b.services.battle_view, port_map_cursor_set, kOwnerBattleView);
    KEST_BIND_REAL(b.services.battle_view, port_feedback_cursor);
    KEST_BIND_REAL(b.services.battle_view, port_battle_draw_field_hud);
    KEST_BIND_REAL(b.services.battle_view, port_battle_draw_top);
    KEST_BIND_REAL(b.services.battle_view, port_menu_draw);
    KEST_BIND_REAL(b.services.battle_view, port_menu_draw_upper);
    KEST_BIND_REAL(b.services.battle_view, port_menu_active);
    KEST_BIND_REAL(b.services.battle_view, port_menu_take_return);
    KEST_BIND_REAL(b.services.battle_view, port_menu_open_battle);
    KEST_BIND_REAL(b.services.battle_view, port_match_draw);
    KEST_BIND_REAL(b.services.battle_view, port_match_draw_upper);

    // Returning by value is fine here: the table holds addresses of functions, which do not depend
    // on where the struct lives.
    return b;
}

// The game's bindings, made at the first use.
const Bindings& game_bindings()
{
    // The first caller runs bind_game and later callers get the same object; C++ guards this first
    // initialisation against concurrent callers. Building on demand also makes the result
    // independent of the order in which the static objects of different source files are set up.
    static const Bindings bindings = bind_game();
    return bindings;
}

// The services a test installed in place of the game's (empty: the game's are in force).
std::optional<ProgramServices> installed;

} // namespace

// Looks past an installed replacement. A test can therefore copy the game's table, change a few
// slots and install the copy, also while another replacement is in force.
const ProgramServices& program_game_services()
{
    return game_bindings().services;
}

// This is the lookup that honours a replacement. The reference leads either to the game's table,
// which stays as it is, or into `installed`, which the next install overwrites or destroys. Ask
// again after an install rather than keeping the reference.
const ProgramServices& program_services()
{
    // With a replacement in force the game's bindings are not touched, so they need not have been
    // built at all.
    return installed ? *installed : game_bindings().services;
}

// Puts a copy of the caller's struct in force, so the struct itself may go away afterwards, but
// the functions it points to must stay. Null brings the game's services back. A replacement counts
// as a whole: a slot it leaves empty is not filled from the game's table, and a second install
// does not merge with the first.
void program_services_install(const ProgramServices* replacement)
{
    if (replacement != nullptr)
        installed = *replacement;
    else
        installed.reset();
}

// Describes the game's own bindings even while a replacement is installed. The answer points to
// the first of *count entries in binding order and stays good for the life of the program, because
// the list is not changed after it was built. There is no end marker.
const StandinBinding* program_standins(size_t* count)
{
    const Bindings& bindings = game_bindings();
    // A null `count` is accepted, but the caller then has to know the length from elsewhere.
    if (count != nullptr)
        *count = bindings.standins.size();
    return bindings.standins.data();
}

// --- The hook tables of the lower layers --------------------------------------------------------------------------

namespace {

// The stand-ins bound by the last binding.
std::vector<StandinBinding> standins;

void bind_rules()
{
    // Starting from the neutral table means that a slot without a line below keeps that table's
    // entry. Such a slot is not recorded, so the list does not reveal a forgotten line.
    RulesHooks h = rules_neutral_hooks();
    KEST_BIND_REAL(h, PortRetailAi_LiveMapReset);
    KEST_BIND_REAL(h, port_cpu_reset_profile);
    KEST_BIND_REAL(h, PortRetailAi_DailyPending);
    KEST_BIND_REAL(h, PortRetailAi_DailyQueue);
    KEST_BIND_REAL(h, PortRetailAi_TurnRecord);
    KEST_BIND_REAL(h, PortRetailAi_Reset);
    KEST_BIND_REAL(h, MapUnit_ResetAiState);
    KEST_BIND_REAL(h, Player_ResetUnitsAiState);
    KEST_BIND_REAL(h, port_battle_path_clear);
    KEST_BIND_REAL(h, port_battle_selection_active);
    KEST_BIND_REAL(h, port_menu_close);
    KEST_BIND_REAL(h, port_battle_cancel);
    KEST_BIND_REAL(h, Palette_LoadPlayerArmyBgRow);
    KEST_BIND_REAL(h, port_corner_panel_reset);
    KEST_BIND_REAL(h, port_map_camera_reset_preset);
    KEST_BIND_REAL(h, port_battle_motion_active);
    KEST_BIND_REAL(h, port_menu_active);
    // The effects' table and the program's services hold the same function, so all three wait for
    // the same camera.
    KEST_BIND_REAL(h, port_camera_busy);
    // The first recorded line of the hook tables, so entry 0 of port_bound_standins is {
    // "port_campaign_music", "game/campaign" }.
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
    // Built, although the campaign services around it are not. An owner's folder can thus have
    // built and recorded services side by side.
    KEST_BIND_REAL(h, Co_GetExperience);
    KEST_BIND_REAL(h, Co_SetExperience);
    KEST_BIND_NEUTRAL(standins, h, port_cutscene_active, kOwnerCutscene);
    KEST_BIND_NEUTRAL(standins, h, port_cutscene_begin, kOwnerCutscene);
    KEST_BIND_NEUTRAL(standins, h, port_cutscene_reset, kOwnerCutscene);
    KEST_BIND_NEUTRAL(standins, h, port_design_refit_map, kOwnerDesign);
    KEST_BIND_REAL(h, PortTile_UnitDestroyedEffect);
    KEST_BIND_REAL(h, port_power_charge_battle);
    KEST_BIND_REAL(h, port_power_activate);
    KEST_BIND_REAL(h, port_power_present_active);
    KEST_BIND_REAL(h, port_power_swap_start);
    KEST_BIND_REAL(h, Co_GetTagRecord);
    KEST_BIND_REAL(h, port_day_banner_reset);
    KEST_BIND_REAL(h, port_day_banner_active);
    KEST_BIND_REAL(h, port_day_banner_start);
    KEST_BIND_REAL(h, port_power_refresh_units);
    KEST_BIND_REAL(h, port_power_start_turn);
    KEST_BIND_REAL(h, port_power_reset);
    KEST_BIND_REAL(h, PortRetailAi_CaptureViewPending);
    KEST_BIND_REAL(h, PortRetailAi_CaptureViewReset);
    KEST_BIND_REAL(h, MainLoop_GetFrameCount);
    KEST_BIND_STANDIN(standins, h, GameFlag_IsSet, kOwnerFront);
    KEST_BIND_NEUTRAL(standins, h, port_survival_budget_spent, kOwnerModes);
    KEST_BIND_STANDIN(standins, h, port_front_result_reset, kOwnerModes);
    KEST_BIND_STANDIN(standins, h, port_front_result_start, kOwnerModes);
    KEST_BIND_STANDIN(standins, h, port_front_result_input, kOwnerModes);
    // Bound as neutral once more in bind_battle_view. The list keeps one entry per slot and does
    // not merge them: this service stands at index 20 from here and at index 23 from there.
    KEST_BIND_NEUTRAL(standins, h, port_front_result_scorecard, kOwnerModes);
    KEST_BIND_STANDIN(standins, h, port_front_result_score_ready, kOwnerModes);
    KEST_BIND_STANDIN(standins, h, port_campaign_profile, kOwnerSaves);
    KEST_BIND_REAL(h, port_native_presentation_load);
    KEST_BIND_REAL(h, Sound_PlaySe);
    // Three hook tables hold this function (the rules, the battle view and the effects), so a
    // sound asked for by any of them takes the same path.
    KEST_BIND_REAL(h, port_unit_audio_effect);
    KEST_BIND_REAL(h, port_unit_audio_sound);
    // The installation comes last, when the slots are set. `h` is a local variable and ends with
    // this function.
    rules_install_hooks(&h);
}

// Gives the battle view its way to the effects, the sound and the computer player, and records 25
// entries for services of the campaign, cutscene, modes, front and saves folders.
void bind_battle_view()
{
    BattleViewHooks h = battle_view_neutral_hooks();
    KEST_BIND_NEUTRAL(standins, h, port_front_result_scorecard, kOwnerModes);
    KEST_BIND_NEUTRAL(standins, h, port_front_result_draw, kOwnerModes);
    KEST_BIND_NEUTRAL(standins, h, port_front_result_draw_score, kOwnerModes);
    KEST_BIND_NEUTRAL(standins, h, port_campaign_experience_draw, kOwnerCampaign);
    KEST_BIND_REAL(h, port_unit_audio_effect);
    KEST_BIND_REAL(h, port_power_draw_upper_number);
    KEST_BIND_REAL(h, port_power_can_activate);
    KEST_BIND_REAL(h, port_power_can_tag);
    KEST_BIND_REAL(h, port_unit_audio_map_step);
    KEST_BIND_REAL(h, port_unit_audio_move);
    KEST_BIND_REAL(h, port_unit_audio_stop);
    KEST_BIND_REAL(h, port_unit_show_step);
    KEST_BIND_NEUTRAL(standins, h, port_cutscene_input, kOwnerCutscene);
    KEST_BIND_REAL(h, PortRetailAi_CaptureViewInit);
    // The battle view does not use the picture task that the start answers.
    h.PortCapture_StartDisplay = [](int32_t x, int32_t y, uint32_t before, uint32_t after, uint32_t player) {
        // The slot returns nothing while the function answers a task, so its plain address would
        // not fit the slot. The wrapper drops the answer. It is assigned without a macro and not
        // recorded, because a built function stands behind it.
        PortCapture_StartDisplay(x, y, before, after, player);
    };
    KEST_BIND_REAL(h, PortCapture_CompleteSound);
    KEST_BIND_REAL(h, PortTile_DeleteStart);
    KEST_BIND_NEUTRAL(standins, h, port_campaign_selected, kOwnerCampaign);
    KEST_BIND_NEUTRAL(standins, h, port_campaign_setup_active, kOwnerCampaign);
    KEST_BIND_NEUTRAL(standins, h, port_campaign_active, kOwnerCampaign);
    KEST_BIND_NEUTRAL(standins, h, port_campaign_check_pointer, kOwnerCampaign);
    // The searches for targets here and the attack below are neutral together. They belong in one
    // change: a search that finds a target is of no use while the attack slot does nothing.
    KEST_BIND_NEUTRAL(standins, h, port_campaign_object_target, kOwnerCampaign);
    KEST_BIND_NEUTRAL(standins, h, port_campaign_find_pipe_target, kOwnerCampaign);
    KEST_BIND_NEUTRAL(standins, h, port_campaign_object_attack, kOwnerCampaign);
    KEST_BIND_NEUTRAL(standins, h, port_campaign_satellite_can_launch, kOwnerCampaign);
    KEST_BIND_NEUTRAL(standins, h, port_campaign_satellite_launch, kOwnerCampaign);
    // The effects' table has its own neutral slot for this service, so a built version needs a
    // line in both.
    KEST_BIND_NEUTRAL(standins, h, MapScript_RunList10, kOwnerCampaign);
    KEST_BIND_NEUTRAL(standins, h, port_war_setup_active, kOwnerModes);
    KEST_BIND_REAL(h, PortRetailAi_CursorPosition);
    KEST_BIND_NEUTRAL(standins, h, port_campaign_menu, kOwnerCampaign);
    KEST_BIND_STANDIN(standins, h, port_battle_save_message, kOwnerSaves);
    KEST_BIND_STANDIN(standins, h, port_campaign_profile, kOwnerSaves);
    KEST_BIND_REAL(h, port_power_activate);
    KEST_BIND_REAL(h, PortRetailAi_CaptureViewPending);
    KEST_BIND_NEUTRAL(standins, h, port_cutscene_enable, kOwnerCutscene);
    KEST_BIND_STANDIN(standins, h, GameFlag_IsSet, kOwnerFront);
    // The battle view gets only the reading side of the experience; the writing function is bound
    // in the rules' table alone.
    KEST_BIND_REAL(h, Co_GetExperience);
    KEST_BIND_REAL(h, port_power_draw_army_icon);
    KEST_BIND_REAL(h, port_power_draw_upper_hud);
    KEST_BIND_REAL(h, port_power_draw_hud);
    KEST_BIND_STANDIN(standins, h, port_front_battle_background, kOwnerFront);
    KEST_BIND_NEUTRAL(standins, h, port_survival_active, kOwnerModes);
    KEST_BIND_NEUTRAL(standins, h, port_survival_course_mode, kOwnerModes);
    KEST_BIND_NEUTRAL(standins, h, port_survival_remaining, kOwnerModes);
    // From here to the tile slots the functions come from the map animation of the effects. Treat
    // binding, start, tick and drawing as one set: a neutral function in the middle would leave
    // the built ones without the step they follow.
    KEST_BIND_REAL(h, port_map_animation_bind);
    KEST_BIND_REAL(h, port_map_animation_init);
    KEST_BIND_REAL(h, port_map_animation_tick);
    KEST_BIND_REAL(h, MainLoop_GetFrameCount);
    KEST_BIND_REAL(h, port_map_animation_terrain);
    KEST_BIND_REAL(h, port_map_animation_units);
    KEST_BIND_REAL(h, port_map_animation_tall);
    KEST_BIND_REAL(h, port_map_animation_marks);
    KEST_BIND_REAL(h, port_map_animation_palette);
    KEST_BIND_REAL(h, port_map_animation_hq_tiles);
    KEST_BIND_REAL(h, port_map_animation_ground_tiles);
    KEST_BIND_REAL(h, port_map_ground_model);
    KEST_BIND_REAL(h, Unit3d_GetTextureOffset);
    KEST_BIND_REAL(h, port_map_moving_draw);
    KEST_BIND_REAL(h, port_map_moving_draw_retail);
    KEST_BIND_REAL(h, port_unit_animation_sprites);
    KEST_BIND_REAL(h, PortVolcano_DrawOther);
    KEST_BIND_REAL(h, PortRetailAi_CargoPose);
    // Later changes to `h` would have no certain effect, so a new slot has to be set above this
    // line.
    battle_view_install_hooks(&h);
}

// Gives the effects what they need from the battle view, the computer player, the sound and the
// rules, and records 7 entries: the cutscene query, five event text services and the map script.
void bind_effects()
{
    EffectsHooks h = effects_neutral_hooks();
    KEST_BIND_REAL(h, Sound_PlaySe);
    KEST_BIND_REAL(h, port_unit_audio_effect);
    KEST_BIND_NEUTRAL(standins, h, port_cutscene_active, kOwnerCutscene);
    // The battle view's own function, the same one that the rules' table holds, so the effects and
    // the rules agree on whether a selection is open.
    KEST_BIND_REAL(h, port_battle_selection_active);
    KEST_BIND_REAL(h, port_ui_text);
    // These five services have names that start with port_front_ but belong to the campaign
    // folder, which is the owner recorded for them.
    KEST_BIND_STANDIN(standins, h, port_front_event_context, kOwnerCampaign);
    KEST_BIND_STANDIN(standins, h, port_front_event_text, kOwnerCampaign);
    KEST_BIND_STANDIN(standins, h, port_front_event_input, kOwnerCampaign);
    KEST_BIND_STANDIN(standins, h, port_front_event_close, kOwnerCampaign);
    KEST_BIND_STANDIN(standins, h, port_front_event_draw, kOwnerCampaign);
    KEST_BIND_REAL(h, port_audio_music_fade);
    KEST_BIND_REAL(h, port_map_camera_draw_current);
    KEST_BIND_REAL(h, port_map_camera_follow);
    // The computer player's table holds this function too, so both scroll the same camera.
    KEST_BIND_REAL(h, port_camera_scroll_tile);
    KEST_BIND_REAL(h, port_camera_busy);
    KEST_BIND_REAL(h, port_map_camera_point);
    KEST_BIND_REAL(h, port_map_camera_effect_cell);
    KEST_BIND_NEUTRAL(standins, h, MapScript_RunList10, kOwnerCampaign);
    KEST_BIND_REAL(h, PortRetailAi_FinishUnitAction);
    KEST_BIND_REAL(h, PortRetailAi_HeldStart);
    KEST_BIND_REAL(h, PortRetailAi_HeldPending);
    KEST_BIND_REAL(h, PortRetailAi_HeldReset);
    KEST_BIND_REAL(h, PortRetailAi_HeldReady);
    KEST_BIND_REAL(h, PortRetailAiSprite_Draw);
    KEST_BIND_REAL(h, MapView_ScrollToPixel);
    KEST_BIND_REAL(h, port_unit_show_step);
    KEST_BIND_REAL(h, port_audio_sub);
    KEST_BIND_REAL(h, port_audio_sub_stop);
    KEST_BIND_REAL(h, MapView_FindScroll);
    KEST_BIND_REAL(h, port_map_camera_airborne_cell);
    KEST_BIND_REAL(h, Combat_WriteBackAttacker);
    // The macro needs one name for the slot and the function, so this name can be changed only in
    // both places at once.
    KEST_BIND_REAL(h, func_020dd138);
    effects_install_hooks(&h);
}

// The computer player's services of the battle view, the map effects and the sound.
void bind_ai()
{
    // The last of the four hook tables. It records a single entry, EventScript_IsRunning, which
    // therefore closes the list.
    AiHooks h = ai_neutral_hooks();
    KEST_BIND_REAL(h, port_camera_ai_control);
    KEST_BIND_REAL(h, port_camera_scroll_tile);
    KEST_BIND_REAL(h, port_battle_play_recorded);
    KEST_BIND_REAL(h, port_battle_forced_wait);
    KEST_BIND_REAL(h, port_battle_motion_position);
    KEST_BIND_REAL(h, PortRetailAi_CaptureViewInit);
    KEST_BIND_REAL(h, PortRetailAi_DiveViewInit);
    KEST_BIND_REAL(h, PortRetailAi_CaptureViewReady);
    KEST_BIND_REAL(h, PortRetailAi_DiveViewReady);
    KEST_BIND_REAL(h, PortRetailAi_CargoReady);
    KEST_BIND_REAL(h, PortRetailAi_CargoReset);
    KEST_BIND_REAL(h, PortRetailAi_DiveViewReset);
    KEST_BIND_REAL(h, PortRetailAi_CargoStart);
    KEST_BIND_REAL(h, PortRetailAi_CargoPending);
    KEST_BIND_REAL(h, PortRetailAi_DiveViewStart);
    KEST_BIND_REAL(h, PortRetailAi_DiveViewPending);
    // The playback does not keep the object attack's task.
    h.PortRetailAi_ActingUnit_AttackObject = [](int32_t x, int32_t y, uint32_t origin) {
        // Turns the task pointer into a plain yes or no: 1 when the attack started a task, 0 when
        // it answered null. The origin arrives with 32 bits and is passed on with 16, so only its
        // low half counts; 0x00010005 would arrive as 5.
        return PortRetailAi_ActingUnit_AttackObject(x, y, static_cast<uint16_t>(origin)) != nullptr ? 1 : 0;
    };
    KEST_BIND_REAL(h, PortBlast_SiloStart);
    KEST_BIND_REAL(h, PortBlast_BombStart);
    // The playback hands over the victim's record; the tile effects take its slot.
    h.PortTile_ZadideStart = [](UnitRecord* victim) {
        // The battle is looked up at each call and not when the table is built, since hooks are
        // bound before a battle exists.
        const BattleState* state = port_current_battle();
        // Without a victim or a current battle the answer is 0 and no effect is started. Otherwise
        // the record is turned into its slot within the current battle, so `victim` has to be a
        // record of that battle.
        return victim != nullptr && state != nullptr ? PortTile_ZadideStart(rules::slot_of(*state, victim)) : 0;
    };
    // The capture presentation's start answers its task; the playback only starts it.
    h.PortCapture_StartDisplay = [](int32_t x, int32_t y, uint32_t before, uint32_t after, uint32_t player) {
        // The same wrapper as in the battle view's table: it discards the task so that the
        // function fits a slot without an answer.
        PortCapture_StartDisplay(x, y, before, after, player);
    };
    KEST_BIND_REAL(h, PortCapture_CompleteSound);
    KEST_BIND_REAL(h, port_audio_sub);
    KEST_BIND_REAL(h, PortRetailAiSprite_Init);
    KEST_BIND_REAL(h, PortRetailAiSprite_SetAnimation);
    KEST_BIND_REAL(h, PortRetailAiSprite_Advance);
    KEST_BIND_REAL(h, port_map_camera_point);
    // Answers zero, so the computer player sees no event script running and does not wait for one.
    KEST_BIND_NEUTRAL(standins, h, EventScript_IsRunning, kOwnerCampaign);
    ai_install_hooks(&h);
}

// The map effects' functions that the effect scripts call, handed to the effect files before they are loaded.
void bind_effect_script_functions()
{
    // The functions arrive here as a finished set, so a new effect function is added where
    // port_effect_script_functions builds it and not in this file.
    const EffectScriptFunctions functions = port_effect_script_functions();
    port_effect_script_functions_install(&functions);
}

// The CO power functions of the map effects, handed to the commander rules before they are loaded.
void bind_co_power_functions()
{
    // Starts empty; the expansion below fills one member for each entry of
    // KEST_CO_POWER_FUNCTIONS.
    CoPowerFunctions functions {};
// The list supplies a name and an address for each function. This use needs only the name, for the
// member and for the global function of that same name, and ignores the address.
#define KEST_BIND_CO_POWER_FUNCTION(name, address) functions.name = &::name;
    // One expansion handles the whole list, so a function added to the list is bound here without
    // an edit, provided that CoPowerFunctions has a member of that name.
    KEST_CO_POWER_FUNCTIONS(KEST_BIND_CO_POWER_FUNCTION)
#undef KEST_BIND_CO_POWER_FUNCTION
    port_co_power_functions_install(&functions);
}

// Connects the audio port to the sound driver. All twelve slots get built functions, so nothing is
// recorded.
void bind_audio_device()
{
    SoundDriverServices driver {};
    // Assigned by hand because KEST_BIND_REAL expects the slot and the function to share a name:
    // for the slot `open` it would take the address of ::open and not of kest_driver_open.
    driver.open = &kest_driver_open;
    driver.close = &kest_driver_close;
    driver.memory = &kest_driver_memory;
    driver.channels = &kest_driver_channels;
    driver.runtime_open = &kest_driver_runtime_open;
    driver.runtime_close = &kest_driver_runtime_close;
    driver.runtime_effect_active = &kest_driver_runtime_effect_active;
    driver.runtime_missing = &kest_driver_runtime_missing;
    driver.runtime_mix = &kest_driver_runtime_mix;
    driver.runtime_request = &kest_driver_runtime_request;
    driver.runtime_requests = &kest_driver_runtime_requests;
    // The sink belongs to the audio sink's code and not to the driver, hence the different prefix.
    driver.set_sink = &port_audio_set_sink;
    port_sdl_bind_sound_services(&driver);
}

} // namespace

// Installs the hook tables, the function sets and the sound services, and has to run before the
// effect files and the commander rules are loaded, since these use the functions handed over here.
// It can be called again. The four table binders record 23 + 25 + 7 + 1 = 56 entries, and the
// remaining three record none.
void port_bind_hooks()
{
    // The binders only append. Without this a second call would leave 112 entries, each of them
    // twice.
    standins.clear();
    bind_rules();
    bind_battle_view();
    bind_effects();
    bind_ai();
    // This and the next call fill sets of functions and not hook tables, so they do not affect the
    // list.
    bind_co_power_functions();
    bind_effect_script_functions();
    bind_audio_device();
    // The rules' part of the main-menu preparation (the prepared-data layer cannot name the rules).
    const StartupRuleHooks startup = { port_battle_mark_no_battle, TileCodeTable_Load };
    // Passes the two rules functions in the order of the struct's members; the initialiser is
    // positional, so a change of the member order has to be followed in the line above.
    port_startup_rule_hooks_install(&startup);
    // The computer player's purchases scroll the battle view's camera to the production site.
    gAiScrollToSite = PortRetailAi_ScrollToSite;
    // This pointer and the one set before it are plain globals and not slots of AiHooks, so
    // bind_ai does not cover them. They are set as a pair so that the question about a pending
    // scroll goes to the same code that starts it.
    gAiScrollPending = PortRetailAi_ScrollPending;
}

// Covers the hook tables only; the program's services have their own list behind program_standins.
// It is empty before the first port_bind_hooks.
const std::vector<StandinBinding>& port_bound_standins()
{
    // A reference to the live list: the next port_bind_hooks clears and refills it, so a caller
    // that compares two bindings has to copy the first.
    return standins;
}
