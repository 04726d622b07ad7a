// The CO power system: how charge is earned after fights and spent, the checks that decide whether a power may be
// fired now, the activation that runs the CO's power function and unit callbacks (co_power_functions.h) and starts
// the presentation, the end of a power at its owner's next turn, and the tag records of CO pairs.
//
// Everything works on the current front's battle state, its player records and unit table, and on gCoTable. The
// CO slot words are described in game/rules/powers.h; the player's `power_used` field is its tag state (0 none, 1
// a tag power fired this turn, 2 handed to the partner by a CO swap).
#pragma once

#include <cstdint>

struct Combatant;
struct UnitRecord;

// Power kinds of the activation and the checks.
inline constexpr uint32_t kPowerKindCo = 1;
inline constexpr uint32_t kPowerKindSuper = 2;
inline constexpr uint32_t kPowerKindTag = 3; // only for port_power_activate: the super power with the tag flag

// Sounds: a meter reaching a power for the first time, and the activation of each kind.
inline constexpr uint32_t kSoundCoPowerReady = 184;
inline constexpr uint32_t kSoundSuperPowerReady = 185;
inline constexpr uint32_t kSoundCoPowerFired = 186;
inline constexpr uint32_t kSoundSuperPowerFired = 187;
inline constexpr uint32_t kSoundTagPowerFired = 189;

// Byte offsets in gPlayRecords of the counters of powers fired by human players (play counters 9, 10 and 11).
inline constexpr uint32_t kPlayCoPowers = 928;
inline constexpr uint32_t kPlaySuperPowers = 932;
inline constexpr uint32_t kPlayTagPowers = 936;

// The generic tag power name, for a pair without a tag record.
inline constexpr uint32_t kGenericTagPowerName = 0xF00001E7;

// 1 when the current player may fire power `kind` (1 or 2) now: CO powers allowed by both rule bytes, the match
// open, nothing presenting or selected, the main CO 1..27 with the power bound (and, for kind 1, stars), and the
// meter full enough.
int port_power_can_activate(uint32_t kind);
// 1 when the current player may fire a tag power now: a partner, the idle conditions above, both COs' super powers
// bound and charged.
int port_power_can_tag();
// Fires power `kind` (1, 2, or 3 = tag) of the current player: counts and spends, runs the power function, the
// extra callback and the unit callbacks, sets the power state, refreshes the COs and unit layers, counts the use for
// a human, starts the presentation and plays its sound. 1 when fired and the task system still runs; 0 when
// refused or halted.
int port_power_activate(uint32_t kind);
// Charge after a fight: each side's loss = displayed tenths lost x the type's charge weight; the attacker's owner
// gets its loss + half the defender's in slot 0 and half of that in slot 1, the defender's owner the converse.
void port_power_charge_battle(
    UnitRecord* attacker, UnitRecord* defender, const Combatant* attacker_record, const Combatant* defender_record);
// Adds charge to one CO slot (nothing without a CO, while the main slot's power is active, or with CO powers off);
// skill 72 adds 10 percent; capped at the super power cost; slot 0 plays 185 / 184 once when the super / CO power
// becomes usable.
void add_charge(uint32_t player, uint32_t slot, uint32_t amount);
// Ends the current player's active power (Player_EndPower).
void port_power_start_turn();
// Player_RefreshUnits for the current player, keeping units that were paralysed before it spent.
void port_power_refresh_units();
// Battle-start reset: the presentation and the power field stopped, the power panel's side and slide cleared.
void port_power_reset();
// 1 when CO id 1..27 has power `kind` (1 or 2) bound (and, for kind 1, CO power stars).
int port_power_supported(uint32_t co, uint32_t kind);
// The tag record of CO co's last tag entry whose partner is `partner` (both 7-bit ids); null when none matches.
const uint8_t* Co_GetTagRecord(uint32_t co, uint32_t partner);
// The tag record's name text id, or kGenericTagPowerName without a record.
uint32_t Co_GetTagPowerNameId(uint32_t co, uint32_t partner);
