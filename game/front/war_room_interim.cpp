/*
 * Looks a picker cell up in the prepared pick-order table; past its end answers 0.
 */
#include "game/front/war_room_interim.h"

#include "game/shell/data/native_battle_art.h"

uint32_t war_grid_co(uint32_t index)
{
    constexpr uint32_t kWarOrderLength = sizeof(art_gCoPickOrder_u8) / sizeof(art_gCoPickOrder_u8[0]);
    return index < kWarOrderLength ? art_gCoPickOrder_u8[index] : 0;
}
