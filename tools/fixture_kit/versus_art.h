// The Versus screens' art and tables: the setup panel file "pelmar/res_versus" (2,092 bytes: an LZ77 stream of 128
// tiles, the players' palettes at 1,276, the CO-page panels at 1,436 and 1,632 and the rules-page panel at 1,944),
// the COs' medium portraits "syogun/v01".."syogun/v27" (LZ77, 576 bytes each) with their names in the presentation
// table port_co_medium_names, and the field tables the screens read: the CO pick order, the rules rows' positions
// and the minimap tables.
//
// The pictures are made to be told apart in a golden: a panel is a frame of colour 1 around rows of colour 2 with a
// lighter band of player-number tiles (on the rules page the panel's top two rows); a portrait is a head of colour 3 on
// a body of colour 2; the minimap gives every terrain kind its own tile, with owners 1..4 in the four army colours.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kit {

// The panel file's armies (palettes at 1,276 + 32p for p 0..4, army 5's the last before the CO-page map).
inline constexpr uint32_t kVersusPanelArmies = 5;
// The player-number tiles: army p's four are kVersusNumberTile + 4p and the next three; a dot of such a tile (pixel
// x, y of the 8 x 8 tile with versus_number_dot) has colour kVersusNumberColour + p, its other pixels colour 2.
// Colours 4..8 are the same in every army's palette. The maps hold tiles kVersusNumberTile and kVersusNumberTile + 1
// in their number entries, the drawing adds 4p.
inline constexpr uint32_t kVersusNumberTile = 4;
inline constexpr uint32_t kVersusNumberTilesPerArmy = 4;
inline constexpr uint32_t kVersusNumberColour = 4;
constexpr bool versus_number_dot(uint32_t x, uint32_t y)
{
    return (x + y) % 3 == 0;
}
// The rules-page panel map (at byte 1,944): entries a row and rows; its number tiles in entries 3 and 4 of rows 1 and
// 0, the top two rows of the panel, which are the last two stored (the map is stored bottom row first).
inline constexpr uint32_t kVersusRulesPanelColumns = 8;
inline constexpr uint32_t kVersusRulesPanelRows = 9;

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
