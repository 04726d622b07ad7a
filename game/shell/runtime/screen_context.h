// Screen contexts and front switching.
//
// All battle state hangs off the current screen context and the current front (current_context() and
// current_front(), screen_context_record.h): the current battle state is slot 14 + front of the context, the current
// weather record slot 19 + front (the records and port_current_battle belong to the rules:
// game/rules/battle_fronts.h). The main context is the first part of the task runtime record (task_runtime.h);
// `secondary_screen` has the two fronts' slots crossed, so code written for front 0 reaches front 1 while it is
// current. Code that addresses the other front saves current_context() and data_027c0280, calls
// Screen_SetCurrentBoth(data_027c0288[1]), does its work and restores both.
#pragma once

#include "game/shell/runtime/screen_context_record.h"

#include <cstdint>

// A window rectangle of the handheld's display: left, right, top, bottom.
struct WindowRect {
    uint8_t left;
    uint8_t right;
    uint8_t top;
    uint8_t bottom;
};

// The per-screen graphics state. The window and effect fields belong to the video hardware model.
struct GraphicsContext {
    uint8_t* background; // 128 KiB background memory
    uint8_t* palette; // 1,024-byte background palette
    WindowRect windows[2]; // window 0, window 1
    uint8_t layer_windows[4]; // per background layer: bit 0 inside window 0, bit 1 inside window 1, bit 2 outside
    uint8_t object_windows; // the same bits for objects
    uint8_t window_enable; // the two window-enable bits of the display control
    uint8_t effect; // cleared when the screen effects are reset
};

// Sizes of the two memories of each graphics context.
inline constexpr uint32_t kBackgroundMemorySize = 128u * 1024u;
inline constexpr uint32_t kBackgroundPaletteSize = 1024;

// The screen contexts. port_screen_context_reset clears the pointers and the memories; the contexts themselves are
// set up again by each preparation.
struct ScreenContextState {
    // The current graphics context (the current context and front: screen_context_record.h).
    GraphicsContext* data_027c0280 = nullptr;
    // {main context, secondary_screen}, filled by port_screen_pair_prepare.
    ScreenContext* data_027c0288[2] = { nullptr, nullptr };
    // The second context: front 1's battle state and weather in slots 14 and 19, front 0's in 15 and 20.
    ScreenContext secondary_screen {};
    // The graphics contexts of the main and the second screen, and their memories.
    GraphicsContext graphics {};
    GraphicsContext secondary_graphics {};
    uint8_t main_bg[kBackgroundMemorySize] = {};
    uint8_t sub_bg[kBackgroundMemorySize] = {};
    uint8_t palette[kBackgroundPaletteSize] = {};
    uint8_t sub_palette[kBackgroundPaletteSize] = {};
};
extern ScreenContextState screen_contexts;

// The first step of preparing both fronts (port_event_prepare): data_027c0288 becomes {current context,
// secondary_screen}, and the current context is answered. Without a current context it faults "screen contexts
// prepared without a task runtime", changes nothing and answers null.
ScreenContext* port_screen_pair_prepare();
// Puts one front's (0 or 1) battle state and weather record into both contexts of data_027c0288: slots 14 and 19
// + front of the main context, and crossed (slots 14 and 19 + the other front) in secondary_screen.
void port_screen_front_bind(uint32_t front, BattleState* battle, WeatherState* weather);
// Clears both graphics contexts, gives them their memories (main_bg and palette, sub_bg and sub_palette) and makes
// the main graphics context current.
void port_screen_graphics_prepare();
// The module's reset: no current context, graphics context or front, and no front contexts, as at start (a test's
// task runtime, which holds the main context, is gone after it); the background memories and palettes cleared.
// port_event_prepare rebuilds the rest.
void port_screen_context_reset();
// Makes `context` the current context (current_context()).
void Screen_SetCurrent(ScreenContext* context);
// The graphics context of a screen: the main context or `graphics` give `graphics`, `secondary_screen` or
// `secondary_graphics` give `secondary_graphics`; anything else faults "unregistered native screen" and gives
// `graphics`.
GraphicsContext* PortNative_GfxForScreen(const void* screen);
// data_027c0280 = PortNative_GfxForScreen(screen); answers it.
GraphicsContext* Screen_SetCurrentGfx(const void* screen);
// Screen_SetCurrentGfx(context), then Screen_SetCurrent(context).
void Screen_SetCurrentBoth(ScreenContext* context);
// 1 when the address lies in main_bg, else 0.
int PortNative_IsMainBg(const void* address);
// Makes front 0 current.
void func_0200a630();
