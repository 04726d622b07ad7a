// The one place that binds the game program's services (program_services.h) and the hook tables of the lower layers.
// Each owner's services are bound by one function below, one line per service: the line binds the service in every
// table that has a slot of its name, to its owner's function or, for a service not built yet, to a stand-in of the
// owner's folder or the neutral function of kest::neutral, and records it once, with its owner and that kind, so that
// a test can hold INTERIM.md to what is bound.
#include "game/ai/ai_hooks.h"
#include "game/ai/cpu_build.h"
#include "game/ai/cpu_driver.h"
#include "game/ai/cpu_link.h"
#include "game/ai/cpu_playback.h"
#include "game/ai/cpu_service.h"
#include "game/ai/cpu_threat.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/battle_view/battle_command.h"
#include "game/battle_view/battle_menu.h"
#include "game/battle_view/battle_panel.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/co_info.h"
#include "game/battle_view/corner_panel.h"
#include "game/battle_view/map_camera.h"
#include "game/battle_view/map_feedback.h"
#include "game/battle_view/map_renderer.h"
#include "game/battle_view/map_scene.h"
#include "game/battle_view/map_view.h"
#include "game/battle_view/match_panel.h"
#include "game/battle_view/menu_buttons.h"
#include "game/battle_view/menu_draw.h"
#include "game/battle_view/projection.h"
#include "game/battle_view/ui_text.h"
#include "game/battle_view/unit_icons.h"
#include "game/campaign/battle_score.h"
#include "game/campaign/campaign_ending.h"
#include "game/campaign/campaign_event_functions.h"
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/campaign_objects.h"
#include "game/campaign/campaign_picker.h"
#include "game/campaign/campaign_screen.h"
#include "game/campaign/campaign_text.h"
#include "game/campaign/co_experience.h"
#include "game/campaign/event_scripts.h"
#include "game/campaign/game_flags.h"
#include "game/campaign/mission_controller.h"
#include "game/campaign/satellite.h"
#include "game/campaign/skill_editor.h"
#include "game/campaign/skill_sets.h"
#include "game/campaign/story_map.h"
#include "game/combat/arena_rules.h"
#include "game/combat/combat_hooks.h"
#include "game/combat/combat_screen.h"
#include "game/combat/combat_setup.h"
#include "game/cutscene/cutscene_driver.h"
#include "game/cutscene/cutscene_hooks.h"
#include "game/design/design_battle.h"
#include "game/design/design_co_colours.h"
#include "game/design/design_draw.h"
#include "game/design/design_hooks.h"
#include "game/design/design_refit.h"
#include "game/design/design_room.h"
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
#include "game/effects/heal_view.h"
#include "game/effects/map_animation.h"
#include "game/effects/missile_effects.h"
#include "game/effects/object_effects.h"
#include "game/effects/power_cutin.h"
#include "game/effects/power_hud.h"
#include "game/effects/sprite_anim.h"
#include "game/effects/tile_effects.h"
#include "game/effects/unit_moves.h"
#include "game/effects/volcano.h"
#include "game/front/battle_panels.h"
#include "game/front/campaign_slots.h"
#include "game/front/draw_utils.h"
#include "game/front/front_assets.h"
#include "game/front/front_dialogue.h"
#include "game/front/front_hooks.h"
#include "game/front/front_shell.h"
#include "game/front/front_skin.h"
#include "game/front/main_menu.h"
#include "game/front/result_screen.h"
#include "game/front/sound_room.h"
#include "game/front/survival_screen.h"
#include "game/front/versus.h"
#include "game/front/war_room.h"
#include "game/intro/boot_sequence.h"
#include "game/intro/intro_binding.h"
#include "game/intro/intro_hooks.h"
#include "game/modes/survival_hooks.h"
#include "game/modes/survival_run.h"
#include "game/modes/war_room.h"
#include "game/modes/war_room_hooks.h"
#include "game/port/sdl_audio.h"
#include "game/port/sdl_input.h"
#include "game/port/sdl_window.h"
#include "game/program/binding_macros.h"
#include "game/program/load_chain.h"
#include "game/program/program_services.h"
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
#include "game/saves/battle_save.h"
#include "game/saves/campaign_progress.h"
#include "game/saves/global_progress.h"
#include "game/saves/play_progress.h"
#include "game/saves/progress_image.h"
#include "game/saves/retail_battle.h"
#include "game/saves/retail_image.h"
#include "game/saves/retail_save.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/saves/saves_hooks.h"
#include "game/shell/base/hook_binding.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_startup.h"
#include "game/sound/audio_sink.h"
#include "game/sound/driver_pack.h"
#include "game/sound/driver_runtime.h"
#include "game/sound/sound_requests.h"

#include <optional>
#include <vector>

namespace {

// Every table the program binds, and the ledger of the services bound in them.
struct Tables {
    // Starts value-initialised and takes no neutral set, unlike the thirteen hook tables below. A
    // program service therefore depends on its binding line: a slot that no owner names keeps this
    // initial value, and no neutral function steps in for it here.
    ProgramServices services {};
    // Each hook table begins as a copy of its layer's neutral set, and the binding lines then
    // overwrite single slots. A hook that no line names thus keeps its neutral function. The order
    // matters: assigning a neutral set after bind_all has run its owners would wipe out the
    // bindings made in that table.
    RulesHooks rules = rules_neutral_hooks();
    BattleViewHooks battle_view = battle_view_neutral_hooks();
    EffectsHooks effects = effects_neutral_hooks();
    AiHooks ai = ai_neutral_hooks();
    CutsceneHooks cutscene = cutscene_neutral_hooks();
    FrontHooks front = front_neutral_hooks();
    CampaignHooks campaign = campaign_neutral_hooks();
    IntroHooks intro = intro_neutral_hooks();
    SavesHooks saves = saves_neutral_hooks();
    DesignHooks design = design_neutral_hooks();
    CombatHooks combat = combat_neutral_hooks();
    WarRoomHooks war_room = war_room_neutral_hooks();
    SurvivalHooks survival = survival_neutral_hooks();
    // Grows by one entry for each Binder::bind call, whatever the number of tables that call
    // reached. A service with a slot in three tables still has one entry. The entries stand in the
    // order of the owners array in bind_all, and within an owner in the order of its lines.
    std::vector<ServiceBinding> ledger;
};

// Every table of `t` (a Tables), for the binding lines of binding_macros.h.
// clang-format off
#define KEST_BOUND_TABLES(X, t, slot, ...)       \
    X(t.services.port, slot, __VA_ARGS__)        \
    X(t.services.sound, slot, __VA_ARGS__)       \
    X(t.services.ai, slot, __VA_ARGS__)          \
    X(t.services.effects, slot, __VA_ARGS__)     \
    X(t.services.cutscene, slot, __VA_ARGS__)    \
    X(t.services.front, slot, __VA_ARGS__)       \
    X(t.services.modes, slot, __VA_ARGS__)       \
    X(t.services.design, slot, __VA_ARGS__)      \
    X(t.services.intro, slot, __VA_ARGS__)       \
    X(t.services.saves, slot, __VA_ARGS__)       \
    X(t.services.campaign, slot, __VA_ARGS__)    \
    X(t.services.combat, slot, __VA_ARGS__)      \
    X(t.services.rules, slot, __VA_ARGS__)       \
    X(t.services.battle_view, slot, __VA_ARGS__) \
    X(t.rules, slot, __VA_ARGS__)                \
    X(t.battle_view, slot, __VA_ARGS__)          \
    X(t.effects, slot, __VA_ARGS__)              \
    X(t.ai, slot, __VA_ARGS__)                   \
    X(t.cutscene, slot, __VA_ARGS__)             \
    X(t.front, slot, __VA_ARGS__)                \
    X(t.campaign, slot, __VA_ARGS__)             \
    X(t.intro, slot, __VA_ARGS__)                \
    X(t.saves, slot, __VA_ARGS__)                \
    X(t.design, slot, __VA_ARGS__)               \
    X(t.combat, slot, __VA_ARGS__)               \
    X(t.war_room, slot, __VA_ARGS__)             \
    X(t.survival, slot, __VA_ARGS__)
// clang-format on

// One owner's binding: each of its services bound in every table with a slot of its name, and recorded once.
class Binder {
public:
    // Keeps the reference and the pointer as given and copies neither. The tables and the owner's
    // text must therefore outlive the binder; in bind_all they do, since a binder lives for one
    // turn of the loop and the tables are declared before it.
    Binder(Tables& tables, const char* owner)
        : tables_(tables)
        , owner_(owner)
    {
    }

    // Takes the setter as a template parameter, so any callable that accepts a Tables& fits,
    // including a lambda written by a macro. The setter receives the whole set of tables rather
    // than one of them, which is how a single line can fill the same-named slot in a service group
    // and in several hook tables. The kind is only recorded; it has no influence on what the
    // setter does.
    template <typename Setter> void bind(Setter set, const char* service, BindingKind kind)
    {
        set(tables_);
        // Recorded after the setter has returned, once per call. Nothing here looks for an earlier
        // entry of the same name, so two binding lines for one service leave two entries in the
        // ledger. Keep each service on one line, under one owner.
        tables_.ledger.push_back(ServiceBinding { service, owner_, kind });
    }

private:
    // A reference, so a binder stays tied to one set of tables for its whole life and cannot be
    // assigned to another. It points at the local variable of bind_all, not at the final static
    // object, and must not be kept after bind_all returns.
    Tables& tables_;
    // The text that goes into each ledger entry made through this binder. It is fixed at
    // construction, which is why every owner gets a binder of its own instead of sharing one.
    const char* owner_;
};

// --- Adapters: the owner's function fits the slot through these ---------------------------------------------------

// The capture presentation's start answers its task; the battle view and the playback only start it.
void capture_start_display(int32_t x, int32_t y, uint32_t before, uint32_t after, uint32_t player)
{
    // The return type is part of a function pointer's type, so a function that answers a task
    // cannot be stored in a slot that answers nothing. This wrapper passes the five arguments on
    // in the same order and drops the result.
    PortCapture_StartDisplay(x, y, before, after, player);
}

// The playback does not keep the object attack's task.
int acting_unit_attack_object(int32_t x, int32_t y, uint32_t origin)
{
    // The origin is narrowed to its low 16 bits, so 0x00012345 would arrive as 0x2345; a caller
    // has to pass a value that fits. The returned pointer is reduced to 1 when an attack task was
    // started and 0 when the answer was null, so the caller can tell the two apart without holding
    // the task.
    return PortRetailAi_ActingUnit_AttackObject(x, y, static_cast<uint16_t>(origin)) != nullptr ? 1 : 0;
}

// The playback hands over the victim's record; the tile effects take its slot.
int zadide_start(UnitRecord* victim)
{
    // Read at each call and not once at binding time: the bindings are made one time for the whole
    // program, while the current battle is whatever is in force when the effect starts.
    const BattleState* state = port_current_battle();
    // With no victim or no current battle the answer is 0 and no effect is started. The checks
    // come first because slot_of needs both the state and the record. The slot is worked out
    // against the current battle, so the record passed in has to belong to that battle and not to
    // another one or to a copy of a unit.
    return victim != nullptr && state != nullptr ? PortTile_ZadideStart(rules::slot_of(*state, victim)) : 0;
}

// --- The owners' services ------------------------------------------------------------------------------------------

// The runtime shell (game/shell): the SDL port layer's window, input and audio device, and the load chain.
void bind_shell(Binder& b)
{
    // On a line of this form one name does two jobs: it is the name of the slot to fill and the
    // name of the function that fills it. The two must be spelt alike, so a renamed function needs
    // its slots renamed with it, or a line of the adapted form that names both separately. Each
    // line also leaves a ledger entry under the shell's owner name.
    KEST_BIND_REAL(b, port_sdl_display_mode);
    KEST_BIND_REAL(b, port_sdl_dual);
    KEST_BIND_REAL(b, port_sdl_open);
    KEST_BIND_REAL(b, port_sdl_close);
    KEST_BIND_REAL(b, port_sdl_error);
    KEST_BIND_REAL(b, port_sdl_title);
    KEST_BIND_REAL(b, port_sdl_upper);
    KEST_BIND_REAL(b, port_sdl_present);
    KEST_BIND_REAL(b, port_sdl_intro_view);
    KEST_BIND_REAL(b, port_sdl_set_swap_allowed);
    KEST_BIND_REAL(b, port_sdl_show_bottom);
    KEST_BIND_REAL(b, port_sdl_showing_upper);
    KEST_BIND_REAL(b, port_sdl_visible_pixels);
    KEST_BIND_REAL(b, port_sdl_intro_steps);
    KEST_BIND_REAL(b, port_sdl_poll);
    KEST_BIND_REAL(b, port_sdl_take_pointer);
    KEST_BIND_REAL(b, port_sdl_music);
    KEST_BIND_REAL(b, port_sdl_effect);
    KEST_BIND_REAL(b, port_sdl_sound_channels);
    KEST_BIND_REAL(b, port_sdl_check_sound_pack);
    // The one service in this function that is not part of the SDL port layer. It comes from the
    // load chain and shares the shell's owner name, so the ledger lists it together with the
    // window, input and audio lines above.
    KEST_BIND_REAL(b, port_native_presentation_load);
}

// The sound (game/sound).
void bind_sound(Binder& b)
{
    // Each line is offered to all 27 tables: the 14 groups inside the program services and the 13
    // hook tables. No line says which table it is meant for. A module that needs one of these
    // functions gets it by having a slot of the same name in its own table, and the line here
    // stays as it is.
    KEST_BIND_REAL(b, port_audio_music_fade);
    KEST_BIND_REAL(b, Sound_PlaySe);
    KEST_BIND_REAL(b, port_unit_audio_effect);
    KEST_BIND_REAL(b, port_unit_audio_sound);
    KEST_BIND_REAL(b, port_unit_audio_map_step);
    KEST_BIND_REAL(b, port_unit_audio_move);
    KEST_BIND_REAL(b, port_unit_audio_stop);
    KEST_BIND_REAL(b, port_unit_audio_battle_move);
    KEST_BIND_REAL(b, port_unit_audio_tick);
    KEST_BIND_REAL(b, port_unit_show_step);
    KEST_BIND_REAL(b, port_audio_sub);
    KEST_BIND_REAL(b, port_audio_sub_stop);
}

// The computer player (game/ai).
void bind_ai(Binder& b)
{
    // The owner is the module that provides a function, while a hook table belongs to the module
    // that calls through it. The lines here therefore do not only fill the ai tables: they fill
    // same-named slots wherever another layer asks for them, and the ai hook table is in turn
    // filled by the lines of other owners.
    KEST_BIND_REAL(b, Player_CanSeeUnitAt);
    KEST_BIND_REAL(b, PortRetailAi_DailyEnable);
    KEST_BIND_REAL(b, PortRetailAi_DailyPending);
    KEST_BIND_REAL(b, PortRetailAi_DailyTick);
    KEST_BIND_REAL(b, PortRetailAi_DailyQueue);
    KEST_BIND_REAL(b, PortRetailAi_ServiceViewInit);
    KEST_BIND_REAL(b, PortRetailAi_ServiceViewDraw);
    KEST_BIND_REAL(b, PortRetailAi_HeldDraw);
    KEST_BIND_REAL(b, PortRetailAi_ResetPlayback);
    KEST_BIND_REAL(b, port_cpu_step);
    KEST_BIND_REAL(b, PortRetailAi_LiveMapReset);
    KEST_BIND_REAL(b, port_cpu_reset_profile);
    KEST_BIND_REAL(b, PortRetailAi_TurnRecord);
    KEST_BIND_REAL(b, PortRetailAi_Reset);
    KEST_BIND_REAL(b, MapUnit_ResetAiState);
    KEST_BIND_REAL(b, Player_ResetUnitsAiState);
    KEST_BIND_REAL(b, PortRetailAi_CursorPosition);
    KEST_BIND_REAL(b, PortRetailAi_FinishUnitAction);
    KEST_BIND_REAL(b, PortRetailAi_HeldStart);
    KEST_BIND_REAL(b, PortRetailAi_HeldPending);
    KEST_BIND_REAL(b, PortRetailAi_HeldReset);
    KEST_BIND_REAL(b, PortRetailAi_HeldReady);
    KEST_BIND_REAL(b, PortRetailAiSprite_Draw);
    KEST_BIND_REAL(b, Combat_WriteBackAttacker);
    // The odd name is the key that ties this line to its slots, as with the other names here, so
    // it cannot be changed on this line alone.
    KEST_BIND_REAL(b, func_020dd138);
}

// The map effects and the CO power presentation (game/effects).
void bind_effects(Binder& b)
{
    // The largest part of these services are tasks or views with separate services for starting,
    // asking whether one is pending, and resetting. They are bound line by line and nothing ties a
    // group together, so when one is added or removed, check the other lines with the same stem as
    // well.
    KEST_BIND_REAL(b, PortBlast_ScriptedMissilePending);
    KEST_BIND_REAL(b, PortTile_Shake);
    KEST_BIND_REAL(b, PortTile_StopShake);
    KEST_BIND_REAL(b, PortTile_Flash);
    KEST_BIND_REAL(b, PortTile_FlashOrTimedShakePending);
    KEST_BIND_REAL(b, PortVolcano_Start);
    KEST_BIND_REAL(b, PortVolcano_Pending);
    KEST_BIND_REAL(b, PortVolcano_Reset);
    KEST_BIND_REAL(b, port_campaign_heal_view_start);
    KEST_BIND_REAL(b, port_campaign_heal_view_pending);
    KEST_BIND_REAL(b, PortBlast_SatelliteSiloLaunch);
    KEST_BIND_REAL(b, PortBlast_ScriptedMissileStart);
    KEST_BIND_REAL(b, port_day_banner_enable);
    KEST_BIND_REAL(b, port_day_banner_active);
    KEST_BIND_REAL(b, port_day_banner_input);
    KEST_BIND_REAL(b, port_day_banner_draw);
    KEST_BIND_REAL(b, port_day_banner_reset);
    KEST_BIND_REAL(b, port_day_banner_start);
    KEST_BIND_REAL(b, PortRetailAi_CargoTick);
    KEST_BIND_REAL(b, PortRetailAi_DiveViewDraw);
    KEST_BIND_REAL(b, PortRetailAi_CaptureViewDraw);
    KEST_BIND_REAL(b, port_map_animation_tick);
    // Recorded under the effects owner in spite of its prefix: the owner follows from the function
    // below in which a line stands, not from the service's name.
    KEST_BIND_REAL(b, MainLoop_GetFrameCount);
    KEST_BIND_REAL(b, port_power_present_enable);
    KEST_BIND_REAL(b, port_power_present_dual);
    KEST_BIND_REAL(b, port_power_present_active);
    KEST_BIND_REAL(b, port_power_present_input);
    KEST_BIND_REAL(b, port_power_present_draw);
    KEST_BIND_REAL(b, port_power_present_draw_upper);
    KEST_BIND_REAL(b, port_power_present_capture_map);
    KEST_BIND_REAL(b, port_power_present_capture_upper);
    KEST_BIND_REAL(b, PortTile_UnitDestroyedEffect);
    KEST_BIND_REAL(b, port_power_charge_battle);
    KEST_BIND_REAL(b, port_power_activate);
    KEST_BIND_REAL(b, port_power_swap_start);
    KEST_BIND_REAL(b, Co_GetTagRecord);
    KEST_BIND_REAL(b, port_power_refresh_units);
    KEST_BIND_REAL(b, port_power_start_turn);
    KEST_BIND_REAL(b, port_power_reset);
    KEST_BIND_REAL(b, port_power_draw_upper_number);
    KEST_BIND_REAL(b, port_power_can_activate);
    KEST_BIND_REAL(b, port_power_can_tag);
    KEST_BIND_REAL(b, port_power_draw_army_icon);
    KEST_BIND_REAL(b, port_power_draw_upper_hud);
    KEST_BIND_REAL(b, port_power_draw_hud);
    KEST_BIND_REAL(b, PortRetailAi_CaptureViewInit);
    KEST_BIND_REAL(b, PortRetailAi_CaptureViewPending);
    KEST_BIND_REAL(b, PortRetailAi_CaptureViewReady);
    KEST_BIND_REAL(b, PortRetailAi_CaptureViewReset);
    // The adapted form names the slot first and the function to store second. The slot keeps the
    // name PortCapture_StartDisplay, but a call through it lands in capture_start_display, which
    // has no result. Code that needs the task has to call the real function directly, because the
    // table no longer offers it.
    KEST_BIND_ADAPTED(b, PortCapture_StartDisplay, capture_start_display);
    KEST_BIND_REAL(b, PortCapture_CompleteSound);
    KEST_BIND_REAL(b, PortRetailAi_DiveViewInit);
    KEST_BIND_REAL(b, PortRetailAi_DiveViewReady);
    KEST_BIND_REAL(b, PortRetailAi_DiveViewReset);
    KEST_BIND_REAL(b, PortRetailAi_DiveViewStart);
    KEST_BIND_REAL(b, PortRetailAi_DiveViewPending);
    KEST_BIND_REAL(b, PortRetailAi_CargoReady);
    KEST_BIND_REAL(b, PortRetailAi_CargoReset);
    KEST_BIND_REAL(b, PortRetailAi_CargoStart);
    KEST_BIND_REAL(b, PortRetailAi_CargoPending);
    KEST_BIND_REAL(b, PortRetailAi_CargoPose);
    // Through this slot a caller gets 1 or 0 where the function of the same name answers a
    // pointer. The origin parameter is also wider in the slot than in that function, and the
    // adapter narrows it.
    KEST_BIND_ADAPTED(b, PortRetailAi_ActingUnit_AttackObject, acting_unit_attack_object);
    KEST_BIND_REAL(b, PortBlast_SiloStart);
    KEST_BIND_REAL(b, PortBlast_BombStart);
    KEST_BIND_REAL(b, PortTile_DeleteStart);
    // The slot takes a unit record and the real function takes a slot number, so the same name has
    // two different signatures. Through the table pass the record; the adapter turns it into the
    // number and answers 0 when there is no battle to look it up in.
    KEST_BIND_ADAPTED(b, PortTile_ZadideStart, zadide_start);
    KEST_BIND_REAL(b, PortRetailAiSprite_Init);
    KEST_BIND_REAL(b, PortRetailAiSprite_SetAnimation);
    KEST_BIND_REAL(b, PortRetailAiSprite_Advance);
    KEST_BIND_REAL(b, PortCapture_RasterSceneSprite);
    KEST_BIND_REAL(b, port_map_animation_bind);
    KEST_BIND_REAL(b, port_map_animation_init);
    KEST_BIND_REAL(b, port_map_animation_terrain);
    KEST_BIND_REAL(b, port_map_animation_units);
    KEST_BIND_REAL(b, port_map_animation_tall);
    KEST_BIND_REAL(b, port_map_animation_marks);
    KEST_BIND_REAL(b, port_map_animation_palette);
    KEST_BIND_REAL(b, port_map_animation_hq_tiles);
    KEST_BIND_REAL(b, port_map_animation_ground_tiles);
    KEST_BIND_REAL(b, port_map_ground_model);
    KEST_BIND_REAL(b, Unit3d_GetTextureOffset);
    KEST_BIND_REAL(b, port_map_moving_draw);
    KEST_BIND_REAL(b, port_map_moving_draw_retail);
    KEST_BIND_REAL(b, port_unit_animation_sprites);
    KEST_BIND_REAL(b, PortVolcano_DrawOther);
}

// The battle cutscene (game/cutscene).
void bind_cutscene(Binder& b)
{
    // The order of the lines inside an owner's function does not change what is bound, as long as
    // each service name stands once: a line writes only the slots of its own name. It changes only
    // the order of the ledger entries.
    KEST_BIND_REAL(b, port_cutscene_enable);
    KEST_BIND_REAL(b, port_cutscene_map_transitions);
    KEST_BIND_REAL(b, port_cutscene_active);
    KEST_BIND_REAL(b, port_cutscene_draw);
    KEST_BIND_REAL(b, port_cutscene_capture_map);
    KEST_BIND_REAL(b, port_cutscene_reset);
    KEST_BIND_REAL(b, port_cutscene_begin);
    KEST_BIND_REAL(b, port_cutscene_input);
}

// The front end (game/front).
void bind_front(Binder& b)
{
    // Binding stores addresses and runs none of these functions, so listing port_front_init or
    // port_front_close here opens and closes nothing. The order in which the front end is
    // prepared, drawn and left is decided by the callers, not by the order of these lines.
    KEST_BIND_REAL(b, port_front_dual);
    KEST_BIND_REAL(b, port_front_intro_enable);
    KEST_BIND_REAL(b, port_front_frame);
    KEST_BIND_REAL(b, port_front_init);
    KEST_BIND_REAL(b, port_front_check_texts);
    KEST_BIND_REAL(b, port_front_check_art);
    KEST_BIND_REAL(b, port_front_close);
    KEST_BIND_REAL(b, port_front_screen);
    KEST_BIND_REAL(b, port_front_selection);
    KEST_BIND_REAL(b, port_front_map_id);
    KEST_BIND_REAL(b, port_front_input);
    KEST_BIND_REAL(b, port_front_pointer);
    KEST_BIND_REAL(b, port_front_draw);
    KEST_BIND_REAL(b, port_front_draw_top);
    KEST_BIND_REAL(b, port_front_music);
    KEST_BIND_REAL(b, port_front_intro_active);
    KEST_BIND_REAL(b, port_front_intro_frame);
    KEST_BIND_REAL(b, port_front_intro_steps);
    KEST_BIND_REAL(b, port_front_screen_swap_allowed);
    KEST_BIND_REAL(b, port_front_sound_channels);
    KEST_BIND_REAL(b, port_front_resume);
    KEST_BIND_REAL(b, port_front_leave_design);
    KEST_BIND_REAL(b, port_front_show_design);
    KEST_BIND_REAL(b, port_front_show_campaign);
    KEST_BIND_REAL(b, port_front_control_icon);
    KEST_BIND_REAL(b, port_front_leave_combat);
    // From here on many names carry no module prefix. They are slot names all the same, shared by
    // all 27 tables, so a new service with such a short name would be bound into every slot
    // already spelt that way. Choose a new name with that in mind.
    KEST_BIND_REAL(b, read_file);
    KEST_BIND_REAL(b, wallpaper);
    KEST_BIND_REAL(b, wallpaper_at);
    KEST_BIND_REAL(b, map_background);
    KEST_BIND_REAL(b, selector_window);
    KEST_BIND_REAL(b, selector_corners);
    KEST_BIND_REAL(b, front_back_button);
    KEST_BIND_REAL(b, selector_icon);
    KEST_BIND_REAL(b, selector_icon_coloured);
    KEST_BIND_REAL(b, wall_layer_at);
    KEST_BIND_REAL(b, port_front_frame_step);
    KEST_BIND_REAL(b, extra_co_portrait_at_flip);
    KEST_BIND_REAL(b, mode_heading);
    KEST_BIND_REAL(b, campaign_cells);
    KEST_BIND_REAL(b, clipped_name);
    KEST_BIND_REAL(b, Ov005_CharToGlyphIndex);
    KEST_BIND_REAL(b, port_front_battle_background);
    KEST_BIND_REAL(b, port_front_battle_rules);
    KEST_BIND_REAL(b, port_front_roster_arrow);
    KEST_BIND_REAL(b, port_front_apply_setup);
    KEST_BIND_REAL(b, port_front_prepare_two_maps);
    KEST_BIND_REAL(b, port_front_result_reset);
    KEST_BIND_REAL(b, port_front_result_start);
    KEST_BIND_REAL(b, port_front_result_input);
    KEST_BIND_REAL(b, port_front_result_scorecard);
    KEST_BIND_REAL(b, port_front_result_score_ready);
    KEST_BIND_REAL(b, port_front_result_draw);
    KEST_BIND_REAL(b, port_front_result_draw_score);
    KEST_BIND_REAL(b, port_front_result_music);
    KEST_BIND_REAL(b, port_front_draw_dialogue_frame);
    KEST_BIND_REAL(b, port_front_draw_dialogue_portrait);
    KEST_BIND_REAL(b, port_front_draw_dialogue_cursor);
    // The Versus skill services are spread over three owners: this one is bound here,
    // port_versus_skill_apply with the campaign, and port_versus_progress_save_skills with the
    // saves. A change to how those skills are handled has to look at all three.
    KEST_BIND_REAL(b, port_versus_skill_set);
    KEST_BIND_REAL(b, port_front_survival_exit);
    KEST_BIND_REAL(b, port_front_survival_next);
    KEST_BIND_REAL(b, port_front_survival_summary);
    KEST_BIND_REAL(b, port_front_survival_intro_wall);
}

// Versus, War Room and Survival (game/modes).
void bind_modes(Binder& b)
{
    // Two hook tables, war_room and survival, stand beside the single service group named modes,
    // so there is no hook table called modes. The lines below cover both kinds of service and
    // share one owner name in the ledger.
    KEST_BIND_REAL(b, port_front_war_picker_open);
    KEST_BIND_REAL(b, port_front_war_picker_active);
    KEST_BIND_REAL(b, port_front_war_picker_input);
    KEST_BIND_REAL(b, port_front_war_picker_click);
    KEST_BIND_REAL(b, port_front_war_picker_draw);
    KEST_BIND_REAL(b, port_front_war_return);
    KEST_BIND_REAL(b, port_front_war_table);
    KEST_BIND_REAL(b, port_front_war_save_choice);
    KEST_BIND_REAL(b, port_war_prepare);
    KEST_BIND_REAL(b, port_war_record_result);
    KEST_BIND_REAL(b, port_war_setup_active);
    KEST_BIND_REAL(b, port_war_deploy);
    KEST_BIND_REAL(b, port_war_second_map);
    // Stands with the modes although its name speaks of saving, because the ledger's owner is the
    // module that provides the function. The reading and committing of the Survival progress is
    // bound in bind_saves instead.
    KEST_BIND_REAL(b, port_survival_save_battle);
    KEST_BIND_REAL(b, port_war_co_available);
    KEST_BIND_REAL(b, port_war_setup_partner);
    KEST_BIND_REAL(b, port_war_requires_partner);
    KEST_BIND_REAL(b, port_war_choose_cos);
    KEST_BIND_REAL(b, port_survival_abandon);
    KEST_BIND_REAL(b, port_survival_tick);
    KEST_BIND_REAL(b, port_survival_finish);
    KEST_BIND_REAL(b, port_survival_prepare);
    KEST_BIND_REAL(b, port_survival_budget_spent);
    KEST_BIND_REAL(b, port_survival_active);
    KEST_BIND_REAL(b, port_survival_course_mode);
    KEST_BIND_REAL(b, port_survival_map_index);
    KEST_BIND_REAL(b, port_survival_remaining);
    KEST_BIND_REAL(b, port_survival_can_resume);
    KEST_BIND_REAL(b, port_survival_resume);
    KEST_BIND_REAL(b, Survival_GetMapCost);
    KEST_BIND_REAL(b, Survival_GetTimeLeft);
    KEST_BIND_REAL(b, port_survival_start);
    KEST_BIND_REAL(b, port_survival_summary);
    KEST_BIND_REAL(b, port_survival_current_map);
    KEST_BIND_REAL(b, Survival_GetRecordIndex);
    KEST_BIND_REAL(b, SurvivalRecord_GetRankIcon);
}

// The Design Room (game/design).
void bind_design(Binder& b)
{
    // The first three names begin with port_front_ but belong to this owner. A caller finds them
    // by slot name alone and does not see who provides them, so only the ledger tells the Design
    // Room's services from those of the front end.
    KEST_BIND_REAL(b, port_front_prepare_design_battle);
    KEST_BIND_REAL(b, port_front_design_launch_failed);
    KEST_BIND_REAL(b, port_front_return_to_design);
    KEST_BIND_REAL(b, port_design_refit_map);
    KEST_BIND_REAL(b, design_room_open);
    KEST_BIND_REAL(b, design_room_keys);
    KEST_BIND_REAL(b, design_room_tap);
    KEST_BIND_REAL(b, design_room_stroke);
    KEST_BIND_REAL(b, design_draw);
    KEST_BIND_REAL(b, dc_open);
    KEST_BIND_REAL(b, dc_key);
    KEST_BIND_REAL(b, dc_tap);
    KEST_BIND_REAL(b, dc_slide_step);
    KEST_BIND_REAL(b, dc_slide_offset);
    KEST_BIND_REAL(b, dc_room_state);
    KEST_BIND_REAL(b, dc_cell_co);
    KEST_BIND_REAL(b, dc_co_available);
}

// The boot sequence before the title and in the intro preview (game/intro).
void bind_intro(Binder& b)
{
    // These lines fill the slots through which others reach the boot sequence. What the sequence
    // itself needs from other modules goes the opposite way, through the intro hook table, whose
    // slots are filled by whichever owner has a service of that name.
    KEST_BIND_REAL(b, port_boot_sequence_begin);
    KEST_BIND_REAL(b, port_boot_sequence_active);
    KEST_BIND_REAL(b, port_boot_sequence_step);
    KEST_BIND_REAL(b, port_boot_sequence_input);
    KEST_BIND_REAL(b, port_boot_sequence_music);
    KEST_BIND_REAL(b, port_boot_sequence_draw);
    KEST_BIND_REAL(b, port_boot_sequence_scene);
    KEST_BIND_REAL(b, port_boot_sequence_error);
    KEST_BIND_REAL(b, port_boot_sequence_close);
    KEST_BIND_REAL(b, port_boot_sequence_skipped);
    KEST_BIND_REAL(b, port_intro_data_check);
}

// The saves and the retail import (game/saves).
void bind_saves(Binder& b)
{
    // The services here differ in the game mode they serve, campaign, War Room, Survival, Combat,
    // Versus and the Design Room, yet all count as the saves' own. The modes reach them through
    // slots in their tables, so a mode can be tested with other functions in those slots and no
    // save touched.
    KEST_BIND_REAL(b, port_retail_save_enabled);
    KEST_BIND_REAL(b, port_versus_progress_save_set_indices);
    KEST_BIND_REAL(b, port_retail_save_prepare);
    KEST_BIND_REAL(b, port_retail_progress_load);
    KEST_BIND_REAL(b, port_retail_save_read);
    KEST_BIND_REAL(b, port_retail_save_install);
    KEST_BIND_REAL(b, port_retail_save_message);
    KEST_BIND_REAL(b, port_play_counters_load);
    KEST_BIND_REAL(b, port_play_counters_save);
    KEST_BIND_REAL(b, port_campaign_progress_open);
    KEST_BIND_REAL(b, port_campaign_progress_finish);
    KEST_BIND_REAL(b, port_campaign_progress_checkpoint_best);
    KEST_BIND_REAL(b, port_campaign_progress_save_skills);
    KEST_BIND_REAL(b, port_campaign_progress_credits_seen);
    KEST_BIND_REAL(b, port_campaign_progress_awards);
    KEST_BIND_REAL(b, port_war_progress_save_skills);
    KEST_BIND_REAL(b, port_war_progress_finish);
    KEST_BIND_REAL(b, port_versus_progress_save_skills);
    KEST_BIND_REAL(b, port_battle_save_import_retail);
    KEST_BIND_REAL(b, port_battle_save_load);
    KEST_BIND_REAL(b, port_battle_save_map);
    KEST_BIND_REAL(b, port_battle_save_message);
    KEST_BIND_REAL(b, port_battle_save_write);
    KEST_BIND_REAL(b, port_battle_save_select);
    KEST_BIND_REAL(b, port_battle_save_map_for);
    KEST_BIND_REAL(b, port_battle_save_map_for_profile);
    KEST_BIND_REAL(b, port_battle_save_clear_war);
    KEST_BIND_REAL(b, port_battle_campaign_checkpoint_reset);
    KEST_BIND_REAL(b, port_battle_campaign_checkpoint);
    KEST_BIND_REAL(b, port_battle_campaign_retail_checkpoint);
    KEST_BIND_REAL(b, port_campaign_profile);
    KEST_BIND_REAL(b, port_campaign_profile_state);
    KEST_BIND_REAL(b, port_campaign_active_profile);
    KEST_BIND_REAL(b, port_campaign_progress_mission);
    KEST_BIND_REAL(b, port_campaign_progress_done);
    KEST_BIND_REAL(b, port_campaign_progress_exists);
    KEST_BIND_REAL(b, port_campaign_progress_clear);
    KEST_BIND_REAL(b, port_campaign_progress_started);
    KEST_BIND_REAL(b, port_campaign_lab_unlocked);
    KEST_BIND_REAL(b, port_campaign_lab_after);
    KEST_BIND_REAL(b, port_campaign_story_after_lab);
    KEST_BIND_REAL(b, port_campaign_pending_lab);
    KEST_BIND_REAL(b, port_retail_campaign_profile_ending);
    // The reading and committing of the Combat checkpoint sit here, while the check
    // port_cm_checkpoint_valid is bound by the Combat owner. The checkpoint's handling is thus
    // divided between two modules that meet only through the tables.
    KEST_BIND_REAL(b, port_combat_checkpoint_read);
    KEST_BIND_REAL(b, port_combat_checkpoint_commit);
    KEST_BIND_REAL(b, port_survival_progress_read);
    KEST_BIND_REAL(b, port_survival_progress_commit);
    KEST_BIND_REAL(b, port_front_wallpaper_load);
    KEST_BIND_REAL(b, port_front_wallpaper_store);
    KEST_BIND_REAL(b, port_war_progress_save);
    KEST_BIND_REAL(b, port_retail_design_map);
    KEST_BIND_REAL(b, port_retail_design_save);
    KEST_BIND_REAL(b, port_co_custom_progress_save);
}

// The Combat mode (game/combat).
void bind_combat(Binder& b)
{
    // A short list, but bound in the same way as the long ones: cm_open, cm_keys, cm_click and
    // cm_draw are slot names as they stand and must match the tables letter for letter.
    KEST_BIND_REAL(b, port_cm_checkpoint_valid);
    KEST_BIND_REAL(b, cm_open);
    KEST_BIND_REAL(b, cm_keys);
    KEST_BIND_REAL(b, cm_click);
    KEST_BIND_REAL(b, cm_draw);
    KEST_BIND_REAL(b, port_combat_arena_check);
}

// The campaign (game/campaign).
void bind_campaign(Binder& b)
{
    // This owner's list mixes several prefixes, among them port_campaign_, port_front_campaign_,
    // force_rank_ and names of the form Group_Action. Search for the service by its full name
    // before adding a line, since a prefix does not tell which owner's function it stands in.
    KEST_BIND_REAL(b, Counter_IncrementCapped);
    KEST_BIND_REAL(b, port_campaign_map);
    KEST_BIND_REAL(b, port_campaign_enable_linked);
    KEST_BIND_REAL(b, port_front_campaign_unlock_all);
    KEST_BIND_REAL(b, port_front_campaign_preview);
    KEST_BIND_REAL(b, port_front_campaign_return);
    KEST_BIND_REAL(b, port_front_campaign_close);
    KEST_BIND_REAL(b, port_front_campaign_mission);
    KEST_BIND_REAL(b, campaign_profile_enter);
    KEST_BIND_REAL(b, campaign_keys);
    KEST_BIND_REAL(b, campaign_pointer);
    KEST_BIND_REAL(b, campaign_draw);
    KEST_BIND_REAL(b, port_front_campaign_phase);
    KEST_BIND_REAL(b, campaign_music);
    KEST_BIND_REAL(b, port_front_campaign_slot_co);
    KEST_BIND_REAL(b, port_front_campaign_hard);
    KEST_BIND_REAL(b, port_front_campaign_loaded);
    KEST_BIND_REAL(b, port_front_campaign_restore_slot);
    KEST_BIND_REAL(b, force_rank_draw);
    KEST_BIND_REAL(b, port_campaign_reset);
    KEST_BIND_REAL(b, port_campaign_prepare);
    KEST_BIND_REAL(b, port_campaign_begin);
    KEST_BIND_REAL(b, port_campaign_resume);
    KEST_BIND_REAL(b, port_campaign_apply_setup);
    KEST_BIND_REAL(b, port_campaign_setup_active);
    KEST_BIND_REAL(b, port_campaign_busy);
    KEST_BIND_REAL(b, port_campaign_tick);
    KEST_BIND_REAL(b, port_campaign_draw);
    KEST_BIND_REAL(b, port_campaign_draw_field_scene);
    KEST_BIND_REAL(b, port_campaign_draw_upper);
    KEST_BIND_REAL(b, port_campaign_leave);
    KEST_BIND_REAL(b, port_campaign_return);
    // The Survival events are bound with the campaign, not with the modes, as is the check for the
    // Survival intro on the next line. Together with port_survival_tick and its neighbours in
    // bind_modes they make up the Survival services seen by the callers.
    KEST_BIND_REAL(b, port_survival_events_begin);
    KEST_BIND_REAL(b, port_survival_intro_active);
    KEST_BIND_REAL(b, port_front_hard_picker_active);
    KEST_BIND_REAL(b, port_front_hard_picker_input);
    KEST_BIND_REAL(b, port_front_hard_picker_click);
    KEST_BIND_REAL(b, port_front_hard_picker_open);
    KEST_BIND_REAL(b, port_front_hard_picker_draw);
    KEST_BIND_REAL(b, port_campaign_music);
    KEST_BIND_REAL(b, Campaign_CanPlayerBuildUnit);
    KEST_BIND_REAL(b, EventTriggers_Run);
    KEST_BIND_REAL(b, Game_EnterState20);
    KEST_BIND_REAL(b, GameFlag_IsSet);
    KEST_BIND_REAL(b, GameFlag_Set);
    KEST_BIND_REAL(b, port_campaign_linked);
    KEST_BIND_REAL(b, port_campaign_menu);
    KEST_BIND_REAL(b, port_campaign_turn);
    KEST_BIND_REAL(b, BattleScore_Speed);
    KEST_BIND_REAL(b, Player1Team_HasPlayerInGame);
    KEST_BIND_REAL(b, Player_GetCurrentOrFirstInGame);
    KEST_BIND_REAL(b, Co_GetExperience);
    KEST_BIND_REAL(b, port_campaign_skill_rank);
    KEST_BIND_REAL(b, Co_SetExperience);
    KEST_BIND_REAL(b, port_campaign_experience_draw);
    KEST_BIND_REAL(b, port_campaign_selected);
    KEST_BIND_REAL(b, port_campaign_active);
    KEST_BIND_REAL(b, port_campaign_check_pointer);
    KEST_BIND_REAL(b, port_campaign_has_intel_script);
    KEST_BIND_REAL(b, port_campaign_terms);
    KEST_BIND_REAL(b, port_campaign_hint);
    KEST_BIND_REAL(b, port_campaign_deploy);
    KEST_BIND_REAL(b, port_campaign_object_target);
    KEST_BIND_REAL(b, port_campaign_find_pipe_target);
    KEST_BIND_REAL(b, port_campaign_object_attack);
    KEST_BIND_REAL(b, port_campaign_satellite_can_launch);
    KEST_BIND_REAL(b, port_campaign_satellite_restore);
    KEST_BIND_REAL(b, port_campaign_satellite_missiles_left);
    KEST_BIND_REAL(b, port_campaign_satellite_charge_frames);
    KEST_BIND_REAL(b, port_campaign_satellite_launch);
    KEST_BIND_REAL(b, MapScript_RunList10);
    KEST_BIND_REAL(b, port_front_event_context);
    KEST_BIND_REAL(b, port_front_event_text);
    KEST_BIND_REAL(b, port_front_event_input);
    KEST_BIND_REAL(b, port_front_event_close);
    KEST_BIND_REAL(b, port_front_event_draw);
    KEST_BIND_REAL(b, EventScript_IsRunning);
    KEST_BIND_REAL(b, port_skill_read_for);
    KEST_BIND_REAL(b, port_campaign_skill_slots);
    KEST_BIND_REAL(b, BattleScore_Compute);
    KEST_BIND_REAL(b, BattleResults_AwardExperience);
    // The skill services for War Room and Versus are provided by the campaign module, so they are
    // recorded here even though the modes and the front end have owners of their own.
    KEST_BIND_REAL(b, port_war_skill_apply);
    KEST_BIND_REAL(b, port_versus_skill_apply);
    KEST_BIND_REAL(b, force_rank_open_for);
    KEST_BIND_REAL(b, force_rank_input);
    KEST_BIND_REAL(b, force_rank_pointer);
    KEST_BIND_REAL(b, PlayRecords_UpdateCoRankTotal);
    KEST_BIND_REAL(b, Map_AddBlockedObject);
}

// The battle model (game/rules): preparation, CO select, music, turn start, two-front control, match.
void bind_rules(Binder& b)
{
    // The rules are a lower layer that other modules call, and they also have a hook table of
    // their own for what they need from above. These lines serve the first direction only; the
    // second is served by the lines of the other owners that match a slot in the rules' table.
    KEST_BIND_REAL(b, port_battle_prepare_direct);
    KEST_BIND_REAL(b, port_co_select);
    KEST_BIND_REAL(b, port_battle_music);
    KEST_BIND_REAL(b, port_turn_start_battle);
    KEST_BIND_REAL(b, port_player_ui_take_dirty);
    KEST_BIND_REAL(b, port_two_front_begin);
    KEST_BIND_REAL(b, port_two_front_resolve);
    KEST_BIND_REAL(b, port_two_front_active);
    KEST_BIND_REAL(b, port_two_front_current);
    KEST_BIND_REAL(b, port_two_front_other_open);
    KEST_BIND_REAL(b, port_battle_prepare_two_maps);
    KEST_BIND_REAL(b, port_match_start);
    KEST_BIND_REAL(b, port_match_result_enable);
    KEST_BIND_REAL(b, port_match_check);
    KEST_BIND_REAL(b, port_match_finished);
    KEST_BIND_REAL(b, port_match_winner);
    KEST_BIND_REAL(b, port_match_input);
    KEST_BIND_REAL(b, port_match_reset);
}

// The battle map view, camera, input and menus (game/battle_view).
void bind_battle_view(Binder& b)
{
    // The last owner in bind_all's list, so its entries close the ledger. Its place has no effect
    // on the slots, because a line touches only the slots of its own name.
    KEST_BIND_REAL(b, port_feedback_marker);
    KEST_BIND_REAL(b, port_map_view_init);
    KEST_BIND_REAL(b, port_map_view_init_pair);
    KEST_BIND_REAL(b, port_front_icon);
    KEST_BIND_REAL(b, port_menu_co_preview_draw);
    KEST_BIND_REAL(b, port_menu_kind);
    KEST_BIND_REAL(b, port_front_co_frame_tiles);
    KEST_BIND_REAL(b, port_co_small_face);
    KEST_BIND_REAL(b, Player_GetUnitIconTile);
    KEST_BIND_REAL(b, port_map_view_draw_other);
    KEST_BIND_REAL(b, port_map_camera_follow);
    KEST_BIND_REAL(b, port_map_camera_draw_current);
    KEST_BIND_REAL(b, port_map_camera_init);
    KEST_BIND_REAL(b, port_map_camera_reset_preset);
    KEST_BIND_REAL(b, port_map_camera_point);
    KEST_BIND_REAL(b, port_map_camera_effect_cell);
    KEST_BIND_REAL(b, port_map_camera_airborne_cell);
    KEST_BIND_REAL(b, port_camera_busy);
    KEST_BIND_REAL(b, port_camera_battle_enter);
    KEST_BIND_REAL(b, port_camera_battle_step);
    KEST_BIND_REAL(b, port_camera_battle_exit);
    KEST_BIND_REAL(b, port_camera_battle_cancel);
    KEST_BIND_REAL(b, port_camera_clip_quad);
    KEST_BIND_REAL(b, port_camera_scroll_tile);
    KEST_BIND_REAL(b, port_camera_ai_control);
    KEST_BIND_REAL(b, PortRetailAi_ScrollToSite);
    KEST_BIND_REAL(b, PortRetailAi_ScrollPending);
    KEST_BIND_REAL(b, MapView_ScrollToPixel);
    KEST_BIND_REAL(b, MapView_FindScroll);
    KEST_BIND_REAL(b, port_input_init);
    KEST_BIND_REAL(b, port_input_update);
    KEST_BIND_REAL(b, port_map_editor_close);
    KEST_BIND_REAL(b, port_map_recap_draw);
    KEST_BIND_REAL(b, port_menu_button);
    KEST_BIND_REAL(b, Font_DrawGlyph);
    KEST_BIND_REAL(b, port_menu_cursor);
    KEST_BIND_REAL(b, MenuButton_Select);
    KEST_BIND_REAL(b, MenuButton_Confirm);
    KEST_BIND_REAL(b, Menu_CancelSelected);
    KEST_BIND_REAL(b, MenuButton_ClearAll);
    KEST_BIND_REAL(b, port_map_editor_reset_view);
    KEST_BIND_REAL(b, port_map_editor_suspend);
    KEST_BIND_REAL(b, port_camera_screen_tile);
    KEST_BIND_REAL(b, Text_GetPrintWidth);
    KEST_BIND_REAL(b, port_battle_input);
    KEST_BIND_REAL(b, port_battle_input_ai);
    KEST_BIND_REAL(b, port_battle_pointer);
    KEST_BIND_REAL(b, port_battle_selected_unit_slot);
    KEST_BIND_REAL(b, port_map_cursor_set);
    KEST_BIND_REAL(b, port_battle_path_clear);
    KEST_BIND_REAL(b, port_battle_selection_active);
    KEST_BIND_REAL(b, port_battle_cancel);
    KEST_BIND_REAL(b, port_battle_motion_active);
    KEST_BIND_REAL(b, port_battle_motion_position);
    KEST_BIND_REAL(b, port_battle_play_recorded);
    KEST_BIND_REAL(b, port_battle_forced_wait);
    KEST_BIND_REAL(b, Palette_LoadPlayerArmyBgRow);
    KEST_BIND_REAL(b, port_corner_panel_reset);
    KEST_BIND_REAL(b, port_ui_text);
    KEST_BIND_REAL(b, port_feedback_cursor);
    KEST_BIND_REAL(b, port_battle_draw_field_hud);
    KEST_BIND_REAL(b, port_battle_draw_top);
    KEST_BIND_REAL(b, port_menu_draw);
    KEST_BIND_REAL(b, port_menu_draw_upper);
    KEST_BIND_REAL(b, port_menu_active);
    KEST_BIND_REAL(b, port_menu_close);
    KEST_BIND_REAL(b, port_menu_take_return);
    KEST_BIND_REAL(b, port_menu_open_battle);
    KEST_BIND_REAL(b, port_match_draw);
    KEST_BIND_REAL(b, port_match_draw_upper);
    KEST_BIND_REAL(b, port_map_editor_draw);
    KEST_BIND_REAL(b, popup_load);
    KEST_BIND_REAL(b, popup_frame_cell);
    KEST_BIND_REAL(b, popup_control_cell);
    KEST_BIND_REAL(b, menu_back_button_draw);
    KEST_BIND_REAL(b, menu_unit_icon);
    // Recorded under the battle view in spite of its campaign name. Anyone looking for the
    // campaign's services by prefix has to search this function too.
    KEST_BIND_REAL(b, port_campaign_credits_check);
}

// Every owner's services, bound in every table that has their slots.
Tables bind_all()
{
    // Built as a local variable whose hook tables already hold the neutral functions, then filled
    // by each owner in turn. Its address is not final: do not hand out pointers to it here,
    // because the lasting object is the static one in game_bindings.
    Tables t;
    // Pairs each owner's function with the name recorded for its services. The array has no
    // written size, so a new owner needs only its function and one row. An owner without a row is
    // never bound: its hooks stay neutral, its program services stay at their initial value, and
    // its entries are absent from the ledger.
    const struct {
        void (*bind)(Binder&);
        const char* owner;
    } owners[] = {
        { bind_shell, kOwnerShell },
        { bind_sound, kOwnerSound },
        { bind_ai, kOwnerAi },
        { bind_effects, kOwnerEffects },
        { bind_cutscene, kOwnerCutscene },
        { bind_front, kOwnerFront },
        { bind_modes, kOwnerModes },
        { bind_design, kOwnerDesign },
        { bind_intro, kOwnerIntro },
        { bind_saves, kOwnerSaves },
        { bind_combat, kOwnerCombat },
        { bind_campaign, kOwnerCampaign },
        { bind_rules, kOwnerRules },
        { bind_battle_view, kOwnerBattleView },
    };
    // The tables are shared by all turns of the loop, so bindings add up from owner to owner, and
    // so does the ledger.
    for (const auto& owner : owners) {
        // A fresh binder for each row, so that the entries made in this turn carry this row's
        // owner name and no other.
        Binder binder(t, owner.owner);
        owner.bind(binder);
    }
    // The binders are gone by now, so no reference to the local variable is left when it is
    // returned.
    return t;
}

// The game's bindings, made at the first use.
const Tables& game_bindings()
{
    // A function's static variable is initialised once, on the first call, and later calls get the
    // same object. It is constant and lasts until the program ends, which the install calls in
    // port_bind_hooks rely on, since they pass addresses inside it. Nothing that runs within
    // bind_all may ask for the game's bindings: entering this initialisation again before it has
    // finished is undefined behaviour.
    static const Tables tables = bind_all();
    return tables;
}

// The services a test installed in place of the game's (empty: the game's are in force).
std::optional<ProgramServices> installed;

// The map effects' functions that the effect scripts call, handed to the effect files before they are loaded.
void bind_effect_script_functions()
{
    // The whole set comes ready-made from the map effects, so no function is listed by name here.
    // These functions go round the Binder and have no entry in the ledger.
    const EffectScriptFunctions functions = port_effect_script_functions();
    port_effect_script_functions_install(&functions);
}

// The CO power functions of the map effects, handed to the commander rules before they are loaded.
void bind_co_power_functions()
{
    // Value-initialised, so a field that the list below does not name keeps its empty initial
    // value and not a random one.
    CoPowerFunctions functions {};
// Applied to each entry of the list, this sets the field to the address of the function with the
// same name. The leading :: makes the lookup start in the global namespace, so a helper of that
// name inside this file's unnamed namespace would not be picked by mistake. The list also passes
// an address, which the macro accepts and ignores.
#define KEST_BIND_CO_POWER_FUNCTION(name, address) functions.name = &::name;
    // Expands to one assignment per entry. A function added to the list is therefore bound without
    // a change here, but it must be declared globally by an included header and have a type that
    // fits its field, or the file does not compile.
    KEST_CO_POWER_FUNCTIONS(KEST_BIND_CO_POWER_FUNCTION)
#undef KEST_BIND_CO_POWER_FUNCTION
    port_co_power_functions_install(&functions);
}

// Gives the SDL port layer the sound driver as a set of function pointers, so that layer can be
// handed the driver without naming its functions. These pointers are not services in the sense of
// the tables: they bypass the Binder, and a test that reads the ledger does not see them.
void bind_audio_device()
{
    // Value-initialised first, so a slot added to the structure later but not set below holds an
    // empty value and not an undefined one.
    SoundDriverServices driver {};
    driver.open = &kest_driver_open;
    driver.close = &kest_driver_close;
    driver.memory = &kest_driver_memory;
    driver.channels = &kest_driver_channels;
    // The slots with runtime_ in their names are filled from functions with the same part in
    // theirs. Several have names close to the plain ones above, such as runtime_open and open, so
    // take care to keep each pair together when editing; two slots of the same type could be
    // swapped without a compiler error.
    driver.runtime_open = &kest_driver_runtime_open;
    driver.runtime_close = &kest_driver_runtime_close;
    driver.runtime_effect_active = &kest_driver_runtime_effect_active;
    driver.runtime_missing = &kest_driver_runtime_missing;
    driver.runtime_mix = &kest_driver_runtime_mix;
    driver.runtime_request = &kest_driver_runtime_request;
    driver.runtime_requests = &kest_driver_runtime_requests;
    // The only slot not filled from a kest_driver_ function.
    driver.set_sink = &port_audio_set_sink;
    // Comes last because the layer receives the structure in the state it has at this call; an
    // assignment placed after it would change only the local variable or come too late.
    port_sdl_bind_sound_services(&driver);
}

} // namespace

// Answers the game's own services even while a test has a replacement installed. A test can copy
// this result, change one or two slots in the copy and install that, so the remaining services
// still work as in the game.
const ProgramServices& program_game_services()
{
    return game_bindings().services;
}

// Chooses anew at each call, so a replacement takes effect from the next call on. While one is
// installed, the game's bindings are not made by this call. Do not keep the returned reference
// across program_services_install: going back to the game's services destroys the replacement, and
// a reference to it would then point at nothing.
const ProgramServices& program_services()
{
    return installed ? *installed : game_bindings().services;
}

// Puts the given services in force for program_services, or returns to the game's own when given
// null. The hook tables of the lower layers are not touched: a layer that received its hooks from
// port_bind_hooks goes on calling the game's functions whatever is installed here.
void program_services_install(const ProgramServices* replacement)
{
    // The replacement is copied, so the caller's object may go out of scope afterwards, and later
    // changes to it have no effect until it is installed again. Installing a second replacement
    // overwrites the first; there is no stack, and a single null call leads back to the game's
    // services.
    if (replacement != nullptr)
        installed = *replacement;
    else
        installed.reset();
}

// Describes the game's own bindings only. An installed replacement does not alter the list, and if
// nothing has used the bindings yet, this call makes them.
const std::vector<ServiceBinding>& program_service_bindings()
{
    return game_bindings().ledger;
}

// Hands every lower layer its hook table and then the function sets that do not go through the
// Binder. It has to run before the commander rules and the effect files are loaded, because those
// need the functions installed near the end. The program services are not installed here; their
// users fetch them through program_services.
void port_bind_hooks()
{
    // If this is the first use, all owners are bound at this point, so the tables are complete
    // before the first address is given out.
    const Tables& tables = game_bindings();
    // This and the following calls pass addresses inside the static object, which stay valid until
    // the program ends. Passing a table from a local copy would not give that guarantee.
    rules_install_hooks(&tables.rules);
    battle_view_install_hooks(&tables.battle_view);
    effects_install_hooks(&tables.effects);
    ai_install_hooks(&tables.ai);
    cutscene_install_hooks(&tables.cutscene);
    front_install_hooks(&tables.front);
    campaign_install_hooks(&tables.campaign);
    // The event functions form a set of their own beside the campaign's hooks. They come straight
    // from the campaign module, so they are neither in Tables nor in the ledger.
    port_campaign_event_functions_install(port_campaign_event_functions());
    intro_install_hooks(&tables.intro);
    saves_install_hooks(&tables.saves);
    design_install_hooks(&tables.design);
    combat_install_hooks(&tables.combat);
    // The game modes take two tables, one for War Room here and one for Survival on the next line;
    // a new hook table needs its member in Tables, its row in KEST_BOUND_TABLES and its install
    // call here, or its slots stay neutral or unused.
    war_room_install_hooks(&tables.war_room);
    survival_install_hooks(&tables.survival);
    // This call and the two after it install functions that the ledger does not record. The first
    // two must be done before the loads that use them: the commander rules need the CO power
    // functions, and the effect files need the script functions.
    bind_co_power_functions();
    bind_effect_script_functions();
    bind_audio_device();
    // The rules' part of the main-menu preparation (the prepared-data layer cannot name the rules).
    const StartupRuleHooks startup = { port_battle_mark_no_battle, TileCodeTable_Load };
    // The two functions are given by position, so their order has to follow the fields of
    // StartupRuleHooks. They are only stored in the structure here, not called: no battle is
    // marked and no tile code table is loaded by this function itself.
    port_startup_rule_hooks_install(&startup);
}
