// The dive and hide animation: when the computer player's unit dives or surfaces (or a stealth unit hides or shows
// itself again) a short animation plays at its cell with a sound, drawn through the map camera.
#pragma once

#include "game/effects/capture_view.h"
#include "game/effects/effect_sprites.h"
#include "game/effects/sprite_anim.h"
#include "game/effects/tile_effects.h"
#include "game/shell/base/shared_ids.h"

#include <cstdint>

// Sounds of diving and surfacing.
inline constexpr uint32_t kSoundDive = 157;
inline constexpr uint32_t kSoundSurface = 158;
// Bytes of each set's tile area.
inline constexpr uint32_t kDiveTileBytes = 16 * 1024;

// The animation's state.
struct DiveViewState {
    PortRetailAiSprite sprite;
    int32_t x; // the cell
    int32_t y;
    uint32_t set; // 0 diving, 1 stealth
    uint32_t animation; // the animation started
    int32_t active;
    int32_t ready; // the assets are loaded
};

// Loads both sets' tiles and palettes once; 1 when ready.
int PortRetailAi_DiveViewInit();
// 1 once the assets are ready; 1 while an animation runs.
int PortRetailAi_DiveViewReady();
int PortRetailAi_DiveViewPending();
void PortRetailAi_DiveViewReset();
// Starts the animation at the acting unit's destination; 0 while one runs or before the assets are ready, 1
// otherwise (also when the cell is hidden or off the view and nothing is shown).
int PortRetailAi_DiveViewStart(uint32_t type, uint32_t surfacing);
// Draws and advances a running animation; 0, or -1 when drawing fails.
int PortRetailAi_DiveViewDraw(uint32_t* pixels);

// The state (tests).
const DiveViewState& PortRetailAi_DiveViewState();
// Forgets the loaded assets too (each test).
void port_dive_view_reset();
