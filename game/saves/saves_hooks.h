// The services of other subsystems that the saves call: the Combat mode's check of a stored Combat checkpoint. The
// game program binds them at start-up; unbound slots are neutral (they do nothing and answer zero).
#pragma once

#include <cstdint>

// X(owner folder, return type, slot, parameters): the slot is named after the service it is bound to.
#define KEST_SAVES_HOOKS(X) X(combat, int, port_cm_checkpoint_valid, (const uint8_t* checkpoint))

struct SavesHooks {
#define KEST_SAVES_HOOK_SLOT(owner, result, slot, parameters) result(*slot) parameters;
    KEST_SAVES_HOOKS(KEST_SAVES_HOOK_SLOT)
#undef KEST_SAVES_HOOK_SLOT
};

// The table the saves call through.
SavesHooks& saves_hooks();
// A table whose every slot is neutral.
SavesHooks saves_neutral_hooks();
// Replaces the whole table (the program's binding, tests); nullptr makes every slot neutral again.
void saves_install_hooks(const SavesHooks* hooks);
