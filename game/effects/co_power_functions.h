// CO power functions and unit callbacks: the power function, extra callback, unit filter and unit apply callback
// that a CO's power level names (commander_rules.bin binds each handheld address to one of them), and the power
// field, the list of cells a power changed that the field effects later show on the map.
//
// Every function acts on the current front's battle state and on the current player (the firing player). An
// other-team player is a player 1..player count whose team differs from the firing player's. The units of a player
// are those of its 50 slots in slot order; a unit counts only when its slot holds a type and it is not carried
// and, where stated, it is not a Zadide unit (unit class 6).
//
// All functions share the CoCallback form (co id, unit record): power functions read the CO id, filters and apply
// callbacks the unit, extra callbacks neither. A filter's non-zero answer selects the unit; the other callbacks
// answer 0.
#pragma once

#include <cstdint>

struct UnitRecord;

// One recorded cell of the power field.
struct PowerFieldEntry {
    uint8_t x;
    uint8_t y;
    uint8_t kind; // PowerFieldKind
};
static_assert(sizeof(PowerFieldEntry) == 3);

// Kinds of a power field entry.
enum PowerFieldKind : uint8_t {
    kFieldChanged = 0, // a cell changed by the power
    kFieldMissile = 1, // a missile strike (CoveringFire)
    kFieldSpecial = 2, // a special strike (ExMachina)
};

// The power field: one per program, shared by both fronts.
inline constexpr uint32_t kPowerFieldEntries = 259;
struct PowerFieldState {
    PowerFieldEntry entries[kPowerFieldEntries];
    uint32_t count;
    uint32_t shown; // index of the next entry the field effects show
    uint32_t strike_frame;
    uint32_t co; // CO id of the power being collected
    uint32_t kind; // its power kind
    uint32_t collecting; // cells are recorded only while this is set
    uint32_t scroll_started;
};
extern PowerFieldState gPowerField;

// Empties the field for a new activation: no entries, nothing shown, the CO id and kind kept; collection on when
// `collect` is non-zero.
void power_field_begin(uint32_t co, uint32_t kind, uint32_t collect);
// Turns collection off.
void power_field_end();
// Records a changed cell: only while collecting, with room left, when the viewer's grid sees the cell and the cell
// is not yet recorded as a changed cell.
void power_field_add(int32_t x, int32_t y);

// --- Power functions (argument: the CO id) ------------------------------------------------------------------------
int32_t CoNoPower(uint32_t co, UnitRecord* unit);
int32_t WarBonds(uint32_t co, UnitRecord* unit);
int32_t FerrelFlash(uint32_t co, UnitRecord* unit);
// Plays sound 222.
int32_t TobbeFlash(uint32_t co, UnitRecord* unit);
// Own units (not Zadide) + 10 HP up to 100; every other-team unit (not Zadide) takes 10 damage (keeps 1 HP).
int32_t BlackWave(uint32_t co, UnitRecord* unit);
// As BlackWave with 20.
int32_t BlackStorm(uint32_t co, UnitRecord* unit);
// The power snow (weather 254).
int32_t Blizzard(uint32_t co, UnitRecord* unit);
// Global damage 20, then the power snow.
int32_t WinterFury(uint32_t co, UnitRecord* unit);
// Global damage 10 with fuel halved.
int32_t Tsunami(uint32_t co, UnitRecord* unit);
// Global damage 20 with fuel halved, then rain.
int32_t Typhoon(uint32_t co, UnitRecord* unit);
// Funds + funds / 2, at most 999999.
int32_t GoldRush(uint32_t co, UnitRecord* unit);
// Drains the meters of other-team players by funds / 500 percent (at most 100) of each slot's super power cost,
// clears their ready marks, then plays sound 227.
int32_t MarketCrash(uint32_t co, UnitRecord* unit);
// Other-team units (not Zadide) on urban terrain take 30 damage.
int32_t UrbanBlight(uint32_t co, UnitRecord* unit);
// Unit type 1 (CopterCommand) or 2 (AirborneAssault) at 90 HP on every free own terrain-kind-6 cell, row by row,
// until the player's slots run out.
int32_t CopterCommand(uint32_t co, UnitRecord* unit);
int32_t AirborneAssault(uint32_t co, UnitRecord* unit);
// Three missile strikes (site weights 5, 3, 4) / one special strike (weight 1) at the best sites found.
int32_t CoveringFire(uint32_t co, UnitRecord* unit);
int32_t ExMachina(uint32_t co, UnitRecord* unit);

// --- Extra callbacks ------------------------------------------------------------------------------------------------
// Firepower and defence power bonus 10 each.
int32_t PowerDefaultBonus(uint32_t co, UnitRecord* unit);
// PowerDefaultBonus, then firepower + funds / 300.
int32_t MoneyMultiplier(uint32_t co, UnitRecord* unit);
// PowerDefaultBonus, then firepower + 3 per urban cell the player owns.
int32_t UrbanMultiplier(uint32_t co, UnitRecord* unit);

// --- Unit filters -------------------------------------------------------------------------------------------------
// Every unit not of class 6, carried ones included (two handheld addresses bind to the same test).
int32_t UnitHighlightAllButZadide(uint32_t co, UnitRecord* unit);
int32_t UnitHighlightAllButZadide2(uint32_t co, UnitRecord* unit);
// The rest refuse a carried unit first: classes 3 and 4; class 0; combat class 7; combat class 8; a class other
// than 0 that has acted this turn.
int32_t UnitHighlightAirUnits(uint32_t co, UnitRecord* unit);
int32_t UnitHighlightFootUnits(uint32_t co, UnitRecord* unit);
int32_t UnitHighlightDirectCombat(uint32_t co, UnitRecord* unit);
int32_t UnitHighlightIndirectCombat(uint32_t co, UnitRecord* unit);
int32_t UnitHighlightNonFootUnits(uint32_t co, UnitRecord* unit);

// --- Unit apply callbacks -------------------------------------------------------------------------------------------
int32_t UnitNoBonus(uint32_t co, UnitRecord* unit);
// Clears the acted and paralysed flags: the unit may act again.
int32_t UnitNonInfantryMove(uint32_t co, UnitRecord* unit);
// Free repair by 2 / 5 tenths.
int32_t UnitRepair2HP(uint32_t co, UnitRecord* unit);
int32_t UnitRepair5HP(uint32_t co, UnitRecord* unit);
// Free rearm, then free refuel.
int32_t UnitResupply(uint32_t co, UnitRecord* unit);

// Clears the power field (start of each test, battle preparation).
void port_power_field_reset();
