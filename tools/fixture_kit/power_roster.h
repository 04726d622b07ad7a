// The kit's power roster for the CO power tests: for each CO id 1..27 the power function, extra callback, unit
// filter and unit apply callback of its CO power (level 1) and super power (level 2), written into the commander
// rules by their handheld addresses. The roster is the kit's own invention: it gives every function of the power
// system at least one CO, and leaves the kit's star counts as they are (COs 4, 8, ..., 24 have no CO power stars).
//
//     kit::CombatData data;
//     kit::write_power_roster(data.files().commanders);
//     ASSERT_TRUE(data.bind());     // after the program's power functions are installed
#pragma once

#include "tools/fixture_kit/commanders_writer.h"

#include <cstdint>

namespace kit {

// The handheld addresses of the power functions and callbacks; None leaves the slot empty (address 0).
enum class PowerFn : uint32_t {
    None = 0,
    TobbeFlash = 0x020E1C6C,
    GoldRush = 0x020E1C8C,
    FerrelFlash = 0x020E1CEC,
    WarBonds = 0x020E1D0C,
    MarketCrash = 0x020E1D2C,
    UrbanMultiplier = 0x020E2264,
    MoneyMultiplier = 0x020E2364,
    PowerDefaultBonus = 0x020E23D8,
    UnitNoBonus = 0x020E244C,
    UnitResupply = 0x020E2450,
    UnitNonInfantryMove = 0x020E2474,
    UnitRepair5HP = 0x020E2484,
    UnitRepair2HP = 0x020E2498,
    UnitHighlightNonFootUnits = 0x020E24AC,
    UnitHighlightAirUnits = 0x020E24F0,
    UnitHighlightFootUnits = 0x020E2530,
    UnitHighlightIndirectCombat = 0x020E2568,
    UnitHighlightDirectCombat = 0x020E25A8,
    UnitHighlightAllButZadide2 = 0x020E25E8,
    UnitHighlightAllButZadide = 0x020E2610,
    Blizzard = 0x020E2638,
    CoNoPower = 0x020E2658,
    UrbanBlight = 0x020E3EB0,
    BlackStorm = 0x020E3F9C,
    BlackWave = 0x020E4014,
    Typhoon = 0x020E408C,
    Tsunami = 0x020E4108,
    WinterFury = 0x020E4184,
    AirborneAssault = 0x020E444C,
    CopterCommand = 0x020E4478,
    CoveringFire = 0x020E4614,
    ExMachina = 0x020E4F38,
};

// The four callbacks of one power level.
struct PowerLevelCallbacks {
    PowerFn power;
    PowerFn extra;
    PowerFn filter;
    PowerFn apply;
};

// Level 1 and level 2 of one CO.
struct PowerRosterEntry {
    PowerLevelCallbacks co_power;
    PowerLevelCallbacks super_power;
};

// The roster entry of CO id 1..27 (throws std::out_of_range for another id).
const PowerRosterEntry& power_roster(uint32_t co);
// Writes the roster into levels 1 and 2 of COs 1..27; CO 0 keeps its data.
void write_power_roster(CommandersBuilder& commanders);
// Writes one level's callbacks of one CO.
void write_power_level(
    CommandersBuilder& commanders, uint32_t co, uint32_t level, const PowerLevelCallbacks& level_callbacks);

} // namespace kit
