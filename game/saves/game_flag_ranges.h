// The flag block's bit sets (their names: game/shell/base/game_flag_ids.h), read and written in gGameFlagsMid of the
// saves' records. Index i of a range is bit (first + i) mod 8 of block byte (first + i) div 8.
#pragma once

#include "game/shell/base/game_flag_ids.h"

#include <cstdint>

// 1 when index `index` of the range is set; 0 when it is clear or past the range.
int GameFlagRange_IsSet(GameFlagRange range, uint32_t index);
// Sets (on = 1) or clears (on = 0) index `index` of the range; an index past the range is ignored.
void GameFlagRange_Set(GameFlagRange range, uint32_t index, int on);
// 1 when any bit of the range is set.
int GameFlagRange_AnySet(GameFlagRange range);
// Sets every bit of the range.
void GameFlagRange_SetAll(GameFlagRange range);
