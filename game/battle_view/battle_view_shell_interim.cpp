/*
 * Writes the cursor cell into the current battle state as 16-bit values; without a current battle
 * it does nothing.
 */
#include "game/battle_view/battle_view_shell_interim.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/shell/runtime/screen_context.h"

void port_map_cursor_set(int32_t x, int32_t y)
{
    BattleState* state = port_current_battle();
    if (state == nullptr)
        return;
    state->cursor_x = static_cast<int16_t>(x);
    state->cursor_y = static_cast<int16_t>(y);
}
