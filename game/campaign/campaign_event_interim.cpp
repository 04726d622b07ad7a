/*
 * Keeps a single open flag that opening sets, closing and reset clear, and input tests.
 */
#include "game/campaign/campaign_event_interim.h"

#include "game/shell/base/module_resets.h"

namespace {

// The window is open.
int eventOpen = 0;

} // namespace

void port_front_event_context(int32_t, int32_t) { }

void port_front_event_text(uint32_t, uint32_t)
{
    eventOpen = 1;
}

int port_front_event_input(uint32_t keys)
{
    // Only bit 0 counts: keys 3 answers 1, keys 2 answers 0. The flag stays set.
    return eventOpen != 0 && (keys & 1u) != 0 ? 1 : 0;
}

void port_front_event_close()
{
    eventOpen = 0;
}

int port_front_event_draw(uint32_t*)
{
    return 0;
}

void port_campaign_event_interim_reset()
{
    eventOpen = 0;
}
KEST_MODULE_RESET(Subsystem, port_campaign_event_interim_reset)
