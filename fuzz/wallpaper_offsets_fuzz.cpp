// Fuzzes the wallpaper split and the rendering of what it finds: a resource is refused with both offsets 0, or its
// map and palette lie inside it; the map then renders over the decoded tiles without reading beyond any of them.
#include "fuzz/fuzz_require.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/tiled_bg.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Decoded tiles the wallpapers of the game fit in, and the map and palette of one.
constexpr uint64_t kScratchBytes = 65536;
constexpr uint64_t kMapBytes = 4096;
constexpr uint64_t kPaletteBytes = 512;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input comes with no buffer; give the split a real (empty) one.
    const uint8_t none = 0;
    const uint8_t* resource = size == 0 ? &none : data;
    auto scratch = std::make_unique<uint8_t[]>(kScratchBytes);
    uint64_t mapOffset = 1;
    uint64_t paletteOffset = 1;
    if (port_wallpaper_offsets(resource, size, scratch.get(), kScratchBytes, &mapOffset, &paletteOffset) != 0) {
        fuzz_require(mapOffset == 0 && paletteOffset == 0);
        return 0;
    }
    fuzz_require(mapOffset % 4 == 0 && paletteOffset % 4 == 0);
    fuzz_require(mapOffset < paletteOffset && paletteOffset + kPaletteBytes <= size);

    // The tiles decoded into a buffer of exactly their size, so that a read beyond them meets the address sanitizer.
    uint64_t written = 0;
    uint64_t consumed = 0;
    fuzz_require(port_lz77(resource, size, scratch.get(), kScratchBytes, &written, &consumed) == 0);
    std::vector<uint8_t> tiles(scratch.get(), scratch.get() + written);
    fuzz_require(
        port_lz77(resource + mapOffset, size - mapOffset, scratch.get(), kScratchBytes, &written, &consumed) == 0
        && written == kMapBytes);
    const std::vector<uint8_t> map(scratch.get(), scratch.get() + kMapBytes);
    const std::vector<uint8_t> palette(resource + paletteOffset, resource + paletteOffset + kPaletteBytes);
    auto pixels = std::make_unique<uint32_t[]>(kScreenPixelCount);
    for (const uint32_t bpp : { 4u, 8u }) {
        const int rendered = port_text_bg(tiles.data(), tiles.size(), map.data(), map.size(), palette.data(),
            palette.size(), bpp, 32, 64, static_cast<int32_t>(size), -3, pixels.get());
        fuzz_require(rendered == 0 || rendered == -1);
    }

    // The same data as two layers and a sprite of the composer, shaped by the first bytes of the input.
    PortComposeLayer layers[kComposeLayers] = {};
    for (uint32_t index = 0; index < 2; ++index) {
        layers[index] = { tiles.data(), map.data(), palette.data(), tiles.size(), map.size(), palette.size(),
            static_cast<int32_t>(resource[0]) * 3, static_cast<int32_t>(resource[1]), 1,
            (resource[2] >> (2 * index)) & 3u, index == 0 ? 4u : 8u, 32, 64 };
    }
    PortComposeSprite sprite
        = { tiles.data(), palette.data(), tiles.size(), palette.size(), static_cast<int32_t>(resource[3]) - 64,
              static_cast<int32_t>(resource[4]) - 64, 8u * (1 + resource[5] % 8), 8u * (1 + resource[6] % 8), 8,
              resource[7] & 4 ? 8u : 4u, resource[7] & 15u, resource[7] & 16u, resource[7] & 32u, resource[7] & 3u };
    auto work = std::make_unique<PortComposeScratch>();
    const int composed = port_compose(layers, &sprite, 1, 0x123456, pixels.get(), work.get());
    fuzz_require(composed == 0 || composed == -1);
    return 0;
}
