// The game's progress flags (their numbers, names and ranges: game/shell/base/game_flag_ids.h), read and written
// through the saves' records.
#pragma once

#include "game/shell/base/game_flag_ids.h"

#include <cstdint>

// 1 when the flag is set; 0 for a clear flag and for a flag above 158.
int GameFlag_IsSet(GameFlag flag);
// Sets (on = 1) or clears (on = 0) the flag; a flag above 158 is ignored.
void GameFlag_Set(GameFlag flag, int on);
// The same with the index within one range (0..31, 0..62, 0..63); an index past its range is ignored.
void GameFlagsLow_Set(uint32_t index, int on);
void GameFlagsMid_Set(uint32_t index, int on);
void GameFlagsHigh_Set(uint32_t index, int on);
