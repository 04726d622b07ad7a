/*
 * Handles the money of a battle: what a property yields, what a player spends, and the purchase of
 * units at a production site. Buying takes two steps that share funds_state: port_production_open
 * stores the site and fills the list, then port_production_buy takes an index into that list. The
 * list is a snapshot, so site and price are checked again on buying. The unit is created first and
 * paid for afterwards, and the play records are updated when a human has the turn.
 */
#include "game/rules/funds.h"

#include "game/rules/attack.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/map_objects.h"
#include "game/rules/play_records.h"
#include "game/rules/powers.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/two_front.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"

#include <algorithm>

using namespace rules;

// Holds the site and list between opening the menu and buying; an index is meaningful only for the
// list filled last.
FundsState funds_state;

namespace {

// Skills that raise the income of every property.
constexpr uint32_t kSkillIncome15 = 15;
constexpr uint32_t kSkillIncome70 = 70;
constexpr int32_t kIncomeSkillBonus = 100;
// The build order ends at this byte.
constexpr uint8_t kBuildOrderEnd = 255;
// A price is the value of ten displayed HP.
constexpr int32_t kHpSteps = 10;
// Caps of the play records' counters.
constexpr uint32_t kBoughtMax = 999999;
constexpr uint32_t kPointsTotalMax = 999999;
constexpr uint32_t kPointsMax = 99999;

bool current_is_human()
{
    const BattleState& state = battle();
    return is_player(state.current_player) && state.players_ptr[state.current_player].controller == kControllerHuman;
}

// True when the battle is busy with a cutscene or the match is decided.
bool production_blocked()
{
    // Tested both on opening and on buying, since either condition may arise while the menu is
    // open.
    return rules_hooks().port_cutscene_active() != 0 || port_match_finished() != 0;
}

} // namespace

// --- Income and spending -------------------------------------------------------------------------------------

int32_t IncreaseFunds(uint32_t player, uint32_t attribute)
{
    BattleState& state = battle();
    // Nothing is added to a player's funds here: the result is the yield of one property, and
    // terrain that earns nothing gives 0.
    if (Ov000_gIncomeTerrain[attribute_kind(attribute)] == 0 || player > kPlayerCount)
        return 0;
    int32_t funds = static_cast<int32_t>(state.rules.funds_per_property);
    const uint32_t* skills = state.players_ptr[player].skills[0];
    if (CheckSkillsEquipped(skills, kSkillIncome70))
        funds += kIncomeSkillBonus;
    // The two skills add up: 1000 per property becomes 1200 with both.
    if (CheckSkillsEquipped(skills, kSkillIncome15))
        funds += kIncomeSkillBonus;
    return funds;
}

void CurrentPlayer_CollectIncome()
{
    const BattleState& state = battle();
    // No income is paid on day 0 or when the turn belongs to no player. The amount is the one
    // already stored in the player's record.
    if (state.day == 0 || !is_player(state.current_player))
        return;
    Player_AddFunds(state.current_player, state.players_ptr[state.current_player].income);
}

void Player_SpendFunds(uint32_t player, uint32_t amount)
{
    if (!is_player(player))
        return;
    // The play records follow whoever has the turn, not the player being charged.
    if (current_is_human())
        PlayRecords_AddCapped(kPlayFundsSpent, amount, kFundsSpentMax);
    PlayerRecord& record = battle().players_ptr[player];
    // Whether the player can afford the amount is not checked here; callers must do so first, as
    // CurrentPlayer_BuyUnit does.
    record.funds -= amount;
    uint32_t spent = record.funds_spent + amount;
    record.funds_spent = spent > kFundsSpentMax ? kFundsSpentMax : spent;
}

int32_t Player_GetUnitPrice(uint32_t player, uint32_t type)
{
    // A unit worth 700 per displayed HP costs 7000.
    return static_cast<int32_t>(static_cast<uint32_t>(Unit_GetValuePerHp(player, type)) * kHpSteps);
}

// --- Production --------------------------------------------------------------------------------------------------

uint32_t groups(int32_t x, int32_t y)
{
    const BattleState& state = battle();
    uint32_t cell;
    if (!cell_index(state, x, y, &cell))
        return 0;
    uint32_t attribute = state.map_grid_ptr->terrain[cell];
    // Only an empty cell owned by the current player can produce; an ally's property does not
    // count.
    if (attribute_owner(attribute) != state.current_player || state.map_grid_ptr->all_units[cell] != 0)
        return 0;
    switch (attribute_kind(attribute)) {
    case kKindCity:
    // Cities and headquarters produce only when DeployCity allows it, and then the same group as a
    // base.
    case kKindHq: return DeployCity(attribute) != 0 ? kProduceGround : 0;
    case kKindAirport: return kProduceAir;
    case kKindPort: return kProduceNaval;
    case kKindBase: return kProduceGround;
    default: return 0;
    }
}

int port_production_available(int32_t x, int32_t y)
{
    return groups(x, y) != 0 ? 1 : 0;
}

int port_production_open(int32_t x, int32_t y)
{
    if (production_blocked())
        return 0;
    uint32_t mask = groups(x, y);
    if (mask == 0)
        return 0;
    // The site is stored even if the list turns out empty, in which case the call still returns 0.
    funds_state.site_x = x;
    funds_state.site_y = y;
    BuildMenu_FillList(mask);
    return funds_state.gBuildMenuCount != 0 ? 1 : 0;
}

int port_production_buy(uint32_t index)
{
    // The site is looked up again because it may have been occupied or changed owner since the
    // list was filled.
    if (production_blocked() || index >= funds_state.gBuildMenuCount
        || groups(funds_state.site_x, funds_state.site_y) == 0)
        return 0;
    if (CurrentPlayer_BuyUnit(funds_state.site_x, funds_state.site_y, funds_state.gBuildMenuEntries[index].type)
        == nullptr)
        return 0;
    units_state.port_player_ui_dirty = 1;
    return 1;
}

void BuildMenu_FillList(uint32_t mask)
{
    const BattleState& state = battle();
    uint32_t player = state.current_player;
    // 64 bits let the funds be compared with a signed price without either changing its value.
    int64_t funds = is_player(player) ? state.players_ptr[player].funds : 0;
    uint32_t count = 0;
    // Fixed: the walk stops at the end of the 28-byte build order when it has no end byte, and the list at its 27
    // entries, so that neither the order nor the list is read or written past its end.
    for (uint8_t type : data_ov000_022b3834) {
        if (type == kBuildOrderEnd || count == kBuildMenuCapacity)
            break;
        // The site's mask is matched against the type's kind flags, so one shared bit is enough to
        // list it.
        if (type >= kUnitTypeCount || (mask & presentation_tables.Ov000_gUnitStats[type].kind_flags) == 0
            || BuildMenu_CanBuildUnit(player, type) == 0)
            continue;
        // Types that cost too much stay in the list, marked as such; the price check on buying
        // turns them down.
        bool affordable = funds >= Player_GetUnitPrice(player, type);
        funds_state.gBuildMenuEntries[count]
            = BuildMenuEntry { type, affordable ? kBuildAffordable : kBuildTooExpensive };
        ++count;
    }
    // An extra entry of type 0 closes the list. With 27 units it lands at index 27, so the array
    // needs one place beyond the capacity.
    funds_state.gBuildMenuEntries[count] = BuildMenuEntry { 0, kBuildAffordable };
    funds_state.gBuildMenuCount = count;
}

int BuildMenu_CanBuildUnit(uint32_t player, uint32_t type)
{
    // Outside the campaign the player does not matter: one type is ruled out for everyone.
    if (battle().rules.game_kind != kGameKindCampaign)
        return BuildMenu_CanBuildUnitOutsideCampaign(nullptr, type);
    return rules_hooks().Campaign_CanPlayerBuildUnit(player, type);
}

int BuildMenu_CanBuildUnitOutsideCampaign(const void* ignored, uint32_t type)
{
    (void)ignored;
    return type != kTypeSpecial ? 1 : 0;
}

UnitRecord* CurrentPlayer_BuyUnit(int32_t x, int32_t y, uint32_t type)
{
    const BattleState& state = battle();
    uint32_t player = state.current_player;
    if (!is_player(player))
        return nullptr;
    int32_t price = Player_GetUnitPrice(player, type);
    if (static_cast<int64_t>(state.players_ptr[player].funds) < price)
        return nullptr;
    // Created before payment, so a failed creation costs nothing.
    UnitRecord* unit = Unit_SpawnWaited(x, y, type);
    if (unit == nullptr)
        return nullptr;
    Player_SpendFunds(player, static_cast<uint32_t>(price));
    if (current_is_human() && type < kUnitTypeCount)
        PlayRecords_Increment(kPlayUnitsBought + 4 * type, kBoughtMax);
    return unit;
}

UnitRecord* Unit_SpawnWaited(int32_t x, int32_t y, uint32_t type)
{
    UnitRecord* unit = Unit_Create(static_cast<uint32_t>(x), static_cast<uint32_t>(y), type);
    if (unit == nullptr)
        return nullptr;
    // Marked as having acted, so a new unit has no action left on the turn it is bought.
    unit->flags = static_cast<uint8_t>(unit->flags | kFlagActed);
    func_020c8888();
    return unit;
}

// --- Play records ------------------------------------------------------------------------------------------------

void PlayRecords_AddCoins(uint32_t points)
{
    // The same points go to three counters, each with its own cap: the total stops at 999999, the
    // other two at 99999.
    PlayRecords_AddCapped(kPlayPointsTotal, points, kPointsTotalMax);
    PlayRecords_AddCapped(kPlayPointsA, points, kPointsMax);
    PlayRecords_AddCapped(kPlayPointsB, points, kPointsMax);
}

void port_funds_reset()
{
    // Also empties the build list, so after a reset no index is accepted until a menu is opened
    // again.
    funds_state = FundsState {};
}
KEST_MODULE_RESET(Rules, port_funds_reset)
