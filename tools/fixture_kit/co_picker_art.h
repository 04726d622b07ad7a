// The campaign CO picker's art in the kit: the panel tiles "pelmar/res_syogunselect_lang_E" (4,096 bytes of 4-bit
// tiles) and the picker resource "pelmar/res_syogunselect" (1,602 bytes: the no-CO plate and the eight slot badges,
// their palette, the normal and hard panel maps, the panel's three palette banks and the two army column blocks),
// and the miniature's second cell table "bmap/002".
//
// The pictures are made to be told apart in a golden: the panel is a dark frame around a lighter field with the
// header band in stripes (the hard map's field a second shade); an army column is a frame in its palette bank with
// the army's number tiles in its first two rows; the plate is a grey box with a white bar; badge s is a square of
// colour 3 + s with a dark border.
#pragma once

namespace kit {

class RomTree;

// Writes the two picker files and "bmap/002" (the same cell table as "bmap/003").
void write_co_picker_rom(RomTree& tree);

} // namespace kit
