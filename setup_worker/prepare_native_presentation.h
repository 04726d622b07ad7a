// The start-up scripts and the Survival tables: startup.bin and survival.bin, read from the ARM9 regions and
// overlay 0.
#pragma once

#include "game/shell/runtime/rom_image.h"
#include "setup_worker/worker_data.h"

#include <string>

namespace setup {

// The list of the start-up scripts.
inline constexpr const char* kStartupListPath = "ports/runtime/startup_layout.inc";

// Writes startup.bin: "KES1" and, for each script of the start-up list in order, its count 8-byte commands read at
// its address from the ARM9 regions.
void write_startup(const std::string& path, const native_rom::RegionList& arm9, const WorkerData& data);

// Composes survival.bin ("KEV1", the 24 bytes at ARM9 0x02168D04, then six 24-byte lists of overlay 0), applies
// the Survival test to the composed bytes and writes it; SetupError "Unexpected KEVO Survival table data" before
// anything is written when the test fails.
void write_survival(const std::string& path, const native_rom::RegionList& arm9, const native_rom::Overlay& overlay0);

// The Survival test: the file reads, is exactly 172 bytes, begins with "KEV1" and the FNV-1a-64 of its bytes after
// the magic equals the pinned value `survival.bin` (SetupError naming the key when it is not pinned).
bool valid_survival(const std::string& path);

} // namespace setup
