// The services of other subsystems that the boot sequence calls: the sound effect of a skip and the game's
// presentation data that the opening scenes read. The game program binds
// them at start-up; unbound slots are neutral (they do nothing and answer zero).
#pragma once

#include <cstdint>

// X(owner folder, return type, slot, parameters): the slot is named after the service it is bound to.
#define KEST_INTRO_HOOKS(X)                                                                                            \
    X(sound, void, port_unit_audio_effect, (uint32_t id))                                                              \
    X(shell, int, port_native_presentation_load, ())

struct IntroHooks {
#define KEST_INTRO_HOOK_SLOT(owner, result, slot, parameters) result(*slot) parameters;
    KEST_INTRO_HOOKS(KEST_INTRO_HOOK_SLOT)
#undef KEST_INTRO_HOOK_SLOT
};

// The table the boot sequence calls through.
IntroHooks& intro_hooks();
// A table whose every slot is neutral.
IntroHooks intro_neutral_hooks();
// Replaces the whole table (the program's binding, tests); nullptr makes every slot neutral again.
void intro_install_hooks(const IntroHooks* hooks);
