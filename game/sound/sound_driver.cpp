/*
 * Forwards pack opening and closing to the driver pack and answers channel and mix calls with
 * zeros, keeping no state.
 */
#include "game/sound/sound_driver.h"

#include "game/sound/driver_pack.h"

#include <cstring>

uint32_t kest_driver_channels(uint8_t volumes[kSoundChannels])
{
    if (volumes != nullptr)
        std::memset(volumes, 0, kSoundChannels);
    return 0;
}

void kest_driver_runtime_mix(int16_t* stereo, uint32_t frames)
{
    // Each frame holds two 16-bit samples, so 512 frames clear 2048 bytes; a null buffer is
    // skipped.
    if (stereo != nullptr)
        std::memset(stereo, 0, static_cast<size_t>(frames) * 2 * sizeof(int16_t));
}

int kest_driver_runtime_open(const char* path)
{
    return kest_driver_open(path);
}

void kest_driver_runtime_close()
{
    kest_driver_close();
}
