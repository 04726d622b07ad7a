// The services of other subsystems that the battle map view calls: the result screen of the modes, the campaign's
// experience panel, the sound, the map effects' unit textures and panel digits, and what the upper-screen panel asks
// of the power HUD, the front end's backgrounds and the Survival run. The game program binds them at
// start-up; unbound slots are neutral (they do nothing and answer zero).
#pragma once

#include <cstdint>

// X(owner folder, return type, slot, parameters): the slot is named after the service it is bound to.
#define KEST_BATTLE_VIEW_HOOKS(X)                                                                                      \
    X(modes, int, port_front_result_scorecard, ())                                                                     \
    X(modes, void, port_front_result_draw, (uint32_t * screen, int upper))                                             \
    X(modes, void, port_front_result_draw_score, (uint32_t * screen))                                                  \
    X(campaign, void, port_campaign_experience_draw, (uint32_t * screen, int upper))                                   \
    X(sound, void, port_unit_audio_effect, (uint32_t id))                                                              \
    X(effects, const uint8_t*, port_map_animation_units, ())                                                           \
    X(effects, uint32_t, Unit3d_GetTextureOffset, (uint32_t player, uint32_t type))                                    \
    X(effects, void, port_power_draw_upper_number, (uint32_t * pixels, uint32_t value, int32_t x, int32_t y))          \
    /* The upper-screen battle panel's services of other subsystems. */                                                \
    X(effects, void, port_power_draw_army_icon,                                                                        \
        (uint32_t * pixels, uint32_t player, uint32_t kind, int32_t x, int32_t y))                                     \
    X(effects, void, port_power_draw_upper_hud,                                                                        \
        (uint32_t * pixels, uint32_t player, int32_t x, int32_t y, uint32_t hide))                                     \
    X(effects, void, port_power_draw_hud, (uint32_t * pixels))                                                         \
    X(front, int, port_front_battle_background, (uint32_t * pixels, uint32_t phase))                                   \
    X(front, int, port_front_battle_rules, (uint32_t * pixels, int mode, int row))                                     \
    X(modes, int, port_survival_active, ())                                                                            \
    X(modes, uint32_t, port_survival_course_mode, ())                                                                  \
    X(modes, uint32_t, port_survival_remaining, ())

struct BattleViewHooks {
#define KEST_BATTLE_VIEW_HOOK_SLOT(owner, result, slot, parameters) result(*slot) parameters;
    KEST_BATTLE_VIEW_HOOKS(KEST_BATTLE_VIEW_HOOK_SLOT)
#undef KEST_BATTLE_VIEW_HOOK_SLOT
};

// The table the battle view calls through.
BattleViewHooks& battle_view_hooks();
// A table whose every slot is neutral.
BattleViewHooks battle_view_neutral_hooks();
// Replaces the whole table (the program's binding, tests); nullptr makes every slot neutral again.
void battle_view_install_hooks(const BattleViewHooks* hooks);
