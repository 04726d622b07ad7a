// The least bodies of the services declared in battle_command_pending.h: replaced when the battle menus, the
// two-front battles and the perspective renderer land.
#include "game/battle_view/battle_command_pending.h"

#include "game/battle_view/battle_command.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/shell/base/module_resets.h"

namespace {

// Menu kinds that the command layer opens.
constexpr int32_t kMenuField = 1;
constexpr int32_t kMenuDestination = 2;
constexpr int32_t kMenuFactory = 3;
constexpr int32_t kMenuAttack = 5;
// The sound of a menu opened from the map.
constexpr uint32_t kSoundAccept = 0x1000a;

// The open menu's kind, 0 = none.
int32_t open_kind = 0;

void open_menu(int32_t kind, bool sound)
{
    if (sound)
        battle_view_hooks().port_unit_audio_effect(kSoundAccept);
    open_kind = kind;
}

void port_battle_menu_pending_reset()
{
    open_kind = 0;
}

} // namespace

KEST_MODULE_RESET(Subsystem, port_battle_menu_pending_reset)

void port_menu_open_battle()
{
    open_menu(kMenuField, true);
}

void port_menu_open_factory()
{
    open_menu(kMenuFactory, true);
}

void port_menu_open_destination()
{
    if (port_battle_selection_active() != 0 && port_battle_forced_wait() == 0)
        open_menu(kMenuDestination, true);
}

void port_menu_open_attack()
{
    if (port_battle_selection_active() != 0 && port_battle_forced_wait() == 0)
        open_menu(kMenuAttack, false);
}

int port_menu_active()
{
    return open_kind != 0 ? 1 : 0;
}

int port_menu_attack_confirmation_active()
{
    return open_kind == kMenuAttack ? 1 : 0;
}

int port_menu_delete_active()
{
    return 0;
}

void port_menu_close()
{
    open_kind = 0;
}

void port_menu_input() { }

int port_menu_pointer_row(int32_t x, int32_t y)
{
    (void)x;
    (void)y;
    return -1;
}

void port_menu_choose_row(int32_t row, int32_t confirm)
{
    (void)row;
    (void)confirm;
}

int port_menu_field_input(uint16_t keys)
{
    (void)keys;
    return 0;
}
