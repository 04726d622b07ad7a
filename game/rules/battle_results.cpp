#include "game/rules/battle_results.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/battle_score.h"
#include "game/rules/map_load.h"
#include "game/rules/play_records.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/units.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/runtime/screen_context.h"

#include <cstring>
#include <limits>

using namespace rules;

namespace {

// The CO byte of a CO slot word: the id in bits 0-6, the flag in bit 7.
constexpr uint32_t kCoByteMask = 0xFF;
// The War Room's bonus kind of each value 0..3 of the option byte; a larger value takes the kind of the chain.
constexpr uint16_t kWarRoomKinds[] = { kBonusDoubleHalf, kBonusDouble, kBonusHalf, kBonusNone };
constexpr uint32_t kWarRoomOptions = sizeof(kWarRoomKinds) / sizeof(kWarRoomKinds[0]);
// Campaign maps 224..231: the missions that give no double experience outside the hard campaign.
constexpr uint32_t kPlainMissionFirst = 224;
constexpr uint32_t kPlainMissionLast = 231;
// The most experience a CO may have and still take part; a CO above it (at the cap) is left as it is.
constexpr uint32_t kExperienceOpen = kCoExperienceMax - 1;
// The remainder shown beside a rank.
constexpr uint32_t kExperiencePerRank = 1000;
// The counter of a property kind that is not counted.
constexpr uint32_t kNotCounted = kResultPropertyKinds;

uint16_t war_room_kind(uint8_t option, uint16_t chained)
{
    return option < kWarRoomOptions ? kWarRoomKinds[option] : chained;
}

// The bonus kinds of both slots of player i (its entry is results[i - 1]; the entries of the players before it
// are already filled).
void fill_bonus_kinds(const BattleState& state, uint32_t player, BattleResultEntry& entry)
{
    const uint16_t previous = player > 1 ? battle_score_state.data_022a7a9c.results[player - 2].bonus_kind[1] : 0;
    const BattleRules& rules = state.rules;
    uint16_t first = kBonusNone;
    uint16_t second = kBonusNone;
    switch (rules.game_kind) {
    case kGameKindWarRoom:
        first = war_room_kind(rules.war_room_option, previous);
        second = war_room_kind(rules.war_room_option, first);
        break;
    case kGameKindFreeBattle:
    case kGameKindOther:
        first = previous;
        second = first;
        break;
    case kGameKindCampaign: {
        const uint32_t map = state.map_header_ptr->map_id;
        const bool plain = map >= kPlainMissionFirst && map <= kPlainMissionLast;
        const bool alone = (state.players_ptr[player].co_slot[1] & kCoByteMask) == 0;
        if ((Campaign_IsHardMode() != 0 || !plain) && alone)
            first = kBonusDouble;
        break;
    }
    default: break; // Survival, and the kinds of no battle: no bonus
    }
    entry.bonus_kind[0] = first;
    entry.bonus_kind[1] = second;
}

// The experience fields of one CO slot of a human player: the withdrawal from the CO, the gain, the ranks and the
// remainder; a CO at the most experience keeps it and gets zero fields.
void fill_experience(BattleResultEntry& entry, uint32_t slot, int32_t base, int32_t withdraw)
{
    const uint32_t co = entry.co[slot];
    const uint32_t experience = rules_hooks().Co_GetExperience(co);
    if (experience > kExperienceOpen)
        return;
    const uint32_t kind = entry.bonus_kind[slot];
    const int64_t left = static_cast<int64_t>(experience) - ExpBonus_Scale(withdraw, kind);
    rules_hooks().Co_SetExperience(co, left < 0 ? 0u : static_cast<uint32_t>(left));
    // Ranks and remainder count from the experience left after the withdrawal: the gain is added to that.
    const uint32_t kept = rules_hooks().Co_GetExperience(co);
    const int32_t gained = ExpBonus_Scale(base, kind);
    // The sum stays inside 32 bits, so that a huge gain gives the highest rank.
    const int64_t after = static_cast<int64_t>(kept) + gained;
    const int32_t after_clamped = after > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                                              : static_cast<int32_t>(after);
    entry.experience_gained[slot] = gained;
    entry.rank_before[slot] = static_cast<uint16_t>(ExperienceToRank(static_cast<int32_t>(kept)));
    entry.rank_after[slot] = static_cast<uint16_t>(ExperienceToRank(after_clamped));
    entry.experience_remainder[slot] = static_cast<int32_t>(kept % kExperiencePerRank);
}

uint32_t counter_of(uint32_t kind)
{
    switch (kind) {
    case kKindCity: return kResultCities;
    case kKindBase: return kResultBases;
    case kKindAirport: return kResultAirports;
    case kKindPort: return kResultPorts;
    case kKindTower: return kResultTowers;
    default: return kNotCounted;
    }
}

void count_one(uint8_t& counter, uint32_t amount = 1)
{
    counter = static_cast<uint8_t>(counter + amount);
}

// One pass over the map: units with their cargo, and the counted properties of armies 1..4 and of the neutral owner.
void count_map(const BattleState& state)
{
    const MapHeader& header = *state.map_header_ptr;
    const MapGrid& grid = *state.map_grid_ptr;
    for (int32_t y = 0; y < header.height && y < static_cast<int32_t>(kMapMaxSide); ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            uint32_t cell;
            if (!cell_index(state, x, y, &cell))
                continue;
            if (const uint32_t slot = grid.all_units[cell]; slot != 0) {
                const UnitRecord& unit = state.units_ptr[slot];
                const uint32_t cargo = (unit.cargo[0] != 0 ? 1u : 0u) + (unit.cargo[1] != 0 ? 1u : 0u);
                count_one(battle_score_state.data_022a7a9c.results[slot_owner(slot) - 1].unit_count, 1 + cargo);
            }
            const uint32_t attribute = grid.terrain[cell];
            const uint32_t counter = counter_of(attribute_kind(attribute));
            const uint32_t owner = attribute_owner(attribute);
            // Fixed: owners 5..7 of a damaged attribute have no entry and are not counted.
            if (counter == kNotCounted || owner > kPlayerCount)
                continue;
            count_one(owner == 0 ? battle_score_state.data_022a7a9c.neutral_properties[counter]
                                 : battle_score_state.data_022a7a9c.results[owner - 1].properties[counter]);
        }
    }
}

} // namespace

int32_t ExpBonus_Scale(int32_t value, uint32_t kind)
{
    const uint32_t whole = static_cast<uint32_t>(value);
    const uint32_t half = static_cast<uint32_t>(value / 2);
    switch (kind) {
    case kBonusHalf: return static_cast<int32_t>(whole + half);
    case kBonusDouble: return static_cast<int32_t>(whole * 2u);
    case kBonusDoubleHalf: return static_cast<int32_t>(whole * 2u + half);
    default: return value;
    }
}

uint32_t Player_GetCoByteFallback(uint32_t player, uint32_t slot)
{
    if (!is_player(player) || slot > 1)
        return 0;
    uint32_t co = data_02183b08.players[player].co_slot[slot] & kCoByteMask;
    if (slot == 1 && co == 0 && data_02183b08.rules.linked_map_id != 0)
        co = data_02189cd8.players[player].co_slot[0] & kCoByteMask;
    return co;
}

uint32_t func_02001730(uint32_t player, uint32_t slot)
{
    return co_id(Player_GetCoByteFallback(player, slot));
}

void BattleResults_Fill()
{
    const BattleState& state = battle();
    const int32_t base = battle_score_state.data_022a7a9c.points_won;
    const int32_t withdraw = battle_score_state.data_022a7a9c.best_recorded;
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        BattleResultEntry& entry = battle_score_state.data_022a7a9c.results[player - 1];
        const bool human = state.players_ptr[player].controller == kControllerHuman;
        fill_bonus_kinds(state, player, entry);
        for (uint32_t slot = 0; slot < 2; ++slot) {
            entry.co[slot] = static_cast<uint16_t>(Player_GetCoByteFallback(player, slot));
            entry.rank_before[slot] = entry.rank_after[slot] = 0;
            entry.experience_remainder[slot] = entry.experience_gained[slot] = 0;
            if (human && co_id(entry.co[slot]) != 0)
                fill_experience(entry, slot, base, withdraw);
        }
        std::memset(entry.properties, 0, sizeof(entry.properties));
        entry.unit_count = 0;
        entry.army = state.players_ptr[player].army;
    }
    // Fixed: the neutral counters start from zero too, so that a second fill does not add to the first.
    std::memset(battle_score_state.data_022a7a9c.neutral_properties, 0,
        sizeof(battle_score_state.data_022a7a9c.neutral_properties));
    count_map(state);
}
