/*
 * Copies what the cutscene needs about two fighting units into one shared descriptor, then answers
 * questions from that descriptor alone. The fill step must come first, because it is the one that
 * reads the units, players, map and fight records. The variant step then rewrites each side's unit
 * kind in place, using the air or ground class of both sides. The class queries accept plain types
 * and variants alike, so they can be asked before or after that rewrite.
 */
#include "game/cutscene/battle_scene.h"

#include "game/rules/battle_state.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"

using namespace rules;

namespace {

// Bits of a unit's records read here.
constexpr uint8_t kSceneHiddenFlag = 0x20;
constexpr uint8_t kSceneHqColumnMask = 0x7F;
constexpr uint8_t kSceneEnvironmentMask = 0x7F;
constexpr uint32_t kSceneOwnerShift = 5;
constexpr uint32_t kSceneCoIdBytes = 0xFF;
// Unit slots per army: slot n belongs to army n / 64 + 1.
constexpr uint32_t kSceneSlotsPerArmy = 64;
// The fight record's weapon values.
constexpr uint16_t kSceneWeaponSecondary = 5;

// The owner (1..4) of a unit of the current front.
uint32_t scene_owner(const BattleState& state, const UnitRecord* unit)
{
    // The owner comes purely from the position in the unit table, so the pointer must point into
    // that table and not to a copy. Slot 63 gives 63 / 64 + 1 = 1, and slot 130 gives 130 / 64 + 1
    // = 3.
    return static_cast<uint32_t>(unit - state.units_ptr) / kSceneSlotsPerArmy + 1;
}

// The scene side of one unit and its fight record.
BattleSceneSide scene_side(const BattleState& state, const UnitRecord* unit, const Combatant* record)
{
    BattleSceneSide side {};
    const uint32_t owner = scene_owner(state, unit);
    const PlayerRecord& player = state.players_ptr[owner];
    side.unitKind = unit->type;
    // Weapon value 5 sets both this flag and `fires`, 0 sets neither, and other values set only
    // `fires`.
    side.secondaryWeapon = record->weapon == kSceneWeaponSecondary ? 1 : 0;
    side.fires = record->weapon != 0 ? 1 : 0;
    side.hidden = (unit->flags & kSceneHiddenFlag) != 0 ? 1 : 0;
    // HP before the fight comes from the unit and HP after it from the fight record, so the unit
    // must still hold its old HP here.
    side.hpBefore = static_cast<uint8_t>(unit->status & kStatusHpMask);
    side.hpAfter = static_cast<uint8_t>(record->hp);
    side.terrainKind = static_cast<uint8_t>(record->terrain_kind);
    side.terrainStars = static_cast<uint8_t>(record->terrain_defence);
    uint32_t cell = 0;
    // The owner sits in the top three bits of the terrain byte: 0x65 >> 5 gives 3. If no cell is
    // found for the position, the owner is 0.
    side.terrainOwner = cell_index(state, unit->x, unit->y, &cell)
        ? static_cast<uint8_t>(state.map_grid_ptr->terrain[cell] >> kSceneOwnerShift)
        : 0;
    side.coByte = static_cast<uint8_t>(player.co_slot[0] & kSceneCoIdBytes);
    // The army style is the colour slot; the cutscene knows styles 1..5 and refuses a slot of 6 ("invalid battle army
    // style").
    side.armyStyle = player.colour_slot;
    side.army = player.army;
    return side;
}

// The variant of one side's kind (the table of the variants), given the matchup at that moment.
uint32_t scene_variant(const BattleSceneSide& side, uint32_t matchup)
{
    switch (side.unitKind) {
    case kTypeFoot: return side.terrainKind == kKindRiver ? kSceneVariantWetFoot : side.unitKind;
    case kTypeHeavyFoot: return side.terrainKind == kKindRiver ? kSceneVariantWetHeavyFoot : side.unitKind;
    // This unit is not air, so its matchup is 0 or 1, and "not 1" means the target is on land or
    // sea.
    case kTypeRareraderu: return side.fires != 0 && matchup != 1 ? kSceneVariantPipeGround : side.unitKind;
    // An air unit's matchup is 0 against air and 2 otherwise, so only 2 selects the strike
    // variant.
    case kTypeStealth: return side.fires != 0 && matchup == 2 ? kSceneVariantStealthStrike : side.unitKind;
    case kTypeAntiAir: return side.fires != 0 && matchup != 1 ? kSceneVariantAntiGround : side.unitKind;
    case kTypeSub: return side.hidden != 0 ? kSceneVariantDived : side.unitKind;
    default: return side.unitKind;
    }
}

} // namespace

BattleSceneState battle_scene_state;

int BattleScene_KindIsAir(uint32_t kind)
{
    switch (kind) {
    case kTypeStealth:
    case kTypeBlackBomb:
    case kTypeFighter:
    case kTypeBomber:
    case kTypeBattleCopter:
    case kTypeTCopter:
    // The variant must be listed too, or a remapped stealth unit would stop counting as air and
    // change the other side's matchup.
    case kSceneVariantStealthStrike: return 1;
    default: return 0;
    }
}

int BattleScene_KindIsSea(uint32_t kind)
{
    switch (kind) {
    case kTypeBlackBoat:
    case kTypeBattleship:
    case kTypeCruiser:
    case kTypeLander:
    case kTypeSub:
    case kTypeCarrier:
    case kSceneVariantDived: return 1;
    default: return 0;
    }
}

int BattleScene_IsUnitOnRight(const UnitRecord* a, const UnitRecord* b)
{
    if (a->x > b->x)
        return 1;
    if (a->x < b->x)
        return 0;
    // Units in the same column are ordered by their owners' HQ columns. If those are equal as
    // well, the result is 0 whichever unit is passed first.
    const BattleState& state = battle();
    const uint8_t aColumn = state.players_ptr[scene_owner(state, a)].hq_x & kSceneHqColumnMask;
    const uint8_t bColumn = state.players_ptr[scene_owner(state, b)].hq_x & kSceneHqColumnMask;
    return bColumn < aColumn ? 1 : 0;
}

void BattleScene_FillFromCombat(
    const UnitRecord* left, const UnitRecord* right, const Combatant* leftRecord, const Combatant* rightRecord)
{
    const BattleState& state = battle();
    BattleScene& scene = *battle_scene_state.Ov002_gBattleScene;
    // This compares addresses, so `left` must be the same table entry as the acting unit, not an
    // equal copy.
    scene.attackerOnRight = left != state.acting_unit ? 1 : 0;
    scene.weather = state.map_header_ptr->weather;
    scene.environment = state.map_header_ptr->land & kSceneEnvironmentMask;
    scene.sceneSides[0] = scene_side(state, left, leftRecord);
    scene.sceneSides[1] = scene_side(state, right, rightRecord);
}

int Battle_IsSideAir(uint32_t side)
{
    // The mask keeps the index at 0 or 1, so callers can pass `side ^ 1` freely.
    return BattleScene_KindIsAir(battle_scene_state.Ov002_gBattleScene->sceneSides[side & 1].unitKind);
}

int Battle_IsSideSea(uint32_t side)
{
    return BattleScene_KindIsSea(battle_scene_state.Ov002_gBattleScene->sceneSides[side & 1].unitKind);
}

int Battle_IsSideDrawnInAir(uint32_t side)
{
    if (Battle_IsSideAir(side) == 0)
        return 0;
    // The battle copter stands on the ground while it fires at a ground unit.
    if (battle_scene_state.Ov002_gBattleScene->sceneSides[side & 1].unitKind == kTypeBattleCopter)
        return Battle_IsSideAir(side ^ 1) != 0 || battle_scene_state.Ov002_gBattleScene->sceneSides[side & 1].fires == 0
            ? 1
            : 0;
    return 1;
}

uint32_t Battle_GetAirGroundMatchup(uint32_t side)
{
    const int own = Battle_IsSideAir(side);
    const int other = Battle_IsSideAir(side ^ 1);
    // Comparing the two directly works because the class query returns exactly 0 or 1.
    if (own == other)
        return 0;
    return own != 0 ? 2 : 1;
}

void Battle_PickSideVariants()
{
    // Side 1's matchup is computed after side 0 was rewritten. The result is unaffected, because
    // each variant keeps the air or non-air class of its base type. A second run changes nothing,
    // as variants fall through to the default case.
    for (uint32_t side = 0; side < 2; ++side) {
        BattleSceneSide& record = battle_scene_state.Ov002_gBattleScene->sceneSides[side];
        record.unitKind = static_cast<uint8_t>(scene_variant(record, Battle_GetAirGroundMatchup(side)));
    }
}

void port_battle_scene_reset()
{
    battle_scene_state.scene_storage = BattleScene {};
    battle_scene_state.Ov002_gBattleScene = &battle_scene_state.scene_storage;
}

KEST_MODULE_RESET(Subsystem, port_battle_scene_reset)
