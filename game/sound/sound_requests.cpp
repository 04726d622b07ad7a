#include "game/sound/sound_requests.h"

#include "game/sound/audio_sink.h"

uint32_t port_audio_music_fade_value(int32_t from, int32_t to, int32_t frames)
{
    uint32_t value = (static_cast<uint32_t>(to) << 16) | (static_cast<uint32_t>(frames) & 0xFFFFu);
    value |= from < 0 ? 0xFF000000u : static_cast<uint32_t>(from) << 24;
    return value;
}

void port_audio_music_fade(int32_t from, int32_t to, int32_t frames)
{
    SoundSink sink = port_audio_sink();
    if (sink != nullptr)
        sink(static_cast<int32_t>(port_audio_music_fade_value(from, to, frames)), kSoundRequestMusicFade);
}
