#include "game/campaign/campaign_shell_interim.h"

#include "game/campaign/campaign_hooks.h"

int port_front_hard_picker_draw(uint32_t* pixels, int upper)
{
    return campaign_hooks().wallpaper(pixels, upper);
}
