#include "game/front/front_shell_interim.h"

#include "game/shell/base/shared_ids.h"

namespace {

// The flat colour standing in for the moving battle background.
constexpr uint32_t kFlatBackground = 0xFFF8F4DAu;

} // namespace

int port_front_battle_background(uint32_t* pixels, uint32_t phase)
{
    (void)phase;
    if (pixels == nullptr)
        return -1;
    for (uint32_t i = 0; i < kScreenPixelCount; ++i)
        pixels[i] = kFlatBackground;
    return 0;
}
