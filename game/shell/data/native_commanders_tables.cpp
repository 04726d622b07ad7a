// Fixed tables of the commander rules: the block tables with `targets`, and the power-function addresses of
// `callback` with the placeholders they bind to until the effects subsystem provides the functions.
#include "game/shell/base/fault_latch.h"
#include "game/shell/data/native_commanders.h"

#include <iterator>
#include <numeric>

#define KEST_CO_BLOCK(table, address, bytes) uint8_t table[bytes];
#include "game/shell/data/native_commander_blocks.inc"
#undef KEST_CO_BLOCK

namespace native_commanders {

const CoBlockTarget targets[kCoBlockCount] = {
#define KEST_CO_BLOCK(table, address, bytes) { address, table, bytes },
#include "game/shell/data/native_commander_blocks.inc"
#undef KEST_CO_BLOCK
};

} // namespace native_commanders

namespace {

// The blocks fill the rest of the payload exactly.
constexpr uint64_t kBlockBytes[] = {
#define KEST_CO_BLOCK(table, address, bytes) bytes,
#include "game/shell/data/native_commander_blocks.inc"
#undef KEST_CO_BLOCK
};

} // namespace

static_assert(std::size(kBlockBytes) == kCoBlockCount);
static_assert(std::accumulate(std::begin(kBlockBytes), std::end(kBlockBytes), uint64_t { 0 }) == kCoBlocksSize);

#define KEST_MISSING_CO_CALLBACK(name)                                                                                 \
    int32_t port_missing_##name(uint32_t, UnitRecord*)                                                                 \
    {                                                                                                                  \
        return port_missing_reached(#name);                                                                            \
    }

KEST_MISSING_CO_CALLBACK(TobbeFlash)
KEST_MISSING_CO_CALLBACK(GoldRush)
KEST_MISSING_CO_CALLBACK(FerrelFlash)
KEST_MISSING_CO_CALLBACK(WarBonds)
KEST_MISSING_CO_CALLBACK(MarketCrash)
KEST_MISSING_CO_CALLBACK(UrbanMultiplier)
KEST_MISSING_CO_CALLBACK(MoneyMultiplier)
KEST_MISSING_CO_CALLBACK(PowerDefaultBonus)
KEST_MISSING_CO_CALLBACK(UnitNoBonus)
KEST_MISSING_CO_CALLBACK(UnitResupply)
KEST_MISSING_CO_CALLBACK(UnitNonInfantryMove)
KEST_MISSING_CO_CALLBACK(UnitRepair5HP)
KEST_MISSING_CO_CALLBACK(UnitRepair2HP)
KEST_MISSING_CO_CALLBACK(UnitHighlightNonFootUnits)
KEST_MISSING_CO_CALLBACK(UnitHighlightAirUnits)
KEST_MISSING_CO_CALLBACK(UnitHighlightFootUnits)
KEST_MISSING_CO_CALLBACK(UnitHighlightIndirectCombat)
KEST_MISSING_CO_CALLBACK(UnitHighlightDirectCombat)
KEST_MISSING_CO_CALLBACK(UnitHighlightAllButZadide2)
KEST_MISSING_CO_CALLBACK(UnitHighlightAllButZadide)
KEST_MISSING_CO_CALLBACK(Blizzard)
KEST_MISSING_CO_CALLBACK(CoNoPower)
KEST_MISSING_CO_CALLBACK(UrbanBlight)
KEST_MISSING_CO_CALLBACK(BlackStorm)
KEST_MISSING_CO_CALLBACK(BlackWave)
KEST_MISSING_CO_CALLBACK(Typhoon)
KEST_MISSING_CO_CALLBACK(Tsunami)
KEST_MISSING_CO_CALLBACK(WinterFury)
KEST_MISSING_CO_CALLBACK(AirborneAssault)
KEST_MISSING_CO_CALLBACK(CopterCommand)
KEST_MISSING_CO_CALLBACK(CoveringFire)
KEST_MISSING_CO_CALLBACK(ExMachina)

#undef KEST_MISSING_CO_CALLBACK

namespace {

// A handheld power-function address and its program function.
struct CoCallbackAddress {
    uint32_t address;
    CoCallback function;
};

// The 32 power-function addresses that name a function.
constexpr CoCallbackAddress kCoCallbacks[] = {
    { 0x020E1C6C, port_missing_TobbeFlash },
    { 0x020E1C8C, port_missing_GoldRush },
    { 0x020E1CEC, port_missing_FerrelFlash },
    { 0x020E1D0C, port_missing_WarBonds },
    { 0x020E1D2C, port_missing_MarketCrash },
    { 0x020E2264, port_missing_UrbanMultiplier },
    { 0x020E2364, port_missing_MoneyMultiplier },
    { 0x020E23D8, port_missing_PowerDefaultBonus },
    { 0x020E244C, port_missing_UnitNoBonus },
    { 0x020E2450, port_missing_UnitResupply },
    { 0x020E2474, port_missing_UnitNonInfantryMove },
    { 0x020E2484, port_missing_UnitRepair5HP },
    { 0x020E2498, port_missing_UnitRepair2HP },
    { 0x020E24AC, port_missing_UnitHighlightNonFootUnits },
    { 0x020E24F0, port_missing_UnitHighlightAirUnits },
    { 0x020E2530, port_missing_UnitHighlightFootUnits },
    { 0x020E2568, port_missing_UnitHighlightIndirectCombat },
    { 0x020E25A8, port_missing_UnitHighlightDirectCombat },
    { 0x020E25E8, port_missing_UnitHighlightAllButZadide2 },
    { 0x020E2610, port_missing_UnitHighlightAllButZadide },
    { 0x020E2638, port_missing_Blizzard },
    { 0x020E2658, port_missing_CoNoPower },
    { 0x020E3EB0, port_missing_UrbanBlight },
    { 0x020E3F9C, port_missing_BlackStorm },
    { 0x020E4014, port_missing_BlackWave },
    { 0x020E408C, port_missing_Typhoon },
    { 0x020E4108, port_missing_Tsunami },
    { 0x020E4184, port_missing_WinterFury },
    { 0x020E444C, port_missing_AirborneAssault },
    { 0x020E4478, port_missing_CopterCommand },
    { 0x020E4614, port_missing_CoveringFire },
    { 0x020E4F38, port_missing_ExMachina },
};

static_assert(sizeof(kCoCallbacks) / sizeof(kCoCallbacks[0]) == 32);

} // namespace

namespace native_commanders {

CoCallback callback(uint32_t address)
{
    if (address == 0)
        return nullptr;
    for (const CoCallbackAddress& entry : kCoCallbacks)
        if (entry.address == address)
            return entry.function;
    return port_co_unavailable;
}

} // namespace native_commanders
