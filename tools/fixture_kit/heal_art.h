// The heal presentation's art: the crystal's tiles ("bmap/06d", LZ77, 512 bytes: a 16 x 32 picture) and palette
// ("bmap/06e", 32 raw bytes), the obelisk's ("bmap/070", "bmap/071", the same sizes), and a sprite animation per kind
// that shows its picture for `frames` ticks and ends (offset form; one 16 x 32 cell standing on its point).
//
// The pictures are made to be told apart: the crystal a violet diamond, the obelisk a grey column with a red top.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"

#include <cstdint>

namespace kit {

struct HealArt {
    // The animation of either kind: its picture for `frames` ticks, then the end.
    static Bytes animation(uint16_t frames);
    // Writes the four files; `crystal` and `obelisk` choose which kinds' files are written.
    static void write_rom(RomTree& tree, bool crystal = true, bool obelisk = true);
};

} // namespace kit
