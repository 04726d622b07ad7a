// The kit's drawable power cut-in art, written over the cut-in graphics of the loaded presentation data (after
// kit::BattleData::load() or kit::CombatData::bind()), so that the CO power band can be looked at:
//   - power_break_resource: band tiles (a striped band across rows 40..151 of the screen, transparent above and
//     below), the band maps of both kinds of army, and five army palettes (colour 0 the backdrop, 1..3 the band);
//   - power_break_font with its offsets and palette: the kit's readable letters doubled to 16 x 32, and
//     power_alphabet "A..Z a..z 0..8 space - '";
//   - power_portrait_oam (one 64 x 64 sprite below the origin), a portrait file name for every CO and each CO's
//     palette (port_co_palettes);
//   - the super power's pieces: banner, band strip, edge sprites and their animation, the change layer, and a
//     wallpaper file name for every CO;
//   - the swap view's caption glyphs (power_change_font), caption layer and army colours (power_change_resource);
//   - the field effects: the names of the nine effect files and palettes, the CO power's cell list, the super
//     power's sprite animation and the special strike's sprite animation;
// and the portrait files, the wallpaper, the effect files and the special strike's files themselves into a ROM tree: a
// framed face with a CO-coloured background, and a plain wallpaper.
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kit {

class PresentationWriter;
class RomTree;

class CutinArt {
public:
    // Writes the art into the presentation tables.
    static void bind();
    // Writes "syogun/<name>" of every CO into the tree, and the effect files and the special strike's files.
    static void write_portraits(RomTree& tree);
    // The portrait file name of a CO.
    static std::string portrait_name(uint32_t co);
    // The names of field-effect file and palette file `index` (0..8) in the tree.
    static std::string effect_file_name(uint32_t index);
    static std::string effect_palette_name(uint32_t index);
    // Effect file k holds 128 tiles all of colour index field_effect_colour_index(k) (1 + k); entry e (1..15) of
    // palette file k is field_effect_colour(k, e) (BGR555: red e, green 3k, blue 31), so that a cell effect's colour
    // names both files.
    static uint32_t field_effect_colour_index(uint32_t file);
    static uint16_t field_effect_colour(uint32_t palette, uint32_t entry);
    // The art of bind() as a data folder holds it: the cut-in's and field effects' records of presentation.bin
    // (the CO palettes and wallpaper rows left to the folder's other art) written into `writer`, and the field
    // effects' tables of field_v3.bin (name, bytes).
    static void put_presentation(PresentationWriter& writer);
    static std::vector<std::pair<std::string, Bytes>> field_tables();
};

} // namespace kit
