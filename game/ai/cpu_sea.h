// Sea transports (landers and black boats) up to the boarding: a land unit with nothing to do on its landmass
// boards one in reach or walks to the shore cell where one can reach it soonest and waits there; an empty sea
// transport picks the waiting unit it can reach in the fewest turns and sails next to it; with nobody to fetch a
// black boat repairs or visits damaged or fuel-short own units, and every empty sea transport parks near a port.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

void AiUnit_SeekSeaTransport();
void AiUnit_BoardSeaTransport();
// A loaded sea transport unloads (cpu_sea_unload.h); an empty one fetches, services or parks.
void AiSeaTransport_Move();
void AiSeaTransport_GoToFootUnit();
// The shore cell next to (x, y) where the acting transport picks a unit up; 0 (x 9999) when there is none.
int AiSeaTransport_FindPickupTile(int32_t x, int32_t y, int16_t* out);
// The shore cell where the unit boards; always 1 (x 9999 when no shore cell qualifies).
int AiSeaTransport_PickBoardingTile(const UnitRecord* unit, int16_t* out);
void AiSeaTransport_WaitNearPort();
void AiBlackBoat_RepairDamagedUnit();
void AiBlackBoat_GoToUnitInNeed();
// 0..5: the repair priority of a unit; 1 when the candidate ranks above the current choice.
int AiBlackBoat_GetRepairPriority(const UnitRecord* unit);
int AiBlackBoat_IsBetterRepairTarget(const UnitRecord* current, const UnitRecord* candidate);
// The first shore cell the current range map reaches into out; 1, or 0.
int AiSeaTransport_FindShoreTile(int16_t* out);
