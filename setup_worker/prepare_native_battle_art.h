// The battle-art containers that are tables copied as they are: the four effect files (objectfx.bin, blastfx.bin,
// tilefx.bin, capture.bin) from their effect lists, cargo.bin from overlay 0 and cpu.bin from the CPU list. Each is
// a checksummed container (magic, payload length, FNV-1a-64 of the payload, payload).
#pragma once

#include "game/shell/runtime/rom_image.h"
#include "setup_worker/worker_data.h"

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

} // namespace setup
