// The start-up scripts and the Survival tables: startup.bin and survival.bin, read from the ARM9 regions and
// overlay 0.
#pragma once

#include "game/shell/runtime/rom_image.h"
#include "setup_worker/art_sources.h"
#include "setup_worker/worker_data.h"

#include <string>

namespace setup {

// The list of the records of presentation.bin.
inline constexpr const char* kPresentationListPath = "ports/runtime/presentation_layout.inc";

// Writes presentation.bin: "KEP2" and the records of the presentation list in its order, gathered from the
// extracted files, the ARM9 regions, overlays 0 and 1 (the campaign's scripts, listed by the campaign event list)
// and the commander graphics; fails as assemble_presentation does, or with the message of the source that fails.
void write_presentation(const std::string& path, const std::string& files, const native_rom::RegionList& arm9,
    const native_rom::Overlay& overlay0, const native_rom::Overlay& overlay1, const WorkerData& data);

// The assembly of presentation.bin's payload: walks the layout in order and appends each record, which must exist
// and have the layout's size. SetupError "<name> has <n> bytes, expected <size>"; "Presentation record without a
// source: <name>"; "Presentation records missing from layout: <names joined by ', '>" for records left over.
ArtBytes assemble_presentation(ArtRecords records, const std::vector<std::pair<std::string, uint32_t>>& layout);

// One row of a campaign script's dialogue: picture, text, song, screen and army.
struct DialogueRow {
    uint32_t picture;
    uint32_t text;
    uint32_t song;
    uint32_t screen;
    uint32_t army;
};
// What a dialogue scan of a script yields: its rows and the song in force at its end.
struct DialogueScan {
    std::vector<DialogueRow> rows;
    uint32_t song;
};
// Scans the 16-byte commands of a campaign script (`commands` bytes, a whole number of commands): opcode 23 sets the
// picture and screen, 57 the picture, 71 the song, 50 the army, 25 emits a row; the scan starts with picture 0, song
// 25, screen 1, army 1.
DialogueScan scan_dialogue(const ArtBytes& commands);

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
