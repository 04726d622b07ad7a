/*
 * Routes the three table functions to the shared hook templates, which hold the AiHooks table.
 */
#include "game/ai/ai_hooks.h"

#include "game/shell/base/hook_binding.h"

AiHooks ai_neutral_hooks()
{
    return kest::neutral_table<AiHooks>();
}

AiHooks& ai_hooks()
{
    return kest::HookTable<AiHooks>::current();
}

void ai_install_hooks(const AiHooks* hooks)
{
    kest::HookTable<AiHooks>::install(hooks);
}
