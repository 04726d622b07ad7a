// Fixed tables of the commander rules: the block tables with `targets`, and the power-function addresses of
// `callback` with the functions the program installed for them.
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

namespace {

// The functions handed over by the program; null slots until then.
CoPowerFunctions installedFunctions {};

// A handheld power-function address and its slot.
struct CoCallbackAddress {
    uint32_t address;
    CoCallback CoPowerFunctions::*slot;
};

// The 32 power-function addresses that name a function.
constexpr CoCallbackAddress kCoCallbacks[] = {
#define KEST_CO_POWER_FUNCTION_ADDRESS(name, address) { address, &CoPowerFunctions::name },
    KEST_CO_POWER_FUNCTIONS(KEST_CO_POWER_FUNCTION_ADDRESS)
#undef KEST_CO_POWER_FUNCTION_ADDRESS
};

static_assert(sizeof(kCoCallbacks) / sizeof(kCoCallbacks[0]) == 32);

} // namespace

void port_co_power_functions_install(const CoPowerFunctions* functions)
{
    installedFunctions = functions != nullptr ? *functions : CoPowerFunctions {};
}

namespace native_commanders {

CoCallback callback(uint32_t address)
{
    if (address == 0)
        return nullptr;
    for (const CoCallbackAddress& entry : kCoCallbacks)
        if (entry.address == address) {
            CoCallback function = installedFunctions.*entry.slot;
            return function != nullptr ? function : port_co_unavailable;
        }
    return port_co_unavailable;
}

} // namespace native_commanders
