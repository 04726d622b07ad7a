/*
 * Traces a route backwards through the current range map, from the destination down to the acting
 * unit, and refuses it when another team's unit stands on it. The range map must already be the
 * acting unit's.
 */
#include "game/battle_view/battle_view_interim.h"

#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"

using namespace rules;

namespace {

// The longest route traced.
constexpr uint32_t kRouteMaxCells = 256;

} // namespace

int port_battle_path_clear(int32_t x, int32_t y)
{
    const BattleState& state = battle();
    const UnitRecord* unit = state.acting_unit;
    uint32_t index = 0;
    if (unit == nullptr || !cell_index(state, x, y, &index) || RangeMap_Get(x, y) > kRangeMaxMove)
        return 0;
    const uint32_t team = state.players_ptr[state.current_player].team;
    // A byte above 127 turns negative here; no neighbour can be lower, so such a destination
    // passes only as the unit's own cell.
    int32_t best = static_cast<int8_t>(RangeMap_Get(x, y));
    for (uint32_t count = 0; count < kRouteMaxCells; ++count) {
        if (x == unit->x && y == unit->y)
            return 1;
        // The result needs no check: the start and each later cell were tested before.
        cell_index(state, x, y, &index);
        uint32_t slot = state.map_grid_ptr->all_units[index];
        if (slot != 0 && state.players_ptr[slot_owner(slot)].team != team)
            return 0;
        static const int32_t kSteps[4][2] = { { -1, 0 }, { 0, -1 }, { 1, 0 }, { 0, 1 } };
        int32_t next_x = -1;
        int32_t next_y = -1;
        int32_t next_value = best;
        for (const auto& step : kSteps) {
            int32_t nx = x + step[0];
            int32_t ny = y + step[1];
            uint32_t neighbour = 0;
            if (!cell_index(state, nx, ny, &neighbour))
                continue;
            int32_t value = static_cast<int8_t>(RangeMap_Get(nx, ny));
            if (value >= 0 && value < next_value) {
                next_value = value;
                next_x = nx;
                next_y = ny;
            }
        }
        if (next_x < 0)
            return 0;
        // Values fall strictly from at most 127, so the walk cannot circle.
        best = next_value;
        x = next_x;
        y = next_y;
    }
    return 0;
}
