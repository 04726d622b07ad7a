// The game's progress flags 0..158, one bit each: flags 0..31 in gGameFlagsLow (the runtime's shared records,
// cleared when a mission is prepared, so the scripts use them as mission-local marks), 32..94 in gGameFlagsMid and
// 95..158 in gGameFlagsHigh (the saves' records: the flag block and the open campaign profile's flags). Flag n of a
// range is bit (n mod 8) of byte (n div 8) of that range, n counted from the range's first flag.
#pragma once

#include <cstdint>

// The first flag of the middle and the high range, and the number of flags.
inline constexpr uint32_t kGameFlagMidFirst = 32;
inline constexpr uint32_t kGameFlagHighFirst = 95;
inline constexpr uint32_t kGameFlagCount = 159;

// 1 when flag id is set; 0 for a clear flag and for an id above 158.
int GameFlag_IsSet(uint32_t id);
// Sets (on = 1) or clears (on = 0) flag id; an id above 158 is ignored.
void GameFlag_Set(uint32_t id, int on);
// The same with the index within one range (0..31, 0..62, 0..63); an index past its range is ignored.
void GameFlagsLow_Set(uint32_t index, int on);
void GameFlagsMid_Set(uint32_t index, int on);
void GameFlagsHigh_Set(uint32_t index, int on);
