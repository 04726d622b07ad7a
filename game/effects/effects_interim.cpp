#include "game/effects/effects_interim.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/screen_context.h"

namespace {

// The frame number last stored by port_map_animation_tick, per front.
uint32_t frame_numbers[2] = { 0, 0 };

} // namespace

void port_map_animation_tick(uint32_t frame)
{
    frame_numbers[data_027c0284 & 1u] = frame & 0x7FFFFFFFu;
}

uint32_t MainLoop_GetFrameCount()
{
    return frame_numbers[data_027c0284 & 1u];
}

void port_effects_interim_reset()
{
    frame_numbers[0] = 0;
    frame_numbers[1] = 0;
}
KEST_MODULE_RESET(Subsystem, port_effects_interim_reset)
