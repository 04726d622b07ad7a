/*
 * Wraps the shared hook-table templates for this one table type, which hold the current table and
 * build neutral ones.
 */
#include "game/design/design_hooks.h"

#include "game/shell/base/hook_binding.h"

DesignHooks design_neutral_hooks()
{
    return kest::neutral_table<DesignHooks>();
}

DesignHooks& design_hooks()
{
    return kest::HookTable<DesignHooks>::current();
}

void design_install_hooks(const DesignHooks* hooks)
{
    kest::HookTable<DesignHooks>::install(hooks);
}
