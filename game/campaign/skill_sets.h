// CO skill sets: a set is four skill id bytes (0 = empty, else 32..127), the non-zero ones first in ascending order.
// Which skills a CO may use comes from the skill table (128 rows of 12 bytes: the rank needed, 1..9, or 10 for the
// special skills; then the name's and the description's text ids) and the CO's rank; the number of slots is
// min(rank, 4). This module reads and saves the sets of every context and puts a player's
// sets into the battle's equipped skill bits.
#pragma once

#include <cstdint>

// The skill columns: column r (1..9) the skills of rank r, column 10 the special skills, column 11 the single entry
// 0 ("No skill"); six ids and a count each.
inline constexpr uint32_t kSkillColumns = 12;
inline constexpr uint32_t kSkillColumnSize = 6;
struct SkillColumns {
    uint8_t ids[kSkillColumns][kSkillColumnSize];
    uint8_t count[kSkillColumns];
};

// Where a set is kept: 0..3 the CO's Versus sets, 4 its campaign set in the open campaign profile, 5 its War Room
// set.
inline constexpr uint32_t kSkillContextCampaign = 4;
inline constexpr uint32_t kSkillContextWar = 5;

// The CO's rank when skills are unlocked (game flag 39) and the CO is 1..27, else 0.
int32_t port_campaign_skill_rank(uint32_t co);
// min(rank, 4).
int32_t port_campaign_skill_slots(int32_t rank);
// The columns a CO of `rank` may choose from.
void ForceRankScreen_FillColumns(SkillColumns* columns, int32_t rank);
// The CO's stored set of a context with everything it may no longer use (not in its columns, a duplicate, out of
// range) left out and at most min(rank, 4) kept; all zero when skills are locked, the CO is not 1..27, its rank is 0
// or the context is above 5. Nothing is rewritten.
void port_skill_read_for(uint32_t co, uint32_t context, uint8_t* out);
void port_campaign_skill_read(uint32_t co, uint8_t* out);
// Moves the set's non-zero ids to the front, sorts them ascending and saves it in its context; 1 when saved (a
// failed save leaves the stored set as it was).
int port_skill_write_for(uint32_t co, uint32_t context, const uint8_t* in);
int port_campaign_skill_write(uint32_t co, const uint8_t* in);
// Adds the skills of a player's CO (co_slot 0) or partner (1) to the battle's equipped skill bits (the co slot's
// half, or in a two-front battle the current front's): the campaign and War Room sets for a human player, the
// Versus set that the player's slot picks for a human or computer player.
void port_campaign_skill_apply(uint32_t player, uint32_t co_slot);
void port_war_skill_apply(uint32_t player, uint32_t co_slot);
void port_versus_skill_apply(uint32_t player, uint32_t co_slot);
