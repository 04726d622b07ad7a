#include "game/battle_view/battle_view_shell_interim.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/runtime/screen_context.h"

int port_map_view_init()
{
    port_task_fault("the battle map view is not built yet");
    return -1;
}

int port_map_view_init_pair()
{
    port_task_fault("the battle map view is not built yet");
    return -1;
}

int port_map_view_draw_other(uint32_t* pixels, uint32_t frame)
{
    (void)pixels;
    (void)frame;
    port_task_fault("the battle map view is not built yet");
    return -1;
}

int port_map_camera_draw_current(uint32_t* pixels)
{
    (void)pixels;
    port_task_fault("the battle map renderer is not built yet");
    return -1;
}

int port_map_camera_init()
{
    port_task_fault("the battle map camera is not built yet");
    return -1;
}

void port_map_cursor_set(int32_t x, int32_t y)
{
    BattleState* state = port_current_battle();
    if (state == nullptr)
        return;
    state->cursor_x = static_cast<int16_t>(x);
    state->cursor_y = static_cast<int16_t>(y);
}
