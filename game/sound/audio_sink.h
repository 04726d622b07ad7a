// The one sound sink through which every sound request of the game passes.
//
// Interim form (see INTERIM.md): the sink is stored and handed out; the game's sound services that will use it
// do not exist yet.
#pragma once

#include "game/shell/base/sound_request_kind.h"

#include <cstdint>

// A sound sink: takes (value, kind).
using SoundSink = void (*)(int32_t value, int32_t kind);

// Installs the sink (nullptr: none; requests are then dropped). With a sink the sound system counts as ready.
void port_audio_set_sink(SoundSink sink);
// The installed sink, or nullptr.
SoundSink port_audio_sink();
