#pragma once

// Small helpers and constants that several of the battle view's files share.

#include "game/battle_view/battle_view_hooks.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_ui.h"

#include <cstdint>

namespace view_common {

// Cell size in map pixels.
inline constexpr int32_t kCellPixels = 16;
// World units per map pixel.
inline constexpr int32_t kWorldPerPixel = 32;
// The map 248 on front 0 has a background palette of its own.
inline constexpr uint16_t kSpecialMapId = 248;
// Map object kinds (shape bits 6-9) with sprites of the flat view.
inline constexpr uint16_t kObjectKindBits = 0x3C0;
inline constexpr uint16_t kObjectKindVolcano = 0x80;
inline constexpr uint16_t kObjectKindSurvival = 0x200;
// Army palettes: rows army - 1 (armies 1..5) and their greyed rows army + 4.
inline constexpr uint32_t kArmyPaletteRows = 10;
// The first icon of the army badges.
inline constexpr int32_t kArmyIconBase = 74;

// The current front's battle state.
inline BattleState& state()
{
    return rules::battle();
}

// The current front's battle state (the menu and roster name it by the front).
inline BattleState& front()
{
    return rules::battle();
}

// The battle state, or null outside a battle.
inline BattleState* battle_or_null()
{
    return current_context() != nullptr ? port_current_battle() : nullptr;
}

inline BattleViewHooks& hooks()
{
    return battle_view_hooks();
}

// Plays a sound effect through the unit audio hook.
inline void sound(uint32_t id)
{
    battle_view_hooks().port_unit_audio_effect(id);
}

inline uint32_t frame_count()
{
    return rules_hooks().MainLoop_GetFrameCount();
}

// 1 when (x, y) lies on the current map.
inline bool on_map(int32_t x, int32_t y)
{
    uint32_t index = 0;
    return rules::cell_index(state(), x, y, &index);
}

// The slot in the visible-unit layer at (x, y); 0 for none or off the map.
inline uint32_t visible_slot(int32_t x, int32_t y)
{
    uint32_t index = 0;
    if (!rules::cell_index(state(), x, y, &index))
        return 0;
    return state().map_grid_ptr->visible_units[index];
}

inline uint16_t read_u16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// The little-endian halfword `index` of an array.
inline uint16_t read_u16(const uint8_t* bytes, uint32_t index)
{
    return static_cast<uint16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
}

// Sets one pixel of a screen-sized buffer; off-screen points are dropped.
inline void put_pixel(uint32_t* pixels, int32_t x, int32_t y, uint32_t colour)
{
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
        pixels[y * kScreenWidth + x] = colour;
}

// A text id's text, "" when it has none.
inline const char* text_of(uint32_t id)
{
    const char* text = Text_Get(id);
    return text != nullptr ? text : "";
}

} // namespace view_common
