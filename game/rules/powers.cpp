/*
 * Keeps the CO power meters and works out which skills are in force for a player. Each CO slot
 * word packs the meter, the use count and other fields; the use count sets the price of a star,
 * and the price decides both when a power can be used and how far the meter can fill.
 * UpdatePlayerSkills rebuilds a player's two skill sets from the CO table, the equipped sets in
 * powers_state and the partner boosts. Those sets are a stored result that charging reads back, so
 * they must be rebuilt after a change of CO, power state or equipment.
 */
#include "game/rules/powers.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/rules_shared.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_startup.h"

#include <cstring>

using namespace rules;

PowersState powers_state;

void port_powers_reset()
{
    powers_state = PowersState {};
}
KEST_MODULE_RESET(Rules, port_powers_reset)

namespace {

// Use counts: the price of a star stops rising after nine uses; the count stops at ten.
constexpr uint32_t kUsesPriceLimit = 9;
constexpr uint32_t kUsesMax = 10;
// Star price: (1000 x uses + 5000) / 100, and 10000 / 100 from ten uses on.
constexpr int32_t kStarPricePerUse = 1000;
constexpr int32_t kStarPriceBase = 5000;
constexpr int32_t kStarPriceLate = 10000;
// Skill 72: ten percent more charge.
constexpr uint32_t kSkillCharge = 72;
// A charge of 50 becomes 50 x 110 / 100 = 55.
constexpr int32_t kChargeSkillPercent = 110;
// The CO row whose power-state-0 skills stand for every CO while CO effects are off.
// Partner boosts: a skill of the partner's set that gives a skill of the commanding set.
struct PartnerBoost {
    uint32_t partner_skill;
    uint32_t given_skill;
};
// Skill 53 in the partner's set, for example, turns on skill 8 in the commanding set.
constexpr PartnerBoost kPartnerBoosts[] = { { 53, 8 }, { 54, 9 }, { 55, 10 } };
// The War Room option bit that leaves skills off.
constexpr uint8_t kWarRoomSkillsOffBit = 2;

// Returns a pointer into the live player record, so writing through it changes the battle state at
// once. Null for a player without a record or a slot above 1, and callers test for that before
// reading.
uint32_t* slot_word(uint32_t player, uint32_t slot)
{
    PlayerRecord* record = player_of(player);
    return record != nullptr && slot <= 1 ? &record->co_slot[slot] : nullptr;
}

uint32_t meter_of(uint32_t word)
{
    // The meter is the topmost field of the word, so the shift alone isolates it and no mask is
    // needed.
    return word >> kCoSlotMeterShift;
}

uint32_t with_meter(uint32_t word, uint32_t meter)
{
    // The value is masked before the shift, and the other fields of the word are kept as they
    // were.
    return (word & ~(kCoSlotMeterMax << kCoSlotMeterShift)) | (meter & kCoSlotMeterMax) << kCoSlotMeterShift;
}

// The stars of the CO power (super = false) or the super power of the CO in a player's slot.
uint32_t power_stars(uint32_t player, uint32_t slot, bool super)
{
    const uint32_t* word = slot_word(player, slot);
    if (word == nullptr)
        return 0;
    uint32_t row = co_id(*word);
    // Fixed: ids 28..127 have no row and no powers.
    if (row >= kCoCount)
        return 0;
    return super ? co_tables.gCoTable[row].super_cost : co_tables.gCoTable[row].power_cost;
}

// Reads a 16-byte skill set into four words (skill n is bit (n - 1) mod 8 of byte (n - 1) / 8).
void skill_words(const uint8_t* bytes, uint32_t out[kSkillWords])
{
    // Low byte first, so that skill n lands on bit (n - 1) mod 32 of word (n - 1) / 32, where
    // CheckSkillsEquipped looks. Skill 72 is bit 7 of byte 8, which becomes bit 7 of word 2.
    for (uint32_t word = 0; word < kSkillWords; ++word)
        out[word] = static_cast<uint32_t>(bytes[4 * word]) | static_cast<uint32_t>(bytes[4 * word + 1]) << 8
            | static_cast<uint32_t>(bytes[4 * word + 2]) << 16 | static_cast<uint32_t>(bytes[4 * word + 3]) << 24;
}

void or_words(uint32_t* into, const uint32_t* from)
{
    for (uint32_t word = 0; word < kSkillWords; ++word)
        into[word] |= from[word];
}

// The equipped set of a slot (0 or 1) of a player, as words.
void equipped(uint32_t player, uint32_t slot, uint32_t out[kSkillWords])
{
    // The two sets of a player lie back to back, slot 0 first. The player is not checked here;
    // UpdatePlayerSkills calls this only after it has found the player's record.
    skill_words(&powers_state.data_022a72c8[player][slot * kSkillSetBytes], out);
}

} // namespace

// --- Meter fields -------------------------------------------------------------------------------------------------

uint32_t Player_GetPowerCharge(uint32_t player, uint32_t slot)
{
    const uint32_t* word = slot_word(player, slot);
    return word != nullptr ? meter_of(*word) : 0;
}

uint32_t Player_GetPowerUses(uint32_t player, uint32_t slot)
{
    const uint32_t* word = slot_word(player, slot);
    return word != nullptr ? (*word & kCoSlotUsesMask) >> kCoSlotUsesShift : 0;
}

uint32_t Player_GetPowerNotice(uint32_t player, uint32_t slot)
{
    const uint32_t* word = slot_word(player, slot);
    return word != nullptr ? (*word & kCoSlotNoticeMask) >> kCoSlotNoticeShift : 0;
}

uint32_t Player_GetPowerState(uint32_t player)
{
    const PlayerRecord* record = player_of(player);
    return record != nullptr ? power_state(*record) : 0;
}

// --- Prices and checks ------------------------------------------------------------------------------------------

int32_t PowerStarCharge(uint32_t player, uint32_t slot)
{
    int32_t uses = static_cast<int32_t>(Player_GetPowerUses(player, slot));
    if (static_cast<uint32_t>(uses) > kUsesPriceLimit)
        return HwDiv32(kStarPriceLate, kPercent);
    return HwDiv32(kStarPricePerUse * uses + kStarPriceBase, kPercent);
}

// Star price times stars: a power of 3 stars costs 150 before the first use and 180 after one. A
// result of 0 means that the CO has no such power or that the slot has no valid CO.
int32_t CoPowerCost(uint32_t player, uint32_t slot)
{
    return static_cast<int32_t>(
        static_cast<uint32_t>(PowerStarCharge(player, slot)) * power_stars(player, slot, false));
}

int32_t SuperPowerCost(uint32_t player, uint32_t slot)
{
    return static_cast<int32_t>(static_cast<uint32_t>(PowerStarCharge(player, slot)) * power_stars(player, slot, true));
}

int Player_IsPowerActive(uint32_t player)
{
    return Player_GetPowerState(player) != 0 ? 1 : 0;
}

// Differs from CanUseCoPower for a CO without a CO power: here the answer is 0, there the super
// power is tried instead.
int CanUseCoPowerStrict(uint32_t player, uint32_t slot)
{
    if (Player_IsPowerActive(player))
        return 0;
    int32_t cost = CoPowerCost(player, slot);
    // Without this test a price of 0 would be met by an empty meter.
    if (cost == 0)
        return 0;
    return static_cast<int32_t>(Player_GetPowerCharge(player, slot)) >= cost ? 1 : 0;
}

int CanUseSuperPower(uint32_t player, uint32_t slot)
{
    if (Player_IsPowerActive(player))
        return 0;
    // PowerMeter_Charge caps the meter at this same price, so a full meter just meets it.
    return static_cast<int32_t>(Player_GetPowerCharge(player, slot)) >= SuperPowerCost(player, slot) ? 1 : 0;
}

int CanUseCoPower(uint32_t player, uint32_t slot)
{
    if (Player_IsPowerActive(player))
        return 0;
    int32_t cost = CoPowerCost(player, slot);
    if (cost == 0)
        return CanUseSuperPower(player, slot);
    return static_cast<int32_t>(Player_GetPowerCharge(player, slot)) >= cost ? 1 : 0;
}

// --- Changes ------------------------------------------------------------------------------------------------------

void SpendPowerCharge(uint32_t player, uint32_t kind)
{
    uint32_t* word = slot_word(player, 0);
    if (word == nullptr)
        return;
    int32_t cost = kind == kPowerSuper ? SuperPowerCost(player, 0) : CoPowerCost(player, 0);
    int32_t meter = static_cast<int32_t>(meter_of(*word)) - cost;
    *word = with_meter(*word, meter > 0 ? static_cast<uint32_t>(meter) : 0);
}

void CountPowerUse(uint32_t player)
{
    uint32_t* word = slot_word(player, 0);
    if (word == nullptr)
        return;
    uint32_t uses = (*word & kCoSlotUsesMask) >> kCoSlotUsesShift;
    // Stopping at kUsesMax also keeps the count from growing out of its bit field into its
    // neighbours.
    if (uses < kUsesMax)
        *word = (*word & ~kCoSlotUsesMask) | (uses + 1) << kCoSlotUsesShift;
}

// The guarded way to add charge: nothing is added while meters are switched off or while the
// player has a power running. PowerMeter_Charge makes neither check.
void Player_AddPowerCharge(uint32_t player, uint32_t slot, int32_t amount)
{
    BattleState& state = battle();
    if (slot_word(player, slot) == nullptr || state.rules.power_meters_on == 0 || Player_IsPowerActive(player))
        return;
    if (!PowerMeter_IsShown(&state == &data_02189cd8 ? 1 : 0))
        return;
    PowerMeter_Charge(player, slot, amount);
}

void PowerMeter_Charge(uint32_t player, uint32_t slot, int32_t amount)
{
    uint32_t* word = slot_word(player, slot);
    if (word == nullptr)
        return;
    // Looks in the skill set of the slot being charged, as UpdatePlayerSkills last built it. The
    // bonus is applied before the cap.
    if (CheckSkillsEquipped(battle().players_ptr[player].skills[slot], kSkillCharge))
        amount = HwDiv32(amount * kChargeSkillPercent, kPercent);
    int32_t meter = static_cast<int32_t>(meter_of(*word)) + amount;
    // With a 6-star super power and no uses the cap is 300, so a meter of 280 that gains 55 ends
    // at 300, not 335.
    int32_t cap = SuperPowerCost(player, slot);
    if (meter > cap)
        meter = cap;
    // The meter keeps its 11 bits, as the slot word holds it.
    *word = with_meter(*word, static_cast<uint32_t>(meter));
}

// Linear in the HP lost: 3 HP of a type rated 5 give 15. A type outside the stats table gives 0.
int32_t Unit_GetChargeForHpLost(const UnitRecord* unit, int32_t hp_lost, uint32_t type)
{
    return hp_lost * UnitType_GetChargePerHp(type);
}

int32_t UnitType_GetChargePerHp(uint32_t type)
{
    return type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[type].charge_per_hp : 0;
}

int32_t Player_GetChargePerHp(uint32_t player, uint32_t type)
{
    return UnitType_GetChargePerHp(type);
}

void Player_EndPower(uint32_t player)
{
    PlayerRecord* record = player_of(player);
    if (record == nullptr)
        return;
    // Only the power state bits go; the meter and use count stay. The skill sets are not touched
    // here, so those built for the power's level remain until UpdatePlayerSkills runs.
    record->co_slot[0] &= ~kCoSlotPowerMask;
    record->firepower_bonus = 0;
    record->defence_bonus = 0;
}

void Player_SwapCos(uint32_t player)
{
    PlayerRecord* record = player_of(player);
    if (record == nullptr)
        return;
    // Whole words change places, so each CO takes its meter and use count along.
    uint32_t first = record->co_slot[0];
    record->co_slot[0] = record->co_slot[1];
    record->co_slot[1] = first;
    uint8_t half[kSkillSetBytes];
    // The equipped sets are swapped with the COs, so that each CO keeps its own equipment. The
    // first half is saved because the next copy overwrites it.
    std::memcpy(half, powers_state.data_022a72c8[player], kSkillSetBytes);
    std::memmove(
        powers_state.data_022a72c8[player], powers_state.data_022a72c8[player] + kSkillSetBytes, kSkillSetBytes);
    std::memcpy(powers_state.data_022a72c8[player] + kSkillSetBytes, half, kSkillSetBytes);
    // Called last, when both the slots and the equipped sets are in their new places.
    MovementCost();
}

// --- Visibility and skills ----------------------------------------------------------------------------------------

int PowerMeter_IsShown(uint32_t front_is_secondary)
{
    // For the secondary front the other front's rule hook 23 could hide the meters; no front ever installs rule
    // hooks (screen context slots 16 and 17), so only the switch counts.
    return battle().rules.power_meters_on != 0 ? 1 : 0;
}

void GetCoPowerSkills(uint32_t co, uint32_t power_state, uint32_t out[kSkillWords])
{
    uint32_t row = co_id(co);
    uint32_t state = power_state;
    // With CO effects off, every CO gets the same row at state 0, even while a power is running.
    // This comes before the range check, so an id without a row gets the neutral skills too.
    if (battle().rules.co_effects_on == 0) {
        row = kNeutralCoRow;
        state = 0;
    }
    if (row >= kCoCount || state >= kPowerStateCount) {
        std::memset(out, 0, kSkillWords * sizeof(uint32_t));
        return;
    }
    // Overwrites all words of out, so equipped skills have to be merged in after this call, not
    // before.
    skill_words(co_tables.gCoTable[row].levels[state].skills, out);
}

int CheckSkillsEquipped(const uint32_t* skills, uint32_t n)
{
    // Skills are numbered from 1. The check keeps n - 1 from wrapping and the index inside the
    // set. Skill 43 is bit 42, found in word 1 at bit 10.
    if (n == 0 || n > kSkillCount)
        return 0;
    uint32_t bit = n - 1;
    return (skills[bit / 32] >> (bit % 32)) & 1u;
}

// Tells whether equipped skills, and with them the partner boosts, count for this player:
// controller 2 follows the computer's rule switch, any other controller the humans' one.
int PartnerBoost1(uint32_t player)
{
    const PlayerRecord* record = player_of(player);
    if (record == nullptr)
        return 0;
    const BattleRules& rules = battle().rules;
    return record->controller == 2 ? rules.skills_for_computer : rules.skills_for_humans;
}

// Sets skill n in a set, with the same numbering and limits as CheckSkillsEquipped.
void PartnerBoost2(uint32_t* skills, uint32_t n)
{
    if (n == 0 || n > kSkillCount)
        return;
    uint32_t bit = n - 1;
    skills[bit / 32] |= 1u << (bit % 32);
}

void UpdatePlayerSkills(uint32_t player)
{
    PlayerRecord* record = player_of(player);
    if (record == nullptr)
        return;
    BattleState& state = battle();
    uint32_t co0 = co_id(record->co_slot[0]);
    uint32_t co1 = co_id(record->co_slot[1]);
    uint32_t level = power_state(*record);
    uint32_t* set0 = record->skills[0];
    uint32_t* set1 = record->skills[1];
    // Cleared first, because the early returns below rely on untouched sets being empty.
    std::memset(record->skills, 0, sizeof(record->skills));
    bool boost = PartnerBoost1(player) != 0;
    uint32_t words[kSkillWords];

    if (state.rules.linked_map_id != 0) {
        // Once the other front is finished, the code falls through to the normal two-slot path.
        BattleState* other = other_front_state();
        if (other != nullptr && other->map_header_ptr->front_finished == 0) {
            // Both fronts open: each front's single CO uses the equipment of its own slot; no partner set.
            if (co0 == 0)
                return;
            GetCoPowerSkills(co0, level, set0);
            if (boost) {
                equipped(player, &state == &data_02183b08 ? 0 : 1, words);
                or_words(set0, words);
            }
            return;
        }
    }
    // The second slot is built first because the boosts at the end read set1. An empty slot leaves
    // it clear, so it gives no boost.
    if (co1 != 0) {
        GetCoPowerSkills(co1, level, set1);
        if (boost) {
            equipped(player, 1, words);
            or_words(set1, words);
        }
    }
    if (co0 == 0)
        return;
    // Both slots use the same power level, since the state belongs to the player and not to a
    // slot.
    GetCoPowerSkills(co0, level, set0);
    if (!boost)
        return;
    equipped(player, 0, words);
    or_words(set0, words);
    // set1 already joins CO table and equipped skills, so a partner skill from either source
    // counts. The given skills go to set0 only.
    for (const PartnerBoost& partner : kPartnerBoosts)
        if (CheckSkillsEquipped(set1, partner.partner_skill))
            PartnerBoost2(set0, partner.given_skill);
}

int Skills_AreDisabled()
{
    // Link play is tested first, so skills stay available there whatever the unlock flag says.
    if (startup_records.gLinkPlay != 0)
        return 0;
    if (!rules_hooks().GameFlag_IsSet(kFlagSkillsUnlocked))
        return 1;
    const BattleRules& rules = battle().rules;
    // Ignoring bit 2, an option of 0 or 2 leaves nothing and disables skills, while 1 or 3 keeps
    // them on.
    if (rules.game_kind == kGameKindWarRoom && (rules.war_room_option & ~kWarRoomSkillsOffBit) == 0)
        return 1;
    return 0;
}
