#include "game/ai/ai_turn_interim.h"


uint8_t data_0229d8c8[kCpuTurnRecordSize];

void PortRetailAi_DailyQueue(int32_t x, int32_t y, int32_t amount, int32_t flag)
{
    (void)x;
    (void)y;
    (void)amount;
    (void)flag;
}

uint8_t* PortRetailAi_TurnRecord()
{
    return data_0229d8c8;
}
