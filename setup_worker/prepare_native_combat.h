// The Combat arena's rules and stage presets (combat_arena.bin, from overlay 3) and the opening scenes' initialised
// data (intro_data_v2.bin, from overlay 4 and four ARM9 cells).
#pragma once

#include "game/shell/runtime/rom_image.h"
#include "setup_worker/worker_data.h"

#include <string>

namespace setup {

// The data list of the supported image.
inline constexpr const char* kDataListPath = "config/KEVO/data_inc.txt";

// Writes combat_arena.bin: "KESTCM02", the speed table, the unit stats, the common table and six 191-byte stage
// records {preset bytes 18, 17, 16 >> 4 and 13, the spawn count 1..30, the spawn records zero-filled to 186 bytes}.
// SetupError "Combat table outside overlay 3", "Unexpected solo Combat preset", "Unsupported Combat spawn kind",
// "Combat spawn list is empty" or "Unterminated Combat spawn list"; nothing is written then.
void write_combat(const std::string& path, const native_rom::Overlay& overlay3);

// Writes intro_data_v2.bin: "KEI1", the chunk count and the chunks {u32 address, u32 length, bytes} in ascending
// address order: every ov004 entry of the data list (from overlay 4's file bytes) and four ARM9 cells. SetupError
// "OV004 data outside initialized overlay: <name>" or "No declared OV004 data found".
void write_intro(const std::string& path, const native_rom::Overlay& overlay4, const WorkerData& data,
    const native_rom::RegionList& arm9);

} // namespace setup
