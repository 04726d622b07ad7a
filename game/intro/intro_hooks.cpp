/*
 * Hands out the intro's current hook table, replaces it, or builds a neutral one, all through kest
 * helpers.
 */
#include "game/intro/intro_hooks.h"

#include "game/shell/base/hook_binding.h"

IntroHooks intro_neutral_hooks()
{
    return kest::neutral_table<IntroHooks>();
}

IntroHooks& intro_hooks()
{
    return kest::HookTable<IntroHooks>::current();
}

void intro_install_hooks(const IntroHooks* hooks)
{
    kest::HookTable<IntroHooks>::install(hooks);
}
