// The kind that goes with every sound request to the one sound sink: shared by the game code that makes requests,
// the sound subsystem that plays them and the audio device layer.
#pragma once

#include <cstdint>

// The kind that goes with every sound request.
enum SoundRequestKind : int32_t {
    kSoundRequestEffect = 0,
    kSoundRequestMusic = 1,
};
