// The skill editor's art in the kit: its frame layer (a dark panel with light borders around the header, the skill
// grid and the info row), the 97 skill icons (icon 0 an empty frame drawn in colour 12, icon n a framed square
// whose inner colour and mark vary with n) with their palette, and the ROM file whose bytes 344..375 are the slot
// frame's cycle colours.
#pragma once

#include "tools/fixture_kit/bytes.h"

namespace kit {

class PresentationWriter;
class RomTree;

// Writes force_rank_tiles, force_rank_map, force_rank_palette, force_rank_skill_icons and force_rank_skill_palette.
void put_skill_editor_art(PresentationWriter& presentation);
// Writes "pelmar/res_skilledit" (400 bytes, a blue-to-white ramp of 16 colours at 344).
void write_skill_editor_rom(RomTree& tree);

} // namespace kit
