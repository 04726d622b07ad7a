/*
 * Decides when the match on the current front ends and who won, then feeds its result panels,
 * score lines and result input. A match has to be started first: until its record is enabled, the
 * checks leave it alone. Events such as a yield or a lost headquarters only set flags;
 * port_match_check turns them into defeats, redistributes properties, and then looks for a single
 * remaining team or a reached property goal. The day limit runs that same check before it compares
 * property totals. Each front has its own match record, picked by the current battle, while the
 * two result screen flags are shared by both fronts.
 */
#include "game/rules/victory.h"

#include "game/rules/attack.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/funds.h"
#include "game/rules/map_load.h"
#include "game/rules/map_objects.h"
#include "game/rules/play_records.h"
#include "game/rules/powers.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/rules_shared.h"
#include "game/rules/turn.h"
#include "game/rules/two_front.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/screen_context.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace rules;

VictoryState victory_state;

namespace {

// The property kinds of the groups of five owned-property tile codes in port_direct_gOwnerCellCodes.
constexpr uint32_t kGroupKinds[] = { 8, 14, 6, 10, 11, 20, 22 };
// Within a group the codes run by owner, 0 (neutral) to 4, so index / 5 is the group and index % 5
// the owner. Index 13 is group 2 (kind 6) for owner 3. The order of kGroupKinds has to match the
// order of the table.
constexpr uint32_t kGroupSize = 5;
constexpr uint32_t kGroupOwnerCodeCount = 35;
constexpr int32_t kNoGroup = -1;
// Caps of the play counters.
constexpr uint32_t kCounterMax = 999999;
// The defeat reason bits that count an enemy routed (1 and 16) and a headquarters taken (2).
constexpr uint32_t kRoutedBits = 1u | 16u;
// Reasons are tested as bits against these two masks, so a reason outside both adds to neither
// counter.
constexpr uint32_t kHqTakenBits = 2u;
// Scores.
constexpr int32_t kScoreMax = 100;
// With this scale, kills equal to a tenth of the enemy units built already give the full 100
// points.
constexpr int32_t kPowerScale = 1000;
constexpr int32_t kTechniqueBaseCampaign = 120;
constexpr int32_t kTechniqueBase = 110;
// The first campaign map id is mission 1.
constexpr uint32_t kMissionBase = 223;

// The record follows the current battle at the moment of the call. A reference taken before a
// front switch still points at the old front's record.
MatchRecord& record()
{
    return port_current_battle() == &data_02189cd8 ? victory_state.matches[1] : victory_state.matches[0];
}

// The players of the map, never more than the four player records.
uint32_t player_count()
{
    // The cap keeps loops over 1..count inside the player records and the per-player arrays of the
    // match record.
    uint32_t count = battle().map_header_ptr->player_count;
    return count > kPlayerCount ? kPlayerCount : count;
}

uint8_t team_of(uint32_t player)
{
    return battle().players_ptr[player].team;
}

bool is_property_kind(uint32_t kind)
{
    return port_direct_Ov000_gUrbanTerrain[attribute_kind(kind)] != 0;
}

uint16_t owner_code(uint32_t index)
{
    // The table holds bytes, two per code with the low byte first, so entry 13 is read from bytes
    // 26 and 27.
    return static_cast<uint16_t>(
        port_direct_gOwnerCellCodes[2 * index] | port_direct_gOwnerCellCodes[2 * index + 1] << 8);
}

// The index of a tile code among the 35 owned-property codes, or -1.
int32_t find_owner_code(uint16_t code)
{
    // Codes are compared in table order, so the first match wins if a code is listed twice.
    for (uint32_t index = 0; index < kGroupOwnerCodeCount; ++index)
        if (owner_code(index) == code)
            return static_cast<int32_t>(index);
    return -1;
}

// The first code of a property kind's group, or -1 for a kind without one.
int32_t group_of_kind(uint32_t kind)
{
    for (uint32_t group = 0; group < std::size(kGroupKinds); ++group)
        if (kGroupKinds[group] == kind)
            return static_cast<int32_t>(group * kGroupSize);
    return kNoGroup;
}

// The sum of a player's 27 per-type counters.
uint32_t sum_of(const uint8_t (&counters)[kUnitTypeCount])
{
    uint32_t sum = 0;
    for (uint8_t count : counters)
        sum += count;
    return sum;
}

// Every player's (0..4) property total over the map.
void recount_property_totals()
{
    BattleState& state = battle();
    for (uint32_t player = 0; player <= kPlayerCount; ++player)
        state.players_ptr[player].property_total = 0;
    uint32_t cells = cell_count(state);
    for (uint32_t y = 0; y < state.map_header_ptr->height; ++y) {
        for (uint32_t x = 0; x < state.map_header_ptr->width; ++x) {
            uint32_t cell = state.map_grid_ptr->row_starts[y] + x;
            // A row start plus x beyond the layer is skipped, so an inconsistent row table cannot
            // cause a read outside the terrain.
            if (cell >= cells)
                continue;
            uint32_t attribute = state.map_grid_ptr->terrain[cell];
            uint32_t owner = attribute_owner(attribute);
            // Fixed: owners 5..7 have no player record and are not counted.
            if (owner > kPlayerCount || !is_property_kind(attribute_kind(attribute)))
                continue;
            uint8_t& total = state.players_ptr[owner].property_total;
            total = static_cast<uint8_t>(total + 1);
        }
    }
}

// Removes every unit of the player's slots 1..50, counted as lost.
void remove_army(uint32_t player)
{
    // Slot 0 of a player's block is left out. With blocks of 64, player 2 covers slots 65 to 114.
    uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot)
        if (battle().units_ptr[slot].type != 0)
            Unit_Remove(slot, 1);
}

// Looks at the same slots as remove_army and stops at the first one in use; type 0 marks a free
// slot.
bool has_units(uint32_t player)
{
    uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot)
        if (battle().units_ptr[slot].type != 0)
            return true;
    return false;
}

// A yielding player's properties become neutral, each keeping its picture group (a headquarters turns into a
// neutral city).
void neutralise_properties(uint32_t player)
{
    BattleState& state = battle();
    for (uint32_t y = 0; y < state.map_header_ptr->height; ++y) {
        for (uint32_t x = 0; x < state.map_header_ptr->width; ++x) {
            uint32_t cell;
            if (!cell_index(state, static_cast<int32_t>(x), static_cast<int32_t>(y), &cell))
                continue;
            uint8_t& attribute = state.map_grid_ptr->terrain[cell];
            uint32_t kind = attribute_kind(attribute);
            if (attribute_owner(attribute) != player || !is_property_kind(kind))
                continue;
            uint16_t& code = state.map_grid_ptr->tile_codes[cell];
            // A headquarters takes the first code of the city group, index 10, because its own
            // group would keep the headquarters picture on what is now a city.
            if (kind == kKindHq) {
                code = owner_code(static_cast<uint32_t>(group_of_kind(kKindCity)));
                kind = kKindCity;
            } else {
                int32_t found = find_owner_code(code);
                // Rounding down to a multiple of five selects the neutral picture of the same
                // group: index 18 (group 3, owner 3) becomes 15. A code outside the table keeps
                // its picture, but the cell still turns neutral below.
                if (found >= 0)
                    code = owner_code(static_cast<uint32_t>(found) / kGroupSize * kGroupSize);
            }
            // Storing the bare kind leaves the owner bits at 0, which means neutral.
            attribute = static_cast<uint8_t>(kind);
        }
    }
}

// Ends the match: release seen cleared, the battle menu closed and the battle input cancelled.
void close_battle(MatchRecord& match)
{
    // Without this, a key still held from the battle could dismiss the result at once;
    // port_match_input waits for a call with no keys.
    match.release_seen = 0;
    rules_hooks().port_menu_close();
    rules_hooks().port_battle_cancel();
}

// The winner of a match won by `candidate`: in the campaign a win of player 1's team is player 1's.
int32_t winner_of(uint32_t candidate)
{
    // If players 1 and 3 are allied and 3 is the candidate, the stored winner is 1. The campaign
    // panels test for exactly 1 to show a victory.
    if (battle().rules.game_kind == kGameKindCampaign && team_of(candidate) == team_of(1))
        return 1;
    return static_cast<int32_t>(candidate);
}

// Starts the front end's result screen once per match; faults when it cannot start.
void start_result_screen(const MatchRecord& match)
{
    if (victory_state.result_started != 0)
        return;
    // The hook answers 0 on success. After a failure the flag stays 0, so the result input keeps
    // using its plain key handling.
    if (rules_hooks().port_front_result_start(match.winner) == 0)
        victory_state.result_started = 1;
    else
        port_task_fault("result screen initialization failed");
}

// --- Panels ------------------------------------------------------------------------------------------------------

class PanelWriter {
public:
    // Starting a writer empties the panel, so a panel can be rebuilt in place; the panel must
    // outlive the writer.
    explicit PanelWriter(MatchPanel* panel)
        : panel_(panel)
    {
        panel_->count = 0;
    }

    void text(int32_t x, int32_t y, uint32_t colour, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 5, 6)))
#endif
    {
        // When the panel is full the line is dropped silently, and text longer than the item's
        // buffer is cut by vsnprintf.
        MatchPanelItem* item = next(MatchPanelItem::kText);
        if (item == nullptr)
            return;
        item->x = x;
        item->y = y;
        item->colour = colour;
        va_list args;
        va_start(args, format);
        std::vsnprintf(item->text, sizeof(item->text), format, args);
        va_end(args);
    }
    // Adds an item that carries nothing but its kind; its content is not stored in the panel.
    void call(MatchPanelItem::Kind kind)
    {
        next(kind);
    }

private:
    MatchPanelItem* next(MatchPanelItem::Kind kind)
    {
        if (panel_->count == kMatchPanelItems)
            return nullptr;
        MatchPanelItem& item = panel_->items[panel_->count++];
        // The slot may hold an item from an earlier build, so it is cleared before its kind is
        // set.
        item = MatchPanelItem {};
        item.kind = kind;
        return &item;
    }

    MatchPanel* panel_;
};

// The scorecard phase of the front end's result screen (only while it is enabled).
bool scorecard_phase()
{
    return victory_state.result_enabled != 0 && rules_hooks().port_front_result_scorecard() != 0;
}

// "Z / X  Finish tally" while the front end's tally runs; true when it ended the panel.
bool finish_tally(PanelWriter& out)
{
    // A false answer leaves the bottom line to the caller. The hint sits at y 171, the same row as
    // the closing "Continue" line, so a caller that gets true must not add that line.
    if (!scorecard_phase() || rules_hooks().port_front_result_score_ready() != 0)
        return false;
    out.text(16, 171, kPanelLabel, "Z / X  Finish tally");
    return true;
}

// The speed, power, technique, total and rank lines of a won campaign or War Room battle; true when the front
// end's tally ended the panel.
bool score_lines(PanelWriter& out)
{
    // While the front end shows its own scorecard, one marker item replaces the text lines and the
    // scores are not computed here.
    if (scorecard_phase()) {
        out.call(MatchPanelItem::kFrontScore);
        return finish_tally(out);
    }
    uint32_t player = rules_hooks().Player_GetCurrentOrFirstInGame();
    int32_t speed = rules_hooks().BattleScore_Speed(player);
    int32_t power = BattleScore_Power(player);
    int32_t technique = BattleScore_Technique(player);
    int32_t total = speed + power + technique;
    static const char* const kRanks[] = { "C", "B", "A", "S" };
    // Ranks 2 to 5 map to C, B, A and S, so a rank of 4 gives index 2, "A". The clamp at the
    // lookup below keeps other values inside the table.
    int32_t rank = Score_ToRank(total) - 2;
    out.text(16, 60, kPanelLabel, "Speed");
    out.text(168, 60, kPanelValue, "%d pts", speed);
    out.text(16, 80, kPanelLabel, "Power");
    out.text(168, 80, kPanelValue, "%d pts", power);
    out.text(16, 100, kPanelLabel, "Technique");
    out.text(168, 100, kPanelValue, "%d pts", technique);
    out.text(16, 120, kPanelLabel, "Total");
    out.text(168, 120, kPanelValue, "%d pts", total);
    out.text(16, 140, kPanelLabel, "Rank");
    out.text(168, 140, kPanelValue, "%s", kRanks[rank < 0 ? 0 : rank > 3 ? 3 : rank]);
    return false;
}

// Builds the title and outcome first, then one of four bodies: versus table, won battle, lost War
// Room battle or unfinished mission. The closing key hint is added only when no tally hint has
// taken its row.
void build_lower(const MatchRecord& match, PanelWriter& out)
{
    const BattleState& state = battle();
    uint32_t kind = state.rules.game_kind;
    const char* title = kind == kGameKindCampaign ? "CAMPAIGN DEBRIEF"
        : kind == kGameKindWarRoom                ? "WAR ROOM RESULTS"
                                                  : "VERSUS RESULTS";
    out.text(16, 16, kPanelValue, "%s", title);
    const char* outcome;
    // Campaign and War Room are judged from player 1's side, so another winner means defeat.
    // Versus has no such side, and any winner counts as a victory.
    if (kind == kGameKindCampaign || kind == kGameKindWarRoom)
        outcome = match.winner == 1 ? "Victory" : match.winner != 0 ? "Defeat" : "Draw";
    else
        outcome = match.winner != 0 ? "Victory" : "Draw";
    out.text(16, 34, kPanelValue, "%s", outcome);

    bool ended = false;
    if (kind != kGameKindCampaign && kind != kGameKindWarRoom) {
        out.text(168, 60, kPanelValue, "Built / Lost");
        for (uint32_t player = 1; player <= player_count(); ++player) {
            const PlayerRecord& record = state.players_ptr[player];
            if (record.controller == kControllerAbsent)
                continue;
            // The row depends on the player number, not on the players listed so far: player 3
            // stands at y 118 even when player 2 is absent.
            int32_t y = 78 + 20 * static_cast<int32_t>(player - 1);
            // The team test comes first, so a player who was defeated but whose ally won is still
            // shown as a winner.
            const char* standing = match.winner != 0 && record.team == team_of(static_cast<uint32_t>(match.winner))
                ? "Winner"
                : record.defeat_day != 0 ? "Defeated"
                                         : "Standing";
            out.text(16, y, kPanelLabel, "P%u  %s", player, standing);
            out.text(168, y, kPanelValue, "%u / %u", Player_CountUnitsBuilt(player), Player_CountUnitsLost(player));
        }
        ended = finish_tally(out);
    } else if (match.winner == 1) {
        ended = score_lines(out);
        if (!ended && kind == kGameKindCampaign)
            out.call(MatchPanelItem::kExperience);
    } else if (kind == kGameKindWarRoom) {
        if (scorecard_phase()) {
            ended = score_lines(out);
        } else {
            out.text(16, 72, kPanelLabel, "Battle lost");
            out.text(168, 72, kPanelValue, "%s", "");
        }
    } else {
        out.text(16, 72, kPanelLabel, "Mission incomplete");
        ended = finish_tally(out);
        if (!ended)
            out.call(MatchPanelItem::kExperience);
    }
    if (!ended)
        out.text(
            16, 171, kPanelLabel, "%s", port_battle_is_design() != 0 ? "Z / X  Return to editor" : "Z / X  Continue");
}

void build_upper(const MatchRecord& match, PanelWriter& out)
{
    const BattleState& state = battle();
    // The base is one below the first campaign map id, so map id 224 is shown as mission 1.
    if (state.rules.game_kind == kGameKindCampaign)
        out.text(16, 82, kPanelValue, "Mission %u", state.map_header_ptr->map_id - kMissionBase);
    else if (match.winner != 0)
        out.text(16, 82, kPanelValue, "Player %u won", static_cast<uint32_t>(match.winner));
    else
        out.text(16, 82, kPanelValue, "No winner");
    out.text(16, 106, kPanelLabel, "Day %u", static_cast<uint32_t>(state.day));
    // During the scorecard phase the experience item is held back until the tally is done; outside
    // that phase it appears at once.
    if (state.rules.game_kind == kGameKindCampaign
        && (!scorecard_phase() || rules_hooks().port_front_result_score_ready() != 0))
        out.call(MatchPanelItem::kExperience);
}

} // namespace

// --- Record and queries ----------------------------------------------------------------------------------------

void port_match_reset()
{
    // Clears the records of both fronts but keeps result_enabled, which is a setting of the
    // session and not of a match.
    std::memset(victory_state.matches, 0, sizeof(victory_state.matches));
    victory_state.result_started = 0;
    rules_hooks().port_front_result_reset();
}

// Clears the record of the current front only, so the other front's outcome survives. With fewer
// than 2 or more than 4 players it answers 0 and leaves the match disabled, and later checks then
// do nothing.
int port_match_start()
{
    victory_state.result_started = 0;
    rules_hooks().port_front_result_reset();
    MatchRecord& match = record();
    match = MatchRecord {};
    uint32_t count = battle().map_header_ptr->player_count;
    if (count < 2 || count > kPlayerCount)
        return 0;
    match.enabled = 1;
    return 1;
}

void port_match_result_enable(int on)
{
    victory_state.result_enabled = on != 0 ? 1 : 0;
}

void port_victory_reset()
{
    port_match_reset();
    victory_state.result_enabled = 0;
}
KEST_MODULE_RESET(Rules, port_victory_reset)

int port_match_enabled()
{
    return record().enabled;
}

int port_match_finished()
{
    return record().finished;
}

int32_t port_match_winner()
{
    return record().winner;
}

// Reads a front's record by index, whichever battle is current; an index above 1 answers 0.
int port_match_front_finished(uint32_t index)
{
    return index < 2 ? victory_state.matches[index].finished : 0;
}

// --- Checks ----------------------------------------------------------------------------------------------------

void port_match_check()
{
    // Runs in three steps whose order matters: defeat players, bring the map totals up to date,
    // then judge who remains. It returns early while the match is disabled or finished, or while a
    // capture view or cutscene is in progress.
    MatchRecord& match = record();
    if (rules_hooks().PortRetailAi_CaptureViewPending() != 0 || match.enabled == 0 || match.finished != 0
        || rules_hooks().port_cutscene_active() != 0)
        return;
    BattleState& state = battle();
    // A spent survival budget is handled as if player 1 had yielded, so the loop below applies it.
    if (state.rules.game_kind == GAME_SURVIVAL && rules_hooks().port_survival_budget_spent() != 0)
        state.players_ptr[1].yield_flag = 1;
    // The property goal below needs current totals even when nobody is defeated in this call.
    recount_property_totals();
    uint32_t count = player_count();
    // A map without players ends at once without a winner.
    if (count == 0) {
        match.finished = 1;
        match.winner = 0;
        close_battle(match);
        return;
    }

    bool any_defeated = false;
    uint8_t rules_bits = state.map_header_ptr->victory_rules;
    for (uint32_t player = 1; player <= count; ++player) {
        if (Player_IsInGame(player) == 0)
            continue;
        // The tests are exclusive and ordered: yielding comes before a rout, and a rout before a
        // lost headquarters. A player is therefore defeated for one reason per check.
        if (state.players_ptr[player].yield_flag != 0) {
            LinkPlayer_MarkDefeated(player, kReasonYielded);
            remove_army(player);
            neutralise_properties(player);
            match.last_reason = kReasonYielded;
            // A rout requires at least one unit built, so a player who starts without units is not
            // out before the first one appears.
            any_defeated = true;
        } else if ((rules_bits & kVictoryRuleRout) != 0 && Player_CountUnitsBuilt(player) > 0 && !has_units(player)) {
            // New owner 0 makes the routed player's properties neutral, while a captured
            // headquarters below hands them to the capturer.
            defeat(player, kReasonRouted, 0);
            any_defeated = true;
        } else if ((rules_bits & kVictoryRuleHq) != 0 && state.players_ptr[player].hq_lost != 0
            && match.capturer[player] != 0) {
            defeat(player, kReasonHqCaptured, static_cast<uint32_t>(match.capturer[player]));
            any_defeated = true;
        }
    }
    // Defeats moved properties and removed units. The totals must be taken again before the goal
    // test, or it would judge by the old owners.
    if (any_defeated) {
        Map_CountPlayerProperties();
        recount_property_totals();
        Map_RebuildUnitTiles();
    }

    // The first player in play becomes the candidate and the others are compared with its team. If
    // only allied players 2 and 4 remain, the candidate is 2; if nobody remains it stays 0, which
    // means a draw.
    uint32_t candidate = 0;
    bool several_teams = false;
    for (uint32_t player = 1; player <= count; ++player) {
        if (Player_IsInGame(player) == 0)
            continue;
        if (candidate == 0)
            candidate = player;
        else if (team_of(player) != team_of(candidate))
            several_teams = true;
    }
    if (several_teams) {
        // Goal 0 switches this rule off, and the match goes on while several teams are in play.
        uint32_t goal = state.rules.property_goal;
        if (goal == 0)
            return;
        // The search stops at the first hit, so if two players reach the goal in the same check,
        // the lower number wins.
        uint32_t leader = 0;
        for (uint32_t player = 1; player <= count && leader == 0; ++player)
            if (Player_IsInGame(player) != 0 && state.players_ptr[player].property_total >= goal)
                leader = player;
        if (leader == 0)
            return;
        // These players are only marked as defeated; their armies and properties stay on the map
        // because the match is over.
        for (uint32_t player = 1; player <= count; ++player)
            if (Player_IsInGame(player) != 0 && team_of(player) != team_of(leader))
                LinkPlayer_MarkDefeated(player, kReasonPropertyGoal);
        match.last_reason = kReasonPropertyGoal;
        match.finished = 1;
        candidate = leader;
    } else {
        match.finished = 1;
    }
    match.winner = candidate != 0 ? winner_of(candidate) : 0;
    close_battle(match);
}

int port_match_end_day()
{
    MatchRecord& match = record();
    BattleState& state = battle();
    // The limit takes effect only on the limit day itself, once the turn order is about to wrap to
    // the next day, so all players have had their last turn.
    if (match.enabled == 0 || match.finished != 0 || state.rules.day_limit == 0 || state.day != state.rules.day_limit
        || Turn_NextPlayerWrapsAround() == 0)
        return 0;
    // An ordinary victory takes precedence over the count by properties. This call also refreshes
    // the totals compared below.
    port_match_check();
    if (match.finished != 0)
        return 1;

    uint32_t count = player_count();
    uint32_t highest = 0;
    for (uint32_t player = 1; player <= count; ++player)
        if (Player_IsInGame(player) != 0 && state.players_ptr[player].property_total > highest)
            highest = state.players_ptr[player].property_total;
    uint32_t candidate = 0;
    bool several_teams = false;
    for (uint32_t player = 1; player <= count; ++player) {
        if (Player_IsInGame(player) == 0)
            continue;
        // With totals 9, 7 and 9, player 2 is defeated. Players 1 and 3 then draw if they are on
        // different teams; if they are allied, candidate 1 wins.
        if (state.players_ptr[player].property_total < highest) {
            LinkPlayer_MarkDefeated(player, kReasonPropertyGoal);
        } else if (candidate == 0) {
            candidate = player;
        } else if (team_of(player) != team_of(candidate)) {
            several_teams = true;
        }
    }
    match.finished = 1;
    match.winner = several_teams || candidate == 0 ? 0 : winner_of(candidate);
    // The match stores the day limit as its reason, while the players who fell short carry the
    // property goal reason.
    match.last_reason = kReasonDayLimit;
    close_battle(match);
    return 1;
}

int port_match_yield()
{
    MatchRecord& match = record();
    if (match.enabled == 0 || match.finished != 0 || rules_hooks().port_cutscene_active() != 0)
        return 0;
    BattleState& state = battle();
    if (!is_player(state.current_player))
        return 0;
    state.players_ptr[state.current_player].yield_flag = 1;
    // While a capture view is pending the flag simply stays set, and the next port_match_check
    // that runs applies it. The answer is 1 in both cases.
    if (rules_hooks().PortRetailAi_CaptureViewPending() == 0)
        port_match_check();
    return 1;
}

// Only records the loss; port_match_check later carries out the defeat. The cell is kept because
// its attribute may already show another owner by then, and defeat must still find it.
void port_match_capture(uint32_t player, uint32_t capturer, int32_t x, int32_t y)
{
    MatchRecord& match = record();
    if (match.enabled == 0 || player < 1 || player > player_count() || capturer == player)
        return;
    battle().players_ptr[player].hq_lost = 1;
    match.capturer[player] = static_cast<int32_t>(capturer);
    match.capture_x[player] = x;
    match.capture_y[player] = y;
}

void port_match_set_property(int32_t x, int32_t y, uint32_t kind, uint32_t owner)
{
    BattleState& state = battle();
    uint32_t cell;
    if (!cell_index(state, x, y, &cell))
        return;
    uint8_t& attribute = state.map_grid_ptr->terrain[cell];
    uint16_t& code = state.map_grid_ptr->tile_codes[cell];
    // Both the old code and the old attribute are needed to choose the picture, so this comes
    // before the attribute is overwritten at the end.
    int32_t found = find_owner_code(code);
    int32_t group = kNoGroup;
    // The present picture's group is kept while it agrees with the cell's old kind. Otherwise the
    // new kind's group is used, and for a kind without a group the present picture's group again.
    if (found >= 0 && kGroupKinds[static_cast<uint32_t>(found) / kGroupSize] == attribute_kind(attribute))
        group = found / static_cast<int32_t>(kGroupSize) * static_cast<int32_t>(kGroupSize);
    else if (group_of_kind(kind) != kNoGroup)
        group = group_of_kind(kind);
    else if (found >= 0)
        group = found / static_cast<int32_t>(kGroupSize) * static_cast<int32_t>(kGroupSize);
    // A group has five codes, so an owner above 4 would run into the next group. For the city
    // group, 10, and owner 4 the code is entry 14.
    if (owner <= kPlayerCount && group != kNoGroup)
        code = owner_code(static_cast<uint32_t>(group) + owner);
    // The owner sits in the top three bits: kind 6 for owner 3 gives 6 + 96 = 102.
    attribute = static_cast<uint8_t>(kind | owner << 5);
}

// Takes the player out of play, removes the army and then passes every property to new_owner,
// where 0 means neutral. For a captured headquarters, port_match_capture must have stored the cell
// first.
void defeat(uint32_t player, uint32_t reason, uint32_t new_owner)
{
    if (!is_player(player))
        return;
    LinkPlayer_MarkDefeated(player, reason);
    remove_army(player);
    BattleState& state = battle();
    MatchRecord& match = record();
    for (uint32_t y = 0; y < state.map_header_ptr->height; ++y) {
        for (uint32_t x = 0; x < state.map_header_ptr->width; ++x) {
            uint32_t cell;
            if (!cell_index(state, static_cast<int32_t>(x), static_cast<int32_t>(y), &cell))
                continue;
            uint32_t attribute = state.map_grid_ptr->terrain[cell];
            uint32_t kind = attribute_kind(attribute);
            bool handed = attribute_owner(attribute) == player && is_property_kind(kind);
            // The captured cell is handed over even when it no longer carries the loser's owner
            // number.
            if (reason == kReasonHqCaptured && static_cast<int32_t>(x) == match.capture_x[player]
                && static_cast<int32_t>(y) == match.capture_y[player])
                handed = true;
            if (!handed)
                continue;
            port_match_set_property(
                static_cast<int32_t>(x), static_cast<int32_t>(y), kind == kKindHq ? kKindCity : kind, new_owner);
            // A unit on the new owner's side has nothing left to capture here, so its capture
            // progress is cleared. The is_player test keeps neutral owner 0 out of the team
            // comparison.
            uint32_t slot = state.map_grid_ptr->all_units[cell];
            if (slot != 0 && is_player(new_owner) && team_of(slot_owner(slot)) == team_of(new_owner)) {
                UnitRecord& unit = state.units_ptr[slot];
                unit.status = static_cast<uint16_t>(unit.status & ~kStatusCaptureMask);
            }
        }
    }
    match.last_reason = static_cast<int32_t>(reason);
}

void LinkPlayer_MarkDefeated(uint32_t player, uint32_t reason)
{
    if (!is_player(player))
        return;
    BattleState& state = battle();
    PlayerRecord& record = state.players_ptr[player];
    // A defeat day other than 0 is what takes the player out of Player_IsInGame, so the loops
    // above skip the player from here on.
    record.defeat_day = state.day;
    record.defeat_reason = static_cast<uint8_t>(reason);
    if (state.rules.game_kind != GAME_SURVIVAL && is_human(player))
        PlayRecords_IncrementPinned(kPinPlayDefeats, kCounterMax);
    // The routed and headquarters counters credit the human whose turn it is, and not for that
    // player's own defeat.
    if (player != state.current_player && is_human(state.current_player)) {
        if ((reason & kRoutedBits) != 0)
            PlayRecords_IncrementPinned(kPinPlayEnemiesRouted, kCounterMax);
        if ((reason & kHqTakenBits) != 0)
            PlayRecords_IncrementPinned(kPinPlayHqsTaken, kCounterMax);
    }
}

// --- Result ------------------------------------------------------------------------------------------------------

int port_match_input(uint16_t keys)
{
    MatchRecord& match = record();
    if (match.finished == 0)
        return 0;
    if (victory_state.result_enabled != 0) {
        if (victory_state.result_started != 0)
            return rules_hooks().port_front_result_input(keys);
        // The first input after the end starts the result screen if port_match_show_result_screen
        // has not done so, and the same keys are passed on to it.
        start_result_screen(match);
        if (victory_state.result_started != 0)
            return rules_hooks().port_front_result_input(keys);
    }
    // A key held since the battle is ignored until one call comes with no keys. After that, a
    // result key answers 1.
    if (keys == 0)
        match.release_seen = 1;
    return match.release_seen != 0 && (keys & kResultKeys) != 0 ? 1 : 0;
}

bool MatchPanel_Build(uint32_t upper, MatchPanel* panel)
{
    const MatchRecord& match = record();
    if (panel == nullptr || match.finished == 0)
        return false;
    // With the front end's result screen enabled, the panels exist only during its scorecard
    // phase; the caller gets false and an untouched panel otherwise.
    if (victory_state.result_enabled != 0 && rules_hooks().port_front_result_scorecard() == 0)
        return false;
    panel->band_colour = battle().rules.game_kind == kGameKindCampaign ? kPanelBandCampaign : kPanelBandOther;
    PanelWriter out(panel);
    if (upper != 0)
        build_upper(match, out);
    else
        build_lower(match, out);
    return true;
}

// Brings the result screen up without waiting for input. Repeated calls are harmless because the
// screen starts once per match.
void port_match_show_result_screen()
{
    const MatchRecord& match = record();
    if (match.finished != 0 && victory_state.result_enabled != 0)
        start_result_screen(match);
}

// --- Counts and scores -------------------------------------------------------------------------------------------

uint32_t Player_CountUnitsBuilt(uint32_t player)
{
    return is_player(player) ? sum_of(battle().players_ptr[player].units_built) : 0;
}

uint32_t Player_CountUnitsLost(uint32_t player)
{
    return is_player(player) ? sum_of(battle().players_ptr[player].units_lost) : 0;
}

// Compares the player's best_kills with all units built by other teams. With 50 built, 4 kills
// give 4000 / 50 = 80, and 6 give 120, capped at 100.
int32_t BattleScore_Power(uint32_t player)
{
    if (rules_hooks().Player1Team_HasPlayerInGame() == 0 || Player_IsInGame(player) == 0)
        return 0;
    const BattleState& state = battle();
    uint32_t built = 0;
    // The test is on the controller, not on Player_IsInGame, so enemies already defeated still
    // count. Leaving them out would raise the score as enemies fall.
    for (uint32_t other = 1; other <= kPlayerCount; ++other)
        if (state.players_ptr[other].controller != kControllerAbsent && team_of(other) != team_of(player))
            built += Player_CountUnitsBuilt(other);
    if (built == 0)
        return 0;
    int32_t score = HwDiv32(
        static_cast<int32_t>(state.players_ptr[player].best_kills) * kPowerScale, static_cast<int32_t>(built));
    return score > kScoreMax ? kScoreMax : score;
}

// Starts from a base and subtracts the percentage of units the player's team lost. With 20 built
// and 5 lost, a campaign battle gives 120 - 25 = 95 and other battles 110 - 25 = 85.
int32_t BattleScore_Technique(uint32_t player)
{
    if (rules_hooks().Player1Team_HasPlayerInGame() == 0 || Player_IsInGame(player) == 0)
        return 0;
    int32_t built = 0;
    int32_t lost = 0;
    for (uint32_t other = 1; other <= kPlayerCount; ++other) {
        // Unlike the power score, only team members still in play are counted, so a defeated
        // ally's losses do not weigh on the result.
        if (Player_IsInGame(other) == 0 || team_of(other) != team_of(player))
            continue;
        built += static_cast<int32_t>(Player_CountUnitsBuilt(other));
        lost += static_cast<int32_t>(Player_CountUnitsLost(other));
    }
    // Nothing built would divide by zero, and losing more units than were built scores 0 outright.
    if (built == 0 || built < lost)
        return 0;
    int32_t base = battle().rules.game_kind == kGameKindCampaign ? kTechniqueBaseCampaign : kTechniqueBase;
    int32_t score = base - _s32_div_f(lost * 100, built);
    // Because the base is above 100, the cap absorbs small losses: up to 20 percent in the
    // campaign and 10 percent elsewhere still score 100.
    return score < 0 ? 0 : score > kScoreMax ? kScoreMax : score;
}
