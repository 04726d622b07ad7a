// Land transports of foot units: the pick of the foot unit that a transport with the fetch order goes to.
#pragma once

#include <cstdint>

// Writes the goal cell {x, y} of the acting transport's fetch order and answers 1, or answers 0.
int AiTransport_PickFootUnit(int16_t* out);
// Empty land transports: drive to a foot unit to fetch; park near an own base.
void AiEmptyTransport_GoToFootUnit();
void AiEmptyTransport_WaitNearBase();
// Loaded land transports: head for a capture site; unload the first cargo onto or next to one.
void AiLoadedTransport_HeadForSite();
void AiTransport_UnloadForCapture();

struct CpuTransportState {
    // How many transports are on their way to each own unit (by slot modulo 64); cleared at each turn start.
    uint8_t gAiTransportsSentToUnit[64] {};
};
extern CpuTransportState cpu_transport_state;
