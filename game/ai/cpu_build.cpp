/*
 * Carries the computer player's production from its start to the finished purchase.
 * AiEndActions_Start fills the site table and puts the repair reserve into gAiEndActions; later a
 * chooser leaves a unit type in argument 1 of gUnitAction and passes the site to
 * AiTurn_QueueBuildAtSite. That call adds the build order as argument 2 and sets buyStep, and
 * AiBuild_BuyAtSite, called again while it returns 1, scrolls, waits and buys. Type and order
 * reach the purchase only through gUnitAction, so nothing may overwrite it between queuing and
 * buying.
 */
#include "game/ai/cpu_build.h"

#include "game/ai/ai_hooks.h"
#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_build_pickers.h"
#include "game/ai/cpu_build_sites.h"
#include "game/ai/cpu_domains.h"
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_foot.h"
#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_marks.h"
#include "game/ai/cpu_move.h"
#include "game/ai/cpu_power.h"
#include "game/ai/cpu_profile.h"
#include "game/ai/cpu_sea.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_threat.h"
#include "game/ai/cpu_tiles.h"
#include "game/ai/cpu_transport.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/attack.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/funds.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

#include <algorithm>

using namespace ai_cpu;
using namespace rules;

AiEndActionsState gAiEndActions;
CpuBuildState cpu_build_state;

namespace {

using namespace ai_domain;

// The buy steps.
constexpr uint8_t kBuyIdle = 0;
constexpr uint8_t kBuyQueued = 1;
constexpr uint8_t kBuyScrolling = 2;
// Saving overrides at the start of production.
constexpr uint8_t kSavingOverridesAtStart = 2;
// A unit at or below this HP on a repairing property adds to the reserve.
constexpr uint32_t kRepairableHp = 90;
// Tenths of HP missing from a unit of 0 HP.
constexpr int32_t kAllTenths = 10;
// The order that a base near the HQ may leave out, the order count, the distances of the HQ tests.
constexpr uint32_t kGuardOrder = 6;
constexpr uint32_t kOrderCount = kAiOrderWeights;
constexpr int32_t kBaseNearHq = 4;
constexpr int32_t kEnemyNearHq = 6;
// Bit 7 of the HQ x byte marks "no HQ".
constexpr uint8_t kHqCoordinateMask = 0x7F;

} // namespace

void AiAction_DebugHook() { }

int Unit_GetValuePerHpNoPower(uint32_t player, uint32_t coSlot, uint32_t type)
{
    return HwDiv32(UnitType_GetCostDiv10(type) * (100 + Player_GetCoCostPercent(player, coSlot, 0, type)), 100);
}

int AiUnit_GetRepairValue(uint32_t player, uint32_t coSlot, const UnitRecord* unit)
{
    int32_t hp = unit->status & kStatusHpMask;
    // Counts the missing tenths with a started tenth taken as whole: 45 HP gives 9 - 44 / 10 = 5,
    // and 91 to 100 HP give 0. A unit of 0 HP needs its own case because the formula would give 9
    // instead of 10.
    int32_t missing = hp == 0 ? kAllTenths : 9 - (hp - 1) / 10;
    // A repair restores no more than the CO's repair amount, so a badly damaged unit is not
    // charged for its full loss.
    int32_t amount = std::min(missing, Player_GetRepairHp(player, coSlot, 0));
    return amount * Unit_GetValuePerHpNoPower(player, coSlot, unit->type);
}

void AiEndActions_Start()
{
    BattleState& s = battle();
    gAiEndActions.siteCount = static_cast<uint8_t>(AiSites_Collect());
    gAiEndActions.groupCount = static_cast<uint8_t>(AiSites_BuildGroups());
    uint32_t coSlot = AiPlayer_FrontCoNearerToSuper() == 1 ? 1 : 0;
    uint32_t player = s.current_player;
    uint32_t first = s.current_first_slot;
    uint32_t count = 0;
    uint32_t reserve = 0;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer && slot < kUnitSlotCount; ++slot) {
        const UnitRecord& unit = s.units_ptr[slot];
        if (unit.type == 0)
            continue;
        ++count;
        if (Unit_CanRepairAt(&unit, unit.x, unit.y) == 1 && (unit.status & kStatusHpMask) <= kRepairableHp)
            reserve += static_cast<uint32_t>(AiUnit_GetRepairValue(player, coSlot, &unit));
    }
    gAiEndActions.unitCount = static_cast<uint8_t>(count);
    gAiEndActions.savingsTarget = 0;
    gAiEndActions.savingOverrides = kSavingOverridesAtStart;
    // Half as much again is kept as a margin, and never less than the minimum: repairs worth 800
    // reserve 1200, while repairs worth 500 give 750 and are raised to 1000.
    gAiEndActions.repairReserve = std::max(kAiRepairReserveMin, reserve * 3 / 2);
}

int Ai_HasOwnBaseNearHq()
{
    BattleState& s = battle();
    uint32_t player = s.current_player;
    if (Player_HasHq(player) != 1)
        return 0;
    int32_t hqX = s.players_ptr[player].hq_x & kHqCoordinateMask;
    int32_t hqY = s.players_ptr[player].hq_y & kHqCoordinateMask;
    const MapHeader& header = *s.map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            uint32_t attribute = s.map_grid_ptr->terrain[s.map_grid_ptr->row_starts[y] + x];
            if (attribute_kind(attribute) == kKindBase && attribute_owner(attribute) == player
                && Map_GetDistance(hqX, hqY, x, y) <= kBaseNearHq)
                return 1;
        }
    }
    return 0;
}

// Makes a weighted random choice by walking through the weights and subtracting each from the
// rolled number until the rest falls inside one. An excluded order weighs 0 in the total as well,
// so the others keep their proportions. A type without a profile entry gets order 0 and draws no
// random number.
int AiBuild_RollOrder(uint32_t type, uint32_t excluded)
{
    if (type < 1 || type > kAiProfileUnitTypes)
        return 0;
    const uint8_t* weights = cpu_profile_state.gAiProfile->units[type - 1].orderWeights;
    uint32_t used[kOrderCount];
    uint32_t total = 0;
    for (uint32_t n = 0; n < kOrderCount; ++n) {
        used[n] = (excluded >> n & 1u) != 0 ? 0 : weights[n];
        total += used[n];
    }
    // Fixed: with every included weight 0 the roll would divide by zero; such a type follows order 0 and draws
    // nothing.
    if (total == 0)
        return 0;
    // With weights 30, 50 and 20, the rest 0 and order 1 excluded, the total is 50. A rest of 35
    // misses order 0, drops to 5, skips order 1 and lands in order 2.
    uint32_t rest = Rng_Next() % total;
    for (uint32_t n = 0; n < kOrderCount; ++n) {
        if (n != 0 && (excluded >> n & 1u) != 0)
            continue;
        // Quirk: only the low eight bits of the running remainder take part.
        if ((rest & 0xFFu) < used[n])
            return static_cast<int>(n);
        rest -= used[n];
    }
    return 0;
}

void AiTurn_QueueBuildAtSite(int32_t site)
{
    BattleState& s = battle();
    uint32_t type = cpu_turn_state.gUnitAction.argument1;
    uint32_t order = 0;
    bool seaType = type < kUnitTypeCount && (presentation_tables.Ov000_gUnitStats[type].kind_flags & kDomainSea) != 0;
    // A weight of 128 or more for order 0 reads as negative here and fixes the type to order 0
    // without a roll. Sea types are fixed to it in the same way.
    if (type >= 1 && type <= kAiProfileUnitTypes
        && static_cast<int8_t>(cpu_profile_state.gAiProfile->units[type - 1].orderWeights[0]) >= 0 && !seaType) {
        uint32_t player = s.current_player;
        // Order 6 is left out of the roll only when both hold: an own base stands within 4 of the
        // HQ and no enemy is within 6 of it.
        bool guardLeftOut = Ai_HasOwnBaseNearHq() == 1
            && Ai_HasEnemyWithin(s.players_ptr[player].hq_x & kHqCoordinateMask,
                   s.players_ptr[player].hq_y & kHqCoordinateMask, kEnemyNearHq)
                == 0;
        order = static_cast<uint32_t>(AiBuild_RollOrder(type, guardLeftOut ? 1u << kGuardOrder : 0));
    }
    cpu_turn_state.gUnitAction.argument2 = static_cast<uint8_t>(order);
    cpu_build_sites_state.data_0229e5bc[site].mark = kSiteQueued;
    // The unit is counted at queuing, before the purchase, so the total already includes it when
    // the next choice is made.
    gAiEndActions.unitCount = static_cast<uint8_t>(gAiEndActions.unitCount + 1);
    gAiEndActions.buySite = static_cast<uint8_t>(site);
    gAiEndActions.buyStep = kBuyQueued;
}

int Ai_CountFootUnitsByUnk0c4(uint32_t slot, uint32_t flag)
{
    BattleState& s = battle();
    uint32_t first = s.current_first_slot;
    int count = 0;
    // The slot passed in is skipped because a newly bought unit already stands in the table and
    // must not count towards its own quota.
    for (uint32_t other = first + 1; other <= first + kUnitSlotsUsedPerPlayer && other < kUnitSlotCount; ++other) {
        const UnitRecord& unit = s.units_ptr[other];
        if (other == slot || !is_foot(unit.type))
            continue;
        if (((unit.computer_order & kAiFarSearch) != 0 ? 1u : 0u) == flag)
            ++count;
    }
    return count;
}

// Works as a state machine, one step a call: the first call after queuing starts the scroll, the
// following calls wait for it to end, and the next one buys. The buying call still returns 1, so 0
// comes only on the call after it.
int AiBuild_BuyAtSite()
{
    BattleState& s = battle();
    const AiSite& site = cpu_build_sites_state.data_0229e5bc[gAiEndActions.buySite % (kAiSiteLimit + 1)];
    if (gAiEndActions.buyStep == kBuyQueued) {
        gAiEndActions.buyStep = kBuyScrolling;
        ai_hooks().PortRetailAi_ScrollToSite(site.x, site.y);
        return 1;
    }
    if (gAiEndActions.buyStep != kBuyScrolling)
        return 0;
    if (ai_hooks().PortRetailAi_ScrollPending() != 0)
        return 1;
    // The step goes back to idle before the purchase is tried, so a refused purchase is not
    // repeated on the next call.
    gAiEndActions.buyStep = kBuyIdle;
    uint32_t type = cpu_turn_state.gUnitAction.argument1;
    UnitRecord* unit = CurrentPlayer_BuyUnit(site.x, site.y, type);
    // Fixed: a purchase that the rules refuse leaves no unit to set up; the step goes on with the site already
    // marked as used.
    if (unit == nullptr)
        return 1;
    unit->computer_target = kAiTargetNone;
    // Only the order bits are replaced; the far-search flag shares this byte and is settled
    // separately below.
    unit->computer_order = static_cast<uint8_t>(
        (unit->computer_order & ~kAiOrderMask) | (cpu_turn_state.gUnitAction.argument2 & kAiOrderMask));
    uint32_t slot = slot_of(s, unit);
    bool decided = false;
    bool far = true;
    if (is_foot(type)) {
        // The far quota is filled before the near one. With minFarFoot 2 and minNearFoot 1, the
        // first two foot units search far and the third near; once both quotas are met, the random
        // test below decides.
        if (static_cast<uint32_t>(Ai_CountFootUnitsByUnk0c4(slot, 1)) < cpu_profile_state.gAiProfile->minFarFoot) {
            far = true;
            decided = true;
        } else if (static_cast<uint32_t>(Ai_CountFootUnitsByUnk0c4(slot, 0))
            < cpu_profile_state.gAiProfile->minNearFoot) {
            far = false;
            decided = true;
        }
    }
    // A unit without an attack range always searches far. An armed one searches near when the
    // turn's random value is below its type's threshold, so a threshold of 0 also means far.
    if (!decided && type >= 1 && type <= kAiProfileUnitTypes)
        far = !(GetUnitMaxRange(s.current_player, type) != 0
            && cpu_turn_state.gAiTurnState[kAiUnitRandom]
                < cpu_profile_state.gAiProfile->units[type - 1].farSearchThreshold);
    if (far)
        unit->computer_order |= kAiFarSearch;
    else
        unit->computer_order = static_cast<uint8_t>(unit->computer_order & ~kAiFarSearch);
    s.destination_x = site.x;
    s.destination_y = site.y;
    return 1;
}

void port_cpu_build_reset()
{
    // A fresh CpuBuildState points back at gAiEndActions through its default initialiser, so the
    // pointer stays valid after the reset.
    gAiEndActions = AiEndActionsState {};
    cpu_build_state = CpuBuildState {};
}
KEST_MODULE_RESET(Subsystem, port_cpu_build_reset)
