#include "game/effects/effects_shell_interim.h"

void port_day_banner_enable(int enabled)
{
    // No banner is ever started, so the switch changes nothing yet.
    (void)enabled;
}

int port_day_banner_active()
{
    return 0;
}

int port_day_banner_input(uint16_t keys)
{
    (void)keys;
    return 0;
}

int port_day_banner_draw(uint32_t* pixels)
{
    (void)pixels;
    return 0;
}

void PortRetailAi_CargoTick() { }

int PortRetailAi_DiveViewDraw(uint32_t* pixels)
{
    (void)pixels;
    return 0;
}

int PortRetailAi_CaptureViewDraw(uint32_t* pixels)
{
    (void)pixels;
    return 0;
}

void port_power_present_enable(int enabled)
{
    (void)enabled;
}

void port_power_present_dual(int two_screens)
{
    (void)two_screens;
}

int port_power_present_active()
{
    return 0;
}

void port_power_present_input(uint16_t keys)
{
    (void)keys;
}

int port_power_present_draw(uint32_t* pixels)
{
    (void)pixels;
    return 0;
}

int port_power_present_draw_upper(uint32_t* pixels)
{
    (void)pixels;
    return 0;
}

void port_power_present_capture_map(const uint32_t* pixels)
{
    (void)pixels;
}

void port_power_present_capture_upper(const uint32_t* pixels)
{
    (void)pixels;
}
