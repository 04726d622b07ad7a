#include "game/sound/unit_step_interim.h"

namespace {

// The one walking speed of the stand-in, in pixels per frame.
constexpr int32_t kStandInStep = 2;
// The last unit type.
constexpr uint32_t kLastType = 26;
// The battle animations setting that keeps the plain speed.
constexpr uint32_t kPlainSpeed = 1;

} // namespace

int32_t port_unit_show_step(uint32_t type, uint32_t animations)
{
    if (type == 0 || type > kLastType)
        return 0;
    return animations == kPlainSpeed ? kStandInStep : 2 * kStandInStep;
}
