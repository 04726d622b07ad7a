// The CO information screens of the battle menu: which CO slot is shown (one slot per CO of each player) and the
// stepping between the slots.
#pragma once

#include <cstdint>

// Steps the shown CO slot (the battle menu's info_co_slot): direction 1 to the next slot, any other value to the
// previous one, modulo twice the map's player count (nothing without players). Slots without a CO are stepped
// over, trying at most every slot once, the starting slot last; each slot taken plays the cursor sound. When no
// slot has a CO the slot stays and nothing is heard.
void co_info_select(int32_t direction);
