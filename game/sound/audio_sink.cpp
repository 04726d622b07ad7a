#include "game/sound/audio_sink.h"

namespace {

// The installed sink, or nullptr.
SoundSink current_sink = nullptr;

} // namespace

void port_audio_set_sink(SoundSink sink)
{
    current_sink = sink;
}

SoundSink port_audio_sink()
{
    return current_sink;
}
