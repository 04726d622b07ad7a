// CO modifiers: every rule value that a commanding officer changes, computed on demand from the CO's power-state
// block (gCoTable), the player's skill sets and the few per-player values of the PlayerRecord (firepower and
// defence bonuses of a running power, terrain star change, com tower count, power-used field).
//
// A player's CO slot 0 is the commanding CO (the record's first CO slot), slot 1 the tag partner. A "class
// record" is one of the eleven {i16 firepower, i16 defence, i16 movement, i16 range} records of a power-state
// block: records 0..6 belong to the unit categories, 7..10 to the combat classes (GetUnitCombatClass).
//
// With the battle's CO-effects switch off every CO part takes its neutral value: good luck 10; bad luck, counter
// bonus, firepower, defence, the CO's cost percent and the range bonus 0; terrain firepower from CO row 2's
// power-state-0 table at terrain kind 1. What skills add outside those values still applies.
//
// Nothing here changes state except MovementCost. A player outside 1..4 or a slot above 1 gives the neutral
// value of every query.
#pragma once

#include <cstdint>

struct CoPowerBlock;
struct UnitRecord;

// Fields of a class record.
enum CoClassField : uint32_t {
    kCoClassFirepower = 0,
    kCoClassDefence = 1,
    kCoClassMovement = 2,
    kCoClassRange = 3,
};

// --- Data access -------------------------------------------------------------------------------------------------

// The power-state block of a CO (7-bit id); null for an id without a row of gCoTable or a state above 2.
const CoPowerBlock* Co_GetPowerBlock(uint32_t co, uint32_t power_state);
// One field of class record `record` (0..10) of a CO's power-state block; 0 when the block or the record is
// missing.
int32_t Co_GetClassModifier(uint32_t co, uint32_t power_state, uint32_t record, CoClassField field);
// The byte length of a table that commander rules data points at (a block's program table or one of the two
// tables bound without a block); 0 for any other pointer.
uint64_t Co_BoundTableLength(const uint8_t* table);
// The skill set (four words) of a player's CO slot.
const uint32_t* Player_GetSkillSet(uint32_t player, uint32_t slot);

// --- Firepower (percent points added to 100) ------------------------------------------------------------------

// 0 with CO effects off or category 6; else Player_GetCoFirepower, the tag firepower while a tag power runs
// (partner set, power-used field 1 or 2) and the player's firepower bonus.
int32_t Player_GetFirepowerBonus(uint32_t player, uint32_t slot, uint32_t power_state, uint32_t type);
// The same without the player's firepower bonus and with the tag firepower of `tag_flag` (information screens
// and the computer player).
int32_t Player_GetSlotFirepower(uint32_t player, uint32_t slot, uint32_t power_state, uint32_t type, uint32_t tag_flag);
// FirepowerIncrease + Player_GetComTowerFirepower + the firepower of the category's class record + (category not
// 0) the firepower of the combat class's record.
int32_t Player_GetCoFirepower(uint32_t player, uint32_t slot, uint32_t power_state, uint32_t type);
// 0 for flag 0; else the commanding CO's tag firepower percent against the partner, less 100.
int32_t Player_GetTagFirepower(uint32_t player, uint32_t flag);
// 1 while a tag power runs for the player (a partner is set and the power-used field is 1 or 2), else 0: the tag
// flag of the firepower above.
uint32_t Player_TagPowerRuns(uint32_t player);
// The tag firepower byte of a CO against a partner (100 = neutral; 100 for ids without a row).
int32_t Co_GetTagFirepower(uint32_t co, uint32_t partner);
// The skill steps of a slot: skills 8 and 9, by combat class skills 32..35, by the weather skills 6, 50, 51, 52.
int32_t FirepowerIncrease(uint32_t player, uint32_t slot, uint32_t type);
// (the block's com tower firepower + TowerFirepower) x the player's com towers.
int32_t Player_GetComTowerFirepower(uint32_t player, uint32_t slot, uint32_t power_state);
// 5 with skill 58 of the slot.
int32_t TowerFirepower(uint32_t player, uint32_t slot);
// The terrain part of a unit's firepower on cell (x, y): Player_GetCoTerrainFirepower, half the doubled terrain
// stars with skill 16, and 10 with the skill of the cell's kind (3: 47, 4: 45, 5: 44, 6: 46, 7: 48).
int32_t TerrainFirepower(uint32_t player, uint32_t type, int32_t x, int32_t y);
// 15 when the firing unit is hidden and skill 49 is set.
int32_t StealthFirepower(uint32_t player, uint32_t hidden);
// TerrainFirepower + StealthFirepower.
int32_t TerrainAndStealthFirepower(uint32_t player, uint32_t type, int32_t x, int32_t y, uint32_t hidden);
// The commanding CO's terrain table at the kind (signed); with CO effects off entry 1 of CO row 2's
// power-state-0 table whatever the kind.
int32_t Player_GetCoTerrainFirepower(uint32_t player, uint32_t kind);

// --- Defence (percent points added to 100) ----------------------------------------------------------------------

// 0 with CO effects off or category 6; else Player_GetCoDefense(player, 0, power state, type) +
// DefenseIncreaseDirectIndirect.
int32_t Player_GetDefenseBonus(uint32_t player, uint32_t type, uint32_t opponent_type, int32_t x, int32_t y);
// The player's defence bonus + DefenseIncreaseTagTransport(player, 0, type) + Player_GetComTowerDefense + the
// defence of the category's class record + (category not 0) the defence of the combat class's record.
int32_t Player_GetCoDefense(uint32_t player, uint32_t slot, uint32_t power_state, uint32_t type);
// By the opponent's combat class: 7: skills 37 (8) and 38 (12); 8: skills 39 (8), 40 (12), 12 (20), 13 (40) and
// 14 (80); other classes 0.
int32_t DefenseIncreaseDirectIndirect(uint32_t player, uint32_t type, uint32_t opponent_type);
// 10 with skill 10 of the slot, a further 10 for combat class 9 with skill 41.
int32_t DefenseIncreaseTagTransport(uint32_t player, uint32_t slot, uint32_t type);
// The block's com tower defence x the player's com towers.
int32_t Player_GetComTowerDefense(uint32_t player, uint32_t slot, uint32_t power_state);

// --- Counter, luck and tag stars ----------------------------------------------------------------------------------

// The counter percent of the commanding CO's block in the player's power state.
int32_t Player_GetCounterBonus(uint32_t player);
// 5 x Player_GetTagStars + LuckDamage(player, 0) + the block's good luck; 10 with CO effects off.
int32_t Player_GetGoodLuck(uint32_t player);
// 10 with skill 71 of the slot.
int32_t LuckDamage(uint32_t player, uint32_t slot);
// The block's bad luck + BadLuckDamage; 0 with CO effects off.
int32_t Player_GetBadLuck(uint32_t player);
// No skill adds bad luck: 0.
int32_t BadLuckDamage(uint32_t player, uint32_t slot);
// 0 without a partner, else Co_GetTagStars of the pair.
int32_t Player_GetTagStars(uint32_t player);

// --- Range, movement and cost -----------------------------------------------------------------------------------

// The type's maximum range.
int32_t UnitType_GetMaxRange(uint32_t type);
// 0 for category 6; b = the range of the category's and (category not 0) the combat class's records (0 with CO
// effects off); for a maximum range above 1, b - 1 in sand, raised so that maximum range + b is at least 2.
int32_t GetCoRangeBonus(uint32_t player, uint32_t slot, uint32_t power_state, uint32_t type);
// Maximum range + GetCoRangeBonus.
int32_t GetCoUnitMaxRange(uint32_t player, uint32_t slot, uint32_t power_state, uint32_t type);
// GetCoUnitMaxRange of the commanding CO in the player's power state.
int32_t GetUnitMaxRange(uint32_t player, uint32_t type);
// GetCoUnitMaxRange of the unit's owner, slot 0, power state 0.
int32_t Unit_GetCoMaxRange(const UnitRecord* unit);
// 1 for combat class 9 with skill 36 of the slot.
int32_t MovementBoost(uint32_t player, uint32_t slot, uint32_t type);
// The cost percent of the slot CO's block (0 with CO effects off) + CostReduced.
int32_t Player_GetCoCostPercent(uint32_t player, uint32_t slot, uint32_t power_state, uint32_t type);
// -5 with skill 67, -8 with skill 68, both together -13.
int32_t CostReduced(uint32_t player, uint32_t slot);
// Player_GetCoCostPercent of the commanding CO in the player's power state.
int32_t func_020df900(uint32_t player, uint32_t type);
// The CO's army byte (0 for an id without a row).
uint32_t Co_GetNation(uint32_t co);

// --- Derived values ---------------------------------------------------------------------------------------------

// Run after every change of COs, skills or powers: the skill sets of every player in the game are rebuilt
// (UpdatePlayerSkills), then each one's move-cost selector (1 skill 56, 2 skill 57, 3 both) and terrain star
// change (minus 10 x the enemy terrain-star reduction of the commanding CO of every other-team player in the game,
// in 8 bits); then Map_CountPlayerProperties.
void MovementCost();
