/*
 * Carries out the turn change of a battle front and the daily services of the player whose turn
 * begins. An end-of-turn request passes a set of refusals, then turn_end_commit stores the old
 * player's cursor, advances current_player and runs the services for the new one. The services
 * work on battle(), the current front's state, and find their units through current_player, so the
 * advance has to come first. Income comes before fuel burn, and fuel burn before repair and
 * supply. The rest answers questions on repair, supply, fuel and capture for the services and for
 * other callers.
 */
#include "game/rules/turn.h"

#include "game/rules/attack.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/co_select.h"
#include "game/rules/combat.h"
#include "game/rules/funds.h"
#include "game/rules/map_objects.h"
#include "game/rules/play_records.h"
#include "game/rules/powers.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/rules_shared.h"
#include "game/rules/two_front.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/rules/weather.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_startup.h"
#include "game/shell/runtime/screen_context.h"

#include <functional>

using namespace rules;

namespace {

// The byte of the computer player's turn record (data_0229d8c8) that receives the random state at its end-of-turn
// pick.
constexpr uint32_t kCpuTurnRecordRandom = 8;

// The day never grows beyond this.
constexpr uint32_t kDayMax = 999;
// The game-state number of the computer's end-of-turn pick and of Game_EnterState18.
constexpr uint16_t kStateTurnPicked = 1;
constexpr uint16_t kState18 = 18;
// The power-used byte while a tag power runs with the first CO: no turn ends then.
constexpr uint8_t kTagPowerRunning = 1;
// The campaign's menu trigger value of End Turn.
constexpr uint32_t kTriggerEndTurn = 41;
// Bits 8-9 of a CO slot word: the power-ready notice.
constexpr uint32_t kNoticeBits = 0x300;
// Without a headquarters the first cursor lies this many cells right of and below the scroll position.
constexpr int32_t kCursorScrollOffsetX = 7;
constexpr int32_t kCursorScrollOffsetY = 4;
constexpr int32_t kCellPixels = 16;
// HP is repaired in steps of 10; a unit showing 10 HP is whole.
constexpr uint32_t kHpStep = 10;
constexpr uint32_t kHpMax = 100;
constexpr int32_t kShownHpWhole = 10;
// A hidden unit burns this much a day (type 12 the first, every other type the second).
constexpr int32_t kHiddenBurnStealth = 8;
constexpr int32_t kHiddenBurn = 5;
// Kind flags of the units that crash or sink at 0 fuel (air, naval).
constexpr uint8_t kCrashOrSinkFlags = 0x30;
// The tile HP flag of the black crystal ranges, inside which kArmyInvader's units burn no fuel.
constexpr uint8_t kTileFlagRange = 0x80;
// Unit categories of the air types.
constexpr uint8_t kCategoryAirA = 3;
constexpr uint8_t kCategoryAirB = 4;
// Skills read here.
constexpr uint32_t kSkillAirFuel = 7;
constexpr uint32_t kSkillHiddenFuel65 = 65;
constexpr uint32_t kSkillHiddenFuel66 = 66;
constexpr uint32_t kSkillRepair61 = 61;
constexpr uint32_t kSkillRepair62 = 62;
constexpr uint32_t kSkillCapture63 = 63;
constexpr uint32_t kSkillCapture64 = 64;
constexpr int32_t kAirFuelSaving = 2;
// Counted in steps of kHpStep: 2 steps are 20 HP a day before any bonus.
constexpr int32_t kBaseRepairSteps = 2;

// The first slot of the current player's block (a multiple of 64).
uint32_t current_first()
{
    // Masking lets current_first_slot be any slot of the block: slot 70 gives 64.
    return battle().current_first_slot & kSlotPlayerMask;
}

// A carried unit keeps its slot and type, so the type alone does not tell whether it stands on a
// cell.
bool on_map(const UnitRecord& unit)
{
    return unit.type != 0 && (unit.flags & kFlagCarried) == 0;
}

// Calls fn(unit) for each of the current player's 50 slots after its block's first, in order.
void for_each_current_unit(const std::function<void(UnitRecord&)>& fn)
{
    // With a block that starts at 64 the walk covers slots 65 to 114.
    uint32_t first = current_first();
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot)
        fn(battle().units_ptr[slot]);
}

int32_t shown_hp(const UnitRecord& unit)
{
    return Combat_DisplayHp(static_cast<int32_t>(unit_hp(unit)));
}

void set_hp(UnitRecord& unit, uint32_t hp)
{
    // HP shares the status word with ammunition and capture progress, so the other bits are kept.
    // A value too large for the mask would lose its high bits instead of being limited, which is
    // why Unit_Repair limits it first.
    unit.status = static_cast<uint16_t>((unit.status & ~kStatusHpMask) | (hp & kStatusHpMask));
}

void set_ammo(UnitRecord& unit, uint32_t ammo)
{
    unit.status
        = static_cast<uint16_t>((unit.status & ~kStatusAmmoMask) | ((ammo << kStatusAmmoShift) & kStatusAmmoMask));
}

bool any_player_in_game()
{
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        if (Player_IsInGame(player) != 0)
            return true;
    return false;
}

// True when the bytes [list + index] lie inside the table the list pointer was bound into.
bool list_holds(const uint8_t* list, uint32_t index)
{
    struct Table {
        const uint8_t* begin;
        size_t size;
    };
    // The tables are separate arrays, so the list pointer has to be matched to one of them before
    // a distance from its start means anything.
    const Table tables[] = {
        { unit_terrain_bytes, sizeof(unit_terrain_bytes) },
        { presentation_tables.data_ov000_02350340, sizeof(presentation_tables.data_ov000_02350340) },
        { presentation_tables.data_ov000_02350360, sizeof(presentation_tables.data_ov000_02350360) },
        { presentation_tables.data_ov000_02350380, sizeof(presentation_tables.data_ov000_02350380) },
    };
    // The std function objects order pointers into different arrays reliably, which the plain
    // operators do not promise.
    std::less_equal<const uint8_t*> at_or_before;
    std::less<const uint8_t*> before;
    // The index is judged from the table's start: a list bound 10 bytes into a table of 40 may
    // read index 29 (byte 39) but not 30.
    for (const Table& table : tables)
        if (at_or_before(table.begin, list) && before(list, table.begin + table.size))
            return static_cast<size_t>(list - table.begin) + index < table.size;
    return false;
}

// The type's daily fuel burn on a terrain kind (a signed byte of its second unit list).
int32_t daily_burn(uint32_t type, uint32_t kind)
{
    if (type >= kUnitTypeCount)
        return 0;
    const uint8_t* list = presentation_tables.Ov000_gUnitStats[type].second_list;
    // Fixed: the list is bound with one byte at least; a kind past the end of its table burns nothing instead of
    // reading beyond it.
    if (list == nullptr || !list_holds(list, kind))
        return 0;
    // The signed reading lets a table byte be negative, 0xFF being -1; Unit_GetDailyFuelBurn
    // limits the final burn to 0 or more.
    return static_cast<int8_t>(list[kind]);
}

// Whether the type's repair list marks the terrain kind.
bool repairs_on(uint32_t type, uint32_t kind)
{
    if (type >= kUnitTypeCount)
        return false;
    const uint8_t* list = presentation_tables.Ov000_gUnitStats[type].repair_list;
    return list != nullptr && list[attribute_kind(kind)] != 0;
}

bool suppliable(uint32_t type)
{
    return type < kUnitTypeCount && port_direct_data_ov000_022f5cac[type] != 0;
}

bool supplier(uint32_t type)
{
    return type < kUnitTypeCount && port_direct_data_ov000_022f5ce4[type] != 0;
}

// Row 0 holds the first CO's skills. The player number is not checked here, so callers test
// is_player before they call.
const uint32_t* commanding_skills(uint32_t player)
{
    return battle().players_ptr[player].skills[0];
}

// The unit standing on a cell of the current map (all-unit layer), or null.
UnitRecord* unit_on(int32_t x, int32_t y)
{
    BattleState& state = battle();
    uint32_t cell;
    if (!cell_index(state, x, y, &cell))
        return nullptr;
    uint32_t slot = state.map_grid_ptr->all_units[cell];
    return slot != 0 ? &state.units_ptr[slot] : nullptr;
}

// A unit of the current player other than the acting unit.
bool current_players_other(const UnitRecord& unit)
{
    // The acting unit is recognised by its address, so the reference has to be the record inside
    // units_ptr; a copy would not match.
    const BattleState& state = battle();
    uint32_t slot = slot_of(state, &unit);
    return Unit_IsCurrentPlayers(slot) != 0 && &unit != state.acting_unit;
}

// The other front's context of the pair, or null when the pair is not wired.
ScreenContext* other_context()
{
    ScreenContext* main = screen_contexts.data_027c0288[0];
    ScreenContext* secondary = screen_contexts.data_027c0288[1];
    if (main == nullptr || secondary == nullptr)
        return nullptr;
    return current_context() == main ? secondary : main;
}

// Step 4 of the advance: the other front of a two-front battle follows this front's current player.
void sync_other_front()
{
    ScreenContext* context = other_context();
    if (context == nullptr)
        return;
    // Read before the context switch, because battle() gives the other front's state afterwards.
    uint16_t player = battle().current_player;
    ScreenContext* saved_context = current_context();
    GraphicsContext* saved_gfx = screen_contexts.data_027c0280;
    bool through_main = context == screen_contexts.data_027c0288[0];
    Screen_SetCurrentBoth(context);
    battle().current_player = player;
    CurrentPlayer_SyncState();
    if (through_main || SceneMode_IsCurrent(kSceneModeBattle) != 0) {
        CurrentPlayer_LoadPalettes();
        func_020c4018();
    }
    // Both saved pointers go back, so that the caller continues on the front it came from.
    Screen_SetCurrent(saved_context);
    screen_contexts.data_027c0280 = saved_gfx;
}

bool is_two_front(const BattleState& state)
{
    return state.rules.linked_map_id != 0 || state.rules.two_front != 0;
}

// Steps 9 to 11 of a turn change; false when the match was decided before the services.
bool start_turn_services()
{
    Map_CountPlayerProperties();
    // This collects the income, so the charged repairs further down can be paid from it.
    CurrentPlayer_StartTurn();
    rules_hooks().port_power_refresh_units();
    // Burning comes before supply: an aircraft that reaches 0 fuel here is lost even when a
    // supplier stands next to it.
    port_turn_burn_fuel();
    // Units lost to empty tanks can decide the match, so the check stands between the burn and the
    // services that follow.
    port_match_check();
    if (port_match_finished() != 0)
        return false;
    port_turn_repair();
    port_turn_supply();
    Map_RebuildUnitTiles();
    rules_hooks().port_day_banner_start();
    rules_hooks().port_campaign_turn();
    return true;
}

// The refusals shared by the human and the computer turn end: presentations, a decided match, a running tag power.
bool turn_end_busy()
{
    const BattleState& state = battle();
    return rules_hooks().port_day_banner_active() != 0 || rules_hooks().PortRetailAi_CaptureViewPending() != 0
        || rules_hooks().port_cutscene_active() != 0 || rules_hooks().port_power_present_active() != 0
        || port_match_finished() != 0
        || (is_player(state.current_player) && state.players_ptr[state.current_player].power_used == kTagPowerRunning);
}

// Adds one step after another until the field reaches the maximum; with charge each step is paid by the current
// player and stops when the funds do not cover it.
int32_t fill_steps(
    uint32_t value, uint32_t maximum, int32_t step_cost, uint32_t charge, const std::function<void(uint32_t)>& store)
{
    // The sum is the value of the steps made, charged or not: 6 of 9 rounds at a step cost of 10
    // gives 30. A field already full gives 0 and store is not called. Free callers use the sum as
    // the amount to show.
    int32_t amount = 0;
    while (value < maximum) {
        if (charge != 0) {
            const BattleState& state = battle();
            // Funds are tested before each step, so a player who can pay for two of five steps
            // gets two. The 64-bit comparison keeps the sign of the cost and does not turn large
            // funds negative.
            if (!is_player(state.current_player)
                || static_cast<int64_t>(state.players_ptr[state.current_player].funds) < step_cost)
                break;
            Player_SpendFunds(state.current_player, static_cast<uint32_t>(step_cost));
        }
        ++value;
        store(value);
        // Added as unsigned values, since signed overflow would be undefined.
        amount = static_cast<int32_t>(static_cast<uint32_t>(amount) + static_cast<uint32_t>(step_cost));
    }
    return amount;
}

} // namespace

// --- Turn change -------------------------------------------------------------------------------------------------

int port_turn_end()
{
    // A nonzero answer from the campaign menu stops the request here, and the pending daily
    // presentation is then not asked about.
    if (rules_hooks().port_campaign_menu(kTriggerEndTurn, nullptr) != 0
        || rules_hooks().PortRetailAi_DailyPending() != 0)
        return 0;
    return turn_end_commit(0);
}

// A query that leaves the turn as it is; port_turn_end_ai asks it first and then commits.
int port_turn_can_end_ai()
{
    if (rules_hooks().PortRetailAi_DailyPending() != 0 || turn_end_busy())
        return 0;
    const BattleState& state = battle();
    if (is_two_front(state)) {
        uint32_t kind = state.rules.game_kind;
        // On two fronts the computer may end a turn in the two listed game kinds or in a linked
        // campaign battle. The human path has no such test.
        bool kind_may
            = kind == kGameKindWarRoom || kind == kGameKindFreeBattle || rules_hooks().port_campaign_linked() != 0;
        if (!kind_may || port_two_front_can_act() == 0 || rules_hooks().port_campaign_busy() != 0)
            return 0;
    }
    return any_player_in_game() ? 1 : 0;
}

int port_turn_end_ai()
{
    if (port_turn_can_end_ai() == 0)
        return 0;
    return turn_end_commit(1);
}

// Returns 0 when the turn end is refused, and 1 when the turn changed or the end-of-day check
// settled the matter. It repeats refusals of port_turn_can_end_ai because port_turn_end comes here
// without them.
int turn_end_commit(uint32_t from_computer)
{
    if (turn_end_busy())
        return 0;
    if (is_two_front(battle())) {
        // Without the two-front setup the advance would move one front alone, so the turn is
        // refused with a fault.
        if (port_two_front_active() == 0) {
            port_task_fault("two-front turns require lifecycle initialization");
            return 0;
        }
        if (port_two_front_can_act() == 0 || rules_hooks().port_campaign_busy() != 0)
            return 0;
    }
    // Turn_AdvanceToNextPlayer needs a player in the game to stop on.
    if (!any_player_in_game())
        return 0;
    // Returns 1 with current_player unchanged: the request was accepted, but no next turn is
    // started.
    if (port_match_end_day() != 0)
        return 1;
    if (from_computer == 0)
        rules_hooks().port_cpu_reset_profile();

    BattleState& state = battle();
    // Has to happen before the advance, while current_player is still the player whose turn ends.
    // CurrentPlayer_StartTurn puts the cursor back here on that player's next turn.
    if (is_player(state.current_player)) {
        PlayerRecord& record = state.players_ptr[state.current_player];
        record.saved_cursor_x = static_cast<uint8_t>(state.cursor_x);
        record.saved_cursor_y = static_cast<uint8_t>(state.cursor_y);
    }
    rules_hooks().port_battle_cancel();
    // Paralysis lasts through the owner's turn and ends here, and the walk needs the old
    // current_player. For the computer these two steps are skipped; func_020ddb38 picks weather
    // and clears the same flag itself.
    if (from_computer == 0) {
        for_each_current_unit(
            [](UnitRecord& unit) { unit.flags = static_cast<uint8_t>(unit.flags & ~kFlagParalysed); });
        port_weather_prepare_next();
    }

    // From here on current_player is the new player, and the weather, power and CO steps below see
    // that player.
    Turn_AdvanceToNextPlayer();
    port_two_front_after_advance();
    CurrentPlayer_SyncState();
    port_weather_apply_next();
    rules_hooks().port_power_start_turn();
    if (battle().rules.co_effects_on != 0)
        port_co_refresh();
    // The result is not needed: the turn has changed even when fuel losses have just decided the
    // match.
    start_turn_services();
    return 1;
}

// Starts the first turn without an advance, so the player already in current_player gets the
// services.
void port_turn_start_battle()
{
    BattleState& state = battle();
    // On a map for two players, players 3 and up are marked absent, which has to be done before
    // anything counts or walks the players.
    uint32_t count = state.map_header_ptr->player_count;
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        if (count < player)
            state.players_ptr[player].controller = kControllerAbsent;
    // Day 1 matters to the calls below: port_turn_burn_fuel does nothing before day 2, and
    // CurrentPlayer_StartTurn chooses a first cursor cell.
    state.day = 1;
    if (state.rules.co_effects_on != 0)
        port_co_refresh();

    Map_CountPlayerProperties();
    CurrentPlayer_SyncState();
    CurrentPlayer_StartTurn();
    rules_hooks().port_power_refresh_units();
    port_turn_burn_fuel();
    port_match_check();
    if (port_match_finished() != 0)
        return;
    const BattleState& now = battle();
    // In a campaign the first player's units start day 1 as the map placed them, with no repair or
    // supply. Later players and other game kinds get both.
    if (!(now.rules.game_kind == kGameKindCampaign && now.day == 1 && now.current_player == 1)) {
        port_turn_repair();
        port_turn_supply();
    }
    Map_RebuildUnitTiles();
    rules_hooks().port_day_banner_start();
}

// Runs the start-of-turn services for the player already in current_player, with no advance and no
// weather or power step. Income is collected here as in a normal turn change.
void port_turn_resume_front()
{
    if (battle().rules.co_effects_on != 0)
        port_co_refresh();
    Map_CountPlayerProperties();
    CurrentPlayer_SyncState();
    start_turn_services();
}

void Turn_AdvanceToNextPlayer()
{
    bool human = Players_AnyHumanInGame() != 0;
    BattleState& state = battle();
    bool two_front = is_two_front(state);
    bool front1_open = data_02189cd8.map_header_ptr != nullptr && data_02189cd8.map_header_ptr->front_finished == 0;
    // Two fronts share one days-played record, so one of them counts: data_02189cd8 while it is
    // unfinished, then data_02183b08. A battle on a single front counts on data_02183b08.
    bool counts_days = two_front ? (&state == &data_02189cd8 ? front1_open : &state == &data_02183b08 && !front1_open)
                                 : &state == &data_02183b08;
    // Fixed: with no player in play the walk stops after one round instead of running forever (turn_end_commit
    // never advances then).
    for (uint32_t step = 0; step < kPlayerCount; ++step) {
        // Passing the last player number raises the day, whether or not player 1 is still in the
        // game. With four players, 4 leads to 5, which becomes player 1 of the next day.
        uint32_t next = state.current_player + 1u;
        if (next >= kPlayerCount + 1) {
            Turn_IncrementDay();
            next = 1;
            if (human && counts_days)
                PlayRecords_Increment(kPlayDaysPlayed, kDaysPlayedMax);
        }
        // Written on each step, so the walk ends on the first player in the game, or back on the
        // starting player after a full round.
        state.current_player = static_cast<uint16_t>(next);
        if (Player_IsInGame(next) != 0)
            break;
    }
    if (two_front && front1_open)
        sync_other_front();
}

uint32_t Turn_IncrementDay()
{
    BattleState& state = battle();
    // On day 999 the day stays at 999, while the turns go on.
    if (state.day < kDayMax)
        ++state.day;
    return state.day;
}

// Looks ahead without changing the state. With four players, current player 3 and player 4 out,
// the walk goes 4, then 1, and 1 < 3 gives 1. When the current player is the last one in the game,
// next equals current and the answer is 0.
int Turn_NextPlayerWrapsAround()
{
    uint32_t current = battle().current_player;
    uint32_t next = current;
    for (uint32_t step = 0; step < kPlayerCount; ++step) {
        next = next % kPlayerCount + 1;
        if (Player_IsInGame(next) != 0)
            return next < current ? 1 : 0;
    }
    return 0;
}

void CurrentPlayer_StartTurn()
{
    BattleState& state = battle();
    uint32_t player = state.current_player;
    if (!is_player(player))
        return;
    PlayerRecord& record = state.players_ptr[player];
    record.kills_this_turn = 0;
    // Clears the notice alone; the CO's number and the other bits of the word stay.
    record.co_slot[0] &= ~kNoticeBits;
    record.power_used = 0;
    CurrentPlayer_CollectIncome();
    // On the first day no turn end has saved a cursor for this player yet, so a starting cell is
    // chosen: the headquarters, or a cell inside the visible part of the map.
    if (state.day <= 1) {
        int32_t x;
        int32_t y;
        if (Player_HasHq(player) != 0) {
            // The low 7 bits are the coordinate; the top bit of the byte is dropped, so 0x85 gives
            // 5.
            x = record.hq_x & 0x7F;
            y = record.hq_y & 0x7F;
        } else {
            // The scroll position is in pixels: 32 is 2 cells, so the cursor goes to column 2 + 7
            // = 9.
            x = HwDiv32(state.map_header_ptr->scroll_x, kCellPixels) + kCursorScrollOffsetX;
            y = HwDiv32(state.map_header_ptr->scroll_y, kCellPixels) + kCursorScrollOffsetY;
        }
        record.saved_cursor_x = static_cast<uint8_t>(x);
        record.saved_cursor_y = static_cast<uint8_t>(y);
    }
    // Done on later days too, where it restores the cell saved at the end of the player's last
    // turn.
    MapCursor_SetTile(record.saved_cursor_x, record.saved_cursor_y, &state.cursor_x, &state.cursor_y,
        &state.cursor_pixel_x, &state.cursor_pixel_y);
    CurrentPlayer_LoadPalettes();
}

// Writes the cell and its pixel position together so that they agree: cell 9 is pixel 144. The
// values are not checked against the map, so the caller has to pass a cell on it.
void MapCursor_SetTile(int32_t x, int32_t y, int16_t* cell_x, int16_t* cell_y, int16_t* pixel_x, int16_t* pixel_y)
{
    *cell_x = static_cast<int16_t>(x);
    *cell_y = static_cast<int16_t>(y);
    *pixel_x = static_cast<int16_t>(static_cast<uint32_t>(x) * kCellPixels);
    *pixel_y = static_cast<int16_t>(static_cast<uint32_t>(y) * kCellPixels);
}

void Player_RefreshUnits()
{
    BattleState& state = battle();
    uint32_t first = current_first();
    // Unlike for_each_current_unit this walk includes the block's first slot; on_map passes over
    // it while its type is 0. Carried units keep their flags.
    for (uint32_t slot = first; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
        UnitRecord& unit = state.units_ptr[slot];
        if (on_map(unit))
            unit.flags = static_cast<uint8_t>(unit.flags & ~(kFlagActed | kFlagParalysed));
    }
}

void func_020ddb38()
{
    BattleState& state = battle();
    state.map_header_ptr->next_weather = static_cast<uint8_t>(Weather_PickNext());
    // Read after the weather pick, so the record holds the generator's state as the pick left it.
    uint32_t random = hw_rng.gRngState;
    if (uint8_t* record = rules_hooks().PortRetailAi_TurnRecord(); record != nullptr)
        for (uint32_t byte = 0; byte < 4; ++byte)
            record[kCpuTurnRecordRandom + byte] = static_cast<uint8_t>(random >> (8 * byte));
    if (startup_records.gLinkPlay == 0 && is_player(state.current_player)) {
        PlayerRecord& record = state.players_ptr[state.current_player];
        record.saved_cursor_x = static_cast<uint8_t>(state.cursor_x);
        record.saved_cursor_y = static_cast<uint8_t>(state.cursor_y);
    }
    state.game_state = kStateTurnPicked;
    Player_RefreshUnits();
}

void Game_EnterState18()
{
    BattleState& state = battle();
    // Entering twice would store 18 as the previous state and lose the one to go back to.
    if (state.game_state == kState18)
        return;
    state.previous_game_state = state.game_state;
    state.game_state = kState18;
}

// --- Daily services ----------------------------------------------------------------------------------------------

void port_turn_repair()
{
    uint32_t player = battle().current_player;
    if (!is_player(player))
        return;
    for_each_current_unit([player](UnitRecord& unit) {
        const BattleState& state = battle();
        uint32_t cell;
        if (!on_map(unit) || !cell_index(state, unit.x, unit.y, &cell))
            return;
        uint32_t attribute = state.map_grid_ptr->terrain[cell];
        // The property has to belong to the current player and its kind has to be on the type's
        // repair list.
        if (attribute_owner(attribute) != player || !repairs_on(unit.type, attribute_kind(attribute)))
            return;
        // Ammunition and fuel are free here, while the repair is charged. Both come before the
        // repair, so their value follows from the HP the unit had on arrival.
        int32_t supplied = Unit_Rearm(&unit, 0) + Unit_Refuel(&unit, 0);
        int32_t repaired = Unit_Repair(&unit, Player_GetDailyRepairHp(player), 1);
        // The cost of the repair is shown when there was one, else the value of the supplies,
        // which may be 0.
        rules_hooks().PortRetailAi_DailyQueue(unit.x, unit.y, repaired != 0 ? repaired : supplied, 1);
    });
}

void port_turn_supply()
{
    for_each_current_unit([](UnitRecord& unit) {
        if (!on_map(unit))
            return;
        BattleState& state = battle();
        // These two types refill the units they carry, which are not on the map and so miss the
        // neighbour test below. There is no return after it, so the carrying unit can still be
        // supplied itself.
        if (unit.type == kTypeCruiser || unit.type == kTypeCarrier) {
            int32_t sum = 0;
            for (uint8_t cargo : unit.cargo)
                if (cargo != 0)
                    sum += Supply_ResupplyUnit(&state.units_ptr[cargo]);
            rules_hooks().PortRetailAi_DailyQueue(unit.x, unit.y, sum, 1);
        }
        if (!suppliable(unit.type))
            return;
        uint32_t first = current_first();
        for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
            const UnitRecord& other = state.units_ptr[slot];
            // A distance of exactly 1 also keeps a supplier from supplying itself.
            if (!on_map(other) || !supplier(other.type) || Map_GetDistance(unit.x, unit.y, other.x, other.y) != 1)
                continue;
            rules_hooks().PortRetailAi_DailyQueue(unit.x, unit.y, Supply_ResupplyUnit(&unit), 1);
            // One supplier fills the unit completely; a second would queue the same cell again.
            break;
        }
    });
}

void port_turn_burn_fuel()
{
    // The day first rises when the walk passes the last player, so the whole first round is free
    // of burn.
    if (battle().day < 2)
        return;
    bool destroyed = false;
    for_each_current_unit([&destroyed](UnitRecord& unit) {
        // Unit_BurnDailyFuel lowers the fuel and answers nonzero for a unit that is lost; removing
        // it is left to this walk.
        if (unit.type == 0 || Unit_BurnDailyFuel(&unit) == 0)
            return;
        PortNative_UnitDestroyed(&unit);
        destroyed = true;
    });
    // The layers are rebuilt once, after the walk over the slots has finished.
    if (destroyed)
        Map_RebuildUnitTiles();
}

// Repairs up to `steps` steps of 10 HP and returns their cost, also when nothing was charged. With
// charge the current player pays, whoever owns the unit.
int32_t Unit_Repair(UnitRecord* unit, int32_t steps, uint32_t charge)
{
    const BattleState& state = battle();
    uint32_t player = state.current_player;
    int32_t cost = Unit_GetValuePerHp(player, unit->type);
    int32_t amount = 0;
    for (int32_t step = 0; step < steps; ++step) {
        if (shown_hp(*unit) == kShownHpWhole)
            break;
        if (charge != 0) {
            // Funds are tested again for each step: at a cost of 700, funds of 1000 pay for one
            // step of two.
            if (!is_player(player) || static_cast<int64_t>(battle().players_ptr[player].funds) < cost)
                break;
            Player_SpendFunds(player, static_cast<uint32_t>(cost));
        }
        uint32_t hp = unit_hp(*unit) + kHpStep;
        set_hp(*unit, hp > kHpMax ? kHpMax : hp);
        amount = static_cast<int32_t>(static_cast<uint32_t>(amount) + static_cast<uint32_t>(cost));
    }
    // Rounds up to a full ten, even when no step was made: 43 HP after two steps is 63 and becomes
    // 70, and 43 HP with no funds becomes 50.
    set_hp(*unit, (unit_hp(*unit) + kHpStep - 1) / kHpStep * kHpStep);
    return amount;
}

// The result counts steps for Unit_Repair, not HP points, and uses the first CO with the power
// state of the moment.
int32_t Player_GetDailyRepairHp(uint32_t player)
{
    if (!is_player(player))
        return kBaseRepairSteps;
    return Player_GetRepairHp(player, 0, power_state(battle().players_ptr[player]));
}

// A CO bonus of 1 with skill 61 gives 2 + 1 + 1 = 4 steps, or 40 HP.
int32_t Player_GetRepairHp(uint32_t player, uint32_t slot, uint32_t power_state)
{
    return kBaseRepairSteps + Player_GetCoRepairBonus(player, slot, power_state);
}

int32_t Player_GetCoRepairBonus(uint32_t player, uint32_t slot, uint32_t power_state)
{
    if (!is_player(player) || slot > 1)
        return 0;
    int32_t bonus = 0;
    const BattleState& state = battle();
    if (state.rules.co_effects_on != 0) {
        const CoPowerBlock* block = Co_GetPowerBlock(co_id(state.players_ptr[player].co_slot[slot]), power_state);
        if (block != nullptr)
            bonus = block->repair_bonus;
    }
    // The slot chooses the CO's own bonus, but the skills come from the first CO for either slot.
    // They are added outside the CO effects test.
    return bonus + RepairIncrease(player);
}

int32_t RepairIncrease(uint32_t player)
{
    if (!is_player(player))
        return 0;
    const uint32_t* skills = commanding_skills(player);
    // The two skills add up, so both together give 3 more steps.
    return (CheckSkillsEquipped(skills, kSkillRepair61) != 0 ? 1 : 0)
        + (CheckSkillsEquipped(skills, kSkillRepair62) != 0 ? 2 : 0);
}

int32_t Unit_Rearm(UnitRecord* unit, uint32_t charge)
{
    uint32_t type = unit->type;
    // The shown HP serves as the value of one round, so a free rearm of 3 rounds at 8 shown HP
    // returns 24. With charge it is multiplied by the type's price: at 15 per HP a round costs
    // 120.
    int32_t step = shown_hp(*unit);
    if (charge != 0)
        step *= type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[type].rearm_cost_per_hp : 0;
    return fill_steps(unit_ammo(*unit), max_ammo(type), step, charge, [unit](uint32_t ammo) { set_ammo(*unit, ammo); });
}

int32_t Unit_Refuel(UnitRecord* unit, uint32_t charge)
{
    // One point of fuel costs the shown HP, with no price by type: 10 points at 8 shown HP come to
    // 80. The store keeps the bits of the fuel byte outside kFuelMask.
    return fill_steps(unit_fuel(*unit), max_fuel(unit->type), shown_hp(*unit), charge,
        [unit](uint32_t fuel) { unit->fuel = static_cast<uint8_t>((unit->fuel & ~kFuelMask) | (fuel & kFuelMask)); });
}

int32_t Supply_ResupplyUnit(UnitRecord* unit)
{
    int32_t rearm = Unit_Rearm(unit, 0);
    return rearm + Unit_Refuel(unit, 0);
}

int32_t Unit_GetDailyFuelBurn(const UnitRecord* unit)
{
    const BattleState& state = battle();
    uint32_t cell;
    // A unit outside the map is read as standing on kind 0.
    uint32_t kind = cell_index(state, unit->x, unit->y, &cell) ? attribute_kind(state.map_grid_ptr->terrain[cell]) : 0;
    int32_t base = daily_burn(unit->type, kind);
    if (Unit_UsesDailyFuel(unit) == 0)
        return 0;
    uint32_t hidden = (unit->flags & kFlagHidden) != 0 ? 1 : 0;
    // The burn of a hidden unit replaces the type's terrain burn; it is not added to it.
    if (hidden != 0)
        base = unit->type == kTypeStealth ? kHiddenBurnStealth : kHiddenBurn;
    uint32_t owner = slot_owner(slot_of(state, unit));
    // FuelConsumption returns a saving, so it is subtracted: a hidden unit burning 8 with skills 7
    // and 66 saves 2 + 2 and burns 4.
    int32_t burn = base - FuelConsumption(owner, unit->type, hidden);
    // The lower limit is needed because Unit_BurnDailyFuel compares the burn as unsigned, where a
    // negative number would look huge and empty the tank.
    return burn < 0 ? 0 : burn;
}

int UnitType_RepairsOn(uint32_t type, uint32_t kind)
{
    return repairs_on(type, kind) ? 1 : 0;
}

int Unit_BurnDailyFuel(UnitRecord* unit)
{
    // A unit that burns no fuel by the day is left as it is, even at fuel 0 (it never crashes or sinks here).
    if (Unit_UsesDailyFuel(unit) == 0)
        return 0;
    int32_t burn = Unit_GetDailyFuelBurn(unit);
    uint32_t fuel = unit_fuel(*unit);
    // Testing before subtracting keeps the unsigned fuel from wrapping: fuel 5 with burn 8 gives
    // 0, with burn 2 gives 3.
    fuel = static_cast<uint32_t>(burn) >= fuel ? 0 : fuel - static_cast<uint32_t>(burn);
    unit->fuel = static_cast<uint8_t>((unit->fuel & ~kFuelMask) | fuel);
    // Air and naval units at 0 are reported as lost, also when the fuel was 0 before and the burn
    // was 0. Other types stay on the map with an empty tank.
    return fuel == 0 && unit->type < kUnitTypeCount
            && (presentation_tables.Ov000_gUnitStats[unit->type].kind_flags & kCrashOrSinkFlags) != 0
        ? 1
        : 0;
}

int Unit_UsesDailyFuel(const UnitRecord* unit)
{
    if ((unit->flags & kFlagCarried) != 0)
        return 0;
    const BattleState& state = battle();
    uint32_t cell;
    // Outside the map no terrain can exempt the unit, so it counts as burning fuel.
    if (!cell_index(state, unit->x, unit->y, &cell))
        return 1;
    uint32_t attribute = state.map_grid_ptr->terrain[cell];
    // A property of the current player frees the unit from burning when its kind is the one listed
    // for the type. The test goes by the current player, not by the unit's owner.
    if (attribute_owner(attribute) == state.current_player && unit->type < kUnitTypeCount
        && attribute_kind(attribute) == Ov000_gFuelFreeTerrain[unit->type])
        return 0;
    uint32_t owner = slot_owner(slot_of(state, unit));
    if (state.players_ptr[owner].army == kArmyInvader)
        return (state.tile_hp[cell] & kTileFlagRange) == 0 ? 1 : 0;
    return 1;
}

int32_t FuelConsumption(uint32_t player, uint32_t type, uint32_t hidden)
{
    if (!is_player(player))
        return 0;
    // The change is negative for a saving, so the sign is turned: -2 becomes 2. A hidden air unit
    // with skills 7, 65 and 66 saves 2 + 1 + 2 = 5.
    int32_t saving = -Player_GetAirFuelChange(player, type);
    if (hidden != 0) {
        const uint32_t* skills = commanding_skills(player);
        if (CheckSkillsEquipped(skills, kSkillHiddenFuel65) != 0)
            saving += 1;
        if (CheckSkillsEquipped(skills, kSkillHiddenFuel66) != 0)
            saving += 2;
    }
    return saving;
}

int32_t Player_GetAirFuelChange(uint32_t player, uint32_t type)
{
    if (!is_player(player) || type >= kUnitTypeCount)
        return 0;
    uint8_t category = presentation_tables.Ov000_gUnitStats[type].unit_class;
    bool air = category == kCategoryAirA || category == kCategoryAirB;
    return air && CheckSkillsEquipped(commanding_skills(player), kSkillAirFuel) != 0 ? -kAirFuelSaving : 0;
}

int Tile_HasUnitToRepair(int32_t x, int32_t y)
{
    const UnitRecord* unit = unit_on(x, y);
    // Unlike the supply query this one takes types that are not on the supply list, and lost HP
    // alone is enough.
    if (unit == nullptr || !current_players_other(*unit) || unit->type == kTypeSpecial)
        return 0;
    return shown_hp(*unit) < kShownHpWhole || unit_ammo(*unit) < max_ammo(unit->type)
            || unit_fuel(*unit) < max_fuel(unit->type)
        ? 1
        : 0;
}

int Tile_HasUnitToSupply(int32_t x, int32_t y)
{
    const UnitRecord* unit = unit_on(x, y);
    // HP plays no part here: a damaged unit with full ammunition and fuel gives 0.
    if (unit == nullptr || !current_players_other(*unit) || !suppliable(unit->type))
        return 0;
    return unit_ammo(*unit) != max_ammo(unit->type) || unit_fuel(*unit) != max_fuel(unit->type) ? 1 : 0;
}

// Judges the unit as if it stood on (x, y), so it can be asked about a cell before the move.
// Ownership follows the unit's slot, so it works for units of any player.
int Unit_CanRepairAt(const UnitRecord* unit, int32_t x, int32_t y)
{
    const BattleState& state = battle();
    uint32_t cell;
    if (!cell_index(state, x, y, &cell))
        return 0;
    uint32_t attribute = state.map_grid_ptr->terrain[cell];
    return Terrain_IsProperty(attribute) != 0 && UnitSlot_OwnsTile(slot_of(state, unit), x, y) != 0
            && repairs_on(unit->type, attribute_kind(attribute))
        ? 1
        : 0;
}

// --- Capture points ----------------------------------------------------------------------------------------------

int32_t Player_GetCaptureRate(uint32_t player)
{
    if (!is_player(player))
        return kPercent;
    const PlayerRecord& record = battle().players_ptr[player];
    // Follows the power state of the moment, so a running power can raise the rate.
    return Co_GetCapturePercent(co_id(record.co_slot[0]), power_state(record));
}

int32_t Co_GetCapturePercent(uint32_t co, uint32_t power_state)
{
    if (battle().rules.co_effects_on == 0)
        return kPercent;
    const CoPowerBlock* block = Co_GetPowerBlock(co, power_state);
    // The bonus comes on top of the full rate: 50 gives 150 percent, and a missing block leaves
    // the plain rate.
    return kPercent + (block != nullptr ? block->capture_bonus : 0);
}

int32_t CaptureIncrease(uint32_t player, uint32_t slot)
{
    if (!is_player(player) || slot > 1)
        return 0;
    const uint32_t* skills = battle().players_ptr[player].skills[slot];
    return (CheckSkillsEquipped(skills, kSkillCapture63) != 0 ? 1 : 0)
        + (CheckSkillsEquipped(skills, kSkillCapture64) != 0 ? 2 : 0);
}

int32_t Unit_GetCapturePoints(const UnitRecord* unit)
{
    const BattleState& state = battle();
    uint32_t owner = slot_owner(slot_of(state, unit));
    // Power state 0 is used whatever power is running, since this value is for a later turn.
    // Unit_CapturePoints uses the present state instead.
    int32_t percent = Co_GetCapturePercent(co_id(state.players_ptr[owner].co_slot[0]), 0);
    // The percentage applies to the shown HP and the skill points are added after it: 8 shown HP
    // at 150 percent with skill 63 gives 12 + 1 = 13.
    return HwDiv32(shown_hp(*unit) * percent, kPercent) + CaptureIncrease(owner, 0);
}

int Unit_CaptureEndsNextTurn(const UnitRecord* unit)
{
    int32_t progress = static_cast<int32_t>(Unit_GetCaptureProgress(unit));
    // A capture has to be under way already; a unit with no progress gives 0 however many points
    // it could add.
    return progress > 0 && progress + Unit_GetCapturePoints(unit) >= static_cast<int32_t>(kCaptureComplete) ? 1 : 0;
}

// Kept: a unit of the current player counts even before it holds capture points, so a capture that one turn's
// points complete counts on its first turn. The computer player's own account of this query would count only a unit
// already holding points; the rules' reading is kept because the capture command and the turn change decide on it,
// and the computer player asks this same query.
int Unit_CaptureCompletes(const UnitRecord* unit)
{
    int32_t progress = static_cast<int32_t>(Unit_GetCaptureProgress(unit));
    const BattleState& state = battle();
    // Another player's unit without progress is turned away here; once it holds points it is
    // judged like the others.
    if (Unit_IsCurrentPlayers(slot_of(state, unit)) == 0 && progress == 0)
        return 0;
    return progress + Unit_CapturePoints(unit) >= static_cast<int32_t>(kCaptureComplete) ? 1 : 0;
}

uint32_t Unit_GetCaptureProgress(const UnitRecord* unit)
{
    return (unit->status & kStatusCaptureMask) >> kStatusCaptureShift;
}

int32_t Unit_CapturePoints(const UnitRecord* unit)
{
    const BattleState& state = rules::battle();
    uint32_t owner = rules::slot_owner(rules::slot_of(state, unit));
    int32_t shown = Combat_DisplayHp(static_cast<int32_t>(rules::unit_hp(*unit)));
    // The same sum as Unit_GetCapturePoints, but at the owner's present rate, so the two differ
    // while a power changes the capture bonus.
    return HwDiv32(shown * Player_GetCaptureRate(owner), 100) + CaptureIncrease(owner, 0);
}
