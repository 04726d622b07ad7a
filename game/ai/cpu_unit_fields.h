// The computer player's marks kept in the units themselves and the turn bookkeeping that reads and writes them: the
// reset of the marks, the service modes chosen at turn start, the domain bits, the capture map and the claiming of
// capture sites by foot units, the claiming of landmasses, and three small queries of the attack decisions.
//
// Unit fields: the waited mark (bit 7 of the fuel byte); the target word (bits 0-5 target x and 6-11 target y, 63 =
// none; 12-13 service mode 0 none, 1 supply wanted, 2 repair wanted; 14 far-target mark; 15 seeking a sea
// transport); the order byte (0-3 order, 4 far-search flag, 5 capture-claim request, 6 transport coming, 7 landmass
// claim).
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// Bits of the computer player's unit fields.
inline constexpr uint8_t kAiWaitedMark = 0x80; // fuel byte
inline constexpr uint16_t kAiTargetNone = 0x0FFF; // target word: x 63, y 63, service mode 0, bits 14-15 clear
inline constexpr uint16_t kAiTargetCellBits = 0x0FFF;
inline constexpr uint16_t kAiTargetNoX = 63;
inline constexpr uint16_t kAiServiceModeMask = 0x3000;
inline constexpr uint32_t kAiServiceModeShift = 12;
inline constexpr uint32_t kAiServiceSupply = 1;
inline constexpr uint32_t kAiServiceRepair = 2;
inline constexpr uint16_t kAiFarTarget = 0x4000;
inline constexpr uint16_t kAiSeekingSeaTransport = 0x8000;
inline constexpr uint8_t kAiOrderMask = 0x0F;
inline constexpr uint8_t kAiFarSearch = 0x10;
inline constexpr uint8_t kAiClaimRequest = 0x20;
inline constexpr uint8_t kAiTransportComing = 0x40;
inline constexpr uint8_t kAiLandmassClaim = 0x80;
inline constexpr uint8_t kAiOrderClaimBits = kAiClaimRequest | kAiTransportComing | kAiLandmassClaim;

// The computer player's working layers of MapGrid::ai_maps.
inline constexpr uint32_t kAiMarksLayer = 0;
inline constexpr uint32_t kDirectThreatLayer = 1;
inline constexpr uint32_t kIndirectThreatLayer = 2;
inline constexpr uint32_t kCaptureMapLayer = 3;

// Capture map bits: bit 7 an enemy or neutral property is reachable by a foot move of one turn; bit 6 as bit 7 and
// within the mech's movement; bits 0-5 the weight (8 for HQ-class properties, 1 for others; 63 at most).
inline constexpr uint8_t kCaptureReachable = 0x80;
inline constexpr uint8_t kCaptureNearMech = 0x40;
inline constexpr uint8_t kCaptureWeightMask = 0x3F;

// Clears the waited mark and the claim bits of the order byte and sets the target word to no target, service
// mode 0 and bits 14-15 clear.
void MapUnit_ResetAiState(UnitRecord* unit);
// MapUnit_ResetAiState for every occupied slot 1..50 of the player's block on the current front; nothing for a
// player outside 1..4.
void Player_ResetUnitsAiState(uint32_t player);

// Turn setup: each own unit's service mode updated by its current mode (1 cleared when served, 2 cleared above 60
// HP, 0 and 3 chosen anew), with gAiActiveUnitProfile at its type's entry.
void AiTurn_UpdateUnitModes();
// Turn setup: the domain bits of bytes 10 and 11 of the turn state from the factories on the map and the units in
// play.
void AiTurn_FindUnitDomains();
// Rebuilds the capture map from every site not owned by the current player's team.
void AiTurn_BuildCaptureMap();
// Each own foot unit (type 1 or 2) with a claim request claims the nearest reachable unclaimed capture site.
void AiTurn_ClaimCaptureTargets();
// Each own foot unit with a claim request gives its claim back and loses its target.
void AiTurn_ReleaseCaptureClaims();
// Kind 3 (capture) by an acting unit above 60 HP that completes its capture: the unit asks for a new site.
void AiUnit_MarkFinishingCapture(uint32_t kind);
// The acting unit claims its landmass when no other own unit covers it; answers its claim bit.
int AiUnit_ClaimLandmass();
// Whether a factory terrain builds the unit type.
int func_020a3dfc(uint32_t type, uint32_t terrain);
// Whether an allied unit that can hit the target is in reach of (x, y) with the acting unit's movement.
int AiTile_HasStrongAllyInReach(int32_t x, int32_t y, const UnitRecord* target);
// For an acting cruiser (type 22): whether an enemy submarine (type 24) lies in its reach or next to it.
int AiUnit_CruiserCanReachSub();
