/*
 * Routes the neutral, current and install calls to kest's table for BattleViewHooks, so the view
 * shares one table.
 */
#include "game/battle_view/battle_view_hooks.h"

#include "game/shell/base/hook_binding.h"

BattleViewHooks battle_view_neutral_hooks()
{
    return kest::neutral_table<BattleViewHooks>();
}

BattleViewHooks& battle_view_hooks()
{
    return kest::HookTable<BattleViewHooks>::current();
}

void battle_view_install_hooks(const BattleViewHooks* hooks)
{
    kest::HookTable<BattleViewHooks>::install(hooks);
}
