#include "tools/fixture_kit/smoke_battle.h"

#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/map_catalog_writer.h"

#include <string>

namespace kit {

namespace {

// The map as a picture, one character per cell (battle_builder's alphabet): '1' and '2' are the players'
// headquarters.
const char* const kSmokeMap[] = {
    "1.........",
    "..2.....M.",
    "......FFM.",
    "......FF..",
    "==========",
    "..........",
    "......C...",
    "..........",
};
constexpr uint32_t kWidth = 10;
constexpr uint32_t kHeight = 8;
// The catalog row of the direct battle.
constexpr uint32_t kSmokeMapRow = 1;
// The damage chart's weapon rows.
constexpr uint32_t kChartRows = 2;

uint16_t cell_code(char cell)
{
    if (cell == '1' || cell == '2')
        return property_code(kHq, static_cast<uint32_t>(cell - '0'));
    return property_code(picture_kind(cell), 0);
}

} // namespace

Bytes smoke_battle_map()
{
    ByteWriter w;
    w.u8(kWidth).u8(kHeight);
    for (const char* row : kSmokeMap)
        for (uint32_t x = 0; x < kWidth; ++x)
            w.u16(cell_code(row[x]));
    return w.take();
}

void put_smoke_battle(CombatData& combat)
{
    MapCatalog& catalog = combat.files().catalog;
    catalog.set_u32(kSmokeMapRow, map_row::kMapData, catalog.add_map(smoke_battle_map()));
    for (uint32_t row = 0; row < kChartRows; ++row)
        combat.chart(kFoot, row, kFoot, kSmokeFootDamage);
}

} // namespace kit
