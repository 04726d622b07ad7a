/*
 * Prints the requested mission number to stderr and returns 0 every time.
 */
#include "game/campaign/campaign_shell_interim.h"

#include <cstdio>

int port_front_campaign_preview(uint32_t mission)
{
    std::fprintf(stderr, "Campaign preview of mission %u: the campaign screens are not built yet.\n", mission);
    return 0;
}
