#include "game/sound/sound_driver.h"

#include <cstring>

int kest_driver_open(const char* path)
{
    (void)path;
    return 0;
}

void kest_driver_close()
{
}

size_t kest_driver_memory()
{
    return 0;
}

uint32_t kest_driver_channels(uint8_t volumes[kSoundChannels])
{
    if (volumes != nullptr)
        std::memset(volumes, 0, kSoundChannels);
    return 0;
}

int kest_driver_runtime_open(const char* path)
{
    (void)path;
    return 0;
}

void kest_driver_runtime_close()
{
}

int kest_driver_runtime_effect_active()
{
    return 0;
}

uint32_t kest_driver_runtime_missing()
{
    return 0;
}

void kest_driver_runtime_mix(int16_t* stereo, uint32_t frames)
{
    if (stereo != nullptr)
        std::memset(stereo, 0, static_cast<size_t>(frames) * 2 * sizeof(int16_t));
}

void kest_driver_runtime_request(int32_t value, int32_t kind)
{
    (void)value;
    (void)kind;
}

uint32_t kest_driver_runtime_requests()
{
    return 0;
}
