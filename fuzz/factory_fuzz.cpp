// Fuzzes the factory.bin payload parser: any payload is refused with an offset inside it or accepted, and every icon
// of an accepted payload lies inside it with a size and palette in range.
#include "fuzz/fuzz_require.h"
#include "game/shell/data/native_battle_art.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto parsed = std::make_unique<native_battle_art::FactoryParsed>();
    uint64_t failOffset = 0;
    if (!native_battle_art::parse_factory(data, size, parsed.get(), &failOffset)) {
        fuzz_require(failOffset <= size);
        return 0;
    }
    fuzz_require(parsed->icons[kFactoryIconCount - 1].tiles != nullptr);
    for (const FactoryIcon& icon : parsed->icons) {
        if (icon.tiles == nullptr)
            continue;
        fuzz_require(icon.width >= 8 && icon.width <= 8 * kFactoryIconMaxTiles);
        fuzz_require(icon.height >= 8 && icon.height <= 8 * kFactoryIconMaxTiles);
        fuzz_require(icon.palette <= kFactoryIconMaxPalette);
        const uint64_t bytes = uint64_t { icon.width / 8 } * (icon.height / 8) * kTileBytes;
        fuzz_require(icon.tiles >= data + kFactoryIconsOffset && icon.tiles + bytes <= data + size);
    }
    return 0;
}
