#include "game/modes/modes_result_interim.h"

#include "game/shell/base/module_resets.h"

namespace {

// Keys A, B and Start.
constexpr uint16_t kEndKeys = 0x0B;
// 1 after a frame with no key held since the screen started.
int released = 0;

} // namespace

void port_front_result_reset()
{
    released = 0;
}
KEST_MODULE_RESET(Subsystem, port_front_result_reset)

int port_front_result_start(int32_t winner)
{
    (void)winner;
    released = 0;
    return 0;
}

int port_front_result_input(uint16_t keys)
{
    if (keys == 0)
        released = 1;
    return released != 0 && (keys & kEndKeys) != 0 ? 1 : 0;
}

int port_front_result_score_ready()
{
    return 1;
}
