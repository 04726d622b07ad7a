/*
 * Holds a fixed table of callback addresses for two power levels per CO and writes it into the
 * commander data. Entries are built at compile time by two shorthands, one that fills in the usual
 * unit pass and one that takes its own. The roster writer walks the CO ids, looks each one up
 * through the range-checked accessor and hands its two levels to the level writer, which places
 * the four addresses at their offsets in the block.
 */
#include "tools/fixture_kit/power_roster.h"

#include <stdexcept>

namespace kit {

namespace {

// Offsets in a power level block.
constexpr uint32_t kPowerFunction = 4;
constexpr uint32_t kUnitFilter = 52;
constexpr uint32_t kUnitApply = 56;
// The extra callback lies last in the block but second in PowerLevelCallbacks, so the struct
// cannot be copied over the block as it stands; each field goes to its own offset.
constexpr uint32_t kExtraCallback = 60;

using F = PowerFn;
// Shorthands: a power with the default unit pass (every unit but Zadide, no change), and one with its own.
constexpr PowerLevelCallbacks plain(F power, F extra = F::None)
{
    return { power, extra, F::UnitHighlightAllButZadide, F::UnitNoBonus };
}
constexpr PowerLevelCallbacks units(F power, F extra, F filter, F apply)
{
    // The braces fill the fields by position and all four are PowerFn, so the compiler would
    // accept a filter and an apply callback in swapped places.
    return { power, extra, filter, apply };
}

// COs 1..27.
constexpr PowerRosterEntry kRoster[27] = {
    { plain(F::GoldRush, F::PowerDefaultBonus), plain(F::GoldRush, F::MoneyMultiplier) }, // 1
    { plain(F::BlackWave), plain(F::BlackStorm) }, // 2
    { plain(F::Blizzard, F::PowerDefaultBonus), plain(F::WinterFury, F::PowerDefaultBonus) }, // 3
    { plain(F::CoNoPower), plain(F::MarketCrash, F::PowerDefaultBonus) }, // 4 (no CO power stars)
    { plain(F::Tsunami), plain(F::Typhoon) }, // 5
    { plain(F::MarketCrash), plain(F::MarketCrash, F::MoneyMultiplier) }, // 6
    { plain(F::UrbanBlight), plain(F::UrbanBlight, F::UrbanMultiplier) }, // 7
    { plain(F::CoNoPower), plain(F::CopterCommand) }, // 8 (no CO power stars)
    { plain(F::CopterCommand), plain(F::AirborneAssault) }, // 9
    { plain(F::CoveringFire), plain(F::ExMachina) }, // 10
    { plain(F::TobbeFlash), units(F::TobbeFlash, F::None, F::UnitHighlightNonFootUnits, F::UnitNonInfantryMove) }, // 11
    { plain(F::CoNoPower), units(F::FerrelFlash, F::None, F::UnitHighlightAirUnits, F::UnitResupply) }, // 12
    { plain(F::WarBonds, F::PowerDefaultBonus), plain(F::WarBonds, F::MoneyMultiplier) }, // 13
    { units(F::FerrelFlash, F::None, F::UnitHighlightFootUnits, F::UnitRepair2HP),
        units(F::FerrelFlash, F::None, F::UnitHighlightFootUnits, F::UnitRepair5HP) }, // 14
    { units(F::CoNoPower, F::PowerDefaultBonus, F::UnitHighlightDirectCombat, F::UnitRepair2HP),
        units(F::CoNoPower, F::PowerDefaultBonus, F::UnitHighlightIndirectCombat, F::UnitRepair5HP) }, // 15
    { plain(F::CoNoPower), plain(F::BlackStorm) }, // 16 (no CO power stars)
    { units(F::CoNoPower, F::PowerDefaultBonus, F::UnitHighlightAllButZadide, F::UnitRepair2HP),
        units(F::CoNoPower, F::PowerDefaultBonus, F::UnitHighlightAllButZadide2, F::UnitRepair5HP) }, // 17
    { units(F::CoNoPower, F::PowerDefaultBonus, F::UnitHighlightAirUnits, F::UnitResupply),
        units(F::CoNoPower, F::PowerDefaultBonus, F::UnitHighlightAllButZadide, F::UnitResupply) }, // 18
    { units(F::CoNoPower, F::PowerDefaultBonus, F::UnitHighlightNonFootUnits, F::UnitNonInfantryMove),
        units(F::CoNoPower, F::PowerDefaultBonus, F::UnitHighlightAllButZadide2, F::UnitNonInfantryMove) }, // 19
    { plain(F::CoNoPower), plain(F::ExMachina) }, // 20 (no CO power stars)
    { plain(F::CoNoPower, F::UrbanMultiplier), plain(F::Blizzard, F::UrbanMultiplier) }, // 21
    { plain(F::CoNoPower, F::MoneyMultiplier), plain(F::GoldRush, F::PowerDefaultBonus) }, // 22
    { plain(F::BlackWave, F::PowerDefaultBonus), plain(F::Tsunami, F::PowerDefaultBonus) }, // 23
    { plain(F::CoNoPower), plain(F::WinterFury) }, // 24 (no CO power stars)
    { plain(F::CoveringFire, F::PowerDefaultBonus), plain(F::Typhoon, F::PowerDefaultBonus) }, // 25
    { plain(F::CopterCommand, F::PowerDefaultBonus), plain(F::UrbanBlight, F::PowerDefaultBonus) }, // 26
    { plain(F::TobbeFlash, F::PowerDefaultBonus), plain(F::AirborneAssault, F::PowerDefaultBonus) }, // 27
};

} // namespace

const PowerRosterEntry& power_roster(uint32_t co)
{
    // Runs before the subtraction below because co is unsigned: for 0, co - 1 would wrap to
    // 4294967295 and index far outside the table.
    if (co < 1 || co > 27)
        throw std::out_of_range("kit::power_roster: CO id not in 1..27");
    return kRoster[co - 1];
}

void write_power_level(
    CommandersBuilder& commanders, uint32_t co, uint32_t level, const PowerLevelCallbacks& level_callbacks)
{
    // A None is written as 0 like any other value, not skipped. For CO 14 at level 2 this writes
    // 0x020E1CEC at offset 4, 0 at 60, 0x020E2530 at 52 and 0x020E2484 at 56.
    commanders.power_u32(co, level, kPowerFunction, static_cast<uint32_t>(level_callbacks.power))
        .power_u32(co, level, kExtraCallback, static_cast<uint32_t>(level_callbacks.extra))
        .power_u32(co, level, kUnitFilter, static_cast<uint32_t>(level_callbacks.filter))
        .power_u32(co, level, kUnitApply, static_cast<uint32_t>(level_callbacks.apply));
}

void write_power_roster(CommandersBuilder& commanders)
{
    // Starts at 1 because power_roster throws for 0; the loop writes 27 x 2 x 4 = 216 values.
    for (uint32_t co = 1; co <= 27; ++co) {
        write_power_level(commanders, co, 1, power_roster(co).co_power);
        write_power_level(commanders, co, 2, power_roster(co).super_power);
    }
}

} // namespace kit
