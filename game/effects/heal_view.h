// The heal presentation of the black crystals and the black obelisk at the start of an invader turn: for each one
// still standing, in list order, the camera goes to the centre of its heal area, its sprite plays there with its
// sound, and on the 40th frame the invader units of the area are repaired, rearmed and refuelled. One task under the
// effect root runs the whole sequence and ends when no object is left.
#pragma once

#include "game/effects/sprite_anim.h"

#include <cstdint>

// Sounds of the crystal's and the obelisk's heal.
inline constexpr uint32_t kSoundCrystalHeal = 175;
inline constexpr uint32_t kSoundObeliskHeal = 176;
// The frame (counted from the first frame after the camera stopped) on which the area is healed.
inline constexpr int32_t kHealFrame = 40;
// The art: tiles and palette of the crystal and of the obelisk in the ROM tree's "bmap" folder.
inline constexpr const char* kHealArtDirectory = "bmap";
inline constexpr const char* kCrystalHealTiles = "06d";
inline constexpr const char* kCrystalHealPalette = "06e";
inline constexpr const char* kObeliskHealTiles = "070";
inline constexpr const char* kObeliskHealPalette = "071";
// Where the art goes in the effect layer: tile 404 of the tile area, OBJ palette 5.
inline constexpr uint32_t kHealTile = 404;
inline constexpr uint32_t kHealPalette = 5;
// The window of projected points the sprite is drawn in; outside it the sprite only advances.
inline constexpr int32_t kHealDrawLeft = -64;
inline constexpr int32_t kHealDrawRight = 319;
inline constexpr int32_t kHealDrawTop = -64;
inline constexpr int32_t kHealDrawBottom = 255;

// Starts the presentation when the battle animations are on, the effect layer is ready, a crystal or obelisk stands
// and the art of every standing kind is in the ROM tree: 1 when the task was created, 0 otherwise (the caller then
// heals at once).
int port_campaign_heal_view_start();
// 1 while the presentation's task runs.
int port_campaign_heal_view_pending();

// The sprite animations of the crystal's and the obelisk's heal (offset form). No prepared file names them (the
// presentation's art is only its tiles and palette), so the program sets none and the presentation runs its camera,
// sound and heal without a sprite; a caller with an animation sets it here with its byte count. Null clears it.
void port_heal_view_set_animation(uint32_t kind, const uint8_t* animation, uint32_t size);
