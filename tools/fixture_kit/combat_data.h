// Combat rules data for the rules tests: the battle builder's invented rules data (battle_builder.h) with the
// values that fights, CO modifiers and power meters read made plain and settable, bound into the game's tables
// through the game's own binders (native_commanders::bind_payload, port_native_bind_unit_terrain):
//
//     kit::CombatData data;                            // every chart empty, every CO neutral
//     data.chart(kit::kTank, 0, kit::kTank, 55).co_value(3, 0, kit::CoField::GoodLuck, 10);
//     ASSERT_TRUE(data.bind());                        // after kit::BattleData::load()
//     ...
//     kit::CombatData::bind_default();                 // the battle builder's data again (TearDown)
//
// A neutral CO: good luck 1 (a luck draw is made but adds nothing), bad luck, counter, cost, capture and com tower
// values 0, no enemy terrain-star reduction, no built-in skills, class records whose firepower, defence and range
// are 0, terrain firepower tables of zeros, tag firepower 100 with every partner and 0 tag stars.
#pragma once

#include "tools/fixture_kit/battle_builder.h"

#include <cstdint>

namespace kit {

// The i16 values of a CO power-state block, by their offset in the block.
enum class CoField : uint32_t {
    Vision = 24,
    Repair = 26,
    GoodLuck = 28,
    BadLuck = 30,
    Counter = 32,
    CostPercent = 34,
    Capture = 36,
    TowerFirepower = 38,
    TowerDefence = 40,
};

class CombatData {
public:
    CombatData();

    RulesDataFiles& files() { return files_; }

    // --- Unit types and terrain ---
    // Chart value of a type's weapon row (0 primary, 1 secondary) against a column (0..31).
    CombatData& chart(uint8_t type, uint32_t row, uint32_t column, uint8_t value);
    // Cost / 10, power charge per displayed HP, maximum ammunition, attack kind (minimum range) and maximum
    // range, class byte (category) and kind flags of a type.
    CombatData& cost(uint8_t type, uint16_t cost_div10);
    CombatData& charge_per_hp(uint8_t type, uint8_t charge);
    CombatData& max_ammo(uint8_t type, uint8_t ammo);
    CombatData& ranges(uint8_t type, uint8_t attack_kind, uint8_t max_range);
    CombatData& category(uint8_t type, uint8_t category);
    CombatData& kind_flags(uint8_t type, uint8_t flags);
    // Defence stars of a terrain kind.
    CombatData& terrain_stars(uint8_t kind, uint32_t stars);

    // --- COs (ids 0..27, power states 0..2) ---
    CombatData& co_value(uint32_t co, uint32_t level, CoField field, int16_t value);
    // Enemy terrain-star reduction of a power state.
    CombatData& co_star_cut(uint32_t co, uint32_t level, uint8_t stars);
    // Stars of the CO power (0: none) and of the super power.
    CombatData& co_stars(uint32_t co, uint32_t power_stars, uint32_t super_stars);
    // A built-in skill (1..128) of a power state.
    CombatData& co_skill(uint32_t co, uint32_t level, uint32_t n);
    // Class record `record` (0..10) of a power state, in an eight-byte block of its own.
    CombatData& class_record(
        uint32_t co, uint32_t level, uint32_t record, int16_t firepower, int16_t defence, int16_t range);
    // Terrain firepower of a power state for one kind, in a 32-byte table of its own (made on first use).
    CombatData& terrain_firepower(uint32_t co, uint32_t level, uint8_t kind, int8_t value);
    // Tag entry 0 of a CO: the partner and the pair's stars; and the CO's tag firepower byte against the partner.
    CombatData& tag(uint32_t co, uint32_t partner, uint16_t stars, uint8_t firepower);
    // The army byte of a CO.
    CombatData& army(uint32_t co, uint8_t army);

    // Binds the commander rules and the unit and terrain records into the game's tables; false when a binder
    // refuses them.
    bool bind() const;
    // Binds the battle builder's own rules data again.
    static bool bind_default();

private:
    // Builds the default state; CombatData() copies one built once a process (the state depends on nothing but the
    // kit's constants).
    struct Build { };
    explicit CombatData(Build);

    RulesDataFiles files_;
    uint32_t next_record_block_;
    uint32_t next_table_block_;
    uint32_t table_blocks_[28][3];
};

} // namespace kit
