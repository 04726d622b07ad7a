#include "game/campaign/campaign_shell_interim.h"

#include "game/shell/base/fault_latch.h"

#include <cstdio>

void Counter_IncrementCapped(uint32_t* counter)
{
    if (counter != nullptr && *counter < kFrameCounterCap)
        ++*counter;
}

int port_campaign_map(uint32_t map_id)
{
    return map_id >= kCampaignFirstMap && map_id <= kCampaignLastMap ? 1 : 0;
}

int port_front_campaign_preview(uint32_t mission)
{
    std::fprintf(stderr, "Campaign preview of mission %u: the campaign screens are not built yet.\n", mission);
    return 0;
}

int port_campaign_prepare(uint32_t map_id)
{
    (void)map_id;
    port_task_fault("campaign missions are not built yet");
    return -1;
}

int port_front_hard_picker_draw(uint32_t* pixels, int upper)
{
    (void)pixels;
    (void)upper;
    return -1;
}
