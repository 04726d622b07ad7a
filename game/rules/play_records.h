// The play counters of gPlayRecords that the battle rules raise: little-endian u32 at fixed byte offsets, and the
// counters whose byte offsets only a verified preparation of the user's data can supply (settings-table keys,
// pinned_values.h). Counters grow for human players only; each caller checks that.
#pragma once

#include <cstdint>

// Experience of a CO never goes above this.
inline constexpr uint32_t kCoExperienceMax = 100000;

// Byte offsets of the counters with a known place.
inline constexpr uint32_t kPlayPointsA = 0; // points counter, at most 99,999
inline constexpr uint32_t kPlayPointsB = 4; // points counter, at most 99,999
inline constexpr uint32_t kPlayDaysPlayed = 896; // days played, at most 999,999
inline constexpr uint32_t kPlayPointsTotal = 900; // points total, at most 999,999
inline constexpr uint32_t kPlayFundsSpent = 960; // funds spent by human players, at most 999,999,999
inline constexpr uint32_t kPlayUnitsBought = 1092; // + 4 x unit type: units bought, at most 999,999 each

// The u32 counter at a byte offset (0 for an offset whose four bytes do not lie in the block).
uint32_t PlayRecords_Read(uint32_t offset);
// Stores a u32 counter (nothing for an offset outside the block).
void PlayRecords_Write(uint32_t offset, uint32_t value);
// counter := counter + amount (32-bit arithmetic), or cap when that is larger.
void PlayRecords_AddCapped(uint32_t offset, uint32_t amount, uint32_t cap);
// counter + 1 unless the counter is already at cap or above.
void PlayRecords_Increment(uint32_t offset, uint32_t cap);
// The byte offset of a block of `count` u32 counters whose place is a pinned settings value (a decimal or 0x
// number, a multiple of 4, the block inside gPlayRecords), or -1 when it is not pinned or invalid; says so once
// per key in the diagnostic log ("<key> not pinned: the play counter is not kept").
int32_t PlayRecords_PinnedOffset(const char* key, uint32_t count);
// PlayRecords_Increment of the first counter of a pinned block; nothing when the key gives no offset.
void PlayRecords_IncrementPinned(const char* key, uint32_t cap);
// Forgets which keys were reported (each test).
void port_play_records_reset();
