/*
 * Passes the count change on to the rules, ignoring the type.
 */
#include "game/ai/ai_join_interim.h"

#include "game/rules/attack.h"

void func_020c73b4(uint32_t player, uint32_t type)
{
    (void)type;
    Player_DecUnitCount(player);
}
