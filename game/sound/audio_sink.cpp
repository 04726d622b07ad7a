/*
 * Keeps one callback pointer in a global record and calls it directly on the sender's thread, with
 * no queue or lock.
 */
#include "game/sound/audio_sink.h"

#include "game/shell/base/module_resets.h"

AudioSinkState audio_sink_state;

void port_audio_set_sink(SoundSink sink)
{
    audio_sink_state.audio_sink = sink;
    audio_sink_state.gSoundReady = sink != nullptr ? 1 : 0;
    audio_sink_state.gCurrentSong = kNoSong;
    audio_sink_state.gPendingSong = kNoSong;
}

SoundSink port_audio_sink()
{
    return audio_sink_state.audio_sink;
}

void port_audio_send(uint32_t value, int32_t kind)
{
    // The cast keeps the low 32 bits as they are: 0xFFFFFFFF reaches the sink as -1.
    if (audio_sink_state.audio_sink != nullptr)
        audio_sink_state.audio_sink(static_cast<int32_t>(value), kind);
}

namespace {

void port_audio_sink_reset()
{
    port_audio_set_sink(nullptr);
}

} // namespace
KEST_MODULE_RESET(Subsystem, port_audio_sink_reset)
