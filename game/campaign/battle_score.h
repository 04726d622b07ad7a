// The score of a finished battle and the campaign's experience award: the speed score from the map's target days,
// the total and its rank, the bonus points, the points won, the win and lose lists, the experience the human
// armies' COs earn, and the campaign's prepare-and-commit of a mission result with the drawing of the gains.
//
// The prepare computes everything once the match has ended but leaves the play records as they were; the commit
// saves the mission result and only then lets the new experience stand. A failed save restores every counter the
// commit touched and keeps the prepared values, so the next commit retries with them.
#pragma once

#include <cstdint>

// The win and lose lists (data_022a7a88).
struct WinLoseSides {
    uint8_t winners[4];
    uint8_t losers[4];
    uint8_t winner_count;
    uint8_t loser_count;
    int32_t points_won;
    int32_t points_balance;
};
// Filled whole by WinLoseSides_Fill before it is read; no reset touches it.
struct WinLoseSidesState {
    WinLoseSides data_022a7a88 {};
};
extern WinLoseSidesState battle_score;

// 0..100 from the battle's day against the map's target days; 0 when player 1's team is out or the player is.
int32_t BattleScore_Speed(uint32_t player);
// Speed + power + technique of the score record.
int32_t BattleScore_Total();
// Fills the score record, the win and lose lists and the battle results.
void BattleScore_Compute();
// The best points already recorded for this mission attempt, at most `points`.
int32_t ProfileHeaders_UpdateBest(uint32_t profile, int32_t points);
void WinLoseSides_Fill();
// Adds each human army's COs' earned experience (not in Survival) and recomputes the rank total.
void BattleResults_AwardExperience();

// The campaign's experience record.
void port_campaign_experience_reset();
void port_campaign_experience_prepare();
// 1 when the result is saved (or nothing was to be saved), 0 when the save failed.
int port_campaign_experience_commit(int cleared);
// The gains (upper) or the first gain and the retry text (lower), once prepared.
void port_campaign_experience_draw(uint32_t* screen, int upper);
// 1 once prepared / committed, and after a failed save (tests and the result screen).
int port_campaign_experience_prepared();
int port_campaign_experience_committed();
int port_campaign_experience_save_failed();
