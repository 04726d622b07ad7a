/*
 * Refuses both calls by returning -1: drawing leaves the pixels untouched, and preparing a battle
 * also latches a fault text.
 */
#include "game/modes/modes_shell_interim.h"

#include "game/shell/base/fault_latch.h"

int port_front_war_picker_draw(uint32_t* pixels, int upper)
{
    (void)pixels;
    (void)upper;
    return -1;
}

int port_war_prepare(uint32_t map_id, uint32_t option)
{
    (void)map_id;
    (void)option;
    port_task_fault("the War Room is not built yet");
    return -1;
}
