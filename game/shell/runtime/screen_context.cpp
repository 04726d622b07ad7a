/*
 * Holds the screen state that battle code reaches through pointers, and switches it between the
 * main and the second screen. A screen context selects the battle and weather slots, a graphics
 * context the video memory; they can be switched separately or together. port_screen_pair_prepare
 * needs a current task runtime and must run before port_screen_front_bind, which writes through
 * the pair it fills. The reset empties that pair, so both steps have to be repeated after it.
 */
#include "game/shell/runtime/screen_context.h"

#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/video_hw.h"

#include <cstring>

namespace current_screen {
CurrentScreenState current;
} // namespace current_screen
ScreenContextState screen_contexts;

ScreenContext* port_screen_pair_prepare()
{
    ScreenContext* primary = current_context();
    if (primary == nullptr) {
        port_task_fault("screen contexts prepared without a task runtime");
        return nullptr;
    }
    screen_contexts.data_027c0288[0] = primary;
    screen_contexts.data_027c0288[1] = &screen_contexts.secondary_screen;
    return primary;
}

void port_screen_front_bind(uint32_t front, BattleState* battle, WeatherState* weather)
{
    // Front 1 gives slot 1: its state goes to battle[1] of the main context and to battle[0] of
    // the second, so code that reads slot 0 there finds front 1.
    const uint32_t slot = front & 1u;
    ScreenContext* primary = screen_contexts.data_027c0288[0];
    primary->weather[slot] = weather;
    primary->battle[slot] = battle;
    screen_contexts.secondary_screen.weather[1 - slot] = weather;
    screen_contexts.secondary_screen.battle[1 - slot] = battle;
}

void port_screen_graphics_prepare()
{
    // The empty value also zeroes the windows and the effect, so the memory pointers are set after
    // it.
    screen_contexts.secondary_graphics = GraphicsContext {};
    screen_contexts.secondary_graphics.background = screen_contexts.sub_bg;
    screen_contexts.secondary_graphics.palette = screen_contexts.sub_palette;

    screen_contexts.graphics = GraphicsContext {};
    screen_contexts.graphics.background = screen_contexts.main_bg;
    screen_contexts.graphics.palette = screen_contexts.palette;
    screen_contexts.data_027c0280 = &screen_contexts.graphics;
}

void port_screen_context_reset()
{
    Screen_SetCurrent(nullptr);
    screen_contexts.data_027c0280 = nullptr;
    set_current_front(0);
    screen_contexts.data_027c0288[0] = screen_contexts.data_027c0288[1] = nullptr;
    // Fixed: the background memories and palettes start cleared again, as at power-on. Views that leave parts of
    // them unwritten (tile 0 of the unit graphics area stands behind every empty unit cell) otherwise showed what
    // the previous battle or test left there.
    std::memset(screen_contexts.main_bg, 0, sizeof(screen_contexts.main_bg));
    std::memset(screen_contexts.sub_bg, 0, sizeof(screen_contexts.sub_bg));
    std::memset(screen_contexts.palette, 0, sizeof(screen_contexts.palette));
    std::memset(screen_contexts.sub_palette, 0, sizeof(screen_contexts.sub_palette));
}
KEST_MODULE_RESET(Runtime, port_screen_context_reset)

void Screen_SetCurrent(ScreenContext* context)
{
    current_screen::current.data_027c027c = context;
}

GraphicsContext* PortNative_GfxForScreen(const void* screen)
{
    // Null is ruled out first because data_027c0288[0] is null after a reset, and a null screen
    // would then match it.
    if (screen != nullptr) {
        if (screen == screen_contexts.data_027c0288[0] || screen == &screen_contexts.graphics)
            return &screen_contexts.graphics;
        if (screen == &screen_contexts.secondary_screen || screen == &screen_contexts.secondary_graphics)
            return &screen_contexts.secondary_graphics;
    }
    port_task_fault("unregistered native screen");
    return &screen_contexts.graphics;
}

GraphicsContext* Screen_SetCurrentGfx(const void* screen)
{
    screen_contexts.data_027c0280 = PortNative_GfxForScreen(screen);
    return screen_contexts.data_027c0280;
}

void Screen_SetCurrentBoth(ScreenContext* context)
{
    // Graphics come first: an unregistered context that faults inside a guarded step leaves here,
    // before the current context changes.
    Screen_SetCurrentGfx(context);
    Screen_SetCurrent(context);
}

int PortNative_IsMainBg(const void* address)
{
    // Compared as integers: the address may belong to any object.
    uintptr_t value = reinterpret_cast<uintptr_t>(address);
    uintptr_t first = reinterpret_cast<uintptr_t>(screen_contexts.main_bg);
    // Offsets 0 to 131,071 answer 1 and offset 131,072 answers 0. Comparing the distance needs no
    // end address, and the first test keeps the subtraction from wrapping.
    return value >= first && value - first < kBackgroundMemorySize ? 1 : 0;
}

void func_0200a630()
{
    set_current_front(0);
}
