// Stand-in of the Combat mode's service that the saves call, until the Combat mode is built (INTERIM.md): the check
// of a stored 24-byte Combat checkpoint, made by the rules of the checkpoint's layout alone.
#pragma once

#include <cstdint>

// 1 when the 24 bytes are a checkpoint that the Combat mode can continue from: 1..20 units of the five kinds
// within the budget of 20,000, each marked present, not all lost, a CO of 1..7, a next stage of 1..5 and a
// difficulty of 0..2.
int port_cm_checkpoint_valid(const uint8_t* checkpoint);
