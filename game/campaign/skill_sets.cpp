/*
 * Turns each CO's stored skill bytes into a usable set and, at battle time, into equipped skill
 * bits. A read looks up the CO's rank, builds the columns that rank may choose from, then copies
 * across only the stored ids found there. Filtering happens on reading, while a save only packs
 * and sorts before handing one 32-bit word to the campaign hooks. The apply calls go through the
 * filtered read, so locked skills or a rank of 0 add no bits.
 */
#include "game/campaign/skill_sets.h"

#include "game/campaign/campaign_hooks.h"
#include "game/campaign/co_experience.h"
#include "game/campaign/game_flags.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/powers.h"
#include "game/rules/rules_cells.h"
#include "game/saves/save_records.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint32_t kSkillTableRows = 128;
constexpr uint32_t kSkillRowSize = 12;
constexpr uint8_t kSkillFirstId = 32;
constexpr uint8_t kSkillRankSpecial = 10;
constexpr uint8_t kSkillRankNone = 11;
constexpr uint32_t kSkillMaxSlots = 4;
constexpr uint32_t kSkillCoFirst = 1;
constexpr uint32_t kSkillCoLast = 27;
constexpr uint8_t kSkillCoIdMask = 0x7F;

// The rank is the first byte of a row, so id 60 reads byte 720. Ids past the table give 0, which
// both callers reject as no skill.
uint8_t skill_table_rank(uint32_t id)
{
    return id < kSkillTableRows ? Ov000_gForceRankTable[id * kSkillRowSize] : 0;
}

// Special skills that wait for a cleared campaign.
bool skill_special_listed(uint32_t id)
{
    if (id == 60 || id == 62 || id == 64)
        return GameFlag_IsSet(kFlagNormalCampaignCleared) != 0;
    if (id == 73 || id == 74)
        return GameFlag_IsSet(kFlagHardCampaignCleared) != 0;
    return true;
}

// The rank indexes the columns unchecked, so it must already be at most 11.
bool skill_listed(const SkillColumns& columns, uint8_t id, uint8_t rank)
{
    const uint8_t column = rank;
    for (uint32_t i = 0; i < columns.count[column]; ++i)
        if (columns.ids[column][i] == id)
            return true;
    return false;
}

// Where a context keeps a CO's set: Versus sets 0..3 and the War Room set in the CO's play record (28 bytes from
// byte 56: the War Room set at 4, the Versus sets at 12), the campaign set in the open campaign profile.
constexpr uint32_t kSkillWarSetAt = 4;
constexpr uint32_t kSkillVersusSetsAt = 12;

// Neither argument is checked here; the caller limits both. Versus set 2 lies at 12 + 4 * 2 = byte
// 20 of the CO's record, while the campaign and War Room contexts need their own branches because
// that formula would run past the four Versus sets.
const uint8_t* skill_store(uint32_t co, uint32_t context)
{
    if (context == kSkillContextCampaign)
        return save_records_state.data_02290118 + kCampaignProfileSkills + kSkillMaxSlots * co;
    const uint8_t* record = save_records_state.gPlayRecords + kPlayRecordsCoRecords + kPlayRecordsCoRecordSize * co;
    return context == kSkillContextWar ? record + kSkillWarSetAt
                                       : record + kSkillVersusSetsAt + kSkillMaxSlots * context;
}

} // namespace

int32_t port_campaign_skill_rank(uint32_t co)
{
    // The range test comes first so that Co_GetRank is asked only about COs 1..27.
    if (co < kSkillCoFirst || co > kSkillCoLast || GameFlag_IsSet(kFlagSkillsUnlocked) == 0)
        return 0;
    return Co_GetRank(co);
}

int32_t port_campaign_skill_slots(int32_t rank)
{
    return std::clamp<int32_t>(rank, 0, static_cast<int32_t>(kSkillMaxSlots));
}

void ForceRankScreen_FillColumns(SkillColumns* columns, int32_t rank)
{
    *columns = SkillColumns {};
    columns->ids[kSkillRankNone][0] = 0;
    columns->count[kSkillRankNone] = 1;
    for (uint32_t id = 0; id < kSkillTableRows; ++id) {
        const uint8_t need = skill_table_rank(id);
        if (need == 0 || need > kSkillRankSpecial)
            continue;
        // Rank 10 rows skip this comparison: special skills depend on campaign flags, not on the
        // CO's rank.
        if (need < kSkillRankSpecial && need > rank)
            continue;
        if (need == kSkillRankSpecial && !skill_special_listed(id))
            continue;
        uint8_t& count = columns->count[need];
        // Ids are visited in ascending order, so a full column keeps its six lowest and drops the
        // rest.
        if (count < kSkillColumnSize)
            columns->ids[need][count++] = static_cast<uint8_t>(id);
    }
}

void port_skill_read_for(uint32_t co, uint32_t context, uint8_t* out)
{
    std::fill(out, out + kSkillMaxSlots, 0);
    const int32_t rank = port_campaign_skill_rank(co);
    if (rank <= 0 || context > kSkillContextWar)
        return;
    SkillColumns columns;
    ForceRankScreen_FillColumns(&columns, rank);
    const uint8_t* stored = skill_store(co, context);
    const auto slots = static_cast<uint32_t>(port_campaign_skill_slots(rank));
    uint32_t taken = 0;
    // Only accepted ids use up a slot. With rank 2 and stored bytes 40, 40, 50, 0, the repeated 40
    // is skipped and 50 still fits, provided both are in the columns.
    for (uint32_t i = 0; i < kSkillMaxSlots && taken < slots; ++i) {
        const uint8_t id = stored[i];
        // Saved sets have their zeros at the end, so the first zero ends the set.
        if (id == 0)
            break;
        const uint8_t need = skill_table_rank(id);
        // The range test on the rank must precede skill_listed, which uses it as an array index.
        if (id < kSkillFirstId || need < 1 || need > kSkillRankNone || !skill_listed(columns, id, need)
            || std::find(out, out + taken, id) != out + taken)
            continue;
        out[taken++] = id;
    }
}

void port_campaign_skill_read(uint32_t co, uint8_t* out)
{
    port_skill_read_for(co, kSkillContextCampaign, out);
}

// Rank, columns and duplicates are not checked here; an id the CO may not use is saved and then
// left out by port_skill_read_for.
int port_skill_write_for(uint32_t co, uint32_t context, const uint8_t* in)
{
    uint8_t set[kSkillMaxSlots] = { 0, 0, 0, 0 };
    uint32_t count = 0;
    for (uint32_t i = 0; i < kSkillMaxSlots; ++i)
        if (in[i] != 0)
            set[count++] = in[i];
    // At most four ids: an insertion sort (std::sort on so short a range trips the compiler's bounds warning).
    for (uint32_t i = 1; i < count; ++i)
        for (uint32_t j = i; j > 0 && set[j - 1] > set[j]; --j)
            std::swap(set[j - 1], set[j]);
    // The first id goes into the lowest byte: the set 33, 40, 0, 0 becomes 0x2821.
    uint32_t value = 0;
    for (uint32_t i = 0; i < kSkillMaxSlots; ++i)
        value |= static_cast<uint32_t>(set[i]) << (8 * i);
    if (context == kSkillContextCampaign)
        return campaign_hooks().port_campaign_progress_save_skills(co, value);
    if (context == kSkillContextWar)
        return campaign_hooks().port_war_progress_save_skills(co, value);
    if (context < kSkillContextCampaign)
        return campaign_hooks().port_versus_progress_save_skills(co, context, value);
    return 0;
}

int port_campaign_skill_write(uint32_t co, const uint8_t* in)
{
    return port_skill_write_for(co, kSkillContextCampaign, in);
}

namespace {

// Adds the set of a player's CO (co_slot 0) or partner (1), read in `context` (or, for Versus, in the set the
// player's slot picks), to the player's half of the equipped skill bits: the co slot's, or in a two-front battle
// the current front's.
void skill_apply(uint32_t player, uint32_t co_slot, uint32_t context, bool versus)
{
    if (player < 1 || player > kPlayerCount || co_slot > 1)
        return;
    const BattleState& state = rules::battle();
    const PlayerRecord& record = state.players_ptr[player];
    // Computer players get skills only in Versus; other controllers get none.
    if (record.controller != kControllerHuman && !(versus && record.controller == kControllerComputer))
        return;
    const uint32_t co = record.co_slot[co_slot] & kSkillCoIdMask;
    // Versus ignores the context passed in.
    if (versus)
        context = campaign_hooks().port_versus_skill_set(co, player);
    uint8_t set[kSkillMaxSlots];
    port_skill_read_for(co, context, set);
    // In a two-front battle the half follows the front, so both of a player's COs there share it.
    const uint32_t half = state.rules.two_front != 0 ? (port_current_battle() == &data_02189cd8 ? 1u : 0u) : co_slot;
    uint8_t* bits = powers_state.data_022a72c8[player] + kSkillSetBytes * half;
    // Id n is bit n - 1, so 33 sets bit 0 of byte 4. Bits are only added: applying a set twice
    // changes nothing, and earlier bits stay until something else clears them.
    for (uint8_t id : set)
        if (id != 0)
            bits[(id - 1) / 8] = static_cast<uint8_t>(bits[(id - 1) / 8] | 1u << ((id - 1) % 8));
}

} // namespace

void port_campaign_skill_apply(uint32_t player, uint32_t co_slot)
{
    skill_apply(player, co_slot, kSkillContextCampaign, false);
}

void port_war_skill_apply(uint32_t player, uint32_t co_slot)
{
    skill_apply(player, co_slot, kSkillContextWar, false);
}

void port_versus_skill_apply(uint32_t player, uint32_t co_slot)
{
    skill_apply(player, co_slot, 0, true);
}
