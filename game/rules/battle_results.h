// The battle's part of the campaign debrief: the result entry of each army 1..4 in the match score record
// (data_022a7a9c, game/rules/battle_score.h): its COs, the experience bonus kinds of the game kind, the
// experience the human players' COs lose and gain with their ranks, and the properties and units each army holds.
#pragma once

#include <cstdint>

// Experience bonus kinds of a CO slot.
inline constexpr uint32_t kBonusNone = 0;
inline constexpr uint32_t kBonusHalf = 1; // value + value / 2
inline constexpr uint32_t kBonusDouble = 2; // value x 2
inline constexpr uint32_t kBonusDoubleHalf = 3; // value x 2 + value / 2

// The value scaled by a bonus kind (any other kind leaves it); 32-bit arithmetic, wrapping.
int32_t ExpBonus_Scale(int32_t value, uint32_t kind);
// The CO byte of a player's slot 0 or 1 on the main front (data_02183b08): its first or second CO slot; for slot 1
// in a battle with a linked map, when the second slot is empty, the first CO slot of the player on the other front
// (data_02189cd8). 0 for a player outside 1..4 or a slot above 1.
uint32_t Player_GetCoByteFallback(uint32_t player, uint32_t slot);
// Player_GetCoByteFallback without bit 7: the CO id.
uint32_t func_02001730(uint32_t player, uint32_t slot);
// Fills the result entries of armies 1..4 and the neutral owner's property counters of data_022a7a9c from the
// current front, and withdraws the record's best-recorded experience (scaled by the bonus kind) from the human
// players' COs. The campaign sets the record's points won and best recorded before the call.
void BattleResults_Fill();
