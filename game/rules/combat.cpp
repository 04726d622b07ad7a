/*
 * Works out what a fight between two units, or a shot at a map object, would do. A simulation
 * passes two Combatant records through fixed stages: setup from unit and cell, weapon choice with
 * defence, damage with luck, the exchange of blows, and a final HP clamp. Each stage reads fields
 * that an earlier one wrote, so the order cannot change. The attacker's unit record holds the
 * firing position while this runs, because the terrain lookups read the cell from there. The
 * computer player's estimates share the chart lookups but run no exchange of blows.
 */
#include "game/rules/combat.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/map_objects.h"
#include "game/rules/powers.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/rules_shared.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

using namespace rules;

namespace {

// Used both as HP points per displayed HP and as the scale of strength: a unit that shows 7
// strikes with 7/10 of its damage.
constexpr int32_t kTenths = 10;
// The damage value shown by forecasts stops here.
constexpr int32_t kDamageValueMax = 999;
// Columns 26 and 29 to 31 serve map objects and 27 and 28 hidden targets, so 31 is the last index
// used here.
constexpr uint32_t kChartColumns = 32;
constexpr uint32_t kChartRows = 2;
// Kind flags of a type that gets no terrain defence.
constexpr uint8_t kNoTerrainDefenceFlags = 16;
// Skills.
constexpr uint32_t kSkillDoubleTerrain = 5;
constexpr uint32_t kSkillCounterFirst = 3;
constexpr uint32_t kSkillSuperCounterFirst = 73;
// Map-object kinds and their chart columns.
constexpr uint32_t kColumnObjectShared = 26;
constexpr uint32_t kColumnObjectKind6 = 29;
constexpr uint32_t kColumnObjectDefault = 30;
constexpr uint32_t kColumnObjectHooked = 31;
// The tile HP bit that marks the cells of the black crystal and obelisk ranges (felt by kArmyInvader's units).
constexpr uint8_t kTileHpFlag = 0x80;
// Campaign maps with damage caps and the progress flags that lift them.
constexpr uint16_t kMap242 = 242;
constexpr uint16_t kMap238 = 238;
constexpr uint16_t kMap248 = 248;
// Map 248: kinds 11, 12 and 13 stay capped while a crystal covers these cells of the other front.
struct CrystalCell {
    // The object kind being fired at, not the kind looked for at the cell; what is looked for
    // there is a kObjectBlackCrystal.
    uint32_t kind;
    int32_t x;
    int32_t y;
};
// Keep each kind once: Mission_HasPendingEvent answers from the first entry whose kind matches and
// looks no further.
constexpr CrystalCell kMap248Crystals[] = { { 11, 1, 1 }, { 12, 8, 1 }, { 13, 14, 1 } };

// Products wrap at 32 bits, as on the handheld.
uint32_t owner_of(const UnitRecord* unit)
{
    // The owner is derived from the slot, so the pointer has to be a record of the current
    // battle's unit table, not a copy.
    return slot_owner(slot_of(battle(), unit));
}

// The weapon choice: weapon, its base damage, and one round of ammunition for the primary weapon.
void use_weapon(Combatant* combatant, uint16_t weapon, int32_t base)
{
    combatant->weapon = weapon;
    combatant->base_damage = static_cast<uint16_t>(base);
    // The round comes off the Combatant's count only. Callers check for ammunition first, since 0
    // - 1 would become 65535 in this 16-bit field.
    if (weapon == kWeaponPrimary)
        combatant->ammunition = static_cast<uint16_t>(combatant->ammunition - 1);
}

// Whether an object of a kind covers (x, y) on the other front: the first such object of its list.
bool other_front_has_object(uint32_t kind, int32_t x, int32_t y)
{
    const BattleState* state = other_front_state();
    if (state == nullptr)
        return false;
    // A kind of 0 marks the end of the used entries, so an object placed after such a gap would
    // not be found.
    for (const MapObject& object : state->map_objects) {
        // The shape packs width in bits 0 to 2, height in bits 3 to 5 and kind in bits 6 to 9: 731
        // = 11 x 64 + 3 x 8 + 3 is kind 11, 3 wide and 3 high.
        uint32_t object_kind = (object.shape >> 6) & 15u;
        if (object_kind == 0)
            break;
        int32_t width = object.shape & 7;
        int32_t height = (object.shape >> 3) & 7;
        // The far edges are exclusive: an object at x 7 with width 3 covers columns 7, 8 and 9.
        if (object_kind == kind && x >= object.x && x < object.x + width && y >= object.y && y < object.y + height)
            return true;
    }
    return false;
}

// The terrain attribute byte of a cell, or nothing off the map.
bool cell_attribute(int32_t x, int32_t y, uint32_t* attribute, uint32_t* index)
{
    const BattleState& state = battle();
    // Off the map the attribute is left as it was, which is why callers set it to 0 beforehand.
    if (!cell_index(state, x, y, index))
        return false;
    *attribute = state.map_grid_ptr->terrain[*index];
    return true;
}

} // namespace

int32_t Combat_DisplayHp(int32_t hp)
{
    // Rounds up, so a unit with any HP left shows at least 1: HP 1 to 10 gives 1, 11 gives 2, and
    // 91 to 100 gives 10.
    return hp <= 0 ? 0 : HwDiv32(hp - 1, kTenths) + 1;
}

// --- Simulation ---------------------------------------------------------------------------------------------------

void Combat_SimulateBattle(uint32_t attacker_slot, uint32_t defender_slot, const int16_t position[2])
{
    BattleState& state = battle();
    // The final 1 draws luck even under the no-luck rule. Both fighters of the battle state are
    // overwritten, so an earlier result kept there is lost.
    Combat_SimulateInto(&state.fighters[0], &state.fighters[1], attacker_slot, defender_slot, position, 1);
}

void Combat_SimulateInto(Combatant* attacker, Combatant* defender, uint32_t attacker_slot, uint32_t defender_slot,
    const int16_t position[2], uint32_t force_luck)
{
    BattleState& state = battle();
    UnitRecord* unit = &state.units_ptr[attacker_slot & 0xFFu];
    // The cell is put back at the end, so no path may leave the function in between.
    const uint8_t saved_x = unit->x;
    const uint8_t saved_y = unit->y;
    // Has to come before setup and weapon choice: terrain defence, the distance and the terrain
    // part of firepower are all taken from the record's cell.
    unit->x = static_cast<uint8_t>(position[0]);
    unit->y = static_cast<uint8_t>(position[1]);

    // Both sides are set up before either picks a weapon, as each choice reads the other side's
    // unit.
    Combatant_Init(attacker, attacker_slot);
    Combatant_Init(defender, defender_slot);
    const UnitRecord* target = defender->unit;
    int32_t dx = static_cast<int32_t>(unit->x) - target->x;
    int32_t dy = static_cast<int32_t>(unit->y) - target->y;
    // Steps along the grid, not a straight line: from (3, 4) to (5, 3) is 2 + 1 = 3.
    int32_t distance = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
    Combatant_PickWeapon(attacker, defender, distance, 1);
    // The 0 denies the defender a ranged answer, so an attack from distance 2 or more meets no
    // counter-strike.
    Combatant_PickWeapon(defender, attacker, distance, 0);
    // Luck for both sides is drawn here, attacker first, even when the defender will strike first;
    // swapping the calls would hand the random numbers to the wrong sides.
    Combatant_CalcDamage(attacker, 0, force_luck);
    Combatant_CalcDamage(defender, 1, force_luck);
    // Only the order of blows changes. The defender keeps the counter bonus already worked into
    // its damage.
    if (CounterFirst(owner_of(target)))
        Combat_StrikeAndCounter(defender, attacker);
    else
        Combat_StrikeAndCounter(attacker, defender);
    Combat_ClampHp(attacker, defender);

    unit->x = saved_x;
    unit->y = saved_y;
}

void Combatant_Init(Combatant* combatant, uint32_t slot)
{
    BattleState& state = battle();
    // Slots are the callers' to check; the mask keeps a wrong one inside the table.
    UnitRecord* unit = &state.units_ptr[slot & 0xFFu];
    // These stay 0 when the unit's cell is off the map, and the terrain kind and defence then
    // follow from attribute 0.
    uint32_t attribute = 0;
    uint32_t index = 0;
    cell_attribute(unit->x, unit->y, &attribute, &index);
    uint32_t kind = attribute_kind(attribute);
    combatant->unit = unit;
    combatant->terrain_kind = TerrainKind { kind };
    combatant->terrain_defence = static_cast<int16_t>(DoubleTerrainStars(slot_owner(slot & 0xFFu), unit->type, kind));
    // HP and ammunition are working copies: the simulation lowers these while the unit record
    // keeps the values from before the fight.
    combatant->hp = static_cast<int16_t>(unit_hp(*unit));
    combatant->ammunition = static_cast<uint16_t>(unit_ammo(*unit));
    // The weapon choice may leave these untouched when nothing can fire; base damage 0 then gives
    // damage 0 and a strike that does nothing.
    combatant->base_damage = 0;
    combatant->hp_lost = 0;
    combatant->weapon = kWeaponNone;
}

void Combatant_PickWeapon(Combatant* self, const Combatant* other, int32_t distance, uint32_t may_fire_at_range)
{
    UnitRecord* unit = self->unit;
    const UnitRecord* opponent = other->unit;
    self->defence = static_cast<int16_t>(Unit_GetDefense(unit, opponent->type));
    const uint32_t hidden = (opponent->flags & kFlagHidden) != 0 ? 1 : 0;
    const uint32_t column = DamageChart_GetColumn(opponent->type, hidden);
    // attack_kind acts as the primary weapon's least distance: 1 allows it against an adjacent
    // target, 2 or more only from that distance on.
    const uint32_t min_range
        = unit->type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[unit->type].attack_kind : 0;
    const bool has_ammo = unit_ammo(*unit) != 0;

    if (distance == 1) {
        // The raw chart value decides whether the secondary weapon can hurt this target at all;
        // firepower is applied only after that.
        if (UnitType_GetChartDamage(unit->type, column, kChartRowSecondary) != 0) {
            int32_t secondary = Unit_GetChartDamage(unit, opponent->type, kChartRowSecondary, hidden);
            if (min_range == 1 && has_ammo) {
                int32_t primary = Unit_GetChartDamage(unit, opponent->type, kChartRowPrimary, hidden);
                // A tie goes to the secondary weapon, which spends no ammunition.
                if (secondary < primary) {
                    use_weapon(self, kWeaponPrimary, primary);
                    return;
                }
            }
            use_weapon(self, kWeaponSecondary, secondary);
            return;
        }
        // The secondary weapon has no effect on this target, so the primary is taken if it does
        // any damage. Otherwise the side stays without a weapon.
        if (min_range == 1 && has_ammo) {
            int32_t primary = Unit_GetChartDamage(unit, opponent->type, kChartRowPrimary, hidden);
            if (primary > 0)
                use_weapon(self, kWeaponPrimary, primary);
        }
        return;
    }
    // Beyond distance 1 only the primary weapon can fire, and it needs ammunition.
    if (distance < 1 || may_fire_at_range != 1 || !has_ammo)
        return;
    // Both ends of the range are inclusive: with a least distance of 2 and a maximum of 3, targets
    // at 2 and 3 can be hit and one at 4 cannot.
    if (static_cast<int32_t>(min_range) > distance || distance > GetUnitMaxRange(owner_of(unit), unit->type))
        return;
    int32_t primary = Unit_GetChartDamage(unit, opponent->type, kChartRowPrimary, hidden);
    if (primary > 0)
        use_weapon(self, kWeaponPrimary, primary);
}

void Combatant_CalcDamage(Combatant* combatant, uint32_t is_counter, uint32_t force_luck)
{
    const UnitRecord* unit = combatant->unit;
    // Terrain protects in proportion to displayed HP: defence 100, 80 HP and two stars (20 tenths)
    // give 100 + 8 x 20 / 10 = 116.
    int32_t defence
        = combatant->defence + HwDiv32(mul32(Combat_DisplayHp(unit_hp(*unit)), combatant->terrain_defence), kTenths);
    // Without the cap the exposure in Combatant_TakeHit would turn negative and a hit would add
    // HP.
    if (defence > kDefenceMax)
        defence = kDefenceMax;
    // The sum replaces the field it started from, so a second call without a new
    // Combatant_PickWeapon would add the terrain part twice.
    combatant->defence = static_cast<int16_t>(defence);

    int32_t percent = kPercent;
    if (is_counter == 1)
        percent += Combatant_GetCounterBonus(combatant);
    // A base damage of 55 with a counter bonus of 20 gives 55 x 120 / 100 = 66.
    int32_t damage = HwDiv32(mul32(combatant->base_damage, percent), kPercent);
    combatant->damage = static_cast<int16_t>(damage);
    // From here the two fields part: damage takes luck and decides HP, while damage_value stays
    // free of luck for forecasts.
    combatant->damage_value = static_cast<int16_t>(damage);
    // A side that deals nothing draws no luck, so it does not advance the random sequence.
    if (combatant->damage == 0)
        return;

    uint32_t good_draw = 0;
    uint32_t bad_draw = 0;
    if (force_luck == 1 || battle().rules.no_luck == 0) {
        uint32_t owner = owner_of(unit);
        int32_t good = Player_GetGoodLuck(owner);
        good_draw = static_cast<uint32_t>(HwMod32(static_cast<int32_t>(Rng_Next()), good));
        int32_t bad = Player_GetBadLuck(owner);
        // A bad luck of 0 takes no draw, so such a player uses up one random number per strike and
        // others use two.
        if (bad != 0)
            bad_draw = static_cast<uint32_t>(HwMod32(static_cast<int32_t>(Rng_Next()), bad));
    }
    int16_t lucky
        = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(combatant->damage) + good_draw - bad_draw));
    // Bad luck can cancel a strike but not turn it into healing: 3 + 0 - 8 = -5 becomes 0.
    combatant->damage = lucky < 0 ? 0 : lucky;
}

void Combat_StrikeAndCounter(Combatant* first, Combatant* second)
{
    // The first striker's strength comes from its HP before the fight. The second's is worked out
    // only after the hit: 100 HP less 45 leaves 55, which shows 6, so a damage of 60 drops to 36.
    first->damage
        = static_cast<int16_t>(HwDiv32(mul32(Combat_DisplayHp(unit_hp(*first->unit)), first->damage), kTenths));
    Combatant_TakeHit(second, first);
    // A side destroyed by the first strike has no HP left to strike back with.
    second->damage = static_cast<int16_t>(HwDiv32(mul32(Combat_DisplayHp(second->hp), second->damage), kTenths));
    Combatant_TakeHit(first, second);
}

void Combatant_TakeHit(Combatant* victim, Combatant* striker)
{
    // The percentage of a strike that gets through: defence 116 leaves 84, so a damage of 55 costs
    // 84 x 55 / 100 = 46 HP.
    const int32_t exposure = kDefenceMax - victim->defence;
    // Quirk: the damage value scales with the striker's HP before the fight (its unit record), also for a
    // counter-strike.
    int32_t value = HwDiv32(mul32(Combat_DisplayHp(unit_hp(*striker->unit)), striker->damage_value), kTenths);
    value = HwDiv32(mul32(exposure, value), kPercent);
    striker->damage_value = static_cast<int16_t>(value > kDamageValueMax ? kDamageValueMax : value);
    victim->hp_lost = static_cast<int16_t>(HwDiv32(mul32(exposure, striker->damage), kPercent));
    // Starts from the unit record, not from victim->hp, so a second hit on the same side would
    // replace the first instead of adding to it. The result may be negative until Combat_ClampHp
    // runs.
    victim->hp = static_cast<int16_t>(static_cast<int32_t>(unit_hp(*victim->unit)) - victim->hp_lost);
}

void Combat_ClampHp(Combatant* attacker, Combatant* defender)
{
    if (attacker->hp > 0) {
        if (defender->hp < 0)
            defender->hp = 0;
    } else if (defender->hp > 0) {
        if (attacker->hp < 0)
            attacker->hp = 0;
    } else if (attacker->hp < defender->hp) {
        // Both sides are at or below 0 here and one must survive: attacker -12 and defender -5 end
        // at 0 and 1. Equal values go to the other branch, where the attacker survives.
        attacker->hp = 0;
        defender->hp = 1;
    } else {
        attacker->hp = 1;
        defender->hp = 0;
    }
}

int32_t Combatant_GetCounterBonus(const Combatant* combatant)
{
    return Player_GetCounterBonus(owner_of(combatant->unit));
}

int CounterFirst(uint32_t player)
{
    // An owner that is not a player has no record to read, so its units do not strike first.
    if (!is_player(player))
        return 0;
    const PlayerRecord& record = battle().players_ptr[player];
    if (CheckSkillsEquipped(record.skills[0], kSkillCounterFirst))
        return 1;
    return power_state(record) == kPowerSuper && CheckSkillsEquipped(record.skills[0], kSkillSuperCounterFirst) ? 1 : 0;
}

// --- Chart damage and defence -----------------------------------------------------------------------------------

int32_t Unit_GetChartDamage(const UnitRecord* unit, uint32_t target_type, uint32_t row, uint32_t target_hidden)
{
    uint32_t owner = owner_of(unit);
    uint32_t own_hidden = (unit->flags & kFlagHidden) != 0 ? 1 : 0;
    // The bonuses are added before scaling and do not compound: 10 from the CO and 10 from terrain
    // make 120 percent, not 121.
    int32_t percent = kPercent + Player_GetFirepowerBonus(owner, 0, Player_GetPowerState(owner), unit->type)
        + TerrainFirepower(owner, unit->type, unit->x, unit->y) + StealthFirepower(owner, own_hidden);
    return ScaleChartDamage(percent, unit->type, target_type, row, target_hidden);
}

int32_t ScaleChartDamage(int32_t percent, uint32_t type, uint32_t target_type, uint32_t row, uint32_t target_hidden)
{
    int32_t chart = UnitType_GetChartDamage(type, DamageChart_GetColumn(target_type, target_hidden), row);
    // A chart value of 0 means the weapon cannot hurt the target, and no firepower bonus may
    // change that.
    if (chart <= 0)
        return 0;
    int32_t damage = HwDiv32(mul32(percent, chart), kPercent);
    // A weapon that can hurt does not round down to nothing: 50 percent of a chart value of 1 is 0
    // and is returned as 1.
    return damage == 0 ? 1 : damage;
}

int32_t UnitType_GetChartDamage(uint32_t type, uint32_t column, uint32_t row)
{
    if (type >= kUnitTypeCount || column >= kChartColumns || row >= kChartRows)
        return 0;
    return presentation_tables.Ov000_gUnitStats[type].damage[row][column];
}

uint32_t DamageChart_GetColumn(uint32_t target_type, uint32_t hidden)
{
    if (hidden != 0 && target_type == kTypeSub)
        return kChartColumnHidden24;
    if (hidden != 0 && target_type == kTypeStealth)
        return kChartColumnHidden12;
    // Map-object columns are handed in as target types with hidden 0 and pass through here
    // unchanged.
    return target_type;
}

int32_t UnitType_BestBaseDamage(uint32_t type, uint32_t column)
{
    // Neither firepower nor ammunition is considered, so this compares types, not particular
    // units.
    int32_t primary = UnitType_GetChartDamage(type, column, kChartRowPrimary);
    int32_t secondary = UnitType_GetChartDamage(type, column, kChartRowSecondary);
    return primary > secondary ? primary : secondary;
}

int32_t Co_GetSlotChartDamage(uint32_t player, uint32_t slot, uint32_t power_state, uint32_t type, uint32_t target_type,
    uint32_t row, uint32_t hidden)
{
    // Fixed: the tag flag was 0, so the computer player's damage estimates left the tag firepower out during its own
    // tag power, while every real attack of that turn adds it.
    int32_t percent = kPercent + Player_GetSlotFirepower(player, slot, power_state, type, Player_TagPowerRuns(player));
    return ScaleChartDamage(percent, type, target_type, row, hidden);
}

int32_t Unit_GetDefense(const UnitRecord* unit, uint32_t opponent_type)
{
    // 100 is the neutral value, at which a hit lands in full; every point above it takes one
    // percent off, until 200 stops it entirely.
    return kPercent + Player_GetDefenseBonus(owner_of(unit), unit->type, opponent_type, unit->x, unit->y);
}

int32_t DoubleTerrainStars(uint32_t player, uint32_t type, uint32_t kind)
{
    if (type != 0 && type < kUnitTypeCount
        && presentation_tables.Ov000_gUnitStats[type].kind_flags == kNoTerrainDefenceFlags)
        return 0;
    int32_t change = is_player(player) ? battle().players_ptr[player].terrain_star_change : 0;
    int32_t value
        = mul32(static_cast<int32_t>(presentation_tables.Ov000_gTerrainStats[attribute_kind(kind)].defence_stars),
              kTenths)
        + change;
    // Clamped before doubling, and the doubling covers the star change too: 3 stars with a change
    // of -10 give 20, doubled to 40.
    if (value < 0)
        value = 0;
    if (is_player(player) && CheckSkillsEquipped(battle().players_ptr[player].skills[0], kSkillDoubleTerrain))
        value = mul32(value, 2);
    return value;
}

// --- Map objects ----------------------------------------------------------------------------------------------

void Combat_CalcDamageToTarget(uint32_t slot, uint32_t kind, const int16_t* position)
{
    BattleState& state = battle();
    // Uses the same record as Combat_SimulateBattle, so the attacker's side of an earlier
    // simulation is overwritten.
    Combatant* attacker = &state.fighters[0];
    UnitRecord* unit = &state.units_ptr[slot & 0xFFu];
    const uint8_t saved_x = unit->x;
    const uint8_t saved_y = unit->y;
    if (position != nullptr) {
        unit->x = static_cast<uint8_t>(position[0]);
        unit->y = static_cast<uint8_t>(position[1]);
    }
    Combatant_Init(attacker, slot);
    const uint32_t column = TargetKind_GetChartColumn(kind);
    if (unit_ammo(*unit) != 0) {
        // With ammunition only the primary weapon is tried.
        int32_t primary = Unit_GetChartDamage(unit, column, kChartRowPrimary, 0);
        // If the primary weapon cannot hurt the object, the damage stays 0 even where the
        // secondary weapon could.
        if (primary > 0)
            use_weapon(attacker, kWeaponPrimary, primary);
    } else if (UnitType_GetChartDamage(unit->type, column, kChartRowSecondary) != 0) {
        use_weapon(attacker, kWeaponSecondary, Unit_GetChartDamage(unit, column, kChartRowSecondary, 0));
    }
    // Luck is drawn (unless the no-luck flag is set) but only the luck-free value counts.
    Combatant_CalcDamage(attacker, 0, 0);
    // Objects have no defence or terrain part, so displayed HP is the only scaling: value 55 at 70
    // HP gives 7 x 55 / 10 = 38.
    int32_t damage = HwDiv32(mul32(Combat_DisplayHp(unit_hp(*unit)), attacker->damage_value), kTenths);
    attacker->damage = static_cast<int16_t>(damage);
    attacker->damage_value = static_cast<int16_t>(damage);
    // A shot that does no damage stays at 0; the cap does not lift it to 1.
    if (Mission_HasPendingEvent(kind) && attacker->damage > 0) {
        attacker->damage = 1;
        attacker->damage_value = 1;
    }
    unit->x = saved_x;
    unit->y = saved_y;
}

int32_t Unit_BestDamageToTargetKind(const UnitRecord* unit, uint32_t kind)
{
    const uint32_t column = TargetKind_GetChartColumn(kind);
    int32_t primary = 0;
    // Separates a type that carries no ammunition, whose primary row still counts, from a unit
    // that has run out, whose primary damage stays 0.
    bool no_ammo_type
        = unit->type >= kUnitTypeCount || (presentation_tables.Ov000_gUnitStats[unit->type].max_ammo & 0x0Fu) == 0;
    if (no_ammo_type || unit_ammo(*unit) != 0)
        primary = Unit_GetChartDamage(unit, column, kChartRowPrimary, 0);
    int32_t secondary = Unit_GetChartDamage(unit, column, kChartRowSecondary, 0);
    // The result is not scaled by HP, so a damaged unit rates the same as a full one. The attack
    // itself tries only one weapon, so its damage can differ.
    return primary > secondary ? primary : secondary;
}

uint32_t TargetKind_GetChartColumn(uint32_t kind)
{
    switch (kind) {
    case 11:
    case 12:
    case 13: return kColumnObjectShared;
    case 6: return kColumnObjectKind6;
    case 1:
    case 9:
    case 10: return kColumnObjectDefault;
    case 3:
    // The hook function returns 0, so these kinds end up with the default column.
    case 4: return func_020fa6f8(kind) != 0 ? kColumnObjectHooked : kColumnObjectDefault;
    default: return 0;
    }
}

int32_t func_020fa6f8(uint32_t kind)
{
    // Rule hook 23 of the current front (screen context slots 16 and 17); no front ever installs rule hooks.
    return 0;
}

int Mission_HasPendingEvent(uint32_t kind)
{
    const BattleState& state = battle();
    // The caps apply only on the front held in data_02183b08; the same object kind on another
    // front takes full damage.
    if (state.rules.game_kind != kGameKindCampaign || &state != &data_02183b08)
        return 0;
    switch (state.map_header_ptr->map_id) {
    // The cap holds until the flag is set, after which the object takes normal damage.
    case kMap242: return kind == kObjectBlackObelisk && !rules_hooks().GameFlag_IsSet(kFlagMissionMark1) ? 1 : 0;
    case kMap238: return kind == kObjectMinicannon && !rules_hooks().GameFlag_IsSet(kFlagMissionMark4) ? 1 : 0;
    case kMap248:
        for (const CrystalCell& cell : kMap248Crystals)
            if (cell.kind == kind)
                return other_front_has_object(kObjectBlackCrystal, cell.x, cell.y) ? 1 : 0;
        return 0;
    default: return 0;
    }
}

// --- Cell queries of the computer player --------------------------------------------------------------------------

int Unit_IsEnemyTile(uint32_t slot, int32_t x, int32_t y)
{
    uint32_t attribute = 0;
    uint32_t index = 0;
    if (!cell_attribute(x, y, &attribute, &index))
        return 0;
    uint32_t owner = attribute_owner(attribute);
    // A cell without an owner belongs to nobody's enemy, and larger owner values would index past
    // the players.
    if (owner == 0 || owner > kPlayerCount)
        return 0;
    const PlayerRecord* players = battle().players_ptr;
    return players[owner].team != players[slot_owner(slot & 0xFFu)].team ? 1 : 0;
}

int UnitSlot_OwnsTile(uint32_t slot, int32_t x, int32_t y)
{
    uint32_t attribute = 0;
    uint32_t index = 0;
    if (!cell_attribute(x, y, &attribute, &index))
        return 0;
    // Compares owners, not teams, so an ally's property does not count.
    return attribute_owner(attribute) == slot_owner(slot & 0xFFu) ? 1 : 0;
}

int Unit_IsInvaderOnFlaggedTile(const UnitRecord* unit, int32_t x, int32_t y)
{
    uint32_t attribute = 0;
    uint32_t index = 0;
    if (!cell_attribute(x, y, &attribute, &index))
        return 0;
    const BattleState& state = battle();
    // The index found with the attribute also addresses tile_hp, whose top bit is a mark and not
    // part of the HP.
    return state.players_ptr[owner_of(unit)].army == kArmyInvader && (state.tile_hp[index] & kTileHpFlag) != 0 ? 1 : 0;
}
