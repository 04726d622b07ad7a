// Fuzzes the binding of the unit and terrain records of presentation.bin: whatever the area holds, every bound
// pointer lies in its table with the whole list its readers take, and a picture or palette in the picture area.
#include "fuzz/fuzz_require.h"
#include "game/shell/data/native_presentation.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// True when `pointer` is null or `need` bytes from it lie inside one of the tables a unit list may name.
bool list_inside(const uint8_t* pointer, size_t need)
{
    if (pointer == nullptr)
        return true;
    const struct {
        const uint8_t* table;
        size_t size;
    } tables[] = {
        { unit_terrain_bytes, sizeof(unit_terrain_bytes) },
        { presentation_tables.data_ov000_02350340, sizeof(presentation_tables.data_ov000_02350340) },
        { presentation_tables.data_ov000_02350360, sizeof(presentation_tables.data_ov000_02350360) },
        { presentation_tables.data_ov000_02350380, sizeof(presentation_tables.data_ov000_02350380) },
    };
    for (const auto& t : tables)
        if (pointer >= t.table && pointer < t.table + t.size && static_cast<size_t>(t.table + t.size - pointer) >= need)
            return true;
    return false;
}

bool in_pictures(const uint8_t* pointer)
{
    return pointer == nullptr
        || (pointer >= terrain_picture_bytes && pointer < terrain_picture_bytes + sizeof(terrain_picture_bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size != sizeof(unit_terrain_bytes))
        return 0;
    std::memcpy(unit_terrain_bytes, data, size);
    if (port_native_bind_unit_terrain() == 0)
        return 0;
    for (const UnitTypeStats& row : presentation_tables.Ov000_gUnitStats) {
        fuzz_require(list_inside(row.cargo_rules, kCargoRuleListSize));
        fuzz_require(list_inside(row.repair_list, kRepairListSize));
        fuzz_require(list_inside(row.second_list, 1));
    }
    for (uint32_t kind = 0; kind <= kTerrainKindCount; ++kind) {
        fuzz_require(in_pictures(presentation_tables.Ov000_gTerrainStats[kind % kTerrainKindCount].picture));
        fuzz_require(in_pictures(presentation_tables.Ov000_gTerrainStats[kind % kTerrainKindCount].palette));
        uint32_t pictureSize = 0;
        const uint8_t* palette = nullptr;
        const uint8_t* picture = port_terrain_photo(kind, kind % 7, &pictureSize, &palette);
        fuzz_require(in_pictures(palette));
        if (picture != nullptr)
            fuzz_require(picture + pictureSize <= terrain_picture_bytes + sizeof(terrain_picture_bytes));
    }
    return 0;
}
