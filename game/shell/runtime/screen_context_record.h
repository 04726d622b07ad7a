// The screen context record and the current context and front, apart from the graphics state of
// screen_context.h: what the rules need to reach the current battle state.
#pragma once

#include <cstdint>

struct TaskRecord;
struct BattleState;
struct WeatherState;

// A table of 22 work pointers. Slots not listed stay null.
struct ScreenContext {
    void* unused_00[7];
    TaskRecord* tasks; // slot 7: the task array (main context only)
    TaskRecord** free_stack; // slot 8: the free stack of tasks
    TaskRecord** free_cursor; // slot 9: the next entry of the free stack
    TaskRecord** list_heads; // slot 10: the 8 task list heads
    void* unused_0B[3];
    BattleState* battle[2]; // slots 14, 15: the battle state seen as front 0 and 1
    void* rule_hooks[2]; // slots 16, 17: per-front rule hooks; never installed
    void* unused_12;
    WeatherState* weather[2]; // slots 19, 20: the weather record seen as front 0 and 1
    void* unused_15;
};
static_assert(sizeof(ScreenContext) == 22 * sizeof(void*));

// The storage of the current context and the current front, under their handheld addresses; read and written
// through the functions below.
namespace current_screen {
struct CurrentScreenState {
    ScreenContext* data_027c027c = nullptr;
    uint32_t data_027c0284 = 0;
};
extern CurrentScreenState current;
} // namespace current_screen

// The current screen context: the main context, secondary_screen while the other front is addressed,
// or null before a task runtime exists. Switched by Screen_SetCurrent (screen_context.h).
inline ScreenContext* current_context()
{
    return current_screen::current.data_027c027c;
}
// The current front, 0 or 1.
inline uint32_t current_front()
{
    return current_screen::current.data_027c0284;
}
// Makes front `front & 1` current, so that every reader sees 0 or 1; the context stays.
inline void set_current_front(uint32_t front)
{
    current_screen::current.data_027c0284 = front & 1u;
}
