// Fuzzes the cpu.bin checks: a container of the right form is taken over only when every profile set names
// modifier rows and templates that exist and every template a known power-check routine.
#include "fuzz/fuzz_require.h"
#include "game/ai/cpu_data.h"
#include "game/shell/runtime/native_data.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NativePayload payload { nullptr, 0 };
    if (!port_native_container_parse(data, size, kCpuMagic, kCpuPayloadSize, kCpuPayloadSize, &payload))
        return 0;
    if (port_cpu_take_payload(payload.bytes) == 0)
        return 0;
    for (const AiProfileSet& set : cpu_data_state.data_02161b8c) {
        fuzz_require(set.modifier < kAiProfileModsCount);
        for (uint8_t entry : set.templates)
            fuzz_require(entry < kAiProfileTemplateCount);
    }
    for (const AiProfileTemplate& entry : cpu_data_state.gAiProfileTemplates)
        fuzz_require(port_cpu_routine_known(entry.powerCheckRoutine) == 1);
    return 0;
}
