// The combat simulation of one fight between two units of the current front: each side's weapon, the first strike,
// the counter-strike and the resulting HP, ammunition and HP loss, written into two Combatant records (the
// attacker's and the defender's of the battle state, or two of a caller). No unit record is changed: the result
// is applied by the attack (attack.h). Also the damage a unit deals to a map object, the damage-chart lookups
// of the computer player and three of its cell queries.
//
// Arithmetic is the handheld's: 32-bit products, divisions truncating toward zero (HwDiv32), remainders with
// HwMod32, 16-bit combatant fields, and the luck draws of Rng_Next in a fixed order (the good luck draw before
// the bad luck draw, the attacker's strike before the defender's).
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// Weapons of a Combatant.
inline constexpr uint16_t kWeaponNone = 0;
inline constexpr uint16_t kWeaponPrimary = 1; // uses ammunition
inline constexpr uint16_t kWeaponSecondary = 5;

// Damage chart rows and the extra columns.
inline constexpr uint32_t kChartRowPrimary = 0;
inline constexpr uint32_t kChartRowSecondary = 1;
inline constexpr uint32_t kChartColumnHidden24 = 27; // a hidden target of unit type 24
inline constexpr uint32_t kChartColumnHidden12 = 28; // a hidden target of unit type 12

// Defence never exceeds this; strikes are scaled by (kDefenceMax - defence) / 100.
inline constexpr int32_t kDefenceMax = 200;

// The displayed HP of an HP value: 0 for HP 0 or below, else (HP - 1) / 10 + 1.
int32_t Combat_DisplayHp(int32_t hp);

// --- Simulation ---------------------------------------------------------------------------------------------------

// Fills both Combatant records of the current front for the attacker firing from position {x, y}. The attacker's
// unit record keeps its cell: x and y are set to the position for the simulation and restored.
void Combat_SimulateBattle(uint32_t attacker_slot, uint32_t defender_slot, const int16_t position[2]);
// The same on two records of the caller, with luck drawn when force_luck is 1 or the no-luck flag is clear.
void Combat_SimulateInto(Combatant* attacker, Combatant* defender, uint32_t attacker_slot, uint32_t defender_slot,
    const int16_t position[2], uint32_t force_luck);
// Unit, terrain kind and terrain defence of the unit's cell, HP and ammunition from the unit; base damage, HP
// lost and weapon 0.
void Combatant_Init(Combatant* combatant, uint32_t slot);
// Defence := Unit_GetDefense(self unit, other's type) and the choice of self's weapon at the distance.
void Combatant_PickWeapon(Combatant* self, const Combatant* other, int32_t distance, uint32_t may_fire_at_range);
// Defence with the terrain part (at most 200), damage with the counter bonus (is_counter 1), then luck.
void Combatant_CalcDamage(Combatant* combatant, uint32_t is_counter, uint32_t force_luck);
// first strikes, then second strikes back with its remaining displayed HP.
void Combat_StrikeAndCounter(Combatant* first, Combatant* second);
// The striker's damage value and the victim's HP lost and HP.
void Combatant_TakeHit(Combatant* victim, Combatant* striker);
// Negative HP made 0; when both sides end at or below 0 the side further below ends at 0 and the other at 1.
void Combat_ClampHp(Combatant* attacker, Combatant* defender);
// The counter percent of the combatant's owner.
int32_t Combatant_GetCounterBonus(const Combatant* combatant);
// 1 when the player's defenders strike first: skill 3, or power state 2 with skill 73.
int CounterFirst(uint32_t player);

// --- Chart damage and defence -----------------------------------------------------------------------------------

// The base damage of a unit's weapon row against a target with its owner's firepower (CO, terrain and stealth).
int32_t Unit_GetChartDamage(const UnitRecord* unit, uint32_t target_type, uint32_t row, uint32_t target_hidden);
// Chart value v of the target's column: v = 0 gives 0; else percent x v / 100, at least 1.
int32_t ScaleChartDamage(int32_t percent, uint32_t type, uint32_t target_type, uint32_t row, uint32_t target_hidden);
// The raw chart byte (0 for a type, column or row outside the chart).
int32_t UnitType_GetChartDamage(uint32_t type, uint32_t column, uint32_t row);
// The column of a target: 27 for a hidden type 24, 28 for a hidden type 12, else the type.
uint32_t DamageChart_GetColumn(uint32_t target_type, uint32_t hidden);
// The larger raw value of the two rows at a column.
int32_t UnitType_BestBaseDamage(uint32_t type, uint32_t column);
// ScaleChartDamage with 100 + Player_GetSlotFirepower (no terrain or stealth part), for the computer player.
int32_t Co_GetSlotChartDamage(uint32_t player, uint32_t slot, uint32_t power_state, uint32_t type, uint32_t target_type,
    uint32_t row, uint32_t hidden);
// 100 + Player_GetDefenseBonus of the unit's owner against the opponent's type.
int32_t Unit_GetDefense(const UnitRecord* unit, uint32_t opponent_type);
// The terrain defence in tenths of a star: 0 for a type whose kind flags are exactly 16 (type 0 excepted); else
// stars x 10 + the player's terrain star change, not below 0, doubled with skill 5.
int32_t DoubleTerrainStars(uint32_t player, uint32_t type, uint32_t kind);

// --- Map objects ----------------------------------------------------------------------------------------------

// The damage of a unit against a map object kind, in the attacker Combatant of the current front (damage and
// damage value), from its cell or from the position when one is given.
void Combat_CalcDamageToTarget(uint32_t slot, uint32_t kind, const int16_t* position);
// The larger of the primary damage (when the type has no ammunition or the unit has some) and the secondary
// damage against the object's column, with firepower.
int32_t Unit_BestDamageToTargetKind(const UnitRecord* unit, uint32_t kind);
// The chart column of a map-object kind: 11..13 give 26, 6 gives 29, 1, 9 and 10 give 30, 3 and 4 give 30 (31
// when the front's rule hook says so), every other kind 0.
uint32_t TargetKind_GetChartColumn(uint32_t kind);
// The front's rule hook 23 for map-object kinds 3 and 4; no front installs rule hooks: 0.
int32_t func_020fa6f8(uint32_t kind);
// 1 when a campaign rule caps the damage to the object kind at 1.
int Mission_HasPendingEvent(uint32_t kind);

// --- Cell queries of the computer player --------------------------------------------------------------------------

// The cell has an owner of another team than the slot's owner.
int Unit_IsEnemyTile(uint32_t slot, int32_t x, int32_t y);
// The cell's owner is the slot's owner.
int UnitSlot_OwnsTile(uint32_t slot, int32_t x, int32_t y);
// The unit's owner has army 5 and bit 7 of the cell's tile HP is set.
int Unit_IsInvaderOnFlaggedTile(const UnitRecord* unit, int32_t x, int32_t y);
