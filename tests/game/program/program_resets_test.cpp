/*
 * Checks the registry of module resets in two ways. One test walks the linked list that
 * port_module_resets() heads, without running any reset, and compares the names it finds with a
 * written-out list, so a missing, extra, repeated or misplaced entry fails. The other puts nonzero
 * values into global state, calls port_reset_modules() once and expects zeros. The first guards
 * which resets are registered and in what order, the second that running them really clears state.
 */
#include "game/program/main_loop.h"
#include "game/rules/powers.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace program_resets_test {
namespace {

using namespace program_state;

// Follows the next pointers from the head until null and collects the names in list order, neither
// sorting nor dropping repeats, since the comparison has to see both faults. It calls none of the
// resets, so it leaves the modules' state as it was. An empty registry gives an empty vector. The
// walk relies on the list ending in null: an entry linked back to an earlier one would keep it
// from returning.
std::vector<std::string> registered_names()
{
    std::vector<std::string> names;
    for (const ModuleReset* entry = port_module_resets(); entry != nullptr; entry = entry->next)
        names.push_back(entry->name);
    return names;
}

// Every module of the game program that this test program links registers its reset once, and they run from the
// program down to the memory registry.
// NOLINTNEXTLINE(readability-function-size): the whole list of registered resets, one line each, in run order.
TEST(ProgramResets, EveryModuleOnceInRunOrder)
{
    // The comparison is exact in length, spelling and position, so a module added, removed or
    // renamed needs the same change here. The groups follow the run order, and inside each group
    // the names stand in byte order, capitals before small letters: "Ai_ClearTransportsSentToUnit"
    // comes before "battle_actor_module_reset", and "Keypad_Init" before "port_fault_latch_reset".
    // A new name therefore goes at its sorted place within its own group, not at the end of the
    // list.
    const std::vector<std::string> expected {
        // Program
        "port_main_loop_reset",
        "port_self_check_campaign_reset",
        "port_self_check_reset",
        // Subsystems
        "Ai_ClearTransportsSentToUnit",
        "battle_actor_module_reset",
        "battle_camera_module_reset",
        "battle_effects_module_reset",
        "cm_art_reset",
        "cm_draw_reset",
        "cm_screen_reset",
        "co_colours_reset",
        "design_co_reset",
        "design_draw_reset",
        "design_files_reset",
        "design_generator_reset",
        "design_guide_reset",
        "design_model_reset",
        "design_panels_reset",
        "design_refit_reset",
        "design_screen_reset",
        "intro_error_clear",
        "port_audio_sink_reset",
        "port_battle_cells_reset",
        "port_battle_command_reset",
        "port_battle_hud_reset",
        "port_battle_menu_reset",
        "port_battle_panel_reset",
        "port_battle_save_reset",
        "port_battle_scene_reset",
        "port_battle_score_reset",
        "port_battle_timeline_reset",
        "port_battle_transition_reset",
        "port_boot_original_close",
        "port_boot_scenes_reset",
        "port_boot_sequence_reset",
        "port_campaign_ending_reset",
        "port_campaign_experience_reset",
        "port_campaign_fx_reset",
        "port_campaign_mission_reset",
        "port_campaign_objects_reset",
        "port_campaign_picker_draw_reset",
        "port_campaign_picker_reset",
        "port_campaign_progress_reset",
        "port_campaign_satellite_reset",
        "port_campaign_screen_reset",
        "port_campaign_slots_reset",
        "port_campaign_text_reset",
        "port_campaign_world_reset",
        "port_cargo_view_reset",
        "port_co_info_reset",
        "port_co_swap_view_reset",
        "port_corner_panel_clear",
        "port_cpu_build_reset",
        "port_cpu_build_sites_reset",
        "port_cpu_build_weights_reset",
        "port_cpu_driver_reset",
        "port_cpu_finders_reset",
        "port_cpu_link_reset",
        "port_cpu_playback_reset",
        "port_cpu_profile_reset",
        "port_cpu_queue_reset",
        "port_cpu_search_reset",
        "port_cpu_service_reset",
        "port_cpu_turn_reset",
        "port_cutscene_data_reset",
        "port_cutscene_driver_reset",
        "port_day_banner_module_reset",
        "port_dive_view_reset",
        "port_driver_pack_reset",
        "port_driver_runtime_reset",
        "port_effect_sprites_reset",
        "port_event_control_reset",
        "port_event_scripts_reset",
        "port_force_rank_draw_reset",
        "port_force_rank_reset",
        "port_front_assets_reset",
        "port_front_cells_reset",
        "port_front_dialogue_reset",
        "port_front_display_reset",
        "port_front_gallery_reset",
        "port_front_history_reset",
        "port_front_result_clear",
        "port_front_shell_reset",
        "port_front_shop_reset",
        "port_front_skin_reset",
        "port_front_sound_room_reset",
        "port_front_survival_reset",
        "port_front_versus_draw_reset",
        "port_front_versus_list_reset",
        "port_front_versus_reset",
        "port_front_war_reset",
        "port_heal_view_reset",
        "port_intro_binding_reset",
        "port_intro_geometry_reset",
        "port_intro_services_reset",
        "port_intro_state_reset",
        "port_intro_tasks_reset",
        "port_intro_video_reset",
        "port_main_menu_reset",
        "port_map_animation_reset",
        "port_map_camera_reset",
        "port_map_feedback_reset",
        "port_map_renderer_reset",
        "port_map_scene_reset",
        "port_map_view_reset",
        "port_menu_buttons_reset",
        "port_menu_draw_reset",
        "port_menu_quad_reset",
        "port_play_progress_reset",
        "port_power_cutin_reset",
        "port_power_draw_reset",
        "port_power_field_reset",
        "port_power_field_view_reset",
        "port_progress_image_reset",
        "port_projection_reset",
        "port_satellite_art_reset",
        "port_save_files_reset",
        "port_sdl_input_reset",
        "port_snd7_hw_clear",
        "port_stream_player_reset",
        "port_survival_reset",
        "port_tag_transition_reset",
        "port_tile_effects_reset",
        "port_unit_audio_reset",
        "port_unit_card_reset",
        "port_unit_moves_reset",
        "port_unit_roster_reset",
        "port_volcano_reset",
        "reaction_reset",
        "snd7_channel_reset",
        "snd7_engine_reset",
        "snd7_seq_module_reset",
        "tamsel_sound_warning_reset",
        "title_forget_layers",
        // Rules
        "port_combat_reset",
        "port_funds_reset",
        "port_map_load_reset",
        "port_movement_prepare",
        "port_play_records_reset",
        "port_powers_reset",
        "port_transport_reset",
        "port_two_front_reset",
        "port_units_reset",
        "port_victory_reset",
        "port_weather_overlay_reset",
        // Data
        "port_corner_art_reset",
        "port_load_chain_reset",
        "port_native_battle_art_reset",
        "port_native_campaign_reset",
        "port_native_commanders_reset",
        "port_native_cpu_reset",
        "port_native_day_reset",
        "port_native_effects_reset",
        "port_native_maps_reset",
        "port_native_presentation_reset",
        "port_native_startup_reset",
        "port_native_ui_reset",
        // Runtime
        "port_file_clear_regions",
        "port_game_records_reset",
        "port_native_reading_clear",
        "port_pin_reset",
        "port_retail_check_buffer_reset",
        "port_save_records_reset",
        "port_screen_context_reset",
        "port_task_runtime_reset",
        "port_video_reset",
        // Base
        "Keypad_Init",
        "port_fault_latch_reset",
        "port_rng_reset",
        // Memory
        "port_memory_reset",
    };
    // Vector equality covers count and order together: a reset registered twice makes the left
    // side one longer, and two swapped neighbours fail although the same names are present.
    EXPECT_EQ(registered_names(), expected);
}

// Samples three globals, one each from the program, the rules and the base, rather than a value
// from every registered module. A module whose reset clears too little can still pass here if its
// state is not among them.
TEST(ProgramResets, ClearTheModulesOfEveryLayer)
{
    // The starting values must differ from zero. These globals may already be zero when the test
    // begins, and then a reset that did nothing would pass.
    program.battle_wipe_close = 5;
    // A cell away from index [0][0] shows that the clearing reaches into the table and not just
    // its first element.
    powers_state.data_022a72c8[2][3] = 9;
    hw_rng.gRngState = 0x1234;
    // One call has to clear all three values, as no module's reset is called by itself here.
    port_reset_modules();
    // EXPECT rather than ASSERT lets the remaining checks run after a failure, so one run shows
    // which of the three values survived.
    EXPECT_EQ(program.battle_wipe_close, 0);
    EXPECT_EQ(powers_state.data_022a72c8[2][3], 0);
    EXPECT_EQ(hw_rng.gRngState, 0u);
}

} // namespace
} // namespace program_resets_test
