#include "setup_worker/prepare_native_presentation.h"

#include "game/shell/data/native_presentation.h"
#include "setup_worker/layout_lists.h"
#include "setup_worker/prepared_files.h"
#include "setup_worker/setup_error.h"

#include <vector>

namespace setup {

namespace {

constexpr uint32_t kStartupCommandSize = 8;
constexpr uint32_t kSurvivalBudgets = 0x02168D04;
constexpr uint32_t kSurvivalTableSize = 24;
// The six map lists of overlay 0, in the order of the file.
constexpr uint32_t kSurvivalLists[] = { 0x022F64FC, 0x022F652C, 0x022F6514, 0x022F64E4, 0x022F6544, 0x022F64CC };

void presentation_append(std::vector<uint8_t>& out, native_rom::ByteView bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace

void write_startup(const std::string& path, const native_rom::RegionList& arm9, const WorkerData& data)
{
    std::vector<uint8_t> file { 'K', 'E', 'S', '1' };
    for (const BootScript& script : parse_boot_scripts(data.text(kStartupListPath)))
        presentation_append(file,
            native_rom::read_region(arm9, script.address, static_cast<uint64_t>(script.count) * kStartupCommandSize));
    write_whole_file(path, file.data(), file.size());
}

void write_survival(const std::string& path, const native_rom::RegionList& arm9, const native_rom::Overlay& overlay0)
{
    std::vector<uint8_t> file { 'K', 'E', 'V', '1' };
    presentation_append(file, native_rom::read_region(arm9, kSurvivalBudgets, kSurvivalTableSize));
    const native_rom::RegionList overlay = overlay0.regions();
    for (uint32_t list : kSurvivalLists)
        presentation_append(file, native_rom::read_region(overlay, list, kSurvivalTableSize));
    if (!fixed_payload_matches(file, kSurvivalMagic, kSurvivalPayloadSize, "survival.bin"))
        throw SetupError("Unexpected KEVO Survival table data");
    write_whole_file(path, file.data(), file.size());
}

bool valid_survival(const std::string& path)
{
    return valid_fixed_payload(path, kSurvivalMagic, kSurvivalPayloadSize, "survival.bin");
}

} // namespace setup
