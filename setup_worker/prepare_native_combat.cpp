/*
 * Packs arena rules and opening-scene data from ROM overlays into two files of different build.
 * The arena file has a fixed layout: raw tables, then stage records of equal size, each made by
 * checking a preset, following its pointer to a spawn list and padding that list. The intro file
 * is a list of chunks that carry their own address and length, gathered from the data list and the
 * ARM9 cells and sorted before writing. Both writers finish their checks before they touch the
 * output path.
 */
#include "setup_worker/prepare_native_combat.h"

#include "setup_worker/layout_lists.h"
#include "setup_worker/prepared_files.h"
#include "setup_worker/setup_error.h"

#include <algorithm>
#include <vector>

namespace setup {

namespace {

constexpr uint32_t kCombatSpeeds = 0x02364CFC;
constexpr uint32_t kCombatSpeedsSize = 138;
constexpr uint32_t kCombatUnits = 0x02364D88;
constexpr uint32_t kCombatUnitsSize = 120;
constexpr uint32_t kCombatCommon = 0x02364CDC;
constexpr uint32_t kCombatCommonSize = 32;
constexpr uint32_t kCombatPresets = 0x02364E50;
constexpr uint32_t kCombatPresetSize = 20;
constexpr uint32_t kCombatStages = 6;
constexpr uint32_t kCombatSpawnSize = 6;
// A spawn list is read one record at a time, at most 31 records, and ends with a record of kind 0 within them, so
// it holds at most 30 spawns; a stage record keeps room for the arena's 31 record slots.
constexpr uint32_t kCombatSpawnReads = 31;
// 31 slots of 6 bytes give 186 bytes. With the 5 bytes in front of them a stage record is 191
// bytes, whatever its spawn count.
constexpr uint32_t kCombatSpawnArea = 31 * kCombatSpawnSize;
constexpr uint8_t kCombatMaxKind = 5;

// The four cells of the ARM9 regions that the opening scenes read besides overlay 4.
struct IntroCell {
    uint32_t address;
    uint32_t size;
};
// The order of the cells does not matter, since write_intro sorts them in among the overlay's
// chunks.
constexpr IntroCell kIntroCells[] = { { 0x02151DAC, 76 }, { 0x027C0028, 8 }, { 0x027C0040, 8 }, { 0x027C01C0, 28 } };

// Returns a view into the overlay's own bytes, not a copy, so it must not outlive them.
native_rom::ByteView combat_read(const native_rom::Overlay& overlay, uint32_t address, uint32_t size)
{
    // For an address below the load address this subtraction wraps, which is why the next line
    // compares the addresses first. In 64 bits, start + size cannot wrap for an address that
    // passes.
    const uint64_t start = static_cast<uint64_t>(address) - overlay.load_address;
    if (address < overlay.load_address || start + size > overlay.bytes.size())
        throw SetupError("Combat table outside overlay 3");
    return overlay.bytes.subspan(static_cast<size_t>(start), size);
}

void combat_append(std::vector<uint8_t>& out, native_rom::ByteView bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace

void write_combat(const std::string& path, const native_rom::Overlay& overlay3)
{
    std::vector<uint8_t> file { 'K', 'E', 'S', 'T', 'C', 'M', '0', '2' };
    combat_append(file, combat_read(overlay3, kCombatSpeeds, kCombatSpeedsSize));
    combat_append(file, combat_read(overlay3, kCombatUnits, kCombatUnitsSize));
    combat_append(file, combat_read(overlay3, kCombatCommon, kCombatCommonSize));
    for (uint32_t stage = 0; stage < kCombatStages; ++stage) {
        const native_rom::ByteView preset
            = combat_read(overlay3, kCombatPresets + kCombatPresetSize * stage, kCombatPresetSize);
        // Preset n must begin with the text "00n", so stage 3 expects "003". A single digit is
        // enough while there are no more than ten stages.
        const char digits[3] = { '0', '0', static_cast<char>('0' + stage) };
        // The low three bits of byte 16 must be 2, while its high four bits are stored below as a
        // value of their own: 0x32 passes and stores 3.
        if (!std::equal(digits, digits + 3, preset.begin()) || (preset[16] & 7) != 2)
            throw SetupError("Unexpected solo Combat preset");
        const uint32_t list = native_rom::image_u32(preset, 4);
        std::vector<uint8_t> spawns;
        uint32_t count = 0;
        for (;; ++count) {
            // Tested before the read, so records 0 to 30 are looked at and a 32nd never is. A
            // terminator in record 30 gives the largest count, 30.
            if (count == kCombatSpawnReads)
                throw SetupError("Unterminated Combat spawn list");
            const native_rom::ByteView spawn = combat_read(overlay3, list + kCombatSpawnSize * count, kCombatSpawnSize);
            if (spawn[0] == 0)
                break;
            if (spawn[0] > kCombatMaxKind)
                throw SetupError("Unsupported Combat spawn kind");
            combat_append(spawns, spawn);
        }
        // Fixed: a list that ends at once would give a stage of 0 spawns, which the arena's reader refuses, so the
        // finished data folder could never start that stage; the run fails here instead.
        if (count == 0)
            throw SetupError("Combat spawn list is empty");
        // The terminator is not copied; the zero fill supplies it, because even 30 spawns take
        // only 180 of the 186 bytes.
        spawns.resize(kCombatSpawnArea, 0);
        // The count is at most 30 here, so it fits its byte.
        file.insert(file.end(),
            { preset[18], preset[17], static_cast<uint8_t>(preset[16] >> 4), preset[13], static_cast<uint8_t>(count) });
        file.insert(file.end(), spawns.begin(), spawns.end());
    }
    write_whole_file(path, file.data(), file.size());
}

void write_intro(const std::string& path, const native_rom::Overlay& overlay4, const WorkerData& data,
    const native_rom::RegionList& arm9)
{
    struct Chunk {
        uint32_t address;
        std::vector<uint8_t> bytes;
    };
    std::vector<Chunk> chunks;
    // Kept in 64 bits, as is the sum compared with it, so an entry near the top of the address
    // space cannot wrap round and pass the test.
    const uint64_t end = static_cast<uint64_t>(overlay4.load_address) + overlay4.bytes.size();
    for (const DataSymbol& symbol : parse_data_symbols(data.text(kDataListPath))) {
        if (symbol.module != "ov004")
            continue;
        if (symbol.size == 0 || symbol.address < overlay4.load_address
            || static_cast<uint64_t>(symbol.address) + symbol.size > end)
            throw SetupError("OV004 data outside initialized overlay: " + symbol.name);
        const auto* start = overlay4.bytes.data() + (symbol.address - overlay4.load_address);
        chunks.push_back({ symbol.address, std::vector<uint8_t>(start, start + symbol.size) });
    }
    // This has to stand before the ARM9 cells are added, since after them the list could not be
    // empty.
    if (chunks.empty())
        throw SetupError("No declared OV004 data found");
    for (const IntroCell& cell : kIntroCells) {
        const native_rom::ByteView bytes = native_rom::read_region(arm9, cell.address, cell.size);
        chunks.push_back({ cell.address, std::vector<uint8_t>(bytes.begin(), bytes.end()) });
    }
    // Chunks with the same address are ordered by their bytes. std::sort does not keep the order
    // of equal elements, so this makes the file the same for the same set of chunks.
    std::sort(chunks.begin(), chunks.end(), [](const Chunk& a, const Chunk& b) {
        return a.address != b.address ? a.address < b.address : a.bytes < b.bytes;
    });
    std::vector<uint8_t> file { 'K', 'E', 'I', '1' };
    // The count covers the four ARM9 cells as well as the overlay's entries.
    append_u32(file, static_cast<uint32_t>(chunks.size()));
    for (const Chunk& chunk : chunks) {
        append_u32(file, chunk.address);
        append_u32(file, static_cast<uint32_t>(chunk.bytes.size()));
        file.insert(file.end(), chunk.bytes.begin(), chunk.bytes.end());
    }
    write_whole_file(path, file.data(), file.size());
}

} // namespace setup
