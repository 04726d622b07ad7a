// The services a computer-player unit seeks before its order: joining a damaged unit of its own type, a missile
// silo on the way (foot units), a cell that repairs it, a supplier; and the whole decisions of the supply class
// and of the Black Boat, which serve an adjacent unit that wants supply. Each routine hands a decision over
// (AiUnit_PerformAction) or returns so that the chain goes on.
#pragma once

#include "game/ai/cpu_playback.h"

#include <cstdint>

// The service step of the chains that build threat maps (join, silo, supply or repair by service mode).
void func_020af5f8();
// The supply step of the chains that clear the threat maps.
void AiUnit_SeekSupply();
// A damaged unit retreats to the least threatened free repair cell in reach (measured from its order's site).
void AiUnit_RetreatTowardSite();
void AiUnit_RetreatToRepair();
// At most 50 HP: joins the damaged unit of its type in reach with the most HP.
void AiUnit_JoinDamagedUnit();
// A foot unit launches a loaded missile silo in reach at the best strike site.
void AiUnit_LaunchSilo();
// Repair wanted: attacks first when worthwhile, else heads for the nearest safe repair cell.
void AiUnit_HeadForRepairTile();
void AiUnit_TryAttackBeforeRepair();
// Supply wanted: boards a carrier, goes next to a supplier or heads for a repair cell.
void AiUnit_GoToSupply();
// The supply class and the Black Boat: serve an adjacent unit that wants supply.
void AiClass3_SupplyUnit();
void AiBlackBoat_RepairUnit();
// 1 when HP is at most 90, else 0 for a ground type, else whether fuel is below half the maximum.
int AiUnit_NeedsService();
