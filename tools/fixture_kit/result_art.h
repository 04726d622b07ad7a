// The battle result screen's art: its presentation tables (the faces', portraits' and wallpapers' file rows of every
// CO, the cell lists, the name images, the win and lose banners, the caption letters, the two decoration layers, the
// statistics frames and both digit strips) and its ROM files (one happy face, one sad face, one portrait and one
// wallpaper that every CO shares; each CO draws them in its own colours).
//
// The pictures are made to be told apart in a golden: a happy face is a round head with a smile, a sad one a
// square head with a frown; the portrait a tall figure; the banners bands across the middle of each screen (the win
// band wide, the lose band narrow); the caption letters hollow blocks; the digits seven-segment figures (6 pixels wide
// in their 8-pixel cells, 10 in the 16-pixel ones).
#pragma once

#include "tools/fixture_kit/rom_tree.h"

namespace kit {

class PresentationWriter;

// The ROM paths of the shared files (below "syogun/") and the wallpaper's path row.
inline constexpr char kResultHappyFile[] = "kitresult_happy";
inline constexpr char kResultSadFile[] = "kitresult_sad";
inline constexpr char kResultPortraitFile[] = "kitresult_portrait";
inline constexpr char kResultWallFile[] = "syogun/kitresult_wall";

// Writes the screen's tables into the presentation records.
void put_result_art(PresentationWriter& presentation);
// Writes the faces, the portrait and the wallpaper into the tree.
void write_result_art(RomTree& tree);

} // namespace kit
