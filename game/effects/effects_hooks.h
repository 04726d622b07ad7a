// The services of other subsystems that the map effects call: the sound, the battle cutscene and unit selection
// that a CO power waits for, the battle view's text line, and for the power presentation the campaign's event
// window (the CO swap's quote), the music fade and the map camera. The game program binds them at start-up;
// unbound slots are neutral (they do nothing and answer zero).
#pragma once

#include <cstdint>

struct PortRetailAiSprite;
struct UnitRecord;

// X(owner folder, return type, slot, parameters): the slot is named after the service it is bound to.
#define KEST_EFFECTS_HOOKS(X)                                                                                          \
    X(sound, void, Sound_PlaySe, (uint32_t id))                                                                        \
    X(sound, void, port_unit_audio_effect, (uint32_t id))                                                              \
    X(cutscene, int, port_cutscene_active, ())                                                                         \
    X(battle_view, int, port_battle_selection_active, ())                                                              \
    X(battle_view, void, port_ui_text, (uint32_t * pixels, int32_t x, int32_t y, const char* text, uint32_t colour))   \
    X(campaign, void, port_front_event_context, (int32_t position, int32_t army))                                      \
    X(campaign, void, port_front_event_text, (uint32_t picture, uint32_t text_id))                                     \
    X(campaign, int, port_front_event_input, (uint32_t keys))                                                          \
    X(campaign, void, port_front_event_close, ())                                                                      \
    X(campaign, int, port_front_event_draw, (uint32_t * pixels))                                                       \
    X(sound, void, port_audio_music_fade, (int32_t from, int32_t to, int32_t frames))                                  \
    X(battle_view, int, port_map_camera_draw_current, (uint32_t * pixels))                                             \
    X(battle_view, void, port_map_camera_follow, (int32_t jump))                                                       \
    X(battle_view, int32_t, port_camera_scroll_tile, (int32_t x, int32_t y, int32_t centre))                           \
    X(battle_view, int32_t, port_camera_busy, ())                                                                      \
    X(battle_view, void, port_map_camera_point, (float x, float y, int32_t* screen_x, int32_t* screen_y))              \
    X(battle_view, void, port_map_camera_effect_cell,                                                                  \
        (uint32_t * pixels, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags, const uint8_t* image, \
            const uint16_t* palette))                                                                                  \
    X(ai, void, PortRetailAi_FinishUnitAction, ())                                                                     \
    X(campaign, int, MapScript_RunList10, (uint32_t value, UnitRecord * unit))                                         \
    X(battle_view, void, MapView_ScrollToPixel, (int32_t x, int32_t y))                                                \
    X(sound, uint32_t, port_unit_show_step, (uint32_t type, uint32_t mode))                                            \
    X(sound, void, port_audio_sub, (int32_t id))                                                                       \
    X(sound, void, port_audio_sub_stop, (int32_t frames))                                                              \
    X(ai, int, PortRetailAi_HeldStart, (int32_t x, int32_t y))                                                         \
    X(ai, int, PortRetailAi_HeldPending, ())                                                                           \
    X(ai, void, PortRetailAi_HeldReset, ())                                                                            \
    X(ai, int, PortRetailAi_HeldReady, ())                                                                             \
    X(ai, int, PortRetailAiSprite_Draw,                                                                                \
        (uint32_t * screen, const PortRetailAiSprite* sprite, const uint8_t* data, uint32_t length,                    \
            const uint8_t* tiles, uint32_t tiles_length, const uint8_t* palette, int32_t x, int32_t y, int32_t scale)) \
    X(battle_view, int32_t, MapView_FindScroll, (int32_t * x, int32_t * y, int32_t centre))                            \
    X(battle_view, void, port_map_camera_airborne_cell,                                                                \
        (uint32_t * pixels, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags, const uint8_t* image, \
            const uint16_t* palette, int32_t altitude))                                                                \
    X(ai, void, Combat_WriteBackAttacker, ())                                                                          \
    X(ai, void, func_020dd138, ())

struct EffectsHooks {
#define KEST_EFFECTS_HOOK_SLOT(owner, result, slot, parameters) result(*slot) parameters;
    KEST_EFFECTS_HOOKS(KEST_EFFECTS_HOOK_SLOT)
#undef KEST_EFFECTS_HOOK_SLOT
};

// The table the map effects call through.
EffectsHooks& effects_hooks();
// A table whose every slot is neutral.
EffectsHooks effects_neutral_hooks();
// Replaces the whole table (the program's binding, tests); nullptr makes every slot neutral again.
void effects_install_hooks(const EffectsHooks* hooks);
