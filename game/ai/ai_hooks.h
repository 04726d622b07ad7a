// The services of other subsystems that the computer player calls: the battle view's camera (with its scroll to a
// purchase site) and recorded walks, the map effects' presentations that an action starts (capture, unload, dive,
// map-object hits, missiles, blasts) and the sound's sub sound. The game program binds them at start-up; unbound
// slots are neutral (they do nothing and answer zero). Services that the rules' hook table already carries (the walk
// and menu pollers, the camera's busy flag, the cutscene, the power presentation and activation, the capture view's
// pending flag, the frame count) are called through that table.
#pragma once

#include <cstdint>

struct PortRetailAiSprite;
struct UnitAction;
struct UnitRecord;

// The walk-end callback of a recorded walk: cut short (a hidden unit blocked the path), the cell it stopped on.
using AiRecordedMoveDone = void (*)(int cut, int32_t x, int32_t y, void* context);

// X(owner folder, return type, slot, parameters): the slot is named after the service it is bound to.
#define KEST_AI_HOOKS(X)                                                                                               \
    /* Battle map view and input (game/battle_view). */                                                                \
    X(battle_view, int32_t, port_camera_ai_control, (int32_t flag))                                                    \
    X(battle_view, int32_t, port_camera_scroll_tile, (int32_t x, int32_t y, int32_t centre))                           \
    X(battle_view, int, port_battle_play_recorded,                                                                     \
        (uint32_t slot, const int32_t* xs, const int32_t* ys, uint32_t count, AiRecordedMoveDone done, void* context)) \
    X(battle_view, int, port_battle_forced_wait, ())                                                                   \
    X(battle_view, int, port_battle_motion_position, (uint32_t slot, float* x, float* y))                              \
    /* The camera's scroll to a purchase site, and 1 while it still moves there. */                                    \
    X(battle_view, void, PortRetailAi_ScrollToSite, (int32_t x, int32_t y))                                            \
    X(battle_view, int32_t, PortRetailAi_ScrollPending, ())                                                            \
    /* Map effects (game/effects). */                                                                                  \
    X(effects, int, PortRetailAi_CaptureViewInit, ())                                                                  \
    X(effects, int, PortRetailAi_DiveViewInit, ())                                                                     \
    X(effects, int, PortRetailAi_CaptureViewReady, ())                                                                 \
    X(effects, int, PortRetailAi_DiveViewReady, ())                                                                    \
    X(effects, int, PortRetailAi_CargoReady, ())                                                                       \
    X(effects, void, PortRetailAi_CargoReset, ())                                                                      \
    X(effects, void, PortRetailAi_DiveViewReset, ())                                                                   \
    X(effects, int, PortRetailAi_CargoStart, (const UnitAction* action))                                               \
    X(effects, int, PortRetailAi_CargoPending, ())                                                                     \
    X(effects, int, PortRetailAi_DiveViewStart, (uint32_t type, uint32_t surface))                                     \
    X(effects, int, PortRetailAi_DiveViewPending, ())                                                                  \
    X(effects, int, PortRetailAi_ActingUnit_AttackObject, (int32_t x, int32_t y, uint32_t flag))                       \
    X(effects, int, PortBlast_SiloStart, (int32_t x, int32_t y, int32_t target_x, int32_t target_y))                   \
    X(effects, int, PortBlast_BombStart, (int32_t x, int32_t y))                                                       \
    X(effects, int, PortTile_ZadideStart, (UnitRecord * victim))                                                       \
    X(effects, void, PortCapture_StartDisplay,                                                                         \
        (int32_t x, int32_t y, uint32_t before, uint32_t after, uint32_t player))                                      \
    X(effects, int, PortCapture_CompleteSound, (uint32_t player, uint32_t attribute))                                  \
    /* Sound (game/sound). */                                                                                          \
    X(sound, void, port_audio_sub, (int32_t id))                                                                       \
    /* The service popups' sprites and their place on the screen (game/effects, game/battle_view). */                  \
    X(effects, PortRetailAiSprite*, PortRetailAiSprite_Init,                                                           \
        (PortRetailAiSprite * sprite, const void* data, uint32_t size, uint16_t tag, uint8_t flags))                   \
    X(effects, PortRetailAiSprite*, PortRetailAiSprite_SetAnimation,                                                   \
        (PortRetailAiSprite * sprite, uint32_t animation))                                                             \
    X(effects, int, PortRetailAiSprite_Advance, (PortRetailAiSprite * sprite))                                         \
    X(battle_view, void, port_map_camera_point, (float x, float y, int32_t* screen_x, int32_t* screen_y))              \
    /* The campaign's event scripts (game/campaign): 1 while one runs. */                                              \
    X(campaign, int, EventScript_IsRunning, ())

struct AiHooks {
#define KEST_AI_HOOK_SLOT(owner, result, slot, parameters) result(*slot) parameters;
    KEST_AI_HOOKS(KEST_AI_HOOK_SLOT)
#undef KEST_AI_HOOK_SLOT
};

// The table the computer player calls through.
AiHooks& ai_hooks();
// A table whose every slot is neutral.
AiHooks ai_neutral_hooks();
// Replaces the whole table (the program's binding, tests); nullptr makes every slot neutral again.
void ai_install_hooks(const AiHooks* hooks);
