// Ids and sizes that many modules share: the handheld screen, the unit types, the terrain kinds the code singles
// out, the controllers, the armies, the domain bits of a unit type and the four-neighbour offset tables. This is
// their one home; tools/ids/check_ids.py fails the build's tests on a copy defined anywhere else.
//
// The ids are named constexpr values of the width the records store them in (uint32_t for unit types and terrain
// kinds, uint8_t for controllers, armies and domain bits), so they mix with the record fields without casts.
#pragma once

#include <cstdint>

// Size of one handheld screen in pixels, and the pixels of a 0xAARRGGBB screen buffer (row after row).
inline constexpr int32_t kScreenWidth = 256;
inline constexpr int32_t kScreenHeight = 192;
inline constexpr uint32_t kScreenPixelCount = 256 * 192;

// --- Terrain kinds ---------------------------------------------------------------------------------------------

// Number of terrain kinds (0..31).
inline constexpr uint32_t kTerrainKindCount = 32;
// A terrain attribute (a map cell's byte): the kind in bits 0-4, the owner above.
inline constexpr uint32_t kTerrainAttrKindMask = kTerrainKindCount - 1;
inline constexpr uint32_t kTerrainAttrOwnerShift = 5;
// Terrain kinds (a terrain attribute without its owner bits) that the code singles out.
inline constexpr uint32_t kKindPlain = 1;
inline constexpr uint32_t kKindRiver = 2; // foot types wade through it
inline constexpr uint32_t kKindMountain = 3; // the high ground: foot types see farther from it
inline constexpr uint32_t kKindForest = 4; // hides a unit
inline constexpr uint32_t kKindRoad = 5;
inline constexpr uint32_t kKindSea = 7;
// The properties: city, headquarters, airport, port, base, missile silo and communications tower.
inline constexpr uint32_t kKindCity = 6;
inline constexpr uint32_t kKindHq = 8;
inline constexpr uint32_t kKindAirport = 10;
inline constexpr uint32_t kKindPort = 11;
inline constexpr uint32_t kKindBridge = 12;
inline constexpr uint32_t kKindShoal = 13; // the shore where landers and black boats load and unload
inline constexpr uint32_t kKindBase = 14;
inline constexpr uint32_t kKindPipe = 15;
inline constexpr uint32_t kKindSeam = 16; // a pipe seam, a map object that can be broken
inline constexpr uint32_t kKindSilo = 17;
inline constexpr uint32_t kKindReef = 19; // hides a unit
inline constexpr uint32_t kKindCampaignHq = 20; // the headquarters of the campaign maps
inline constexpr uint32_t kKindMinicannon = 21;
inline constexpr uint32_t kKindTower = 22;
inline constexpr uint32_t kKindVolcano = 28;
inline constexpr uint32_t kKindSurvivalObject = 31;

// --- Unit types ------------------------------------------------------------------------------------------------

// Number of unit types (0..26), and the rows of tables that keep one more (types 0..27).
inline constexpr uint32_t kUnitTypeCount = 27;
inline constexpr uint32_t kUnitTypeSlots = 28;
// The unit types. Where the code gives a type a fixed role, the comment names it.
inline constexpr uint32_t kTypeNone = 0; // an empty slot
inline constexpr uint32_t kTypeFoot = 1; // infantry: captures, launches, steps with a sound; CO drops place it
inline constexpr uint32_t kTypeHeavyFoot = 2; // the heavier foot type: captures like type 1
inline constexpr uint32_t kTypeAssaultTank = 3; // the computer's stricter worth reference; a late campaign type
inline constexpr uint32_t kTypeHeavyTank = 4; // a target the computer player rates twice (heavy-tank rule)
inline constexpr uint32_t kTypeTank = 5; // the ground type whose flood measures a landmass; a reference cost
inline constexpr uint32_t kTypeRecon = 6; // never a strong ally; half weight in production
inline constexpr uint32_t kTypeApc = 7; // the supply unit, a ground transport
inline constexpr uint32_t kTypeGiantTank = 8; // refused with 3, 11 and 15 on the first campaign maps
inline constexpr uint32_t kTypeRareraderu = 9; // the pipe-bound indirect unit, built next to pipes
inline constexpr uint32_t kTypeArtillery = 10; // the indirect type of the campaign's artillery condition
inline constexpr uint32_t kTypeRockets = 11; // with 15, the campaign's rockets-and-missiles condition
inline constexpr uint32_t kTypeStealth = 12; // the hidden air type: more fuel hidden, a chart column of its own
inline constexpr uint32_t kTypeBlackBomb = 13; // no range, its own attack kind, explodes
inline constexpr uint32_t kTypeAntiAir = 14;
inline constexpr uint32_t kTypeMissiles = 15;
inline constexpr uint32_t kTypeFighter = 16;
inline constexpr uint32_t kTypeBomber = 17; // moves by the fighter's key in the computer's queue
inline constexpr uint32_t kTypeBlackBoat = 18; // a sea transport that repairs
inline constexpr uint32_t kTypeBattleCopter = 19; // the copter of the campaign's ship-or-copter condition
inline constexpr uint32_t kTypeTCopter = 20; // the air transport
inline constexpr uint32_t kTypeBattleship = 21; // bought at ports; weak to submarines like the carrier
inline constexpr uint32_t kTypeCruiser = 22; // carries and resupplies cargo; hunts submarines
inline constexpr uint32_t kTypeLander = 23; // the sea transport
inline constexpr uint32_t kTypeSub = 24; // the submarine: dives, a chart column of its own when dived
inline constexpr uint32_t kTypeCarrier = 25; // carries, resupplies and launches air cargo
inline constexpr uint32_t kTypeSpecial = 26; // Zadide: no fuel, ignores enemies when moving, consumes a unit
// The first and last type of a unit (1..26).
inline constexpr uint32_t kTypeFirst = kTypeFoot;
inline constexpr uint32_t kTypeLast = kTypeSpecial;

// --- Domain bits -----------------------------------------------------------------------------------------------

// The domain byte of a unit type (UnitTypeStats::kind_flags): ground kinds in bits 0-2, air in bit 4, sea in bit 5.
inline constexpr uint8_t kDomainGround = 0x07;
inline constexpr uint8_t kDomainAir = 0x10;
inline constexpr uint8_t kDomainSea = 0x20;
// Number of movement types (rows of the movement-cost tables, 0..8).
inline constexpr uint32_t kMoveTypeCount = 9;

// --- Controllers and armies ------------------------------------------------------------------------------------

// Who plays a player slot (PlayerRecord::controller).
inline constexpr uint8_t kControllerAbsent = 0;
inline constexpr uint8_t kControllerHuman = 1;
inline constexpr uint8_t kControllerComputer = 2;

// Armies (a CO's army byte): 1..5, 5 the invader army.
inline constexpr uint8_t kArmyFirst = 1;
inline constexpr uint8_t kArmyInvader = 5;
inline constexpr uint8_t kArmyLast = 5;
inline constexpr uint32_t kArmyCount = 5;

// --- Four-neighbour offset tables ------------------------------------------------------------------------------

// The four neighbours of a cell as {dx, dy} (y grows downwards), one table per visiting order. The order decides
// ties and which neighbour is found first, so each caller keeps the order it was written with; the name says it.
inline constexpr int32_t kNeighboursUpLeftRightDown[4][2] = { { 0, -1 }, { -1, 0 }, { 1, 0 }, { 0, 1 } }; // row order
inline constexpr int32_t kNeighboursUpDownLeftRight[4][2] = { { 0, -1 }, { 0, 1 }, { -1, 0 }, { 1, 0 } };
inline constexpr int32_t kNeighboursLeftRightUpDown[4][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } };
inline constexpr int32_t kNeighboursLeftUpRightDown[4][2] = { { -1, 0 }, { 0, -1 }, { 1, 0 }, { 0, 1 } };
inline constexpr int32_t kNeighboursUpRightDownLeft[4][2] = { { 0, -1 }, { 1, 0 }, { 0, 1 }, { -1, 0 } };
inline constexpr int32_t kNeighboursDownUpLeftRight[4][2] = { { 0, 1 }, { 0, -1 }, { -1, 0 }, { 1, 0 } };
