// The cells of the battle cutscene: five per side, one per timeline slot. A cell owns the position of one group of
// figures; it moves, bobs, flashes and plays the fall of a destroyed group, and keeps its actors in step with it.
// The driver pushes step codes into a cell's eight-entry ring and ticks the cell once per scene frame; the cell
// reports everything it does to its callback (cell_event), which turns the events into sprite changes.
//
// A damaged cutscene never faults the program here: a full step ring reports "battle cell step ring overflow"
// (cutscene_data.h) and sets the cutscene's `failed` flag, and the driver ends the cutscene after that frame.
#pragma once

#include <cstdint>

struct BattleActor;
struct BattleCellTask;

// A cell's event callback: (user, cell, event).
using BattleCellCallback = void (*)(void* user, BattleCellTask* cell, uint32_t event);

// One cell of figures of a side.
struct BattleCellTask {
    uint8_t steps[8]; // the step ring
    uint8_t stepHead; // next step to run
    uint8_t stepTail; // next free entry
    uint16_t frames; // updates so far
    int32_t x, y, z; // first figure, side coordinates
    int32_t x2, y2, z2; // second figure
    int32_t lift; // bob offset, added to the drawn height of every actor of the cell
    int16_t vx, vy, ax, ay; // 8.8
    int32_t scale; // 256 = 1.0: the side's fighter scale, applied to the placement offsets
    uint8_t bobCounter;
    uint8_t moving;
    uint8_t fallActive;
    uint8_t fallStep;
    uint8_t side; // 0 left, 1 right
    uint8_t index; // 0..4
    uint8_t twin; // shows a second figure at (x2, y2, z2)
    uint8_t twinEntry; // the formation entry of the second figure
    uint8_t shadowActive;
    BattleActor* actors; // three; the first always set on a cell in use
    BattleActor* extraActor;
    BattleActor* shadow; // follows the cell (its shot's script actor)
    uint8_t flashActive;
    uint8_t flashBlinks; // blinks left
    uint8_t flashPhase; // 0..6
    uint8_t palette; // the drawing's palette selector: 0 or 2 normal (side 0 or 1), 4 or 6 flashing
    void* user; // handed back to the callback (the side record)
    BattleCellCallback callback; // may be empty
};

// Step codes pushed into a cell's ring, and the per-frame events every update reports after them.
enum BattleCellEvent : uint32_t {
    kCellStand = 0,
    kCellAdvance = 1,
    kCellHalt = 2,
    kCellFire = 3,
    kCellStruck = 4,
    kCellFall = 5,
    kCellBob = 6,
    kCellMove = 7,
    kCellShadow = 8,
    kCellFlash = 9,
    kCellHop = 10,
    kCellSlide = 11,
    kCellFighterSlide = 12,
    kCellRestart = 13,
};

// Words of a side's placement block (the camera block, copied from the formation table). A cell side: the five
// cell positions (x, y, z), the impact base pair, the five impact pairs, a shadow pair per weapon, and a shadow
// pair per weapon and army style. A fighter side: the fighter's position, its x, y and z offsets, its scale and
// base, the five impact pairs and the six shot pairs.
inline constexpr uint32_t kBlockImpactBase = 15;
inline constexpr uint32_t kBlockImpactPairs = 17;
inline constexpr uint32_t kBlockShadowWeapon = 27;
inline constexpr uint32_t kBlockShadowStyle = 31;
// Word 3, the first word the formation leaves free after the fighter's position (0..2), holds its x offset.
inline constexpr uint32_t kBlockFighterOffsetX = 3;
// Word 4, the next free word, holds its y offset, the offsets kept in x, y, z order like the position.
inline constexpr uint32_t kBlockFighterOffsetY = 4;
// Word 5, the last free word before the scale (word 6), holds its z offset.
inline constexpr uint32_t kBlockFighterOffsetZ = 5;
// Word 7, the one free word between the scale and the impact pairs, holds the fighter base.
inline constexpr uint32_t kBlockFighterBase = 7;
inline constexpr uint32_t kBlockFighterImpactPairs = 8;
// The six shot pairs follow the impact pairs, words 18..29; a fighter side's block is copied through word 29.
inline constexpr uint32_t kBlockFighterShotPairs = 18;

// The clock of the bob and of the sea ground: the main loop's frame count at the start of the cutscene plus the
// cutscene frame, in 31 bits.
void port_battle_cell_epoch(uint32_t frame);
void port_battle_cell_frame(uint32_t frame);
uint32_t PortBattleCell_FrameCount();

// Queues a step code; 0, or -1 when the ring is full (seven steps wait): then nothing is stored, the fault is
// reported and `failed` set.
int port_battle_cell_push(BattleCellTask* cell, uint32_t step);
// One update: every waiting step in ring order, then the per-frame events 6 to 13 with their work.
void port_battle_cell_tick(BattleCellTask* cell);
// The offset of an impact on the cell for shooter slot `slot` (-1: the base offset), and of its shadow actor, all
// scaled by the cell's scale.
int32_t BattleCellTask_GetCellOffsetX(const BattleCellTask* cell, int32_t slot);
int32_t BattleCellTask_GetCellOffsetY(const BattleCellTask* cell, int32_t slot);
int32_t BattleCellTask_GetOffsetX(const BattleCellTask* cell);
int32_t BattleCellTask_GetOffsetY(const BattleCellTask* cell);
// Starts the hit flash: 12 blinks when the other side's weapon flash kind is 2, else 1.
void BattleCellTask_StartFlash(BattleCellTask* cell);

// The bob steps: the long bob of a fighter side (counter 0..191) and the short bob of the others (0..143).
int32_t Battle_BobStepLong(uint32_t counter);
int32_t Battle_BobStep(uint32_t counter);
// The flash kind of a side's weapon: byte (1 + weapon) of the word at byte 0x48 of its unit-type scene record (0 for
// a side above 1).
uint32_t PortBattle_FlashKind(uint32_t side);

// Clears the clock.
void port_battle_cells_reset();
