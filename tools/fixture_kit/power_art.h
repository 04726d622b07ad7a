// The kit's drawable CO panel art, written over the power graphics of the loaded presentation data (after
// kit::BattleData::load()), so that the panels and the power HUD can be looked at:
//   - power_tiles: the panel frame (tiles 0..7, a 32 x 16 end piece, and 60..63, a 32 x 8 lower strip, each drawn
//     mirrored for the right half), the small stars (8..11: empty, a quarter, a half, full), the large stars (12..19,
//     8 x 16 each, same order), the coin (20), the digits 0..9 (22..31) and the three badges (32, 42, 56: CO power,
//     super power, tag power);
//   - the cell lists of the frame, faces, coin, stars and badges; the bounce curve; the cycling colours;
//   - five army palettes (colour 2 the army's, colour 15 the star fill that cycles);
//   - a face for each CO (hair colour by CO id) and its palette;
//   - the upper screen's 8 x 16 digits and their palette.
// The art stays until the presentation data is loaded again.
#pragma once

#include <cstdint>

namespace kit {

// Colour indexes of the panel palettes.
inline constexpr uint8_t kPanelBorder = 1;
inline constexpr uint8_t kPanelFill = 2;
inline constexpr uint8_t kPanelDigit = 3;
inline constexpr uint8_t kPanelCoin = 4;
inline constexpr uint8_t kPanelSuperBadge = 5;
inline constexpr uint8_t kPanelTagBadge = 6;
inline constexpr uint8_t kPanelStarOutline = 7;
inline constexpr uint8_t kPanelStarFill = 15;

class PowerArt {
public:
    // Writes the art into the presentation tables.
    static void bind();
};

} // namespace kit
