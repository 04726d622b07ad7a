/*
 * Keeps the storage and the "current" pointers behind the two screens: a context, graphics,
 * background and palette for each, and two battle states and weather states that both contexts
 * share. A primary context has to be current before port_event_prepare runs; that function wires
 * it and the secondary context to the shared states and makes the primary graphics current. After
 * that, battle and weather lookups combine the current context with the low bit of data_027c0284,
 * while graphics lookups go by address. The reset drops the pointers and the index but leaves the
 * storage alone, so a context must be set and prepared again before normal use.
 */
#include "game/shell/screen_context.h"

#include "game/rules/battle_state.h"
#include "game/shell/fault_latch.h"
#include "game/shell/game_records.h"
#include "game/shell/module_resets.h"
#include "game/shell/native_startup.h"
#include "game/shell/rom_files.h"
#include "game/shell/video_hw.h"

#include <cstring>

// The context that battle and weather lookups go through. port_event_prepare also takes whatever
// is current here as the primary screen, so calling it while the secondary context is current
// would wire the wrong object.
ScreenContext* data_027c027c = nullptr;
// Current graphics, tracked separately from the current context; the two move together through
// Screen_SetCurrentBoth.
GraphicsContext* data_027c0280 = nullptr;
// Index into the current context's battle and weather pairs. The lookups here mask it with 1, so
// any value yields a valid element.
uint32_t data_027c0284 = 0;
// Slot 0 holds the primary context and slot 1 the secondary one. Both are null until
// port_event_prepare has run, and slot 0 is what lets PortNative_GfxForScreen recognise the
// primary context.
ScreenContext* data_027c0288[2] = {nullptr, nullptr};
// Unlike the primary context, which is supplied from outside, this one lives here for the whole
// run of the program, so its address can be compared even before preparation.
ScreenContext secondary_screen {};
// Battle state of front 0. The object has static storage, so pointers to it survive a second
// preparation although its contents are cleared.
BattleState data_02183b08 {};
// Battle state of front 1; element 0 of the secondary context's pair refers to it.
BattleState data_02189cd8 {};
// One weather state per front, in the same order as the battle states.
WeatherState native_weather[2] {};
GraphicsContext graphics {};
GraphicsContext secondary_graphics {};
// PortNative_IsMainBg tests addresses against this array, so its size and the limit used there
// must stay the same constant.
uint8_t main_bg[kBackgroundMemorySize];
uint8_t sub_bg[kBackgroundMemorySize];
uint8_t palette[kBackgroundPaletteSize];
uint8_t sub_palette[kBackgroundPaletteSize];

BattleState* port_current_battle()
{
    // Before a context is set, and again after a reset, there is no battle to return, so callers
    // must be ready for null.
    if (data_027c027c == nullptr)
        return nullptr;
    // The result depends on the context as well as the index. With index 0 the primary context
    // gives data_02183b08, while the secondary gives data_02189cd8, because its pair is stored in
    // reverse. An index of 3 is masked to 1.
    return data_027c027c->battle[data_027c0284 & 1u];
}

WeatherState* port_current_weather()
{
    // Follows the same null rule as port_current_battle, so both lookups fail together.
    if (data_027c027c == nullptr)
        return nullptr;
    // Uses the same index and the same crossed order as the battle lookup, which keeps the weather
    // matched to the front whose battle state is returned.
    return data_027c027c->weather[data_027c0284 & 1u];
}

void port_event_prepare()
{
    // Read once, so the rest of the preparation works on one context even if a later call changes
    // the current one.
    ScreenContext* primary = data_027c027c;
    // This test precedes every write, so a call without a context leaves the existing wiring and
    // battle states as they were.
    if (primary == nullptr) {
        port_task_fault("screen contexts prepared without a task runtime");
        return;
    }
    data_027c0288[0] = primary;
    data_027c0288[1] = &secondary_screen;
    // Must come before the loop, which registers the tile codes of both fronts again; clearing
    // afterwards would undo those registrations.
    port_file_clear_regions();

    BattleState* states[2] = {&data_02183b08, &data_02189cd8};
    // Wires each front into both contexts in one pass, so neither context is left with an element
    // from an earlier preparation.
    for (uint32_t front = 0; front < 2; ++front) {
        BattleState* state = states[front];
        // Clearing has to precede BattleState_WirePointers, since a later memset would erase
        // whatever pointers that call stores in the state. It also discards any battle in
        // progress.
        std::memset(state, 0, sizeof(BattleState));
        BattleState_WirePointers(state);
        port_file_register(state->tile_codes, sizeof(state->tile_codes));
        // Value-initialised in place: the contexts hold the address of this element, so a later
        // change through one context is seen through the other.
        native_weather[front] = WeatherState {};
        primary->weather[front] = &native_weather[front];
        primary->battle[front] = state;
        // The secondary context gets the fronts crossed over. Front 0 goes to its element 1 and
        // front 1 to its element 0, so with one shared index the two screens refer to opposite
        // fronts. Storing at [front] here would make both screens show the same one.
        secondary_screen.weather[1 - front] = &native_weather[front];
        secondary_screen.battle[1 - front] = state;
    }

    // The whole structure is reset first because the assignment would otherwise overwrite the
    // background and palette pointers set below it. The buffers' own bytes are not cleared here.
    secondary_graphics = GraphicsContext {};
    secondary_graphics.background = sub_bg;
    secondary_graphics.palette = sub_palette;

    port_retail_record_table_reset();

    graphics = GraphicsContext {};
    graphics.background = main_bg;
    graphics.palette = palette;
    // Makes the primary graphics current, to match the primary context that is already current,
    // before the initialisers below run.
    data_027c0280 = &graphics;

    // The two initialisers come last, when the contexts, battle states and graphics are all in
    // place.
    MainMenu_Init();
    Screens_InitEffectState();
}

void port_screen_context_reset()
{
    // Drops the references but keeps the objects: the battle states, weather and pixel buffers
    // retain their contents, and secondary_screen keeps its pointers. The lookups above return
    // null until a context is set again.
    data_027c027c = nullptr;
    data_027c0280 = nullptr;
    data_027c0284 = 0;
    data_027c0288[0] = data_027c0288[1] = nullptr;
}
KEST_MODULE_RESET(Runtime, port_screen_context_reset)

void Screen_SetCurrent(ScreenContext* context)
{
    // Leaves data_027c0280 untouched, so the current graphics may still belong to the other
    // screen. Null is accepted and makes the battle and weather lookups return null.
    data_027c027c = context;
}

GraphicsContext* PortNative_GfxForScreen(const void* screen)
{
    // Null is excluded before the comparisons because data_027c0288[0] is itself null before
    // preparation and after a reset, and a null screen would then match it as the primary.
    if (screen != nullptr) {
        // A screen may be named by its context or by its graphics structure. Only the addresses
        // are compared, so the argument is not dereferenced. The primary context is known here
        // only once port_event_prepare has stored it.
        if (screen == data_027c0288[0] || screen == &graphics)
            return &graphics;
        // Compared with the objects themselves and not with data_027c0288[1], so the secondary
        // screen is recognised even when that slot is null.
        if (screen == &secondary_screen || screen == &secondary_graphics)
            return &secondary_graphics;
    }
    // Null and unknown addresses both arrive here. Once the fault has been raised, the primary
    // graphics are returned, so callers get a usable pointer and not null.
    port_task_fault("unregistered native screen");
    return &graphics;
}

GraphicsContext* Screen_SetCurrentGfx(const void* screen)
{
    // The fallback is installed too: an unknown screen makes the primary graphics current,
    // whichever were current before.
    data_027c0280 = PortNative_GfxForScreen(screen);
    return data_027c0280;
}

void Screen_SetCurrentBoth(ScreenContext* context)
{
    // The two steps are independent. If the context is not recognised, the graphics fall back to
    // the primary ones, but the context passed in still becomes current.
    Screen_SetCurrentGfx(context);
    Screen_SetCurrent(context);
}

int PortNative_IsMainBg(const void* address)
{
    // Compared as integers: the address may belong to any object.
    uintptr_t value = reinterpret_cast<uintptr_t>(address);
    // Start of a half-open range: the first byte of main_bg counts as inside and the byte just
    // past its end does not.
    uintptr_t first = reinterpret_cast<uintptr_t>(main_bg);
    // The lower bound is tested first because the subtraction is unsigned and would wrap to a huge
    // number for a smaller address. Comparing the offset also avoids computing an end address that
    // could overflow. Offset 0 and offset kBackgroundMemorySize - 1 give 1; offset
    // kBackgroundMemorySize gives 0, as does any address in sub_bg, which is a separate array.
    return value >= first && value - first < kBackgroundMemorySize ? 1 : 0;
}

void func_0200a630()
{
    // Returns to index 0 without changing the current context, so the front this selects still
    // depends on which context is current: data_02183b08 for the primary, data_02189cd8 for the
    // secondary.
    data_027c0284 = 0;
}
