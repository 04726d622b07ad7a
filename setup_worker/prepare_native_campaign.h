// The map catalogue, the campaign's event records and the staff credits: map_catalog.bin, campaign_events.bin and
// campaign_credits.bin, copied from overlays 0, 1 and 5, the ARM9 regions and the extracted ROM file bmap/003.
#pragma once

#include "game/shell/runtime/rom_image.h"
#include "setup_worker/worker_data.h"

#include <string>

namespace setup {

// The list of the campaign's record groups.
inline constexpr const char* kCampaignEventListPath = "ports/runtime/campaign_event_symbols.inc";

// Writes map_catalog.bin: "KEM2", the map area, the deployment area, the 257 map headers and the 8 bytes before
// them (overlay 0), the CO pick table (ARM9 regions) and the LZ77-decoded ROM file bmap/003 of `files` (the
// extracted tree), which must decode to the 1,024 bytes of the tile attribute table.
void write_maps(const std::string& path, const native_rom::Overlay& overlay0, const native_rom::RegionList& arm9,
    const std::string& files);

// Writes campaign_events.bin ("KEC1" and the record groups of the event list, copied from overlay 1 in the order of
// the list), then applies valid_campaign: SetupError "Campaign record is outside overlay 1", "Campaign event
// registry is empty" or "Unexpected KEVO campaign/Survival event data".
void write_campaign(const std::string& path, const native_rom::Overlay& overlay1, const WorkerData& data);

// The campaign test: the file reads, is exactly 164,300 bytes, begins with "KEC1" and the FNV-1a-64 of its bytes
// after the magic equals the pinned value `campaign_events.bin` (SetupError naming the key when it is not pinned).
bool valid_campaign(const std::string& path);

// Writes campaign_credits.bin: "KEK1" and 28 pages {u32 display time, 390 bytes of up to six lines {u8 kind,
// 64-byte NUL-padded text}} from the page table of overlay 5. SetupError "Staff credit table has no terminator",
// "Staff credit text is outside overlay 5" or "Staff credit exceeds 63 characters".
void write_credits(const std::string& path, const native_rom::Overlay& overlay5);

} // namespace setup
