// CO skill sets: a set is four skill id bytes (0 = empty, else 32..127), the non-zero ones first in ascending order.
// Which skills a CO may use comes from the skill table (128 rows of 12 bytes: the rank needed, 1..9, or 10 for the
// special skills; then the name's and the description's text ids) and the CO's rank; the number of slots is
// min(rank, 4). This module keeps the campaign's sets (in the open campaign profile record) and puts a player's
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

// The CO's rank when skills are unlocked (game flag 39) and the CO is 1..27, else 0.
int32_t port_campaign_skill_rank(uint32_t co);
// min(rank, 4).
int32_t port_campaign_skill_slots(int32_t rank);
// The columns a CO of `rank` may choose from.
void ForceRankScreen_FillColumns(SkillColumns* columns, int32_t rank);
// The CO's campaign set with everything it may no longer use left out (all zero when it may use none).
void port_campaign_skill_read(uint32_t co, uint8_t* out);
// Sorts and saves the CO's campaign set; 1 when saved.
int port_campaign_skill_write(uint32_t co, const uint8_t* in);
// Adds the campaign skills of a human player's CO (co_slot 0) or partner (1) to the equipped skill bits.
void port_campaign_skill_apply(uint32_t player, uint32_t co_slot);
