// The one sound sink through which every sound request of the game passes as (value, kind), and the handles of
// the handheld sound interface that the game's effect and music requests name.
#pragma once

#include "game/shell/base/sound_request_kind.h"

#include <cstdint>

// A sound sink: takes (value, kind).
using SoundSink = void (*)(int32_t value, int32_t kind);

// A handle of the handheld sound interface. It carries no data: a request made on gMusicHandle is music, on any
// other handle an effect.
struct SoundHandle {
    uint8_t unused;
};

// The value of the song words while no song is chosen.
inline constexpr uint16_t kNoSong = 0xFFFF;

// The sink and the sound interface's words (one record; the registered reset removes the sink, which sets the
// ready flag and the song words back).
struct AudioSinkState {
    // The installed sink, or nullptr.
    SoundSink audio_sink = nullptr;
    // The game's effect handle and music handle.
    SoundHandle gSeHandle {};
    SoundHandle gMusicHandle {};
    // 1 while a sink is installed, else 0.
    uint32_t gSoundReady = 0;
    // Set to 0xffff whenever the sink is installed or removed; read nowhere else.
    uint16_t gCurrentSong = kNoSong;
    uint16_t gPendingSong = kNoSong;
};
extern AudioSinkState audio_sink_state;

// Installs the sink (nullptr: none; requests are then dropped). With a sink the sound system counts as ready.
void port_audio_set_sink(SoundSink sink);
// The installed sink, or nullptr.
SoundSink port_audio_sink();
// Passes one request to the sink; nothing without a sink.
void port_audio_send(uint32_t value, int32_t kind);
