#include "game/front/front_shell_interim.h"

#include "game/shell/shared_ids.h"

#include <cstdio>

namespace {

constexpr uint32_t kBlack = 0xFF000000u;

// The stand-in's picture of either screen: opaque black; -1 for a missing buffer.
int draw_black(uint32_t* pixels)
{
    if (pixels == nullptr)
        return -1;
    for (uint32_t i = 0; i < kScreenPixelCount; ++i)
        pixels[i] = kBlack;
    return 0;
}

} // namespace

void port_front_dual(int two_screens)
{
    (void)two_screens;
}

void port_front_intro_enable(int enabled)
{
    (void)enabled;
}

int port_front_init()
{
    std::fprintf(stderr, "Front end: the menu screens are not built yet; the window stays dark. Escape quits.\n");
    return 0;
}

void port_front_close() { }

int32_t port_front_screen()
{
    return 0;
}

int32_t port_front_selection()
{
    return 0;
}

uint32_t port_front_map_id()
{
    return 0;
}

int32_t port_front_input(uint16_t keys)
{
    (void)keys;
    return kFrontLaunchNone;
}

int32_t port_front_pointer(PointerEvent event)
{
    (void)event;
    return kFrontLaunchNone;
}

int port_front_draw(uint32_t* pixels)
{
    return draw_black(pixels);
}

int port_front_draw_top(uint32_t* pixels)
{
    return draw_black(pixels);
}

int32_t port_front_music()
{
    return -1;
}

int port_front_intro_active()
{
    return 0;
}

int port_front_intro_frame()
{
    return 0;
}

void port_front_intro_steps(uint32_t steps)
{
    (void)steps;
}

int port_front_screen_swap_allowed()
{
    return 1;
}

void port_front_sound_channels(uint32_t active_mask, const uint8_t* levels)
{
    (void)active_mask;
    (void)levels;
}

void port_front_resume() { }
