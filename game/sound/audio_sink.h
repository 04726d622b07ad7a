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

// The game's effect handle and music handle.
extern SoundHandle gSeHandle;
extern SoundHandle gMusicHandle;
// 1 while a sink is installed, else 0.
extern uint32_t gSoundReady;
// Set to 0xffff whenever the sink is installed or removed; read nowhere else.
extern uint16_t gCurrentSong;
extern uint16_t gPendingSong;

// Installs the sink (nullptr: none; requests are then dropped). With a sink the sound system counts as ready.
void port_audio_set_sink(SoundSink sink);
// The installed sink, or nullptr.
SoundSink port_audio_sink();
// Passes one request to the sink; nothing without a sink.
void port_audio_send(uint32_t value, int32_t kind);
