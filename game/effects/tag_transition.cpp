#include "game/effects/tag_transition.h"

#include "game/shell/base/module_resets.h"

int transition_tag_setup()
{
    return -1;
}

int transition_tag(uint32_t*, uint32_t, uint32_t)
{
    return -1;
}

void transition_tag_sparks(uint32_t*, uint32_t, int32_t) { }

uint32_t port_power_tag_pixel(uint32_t background, uint32_t, uint32_t, uint32_t, int32_t, int32_t)
{
    return background;
}

uint32_t transition_tag_firepower()
{
    return 0;
}

void port_tag_transition_reset() { }
KEST_MODULE_RESET(Subsystem, port_tag_transition_reset)
