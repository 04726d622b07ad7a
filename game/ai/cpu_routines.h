// The computer player's unit routines: each phase of a turn queues a group of units and names one routine for
// them; the routine is a fixed chain of tries, and the first try that hands a decision over ends it. The
// order-driven routines pick their chain by the unit's AI order (0..10; 11..15 do nothing).
#pragma once

#include <cstdint>

void AiFoot_ContinueCapture();
void AiFoot_MoveAndCapture();
void AiFoot_MoveAndAttack();
void AiUnit_ActByOrderFog();
void AiUnit_ActByOrder();
void AiUnit_ActByOrderGroup();
void AiIndirect_MoveByOrder();
void AiEmptyTransport_Act();
void AiTransport_Unload();
void AiLoadedTransport_Act();
void AiSeaTransport_Act();
void AiClass3_Act();
void AiBlackBoat_Act();
void AiBlackBomb_Explode();
void AiBlackBomb_Act();
void AiZadide_Act();

// The chains of one order, called by nothing (orders 2 and 6 without their test).
void AiUnit_ActOrder0();
void AiUnit_ActOrder1();
void AiUnit_ActOrder2();
void AiUnit_ActOrder3();
void AiUnit_ActOrder4();
void AiUnit_ActOrder5();
void AiUnit_ActOrder6();
void AiUnit_ActOrder7();
void AiUnit_ActOrder8();
void AiUnit_ActOrder9();
void AiUnit_ActOrder10();
void AiIndirect_MoveOrder0();
void AiIndirect_MoveOrder1();
void AiIndirect_MoveOrder2();
void AiIndirect_MoveOrder3();
void AiIndirect_MoveOrder4();
void AiIndirect_MoveOrder5();
void AiIndirect_MoveOrder6();
void AiIndirect_MoveOrder7();
void AiIndirect_MoveOrder8();
void AiIndirect_MoveOrder9();
void AiIndirect_MoveOrder10();
void AiFogDirect_ActOtherOrders();
void AiFogDirect_ActOrders1_10();
void AiFogDirect_ActOrder7();
void AiIndirect_ActOtherOrders();
void AiIndirect_ActOrders1_7_10();
