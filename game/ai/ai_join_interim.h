// Stand-in of the computer player's unit count service that joining calls, until the computer player is built
// (INTERIM.md); done as the computer player does it.
#pragma once

#include <cstdint>

// Lowers the player's unit count by one (Player_DecUnitCount) for the partner of a join.
void func_020c73b4(uint32_t player, uint32_t type);
