#include "game/campaign/campaign_shell_interim.h"

#include "game/shell/fault_latch.h"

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

void port_campaign_enable_linked(int enabled)
{
    (void)enabled;
}

void port_front_campaign_unlock_all(int enabled)
{
    (void)enabled;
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

int port_campaign_begin()
{
    return 0;
}

int port_campaign_resume()
{
    return 0;
}

int port_campaign_apply_setup()
{
    return 0;
}

int port_campaign_setup_active()
{
    return 0;
}

int port_campaign_busy()
{
    return 0;
}

int port_campaign_tick(uint16_t keys)
{
    (void)keys;
    return 0;
}

int port_campaign_draw(uint32_t* pixels)
{
    (void)pixels;
    return 0;
}

int port_campaign_draw_field_scene(uint32_t* pixels)
{
    (void)pixels;
    return 0;
}

int port_campaign_draw_upper(uint32_t* pixels)
{
    (void)pixels;
    return 0;
}

void port_campaign_leave() { }

int port_campaign_return()
{
    return 0;
}

int port_survival_events_begin(int show_intro)
{
    (void)show_intro;
    return 0;
}

int port_survival_intro_active()
{
    return 0;
}

int port_front_hard_picker_active()
{
    return 0;
}

int port_front_hard_picker_input(uint16_t keys)
{
    (void)keys;
    return 0;
}

int port_front_hard_picker_click(int32_t x, int32_t y)
{
    (void)x;
    (void)y;
    return 0;
}

int port_front_hard_picker_draw(uint32_t* pixels, int upper)
{
    (void)pixels;
    (void)upper;
    return -1;
}
