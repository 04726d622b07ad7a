/*
 * Keeps no table itself: building, reading and replacing it all go to the kest templates for
 * SavesHooks.
 */
#include "game/saves/saves_hooks.h"

#include "game/shell/base/hook_binding.h"

SavesHooks saves_neutral_hooks()
{
    return kest::neutral_table<SavesHooks>();
}

SavesHooks& saves_hooks()
{
    return kest::HookTable<SavesHooks>::current();
}

void saves_install_hooks(const SavesHooks* hooks)
{
    kest::HookTable<SavesHooks>::install(hooks);
}
