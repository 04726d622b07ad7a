/*
 * Hands out and replaces the map effects' hook table, leaving its storage and neutral slots to the
 * kest templates.
 */
#include "game/effects/effects_hooks.h"

#include "game/shell/base/hook_binding.h"

EffectsHooks effects_neutral_hooks()
{
    return kest::neutral_table<EffectsHooks>();
}

EffectsHooks& effects_hooks()
{
    return kest::HookTable<EffectsHooks>::current();
}

void effects_install_hooks(const EffectsHooks* hooks)
{
    kest::HookTable<EffectsHooks>::install(hooks);
}
