/*
 * Answers progress flag queries from the 32 flags packed eight to a byte in gGameFlagsLow.
 */
#include "game/front/front_interim.h"

#include "game/shell/runtime/game_records.h"

namespace {

// Flags held in gGameFlagsLow.
constexpr uint32_t kLowFlagCount = 32;

} // namespace

int GameFlag_IsSet(uint32_t id)
{
    // Keeps the index inside the four bytes read below. The id is unsigned, so a negative number
    // converted to it is refused as well.
    if (id >= kLowFlagCount)
        return 0;
    // Flag 13, for example, is bit 5 of byte 1: 13 / 8 = 1 and 13 % 8 = 5.
    return (gGameFlagsLow[id / 8] >> (id % 8)) & 1;
}
