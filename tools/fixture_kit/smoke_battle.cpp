#include "tools/fixture_kit/smoke_battle.h"

#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/turn_data.h"

#include <string>

namespace kit {

namespace {

// The map as a picture, one character per cell (battle_builder's alphabet): '1' and '2' are the players'
// headquarters, 'b' and 'd' their bases.
const char* const kSmokeMap[] = {
    "1b..d.....",
    "..2.....M.",
    "......FFM.",
    "......FF..",
    "==========",
    "..........",
    "......C...",
    "..........",
};
const char* const kOtherSmokeMap[] = {
    "..........",
    "........M.",
    "......FFM.",
    "......FF..",
    "==========",
    ".2........",
    "......C.1.",
    "d........b",
};
constexpr uint32_t kWidth = 10;
constexpr uint32_t kHeight = 8;
// The catalog row of the direct battle.
constexpr uint32_t kSmokeMapRow = 1;
// Bit 7 of a row byte.
constexpr uint32_t kRowByteHighBit = 0x80;
// The damage chart's weapon rows.
constexpr uint32_t kChartRows = 2;

const char* const* smoke_rows(SmokeBattleForm form)
{
    return form == SmokeBattleForm::Other ? kOtherSmokeMap : kSmokeMap;
}

uint16_t smoke_cell_code(char cell)
{
    if (cell == '1' || cell == '2')
        return property_code(kHq, static_cast<uint32_t>(cell - '0'));
    if (cell == 'b' || cell == 'd')
        return property_code(kBase, cell == 'b' ? 1 : 2);
    return property_code(picture_kind(cell), 0);
}

} // namespace

Bytes smoke_battle_map(SmokeBattleForm form)
{
    ByteWriter w;
    w.u8(kWidth).u8(kHeight);
    const char* const* rows = smoke_rows(form);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            w.u16(smoke_cell_code(rows[y][x]));
    return w.take();
}

SmokeHomeCells smoke_battle_home_cells(SmokeBattleForm form)
{
    SmokeHomeCells cells {};
    const char* const* rows = smoke_rows(form);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            if (rows[y][x] == '1' || rows[y][x] == '2') {
                cells.x[rows[y][x] - '1'] = static_cast<uint8_t>(x);
                cells.y[rows[y][x] - '1'] = static_cast<uint8_t>(y);
            }
    return cells;
}

void put_smoke_battle(CombatData& combat, SmokeBattleForm form)
{
    MapCatalog& catalog = combat.files().catalog;
    catalog.set_u32(kSmokeMapRow, map_row::kMapData, catalog.add_map(smoke_battle_map(form)));
    const SmokeHomeCells home = smoke_battle_home_cells(form);
    for (uint32_t player = 0; player < 2; ++player) {
        catalog.set_u8(kSmokeMapRow, map_row::kHeadquarters + 2 * player, home.x[player]);
        // Bit 7 over the row: the map count ORs this byte into the headquarters y byte whole, and the row is its low
        // 7 bits, so a reader of the whole byte shows.
        catalog.set_u8(kSmokeMapRow, map_row::kHeadquarters + 2 * player + 1, home.y[player] | kRowByteHighBit);
    }
    const bool other = form == SmokeBattleForm::Other;
    catalog.set_u32(kSmokeMapRow, map_row::kPredeployed,
        catalog.add_list(PredeployedList()
                             .player(1)
                             .unit(other ? 7 : 0, other ? 6 : 2, kFoot)
                             .unit(other ? 8 : 1, other ? 5 : 2, kTank)
                             .unit(other ? 9 : 0, other ? 6 : 3, kArtillery)
                             .unit(other ? 9 : 1, other ? 5 : 3, kFighter)
                             .player(2)
                             .unit(other ? 2 : 5, other ? 5 : 1, kFoot)
                             .unit(other ? 1 : 5, other ? 6 : 2, kTank)
                             .unit(other ? 0 : 6, other ? 5 : 1, kArtillery)
                             .unit(other ? 2 : 4, other ? 6 : 2, kScout)
                             .take()));
    const uint8_t damage = other ? kOtherSmokeFootDamage : kSmokeFootDamage;
    for (uint32_t row = 0; row < kChartRows; ++row)
        combat.chart(kFoot, row, kFoot, damage);
}

} // namespace kit
