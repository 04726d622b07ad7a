// Invented unit icon art and flat-view cell tables: the presentation.bin records that the map view's unit icons
// and terrain rows read, with values chosen so that each rule leaves a different entry.
//
//   entry bases        acted 0xB1E1, players 1..4 0xC1E1, 0xD1E1, 0xE1E1, 0xF1E1 (tile 481 = byte 15,392 / 32)
//   icon index         colour slot s, type t: (t + 2 (s - 1)) mod 34; the first icon tile is four times it
//   HP digits          displayed HP 1..9 have one; 0 and 10 have none (-1)
//   ground entries     code c, corner i (top-left, top-right, bottom-left, bottom-right): tile (4c + i) mod 1024,
//                      the top-right corner of an odd code flipped horizontally (0x400)
//   overhang entries   code c, corner i: tile (512 + 4c + i) mod 1024, the bottom-right corner flipped vertically
//   mountain variants  code 40 + n for variant n
//   unseen codes       kind 6 (city) shows code 6 (the unowned city), kind 3 names code 99 (mountains ignore it),
//                      every other kind keeps its code (0)
//   column offsets     screen column c: 2c for c < 16, else 1024 + 2 (c - 16)
//   army palettes      row r, colour i: 32 r + i
//   icon tiles         byte n: n mod 251;  badge tiles byte n: (7n + 3) mod 256
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kit {

inline constexpr uint16_t kIconBaseActed = 0xB1E1;
inline constexpr uint16_t kIconBase[5] = { 0xB1E1, 0xC1E1, 0xD1E1, 0xE1E1, 0xF1E1 };
inline constexpr uint32_t kIconIndexCount = 34;

// The records (presentation.bin name, bytes of the record's full size) of the unit icon art.
std::vector<std::pair<std::string, Bytes>> unit_icon_art_records();

} // namespace kit
