#include "game/sound/unit_audio_interim.h"

#include "game/sound/audio_sink.h"

void Sound_PlaySe(uint32_t id)
{
    SoundSink sink = port_audio_sink();
    if (sink != nullptr)
        sink(static_cast<int32_t>(id), kSoundRequestEffect);
}

void port_unit_audio_effect(uint32_t id)
{
    if (id != kSoundNone)
        Sound_PlaySe(id);
}

uint32_t port_unit_audio_sound(uint32_t type, uint32_t cue)
{
    return kSoundNone;
}
