// Attacks and their results on the current front: whether an attack is allowed, the forecast shown before firing,
// and the attack itself in its fixed order (fog layers saved, simulation, move commit, cutscene, power charge,
// result, acted mark, unit layers and vision rebuilt, victory check). The result books kills, losses, damage
// values and funds from damage, writes HP and ammunition back and removes destroyed units with their cargo; the
// same bookkeeping serves the computer player's recorded attacks and unit removal by map effects.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// The pre-attack visibility of a fog attack (one record; port_combat_reset assigns a default one).
struct AttackVisibilityState {
    // The layers kept while a fogged front shows its pre-attack visibility during the cutscene.
    uint8_t prior_units[kMapMaxCells];
    uint8_t prior_sight[kMapMaxCells];
    uint8_t prior_observer[kMapMaxCells];
    // 1 while the map shows the pre-attack layers during a fog attack's cutscene.
    uint32_t visibility_held;
};
extern AttackVisibilityState attack_visibility;

// Funds and the bookkeeping caps.
inline constexpr uint32_t kFundsMax = 999999;
inline constexpr uint32_t kDamageTakenMax = 999999999;
inline constexpr uint32_t kDestroyedCountMax = 999999;
inline constexpr uint8_t kSpecialKillsMax = 99;

// The settings-table keys of the two play counters an attack raises: byte offsets in gPlayRecords of the u32
// total damage value taken by human players and of the 27 u32 counts of units destroyed by human players.
inline constexpr char kPinPlayDamageTaken[] = "play_records.damage_taken";
inline constexpr char kPinPlayUnitsDestroyed[] = "play_records.units_destroyed";

// The six values of a forecast.
struct CombatForecast {
    int32_t attacker_slot;
    int32_t defender_slot;
    int32_t x;
    int32_t y;
    int32_t damage_value; // the attacker's luck-free HP damage to the defender
    int32_t defender_hp; // the defender's resulting HP
};

// --- Entries ------------------------------------------------------------------------------------------------------

// 1 when the attacker may fire at the defender from (x, y); 0 while a cutscene runs, when the match is decided or
// for a slot outside 1..255.
int port_combat_can_attack_from(uint32_t attacker_slot, uint32_t defender_slot, int32_t x, int32_t y);
// The luck-free forecast of an allowed attack into *out; 1, or 0 (out absent, attack not allowed, or the task
// runtime halted during the simulation). Changes nothing and draws no random number.
int port_combat_forecast_from(
    uint32_t attacker_slot, uint32_t defender_slot, int32_t x, int32_t y, CombatForecast* out);
// The checks of port_combat_can_attack_from, then the attack from (x, y); 1 when it was carried out.
int port_combat_attack_from(uint32_t attacker_slot, uint32_t defender_slot, int32_t x, int32_t y);
// An attack from the attacker's own cell; 0 for an attacker slot of 0 or above 255.
int port_combat_attack(uint32_t attacker_slot, uint32_t defender_slot);
// An attack decided by the computer player, with fewer checks; the attacker is put on (x, y) without fuel.
int port_combat_attack_recorded(uint32_t attacker_slot, uint32_t defender_slot, int32_t x, int32_t y);
// Called when a cutscene ends: when the pre-attack visibility is held, releases it and rebuilds the unit layers
// and vision (1); else 0.
int port_combat_finish_visibility();
// Forgets the held visibility and the saved layers (new battle, each test).
void port_combat_reset();

// --- Result -------------------------------------------------------------------------------------------------------

// Applies the two Combatant records of the current front: kills, damage values and funds, then the write-back.
void Combat_ApplyResult();
// The HP value lost by self's unit, and (other given) the funds self's owner earns from other's loss.
void Combat_RecordDamage(const Combatant* self, const Combatant* other);
// HP (7 bits) and ammunition (4 bits) back into the unit; a unit left at HP 0 is destroyed.
void Combatant_WriteBack(const Combatant* combatant);
// Kills this turn + 1; best kills follows it up.
void Player_AddKill(uint32_t player);
// The play records' count of destroyed units of the unit's type + 1 (cap 999,999), then its cargo, recursively.
void Unit_CountDestroyed(const UnitRecord* unit);

// --- Removal ------------------------------------------------------------------------------------------------------

// Removes a unit after its cargo (first slot, then second, recursively); counted 1 books a loss and the HP value
// lost, 0 only lowers the unit count.
void Unit_Remove(uint32_t slot, uint32_t counted);
// The destruction effect, then Unit_Remove(slot, 1).
void PortNative_UnitDestroyed(UnitRecord* unit);

// --- Values and funds ---------------------------------------------------------------------------------------------

// lost x Unit_GetValuePerHp into the owner's damage value taken (cap 999,999,999), and into the play records'
// total for a human owner outside game kind 4.
void Unit_AddDamageTaken(const UnitRecord* unit, int32_t lost);
// The value of one displayed HP: cost / 10 x (100 + func_020df900) / 100.
int32_t Unit_GetValuePerHp(uint32_t player, uint32_t type);
// The type's cost / 10.
int32_t UnitType_GetCostDiv10(uint32_t type);
// Unit count - 1 unless 0; units lost of the type + 1 unless 255.
void Player_CountUnitLost(uint32_t player, uint32_t type);
// Unit count - 1 unless 0.
void Player_DecUnitCount(uint32_t player);
// Funds that self's owner earns from the displayed HP other lost: 2 percent of the value with skill 69, then 50
// percent with skill 11.
void DamageToFunds(const UnitRecord* self, const UnitRecord* other, int32_t lost);
// Funds + amount (cap 999,999); nothing for a human player in a Survival run whose rule byte is 1 or 4.
void Player_AddFunds(uint32_t player, int32_t amount);
// Raises the runtime fault "original AI combat requested an empty defender slot".
void OS_Terminate();
