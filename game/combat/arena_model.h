// The Combat arena: a small real-time battle on a tile map, stepped once a frame. The player's army enters one unit
// at a time next to the player's HQ and is steered directly; enemies enter from the stage's spawn list, wake up,
// wander or chase, and shoot; properties are taken by standing on them; each side's CO charges a gauge and fires a
// power. Every operation works only on the CombatArena record passed to it (no I/O, no globals, its own generator).
//
// Positions are in 1/128 tile; a unit is a 96 x 96 square around its position.
#pragma once

#include "game/combat/arena_rules.h"
#include "game/combat/combat_setup.h"

#include <cstdint>

inline constexpr uint32_t kArenaActors = 16;
inline constexpr uint32_t kArenaShots = 80;
inline constexpr uint32_t kArenaItems = 4;
inline constexpr uint32_t kArenaBlasts = 32;
inline constexpr uint32_t kArenaTerrainBytes = 1024;
inline constexpr uint32_t kArenaSeed = 0x31527396;
// Position units: 128 a tile, 8 a pixel (a tile is 16 pixels).
inline constexpr int32_t kArenaTileUnits = 128;
inline constexpr int32_t kArenaPixelUnits = 8;
inline constexpr int32_t kArenaTilePixels = kArenaTileUnits / kArenaPixelUnits;
// A full actor's hp.
inline constexpr uint8_t kArenaFullHp = 100;
// The deploying roster shows rows of ten entries.
inline constexpr int kArenaRosterRow = 10;
// Frames of a minute of the stage's time limit.
inline constexpr uint32_t kArenaFramesPerMinute = 3600;

// An actor's side (the index of its side record plus one).
enum CombatArenaSideId : uint8_t {
    kArenaSidePlayer = 1,
    kArenaSideEnemy = 2,
};

// An actor's facing, and the directions of cm_arena_path_direction.
enum CombatArenaFacing : uint8_t {
    kArenaFacingUp = 1,
    kArenaFacingDown = 2,
    kArenaFacingLeft = 3,
    kArenaFacingRight = 4,
};

// The directions of cm_arena_select: to the other row of ten (either), or to the previous or next entry.
enum CombatArenaSelection : uint32_t {
    kArenaSelectRowUp = 0,
    kArenaSelectRowDown = 1,
    kArenaSelectPrevious = 2,
    kArenaSelectNext = 3,
};

enum CombatArenaState : uint8_t {
    kArenaDeploying = 0,
    kArenaRunning = 1,
    kArenaWon = 2,
    kArenaLost = 3,
};

// Input bits of cm_arena_step.
enum CombatArenaInput : uint32_t {
    kArenaLeft = 1u << 0,
    kArenaRight = 1u << 1,
    kArenaUp = 1u << 2,
    kArenaDown = 1u << 3,
    kArenaFireHeld = 1u << 4, // honoured for unit kinds 1..3
    kArenaFire = 1u << 5,
    kArenaPower = 1u << 6,
};

struct CombatArenaSide {
    uint16_t gauge;
    uint16_t power_time; // frames the power still runs
    uint16_t slow_time; // frames of half speed left
    uint8_t co; // 1..7, 0 none
    uint8_t shells;
    uint8_t shell_timer;
};

struct CombatArenaItem {
    int32_t x, y;
    uint16_t timer; // 0: free
    uint8_t kind; // 1..5
};

struct CombatArenaBlast {
    int32_t x, y;
    uint8_t timer; // frames to impact, 0: free
    uint8_t side;
};

struct CombatArenaActor {
    int32_t x, y;
    uint8_t kind; // 1..5
    uint8_t hp; // 0: empty or destroyed
    uint8_t side; // 1 player, 2 enemy
    uint8_t facing; // 1 up, 2 down, 3 left, 4 right
    uint8_t steps;
    uint8_t cooldown;
    uint8_t repair_count;
    uint8_t awake;
    uint8_t wake_radius; // tiles
    uint8_t group;
    uint8_t think;
    uint8_t fire_wait;
    uint8_t burst;
    uint8_t fired; // frames since firing, counted down from 30
    uint8_t spawn;
    uint16_t capture; // frames
    uint16_t capture_cell;
    uint16_t guard; // frames without damage
};

struct CombatArenaShot {
    int32_t x, y, vx, vy;
    uint8_t life; // 0: free
    uint8_t kind;
    uint8_t side;
};

struct CombatArena {
    CombatArenaSide sides[2];
    CombatArenaItem items[kArenaItems];
    CombatArenaBlast blasts[kArenaBlasts];
    int32_t kills_since_drop;
    uint32_t items_taken;
    CombatMap map;
    CombatArenaRules rules;
    uint8_t terrain[kArenaTerrainBytes];
    CombatArenaActor actors[kArenaActors]; // 0 the player's unit, 1..15 enemies
    CombatArenaShot shots[kArenaShots];
    uint8_t roster[kCombatMaxUnits];
    uint8_t roster_count;
    uint8_t selected;
    uint8_t used[kCombatMaxUnits];
    uint8_t spawned[kArenaSpawns]; // 0 waiting, 1 on the field, 2 destroyed
    uint8_t hq_x, hq_y;
    uint8_t next_spawn;
    uint8_t state; // CombatArenaState
    uint8_t difficulty; // 0..2
    uint8_t wake_mask;
    uint32_t frames;
    uint32_t rng;
    uint32_t destroyed;
};

// The arena generator's next state.
uint32_t cm_arena_next(uint32_t state);

int cm_arena_init(CombatArena* arena, const CombatMap* map, const uint8_t* terrain, const CombatArenaRules* rules,
    const CombatSetup* army);
// Moves the selection left (2), right (3) or to the other row of ten (0, 1); 1 when it changed.
int cm_arena_select(CombatArena* arena, uint32_t direction);
int cm_arena_place(CombatArena* arena);
void cm_arena_step(CombatArena* arena, uint32_t input);
void cm_arena_aim(CombatArena* arena, int32_t x, int32_t y);
int cm_arena_power_ready(const CombatArena* arena, uint32_t side);
int cm_arena_activate_power(CombatArena* arena, uint32_t side);
void cm_arena_add_charge(CombatArena* arena, uint32_t side, uint32_t amount);
// Cells of a gauge of that cost: ceil(cost / 200).
uint32_t cm_arena_gauge_cells(uint32_t cost);
// Fill 0..3 of one gauge cell.
uint32_t cm_arena_gauge_fill(uint32_t cost, uint32_t gauge, uint32_t cell);
int32_t cm_arena_gauge_bob(int32_t a, int32_t b);
// The first direction (1 up, 2 down, 3 left, 4 right) of a clear path for enemy `enemy` toward actor `target`, 0
// none.
uint32_t cm_arena_path_direction(const CombatArena* arena, uint32_t enemy, uint32_t target);
