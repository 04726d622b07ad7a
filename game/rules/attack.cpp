/*
 * Decides whether one unit may attack another, forecasts the result, and carries the attack out on
 * the shared battle state. The checked entries pass through attack_allowed; the recorded entry has
 * a shorter check of its own. An attack then runs in a fixed order: simulate into the two fighter
 * records, place the attacker, then apply the result in finish_attack. Until the write-back, the
 * unit records hold the old HP and the fighter records the new, and the loss, kill and funds
 * bookkeeping reads that difference. On a fogged map the earlier visibility layers are kept and
 * can stay on the map until port_combat_finish_visibility is called.
 */
#include "game/rules/attack.h"

#include "game/rules/co_modifiers.h"
#include "game/rules/combat.h"
#include "game/rules/play_records.h"
#include "game/rules/powers.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/rules_shared.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/task_runtime.h"

#include <cstring>

using namespace rules;

// Holds the fog layers from before the last fogged attack, and the flag that says the map still
// shows them. The layers are overwritten by the next fogged simulation.
AttackVisibilityState attack_visibility;

namespace {

// Slots run from 1 to 255; 0 stands for no unit in cargo links and map cells.
constexpr uint32_t kSlotLast = 255;
// Saturating per-type and count bytes.
constexpr uint8_t kByteMax = 255;
// Funds from damage: skill 69 pays 2 percent of the value, skill 11 pays 50 percent.
constexpr uint32_t kSkillFundsSmall = 69;
constexpr int32_t kFundsSmallPercent = 2;
constexpr uint32_t kSkillFundsLarge = 11;
constexpr int32_t kFundsLargePercent = 50;
// The Survival run's rule byte and its values that take funds from damage away from humans.
constexpr uint8_t kSurvivalNoIncomeA = 1;
constexpr uint8_t kSurvivalNoIncomeB = 4;
// Unit sound cues of the two weapons.
constexpr uint32_t kCuePrimary = 1;
constexpr uint32_t kCueSecondary = 2;
// A slot reached twice while walking cargo (a damaged record) is not walked again.
using SlotSet = bool[kUnitSlotCount];

// value + amount, capped (u32 arithmetic as the handheld keeps these counters).
uint32_t add_capped(uint32_t value, uint32_t amount, uint32_t cap)
{
    // The sum is formed before the cap is tested, so value + amount must stay below 2^32; a
    // wrapped sum would slip under the cap. With value 90, amount 20 and cap 100 the answer is
    // 100.
    uint32_t sum = value + amount;
    return sum > cap ? cap : sum;
}

// Must run before the move and the tile rebuild, which work on the live grid. Each layer is copied
// at its full kMapMaxCells size, whatever the size of the current map.
void save_fog_layers(const BattleState& state)
{
    const MapGrid& grid = *state.map_grid_ptr;
    std::memcpy(attack_visibility.prior_units, grid.visible_units, kMapMaxCells);
    std::memcpy(attack_visibility.prior_sight, grid.vision[0], kMapMaxCells);
    std::memcpy(attack_visibility.prior_observer, grid.vision[1], kMapMaxCells);
}

void restore_fog_layers(BattleState& state)
{
    MapGrid& grid = *state.map_grid_ptr;
    std::memcpy(grid.visible_units, attack_visibility.prior_units, kMapMaxCells);
    std::memcpy(grid.vision[0], attack_visibility.prior_sight, kMapMaxCells);
    std::memcpy(grid.vision[1], attack_visibility.prior_observer, kMapMaxCells);
}

// The attack_kind stat is used as the shortest firing distance. A value above 1 also bars moving
// and firing in one action. Types outside the table answer 0.
uint32_t min_range_of(uint32_t type)
{
    return type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[type].attack_kind : 0;
}

uint32_t team_of(const BattleState& state, uint32_t player)
{
    return state.players_ptr[player].team;
}

// The attack rules shared by the check, the forecast and the attack.
bool attack_allowed(uint32_t a, uint32_t d, int32_t x, int32_t y)
{
    // The slot range is tested before units_ptr is indexed below.
    if (rules_hooks().port_cutscene_active() || port_match_finished() || a < 1 || a > kSlotLast || d < 1
        || d > kSlotLast)
        return false;
    BattleState& state = battle();
    const UnitRecord& attacker = state.units_ptr[a];
    const UnitRecord& defender = state.units_ptr[d];
    if (((attacker.flags | defender.flags) & kFlagCarried) != 0 || attacker.type == 0 || defender.type == 0
        || unit_hp(attacker) == 0 || unit_hp(defender) == 0 || (attacker.flags & kFlagActed) != 0)
        return false;
    const uint32_t owner = slot_owner(a);
    // Comparing teams also rejects the attacker's own units and the attacker itself as targets.
    if (owner != state.current_player || team_of(state, slot_owner(d)) == team_of(state, owner))
        return false;
    uint32_t index = 0;
    // Under fog the target must be the unit the player sees in that cell, so an unseen defender is
    // refused even when it is in range.
    if (Map_IsFoggy()
        && (!cell_index(state, defender.x, defender.y, &index) || state.map_grid_ptr->visible_units[index] != d))
        return false;
    uint32_t fire_index = 0;
    if (!cell_index(state, x, y, &fire_index))
        return false;
    if (x != attacker.x || y != attacker.y) {
        // Firing from another cell needs the unit now acting, a shortest range of at most 1, and a
        // reachable cell that looks empty. The look is taken from visible_units, so an unseen unit
        // there passes this check and is caught later by attack_body through all_units.
        if (state.acting_unit != &attacker || min_range_of(attacker.type) > 1
            || state.map_grid_ptr->visible_units[fire_index] != 0 || !ActingUnit_CanMoveTo(x, y))
            return false;
    }
    int32_t dx = x - defender.x;
    int32_t dy = y - defender.y;
    // Distance counts steps along rows and columns: from (3,4) to (5,3) it is 2 + 1 = 3.
    int32_t distance = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
    if (distance == 0)
        return false;
    const uint32_t hidden = (defender.flags & kFlagHidden) != 0 ? 1 : 0;
    const uint32_t column = DamageChart_GetColumn(defender.type, hidden);
    // The secondary weapon reaches only adjacent cells and needs no ammunition.
    const bool secondary = distance == 1 && UnitType_GetChartDamage(attacker.type, column, kChartRowSecondary) > 0;
    // The primary weapon needs ammunition and a distance inside its range. With a range of 2 to 3
    // and a target at distance 1 this test fails, and the secondary weapon alone decides. In
    // range, a primary without chart damage still leaves the secondary as a way to attack.
    if (unit_ammo(attacker) != 0 && static_cast<int32_t>(min_range_of(attacker.type)) <= distance
        && distance <= GetUnitMaxRange(owner, attacker.type))
        return UnitType_GetChartDamage(attacker.type, column, kChartRowPrimary) > 0 || secondary;
    return secondary;
}

// Steps 2 and 3 of an attack: the fog layers saved on a fogged front, then the simulation from (x, y); false when
// the attacker has no weapon (nothing was changed).
bool simulate_attack(uint32_t a, uint32_t d, int32_t x, int32_t y, bool* fogged)
{
    BattleState& state = battle();
    *fogged = Map_IsFoggy() != 0;
    if (*fogged)
        save_fog_layers(state);
    // The simulation is given the firing cell, because the attacker's record still holds its old
    // position at this point.
    const int16_t position[2] = { static_cast<int16_t>(x), static_cast<int16_t>(y) };
    Combat_SimulateBattle(a, d, position);
    return state.fighters[0].weapon != kWeaponNone;
}

// Steps 5 to 12 of an attack, after the simulation and the move.
int finish_attack(UnitRecord* attacker, UnitRecord* defender, bool fogged)
{
    BattleState& state = battle();
    Combatant* attacker_record = &state.fighters[0];
    Combatant* defender_record = &state.fighters[1];
    // A negative answer ends the attack before power charge, damage and the acted flag.
    if (rules_hooks().port_cutscene_begin(attacker, defender, attacker_record, defender_record) < 0)
        return 0;
    // With a cutscene running, the weapon sound is not started here.
    if (!rules_hooks().port_cutscene_active())
        rules_hooks().port_unit_audio_effect(rules_hooks().port_unit_audio_sound(
            attacker->type, attacker_record->weapon == kWeaponSecondary ? kCueSecondary : kCuePrimary));
    // Charging comes before the result is applied: afterwards the units hold their new HP and a
    // destroyed one has lost its type.
    rules_hooks().port_power_charge_battle(attacker, defender, attacker_record, defender_record);
    Combat_ApplyResult();
    // Applying the result may have removed the attacker, for example through a counter-attack; an
    // emptied slot must not get the acted flag.
    if (attacker->type != 0)
        attacker->flags |= kFlagActed;
    Map_RebuildUnitTiles();
    port_match_check();
    // While a cutscene plays on a fogged map, the old fog layers are put back over the rebuilt
    // ones. The held flag makes port_combat_finish_visibility rebuild them later; without it the
    // map would keep the old view.
    if (rules_hooks().port_cutscene_active() && fogged) {
        attack_visibility.visibility_held = 1;
        restore_fog_layers(battle());
    }
    return 1;
}

// The attack after its checks (port_combat_attack_from and port_combat_attack).
int attack_body(uint32_t a, uint32_t d, int32_t x, int32_t y)
{
    BattleState& state = battle();
    UnitRecord* attacker = &state.units_ptr[a];
    UnitRecord* defender = &state.units_ptr[d];
    // Attacking from the unit's own cell costs no movement and skips the whole move block below.
    const bool own_cell = x == attacker->x && y == attacker->y;
    // The movement cost of reaching the cell, left in the range map by the movement fill.
    const int32_t cost = own_cell ? 0 : static_cast<int8_t>(RangeMap_Get(x, y));
    bool fogged = false;
    if (!simulate_attack(a, d, x, y, &fogged))
        return 0;
    if (!own_cell) {
        uint32_t index = 0;
        cell_index(state, x, y, &index);
        // Unlike the check, this reads all_units, so a unit hidden by fog in the destination stops
        // the attack before anything moves.
        uint32_t standing = state.map_grid_ptr->all_units[index];
        if (standing != 0 && standing != a)
            return 0;
        // Origin and destination are filled in before the move is committed; the origin has to be
        // read while the record still holds the old cell.
        state.origin_x = attacker->x;
        state.origin_y = attacker->y;
        state.destination_x = static_cast<uint16_t>(x);
        state.destination_y = static_cast<uint16_t>(y);
        // Under fog the path itself can be blocked; the attack then ends with no move committed
        // and no fuel spent.
        if (fogged && !rules_hooks().port_battle_path_clear(x, y))
            return 0;
        ActingUnit_CommitMove();
        Unit_SubtractMoveFuel(attacker, cost);
    }
    return finish_attack(attacker, defender, fogged);
}

// Removes a unit and its cargo, each slot once.
void remove_unit(uint32_t slot, uint32_t counted, SlotSet& seen)
{
    BattleState& state = battle();
    // The mask keeps the index within 0 to 255, the size of the slot tables.
    slot &= kSlotLast;
    UnitRecord& unit = state.units_ptr[slot];
    // Fixed: an empty slot named as cargo, or a slot reached twice through damaged cargo, is not removed again.
    if (unit.type == 0 || seen[slot])
        return;
    // Marked before the cargo is followed, so links that lead from A to B and back to A end at the
    // second visit to A.
    seen[slot] = true;
    const uint32_t owner = slot_owner(slot);
    // A counted removal enters the loss statistics and adds the value of the HP still stored. For
    // a carrier destroyed in a fight that brings in its cargo, whose HP the fight did not write.
    // An uncounted removal only lowers the owner's unit count.
    if (counted != 0) {
        Player_CountUnitLost(owner, unit.type);
        Unit_AddDamageTaken(&unit, Combat_DisplayHp(static_cast<int32_t>(unit_hp(unit))));
    } else {
        Player_DecUnitCount(owner);
    }
    if (unit.cargo[0] != 0)
        remove_unit(unit.cargo[0], counted, seen);
    if (unit.cargo[1] != 0)
        remove_unit(unit.cargo[1], counted, seen);
    // Cleared last, because the loss count and the damage value above read the type.
    unit.type = kTypeNone;
}

// Counters are four bytes apart by unit type, so type 3 is found at offset + 12. Cargo counts as
// destroyed along with its carrier.
void count_destroyed(const UnitRecord& unit, int32_t offset, SlotSet& seen)
{
    const BattleState& state = battle();
    uint32_t slot = slot_of(state, &unit);
    // Fixed: damaged cargo links (an empty slot, a slot reached twice) are not followed.
    if (unit.type == 0 || unit.type >= kUnitTypeCount || seen[slot])
        return;
    seen[slot] = true;
    PlayRecords_Increment(static_cast<uint32_t>(offset) + 4 * unit.type, kDestroyedCountMax);
    if (unit.cargo[0] != 0)
        count_destroyed(state.units_ptr[unit.cargo[0]], offset, seen);
    if (unit.cargo[1] != 0)
        count_destroyed(state.units_ptr[unit.cargo[1]], offset, seen);
}

// The kill bookkeeping of a destroyed side: a kill for the other side's owner, the destroyed-unit counts for a
// human killer, and a special kill for a unit of type 26.
void book_kill(const Combatant& destroyed, const Combatant& killer)
{
    // Has to run while the destroyed unit still has its type and cargo links, thus before
    // Combatant_WriteBack.
    BattleState& state = battle();
    uint32_t killer_owner = slot_owner(slot_of(state, killer.unit));
    Player_AddKill(killer_owner);
    if (is_human(killer_owner))
        Unit_CountDestroyed(destroyed.unit);
    if (destroyed.unit->type == kTypeSpecial) {
        uint8_t& kills = state.players_ptr[killer_owner].special_kills;
        // Stops at kSpecialKillsMax instead of wrapping around the byte.
        kills = kills >= kSpecialKillsMax - 1 ? kSpecialKillsMax : static_cast<uint8_t>(kills + 1);
    }
}

int32_t displayed_loss(const Combatant& record)
{
    // Old displayed HP from the unit minus new displayed HP from the fighter record. After the
    // write-back both would be the same and the loss would come out as 0.
    return Combat_DisplayHp(static_cast<int32_t>(unit_hp(*record.unit))) - Combat_DisplayHp(record.hp);
}

} // namespace

// --- Entries ------------------------------------------------------------------------------------------------------

int port_combat_can_attack_from(uint32_t attacker_slot, uint32_t defender_slot, int32_t x, int32_t y)
{
    return attack_allowed(attacker_slot, defender_slot, x, y) ? 1 : 0;
}

int port_combat_forecast_from(uint32_t attacker_slot, uint32_t defender_slot, int32_t x, int32_t y, CombatForecast* out)
{
    // On an answer of 0, out is left untouched.
    if (out == nullptr || !attack_allowed(attacker_slot, defender_slot, x, y))
        return 0;
    BattleState& state = battle();
    // Local records take the result, so the forecast does not pass the battle's own fighters as
    // its output.
    Combatant attacker {};
    Combatant defender {};
    const int16_t position[2] = { static_cast<int16_t>(x), static_cast<int16_t>(y) };
    // The forecast sets the no-luck flag for its simulation, so no random number is drawn.
    const uint8_t no_luck = state.rules.no_luck;
    state.rules.no_luck = 1;
    Combat_SimulateInto(&attacker, &defender, attacker_slot, defender_slot, position, 0);
    // Restored before the halt test, so a halted simulation does not leave luck switched off for
    // later attacks.
    battle().rules.no_luck = no_luck;
    if (PortTask_IsHalted())
        return 0;
    *out = CombatForecast { static_cast<int32_t>(attacker_slot), static_cast<int32_t>(defender_slot), x, y,
        attacker.damage_value, defender.hp };
    return 1;
}

int port_combat_attack_from(uint32_t attacker_slot, uint32_t defender_slot, int32_t x, int32_t y)
{
    if (!attack_allowed(attacker_slot, defender_slot, x, y))
        return 0;
    return attack_body(attacker_slot, defender_slot, x, y);
}

int port_combat_attack(uint32_t attacker_slot, uint32_t defender_slot)
{
    // The slot is tested here because the attacker's position is read before attack_allowed can
    // check it; the defender slot is left to that check.
    if (attacker_slot == 0 || attacker_slot > kSlotLast)
        return 0;
    const UnitRecord& attacker = battle().units_ptr[attacker_slot];
    return port_combat_attack_from(attacker_slot, defender_slot, attacker.x, attacker.y);
}

// Works from a given firing cell with fewer checks than attack_allowed: slots, types, HP, turn and
// teams are tested, but not fog, range, reach, or the carried and acted flags. The attacker is
// placed directly, without the path test or fuel cost of attack_body.
int port_combat_attack_recorded(uint32_t attacker_slot, uint32_t defender_slot, int32_t x, int32_t y)
{
    if (rules_hooks().port_cutscene_active() || port_match_finished() || attacker_slot < 1 || attacker_slot > kSlotLast
        || defender_slot < 1 || defender_slot > kSlotLast)
        return 0;
    BattleState& state = battle();
    uint32_t index = 0;
    if (!cell_index(state, x, y, &index))
        return 0;
    UnitRecord* attacker = &state.units_ptr[attacker_slot];
    UnitRecord* defender = &state.units_ptr[defender_slot];
    const uint32_t owner = slot_owner(attacker_slot);
    if (attacker->type == 0 || defender->type == 0 || unit_hp(*attacker) == 0 || unit_hp(*defender) == 0
        || owner != state.current_player || team_of(state, owner) == team_of(state, slot_owner(defender_slot)))
        return 0;
    bool fogged = false;
    if (!simulate_attack(attacker_slot, defender_slot, x, y, &fogged))
        return 0;
    // The acting unit and destination are set first, and the capture reset runs while the
    // attacker's record still holds its old cell. Writing the new position earlier would hide the
    // move from it.
    state.acting_unit = attacker;
    state.acting_slot = static_cast<uint8_t>(attacker_slot);
    state.destination_x = static_cast<uint16_t>(x);
    state.destination_y = static_cast<uint16_t>(y);
    ActingUnit_ResetCaptureIfMoved();
    attacker->x = static_cast<uint8_t>(x);
    attacker->y = static_cast<uint8_t>(y);
    return finish_attack(attacker, defender, fogged);
}

// Ends the hold set by finish_attack and brings the map up to date. It answers 1 once for each
// hold, and 0 when nothing is held.
int port_combat_finish_visibility()
{
    if (attack_visibility.visibility_held == 0)
        return 0;
    attack_visibility.visibility_held = 0;
    Map_RebuildUnitTiles();
    return 1;
}

// Also drops a pending hold, so a later finish call does no rebuild.
void port_combat_reset()
{
    attack_visibility = AttackVisibilityState {};
}
KEST_MODULE_RESET(Rules, port_combat_reset)

// --- Result -------------------------------------------------------------------------------------------------------

void Combat_ApplyResult()
{
    BattleState& state = battle();
    const Combatant& attacker = state.fighters[0];
    const Combatant& defender = state.fighters[1];
    // Kills are booked first, damage and funds second, write-back last. The first two need the old
    // HP, types and cargo, which the write-back overwrites or clears. Both sides are recorded
    // before either is written, since each record reads the other unit too.
    if (attacker.hp <= 0)
        book_kill(attacker, defender);
    if (defender.hp <= 0)
        book_kill(defender, attacker);
    Combat_RecordDamage(&attacker, &defender);
    Combat_RecordDamage(&defender, &attacker);
    Combatant_WriteBack(&attacker);
    Combatant_WriteBack(&defender);
}

void Combat_RecordDamage(const Combatant* self, const Combatant* other)
{
    Unit_AddDamageTaken(self->unit, displayed_loss(*self));
    // Self's owner may earn funds from what the other side lost, not from its own loss.
    if (other != nullptr)
        DamageToFunds(self->unit, other->unit, displayed_loss(*other));
}

void Combatant_WriteBack(const Combatant* combatant)
{
    UnitRecord* unit = combatant->unit;
    // HP and ammunition share the status word; only their bits are cleared and replaced, so the
    // remaining bits survive. Ammunition is limited to four bits, 0 to 15.
    uint16_t status = unit->status & static_cast<uint16_t>(~(kStatusHpMask | kStatusAmmoMask));
    status |= static_cast<uint16_t>(combatant->hp) & kStatusHpMask;
    status |= static_cast<uint16_t>((combatant->ammunition & 15u) << kStatusAmmoShift);
    unit->status = status;
    // Tests the HP just stored; at zero the unit and its cargo are removed, so callers must not
    // rely on the unit's type afterwards.
    if (unit_hp(*unit) == 0)
        PortNative_UnitDestroyed(unit);
}

void Player_AddKill(uint32_t player)
{
    if (!is_player(player))
        return;
    PlayerRecord& record = battle().players_ptr[player];
    record.kills_this_turn = static_cast<uint16_t>(record.kills_this_turn + 1);
    // best_kills keeps the highest count that kills_this_turn has reached.
    if (record.kills_this_turn > record.best_kills)
        record.best_kills = record.kills_this_turn;
}

void Unit_CountDestroyed(const UnitRecord* unit)
{
    int32_t offset = PlayRecords_PinnedOffset(kPinPlayUnitsDestroyed, kUnitTypeCount);
    // A negative offset means there is no place for these counters, and nothing is counted.
    if (offset < 0)
        return;
    SlotSet seen {};
    count_destroyed(*unit, offset, seen);
}

// --- Removal ------------------------------------------------------------------------------------------------------

void Unit_Remove(uint32_t slot, uint32_t counted)
{
    SlotSet seen {};
    remove_unit(slot, counted, seen);
}

void PortNative_UnitDestroyed(UnitRecord* unit)
{
    // The effect comes first, while the unit's record still has its type.
    rules_hooks().PortTile_UnitDestroyedEffect(unit);
    Unit_Remove(slot_of(battle(), unit), 1);
}

// --- Values and funds ---------------------------------------------------------------------------------------------

void Unit_AddDamageTaken(const UnitRecord* unit, int32_t lost)
{
    BattleState& state = battle();
    const uint32_t owner = slot_owner(slot_of(state, unit));
    // Lost points times value per point, multiplied unsigned so that a large product wraps instead
    // of being undefined signed overflow.
    const uint32_t value = static_cast<uint32_t>(lost) * static_cast<uint32_t>(Unit_GetValuePerHp(owner, unit->type));
    PlayerRecord& record = state.players_ptr[owner];
    record.damage_taken = add_capped(record.damage_taken, value, kDamageTakenMax);
    // The player's own total is kept for every owner; the play record below is only for humans,
    // and not in games of kind kGameKindOther.
    if (!is_human(owner) || state.rules.game_kind == kGameKindOther)
        return;
    int32_t offset = PlayRecords_PinnedOffset(kPinPlayDamageTaken, 1);
    if (offset >= 0)
        PlayRecords_AddCapped(static_cast<uint32_t>(offset), value, kDamageTakenMax);
}

int32_t Unit_GetValuePerHp(uint32_t player, uint32_t type)
{
    // The player's modifier is added to 100 percent: with a cost_div10 of 700 and a modifier of
    // 10, the value per point is 700 * 110 / 100 = 770.
    int32_t percent = kPercent + func_020df900(player, type);
    return HwDiv32(
        static_cast<int32_t>(static_cast<uint32_t>(UnitType_GetCostDiv10(type)) * static_cast<uint32_t>(percent)),
        kPercent);
}

int32_t UnitType_GetCostDiv10(uint32_t type)
{
    // A type outside the table costs 0, so losing it adds no damage value and pays no funds.
    return type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[type].cost_div10 : 0;
}

void Player_CountUnitLost(uint32_t player, uint32_t type)
{
    if (!is_player(player))
        return;
    PlayerRecord& record = battle().players_ptr[player];
    // The two counters have separate limits: the unit count stops at 0, the losses of a type at
    // 255.
    if (record.unit_count != 0)
        --record.unit_count;
    if (type < kUnitTypeCount && record.units_lost[type] != kByteMax)
        ++record.units_lost[type];
}

void Player_DecUnitCount(uint32_t player)
{
    if (!is_player(player))
        return;
    PlayerRecord& record = battle().players_ptr[player];
    // The count never goes below 0.
    if (record.unit_count != 0)
        --record.unit_count;
}

void DamageToFunds(const UnitRecord* self, const UnitRecord* other, int32_t lost)
{
    const BattleState& state = battle();
    const uint32_t earner = slot_owner(slot_of(state, self));
    const uint32_t loser = slot_owner(slot_of(state, other));
    // Priced with the loser's modifier and type, so this must run before the other unit is
    // removed.
    const int32_t value = Unit_GetValuePerHp(loser, other->type);
    const uint32_t* skills = state.players_ptr[earner].skills[0];
    const int32_t worth = static_cast<int32_t>(static_cast<uint32_t>(lost) * static_cast<uint32_t>(value));
    // The skills are tested separately and both can pay. For 3 points lost at a value of 700 the
    // worth is 2100: skill 69 pays 42 and skill 11 pays 1050.
    if (CheckSkillsEquipped(skills, kSkillFundsSmall))
        Player_AddFunds(
            earner, HwDiv32(static_cast<int32_t>(static_cast<uint32_t>(worth) * kFundsSmallPercent), kPercent));
    if (CheckSkillsEquipped(skills, kSkillFundsLarge))
        Player_AddFunds(
            earner, HwDiv32(static_cast<int32_t>(static_cast<uint32_t>(worth) * kFundsLargePercent), kPercent));
}

void Player_AddFunds(uint32_t player, int32_t amount)
{
    BattleState& state = battle();
    // This entry only ever raises funds. A negative amount larger than the balance would wrap as
    // unsigned and be capped to the maximum.
    if (!is_player(player) || amount <= 0)
        return;
    const uint8_t rule = game_records.data_022a7b80[kSurvivalRuleByte];
    // The two Survival rules stop this income for human players only; computer players still
    // receive it.
    if (is_human(player) && state.rules.game_kind == GAME_SURVIVAL
        && (rule == kSurvivalNoIncomeA || rule == kSurvivalNoIncomeB))
        return;
    PlayerRecord& record = state.players_ptr[player];
    record.funds = add_capped(record.funds, static_cast<uint32_t>(amount), kFundsMax);
}

void OS_Terminate()
{
    // The request is passed on as a task fault with a fixed text; no process exit is called here.
    port_task_fault("original AI combat requested an empty defender slot");
}
