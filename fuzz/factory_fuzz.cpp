// Fuzzes the factory.bin payload parser: any payload is refused with an offset inside it or accepted, and every icon
// of an accepted payload lies inside it with a size and palette in range.
#include "game/shell/native_battle_art.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto parsed = std::make_unique<native_battle_art::FactoryParsed>();
    uint64_t failOffset = 0;
    if (!native_battle_art::parse_factory(data, size, parsed.get(), &failOffset)) {
        require(failOffset <= size);
        return 0;
    }
    require(parsed->icons[kFactoryIconCount - 1].tiles != nullptr);
    for (const FactoryIcon& icon : parsed->icons) {
        if (icon.tiles == nullptr)
            continue;
        require(icon.width >= 8 && icon.width <= 8 * kFactoryIconMaxTiles);
        require(icon.height >= 8 && icon.height <= 8 * kFactoryIconMaxTiles);
        require(icon.palette <= kFactoryIconMaxPalette);
        const uint64_t bytes = uint64_t{icon.width / 8} * (icon.height / 8) * kTileBytes;
        require(icon.tiles >= data + kFactoryIconsOffset && icon.tiles + bytes <= data + size);
    }
    return 0;
}
