/*
 * Applies the shared hook-table template to the War Room services; lookup and installation both go
 * through HookTable<WarRoomHooks>.
 */
#include "game/modes/war_room_hooks.h"

#include "game/shell/base/hook_binding.h"

WarRoomHooks war_room_neutral_hooks()
{
    return kest::neutral_table<WarRoomHooks>();
}

WarRoomHooks& war_room_hooks()
{
    return kest::HookTable<WarRoomHooks>::current();
}

void war_room_install_hooks(const WarRoomHooks* hooks)
{
    kest::HookTable<WarRoomHooks>::install(hooks);
}
