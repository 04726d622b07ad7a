/*
 * Finds what the acting unit can shoot at and carries out its attack and support commands. The
 * queries test targets and commands from the cell battle_from_cell answers;
 * port_battle_target_fire turns on fire mode, and the confirm functions then queue or carry out
 * the attack. Drop and Repair take two steps: port_battle_support_action notes the choice, and
 * drop_confirm or repair_confirm applies it to a neighbouring cell. gBattleCommand holds the
 * pending move, target and mode between calls. Loading, joining, dropping and repairing rebuild
 * the unit layers at the end, because the slot lookups here read them.
 */
#include "game/battle_view/battle_targeting.h"

#include "game/battle_view/battle_command.h"
#include "game/battle_view/battle_menu.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/view_common.h"
#include "game/rules/attack.h"
#include "game/rules/map_objects.h"
#include "game/rules/play_records.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/transport.h"
#include "game/rules/turn.h"
#include "game/rules/two_front.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"

using namespace rules;

namespace {

using view_common::on_map;
using view_common::state;
using view_common::visible_slot;

// The cheapest cost a firing cell may have, plus one.
constexpr int32_t kNoCost = 111;
// Capture points that make a property change hands.
constexpr uint32_t kCaptureComplete = 20;
// Play counters raised for a human player: captures begun, captures completed, units dropped.
constexpr uint32_t kPlayCapturesBegun = 892 + 4 * 14;
// The offsets step by 4 per counter: this one is 952, right after the 948 of captures begun.
constexpr uint32_t kPlayCapturesDone = 892 + 4 * 15;
constexpr uint32_t kPlayUnitsDropped = 892 + 4 * 32;
constexpr uint32_t kPlayCounterMax = 999999;
// The Send command's campaign trigger value.
constexpr uint32_t kSendTrigger = 46;
// Rain.
constexpr uint8_t kRain = 2;
// HP of a full unit, in tenths.
constexpr uint32_t kFullHp = 100;

// May be null, so the queries that can run without an acting unit test it before using it.
UnitRecord* acting()
{
    return state().acting_unit;
}

uint32_t acting_slot()
{
    return state().acting_slot;
}

bool selected()
{
    return battle_command_state.gBattleCommand.selected != 0;
}

// A cell off the map reads as 0, which means no unit on a unit layer. The neighbour loops rely on
// this, since at the map edge they ask for coordinates such as -1.
uint32_t layer_at(const uint8_t* layer, int32_t x, int32_t y)
{
    uint32_t index = 0;
    if (!cell_index(state(), x, y, &index))
        return 0;
    return layer[index];
}

// Reads the layer of all units, so it also finds units that visible_slot leaves out. Supplying and
// dropping need this; target searches use visible_slot instead, so as not to give hidden units
// away.
uint32_t any_slot(int32_t x, int32_t y)
{
    return layer_at(state().map_grid_ptr->all_units, x, y);
}

// Rounds tenths up to whole points: 65 shows as 7, 1 as 1, 100 as 10, and 0 stays 0. Capture and
// join calculate with this rounded value, not with the exact HP.
uint32_t displayed_hp(const UnitRecord& unit)
{
    return (unit_hp(unit) + 9) / 10;
}

// Rain hides units just as the map's fog setting does, so either one is enough.
bool fogged()
{
    return state().map_header_ptr->fog != 0 || state().map_header_ptr->weather == kRain;
}

bool current_is_human()
{
    return state().players_ptr[state().current_player].controller == kControllerHuman;
}

// Captures and drops by a player of another controller kind leave the play records alone.
void count_for_human(uint32_t offset)
{
    if (current_is_human())
        PlayRecords_Increment(offset, kPlayCounterMax);
}

// The unit has less than its type's maximum ammunition or fuel.
bool lacks_supplies(const UnitRecord& unit)
{
    // The maxima are masked because just the low four bits of max_ammo and the kFuelMask bits of
    // max_fuel count as amounts.
    const UnitTypeStats& stats = presentation_tables.Ov000_gUnitStats[unit.type];
    return unit_ammo(unit) < (stats.max_ammo & 15u) || unit_fuel(unit) < (stats.max_fuel & kFuelMask);
}

// Sets ammunition and fuel to the type's maxima. The other bits of status (HP and capture progress
// among them) and the top bit of the fuel byte share these fields and must survive the write.
void refill(UnitRecord& unit)
{
    const UnitTypeStats& stats = presentation_tables.Ov000_gUnitStats[unit.type];
    unit.status = static_cast<uint16_t>(
        (unit.status & ~kStatusAmmoMask) | (((stats.max_ammo & 15u) << kStatusAmmoShift) & kStatusAmmoMask));
    unit.fuel = static_cast<uint8_t>((unit.fuel & 0x80u) | (stats.max_fuel & kFuelMask));
}

// A unit of the current player (not the acting one, not carried) next to (x, y) lacks ammunition or fuel.
bool supply_neighbour(int32_t x, int32_t y)
{
    // Uses the same test as the Supply step in port_battle_support_action. Keep the two alike, or
    // the command could be offered with nobody to refill, or refill units that did not make it
    // available.
    for (const auto& d : kNeighboursLeftUpRightDown) {
        const uint32_t slot = any_slot(x + d[0], y + d[1]);
        if (slot == 0 || slot == acting_slot() || slot_owner(slot) != state().current_player)
            continue;
        const UnitRecord& unit = state().units_ptr[slot];
        if ((unit.flags & kFlagCarried) == 0 && lacks_supplies(unit))
            return true;
    }
    return false;
}

bool repair_neighbour(int32_t x, int32_t y)
{
    for (const auto& d : kNeighboursLeftUpRightDown)
        if (Tile_HasUnitToRepair(x + d[0], y + d[1]) != 0)
            return true;
    return false;
}

// Off the map the attribute reads as 0, and the urban table then decides for that kind. Both HQ
// kinds are refused while port_match_enabled answers 0, and the campaign HQ also needs an active
// campaign.
bool capturable(int32_t x, int32_t y)
{
    const uint32_t attribute = layer_at(state().map_grid_ptr->terrain, x, y);
    const uint32_t kind = attribute_kind(attribute);
    if (Ov000_gUrbanTerrain[kind] == 0)
        return false;
    if (kind == kKindHq && port_match_enabled() == 0)
        return false;
    if (kind == kKindCampaignHq && (battle_view_hooks().port_campaign_active() == 0 || port_match_enabled() == 0))
        return false;
    // A neutral cell is always capturable, an owned one when its owner is not on the current player's team; an owner
    // code 5..7 names no player, so no team owns that cell.
    return Map_IsTileOwnedByTeamOf(state().current_player, x, y) == 0;
}

// Commits a pending move to a cell other than the unit's own; false when that move fails.
bool commit_pending_move(int32_t from_x, int32_t from_y)
{
    // A pending cell equal to the unit's own counts as no move, so a command given on the spot
    // succeeds here without a walk.
    const UnitRecord* unit = acting();
    if (battle_command_state.gBattleCommand.pending_move == 0 || (from_x == unit->x && from_y == unit->y))
        return true;
    return port_battle_move(from_x, from_y) != 0;
}

// The end of a finished command: acted, cleared, layers rebuilt, match checked.
void end_command(UnitRecord* unit, bool check)
{
    unit->flags |= kFlagActed;
    battle_finish_command();
    Map_RebuildUnitTiles();
    if (check)
        port_match_check();
}

// The capture step of the acting unit on (x, y); false when its presentation could not start.
bool capture(UnitRecord* unit, int32_t x, int32_t y)
{
    // Everything that depends on the old state, such as the previous owner and progress, is read
    // up front, because port_match_set_property later changes the cell.
    BattleState& s = state();
    const uint32_t player = s.current_player;
    const uint32_t attribute = layer_at(s.map_grid_ptr->terrain, x, y);
    const uint32_t kind = attribute_kind(attribute);
    const uint32_t old_owner = attribute_owner(attribute);
    const uint32_t old_progress = Unit_GetCaptureProgress(unit);
    // Each factor uses the displayed HP and the division rounds down. At rate 100 a unit showing
    // 10 adds 10 points, so two captures reach 20 without a bonus. At rate 150 a unit showing 7
    // adds 1050 / 100 = 10.
    const uint32_t points = old_progress
        + static_cast<uint32_t>(Player_GetCaptureRate(player)) * displayed_hp(*unit) / 100u
        + static_cast<uint32_t>(CaptureIncrease(player, 0));
    // The stored progress stops at 20, so the display never gets a larger value: 18 + 10 is shown
    // as 20.
    const uint32_t stored = points < kCaptureComplete ? points : kCaptureComplete;
    // The capture is shown or heard when there is no fog or rain, when bit 1 of the player's
    // vision mask is set, or when the second vision layer is nonzero on the cell.
    const bool seen
        = !fogged() || (s.players_ptr[player].vision_mask & 2u) != 0 || layer_at(s.map_grid_ptr->vision[1], x, y) != 0;
    const uint32_t animations = s.rules.battle_animations;
    // Settings 1 and 2 present each seen capture, higher ones just that of an HQ, and 0 none.
    const bool presented = seen
        && (animations == 1 || animations == 2 || (animations > 2 && (kind == kKindHq || kind == kKindCampaignHq)));
    if (presented) {
        // This check comes before the counters, the unit's progress and the property are touched,
        // so a failed start leaves the capture itself unapplied.
        if (battle_view_hooks().PortRetailAi_CaptureViewInit() == 0)
            return false;
        battle_view_hooks().PortCapture_StartDisplay(x, y, old_progress, stored, player);
    } else if (seen && points >= kCaptureComplete) {
        battle_view_hooks().PortCapture_CompleteSound(player, attribute);
    }
    // Zero progress marks a fresh capture, so continuing one on a later turn does not count as
    // begun again. A capture completed in one step raises both counters.
    if (old_progress == 0)
        count_for_human(kPlayCapturesBegun);
    if (points >= kCaptureComplete)
        count_for_human(kPlayCapturesDone);
    // The old progress is cleared first because the new value is combined with OR. When the
    // capture completes the bits stay zero, so the unit starts from nothing on its next property.
    unit->status = static_cast<uint16_t>(unit->status & ~kStatusCaptureMask);
    if (points < kCaptureComplete) {
        unit->status = static_cast<uint16_t>(unit->status | (stored << kStatusCaptureShift));
        return true;
    }
    // The property changes hands before the HQ capture is reported and before the properties are
    // recounted, so both work on the new ownership.
    port_match_set_property(x, y, kind, player);
    if (kind == kKindHq || kind == kKindCampaignHq)
        port_match_capture(old_owner, player, x, y);
    Map_CountPlayerProperties();
    return true;
}

// Puts the acting unit into the transport on (x, y). It relies on port_battle_support_action
// having checked that a transport there can take it.
void load(UnitRecord* unit, int32_t x, int32_t y)
{
    UnitRecord& transport = state().units_ptr[visible_slot(x, y)];
    const uint8_t cost = RangeMap_Get(x, y);
    // The first cargo place is filled before the second. drop_confirm keeps this order by closing
    // gaps, so an empty first place means an empty transport.
    if (transport.cargo[0] == 0)
        transport.cargo[0] = static_cast<uint8_t>(acting_slot());
    else
        transport.cargo[1] = static_cast<uint8_t>(acting_slot());
    transport.flags |= kFlagHasCargo;
    unit->flags |= kFlagActed | kFlagCarried;
    // Leaving the cell gives up a capture in progress.
    unit->status = static_cast<uint16_t>(unit->status & ~kStatusCaptureMask);
    Unit_SubtractMoveFuel(unit, cost);
    // The carried unit's record takes the transport's position; the carried flag set above is what
    // makes the searches here pass over it.
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    battle_finish_command();
    Map_RebuildUnitTiles();
    port_match_check();
}

// Merges the acting unit into its partner on (x, y). The acting unit's record survives and takes
// over the cell, while the partner's slot is removed.
void join(UnitRecord* unit, int32_t x, int32_t y)
{
    BattleState& s = state();
    const uint32_t partner_slot = visible_slot(x, y);
    UnitRecord& partner = s.units_ptr[partner_slot];
    Unit_SubtractMoveFuel(unit, RangeMap_Get(x, y));
    const uint32_t sum = displayed_hp(*unit) + displayed_hp(partner);
    uint32_t hp = sum * 10;
    // HP beyond 10 displayed points is paid back. Showing 7 and 6 gives 13, so the player gets 3
    // times the value per HP and the unit has 100 tenths. A sum of 8 gives 80 tenths and no
    // refund.
    if (sum > 10) {
        const int32_t refund = static_cast<int32_t>(sum - 10) * Unit_GetValuePerHp(s.current_player, unit->type);
        Player_AddFunds(s.current_player, refund);
        hp = kFullHp;
    }
    const UnitTypeStats& stats = presentation_tables.Ov000_gUnitStats[unit->type];
    const uint32_t max_ammo = stats.max_ammo & 15u;
    const uint32_t max_fuel = stats.max_fuel & kFuelMask;
    uint32_t ammo = unit_ammo(*unit) + unit_ammo(partner);
    uint32_t fuel = unit_fuel(*unit) + unit_fuel(partner);
    // Ammunition and fuel are pooled but capped at the type's maxima; the surplus is lost without
    // a refund.
    ammo = ammo < max_ammo ? ammo : max_ammo;
    fuel = fuel < max_fuel ? fuel : max_fuel;
    // The whole status is rebuilt. Capture progress comes from the partner, which already stood on
    // the cell, so a capture begun there goes on after the join.
    unit->status = static_cast<uint16_t>((partner.status & kStatusCaptureMask) | (ammo << kStatusAmmoShift) | hp);
    unit->fuel = static_cast<uint8_t>((unit->fuel & 0x80u) | fuel);
    // The partner's ammunition, fuel, HP and capture progress must have been read by now, since
    // this clears its slot.
    Unit_Remove(partner_slot, 0);
    unit->flags |= kFlagActed;
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    battle_finish_command();
    Map_RebuildUnitTiles();
}

// The cell (x, y) is free for a unit type and holds no unit, hidden ones included.
bool free_for(int32_t x, int32_t y, uint32_t type)
{
    return Tile_IsFreeForUnitType(x, y, type, 1) != 0 && any_slot(x, y) == 0;
}

} // namespace

// --- Targets ---------------------------------------------------------------------------------------------------

int fire_target_at(int32_t x, int32_t y)
{
    if (!on_map(x, y) || acting() == nullptr)
        return 0;
    int32_t from_x = 0;
    int32_t from_y = 0;
    battle_from_cell(&from_x, &from_y);
    // A cell without a visible unit may still hold a campaign object that can be attacked. When
    // there is a unit, it alone decides the answer.
    const uint32_t slot = visible_slot(x, y);
    if (slot == 0)
        return battle_view_hooks().port_campaign_object_target(from_x, from_y, x, y) != 0 ? 1 : 0;
    return UnitSlot_IsVisible(slot) != 0 && port_combat_can_attack_from(acting_slot(), slot, from_x, from_y) != 0 ? 1
                                                                                                                  : 0;
}

// Finds the cell from which the acting unit can hit the target slot. The cell from
// battle_from_cell is preferred. On failure the outputs still hold that cell, so use them only
// when the answer is 1.
int attack_origin(uint32_t target, int32_t* x, int32_t* y)
{
    battle_from_cell(x, y);
    if (port_combat_can_attack_from(acting_slot(), target, *x, *y) != 0)
        return 1;
    // Once a destination has been chosen it is binding, so no other firing cell is searched.
    if (battle_command_state.gBattleCommand.pending_move != 0)
        return 0;
    const BattleState& s = state();
    int32_t best = kNoCost;
    bool found = false;
    for (int32_t cy = 0; cy < s.map_header_ptr->height; ++cy)
        for (int32_t cx = 0; cx < s.map_header_ptr->width; ++cx) {
            // Read as a signed byte, a range value of 128 or more turns negative (255 becomes -1)
            // and is skipped as out of reach. The strict comparison with 111 admits costs up to
            // 110, and of equally cheap cells the first in row order wins.
            const int32_t value = static_cast<int8_t>(RangeMap_Get(cx, cy));
            if (value < 0 || value >= best)
                continue;
            if (port_combat_can_attack_from(acting_slot(), target, cx, cy) != 0) {
                *x = cx;
                *y = cy;
                best = value;
                found = true;
            }
        }
    return found ? 1 : 0;
}

// Answers the lowest slot that can be hit from the destination. Slot 0 is skipped because it means
// no unit.
int destination_target(uint32_t* slot)
{
    if (acting() == nullptr)
        return 0;
    int32_t from_x = 0;
    int32_t from_y = 0;
    battle_from_cell(&from_x, &from_y);
    const BattleState& s = state();
    for (uint32_t candidate = 1; candidate < kUnitSlotCount; ++candidate) {
        const UnitRecord& unit = s.units_ptr[candidate];
        if (unit.type == 0 || (unit.flags & kFlagCarried) != 0 || !on_map(unit.x, unit.y))
            continue;
        // The visible-unit layer must name this very slot on the unit's cell, which drops units
        // that are not shown there.
        if (visible_slot(unit.x, unit.y) != candidate || UnitSlot_IsVisible(candidate) == 0)
            continue;
        if (port_combat_can_attack_from(acting_slot(), candidate, from_x, from_y) != 0) {
            *slot = candidate;
            return 1;
        }
    }
    return 0;
}

// Finds a campaign object or pipe to attack from the destination. Other game kinds have none, and
// a transport limited to dropping may not attack.
int destination_object(int32_t* x, int32_t* y)
{
    if (!selected() || battle_free_transport_in_force() || state().rules.game_kind != kGameKindCampaign)
        return 0;
    int32_t from_x = 0;
    int32_t from_y = 0;
    battle_from_cell(&from_x, &from_y);
    for (const MapObject& entry : state().map_objects) {
        // The object list ends at the first entry whose bits 6 to 9 of shape are zero: 0x40 gives
        // 1 and goes on, 0x3F gives 0 and stops.
        if (((entry.shape >> 6) & 15u) == 0)
            break;
        int32_t target_x = 0;
        int32_t target_y = 0;
        if (MapObject_GetTargetTile(&entry, &target_x, &target_y) != 0
            && battle_view_hooks().port_campaign_object_target(from_x, from_y, target_x, target_y) != 0) {
            *x = target_x;
            *y = target_y;
            return 1;
        }
    }
    return battle_view_hooks().port_campaign_find_pipe_target(from_x, from_y, x, y) != 0 ? 1 : 0;
}

int port_battle_destination_can_fire()
{
    if (!selected())
        return 0;
    uint32_t slot = 0;
    int32_t x = 0;
    int32_t y = 0;
    if (!battle_free_transport_in_force() && destination_target(&slot) != 0)
        return 1;
    // While just dropping is allowed, destination_object also answers 0, so the result is 0 then.
    return destination_object(&x, &y);
}

// Tells that a unit able to attack stands where it is and has nothing in range. Types with
// attack_kind 0 or 1 and units with a pending move to another cell are not reported.
int port_battle_destination_fire_blocked()
{
    if (!selected() || battle_free_transport_in_force())
        return 0;
    const UnitRecord* unit = acting();
    if (presentation_tables.Ov000_gUnitStats[unit->type].attack_kind <= 1)
        return 0;
    const BattleCommand& c = battle_command_state.gBattleCommand;
    if (c.pending_move != 0 && (c.pending_x != unit->x || c.pending_y != unit->y))
        return 0;
    uint32_t slot = 0;
    int32_t x = 0;
    int32_t y = 0;
    return destination_target(&slot) == 0 && destination_object(&x, &y) == 0 ? 1 : 0;
}

// Enters fire mode on the first target found, units before objects, and puts the cursor on it.
// Without a target nothing changes.
void port_battle_target_fire()
{
    BattleCommand& c = battle_command_state.gBattleCommand;
    uint32_t slot = 0;
    int32_t x = 0;
    int32_t y = 0;
    if (!battle_free_transport_in_force() && destination_target(&slot) != 0) {
        preview_start();
        c.fire_mode = 1;
        c.pending_target = static_cast<int32_t>(slot);
        state().cursor_x = state().units_ptr[slot].x;
        state().cursor_y = state().units_ptr[slot].y;
    } else if (destination_object(&x, &y) != 0) {
        preview_start();
        c.fire_mode = 1;
        // Zero stands for an object, which has no unit slot; port_battle_confirm_attack refuses
        // it, and fire_confirm_tile handles the object by its cell.
        c.pending_target = 0;
        state().cursor_x = static_cast<int16_t>(x);
        state().cursor_y = static_cast<int16_t>(y);
    }
}

// Mode 0 leaves fire mode, and other modes enter it unless the unit may just drop cargo.
void port_battle_choose_action(int32_t mode)
{
    if (mode == 0)
        battle_command_state.gBattleCommand.fire_mode = 0;
    else if (!(selected() && battle_free_transport_in_force()))
        battle_command_state.gBattleCommand.fire_mode = 1;
}

int port_battle_targeting_active()
{
    return selected() && battle_command_state.gBattleCommand.fire_mode != 0
            && battle_command_state.gBattleCommand.motion == 0
        ? 1
        : 0;
}

int port_battle_drop_only()
{
    return selected() && battle_free_transport_in_force() ? 1 : 0;
}

// Confirms the target under the cursor. A unit target is stored and queued as action 1, while an
// object is attacked at once, after the walk has been committed here.
void fire_confirm_tile()
{
    BattleCommand& c = battle_command_state.gBattleCommand;
    BattleState& s = state();
    const int32_t x = s.cursor_x;
    const int32_t y = s.cursor_y;
    if (fire_target_at(x, y) == 0)
        return;
    const uint32_t slot = visible_slot(x, y);
    if (slot != 0) {
        c.pending_target = static_cast<int32_t>(slot);
        int32_t from_x = 0;
        int32_t from_y = 0;
        // The firing cell is stored as the pending move even when it is the unit's own cell.
        if (attack_origin(slot, &from_x, &from_y) != 0) {
            c.pending_move = 1;
            c.pending_x = from_x;
            c.pending_y = from_y;
        }
        port_battle_queue_action(1);
        return;
    }
    int32_t from_x = 0;
    int32_t from_y = 0;
    battle_from_cell(&from_x, &from_y);
    UnitRecord* unit = acting();
    // This branch does not go through the queued action, so it sets origin and destination,
    // commits the move and charges the fuel itself. The layers are rebuilt before the attack so
    // that they show the unit in its new place.
    if (from_x != unit->x || from_y != unit->y) {
        s.origin_x = unit->x;
        s.origin_y = unit->y;
        s.destination_x = static_cast<uint16_t>(from_x);
        s.destination_y = static_cast<uint16_t>(from_y);
        const uint8_t cost = RangeMap_Get(from_x, from_y);
        ActingUnit_CommitMove();
        Unit_SubtractMoveFuel(unit, cost);
        Map_RebuildUnitTiles();
    }
    if (battle_view_hooks().port_campaign_object_attack(x, y) != 0)
        battle_finish_command();
}

// --- Forecast and attack -----------------------------------------------------------------------------------------

int port_battle_forecast(CombatForecast* out)
{
    const BattleCommand& c = battle_command_state.gBattleCommand;
    if (!selected() || battle_free_transport_in_force() || c.motion != 0 || rules_hooks().port_cutscene_active() != 0)
        return 0;
    const int32_t x = state().cursor_x;
    const int32_t y = state().cursor_y;
    const uint32_t slot = visible_slot(x, y);
    if (slot == 0 || UnitSlot_IsVisible(slot) == 0)
        return 0;
    // In fire mode the cursor must be on a valid target. Outside it attack_origin may pick a
    // reachable firing cell, so a forecast appears before a destination has been chosen.
    if (c.fire_mode != 0 && fire_target_at(x, y) == 0)
        return 0;
    int32_t from_x = 0;
    int32_t from_y = 0;
    if (attack_origin(slot, &from_x, &from_y) == 0)
        return 0;
    return port_combat_forecast_from(acting_slot(), slot, from_x, from_y, out);
}

// Carries out the attack on the stored unit slot. When the combat call answers 0 the command stays
// open and the result is passed on.
int port_battle_confirm_attack()
{
    const BattleCommand& c = battle_command_state.gBattleCommand;
    if (!selected() || battle_free_transport_in_force() || c.pending_target == 0)
        return 0;
    int32_t from_x = 0;
    int32_t from_y = 0;
    battle_from_cell(&from_x, &from_y);
    const int result = port_combat_attack_from(acting_slot(), static_cast<uint32_t>(c.pending_target), from_x, from_y);
    if (result != 0)
        battle_finish_command();
    return result;
}

// --- Commands ----------------------------------------------------------------------------------------------------

int port_battle_support_available(int32_t command)
{
    if (!selected())
        return 0;
    if (battle_free_transport_in_force() && command != kCommandDrop1 && command != kCommandDrop2)
        return 0;
    const UnitRecord* unit = acting();
    const uint32_t type = unit->type;
    int32_t x = 0;
    int32_t y = 0;
    battle_from_cell(&x, &y);
    switch (command) {
    // Load and Join accept just cells whose range value is within kRangeMaxMove, as both charge
    // that value as fuel.
    case kCommandLoad: return RangeMap_Get(x, y) <= kRangeMaxMove && Tile_HasTransportToBoard(x, y) != 0 ? 1 : 0;
    case kCommandSupply: return type == kTypeApc && supply_neighbour(x, y) ? 1 : 0;
    case kCommandDive: return (type == kTypeSub || type == kTypeStealth) && (unit->flags & kFlagHidden) == 0 ? 1 : 0;
    case kCommandSurface: return (type == kTypeSub || type == kTypeStealth) && (unit->flags & kFlagHidden) != 0 ? 1 : 0;
    case kCommandDrop1:
    case kCommandDrop2: {
        // Drop1 gives cargo index 0 and Drop2 index 1, so the two command values must stay
        // consecutive.
        const uint32_t i = static_cast<uint32_t>(command - kCommandDrop1);
        return unit->cargo[i] != 0 && Transport_CanUnloadCargo(unit, x, y, i) != 0 ? 1 : 0;
    }
    case kCommandCapture: return (type == kTypeFoot || type == kTypeHeavyFoot) && capturable(x, y) ? 1 : 0;
    case kCommandJoin: {
        const uint32_t other = visible_slot(x, y);
        return other != 0 && other != acting_slot() && RangeMap_Get(x, y) <= kRangeMaxMove
                && Unit_CanJoin(unit, &state().units_ptr[other]) != 0
            ? 1
            : 0;
    }
    case kCommandRepair: return type == kTypeBlackBoat && repair_neighbour(x, y) ? 1 : 0;
    case kCommandSend:
        // Send is withheld while a drop or repair cell is being chosen; dropping is negative when
        // no drop is under way.
        return battle_command_state.gBattleCommand.dropping < 0 && battle_command_state.gBattleCommand.repairing == 0
                && port_cross_front_can_transfer(acting_slot(), x, y) != 0
            ? 1
            : 0;
    case kCommandLaunch:
        return (type == kTypeFoot || type == kTypeHeavyFoot)
                && battle_view_hooks().port_campaign_satellite_can_launch(x, y) != 0
            ? 1
            : 0;
    default: return 0;
    }
}

// Carries out a support command or opens its choice of cell. The first switch holds commands that
// return on their own; the others commit the pending move, apply their effect and share
// end_command.
int port_battle_support_action(int32_t command)
{
    BattleCommand& c = battle_command_state.gBattleCommand;
    if (!selected())
        return 0;
    if (battle_free_transport_in_force() && command != kCommandDrop1 && command != kCommandDrop2)
        return 0;
    if (port_battle_support_available(command) == 0)
        return 0;
    UnitRecord* unit = acting();
    int32_t x = 0;
    int32_t y = 0;
    battle_from_cell(&x, &y);
    // Load and Join place the unit themselves instead of calling port_battle_move, so in fog or
    // rain the path has to be checked here before anything changes.
    if ((command == kCommandLoad || command == kCommandJoin) && fogged() && port_battle_path_clear(x, y) == 0)
        return 0;
    switch (command) {
    case kCommandLoad: load(unit, x, y); return 1;
    case kCommandDrop1:
    case kCommandDrop2:
        // Just records which cargo is to go out and puts the cursor on the starting cell;
        // drop_confirm does the unloading.
        c.dropping = command - kCommandDrop1;
        state().cursor_x = static_cast<int16_t>(x);
        state().cursor_y = static_cast<int16_t>(y);
        return 1;
    case kCommandJoin: join(unit, x, y); return 1;
    case kCommandRepair:
        c.repairing = 1;
        state().cursor_x = static_cast<int16_t>(x);
        state().cursor_y = static_cast<int16_t>(y);
        return 1;
    case kCommandSend:
        if (c.pending_move == 0 || (x == unit->x && y == unit->y)) {
            unit->flags |= kFlagActed;
            battle_finish_command();
        } else if (port_battle_move(x, y) == 0) {
            return 0;
        }
        if (port_cross_front_transfer(acting_slot()) == 0)
            return 0;
        battle_view_hooks().MapScript_RunList10(kSendTrigger, nullptr);
        port_match_check();
        return 1;
    default: break;
    }
    // The move comes before the effect: if it fails, the unit must not capture, supply, dive,
    // surface or launch.
    if (!commit_pending_move(x, y))
        return 0;
    switch (command) {
    case kCommandLaunch: battle_view_hooks().port_campaign_satellite_launch(x, y); break;
    case kCommandCapture:
        if (!capture(unit, x, y))
            return 0;
        break;
    case kCommandSupply:
        for (const auto& d : kNeighboursLeftUpRightDown) {
            const uint32_t slot = any_slot(x + d[0], y + d[1]);
            if (slot == 0 || slot == acting_slot() || slot_owner(slot) != state().current_player)
                continue;
            UnitRecord& other = state().units_ptr[slot];
            if ((other.flags & kFlagCarried) == 0 && lacks_supplies(other))
                refill(other);
        }
        break;
    case kCommandDive: unit->flags |= kFlagHidden; break;
    case kCommandSurface: unit->flags &= static_cast<uint8_t>(~kFlagHidden); break;
    default: break;
    }
    end_command(unit, true);
    return 1;
}

// Repairs the unit on a neighbouring cell. The distance must be exactly 1 from the destination,
// not from the cell the unit started on.
int repair_confirm(int32_t x, int32_t y)
{
    int32_t from_x = 0;
    int32_t from_y = 0;
    battle_from_cell(&from_x, &from_y);
    if (!selected() || Map_GetDistance(x, y, from_x, from_y) != 1 || Tile_HasUnitToRepair(x, y) == 0)
        return 0;
    const uint32_t slot = visible_slot(x, y);
    if (slot == 0)
        return 0;
    UnitRecord* unit = acting();
    if (!commit_pending_move(from_x, from_y))
        return 0;
    UnitRecord& target = state().units_ptr[slot];
    // The target gets full ammunition and fuel along with the repair.
    refill(target);
    Unit_Repair(&target, 1, 1);
    battle_command_state.gBattleCommand.range_preview = 0;
    unit->flags |= kFlagActed;
    battle_stop_sound_unless_cutscene();
    battle_selection_reset();
    Map_RebuildUnitTiles();
    return 1;
}

int drop_confirm(int32_t x, int32_t y)
{
    const int32_t index = battle_command_state.gBattleCommand.dropping;
    UnitRecord* transport = acting();
    if (!selected() || (index != 0 && index != 1) || transport == nullptr)
        return 0;
    const uint32_t cargo_slot = transport->cargo[index];
    if (cargo_slot == 0)
        return 0;
    UnitRecord& cargo = state().units_ptr[cargo_slot];
    int32_t from_x = 0;
    int32_t from_y = 0;
    battle_from_cell(&from_x, &from_y);
    if (Map_GetDistance(x, y, from_x, from_y) != 1 || !free_for(x, y, cargo.type))
        return 0;
    // Worked out before the move and the cargo changes, from the transport's state as the drop
    // begins. A carried or paralysed transport gets no free drop.
    const bool free_drop = battle_free_transport_enabled() && transport->type != 0
        && (transport->flags & (kFlagCarried | kFlagParalysed)) == 0 && current_is_human();
    const bool moved
        = battle_command_state.gBattleCommand.pending_move != 0 && (from_x != transport->x || from_y != transport->y);
    if (moved && port_battle_move(from_x, from_y) == 0)
        return 0;
    // A free drop without a walk leaves the transport able to act again; a walk or an ordinary
    // drop uses up its turn.
    if (!(free_drop && !moved))
        transport->flags |= kFlagActed;
    cargo.x = static_cast<uint8_t>(x);
    cargo.y = static_cast<uint8_t>(y);
    // The dropped unit appears on the map but has acted, so it cannot move in the same turn.
    cargo.flags = static_cast<uint8_t>((cargo.flags & ~(kFlagUnshown | kFlagCarried)) | kFlagActed);
    count_for_human(kPlayUnitsDropped);
    transport->cargo[index] = 0;
    // Closes the gap left by the first place: cargo 5 and 9 becomes 9 and 0 after dropping 5.
    // Dropping 9 leaves 5 and 0 as it is.
    if (transport->cargo[0] == 0) {
        transport->cargo[0] = transport->cargo[1];
        transport->cargo[1] = 0;
    }
    if (transport->cargo[0] == 0)
        transport->flags &= static_cast<uint8_t>(~kFlagHasCargo);
    battle_command_state.gBattleCommand.dropping = -1;
    battle_finish_command();
    Map_RebuildUnitTiles();
    return 1;
}

// Answers 0 when no drop is being chosen. Otherwise it gives the starting cell and a bit for each
// free neighbour, and the answer is 1 even when no direction is open.
int port_battle_unload_range(int32_t* x, int32_t* y, uint32_t* directions)
{
    const int32_t index = battle_command_state.gBattleCommand.dropping;
    if (index != 0 && index != 1)
        return 0;
    battle_from_cell(x, y);
    *directions = 0;
    const UnitRecord* transport = acting();
    if (transport == nullptr || transport->cargo[index] == 0)
        return 1;
    const uint32_t type = state().units_ptr[transport->cargo[index]].type;
    // Up is the smaller y. If just the cells below and to the left are free, the result is
    // kDropDown combined with kDropLeft.
    if (free_for(*x, *y - 1, type))
        *directions |= kDropUp;
    if (free_for(*x, *y + 1, type))
        *directions |= kDropDown;
    if (free_for(*x - 1, *y, type))
        *directions |= kDropLeft;
    if (free_for(*x + 1, *y, type))
        *directions |= kDropRight;
    return 1;
}
