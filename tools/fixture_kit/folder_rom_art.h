// ROM-tree art of a whole data folder that the game program runs on, under the names the default factory.bin gives
// (kit::FactoryBuilder):
//   - unit move animations of every unit type: "mu/move/u<type>_0" the cell file, "mu/move/u<type>_<style>" the
//     tile file of styles 1..5; one 16 x 16 sprite per direction, a different colour index per style;
//   - factory pictures of every unit type: "xinfo/unit<type>_<picture>" (LZ77) the tiles and
//     "battle/pal<type>_<picture>" the palettes of pictures 0..4 (kit::factory_picture_tiles and _palette);
//   - the front end's title and menu art with every wallpaper (kit::write_front_art).
#pragma once

#include "tools/fixture_kit/rom_tree.h"

namespace kit {

// Writes these sets into the tree.
void write_folder_rom_art(RomTree& tree);

// The art of the ROM tree of the kit's prepared folder ("kest_fixture prepared-folder") beside the rules data's own
// files (kit::RulesDataFiles::write_rom): these sets, the battle cutscene's assets, the explosion pictures, the
// Combat screen's art and the campaign ending's pictures.
void write_prepared_folder_art(RomTree& tree);

} // namespace kit
