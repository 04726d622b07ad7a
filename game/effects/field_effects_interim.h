// Stand-in of the missile service that the power field effects call, until the missiles are built (INTERIM.md): a
// missile falls without being shown, so a strike entry lasts its own frames only.
#pragma once

#include <cstdint>

// Starts a missile fall on the cell without damage: shows nothing; 0 (started).
int PortBlast_PowerMissileStart(int32_t x, int32_t y);
