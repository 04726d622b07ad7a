// The Design Room's invented interface art in a ROM tree: the toolbar pictures ("mapedit/000", LZ77, 16 pictures of
// 32 x 32 at 4 bits a pixel), the object palette ("mapedit/001", two palettes of 16 BGR555 colours), the army
// buttons ("mapedit/002", LZ77: five framed 16 x 16 blocks of colours 2..6, one per owner), the labels and their
// cells ("mapedit/004", LZ77, and "mapedit/005"), the cards and their cells ("mapedit/009", LZ77, and
// "mapedit/00a"), the upper wallpaper ("mapedit/006" tiles and "mapedit/007" map, both LZ77, "mapedit/008" palette)
// and the help's icons ("mapedit/00b", LZ77, and "mapedit/00c": five framed 16 x 16 blocks of colours 2..6), each of
// the size the room reads.
//
// The pictures are drawn to be told apart in a golden: toolbar picture p has a dark frame, a fill of colour 2 + p % 7
// (pictures 8 and up, the highlighted ones, are filled with colour 15) and p + 1 short bars at its top; label cell 0
// is a 32 x 16 block, card cells 0 and 1 are 32 x 32 blocks of two shades; the wallpaper is diagonal stripes on
// a backdrop (palette colour 0) with every fourth tile row left transparent.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"

namespace kit {

void write_design_room_art(RomTree& tree);
// The name entry's art (written by write_design_room_art too): "quillsen/055" an empty map, "quillsen/059".."05b"
// three 64 x 16 button blocks of colours 2..4 as cells 0..2 centred on their origin, "quillsen/056".."058" an 8 x 16
// caret block of colour 4 as cell 0, both with the object palette's first 16 colours.
void write_name_entry_art(RomTree& tree);
// The CO colour room's art (written by write_design_room_art too): "quillsen/03a".."043". The grid rows sit on
// framed panels in five tints, the upper frame is the selector skin's nine-slice round tile rows 17..21, the palette
// page a grey band behind the button arc, button n (0..7) a swatch of its own hue and button 8 a checker.
void write_co_colour_room_art(RomTree& tree);

// The toolbar pictures as decoded (8,192 bytes), and the object palette (64 bytes).
Bytes design_toolbar_pictures();
Bytes design_object_palette();

} // namespace kit
