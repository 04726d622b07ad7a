// Stand-ins of the computer player's services and records that the turn cycle calls, until the computer player is
// built (INTERIM.md): its turn record.
#pragma once

#include <cstdint>

// The computer player's turn record; its u32 at byte 8 receives the random state at the computer's end-of-turn
// pick.
inline constexpr uint32_t kCpuTurnRecordSize = 12;
inline constexpr uint32_t kCpuTurnRecordRandom = 8;
extern uint8_t data_0229d8c8[kCpuTurnRecordSize];

// The computer player's turn record (data_0229d8c8).
uint8_t* PortRetailAi_TurnRecord();
