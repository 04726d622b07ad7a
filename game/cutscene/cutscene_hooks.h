// The services of other subsystems that the battle cutscene calls: the map camera's zoom onto the fight and back,
// the map frame drawn under the zoom, the camera's quad clipper (the scene's quads are clipped like the map's), and
// the unit sounds of the scene. The game program binds them at start-up;
// unbound slots are neutral (they do nothing and answer zero).
#pragma once

#include <cstdint>

struct UnitRecord;
struct ProjectedPoint;
struct ClippedQuad;

// X(owner folder, return type, slot, parameters): the slot is named after the service it is bound to.
#define KEST_CUTSCENE_HOOKS(X)                                                                                         \
    X(battle_view, void, port_camera_battle_enter, (int32_t x, int32_t y))                                             \
    X(battle_view, int32_t, port_camera_battle_step, ())                                                               \
    X(battle_view, void, port_camera_battle_exit, ())                                                                  \
    X(battle_view, void, port_camera_battle_cancel, ())                                                                \
    X(battle_view, int, port_map_camera_draw_current, (uint32_t * pixels))                                             \
    X(battle_view, int32_t, port_camera_clip_quad, (const ProjectedPoint in[4], ClippedQuad* out))                     \
    X(sound, void, port_unit_audio_effect, (uint32_t id))                                                              \
    X(sound, void, port_unit_audio_battle_move, (const UnitRecord* unit))                                              \
    X(sound, void, port_unit_audio_tick, ())                                                                           \
    X(sound, void, port_unit_audio_stop, ())

struct CutsceneHooks {
#define KEST_CUTSCENE_HOOK_SLOT(owner, result, slot, parameters) result(*slot) parameters;
    KEST_CUTSCENE_HOOKS(KEST_CUTSCENE_HOOK_SLOT)
#undef KEST_CUTSCENE_HOOK_SLOT
};

// A table with every slot neutral.
CutsceneHooks cutscene_neutral_hooks();
// The table the cutscene calls through.
CutsceneHooks& cutscene_hooks();
// Installs a table (the program's bindings, or a test's); nullptr goes back to the neutral table.
void cutscene_install_hooks(const CutsceneHooks* hooks);
