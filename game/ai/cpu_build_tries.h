// The fixed production tries of the end-of-turn steps: anti-air at a threatened base, a fighter against enemy
// aircraft, cruisers against submarines, foot units for capturing, and the transports that carry foot units and
// vehicles across water or terrain. Each checks the funds for its type, asks a site picker, applies its own demand
// test and queues the purchase (1), or lets the step move on (0).
#pragma once

#include <cstdint>

int func_02091eb0();
int AiTurn_TryBuildFighter();
int func_02091c54();
int AiTurn_TryBuildCruiser();
int AiTurn_TryBuildFootUnit();
// Step 8: the transport tries in order (T copter, lander, black boat for transport, black boat, APC), then the
// mark reset, the black bomb threat maps when one is wanted, and the rareraderu need; 1 when one queued.
int func_02090154();
int AiTurn_TryBuildTCopter();
int AiTurn_TryBuildTCopterForFoot();
int AiTurn_TryBuildLander();
int AiTurn_TryBuildLanderNearSite();
int AiTurn_TryBuildBlackBoatTransport();
int AiTurn_TryBuildBlackBoatNearSite();
int AiTurn_TryBuildBlackBoat();
int AiTurn_TryBuildApc();

int Ai_EnemyHasAirUnit();
int Ai_HasHealthyFighter();
int Ai_CountArmedShips();
// One ring of growth over water: negative neighbours of reached cells that type 23 can enter get `mark`.
void RangeMap_SpreadOverSea(uint32_t mark);
int AiTurn_GetMechBuildPercent();
int Lander_CanEnterTile(uint32_t terrainKind);
int Ai_CountEmptyTransports(uint32_t type);
int Ai_CountFootWantingTransport();
int Ai_CountVehiclesWantingTransport();
