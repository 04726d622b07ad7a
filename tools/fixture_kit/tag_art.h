// The kit's drawable tag transition art, written over the tag graphics of the loaded presentation data (after
// kit::CutinArt::bind(), whose portraits and palettes it shares):
//   - power_tag_font with its offsets and palette: every letter a striped bar on a 32-pixel cell;
//   - the three scene backgrounds (union, mixed, black), each in its own colour (kTagUnionColour, ...), the frame
//     and detail layers, the gauge, digit and bar tiles with their palettes, the spark tiles, the change layers and
//     the thunder layers: plain tiles in bands of rows;
//   - the cell lists of the lower bodies, caps, bar and digits, and a lower-body file name for every CO;
// and the lower-body files themselves into a ROM tree.
#pragma once

#include <cstdint>
#include <string>

namespace kit {

class RomTree;

// Colour 1 of each scene background (BGR555).
inline constexpr uint16_t kTagUnionColour = 0x7C00; // blue
inline constexpr uint16_t kTagMixColour = 0x03E0; // green
inline constexpr uint16_t kTagBlackColour = 0x001F; // red

class TagArt {
public:
    // Writes the art into the presentation tables.
    static void bind();
    // Writes "syogun/<name>" of every CO's lower body into the tree.
    static void write_lower_bodies(RomTree& tree);
    // The lower-body file name of a CO.
    static std::string lower_name(uint32_t co);
};

} // namespace kit
