// Small helpers the battle rules share: the current battle state, cells of the current map, the fields packed
// into unit records and terrain attribute bytes.
#pragma once

#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/shell/runtime/screen_context.h"

#include <cstdint>

namespace rules {

// Unit record flags.
inline constexpr uint8_t kFlagActed = 1u << 0;
inline constexpr uint8_t kFlagUnshown = 1u << 1; // kept off the visible layer (and, without kFlagYields, off all)
inline constexpr uint8_t kFlagYields = 1u << 2; // yields its cell: the unit is shown in motion
inline constexpr uint8_t kFlagCarried = 1u << 3; // inside a transport, not on the map
inline constexpr uint8_t kFlagHasCargo = 1u << 4;
inline constexpr uint8_t kFlagHidden = 1u << 5; // dived or stealthed
inline constexpr uint8_t kFlagParalysed = 1u << 6;

// Status word of a unit record.
inline constexpr uint16_t kStatusHpMask = 0x007F;
inline constexpr uint32_t kStatusAmmoShift = 7;
inline constexpr uint16_t kStatusAmmoMask = 0x0780;
inline constexpr uint32_t kStatusCaptureShift = 11;
inline constexpr uint16_t kStatusCaptureMask = 0xF800;
inline constexpr uint8_t kFuelMask = 0x7F;
// Slot bits that select the player block.
inline constexpr uint32_t kSlotPlayerMask = 0xC0;

// The current front's battle state. The rules run only while a screen context is current.
inline BattleState& battle()
{
    return *port_current_battle();
}

// The index of cell (x, y) of the state's map, or false when the cell lies outside it.
inline bool cell_index(const BattleState& state, int32_t x, int32_t y, uint32_t* index)
{
    const MapHeader& header = *state.map_header_ptr;
    if (x < 0 || y < 0 || x >= header.width || y >= header.height)
        return false;
    *index = state.map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x);
    return *index < kMapMaxCells;
}

// The number of cells of the state's map.
inline uint32_t cell_count(const BattleState& state)
{
    return static_cast<uint32_t>(state.map_header_ptr->width) * state.map_header_ptr->height;
}

// Kind (bits 0-4, the shared attribute_kind) and owner (bits 5-7) of a terrain attribute byte.
using ::attribute_kind;
inline uint32_t attribute_owner(uint32_t attribute)
{
    return (attribute >> 5) & 7u;
}

// The owner 1..4 of a unit slot.
inline uint32_t slot_owner(uint32_t slot)
{
    return (slot >> 6) + 1;
}

// The slot of a unit record of the state.
inline uint32_t slot_of(const BattleState& state, const UnitRecord* unit)
{
    return static_cast<uint32_t>(unit - state.units_ptr);
}

// HP, ammunition and capture progress of a unit.
inline uint32_t unit_hp(const UnitRecord& unit)
{
    return unit.status & kStatusHpMask;
}
inline uint32_t unit_ammo(const UnitRecord& unit)
{
    return (unit.status & kStatusAmmoMask) >> kStatusAmmoShift;
}
inline uint32_t unit_fuel(const UnitRecord& unit)
{
    return unit.fuel & kFuelMask;
}

// The power state (bits 10-11 of the commanding CO's slot word) and the CO id (bits 0-6) of a CO slot word.
inline uint32_t power_state(const PlayerRecord& player)
{
    return (player.co_slot[0] >> 10) & 3u;
}
inline uint32_t co_id(uint32_t co_slot)
{
    return co_slot & 0x7Fu;
}

// True for a player number 1..4.
inline bool is_player(uint32_t player)
{
    return player >= 1 && player <= kPlayerCount;
}

// The battle state of the other front of the context pair, looked up with that front's context made current and
// the previous contexts restored, as the handheld game addressed it; null when the contexts are not prepared.
inline BattleState* other_front_state()
{
    ScreenContext* other = current_context() == screen_contexts.data_027c0288[1] ? screen_contexts.data_027c0288[0]
                                                                                 : screen_contexts.data_027c0288[1];
    if (other == nullptr)
        return nullptr;
    ScreenContext* saved = current_context();
    GraphicsContext* saved_gfx = screen_contexts.data_027c0280;
    Screen_SetCurrentBoth(other);
    BattleState* state = port_current_battle();
    Screen_SetCurrent(saved);
    screen_contexts.data_027c0280 = saved_gfx;
    return state;
}

} // namespace rules
