// A blastfx.bin whose power missile plays (for the map-effect tests): the missile fall's and the free-standing
// sprite's scripts rewritten into sequences that run, and missile animation data with short, ending animations:
//
//     kit::EffectFileWriter blastfx("blastfx.bin");
//     kit::playable_blastfx_scripts(blastfx);
#pragma once

#include "tools/fixture_kit/effect_writer.h"

namespace kit {

// Frames the missile's explosion (animation 3) shows before it ends.
inline constexpr uint32_t kBlastExplosionFrames = 4;

// The fall waits one frame (its creator fills the task's data), calls its init, runs its per-frame update until it
// resumes the script, calls the explosion and ends; the free-standing sprite sets its destroy callback and its
// per-frame update. The missile animation data holds four one-cell animations: 0 (smoke) 3 frames then the end,
// 1 and 2 (rising, falling) looping one frame, 3 (explosion) kBlastExplosionFrames frames then the end.
void playable_blastfx_scripts(EffectFileWriter& blastfx);

} // namespace kit
