// Fuzzes the effect file decoder: a container whose magic names one of the four script-carrying effect files is
// decoded as that file; an accepted script ends in opcode 0, 16 or 61 and holds no opcode beyond the table.
#include "fuzz/fuzz_require.h"
#include "game/effects/effect_files.h"
#include "game/shell/runtime/native_data.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const EffectFile* file : { &kTilefxFile, &kCaptureFile, &kObjectfxFile, &kBlastfxFile }) {
        NativePayload payload { nullptr, 0 };
        if (!port_native_container_parse(data, size, file->magic, file->payload_size, file->payload_size, &payload))
            continue;
        if (port_effect_take_payload(*file, payload.bytes) == 0)
            return 0;
        for (uint32_t i = 0; i < file->block_count; ++i) {
            const EffectBlock& block = file->blocks[i];
            if (block.script == nullptr)
                continue;
            uint32_t count = block.size / 8;
            for (uint32_t command = 0; command < count; ++command)
                fuzz_require(block.script[command].opcode <= kEffectMaxOpcode);
            uint16_t last = block.script[count - 1].opcode;
            fuzz_require(last == 0 || last == 16 || last == 61);
        }
        return 0;
    }
    return 0;
}
