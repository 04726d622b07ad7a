/*
 * Turns the HP lost in one battle into power meter charge for both sides. Both losses are priced
 * first, then each owner's two CO slots are charged from its own loss plus half of the other
 * side's. The units must still hold their HP from before the battle, since the combatant records
 * supply the HP after it.
 */
#include "game/effects/effects_combat_interim.h"

#include "game/effects/effects_hooks.h"
#include "game/rules/combat.h"
#include "game/rules/powers.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/hw_math.h"

using namespace rules;

namespace {

// Charges one slot of a player when it may charge, and announces a power that became usable in slot 0.
void charge_slot(uint32_t player, uint32_t slot, int32_t amount)
{
    BattleState& state = battle();
    if (!is_player(player) || co_id(state.players_ptr[player].co_slot[slot]) == 0 || Player_IsPowerActive(player)
        || state.rules.co_effects_on == 0 || state.rules.power_meters_on == 0)
        return;
    PowerMeter_Charge(player, slot, amount);
    if (slot != 0)
        return;
    uint32_t& word = state.players_ptr[player].co_slot[0];
    // The notice bits remember the highest power already announced, so a sound is not repeated at
    // each later charge. Super power is tested first: a charge that makes both usable at once
    // plays just the super power sound.
    uint32_t notice = (word & kCoSlotNoticeMask) >> kCoSlotNoticeShift;
    if (notice < kNoticeSuperPower && CanUseSuperPower(player, 0)) {
        effects_hooks().Sound_PlaySe(kSoundSuperPowerReady);
        notice = kNoticeSuperPower;
    } else if (notice < kNoticeCoPower && CanUseCoPowerStrict(player, 0)) {
        effects_hooks().Sound_PlaySe(kSoundCoPowerReady);
        notice = kNoticeCoPower;
    }
    word = (word & ~kCoSlotNoticeMask) | notice << kCoSlotNoticeShift;
}

// The charge of one side's loss: displayed HP before - displayed HP after, times the type's charge per HP.
int32_t loss_charge(const UnitRecord* unit, const Combatant* record)
{
    int32_t lost = Combat_DisplayHp(static_cast<int32_t>(unit_hp(*unit))) - Combat_DisplayHp(record->hp);
    return Unit_GetChargeForHpLost(unit, lost, unit->type);
}

} // namespace

void port_power_charge_battle(
    UnitRecord* attacker, UnitRecord* defender, const Combatant* attacker_record, const Combatant* defender_record)
{
    const BattleState& state = battle();
    int32_t attacker_loss = loss_charge(attacker, attacker_record);
    int32_t defender_loss = loss_charge(defender, defender_record);
    // With losses worth 100 and 60, the attacker gains 100 + 30 = 130 and the defender 60 + 50 =
    // 110; their second slots then get 65 and 55.
    int32_t attacker_gain = attacker_loss + HwDiv32(defender_loss, 2);
    int32_t defender_gain = defender_loss + HwDiv32(attacker_loss, 2);
    uint32_t attacker_owner = slot_owner(slot_of(state, attacker));
    uint32_t defender_owner = slot_owner(slot_of(state, defender));
    charge_slot(attacker_owner, 0, attacker_gain);
    charge_slot(attacker_owner, 1, HwDiv32(attacker_gain, 2));
    charge_slot(defender_owner, 0, defender_gain);
    charge_slot(defender_owner, 1, HwDiv32(defender_gain, 2));
}
