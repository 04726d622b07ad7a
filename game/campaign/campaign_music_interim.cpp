/*
 * Hands the CO theme back unchanged as the signed track number.
 */
#include "game/campaign/campaign_music_interim.h"

int32_t port_campaign_music(uint32_t theme)
{
    return static_cast<int32_t>(theme);
}
