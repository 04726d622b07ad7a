/*
 * Carries out the immediate effect of each CO power on the battle and records the map cells it
 * touched, so that the presentation can show them afterwards. An activation opens the record with
 * power_field_begin, runs the level's power function without a unit, then passes the player's
 * units through a filter and an apply callback, and closes the record with power_field_end.
 * Functions of both sorts share one signature, so they can sit in the same CO table. The power
 * functions find the firing side through the battle's current player rather than through an
 * argument. What they share between calls is the battle state and gPowerField.
 */
#include "game/effects/co_power_functions.h"

#include "game/effects/effects_hooks.h"
#include "game/effects/power_field_view.h"
#include "game/rules/map_objects.h"
#include "game/rules/powers.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/strike_target.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/rules/weather.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"

#include <cstring>

using namespace rules;

// The one record of touched cells. Another power is refused while shown is below count, so a
// record that was filled but never shown keeps powers blocked until it is begun again or reset.
PowerFieldState gPowerField;

namespace {

// Unit classes read by the powers.
constexpr uint8_t kClassFoot = 0;
constexpr uint8_t kClassAirA = 3;
constexpr uint8_t kClassAirB = 4;
constexpr uint8_t kClassZadide = 6;
// Combat classes of GetUnitCombatClass.
constexpr int32_t kCombatDirect = 7;
constexpr int32_t kCombatIndirect = 8;
// Sounds of the powers.
constexpr uint32_t kSoundTobbeFlash = 222;
constexpr uint32_t kSoundMarketCrash = 227;
// HP of a unit and of a dropped one.
constexpr uint32_t kFullHp = 100;
constexpr uint32_t kDroppedHp = 90;
// Funds cap of GoldRush and the funds per drained percent of MarketCrash.
constexpr int32_t kFundsCap = 999999;
constexpr int32_t kFundsPerDrainPercent = 500;
// The last amount that still divides to 100 percent: 50499 / 500 gives 100, while 50500 would give
// 101. MarketCrash uses the fixed 100 above it.
constexpr int32_t kFullDrainFunds = 50499;
constexpr int32_t kFullDrain = 100;
// The power bonuses of PowerDefaultBonus and the multipliers' steps.
constexpr int16_t kDefaultBonus = 10;
constexpr int32_t kFundsPerFirepower = 300;
constexpr int32_t kFirepowerPerUrbanCell = 3;
// Damage of UrbanBlight.
constexpr int32_t kUrbanBlightDamage = 30;
// Strike kinds of strike_apply (the field entry kind is one more).
constexpr uint8_t kStrikeMissile = 0;
constexpr uint8_t kStrikeSpecial = 1;
// Strikes: damage, area radius and the site weights.
constexpr int32_t kStrikeDamage = 30;
constexpr uint32_t kMissileRadius = 1;
constexpr uint32_t kSpecialRadius = 2;
// CoveringFire fires in this order, one strike for each weight.
constexpr uint32_t kMissileWeights[3] = { 5, 3, 4 };
constexpr uint32_t kSpecialWeight = 1;
// Slot word bits MarketCrash keeps besides the charge: CO id and flag (0-7) and bits 10-20.
constexpr uint32_t kDrainKeptBits = 0x001FFCFFu;
// Repair steps of the repair callbacks; 0 makes a repair or resupply free.
constexpr int32_t kRepairSmall = 2;
constexpr int32_t kRepairLarge = 5;
constexpr uint32_t kFree = 0;

// A type beyond the stats table answers class 0 instead of reading past it; 0 is also kClassFoot.
uint8_t unit_class(uint32_t type)
{
    return type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[type].unit_class : 0;
}

// A unit that counts for the powers: a type in its slot and not carried; `skip_zadide` also leaves class 6 out.
bool counts(const UnitRecord& unit, bool skip_zadide)
{
    if (unit.type == 0 || (unit.flags & kFlagCarried) != 0)
        return false;
    return !skip_zadide || unit_class(unit.type) != kClassZadide;
}

uint32_t firing_player()
{
    return battle().current_player;
}

// Clamped because the result bounds loops that index the player records directly.
uint32_t player_count()
{
    uint32_t count = battle().map_header_ptr->player_count;
    return count < kPlayerCount ? count : kPlayerCount;
}

// A player 1..player count whose team differs from the firing player's.
bool other_team(uint32_t player)
{
    // With no valid firing player the answer is false for everyone, so the loops over opposing
    // players do nothing.
    const BattleState& state = battle();
    uint32_t firing = firing_player();
    if (!is_player(firing))
        return false;
    return state.players_ptr[player].team != state.players_ptr[firing].team;
}

// Calls `visit` on each counting unit of the player's 50 slots, in slot order.
template <class Visit> void for_units(uint32_t player, bool skip_zadide, Visit visit)
{
    BattleState& state = battle();
    // Players count from 1 and slot 0 stands for no unit, so player 1 starts at slot 1 and player
    // 2 at kUnitSlotsPerPlayer + 1. Player 0 would wrap below the table; callers must pass 1 or
    // more.
    const uint32_t first = (player - 1) * kUnitSlotsPerPlayer + 1;
    for (uint32_t index = 0; index < kUnitSlotsUsedPerPlayer; ++index) {
        UnitRecord& unit = state.units_ptr[first + index];
        if (counts(unit, skip_zadide))
            visit(unit);
    }
}

void set_hp(UnitRecord& unit, uint32_t hp)
{
    // Only the HP bits are replaced, since status holds other data too. A value wider than the
    // mask would lose its high bits, so callers cap it first.
    unit.status = static_cast<uint16_t>((unit.status & ~kStatusHpMask) | (hp & kStatusHpMask));
}

// BlackWave and BlackStorm: own units heal, other-team units are hurt.
void wave(int32_t amount)
{
    const uint32_t firing = firing_player();
    if (!is_player(firing))
        return;
    for_units(firing, true, [&](UnitRecord& unit) {
        // Capped at full HP: 95 with an amount of 10 makes 105 and is stored as 100.
        uint32_t hp = unit_hp(unit) + static_cast<uint32_t>(amount);
        set_hp(unit, hp < kFullHp ? hp : kFullHp);
        power_field_add(unit.x, unit.y);
    });
    // Only players of another team are hurt. An ally of the firing player is neither healed above
    // nor damaged here.
    for (uint32_t player = 1; player <= player_count(); ++player) {
        if (!other_team(player))
            continue;
        for_units(player, true, [&](UnitRecord& unit) {
            Unit_DamageAtTile(unit.x, unit.y, amount);
            power_field_add(unit.x, unit.y);
        });
    }
}

void global_damage(int32_t amount, bool halve_fuel)
{
    for (uint32_t player = 1; player <= player_count(); ++player) {
        if (!other_team(player))
            continue;
        for_units(player, true, [&](UnitRecord& unit) {
            Unit_DamageAtTile(unit.x, unit.y, amount);
            // Halves only the fuel bits, rounding down, and keeps the rest of the byte: 35 becomes
            // 17.
            if (halve_fuel)
                unit.fuel = static_cast<uint8_t>((unit.fuel & ~kFuelMask) | (unit_fuel(unit) / 2));
            power_field_add(unit.x, unit.y);
        });
    }
}

// Puts one unit of the type on each empty city of the firing player, scanning rows from the top
// and each row from the left.
void drop_units(uint32_t type)
{
    BattleState& state = battle();
    const uint32_t firing = firing_player();
    const MapHeader& header = *state.map_header_ptr;
    // A terrain byte holds the owner in its top three bits and the kind below, so one comparison
    // tests both. For player 2 the wanted byte is 64 plus the city kind.
    const uint8_t wanted = static_cast<uint8_t>(firing << 5 | kKindCity);
    for (uint32_t y = 0; y < header.height; ++y) {
        for (uint32_t x = 0; x < header.width; ++x) {
            uint32_t index = 0;
            if (!cell_index(state, static_cast<int32_t>(x), static_cast<int32_t>(y), &index))
                continue;
            if (state.map_grid_ptr->terrain[index] != wanted || state.map_grid_ptr->all_units[index] != 0)
                continue;
            UnitRecord* unit = Unit_Create(x, y, type);
            // A failed creation ends the whole drop, so when units run short the cities earliest
            // in the scan are served and the later ones get nothing.
            if (unit == nullptr)
                return;
            set_hp(*unit, kDroppedHp);
            Map_RebuildUnitTiles();
            power_field_add(static_cast<int32_t>(x), static_cast<int32_t>(y));
        }
    }
}

// A cell off the map counts as unseen, which also keeps its coordinates out of the byte-sized
// field entries.
bool seen_by_viewer(int32_t x, int32_t y)
{
    const BattleState& state = battle();
    uint32_t index = 0;
    return cell_index(state, x, y, &index) && state.map_grid_ptr->vision[1][index] != 0;
}

// Hits every map cell of the strike's area around the centre. No team is tested here: the firing
// player's own units in the area go through the same calls.
void strike_apply(int32_t x, int32_t y, uint8_t kind)
{
    BattleState& state = battle();
    const uint32_t firing = firing_player();
    const uint32_t radius = kind == kStrikeMissile ? kMissileRadius : kSpecialRadius;
    for (uint32_t offset = 0;; ++offset) {
        // Map_AddTileOffset changes the coordinates in place, so each offset starts again from the
        // centre. It returns 0 when the area is used up; a cell off the map is only skipped, as
        // later offsets may be on it again.
        int32_t cx = x;
        int32_t cy = y;
        if (Map_AddTileOffset(&cx, &cy, radius, offset) == 0)
            break;
        uint32_t index = 0;
        if (!cell_index(state, cx, cy, &index))
            continue;
        if (kind == kStrikeMissile) {
            int32_t damage = kStrikeDamage;
            uint32_t slot = state.map_grid_ptr->all_units[index];
            // The reduction belongs to the owner of the unit on this cell, so it is worked out
            // cell by cell; a reduction of 10 would leave 20 damage.
            if (slot != 0)
                damage = kStrikeDamage - DamageFromSilos(slot_owner(slot), 0);
            Unit_DamageAtTile(cx, cy, damage);
        } else {
            Unit_DamageAtTile(cx, cy, kStrikeDamage);
            Unit_ParalyseAtTile(cx, cy, firing);
        }
    }
    // Visibility of the centre alone decides whether the strike is shown; the damage is done
    // either way. The entry bypasses power_field_add, so two strikes on the same centre keep two
    // entries and both can be shown.
    if (gPowerField.collecting != 0 && gPowerField.count < kPowerFieldEntries && seen_by_viewer(x, y))
        gPowerField.entries[gPowerField.count++]
            = { static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(kind + 1) };
}

// One strike at the best site of the weight, when the search finds one; answers whether it struck.
bool strike_at_best(uint32_t weight, uint8_t kind)
{
    int16_t site[2] = { 0, 0 };
    if (Strike_FindBestSite(site, firing_player(), 0, weight) == 0)
        return false;
    strike_apply(site[0], site[1], kind);
    return true;
}

} // namespace

// Must run before the power function, because it empties the record. With collect 0 nothing is
// recorded, count stays 0 and the field never holds up the next power.
void power_field_begin(uint32_t co, uint32_t kind, uint32_t collect)
{
    gPowerField.count = 0;
    gPowerField.shown = 0;
    gPowerField.strike_frame = 0;
    gPowerField.scroll_started = 0;
    gPowerField.co = co;
    gPowerField.kind = kind;
    gPowerField.collecting = collect != 0 ? 1 : 0;
    // The graphics of an earlier power of the battle (the other army's, or the CO power before a super power) would
    // otherwise stay loaded: the field draws them from the remembered CO and kind.
    power_field_view_forget_graphics();
}

void power_field_end()
{
    // Only recording stops. The entries and count stay for the presentation, and later unit
    // changes no longer reach them.
    gPowerField.collecting = 0;
}

void power_field_add(int32_t x, int32_t y)
{
    // A full record drops further cells without a sign; only their display is lost, as the callers
    // change the units themselves.
    if (gPowerField.collecting == 0 || gPowerField.count >= kPowerFieldEntries || !seen_by_viewer(x, y))
        return;
    for (uint32_t index = 0; index < gPowerField.count; ++index) {
        const PowerFieldEntry& entry = gPowerField.entries[index];
        // A cell can be reported by the power function and again by the activation's unit loop,
        // and is kept once. Strike entries are not compared, so a struck cell can still be added
        // as changed.
        if (entry.kind == kFieldChanged && entry.x == x && entry.y == y)
            return;
    }
    gPowerField.entries[gPowerField.count++] = { static_cast<uint8_t>(x), static_cast<uint8_t>(y), kFieldChanged };
}

// Does nothing, yet counts as a bound power, so the level can still be fired and its unit
// callbacks run. The activation ignores the result of a power function; only a filter's answer is
// tested.
int32_t CoNoPower(uint32_t, UnitRecord*)
{
    return 0;
}

int32_t WarBonds(uint32_t, UnitRecord*)
{
    return 0;
}

int32_t FerrelFlash(uint32_t, UnitRecord*)
{
    return 0;
}

int32_t TobbeFlash(uint32_t, UnitRecord*)
{
    effects_hooks().port_unit_audio_effect(kSoundTobbeFlash);
    return 0;
}

int32_t BlackWave(uint32_t, UnitRecord*)
{
    // HP runs to 100 and is displayed in tenths, so 10 is one displayed point.
    wave(10);
    return 0;
}

int32_t BlackStorm(uint32_t, UnitRecord*)
{
    wave(20);
    return 0;
}

int32_t Blizzard(uint32_t, UnitRecord*)
{
    port_weather_power(kWeatherPowerSnow);
    return 0;
}

int32_t WinterFury(uint32_t, UnitRecord*)
{
    global_damage(20, false);
    port_weather_power(kWeatherPowerSnow);
    return 0;
}

int32_t Tsunami(uint32_t, UnitRecord*)
{
    global_damage(10, true);
    return 0;
}

int32_t Typhoon(uint32_t, UnitRecord*)
{
    global_damage(20, true);
    port_weather_power(kWeatherRain);
    return 0;
}

int32_t GoldRush(uint32_t, UnitRecord*)
{
    const uint32_t firing = firing_player();
    if (!is_player(firing))
        return 0;
    PlayerRecord& record = battle().players_ptr[firing];
    int32_t funds = static_cast<int32_t>(record.funds);
    // Adds half of the present funds: 15000 becomes 22500, while 700000 would make 1050000 and is
    // held at 999999.
    int32_t raised = funds + HwDiv32(funds, 2);
    record.funds = static_cast<uint32_t>(raised < kFundsCap ? raised : kFundsCap);
    return 0;
}

// Drains opposing CO meters by a percentage that grows with the firing player's funds, one percent
// for each 500.
int32_t MarketCrash(uint32_t, UnitRecord*)
{
    BattleState& state = battle();
    const uint32_t firing = firing_player();
    if (is_player(firing)) {
        int32_t funds = static_cast<int32_t>(state.players_ptr[firing].funds);
        int32_t percent = funds <= kFullDrainFunds ? HwDiv32(funds, kFundsPerDrainPercent) : kFullDrain;
        for (uint32_t player = 1; player <= player_count(); ++player) {
            if (Player_IsInGame(player) == 0 || !other_team(player))
                continue;
            for (uint32_t slot = 0; slot < 2; ++slot) {
                uint32_t& word = state.players_ptr[player].co_slot[slot];
                if (co_id(word) == 0)
                    continue;
                // The percentage is taken of the super power's cost, not of the present charge.
                // With 12000 funds it is 24; for a cost of 500 the drain is 120, so a charge of
                // 200 falls to 80 and one of 100 to 0.
                int32_t drain = HwDiv32(percent * SuperPowerCost(player, slot), 100);
                int32_t charge = static_cast<int32_t>(word >> kCoSlotMeterShift);
                uint32_t left = drain < charge ? static_cast<uint32_t>(charge - drain) : 0;
                // Besides the old charge, bits 8 and 9 are cleared, which an activation clears as
                // well.
                word = (word & kDrainKeptBits) | left << kCoSlotMeterShift;
            }
        }
    }
    effects_hooks().port_unit_audio_effect(kSoundMarketCrash);
    return 0;
}

int32_t UrbanBlight(uint32_t, UnitRecord*)
{
    BattleState& state = battle();
    for (uint32_t player = 1; player <= player_count(); ++player) {
        if (!other_team(player))
            continue;
        for_units(player, true, [&](UnitRecord& unit) {
            uint32_t index = 0;
            if (!cell_index(state, unit.x, unit.y, &index))
                return;
            // The terrain kind alone counts; who owns the property does not matter.
            if (Ov000_gUrbanTerrain[attribute_kind(state.map_grid_ptr->terrain[index])] == 0)
                return;
            Unit_DamageAtTile(unit.x, unit.y, kUrbanBlightDamage);
            power_field_add(unit.x, unit.y);
        });
    }
    return 0;
}

int32_t CopterCommand(uint32_t, UnitRecord*)
{
    drop_units(kTypeFoot);
    return 0;
}

int32_t AirborneAssault(uint32_t, UnitRecord*)
{
    drop_units(kTypeHeavyFoot);
    return 0;
}

int32_t CoveringFire(uint32_t, UnitRecord*)
{
    // Each search runs after the previous strike has been applied. A search that finds no site
    // skips only its own strike.
    for (uint32_t weight : kMissileWeights)
        strike_at_best(weight, kStrikeMissile);
    return 0;
}

int32_t ExMachina(uint32_t, UnitRecord*)
{
    strike_at_best(kSpecialWeight, kStrikeSpecial);
    return 0;
}

int32_t PowerDefaultBonus(uint32_t, UnitRecord*)
{
    const uint32_t firing = firing_player();
    if (!is_player(firing))
        return 0;
    PlayerRecord& record = battle().players_ptr[firing];
    // Set, not added, so repeated powers do not pile up. The multipliers therefore call this first
    // and add their share afterwards; the other order would lose it.
    record.firepower_bonus = kDefaultBonus;
    record.defence_bonus = kDefaultBonus;
    return 0;
}

int32_t MoneyMultiplier(uint32_t co, UnitRecord* unit)
{
    PowerDefaultBonus(co, unit);
    const uint32_t firing = firing_player();
    if (!is_player(firing))
        return 0;
    PlayerRecord& record = battle().players_ptr[firing];
    // With 12000 funds the extra is 40, for a firepower bonus of 50. Even 999999 funds give only
    // 3333, which fits the 16-bit field.
    int32_t extra = HwDiv32(static_cast<int32_t>(record.funds), kFundsPerFirepower);
    record.firepower_bonus = static_cast<int16_t>(record.firepower_bonus + extra);
    return 0;
}

int32_t UrbanMultiplier(uint32_t co, UnitRecord* unit)
{
    PowerDefaultBonus(co, unit);
    BattleState& state = battle();
    const uint32_t firing = firing_player();
    if (!is_player(firing))
        return 0;
    int32_t owned = 0;
    for (uint32_t y = 0; y < state.map_header_ptr->height; ++y)
        for (uint32_t x = 0; x < state.map_header_ptr->width; ++x) {
            uint32_t index = 0;
            if (!cell_index(state, static_cast<int32_t>(x), static_cast<int32_t>(y), &index))
                continue;
            uint8_t attribute = state.map_grid_ptr->terrain[index];
            if (Ov000_gUrbanTerrain[attribute_kind(attribute)] != 0 && attribute_owner(attribute) == firing)
                ++owned;
        }
    PlayerRecord& record = state.players_ptr[firing];
    // Eight owned urban cells give 24 on top of the default 10, so 34.
    record.firepower_bonus = static_cast<int16_t>(record.firepower_bonus + kFirepowerPerUrbanCell * owned);
    return 0;
}

// Fixed: the filters and apply callbacks answer 0 for a null unit: data that names one of them as a level's power
// or extra callback (called without a unit) changes nothing instead of reading through a null record.
int32_t UnitHighlightAllButZadide(uint32_t, UnitRecord* unit)
{
    // Unlike the filters below, this one accepts carried units, so the apply callback also reaches
    // units inside a transport. The activation leaves their cells out of the record.
    return unit != nullptr && unit_class(unit->type) != kClassZadide ? 1 : 0;
}

int32_t UnitHighlightAllButZadide2(uint32_t co, UnitRecord* unit)
{
    return UnitHighlightAllButZadide(co, unit);
}

int32_t UnitHighlightAirUnits(uint32_t, UnitRecord* unit)
{
    if (unit == nullptr || (unit->flags & kFlagCarried) != 0)
        return 0;
    uint8_t cls = unit_class(unit->type);
    return cls == kClassAirA || cls == kClassAirB ? 1 : 0;
}

int32_t UnitHighlightFootUnits(uint32_t, UnitRecord* unit)
{
    if (unit == nullptr || (unit->flags & kFlagCarried) != 0)
        return 0;
    return unit_class(unit->type) == kClassFoot ? 1 : 0;
}

int32_t UnitHighlightDirectCombat(uint32_t, UnitRecord* unit)
{
    if (unit == nullptr || (unit->flags & kFlagCarried) != 0)
        return 0;
    return GetUnitCombatClass(unit->type) == kCombatDirect ? 1 : 0;
}

int32_t UnitHighlightIndirectCombat(uint32_t, UnitRecord* unit)
{
    if (unit == nullptr || (unit->flags & kFlagCarried) != 0)
        return 0;
    return GetUnitCombatClass(unit->type) == kCombatIndirect ? 1 : 0;
}

int32_t UnitHighlightNonFootUnits(uint32_t, UnitRecord* unit)
{
    if (unit == nullptr || (unit->flags & kFlagCarried) != 0)
        return 0;
    // Takes only units that have already acted; one that can still move needs no refresh and is
    // not recorded as changed.
    return unit_class(unit->type) != kClassFoot && (unit->flags & kFlagActed) != 0 ? 1 : 0;
}

// Leaves the unit as it is, but the activation ignores this result and still records the cell of
// each uncarried unit the filter accepted.
int32_t UnitNoBonus(uint32_t, UnitRecord*)
{
    return 0;
}

int32_t UnitNonInfantryMove(uint32_t, UnitRecord* unit)
{
    if (unit != nullptr)
        unit->flags = static_cast<uint8_t>(unit->flags & ~(kFlagActed | kFlagParalysed));
    return 0;
}

int32_t UnitRepair2HP(uint32_t, UnitRecord* unit)
{
    if (unit != nullptr)
        Unit_Repair(unit, kRepairSmall, kFree);
    return 0;
}

int32_t UnitRepair5HP(uint32_t, UnitRecord* unit)
{
    if (unit != nullptr)
        Unit_Repair(unit, kRepairLarge, kFree);
    return 0;
}

int32_t UnitResupply(uint32_t, UnitRecord* unit)
{
    if (unit == nullptr)
        return 0;
    Unit_Rearm(unit, kFree);
    Unit_Refuel(unit, kFree);
    return 0;
}

void port_power_field_reset()
{
    // Leaves no entries waiting and recording off, so a new battle does not inherit cells from the
    // last one.
    gPowerField = PowerFieldState {};
}
KEST_MODULE_RESET(Subsystem, port_power_field_reset)
