#include "game/intro/intro_runtime_interim.h"

#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"

#include <algorithm>

namespace {

// The first opening scene, which the stand-in reports while it is started.
constexpr uint32_t kIntroFirstScene = 5;
// Non-zero between a start and the close.
uint32_t intro_interim_ready = 0;

} // namespace

int port_boot_original_begin()
{
    intro_interim_ready = 1;
    return 0;
}

int port_boot_original_tick()
{
    return intro_interim_ready != 0 ? 1 : -1;
}

int port_boot_original_draw(uint32_t* dst)
{
    if (intro_interim_ready == 0 || dst == nullptr)
        return -1;
    std::fill(dst, dst + kScreenPixelCount, 0xFF000000u);
    return 0;
}

uint32_t port_boot_original_scene()
{
    return intro_interim_ready != 0 ? kIntroFirstScene : 0;
}

const char* port_boot_original_error()
{
    return "";
}

void port_boot_original_close()
{
    intro_interim_ready = 0;
}

KEST_MODULE_RESET(Subsystem, port_boot_original_close)
