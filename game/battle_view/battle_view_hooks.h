// The services of other subsystems that the battle map view calls: the result screen of the modes, the campaign's
// experience panel, the sound and the map animation of the effects. The game program binds them at start-up; unbound
// slots are neutral (they do nothing and answer zero).
#pragma once

#include <cstdint>

struct PortComposeSprite;

// X(owner folder, return type, slot, parameters): the slot is named after the service it is bound to.
#define KEST_BATTLE_VIEW_HOOKS(X)                                                                                      \
    X(modes, int, port_front_result_scorecard, ())                                                                     \
    X(modes, void, port_front_result_draw, (uint32_t * screen, int upper))                                             \
    X(modes, void, port_front_result_draw_score, (uint32_t * screen))                                                  \
    X(campaign, void, port_campaign_experience_draw, (uint32_t * screen, int upper))                                   \
    X(sound, void, port_unit_audio_effect, (uint32_t id))                                                              \
    X(effects, void*, port_map_animation_bind, ())                                                                     \
    X(effects, int, port_map_animation_init, ())                                                                       \
    X(effects, void, port_map_animation_tick, (uint32_t frame))                                                        \
    X(effects, uint32_t, MainLoop_GetFrameCount, ())                                                                   \
    X(effects, const uint8_t*, port_map_animation_terrain, ())                                                         \
    X(effects, const uint8_t*, port_map_animation_units, ())                                                           \
    X(effects, const uint8_t*, port_map_animation_tall, ())                                                            \
    X(effects, const uint8_t*, port_map_animation_marks, ())                                                           \
    X(effects, int, port_map_animation_palette, (uint8_t * palette, uint32_t length))                                  \
    X(effects, int, port_map_animation_hq_tiles, (uint8_t * tiles, uint32_t length))                                   \
    X(effects, int, port_map_animation_ground_tiles,                                                                   \
        (uint8_t * tiles, uint32_t length, uint16_t * map, int32_t x0, int32_t y0))                                    \
    X(effects, uint32_t, port_map_ground_model, (uint32_t code))                                                       \
    X(effects, int32_t, Unit3d_GetTextureOffset, (uint32_t player, uint32_t type))                                     \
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
