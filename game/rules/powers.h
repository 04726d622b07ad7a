// Power meters, CO powers and skills: the meter of each CO slot, the prices of the CO power and the super power,
// whether a power may be used, spending and counting, the end of a power, the swap of the two CO slots, and the
// skill sets built from the COs' built-in skills and the skills the player equipped.
//
// A CO slot word (PlayerRecord co_slot[0] for slot 0, the commanding CO; co_slot[1] for slot 1, the tag
// partner): bits 0-6 CO id, 8-9 power-ready notice, 10-11 power state (read from slot 0 only), 12-13 the kind
// being activated, 14-17 the power use count (0..10), 21-31 the meter charge in points (0..2047).
//
// Activation itself (effects, presentation, sounds) and the charge from a fight are services of the power
// presentation (port_power_activate, port_power_charge_battle); they rely on the operations here.
#pragma once

#include <cstdint>

struct UnitRecord;

// Fields of a CO slot word.
inline constexpr uint32_t kCoSlotNoticeShift = 8;
inline constexpr uint32_t kCoSlotNoticeMask = 3u << kCoSlotNoticeShift;
inline constexpr uint32_t kCoSlotPowerShift = 10;
inline constexpr uint32_t kCoSlotPowerMask = 3u << kCoSlotPowerShift;
inline constexpr uint32_t kCoSlotUsesShift = 14;
inline constexpr uint32_t kCoSlotUsesMask = 15u << kCoSlotUsesShift;
inline constexpr uint32_t kCoSlotMeterShift = 21;
inline constexpr uint32_t kCoSlotMeterMax = 2047;

// Power-ready notices (bits 8-9).
inline constexpr uint32_t kNoticeCoPower = 1;
inline constexpr uint32_t kNoticeSuperPower = 2;

// Skills: 128 per set, four words of 32 bits.
inline constexpr uint32_t kSkillCount = 128;
inline constexpr uint32_t kSkillWords = 4;
inline constexpr uint32_t kSkillSetBytes = 16;

// The equipped skills, 32 bytes per player index 0..4: the 16-byte set of slot 0, then that of slot 1 (skill n is
// bit (n - 1) mod 8 of byte (n - 1) / 8). Cleared when a player's COs are set; the halves swap with the slots.
struct PowersState {
    uint8_t data_022a72c8[5][2 * kSkillSetBytes];
};
extern PowersState powers_state;
// The module's reset: data_022a72c8 zeroed.
void port_powers_reset();

// --- Meter fields -------------------------------------------------------------------------------------------------

// The meter charge (bits 21-31), the use count (bits 14-17) and the notice (bits 8-9) of a player's slot; 0 for a
// player outside 1..4 or a slot above 1.
uint32_t Player_GetPowerCharge(uint32_t player, uint32_t slot);
uint32_t Player_GetPowerUses(uint32_t player, uint32_t slot);
uint32_t Player_GetPowerNotice(uint32_t player, uint32_t slot);
// The player's power state (bits 10-11 of slot 0).
uint32_t Player_GetPowerState(uint32_t player);

// --- Prices and checks ------------------------------------------------------------------------------------------

// The meter points of one star: 10 x uses + 50 for uses up to 9, 100 from 10 on.
int32_t PowerStarCharge(uint32_t player, uint32_t slot);
// PowerStarCharge x the CO power stars (0: the CO has no CO power), and x the super power stars.
int32_t CoPowerCost(uint32_t player, uint32_t slot);
int32_t SuperPowerCost(uint32_t player, uint32_t slot);
// 1 while the player's power state is not 0.
int Player_IsPowerActive(uint32_t player);
// 0 while a power is active or when the CO power costs 0; else meter >= CoPowerCost.
int CanUseCoPowerStrict(uint32_t player, uint32_t slot);
// 0 while a power is active; else meter >= SuperPowerCost.
int CanUseSuperPower(uint32_t player, uint32_t slot);
// 0 while a power is active; CanUseSuperPower when the CO power costs 0; else meter >= CoPowerCost.
int CanUseCoPower(uint32_t player, uint32_t slot);

// --- Changes ------------------------------------------------------------------------------------------------------

// Slot 0's meter -= the price of the super power (kind 2) or the CO power (any other kind), not below 0.
void SpendPowerCharge(uint32_t player, uint32_t kind);
// Slot 0's use count + 1 while it is at most 9.
void CountPowerUse(uint32_t player);
// Adds charge to a slot's meter: nothing with power meters off, a power active or the meter not shown on this
// front; skill 72 of the slot adds 10 percent; the meter stops at SuperPowerCost.
void Player_AddPowerCharge(uint32_t player, uint32_t slot, int32_t amount);
// The meter rule shared by every charge: skill 72 of the slot makes amount x 110 / 100, then meter := min(meter +
// amount, SuperPowerCost). The caller has checked that the slot may charge.
void PowerMeter_Charge(uint32_t player, uint32_t slot, int32_t amount);
// HP lost x UnitType_GetChargePerHp(type).
int32_t Unit_GetChargeForHpLost(const UnitRecord* unit, int32_t hp_lost, uint32_t type);
// The type's power charge per displayed HP lost.
int32_t UnitType_GetChargePerHp(uint32_t type);
// Forwards to UnitType_GetChargePerHp.
int32_t Player_GetChargePerHp(uint32_t player, uint32_t type);
// Power state := 0; firepower and defence bonuses := 0.
void Player_EndPower(uint32_t player);
// Exchanges the two slot words and the two equipped halves, then MovementCost.
void Player_SwapCos(uint32_t player);

// --- Visibility and skills ----------------------------------------------------------------------------------------

// The power-meters switch of the current front; for the secondary front (argument 1) also 0 when the other
// front's rule hook 23 answers 1 (no front installs rule hooks).
int PowerMeter_IsShown(uint32_t front_is_secondary);
// The built-in skill set (four words) of a CO in a power state; CO row 2's power-state-0 set with CO effects off;
// an empty set for an id without a row or a state above 2.
void GetCoPowerSkills(uint32_t co, uint32_t power_state, uint32_t out[kSkillWords]);
// 1 when skill n (1..128) is set: bit (n - 1) mod 32 of word (n - 1) / 32; 0 for n = 0 or above 128.
int CheckSkillsEquipped(const uint32_t* skills, uint32_t n);
// Whether the player's equipped skills count: the skills-for-computer switch for a computer player, else the
// skills-for-humans switch.
int PartnerBoost1(uint32_t player);
// Sets skill n in a set (nothing for n = 0 or above 128).
void PartnerBoost2(uint32_t* skills, uint32_t n);
// Rebuilds both skill sets of the player from the COs' built-in sets of its power state and its equipped sets.
void UpdatePlayerSkills(uint32_t player);
// Whether the skill feature is unavailable: never in link play; else until progress flag 39 is set; else in a War
// Room battle whose option byte has no bit but bit 1.
int Skills_AreDisabled();
