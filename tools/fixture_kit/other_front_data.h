// The other front data of a prepared folder (kest_fixture prepared-folder --other-front-data DIR), on which the
// self-check runs that walk the Versus map list must still reach their battles, and the boot run must fail:
//   - a Versus catalogue whose first tab holds only 2-player maps: its one 3-player map is the eleventh entry of the
//     third tab (the second column of the two-screen grid) and its one 4-player map lies on the second page of the
//     last tab, both on the site map (a headquarters, a base and a city of each army); map 10 sits in category 7,
//     which the two-map list leaves out, so maps 1 and 10 are no two-map pair there;
//   - boot data whose last opening commander's picture is empty, so the opening scene that shows it fails.
//     kit::put_other_front_catalog(files.catalog);
//     kit::put_other_front_boot(tree);   // after the folder's ROM-tree art
#pragma once

#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/rom_tree.h"

#include <cstdint>

namespace kit {

// The catalogue's only maps of 3 and of 4 players.
inline constexpr uint32_t kOtherFrontThreePlayerMap = 72;
inline constexpr uint32_t kOtherFrontFourPlayerMap = 138;
// The map that leaves the two-map list, and the category it takes.
inline constexpr uint32_t kOtherFrontMovedMap = 10;
inline constexpr uint32_t kOtherFrontMovedCategory = 7;

// Makes the standard Versus rows 1..187 of `catalog` the other front data's.
void put_other_front_catalog(MapCatalog& catalog);
// Empties the opening commander picture of the boot art in `tree`.
void put_other_front_boot(RomTree& tree);

} // namespace kit
