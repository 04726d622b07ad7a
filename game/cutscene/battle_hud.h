// The battle cutscene's HUD: per side the frame, the HP digit, the HP gauge, the terrain label with its stars and the
// CO portrait, laid out as a 32 x 32 tiled map from the pieces of the HUD file ("res_battle") and rendered over the
// scene, then the divider between the two halves.
#pragma once

#include <cstdint>

// What one HUD frame shows.
struct BattleHudInput {
    const uint8_t* resource; // the HUD file, raw
    uint64_t resourceSize;
    const uint8_t* tiles; // 16,384 bytes of 4-bit tiles (the file's tiles and the portraits)
    const uint16_t* armyPalettes[2]; // 16 colours each: HUD palettes 8 and 9
    const uint16_t* portraitPalettes[2]; // 16 colours each or null: HUD palettes 10 and 11
    uint32_t shownHp[2];
    uint32_t terrainStars[2]; // ten per star
    uint32_t air[2]; // the side is air: its HUD stands at row 18
    uint32_t reactionStarted; // the outcome portraits replace the ones before the fight
};

// Lays out the HUD map of both sides (32 x 32 entries).
void battle_hud_layout(const BattleHudInput& input, uint16_t map[32 * 32]);
// Lays out, renders and copies the HUD over the screen (colour 0 is transparent), then paints the divider.
// 0, or -1 after the fault "battle HUD render failed" (`failed` set).
int battle_hud_draw(const BattleHudInput& input, uint32_t* pixels);
// Clears the HUD's buffers.
void port_battle_hud_reset();
