/*
 * Keeps the campaign profile in one static array, so a reset also zeroes what earlier returned
 * pointers show.
 */
#include "game/saves/saves_interim.h"

#include "game/shell/base/module_resets.h"

#include <cstring>

uint8_t data_02290118[kCampaignProfileSize];

void port_campaign_profile_reset()
{
    std::memset(data_02290118, 0, sizeof(data_02290118));
}

uint8_t* port_campaign_profile()
{
    return data_02290118;
}

KEST_MODULE_RESET(Subsystem, port_campaign_profile_reset)
