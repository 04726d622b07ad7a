// The computer player's marks kept in the units themselves: the waited mark (bit 7 of the fuel byte), the target
// word (bits 0-5 target x and 6-11 target y, 63 = none; 12-13 service mode; 14 far-target mark; 15 seeking a sea
// transport) and the claim bits of the order byte (5 capture-claim request, 6 transport coming, 7 landmass claim).
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// Bits of the computer player's unit fields.
inline constexpr uint8_t kAiWaitedMark = 0x80; // fuel byte
inline constexpr uint16_t kAiTargetNone = 0x0FFF; // target word: x 63, y 63, service mode 0, bits 14-15 clear
inline constexpr uint8_t kAiOrderClaimBits = 0xE0; // order byte bits 5-7

// Clears the waited mark and the claim bits of the order byte and sets the target word to no target, service
// mode 0 and bits 14-15 clear.
void MapUnit_ResetAiState(UnitRecord* unit);
// MapUnit_ResetAiState for every occupied slot 1..50 of the player's block on the current front; nothing for a
// player outside 1..4.
void Player_ResetUnitsAiState(uint32_t player);
