#include "game/battle_view/menus_pending.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_presentation_tables.h"

// Replaced when the battle command layer lands: the acting unit of the battle state stands for the selection, and
// no command is available or carried out.
int port_battle_selection_active()
{
    const BattleState* state = port_current_battle();
    return state != nullptr && state->acting_unit != nullptr ? 1 : 0;
}

int port_battle_forced_wait()
{
    return 0;
}

int port_battle_support_available(int32_t command)
{
    (void)command;
    return 0;
}

int port_battle_destination_can_fire()
{
    return 0;
}

int port_battle_destination_fire_blocked()
{
    return 0;
}

int port_battle_drop_only()
{
    return 0;
}

void port_battle_queue_action(int32_t attack)
{
    (void)attack;
}

void port_battle_target_fire() { }

int port_battle_support_action(int32_t command)
{
    (void)command;
    return 0;
}

void port_battle_preview_cancel() { }

void port_battle_cancel() { }

// Replaced when the unit icons land: the four tiles of the type's icon for the owner's colour slot, unmirrored,
// without badges or HP digits.
void UnitIcon_DrawEntries(uint16_t* entries, uint32_t type, uint32_t owner_bits, uint32_t cargo, uint32_t capture,
    uint32_t hp, uint32_t hidden, uint32_t secret_hp, uint32_t fuel_low, uint32_t ammo_low, uint32_t paralysed)
{
    (void)cargo;
    (void)capture;
    (void)hp;
    (void)hidden;
    (void)secret_hp;
    (void)fuel_low;
    (void)ammo_low;
    (void)paralysed;
    constexpr uint16_t kIconTileBase = 481;
    constexpr uint32_t kRowEntries = 32;
    uint32_t player = (owner_bits & 0xC0u) / 64u + 1u;
    const BattleState* state = port_current_battle();
    uint32_t slot = state != nullptr ? state->players_ptr[player].colour_slot : player;
    uint32_t index = (slot == 0 ? 0 : slot - 1) * kUnitTypeCount + type;
    uint16_t tile = index < 324 ? static_cast<uint16_t>(data_ov000_022f5d88[index] * 4u) : 0;
    uint16_t u = static_cast<uint16_t>(kIconTileBase + tile);
    entries[0] = u;
    entries[1] = static_cast<uint16_t>(u + 1);
    entries[kRowEntries] = static_cast<uint16_t>(u + 2);
    entries[kRowEntries + 1] = static_cast<uint16_t>(u + 3);
}

// Replaced when the two-front control lands: no linked campaign maps, so the automatic CO never applies.
int port_two_front_auto_co()
{
    return -1;
}

int port_two_front_toggle_auto_co()
{
    return 0;
}
