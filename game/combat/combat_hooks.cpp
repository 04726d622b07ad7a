/*
 * Keeps Combat's calls to other subsystems behind one table, handed out by reference and replaced
 * through HookTable.
 */
#include "game/combat/combat_hooks.h"

#include "game/shell/base/hook_binding.h"

CombatHooks combat_neutral_hooks()
{
    return kest::neutral_table<CombatHooks>();
}

CombatHooks& combat_hooks()
{
    return kest::HookTable<CombatHooks>::current();
}

void combat_install_hooks(const CombatHooks* hooks)
{
    kest::HookTable<CombatHooks>::install(hooks);
}
