/*
 * Owns the record's bytes, zero at start-up, and hands out their address.
 */
#include "game/ai/ai_turn_interim.h"

uint8_t data_0229d8c8[kCpuTurnRecordSize];

uint8_t* PortRetailAi_TurnRecord()
{
    return data_0229d8c8;
}
