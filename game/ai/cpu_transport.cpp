/*
 * Decides where the computer player's transports of foot units drive, wait and set down their
 * first cargo. The routines work on battle().acting_unit: they flood movement ranges into byte
 * layers of the map grid, scan the cells for the best one, and either order an action or, for the
 * fetch pick, hand back a goal cell. The bound range buffer is shared, so a routine that floods a
 * spare layer binds range_marks again afterwards. Counts per foot unit and claims per site are
 * raised before the order, because AiUnit_PerformAction leaves by exception.
 */
#include "game/ai/cpu_transport.h"

#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_build_pickers.h"
#include "game/ai/cpu_data.h"
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_foot.h"
#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_marks.h"
#include "game/ai/cpu_move.h"
#include "game/ai/cpu_playback.h"
#include "game/ai/cpu_sea.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_threat.h"
#include "game/ai/cpu_tiles.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/units.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

#include <algorithm>

using namespace ai_cpu;
using namespace rules;

// How many transports are on their way to each own unit (by slot modulo 64).
CpuTransportState cpu_transport_state;
// Cleared at the start of every computer turn too.
KEST_MODULE_RESET(Subsystem, Ai_ClearTransportsSentToUnit)

namespace {

// The whole-map flood, the pick penalties, the distance of a nearby enemy.
constexpr int32_t kOtherUnitPenalty = 256;
// Range values are signed bytes, at most 127, so the two penalties sort candidates into bands
// before distance counts. A unit already being fetched with no enemy near scores at least 512 and
// loses to another with one near, at most 256 + 127 = 383.
constexpr int32_t kNoEnemyPenalty = 512;
constexpr int32_t kEnemyNear = 5;
constexpr uint16_t kTargetXMask = 0x3F;

// Reads the byte as signed, so 128 to 255 come out negative, which the callers take as out of
// reach. The cell must lie on the map, since nothing here checks it.
int8_t value_in(const uint8_t* layer, int32_t x, int32_t y)
{
    return static_cast<int8_t>(layer[battle().map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x)]);
}

} // namespace

// Scores the own foot units in the transport's search range by range value plus penalties; the
// lowest wins, and the last one scanned wins a tie. The goal is that unit's cell, or a cell nearer
// its target if it has one. out is written only when the answer is 1.
int AiTransport_PickFootUnit(int16_t* out)
{
    BattleState& s = battle();
    UnitRecord& transport = *s.acting_unit;
    if (transport.type >= kUnitTypeCount
        || (presentation_tables.Ov000_gUnitStats[transport.type].kind_flags & kDomainSea) != 0)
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
            if ((foot.type != kTypeFoot && foot.type != kTypeHeavyFoot)
                || cpu_transport_state.gAiTransportsSentToUnit[slot % 64] != 0)
                continue;
            int32_t score = value;
            // Here the low six bits of computer_target hold a unit slot modulo 64, not a column:
            // slot 70 is kept as 6. The flag on the foot unit must agree before the transport
            // counts it as its earlier choice.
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
    cpu_transport_state.gAiTransportsSentToUnit[chosen % 64]
        = static_cast<uint8_t>(cpu_transport_state.gAiTransportsSentToUnit[chosen % 64] + 1);
    transport.computer_target = static_cast<uint16_t>((transport.computer_target & ~kTargetXMask) | (chosen % 64));
    foot.computer_order |= kAiTransportComing;
    int32_t goalX = foot.x;
    int32_t goalY = foot.y;
    // Two floods for the transport's type are combined: one from the foot unit's target over the
    // whole map, kept in the marks layer, and one from the foot unit's cell with the transport's
    // movement this turn. A cell in both is one move from the pick-up, with a known distance left
    // to the target.
    if ((foot.computer_target & kTargetXMask) != kAiTargetNoX) {
        int32_t tx = foot.computer_target & 0x3F;
        int32_t ty = (foot.computer_target >> 6) & 0x3F;
        const uint8_t* marks = s.map_grid_ptr->ai_maps[kAiMarksLayer];
        RangeMap_SetBuffer(s.map_grid_ptr->ai_maps[kAiMarksLayer]);
        RangeMap_FillMoves(tx, ty, transport.type, kWholeMapMoves, 0);
        // Without this the next flood would overwrite the marks layer. That flood also replaces
        // the transport's own range, so the scan below reads distances from the foot unit through
        // range.
        RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
        RangeMap_FillMoves(foot.x, foot.y, transport.type, cpu_turn_state.gAiTurnState[kAiUsableMovement], 0);
        int32_t limit = value_in(marks, foot.x, foot.y);
        // A negative limit means the target's flood did not get to the foot unit, whose own cell
        // then stays the goal. Otherwise lowest can only fall: from 14 a cell at 9 is taken, then
        // one at 11 is passed over.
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

namespace {

constexpr uint8_t kCaptureNear = 0x80;
constexpr uint8_t kCaptureNearMechBit = 0x40;

// The mark sits in the top two bits of the 16-bit target, above the column in bits 0 to 5 and the
// row in bits 6 to 11: 0x4000 gives 1.
uint32_t target_mark(const UnitRecord& unit)
{
    return (unit.computer_target >> 14) & 3u;
}

uint32_t danger(int32_t x, int32_t y)
{
    const MapGrid& grid = *battle().map_grid_ptr;
    return static_cast<uint32_t>(grid.ai_maps[kDirectThreatLayer][cell_of(x, y)])
        + grid.ai_maps[kIndirectThreatLayer][cell_of(x, y)];
}

SiteEntry* site_of(int32_t x, int32_t y)
{
    uint8_t index = battle().map_grid_ptr->site_index[cell_of(x, y)];
    return index < kSiteListSize ? &battle().sites_ptr[index] : nullptr;
}

// AiTurn_RunQueue zeroes kAiUnitFlags before each unit's routine, so this permission does not
// carry over from one unit to the next.
bool claimed_allowed()
{
    return (cpu_turn_state.gAiTurnState[kAiUnitFlags] & kUnitFlagClaimedAllowed) != 0;
}

bool site_free(int32_t x, int32_t y)
{
    SiteEntry* site = site_of(x, y);
    return claimed_allowed() || site == nullptr || site->claims == 0;
}

void add_claim(int32_t x, int32_t y)
{
    if (SiteEntry* site = site_of(x, y))
        site->claims = static_cast<uint8_t>(site->claims + 1);
}

// Packs column and row into six bits each, so (5, 3) becomes 5 + 3 * 64 = 197. Bits outside
// kAiTargetCellBits survive.
void set_cell_target(UnitRecord& unit, int32_t x, int32_t y)
{
    unit.computer_target
        = static_cast<uint16_t>((unit.computer_target & ~kAiTargetCellBits) | (x & 0x3F) | (y & 0x3F) << 6);
}

// Added to the range value of a drop cell, where the highest sum wins: a base at 4 makes 84 and
// beats an airport at 9, which makes 49.
int32_t unload_bonus(uint32_t kind)
{
    switch (kind) {
    case kKindHq: return 100;
    case kKindBase: return 80;
    case kKindSilo: return 60;
    case kKindAirport: return 40;
    case kKindPort:
    case kKindTower: return 20;
    default: return 0;
    }
}

// Extra distance charged to a site, where the lowest sum wins, the reverse of unload_bonus: an HQ
// at 9 counts 9 and beats a port at 6, which counts 10.
int32_t head_bonus(uint32_t kind)
{
    switch (kind) {
    case kKindHq: return 0;
    case kKindBase:
    case kKindSilo: return 2;
    case kKindAirport: return 3;
    case kKindPort:
    case kKindTower: return 4;
    default: return 6;
    }
}

uint32_t kind_at(int32_t x, int32_t y)
{
    return attribute_kind(battle().map_grid_ptr->terrain[cell_of(x, y)]);
}

} // namespace

// Looks through the own foot units in slot order for one to fetch, and for an empty cell where
// both can meet: within the transport's whole-map flood and within one move of the foot unit. A
// later unit that passes the distance test and has such a cell replaces the earlier choice. No
// order is given when none qualifies.
void AiEmptyTransport_GoToFootUnit()
{
    BattleState& s = battle();
    UnitRecord& transport = *s.acting_unit;
    if (transport.cargo[0] != 0)
        return;
    const MapHeader& header = *s.map_header_ptr;
    uint8_t* distance = s.map_grid_ptr->ai_maps[kAiMarksLayer];
    uint8_t* capture = s.map_grid_ptr->ai_maps[kCaptureMapLayer];
    RangeMap_SetBuffer(distance);
    RangeMap_FillMoves(transport.x, transport.y, transport.type, kWholeMapMoves, 1);
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    // One more than the usable movement, so a distance below reach fits this turn's move: with 6
    // points a cell at 6 does, and one at 7 does not.
    int32_t reach = Unit_GetUsableMovement(&transport) + 1;
    int32_t best = kLargest;
    uint32_t chosenSlot = 0;
    int32_t chosenX = -1;
    int32_t chosenY = -1;
    uint32_t first = s.current_first_slot;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer && slot < kUnitSlotCount; ++slot) {
        UnitRecord& foot = s.units_ptr[slot];
        if ((foot.type != kTypeFoot && foot.type != kTypeHeavyFoot)
            || cpu_transport_state.gAiTransportsSentToUnit[slot % 64] != 0
            || (foot.computer_order & kAiLandmassClaim) != 0)
            continue;
        uint32_t mark = target_mark(foot);
        if (transport.type == kTypeApc && mark != 1)
            continue;
        if (transport.type == kTypeTCopter && mark == 0)
            continue;
        int32_t moves = Player_GetUnitMoveRange(s.current_player, foot.type);
        int32_t toFoot = value_in(distance, foot.x, foot.y);
        bool busy = false;
        if (toFoot < reach + moves
            && (func_020a507c(foot.x, foot.y, 2 * moves - 1) == 1
                || func_020a50d4(foot.x, foot.y, foot.type, moves) == 1)) {
            // Such a unit is ranked by a fixed distance, whatever its real one. With reach 7 and
            // moves 3 it counts as 10, so it passes the next test only while best is 7 or more,
            // that is, while no meeting cell within this turn's move is held.
            busy = true;
            toFoot = reach + moves;
        }
        // The foot unit can come at most its own move to meet the transport. With best 4 and moves
        // 3, a unit at 8 is skipped before the costly flood, and one at 7 is still tried.
        if (best + moves < toFoot)
            continue;
        RangeMap_FillMoves(foot.x, foot.y, foot.type, moves, 1);
        bool footHasTarget = (foot.computer_target & kTargetXMask) != kAiTargetNoX;
        if (footHasTarget) {
            RangeMap_SetBuffer(capture);
            RangeMap_FillMoves(transport.x, transport.y, transport.type, kWholeMapMoves, 0);
            RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
            if (value_in(capture, transport.x, transport.y) < 0)
                continue;
        }
        int32_t keptD = kLargest;
        int32_t keptX = kLargest;
        int32_t cellX = -1;
        int32_t cellY = -1;
        for (int32_t y = 0; y < header.height; ++y) {
            for (int32_t x = 0; x < header.width; ++x) {
                int32_t d = value_in(distance, x, y);
                uint32_t cell = cell_of(x, y);
                // The transport's own cell can pass as empty, because AiTurn_RunQueue takes the
                // acting unit off visible_units. Capture sites are left out, so the transport does
                // not park on one.
                if (range_at(x, y) < 0 || d < 0 || s.map_grid_ptr->visible_units[cell] != 0
                    || Ai_IsTransportStopTile(transport.type, x, y) != 1 || Map_IsSiloOrCapturableTile(x, y) == 1)
                    continue;
                uint32_t attribute = s.map_grid_ptr->terrain[cell];
                if (cpu_data_state.gTerrainFactoryKind[attribute_kind(attribute)] != 0
                    && Unit_IsTileOwnedByTeam(s.acting_slot, attribute) == 1)
                    continue;
                int32_t x2 = footHasTarget ? (value_in(capture, x, y) < 0 ? kLargest : value_in(capture, x, y)) : 0;
                bool byX = footHasTarget && d < reach && keptD < reach;
                bool take = byX ? x2 <= keptX : d <= keptD;
                if (take) {
                    keptD = d;
                    keptX = x2;
                    cellX = x;
                    cellY = y;
                }
            }
        }
        if (cellX < 0)
            continue;
        chosenSlot = slot;
        chosenX = cellX;
        chosenY = cellY;
        // A busy unit gets here only with best at reach or above, so best becomes reach and the
        // order below takes the move-toward branch.
        best = busy ? std::min(best, reach) : value_in(distance, cellX, cellY);
    }
    if (chosenSlot == 0)
        return;
    cpu_transport_state.gAiTransportsSentToUnit[chosenSlot % 64]
        = static_cast<uint8_t>(cpu_transport_state.gAiTransportsSentToUnit[chosenSlot % 64] + 1);
    if (best >= reach)
        AiUnit_MoveTowardTile(chosenX, chosenY);
    else
        AiUnit_PerformAction(static_cast<int16_t>(chosenX), static_cast<int16_t>(chosenY), kAiActionWait, 0, 0);
}

// Marks the cells within two foot moves of own bases, leaving out a base held by a unit that has
// already acted, then heads for the nearest marked cell where the transport may stop. With no such
// cell it gives no order.
void AiEmptyTransport_WaitNearBase()
{
    BattleState& s = battle();
    UnitRecord& transport = *s.acting_unit;
    if (transport.cargo[0] != 0)
        return;
    const MapHeader& header = *s.map_header_ptr;
    uint8_t* near = s.map_grid_ptr->ai_maps[kAiMarksLayer];
    RangeMap_SetBuffer(near);
    RangeMap_Fill(255);
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            uint32_t cell = cell_of(x, y);
            uint32_t attribute = s.map_grid_ptr->terrain[cell];
            uint32_t slot = s.map_grid_ptr->visible_units[cell];
            if (attribute_kind(attribute) != kKindBase || attribute_owner(attribute) != s.current_player)
                continue;
            if (slot != 0 && (s.units_ptr[slot].flags & kFlagActed) != 0)
                continue;
            RangeMap_FillMoves(x, y, kTypeFoot, 2, 1);
            // Each flood reuses range_marks, so its cells are copied out before the next base.
            // Where bases overlap the later value stays, but only its sign is read.
            for (int32_t cy = 0; cy < header.height; ++cy)
                for (int32_t cx = 0; cx < header.width; ++cx)
                    if (range_at(cx, cy) >= 0)
                        near[cell_of(cx, cy)] = s.range_rows[cy][cx];
        }
    }
    RangeMap_FillMoves(transport.x, transport.y, transport.type, kWholeMapMoves, 1);
    int32_t best = kLargest;
    int32_t bestX = -1;
    int32_t bestY = -1;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            int32_t v = range_at(x, y);
            if (v < 0 || value_in(near, x, y) < 0 || s.map_grid_ptr->visible_units[cell_of(x, y)] != 0)
                continue;
            if (Ai_CanEndMoveAt(x, y) != 1 || Ai_IsTileNeededByAlly(x, y) == 1 || v > best)
                continue;
            best = v;
            bestX = x;
            bestY = y;
        }
    }
    if (bestX >= 0)
        AiUnit_MoveTowardTile(bestX, bestY);
}

// Keeps to the stored site while it is reachable, capturable, empty and free. Otherwise the stored
// cell is cleared and the whole map is searched for the free site with the lowest range value plus
// head_bonus, which is stored and claimed.
void AiLoadedTransport_HeadForSite()
{
    BattleState& s = battle();
    UnitRecord& transport = *s.acting_unit;
    RangeMap_FillMoves(transport.x, transport.y, transport.type, kWholeMapMoves, 0);
    int32_t tx = transport.computer_target & 0x3F;
    int32_t ty = (transport.computer_target >> 6) & 0x3F;
    if (tx != kAiTargetNoX && on_map(tx, ty) && range_at(tx, ty) >= 0 && Map_IsSiloOrCapturableTile(tx, ty) == 1
        && s.map_grid_ptr->visible_units[cell_of(tx, ty)] == 0 && site_free(tx, ty)) {
        add_claim(tx, ty);
        AiUnit_MoveTowardTile(tx, ty);
    }
    transport.computer_target = static_cast<uint16_t>(transport.computer_target | kAiTargetCellBits);
    const MapHeader& header = *s.map_header_ptr;
    int32_t best = kLargest;
    int32_t bestX = -1;
    int32_t bestY = -1;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            int32_t v = range_at(x, y);
            if (v < 0 || Map_IsSiloOrCapturableTile(x, y) != 1 || !site_free(x, y))
                continue;
            int32_t sum = v + head_bonus(kind_at(x, y));
            if (sum <= best) {
                best = sum;
                bestX = x;
                bestY = y;
            }
        }
    }
    if (bestX < 0)
        return;
    add_claim(bestX, bestY);
    set_cell_target(transport, bestX, bestY);
    AiUnit_MoveTowardTile(bestX, bestY);
}

// Works in two passes: the first drops the cargo straight onto a capture site, the second, for
// foot cargo only, onto a cell marked as near one. The transport stops beside the drop cell, and
// the action carries the direction from that stop to it. The site is stored as the cargo's target,
// not the transport's.
void AiTransport_UnloadForCapture()
{
    BattleState& s = battle();
    UnitRecord& transport = *s.acting_unit;
    if (transport.cargo[0] == 0)
        return;
    UnitRecord& cargo = s.units_ptr[transport.cargo[0]];
    RangeMap_FillUnitMoves(&transport);
    // The cargo lands next to the transport, so the cells bordering its range are added as
    // candidates: a drop cell need not be one the transport can enter.
    RangeMap_MarkAdjacentTiles(kRingMark);
    const MapHeader& header = *s.map_header_ptr;
    // Keeps the highest sum; on equal sums a lower or equal danger replaces the kept cell.
    struct Choice {
        int32_t sum = -1;
        uint32_t danger = 0;
        int16_t site[2] = { 0, 0 };
        int16_t stand[2] = { 0, 0 };
        bool found = false;
    };
    auto offer = [](Choice& choice, int32_t sum, uint32_t d, int16_t sx, int16_t sy, const int16_t* stand) {
        if (choice.found && (sum < choice.sum || (sum == choice.sum && d > choice.danger)))
            return;
        choice = Choice { sum, d, { sx, sy }, { stand[0], stand[1] }, true };
    };
    Choice onto;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            int32_t v = range_at(x, y);
            if (v < 0 || s.map_grid_ptr->visible_units[cell_of(x, y)] != 0 || Map_IsSiloOrCapturableTile(x, y) != 1)
                continue;
            int16_t stand[2] = { 0, 0 };
            if (AiUnit_FindStandTileNextTo(x, y, stand) != 1)
                continue;
            if (!claimed_allowed() && Ai_IsCaptureSiteTaken(x, y) == 1)
                continue;
            offer(onto, v + unload_bonus(kind_at(x, y)), danger(x, y), static_cast<int16_t>(x), static_cast<int16_t>(y),
                stand);
        }
    }
    if (onto.found) {
        set_cell_target(cargo, onto.site[0], onto.site[1]);
        add_claim(onto.site[0], onto.site[1]);
        AiUnit_PerformAction(onto.stand[0], onto.stand[1], kAiActionUnload,
            static_cast<uint8_t>(Tile_GetDirection(onto.stand[0], onto.stand[1], onto.site[0], onto.site[1])), 0);
    }
    if (cargo.type != kTypeFoot && cargo.type != kTypeHeavyFoot)
        return;
    uint8_t needBit = cargo.type == kTypeFoot ? kCaptureNear : kCaptureNearMechBit;
    int32_t radius = cargo.type == kTypeFoot ? 3 : 2;
    const uint8_t* capture = s.map_grid_ptr->ai_maps[kCaptureMapLayer];
    Choice next;
    int16_t nextSite[2] = { 0, 0 };
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            int32_t v = range_at(x, y);
            if (v < 0 || s.map_grid_ptr->visible_units[cell_of(x, y)] != 0)
                continue;
            int16_t stand[2] = { 0, 0 };
            if (AiUnit_FindStandTileNextTo(x, y, stand) != 1 || (capture[cell_of(x, y)] & needBit) == 0)
                continue;
            int16_t site[2] = { static_cast<int16_t>(x), static_cast<int16_t>(y) };
            if (claimed_allowed()) {
                if (Map_IsSiloOrCapturableTile(x, y) != 1)
                    continue;
            } else if (Ai_FindCaptureSiteNear(x, y, radius, site) != 1) {
                continue;
            }
            // Repeats the acceptance test of offer and must run before it, because offer changes
            // next. If the two tests came apart, nextSite could belong to a different drop cell
            // than next.stand.
            bool better = !next.found || v + unload_bonus(kind_at(x, y)) > next.sum
                || (v + unload_bonus(kind_at(x, y)) == next.sum && danger(x, y) <= next.danger);
            offer(next, v + unload_bonus(kind_at(x, y)), danger(x, y), static_cast<int16_t>(x), static_cast<int16_t>(y),
                stand);
            if (better) {
                nextSite[0] = site[0];
                nextSite[1] = site[1];
            }
        }
    }
    if (!next.found)
        return;
    // nextSite is the cell the cargo is to capture and next.site the cell where it lands, so the
    // unload direction below uses the latter.
    set_cell_target(cargo, nextSite[0], nextSite[1]);
    add_claim(nextSite[0], nextSite[1]);
    AiUnit_PerformAction(next.stand[0], next.stand[1], kAiActionUnload,
        static_cast<uint8_t>(Tile_GetDirection(next.stand[0], next.stand[1], next.site[0], next.site[1])), 0);
}
