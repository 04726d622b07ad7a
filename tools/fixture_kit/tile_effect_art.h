// The ROM-tree art of the tile effects (explosions over map cells, such as a destroyed unit's) under the directory
// and file names of the kit's default tilefx.bin: for each group of effect kinds an LZ77 texture of the main view,
// an LZ77 texture of the flat view and a raw 32-byte palette. The contents are invented: 16 tiles of one colour
// with a frame of another per group.
//     kit::RomTree tree(folder.files_dir());
//     kit::write_tile_effect_art(tree);
#pragma once

#include "tools/fixture_kit/rom_tree.h"

namespace kit {

void write_tile_effect_art(RomTree& tree);

} // namespace kit
