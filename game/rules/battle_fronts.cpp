/*
 * Holds the storage of both fronts and rebuilds it before a battle. Preparation zeroes and wires
 * each state, then binds it with its weather record to the screen contexts, through which the
 * lookups by current front read. Both lookups give null without a context.
 */
#include "game/rules/battle_fronts.h"

#include "game/saves/save_records.h"
#include "game/shell/data/native_startup.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/video_hw.h"

#include <cstring>

BattleState data_02183b08 {};
BattleState data_02189cd8 {};
WeatherState native_weather[2] {};

WeatherState* port_current_weather()
{
    if (current_context() == nullptr)
        return nullptr;
    return current_context()->weather[current_front()];
}

void port_event_prepare()
{
    if (port_screen_pair_prepare() == nullptr)
        return;
    // Must precede the loop, which registers each front's tile-code table; clearing afterwards
    // would drop both.
    port_file_clear_regions();

    BattleState* states[2] = { &data_02183b08, &data_02189cd8 };
    for (uint32_t front = 0; front < 2; ++front) {
        BattleState* state = states[front];
        std::memset(state, 0, sizeof(BattleState));
        // The memset has just nulled the internal pointers, so wiring has to follow it.
        BattleState_WirePointers(state);
        port_file_register(state->tile_codes, sizeof(state->tile_codes));
        native_weather[front] = WeatherState {};
        port_screen_front_bind(front, state, &native_weather[front]);
    }

    port_screen_graphics_prepare();
    port_retail_record_table_reset();
    MainMenu_Init();
    Screens_InitEffectState();
}

void port_battle_mark_no_battle()
{
    if (BattleState* state = port_current_battle())
        state->rules.game_kind = kGameKindNoBattle;
}
