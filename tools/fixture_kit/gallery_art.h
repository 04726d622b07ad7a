// The art of the front end's Gallery and Sound Room in the extracted ROM tree, at the sizes and offsets the screens
// read.
//
// Gallery: the page-number digits ("quillsen/04f" tiles, "quillsen/050" the 236-byte cell-list table,
// "quillsen/051" their palette, which the locked placeholder shares); digit d is a seven-segment figure 8 x 16 from
// tile 2d, the label a 32 x 16 box of tiles 20..27, and the zero's list holds a second piece (an 8 x 8 block at x 10)
// that the screen leaves out. The ten illustrations ("quillsen/01c".."quillsen/038"): tiles of concentric rings in
// colour 1 + page mod 15, a map that shows tile 1 in bank (column + page) mod banks, with a band of tile 2 on rows
// 0..3 and of tile 3 on rows 28..31, so that a vertical scroll shows. The placeholder ("quillsen/052" tiles,
// "quillsen/053" and "quillsen/054" maps): a cross of tile 1 (054: a frame instead). The three rank wallpapers
// ("pelmar/res_totalrank_wall1".."3") hold stripes of 4-bit tiles, a 32 x 24 map and ten palettes at their fixed
// offsets.
//
// Sound Room: the lower frame's map ("quillsen/04e", a window from column 4 to 27 and row 6 to 23 of the skin's
// frame tiles), the loudspeaker body (a rounded box) and cone (rings) with their palette, the play button (a
// triangle) and stop button (a square), the title bar (three 64 x 32 pieces: a bar of colour 1 with a colour 2
// border) and its palette, the meter tiles (tile t a block of colour t) and their palette.
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <string>
#include <utility>
#include <vector>

namespace kit {

// The Gallery's files as written (LZ77 files compressed).
std::vector<std::pair<std::string, Bytes>> gallery_art_files();
// The Sound Room's files as written.
std::vector<std::pair<std::string, Bytes>> sound_room_art_files();

} // namespace kit
