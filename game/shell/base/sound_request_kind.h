// The kind that goes with every sound request to the one sound sink: shared by the game code that makes requests,
// the sound subsystem that plays them and the audio device layer.
#pragma once

#include <cstdint>

// The kind that goes with every sound request.
enum SoundRequestKind : int32_t {
    kSoundRequestEffect = 0,
    kSoundRequestMusic = 1,
    kSoundRequestSub = 2, // a second, fadeable track; 0xffffffff stops it
    kSoundRequestSubFade = 3, // the sub sound fades out over the value's 60 Hz frames (0: stops at once)
    kSoundRequestMusicFade = 4, // packed music gain fade (port_audio_music_fade)
};
