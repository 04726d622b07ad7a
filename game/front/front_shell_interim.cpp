#include "game/front/front_shell_interim.h"

#include "game/shell/base/shared_ids.h"

#include <cstdio>

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
// The flat colour standing in for the moving battle background.
constexpr uint32_t kFlatBackground = 0xFFF8F4DAu;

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

int port_front_init()
{
    std::fprintf(stderr, "Front end: the menu screens are not built yet; the window stays dark. Escape quits.\n");
    return 0;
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

int port_front_screen_swap_allowed()
{
    return 1;
}

int port_front_battle_background(uint32_t* pixels, uint32_t phase)
{
    (void)phase;
    if (pixels == nullptr)
        return -1;
    for (uint32_t i = 0; i < kScreenPixelCount; ++i)
        pixels[i] = kFlatBackground;
    return 0;
}
