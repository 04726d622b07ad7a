#include "game/rules/range_map.h"

#include "game/rules/co_modifiers.h"
#include "game/rules/funds.h"
#include "game/rules/map_objects.h"
#include "game/rules/powers.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_shared.h"
#include "game/rules/transport.h"
#include "game/rules/two_front.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"

#include <algorithm>
#include <cstring>

using namespace rules;

MoveSearchState search;
MoveSearchState* const data_027c0758 = &search;

namespace {

// Came-from codes of a frontier entry.
constexpr uint8_t kCameEnd = 0;
constexpr uint8_t kCameStart = 1;
constexpr uint8_t kCameUp = 2; // entered by a step y - 1
constexpr uint8_t kCameDown = 3; // y + 1
constexpr uint8_t kCameLeft = 4; // x - 1
constexpr uint8_t kCameRight = 5; // x + 1
// The combat class past kClassNoAttack.
constexpr int32_t kClassNoAttackSpecial = 10;
// Movement-cost tables (9 rows of 32 signed bytes, kMoveCostTableSize) per mode.
constexpr uint32_t kMoveCostModes = 4;
constexpr uint32_t kPowerStates = 3;
// The CO whose command keeps the fuel rate at 1 in snow.
constexpr uint32_t kCoSnowFuel = 4;
// Attack preview marks.
constexpr uint8_t kAttackMark = 0x40;

// A movement-cost table when it is long enough to hold all nine rows, else null.
const int8_t* move_cost_table(const uint8_t* table)
{
    return Co_BoundTableLength(table) >= kMoveCostTableSize ? reinterpret_cast<const int8_t*>(table) : nullptr;
}

// The default table: CO record 0, power state 0, mode 0.
const int8_t* default_move_costs()
{
    return move_cost_table(co_tables.gCoTable[0].levels[0].tables[0]);
}

// The range-map byte of cell (x, y), or null outside the map or where no row is set.
uint8_t* range_cell(const BattleState& state, int32_t x, int32_t y)
{
    const MapHeader& header = *state.map_header_ptr;
    if (x < 0 || y < 0 || x >= header.width || y >= header.height || y >= static_cast<int32_t>(kMapMaxSide))
        return nullptr;
    uint8_t* row = state.range_rows[y];
    return row == nullptr ? nullptr : row + x;
}

// A player's team; 0 for a number outside 1..4.
uint32_t team_or_none(const BattleState& state, uint32_t player)
{
    return is_player(player) ? state.players_ptr[player].team : 0;
}

// A CO bonus of the current player for a unit type in a power state: its commanding CO's, averaged with its tag
// partner's (halved by an arithmetic shift) when it has one.
int32_t current_player_bonus(
    int32_t (*bonus_of)(uint32_t, uint32_t, uint32_t, uint32_t), uint32_t type, uint32_t power_state)
{
    const BattleState& state = battle();
    uint32_t player = state.current_player;
    int32_t bonus = bonus_of(player, 0, power_state, type);
    if (is_player(player) && co_id(state.players_ptr[player].co_slot[1]) != 0)
        bonus = (bonus + bonus_of(player, 1, power_state, type)) >> 1;
    return bonus;
}

// Directions a frontier entry steps on to, by came-from code: never back the way it came, and a sideways arrival
// (left or right) also keeps stepping up and down. Bit 0 up, 1 down, 2 left, 3 right.
constexpr uint8_t kStepUpBit = 1;
constexpr uint8_t kStepDownBit = 2;
constexpr uint8_t kStepLeftBit = 4;
constexpr uint8_t kStepRightBit = 8;
constexpr uint8_t kStepsByCame[6] = {
    0, // kCameEnd
    kStepUpBit | kStepDownBit | kStepLeftBit | kStepRightBit, // kCameStart
    kStepUpBit | kStepLeftBit | kStepRightBit, // kCameUp
    kStepDownBit | kStepLeftBit | kStepRightBit, // kCameDown
    kStepUpBit | kStepDownBit | kStepLeftBit, // kCameLeft
    kStepUpBit | kStepDownBit | kStepRightBit, // kCameRight
};

// One flood-fill step from the entry's cell (RangeMap_QueueStep). Everything the step reads but the range map
// and the queues is held here, so that writes to the map's bytes need not reload it.
struct FillPass {
    uint8_t* rows[kMapMaxSide];
    const uint16_t* row_starts;
    const uint8_t* terrain;
    const uint8_t* visible;
    const PlayerRecord* players;
    uint8_t cost_of[kTerrainKindCount];
    int32_t movement_points;
    bool enemy_blocks;
    uint8_t team;
    uint8_t width;
    uint8_t height;
    SearchEntry* write;
    uint32_t written;

    void step(const SearchEntry& from, const uint8_t* here, uint8_t code, int32_t dx, int32_t dy)
    {
        uint8_t nx = static_cast<uint8_t>(from.x + dx);
        uint8_t ny = static_cast<uint8_t>(from.y + dy);
        if (nx >= width || ny >= height)
            return;
        uint8_t* there_row = rows[ny];
        if (there_row == nullptr)
            return;
        uint32_t cell = row_starts[ny] + nx;
        int32_t cost = static_cast<int8_t>(here[from.x]) + cost_of[attribute_kind(terrain[cell])];
        uint8_t& there = there_row[nx];
        if (cost >= there || cost > movement_points || written >= kSearchPassLimit)
            return;
        if (enemy_blocks) {
            uint32_t slot = visible[cell];
            if (slot != 0 && players[slot_owner(slot)].team != team)
                return;
        }
        write[written++] = SearchEntry { nx, ny, code, static_cast<uint8_t>(cost) };
        there = static_cast<uint8_t>(cost);
    }
};

// The flood over a working copy of the map bordered by one cell all round, for the usual range map (the header's
// sizes, one block of rows apart from the layers read): the same passes, in the same order, with the same queue
// limit, give the same map. Border cells and cells of units that block cost more than any value can beat, so a step
// needs no bounds or unit test; the range map receives the working copy at the end.
class PaddedFlood {
public:
    // False, with nothing done, when the range map is not laid out as above.
    bool run(const BattleState& state, int32_t x, int32_t y)
    {
        const MapHeader& header = *state.map_header_ptr;
        const MapGrid& grid = *state.map_grid_ptr;
        const uint32_t width = header.width;
        const uint32_t height = header.height;
        if (width == 0 || width > kMapMaxSide || height == 0 || height > kMapMaxSide || search.width != width
            || search.height != height)
            return false;
        uint8_t* base = state.range_rows[0];
        for (uint32_t row = 0; row < height; ++row)
            if (base == nullptr || state.range_rows[row] != base + row * width)
                return false;
        if (overlaps(base, width * height, grid.terrain, sizeof(grid.terrain))
            || overlaps(base, width * height, grid.visible_units, sizeof(grid.visible_units)))
            return false;

        const uint32_t stride = width + 2;
        std::memset(value_, kRangeUnreached, sizeof(value_));
        std::fill(std::begin(enter_), std::end(enter_), kNoEntry);
        const bool blocks = search.enemy_blocks != 0;
        for (uint32_t row = 0; row < height; ++row) {
            const uint32_t cells = grid.row_starts[row];
            int16_t* enter = &enter_[(row + 1) * stride + 1];
            for (uint32_t column = 0; column < width; ++column) {
                enter[column] = static_cast<uint8_t>(search.cost[attribute_kind(grid.terrain[cells + column])]);
                const uint32_t slot = grid.visible_units[cells + column];
                if (blocks && slot != 0 && state.players_ptr[slot_owner(slot)].team != search.team)
                    enter[column] = kNoEntry;
            }
        }
        value_[(y + 1) * stride + x + 1] = kRangeStart;

        const int32_t points = search.movement_points;
        const int32_t offsets[4] = { -static_cast<int32_t>(stride), static_cast<int32_t>(stride), -1, 1 };
        const uint8_t codes[4] = { kCameUp, kCameDown, kCameLeft, kCameRight };
        Entry* read = queue_a_;
        Entry* write = queue_b_;
        read[0] = Entry { static_cast<uint16_t>((y + 1) * stride + x + 1), kCameStart };
        uint32_t count = 1;
        while (count != 0) {
            uint32_t written = 0;
            for (uint32_t index = 0; index < count; ++index) {
                const Entry entry = read[index];
                const int32_t here = static_cast<int8_t>(value_[entry.cell]);
                const uint8_t steps = kStepsByCame[entry.came_from];
                // Every side is looked at, the way back counting as not taken: no branch on the came-from code.
                for (uint32_t side = 0; side < 4; ++side) {
                    const uint32_t next = static_cast<uint32_t>(entry.cell + offsets[side]);
                    const int32_t cost = here + enter_[next];
                    const uint8_t there = value_[next];
                    const bool taken
                        = ((steps >> side) & 1u) & (cost < there) & (cost <= points) & (written < kSearchPassLimit);
                    write[written] = Entry { static_cast<uint16_t>(next), codes[side] };
                    value_[next] = taken ? static_cast<uint8_t>(cost) : there;
                    written += taken ? 1 : 0;
                }
            }
            std::swap(read, write);
            count = written;
        }

        for (uint32_t row = 0; row < height; ++row)
            std::memcpy(base + row * width, &value_[(row + 1) * stride + 1], width);
        return true;
    }

private:
    static constexpr uint32_t kSide = kMapMaxSide + 2;
    // The entering cost of a border cell or of a cell an enemy unit blocks: above any sum a range value can beat.
    static constexpr int16_t kNoEntry = 0x400;

    struct Entry {
        uint16_t cell;
        uint8_t came_from;
    };

    static bool overlaps(const uint8_t* a, size_t a_size, const uint8_t* b, size_t b_size)
    {
        const uintptr_t a_start = reinterpret_cast<uintptr_t>(a);
        const uintptr_t b_start = reinterpret_cast<uintptr_t>(b);
        return a_start < b_start + b_size && b_start < a_start + a_size;
    }

    uint8_t value_[kSide * kSide];
    int16_t enter_[kSide * kSide];
    Entry queue_a_[kSearchQueueSize];
    Entry queue_b_[kSearchQueueSize];
};

// The module's work record (no reset: every flood writes it before it reads it).
struct RangeMapWorkState {
    // The working copy of the padded flood.
    PaddedFlood padded_flood;
};
RangeMapWorkState range_work;

// The flood itself, from the start entry in queue A over the range map set to 255 with 0 at the start.
void flood(BattleState& state, int32_t x, int32_t y)
{
    if (range_work.padded_flood.run(state, x, y))
        return;
    FillPass pass;
    std::copy(std::begin(state.range_rows), std::end(state.range_rows), pass.rows);
    pass.row_starts = state.map_grid_ptr->row_starts;
    pass.terrain = state.map_grid_ptr->terrain;
    pass.visible = state.map_grid_ptr->visible_units;
    pass.players = state.players_ptr;
    std::memcpy(pass.cost_of, search.cost, sizeof(pass.cost_of));
    pass.movement_points = search.movement_points;
    pass.enemy_blocks = search.enemy_blocks != 0;
    pass.team = search.team;
    pass.width = search.width;
    // Rows past the last range-map row are never stepped on, whatever height the map header gives.
    pass.height = static_cast<uint8_t>(std::min<uint32_t>(search.height, kMapMaxSide));
    bool read_a = true;
    for (;;) {
        const SearchEntry* read = read_a ? search.queue_a : search.queue_b;
        pass.write = read_a ? search.queue_b : search.queue_a;
        pass.written = 0;
        if (read[0].came_from == kCameEnd)
            return;
        for (uint32_t index = 0; index < kSearchQueueSize && read[index].came_from != kCameEnd; ++index) {
            const SearchEntry entry = read[index];
            // Entries only stand on cells of rows that are set: the start cell's, or a stepped-on one's.
            const uint8_t* here = pass.rows[entry.y];
            uint8_t steps = entry.came_from < std::size(kStepsByCame) ? kStepsByCame[entry.came_from] : 0;
            if (steps & kStepUpBit)
                pass.step(entry, here, kCameUp, 0, -1);
            if (steps & kStepDownBit)
                pass.step(entry, here, kCameDown, 0, 1);
            if (steps & kStepLeftBit)
                pass.step(entry, here, kCameLeft, -1, 0);
            if (steps & kStepRightBit)
                pass.step(entry, here, kCameRight, 1, 0);
        }
        pass.write[pass.written].came_from = kCameEnd;
        read_a = !read_a;
    }
}

// Marks, row by row, the negative neighbours (left, right, above, below) of each cell holding a value >= 0 other
// than the mark: the pass for a map wider than the working copy of RangeMap_MarkAdjacentTiles.
void mark_adjacent_in_order(BattleState& state, uint8_t value_mark)
{
    const MapHeader& header = *state.map_header_ptr;
    const int32_t height = std::min<int32_t>(header.height, kMapMaxSide);
    const int32_t width = header.width;
    auto mark_if_negative = [value_mark](uint8_t& cell) {
        if (static_cast<int8_t>(cell) < 0)
            cell = value_mark;
    };
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = state.range_rows[y];
        if (row == nullptr)
            continue;
        uint8_t* above = y > 0 ? state.range_rows[y - 1] : nullptr;
        uint8_t* below = y + 1 < height ? state.range_rows[y + 1] : nullptr;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t value = row[x];
            if (static_cast<int8_t>(value) < 0 || value == value_mark)
                continue;
            if (x > 0)
                mark_if_negative(row[x - 1]);
            if (x + 1 < width)
                mark_if_negative(row[x + 1]);
            if (above != nullptr)
                mark_if_negative(above[x]);
            if (below != nullptr)
                mark_if_negative(below[x]);
        }
    }
}

} // namespace

// --- Range maps --------------------------------------------------------------------------------------------------

void RangeMap_SetBuffer(uint8_t* buffer)
{
    BattleState& state = battle();
    const MapHeader& header = *state.map_header_ptr;
    for (uint32_t y = 0; y < kMapMaxSide; ++y)
        state.range_rows[y] = y < header.height ? buffer + state.map_grid_ptr->row_starts[y] : nullptr;
    search.width = static_cast<uint8_t>(header.width);
    search.height = static_cast<uint8_t>(header.height);
}

void RangeMap_Fill(uint32_t value)
{
    BattleState& state = battle();
    const MapHeader& header = *state.map_header_ptr;
    for (uint32_t y = 0; y < header.height && y < kMapMaxSide; ++y)
        if (state.range_rows[y] != nullptr)
            std::memset(state.range_rows[y], static_cast<uint8_t>(value), header.width);
}

uint8_t RangeMap_Get(int32_t x, int32_t y)
{
    const uint8_t* cell = range_cell(battle(), x, y);
    return cell == nullptr ? kRangeUnreached : *cell;
}

void RangeMap_FillMoves(int32_t x, int32_t y, uint32_t type, int32_t points, uint32_t enemy_blocks)
{
    BattleState& state = battle();
    search.movement_points = static_cast<int16_t>(std::clamp(points, int32_t { INT16_MIN }, int32_t { INT16_MAX }));
    search.enemy_blocks = static_cast<uint16_t>(type == kTypeSpecial ? 0 : enemy_blocks);
    search.team = static_cast<uint8_t>(team_or_none(state, state.viewing_player));
    RangeMap_Fill(kRangeUnreached);
    MoveSearch_LoadMoveCosts(UnitType { type });

    uint8_t* start = range_cell(state, x, y);
    if (start == nullptr)
        return;
    search.queue_a[0] = SearchEntry { static_cast<uint8_t>(x), static_cast<uint8_t>(y), kCameStart, 0 };
    search.queue_a[1].came_from = kCameEnd;
    *start = kRangeStart;

    flood(state, x, y);
}

void RangeMap_FillUnitMoves(const UnitRecord* unit)
{
    RangeMap_FillMoves(unit->x, unit->y, unit->type, Unit_GetMovePoints(unit), 1);
}

void RangeMap_FillDiamond(int32_t x, int32_t y, int32_t r, uint32_t value)
{
    if (r < 0)
        return;
    BattleState& state = battle();
    const MapHeader& header = *state.map_header_ptr;
    int32_t first_row = std::max<int64_t>(0, int64_t { y } - r);
    int32_t last_row = static_cast<int32_t>(std::min<int64_t>(int64_t { header.height } - 1, int64_t { y } + r));
    for (int32_t row = first_row; row <= last_row; ++row) {
        int64_t reach = int64_t { r } - (row > y ? row - y : y - row);
        int32_t first = static_cast<int32_t>(std::max<int64_t>(0, x - reach));
        int32_t last = static_cast<int32_t>(std::min<int64_t>(int64_t { header.width } - 1, x + reach));
        for (int32_t column = first; column <= last; ++column)
            if (uint8_t* cell = range_cell(state, column, row))
                *cell = static_cast<uint8_t>(value);
    }
}

void RangeMap_MarkAttackRange(int32_t x, int32_t y, const UnitRecord* unit)
{
    const BattleState& state = battle();
    uint32_t owner = slot_owner(slot_of(state, unit));
    int32_t range = GetUnitMaxRange(owner, unit->type);
    RangeMap_FillDiamond(x, y, range, 1);
    if (range != 1 && unit->type < kUnitTypeCount)
        RangeMap_FillDiamond(x, y, presentation_tables.Ov000_gUnitStats[unit->type].attack_kind - 1, kRangeUnreached);
}

void RangeMap_MarkDirectAttackRange()
{
    BattleState& state = battle();
    const MapHeader& header = *state.map_header_ptr;
    const MapGrid& grid = *state.map_grid_ptr;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            uint8_t* cell = range_cell(state, x, y);
            if (cell == nullptr)
                continue;
            uint8_t value = *cell;
            bool source = static_cast<int8_t>(value) >= 0 && value != kAttackMark
                && (value == 0 || grid.visible_units[grid.row_starts[y] + x] == 0);
            if (!source)
                continue;
            for (const auto& d : kNeighboursLeftRightUpDown) {
                uint8_t* next = range_cell(state, x + d[0], y + d[1]);
                if (next != nullptr && *next != kAttackMark)
                    *next = static_cast<uint8_t>((*next + 1) | kAttackMark);
            }
        }
    }
    for (int32_t y = 0; y < header.height; ++y)
        for (int32_t x = 0; x < header.width; ++x)
            if (uint8_t* cell = range_cell(state, x, y); cell != nullptr && !(*cell & kAttackMark))
                *cell = kRangeUnreached;
}

void RangeMap_MarkAdjacentTiles(uint32_t mark)
{
    BattleState& state = battle();
    const MapHeader& header = *state.map_header_ptr;
    const uint8_t value_mark = static_cast<uint8_t>(mark);
    const uint32_t height = std::min<uint32_t>(header.height, kMapMaxSide);
    const uint32_t width = header.width;
    if (width > kMapMaxSide) {
        mark_adjacent_in_order(state, value_mark);
        return;
    }
    // A cell holding a value >= 0 other than the mark marks its negative neighbours. Marking turns a negative cell
    // into the mark, which is no source either, so the sources are those of the map before the pass and a negative
    // cell is marked exactly when one of its neighbours is one: each row can be worked out on its own.
    constexpr uint32_t kSide = kMapMaxSide + 2;
    uint8_t source[kSide * kSide] = {};
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = state.range_rows[y];
        if (row == nullptr)
            continue;
        uint8_t* sources = &source[(y + 1) * kSide + 1];
        for (uint32_t x = 0; x < width; ++x)
            sources[x] = (static_cast<int8_t>(row[x]) >= 0) & (row[x] != value_mark);
    }
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = state.range_rows[y];
        if (row == nullptr)
            continue;
        const uint8_t* sources = &source[(y + 1) * kSide + 1];
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* at = sources + x;
            const uint8_t near = at[-1] | at[1] | at[-static_cast<int32_t>(kSide)] | at[kSide];
            const uint8_t value = row[x];
            row[x] = ((static_cast<int8_t>(value) < 0) & (near != 0)) ? value_mark : value;
        }
    }
}

int Unit_CanAttackDirect(const UnitRecord* unit)
{
    if (unit->type >= kUnitTypeCount)
        return 0;
    if (presentation_tables.Ov000_gUnitStats[unit->type].direct_without_ammo == 1)
        return 1;
    uint32_t owner = slot_owner(slot_of(battle(), unit));
    return GetUnitMaxRange(owner, unit->type) <= 1 && unit_ammo(*unit) != 0 ? 1 : 0;
}

int Unit_CanAttackIndirect(const UnitRecord* unit)
{
    uint32_t owner = slot_owner(slot_of(battle(), unit));
    return GetUnitMaxRange(owner, unit->type) != 1 && unit_ammo(*unit) != 0 ? 1 : 0;
}

// --- Movement points and costs -------------------------------------------------------------------------------------

int32_t UnitType_GetMovement(uint32_t type)
{
    return type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[type].movement : 0;
}

int32_t GetCoMoveBonus(uint32_t player, uint32_t slot, uint32_t power_state, uint32_t type)
{
    const BattleState& state = battle();
    if (state.rules.co_effects_on == 0 || type >= kUnitTypeCount || !is_player(player) || slot > 1)
        return 0;
    uint32_t category = presentation_tables.Ov000_gUnitStats[type].unit_class;
    if (category == kCategoryNoModifiers)
        return 0;
    uint32_t co = co_id(state.players_ptr[player].co_slot[slot]);
    int32_t bonus = Co_GetClassModifier(co, power_state, category, kCoClassMovement);
    if (category != 0)
        bonus
            += Co_GetClassModifier(co, power_state, static_cast<uint32_t>(GetUnitCombatClass(type)), kCoClassMovement);
    return bonus + MovementBoost(player, slot, type);
}

int32_t GetUnitMoveBonus(uint32_t player, uint32_t type)
{
    if (!is_player(player))
        return 0;
    return GetCoMoveBonus(player, 0, power_state(battle().players_ptr[player]), type);
}

int32_t GetUnitMovement(uint32_t player, uint32_t type)
{
    return UnitType_GetMovement(type) + GetUnitMoveBonus(player, type);
}

int32_t Player_GetUnitMoveRange(uint32_t player, uint32_t type)
{
    return UnitType_GetMovement(type) + GetCoMoveBonus(player, 0, 0, type);
}

int32_t CurrentPlayer_GetUnitMoveRange(uint32_t type, uint32_t power_state)
{
    return UnitType_GetMovement(type) + current_player_bonus(GetCoMoveBonus, type, power_state);
}

int32_t CurrentPlayer_GetUnitMaxRange(uint32_t type, uint32_t power_state)
{
    return (type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[type].max_range : 0)
        + current_player_bonus(GetCoRangeBonus, type, power_state);
}

int32_t GetUnitBaseMaxRange(uint32_t player, uint32_t type)
{
    return (type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[type].max_range : 0)
        + GetCoRangeBonus(player, 0, 0, type);
}

int32_t GetUnitCombatClass(uint32_t type)
{
    uint8_t attack = type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[type].attack_kind : 0;
    if (attack > 1)
        return kClassIndirect;
    if (attack == 1)
        return kClassDirect;
    return type == kTypeBlackBomb || type == kTypeSpecial ? kClassNoAttackSpecial : kClassNoAttack;
}

int32_t Player_GetFuelRate(uint32_t player)
{
    const BattleState& state = battle();
    if (state.rules.co_effects_on != 0 && is_player(player)
        && co_id(state.players_ptr[player].co_slot[0]) == kCoSnowFuel)
        return 1;
    return state.map_header_ptr->weather == kWeatherSnow ? 2 : 1;
}

int32_t Unit_GetMovePoints(const UnitRecord* unit)
{
    uint32_t owner = slot_owner(slot_of(battle(), unit));
    int32_t by_fuel = HwDiv32(static_cast<int32_t>(unit_fuel(*unit)), Player_GetFuelRate(owner));
    return std::min(GetUnitMovement(owner, unit->type), by_fuel);
}

int32_t Unit_GetUsableMovement(const UnitRecord* unit)
{
    uint32_t player = battle().current_player;
    int32_t by_fuel = HwDiv32(static_cast<int32_t>(unit_fuel(*unit)), Player_GetFuelRate(player));
    return std::min(GetUnitMovement(player, unit->type), by_fuel);
}

void MoveSearch_LoadMoveCosts(UnitType type)
{
    const BattleState& state = battle();
    const int8_t* table = nullptr;
    uint32_t viewer = state.viewing_player;
    if (is_player(viewer)) {
        const PlayerRecord& record = state.players_ptr[viewer];
        uint32_t co = state.rules.co_effects_on != 0 ? co_id(record.co_slot[0]) : 0;
        uint32_t level = power_state(record);
        uint32_t mode = record.move_cost_selector;
        if (co < kCoCount && level < kPowerStates && mode < kMoveCostModes)
            table = move_cost_table(co_tables.gCoTable[co].levels[level].tables[mode]);
    }
    // Fixed: a missing table, or one too short for the nine rows, gives the default table's costs rather than
    // bytes read past the table; a movement type past the ninth row cannot enter anything.
    if (table == nullptr)
        table = default_move_costs();
    uint32_t move_type = type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[type].move_type : kMoveTypeCount;
    if (table == nullptr || move_type >= kMoveTypeCount) {
        std::memset(search.cost, 0xFF, sizeof(search.cost));
        return;
    }
    std::memcpy(search.cost, table + move_type * kTerrainKindCount, sizeof(search.cost));
}

int32_t UnitType_GetBaseMoveCost(UnitType type, TerrainKind kind)
{
    const int8_t* table = default_move_costs();
    if (table == nullptr || type >= kUnitTypeCount
        || presentation_tables.Ov000_gUnitStats[type].move_type >= kMoveTypeCount)
        return -1;
    return table[presentation_tables.Ov000_gUnitStats[type].move_type * kTerrainKindCount + attribute_kind(kind)];
}

int UnitType_CanEnterTerrain(UnitType type, TerrainKind kind)
{
    const int8_t* table = default_move_costs();
    if (table == nullptr || type >= kUnitTypeCount
        || presentation_tables.Ov000_gUnitStats[type].move_type >= kMoveTypeCount)
        return 0;
    return table[presentation_tables.Ov000_gUnitStats[type].move_type * kTerrainKindCount + attribute_kind(kind)] > 0
        ? 1
        : 0;
}

// --- Paths ---------------------------------------------------------------------------------------------------

int32_t RangeMap_TracePath(int32_t x, int32_t y, uint8_t* path, uint32_t capacity)
{
    BattleState& state = battle();
    const uint8_t* destination = range_cell(state, x, y);
    // The destination cost is set on every return: the value of (x, y), 0 for a cell off the map.
    state.destination_cost = destination != nullptr ? *destination : 0;
    if (path == nullptr || capacity == 0)
        return -1;
    path[0] = kStepEnd;
    // Fixed: a cell the search did not reach is no destination of a move; a way back through a reached neighbour
    // would walk the unit onto a cell it cannot enter or beyond its movement, so the trace gives no path.
    if (destination == nullptr || *destination == kRangeUnreached)
        return -1;
    const uint32_t limit = std::min(kPathMaxSteps, capacity - 1);
    uint32_t count = 0;
    int32_t cx = x, cy = y;
    uint8_t value = *destination;
    // Fixed: a terrain of cost 0 beside the start gives its cell the start's value 0, and the trace ended there: the
    // path did not begin at the unit's cell, and the computer player's playback refused it. Where the acting unit
    // (whose cell the fill began at) stands on a cell of value 0, the trace ends there only, going on through other
    // cells of value 0 by their least neighbours as everywhere.
    const UnitRecord* acting = state.acting_unit;
    const uint8_t* start = acting != nullptr ? range_cell(state, acting->x, acting->y) : nullptr;
    const auto at_start = [&] {
        return value == kRangeStart
            && (start == nullptr || *start != kRangeStart || (cx == acting->x && cy == acting->y));
    };
    while (!at_start()) {
        // Fixed: the path holds at most `limit` steps. Where a terrain costs 0, neighbours share a value and the
        // trace may walk back and forth between them; a way back longer than the path ends the trace with an
        // empty path instead of writing past it.
        if (count == limit) {
            path[0] = kStepEnd;
            return -1;
        }
        // Neighbours in the order E, W, N, S, and the step that leads from each back to the current cell.
        const int32_t nx[4] = { cx + 1, cx - 1, cx, cx };
        const int32_t ny[4] = { cy, cy, cy - 1, cy + 1 };
        const uint8_t back[4] = { kStepWest, kStepEast, kStepSouth, kStepNorth };
        uint8_t values[4];
        uint8_t least = kRangeUnreached;
        for (uint32_t side = 0; side < 4; ++side) {
            const uint8_t* cell = range_cell(state, nx[side], ny[side]);
            values[side] = cell == nullptr ? kRangeUnreached : *cell;
            least = std::min(least, values[side]);
        }
        uint32_t candidates[4];
        uint32_t found = 0;
        for (uint32_t side = 0; side < 4; ++side)
            if (values[side] == least)
                candidates[found++] = side;
        uint32_t pick = 0;
        if (found == 2)
            pick = (Rng_Next() >> 14) & 1u;
        else if (found == 3)
            pick = static_cast<uint32_t>(HwMod32(static_cast<int32_t>(Rng_Next()), 3));
        else if (found == 4)
            pick = Rng_Next() & 3u;
        const uint32_t side = candidates[pick];
        path[count++] = back[side];
        cx = nx[side];
        cy = ny[side];
        value = least;
    }
    UnitPath_ReverseSteps(path, count, capacity);
    return static_cast<int32_t>(count);
}

int32_t UnitPath_ReverseSteps(uint8_t* path, uint32_t end, uint32_t capacity)
{
    if (path == nullptr || end > kPathMaxSteps || end >= capacity)
        return -1;
    std::reverse(path, path + end);
    path[end] = kStepEnd;
    return 0;
}

int UnitPath_StopAtEnemy(int32_t x, int32_t y, uint32_t type, uint8_t* path, uint32_t end_code, uint32_t capacity)
{
    if (type == kTypeSpecial || path == nullptr || capacity == 0)
        return 0;
    BattleState& state = battle();
    uint32_t team = team_or_none(state, state.current_player);
    int32_t cx = x, cy = y;
    for (uint32_t index = 0; index < capacity; ++index) {
        uint8_t code = path[index];
        int32_t nx = cx, ny = cy;
        switch (code) {
        case kStepWest: --nx; break;
        case kStepEast: ++nx; break;
        case kStepSouth: ++ny; break;
        case kStepNorth: --ny; break;
        default: return 0; // the end of the path (4 or 255), or a stop already written
        }
        uint32_t cell;
        if (cell_index(state, nx, ny, &cell)) {
            uint32_t slot = state.map_grid_ptr->all_units[cell];
            if (slot != 0 && state.players_ptr[slot_owner(slot)].team != team) {
                path[index] = kStepForcedStop;
                if (index + 1 < capacity)
                    path[index + 1] = static_cast<uint8_t>(end_code);
                state.destination_x = static_cast<uint16_t>(cx);
                state.destination_y = static_cast<uint16_t>(cy);
                state.destination_cost = RangeMap_Get(cx, cy);
                return 1;
            }
        }
        cx = nx;
        cy = ny;
    }
    return 0;
}

void PackNibblePairs(const uint8_t* steps, uint8_t* packed)
{
    for (uint32_t i = 0; i < kPackedBytes; ++i)
        packed[i] = static_cast<uint8_t>(steps[2 * i] << 4 | (steps[2 * i + 1] & 15u));
}

void UnpackNibblePairs(const uint8_t* packed, uint8_t* steps)
{
    for (uint32_t i = 0; i < kPackedBytes; ++i) {
        uint8_t high = static_cast<uint8_t>(packed[i] >> 4);
        uint8_t low = static_cast<uint8_t>(packed[i] & 15u);
        steps[2 * i] = high == 15 ? kStepEndAlt : high;
        steps[2 * i + 1] = low == 15 ? kStepEndAlt : low;
    }
}

// --- The acting unit's move ---------------------------------------------------------------------------------------

int ActingUnit_CanMoveTo(int32_t x, int32_t y)
{
    const BattleState& state = battle();
    if ((state.acting_slot & kSlotPlayerMask) != state.current_first_slot || RangeMap_Get(x, y) > kRangeMaxMove)
        return 0;
    uint32_t cell;
    if (!cell_index(state, x, y, &cell))
        return 0;
    uint32_t slot = state.map_grid_ptr->visible_units[cell];
    if (slot == 0 || Tile_HasTransportToBoard(x, y) || Unit_CanJoin(state.acting_unit, &state.units_ptr[slot]))
        return 1;
    const UnitRecord* acting = state.acting_unit;
    if (acting != nullptr && acting->type == kTypeSpecial
        && state.players_ptr[slot_owner(slot)].team != state.players_ptr[slot_owner(state.acting_slot)].team)
        return 1;
    return 0;
}

void ActingUnit_ResetCaptureIfMoved()
{
    BattleState& state = battle();
    if (state.acting_unit == nullptr)
        return;
    if (state.destination_x != state.origin_x || state.destination_y != state.origin_y)
        state.acting_unit->status = static_cast<uint16_t>(state.acting_unit->status & ~kStatusCaptureMask);
}

void ActingUnit_CommitMove()
{
    BattleState& state = battle();
    if (state.acting_unit == nullptr)
        return;
    ActingUnit_ResetCaptureIfMoved();
    state.acting_unit->x = static_cast<uint8_t>(state.destination_x);
    state.acting_unit->y = static_cast<uint8_t>(state.destination_y);
    func_020c8888();
}

void ActingUnit_StartAtDest()
{
    BattleState& state = battle();
    state.origin_x = state.destination_x;
    state.origin_y = state.destination_y;
}

void func_020c8888()
{
    Map_RebuildUnitTiles();
    // The front's rule hooks (screen context slots 16 and 17) are never installed, so only the plain path runs.
    func_020f79a4();
}

void func_020c4018()
{
    func_020c8888();
}

void func_020f79a4() { }

int32_t Unit_GetFuelUsed(const UnitRecord* unit, int32_t cost)
{
    if (unit->type == kTypeSpecial || cost <= 0)
        return 0;
    uint32_t owner = slot_owner(slot_of(battle(), unit));
    int64_t used = int64_t { cost } * Player_GetFuelRate(owner);
    return static_cast<int32_t>(std::min<int64_t>(used, unit_fuel(*unit)));
}

void Unit_SubtractMoveFuel(UnitRecord* unit, int32_t cost)
{
    int32_t used = Unit_GetFuelUsed(unit, cost);
    unit->fuel = static_cast<uint8_t>((unit->fuel & ~kFuelMask) | ((unit_fuel(*unit) - used) & kFuelMask));
}

void port_movement_prepare()
{
    std::memset(&search, 0, sizeof(search));
}
KEST_MODULE_RESET(Rules, port_movement_prepare)

// --- Distances -----------------------------------------------------------------------------------------------

int32_t Map_GetDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    int64_t dx = int64_t { x1 } - x2;
    int64_t dy = int64_t { y1 } - y2;
    return static_cast<int32_t>(std::min<int64_t>((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy), INT32_MAX));
}

int32_t Map_AxisDistanceGap(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    int64_t dx = int64_t { x1 } - x2;
    int64_t dy = int64_t { y1 } - y2;
    int64_t gap = (dx < 0 ? -dx : dx) - (dy < 0 ? -dy : dy);
    return static_cast<int32_t>(std::min<int64_t>(gap < 0 ? -gap : gap, INT32_MAX));
}

namespace {

// Columns filled by RangeMap_FillColumnsBelow.
constexpr int32_t kColumnsBelow = 3;

} // namespace

void RangeMap_FillColumnsBelow(int32_t x, int32_t first_row, uint32_t value)
{
    const MapHeader& header = *rules::battle().map_header_ptr;
    for (int32_t row = static_cast<uint16_t>(first_row); row < header.height; ++row)
        for (int32_t column = 0; column < kColumnsBelow; ++column)
            // A diamond of radius 0 writes the one cell, clipped to the map.
            RangeMap_FillDiamond(x + column, row, 0, value);
}

void RangeMap_FillRowAndColumn(int32_t x, int32_t y, uint32_t value)
{
    const MapHeader& header = *rules::battle().map_header_ptr;
    for (int32_t column = 0; column < header.width; ++column)
        if (column != x)
            RangeMap_FillDiamond(column, y, 0, value);
    for (int32_t row = 0; row < header.height; ++row)
        if (row != y)
            RangeMap_FillDiamond(x, row, 0, value);
}
