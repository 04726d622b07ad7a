// The pin file of a verified preparation: one line "NAME VALUE" per key of the settings table whose prepared file
// is present, VALUE being the FNV-1a-64 the game's check takes: of everything after the 4-byte magic of a file in
// build/native, and of everything after the 16-byte header of the sound driver pack
// (build/native-audio-driver/kest.bin). The build reads the file through the option KEST_PINNED_VALUES.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// The folder of prepared files below `folder`: its build/native when that exists (a kest-data-v15 folder was
// named), else `folder` itself.
std::string pin_native_dir(const std::string& folder);

// The FNV-1a-64 of a file's bytes after its first `header` bytes (a fixed-payload file's 4-byte magic by default);
// nothing when the file cannot be read or is shorter than the header.
std::optional<uint64_t> pin_payload_digest(const std::string& path, uint32_t header = 4);

// Writes the pin file of `folder` (a data folder or its build/native) to `out`: "# ..." header lines, then
// "NAME 0x%016llx" for every key whose file exists (keys that are not named after a prepared ".bin" file are left
// out). Missing files are named on `err`. Answers the number of pinned lines, or -1 when a present file could not
// be read or is shorter than its magic or header (named on `err`).
int pin_file_write(const std::string& folder, std::FILE* out, std::FILE* err);
