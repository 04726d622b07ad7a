// Land transports of foot units: the pick of the foot unit that a transport with the fetch order goes to.
#pragma once

#include <cstdint>

// Writes the goal cell {x, y} of the acting transport's fetch order and answers 1, or answers 0.
int AiTransport_PickFootUnit(int16_t* out);
