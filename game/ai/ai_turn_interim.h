// Stand-ins of the computer player's services and records that the turn cycle calls, until the computer player is
// built (INTERIM.md): its turn record and the daily service queue (which drops every request, so no service
// presentation is ever pending).
#pragma once

#include <cstdint>

// The computer player's turn record; its u32 at byte 8 receives the random state at the computer's end-of-turn
// pick.
inline constexpr uint32_t kCpuTurnRecordSize = 12;
inline constexpr uint32_t kCpuTurnRecordRandom = 8;
extern uint8_t data_0229d8c8[kCpuTurnRecordSize];

// Queues a repair or resupply presentation at cell (x, y); the queue is not built yet and drops the request.
void PortRetailAi_DailyQueue(int32_t x, int32_t y, int32_t amount, int32_t flag);
// The computer player's turn record (data_0229d8c8).
uint8_t* PortRetailAi_TurnRecord();
