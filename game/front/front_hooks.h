// The services of other subsystems that the front end calls: the boot sequence that plays before the title, the
// key state and text of the battle view, the sound, and the saved wallpaper choice. The game program binds them at
// start-up; unbound slots are neutral (they do nothing and answer zero).
#pragma once

#include <cstdint>

// X(owner folder, return type, slot, parameters): the slot is named after the service it is bound to.
#define KEST_FRONT_HOOKS(X)                                                                                            \
    X(shell, int, port_native_presentation_load, ())                                                                   \
    X(intro, int, port_boot_sequence_begin, ())                                                                        \
    X(intro, int, port_boot_sequence_active, ())                                                                       \
    X(intro, int, port_boot_sequence_step, ())                                                                         \
    X(intro, void, port_boot_sequence_input, (uint16_t pressed, int pointer_pressed))                                  \
    X(intro, int32_t, port_boot_sequence_music, ())                                                                    \
    X(intro, int, port_boot_sequence_draw, (uint32_t * pixels, int upper))                                             \
    X(intro, const char*, port_boot_sequence_error, ())                                                                \
    X(intro, void, port_boot_sequence_close, ())                                                                       \
    X(intro, int, port_boot_sequence_skipped, ())                                                                      \
    X(battle_view, void, port_input_update, (uint16_t keys))                                                           \
    X(battle_view, void, port_input_init, ())                                                                          \
    X(battle_view, void, port_map_editor_close, ())                                                                    \
    X(sound, void, Sound_PlaySe, (uint32_t id))                                                                        \
    X(sound, void, port_unit_audio_effect, (uint32_t id))                                                              \
    X(sound, void, port_audio_music_fade, (int32_t from, int32_t to, int32_t frames))                                  \
    X(saves, uint32_t, port_front_wallpaper_load, ())

struct FrontHooks {
#define KEST_FRONT_HOOK_SLOT(owner, result, slot, parameters) result(*slot) parameters;
    KEST_FRONT_HOOKS(KEST_FRONT_HOOK_SLOT)
#undef KEST_FRONT_HOOK_SLOT
};

// The table the front end calls through.
FrontHooks& front_hooks();
// A table whose every slot is neutral.
FrontHooks front_neutral_hooks();
// Replaces the whole table (the program's binding, tests); nullptr makes every slot neutral again.
void front_install_hooks(const FrontHooks* hooks);
