// Stand-ins of the front end's services that the battle rules call, until the front end is built (INTERIM.md).
#pragma once

#include <cstdint>

// 1 when progress flag `id` is set, else 0: flags 0..31 from gGameFlagsLow; the progress record that holds the
// higher flags is not built yet, so every flag from 32 up answers 0.
int GameFlag_IsSet(uint32_t id);
