// Replaced when the sound driver engine lands.
#include "game/sound/snd7_hw_pending.h"

SoundHwModel* snd7_channels = nullptr;
const uint8_t* snd7_segment = nullptr;
