// The services of other subsystems that the battle map view calls: the result screen of the modes, the campaign's
// experience panel, the sound, and the map effects' unit textures and panel digits. The game program binds them at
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
    X(effects, void, port_power_draw_upper_number, (uint32_t * pixels, uint32_t value, int32_t x, int32_t y))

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
