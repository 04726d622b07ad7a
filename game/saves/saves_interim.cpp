#include "game/saves/saves_interim.h"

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
