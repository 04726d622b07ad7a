// The commander rules file: commander_rules.bin, the 28 handheld CO records and the data blocks of the CO data list.
#pragma once

#include "game/shell/runtime/rom_image.h"
#include "setup_worker/art_sources.h"
#include "setup_worker/worker_data.h"

#include <string>

namespace setup {

// The list of the CO data blocks, and that of the commander graphics fields.
inline constexpr const char* kCoDataListPath = "ports/runtime/co_data_layout.inc";
inline constexpr const char* kCoGraphicsListPath = "ports/runtime/co_graphics_layout.txt";

// Writes commander_rules.bin: "KRX1", the 28 CO records of 544 bytes at ARM9 0x0215360C, then every block of the CO
// data list in its order, read from the ARM9 regions (module main) or from overlay 0.
void write_commander_rules(const std::string& path, const native_rom::RegionList& arm9,
    const native_rom::Overlay& overlay0, const WorkerData& data);

// The rows of the portrait table (21 u32 each at ARM9 0x02152B38): the campaign reads 33, the commander graphics
// the first 28, one per CO.
inline constexpr uint32_t kPortraitTable = 0x02152B38;
inline constexpr uint32_t kPortraitRowWords = 21;
std::vector<std::vector<uint32_t>> portrait_rows(const ArtSources& sources, uint32_t count);

// The offsets of a transition wallpaper file: its map stream starts where the first stream's input ends, rounded up
// to a multiple of 4, and its palette where the map stream's input ends, rounded up likewise.
struct WallpaperOffsets {
    uint32_t map;
    uint32_t palette;
};
WallpaperOffsets wallpaper_offsets(const ArtBytes& file);

// The 114 commander graphics records of presentation.bin, by name: the 47 fields of the CO graphics list (read from
// the ARM9 regions followed by overlay 0), resource files taken whole or decoded, the name columns of the portrait
// rows, the effect and wallpaper names with their file offsets, and the rendered CO names. SetupError "Retail
// resource filename exceeds its native field" for a name that does not fit its field.
ArtRecords commander_graphics(ArtSources& sources, const WorkerData& data);

} // namespace setup
