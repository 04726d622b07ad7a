// Fuzzes the decoding and checking of catalog maps: the input as a map stream (decoded into the 2,578-byte buffer
// and checked against the grid's limits, then validated as battle preparation does) and as a predeployed unit
// list (checked against the decoded map's size, or the grid's limits when it is no map).
#include "game/shell/base/fault_latch.h"
#include "game/shell/data/native_map_catalog.h"

#include <cstddef>
#include <cstdint>

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FaultLatch latch {};
    port_fault_set_current(&latch);
    uint8_t buffer[kMapDecodeBufferSize];
    uint32_t width = 0, height = 0;
    if (port_native_map_decode(data, size, buffer, &width, &height) == 1) {
        require(width >= 1 && width <= kCatalogMapMaxSide && height >= 1 && height <= kCatalogMapMaxSide);
        require(width * height <= kCatalogMapMaxCells);
        uint64_t length = 2 + 2 * static_cast<uint64_t>(width) * height;
        int valid = PortNative_ValidateMapData(buffer, length);
        bool codes_fit = true;
        for (uint32_t cell = 0; cell < width * height; ++cell)
            codes_fit = codes_fit && port_native_map_tile(buffer, cell) <= kMapMaxTileCode;
        require(valid == (codes_fit ? 1 : 0));
        require(PortNative_ValidateMapData(buffer, length + 1) == 0);
    } else {
        width = kCatalogMapMaxSide;
        height = kCatalogMapMaxSide;
    }
    const char* problem = nullptr;
    int listed = port_native_predeployed_check(data, size, width, height, &problem);
    require((listed == 1) == (problem == nullptr));
    port_fault_set_current(nullptr);
    return 0;
}
