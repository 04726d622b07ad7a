/*
 * Forwards the rules' hook table operations to the shared kest templates.
 */
#include "game/rules/rules_hooks.h"

#include "game/shell/base/hook_binding.h"

RulesHooks rules_neutral_hooks()
{
    return kest::neutral_table<RulesHooks>();
}

RulesHooks& rules_hooks()
{
    // The reference is mutable, so callers can rebind single slots.
    return kest::HookTable<RulesHooks>::current();
}

void rules_install_hooks(const RulesHooks* hooks)
{
    kest::HookTable<RulesHooks>::install(hooks);
}
