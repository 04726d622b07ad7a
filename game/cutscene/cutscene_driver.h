// The battle cutscene's driver: the combat animation that replaces the lower-screen map while two units fight.
//
// Phases (port_cutscene_phase): 0 none; 1 map zoom-in (the map darkens while the camera pans onto the fight);
// 2 scene (the fight itself, cutscene frame `clock_frame`; the timeline runs 12 frames behind it); 3 map zoom-out
// (the map is lit again while the camera pans back); 4 scene fade-out. Without map transitions, or before the first
// battle frame has been captured, a cutscene starts in phase 2 and ends from it straight to idle.
//
// Frame contract: the combat wrapper calls port_cutscene_begin after committing the move and before applying the
// fight's result; while port_cutscene_active() is 1 the main loop calls port_cutscene_draw once per frame instead
// of drawing the map, and the battle input passes the newly pressed keys to port_cutscene_input; after every other
// battle frame the main loop hands the finished map to port_cutscene_capture_map.
//
// Damaged cutscene data (an out-of-range reference, a missing or bad asset, an army style outside 1..5) never ends
// the battle: the cutscene reports the fault text (cutscene_data.h), starts nothing and begin answers 0, so the
// attack goes on with its own sound; a fault met during the scene ends the cutscene at the end of that frame.
#pragma once

#include "game/cutscene/battle_actor.h"
#include "game/cutscene/battle_cells.h"
#include "game/cutscene/cutscene_data.h"
#include "game/rules/battle_state.h"

#include <cstdint>

// Cells of a side, actors of a cell, impact actors of a side.
inline constexpr uint32_t kCutsceneCells = 5;
inline constexpr uint32_t kCutsceneCellActors = 3;
inline constexpr uint32_t kCutsceneImpactActors = 16;
// Words of a side's camera placement block.
inline constexpr uint32_t kCameraBlockWords = 51;
// The timeline runs this many frames behind the cutscene frame.
inline constexpr uint32_t kTimelineLag = 12;

// One side of the cutscene (index 0 left, 1 right).
struct CutsceneSide {
    BattleResource spriteSets[3];
    BattleResource impactSet;
    BattleResource hitEffectSet;
    BattleResource smokeSet;
    BattleResource weaponSet;
    BattleResource scriptSet;
    BattleResource propSet;
    BattleResource extraSet;
    BattleActor cellActors[kCutsceneCells][kCutsceneCellActors];
    BattleActor impactActors[kCutsceneImpactActors];
    BattleActor hitActors[kCutsceneCells];
    BattleActor smokeActors[kCutsceneCells];
    BattleActor scriptActors[kCutsceneCells];
    BattleActor extraActors[kCutsceneCells];
    BattleActor propActor;
    uint32_t impactActorCount;
    uint32_t destroyedMask;
    uint32_t scriptEventFlags[3];
    BattleCellTask cells[kCutsceneCells];
    uint16_t palette[32];
    uint16_t flashPalette[32];
    uint16_t impactPalette[32];
    uint8_t groundTexture[8192];
    uint8_t stripTexture[4096];
    uint16_t stripPalette[16];
    uint16_t groundPalette[16];
    uint8_t backdropTiles[32768];
    uint16_t backdropMap[32 * 32];
    uint16_t backdropPalettes[4 * 16];
    int16_t cameraBlock[kCameraBlockWords];
    uint32_t typeRecord;
    uint32_t formation;
    uint32_t timingPattern;
    uint32_t cellGroupCount;
    uint32_t shownHp;
    uint32_t firstShotFrame;
    uint32_t fighter;
    int32_t fighterScale;
};

// Entry points of the game. The start answers 0 (also when cutscenes are off or the data refuses one, and the attack
// goes on without it), or -1 when one is already running; a frame answers 1 while a frame was drawn, 0 when none
// runs, -1 on a fault.
int32_t port_cutscene_begin(
    UnitRecord* attacker, UnitRecord* defender, Combatant* attackerCombatant, Combatant* defenderCombatant);
int port_cutscene_draw(uint32_t* pixels);
void port_cutscene_input(uint16_t pressedKeys);
void port_cutscene_capture_map(const uint32_t* pixels);
void port_cutscene_reset();
void port_cutscene_enable(int flag);
void port_cutscene_map_transitions(int flag);
int port_cutscene_active();
uint32_t port_cutscene_phase();
uint32_t port_cutscene_frame();
uint32_t port_cutscene_enabled();

// Queries for tests and diagnostics (0 for a side above 1).
uint32_t port_cutscene_reply_ticks();
uint32_t port_cutscene_destroyed(uint32_t side);
// While active: the side's cells that flash now (standing, and showing their flash palette); else 0.
uint32_t port_cutscene_flash_mask(uint32_t side);
const CutsceneSide* port_cutscene_side(uint32_t side);
uint32_t port_cutscene_end_frame();
uint32_t port_cutscene_projectile_pixels();
uint32_t port_cutscene_incoming_pixels();
uint32_t port_cutscene_rail_pixels();
uint32_t port_cutscene_script_cues(uint32_t side, uint32_t kind);
uint32_t port_cutscene_script_shakes(uint32_t side);
// The whole module back to program start: a reset, and the switches, the captured map and the scene picture
// cleared.
void port_cutscene_driver_reset();
// The sizes of the HUD file as loaded (raw) and of its decoded tiles.
uint64_t port_cutscene_hud_size();
// The number of hit and smoke actors of both sides that show a frame that is not blank.
uint32_t port_cutscene_effects_active();

// Shared with the cutscene's engines (camera, actors, effects, painting).
struct CutsceneCounters {
    uint32_t projectileDrawing; // the effect sprites are being drawn
    uint32_t projectilePixels;
    uint32_t incomingPixels;
    uint32_t railPixels;
    uint32_t shakeRequested[2];
    uint32_t cueCount[2][6];
};
CutsceneCounters& cutscene_counters();
// A side record (side 0 or 1).
CutsceneSide* cutscene_side_record(uint32_t side);
// The depth buffer of the scene frame (256 x 192), cleared to 1.0e30 at the start of every frame.
double* cutscene_depth_buffer();
// The rail's 64 x 64 texture (4 bits per texel) and its palette.
const uint8_t* cutscene_rail_image();
const uint16_t* cutscene_rail_palette();
// The main loop's frame count.
uint32_t cutscene_main_frame_count();
