// The volcano eruption's services that the map-effect layer's driver calls, declared here until the volcano lands
// (replaced when the volcano eruption lands).
#pragma once

#include <cstdint>

// 1 while an eruption runs on either front.
int PortVolcano_Pending();
// Draws the current front's eruption into the frame and steps both fronts' eruptions; 0, or -1 on a fault.
int PortVolcano_DrawAndStep(uint32_t* frame);
