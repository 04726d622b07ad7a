// The sound driver engine's bindings that the hardware layer reads: the hardware model the driver programs and the
// ARM7 segment it reads its tables from. Replaced when the sound driver engine lands, which owns and sets both.
#pragma once

#include "game/sound/sound_hw.h"

#include <cstdint>

// The hardware model the driver programs (set by the engine's start), nullptr when none.
extern SoundHwModel* snd7_channels;
// The ARM7 segment (63624 bytes, bound by the pack loader), nullptr when unbound.
extern const uint8_t* snd7_segment;
