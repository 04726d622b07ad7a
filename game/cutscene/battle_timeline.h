// The timeline of a battle cutscene. Each side shows its unit as up to ten figures in five cell slots (two per
// slot), one figure per started tenth of HP. Before the first frame the timeline decides everything that will
// happen to the figures: how many each slot shows before and after the fight, which slots lose figures (chosen by
// the main loop's frame counter), which slots shoot and when, which slot each shot strikes and when, when a slot
// loses its last figure, and how the HP counter drains. Ticked once per frame (the cutscene frame minus 12), it
// reports as slot masks which slots shoot, are struck, take a non-lethal impact or die in that frame.
//
// Frame numbers count from 0 at the timeline's start. Side 0 is the left side, side 1 the right; the attacker's
// side is the side whose index equals the scene's attackerOnRight (battle_scene.h).
#pragma once

#include <cstdint>

// Bytes of one shot profile, and its fields (little-endian).
inline constexpr uint32_t kShotProfileBytes = 20;
struct ShotProfile {
    uint16_t cueFrame0; // frames the driver uses for the attacker
    uint16_t cueFrame1;
    uint16_t shotBase; // frame at which the profile's shots start
    uint16_t hitBase; // frame at which its impacts start
    uint16_t lossBase; // frame at which its figure losses start
    uint8_t attackDelay[5]; // delay of the attacker's n-th shot
    uint8_t counterDelay[5]; // delay of the n-th counter shot
};
// The profile in 20 bytes.
ShotProfile ShotProfile_Read(const uint8_t* bytes);

// Entry byte of an event list: slot of this side (bits 0-2), shooter slot of the other side (bits 3-5, 7 for none),
// lethal (bit 6), figure loss without a shot (bit 7, hits only).
inline constexpr uint8_t kEventSlotMask = 0x07;
inline constexpr uint32_t kEventShooterShift = 3;
inline constexpr uint8_t kEventShooterNone = 7;
inline constexpr uint8_t kEventLethal = 0x40;
inline constexpr uint8_t kEventNoShot = 0x80;
// Entries an event list plays.
inline constexpr uint32_t kEventListEntries = 5;

// One list of events of a side.
struct BattleEventList {
    uint8_t entry[6]; // at most 5 used
    uint16_t frame[5];
    uint8_t cursor; // next entry to play
    uint8_t count;
};

// Figures of one slot.
struct BattleTimelineCell {
    uint8_t before; // 0, 1 or 2 before the fight
    uint8_t after; // after the fight
    uint8_t current; // shown now
};

// What the timeline knows of a side beyond the scene.
struct BattleTimelineSide {
    uint8_t singleCell; // drawn as one figure: every event of the side concerns slot 0
    uint8_t scripts[9]; // 1 when the unit-type scene record has its script word k
};

// A hit hook: non-zero when it takes the hit (side, hit index) over and applies it later itself.
using BattleHitHook = int (*)(uint32_t side, uint32_t index);

// The timeline record.
struct BattleTimeline {
    const uint8_t* attackerProfile; // into profile_words
    const uint8_t* defenderProfile;
    // Orders per side (five 3-bit fields): 0 the HP rank of each slot, 1 the target order of losses without a shot,
    // 2 the shooting order, 3 the death order (field k: the slot of HP rank 4 - k).
    uint16_t slotOrders[4][2];
    BattleTimelineCell cells[2][5];
    BattleTimelineSide* sideInfo[2];
    BattleEventList shots[2];
    BattleEventList hits[2];
    BattleEventList impacts[2];
    // HP drain per side.
    uint8_t drainStarted[2];
    uint32_t shownHp[2];
    uint32_t drainFrames[2];
    uint32_t drainCount[2];
    uint32_t hpFixed[2]; // 16.16
    uint32_t drainRate[2]; // 16.16 per frame
    BattleHitHook hitHook;
    // Slot masks of the last tick, per side.
    uint32_t shotMask[2];
    uint32_t hitMask[2];
    uint32_t deathMask[2];
    uint32_t impactMask[2];
    uint32_t endFrame; // the largest frame of any event
    uint32_t firstShotFrame[2][5]; // 0xFFFFFFFF when none
    uint32_t firstHitFrame[2][5]; // per shooter side and slot; 0xFFFFFFFF when none
    uint32_t firstHitTarget[2][5];
    uint32_t cueFrame0;
    uint32_t cueFrame1;
};

// The timeline of the current cutscene, its two profiles and the sides' records (one record; the registered reset
// assigns a default one).
struct BattleTimelineState {
    BattleTimeline port_battle_timeline {};
    // The two profiles, attacker's first.
    uint8_t profile_words[2 * kShotProfileBytes] {};
    // The sides' records that sideInfo points at.
    BattleTimelineSide timeline_sides[2] {};
};
extern BattleTimelineState battle_timeline_state;

// No frame.
inline constexpr uint32_t kTimelineNoFrame = 0xFFFFFFFFu;

// Builds the whole timeline from the scene: profiles[side] the sides' shot profiles, singleCell[side], and
// scriptFlags[9 x side + k] the presence of script word k.
void port_battle_timeline_begin(
    const uint8_t* const profiles[2], const uint8_t singleCell[2], const uint8_t scriptFlags[18]);
// Plays every event whose frame equals `frame` and rewrites the masks.
void port_battle_timeline_tick(uint32_t frame);
// One step of the HP drain of both sides.
void PortBattleTimeline_UpdateHp();

// Building blocks of begin, in its order.
void PortBattleTimeline_InitHpDrain();
void Battle_ShuffleCellOrders();
void Battle_InitHpCells(uint32_t side, uint32_t figuresBefore, uint32_t figuresAfter);
void Battle_BuildHitLists();
// Builds the hit lists of both sides.
void func_ov002_023552d0();
// Builds the impact lists of both sides.
void func_ov002_023549c8();
// Figures (0, 1 or 2) of a slot when the side shows `figures` in all.
uint32_t Battle_CompareHpToCellStep(uint32_t side, uint32_t figures, uint32_t slot);
// Applies hit `index` of a side to the figure counts.
void BattleCell_ApplyStep(uint32_t side, uint32_t index);
// Marks the side's HP drain started.
void func_ov002_0235d514(uint32_t side);
// Sorts an event list by frame (stable).
void Battle_SortHitList(BattleEventList* list);

// Field `field` of an order.
uint32_t BattleTimeline_OrderField(uint16_t order, uint32_t field);

// Clears the timeline.
void port_battle_timeline_reset();
