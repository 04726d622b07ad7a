// Factory pictures for the unit card tests: a 192-byte entry of factory_pictures naming its tile and palette
// files, and the contents of those files in the extracted ROM tree.
//
//   tiles    4,096 bytes: tile n filled with colour n mod 15 + 1
//   palette  64 bytes: the first set colour i = i | 1 << 10, the second set colour i = i << 5 | 2 << 10
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// One picture cell: attribute 0 (y, shape), attribute 1 (x, flips, size), attribute 2 (tile, second colour set).
using PictureCell = std::array<uint16_t, 3>;

// A factory_pictures entry: the tile-file name (under "/xinfo/"), the palette-file name (under "battle/") and the
// cells.
Bytes factory_picture_entry(
    const std::string& tiles, const std::string& palette, const std::vector<PictureCell>& cells);
Bytes factory_picture_tiles();
Bytes factory_picture_palette();

} // namespace kit
