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
//   - the field effects: effect file and palette names (index 0), the CO power's cell list, the super power's
//     sprite animation and the special strike's sprite animation;
// and the portrait files, the wallpaper, the effect files and the special strike's files themselves into a ROM tree: a
// framed face with a CO-coloured background, and a plain wallpaper.
#pragma once

#include <cstdint>
#include <string>

namespace kit {

class RomTree;

class CutinArt {
public:
    // Writes the art into the presentation tables.
    static void bind();
    // Writes "syogun/<name>" of every CO into the tree.
    static void write_portraits(RomTree& tree);
    // The portrait file name of a CO.
    static std::string portrait_name(uint32_t co);
};

} // namespace kit
