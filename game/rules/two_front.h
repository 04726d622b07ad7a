// Two-front battles: two linked two-player maps fought at once, front 0 (the main front) and front 1, each with its
// own battle state (day, units, funds, COs) and the same armies on both. The fronts take turns by days: front 0
// plays a whole day, then front 1 plays the same day, and so on. Units with their cargo may be sent from front 0 to
// front 1. When front 1 is decided its COs join the armies of front 0 as tag partners and play goes on on front 0
// alone; when front 0 is decided the battle ends.
//
// This module is the control of that alternation, its start and its restore after a load, the merge, the changes
// of the shown front that the view asks for, and the transfers. Front 0's state is reached through context
// data_027c0288[current front], front 1's through data_027c0288[1 - current front]; every such switch is undone
// before an operation returns. Showing front f means set_current_front(f) with the main context current, followed by
// CurrentPlayer_SyncState, port_player_ui_dirty := 1 and the corner panel's reset.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// --- Module state ------------------------------------------------------------------------------------------------

// The handheld game's scene record: 16 words; the third word is the scene mode (4 after a reset, the battle map).
// A restored battle brings its own record.
inline constexpr uint32_t kSceneWords = 16;
inline constexpr uint32_t kSceneModeWord = 2;
inline constexpr uint32_t kSceneModeBattle = 4;
// The two fronts' state (one record; port_two_front_reset resets it, and points data_021694c0 back at its own scene).
struct TwoFrontState {
    uint32_t scene[kSceneWords] = { 0, kSceneModeBattle, kSceneModeBattle };
    // Points at `scene`.
    uint32_t* data_021694c0 = scene;
    // 1 while a two-front battle runs.
    uint32_t enabled = 0;
    // 1 once front 1 was decided and merged into front 0.
    uint32_t merged = 0;
};
extern TwoFrontState two_front_state;

// --- Control -----------------------------------------------------------------------------------------------------

// enabled := 0, merged := 0, the scene record reset (battle preparation and the module reset).
void port_two_front_reset();
// 1 while a two-front battle runs.
int port_two_front_active();
// The current front (current_front(), screen_context_record.h).
uint32_t port_two_front_current();
// 1 while a two-front battle runs and the other front is not finished.
int port_two_front_other_open();
// 1 while a two-front battle runs, this front is not finished and it is this front's turn.
int port_two_front_can_act();
// Whether the current front is the one to play: front 0 on a single map or once front 1 is finished; else front 0
// while front 1's day is not behind front 0's, front 1 while it is.
int Map_IsThisMapsTurn();
// Starts a two-front battle on both prepared fronts (day 1, player 1 and victory tracking on each, players beyond
// the map's player count absent), then front 0 shown and its first turn started. 1, or 0 with the shown front
// restored when the main context is missing or a front lacks the two-front flag, its link, is finished or cannot
// start tracking.
int port_two_front_begin();
// Resumes a restored two-front battle: victory tracking on both fronts, merged from front 1's finished word, the
// given front shown. 0 when tracking cannot start on a front.
int port_two_front_restore(uint32_t front);
// After a turn change: shows the other front when this one is not to play or is finished.
void port_two_front_after_advance();
// 1 while a selection or walk, a battle menu, the camera, the cutscene, a power presentation, the day banner,
// campaign scripts, a capture view or service presentations are active.
int port_two_front_busy();
// The view asks to show front 0 or 1: 1 when it is shown and may play; else 0 with the previous front kept (also
// while busy, when the battle is decided or without a two-front battle).
int port_two_front_focus(uint32_t front);
// The rules tick of each battle frame: front 0 decided marks it finished (the battle ends); front 1 decided is
// marked finished and merged into front 0, where play resumes. 1 when it did either, else 0.
int port_two_front_resolve();
// Merges front 1 into front 0: each player in play there gives front 0 its commanding CO as the tag partner with
// its meter, and both of the player's meters on front 0 charge by the HP value of its surviving units on front 1.
void TwoMaps_MergeOtherFront();
// 1 when the scene record's mode word equals mode.
int SceneMode_IsCurrent(uint32_t mode);
// Linked campaign maps 234 and 245 only, on front 0 with player 1 current: 1 when front 1's player 1 is played by
// the computer, 0 when by a human; -1 otherwise.
int port_two_front_auto_co();
// Under the same conditions (else 0): switches front 1's player 1 between computer and human; 1.
int port_two_front_toggle_auto_co();

// --- Transfers ---------------------------------------------------------------------------------------------------

// Checks a unit and its cargo for a transfer: every slot 1..255, within slots 1..50 of its block, of `player`, not
// visited before, at depth below 3, of a type 1..26; the root not carried. `visited` holds 256 entries.
int cargo_tree(uint32_t slot, uint32_t player, uint32_t depth, uint8_t* visited);
// 1 when the current player's unit in `slot` may go to front 1 from (x, y).
int port_cross_front_can_transfer(uint32_t slot, int32_t x, int32_t y);
// Sends the unit in `slot` from its own cell; 1 when sent, 0 when refused (nothing changed) or the task halted.
int port_cross_front_transfer(uint32_t slot);
// Player 1..4 and computer mode 0..3: the mode byte set on both fronts, 1; else 0.
int port_cross_front_set_ai(uint32_t player, uint32_t mode);
// Sends the acting unit; a human sender's count of units sent grows. 1 when sent, 0 when refused (nothing
// changed).
int UnitAction_MoveToOtherMap();
// Moves a unit with its cargo from front 0 to front 1 and refreshes both fronts' unit layers. 1, or 0 with nothing
// changed when front 1 has no cell or too few slots for it.
int Unit_MoveToOtherMap(UnitRecord* unit);
// The arrival cell on front 1: the free cell nearest to the owner's headquarters there (without the transfer rule;
// 0 when it has none), or nearest to the given cell (with it). 1 when found.
int Unit_FindOtherMapTile(const UnitRecord* unit, int32_t* x, int32_t* y);
// 1 when front 1 has fewer free slots in the current player's block than the unit and its cargo need.
int Unit_LacksOtherMapSlots(const UnitRecord* unit);
// Whether the acting unit may leave from (x, y): with the transfer rule an air unit of category 3 from anywhere,
// else only from a vacant deployment cell; 0 without a link, once front 1 is finished or off the main context.
int Map_CanSendToOtherMapFrom(uint32_t ignored, int32_t x, int32_t y);
// The nearest cell (the first in row order at the least distance) where a unit of the type may stand on the
// current map; 1 with the cell written, 0 when there is none.
int Map_FindNearestTileForUnitType(uint32_t type, int32_t* x, int32_t* y);
// No unit on the cell in the visible-unit layer and Map_IsDeployTile of its attribute.
int Map_IsVacantDeployTile(int32_t x, int32_t y);
// DeployCity of the attribute, or a headquarters of the current player.
int Map_IsDeployTile(uint32_t attribute);
// Copies the unit and its cargo into front 1 at (x, y) and removes them from front 0.
void Unit_TransferToOtherMap(UnitRecord* unit, int32_t x, int32_t y);
// Copies one carried unit (and its cargo) into front 1 at (x, y); the new slot.
uint32_t Unit_CopyToOtherMap(const UnitRecord* unit, int32_t x, int32_t y);
// Unit_Remove(slot, 0): the unit and its cargo removed without counting them as lost.
void func_020c7398(uint32_t slot);
