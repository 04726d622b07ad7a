/*
 * Decides whether the computer player fires a CO, super or tag power now. AiPlayer_TryUsePower
 * compares power meters with the profile's thresholds, then asks the routine whose id the profile
 * stores, found through kPowerHooks. That routine gets the last word: a nonzero answer leads
 * straight to fire, which does not return. The routines read the phase index in gAiTurnState, so
 * the same question can be answered differently at different checks of one turn. The last two
 * functions compare the two COs of a tag pair by the charge each still lacks.
 */
#include "game/ai/cpu_power.h"

#include "game/ai/cpu_marks.h"
#include "game/ai/cpu_profile.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_turn.h"
#include "game/rules/combat.h"
#include "game/rules/powers.h"
#include "game/rules/rules_cells.h"
#include "game/rules/units.h"
#include "game/shell/base/shared_ids.h"

using namespace ai_cpu;
using namespace rules;

namespace {

// The ids the profile's templates name, with their routines.
struct PowerHookEntry {
    uint32_t id;
    AiPowerCheck routine;
};
// An id without an entry here resolves to nullptr, which check turns into a refusal, so a profile
// naming such an id fires no power at all.
const PowerHookEntry kPowerHooks[] = {
    { 0x02098E7C, func_02098e7c },
    { 0x02098EF0, AiPowerCheck_EnemiesOnProperties },
    { 0x020990C4, func_020990c4 },
    { 0x020991B0, func_020991b0 },
    { 0x020991F4, hook_func_020991f4 },
    { 0x020992C8, func_020992c8 },
    { 0x02099338, hook_func_02099338 },
    { 0x0209937C, AiPowerCheck_HasFactoryOrFreeCity },
    { 0x020994B8, func_020994b8 },
    { 0x02099520, hook_func_02099520 },
    { 0x020995A4, hook_AiTurn_IsPhase3 },
};

// Asked about the CO power, and about the super or tag power.
constexpr uint32_t kAskCo = 1;
constexpr uint32_t kAskSuper = 2;
// The phase index while the first power-check phase's queue runs, and while the last one's runs.
constexpr uint8_t kFirstCheckIndex = 3;
// The index is one past the builder's position in the phase tables of cpu_queue.cpp: the power
// checks compared here stand at positions 2, 26 (clear) and 31 (fog), giving 3, 27 and 32. Adding
// or removing a phase before them means changing these constants.
constexpr uint8_t kLastCheckIndexClear = 27;
constexpr uint8_t kLastCheckIndexFog = 32;
// The highest main CO id with check routines.
constexpr uint32_t kLastCheckedCo = 27;
// The CO that considers its CO power before its super power.
constexpr uint32_t kCoPowerFirst = 17;
// Funds and HP limits of two routines.
constexpr uint32_t kRichFunds = 30000;
constexpr uint32_t kDamagedHp = 90;
// Player-level kinds of a power decision.
constexpr uint8_t kActionCoPower = 16;
// The three values repeat kAiActionCoPower, kAiActionSuperPower and kAiActionTagPower of
// cpu_playback.h and have to stay equal to them.
constexpr uint8_t kActionSuperPower = 17;
constexpr uint8_t kActionTagPower = 18;

// Rain counts as fog even when the map's own fog setting is off. The answer has to agree with the
// choice between the two phase tables, because func_02099528 derives the last check's index from
// it.
bool foggy()
{
    const MapHeader& header = *battle().map_header_ptr;
    return header.fog != 0 || header.weather == kWeatherRain;
}

bool owns_factory()
{
    // Tests bits 1 to 3 only: 0x08 gives true, while 0x01 gives false because the shift drops bit
    // 0.
    return ((cpu_turn_state.gAiTurnState[kAiDomainHigh] >> 1) & 7u) != 0;
}

bool has_partner(uint32_t player)
{
    return co_id(battle().players_ptr[player].co_slot[1]) != 0;
}

int check(uint32_t k)
{
    AiPowerCheck routine = PortRetailAi_PowerHook(cpu_profile_state.gAiProfile->powerCheckRoutine);
    // A missing routine counts as a refusal, so turning either CO rule off also stops every power
    // here.
    return routine != nullptr ? routine(k) : 0;
}

[[noreturn]] void fire(uint32_t player, uint8_t kind)
{
    // The re-roll has to come first, since AiPlayer_PerformAction does not come back to this
    // function.
    AiProfile_RerandomiseForPlayer(player);
    AiPlayer_PerformAction(kind);
}

} // namespace

int AiTurn_IsPhase3()
{
    return cpu_turn_state.gAiTurnState[kAiPhaseIndex] == kFirstCheckIndex ? 1 : 0;
}

int func_02099528()
{
    return cpu_turn_state.gAiTurnState[kAiPhaseIndex] == (foggy() ? kLastCheckIndexFog : kLastCheckIndexClear) ? 1 : 0;
}

// The super or tag power is approved only at the first check. The CO power needs at least one
// enemy on a property, and either a fifth of the counted enemies there or more than four. 3 of 15
// passes (15 >= 15), 3 of 16 fails (15 < 16), and 5 of 40 passes by the second rule.
int AiPowerCheck_EnemiesOnProperties(uint32_t k)
{
    if (k == kAskSuper)
        return AiTurn_IsPhase3();
    BattleState& s = battle();
    uint32_t me = s.current_player;
    uint32_t count = 0;
    uint32_t on_properties = 0;
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        if (Player_IsInGame(player) == 0 || team_of_valid(player) == team_of_valid(me))
            continue;
        uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
        // The slot equal to first is skipped: a player's units start at first + 1, so slot 0 can
        // mean no unit.
        for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
            const UnitRecord& unit = s.units_ptr[slot];
            if (unit.type == 0 || unit.type == kTypeSpecial || (unit.flags & kFlagCarried) != 0)
                continue;
            ++count;
            uint32_t cell;
            if (cell_index(s, unit.x, unit.y, &cell) && Terrain_IsPropertyNotSilo(s.map_grid_ptr->terrain[cell]) != 0)
                ++on_properties;
        }
    }
    return on_properties > 0 && (5 * on_properties >= count || on_properties > 4) ? 1 : 0;
}

// Approves the super power outright at the first check. Otherwise it wants at least 30000 funds
// and an in-game enemy whose main CO holds strictly more charge than ours; an equal charge is not
// enough.
int func_020990c4(uint32_t k)
{
    if (k == kAskSuper && AiTurn_IsPhase3() != 0)
        return 1;
    const BattleState& s = battle();
    uint32_t me = s.current_player;
    if (s.players_ptr[me].funds < kRichFunds)
        return 0;
    uint32_t mine = Player_GetPowerCharge(me, 0);
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        if (Player_IsInGame(player) != 0 && team_of_valid(player) != team_of_valid(me)
            && Player_GetPowerCharge(player, 0) > mine)
            return 1;
    return 0;
}

// Only the CO power during snow is refused; the super power passes in any weather.
int func_020991b0(uint32_t k)
{
    return k == kAskCo && battle().map_header_ptr->weather == kWeatherSnow ? 0 : 1;
}

int func_020991f4()
{
    if (AiTurn_IsPhase3() == 0)
        return 0;
    const BattleState& s = battle();
    uint32_t first = s.current_first_slot;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
        const UnitRecord& unit = s.units_ptr[slot];
        if (unit.type != 0 && (unit.flags & kFlagCarried) == 0 && unit_hp(unit) <= kDamagedHp)
            return 1;
    }
    return 0;
}

// Holds the super power back at the first check in clear weather, leaving it to a later check of
// the turn. With fog or rain, or for the CO power, it agrees at once.
int func_020992c8(uint32_t k)
{
    return k == kAskSuper && !foggy() && AiTurn_IsPhase3() != 0 ? 0 : 1;
}

// Has a side effect, so call it only when a nonzero answer will fire the power, as
// AiPlayer_TryUsePower does. Winding the index back from 27 or 32 to 3 makes the phases after the
// first check run again; on that second pass the Player_IsPowerActive test keeps an active power
// from being followed by another.
int func_02099338()
{
    if (func_02099528() == 0)
        return 0;
    // The unit phases run again after the power.
    cpu_turn_state.gAiTurnState[kAiPhaseIndex] = kFirstCheckIndex;
    return 1;
}

// A factory settles both questions with yes. Without one the CO power is refused, while the super
// power passes at the first check, or later if the player owns a city with no unit on it.
int AiPowerCheck_HasFactoryOrFreeCity(uint32_t k)
{
    if (owns_factory())
        return 1;
    if (k == kAskCo)
        return 0;
    if (AiTurn_IsPhase3() != 0)
        return 1;
    const BattleState& s = battle();
    const MapHeader& header = *s.map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            uint32_t cell = s.map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x);
            uint32_t attribute = s.map_grid_ptr->terrain[cell];
            if (attribute_kind(attribute) == kKindCity && attribute_owner(attribute) == s.current_player
                && s.map_grid_ptr->all_units[cell] == 0)
                return 1;
        }
    }
    return 0;
}

// Ties the CO power to owning a factory and the super power to the first check, whatever the
// factories.
int func_020994b8(uint32_t k)
{
    if (k == kAskCo)
        return owns_factory() ? 1 : 0;
    return AiTurn_IsPhase3();
}

int hook_func_02099520(uint32_t)
{
    return func_02099520();
}

int hook_func_02099338(uint32_t)
{
    return func_02099338();
}

int hook_func_020991f4(uint32_t)
{
    return func_020991f4();
}

int hook_AiTurn_IsPhase3(uint32_t)
{
    return AiTurn_IsPhase3();
}

AiPowerCheck PortRetailAi_LookupPowerHook(uint32_t id)
{
    for (const PowerHookEntry& entry : kPowerHooks)
        if (entry.id == id)
            return entry.routine;
    return nullptr;
}

// Adds the rule and CO conditions to the plain table lookup. The player number is tested before it
// indexes players_ptr.
AiPowerCheck PortRetailAi_PowerHook(uint32_t id)
{
    const BattleState& s = battle();
    // The two CO-power rule bytes: the rule block's power-meter and CO-effects switches.
    if (s.rules.power_meters_on == 0 || s.rules.co_effects_on == 0 || !is_player(s.current_player))
        return nullptr;
    uint32_t co = co_id(s.players_ptr[s.current_player].co_slot[0]);
    if (co < 1 || co > kLastCheckedCo)
        return nullptr;
    return PortRetailAi_LookupPowerHook(id);
}

void AiPlayer_TryUsePower()
{
    const BattleState& s = battle();
    uint32_t p = s.current_player;
    if (!is_player(p))
        return;
    // One stored number serves both chance tests below; nothing is drawn here.
    uint32_t r = cpu_turn_state.gAiTurnState[kAiUnitRandom];
    if (func_020fa6f8(0) == 1 || Player_IsPowerActive(p) != 0)
        return;
    bool partner = has_partner(p);
    bool main_super = CanUseSuperPower(p, 0) != 0;
    if (partner && main_super) {
        if (CanUseSuperPower(p, 1) != 0) {
            // Both supers full: the tag power or nothing at all this phase.
            if (check(kAskSuper) != 0)
                fire(p, kActionTagPower);
            return;
        }
    }
    // This CO skips the margin and chance tests that other COs meet further down. If its routine
    // refuses, the super power is still considered.
    if (co_id(s.players_ptr[p].co_slot[0]) == kCoPowerFirst && CanUseCoPower(p, 0) != 0 && check(kAskCo) != 0)
        fire(p, kActionCoPower);
    if (main_super) {
        if (partner) {
            int32_t cost = SuperPowerCost(p, 1);
            // A partner super power that costs nothing is always usable (step 2), so the cost is not 0 here; the
            // guard only keeps the division safe.
            uint32_t percent = cost > 0 ? Player_GetPowerCharge(p, 1) * 100u / static_cast<uint32_t>(cost) : 0;
            // Keeps the main super back while the partner's meter is close to full, so that both
            // can go into a tag power. A partner with 4500 of 6000 stands at 75 percent, which
            // blocks at a limit of 70 and passes at 75. Returning here also rules out the CO power
            // for this check.
            if (percent > cpu_profile_state.gAiProfile->superPartnerLimit
                || r > cpu_profile_state.gAiProfile->superPowerChance)
                return;
        }
        if (check(kAskSuper) != 0)
            fire(p, kActionSuperPower);
    }
    if (CanUseCoPower(p, 0) == 0)
        return;
    // With the partner's super ready, spending the main CO's charge would put off the tag power.
    if (partner && CanUseSuperPower(p, 1) != 0)
        return;
    int32_t f = CoPowerCost(p, 0);
    int32_t g = SuperPowerCost(p, 0);
    // The margin says how far past the CO power's cost the meter may be before saving for the
    // super makes more sense. With costs 300 and 600 and a margin of 50, the limit is 300 + 50 *
    // 300 / 100 = 450: a charge of 450 goes on, 451 waits.
    int32_t limit = f + static_cast<int32_t>(cpu_profile_state.gAiProfile->coPowerMargin) * (g - f) / 100;
    if (static_cast<int32_t>(Player_GetPowerCharge(p, 0)) > limit)
        return;
    // The comparison includes equality, so a chance of 0 means never, whereas the super's test
    // above lets a roll of 0 pass a chance of 0.
    if (r >= cpu_profile_state.gAiProfile->coPowerChance)
        return;
    if (check(kAskCo) != 0)
        fire(p, kActionCoPower);
}

// The numbers matter only relative to each other, as AiCo_FrontCloserToSuper compares two of them.
// Some depend on the player's factories or on fog, so the same pair can compare differently from
// turn to turn.
uint32_t AiCo_TagRank(uint32_t co)
{
    switch (co) {
    case 3: return 1;
    case 5: return 4;
    case 6: return 5;
    case 7: return owns_factory() ? 0 : 2;
    case 8: return foggy() ? 3 : 2;
    case 16: return owns_factory() ? 6 : 2;
    case 17: return owns_factory() ? 7 : 2;
    default: return 2;
    }
}

int AiCo_FrontCloserToSuper()
{
    const BattleState& s = battle();
    uint32_t p = s.current_player;
    // The CO rule byte: the rule block's CO-effects switch.
    if (!is_player(p) || s.rules.co_effects_on == 0 || Player_IsPowerActive(p) != 0 || !has_partner(p))
        return 0;
    int32_t main_charge = static_cast<int32_t>(Player_GetPowerCharge(p, 0));
    int32_t partner_charge = static_cast<int32_t>(Player_GetPowerCharge(p, 1));
    int32_t d0 = SuperPowerCost(p, 0) - main_charge;
    int32_t d1 = SuperPowerCost(p, 1) - partner_charge;
    // Equal distances, or two empty meters, say nothing about who should lead, so rank decides.
    // Front CO 3 (rank 1) with partner CO 5 (rank 4) gives 1, the reverse gives 0, and equal ranks
    // give 0.
    if (d0 == d1 || (main_charge == 0 && partner_charge == 0))
        return AiCo_TagRank(co_id(s.players_ptr[p].co_slot[0])) < AiCo_TagRank(co_id(s.players_ptr[p].co_slot[1])) ? 1
                                                                                                                   : 0;
    return d0 < d1 ? 1 : 0;
}

// Unlike AiCo_FrontCloserToSuper it looks at the tag state first, does not ask for the CO-effects
// rule, and answers 0 on equal distances without consulting the ranks.
int AiPlayer_FrontCoNearerToSuper()
{
    const BattleState& s = battle();
    uint32_t p = s.current_player;
    if (!is_player(p) || Player_IsPowerActive(p) != 0 || !has_partner(p))
        return 0;
    uint8_t tag = s.players_ptr[p].power_used;
    if (tag == kTagFired)
        return 1;
    if (tag != kTagNone)
        return 0;
    uint32_t d0 = static_cast<uint32_t>(SuperPowerCost(p, 0)) - Player_GetPowerCharge(p, 0);
    uint32_t d1 = static_cast<uint32_t>(SuperPowerCost(p, 1)) - Player_GetPowerCharge(p, 1);
    return d0 < d1 ? 1 : 0;
}
