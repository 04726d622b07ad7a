// The target choice of area strikes (missile silos, strike powers, the campaign satellite): every cell of the map
// is scored as a strike centre by the damage a strike of the kind would deal to the units within two cells, and
// the best cell wins (the first in row order on a tie). A strike never destroys: a unit scores at most HP - 1.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// A unit scorer (unit, hit, enemy: 1 for a unit of another team) and a site scorer (own, enemy).
using StrikeUnitScorer = int32_t (*)(const UnitRecord* unit, int32_t hit, uint32_t enemy);
using StrikeSiteScorer = int32_t (*)(int32_t own, int32_t enemy);

// The scorers chosen by the strike kind; set only during one Strike_FindBestSite call, null otherwise (one record
// with no reset: the search sets it before it reads it and clears it after).
struct StrikeScorersState {
    StrikeUnitScorer gStrikeUnitScore = nullptr;
    StrikeSiteScorer gStrikeSiteScore = nullptr;
};
extern StrikeScorersState strike_scorers;

// The score below every real score, the start of the search of kinds 1..5.
inline constexpr int32_t kStrikeNoScore = -2147483647;
// The radius of the area scored around a centre.
inline constexpr int32_t kStrikeRadius = 2;

// Chooses the centre of a strike of kind 0..5 for player; site is the in/out cell {x, y}. With mode 1 only units
// the current player sees count. Answers 1 when a cell was chosen (site written), else 0 with site unchanged; any
// other kind or a player above 4 answers 0 at once.
int Strike_FindBestSite(int16_t site[2], uint32_t player, uint32_t mode, uint32_t kind);
// The score of one centre cell with the scorers in force. The unit counted on (fixed x, fixed y) is the acting
// unit. Faults "strike scored without a strike search" and answers 0 without scorers.
int32_t Strike_ScoreSite(uint32_t player, int32_t cx, int32_t cy, int32_t radius, int32_t hit, uint32_t mode,
    int32_t fixed_x, int32_t fixed_y);

// Unit scorers.
int32_t StrikeScore_FundsDamage(const UnitRecord* unit, int32_t hit, uint32_t enemy);
int32_t StrikeScore_HpDamage(const UnitRecord* unit, int32_t hit, uint32_t enemy);
int32_t StrikeScore_InfantryDamage(const UnitRecord* unit, int32_t hit, uint32_t enemy);
// Site scorers.
int32_t StrikeSiteScore_NetFunds(int32_t own, int32_t enemy);
int32_t StrikeSiteScore_OwnTimes2(int32_t own, int32_t enemy);
int32_t StrikeSiteScore_OwnTimes4(int32_t own, int32_t enemy);
