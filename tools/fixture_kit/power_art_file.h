// The kit's drawable CO panel art (power_art.h) written into a presentation.bin writer instead of the loaded
// tables, for whole data folders that the game program runs on: the field HUD then draws small, plain panels.
#pragma once

#include "tools/fixture_kit/presentation_writer.h"

namespace kit {

// Binds the art into this process's tables (PowerArt::bind) and copies every table it wrote into `writer`.
void put_power_art(PresentationWriter& writer);

} // namespace kit
