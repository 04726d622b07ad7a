// ui_data.bin from overlay 0: the handheld game's font (glyph widths and images) and its text banks, located through
// the byte-array symbols of the worker's symbol list of overlay 0.
#pragma once

#include "game/shell/runtime/rom_image.h"
#include "setup_worker/worker_data.h"

#include <string>

namespace setup {

// The symbol list that locates the font and the text banks.
inline constexpr const char* kOverlay0SymbolsPath = "config/KEVO/arm9/overlays/ov000/symbols.txt";

// Writes ui_data.bin at `path`: "KEU1", bank count, entry count, string bytes, 256 glyph widths, 256 glyphs of 16
// rows of 4 bytes (the handheld's packed rows of (width + 1) / 2 bytes re-strided, zero-filled), the bank records,
// the entries and the string blob (a NUL, then every distinct text once with its NUL). Throws SetupError for a
// missing symbol, a read outside overlay 0's file bytes ("UI data reference is outside the overlay"), a glyph wider
// than 8, a text outside the overlay ("String address is outside the overlay") or one without its NUL.
void write_ui(const std::string& path, const native_rom::Overlay& overlay0, const WorkerData& data);

} // namespace setup
