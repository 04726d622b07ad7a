#include "game/effects/effects_hooks.h"

#include "game/shell/base/hook_binding.h"

namespace {

// The table in force; neutral until the program binds it.
EffectsHooks hooks = effects_neutral_hooks();

} // namespace

EffectsHooks effects_neutral_hooks()
{
    EffectsHooks neutral {};
#define KEST_EFFECTS_HOOK_NEUTRAL(owner, result, slot, parameters)                                                     \
    neutral.slot = kest::neutral<decltype(neutral.slot)>();
    KEST_EFFECTS_HOOKS(KEST_EFFECTS_HOOK_NEUTRAL)
#undef KEST_EFFECTS_HOOK_NEUTRAL
    return neutral;
}

EffectsHooks& effects_hooks()
{
    return hooks;
}

void effects_install_hooks(const EffectsHooks* replacement)
{
    hooks = replacement != nullptr ? *replacement : effects_neutral_hooks();
}
