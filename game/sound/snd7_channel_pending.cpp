// Replaced when the sound driver pack lands.
#include "game/sound/snd7_channel_pending.h"

#include "game/shell/base/module_resets.h"

namespace {

// Handheld address of the image's first byte.
constexpr uint32_t kImageBase = 0x02000000;
// The bound image and its size.
uint8_t* boundImage = nullptr;
uint32_t boundBytes = 0;

void port_sound_pending_reset()
{
    boundImage = nullptr;
    boundBytes = 0;
}

} // namespace

KEST_MODULE_RESET(Subsystem, port_sound_pending_reset)

uint8_t* kest_probe_qv_address(uint32_t address, uint32_t length)
{
    if (boundImage == nullptr || address < kImageBase)
        return nullptr;
    uint64_t offset = address - kImageBase;
    if (offset + length > boundBytes)
        return nullptr;
    return boundImage + offset;
}

void port_sound_pending_bind_image(uint8_t* image, uint32_t bytes)
{
    boundImage = image;
    boundBytes = image == nullptr ? 0 : bytes;
}
