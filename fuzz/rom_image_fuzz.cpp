// Fuzzes the ROM image reader of the setup worker: the header, the file system walk, the overlay table, the ARM9
// module parameters and autoload list, and region reads. Every failed check must be a RomError, and what the reader
// answers must lie inside the image.
#include "fuzz/fuzz_require.h"
#include "game/shell/runtime/rom_image.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The overlay ids the target asks for (the supported image has 0 to 6).
constexpr uint32_t kRomFuzzOverlays = 8;

bool rom_fuzz_inside(native_rom::ByteView part, native_rom::ByteView image)
{
    return part.empty() || (part.data() >= image.data() && part.data() + part.size() <= image.data() + image.size());
}

// Whether a path of ROM names stays below the folder it is written into.
bool rom_fuzz_safe_path(const std::string& path)
{
    if (path.empty() || path.find_first_of("\\:") != std::string::npos)
        return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (name.empty() || name == "." || name == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const native_rom::ByteView image(data, size);
    try {
        for (const native_rom::RomFile& file : native_rom::file_table(image)) {
            fuzz_require(rom_fuzz_safe_path(file.path));
            fuzz_require(rom_fuzz_inside(file.bytes, image));
        }
    } catch (const native_rom::RomError&) {
    }
    try {
        const native_rom::RegionList regions = native_rom::arm9_regions(image);
        for (const native_rom::Region& region : regions)
            fuzz_require(rom_fuzz_inside(region.bytes, image));
        for (const native_rom::Region& region : regions) {
            try {
                native_rom::fixed_name(regions, region.base, 16);
            } catch (const native_rom::RomError&) {
            }
        }
    } catch (const native_rom::RomError&) {
    }
    for (uint32_t id = 0; id < kRomFuzzOverlays; ++id) {
        try {
            const native_rom::Overlay overlay = native_rom::read_overlay(image, id);
            fuzz_require(rom_fuzz_inside(overlay.bytes, image));
            const native_rom::ByteView last = native_rom::read_region(overlay.regions(), overlay.load_address, 0);
            fuzz_require(last.empty());
        } catch (const native_rom::RomError&) {
        }
    }
    return 0;
}
