// The front end's art in the extracted ROM tree: the title's layers, logo, prompt and notice strip, the menu's
// labels, palettes and band, the menu wallpaper's base layers and the 31 wallpapers, the selector skin, the touch
// icons, the mode-heading letters and the medals, the Gallery's and the Sound Room's art (gallery_art.h), all at the
// sizes and offsets the front end reads.
//
// The pictures are made to be told apart in a golden: the title's back layers are diagonal bands in blues, the front
// layers rows of rounded clouds, the logo a wide ring with a bar through it in warm colours, the prompt a bar of
// blocks across the lower screen, the notice strip a dotted line. The selector skin's frame tiles and the popup
// palette ("bmap/09f", "bmap/0a0") are the battle menus' (kit::BattleMenuArt), which a whole folder writes; the
// control tiles come from the battle art (art_data_ov000_022cf9b0_u8).
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kit {

struct FrontArt {
    FrontArt();

    // Decoded contents, by ROM path (raw files as they are written, LZ77 files before compression); the combined
    // files are built from their parts by write_rom.
    std::vector<std::pair<std::string, Bytes>> lz77_files;
    std::vector<std::pair<std::string, Bytes>> raw_files;

    // Every file of the front end's art as written (not the battle menus' frame tiles and palette), with the 31
    // wallpapers or the default one alone.
    std::vector<std::pair<std::string, Bytes>> files(bool every_wallpaper) const;
};

// Writes the front end's art into the tree (made once per process), with every wallpaper or the default one alone.
void write_front_art(RomTree& tree, bool every_wallpaper = true);

// The combined files on their own, for tests that damage one part.
Bytes front_menu_resource(); // "pelmar/res_modemenu", exactly 1,116 bytes
Bytes front_menu_labels(); // "pelmar/res_modemenu_lang_E"
Bytes front_wall_base(); // "pelmar/res_wall_base"

} // namespace kit
