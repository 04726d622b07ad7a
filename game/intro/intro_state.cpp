#include "game/intro/intro_state.h"

#include "game/shell/base/module_resets.h"

#include <cstring>

IntroState intro_state;
IntroState* B_data_ov004_022bf158 = &intro_state;
uint32_t intro_affine_map_sizes[4];
uint32_t intro_text_map_sizes[4];

void port_intro_state_clear()
{
    std::memset(&intro_state, 0, sizeof(intro_state));
    intro_state.palette_save = intro_state.saved_palette;
}

void port_intro_state_reset()
{
    port_intro_state_clear();
    std::memset(intro_affine_map_sizes, 0, sizeof(intro_affine_map_sizes));
    std::memset(intro_text_map_sizes, 0, sizeof(intro_text_map_sizes));
}

KEST_MODULE_RESET(Subsystem, port_intro_state_reset)
