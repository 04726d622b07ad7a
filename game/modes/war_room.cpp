/*
 * Takes a War Room battle from map choice to stored result, and lends its setup steps to Survival
 * battles. port_war_prepare builds one or two fronts and leaves them in the CO-select phase;
 * port_war_choose_cos works while that phase lasts, and port_war_deploy ends it and starts play.
 * When the battle is over, port_war_record_result scores it, changes the play records in memory
 * and then commits them. Most functions act on the battle of the current front, a shared setting,
 * so work on a particular front is wrapped in a WarFrontScope that puts the earlier front back.
 */
#include "game/modes/war_room.h"

#include "game/modes/survival_run.h"
#include "game/modes/war_room_hooks.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_score.h"
#include "game/rules/co_select.h"
#include "game/rules/funds.h"
#include "game/rules/map_load.h"
#include "game/rules/turn.h"
#include "game/rules/two_front.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/weather.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/data/native_map_catalog.h"

#include <cstring>

namespace {

// Player 1's starting CO on the first front, and the one CO that is accepted without an unlock
// test.
constexpr uint32_t kWarDefaultCo = 20;
constexpr uint32_t kWarSecondFrontCo = 21;
constexpr uint32_t kWarLastCo = 27;
// An entry has five bits for each CO, so ids up to 31 fit; the highest id here is 27.
constexpr uint32_t kWarEntryCoMask = 31;
// Drops bit 7 of a CO slot, so that comparisons and stored values see the plain id.
constexpr uint32_t kWarCoIdMask = 0x7F;
// The play records' computer-player setting and battle-animation setting.
constexpr uint32_t kWarPlayRecordAi = 22;
constexpr uint32_t kWarPlayRecordAnimations = 18;
constexpr uint8_t kWarComputerMode = 2;
constexpr uint32_t kWarRankCounters = 4;
constexpr uint32_t kWarFirstCountedRank = 3; // ranks 5, 4, 3 have a counter each; the rest share the fourth

// Makes a front current for its lifetime; the previous front comes back after.
class WarFrontScope {
public:
    // The old front is saved in the initialiser, before the body changes it. A pointer from
    // port_current_battle belongs to the front current at the time of the call, so fetch it after
    // the scope is made.
    explicit WarFrontScope(uint32_t front)
        : saved_(current_front())
    {
        set_current_front(front);
    }
    ~WarFrontScope() { set_current_front(saved_); }
    // Copying is barred because a second destructor would set the front again at the wrong moment.
    WarFrontScope(const WarFrontScope&) = delete;
    WarFrontScope& operator=(const WarFrontScope&) = delete;

private:
    uint32_t saved_;
};

bool war_is_kind(const BattleState* state, uint8_t kind)
{
    return state != nullptr && state->rules.game_kind == kind;
}

// A War Room battle, or a Survival battle while a Survival run is active.
bool war_setup_kind(const BattleState* state)
{
    return war_is_kind(state, kGameKindWarRoom)
        || (war_is_kind(state, GAME_SURVIVAL) && war_room_hooks().port_survival_active() != 0);
}

uint32_t war_co_of(const PlayerRecord& record, uint32_t slot)
{
    return record.co_slot[slot] & kWarCoIdMask;
}

// The range test comes first, so 0 (no CO) and ids above 27 count as locked without reaching
// port_co_unlocked.
bool war_unlocked(uint32_t co)
{
    return co >= 1 && co <= kWarLastCo && port_co_unlocked(co);
}

// Just the low byte of player_count holds the number of players, hence the mask here and in
// war_prepare_front.
bool war_two_player_row(const MapCatalogRow* row)
{
    return row != nullptr && (row->player_count & 0xFFu) == 2;
}

// One front's preparation (front 0 from the first map's row, front 1 from the second's); false after a failure.
bool war_prepare_front(uint32_t front, uint32_t first, uint32_t second, uint32_t table)
{
    // Must come before port_current_battle, or the wrong front would be cleared and filled. It
    // also restores the front on the early false return.
    WarFrontScope scope(front);
    BattleState& state = *port_current_battle();
    const bool two_front = second != 0;
    // One record more than kPlayerCount is cleared because armies are numbered from 1 and slot 0
    // exists too.
    std::memset(state.players_ptr, 0, sizeof(PlayerRecord) * (kPlayerCount + 1));
    std::memset(state.units_ptr, 0, sizeof(UnitRecord) * kUnitSlotCount);
    BattleRules& rules = state.rules;
    rules.game_kind = kGameKindWarRoom;
    rules.war_room_option = static_cast<uint8_t>(table);
    // Bit 0 of the table turns skills on, and a table above 1 calls for a partner: table 0 has
    // neither, 1 has skills, 2 a partner, 3 both.
    const uint8_t skills = static_cast<uint8_t>(table & 1u);
    if (front == 0) {
        SetupMapRules();
    } else {
        const MapCatalogRow* row = MapHeader_Get(second);
        SetMapWeather(row->weather);
        state.map_header_ptr->land = row->land;
        // On tables 0 and 1 the computer leads army 1 on the second front; on tables 2 and 3 the
        // human commands both fronts.
        rules.controller[1] = table <= 1 ? kControllerComputer : kControllerHuman;
        rules.controller[2] = kControllerComputer;
        rules.skills_for_humans = rules.skills_for_computer = skills;
    }
    // Each front names the other's map. On a single map second is 0, so the link stays 0.
    rules.linked_map_id = static_cast<uint16_t>(front == 0 ? second : first);
    rules.two_front = two_front ? 1 : 0;
    const uint32_t map = front == 0 ? first : second;
    Map_LoadHeaderSetup(map);
    port_battle_no_co_init();

    // The first map's row supplies the player count and computer COs for both fronts, even while
    // front 1 is prepared. port_war_prepare has already checked that this row exists.
    const MapCatalogRow* row = MapHeader_Get(first);
    const uint32_t players = row->player_count & 0xFFu;
    for (uint32_t army = 1; army <= kPlayerCount; ++army) {
        if (army > players) {
            state.players_ptr[army].controller = kControllerAbsent;
            rules.controller[army] = kControllerAbsent;
            continue;
        }
        uint32_t co = 0;
        uint32_t partner = 0;
        if (army == 1) {
            // With CO 21 locked the second front gets 0, an open place: port_war_deploy refuses to
            // start until a partner has been chosen.
            co = front == 0 ? kWarDefaultCo : (war_unlocked(kWarSecondFrontCo) ? kWarSecondFrontCo : 0);
        } else if (!two_front) {
            // The pair in the row is read in two ways. If cos[2] holds 5 and 9, a single map gives
            // army 2 CO 5 with partner 9, while a two-front battle gives it CO 5 on front 0 and CO
            // 9 on front 1.
            co = row->cos[army][0];
            partner = row->cos[army][1];
        } else {
            co = row->cos[army][front];
        }
        if (port_co_assign(army, co, partner) == 0)
            return false;
    }
    // Army 1 needs a computer mode as well, since the computer may lead it on the second front; it
    // comes from the player's own setting, while the other armies get a fixed mode.
    state.players_ptr[1].computer_mode = save_records_state.gPlayRecords[kWarPlayRecordAi];
    for (uint32_t army = 2; army <= players && army <= kPlayerCount; ++army)
        state.players_ptr[army].computer_mode = kWarComputerMode;
    Map_LoadPredeployedUnits();
    Map_CountPlayerProperties();
    CurrentPlayer_SyncState();
    state.day = 0;
    Map_SetCoSelectPhase(1);
    rules.battle_animations = save_records_state.gPlayRecords[kWarPlayRecordAnimations];
    // The cursor goes to army 1's headquarters cell. An army without headquarters (bit 7 of its x byte) has none: the
    // cursor stays where it was, as in a Survival preparation, rather than leave the map.
    Player_CursorToHq(1);
    return true;
}

// Inserts a result into the three entries of (table, map): ahead of the first entry with a lower score, or the same
// score in more days; a tie on both goes below.
void war_enter(uint32_t table, uint32_t map, uint32_t entry)
{
    const uint32_t score = war_entry_score(entry);
    const uint32_t days = war_entry_days(entry);
    uint8_t* at = save_records_state.gPlayRecords + war_entry_offset(table, map, 0);
    for (uint32_t place = 0; place < kWarEntries; ++place) {
        const uint32_t old = byte_cursor::load_u32le(at + 4 * place);
        if (war_entry_score(old) < score || (war_entry_score(old) == score && war_entry_days(old) > days)) {
            // Shifts from the bottom up so that no entry is overwritten before it is copied; the
            // last one drops out. With 250 points in 10 days, 250 in 12 and 200 in 5, a new 250 in
            // 11 goes to place 1, the 12-day result moves to place 2 and the 200 is lost.
            for (uint32_t k = kWarEntries - 1; k > place; --k)
                byte_cursor::store_u32le(at + 4 * k, byte_cursor::load_u32le(at + 4 * (k - 1)));
            byte_cursor::store_u32le(at + 4 * place, entry);
            return;
        }
    }
}

// Runs for lost battles as well as won ones, but counts only when the scored player is a human
// army. The player number is range-checked before it indexes the player records.
void war_count_rank(const BattleState& state)
{
    const BattleScoreRecord& score = battle_score_state.data_022a7a9c;
    const uint32_t player = score.scored_player;
    if (player < 1 || player > kPlayerCount || state.players_ptr[player].controller != kControllerHuman)
        return;
    // Rank 5 gives index 0, rank 4 gives 1, rank 3 gives 2, and any other rank gives 3.
    const uint32_t index
        = score.rank >= kWarFirstCountedRank && score.rank <= 5 ? 5u - score.rank : kWarRankCounters - 1;
    uint8_t* counter = save_records_state.gPlayRecords + kWarRankCounterAt + 4 * index;
    const uint32_t value = byte_cursor::load_u32le(counter);
    // The counter stops at kPlayCounterMax instead of wrapping round to 0.
    if (value < kPlayCounterMax)
        byte_cursor::store_u32le(counter, value + 1);
}

} // namespace

uint32_t port_war_entry(uint32_t table, uint32_t map, uint32_t entry)
{
    // The bounds are tested before the offset is computed, as a map below 139 would wrap in the
    // unsigned subtraction. Table 1, map 140, entry 2 lies at 1308 + 528 + 12 + 8 = 1856.
    if (table >= kWarTables || map < kWarFirstMap || map > kWarLastMap || entry >= kWarEntries)
        return 0;
    return byte_cursor::load_u32le(save_records_state.gPlayRecords + war_entry_offset(table, map, entry));
}

int port_war_setup_active()
{
    const BattleState* state = port_current_battle();
    return state != nullptr && state->rules.co_select_phase == 1 && war_setup_kind(state) ? 1 : 0;
}

int port_war_co_available(uint32_t co)
{
    return co == kWarDefaultCo || war_unlocked(co) ? 1 : 0;
}

uint32_t port_war_second_map(uint32_t map)
{
    if (port_battle_map_supported(map) == 0)
        return 0;
    const MapCatalogRow* row = MapHeader_Get(map);
    if (row == nullptr || row->category != kWarMapCategory || row->linked_map_id == 0)
        return 0;
    const uint32_t second = row->linked_map_id;
    // An unsupported second map becomes a null row, so the single test below rejects it before its
    // category is read.
    const MapCatalogRow* other = port_battle_map_supported(second) != 0 ? MapHeader_Get(second) : nullptr;
    if (other == nullptr || other->category != kWarSecondMapCategory || !war_two_player_row(row)
        || !war_two_player_row(other))
        return 0;
    return second;
}

int port_war_requires_partner()
{
    const BattleState* state = port_current_battle();
    return state != nullptr && (state->rules.two_front != 0 || state->rules.war_room_option > 1) ? 1 : 0;
}

uint32_t port_war_setup_partner()
{
    const BattleState* state = port_current_battle();
    if (state == nullptr)
        return 0;
    if (state->rules.two_front != 0) {
        // On two fronts the partner is army 1's main CO on front 1, so the battle must be fetched
        // again inside the scope; the state pointer above belongs to the caller's front.
        WarFrontScope scope(1);
        return war_co_of(port_current_battle()->players_ptr[1], 0);
    }
    return war_co_of(state->players_ptr[1], 1);
}

int port_war_choose_cos(uint32_t co, uint32_t partner)
{
    const BattleState* state = port_current_battle();
    if (port_war_setup_active() == 0)
        return 0;
    if (co < 1 || co > kWarLastCo)
        return 0;
    if (co != kWarDefaultCo && port_war_co_available(co) == 0)
        return 0;
    if (partner != 0) {
        if (partner > kWarLastCo || partner == co)
            return 0;
        // Equal ids were refused above, so with CO 20 the partner is another CO and must be
        // unlocked. With any other CO, partner 20 passes without an unlock: CO 5 with partner 20
        // needs only CO 5 unlocked.
        if (co == kWarDefaultCo ? !war_unlocked(partner)
                                : partner != kWarDefaultCo && port_war_co_available(partner) == 0)
            return 0;
    }
    const bool two_front = state->rules.two_front != 0;
    if (state->rules.game_kind == GAME_SURVIVAL && !two_front)
        return port_co_assign(1, co, partner);
    if (!two_front) {
        // Single-map tables 0 and 1 have no tag partner. On tables 2 and 3 a partner of 0 gets
        // past this test, but port_war_deploy will not start without one.
        if (state->rules.war_room_option <= 1 && partner != 0)
            return 0;
        return port_co_assign(1, co, partner);
    }
    int first = 0;
    int second = 0;
    {
        // The pair is split over the fronts: co leads army 1 on front 0, partner leads army 1 on
        // front 1.
        WarFrontScope scope(0);
        first = port_co_select(1, co);
    }
    {
        WarFrontScope scope(1);
        second = port_co_select(1, partner);
    }
    return first != 0 && second != 0 ? 1 : 0;
}

int port_war_prepare(uint32_t map, uint32_t table)
{
    if (table >= kWarTables || port_battle_map_supported(map) == 0)
        return -1;
    const MapCatalogRow* row = MapHeader_Get(map);
    if (row == nullptr || row->category != kWarMapCategory)
        return -1;
    uint32_t second = 0;
    if (row->linked_map_id != 0) {
        second = port_war_second_map(map);
        if (second == 0)
            return -1; // no fallback to the first map alone
        if (prepare_two_maps(map, second, 0) != 0)
            return -1;
    } else if (prepare_map(map, 0) != 0) {
        return -1;
    }
    // Both maps are already loaded at this point. The second front is prepared only if the first
    // one succeeded.
    bool prepared = war_prepare_front(0, map, second, table);
    if (prepared && second != 0)
        prepared = war_prepare_front(1, map, second, table);
    // The scopes restore whichever front was current before, which need not be 0, so front 0 is
    // selected here after success and failure alike.
    set_current_front(0);
    return prepared ? 0 : -1;
}

int port_war_deploy()
{
    if (port_war_setup_active() == 0)
        return 0;
    BattleState& state = *port_current_battle();
    const PlayerRecord& player = state.players_ptr[1];
    if (war_co_of(player, 0) == 0)
        return 0;
    const bool two_front = state.rules.two_front != 0;
    // Where the partner is found depends on the battle: front 1's army 1 for two fronts, the
    // second CO slot of the same army for one.
    if (port_war_requires_partner() != 0) {
        if (two_front ? port_war_setup_partner() == 0 : war_co_of(player, 1) == 0)
            return 0;
    }
    if (state.rules.game_kind == GAME_SURVIVAL) {
        // The run keeps the chosen pair; a funds course hands its budget to player 1.
        game_records.data_022a7b80[kSurvivalRunCo] = static_cast<uint8_t>(war_co_of(player, 0));
        game_records.data_022a7b80[kSurvivalRunPartner] = static_cast<uint8_t>(war_co_of(player, 1));
        Survival_LoadFunds();
        Map_SetCoSelectPhase(0);
        port_match_start();
        port_turn_start_battle();
        if (war_room_hooks().port_survival_events_begin(1) == 0) {
            port_task_fault("Survival introduction unavailable");
            return 0;
        }
        return 1;
    }
    const uint32_t fronts = two_front ? 2 : 1;
    for (uint32_t front = 0; front < fronts; ++front) {
        WarFrontScope scope(front);
        BattleState& own = *port_current_battle();
        // Skills belong to tables 1 and 3. They are applied to the main CO and, if there is one,
        // the tag partner, separately on each front because each has its own player records.
        if ((own.rules.war_room_option & 1u) != 0) {
            war_room_hooks().port_war_skill_apply(1, 0);
            if (war_co_of(own.players_ptr[1], 1) != 0)
                war_room_hooks().port_war_skill_apply(1, 1);
        }
        Map_SetCoSelectPhase(0);
    }
    set_current_front(0);
    // Two fronts are started together by port_two_front_begin, whose answer is passed on; a single
    // map starts its match and then its first turn here.
    if (two_front)
        return port_two_front_begin();
    port_match_start();
    port_turn_start_battle();
    return 1;
}

int port_war_record_result(int32_t winner)
{
    const BattleState* state = port_current_battle();
    if (state == nullptr || state->rules.game_kind != kGameKindWarRoom)
        return 1;
    const uint32_t map = state->map_header_ptr->map_id;
    const uint32_t table = state->rules.war_room_option;
    if (map < kWarFirstMap || map > kWarLastMap || table >= kWarTables)
        return 0;
    // Taken before scoring and experience, so that a later refusal or failed commit can put back
    // the play records as a whole.
    uint8_t snapshot[kPlayRecordsSize];
    std::memcpy(snapshot, save_records_state.gPlayRecords, sizeof(snapshot));
    WarRoomHooks& hooks = war_room_hooks();
    hooks.BattleScore_Compute();
    hooks.BattleResults_AwardExperience();
    const uint32_t score = battle_score_state.data_022a7a9c.total;
    const uint32_t days = state->day;
    // Keeps the values inside their ten-bit fields, where larger ones would spill into
    // neighbouring bits. Because score is unsigned, a negative total would become huge and be
    // refused too.
    if (days == 0 || days > kWarMaxDays || score > kWarMaxScore) {
        std::memcpy(save_records_state.gPlayRecords, snapshot, sizeof(snapshot));
        return 0;
    }
    if (winner == 1) {
        const PlayerRecord& player = state->players_ptr[1];
        // CO 20 without partner, 12 days and score 280 pack to 20 + 12 * 1024 + 280 * 1048576 =
        // 293613588.
        const uint32_t entry = (player.co_slot[0] & kWarEntryCoMask) | (player.co_slot[1] & kWarEntryCoMask) << 5
            | days << 10 | score << 20;
        war_enter(table, map, entry);
    }
    war_count_rank(*state);
    // Coins are added before the commit so that they are stored, or rolled back, together with the
    // result.
    if (winner == 1)
        PlayRecords_AddCoins(static_cast<uint32_t>(battle_score_state.data_022a7a9c.points_won));
    if (hooks.port_war_progress_finish() == 0) {
        std::memcpy(save_records_state.gPlayRecords, snapshot, sizeof(snapshot));
        return 0;
    }
    // The suspend's clear answers 1 when no War Room suspend is left, 0 when one could not be removed.
    if (hooks.port_battle_save_clear_war() == 0)
        port_diagnostic("War Room result saved, but native suspend could not be removed");
    return 1;
}
