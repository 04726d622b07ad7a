// Turn-cycle rules data for the rules tests: the combat data (combat_data.h) with the tables that the turn cycle,
// production and the victory rules read made plain and settable, bound into the game's tables through the game's
// own binders (the unit and terrain records) and the field_v3.bin tables of native_battle_art.h:
//
//     kit::TurnData data;                              // the defaults below
//     data.burn(kit::kFighter, 5).repairs_on(kit::kTank, {kit::kCity});
//     ASSERT_TRUE(data.bind());                        // after kit::BattleData::load()
//     ...
//     kit::TurnData::bind_default();                   // the battle builder's data again (TearDown)
//
// Defaults (all invented): ground types (kind flags 1, 2 or 4) are repaired on cities, headquarters and bases, air
// types (16) on airports, naval types (32) on ports; air types burn kAirDailyBurn fuel a day on every terrain,
// naval types kNavalDailyBurn, ground types nothing; no type has a fuel-free terrain; every type but 26 is
// suppliable and type kSupplyType supplies; the build order lists types 1..26; the owned-property codes of the
// victory rules follow the battle builder's (kind + 32 x owner) in the groups headquarters, base, city, airport,
// port, kind 20, tower; property kinds are city, headquarters, airport, port, base and tower.
#pragma once

#include "game/shell/base/shared_ids.h"
#include "tools/fixture_kit/combat_data.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kit {

inline constexpr int8_t kAirDailyBurn = 5;
inline constexpr int8_t kNavalDailyBurn = 1;
inline constexpr uint8_t kSupplyType = kTypeTank; // the kit's ground carrier (row 5)
// The property kinds and their code groups of the victory rules, in table order.
inline constexpr uint8_t kOwnerCodeKinds[7] = { 8, 14, 6, 10, 11, 20, 22 };

class TurnData {
public:
    TurnData();

    CombatData& combat() { return combat_; }

    // A type's repair list: the terrain kinds it is repaired on (every other kind cleared).
    TurnData& repairs_on(uint8_t type, std::initializer_list<uint8_t> kinds);
    // A type's daily fuel burn on every terrain kind, and on one kind.
    TurnData& burn(uint8_t type, int8_t per_day);
    TurnData& burn(uint8_t type, uint8_t kind, int8_t per_day);
    // A type's rearm cost per shown HP, and its maximum fuel.
    TurnData& rearm_cost(uint8_t type, uint16_t cost);
    TurnData& max_fuel(uint8_t type, uint8_t fuel);
    // The terrain kind on which a type burns no fuel on its owner's cells.
    TurnData& fuel_free(uint8_t type, uint8_t kind);
    // Whether a type is suppliable, and whether it supplies the units next to it.
    TurnData& suppliable(uint8_t type, bool on);
    TurnData& supplier(uint8_t type, bool on);
    // The build order (ended by 255 when it has fewer than 28 types).
    TurnData& build_order(const std::vector<uint8_t>& types);

    // The kind flags of a type in the kit's data.
    static uint8_t kind_flags(uint8_t type);

    // Binds the combat data and writes the tables; false when a binder refuses them.
    bool bind() const;
    // Binds the battle builder's data again and writes back the tables this class writes.
    static bool bind_default();

private:
    // Builds the default state; TurnData() copies one built once a process (the state depends on nothing but the
    // kit's constants).
    struct Build { };
    explicit TurnData(Build);

    uint32_t list_offset(uint8_t type, uint32_t pointer_offset);

    CombatData combat_;
    uint8_t fuel_free_[28];
    uint8_t suppliable_[28];
    uint8_t supplier_[28];
    uint8_t build_order_[28];
};

} // namespace kit
