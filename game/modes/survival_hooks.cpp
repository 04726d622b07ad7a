/*
 * Passes the three table operations on to the kest templates, with SurvivalHooks as the table type
 * they work on.
 */
#include "game/modes/survival_hooks.h"

#include "game/shell/base/hook_binding.h"

SurvivalHooks survival_neutral_hooks()
{
    return kest::neutral_table<SurvivalHooks>();
}

SurvivalHooks& survival_hooks()
{
    return kest::HookTable<SurvivalHooks>::current();
}

void survival_install_hooks(const SurvivalHooks* hooks)
{
    kest::HookTable<SurvivalHooks>::install(hooks);
}
