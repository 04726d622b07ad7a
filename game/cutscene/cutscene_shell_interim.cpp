#include "game/cutscene/cutscene_shell_interim.h"

void port_cutscene_enable(int enabled)
{
    (void)enabled;
}

void port_cutscene_map_transitions(int enabled)
{
    (void)enabled;
}

int port_cutscene_active()
{
    return 0;
}

int port_cutscene_draw(uint32_t* pixels)
{
    (void)pixels;
    return 0;
}

void port_cutscene_capture_map(const uint32_t* pixels)
{
    (void)pixels;
}
