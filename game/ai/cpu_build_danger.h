// The danger of a production site: how much damage the enemy could deal next turn to a unit of a given type
// standing on the site, as a sum of expected damage points. Enemies within distance 9 count either as movers (they
// must reach a cell next to the site) or as ranged shooters (the site must lie in their firing band).
#pragma once

#include <cstdint>

// The danger (0 or more) of (x, y) for a unit of `type`; leaves the range map holding its last flood.
int AiBuild_RateSiteDanger(int32_t x, int32_t y, uint32_t type);
