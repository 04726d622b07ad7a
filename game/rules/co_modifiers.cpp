/*
 * Works out what a player's COs, skills, com towers, tag pairing, terrain and weather add to or
 * take from units: firepower, defence, luck, counter, range, movement and cost. A typical query
 * finds the player's record, picks a CO by slot (0 commands, 1 is the partner), reads that CO's
 * block for a power state and adds skill steps and record fields. Bad players, slots or CO ids
 * give neutral values, so parts can be summed freely. The CO effects switch is tested in the
 * totals but not in every part. MovementCost is different: it stores derived values in the player
 * records.
 */
#include "game/rules/co_modifiers.h"

#include "game/rules/combat.h"
#include "game/rules/powers.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_shared.h"
#include "game/rules/units.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"

using namespace rules;

namespace {

// Class records of a power-state block and their layout.
constexpr uint32_t kClassRecordCount = 11;
constexpr uint32_t kClassRecordSize = 8;
// The terrain entry that, with kNeutralCoRow, stands for every terrain while CO effects are off.
constexpr uint32_t kNeutralTerrainKind = 1;
// Neutral luck.
constexpr int32_t kNeutralGoodLuck = 10;
// Tag firepower percent that adds nothing.
constexpr int32_t kTagFirepowerNeutral = 100;
// The power-used field while a tag power runs: its first CO's half, then the partner's.
constexpr uint8_t kTagPowerFirstHalf = 1;
constexpr uint8_t kTagPowerSecondHalf = 2;
// Good luck per tag star.
constexpr int32_t kLuckPerTagStar = 5;

// Skills.
constexpr uint32_t kSkillSnowFirepowerB = 6;
// These numbers are ids passed to CheckSkillsEquipped. Skills that share a purpose stack when
// equipped together: the 5 and 8 firepower skills give 13, not the larger of the two.
constexpr uint32_t kSkillFirepower5 = 8;
constexpr uint32_t kSkillFirepower8 = 9;
constexpr uint32_t kSkillDefence10 = 10;
constexpr uint32_t kSkillIndirectDefence20 = 12;
constexpr uint32_t kSkillIndirectDefence40 = 13;
constexpr uint32_t kSkillIndirectDefence80 = 14;
constexpr uint32_t kSkillTerrainFirepower = 16;
constexpr uint32_t kSkillDirectFirepower5 = 32;
constexpr uint32_t kSkillDirectFirepower8 = 33;
constexpr uint32_t kSkillIndirectFirepower5 = 34;
constexpr uint32_t kSkillIndirectFirepower8 = 35;
constexpr uint32_t kSkillTransportMove = 36;
constexpr uint32_t kSkillDirectDefence8 = 37;
constexpr uint32_t kSkillDirectDefence12 = 38;
constexpr uint32_t kSkillIndirectDefence8 = 39;
constexpr uint32_t kSkillIndirectDefence12 = 40;
constexpr uint32_t kSkillTransportDefence = 41;
constexpr uint32_t kSkillStealthFirepower = 49;
constexpr uint32_t kSkillRainFirepower = 50;
constexpr uint32_t kSkillSnowFirepowerA = 51;
constexpr uint32_t kSkillSandFirepower = 52;
constexpr uint32_t kSkillMoveCostA = 56;
constexpr uint32_t kSkillMoveCostB = 57;
constexpr uint32_t kSkillTowerFirepower = 58;
constexpr uint32_t kSkillCost5 = 67;
constexpr uint32_t kSkillCost8 = 68;
constexpr uint32_t kSkillLuck = 71;

// Skill steps.
constexpr int32_t kStep5 = 5;
constexpr int32_t kStep8 = 8;
constexpr int32_t kStep10 = 10;
constexpr int32_t kStep12 = 12;
constexpr int32_t kStep15 = 15;
constexpr int32_t kStep20 = 20;
constexpr int32_t kStep40 = 40;
constexpr int32_t kStep80 = 80;

// The terrain-firepower skill of each terrain kind 0..7 (0 = none).
constexpr uint32_t kTerrainKindSkills[] = { 0, 0, 0, 47, 45, 44, 46, 48 };

// Move-cost selectors.
constexpr uint8_t kMoveCostSkillA = 1;
constexpr uint8_t kMoveCostSkillB = 2;
// Equals selector A and selector B combined (1 + 2), so a reader of the field can tell all four
// skill combinations apart, with 0 for neither.
constexpr uint8_t kMoveCostBoth = 3;
// Terrain defence tenths per star of an enemy's reduction.
constexpr int32_t kTenthsPerStar = 10;

bool co_effects_on()
{
    return battle().rules.co_effects_on != 0;
}

// The CO id of a player's slot (0 or 1); 0 without one.
uint32_t slot_co(const PlayerRecord& record, uint32_t slot)
{
    // The mask folds any slot number onto 0 or 1, so slot 2 would silently read the commanding CO.
    // Functions that take a slot from their caller therefore reject values above 1 before they get
    // here.
    return co_id(record.co_slot[slot & 1u]);
}

// The unit category: the type's class byte, whose 6 marks the type that no CO modifies (the byte the computer player
// reads as its category is another field). kCategoryNoModifiers for a type outside the table.
uint32_t category_of(uint32_t type)
{
    // The bounds check matters because the type indexes the stats table directly. An unknown type
    // then takes the same early exit in the callers as the type that no CO modifies.
    return type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[type].unit_class : kCategoryNoModifiers;
}

bool skill(const PlayerRecord& record, uint32_t slot, uint32_t n)
{
    return CheckSkillsEquipped(record.skills[slot & 1u], n) != 0;
}

// The category's class record plus, for a category other than 0, the combat class's record.
int32_t class_part(uint32_t co, uint32_t power_state, uint32_t type, CoClassField field)
{
    uint32_t category = category_of(type);
    int32_t value = Co_GetClassModifier(co, power_state, category, field);
    // Category 0 stops at its own record. Any other category gets two records added: with 10 in
    // the category's record and 5 in the combat class's record, the unit gets 15.
    if (category != 0)
        value += Co_GetClassModifier(co, power_state, static_cast<uint32_t>(GetUnitCombatClass(type)), field);
    return value;
}

// A signed 16-bit block field as a plain number.
int32_t field16(int16_t value)
{
    return value;
}

} // namespace

// --- Data access -------------------------------------------------------------------------------------------------

const CoPowerBlock* Co_GetPowerBlock(uint32_t co, uint32_t power_state)
{
    uint32_t row = co_id(co);
    // Fixed: ids 28..127 and power state 3 have no block; they read as no modifiers instead of past the table.
    if (row >= kCoCount || power_state >= kPowerStateCount)
        return nullptr;
    // The result points into the shared CO table, not to a copy. Callers must test for null, which
    // they treat as a block full of zeros.
    return &co_tables.gCoTable[row].levels[power_state];
}

uint64_t Co_BoundTableLength(const uint8_t* table)
{
    if (table == nullptr)
        return 0;
    if (table == co_tables.Ov000_gNoBoost)
        return sizeof(co_tables.Ov000_gNoBoost);
    if (table == co_tables.data_0216e03c)
        return sizeof(co_tables.data_0216e03c);
    // Tables are recognised by their start address only. A pointer into the middle of a known
    // table matches nothing and counts as length 0, so callers then treat it as unbound.
    for (const native_commanders::CoBlockTarget& target : native_commanders::targets)
        if (target.table == table)
            return target.length;
    return 0;
}

int32_t Co_GetClassModifier(uint32_t co, uint32_t power_state, uint32_t record, CoClassField field)
{
    const CoPowerBlock* block = Co_GetPowerBlock(co, power_state);
    // The record number must be below 11. The category and the combat class both come through here
    // as record numbers, and one out of range adds nothing.
    if (block == nullptr || record >= kClassRecordCount)
        return 0;
    const uint8_t* bytes = block->class_modifiers[record];
    // Fixed: a record pointer that bound to nothing (or to a shorter table) counts as a record of zeros.
    if (Co_BoundTableLength(bytes) < kClassRecordSize)
        return 0;
    // A record is 8 bytes holding four 16-bit values, so the field number must be 0 to 3 to stay
    // inside the length checked above.
    uint32_t at = 2 * static_cast<uint32_t>(field);
    // The low byte comes first, and the cast restores the sign. Bytes F6 FF join to FFF6, which
    // reads as -10; without the cast it would be 65526.
    return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
}

const uint32_t* Player_GetSkillSet(uint32_t player, uint32_t slot)
{
    // Stands in for a missing player or slot, so callers always get a readable pointer and find no
    // skill bits set.
    static const uint32_t kNoSkills[4] = { 0, 0, 0, 0 };
    const PlayerRecord* record = player_of(player);
    if (record == nullptr || slot > 1)
        return kNoSkills;
    return record->skills[slot];
}

// --- Firepower ----------------------------------------------------------------------------------------------------

int32_t Player_GetFirepowerBonus(uint32_t player, uint32_t slot, uint32_t power_state, uint32_t type)
{
    const PlayerRecord* record = player_of(player);
    if (record == nullptr || slot > 1 || !co_effects_on() || category_of(type) == kCategoryNoModifiers)
        return 0;
    // The CO part uses the power state passed in, while the tag part looks at the player's record
    // to see whether a tag power is running now. Asking about another power state therefore does
    // not change the tag share.
    int32_t bonus = Player_GetCoFirepower(player, slot, power_state, type);
    bonus += Player_GetTagFirepower(player, Player_TagPowerRuns(player));
    return bonus + record->firepower_bonus;
}

int32_t Player_GetSlotFirepower(uint32_t player, uint32_t slot, uint32_t power_state, uint32_t type, uint32_t tag_flag)
{
    if (player_of(player) == nullptr || slot > 1 || !co_effects_on() || category_of(type) == kCategoryNoModifiers)
        return 0;
    // Differs from Player_GetFirepowerBonus in two ways: the caller decides whether the tag bonus
    // counts, and the record's own firepower_bonus is left out. The two results are not
    // interchangeable.
    return Player_GetCoFirepower(player, slot, power_state, type) + Player_GetTagFirepower(player, tag_flag);
}

int32_t Player_GetCoFirepower(uint32_t player, uint32_t slot, uint32_t power_state, uint32_t type)
{
    const PlayerRecord* record = player_of(player);
    if (record == nullptr || slot > 1)
        return 0;
    // Three independent parts: skills, com towers and the CO's class records. The CO effects
    // switch and the no-modifier category are not tested here; the two totals above do that first.
    return FirepowerIncrease(player, slot, type) + Player_GetComTowerFirepower(player, slot, power_state)
        + class_part(slot_co(*record, slot), power_state, type, kCoClassFirepower);
}

int32_t Player_GetTagFirepower(uint32_t player, uint32_t flag)
{
    const PlayerRecord* record = player_of(player);
    if (record == nullptr || flag == 0)
        return 0;
    // The table holds a whole percentage, and only its distance from 100 is a bonus: 110 gives 10,
    // and 90 gives -10. The commanding CO always selects the row and the partner the column.
    return Co_GetTagFirepower(slot_co(*record, 0), slot_co(*record, 1)) - kTagFirepowerNeutral;
}

uint32_t Player_TagPowerRuns(uint32_t player)
{
    const PlayerRecord* record = player_of(player);
    // CO id 0 in the second slot means there is no partner, so no tag power can run whatever
    // power_used holds. Both halves count as running.
    if (record == nullptr || slot_co(*record, 1) == 0)
        return 0;
    return record->power_used == kTagPowerFirstHalf || record->power_used == kTagPowerSecondHalf ? 1 : 0;
}

int32_t Co_GetTagFirepower(uint32_t co, uint32_t partner)
{
    uint32_t row = co_id(co);
    uint32_t column = co_id(partner);
    // Fixed: ids without a row of the table give the neutral percent instead of reading past it.
    if (row >= kCoCount || column >= kCoCount)
        return kTagFirepowerNeutral;
    return co_tables.gCoTable[row].tag_firepower[column];
}

int32_t FirepowerIncrease(uint32_t player, uint32_t slot, uint32_t type)
{
    const PlayerRecord* record = player_of(player);
    if (record == nullptr || slot > 1)
        return 0;
    // Matching skills simply add up. A direct unit with the two general and two direct skills gets
    // 5 + 8 + 5 + 8 = 26, and the rain skill makes it 46 in rain. Units of neither attacking class
    // still get the general and weather steps.
    int32_t bonus = 0;
    if (skill(*record, slot, kSkillFirepower5))
        bonus += kStep5;
    if (skill(*record, slot, kSkillFirepower8))
        bonus += kStep8;
    int32_t combat_class = GetUnitCombatClass(type);
    if (combat_class == kClassDirect) {
        if (skill(*record, slot, kSkillDirectFirepower5))
            bonus += kStep5;
        if (skill(*record, slot, kSkillDirectFirepower8))
            bonus += kStep8;
    } else if (combat_class == kClassIndirect) {
        if (skill(*record, slot, kSkillIndirectFirepower5))
            bonus += kStep5;
        if (skill(*record, slot, kSkillIndirectFirepower8))
            bonus += kStep8;
    }
    // The map header must be set before this runs, since it is read without a check. Snow has two
    // separate skills, so a player with both gets 40 there, while rain and sand give 20 at most.
    switch (battle().map_header_ptr->weather) {
    case kWeatherSnow:
        if (skill(*record, slot, kSkillSnowFirepowerA))
            bonus += kStep20;
        if (skill(*record, slot, kSkillSnowFirepowerB))
            bonus += kStep20;
        break;
    case kWeatherRain:
        if (skill(*record, slot, kSkillRainFirepower))
            bonus += kStep20;
        break;
    case kWeatherSand:
        if (skill(*record, slot, kSkillSandFirepower))
            bonus += kStep20;
        break;
    default: break;
    }
    return bonus;
}

int32_t Player_GetComTowerFirepower(uint32_t player, uint32_t slot, uint32_t power_state)
{
    const PlayerRecord* record = player_of(player);
    if (record == nullptr || slot > 1)
        return 0;
    const CoPowerBlock* block = Co_GetPowerBlock(slot_co(*record, slot), power_state);
    // The skill raises the value per tower, before the multiplication, so it grows with the number
    // of towers. A block value of 5 plus the skill gives 10 per tower, or 30 with three towers.
    // Without a block the skill still counts.
    int32_t per_tower = (block != nullptr ? field16(block->com_tower_firepower) : 0) + TowerFirepower(player, slot);
    return per_tower * record->comm_towers;
}

int32_t TowerFirepower(uint32_t player, uint32_t slot)
{
    const PlayerRecord* record = player_of(player);
    return record != nullptr && slot <= 1 && skill(*record, slot, kSkillTowerFirepower) ? kStep5 : 0;
}

int32_t TerrainFirepower(uint32_t player, uint32_t type, int32_t x, int32_t y)
{
    const PlayerRecord* record = player_of(player);
    const BattleState& state = battle();
    uint32_t index = 0;
    // Fixed: a cell off the map reads as terrain kind 0 instead of outside the layer.
    uint32_t kind = cell_index(state, x, y, &index) ? attribute_kind(state.map_grid_ptr->terrain[index]) : 0;
    // This comes before the null test on purpose: with CO effects off, the terrain value comes
    // from the neutral row and needs no player record.
    int32_t value = Player_GetCoTerrainFirepower(player, kind);
    if (record == nullptr)
        return value;
    // The shift halves the doubled star count, so this skill adds one firepower per whole star. A
    // doubled count of 5 adds 2.
    if (skill(*record, 0, kSkillTerrainFirepower))
        value += DoubleTerrainStars(player, type, kind) >> 1;
    // Kinds above 7 have no entry, and an entry of 0 means no skill exists for that kind, so
    // neither is looked up. Kind 3, for example, needs skill 47 and kind 5 needs skill 44.
    if (kind < sizeof(kTerrainKindSkills) / sizeof(kTerrainKindSkills[0]) && kTerrainKindSkills[kind] != 0
        && skill(*record, 0, kTerrainKindSkills[kind]))
        value += kStep10;
    return value;
}

int32_t StealthFirepower(uint32_t player, uint32_t hidden)
{
    const PlayerRecord* record = player_of(player);
    return record != nullptr && hidden != 0 && skill(*record, 0, kSkillStealthFirepower) ? kStep15 : 0;
}

int32_t TerrainAndStealthFirepower(uint32_t player, uint32_t type, int32_t x, int32_t y, uint32_t hidden)
{
    return TerrainFirepower(player, type, x, y) + StealthFirepower(player, hidden);
}

int32_t Player_GetCoTerrainFirepower(uint32_t player, uint32_t kind)
{
    const uint8_t* table;
    uint32_t entry = attribute_kind(kind);
    // With effects off, the real kind is dropped and one fixed entry of the neutral row answers
    // for all terrain. With effects on, the commanding CO's table for the current power state is
    // used.
    if (!co_effects_on()) {
        table = co_tables.gCoTable[kNeutralCoRow].levels[0].terrain_firepower;
        entry = kNeutralTerrainKind;
    } else {
        const PlayerRecord* record = player_of(player);
        const CoPowerBlock* block
            = record != nullptr ? Co_GetPowerBlock(slot_co(*record, 0), power_state(*record)) : nullptr;
        table = block != nullptr ? block->terrain_firepower : nullptr;
    }
    // Fixed: a table that bound to nothing, or one too short for the kind, adds nothing.
    if (Co_BoundTableLength(table) <= entry)
        return 0;
    // Entries are signed bytes, so F6 means -10 and lowers firepower.
    return static_cast<int8_t>(table[entry]);
}

// --- Defence ------------------------------------------------------------------------------------------------------

int32_t Player_GetDefenseBonus(uint32_t player, uint32_t type, uint32_t opponent_type, int32_t x, int32_t y)
{
    const PlayerRecord* record = player_of(player);
    if (record == nullptr || !co_effects_on() || category_of(type) == kCategoryNoModifiers)
        return 0;
    // Always answers for the commanding CO in the current power state. Skills that depend on who
    // is attacking are added here because Player_GetCoDefense knows nothing of the opponent.
    return Player_GetCoDefense(player, 0, power_state(*record), type)
        + DefenseIncreaseDirectIndirect(player, type, opponent_type);
}

int32_t Player_GetCoDefense(uint32_t player, uint32_t slot, uint32_t power_state, uint32_t type)
{
    const PlayerRecord* record = player_of(player);
    if (record == nullptr || slot > 1)
        return 0;
    // Quirk: the tag-transport skills are always those of the commanding CO, whichever slot is asked for.
    return record->defence_bonus + DefenseIncreaseTagTransport(player, 0, type)
        + Player_GetComTowerDefense(player, slot, power_state)
        + class_part(slot_co(*record, slot), power_state, type, kCoClassDefence);
}

int32_t DefenseIncreaseDirectIndirect(uint32_t player, uint32_t type, uint32_t opponent_type)
{
    const PlayerRecord* record = player_of(player);
    if (record == nullptr)
        return 0;
    // The class that decides is the opponent's, not the defender's. Against an indirect attacker,
    // the 8, 20 and 40 skills together give 68; against an opponent of neither attacking class the
    // result is 0.
    int32_t bonus = 0;
    int32_t opponent_class = GetUnitCombatClass(opponent_type);
    if (opponent_class == kClassDirect) {
        if (skill(*record, 0, kSkillDirectDefence8))
            bonus += kStep8;
        if (skill(*record, 0, kSkillDirectDefence12))
            bonus += kStep12;
    } else if (opponent_class == kClassIndirect) {
        if (skill(*record, 0, kSkillIndirectDefence8))
            bonus += kStep8;
        if (skill(*record, 0, kSkillIndirectDefence12))
            bonus += kStep12;
        if (skill(*record, 0, kSkillIndirectDefence20))
            bonus += kStep20;
        if (skill(*record, 0, kSkillIndirectDefence40))
            bonus += kStep40;
        if (skill(*record, 0, kSkillIndirectDefence80))
            bonus += kStep80;
    }
    return bonus;
}

int32_t DefenseIncreaseTagTransport(uint32_t player, uint32_t slot, uint32_t type)
{
    const PlayerRecord* record = player_of(player);
    if (record == nullptr || slot > 1)
        return 0;
    int32_t bonus = skill(*record, slot, kSkillDefence10) ? kStep10 : 0;
    // Comes on top of the general skill, so a unit that cannot attack gets 20 with both, while an
    // attacking unit gets 10 at most.
    if (GetUnitCombatClass(type) == kClassNoAttack && skill(*record, slot, kSkillTransportDefence))
        bonus += kStep10;
    return bonus;
}

int32_t Player_GetComTowerDefense(uint32_t player, uint32_t slot, uint32_t power_state)
{
    const PlayerRecord* record = player_of(player);
    if (record == nullptr || slot > 1)
        return 0;
    const CoPowerBlock* block = Co_GetPowerBlock(slot_co(*record, slot), power_state);
    // Scales with the tower count like tower firepower, but no skill adds to the value per tower.
    // Without a block the product is 0.
    return (block != nullptr ? field16(block->com_tower_defence) : 0) * record->comm_towers;
}

// --- Counter, luck and tag stars ----------------------------------------------------------------------------------

namespace {

// The commanding CO's block in the player's power state, or null (no player, CO effects off, no block).
const CoPowerBlock* commanding_block(uint32_t player)
{
    const PlayerRecord* record = player_of(player);
    if (record == nullptr || !co_effects_on())
        return nullptr;
    return Co_GetPowerBlock(slot_co(*record, 0), power_state(*record));
}

} // namespace

int32_t Player_GetCounterBonus(uint32_t player)
{
    const CoPowerBlock* block = commanding_block(player);
    return block != nullptr ? field16(block->counter_bonus) : 0;
}

int32_t Player_GetGoodLuck(uint32_t player)
{
    // With effects off or no player, good luck falls back to 10 rather than 0. This test must come
    // first, because a null block below would otherwise hide that case and lose the default.
    if (!co_effects_on() || player_of(player) == nullptr)
        return kNeutralGoodLuck;
    const CoPowerBlock* block = commanding_block(player);
    // The three sources add up: two tag stars give 10, the luck skill 10 and a block value of 10
    // makes 30. The neutral 10 is not added on top, so a CO's ordinary luck has to come from its
    // block.
    return kLuckPerTagStar * Player_GetTagStars(player) + LuckDamage(player, 0)
        + (block != nullptr ? field16(block->good_luck) : 0);
}

int32_t LuckDamage(uint32_t player, uint32_t slot)
{
    const PlayerRecord* record = player_of(player);
    return record != nullptr && slot <= 1 && skill(*record, slot, kSkillLuck) ? kStep10 : 0;
}

int32_t Player_GetBadLuck(uint32_t player)
{
    const CoPowerBlock* block = commanding_block(player);
    // Neutral bad luck is 0, unlike the 10 for good luck, so effects being off and a missing block
    // can share one exit.
    if (block == nullptr)
        return 0;
    return field16(block->bad_luck) + BadLuckDamage(player, 0);
}

int32_t BadLuckDamage(uint32_t player, uint32_t slot)
{
    return 0;
}

int32_t Player_GetTagStars(uint32_t player)
{
    const PlayerRecord* record = player_of(player);
    // Without a partner there is no pair to look up, so the tag part of good luck falls away.
    if (record == nullptr || slot_co(*record, 1) == 0)
        return 0;
    return static_cast<int32_t>(Co_GetTagStars(slot_co(*record, 0), slot_co(*record, 1)));
}

// --- Range, movement and cost -----------------------------------------------------------------------------------

int32_t UnitType_GetMaxRange(uint32_t type)
{
    return type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[type].max_range : 0;
}

int32_t GetCoRangeBonus(uint32_t player, uint32_t slot, uint32_t power_state, uint32_t type)
{
    if (category_of(type) == kCategoryNoModifiers)
        return 0;
    int32_t bonus = 0;
    const PlayerRecord* record = player_of(player);
    if (co_effects_on() && record != nullptr && slot <= 1)
        bonus = class_part(slot_co(*record, slot), power_state, type, kCoClassRange);
    int32_t max_range = UnitType_GetMaxRange(type);
    // Units with a range of 0 or 1 leave here with just the class bonus. Neither the sandstorm nor
    // the minimum below may touch them, or the minimum would turn a range of 1 into 2.
    if (max_range <= 1)
        return bonus;
    // Weather applies even when CO effects are off, because only the class bonus above depends on
    // that switch.
    if (battle().map_header_ptr->weather == kWeatherSand)
        bonus -= 1;
    // Keeps the final range of these units at 2 or more. With a range of 3, a CO penalty of 1 and
    // sand, the bonus is -2 and the range would be 1; the bonus becomes -1 and the range 2.
    if (max_range + bonus < 2)
        bonus = 2 - max_range;
    return bonus;
}

int32_t GetCoUnitMaxRange(uint32_t player, uint32_t slot, uint32_t power_state, uint32_t type)
{
    return UnitType_GetMaxRange(type) + GetCoRangeBonus(player, slot, power_state, type);
}

int32_t GetUnitMaxRange(uint32_t player, uint32_t type)
{
    const PlayerRecord* record = player_of(player);
    return GetCoUnitMaxRange(player, 0, record != nullptr ? power_state(*record) : 0, type);
}

int32_t Unit_GetCoMaxRange(const UnitRecord* unit)
{
    // Fixed to the commanding CO and power state 0, so extra range from a running power is not in
    // this result. GetUnitMaxRange follows the current state. The unit must not be null.
    return GetCoUnitMaxRange(slot_owner(slot_of(battle(), unit)), 0, 0, unit->type);
}

int32_t MovementBoost(uint32_t player, uint32_t slot, uint32_t type)
{
    const PlayerRecord* record = player_of(player);
    return record != nullptr && slot <= 1 && GetUnitCombatClass(type) == kClassNoAttack
            && skill(*record, slot, kSkillTransportMove)
        ? 1
        : 0;
}

int32_t Player_GetCoCostPercent(uint32_t player, uint32_t slot, uint32_t power_state, uint32_t type)
{
    const PlayerRecord* record = player_of(player);
    if (record == nullptr || slot > 1)
        return 0;
    int32_t percent = 0;
    if (co_effects_on()) {
        const CoPowerBlock* block = Co_GetPowerBlock(slot_co(*record, slot), power_state);
        percent = block != nullptr ? field16(block->cost_percent) : 0;
    }
    // The skill reduction is zero or negative and applies even with CO effects off. A block value
    // of 20 with both cost skills gives 20 - 13 = 7.
    return percent + CostReduced(player, slot);
}

int32_t CostReduced(uint32_t player, uint32_t slot)
{
    const PlayerRecord* record = player_of(player);
    if (record == nullptr || slot > 1)
        return 0;
    int32_t reduction = 0;
    if (skill(*record, slot, kSkillCost5))
        reduction -= kStep5;
    if (skill(*record, slot, kSkillCost8))
        reduction -= kStep8;
    return reduction;
}

int32_t func_020df900(uint32_t player, uint32_t type)
{
    const PlayerRecord* record = player_of(player);
    return Player_GetCoCostPercent(player, 0, record != nullptr ? power_state(*record) : 0, type);
}

uint32_t Co_GetNation(uint32_t co)
{
    uint32_t row = co_id(co);
    return row < kCoCount ? co_tables.gCoTable[row].army : 0;
}

// --- Derived values ---------------------------------------------------------------------------------------------

void MovementCost()
{
    // All players' skills are updated before the second loop starts, because that loop reads them
    // to choose the move-cost selector.
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        if (Player_IsInGame(player))
            UpdatePlayerSkills(player);
    BattleState& state = battle();
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        if (!Player_IsInGame(player))
            continue;
        PlayerRecord& record = state.players_ptr[player];
        bool skill_a = skill(record, 0, kSkillMoveCostA);
        bool skill_b = skill(record, 0, kSkillMoveCostB);
        record.move_cost_selector
            = skill_a ? (skill_b ? kMoveCostBoth : kMoveCostSkillA) : (skill_b ? kMoveCostSkillB : 0);
        uint8_t change = 0;
        for (uint32_t other = 1; other <= kPlayerCount; ++other) {
            if (!Player_IsInGame(other))
                continue;
            const PlayerRecord& enemy = state.players_ptr[other];
            // Skips the player itself as well as its allies, since its own team always matches.
            if (enemy.team == record.team)
                continue;
            const CoPowerBlock* block = Co_GetPowerBlock(slot_co(enemy, 0), power_state(enemy));
            uint32_t cut = block != nullptr ? block->enemy_terrain_star_cut : 0;
            // Byte arithmetic wraps on purpose and is read back as signed below. Enemy cuts of 1
            // and 2 stars go 0, 246, 226, which becomes -30. The result holds while the cuts total
            // 12 stars or fewer, since -120 still fits a signed byte.
            change = static_cast<uint8_t>(change - kTenthsPerStar * cut);
        }
        record.terrain_star_change = static_cast<int8_t>(change);
    }
    Map_CountPlayerProperties();
}
