// The scene descriptor of a battle cutscene: which unit stands on which half of the scene and everything the
// cutscene needs to know of each (type, HP before and after the fight, terrain, weapon, owner's CO and army). It is
// filled once when a cutscene starts; from then on the cutscene reads only the descriptor, never the battle state.
// Side 0 is the left half, side 1 the right half; the other side of s is s ^ 1.
//
// Some unit types are shown as scene variants 27..32 (Battle_PickSideVariants): the foot types on terrain kind 2,
// the pipe-bound indirect unit and the anti-air unit firing at something that is not air, the stealth unit firing
// at something on the ground, and the hidden submarine.
#pragma once

#include <cstdint>

struct Combatant;
struct UnitRecord;

// The scene variants a side's unit kind can be remapped to.
inline constexpr uint32_t kSceneVariantWetFoot = 27;
inline constexpr uint32_t kSceneVariantWetHeavyFoot = 28;
inline constexpr uint32_t kSceneVariantAntiGround = 29;
inline constexpr uint32_t kSceneVariantPipeGround = 30;
inline constexpr uint32_t kSceneVariantStealthStrike = 31;
inline constexpr uint32_t kSceneVariantDived = 32;
// The unit kinds of the scene: the unit types and the variants.
inline constexpr uint32_t kSceneKindCount = 33;

// One side of the scene (twelve bytes, in this order).
struct BattleSceneSide {
    uint8_t unitKind; // unit type 0..26, or a scene variant 27..32 after Battle_PickSideVariants
    uint8_t hpBefore; // 0..100: the unit record's HP before the fight
    uint8_t hpAfter; // 0..100: the fight record's HP
    uint8_t terrainKind; // terrain kind of the unit's cell (the fight record's)
    uint8_t terrainStars; // defence stars of that terrain (the fight record's)
    uint8_t terrainOwner; // owner 0..4 of the unit's cell (top 3 bits of its terrain attribute)
    uint8_t secondaryWeapon; // 1 when the fight record used the secondary weapon
    uint8_t fires; // 1 when the side shoots in this fight
    uint8_t hidden; // the unit's hidden flag (bit 5 of its flags)
    uint8_t coByte; // the owner's first CO slot byte (CO id in the low 7 bits)
    uint8_t armyStyle; // the owner's army style
    uint8_t army; // the owner's army
};
static_assert(sizeof(BattleSceneSide) == 12);

// The scene descriptor.
struct BattleScene {
    uint8_t attackerOnRight; // 1 when the left unit is not the battle state's acting unit
    uint8_t weather; // the map's current weather
    uint8_t environment; // the map's environment (land graphics set), low 7 bits
    BattleSceneSide sceneSides[2]; // left, right
};

// The descriptor and the pointer the cutscene reads (one record; the registered reset clears the descriptor and
// points the pointer at it again). The record is never copied: its pointer points into it.
struct BattleSceneState {
    // The descriptor's storage.
    BattleScene scene_storage {};
    // The descriptor the cutscene reads; it lives for the whole run.
    BattleScene* Ov002_gBattleScene = &scene_storage;
};
extern BattleSceneState battle_scene_state;

// 1 when unit a stands on the right of unit b: by map column, then (equal columns) when b's owner's HQ column is
// smaller than a's owner's; else 0.
int BattleScene_IsUnitOnRight(const UnitRecord* a, const UnitRecord* b);
// Fills the whole descriptor from the two units (pointers into the current front's unit table; their records not
// yet changed by the fight) and their two fight records (holding the fight's result).
void BattleScene_FillFromCombat(
    const UnitRecord* left, const UnitRecord* right, const Combatant* leftRecord, const Combatant* rightRecord);
// Remaps the unit kinds of side 0 and then side 1 to their scene variants.
void Battle_PickSideVariants();
// Class of a side's current unit kind: air, sea.
int Battle_IsSideAir(uint32_t side);
int Battle_IsSideSea(uint32_t side);
// 1 when a side's figures are drawn in the air: an air side, but the battle copter only while the other side is air
// or it does not fire.
int Battle_IsSideDrawnInAir(uint32_t side);
// 0 when both sides are air or both are not; 1 when this side is not air and the other is; 2 when this side is air
// and the other is not.
uint32_t Battle_GetAirGroundMatchup(uint32_t side);

// Class of a scene unit kind: air, sea.
int BattleScene_KindIsAir(uint32_t kind);
int BattleScene_KindIsSea(uint32_t kind);

// Clears the descriptor.
void port_battle_scene_reset();
