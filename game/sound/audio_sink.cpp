#include "game/sound/audio_sink.h"

#include "game/shell/base/module_resets.h"

namespace {

// The installed sink, or nullptr.
SoundSink audio_sink = nullptr;

// The value of the song words while no song is chosen.
constexpr uint16_t kNoSong = 0xFFFF;

} // namespace

SoundHandle gSeHandle {};
SoundHandle gMusicHandle {};
uint32_t gSoundReady = 0;
uint16_t gCurrentSong = kNoSong;
uint16_t gPendingSong = kNoSong;

void port_audio_set_sink(SoundSink sink)
{
    audio_sink = sink;
    gSoundReady = sink != nullptr ? 1 : 0;
    gCurrentSong = kNoSong;
    gPendingSong = kNoSong;
}

SoundSink port_audio_sink()
{
    return audio_sink;
}

void port_audio_send(uint32_t value, int32_t kind)
{
    if (audio_sink != nullptr)
        audio_sink(static_cast<int32_t>(value), kind);
}

namespace {

void port_audio_sink_reset()
{
    port_audio_set_sink(nullptr);
}

} // namespace
KEST_MODULE_RESET(Subsystem, port_audio_sink_reset)
