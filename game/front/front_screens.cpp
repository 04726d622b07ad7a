/*
 * Opens a screen of the main menu by calling that screen's own opener. Most openers' answers go
 * back unchanged; Survival is the one that takes the argument and whose failure is logged here.
 */
#include "game/front/front_screens.h"

#include "game/front/display_screen.h"
#include "game/front/front_launch.h"
#include "game/front/gallery_screen.h"
#include "game/front/history_screen.h"
#include "game/front/shop_screen.h"
#include "game/front/sound_room.h"
#include "game/front/survival_screen.h"
#include "game/shell/base/fault_latch.h"

int front_open_screen(FrontOpening screen, uint32_t argument)
{
    if (screen == kOpenShop)
        return shop_open();
    if (screen == kOpenDisplay)
        return display_open();
    if (screen == kOpenHistory)
        return history_open();
    if (screen == kOpenGallery)
        return gallery_open();
    if (screen == kOpenSoundRoom)
        return sound_room_open();
    if (screen == kOpenSurvival) {
        // Any nonzero answer becomes -1, so the caller sees a single failure value whatever
        // survival_open returned.
        if (survival_open(argument) == 0)
            return 0;
        port_diagnostic("Survival resources unavailable");
        return -1;
    }
    // The War Room is opened by its own page (war_open), never through here.
    port_diagnostic("Front end: no opener for screen %u", static_cast<unsigned>(screen));
    // The caller stays on the menu, just as when an opener fails.
    return -1;
}
