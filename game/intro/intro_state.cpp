/*
 * Holds the intro's work record and map sizes and names the reset that clears both.
 */
#include "game/intro/intro_state.h"

#include "game/shell/base/module_resets.h"

#include <cstring>

IntroState intro_state;
IntroState* const B_data_ov004_022bf158 = &intro_state;
IntroMapSizesState intro_map_sizes;

void port_intro_state_clear()
{
    std::memset(&intro_state, 0, sizeof(intro_state));
    // The memset has just nulled this pointer, so it must follow.
    intro_state.palette_save = intro_state.saved_palette;
}

void port_intro_state_reset()
{
    port_intro_state_clear();
    intro_map_sizes = IntroMapSizesState {};
}

KEST_MODULE_RESET(Subsystem, port_intro_state_reset)
