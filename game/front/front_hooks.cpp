/*
 * Gives the front end its table of outside services by forwarding to the shared hook-table
 * template: front_hooks reaches the table in use by reference, and front_install_hooks replaces
 * it.
 */
#include "game/front/front_hooks.h"

#include "game/shell/base/hook_binding.h"

FrontHooks front_neutral_hooks()
{
    return kest::neutral_table<FrontHooks>();
}

FrontHooks& front_hooks()
{
    return kest::HookTable<FrontHooks>::current();
}

void front_install_hooks(const FrontHooks* hooks)
{
    kest::HookTable<FrontHooks>::install(hooks);
}
