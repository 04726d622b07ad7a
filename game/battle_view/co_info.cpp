#include "game/battle_view/co_info.h"

#include "game/battle_view/battle_menu.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/rules_cells.h"

namespace {

// 1 when CO slot `slot` (player = slot / 2 + 1, its first or second CO) holds a CO.
bool slot_has_co(const BattleState& battle, uint32_t slot)
{
    const uint32_t player = slot / 2 + 1;
    if (!rules::is_player(player))
        return false;
    return rules::co_id(battle.players_ptr[player].co_slot[slot % 2]) != 0;
}

} // namespace

void co_info_select(int32_t direction)
{
    const BattleState* battle = port_current_battle();
    if (battle == nullptr)
        return;
    const int32_t slots = 2 * battle->map_header_ptr->player_count;
    if (slots == 0)
        return;
    BattleMenu& menu = port_battle_menu();
    const int32_t step = direction == 1 ? 1 : slots - 1;
    int32_t slot = menu.info_co_slot;
    for (int32_t tried = 0; tried < slots; ++tried) {
        slot = (slot + step) % slots;
        if (slot_has_co(*battle, static_cast<uint32_t>(slot))) {
            menu.info_co_slot = slot;
            battle_view_hooks().port_unit_audio_effect(kMenuSoundCursor);
            return;
        }
    }
}
