// The first step of a preparation: reads the user's ROM image, accepts it only when its SHA-1 equals the one of
// the supported edition (the worker's data file config/KEVO/rom.sha1), and writes the image's file system under
// extract/files of the staged data folder, one file per ROM file.
#pragma once

#include "setup_worker/worker_data.h"

#include <cstdint>
#include <string>
#include <vector>

namespace setup {

// The whole file at `path`; throws SetupError with the system's error text when it cannot be read.
std::vector<uint8_t> read_whole_file(const std::string& path);

// Verifies the image at `rom_path` and extracts its file system into `stage`/extract/files; prints "KEVO verified:
// N game files extracted" and answers the image. Throws SetupError "Input does not match the repository KEVO SHA-1"
// for another image (before anything else is checked or written), native_rom::RomError for a damaged file system,
// and SetupError with the system's error text for a file that cannot be read or written.
std::vector<uint8_t> extract(const std::string& rom_path, const WorkerData& data, const std::string& stage);

} // namespace setup
