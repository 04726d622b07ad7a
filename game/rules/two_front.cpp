/*
 * Runs one battle on two linked maps: both fronts are started or restored together, their day
 * counts decide which one acts, units can be sent from front 0 to front 1, and a decided front 1
 * is folded back into front 0. Both battle states belong to the main screen context, and rules
 * code works on the one that is current. Functions here therefore either show a front, which
 * lasts, or open a FrontScope, which is undone when its block ends. two_front_state records
 * whether the pair is running and whether the merge has happened.
 */
#include "game/rules/two_front.h"

#include "game/rules/attack.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/combat.h"
#include "game/rules/map_objects.h"
#include "game/rules/play_records.h"
#include "game/rules/powers.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/rules_shared.h"
#include "game/rules/transport.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_runtime.h"

#include <cstring>

using namespace rules;

TwoFrontState two_front_state;

namespace {

// The linked campaign maps on which front 1's player 1 may be handed to the computer and back.
constexpr uint16_t kAutoCoMaps[2] = { 234, 245 };
// The unit category that may leave from any cell under the transfer rule (planes).
constexpr uint8_t kCategoryTransferAnywhere = 3;
// Cargo nesting that a transfer accepts (the root at depth 0).
constexpr uint32_t kCargoDepthLimit = 3;
// The play counter of units sent to the other front by human players, and its cap.
constexpr uint32_t kPlayUnitsSent = 1044;
constexpr uint32_t kUnitsSentMax = 999999;
// Bits of a CO slot word: the id byte and the meter charge (bits 21-31).
constexpr uint32_t kCoIdByte = 0xFFu;
constexpr uint32_t kMeterBits = 0xFFE00000u;
// A distance no map cell reaches.
constexpr int32_t kNoDistance = 9999;

// The battle state of front 0 or 1 (the main context's slots are never crossed).
BattleState& front(uint32_t which)
{
    // The index is masked to 0 or 1, but the main context is not tested here. Callers must know
    // that it exists; port_two_front_begin and the transfer checks test data_027c0288[0] before
    // they come here.
    return *screen_contexts.data_027c0288[0]->battle[which & 1u];
}

// The front whose state is current: 1 when the current battle state is front 1's, else 0.
uint32_t this_front()
{
    // Compares the current battle state itself instead of asking current_front(), so inside a
    // FrontScope the answer is the scope's front and not the one on show. Without a main context
    // the answer is 0.
    return screen_contexts.data_027c0288[0] != nullptr
            && port_current_battle() == screen_contexts.data_027c0288[0]->battle[1]
        ? 1u
        : 0u;
}

bool finished(const BattleState& state)
{
    return state.map_header_ptr->front_finished != 0;
}

// Makes front 0's or front 1's state current for the scope; the previous contexts come back at its end.
class FrontScope {
public:
    // Both the screen and the graphics context are saved, because Screen_SetCurrentBoth replaces
    // the two together and the destructor has to put back the exact pair.
    explicit FrontScope(uint32_t which)
        : saved_(current_context())
        , saved_gfx_(screen_contexts.data_027c0280)
    {
        // Context 0 carries the front on show and context 1 the other one. With front 0 shown,
        // FrontScope(1) takes context 1 - 0 = 1; with front 1 shown it takes context 1 - 1 = 0,
        // and FrontScope(0) takes context 1.
        uint32_t current = current_front();
        Screen_SetCurrentBoth(screen_contexts.data_027c0288[which == 0 ? current : 1 - current]);
    }
    ~FrontScope()
    {
        Screen_SetCurrent(saved_);
        screen_contexts.data_027c0280 = saved_gfx_;
    }
    // A copy would restore the saved contexts a second time, so copying is ruled out.
    FrontScope(const FrontScope&) = delete;
    FrontScope& operator=(const FrontScope&) = delete;

private:
    ScreenContext* saved_;
    GraphicsContext* saved_gfx_;
};

// Shows front f: the main context current with f as the current front, the current player's state synced, the
// window title and the corner panel refreshed.
void show(uint32_t which)
{
    // The front number and the context are switched first, since the sync that follows works on
    // whichever battle state is current.
    set_current_front(which);
    Screen_SetCurrentBoth(screen_contexts.data_027c0288[0]);
    CurrentPlayer_SyncState();
    units_state.port_player_ui_dirty = 1;
    rules_hooks().port_corner_panel_reset();
}

// The number of occupied cargo slots of a unit.
uint32_t cargo_count(const UnitRecord& unit)
{
    return (unit.cargo[0] != 0 ? 1u : 0u) + (unit.cargo[1] != 0 ? 1u : 0u);
}

// The hand-over is open only in a running pair with front 0 shown, in a linked campaign, on one of
// the two listed maps, while front 1 is undecided and player 1 has the turn on front 0.
bool auto_co_conditions()
{
    if (!two_front_state.enabled || current_front() != 0 || rules_hooks().port_campaign_linked() == 0)
        return false;
    const BattleState& main = front(0);
    if (finished(front(1)) || main.current_player != 1)
        return false;
    uint16_t map = main.map_header_ptr->map_id;
    return map == kAutoCoMaps[0] || map == kAutoCoMaps[1];
}

// The unit record behind a slot number of front 0, or null for an empty number.
UnitRecord* front0_unit(uint32_t slot)
{
    // Number 0 means an empty cargo slot. Numbers past the unit table also give null, so that a
    // bad cargo number is never used as an index.
    return slot != 0 && slot < kUnitSlotCount ? &front(0).units_ptr[slot] : nullptr;
}

// Copies a unit record into a free slot of the current player on the current front (front 1): x, y, the AI
// state reset, its cargo copied the same way. The caller has checked the free slots.
uint32_t copy_into_current(const UnitRecord& source, int32_t x, int32_t y, bool arriving)
{
    // Callers hold a FrontScope(1), so battle() is front 1 here, while source still points into
    // front 0's unit table.
    BattleState& state = battle();
    UnitRecord* copy = Unit_FindFreeSlot(state.current_player);
    if (copy == nullptr)
        return 0;
    if (arriving)
        Player_CountArrivingUnit(state.current_player);
    *copy = source;
    // Only the sent unit loses the acted mark on arrival; its cargo is copied with arriving false
    // and keeps its flags as they were.
    if (arriving)
        copy->flags = static_cast<uint8_t>(copy->flags & ~kFlagActed);
    copy->x = static_cast<uint8_t>(x);
    copy->y = static_cast<uint8_t>(y);
    rules_hooks().MapUnit_ResetAiState(copy);
    // The record copied above still holds front 0 slot numbers as cargo. Each occupied one is
    // replaced by the number its own copy gets on front 1, or by 0 if there is none. The call
    // recurses through Unit_CopyToOtherMap, so cargo inside cargo follows, and all of it takes the
    // carrier's cell.
    for (uint32_t i = 0; i < 2; ++i) {
        if (source.cargo[i] == 0)
            continue;
        const UnitRecord* cargo = front0_unit(source.cargo[i]);
        copy->cargo[i] = cargo != nullptr ? static_cast<uint8_t>(Unit_CopyToOtherMap(cargo, x, y)) : 0;
    }
    return slot_of(state, copy);
}

} // namespace

// --- Control -----------------------------------------------------------------------------------------------------

void port_two_front_reset()
{
    two_front_state.enabled = 0;
    two_front_state.merged = 0;
    // The reset value of the scene record is given both as "mode word (the third word) 4" and as
    // {0, mode 4, 4, 0...}; the record is reset to {0, 4, 4, 0...}, which fits both, and the mode is read from the
    // third word.
    std::memset(two_front_state.scene, 0, sizeof(two_front_state.scene));
    two_front_state.scene[1] = kSceneModeBattle;
    two_front_state.scene[kSceneModeWord] = kSceneModeBattle;
    // The mode is read through this pointer, so after a reset
    // SceneMode_IsCurrent(kSceneModeBattle) answers 1.
    two_front_state.data_021694c0 = two_front_state.scene;
}
KEST_MODULE_RESET(Rules, port_two_front_reset)

int port_two_front_active()
{
    return two_front_state.enabled != 0 ? 1 : 0;
}

uint32_t port_two_front_current()
{
    return current_front();
}

int port_two_front_other_open()
{
    if (two_front_state.enabled == 0)
        return 0;
    return finished(front(this_front() ^ 1u)) ? 0 : 1;
}

// Answers for the battle state that is current: its front must be undecided and have the turn by
// the day counts.
int port_two_front_can_act()
{
    if (two_front_state.enabled == 0 || finished(battle()))
        return 0;
    return Map_IsThisMapsTurn();
}

// The fronts alternate by day, front 0 first. With both on day 1, front 0 acts; once it reaches
// day 2, 1 < 2 gives the turn to front 1; when that reaches day 2 as well, 2 >= 2 gives it back.
// On an unlinked map, or once front 1 is decided, front 0 has the turn whatever the days are.
int Map_IsThisMapsTurn()
{
    uint32_t which = this_front();
    const BattleState& state = battle();
    if (state.rules.linked_map_id == 0 || screen_contexts.data_027c0288[0] == nullptr || finished(front(1)))
        return which == 0 ? 1 : 0;
    uint32_t day0 = front(0).day;
    uint32_t day1 = front(1).day;
    if (which == 0)
        return day1 >= day0 ? 1 : 0;
    return day1 < day0 ? 1 : 0;
}

// Starts both fronts on day 1 with player 1, then starts the first turn on front 0 alone. The
// running mark is set only after both matches have started, and a failure on either front shows
// the remembered front again and answers 0.
int port_two_front_begin()
{
    if (screen_contexts.data_027c0288[0] == nullptr || front(0).rules.two_front == 0 || front(1).rules.two_front == 0)
        return 0;
    port_two_front_reset();
    uint32_t remembered = current_front();
    for (uint32_t which = 0; which < 2; ++which) {
        show(which);
        BattleState& state = battle();
        state.day = 1;
        state.current_player = 1;
        CurrentPlayer_SyncState();
        if (state.rules.linked_map_id == 0 || finished(state) || port_match_start() == 0) {
            show(remembered);
            return 0;
        }
        // Players above the map's player count are marked absent: on a map for 2 players, these
        // are 3 and 4.
        for (uint32_t player = state.map_header_ptr->player_count + 1u; player <= kPlayerCount; ++player)
            state.players_ptr[player].controller = kControllerAbsent;
    }
    show(0);
    two_front_state.enabled = 1;
    port_turn_start_battle();
    return 1;
}

// Day and current player are left as they are, unlike in port_two_front_begin. The merged mark is
// derived from front 1's finished flag, so a battle restored after the merge does not merge again.
int port_two_front_restore(uint32_t which)
{
    for (uint32_t f = 0; f < 2; ++f) {
        show(f);
        if (port_match_start() == 0)
            return 0;
    }
    two_front_state.enabled = 1;
    two_front_state.merged = finished(front(1)) ? 1 : 0;
    show(which);
    return 1;
}

// The current front is kept while it still has the turn and is undecided; otherwise the other one
// is shown. Since the choice rests on the day counts, the advance must have updated the day before
// this is called.
void port_two_front_after_advance()
{
    if (two_front_state.enabled == 0)
        return;
    if (Map_IsThisMapsTurn() != 0 && !finished(battle()))
        return;
    show(current_front() ^ 1u);
}

// Gathers whatever is still being selected, moved or presented. port_two_front_focus and
// port_two_front_resolve refuse while it answers 1, because they would switch the front underneath
// it.
int port_two_front_busy()
{
    const RulesHooks& h = rules_hooks();
    return h.port_battle_selection_active() != 0 || h.port_battle_motion_active() != 0 || h.port_menu_active() != 0
            || h.port_camera_busy() != 0 || h.port_cutscene_active() != 0 || h.port_power_present_active() != 0
            || h.port_day_banner_active() != 0 || h.port_campaign_busy() != 0
            || h.PortRetailAi_CaptureViewPending() != 0 || h.PortRetailAi_DailyPending() != 0
        ? 1
        : 0;
}

int port_two_front_focus(uint32_t which)
{
    if (two_front_state.enabled == 0 || which > 1 || port_two_front_busy() != 0 || port_match_finished() != 0)
        return 0;
    // The turn test reads the current battle state, so the wanted front is shown first and the
    // previous one is brought back if the wanted one may not act.
    uint32_t previous = current_front();
    show(which);
    if (!finished(battle()) && Map_IsThisMapsTurn() != 0)
        return 1;
    show(previous);
    return 0;
}

// Answers 1 when a decided front was handled, else 0. Front 0 is tested first, so its end counts
// before and after a merge, while front 1 can be merged just once.
int port_two_front_resolve()
{
    if (two_front_state.enabled == 0 || port_two_front_busy() != 0)
        return 0;
    if (port_match_front_finished(0) != 0) {
        if (current_front() != 0 || current_context() != screen_contexts.data_027c0288[0])
            show(0);
        front(0).map_header_ptr->front_finished = 1;
        return 1;
    }
    if (two_front_state.merged != 0)
        return 0;
    if (port_match_front_finished(1) == 0)
        return 0;
    show(1);
    // The flag is set before the merge and the resumed turn, because from then on
    // Map_IsThisMapsTurn gives the turn to front 0 regardless of the days. Front 1 stays shown
    // until the computer player has been reset.
    front(1).map_header_ptr->front_finished = 1;
    rules_hooks().PortRetailAi_Reset();
    show(0);
    TwoMaps_MergeOtherFront();
    two_front_state.merged = 1;
    port_turn_resume_front();
    return 1;
}

// Carries front 1's result into front 0: each player still in play there brings its CO as partner,
// with its meter, and a charge for its remaining units. Front 0 must be current on entry, since
// the second half writes to battle().
void TwoMaps_MergeOtherFront()
{
    struct Taken {
        bool in_play;
        uint32_t co_slot;
        int32_t charge;
    };
    Taken taken[kPlayerCount + 1] = {};
    {
        FrontScope scope(1);
        const BattleState& other = battle();
        for (uint32_t player = 1; player <= kPlayerCount; ++player) {
            if (Player_IsInGame(player) == 0)
                continue;
            Taken& t = taken[player];
            t.in_play = true;
            t.co_slot = other.players_ptr[player].co_slot[0];
            uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
            for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
                const UnitRecord& unit = other.units_ptr[slot];
                // The shown HP a unit still has are counted as if they were lost, so a larger
                // surviving force brings a larger charge.
                if (unit.type != 0)
                    t.charge += Unit_GetChargeForHpLost(
                        &unit, Combat_DisplayHp(static_cast<int32_t>(unit_hp(unit))), unit.type);
            }
        }
    }
    BattleState& state = battle();
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        const Taken& t = taken[player];
        if (!t.in_play)
            continue;
        // Only the id byte and the meter (bits 21-31) are taken over; bits 8-20 of front 0's
        // partner word are kept. This comes before the charge is added, which would otherwise be
        // overwritten by the copied meter.
        uint32_t& partner = state.players_ptr[player].co_slot[1];
        partner = (partner & ~kCoIdByte) | (t.co_slot & kCoIdByte);
        partner = (partner & ~kMeterBits) | (t.co_slot & kMeterBits);
        Player_AddPowerCharge(player, 0, t.charge);
        Player_AddPowerCharge(player, 1, t.charge);
    }
    // Play on front 0 goes on with player 1, whose turn port_two_front_resolve then starts again.
    state.current_player = 1;
    if (Players_AnyHumanInGame() != 0)
        PlayRecords_Increment(kPlayDaysPlayed, kDaysPlayedMax);
    CurrentPlayer_SyncState();
    MovementCost();
    if (SceneMode_IsCurrent(kSceneModeBattle) != 0) {
        func_020c4018();
        CurrentPlayer_LoadPalettes();
    }
}

int SceneMode_IsCurrent(uint32_t mode)
{
    return two_front_state.data_021694c0[kSceneModeWord] == mode ? 1 : 0;
}

// Answers -1 when the hand-over is not available, so that callers can tell this from 0, player 1
// of front 1 not being under computer control.
int port_two_front_auto_co()
{
    if (!auto_co_conditions())
        return -1;
    return front(1).players_ptr[1].controller == kControllerComputer ? 1 : 0;
}

int port_two_front_toggle_auto_co()
{
    if (!auto_co_conditions())
        return 0;
    // The controller is written both to the player record and to the rules, which keeps the two in
    // agreement. When the computer takes over, the AI state of the units is reset inside a
    // FrontScope, as that call works on the current front.
    BattleState& other = front(1);
    if (other.players_ptr[1].controller == kControllerComputer) {
        other.players_ptr[1].controller = kControllerHuman;
        other.rules.controller[1] = kControllerHuman;
    } else {
        other.players_ptr[1].controller = kControllerComputer;
        other.rules.controller[1] = kControllerComputer;
        FrontScope scope(1);
        rules_hooks().Player_ResetUnitsAiState(1);
    }
    return 1;
}

// --- Transfers ---------------------------------------------------------------------------------------------------

int cargo_tree(uint32_t slot, uint32_t player, uint32_t depth, uint8_t* visited)
{
    const BattleState& state = battle();
    for (;;) {
        uint32_t in_block = slot % kUnitSlotsPerPlayer;
        if (slot == 0 || slot >= kUnitSlotCount || in_block == 0 || in_block > kUnitSlotsUsedPerPlayer
            || slot_owner(slot) != player || visited[slot] != 0 || depth >= kCargoDepthLimit)
            return 0;
        const UnitRecord& unit = state.units_ptr[slot];
        if (unit.type == 0 || unit.type >= kUnitTypeCount || (depth == 0 && (unit.flags & kFlagCarried) != 0))
            return 0;
        visited[slot] = 1;
        ++depth;
        if (unit.cargo[0] != 0 && cargo_tree(unit.cargo[0], player, depth, visited) == 0)
            return 0;
        if (unit.cargo[1] == 0)
            return 1;
        slot = unit.cargo[1];
    }
}

// Tries the transfer as if the unit stood at (x, y), which need not be its present cell. The
// acting unit and the unit's grid entry are changed for the test and put back before the answer.
int port_cross_front_can_transfer(uint32_t slot, int32_t x, int32_t y)
{
    if (screen_contexts.data_027c0288[0] == nullptr || current_front() != 0
        || current_context() != screen_contexts.data_027c0288[0] || port_current_battle() != &front(0) || slot == 0
        || slot >= kUnitSlotCount)
        return 0;
    BattleState& state = front(0);
    uint32_t cell;
    if (state.rules.linked_map_id == 0 || state.rules.two_front == 0 || finished(state)
        || !cell_index(state, x, y, &cell))
        return 0;
    uint8_t visited[kUnitSlotCount] = {};
    if (cargo_tree(slot, state.current_player, 0, visited) == 0)
        return 0;
    // A cell held by another unit is refused here, since under the transfer rule
    // Map_CanSendToOtherMapFrom does not look at the cell. The unit's own cell is allowed.
    uint8_t& target_entry = state.map_grid_ptr->visible_units[cell];
    if (target_entry != 0 && target_entry != slot)
        return 0;

    UnitRecord* unit = &state.units_ptr[slot];
    UnitRecord* saved_acting = state.acting_unit;
    // Map_CanSendToOtherMapFrom reads the type from acting_unit, and its vacancy test wants an
    // empty grid entry. Without clearing the unit's own entry, a unit could not leave from the
    // cell it stands on.
    state.acting_unit = unit;
    uint32_t own_cell;
    uint8_t* own_entry
        = cell_index(state, unit->x, unit->y, &own_cell) ? &state.map_grid_ptr->visible_units[own_cell] : nullptr;
    uint8_t saved_entry = own_entry != nullptr ? *own_entry : 0;
    if (own_entry != nullptr && *own_entry == slot)
        *own_entry = 0;
    // The search writes its result into its arguments, so it gets copies.
    int32_t tx = x;
    int32_t ty = y;
    int result = Map_CanSendToOtherMapFrom(0, x, y) != 0 && Unit_LacksOtherMapSlots(unit) == 0
            && Unit_FindOtherMapTile(unit, &tx, &ty) != 0
        ? 1
        : 0;
    if (own_entry != nullptr)
        *own_entry = saved_entry;
    state.acting_unit = saved_acting;
    return result;
}

int port_cross_front_transfer(uint32_t slot)
{
    if (slot == 0 || slot >= kUnitSlotCount || screen_contexts.data_027c0288[0] == nullptr)
        return 0;
    BattleState& state = front(0);
    UnitRecord* unit = &state.units_ptr[slot];
    if (port_cross_front_can_transfer(slot, unit->x, unit->y) == 0)
        return 0;
    // UnitAction_MoveToOtherMap takes the unit from acting_unit, so slot and pointer are set
    // together; a refused move puts both back.
    uint8_t saved_slot = state.acting_slot;
    UnitRecord* saved_unit = state.acting_unit;
    state.acting_slot = static_cast<uint8_t>(slot);
    state.acting_unit = unit;
    if (UnitAction_MoveToOtherMap() == 0) {
        state.acting_slot = saved_slot;
        state.acting_unit = saved_unit;
        return 0;
    }
    return PortTask_IsHalted() != 0 ? 0 : 1;
}

int port_cross_front_set_ai(uint32_t player, uint32_t mode)
{
    if (!is_player(player) || mode > 3 || screen_contexts.data_027c0288[0] == nullptr)
        return 0;
    // The mode, 0 to 3, is written on both fronts so that the player is run the same way on
    // either.
    front(0).players_ptr[player].computer_mode = static_cast<uint8_t>(mode);
    front(1).players_ptr[player].computer_mode = static_cast<uint8_t>(mode);
    return 1;
}

int UnitAction_MoveToOtherMap()
{
    BattleState& state = battle();
    if (state.acting_unit == nullptr || Unit_MoveToOtherMap(state.acting_unit) == 0)
        return 0;
    // A transfer counts once however much cargo goes along, and only for a human player.
    if (is_player(state.current_player) && state.players_ptr[state.current_player].controller == kControllerHuman)
        PlayRecords_Increment(kPlayUnitsSent, kUnitsSentMax);
    return 1;
}

int Unit_MoveToOtherMap(UnitRecord* unit)
{
    // The unit's own position is the starting point of the search; Unit_FindOtherMapTile keeps or
    // replaces it depending on the transfer rule.
    int32_t x = unit->x;
    int32_t y = unit->y;
    // Fixed: a unit for which front 1 has no free cell or too few free slots is refused with nothing changed on
    // either front, instead of ending the running task or leaving a half-copied unit behind.
    if (Unit_LacksOtherMapSlots(unit) != 0 || Unit_FindOtherMapTile(unit, &x, &y) == 0)
        return 0;
    Unit_TransferToOtherMap(unit, x, y);
    func_020c8888();
    FrontScope scope(1);
    if (SceneMode_IsCurrent(kSceneModeBattle) != 0)
        func_020c8888();
    else
        Map_RebuildUnitTiles();
    return 1;
}

// x and y go in as the start and come out as the landing cell. Without the transfer rule the start
// is replaced by the owner's HQ on front 1, and no HQ means refusal; with it the search starts at
// the same coordinates. The owner is worked out from the front 0 slot, before the scope changes
// the current front.
int Unit_FindOtherMapTile(const UnitRecord* unit, int32_t* x, int32_t* y)
{
    uint32_t owner = slot_owner(slot_of(front(0), unit));
    FrontScope scope(1);
    const BattleState& other = battle();
    if (other.rules.transfer_rule == 0) {
        if (!is_player(owner) || Player_GetHqCell(owner, x, y) == 0)
            return 0;
    }
    return Map_FindNearestTileForUnitType(unit->type, x, y);
}

int Unit_LacksOtherMapSlots(const UnitRecord* unit)
{
    const BattleState& state = front(0);
    // Counts the unit, its cargo and the cargo of that cargo, matching the depth cargo_tree
    // accepts. A carrier with two units that carry two each needs 1 + 2 + 2 + 2 = 7 free slots.
    uint32_t needed = 1 + cargo_count(*unit);
    for (uint8_t cargo : unit->cargo)
        if (cargo != 0)
            needed += cargo_count(state.units_ptr[cargo]);
    uint32_t free = 0;
    if (is_player(state.current_player)) {
        const BattleState& other = front(1);
        uint32_t first = (state.current_player - 1u) * kUnitSlotsPerPlayer;
        for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot)
            if (other.units_ptr[slot].type == 0)
                ++free;
    }
    return free < needed ? 1 : 0;
}

// With the transfer rule the acting unit's category decides and the cell is ignored; without it
// the cell must be an empty deploy tile. Front 1 must still be undecided in both cases.
int Map_CanSendToOtherMapFrom(uint32_t, int32_t x, int32_t y)
{
    const BattleState& state = battle();
    if (state.rules.linked_map_id == 0 || screen_contexts.data_027c0288[0] == nullptr || finished(front(1))
        || current_context() != screen_contexts.data_027c0288[0])
        return 0;
    if (state.rules.transfer_rule != 0) {
        const UnitRecord* unit = state.acting_unit;
        return unit != nullptr && unit->type < kUnitTypeCount
                && presentation_tables.Ov000_gUnitStats[unit->type].unit_class == kCategoryTransferAnywhere
            ? 1
            : 0;
    }
    return Map_IsVacantDeployTile(x, y);
}

int Map_FindNearestTileForUnitType(uint32_t type, int32_t* x, int32_t* y)
{
    const BattleState& state = battle();
    const MapHeader& header = *state.map_header_ptr;
    int32_t best = kNoDistance;
    int32_t best_x = *x;
    int32_t best_y = *y;
    for (int32_t cy = 0; cy < header.height; ++cy) {
        for (int32_t cx = 0; cx < header.width; ++cx) {
            // Distance is counted in steps along rows and columns, and the strict comparison keeps
            // the first cell found in row order. From (5, 5), with (5, 4) and (4, 5) both free at
            // distance 1, (5, 4) wins. The start may lie outside a smaller map, as only real cells
            // are tested.
            int32_t distance = (cx > *x ? cx - *x : *x - cx) + (cy > *y ? cy - *y : *y - cy);
            if (distance < best && Tile_IsFreeForUnitType(cx, cy, type, 0) != 0) {
                best = distance;
                best_x = cx;
                best_y = cy;
            }
        }
    }
    // When no cell is free, x and y are left unchanged.
    if (best >= kNoDistance)
        return 0;
    *x = best_x;
    *y = best_y;
    return 1;
}

int Map_IsVacantDeployTile(int32_t x, int32_t y)
{
    const BattleState& state = battle();
    uint32_t cell;
    if (!cell_index(state, x, y, &cell) || state.map_grid_ptr->visible_units[cell] != 0)
        return 0;
    return Map_IsDeployTile(state.map_grid_ptr->terrain[cell]);
}

// An HQ counts only if it belongs to the current player of the current battle state.
int Map_IsDeployTile(uint32_t attribute)
{
    if (DeployCity(attribute) != 0)
        return 1;
    return attribute_kind(attribute) == kKindHq && attribute_owner(attribute) == battle().current_player ? 1 : 0;
}

void Unit_TransferToOtherMap(UnitRecord* unit, int32_t x, int32_t y)
{
    // The copy is made before the removal, because copying the cargo still reads front 0's
    // records. The inner block ends the scope first, so that the removal runs with the caller's
    // front current again.
    uint32_t slot = slot_of(front(0), unit);
    {
        FrontScope scope(1);
        copy_into_current(*unit, x, y, true);
    }
    func_020c7398(slot);
}

uint32_t Unit_CopyToOtherMap(const UnitRecord* unit, int32_t x, int32_t y)
{
    // Quirk: only the sent unit counts as arriving; its cargo adds nothing to front 1's unit count (front 0 lowers
    // its count for each of them).
    return copy_into_current(*unit, x, y, false);
}

void func_020c7398(uint32_t slot)
{
    Unit_Remove(slot, 0);
}
