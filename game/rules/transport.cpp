#include "game/rules/transport.h"

#include "game/rules/attack.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/combat.h"
#include "game/rules/play_records.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/rules_shared.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_startup.h"

using namespace rules;

TransportState transport_state;

namespace {

// A cargo rule list: the capacity kind, then one byte per unit type.
constexpr uint32_t kCapacityOneSlot = 1;
constexpr uint32_t kCapacityTwoSlots = 2;
// Rows of the movement-cost tables and their size.
// The cost of impassable terrain.
constexpr int32_t kImpassable = -1;
// Displayed HP of a unit at full strength, and HP per displayed point.
constexpr int32_t kFullDisplayHp = 10;
constexpr int32_t kHpPerDisplay = 10;
// The unload offsets: four directions.
constexpr int32_t kUnloadDirections = 4;
// The play counters of joins, boardings and units unloaded (counter n at byte 892 + 4n), raised for a human current
// player up to 999,999.
constexpr uint32_t kPlayCounter30Joins = 892 + 4 * 30;
constexpr uint32_t kPlayCounter31Boardings = 892 + 4 * 31;
constexpr uint32_t kPlayCounter32Unloads = 892 + 4 * 32;
constexpr uint32_t kPlayCounterMax = 999999;

// Raises a play counter when the current player is human.
void count_for_human(uint32_t offset)
{
    const BattleState& state = battle();
    if (is_player(state.current_player) && state.players_ptr[state.current_player].controller == kControllerHuman)
        PlayRecords_Increment(offset, kPlayCounterMax);
}

bool is_foot(uint32_t type)
{
    return type == kTypeFoot || type == kTypeHeavyFoot;
}

// The default movement-cost table's cost (signed) of a terrain kind for a unit type's movement type; -1 for a type
// outside the unit table, a movement type past the nine rows or a missing table.
int32_t default_cost(uint32_t type, uint32_t kind)
{
    const uint8_t* table = co_tables.gCoTable[0].levels[0].tables[0];
    if (type >= kUnitTypeCount || Co_BoundTableLength(table) < kMoveCostTableSize)
        return kImpassable;
    uint32_t move_type = presentation_tables.Ov000_gUnitStats[type].move_type;
    if (move_type >= kMoveTypeCount)
        return kImpassable;
    return static_cast<int8_t>(table[move_type * kTerrainKindCount + attribute_kind(kind)]);
}

// The terrain kind of cell (x, y), or false outside the map.
bool cell_kind(const BattleState& state, int32_t x, int32_t y, uint32_t* kind)
{
    uint32_t cell;
    if (!cell_index(state, x, y, &cell))
        return false;
    *kind = attribute_kind(state.map_grid_ptr->terrain[cell]);
    return true;
}

// The unit in a layer at the destination of the acting unit's move, or null when the cell lies outside the map or
// holds no unit.
UnitRecord* unit_at_destination(const BattleState& state, const uint8_t* layer)
{
    uint32_t cell;
    if (!cell_index(state, state.destination_x, state.destination_y, &cell) || layer[cell] == 0)
        return nullptr;
    return &state.units_ptr[layer[cell]];
}

} // namespace

// --- Rules ----------------------------------------------------------------------------------------------------------

int Transport_HasRoomFor(const UnitRecord* transport, uint32_t cargo_type)
{
    // Fixed: a transport or cargo type outside the unit table has no list to read.
    if (transport == nullptr || transport->type >= kUnitTypeCount || cargo_type >= kUnitTypeCount)
        return 0;
    const uint8_t* list = presentation_tables.Ov000_gUnitStats[transport->type].cargo_rules;
    if (list == nullptr || list[1 + cargo_type] == 0)
        return 0;
    switch (list[0]) {
    case kCapacityTwoSlots: return transport->cargo[1] == 0 ? 1 : 0;
    case kCapacityOneSlot: return transport->cargo[0] == 0 ? 1 : 0;
    default: return 1;
    }
}

int Tile_HasTransportToBoard(int32_t x, int32_t y)
{
    const BattleState& state = battle();
    const UnitRecord* acting = state.acting_unit;
    uint32_t cell;
    if (acting == nullptr || !cell_index(state, x, y, &cell))
        return 0;
    uint32_t slot = state.map_grid_ptr->visible_units[cell];
    if (slot == 0 || (slot & kSlotPlayerMask) != (state.acting_slot & kSlotPlayerMask))
        return 0;
    const UnitRecord& transport = state.units_ptr[slot];
    if (!Transport_HasRoomFor(&transport, acting->type))
        return 0;
    uint32_t kind = attribute_kind(state.map_grid_ptr->terrain[cell]);
    return default_cost(transport.type, kind) != kImpassable && default_cost(acting->type, kind) != kImpassable ? 1 : 0;
}

int Unit_CanJoin(const UnitRecord* unit, const UnitRecord* other)
{
    if (unit == nullptr || other == nullptr)
        return 0;
    const BattleState& state = battle();
    if (unit->type != other->type
        || (slot_of(state, unit) & kSlotPlayerMask) != (slot_of(state, other) & kSlotPlayerMask) || unit->cargo[0] != 0
        || other->cargo[0] != 0)
        return 0;
    uint32_t hp = unit_hp(*other);
    return hp == 0 || Combat_DisplayHp(static_cast<int32_t>(hp)) < kFullDisplayHp ? 1 : 0;
}

int Tile_IsFreeForUnitType(int32_t x, int32_t y, uint32_t type, uint32_t visible)
{
    const int16_t x16 = static_cast<int16_t>(x);
    const int16_t y16 = static_cast<int16_t>(y);
    const BattleState& state = battle();
    uint32_t cell;
    if (x16 < 0 || y16 < 0 || !cell_index(state, x16, y16, &cell))
        return 0;
    const MapGrid& grid = *state.map_grid_ptr;
    if ((visible != 0 ? grid.visible_units : grid.all_units)[cell] != 0)
        return 0;
    return default_cost(type, attribute_kind(grid.terrain[cell])) >= 0 ? 1 : 0;
}

uint32_t Unit_GetDropDirections(int32_t x, int32_t y, uint32_t cargo_slot)
{
    // Fixed: a slot number past the unit table names no unit.
    if (cargo_slot == 0 || cargo_slot >= kUnitSlotCount)
        return 0;
    const uint32_t type = battle().units_ptr[cargo_slot].type;
    struct Neighbour {
        int32_t dx;
        int32_t dy;
        uint32_t bit;
    };
    static constexpr Neighbour kNeighbours[] = {
        { -1, 0, kDropLeft },
        { 1, 0, kDropRight },
        { 0, -1, kDropUp },
        { 0, 1, kDropDown },
    };
    uint32_t bits = 0;
    for (const Neighbour& n : kNeighbours)
        if (Tile_IsFreeForUnitType(x + n.dx, y + n.dy, type, 1))
            bits |= n.bit;
    return bits;
}

int Transport_CanUnloadCargo(const UnitRecord* transport, int32_t x, int32_t y, uint32_t i)
{
    // Fixed: only the two cargo slots exist.
    if (transport == nullptr || i > 1)
        return 0;
    const uint32_t cargo = transport->cargo[i];
    if (Unit_GetDropDirections(x, y, cargo) == 0)
        return 0;
    const BattleState& state = battle();
    uint32_t kind;
    if (!cell_kind(state, x, y, &kind))
        return 0;
    return default_cost(state.units_ptr[cargo].type, kind) != kImpassable ? 1 : 0;
}

// --- The computer player's actions -------------------------------------------------------------------------------

void UnitAction_Board()
{
    BattleState& state = battle();
    UnitRecord* transport = unit_at_destination(state, state.map_grid_ptr->visible_units);
    UnitRecord* acting = state.acting_unit;
    // Fixed: without a transport on the destination, or with both its slots taken, nothing boards and nothing is
    // counted (the handheld game wrote into slot 0 or over the second cargo, which was lost).
    if (transport == nullptr || acting == nullptr || (transport->cargo[0] != 0 && transport->cargo[1] != 0))
        return;
    count_for_human(kPlayCounter31Boardings);
    ActingUnit_ResetCaptureIfMoved();
    transport->cargo[transport->cargo[0] == 0 ? 0 : 1] = state.acting_slot;
    acting->flags = static_cast<uint8_t>(acting->flags | kFlagCarried);
    transport->flags = static_cast<uint8_t>(transport->flags | kFlagHasCargo);
    if (is_foot(acting->type))
        rules_hooks().Sound_PlaySe(kSoundBoard);
}

void UnitAction_Join()
{
    BattleState& state = battle();
    UnitRecord* acting = state.acting_unit;
    UnitRecord* partner = unit_at_destination(state, state.map_grid_ptr->all_units);
    // Fixed: without a partner on the destination, or with the acting unit itself there, nothing is joined or
    // counted (the handheld game would have freed slot 0 or the acting unit).
    if (acting == nullptr || partner == nullptr || partner == acting)
        return;
    count_for_human(kPlayCounter30Joins);
    const uint32_t type = acting->type;

    const uint32_t acting_hp = unit_hp(*acting);
    const uint32_t partner_hp = unit_hp(*partner);
    uint32_t hp = 0;
    if (acting_hp != 0 || partner_hp != 0) {
        int32_t sum
            = Combat_DisplayHp(static_cast<int32_t>(acting_hp)) + Combat_DisplayHp(static_cast<int32_t>(partner_hp));
        if (sum <= kFullDisplayHp) {
            hp = static_cast<uint32_t>(sum * kHpPerDisplay);
        } else {
            hp = static_cast<uint32_t>(kFullDisplayHp * kHpPerDisplay);
            Player_AddFunds(
                state.current_player, (sum - kFullDisplayHp) * Unit_GetValuePerHp(state.current_player, type));
        }
    }
    uint32_t ammo = unit_ammo(*acting) + unit_ammo(*partner);
    if (ammo > max_ammo(type))
        ammo = max_ammo(type);
    acting->status = static_cast<uint16_t>(
        (hp & kStatusHpMask) | (ammo << kStatusAmmoShift & kStatusAmmoMask) | (partner->status & kStatusCaptureMask));

    if (startup_records.gLinkPlay == 0 && Map_IsFoggy() == 0) {
        Unit_SubtractMoveFuel(acting, state.destination_cost);
        state.destination_cost = 0;
    }
    uint32_t fuel = unit_fuel(*acting) + unit_fuel(*partner);
    if (fuel > max_fuel(type))
        fuel = max_fuel(type);
    acting->fuel = static_cast<uint8_t>((acting->fuel & ~kFuelMask) | fuel);

    partner->type = kTypeNone;
    ActingUnit_StartAtDest();
    func_020c73b4(state.current_player, type);
}

void ActingUnit_UnloadCargo(uint32_t i)
{
    BattleState& state = battle();
    UnitRecord* transport = state.acting_unit;
    // Fixed: only the two cargo slots exist, an empty slot holds nothing to unload, and an unload direction outside
    // the four offsets has no cell; nothing is unloaded or counted then.
    if (transport == nullptr || i > 1 || transport->cargo[i] == 0 || transport_state.data_022a6dd4 < 0
        || transport_state.data_022a6dd4 >= kUnloadDirections)
        return;
    count_for_human(kPlayCounter32Unloads);
    UnitRecord& cargo = state.units_ptr[transport->cargo[i]];
    cargo.flags = static_cast<uint8_t>(cargo.flags & ~(kFlagUnshown | kFlagCarried));
    const int16_t* offset = data_021684e8[transport_state.data_022a6dd4];
    cargo.x = static_cast<uint8_t>(state.destination_x + static_cast<uint32_t>(offset[0]));
    cargo.y = static_cast<uint8_t>(state.destination_y + static_cast<uint32_t>(offset[1]));
    transport->cargo[i] = 0;
    if (i == 0 && transport->cargo[1] != 0) {
        transport->cargo[0] = transport->cargo[1];
        transport->cargo[1] = 0;
    }
    if (transport->cargo[0] == 0)
        transport->flags = static_cast<uint8_t>(transport->flags & ~kFlagHasCargo);
}

void UnitType_PlayUnloadSound(uint32_t type)
{
    if (is_foot(type))
        rules_hooks().Sound_PlaySe(kSoundUnload);
}

// --- Roster -------------------------------------------------------------------------------------------------------

int UnitList_GetCargoBranch(uint32_t row)
{
    const BattleState& state = battle();
    const uint32_t first = state.current_first_slot;
    // Fixed: a row past the player's block, or a first slot past the table, names no unit of the player.
    if (row >= kUnitSlotsPerPlayer || first + kUnitSlotsPerPlayer > kUnitSlotCount)
        return 0;
    uint32_t target = first + row;
    if (target == 0 || (state.units_ptr[target].flags & kFlagCarried) == 0)
        return 0;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
        const UnitRecord& holder = state.units_ptr[slot];
        if (holder.type == 0 || (holder.cargo[0] != target && holder.cargo[1] != target))
            continue;
        const bool first_of_two = holder.cargo[0] == target && holder.cargo[1] != 0;
        if ((holder.flags & kFlagCarried) == 0)
            return first_of_two ? 1 : 2;
        for (uint32_t outer = first + 1; outer <= first + kUnitSlotsUsedPerPlayer; ++outer) {
            const UnitRecord& ship = state.units_ptr[outer];
            if (ship.type == 0)
                continue;
            if (ship.cargo[1] == slot)
                return first_of_two ? 5 : 6;
            if (ship.cargo[0] == slot) {
                if (first_of_two)
                    return ship.cargo[1] != 0 ? 3 : 5;
                return ship.cargo[1] != 0 ? 4 : 6;
            }
        }
        // The holder's own holder is not among the slots: the search goes on past the holder as if the holder were
        // the unit being placed.
        target = slot;
    }
    return 0;
}

void port_transport_reset()
{
    transport_state = TransportState {};
}

void func_020c73b4(uint32_t player, uint32_t type)
{
    (void)type;
    Player_DecUnitCount(player);
}

KEST_MODULE_RESET(Rules, port_transport_reset)
