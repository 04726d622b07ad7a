// The boot scenes' art in the extracted ROM tree ("quillsen"): the three logos, the picture scene's upper and lower
// backgrounds and skip icon, the quad scene's background, affine picture and two bitmaps, and the four photos, at
// the sizes the boot scenes read.
//
// The pictures are made to be told apart in a golden: logo 0 is a warm ring of diamonds, logos 1 and 2 bands of
// stripes in blues and greens, the picture's upper background a lattice with holes (the photo shows through), the
// lower background a checker with the skip icon's cross at its corner, the quad's background diagonal stripes, the
// affine picture a ring of coloured squares, bitmap A circles and bitmap B bars, and each photo a gradient of its
// own hue with a frame. With them the opening scenes' textures and texture palettes, their characters, maps, blocks
// and palettes ("r10".."r45", the names the kit's intro data gives them), in "pelmar" their eight wallpapers
// "res_wall_...", and in "syogun" the pictures of the commanders they show (12, 14 and 20 to 25, "kitintro<n>": a
// 64 x 96 bust in the portrait cells of the kit's intro data).
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kit {

// Every file of the boot art as written (LZ77 files compressed), by path below the tree's root.
std::vector<std::pair<std::string, Bytes>> boot_art_files();
// The decoded contents of one boot file by its name in "quillsen" ("075" gives the 16,384 affine tile bytes);
// std::out_of_range for a name the boot art does not have.
Bytes boot_art_contents(const std::string& name);
// Writes the boot art into the tree.
void write_boot_art(RomTree& tree);
// The path below the tree's root of the picture of commander `co` that the opening scenes show ("syogun/kitintro<co>").
std::string boot_portrait_path(uint32_t co);
// Names the opening scenes' commander pictures in a copy of the presentation record `co_info_body_files` (28 rows
// of two 48-byte names; each commander's first name).
void put_intro_co_names(Bytes& co_info_body_files);

} // namespace kit
