/*
 * Builds three campaign data files by cutting fixed address ranges out of ROM overlays and memory
 * regions and writing them behind a four-byte magic. The output stores no block lengths or
 * offsets, so the size constants and the order of the appends are the file format, and a reader
 * has to know both. Each writer gathers its bytes in memory and writes once, so an error found
 * while gathering leaves the output path untouched. The event file is tested again after it has
 * been written and can still fail at that point.
 */
#include "setup_worker/prepare_native_campaign.h"

#include "game/campaign/campaign_events.h"
#include "game/shell/runtime/lz77.h"
#include "setup_worker/extract_rom.h"
#include "setup_worker/layout_lists.h"
#include "setup_worker/prepared_files.h"
#include "setup_worker/setup_error.h"

#include <vector>

namespace setup {

namespace {

// Where the map catalogue's blocks lie, and their sizes.
constexpr uint32_t kCatalogMapArea = 0x022B386C;
constexpr uint32_t kCatalogMapAreaSize = 88552;
constexpr uint32_t kCatalogDeployArea = 0x022E6548;
constexpr uint32_t kCatalogDeployAreaSize = 57165;
constexpr uint32_t kCatalogHeaders = 0x022DBD28;
constexpr uint32_t kCatalogHeadersSize = 257 * 160;
constexpr uint32_t kCatalogPrefixSize = 8;
constexpr uint32_t kCatalogCoPicks = 0x02167CD0;
constexpr uint32_t kCatalogCoPicksSize = 136;
constexpr uint32_t kCatalogAttributesSize = 1024;

// The staff credits: the page table in overlay 5, the pages and their lines.
constexpr uint32_t kCreditTable = 0x0236A418;
constexpr uint32_t kCreditPages = 28;
constexpr uint32_t kCreditPairs = 6;
// Six pairs of {kind, text address} and one closing word make 13 words, or 52 bytes, for each page
// in the overlay.
constexpr uint32_t kCreditPageWords = 2 * kCreditPairs + 1;
constexpr uint32_t kCreditTextSize = 64;
// Six lines of 1 kind byte and 64 text bytes: 6 * 65 = 390. It has to change together with
// kCreditPairs or kCreditTextSize.
constexpr uint32_t kCreditLineArea = 390;

void campaign_append(std::vector<uint8_t>& out, native_rom::ByteView bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace

void write_maps(const std::string& path, const native_rom::Overlay& overlay0, const native_rom::RegionList& arm9,
    const std::string& files)
{
    const native_rom::RegionList overlay = overlay0.regions();
    std::vector<uint8_t> file { 'K', 'E', 'M', '2' };
    // With the sizes requested here the map area starts at file offset 4, the deployment area at
    // 88556, the headers at 145721, the prefix at 186841, the CO picks at 186849 and the
    // attributes at 186985.
    campaign_append(file, native_rom::read_region(overlay, kCatalogMapArea, kCatalogMapAreaSize));
    campaign_append(file, native_rom::read_region(overlay, kCatalogDeployArea, kCatalogDeployAreaSize));
    campaign_append(file, native_rom::read_region(overlay, kCatalogHeaders, kCatalogHeadersSize));
    // These 8 bytes lie directly before the headers in memory, from 0x022DBD20, but follow them in
    // the file.
    campaign_append(file, native_rom::read_region(overlay, kCatalogHeaders - kCatalogPrefixSize, kCatalogPrefixSize));
    campaign_append(file, native_rom::read_region(arm9, kCatalogCoPicks, kCatalogCoPicksSize));
    const std::vector<uint8_t> packed = read_whole_file(files + "/bmap/003", kRomImageLimit);
    const std::vector<uint8_t> attributes = native_lz77::unpack(packed.data(), packed.size());
    // The attribute table closes the file without a length of its own, so any other decoded size
    // would change the file's fixed length.
    if (attributes.size() != kCatalogAttributesSize)
        throw SetupError("bmap/003 decodes to " + std::to_string(attributes.size()) + " bytes, expected "
            + std::to_string(kCatalogAttributesSize));
    file.insert(file.end(), attributes.begin(), attributes.end());
    write_whole_file(path, file.data(), file.size());
}

void write_campaign(const std::string& path, const native_rom::Overlay& overlay1, const WorkerData& data)
{
    const std::vector<EventGroup> groups = parse_event_groups(data.text(kCampaignEventListPath));
    std::vector<uint8_t> file { 'K', 'E', 'C', '1' };
    for (const EventGroup& group : groups) {
        // Signed 64-bit arithmetic lets a group below the load address give a negative start,
        // which the test below rejects, instead of wrapping to a large offset.
        const int64_t start = static_cast<int64_t>(group.address) - overlay1.load_address;
        const int64_t end = start + static_cast<int64_t>(group.count) * group.record_size();
        if (start < 0 || end > static_cast<int64_t>(overlay1.bytes.size()))
            throw SetupError("Campaign record is outside overlay 1");
        file.insert(file.end(), overlay1.bytes.begin() + start, overlay1.bytes.begin() + end);
    }
    if (groups.empty())
        throw SetupError("Campaign event registry is empty");
    // valid_campaign takes a path and tests what is on disk, so the write has to come first.
    write_whole_file(path, file.data(), file.size());
    if (!valid_campaign(path))
        throw SetupError("Unexpected KEVO campaign/Survival event data");
}

bool valid_campaign(const std::string& path)
{
    return valid_fixed_payload(path, kCampaignEventsMagic, kCampaignEventsPayloadSize, kCampaignEventsFile);
}

void write_credits(const std::string& path, const native_rom::Overlay& overlay5)
{
    const native_rom::RegionList overlay = overlay5.regions();
    // One word more than the 28 page pointers is read, because word 28, at byte 112, must be the
    // zero that ends the table.
    const native_rom::ByteView table = native_rom::read_region(overlay, kCreditTable, (kCreditPages + 1) * 4);
    if (native_rom::image_u32(table, kCreditPages * 4) != 0)
        throw SetupError("Staff credit table has no terminator");
    const uint64_t fileEnd = static_cast<uint64_t>(overlay5.load_address) + overlay5.bytes.size();
    std::vector<uint8_t> file { 'K', 'E', 'K', '1' };
    for (uint32_t page = 0; page < kCreditPages; ++page) {
        const native_rom::ByteView words
            = native_rom::read_region(overlay, native_rom::image_u32(table, page * 4), kCreditPageWords * 4);
        std::vector<uint8_t> lines;
        for (uint32_t pair = 0; pair < kCreditPairs; ++pair) {
            const uint32_t kind = native_rom::image_u32(words, pair * 8);
            const uint32_t address = native_rom::image_u32(words, pair * 8 + 4);
            // An unused pair adds nothing, so later lines move up and the free slots gather at the
            // end of the page as zeros.
            if (kind == 0)
                continue;
            if (address < overlay5.load_address || address >= fileEnd)
                throw SetupError("Staff credit text is outside overlay 5");
            // The range test above guarantees that this offset lies inside the overlay's bytes, so
            // the scan below starts on a real byte.
            const size_t start = address - overlay5.load_address;
            size_t end = start;
            while (end < overlay5.bytes.size() && overlay5.bytes[end] != 0)
                ++end;
            // At most 63 characters pass, which leaves at least one NUL in the 64-byte field. This
            // test comes before the one for a missing NUL, so a long unterminated text is reported
            // as too long.
            if (end - start >= kCreditTextSize)
                throw SetupError("Staff credit exceeds 63 characters");
            if (end == overlay5.bytes.size())
                throw SetupError("Staff credit text has no terminating NUL");
            lines.push_back(static_cast<uint8_t>(kind));
            lines.insert(lines.end(), overlay5.bytes.begin() + start, overlay5.bytes.begin() + end);
            // Pads the text to its full field: 10 characters are followed by 54 zeros, and the
            // next kind byte falls 65 bytes after this one.
            lines.resize(lines.size() + kCreditTextSize - (end - start), 0);
        }
        lines.resize(kCreditLineArea, 0);
        // The display time is word 12 of the page, after the pairs, but it goes ahead of the lines
        // in the file. Each page takes 4 + 390 = 394 bytes.
        append_u32(file, native_rom::image_u32(words, kCreditPairs * 8));
        file.insert(file.end(), lines.begin(), lines.end());
    }
    write_whole_file(path, file.data(), file.size());
}

} // namespace setup
