/*
 * Brings land units and sea transports together, and finds work for empty boats. A unit that wants
 * to cross boards a transport within reach or marks itself as waiting and walks toward a shore or
 * port; an empty transport looks for such marks, picks one unit and sails to a shore cell that
 * this unit can reach. Without a pickup a black boat turns to damaged units, and finally the
 * transport waits near an own port. Reach is compared between range_marks and the AI layers, so
 * each scan depends on the fills just before it. An action that is handed over ends the routine,
 * so the code behind such a call is the fallback.
 */
#include "game/ai/cpu_sea.h"

#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_build_pickers.h"
#include "game/ai/cpu_build_sites.h"
#include "game/ai/cpu_data.h"
#include "game/ai/cpu_domains.h"
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_foot.h"
#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_marks.h"
#include "game/ai/cpu_move.h"
#include "game/ai/cpu_playback.h"
#include "game/ai/cpu_sea_unload.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_threat.h"
#include "game/ai/cpu_tiles.h"
#include "game/ai/cpu_transport.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/attack.h"
#include "game/rules/combat.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/units.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

using namespace ai_cpu;
using namespace rules;

namespace {

// Fills, marks and limits.
constexpr uint8_t kNoShore = 127;
// A unit counts as damaged at this HP or less: 90 qualifies, 91 does not.
constexpr uint32_t kRepairHp = 90;
constexpr uint32_t kFuelShort = 20;
constexpr int32_t kNearWaiting = 4;
constexpr int32_t kBaseNearPort = 5;
// Range values are signed bytes and end at 127, so this penalty outweighs any difference in
// distance.
constexpr int32_t kNoBasePenalty = 256;
constexpr uint8_t kActionRepair = 24;

// The layers store plain bytes, but a negative value means "not reached". Without the signed cast
// an unreached cell would look like a distant one.
int8_t layer(uint32_t index, int32_t x, int32_t y)
{
    return static_cast<int8_t>(battle().map_grid_ptr->ai_maps[index][cell_of(x, y)]);
}

// The mark sits in the top two bits of computer_target. Value 2 means that the unit waits for a
// sea transport: AiUnit_SeekSeaTransport sets it, AiSeaTransport_GoToFootUnit looks for it, and
// boarding resets it to 0.
uint32_t mark_of(const UnitRecord& unit)
{
    return (unit.computer_target >> 14) & 3u;
}

void set_mark(UnitRecord& unit, uint32_t mark)
{
    unit.computer_target = static_cast<uint16_t>((unit.computer_target & ~kTargetMarkBits) | (mark & 3u) << 14);
}

// The first byte of cargo_rules is not a per-type entry, so cargo type 5, for example, is looked
// up at index 6. An unknown transport or cargo type, or a missing table, means that nothing can be
// carried.
bool can_carry(uint32_t transportType, uint32_t cargoType)
{
    const uint8_t* rules
        = transportType < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[transportType].cargo_rules : nullptr;
    return rules != nullptr && cargoType < kUnitTypeCount && rules[1 + cargoType] != 0;
}

// A unit that may share a shore cell with the transport: no ground domain and not an indirect shooter.
bool harmless_neighbour(const UnitRecord& unit)
{
    return (ai_domain::domain_of(unit.type) & kDomainGround) == 0
        && UnitType_GetAttackKind(unit.type) != kAttackIndirect;
}

template <class Visit> void for_each_cell(Visit visit)
{
    // Cells are visited row by row from the top left. Searches that compare with <= therefore keep
    // the last of several equal cells, those that compare with < the first.
    const MapHeader& header = *battle().map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y)
        for (int32_t x = 0; x < header.width; ++x)
            visit(x, y);
}

void fill_into(uint32_t index, int32_t x, int32_t y, uint32_t type, int32_t points, uint32_t block)
{
    // The fill target is shared state: it is pointed at the AI layer only for this fill and must
    // go back to range_marks, or the next fill would overwrite the layer.
    RangeMap_SetBuffer(battle().map_grid_ptr->ai_maps[index]);
    RangeMap_FillMoves(x, y, type, points, block);
    RangeMap_SetBuffer(battle().map_grid_ptr->range_marks);
}

} // namespace

// Works on the reach filled by the caller and returns the first reached shore in row order, not
// the nearest. When there is none, out is left unchanged.
int AiSeaTransport_FindShoreTile(int16_t* out)
{
    const MapHeader& header = *battle().map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            if (range_at(x, y) >= 0 && is_shore(x, y)) {
                out[0] = static_cast<int16_t>(x);
                out[1] = static_cast<int16_t>(y);
                return 1;
            }
        }
    }
    return 0;
}

// Boards a transport that the unit can reach this turn, or returns with nothing changed but the
// range map. A transport qualifies while its second cargo place is free and its cargo rules admit
// the unit's type.
void AiUnit_BoardSeaTransport()
{
    BattleState& s = battle();
    UnitRecord& me = acting();
    RangeMap_FillUnitMoves(&me);
    uint32_t chosen = 0;
    bool boatChosen = false;
    for_each_cell([&](int32_t x, int32_t y) {
        int8_t v = range_at(x, y);
        uint32_t slot = s.map_grid_ptr->visible_units[cell_of(x, y)];
        if (v < 0 || v > kWholeMapMoves || slot == 0
            || Unit_IsCurrentPlayers(s.map_grid_ptr->all_units[cell_of(x, y)]) != 1)
            return;
        const UnitRecord& transport = s.units_ptr[slot];
        if ((transport.type != kTypeBlackBoat && transport.type != kTypeLander) || transport.cargo[1] != 0
            || !can_carry(transport.type, me.type))
            return;
        // A black boat beats a lander wherever it lies in the scan: once one is chosen, landers
        // are skipped. Among transports of the same type the last one scanned wins.
        bool boat = transport.type == kTypeBlackBoat;
        if (boatChosen && !boat)
            return;
        chosen = slot;
        boatChosen = boat;
    });
    if (chosen == 0)
        return;
    UnitRecord& transport = s.units_ptr[chosen];
    set_mark(me, 0);
    // The mask leaves out bit 2, so this matches orders 2 (0010) and 6 (0110) but not 3 or 10.
    // Such a unit goes over to order 0 when it boards, keeping the other bits of computer_order.
    if ((me.computer_order & 0x0B) == 0x02) {
        me.computer_order = static_cast<uint8_t>(me.computer_order & ~kAiOrderMask);
        me.computer_target = static_cast<uint16_t>(me.computer_target | kAiTargetCellBits);
    }
    set_target_cell(transport, transport.x, transport.y);
    Ai_ClearActingUnitTarget();
    AiUnit_PerformAction(transport.x, transport.y, kAiActionBoard, 0, 0);
}

// Sends a unit to the shore cell where it and a transport meet with the least combined travel, or
// to an own port while no usable transport exists. It returns early when there is no sea to use,
// or when the player neither wants nor has a sea transport.
void AiUnit_SeekSeaTransport()
{
    BattleState& s = battle();
    UnitRecord& me = acting();
    if ((cpu_turn_state.gAiTurnState[kAiDomainLow] & kOwnSeaDomain) == 0)
        return;
    if (AiProfile_WantsSeaTransport() != 1 && Ai_CountUnitsOfType(kTypeLander) == 0
        && Ai_CountUnitsOfType(kTypeBlackBoat) == 0)
        return;
    // The type is checked against the table size before it is used as an index.
    // AiUnit_ClaimLandmass stands last so that it is called only for units that pass all the other
    // tests.
    if ((me.computer_order & kAiLandmassClaim) != 0 || hp_of(me) <= kFitHp || me.type >= kUnitTypeSlots
        || cpu_data_state.gUnitFitsLander[me.type] == 0 || AiUnit_ClaimLandmass() == 1)
        return;
    // Boarding does not come back, so the waiting mark is set only for a unit that found nothing
    // to board now.
    AiUnit_BoardSeaTransport();
    set_mark(me, 2);
    // Only an armed unit gets its own reach stored in kCaptureMapLayer. The later tests of that
    // layer are guarded by armed, because for an unarmed unit it holds something else.
    bool armed = UnitType_GetAttackKind(me.type) != kAttackUnarmed;
    if (armed)
        fill_into(kCaptureMapLayer, me.x, me.y, me.type, kWholeMapMoves, 0);
    // This layer collects, for each shore cell, the shortest travel of any usable transport.
    // Starting at 127 lets every smaller distance replace the entry, and cells still at 127 are
    // skipped later.
    uint8_t* shoreDistance = s.map_grid_ptr->ai_maps[kAiMarksLayer];
    RangeMap_SetBuffer(shoreDistance);
    RangeMap_Fill(kNoShore);
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    bool stored = false;
    uint32_t first = s.current_first_slot;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer && slot < kUnitSlotCount; ++slot) {
        const UnitRecord& transport = s.units_ptr[slot];
        bool lander = transport.type == kTypeLander;
        bool boat = transport.type == kTypeBlackBoat && is_foot(me.type);
        if ((!lander && !boat) || transport.cargo[1] != 0)
            continue;
        // An unarmed unit counts on empty transports only. An armed one also accepts a half-loaded
        // transport, provided that it lies on a cell the unit itself could reach.
        if (!armed && transport.cargo[0] != 0)
            continue;
        if (armed && transport.cargo[0] != 0 && layer(kCaptureMapLayer, transport.x, transport.y) < 0)
            continue;
        RangeMap_FillMoves(transport.x, transport.y, transport.type, kWholeMapMoves, 0);
        for_each_cell([&](int32_t x, int32_t y) {
            int8_t v = range_at(x, y);
            if (v < 0 || !is_shore(x, y) || (armed && layer(kCaptureMapLayer, x, y) < 0))
                return;
            uint32_t cell = cell_of(x, y);
            if (static_cast<int8_t>(shoreDistance[cell]) > v) {
                shoreDistance[cell] = static_cast<uint8_t>(v);
                stored = true;
            }
        });
    }
    // The transport loop has overwritten range_marks, so the unit's own reach has to be filled
    // again before the final scan.
    RangeMap_FillMoves(me.x, me.y, me.type, kWholeMapMoves, 0);
    int32_t best = kLargest;
    int32_t bestX = -1;
    int32_t bestY = -1;
    for_each_cell([&](int32_t x, int32_t y) {
        int8_t v = range_at(x, y);
        if (v < 0)
            return;
        int32_t sum;
        // With transports at hand the sum is the unit's travel plus the nearest transport's: a
        // shore 6 points from the unit and 4 from a lander scores 10 and beats one at 3 + 9 = 12.
        // Without any, only the unit's way to an own port counts.
        if (stored) {
            int8_t other = layer(kAiMarksLayer, x, y);
            if (!is_shore(x, y) || other == static_cast<int8_t>(kNoShore) || other < 0)
                return;
            sum = v + other;
        } else {
            uint32_t kind = attribute_kind(s.map_grid_ptr->terrain[cell_of(x, y)]);
            if (kind != kKindPort || UnitSlot_OwnsTile(s.current_first_slot + 1, x, y) != 1)
                return;
            sum = v;
        }
        if (sum <= best) {
            best = sum;
            bestX = x;
            bestY = y;
        }
    });
    if (bestX >= 0)
        AiUnit_MoveTowardTile(bestX, bestY);
}

// The first cargo place alone decides, so a half-full transport acts as a loaded one and does not
// look for another passenger here.
void AiSeaTransport_Move()
{
    if (acting().cargo[0] != 0)
        AiSeaTransport_MoveLoaded();
    else
        AiSeaTransport_GoToFootUnit();
}

// Looks at the four neighbours of the waiting unit for the shore cell nearest to the transport;
// the unit's own cell is not tried. The caller must have filled range_marks with the transport's
// reach. On failure out[0] is kNoCell and the result is 0.
int AiSeaTransport_FindPickupTile(int32_t x, int32_t y, int16_t* out)
{
    BattleState& s = battle();
    out[0] = kNoCell;
    int32_t best = kLargest;
    for (const auto& step : kNeighboursUpLeftRightDown) {
        int32_t nx = x + step[0];
        int32_t ny = y + step[1];
        uint32_t cell = 0;
        if (!cell_index(s, nx, ny, &cell) || !is_shore(nx, ny))
            continue;
        int8_t v = range_at(nx, ny);
        // Values above kWholeMapMoves are no real travel costs, so a cell that carries one cannot
        // serve as a landing place.
        if (v < 0 || v > kWholeMapMoves)
            continue;
        uint32_t slot = s.map_grid_ptr->visible_units[cell];
        // A cell held by an own unit still counts if that unit is neither of the ground domain nor
        // an indirect shooter. Any other occupant rules the cell out.
        if (slot != 0 && (Unit_IsCurrentPlayers(slot) != 1 || !harmless_neighbour(s.units_ptr[slot])))
            continue;
        if (v <= best) {
            best = v;
            out[0] = static_cast<int16_t>(nx);
            out[1] = static_cast<int16_t>(ny);
        }
    }
    return out[0] != kNoCell ? 1 : 0;
}

// Finds a shore cell that the transport can sail to and the given unit can walk to in one move. It
// compares the unit's reach in kAiMarksLayer with the transport's in range_marks, which the caller
// must have filled. The result is always 1, so failure shows only as kNoCell in out[0].
int AiSeaTransport_PickBoardingTile(const UnitRecord* unit, int16_t* out)
{
    BattleState& s = battle();
    const UnitRecord& transport = acting();
    int32_t movement = GetUnitMovement(s.current_player, unit->type);
    RangeMap_SetBuffer(s.map_grid_ptr->ai_maps[kAiMarksLayer]);
    RangeMap_FillUnitMoves(unit);
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    // Short means more than 20 below the maximum: with a maximum of 99, a fuel of 78 is short (98
    // < 99) and 79 is not.
    bool fuelShort = (transport.fuel & kFuelMask) + kFuelShort
        < (presentation_tables.Ov000_gUnitStats[transport.type].max_fuel & 0x7Fu);
    int32_t best = kLargest;
    int32_t fallback = kLargest;
    int16_t empty[2] = { kNoCell, 0 };
    int16_t shared[2] = { kNoCell, 0 };
    for_each_cell([&](int32_t x, int32_t y) {
        int8_t v = range_at(x, y);
        if (v < 0 || !is_shore(x, y) || layer(kAiMarksLayer, x, y) < 0)
            return;
        uint32_t slot = s.map_grid_ptr->visible_units[cell_of(x, y)];
        if (slot == 0) {
            bool port = attribute_kind(s.map_grid_ptr->terrain[cell_of(x, y)]) == kKindPort;
            // A port is cheaper by the unit's movement when fuel is short. With movement 3, a port
            // at distance 8 costs 8 and beats a shoal at distance 6, which costs 9; with enough
            // fuel the port would cost 11 and lose.
            int32_t cost = port && fuelShort ? v : movement + v;
            if (cost <= best) {
                best = cost;
                empty[0] = static_cast<int16_t>(x);
                empty[1] = static_cast<int16_t>(y);
            }
        } else if (Unit_IsCurrentPlayers(slot) == 1 && harmless_neighbour(s.units_ptr[slot]) && v <= fallback) {
            fallback = v;
            shared[0] = static_cast<int16_t>(x);
            shared[1] = static_cast<int16_t>(y);
        }
    });
    // A free cell wins over a shared one whatever their distances; the shared cell is used only
    // when no free one was found.
    const int16_t* chosen = empty[0] != kNoCell ? empty : shared;
    out[0] = chosen[0];
    out[1] = chosen[1];
    return 1;
}

// Chooses one waiting unit for an empty transport and sails to meet it. If nothing comes of that,
// a black boat tries repairs and then damaged units further off, and both kinds end with the wait
// near a port.
void AiSeaTransport_GoToFootUnit()
{
    BattleState& s = battle();
    UnitRecord& transport = acting();
    RangeMap_FillMoves(transport.x, transport.y, transport.type, kWholeMapMoves, 1);
    // The transport's reach covers the cells it can sail on; the ring adds their neighbours, so a
    // unit standing on land next to the water passes the reach test below.
    RangeMap_MarkAdjacentTiles(kRingMark);
    // A usable movement of 0 (no fuel for a step) divides as the handheld's divider does: x / 0 is -1, so every
    // pickup cell counts as the same number of turns and the waiting units near the candidate decide.
    const int32_t usable = cpu_turn_state.gAiTurnState[kAiUsableMovement];
    int32_t best = kLargest;
    uint32_t chosen = 0;
    uint32_t first = s.current_first_slot;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer && slot < kUnitSlotCount; ++slot) {
        // Skips units that are carried, out of reach or not marked as waiting, and those that
        // already have a transport on its way, so that two boats do not go for the same unit.
        const UnitRecord& unit = s.units_ptr[slot];
        uint32_t cell = 0;
        if (unit.type == 0 || (unit.flags & kFlagCarried) != 0 || !cell_index(s, unit.x, unit.y, &cell)
            || range_at(unit.x, unit.y) < 0 || mark_of(unit) != 2
            || cpu_transport_state.gAiTransportsSentToUnit[slot % 64] != 0)
            continue;
        if (transport.type == kTypeBlackBoat && !is_foot(unit.type))
            continue;
        int16_t pick[2] = { 0, 0 };
        if (AiSeaTransport_FindPickupTile(unit.x, unit.y, pick) != 1)
            continue;
        // Turns of travel weigh 128 each, and every waiting unit within 4 cells, the candidate
        // included, takes 1 off. A pickup cell at distance 14 with 6 usable points gives (2 + 1) *
        // 128 = 384, or 381 with three waiting units. A player's 50 units cannot make up 128, so
        // the crowd only settles equal turn counts.
        int32_t score = (HwDiv32(range_at(pick[0], pick[1]), usable) + 1) * 128;
        for (uint32_t other = first + 1; other <= first + kUnitSlotsUsedPerPlayer && other < kUnitSlotCount; ++other) {
            const UnitRecord& near = s.units_ptr[other];
            if (near.type != 0 && (near.flags & kFlagCarried) == 0 && mark_of(near) == 2
                && Map_GetDistance(unit.x, unit.y, near.x, near.y) <= kNearWaiting)
                --score;
        }
        if (score <= best) {
            best = score;
            chosen = slot;
        }
    }
    if (chosen != 0) {
        int16_t cell[2] = { kNoCell, 0 };
        // This fill goes to kAiMarksLayer, so range_marks still holds the transport's reach for
        // the tests below. The counter goes up even if no boarding cell is found.
        AiSeaTransport_PickBoardingTile(&s.units_ptr[chosen], cell);
        cpu_transport_state.gAiTransportsSentToUnit[chosen % 64]
            = static_cast<uint8_t>(cpu_transport_state.gAiTransportsSentToUnit[chosen % 64] + 1);
        // The boarding cell search can come back empty; the pickup then counts as failed and the boat goes on with
        // its service.
        if (cell[0] != kNoCell) {
            // The transport may stop on the cell itself only if it is free and within this turn's
            // movement. Otherwise it just heads that way, and the next calls take over if that
            // yields no move.
            uint32_t occupant = s.map_grid_ptr->visible_units[cell_of(cell[0], cell[1])];
            if (occupant != 0 || range_at(cell[0], cell[1]) > cpu_turn_state.gAiTurnState[kAiUsableMovement]
                || range_at(cell[0], cell[1]) < 0)
                AiUnit_MoveTowardTile(cell[0], cell[1]);
            else
                AiUnit_PerformAction(cell[0], cell[1], kAiActionWait, 0, 0);
        }
    }
    if (transport.type == kTypeBlackBoat) {
        AiBlackBoat_RepairDamagedUnit();
        AiBlackBoat_GoToUnitInNeed();
    }
    AiSeaTransport_WaitNearPort();
}

// Picks an own port first, then a free cell close to it, so that the transport waits where land
// units can get to it without blocking the port. It may return with no action, and the caller's
// chain then goes on.
void AiSeaTransport_WaitNearPort()
{
    BattleState& s = battle();
    UnitRecord& transport = acting();
    int32_t movement = GetUnitMovement(s.current_player, transport.type);
    RangeMap_FillMoves(transport.x, transport.y, transport.type, kWholeMapMoves, 0);
    int32_t best = kLargest;
    int32_t portX = -1;
    int32_t portY = -1;
    for_each_cell([&](int32_t x, int32_t y) {
        uint32_t attribute = s.map_grid_ptr->terrain[cell_of(x, y)];
        int8_t v = range_at(x, y);
        if (attribute_kind(attribute) != kKindPort || attribute_owner(attribute) != s.current_player || v < 0)
            return;
        // An own base within 5 cells matters more than distance: a port 90 points away with such a
        // base scores 90, one 3 points away without it 259.
        int32_t key = v + (Ai_HasOwnBaseWithin(x, y, kBaseNearPort) == 1 ? 0 : kNoBasePenalty);
        if (key <= best) {
            best = key;
            portX = x;
            portY = y;
        }
    });
    if (portX < 0)
        return;
    // A tank's single move from the port stands for the land around it: only cells such a unit
    // could reach in one turn qualify as waiting places.
    fill_into(kAiMarksLayer, portX, portY, kTypeTank, GetUnitMovement(s.current_player, kTypeTank), 0);
    bool fuelShort = (transport.fuel & kFuelMask) + kFuelShort
        < (presentation_tables.Ov000_gUnitStats[transport.type].max_fuel & 0x7Fu);
    int32_t lowest = kLargest;
    int32_t cellX = -1;
    int32_t cellY = -1;
    for_each_cell([&](int32_t x, int32_t y) {
        int8_t v = range_at(x, y);
        if (v < 0 || layer(kAiMarksLayer, x, y) < 0 || s.map_grid_ptr->visible_units[cell_of(x, y)] != 0)
            return;
        // Ports count only when fuel is short, and are then cheaper than a shoal by the
        // transport's movement. With enough fuel only shoals are left, which keeps the port free.
        uint32_t kind = attribute_kind(s.map_grid_ptr->terrain[cell_of(x, y)]);
        int32_t key;
        if (kind == kKindPort && fuelShort)
            key = v;
        else if (kind == kKindShoal)
            key = movement + v;
        else
            return;
        if (key <= lowest) {
            lowest = key;
            cellX = x;
            cellY = y;
        }
    });
    if (cellX >= 0) {
        AiUnit_MoveTowardTile(cellX, cellY);
        return;
    }
    // Without a waiting cell the transport sails toward the port only while that is more than one
    // turn away. Once it is nearer, it returns and stays out of the port.
    if (range_at(portX, portY) > cpu_turn_state.gAiTurnState[kAiUsableMovement])
        AiUnit_MoveTowardTile(portX, portY);
}

// Ranks by how useful a repair is rather than by damage alone: HP 51 to 70 comes first with 5,
// then 71 to 90 with 4, 31 to 50 with 3, 11 to 30 with 2 and 1 to 10 with 1. A unit at 65 thus
// goes before one at 20. Unarmed units, copters and units above 90 HP get 0.
int AiBlackBoat_GetRepairPriority(const UnitRecord* unit)
{
    int32_t kind = UnitType_GetAttackKind(unit->type);
    uint32_t hp = hp_of(*unit);
    if (kind == kAttackUnarmed || kind == kAttackCopter || hp > kRepairHp)
        return 0;
    if (hp >= 51 && hp <= 70)
        return 5;
    if (hp >= 71)
        return 4;
    if (hp >= 31)
        return 3;
    if (hp >= 11)
        return 2;
    return hp >= 1 ? 1 : 0;
}

// The first candidate is accepted whatever its priority, even 0. After that a higher priority
// wins, then the higher value per HP; on a full tie the current choice stays.
int AiBlackBoat_IsBetterRepairTarget(const UnitRecord* current, const UnitRecord* candidate)
{
    if (current == nullptr)
        return 1;
    int a = AiBlackBoat_GetRepairPriority(current);
    int b = AiBlackBoat_GetRepairPriority(candidate);
    if (b != a)
        return b > a ? 1 : 0;
    uint32_t player = battle().current_player;
    return Unit_GetValuePerHp(player, candidate->type) > Unit_GetValuePerHp(player, current->type) ? 1 : 0;
}

// Repairs a unit that the boat can get next to this turn, or returns if there is none. The ring
// around the reach is needed because targets on land stand on cells the boat cannot enter.
void AiBlackBoat_RepairDamagedUnit()
{
    BattleState& s = battle();
    UnitRecord& boat = acting();
    RangeMap_FillUnitMoves(&boat);
    RangeMap_MarkAdjacentTiles(kRingMark);
    const UnitRecord* chosen = nullptr;
    int16_t from[2] = { kNoCell, 0 };
    for_each_cell([&](int32_t x, int32_t y) {
        uint32_t slot = s.map_grid_ptr->visible_units[cell_of(x, y)];
        // The unit is the viewer's; whether it is an own unit the all-units layer tells.
        if (range_at(x, y) < 0 || slot == 0 || slot == s.acting_slot
            || Unit_IsCurrentPlayers(s.map_grid_ptr->all_units[cell_of(x, y)]) != 1)
            return;
        const UnitRecord& unit = s.units_ptr[slot];
        if (unit.type == kTypeSpecial || hp_of(unit) > kRepairHp)
            return;
        // A unit is passed over when the player's funds do not cover its value per HP, so a
        // cheaper one may be chosen instead.
        if (static_cast<int64_t>(s.players_ptr[s.current_player].funds)
            < Unit_GetValuePerHp(s.current_player, unit.type))
            return;
        if (AiBlackBoat_IsBetterRepairTarget(chosen, &unit) != 1)
            return;
        // The acting cell is looked up only for a unit that would replace the current choice, and
        // is stored together with it. A better unit without such a cell leaves the earlier choice
        // in place.
        int16_t tile[2] = { 0, 0 };
        if (FindAttackTile(x, y, tile) != 1)
            return;
        chosen = &unit;
        from[0] = tile[0];
        from[1] = tile[1];
    });
    if (chosen == nullptr)
        return;
    AiUnit_PerformAction(from[0], from[1], kActionRepair,
        static_cast<uint8_t>(Tile_GetDirection(from[0], from[1], chosen->x, chosen->y)), 0);
}

// Searches the whole reachable map for a unit to approach and keeps three goals apart: the nearest
// damaged sea unit, the sea unit lowest on fuel and the nearest damaged unit of any other kind.
void AiBlackBoat_GoToUnitInNeed()
{
    BattleState& s = battle();
    UnitRecord& boat = acting();
    RangeMap_FillMoves(boat.x, boat.y, boat.type, kWholeMapMoves, 1);
    RangeMap_MarkAdjacentTiles(kRingMark);
    int32_t seaBest = kLargest;
    int32_t fuelBest = kLargest;
    int32_t landBest = kLargest;
    int32_t sea[2] = { -1, 0 };
    int32_t fuel[2] = { -1, 0 };
    int32_t land[2] = { -1, 0 };
    for_each_cell([&](int32_t x, int32_t y) {
        int8_t v = range_at(x, y);
        uint32_t slot = s.map_grid_ptr->visible_units[cell_of(x, y)];
        // The unit is the viewer's; whether it is an own unit the all-units layer tells.
        if (v < 0 || slot == 0 || Unit_IsCurrentPlayers(s.map_grid_ptr->all_units[cell_of(x, y)]) != 1)
            return;
        const UnitRecord& unit = s.units_ptr[slot];
        if (unit.type == kTypeSpecial)
            return;
        if ((ai_domain::domain_of(unit.type) & kDomainSea) != 0) {
            if (hp_of(unit) <= kRepairHp && v < seaBest) {
                seaBest = v;
                sea[0] = x;
                sea[1] = y;
            }
            uint32_t attribute = s.map_grid_ptr->terrain[cell_of(x, y)];
            // Fuel goals go by the lowest fuel, not by distance. Black boats and landers are left
            // out, as are units on a property of the current player and those with a full tank.
            int32_t fuelLeft = unit.fuel & kFuelMask;
            if (unit.type != kTypeBlackBoat && unit.type != kTypeLander
                && attribute_owner(attribute) != s.current_player
                && fuelLeft < static_cast<int32_t>(presentation_tables.Ov000_gUnitStats[unit.type].max_fuel & 0x7Fu)
                && fuelLeft < fuelBest) {
                fuelBest = fuelLeft;
                fuel[0] = x;
                fuel[1] = y;
            }
        } else if (hp_of(unit) <= kRepairHp && v < landBest) {
            landBest = v;
            land[0] = x;
            land[1] = y;
        }
    });
    // The goals are tried in this order, so damaged sea units come before fuel and fuel before the
    // rest. A goal that yields no move lets the next one try, and if all fail the caller goes on
    // to the wait near a port.
    for (const int32_t* goal : { sea, fuel, land })
        if (goal[0] >= 0)
            AiUnit_MoveTowardTile(goal[0], goal[1]);
}
