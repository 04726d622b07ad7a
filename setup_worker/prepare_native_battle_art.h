// The battle-art containers that are tables copied as they are: the four effect files (objectfx.bin, blastfx.bin,
// tilefx.bin, capture.bin) from their effect lists, cargo.bin from overlay 0 and cpu.bin from the CPU list. Each is
// a checksummed container (magic, payload length, FNV-1a-64 of the payload, payload).
#pragma once

#include "game/shell/runtime/rom_image.h"
#include "setup_worker/art_sources.h"
#include "setup_worker/layout_lists.h"
#include "setup_worker/worker_data.h"

#include <map>
#include <string>

namespace setup {

// The effect lists by file kind ("objectfx", "blastfx", "tilefx", "capture") and the CPU list.
std::string effect_list_path(const std::string& kind);
inline constexpr const char* kCpuListPath = "ports/runtime/cpu_data_layout.inc";

// Writes the effect file of `kind` with `magic`: the tables of its effect list, read from the ARM9 regions and
// concatenated in list order.
void write_effect_file(const std::string& path, const std::string& kind, const char* magic,
    const native_rom::RegionList& arm9, const WorkerData& data);

// Writes cargo.bin (KEG1): the 16 bytes of overlay 0 at 0x022DB6A4.
void write_cargo(const std::string& path, const native_rom::Overlay& overlay0);

// Writes cpu.bin (KEI1): the ten tables of the CPU list, read from the ARM9 regions in list order; SetupError
// "Invalid CPU data layout" unless exactly ten lines match.
void write_cpu(const std::string& path, const native_rom::RegionList& arm9, const WorkerData& data);

// The field art list and the data list of the supported image.
inline constexpr const char* kFieldArtListPath = "ports/runtime/field_art_layout.inc";

// The data symbols of config/KEVO/data_inc.txt: a symbol of module ov000 is read from overlay 0, any other from the
// ARM9 regions. SetupError naming the symbol when it is absent.
class DataSymbols {
public:
    explicit DataSymbols(const WorkerData& data);
    // The bytes of a symbol by name.
    ArtBytes read(const std::string& name, const ArtSources& sources, const native_rom::RegionList& overlay0) const;
    // The overlay 0 symbol that starts at `address`, with its size; SetupError when none does.
    ArtBytes overlay0_at(uint32_t address, const native_rom::RegionList& overlay0) const;

private:
    std::vector<DataSymbol> symbols_;
};

// Writes day.bin (KRX1) from pelmar/res_daycall and the cell record at ARM9 0x027C0048: the three decoded tile
// lengths, the two maps (the first 1,024 cells of each decoded map plus 4096; SetupError "Day map holds fewer than
// 1024 cells" for a shorter one), the palettes and the three decoded tile sets.
void write_day(const std::string& path, ArtSources& sources);

// Writes land.bin (KEL1): 16 names "/bmap/" and a 4-byte resource-name field of the ARM9 regions, then four 96-byte
// palettes.
void write_land(const std::string& path, const ArtSources& sources);

// Writes cutscene.bin (KEB1) from overlay 2: the battle scripts, the 27 unit types' sound records and the footstep
// cue sequence; SetupError "Invalid footstep cue sequence" unless its first byte is not 0 and it holds a 0.
void write_cutscene(const std::string& path, const native_rom::Overlay& overlay2);

// Writes factory.bin (KEF1): unit pictures, unit show entries, panel, palettes, target cards and the selected icons
// of the six icon banks. SetupError "Invalid factory OAM list", "Invalid movement table size", "Invalid factory
// target card" and "Icon bank dimensions exceed file" for the faults of their parts.
void write_factory(
    const std::string& path, ArtSources& sources, const native_rom::Overlay& overlay0, const WorkerData& data);

// Writes corner.bin (KEC1): 13 arrays and 17 typed records of data symbols, then the language and damage pictures
// each with its decoded length, zero-filled to 2,144 and 21,888 bytes; SetupError "Invalid corner decompressed
// graphics size" for a decoded length of 0 or past its limit.
void write_corner(
    const std::string& path, ArtSources& sources, const native_rom::Overlay& overlay0, const WorkerData& data);

// Writes field_v3.bin (KEM3): the arrays of the field art list in its order, from the ARM9 regions or from overlay 0,
// 2, 5 or 6 by the line's module; SetupError "Missing or invalid field art layout" for a list without a valid line or
// with a FIELD_ART line that does not match, "Unsupported field art module <module>" for another overlay.
void write_field_art(const std::string& path, const ArtSources& sources,
    const std::map<std::string, native_rom::RegionList>& overlays, const WorkerData& data);

} // namespace setup
