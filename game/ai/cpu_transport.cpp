#include "game/ai/cpu_transport.h"

#include "game/ai/cpu_build_pending.h"
#include "game/ai/cpu_finders_pending.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/units.h"
#include "game/shell/data/native_presentation.h"

using namespace rules;

namespace {

// The whole-map flood, the pick penalties, the distance of a nearby enemy.
constexpr int32_t kWholeMapMoves = 110;
constexpr int32_t kOtherUnitPenalty = 256;
constexpr int32_t kNoEnemyPenalty = 512;
constexpr int32_t kEnemyNear = 5;
constexpr int32_t kNoBest = 0x7FFF;
constexpr uint8_t kSeaBit = 0x20;
constexpr uint16_t kTargetXMask = 0x3F;

BattleState& state()
{
    return battle();
}

int8_t value_in(const uint8_t* layer, int32_t x, int32_t y)
{
    return static_cast<int8_t>(layer[state().map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x)]);
}

} // namespace

int AiTransport_PickFootUnit(int16_t* out)
{
    BattleState& s = state();
    UnitRecord& transport = *s.acting_unit;
    if (transport.type >= kUnitTypeCount || (Ov000_gUnitStats[transport.type].kind_flags & kSeaBit) != 0)
        return 0;
    RangeMap_FillMoves(transport.x, transport.y, transport.type, AiActingUnit_GetSearchMovement(), 0);
    const MapHeader& header = *s.map_header_ptr;
    const uint8_t* range = s.map_grid_ptr->range_marks;
    int32_t best = kNoBest;
    uint32_t chosen = 0;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            int32_t value = static_cast<int8_t>(s.range_rows[y][x]);
            uint32_t slot = s.map_grid_ptr->visible_units[s.map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x)];
            if (value < 0 || slot == 0 || Unit_IsCurrentPlayers(slot) != 1)
                continue;
            const UnitRecord& foot = s.units_ptr[slot];
            if ((foot.type != kTypeFoot && foot.type != kTypeHeavyFoot) || gAiTransportsSentToUnit[slot % 64] != 0)
                continue;
            int32_t score = value;
            bool fetched = (slot & kTargetXMask) == (transport.computer_target & kTargetXMask)
                && (foot.computer_order & kAiTransportComing) != 0;
            if (!fetched)
                score += kOtherUnitPenalty;
            if (Ai_HasEnemyWithin(x, y, kEnemyNear) == 0)
                score += kNoEnemyPenalty;
            if (score <= best) {
                best = score;
                chosen = slot;
            }
        }
    }
    if (chosen == 0) {
        transport.computer_target = static_cast<uint16_t>(transport.computer_target | kTargetXMask);
        return 0;
    }
    UnitRecord& foot = s.units_ptr[chosen];
    gAiTransportsSentToUnit[chosen % 64] = static_cast<uint8_t>(gAiTransportsSentToUnit[chosen % 64] + 1);
    transport.computer_target = static_cast<uint16_t>((transport.computer_target & ~kTargetXMask) | (chosen % 64));
    foot.computer_order |= kAiTransportComing;
    int32_t goalX = foot.x;
    int32_t goalY = foot.y;
    if ((foot.computer_target & kTargetXMask) != kAiTargetNoX) {
        int32_t tx = foot.computer_target & 0x3F;
        int32_t ty = (foot.computer_target >> 6) & 0x3F;
        const uint8_t* marks = s.map_grid_ptr->ai_maps[kAiMarksLayer];
        RangeMap_SetBuffer(s.map_grid_ptr->ai_maps[kAiMarksLayer]);
        RangeMap_FillMoves(tx, ty, transport.type, kWholeMapMoves, 0);
        RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
        RangeMap_FillMoves(foot.x, foot.y, transport.type, gAiTurnState[kAiUsableMovement], 0);
        int32_t limit = value_in(marks, foot.x, foot.y);
        if (limit >= 0) {
            int32_t lowest = limit;
            for (int32_t y = 0; y < header.height; ++y) {
                for (int32_t x = 0; x < header.width; ++x) {
                    int32_t toGoal = value_in(marks, x, y);
                    if (value_in(range, x, y) < 0 || toGoal < 0 || toGoal > lowest)
                        continue;
                    lowest = toGoal;
                    goalX = x;
                    goalY = y;
                }
            }
        }
    }
    out[0] = static_cast<int16_t>(goalX);
    out[1] = static_cast<int16_t>(goalY);
    return 1;
}
