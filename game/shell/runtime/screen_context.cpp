#include "game/shell/runtime/screen_context.h"

#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_startup.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/video_hw.h"

#include <cstring>

namespace current_screen {
ScreenContext* data_027c027c = nullptr;
uint32_t data_027c0284 = 0;
} // namespace current_screen
GraphicsContext* data_027c0280 = nullptr;
ScreenContext* data_027c0288[2] = { nullptr, nullptr };
ScreenContext secondary_screen {};
GraphicsContext graphics {};
GraphicsContext secondary_graphics {};
uint8_t main_bg[kBackgroundMemorySize];
uint8_t sub_bg[kBackgroundMemorySize];
uint8_t palette[kBackgroundPaletteSize];
uint8_t sub_palette[kBackgroundPaletteSize];

ScreenContext* port_screen_pair_prepare()
{
    ScreenContext* primary = current_context();
    if (primary == nullptr) {
        port_task_fault("screen contexts prepared without a task runtime");
        return nullptr;
    }
    data_027c0288[0] = primary;
    data_027c0288[1] = &secondary_screen;
    return primary;
}

void port_screen_front_bind(uint32_t front, BattleState* battle, WeatherState* weather)
{
    const uint32_t slot = front & 1u;
    ScreenContext* primary = data_027c0288[0];
    primary->weather[slot] = weather;
    primary->battle[slot] = battle;
    secondary_screen.weather[1 - slot] = weather;
    secondary_screen.battle[1 - slot] = battle;
}

void port_screen_graphics_prepare()
{
    secondary_graphics = GraphicsContext {};
    secondary_graphics.background = sub_bg;
    secondary_graphics.palette = sub_palette;

    graphics = GraphicsContext {};
    graphics.background = main_bg;
    graphics.palette = palette;
    data_027c0280 = &graphics;
}

void port_screen_context_reset()
{
    Screen_SetCurrent(nullptr);
    data_027c0280 = nullptr;
    set_current_front(0);
    data_027c0288[0] = data_027c0288[1] = nullptr;
    // Fixed: the background memories and palettes start cleared again, as at power-on. Views that leave parts of
    // them unwritten (tile 0 of the unit graphics area stands behind every empty unit cell) otherwise showed what
    // the previous battle or test left there.
    std::memset(main_bg, 0, sizeof(main_bg));
    std::memset(sub_bg, 0, sizeof(sub_bg));
    std::memset(palette, 0, sizeof(palette));
    std::memset(sub_palette, 0, sizeof(sub_palette));
}
KEST_MODULE_RESET(Runtime, port_screen_context_reset)

void Screen_SetCurrent(ScreenContext* context)
{
    current_screen::data_027c027c = context;
}

GraphicsContext* PortNative_GfxForScreen(const void* screen)
{
    if (screen != nullptr) {
        if (screen == data_027c0288[0] || screen == &graphics)
            return &graphics;
        if (screen == &secondary_screen || screen == &secondary_graphics)
            return &secondary_graphics;
    }
    port_task_fault("unregistered native screen");
    return &graphics;
}

GraphicsContext* Screen_SetCurrentGfx(const void* screen)
{
    data_027c0280 = PortNative_GfxForScreen(screen);
    return data_027c0280;
}

void Screen_SetCurrentBoth(ScreenContext* context)
{
    Screen_SetCurrentGfx(context);
    Screen_SetCurrent(context);
}

int PortNative_IsMainBg(const void* address)
{
    // Compared as integers: the address may belong to any object.
    uintptr_t value = reinterpret_cast<uintptr_t>(address);
    uintptr_t first = reinterpret_cast<uintptr_t>(main_bg);
    return value >= first && value - first < kBackgroundMemorySize ? 1 : 0;
}

void func_0200a630()
{
    set_current_front(0);
}
