// CO experience in the play records: bits 0..18 of the first word of each CO's 28-byte play record (the u32 at
// byte 56 + 28 x co of gPlayRecords), 0..100,000; the rank it gives (experience / 1000, at most 100) and the play
// records' rank total (the u32 at byte 956, the sum of the ranks of CO 1..27).
//
// A CO argument is a CO byte. Only ids 0..27 have a play record: an id with bit 7 set, and an id 28..127 (past the
// last record), address no CO: reading gives 0 and writing does nothing.
#pragma once

#include "game/rules/play_records.h"

#include <cstdint>

// Byte offsets in gPlayRecords: the first CO play record, the size of one, the rank total.
inline constexpr uint32_t kPlayCoRecords = 56;
inline constexpr uint32_t kPlayCoRecordSize = 28;
inline constexpr uint32_t kPlayCoRankTotal = 956;

// The CO's experience (bits 0..18 of its record's first word); 0 for a byte that addresses no CO.
uint32_t Co_GetExperience(uint32_t co);
// Stores min(value, 100000) in bits 0..18 of the CO's first word, keeping bits 19..31; nothing for a byte that
// addresses no CO.
void Co_SetExperience(uint32_t co, uint32_t value);
// ExperienceToRank of the CO's experience: 0..100.
int32_t Co_GetRank(uint32_t co);
// The rank total := the sum of Co_GetRank of CO 1..27.
void PlayRecords_UpdateCoRankTotal();
