/*
 * Answers the shell's battle calls with fixed results. The two-front and menu queries report
 * nothing running, the map view and camera calls latch a fault and then return -1, and the
 * remaining draw and input calls ignore their arguments. Three functions do touch state: the front
 * query reads a global of the battle, the input set-up clears the keypad, and the cursor setter
 * writes the current battle.
 */
#include "game/shell/battle_services_interim.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/shell/fault_latch.h"
#include "game/shell/keypad.h"
#include "game/shell/screen_context.h"

namespace interim {

int port_two_front_begin()
{
    // 0 means failure here, unlike the map view calls below, where 0 is success and -1 failure.
    return 0;
}

int port_two_front_resolve()
{
    return 0;
}

int port_two_front_active()
{
    return 0;
}

uint32_t port_two_front_current()
{
    return data_027c0284;
}

int port_two_front_other_open()
{
    return 0;
}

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

void port_input_init()
{
    Keypad_Init();
}

void port_battle_input(uint16_t keys)
{
    (void)keys;
}

void port_battle_input_ai(uint16_t keys)
{
    (void)keys;
}

void port_battle_pointer(PointerEvent event)
{
    (void)event;
}

int port_battle_selected_unit_slot()
{
    return 0;
}

void port_map_cursor_set(int32_t x, int32_t y)
{
    BattleState* state = port_current_battle();
    // Without a current battle there is no cursor to place, so the call does nothing.
    if (state == nullptr)
        return;
    state->cursor_x = static_cast<int16_t>(x);
    state->cursor_y = static_cast<int16_t>(y);
}

void port_feedback_cursor(uint32_t* pixels, uint32_t frame)
{
    (void)pixels;
    (void)frame;
}

void port_battle_draw_field_hud(uint32_t* pixels, int forecast)
{
    (void)pixels;
    (void)forecast;
}

void port_battle_draw_top(uint32_t* pixels)
{
    (void)pixels;
}

void port_menu_draw(uint32_t* pixels)
{
    (void)pixels;
}

int port_menu_draw_upper(uint32_t* pixels)
{
    (void)pixels;
    // 0 tells the caller that the upper screen was not drawn and its buffer is unchanged.
    return 0;
}

int port_menu_active()
{
    return 0;
}

int port_menu_take_return()
{
    return 0;
}

void port_menu_open_battle() { }

} // namespace interim
