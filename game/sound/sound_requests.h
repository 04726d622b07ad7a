// Sound requests of the game code that go through the one sound sink (audio_sink.h).
#pragma once

#include <cstdint>

// The kind of a music gain fade request.
inline constexpr int32_t kSoundRequestMusicFade = 4;

// Sends a music gain fade over `frames` 60 Hz frames through the sink: the value carries `from` in bits 24..31
// (0xFF for from < 0: from the current gain), `to` in bits 16..23 and the frame count in bits 0..15. (127, 127, 0)
// restores full music volume at once, (-1, 0, 12) fades the music out over 12 frames. Nothing without a sink.
void port_audio_music_fade(int32_t from, int32_t to, int32_t frames);
// The request value of such a fade.
uint32_t port_audio_music_fade_value(int32_t from, int32_t to, int32_t frames);
