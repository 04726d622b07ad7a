/*
 * Splits the computer player's turn into phases and prepares the work list for each. A phase table
 * holds builders; each unit builder writes the slot numbers of matching units that have not acted
 * into gAiQueue, may sort them, and stores the routine that will handle them. Setting the turn
 * state to kAiStateQueue then hands over to the queue run. The queue, its sort keys and its cursor
 * are shared by the phases, so a builder replaces what the previous one left. The last builder of
 * both tables moves the turn on to production instead.
 */
#include "game/ai/cpu_queue.h"

#include "game/ai/cpu_marks.h"
#include "game/ai/cpu_power.h"
#include "game/ai/cpu_routines.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/powers.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

#include <utility>

using namespace ai_cpu;
using namespace rules;

CpuQueueState cpu_queue_state;

namespace {

// AI classes of the unit types.
enum AiClass : uint8_t {
    kClassFoot = 1,
    kClassLandTransport = 2,
    kClass3 = 3,
    kClassIndirect = 4,
    kClassDirect = 5,
    kClassSeaTransport = 6,
};
// The CO whose black bombs get a phase of their own, and the order that one builder keeps apart.
constexpr uint32_t kCoBlackBombs = 9;
constexpr uint8_t kOrderFour = 4;

uint8_t ai_class(uint32_t type)
{
    // An unknown type gets class 0, which no builder asks for, so such a unit is left out of the
    // class phases.
    return type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[type].ai_category : 0;
}

// Because the flag is read afresh by each builder, a unit that did nothing in one phase is offered
// again in later ones that accept it.
bool not_acted(const UnitRecord& unit)
{
    return (unit.flags & kFlagActed) == 0;
}

// Fills the queue with the current player's units that `take` accepts, in slot order; the number queued.
template <class Take> uint32_t select(Take take)
{
    BattleState& s = battle();
    uint32_t first = s.current_first_slot;
    uint32_t count = 0;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer && slot < kUnitSlotCount; ++slot) {
        const UnitRecord& unit = s.units_ptr[slot];
        if (unit.type != 0 && take(slot, unit))
            cpu_queue_state.gAiQueue[count++] = static_cast<uint8_t>(slot);
    }
    cpu_queue_state.gAiQueue[count] = 0;
    return count;
}

// Recounts from the end mark, so the sorts can run without being told what select returned; the
// size bound stops the scan if no mark is found.
uint32_t queued()
{
    uint32_t count = 0;
    while (count < kAiQueueSize && cpu_queue_state.gAiQueue[count] != 0)
        ++count;
    return count;
}

// The exchange sort of every sort operation.
void exchange_sort(uint32_t count, bool descending)
{
    if (count < 2)
        return;
    for (uint32_t i = 0; i + 1 < count; ++i) {
        for (uint32_t j = count - 1; j-- > i;) {
            bool exchange = descending ? cpu_queue_state.gAiQueueSortKeys[j] < cpu_queue_state.gAiQueueSortKeys[j + 1]
                                       : cpu_queue_state.gAiQueueSortKeys[j + 1] < cpu_queue_state.gAiQueueSortKeys[j];
            if (exchange) {
                std::swap(cpu_queue_state.gAiQueue[j], cpu_queue_state.gAiQueue[j + 1]);
                std::swap(cpu_queue_state.gAiQueueSortKeys[j], cpu_queue_state.gAiQueueSortKeys[j + 1]);
            }
        }
    }
}

// Fills the keys of the queued entries and sorts them.
template <class Key> void sort_by(Key key, bool descending)
{
    uint32_t count = queued();
    for (uint32_t i = 0; i < count; ++i)
        cpu_queue_state.gAiQueueSortKeys[i]
            = static_cast<uint8_t>(key(battle().units_ptr[cpu_queue_state.gAiQueue[i]]));
    exchange_sort(count, descending);
}

uint32_t current_player()
{
    return battle().current_player;
}

bool fog_or_rain()
{
    const MapHeader& header = *battle().map_header_ptr;
    return header.fog != 0 || header.weather == kWeatherRain;
}

// Ends a builder: cursor at the start, the routine, state 2.
void queue_ready(void (*routine)())
{
    // The cursor is shared between phases and has to be put back to the first entry before the new
    // queue runs.
    cpu_queue_state.gAiQueueCursor = cpu_queue_state.gAiQueue;
    cpu_queue_state.gAiQueueRoutine = routine;
    cpu_turn_state.gAiTurnState[kAiState] = kAiStateQueue;
}

// Gives a routine that works for the whole player, not for one unit, a queue with a single marker
// entry, so it passes through the same machinery as the unit phases.
void queue_player_entry(void (*routine)())
{
    cpu_queue_state.gAiQueue[0] = kAiQueuePlayerEntry;
    cpu_queue_state.gAiQueue[1] = 0;
    queue_ready(routine);
}

uint32_t cargo_count(const UnitRecord& unit)
{
    return (unit.cargo[0] != 0 ? 1u : 0u) + (unit.cargo[1] != 0 ? 1u : 0u);
}

// The direct units' order: by vision (descending only for the fog builder) in fog or rain, else by movement,
// ascending.
void sort_direct(bool vision_descending)
{
    if (fog_or_rain())
        AiQueue_SortByVision(vision_descending ? 1 : 0);
    else
        AiQueue_SortByMovement(0);
}

} // namespace

// --- Sorts -----------------------------------------------------------------------------------------------------

void AiQueue_SortByMovement(int descending)
{
    sort_by(
        [](const UnitRecord& unit) {
            if (unit.type == kTypeBomber)
                return GetUnitMovement(current_player(), kTypeFighter) + 1;
            return GetUnitMovement(current_player(), unit.type);
        },
        descending != 0);
}

void AiQueue_SortByVision(int descending)
{
    sort_by([](const UnitRecord& unit) { return Player_GetUnitVision(current_player(), unit.type); }, descending != 0);
}

// Transports on a port or shoal go first. Within each group the order is empty, both holds filled,
// then only the first filled: keys 5, 4, 3 on such a cell and 2, 1, 0 elsewhere. Emptiness is
// judged by the first hold alone.
void AiQueue_SortSeaTransports()
{
    sort_by(
        [](const UnitRecord& unit) {
            uint32_t cell;
            uint32_t kind = cell_index(battle(), unit.x, unit.y, &cell)
                ? attribute_kind(battle().map_grid_ptr->terrain[cell])
                : 0;
            uint32_t base = kind == kKindPort || kind == kKindShoal ? 3u : 0u;
            uint32_t load = unit.cargo[0] == 0 ? 2u : unit.cargo[1] != 0 ? 1u : 0u;
            return base + load;
        },
        true);
}

// Works on keys the caller has already put into gAiQueueSortKeys, and touches only the first count
// entries.
void AiQueue_SortDescending(uint32_t count)
{
    exchange_sort(count, true);
}

void AiQueue_SortAscending(uint32_t count)
{
    exchange_sort(count, false);
}

// Healthiest units act first. Doubling the HP leaves the lowest bit to break ties in favour of a
// unit that already has a target: HP 80 with a target gives 161, ahead of 160 without one but
// behind HP 81 at 162 or more.
void AiQueue_SortByHp()
{
    sort_by(
        [](const UnitRecord& unit) {
            return 2 * unit_hp(unit) + ((unit.computer_target & 0x3Fu) != kAiTargetNoX ? 1u : 0u);
        },
        true);
}

// Ascending, so the units with the shortest reach choose first.
void AiQueue_SortByMaxRange()
{
    sort_by([](const UnitRecord& unit) { return GetUnitMaxRange(current_player(), unit.type); }, false);
}

void AiQueue_SortBlackBoats()
{
    // Descending order of free holds: an empty boat has key 2, a full one 0.
    sort_by([](const UnitRecord& unit) { return 2u - cargo_count(unit); }, true);
}

// --- Builders --------------------------------------------------------------------------------------------------

void AiAction_QueueZadides()
{
    select([](uint32_t, const UnitRecord& u) { return u.type == kTypeSpecial && not_acted(u); });
    queue_ready(AiZadide_Act);
}

void AiAction_QueueCoPowerCheck()
{
    queue_player_entry(AiPlayer_TryUsePower);
}

void AiAction_QueueCapturingUnits()
{
    // Takes only foot units with capture progress in their status, ahead of the general foot
    // phases, so that a capture already begun is continued before the unit is considered for
    // anything else.
    select([](uint32_t, const UnitRecord& u) {
        return ai_class(u.type) == kClassFoot && not_acted(u) && (u.status & kStatusCaptureMask) != 0;
    });
    queue_ready(AiFoot_ContinueCapture);
}

void AiAction_QueueBlackBombExplosions()
{
    select([](uint32_t, const UnitRecord& u) { return u.type == kTypeBlackBomb && not_acted(u); });
    queue_ready(AiBlackBomb_Explode);
}

void AiAction_QueueClass3Units()
{
    select([](uint32_t, const UnitRecord& u) { return ai_class(u.type) == kClass3 && not_acted(u); });
    queue_ready(AiClass3_Act);
}

void AiAction_QueueBlackBoats()
{
    select([](uint32_t, const UnitRecord& u) { return u.type == kTypeBlackBoat && not_acted(u); });
    AiQueue_SortBlackBoats();
    queue_ready(AiBlackBoat_Act);
}

void AiAction_QueueIndirectUnits()
{
    select([](uint32_t, const UnitRecord& u) { return ai_class(u.type) == kClassIndirect && not_acted(u); });
    AiQueue_SortByMaxRange();
    queue_ready(AiUnit_ActByOrderGroup);
}

void AiAction_QueueFootUnits()
{
    select([](uint32_t, const UnitRecord& u) { return ai_class(u.type) == kClassFoot && not_acted(u); });
    AiQueue_SortByHp();
    queue_ready(AiFoot_MoveAndCapture);
}

// Same selection and order as AiAction_QueueFootUnits but with the attacking routine; it comes
// later in both tables and so gets the foot units still free to act.
void AiAction_QueueFootUnits2()
{
    select([](uint32_t, const UnitRecord& u) { return ai_class(u.type) == kClassFoot && not_acted(u); });
    AiQueue_SortByHp();
    queue_ready(AiFoot_MoveAndAttack);
}

// Appears only in the fog table, before the other direct-unit phases. Units that see farthest move
// first, which uncovers the map for those that follow.
void AiAction_QueueAllDirectUnitsFog()
{
    select([](uint32_t, const UnitRecord& u) { return ai_class(u.type) == kClassDirect && not_acted(u); });
    sort_direct(true);
    queue_ready(AiUnit_ActByOrderFog);
}

void AiAction_QueueAllDirectUnits()
{
    select([](uint32_t, const UnitRecord& u) { return ai_class(u.type) == kClassDirect && not_acted(u); });
    sort_direct(false);
    queue_ready(AiUnit_ActByOrder);
}

// Leaves order-4 units for AiAction_QueueDirectUnitsOrder4, except those standing on a silo or
// capturable cell, which are let in early. Both tables list this builder twice in a row, giving
// units that stayed put a second try.
void AiAction_QueueDirectUnits()
{
    select([](uint32_t, const UnitRecord& u) {
        return ai_class(u.type) == kClassDirect && not_acted(u)
            && (Map_IsSiloOrCapturableTile(u.x, u.y) != 0 || (u.computer_order & kAiOrderMask) != kOrderFour);
    });
    sort_direct(false);
    queue_ready(AiUnit_ActByOrder);
}

// Accepts order-4 units on any cell, including those the earlier builder admitted but which still
// have not acted.
void AiAction_QueueDirectUnitsOrder4()
{
    select([](uint32_t, const UnitRecord& u) {
        return ai_class(u.type) == kClassDirect && not_acted(u) && (u.computer_order & kAiOrderMask) == kOrderFour;
    });
    sort_direct(false);
    queue_ready(AiUnit_ActByOrder);
}

// Sorts descending, unlike the other movement sorts here, so the fastest indirect units move
// first.
void AiAction_QueueIndirectMoves()
{
    select([](uint32_t, const UnitRecord& u) { return ai_class(u.type) == kClassIndirect && not_acted(u); });
    AiQueue_SortByMovement(1);
    queue_ready(AiIndirect_MoveByOrder);
}

// The first hold alone decides between empty and loaded, so this builder and the two loaded ones
// below divide the land transports without overlap.
void AiAction_QueueEmptyTransports()
{
    select([](uint32_t, const UnitRecord& u) {
        return ai_class(u.type) == kClassLandTransport && not_acted(u) && u.cargo[0] == 0;
    });
    AiQueue_SortByMovement(0);
    queue_ready(AiEmptyTransport_Act);
}

void AiAction_QueueTransportUnloads()
{
    select([](uint32_t, const UnitRecord& u) {
        return ai_class(u.type) == kClassLandTransport && not_acted(u) && u.cargo[0] != 0;
    });
    AiQueue_SortByMovement(0);
    queue_ready(AiTransport_Unload);
}

// Selects exactly as AiAction_QueueTransportUnloads does. That phase comes directly before this
// one in both tables, so a transport that acted there is no longer picked here.
void AiAction_QueueLoadedTransports()
{
    select([](uint32_t, const UnitRecord& u) {
        return ai_class(u.type) == kClassLandTransport && not_acted(u) && u.cargo[0] != 0;
    });
    AiQueue_SortByMovement(0);
    queue_ready(AiLoadedTransport_Act);
}

void AiAction_QueueSeaTransports()
{
    select([](uint32_t, const UnitRecord& u) { return ai_class(u.type) == kClassSeaTransport && not_acted(u); });
    AiQueue_SortSeaTransports();
    queue_ready(AiSeaTransport_Act);
}

void AiAction_QueueBlackBombs()
{
    select([](uint32_t, const UnitRecord& u) { return u.type == kTypeBlackBomb && not_acted(u); });
    queue_ready(AiBlackBomb_Act);
}

// Runs just before the last power check in both tables, so the bombs act while the super power is
// usable but not yet fired. For any other main CO, or without a usable super power, the queue is
// left empty.
void AiAction_QueueBlackBombsForSkarn()
{
    // The player number is checked before it indexes players_ptr.
    uint32_t player = current_player();
    if (is_player(player) && co_id(battle().players_ptr[player].co_slot[0]) == kCoBlackBombs
        && CanUseSuperPower(player, 0) != 0)
        select([](uint32_t, const UnitRecord& u) { return u.type == kTypeBlackBomb && not_acted(u); });
    else
        cpu_queue_state.gAiQueue[0] = 0;
    // Also done for an empty queue: the phase still needs its cursor and state set, and then
    // simply has no unit to handle.
    queue_ready(AiBlackBomb_Act);
}

// Comes right before the two loaded-transport phases in both tables, so the capture map is built
// after the foot, direct and empty-transport phases have changed the board.
void func_0208e8fc()
{
    queue_player_entry(AiTurn_BuildCaptureMap);
}

void func_0208e89c()
{
    queue_player_entry(Ai_ClearTransportsSentToUnit);
}

// Directly precedes the empty-transport phase in both tables, with func_0208e77c directly after
// it, so the claims last for that phase only. Keep the three together when reordering.
void func_0208e7dc()
{
    queue_player_entry(AiTurn_ClaimCaptureTargets);
}

void func_0208e77c()
{
    queue_player_entry(AiTurn_ReleaseCaptureClaims);
}

// Must stay the last entry of both tables, as it is the only builder that takes the turn out of
// the unit phases. It sets no routine, since its queue is empty.
void AiAction_EndUnitActions()
{
    cpu_queue_state.gAiQueue[0] = 0;
    cpu_queue_state.gAiQueueCursor = cpu_queue_state.gAiQueue;
    cpu_turn_state.gAiTurnState[kAiState] = kAiStateProduction;
}

// clang-format off
const AiPhaseBuilder gAiUnitPhases[kAiUnitPhaseCount] = {
    AiAction_QueueZadides,              AiAction_QueueZadides,           AiAction_QueueCoPowerCheck,
    AiAction_QueueCapturingUnits,       AiAction_QueueBlackBombExplosions, AiAction_QueueClass3Units,
    AiAction_QueueBlackBoats,           AiAction_QueueIndirectUnits,     AiAction_QueueCoPowerCheck,
    AiAction_QueueFootUnits,            AiAction_QueueDirectUnits,       AiAction_QueueDirectUnits,
    func_0208e89c,                      AiAction_QueueFootUnits2,        AiAction_QueueDirectUnitsOrder4,
    func_0208e7dc,                      AiAction_QueueEmptyTransports,   func_0208e77c,
    func_0208e8fc,                      AiAction_QueueTransportUnloads,  AiAction_QueueLoadedTransports,
    AiAction_QueueIndirectMoves,        AiAction_QueueSeaTransports,     AiAction_QueueSeaTransports,
    AiAction_QueueFootUnits2,           AiAction_QueueBlackBombsForSkarn, AiAction_QueueCoPowerCheck,
    AiAction_QueueAllDirectUnits,       AiAction_QueueIndirectMoves,     AiAction_QueueBlackBombExplosions,
    AiAction_QueueBlackBombs,           AiAction_EndUnitActions,
};

// Adds a scouting phase for direct units at position 10, then repeats the indirect, direct and
// foot phases around the last power check, so units can react to what has been uncovered. The
// first two power checks keep positions 2 and 8, but the last moves from 26 to 31, which is why
// cpu_power.cpp has separate indices for clear and fog.
const AiPhaseBuilder gAiUnitPhasesFog[kAiUnitPhaseFogCount] = {
    AiAction_QueueZadides,              AiAction_QueueZadides,           AiAction_QueueCoPowerCheck,
    AiAction_QueueCapturingUnits,       AiAction_QueueBlackBombExplosions, AiAction_QueueClass3Units,
    AiAction_QueueBlackBoats,           AiAction_QueueIndirectUnits,     AiAction_QueueCoPowerCheck,
    AiAction_QueueFootUnits,            AiAction_QueueAllDirectUnitsFog, AiAction_QueueDirectUnits,
    AiAction_QueueDirectUnits,          func_0208e89c,                   AiAction_QueueFootUnits2,
    AiAction_QueueDirectUnitsOrder4,    func_0208e7dc,                   AiAction_QueueEmptyTransports,
    func_0208e77c,                      func_0208e8fc,                   AiAction_QueueTransportUnloads,
    AiAction_QueueLoadedTransports,     AiAction_QueueIndirectMoves,     AiAction_QueueSeaTransports,
    AiAction_QueueSeaTransports,        AiAction_QueueBlackBombExplosions, AiAction_QueueIndirectUnits,
    AiAction_QueueAllDirectUnits,       AiAction_QueueIndirectMoves,     AiAction_QueueFootUnits,
    AiAction_QueueBlackBombsForSkarn,   AiAction_QueueCoPowerCheck,      AiAction_QueueAllDirectUnits,
    AiAction_QueueIndirectMoves,        AiAction_QueueFootUnits2,        AiAction_QueueBlackBombExplosions,
    AiAction_QueueBlackBombs,           AiAction_EndUnitActions,
};
// clang-format on

void port_cpu_queue_reset()
{
    // Replaces the state as a whole, so a member added to CpuQueueState returns to its default
    // without a change here.
    cpu_queue_state = CpuQueueState {};
}
KEST_MODULE_RESET(Subsystem, port_cpu_queue_reset)
