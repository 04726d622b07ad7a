#include "game/rules/rules_hooks.h"

#include "game/shell/base/hook_binding.h"

namespace {

// The table in force; neutral until the program binds it.
RulesHooks hooks = rules_neutral_hooks();

} // namespace

RulesHooks rules_neutral_hooks()
{
    RulesHooks neutral {};
#define KEST_RULES_HOOK_NEUTRAL(owner, result, slot, parameters) neutral.slot = kest::neutral<decltype(neutral.slot)>();
    KEST_RULES_HOOKS(KEST_RULES_HOOK_NEUTRAL)
#undef KEST_RULES_HOOK_NEUTRAL
    return neutral;
}

RulesHooks& rules_hooks()
{
    return hooks;
}

void rules_install_hooks(const RulesHooks* replacement)
{
    hooks = replacement != nullptr ? *replacement : rules_neutral_hooks();
}
