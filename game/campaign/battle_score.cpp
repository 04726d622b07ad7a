/*
 * Scores a finished battle and books a campaign mission's result in two steps. BattleScore_Compute
 * fills the shared record in battle_score_state, and WinLoseSides_Fill copies the points out of
 * it, so the copy has to run after the points are set. port_campaign_experience_prepare runs the
 * scoring and the award, keeps the outcome in scoreExperience and then undoes the award.
 * port_campaign_experience_commit changes the counters and coins, passes the result to the save
 * hook and puts its own changes back when the save fails. port_campaign_experience_draw takes the
 * gains from scoreExperience.
 */
#include "game/campaign/battle_score.h"

#include "game/campaign/campaign_hooks.h"
#include "game/campaign/co_experience.h"
#include "game/campaign/mission_controller.h"
#include "game/campaign/story_map.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_results.h"
#include "game/rules/battle_score.h"
#include "game/rules/funds.h"
#include "game/rules/map_load.h"
#include "game/rules/play_records.h"
#include "game/rules/rules_cells.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/game_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

WinLoseSidesState battle_score;

namespace {

// The experience record of the current mission.
struct ExperienceState {
    // Live experience of each CO before the award. The prepare restores the live values from it,
    // and the gain lines measure against it.
    uint32_t before[kCoCount];
    // Experience of each CO with the award added. After the prepare the live values no longer hold
    // it; the commit passes this array to the save hook.
    uint32_t after[kCoCount];
    // The rank total as recomputed by the award, kept here because the prepare writes the old
    // total back into the play records.
    uint32_t rank_total_after;
    // The points from the prepare; the commit pays coins and saves from this copy instead of
    // scoring again.
    int32_t points_won;
    // Set at the end of the prepare, which then does nothing until the reset clears it, so one
    // mission is not awarded twice.
    int32_t prepared;
    // Set after a successful save; later commits return 1 at once and count nothing again.
    int32_t committed;
    // Set by a failed save and cleared by a later successful one; it switches the drawing to the
    // retry text.
    int32_t save_failed;
};
ExperienceState scoreExperience;

constexpr int32_t kScoreFull = 100;
// Bonus weights of the five counters, the cap of the fourth, and the special maps' bonus.
constexpr int32_t kBonusWeight1 = 30;
constexpr int32_t kBonusWeight2 = 10;
constexpr int32_t kBonusWeight3 = 5;
constexpr int32_t kBonusWeight4 = 40;
constexpr int32_t kBonusWeight5 = 20;
// Caps the weighted term and not the count: 24 special kills give 960, 25 give 999 instead of
// 1000.
constexpr int32_t kBonus4Cap = 999;
constexpr int32_t kSpecialMapBonus = 30;
constexpr uint32_t kSpecialMapA = 242;
constexpr uint32_t kSpecialMapB = 247;
// The rank counters: play counters 5..8 count campaign battles finished with rank 5, 4, 3 and 2.
constexpr uint32_t kRankCounterFirst = 5;
constexpr int32_t kRankBest = 5;
constexpr int32_t kRankWorst = 2;
// The per-CO counters' cap.
constexpr uint8_t kCoCounterCap = 255;
// The drawing of the gains.
constexpr int32_t kGainX = 16;
constexpr int32_t kGainLowerY = 154;
constexpr int32_t kGainUpperY = 122;
constexpr int32_t kGainLineStep = 14;
// Rows at y 122, 136, 150 and 164; further COs with a changed experience are not listed.
constexpr uint32_t kGainLines = 4;
constexpr uint32_t kGainColour = 0xFFFAF4DFu;
constexpr uint32_t kRetryColour = 0xFFFFC39Cu;
// Keeps the low seven bits of a slot's CO byte, so 0x85 and 0x05 both give CO 5.
constexpr uint8_t kCoIdMask = 0x7F;

bool score_human(const BattleState& state, uint32_t player)
{
    return state.players_ptr[player].controller == kControllerHuman;
}

// The five bonus counters of a player record (bytes 32..36), in weight order 1..5: destroyed objects of kind 3 and
// of kind 4, destroyed kind 0 objects and pipe seams, the special kills, destroyed objects of kind 9.
void score_bonus_counters(const PlayerRecord& record, uint8_t* out)
{
    out[0] = record.objects_kind3;
    out[1] = record.objects_kind4;
    out[2] = record.objects_hit;
    out[3] = record.special_kills;
    out[4] = record.objects_kind9;
}

// The CO id of a result entry's slot.
uint32_t score_co(const BattleResultEntry& entry, uint32_t slot)
{
    return entry.co[slot] & kCoIdMask;
}

void score_experience_snapshot(uint32_t* out)
{
    for (uint32_t co = 0; co < kCoCount; ++co)
        out[co] = Co_GetExperience(co);
}

// Writes back the live experience only. The rank total is a separate record that the caller has to
// restore itself.
void score_experience_restore(const uint32_t* values)
{
    for (uint32_t co = 0; co < kCoCount; ++co)
        Co_SetExperience(co, values[co]);
}

// The gain line of a CO; false when its experience did not change.
bool score_gain_line(uint32_t co, char* text, size_t size)
{
    if (scoreExperience.after[co] == scoreExperience.before[co])
        return false;
    // The stored values are unsigned, so each is converted before the subtraction; a loss then
    // comes out negative and prints with a minus sign.
    const int32_t gain
        = static_cast<int32_t>(scoreExperience.after[co]) - static_cast<int32_t>(scoreExperience.before[co]);
    const bool rank_up = ExperienceToRank(static_cast<int32_t>(scoreExperience.after[co]))
        > ExperienceToRank(static_cast<int32_t>(scoreExperience.before[co]));
    const char* name = Text_Get(co_tables.gCoTable[co].name_text);
    // A change from 900 to 1050 prints as +150 EXP, with the rank note added only when the rank
    // rose. snprintf cuts a long name off at the buffer's size.
    std::snprintf(text, size, "%s  %+d EXP%s", name != nullptr ? name : "", gain, rank_up ? "  Rank up!" : "");
    return true;
}

} // namespace

// Gives full marks up to the target day, nothing from four times the target on, and a straight
// line between the two.
int32_t BattleScore_Speed(uint32_t player)
{
    if (Player1Team_HasPlayerInGame() == 0 || Player_IsInGame(player) == 0)
        return 0;
    const BattleState& state = rules::battle();
    const MapCatalogRow* row = MapHeader_Get(state.map_header_ptr->map_id);
    // A map without a catalog row has no target days to measure against, so it scores 0.
    if (row == nullptr)
        return 0;
    const bool hard = save_records_state.data_02290118[kCampaignProfileHardByte] != 0;
    // The profile's hard byte picks the column of target days: 0 for normal, 1 for hard.
    const int32_t target = row->target_days[hard ? 1 : 0];
    const int32_t day = state.day;
    if (day <= target)
        return kScoreFull;
    if (day >= 4 * target)
        return 0;
    // With a target of 10, day 25 gives 100 - 15 * 100 / 30 = 50, and day 11 gives 100 - 3 = 97
    // because the division drops the fraction. The two tests above let only a positive target
    // through, so the divisor cannot be zero.
    return kScoreFull - (day - target) * kScoreFull / (3 * target);
}

// Adds up what the record holds at the moment, so the three parts must be stored before the call.
int32_t BattleScore_Total()
{
    return battle_score_state.data_022a7a9c.speed + battle_score_state.data_022a7a9c.power
        + battle_score_state.data_022a7a9c.technique;
}

// The steps depend on each other: parts, total, rank, halving for Survival, bonus, points, best,
// balance, and last the lists that copy the points.
void BattleScore_Compute()
{
    BattleScoreRecord& score = battle_score_state.data_022a7a9c;
    const BattleState& state = rules::battle();
    const uint32_t player = Player_GetCurrentOrFirstInGame();
    score.scored_player = static_cast<uint8_t>(player);
    score.speed = static_cast<uint8_t>(BattleScore_Speed(player));
    score.power = static_cast<uint8_t>(BattleScore_Power(player));
    score.technique = static_cast<uint8_t>(BattleScore_Technique(player));
    score.total = static_cast<uint16_t>(BattleScore_Total());
    // The rank is taken from the full total, before Survival halves it below; moving this line
    // down would rank Survival battles on half their score.
    score.rank = static_cast<uint8_t>(Score_ToRank_020e5428(score.total));
    const uint8_t kind = state.rules.game_kind;
    if (kind == GAME_SURVIVAL) {
        score.speed = static_cast<uint8_t>(score.speed / 2);
        score.power = static_cast<uint8_t>(score.power / 2);
        score.technique = static_cast<uint8_t>(score.technique / 2);
        // Total and parts are halved separately, so they can differ by rounding: 95, 91 and 81
        // make 267 and halve to 133, while the halved parts 47, 45 and 40 add up to 132.
        score.total = static_cast<uint16_t>(score.total / 2);
    }
    // The counts below are added up over the human players, so they have to start from zero at
    // each call.
    std::memset(score.bonus_counts, 0, sizeof(score.bonus_counts));
    bool human = false;
    // Players are numbered from 1, while the result entries are indexed from 0 and read as
    // results[p - 1].
    for (uint32_t p = 1; p <= kPlayerCount; ++p) {
        if (!score_human(state, p))
            continue;
        human = true;
        uint8_t counters[5];
        score_bonus_counters(state.players_ptr[p], counters);
        for (uint32_t i = 0; i < 5; ++i)
            score.bonus_counts[i] = static_cast<uint8_t>(score.bonus_counts[i] + counters[i]);
    }
    const uint32_t map = state.map_header_ptr->map_id;
    score.special_map = human && (map == kSpecialMapA || map == kSpecialMapB) ? 1 : 0;
    const uint8_t* c = score.bonus_counts;
    // Counts of 2, 3, 1, 4 and 0 give 2 * 30 + 3 * 10 + 0 * 20 + 1 * 5 + 160 = 255, the 160 being
    // 4 * 40 and under the cap.
    const int32_t bonus = c[0] * kBonusWeight1 + c[1] * kBonusWeight2 + c[4] * kBonusWeight5 + c[2] * kBonusWeight3
        + std::min(c[3] * kBonusWeight4, kBonus4Cap);
    // Without a player of player 1's team still in the game, score and bonus pay nothing.
    // Otherwise a total of 250 with a bonus of 255 on an ordinary map gives 505 points.
    const int32_t points
        = Player1Team_HasPlayerInGame() != 0 ? score.total + bonus + score.special_map * kSpecialMapBonus : 0;
    // Stays 0 outside the campaign, so the balance below then equals the play points record.
    score.best_recorded = 0;
    if (kind == kGameKindCampaign) {
        // Hard mode doubles the points before they are compared with the recorded best, so 505
        // becomes 1010.
        score.points_won = Campaign_IsHardMode() != 0 ? 2 * points : points;
        score.best_recorded = ProfileHeaders_UpdateBest(0, score.points_won);
    } else if (kind == kGameKindFreeBattle) {
        score.points_won = 0;
    } else {
        score.points_won = points;
    }
    // The recorded best is taken off because the commit pays only the points above it.
    score.points_balance = static_cast<int32_t>(PlayRecords_Read(kPlayPointsA)) - score.best_recorded;
    WinLoseSides_Fill();
    BattleResults_Fill();
}

// Takes the larger of the checkpoint's best and, when it applies, the suspended record's best,
// then limits it to the new points. The profile argument has no effect. With a best of 800, new
// points of 505 return 505 and new points of 1010 return 800.
int32_t ProfileHeaders_UpdateBest(uint32_t profile, int32_t points)
{
    (void)profile;
    CampaignHooks& hooks = campaign_hooks();
    int32_t best
        = static_cast<int32_t>(hooks.port_campaign_progress_checkpoint_best(hooks.port_battle_campaign_checkpoint()));
    // A battle continued from a retail record of this profile's suspended battle: the best points the record's
    // profile already holds for that map count too.
    const uint8_t* record = save_records_state.data_02290118;
    if (hooks.port_battle_campaign_retail_checkpoint() != 0 && record[kProfileSuspended] != 0
        && byte_cursor::load_u16le(record + kProfileSuspendedMap) == rules::battle().map_header_ptr->map_id)
        best = std::max<int32_t>(best, byte_cursor::load_u16le(record + kProfileSuspendedBest));
    // The limit keeps points minus best from going below zero: a weaker replay earns nothing
    // extra.
    return std::min(best, points);
}

// Sorts the players by whether they are still in the game. Call it after the points are stored in
// the score record, since the last two lines copy them.
void WinLoseSides_Fill()
{
    WinLoseSides& sides = battle_score.data_022a7a88;
    sides = WinLoseSides {};
    const BattleState& state = rules::battle();
    for (uint32_t p = 1; p <= kPlayerCount; ++p) {
        // Controller 0 marks a slot that belongs to neither list.
        if (state.players_ptr[p].controller == 0)
            continue;
        if (Player_IsInGame(p) != 0) {
            // Each list has four places; a player beyond them is left out instead of being written
            // past the array.
            if (sides.winner_count < 4)
                sides.winners[sides.winner_count++] = static_cast<uint8_t>(p);
        } else if (sides.loser_count < 4) {
            sides.losers[sides.loser_count++] = static_cast<uint8_t>(p);
        }
    }
    sides.points_won = battle_score_state.data_022a7a9c.points_won;
    sides.points_balance = battle_score_state.data_022a7a9c.points_balance;
}

// Needs the result entries to be filled, which BattleScore_Compute does last. Each call adds the
// gains again, so a repeated call would award twice.
void BattleResults_AwardExperience()
{
    const BattleState& state = rules::battle();
    if (state.rules.game_kind == GAME_SURVIVAL)
        return;
    for (uint32_t p = 1; p <= kPlayerCount; ++p) {
        if (!score_human(state, p))
            continue;
        const BattleResultEntry& entry = battle_score_state.data_022a7a9c.results[p - 1];
        for (uint32_t slot = 0; slot < 2; ++slot) {
            const uint32_t co = score_co(entry, slot);
            // CO 0 stands for an empty slot.
            if (co == 0)
                continue;
            // Added in 64 bits so that neither a large value nor a negative gain can wrap; the
            // next line then holds the result within 0 and kCoExperienceMax.
            const int64_t sum = static_cast<int64_t>(Co_GetExperience(co)) + entry.experience_gained[slot];
            Co_SetExperience(co, sum < 0 ? 0u : static_cast<uint32_t>(std::min<int64_t>(sum, kCoExperienceMax)));
        }
    }
    // The rank total depends on the experience just written, so it is recomputed once after the
    // loop.
    PlayRecords_UpdateCoRankTotal();
}

// Clearing the three flags lets the next mission be prepared and committed; nothing else here sets
// prepared or committed back to 0.
void port_campaign_experience_reset()
{
    scoreExperience = ExperienceState {};
}
KEST_MODULE_RESET(Subsystem, port_campaign_experience_reset)

void port_campaign_experience_prepare()
{
    const BattleState* state = port_current_battle();
    // The order matters: the null test has to come before the game kind and the map header are
    // read.
    if (scoreExperience.prepared != 0 || state == nullptr || state->rules.game_kind != kGameKindCampaign
        || port_campaign_map(state->map_header_ptr->map_id) == 0)
        return;
    // Must be taken before the award, because the gains and the restore both rest on it.
    score_experience_snapshot(scoreExperience.before);
    const uint32_t rank_total = PlayRecords_Read(kPlayRecordsRankTotal);
    BattleScore_Compute();
    BattleResults_AwardExperience();
    scoreExperience.rank_total_after = PlayRecords_Read(kPlayRecordsRankTotal);
    scoreExperience.points_won = battle_score_state.data_022a7a9c.points_won;
    score_experience_snapshot(scoreExperience.after);
    // Puts the live experience back, so the records stay as they were until a save succeeds. The
    // gains survive in the after array.
    score_experience_restore(scoreExperience.before);
    // The award also rewrote the rank total, so the value read before it is written back by hand.
    PlayRecords_Write(kPlayRecordsRankTotal, rank_total);
    scoreExperience.prepared = 1;
}

// Prepares if that has not happened yet, applies counters and coins, then saves. On failure it
// restores them and leaves committed at 0, so a later call goes through the same steps again with
// the same prepared points.
int port_campaign_experience_commit(int cleared)
{
    port_campaign_experience_prepare();
    if (scoreExperience.prepared == 0 || scoreExperience.committed != 0)
        return 1;
    const BattleState& state = rules::battle();
    // Copies for a rollback.
    uint8_t counters[kCoCount];
    std::memcpy(counters, save_records_state.data_02290118 + kCampaignProfileCounters, sizeof(counters));
    const uint32_t points[3]
        = { PlayRecords_Read(kPlayPointsA), PlayRecords_Read(kPlayPointsB), PlayRecords_Read(kPlayPointsTotal) };
    const int32_t rank = battle_score_state.data_022a7a9c.rank;
    const bool ranked = rank >= kRankWorst && rank <= kRankBest;
    // Rank 5 uses play counter 5, rank 4 counter 6, and rank 2 counter 8, each four bytes wide.
    // For a rank outside 2..5 the offset is meaningless, which is why each use is tied to ranked.
    const uint32_t rank_at = kPlayRecordsCounters + 4u * (kRankCounterFirst + static_cast<uint32_t>(kRankBest - rank));
    const uint32_t rank_count = ranked ? PlayRecords_Read(rank_at) : 0;

    if (cleared != 0) {
        for (uint32_t p = 1; p <= kPlayerCount; ++p) {
            if (!score_human(state, p))
                continue;
            for (uint32_t slot = 0; slot < 2; ++slot) {
                const uint32_t co = score_co(battle_score_state.data_022a7a9c.results[p - 1], slot);
                // Slots without a CO, and ids past the table, have no counter byte to raise.
                if (co < 1 || co >= kCoCount)
                    continue;
                uint8_t& counter = save_records_state.data_02290118[kCampaignProfileCounters + co];
                // Stops at 255, since one more step would wrap the byte to 0.
                if (counter < kCoCounterCap)
                    ++counter;
            }
        }
    }
    // Counted for a lost mission too, unlike the CO counters and the coins, which need cleared.
    if (ranked)
        PlayRecords_Increment(rank_at, kPlayCounterMax);
    const int32_t best = battle_score_state.data_022a7a9c.best_recorded;
    // Pays only what exceeds the recorded best: 1010 points over a best of 800 add 210 coins.
    if (cleared != 0 && scoreExperience.points_won > best)
        PlayRecords_AddCoins(static_cast<uint32_t>(scoreExperience.points_won - best));
    const uint32_t map = state.map_header_ptr->map_id;
    CampaignHooks& hooks = campaign_hooks();
    // The hook gets the mission as an index from the first campaign map, together with the new
    // experience and rank total that the play records do not hold yet.
    const int saved = hooks.port_campaign_progress_finish(map - kCampaignFirstMap, cleared,
        hooks.port_battle_campaign_checkpoint(), static_cast<uint32_t>(scoreExperience.points_won),
        scoreExperience.after, scoreExperience.rank_total_after, state.day, battle_score_state.data_022a7a9c.total);
    // Undo every change made above. Without this, a retry would count the same battle and pay its
    // coins twice.
    if (saved == 0) {
        std::memcpy(save_records_state.data_02290118 + kCampaignProfileCounters, counters, sizeof(counters));
        PlayRecords_Write(kPlayPointsA, points[0]);
        PlayRecords_Write(kPlayPointsB, points[1]);
        PlayRecords_Write(kPlayPointsTotal, points[2]);
        if (ranked)
            PlayRecords_Write(rank_at, rank_count);
        scoreExperience.save_failed = 1;
        return 0;
    }
    scoreExperience.save_failed = 0;
    scoreExperience.committed = 1;
    return 1;
}

// Draws nothing until the prepare has run. The upper screen lists the gains row by row, the lower
// one shows the first gain or the retry text.
void port_campaign_experience_draw(uint32_t* screen, int upper)
{
    if (scoreExperience.prepared == 0 || screen == nullptr)
        return;
    CampaignHooks& hooks = campaign_hooks();
    if (scoreExperience.save_failed != 0)
        hooks.port_ui_text(screen, kGainX, kGainLowerY, "Could not save results. Z retries.", kRetryColour);
    // Fixed: after a failed save the upper screen lists only the gain lines above the retry text; the third and fourth
    // (y 150 and 164) would run over it, as the lower screen's one line would over its own.
    const uint32_t above_retry = static_cast<uint32_t>((kGainLowerY - kGainUpperY) / kGainLineStep);
    const uint32_t shown = upper == 0 ? 1u : scoreExperience.save_failed != 0 ? above_retry : kGainLines;
    char text[96];
    uint32_t lines = 0;
    // Walks the COs in id order; one without a change is skipped and takes up no row.
    for (uint32_t co = 0; co < kCoCount && lines < shown; ++co) {
        if (!score_gain_line(co, text, sizeof(text)))
            continue;
        if (upper != 0)
            hooks.port_ui_text(
                screen, kGainX, kGainUpperY + kGainLineStep * static_cast<int32_t>(lines), text, kGainColour);
        else if (scoreExperience.save_failed == 0)
            // Fixed: the lower screen's gain line stands where the retry text stands; after a failed save it would be
            // drawn over that text and hide that the results are not saved, so only the retry text is drawn then.
            hooks.port_ui_text(screen, kGainX, kGainLowerY, text, kGainColour);
        ++lines;
    }
}

int port_campaign_experience_prepared()
{
    return scoreExperience.prepared;
}

int port_campaign_experience_committed()
{
    return scoreExperience.committed;
}

int port_campaign_experience_save_failed()
{
    return scoreExperience.save_failed;
}
