#include "game/ai/cpu_search.h"

#include "game/ai/cpu_domains.h"
#include "game/ai/cpu_profile.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_turn.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/combat.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

#include <algorithm>

using namespace ai_cpu;
using namespace rules;

CpuSearchState cpu_search_state;

namespace {

using namespace ai_domain;

// Came-from directions of a frontier step.
constexpr uint8_t kDirEnd = 0;
constexpr uint8_t kDirStart = 1;
constexpr uint8_t kDirUp = 2; // y - 1
constexpr uint8_t kDirDown = 3; // y + 1
constexpr uint8_t kDirLeft = 4; // x - 1
constexpr uint8_t kDirRight = 5; // x + 1
// Search budget of a foot unit before the profile's factor.
constexpr int32_t kFootSearchMoves = 4;
// Daily fuel burnt besides the air fuel change: stealth, air units and the diving sub, others.
constexpr int32_t kDailyFuelStealth = 8;
constexpr int32_t kDailyFuelAir = 5;
constexpr int32_t kDailyFuelOther = 1;
// A candidate cell that holds no value of a range map.
constexpr int32_t kLowestReachNone = 111;
// Bit 7 of the AI order byte: the unit's landmass is claimed, its search is not limited.
constexpr uint8_t kOrderLandmassClaim = 0x80;
// Bit 4 of the AI order byte: far search.
constexpr uint8_t kOrderFarSearch = 0x10;

// Marks a search as running for its lifetime. A search started inside another would overwrite the frontiers the
// outer one is reading: it is refused (and faults in a debug build).
class SearchScope {
public:
    SearchScope()
        : nested_(cpu_search_state.search_running)
    {
#ifndef NDEBUG
        if (nested_)
            port_task_fault("computer player search started inside another search");
#endif
        cpu_search_state.search_running = true;
    }
    ~SearchScope()
    {
        if (nested_)
            return;
        cpu_search_state.search_running = false;
        restore_size();
    }
    SearchScope(const SearchScope&) = delete;
    SearchScope& operator=(const SearchScope&) = delete;

    bool refused() const
    {
        return nested_;
    }

    // Width and height back into the record: the movement fill bounds its steps by them.
    static void restore_size()
    {
        const MapHeader& header = *battle().map_header_ptr;
        search.width = static_cast<uint8_t>(header.width);
        search.height = static_cast<uint8_t>(header.height);
    }

private:
    bool nested_;
};

// The terrain kind of a cell inside the map.
TerrainKind terrain_kind_at(uint32_t x, uint32_t y)
{
    const MapGrid& grid = *battle().map_grid_ptr;
    return attribute_kind(grid.terrain[grid.row_starts[y] + x]);
}

// The slot on the viewer's unit layer at a cell inside the map.
uint32_t visible_slot(int32_t x, int32_t y)
{
    uint32_t index = 0;
    if (!cell_index(battle(), x, y, &index))
        return 0;
    return battle().map_grid_ptr->visible_units[index];
}

// The step cost of a terrain kind for the searched type; an impassable kind costs 255.
uint32_t kind_cost(uint32_t kind)
{
    return static_cast<uint8_t>(search.cost[attribute_kind(kind)]);
}

// The generation loop: Step is called as step(source, direction, nx, ny, write) and appends to write.
struct Frontier {
    SearchEntry* entries;
    uint32_t count;

    bool full() const { return count >= kSearchPassLimit; }
    void append(uint8_t x, uint8_t y, uint8_t direction, uint8_t cost)
    {
        if (full())
            return;
        entries[count++] = SearchEntry { x, y, direction, cost };
    }
};

// Runs the generations from the start step; answers 1 when a step answered 1 (the search ends), else 0.
template <class Step> int run_generations(int32_t x, int32_t y, uint8_t start_cost, Step&& step)
{
    search.queue_a[0] = SearchEntry { static_cast<uint8_t>(x), static_cast<uint8_t>(y), kDirStart, start_cost };
    search.queue_a[1].came_from = kDirEnd;
    bool read_a = true;
    for (;;) {
        SearchEntry* read = read_a ? search.queue_a : search.queue_b;
        Frontier write { read_a ? search.queue_b : search.queue_a, 0 };
        read_a = !read_a;
        if (read[0].came_from == kDirEnd)
            return 0;
        for (uint32_t index = 0; index < kSearchQueueSize && read[index].came_from != kDirEnd; ++index) {
            const SearchEntry source = read[index];
            const uint8_t came = source.came_from;
            // Directions in the order up, down, left, right, never straight back.
            const bool up = came == kDirStart || came == kDirUp || came == kDirLeft || came == kDirRight;
            const bool down = came == kDirStart || came == kDirDown || came == kDirLeft || came == kDirRight;
            const bool left = came == kDirStart || came == kDirUp || came == kDirDown || came == kDirLeft;
            const bool right = came == kDirStart || came == kDirUp || came == kDirDown || came == kDirRight;
            struct Try {
                bool allowed;
                uint8_t direction;
                int32_t dx, dy;
            };
            const Try tries[4] = {
                { up, kDirUp, 0, -1 },
                { down, kDirDown, 0, 1 },
                { left, kDirLeft, -1, 0 },
                { right, kDirRight, 1, 0 },
            };
            for (const Try& t : tries) {
                if (!t.allowed)
                    continue;
                // Taken as unsigned: -1 lies outside.
                uint32_t nx = static_cast<uint8_t>(source.x + t.dx);
                uint32_t ny = static_cast<uint8_t>(source.y + t.dy);
                if (nx >= search.width || ny >= search.height)
                    continue;
                // A full write frontier drops the step before any step kind looks at the candidate: its tile test
                // does not run either.
                if (write.full())
                    continue;
                if (step(source, t.direction, nx, ny, write) != 0)
                    return 1;
            }
            write.entries[write.count].came_from = kDirEnd;
        }
        write.entries[write.count].came_from = kDirEnd;
    }
}

// The step kinds: each tries one candidate cell from a source step and appends it to the next generation; 1 ends
// the search (its tile test answered 1).

// The step of the search over several turns: a step past the turn's points forfeits what is left of them.
int MoveSearch_TryStepOverTurns(MapGrid& grid, int32_t per_turn, const SearchEntry& source, uint8_t direction,
    uint32_t nx, uint32_t ny, Frontier& out)
{
    const uint32_t c = kind_cost(terrain_kind_at(nx, ny));
    const int32_t total = static_cast<int32_t>(source.cost + c);
    if (total > search.movement_points)
        return 0;
    const int32_t turn = grid.ai_maps[0][grid.row_starts[source.y] + source.x];
    const int32_t boundary = per_turn * turn;
    int32_t cost = total;
    int32_t new_turn = turn;
    if (total > boundary) {
        // The points left over in this turn are forfeited.
        cost = boundary + static_cast<int32_t>(c);
        new_turn = turn + 1;
    }
    uint8_t& mark = grid.range_marks[grid.row_starts[ny] + nx];
    const int32_t held = static_cast<int8_t>(mark);
    if (held >= 0 && held <= cost)
        return 0;
    mark = static_cast<uint8_t>(cost);
    grid.ai_maps[0][grid.row_starts[ny] + nx] = static_cast<uint8_t>(new_turn);
    out.append(static_cast<uint8_t>(nx), static_cast<uint8_t>(ny), direction, static_cast<uint8_t>(cost));
    return 0;
}

// The plain step: the tile test sees the candidate before its cost is held against the budget.
int MoveSearch_TryStep(MoveSearchPredicate test, uint32_t type, const SearchEntry& source, uint8_t direction,
    uint32_t nx, uint32_t ny, Frontier& out)
{
    // Quirk: the cost is held against the budget only when the step is expanded, so cells one step beyond the
    // reachable area are tested too.
    if (source.cost > search.movement_points)
        return 0;
    if (test != nullptr && test(static_cast<int32_t>(nx), static_cast<int32_t>(ny), type) == 1)
        return 1;
    uint32_t cost = std::min<uint32_t>(255, source.cost + kind_cost(terrain_kind_at(nx, ny)));
    out.append(static_cast<uint8_t>(nx), static_cast<uint8_t>(ny), direction, static_cast<uint8_t>(cost));
    return 0;
}

// The step within the budget: a candidate beyond it is dropped before the tile test.
int MoveSearch_TryStepInCost(MoveSearchPredicate test, uint32_t type, const SearchEntry& source, uint8_t direction,
    uint32_t nx, uint32_t ny, Frontier& out)
{
    const int32_t cost = static_cast<int32_t>(source.cost + kind_cost(terrain_kind_at(nx, ny)));
    if (cost > search.movement_points)
        return 0;
    if (test != nullptr && test(static_cast<int32_t>(nx), static_cast<int32_t>(ny), type) == 1)
        return 1;
    out.append(static_cast<uint8_t>(nx), static_cast<uint8_t>(ny), direction, static_cast<uint8_t>(cost));
    return 0;
}

// The Mech's step: one per cell, only onto terrain a Mech can enter.
int MoveSearch_TryMechStep(MoveSearchPredicate test, uint32_t type, const SearchEntry& source, uint8_t direction,
    uint32_t nx, uint32_t ny, Frontier& out)
{
    if (UnitType_CanEnterTerrain(kTypeHeavyFoot, terrain_kind_at(nx, ny)) == 0)
        return 0;
    if (source.cost >= search.movement_points)
        return 0;
    if (test != nullptr && test(static_cast<int32_t>(nx), static_cast<int32_t>(ny), type) == 1)
        return 1;
    out.append(static_cast<uint8_t>(nx), static_cast<uint8_t>(ny), direction, static_cast<uint8_t>(source.cost + 1));
    return 0;
}

// Shared preparation of the find searches.
void prepare_find(uint32_t type, int32_t budget, bool load_costs)
{
    search.movement_points = static_cast<int16_t>(std::clamp(budget, int32_t { INT16_MIN }, int32_t { INT16_MAX }));
    search.enemy_blocks = static_cast<uint16_t>(Player_GetUnitMoveRange(battle().current_player, type));
    search.team = static_cast<uint8_t>(type);
    if (load_costs)
        MoveSearch_LoadMoveCosts(UnitType { type });
}

// Usable movement of the acting unit held in the turn state.
int32_t turn_usable_movement()
{
    return cpu_turn_state.gAiTurnState[kAiUsableMovement];
}

// The limited search budget of a unit when its search is limited, else -1.
int32_t limited_budget(const UnitRecord* unit, int32_t moves)
{
    if ((cpu_turn_state.gAiTurnState[kAiDomainLow] & kOwnNaval) == 0)
        return -1;
    if ((stats_of(unit->type).kind_flags & kDomainGround) == 0)
        return -1;
    if ((unit->computer_order & kOrderLandmassClaim) != 0)
        return -1;
    int32_t m = unit->type == kTypeFoot || unit->type == kTypeHeavyFoot ? kFootSearchMoves : moves;
    int32_t f = (unit->computer_order & kOrderFarSearch) != 0 ? cpu_profile_state.gAiProfile->searchMoveFar
                                                              : cpu_profile_state.gAiProfile->searchMoveNear;
    return std::min(m * f, kAiSearchMaxBudget);
}

} // namespace

void RangeMap_FillMovesOverTurns(int32_t x, int32_t y, uint32_t type, int32_t budget)
{
    BattleState& s = battle();
    MapGrid& grid = *s.map_grid_ptr;
    RangeMap_SetBuffer(grid.ai_maps[0]);
    RangeMap_Fill(kRangeUnreached);
    RangeMap_SetBuffer(grid.range_marks);
    RangeMap_Fill(kRangeUnreached);
    uint32_t start = 0;
    if (!cell_index(s, x, y, &start))
        return;
    SearchScope scope;
    if (scope.refused())
        return;
    search.movement_points = static_cast<int16_t>(std::clamp(budget, int32_t { INT16_MIN }, int32_t { INT16_MAX }));
    const int32_t per_turn = Player_GetUnitMoveRange(s.current_player, type);
    search.enemy_blocks = static_cast<uint16_t>(per_turn);
    MoveSearch_LoadMoveCosts(UnitType { type });
    grid.range_marks[start] = 0;
    grid.ai_maps[0][start] = 0;
    run_generations(
        x, y, 0, [&](const SearchEntry& source, uint8_t direction, uint32_t nx, uint32_t ny, Frontier& out) {
            return MoveSearch_TryStepOverTurns(grid, per_turn, source, direction, nx, ny, out);
        });
}

int MoveSearch_FindTile(int32_t x, int32_t y, uint32_t type, int32_t budget)
{
    SearchScope scope;
    if (scope.refused())
        return 0;
    prepare_find(type, budget, true);
    const MoveSearchPredicate test = cpu_search_state.data_0229e174;
    return run_generations(
        x, y, 0, [&](const SearchEntry& source, uint8_t direction, uint32_t nx, uint32_t ny, Frontier& out) {
            return MoveSearch_TryStep(test, type, source, direction, nx, ny, out);
        });
}

int func_020a5cc8(int32_t x, int32_t y, uint32_t type, int32_t budget)
{
    SearchScope scope;
    if (scope.refused())
        return 0;
    prepare_find(type, budget, true);
    const MoveSearchPredicate test = cpu_search_state.data_0229e174;
    return run_generations(
        x, y, 0, [&](const SearchEntry& source, uint8_t direction, uint32_t nx, uint32_t ny, Frontier& out) {
            return MoveSearch_TryStepInCost(test, type, source, direction, nx, ny, out);
        });
}

int MoveSearch_FindTileByMechSteps(int32_t x, int32_t y, uint32_t type, int32_t steps)
{
    SearchScope scope;
    if (scope.refused())
        return 0;
    prepare_find(type, steps, false);
    const MoveSearchPredicate test = cpu_search_state.data_0229e174;
    return run_generations(
        x, y, 0, [&](const SearchEntry& source, uint8_t direction, uint32_t nx, uint32_t ny, Frontier& out) {
            return MoveSearch_TryMechStep(test, type, source, direction, nx, ny, out);
        });
}

int Ai_HasEnemyWithinMoves(int32_t x, int32_t y, uint32_t type, int32_t budget)
{
    cpu_search_state.data_0229e174 = Tile_HasEnemyUnit;
    if (Tile_HasEnemyUnit(x, y, type) == 1)
        return 1;
    return func_020a5cc8(x, y, type, budget);
}

int func_020a50d4(int32_t x, int32_t y, uint32_t type, int32_t budget)
{
    cpu_search_state.data_0229e174 = Ai_CanDamageEnemyAtTile;
    return MoveSearch_FindTile(x, y, type, budget);
}

int func_020a507c(int32_t x, int32_t y, int32_t steps)
{
    cpu_search_state.data_0229e174 = Ai_IsFreeCaptureSiteTile;
    if (Ai_IsFreeCaptureSiteTile(x, y, 0) == 1)
        return 1;
    return MoveSearch_FindTileByMechSteps(x, y, 0, steps);
}

int Tile_HasEnemyUnit(int32_t x, int32_t y, uint32_t)
{
    uint32_t slot = visible_slot(x, y);
    if (slot == 0)
        return 0;
    return team_of(slot_owner(slot)) != own_team() ? 1 : 0;
}

int Ai_CanDamageEnemyAtTile(int32_t x, int32_t y, uint32_t type)
{
    uint32_t slot = visible_slot(x, y);
    if (slot == 0 || team_of(slot_owner(slot)) == own_team())
        return 0;
    return UnitType_BestBaseDamage(type, battle().units_ptr[slot].type) > 1 ? 1 : 0;
}

int Ai_IsFreeCaptureSiteTile(int32_t x, int32_t y, uint32_t)
{
    if (Map_IsSiloOrCapturableTile(x, y) == 0)
        return 0;
    uint32_t slot = visible_slot(x, y);
    if (slot == 0)
        return 1;
    return slot_owner(slot) == battle().current_player && battle().units_ptr[slot].type > kTypeHeavyFoot ? 1 : 0;
}

int AiUnit_HasFuelForTile(int32_t x, int32_t y, int32_t move_per_turn)
{
    const BattleState& s = battle();
    const UnitRecord& unit = *s.acting_unit;
    const uint8_t flags = stats_of(unit.type).kind_flags;
    if ((flags & (kDomainAir | kDomainSea)) == 0)
        return 1;
    // The range value as a signed byte: an unreached cell (255) reads -1.
    const int32_t v = static_cast<int8_t>(RangeMap_Get(x, y));
    if (v == 0)
        return 1;
    // Quirk: a movement per turn of 0 takes the divider's division-by-zero result (-1 nights).
    const int32_t extra_turns = HwDiv32(v - 1, move_per_turn);
    const int32_t left = static_cast<int32_t>(unit_fuel(unit)) - Player_GetFuelRate(s.current_player) * v;
    int32_t k = kDailyFuelOther;
    if (unit.type == kTypeStealth)
        k = kDailyFuelStealth;
    else if ((flags & kDomainAir) != 0 || unit.type == kTypeSub)
        k = kDailyFuelAir;
    const int32_t daily = Player_GetAirFuelChange(s.current_player, unit.type) + k;
    return left >= extra_turns * daily ? 1 : 0;
}

int32_t AiTile_GetLowestAdjacentReach(int32_t x, int32_t y)
{
    int32_t lowest = kLowestReachNone;
    uint32_t index = 0;
    for (const auto& d : kNeighboursUpDownLeftRight) {
        if (!cell_index(battle(), x + d[0], y + d[1], &index))
            continue;
        const int32_t v = static_cast<int8_t>(RangeMap_Get(x + d[0], y + d[1]));
        if (v >= 0 && v <= kAiSearchMaxBudget && v < lowest)
            lowest = v;
    }
    return lowest;
}

int32_t Ai_CountReachableAdjacentTiles(int32_t x, int32_t y)
{
    const int32_t usable = turn_usable_movement();
    int32_t count = 0;
    uint32_t index = 0;
    for (const auto& d : kNeighboursUpDownLeftRight) {
        if (!cell_index(battle(), x + d[0], y + d[1], &index))
            continue;
        const int32_t v = static_cast<int8_t>(RangeMap_Get(x + d[0], y + d[1]));
        if (v >= 0 && v <= usable)
            ++count;
    }
    return count;
}

int32_t AiUnit_GetSearchMovement(const UnitRecord* unit)
{
    int32_t budget = limited_budget(unit, Unit_GetUsableMovement(unit));
    return budget < 0 ? kAiSearchMaxBudget : budget;
}

int32_t AiActingUnit_GetSearchMovement()
{
    int32_t budget = limited_budget(battle().acting_unit, turn_usable_movement());
    return budget < 0 ? kAiSearchMaxBudget : budget;
}

int32_t AiUnit_GetUnloadMovement(UnitRecord* unit)
{
    if (unit->type == 0)
        return kAiSearchMaxBudget;
    BattleState& s = battle();
    UnitRecord* saved = s.acting_unit;
    s.acting_unit = unit;
    int32_t budget = limited_budget(unit, turn_usable_movement());
    s.acting_unit = saved;
    return budget < 0 ? kAiUnloadDefault : (budget * 3) >> 2;
}

void AiActingUnit_MarkAttackRange(int32_t moves)
{
    const BattleState& s = battle();
    const UnitRecord& unit = *s.acting_unit;
    RangeMap_FillMoves(unit.x, unit.y, unit.type, moves, 0);
    int32_t rings = UnitType_GetAttackKind(unit.type) == kAttackIndirect ? GetUnitMaxRange(s.current_player, unit.type)
                                                                         : stats_of(unit.type).attack_kind;
    for (int32_t i = 0; i < rings; ++i)
        RangeMap_MarkAdjacentTiles(static_cast<uint32_t>(kAiReachRing + i));
}

void port_cpu_search_reset()
{
    cpu_search_state = CpuSearchState {};
}
KEST_MODULE_RESET(Subsystem, port_cpu_search_reset)
