// The volcano eruption of campaign maps: the camera goes to the volcano, the eruption plays, then burning rocks are
// shot one after another onto a list of cells, each landing with a sound and a small shake. One eruption slot per
// front; the effect layer's driver steps and draws it, and the other front's flat view draws an eruption that
// belongs to it.
#pragma once

#include "game/effects/capture_view.h"
#include "game/effects/effect_sprites.h"
#include "game/effects/sprite_anim.h"
#include "game/effects/tile_effects.h"

#include <cstdint>

// Rock slots of an eruption.
inline constexpr uint32_t kVolcanoRocks = 4;
// The end marker of a shot list.
inline constexpr uint16_t kVolcanoListEnd = 0xFFFF;
// Frames between two shots, and from the list's end until the eruption is over.
inline constexpr int32_t kVolcanoShotFrames = 12;
inline constexpr int32_t kVolcanoEndFrames = 40;
// A rock's height at launch and its fall per frame.
inline constexpr int32_t kVolcanoRockHeight = 100;
inline constexpr int32_t kVolcanoRockFall = 10;
// Sounds of the eruption and of a landing rock.
inline constexpr uint32_t kSoundEruption = 160;
inline constexpr uint32_t kSoundRockLands = 159;

// The states of an eruption slot.
enum VolcanoState : int32_t {
    kVolcanoRunning = 0, // erupting or shooting (or idle)
    kVolcanoToCamera = 1,
    kVolcanoWaitCamera = 2,
};

struct VolcanoRock {
    PortRetailAiSprite sprite;
    int32_t x; // map pixel centre of the target cell
    int32_t y;
    int32_t height; // pixels above the target
};

struct VolcanoEffect {
    PortRetailAiSprite eruption;
    VolcanoRock rocks[kVolcanoRocks];
    const uint16_t* shots; // {cell x, cell y} pairs ended by x 0xFFFF; null once all are shot
    int32_t x; // map pixels of the eruption
    int32_t y;
    int32_t launch_timer;
    int32_t other_front;
    int32_t state;
};

// Starts an eruption on a front (0 or 1) at the volcano's cell with a shot list; loads the art on the first call.
// A front above 1 or art that cannot be loaded faults "volcano effect assets unavailable".
void PortVolcano_Start(uint32_t front, int32_t volcano_x, int32_t volcano_y, const uint16_t* shots);
// 1 while either front's eruption runs (rocks still in the air do not count).
int PortVolcano_Pending();
// Stops both eruptions.
void PortVolcano_Reset();
// Draws the current front's eruption into its flat view at the scroll (map pixels) when it belongs to that view;
// 0, or -1 when drawing fails.
int PortVolcano_DrawOther(uint32_t* pixels, int32_t scroll_x, int32_t scroll_y);

// One frame of both fronts' eruptions (the effect layer's driver, front 0 then 1).
void PortVolcano_Step();
// Draws the current front's eruption through the map camera; 0, or -1 after the fault "volcano effect texture cell
// is out of bounds".
int PortVolcano_Draw(uint32_t* pixels);

// A front's slot (tests).
const VolcanoEffect& PortVolcano_Slot(uint32_t front);
// Forgets the loaded art too (each test).
void port_volcano_reset();
