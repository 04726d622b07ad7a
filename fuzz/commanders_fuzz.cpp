// Fuzzes the commander-rules binder: the fixed-payload form check and, for a payload of the right length, the
// placement of the blocks and the binding of every pointer and power-function address of the 28 CO records. Bound
// data pointers must name whole block tables (or the two tables without a block).
#include "fuzz/fuzz_require.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/runtime/native_data.h"

#include <cstddef>
#include <cstdint>

namespace {

// True when `pointer` is null or the start of a table the binder may hand out.
bool known_table(const uint8_t* pointer)
{
    if (pointer == nullptr || pointer == co_tables.Ov000_gNoBoost || pointer == co_tables.data_0216e03c)
        return true;
    for (const native_commanders::CoBlockTarget& target : native_commanders::targets)
        if (pointer == target.table)
            return true;
    return false;
}

// The rows bound by the last accepted input.
CoRecord rows[kCoCount];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NativePayload payload { nullptr, 0 };
    if (port_native_fixed_parse(data, size, kCommanderRulesMagic, kCommanderRulesPayloadSize, &payload) == 0)
        return 0;
    fuzz_require(native_commanders::bind_payload(payload.bytes, payload.length, rows) == 1);
    for (const CoRecord& row : rows) {
        for (const uint8_t* pointer : row.data)
            fuzz_require(known_table(pointer));
        for (const CoTagEntry& tag : row.tags)
            fuzz_require(known_table(tag.record));
        for (const CoPowerBlock& block : row.levels) {
            fuzz_require(known_table(block.terrain_firepower));
            for (const uint8_t* pointer : block.tables)
                fuzz_require(known_table(pointer));
            for (const uint8_t* pointer : block.class_modifiers)
                fuzz_require(known_table(pointer));
        }
    }
    return 0;
}
