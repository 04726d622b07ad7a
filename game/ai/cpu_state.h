// The small readers of the battle state and the shared limits and bits that the computer player's files all use:
// the acting unit, cell indices, HP, teams, the threat and range maps. One definition here, so that the files can
// be compiled together in one unit.
#pragma once

#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/battle_state.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/shared_ids.h"

#include <cstdint>
#include <cstdlib>

namespace ai_cpu {

// Floods over the whole map: the movement they allow and the mark of their first ring.
inline constexpr int32_t kWholeMapMoves = 110;
inline constexpr uint32_t kRingMark = 111;
// Starting values of the best-cell searches (nothing found yet, far away).
inline constexpr int32_t kLargest = 32767;
inline constexpr int32_t kNoBest = 0x7FFF;
inline constexpr int32_t kFarAway = 0x7FFF;
// No cell picked.
inline constexpr int16_t kNoCell = 9999;
// A range-map cell that no flood reached.
inline constexpr uint8_t kUnreached = 255;
// The HP above which an own unit counts as fit.
inline constexpr uint32_t kFitHp = 60;
// The capture points at which a capture is done.
inline constexpr int32_t kCaptureDone = 20;
// AI modes of the PlayerRecord.
inline constexpr uint8_t kAiModeCautious = 0;
inline constexpr uint8_t kAiModeUpper = 1;
inline constexpr uint8_t kAiModeLower = 3;
// The hold-position order.
inline constexpr uint8_t kOrderHold = 7;
// The action kind of a capture.
inline constexpr uint8_t kKindCapture = 3;
// The tag states of a tag-power turn.
inline constexpr uint8_t kTagNone = 0;
inline constexpr uint8_t kTagFired = 1;
// The unit flag set while the unit decides or acts.
inline constexpr uint8_t kFlagLifted = rules::kFlagYields;
// The per-unit decision flag: a claimed cell is allowed.
inline constexpr uint8_t kUnitFlagClaimedAllowed = 1u << 5;
// The turn state's domain bits: the map has air units; the own side has naval units, a naval factory, sea units.
inline constexpr uint8_t kMapAir = 1u << 1;
inline constexpr uint8_t kOwnNavalFactory = 1u << 3;
inline constexpr uint8_t kOwnNaval = 1u << 5;
inline constexpr uint8_t kOwnSeaDomain = 1u << 5;
// The AI-field bits of a far target.
inline constexpr uint16_t kTargetMarkBits = kAiFarTarget | kAiSeekingSeaTransport;

// The acting unit of the current battle.
inline UnitRecord& acting()
{
    return *rules::battle().acting_unit;
}

// The index of cell (x, y); the cell lies on the map.
inline uint32_t cell_of(int32_t x, int32_t y)
{
    return rules::battle().map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x);
}

// Whether (x, y) lies on the map.
inline bool on_map(int32_t x, int32_t y)
{
    const MapHeader& header = *rules::battle().map_header_ptr;
    return x >= 0 && y >= 0 && x < header.width && y < header.height;
}

// Calls fn(x, y, index) for every cell whose distance |dx| + |dy| from (cx, cy) lies in lo..hi, visiting the box of
// +- hi around the cell, clamped to the map, rows then columns ascending; stops and answers true as soon as fn
// answers true. A cell "within r" of another is one at distance 0..r.
template <class Fn> bool any_cell_within(int32_t cx, int32_t cy, int32_t lo, int32_t hi, Fn&& fn)
{
    const BattleState& s = rules::battle();
    for (int32_t y = cy - hi; y <= cy + hi; ++y) {
        for (int32_t x = cx - hi; x <= cx + hi; ++x) {
            const int32_t d = std::abs(x - cx) + std::abs(y - cy);
            uint32_t index = 0;
            if (d < lo || d > hi || !rules::cell_index(s, x, y, &index))
                continue;
            if (fn(x, y, index))
                return true;
        }
    }
    return false;
}

// The range-map value of cell (x, y), signed.
inline int8_t range_at(int32_t x, int32_t y)
{
    return static_cast<int8_t>(rules::battle().range_rows[y][x]);
}

// AI-map layer `layer` at (x, y); 0 off the map.
inline uint8_t layer_at(uint32_t layer, int32_t x, int32_t y)
{
    uint32_t index = 0;
    if (!rules::cell_index(rules::battle(), x, y, &index))
        return 0;
    return rules::battle().map_grid_ptr->ai_maps[layer][index];
}

// The threat on cell `index`: direct threat plus twice the indirect threat.
inline int32_t threat_sum(uint32_t index)
{
    const MapGrid& grid = *rules::battle().map_grid_ptr;
    return grid.ai_maps[kDirectThreatLayer][index] + 2 * grid.ai_maps[kIndirectThreatLayer][index];
}

// Whether cell (x, y) is a port or a shoal.
inline bool is_shore(int32_t x, int32_t y)
{
    uint32_t kind = rules::attribute_kind(rules::battle().map_grid_ptr->terrain[cell_of(x, y)]);
    return kind == kKindPort || kind == kKindShoal;
}

inline uint32_t hp_of(const UnitRecord& unit)
{
    return unit.status & rules::kStatusHpMask;
}

inline bool is_foot(uint32_t type)
{
    return type == kTypeFoot || type == kTypeHeavyFoot;
}

// The team of a player; 0 for no player.
inline uint32_t team_of(uint32_t player)
{
    return rules::is_player(player) ? rules::battle().players_ptr[player].team : 0;
}

// The current player's team.
inline uint32_t own_team()
{
    return team_of(rules::battle().current_player);
}

// The team of a player index known to be valid.
inline uint32_t team_of_valid(uint32_t player)
{
    return rules::battle().players_ptr[player].team;
}

// The current player's AI mode; 0 for no player.
inline uint8_t ai_mode()
{
    const BattleState& s = rules::battle();
    return rules::is_player(s.current_player) ? s.players_ptr[s.current_player].computer_mode : 0;
}

// The per-unit decision flags of the turn state.
inline uint8_t& unit_flags()
{
    return cpu_turn_state.gAiTurnState[kAiUnitFlags];
}

// A unit's target cell (AI fields: x in bits 0-5, y in bits 6-11).
inline bool has_target(const UnitRecord& unit)
{
    return (unit.computer_target & 0x3Fu) != kAiTargetNoX;
}
inline int32_t target_x(const UnitRecord& unit)
{
    return unit.computer_target & 0x3F;
}
inline int32_t target_y(const UnitRecord& unit)
{
    return (unit.computer_target >> 6) & 0x3F;
}
// Sets a unit's target cell; the word's top four bits (service mode and target mark) stay. A transport that takes a
// unit on gets its own cell so, whichever unit boards it.
inline void set_target_cell(UnitRecord& unit, int32_t x, int32_t y)
{
    unit.computer_target = static_cast<uint16_t>((unit.computer_target & ~kAiTargetCellBits)
        | static_cast<uint32_t>(x & 0x3F) | static_cast<uint32_t>(y & 0x3F) << 6);
}

} // namespace ai_cpu
