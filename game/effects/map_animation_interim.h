// Stand-ins of the map effects' services that the battle map views call, until those effects are built
// (INTERIM.md): no volcano erupts and the computer player's playback shows no unit.
#pragma once

#include <cstdint>

// No eruption runs: draws nothing and answers 0.
int PortVolcano_DrawOther(uint32_t* pixels, int32_t scroll_x, int32_t scroll_y);
