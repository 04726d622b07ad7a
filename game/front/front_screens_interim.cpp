/*
 * Keeps the main menu usable while its screens are absent: input answers 0, which launches
 * nothing, drawing falls back to the wallpaper, and every request to open a screen is refused with
 * -1.
 */
#include "game/front/front_screens_interim.h"

#include "game/front/front_assets.h"
#include "game/shell/base/fault_latch.h"

namespace {

// The screens' names in the log, by FrontOpening.
constexpr const char* kOpeningNames[] = {
    "War Room",
    "Campaign",
    "Survival",
    "Combat",
    "Combat manual",
    "History",
    "Varovu Duvu",
    "Gallery",
    "Sound Room",
    "CO colours",
    "Display",
    "Design Room",
};

} // namespace

int32_t front_screen_input(uint32_t /*screen*/)
{
    return 0;
}

int32_t front_screen_click(uint32_t /*screen*/, int32_t /*x*/, int32_t /*y*/)
{
    return 0;
}

// The wallpaper's result is passed on, so a picture that cannot be drawn is still reported as a
// failure.
int front_screen_draw(uint32_t /*screen*/, uint32_t* pixels, int upper)
{
    return wallpaper(pixels, upper);
}

int front_open_screen(FrontOpening screen, uint32_t /*argument*/)
{
    const uint32_t index = static_cast<uint32_t>(screen);
    if (index < sizeof(kOpeningNames) / sizeof(kOpeningNames[0]))
        port_diagnostic("%s: this screen is not built yet.", kOpeningNames[index]);
    return -1;
}

// Leaves the pixels untouched, so the menu page shows no medals.
void front_draw_medals(uint32_t* /*pixels*/) { }

// Always 0, so a caller finds no Combat run to continue.
int front_combat_checkpoint_exists()
{
    return 0;
}
