// Stand-in of the scene record that the turn cycle reads, until the scene modes are built (INTERIM.md).
#pragma once

#include <cstdint>

// 1 when the scene record's mode word equals mode; no scene record exists yet (0).
int SceneMode_IsCurrent(uint32_t mode);
