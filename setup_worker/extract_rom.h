// The first step of a preparation: reads the user's ROM image, accepts it only when its SHA-1 equals the one of
// the supported edition (the worker's data file config/KEVO/rom.sha1), and writes the image's file system under
// extract/files of the staged data folder, one file per ROM file.
#pragma once

#include "setup_worker/worker_data.h"

#include <cstdint>
#include <string>
#include <vector>

namespace setup {

// The longest ROM image the worker reads: the header's capacity byte (image offset 0x14) gives a cartridge's size as
// 128 KiB shifted left by it, and the largest capacity it describes is 12, 512 MiB. Every file of the image's file
// system is a slice of it, so no extracted file is longer either.
inline constexpr uint64_t kRomImageLimit = uint64_t { 128 * 1024 } << 12;

// The whole regular file at `path`, at most `max_size` bytes long. Throws SetupError "Cannot open <path>: " with the
// system's error text for a file that is not there or cannot be opened, "not a regular file" for a folder, a FIFO or
// a device (refused before any read), "larger than <max_size> bytes" for a longer file; "Cannot read <path>: " and
// the reason when a read fails or the file grows past the bound.
std::vector<uint8_t> read_whole_file(const std::string& path, uint64_t max_size);

// Verifies the image at `rom_path` and extracts its file system into `stage`/extract/files; prints "KEVO verified:
// N game files extracted" and answers the image. Throws SetupError "Input does not match the repository KEVO SHA-1:
// PATH is not the supported ROM image" for another image (before anything else is checked or written),
// native_rom::RomError for a damaged file system, and SetupError with the system's error text for a file that cannot be
// read or written. An image that is not a regular file ("The ROM image <path> is not a regular file; choose the ROM
// image file itself") or is longer than kRomImageLimit ("The ROM image <path> has <n> bytes, more than a cartridge
// image holds (536870912)") is refused before anything of it is read.
std::vector<uint8_t> extract(const std::string& rom_path, const WorkerData& data, const std::string& stage);

} // namespace setup
