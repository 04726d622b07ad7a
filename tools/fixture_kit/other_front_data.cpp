#include "tools/fixture_kit/other_front_data.h"

#include "tools/fixture_kit/boot_art.h"

namespace kit {

namespace {

// The Versus rows, and the armies a catalogue row can have.
constexpr uint32_t kVersusRows = 187;
constexpr uint32_t kArmies = 4;
// The commander of the last opening scene that shows one.
constexpr uint32_t kLastOpeningCo = 25;
// The headquarters byte of an army a map does not have.
constexpr uint32_t kNoHeadquarters = 255;

// `players` armies for row `id`, army a with its headquarters where the site map has it, at (2a, a).
void set_players(MapCatalog& catalog, uint32_t id, uint32_t players)
{
    catalog.set_u16(id, map_row::kPlayerCount, players);
    for (uint32_t army = 0; army < kArmies; ++army) {
        catalog.set_u8(id, map_row::kHeadquarters + 2 * army, army < players ? 2 * army : kNoHeadquarters);
        catalog.set_u8(id, map_row::kHeadquarters + 2 * army + 1, army < players ? army : kNoHeadquarters);
    }
}

} // namespace

void put_other_front_catalog(MapCatalog& catalog)
{
    // Every other Versus map has 2 armies (the rows of 2 keep their headquarters: map 1's are the smoke battle's).
    for (uint32_t id = 1; id <= kVersusRows; ++id)
        if (catalog.u16(id, map_row::kPlayerCount) != 2)
            set_players(catalog, id, 2);
    const uint32_t sites = catalog.add_map(versus_site_map());
    set_players(catalog, kOtherFrontThreePlayerMap, 3);
    set_players(catalog, kOtherFrontFourPlayerMap, 4);
    catalog.set_u32(kOtherFrontThreePlayerMap, map_row::kMapData, sites);
    catalog.set_u32(kOtherFrontFourPlayerMap, map_row::kMapData, sites);
    catalog.set_u16(kOtherFrontMovedMap, map_row::kCategory, kOtherFrontMovedCategory);
}

void put_other_front_boot(RomTree& tree)
{
    tree.add_raw(boot_portrait_path(kLastOpeningCo), Bytes {});
}

} // namespace kit
