// Unloading of a loaded sea transport: strategies, each a test and a score, judge the shore cells the transport can
// reach by what the leading cargo could do from there; the transport then unloads at the best scored cell it reaches
// this turn or heads for the best one farther away. The strategies follow a fixed chain chosen by the leading
// cargo's order.
#pragma once

#include <cstdint>

// The current strategy's test (1 or 0) and score (bit 7 a flag, the low bits the value).
struct CpuSeaUnloadState {
    int (*gAiUnloadTest)() = nullptr;
    int (*gAiUnloadScore)() = nullptr;
};
extern CpuSeaUnloadState cpu_sea_unload_state;

void AiSeaTransport_MoveLoaded();
// The strategy routines.
void func_020b4ca4();
void func_020b4e24();
void func_020b501c();
void func_020b5138();
void func_020b5268();
void func_020b5464();
void func_020b5604();
void AiSeaTransport_ScoreUnloadTiles();
void func_020b5bf4();
void AiTransport_UnloadInReach();
void AiTransport_HeadForFlaggedUnloadTile();
void AiTransport_HeadForUnloadTile();
int AiTransport_CountUnloadTiles(int32_t x, int32_t y);
int AiTransport_ScoreDropTile(int32_t x, int32_t y, uint32_t cargoSlot);
int AiTransport_FindDropTiles(int32_t x, int32_t y, int16_t* drop1, int16_t* drop2);
void AiTransport_UnloadAt(int32_t x, int32_t y);
int AiTransport_SecondCargoHasTaskAt(int32_t x, int32_t y);
// Tests and scores.
int AiUnit_HasReachableTarget();
int AiSeaTransport_CargoReachesTarget();
int AiSeaTransport_CargoReachesHq();
int AiSeaTransport_CargoReachesEnemyHq();
int AiSeaTransport_FewArmedUnitsNoTarget();
int AiSeaTransport_PropertiesOutweighArmed();
int AiSeaTransport_FewFootUnitsNoTarget();
int AiSeaTransport_ScoreArmedCount();
int AiSeaTransport_ScoreFootUnitsVsProperties();
int AiSeaTransport_FewFootUnitsForProperties();
int AiSeaTransport_FewArmedUnitsInRange();
int AiSeaTransport_FootUnitsOutnumberArmed();
int AiTransport_SecondCargoReachesTargetAt();
int func_020b51ec();
int func_020b50bc();
int func_020b5098();
int func_020b507c();
int func_020b5198();
int func_020b4da8(int32_t x, int32_t y);
