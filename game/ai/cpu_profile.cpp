#include "game/ai/cpu_profile.h"

#include "game/ai/cpu_state.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_load.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/runtime/screen_context.h"

#include <cstring>

using namespace ai_cpu;

CpuProfileState cpu_profile_state;

namespace {

// The set used for a map that names set 0 (the default).
constexpr uint32_t kDefaultProfileSet = 1;
// The AI modes that roll the threat limits at their upper and lower ends, and the tag state of the partner's half
// of a tag-power turn.
constexpr uint8_t kTagStatePartnerTurn = 2;
// Factors of the randomised value.
constexpr uint32_t kFactorMax = 100;

uint32_t co_of(uint32_t co_slot)
{
    return co_slot & 0x7Fu;
}

// The current player's record of the current front, or null.
const PlayerRecord* current_player_record()
{
    const BattleState* state = port_current_battle();
    if (state == nullptr || state->current_player < 1 || state->current_player > kPlayerCount)
        return nullptr;
    return &state->players_ptr[state->current_player];
}

// The template index a set gives a CO.
const AiProfileTemplate* template_of(uint32_t set, uint32_t co)
{
    // Fixed: a CO id beyond the set's 28 entries takes CO 0's template instead of reading past the set.
    if (co >= kAiCoCount)
        co = 0;
    return &cpu_data_state
                .gAiProfileTemplates[cpu_data_state.data_02161b8c[set].templates[co] % kAiProfileTemplateCount];
}

void roll_limits(AiPlayerProfile* profile, const AiProfileTemplate* profile_template, uint32_t factor)
{
    for (uint32_t t = 0; t < kAiProfileUnitTypes; ++t) {
        const AiTemplateUnit& unit = profile_template->units[t];
        profile->units[t].directThreatLimit = AiProfile_Randomise(unit.directBase, unit.directSpread, factor);
        profile->units[t].indirectThreatLimit = AiProfile_Randomise(unit.indirectBase, unit.indirectSpread, factor);
    }
}

// The main CO of player p on the current front (0 without a record).
uint32_t main_co(uint32_t player)
{
    const BattleState* state = port_current_battle();
    if (state == nullptr || player < 1 || player > kPlayerCount)
        return 0;
    return co_of(state->players_ptr[player].co_slot[0]);
}

// The CPU profile set index that the current map's catalog row names.
uint32_t named_set()
{
    const BattleState* state = port_current_battle();
    if (state == nullptr)
        return 0;
    const MapCatalogRow* row = MapHeader_Get(state->map_header_ptr->map_id);
    return row != nullptr ? row->cpu_profile_set : 0;
}

} // namespace

uint8_t AiProfile_Randomise(uint8_t base, uint8_t spread, uint32_t factor)
{
    int32_t value = base + HwDiv32(static_cast<int32_t>(spread * factor), 100) - spread / 2;
    if (value > 255)
        return 255;
    return value <= 0 ? 1 : static_cast<uint8_t>(value);
}

uint32_t AiProfile_MapSet()
{
    uint32_t set = named_set();
    // Fixed: an index past the 42 sets is taken as the default set, as index 0 is, instead of reading past the
    // table.
    return set == 0 || set >= kAiProfileSetCount ? kDefaultProfileSet : set;
}

void AiProfile_BuildForPlayer(uint32_t player)
{
    const BattleState* state = port_current_battle();
    if (state == nullptr || player < 1 || player > kPlayerCount)
        return;
    uint32_t named = named_set();
    uint32_t set = AiProfile_MapSet();
    uint32_t co = main_co(player);
    const AiProfileTemplate* chosen;
    if (named == 0 || named >= kAiProfileSetCount) {
        chosen = template_of(kDefaultProfileSet, co);
    } else if (state->rules.co_effects_on != 0) { // the CO rule byte: the rule block's CO-effects switch
        chosen = template_of(set, co);
    } else if (state->rules.game_kind != kGameKindCampaign) {
        chosen = template_of(set, 0);
    } else {
        // The record of the current state's current player, looked up in the state that context f of the pair
        // holds for front f.
        uint32_t front = current_front();
        const ScreenContext* context = screen_contexts.data_027c0288[front];
        const BattleState* seen
            = context != nullptr && context->battle[front] != nullptr ? context->battle[front] : state;
        uint32_t current = state->current_player;
        bool human
            = current >= 1 && current <= kPlayerCount && seen->players_ptr[current].controller == kControllerHuman;
        chosen = human ? template_of(kDefaultProfileSet, co) : template_of(set, 0);
    }
    AiProfile_Build(cpu_profile_state.gAiProfile,
        &cpu_data_state.gAiProfileMods[cpu_data_state.data_02161b8c[set].modifier % kAiProfileModsCount], chosen);
}

void AiProfile_Build(AiPlayerProfile* profile, const AiProfileMods* modifier, const AiProfileTemplate* profile_template)
{
    uint32_t roll = static_cast<uint32_t>(Rng_Range(0, 100));
    const PlayerRecord* player = current_player_record();
    uint32_t factor = roll;
    if (player != nullptr && player->computer_mode == kAiModeLower)
        factor = 0;
    else if (player != nullptr && (player->computer_mode == kAiModeUpper || player->power_used == kTagStatePartnerTurn))
        factor = kFactorMax;
    bool partner = player != nullptr && co_of(player->co_slot[1]) != 0;

    profile->powerCheckRoutine = profile_template->powerCheckRoutine;
    profile->coPowerMargin = partner ? profile_template->tagCoPowerMargin : profile_template->coPowerMargin;
    profile->coPowerChance = partner ? profile_template->tagCoPowerChance : profile_template->coPowerChance;
    profile->superPartnerLimit = profile_template->superPartnerLimit;
    profile->superPowerChance = profile_template->superPowerChance;
    const uint8_t* m = modifier->profile;
    profile->minNearFoot = m[0];
    profile->minFarFoot = m[1];
    profile->mechPercentPerDay = m[2];
    profile->tcopterPercentLimit = m[3];
    profile->apcPercentLimit = m[4];
    profile->captureThreatLimit = m[5];
    profile->searchMoveNear = m[6];
    profile->searchMoveFar = m[7];
    profile->siteRadius = m[8];
    profile->buildFlags = m[9];
    profile->apcLastDay = m[10];
    profile->tcopterLastDay = m[11];
    for (uint32_t t = 0; t < kAiProfileUnitTypes; ++t) {
        const AiTemplateUnit& unit = profile_template->units[t];
        AiUnitProfile& entry = profile->units[t];
        entry.buildWeight = modifier->build[t].weight;
        entry.farSearchThreshold = modifier->build[t].chance;
        entry.fuelPercentLimit = unit.fuelPercent;
        entry.hpLimit = unit.hpLimit;
        std::memcpy(entry.orderWeights, unit.orderWeights, kAiOrderWeights);
    }
    roll_limits(profile, profile_template, factor);
}

void AiProfile_RerandomiseForPlayer(uint32_t player)
{
    if (player < 1 || player > kPlayerCount || port_current_battle() == nullptr)
        return;
    uint32_t set = AiProfile_MapSet();
    AiProfile_RerollThreatLimits(cpu_profile_state.gAiProfile,
        &cpu_data_state.gAiProfileMods[cpu_data_state.data_02161b8c[set].modifier % kAiProfileModsCount],
        template_of(set, main_co(player)));
}

void AiProfile_RerollThreatLimits(
    AiPlayerProfile* profile, const AiProfileMods*, const AiProfileTemplate* profile_template)
{
    const PlayerRecord* player = current_player_record();
    roll_limits(profile, profile_template, player != nullptr && player->computer_mode == kAiModeLower ? 0 : kFactorMax);
}

void port_cpu_profile_reset()
{
    cpu_profile_state = CpuProfileState {};
}
KEST_MODULE_RESET(Subsystem, port_cpu_profile_reset)
