// Fuzzes the day.bin size checks: an accepted payload's parts lie inside it and end exactly at its end.
#include "fuzz/fuzz_require.h"
#include "game/effects/day_data.h"
#include "game/shell/runtime/native_data.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NativePayload payload { nullptr, 0 };
    if (!port_native_container_parse(data, size, kDayMagic, 1, kDayMaximumPayload, &payload))
        return 0;
    DayBannerData day {};
    if (!port_day_parse(payload.bytes, payload.length, &day))
        return 0;
    fuzz_require(day.allied_tile_bytes > 0 && day.army5_tile_bytes > 0 && day.obj_tile_bytes > 0);
    fuzz_require(day.allied_tiles == payload.bytes + kDayTilesOffset);
    fuzz_require(day.obj_tiles + day.obj_tile_bytes == payload.bytes + payload.length);
    return 0;
}
