#include "game/battle_view/battle_view_hooks.h"

#include "game/shell/base/hook_binding.h"

namespace {

// The table in force; neutral until the program binds it.
BattleViewHooks hooks = battle_view_neutral_hooks();

} // namespace

BattleViewHooks battle_view_neutral_hooks()
{
    BattleViewHooks neutral {};
#define KEST_BATTLE_VIEW_HOOK_NEUTRAL(owner, result, slot, parameters)                                                 \
    neutral.slot = kest::neutral<decltype(neutral.slot)>();
    KEST_BATTLE_VIEW_HOOKS(KEST_BATTLE_VIEW_HOOK_NEUTRAL)
#undef KEST_BATTLE_VIEW_HOOK_NEUTRAL
    return neutral;
}

BattleViewHooks& battle_view_hooks()
{
    return hooks;
}

void battle_view_install_hooks(const BattleViewHooks* replacement)
{
    hooks = replacement != nullptr ? *replacement : battle_view_neutral_hooks();
}
