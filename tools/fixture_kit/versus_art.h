// The Versus screens' art and tables: the setup panel file "pelmar/res_versus" (2,092 bytes: an LZ77 stream of 128
// tiles, the players' palettes at 1,276, the CO-page panels at 1,436 and 1,632 and the rules-page panel at 1,944),
// the COs' medium portraits "syogun/v01".."syogun/v27" (LZ77, 576 bytes each) with their names in the presentation
// table port_co_medium_names, and the field tables the screens read: the CO pick order, the rules rows' positions
// and the minimap tables.
//
// The pictures are made to be told apart in a golden: a panel is a frame of colour 1 around rows of colour 2 with a
// lighter band of player-number tiles; a portrait is a head of colour 3 on a body of colour 2; the minimap gives
// every terrain kind its own tile, with owners 1..4 in the four army colours.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kit {

// The rules rows' positions (x and y of rows 0..8).
inline constexpr uint8_t kVersusRowX[9] = { 16, 80, 144, 16, 80, 144, 16, 80, 144 };
inline constexpr uint8_t kVersusRowY[9] = { 24, 24, 24, 80, 80, 80, 136, 136, 136 };

// The panel file and the portraits, by ROM path (as written).
std::vector<std::pair<std::string, Bytes>> versus_art_files();
// The medium-portrait name of CO 1..27 ("v01".."v27").
std::string versus_portrait_name(uint32_t co);
// The presentation table of the portrait names: 28 entries of 4 bytes, entry 0 empty.
Bytes versus_medium_names();
// The field tables of the Versus and War Room screens, by name.
std::vector<std::pair<std::string, Bytes>> versus_field_tables();

} // namespace kit
