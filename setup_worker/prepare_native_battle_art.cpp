#include "setup_worker/prepare_native_battle_art.h"

#include "setup_worker/layout_lists.h"
#include "setup_worker/prepared_files.h"
#include "setup_worker/setup_error.h"

#include <vector>

namespace setup {

namespace {

constexpr uint32_t kCargoDirections = 0x022DB6A4;
constexpr uint32_t kCargoSize = 16;
constexpr size_t kCpuTableCount = 10;

std::vector<uint8_t> battle_art_tables(const std::vector<DataTable>& tables, const native_rom::RegionList& arm9)
{
    std::vector<uint8_t> payload;
    for (const DataTable& table : tables) {
        const native_rom::ByteView bytes = native_rom::read_region(arm9, table.address, table.size);
        payload.insert(payload.end(), bytes.begin(), bytes.end());
    }
    return payload;
}

} // namespace

std::string effect_list_path(const std::string& kind)
{
    return "ports/runtime/" + kind + "_data_layout.txt";
}

void write_effect_file(const std::string& path, const std::string& kind, const char* magic,
    const native_rom::RegionList& arm9, const WorkerData& data)
{
    write_blob(path, magic, battle_art_tables(parse_effect_tables(data.text(effect_list_path(kind))), arm9));
}

void write_cargo(const std::string& path, const native_rom::Overlay& overlay0)
{
    const native_rom::ByteView bytes = native_rom::read_region(overlay0.regions(), kCargoDirections, kCargoSize);
    write_blob(path, "KEG1", std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void write_cpu(const std::string& path, const native_rom::RegionList& arm9, const WorkerData& data)
{
    const std::vector<DataTable> tables = parse_cpu_tables(data.text(kCpuListPath));
    if (tables.size() != kCpuTableCount)
        throw SetupError("Invalid CPU data layout");
    write_blob(path, "KEI1", battle_art_tables(tables, arm9));
}

} // namespace setup
