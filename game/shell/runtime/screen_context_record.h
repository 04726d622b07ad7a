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

// The current context and the current front (0 or 1).
extern ScreenContext* data_027c027c;
extern uint32_t data_027c0284;
