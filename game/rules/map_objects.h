// Map objects of the current front and the per-cell layers derived from the map: the object list (cannons, the
// volcano, black crystals and the obelisk, pipe seams, weak points, blocked areas), the tile HP byte with its
// crystal-range bit, the site list with the site-index layer, the second terrain list; the rules the objects'
// effects use (area damage that never destroys, paralysis, healing, fire ranges and cones, countdowns), the deploy
// and harmless-unit questions of production and the computer player, and the map-script queries of the campaign.
//
// The list holds kMapObjectSlots entries and ends at the first entry of kind 0, so it has room for 15 objects;
// every walk stops at the end entry or after the last slot. Cells outside the current map are never read or
// written.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

struct EventCommand;
struct EventTrigger;
struct MapEventRecord;

// Fields of the object's u16.
inline constexpr uint16_t kObjectWidthMask = 0x0007;
inline constexpr uint32_t kObjectHeightShift = 3;
inline constexpr uint32_t kObjectKindShift = 6;
inline constexpr uint32_t kObjectKindMask = 15;
inline constexpr uint32_t kObjectPeriodShift = 10;
inline constexpr uint32_t kObjectDirectionShift = 14;
// Bits 10..15 (period and direction), kept by MapObject_Append.
inline constexpr uint16_t kObjectFiringBits = 0xFC00;

// Object kinds.
enum MapObjectKind : uint32_t {
    kObjectNone = 0,
    kObjectLineGun = 1, // fires along its row and column
    kObjectVolcano = 2,
    kObjectBlackCannon = 3,
    kObjectMinicannon = 4,
    kObjectColumnGun = 5, // fires down three columns
    kObjectPipeSeam = 6,
    kObjectBlocked = 8,
    kObjectBlackCrystal = 9,
    kObjectBlackObelisk = 10,
    kObjectWeakPoint = 11, // 11 + n for the weak points n = 0..2
};

// Shot directions.
inline constexpr uint32_t kDirectionDown = 0;
inline constexpr uint32_t kDirectionUp = 1;
inline constexpr uint32_t kDirectionLeft = 2;
inline constexpr uint32_t kDirectionRight = 3;

// The HP of a new destructible object and of a pipe-seam cell.
inline constexpr uint8_t kObjectFullHp = 99;
// Tile byte: bits 0..6 the tile HP, bit 7 the crystal and obelisk range.
inline constexpr uint8_t kTileHpMask = 0x7F;
inline constexpr uint8_t kTileCrystalRange = 0x80;
// The end marks of the site list and of the terrain list.
inline constexpr uint8_t kSiteListEnd = 255;
inline constexpr uint8_t kTerrainListEnd = 255;

// Fields of an object.
inline uint32_t MapObject_Kind(const MapObject& object)
{
    return (object.shape >> kObjectKindShift) & kObjectKindMask;
}
inline uint32_t MapObject_Width(const MapObject& object)
{
    return object.shape & kObjectWidthMask;
}
inline uint32_t MapObject_Height(const MapObject& object)
{
    return (object.shape >> kObjectHeightShift) & kObjectWidthMask;
}
inline uint32_t MapObject_Period(const MapObject& object)
{
    return (object.shape >> kObjectPeriodShift) & 15u;
}
inline uint32_t MapObject_Direction(const MapObject& object)
{
    return static_cast<uint32_t>(object.shape >> kObjectDirectionShift);
}

// --- Object list ---------------------------------------------------------------------------------------------------

// Writes x, y, width, height, kind and HP into the first entry of kind 0, keeping bits 10..15 of its u16, and
// returns it. Fixed: the entry must leave an end entry behind it; with 15 objects listed the fault "too many map
// objects" is reported and null returned.
MapObject* MapObject_Append(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t kind, uint32_t hp);
// MapObject_Append, then both countdowns := first countdown, period and direction into the u16, shot damage :=
// damage; returns the damage (0 when no entry was free).
int32_t Map_AddObject(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t kind, uint32_t hp,
    uint32_t first_countdown, uint32_t period, uint32_t direction, uint32_t damage);
// A 1 x 1 minicannon at (x, y): HP 99, damage 30.
int32_t Map_AddMinicannonObject(int32_t x, int32_t y, uint32_t first_countdown, uint32_t period, uint32_t direction);
// A black cannon whose top-left cell is (x - 1, y - 1): HP 99, damage 50.
int32_t Map_AddBlackCannonObject(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t first_countdown,
    uint32_t period, uint32_t direction);
// A 1 x 1 black crystal at (x, y), HP 99.
int32_t Map_AddBlackCrystalObject(int32_t x, int32_t y);
// A 3 x 3 black obelisk around (x, y) (top-left (x - 1, y - 1)), HP 99.
int32_t Map_AddBlackObeliskObject(int32_t x, int32_t y);
// Moves every following entry one place down, the end entry included; nothing for an entry outside the list.
void MapObject_Remove(MapObject* entry);
// The first object in list order whose rectangle covers (x, y), or null.
MapObject* Map_FindObjectCovering(int32_t x, int32_t y);
// The same restricted to a kind.
MapObject* Map_FindObjectOfKindCovering(int32_t x, int32_t y, uint32_t kind);
// The covering object when (x, y) is its target cell and its HP is above 0, else null.
MapObject* Map_GetObjectAt(int32_t x, int32_t y);
// 0 for kind 0; for a destructible kind whether its HP is above 0; else 1.
int MapObject_IsStanding(const MapObject* entry);
// 1 for the kinds that stand only while their HP is above 0: 1, 3, 4, 5, 9, 10, 11, 12, 13.
int MapObject_IsDestructibleKind(uint32_t kind);
// The anchor offset of a kind: kinds 3, 5, 10 (1, 1); kinds 2, 8 (1, 2); others (0, 0).
void MapObject_GetKindOffset(uint32_t kind, int32_t* dx, int32_t* dy);
// The cell units attack: the top-left cell for kinds 1, 4, 9, 11, 12, 13, top-left + (1, 2) for kinds 3, 5, 10;
// answers 1, or 0 with x and y unchanged for the kinds without one.
int MapObject_GetTargetTile(const MapObject* entry, int32_t* x, int32_t* y);
// The turn's countdowns: the volcano on player 1's turns, kinds 1, 3, 4 and 5 on the turns of army 5.
void MapObjects_TickCountdowns();

// --- Layers ------------------------------------------------------------------------------------------------------

// Tile HP of every cell: 99 where the attribute byte is 16 (unowned pipe seam), else 0; bit 7 cleared.
void Map_InitTileHp();
// The property bookkeeping after a terrain change: site-index layer, site list, property totals of players 0..4,
// the terrain list and the crystal ranges.
void func_020c4448();
// Bit 7 of the tile bytes: set within 2 cells of an attribute byte 23 and 4 cells of 29, cleared elsewhere. Uses
// the current range map as its work layer.
void Map_MarkCrystalObeliskRange();
// Re-reads the attribute byte of every terrain list entry from the map.
void MapSiteList_RefreshTiles();

// --- Range maps --------------------------------------------------------------------------------------------------

// value into every cell within Manhattan distance radius of (x, y) (the second name of RangeMap_FillDiamond).
void RangeMap_FillDiamondU16(int32_t x, int32_t y, int32_t radius, uint32_t value);
// A cone from (x, y) that widens by one cell per step in a direction (0 down, 1 up, 2 left, 3 right); cells off
// the map are skipped, a length below 1 or a direction above 3 writes nothing.
void RangeMap_FillCone(int32_t x, int32_t y, uint32_t direction, int32_t length, uint32_t value);
// The shot origin of a cannon relative to its top-left cell: the minicannon table for kind 4, else the black
// cannon table. Fixed: a direction whose entry lies past its table reports the fault "no cannon shot origin for
// this direction" and answers 0.
int32_t MapObject_GetShotOriginX(uint32_t kind, uint32_t direction);
int32_t MapObject_GetShotOriginY(uint32_t kind, uint32_t direction);
// Marks the coming fire of an object with value in the current range map; 1 for kinds 1, 3, 4 and 5 with HP left,
// else 0.
int MapObject_MarkFireRange(const MapObject* entry, uint32_t value);

// --- Effects on units --------------------------------------------------------------------------------------------

// The unit on (x, y) (all-unit layer) loses damage HP but keeps at least 1; nothing for an empty cell, a carried
// unit, a unit of category 6 or a damage below 1.
void Unit_DamageAtTile(int32_t x, int32_t y, int32_t damage);
// Unit_DamageAtTile on each cell of a tile-offset pattern around (x, y), then func_020c4018.
void Units_DamageAroundTile(int32_t x, int32_t y, int32_t damage, uint32_t pattern);
// Adds offset number index of pattern 1..4 to x and y and answers 1, or answers 0 past its end (and for pattern
// 0). The patterns are the pinned value kTilePatternsKey; while it is not pinned or not valid, any pattern but 0
// reports the fault "map_objects.tile_patterns not pinned" and answers 0.
int Map_AddTileOffset(int32_t* x, int32_t* y, uint32_t pattern, uint32_t index);
// The unit on (x, y), not carried and not of category 6, is paralysed; it also counts as acted when it is
// player's.
void Unit_ParalyseAtTile(int32_t x, int32_t y, uint32_t player);

// The heal areas (tile-offset patterns) and amounts of a black crystal and a black obelisk.
inline constexpr uint32_t kCrystalHealArea = 2;
inline constexpr uint32_t kObeliskHealArea = 4;
inline constexpr int32_t kCrystalHealAmount = 2;
inline constexpr int32_t kObeliskHealAmount = 4;
// The work record of a heal: the cell, its tile-offset pattern, the step counter and the HP steps repaired.
struct ObjectHealTask {
    int32_t x;
    int32_t y;
    uint32_t pattern;
    uint32_t step;
    int32_t amount;
};
// Repairs, rearms and refuels free every army-5 unit (not category 6) on the cells of the pattern from offset
// `step` on; the step advances once per offset and once more at the pattern's end; then func_020c4018.
void ObjectHealTask_RepairUnits(ObjectHealTask* task);
// The heal of a standing black crystal or black obelisk: its area is the range the tile bytes mark (pattern 2 around
// the crystal, pattern 4 around the obelisk's centre, the object's cell plus its kind's anchor offset) and it repairs
// 2 (crystal) or 4 (obelisk). 1 with the work record filled, 0 for any other kind or a destroyed object.
int MapObject_GetHealTask(const MapObject* object, ObjectHealTask* task);
// 20 when the player's CO slot has skill 43, else 0.
int32_t DamageFromCannons(uint32_t player, uint32_t slot);
// 10 when the player's CO slot has skill 42, else 0.
int32_t DamageFromSilos(uint32_t player, uint32_t slot);

// --- Production and computer-player questions ----------------------------------------------------------------------

// Attack kinds of UnitType_GetAttackKind.
inline constexpr int32_t kAttackDirect = 0;
inline constexpr int32_t kAttackIndirect = 1;
inline constexpr int32_t kAttackUnarmed = 2;
inline constexpr int32_t kAttackCopter = 3;
inline constexpr int32_t kAttackSpecial = 4;
// By the current player's maximum range of the type: above 1 indirect, 1 direct; else 3 for type 13, 4 for type
// 26 and unarmed for the others.
int32_t UnitType_GetAttackKind(uint32_t type);
// Unarmed and nothing in the first cargo slot.
int Unit_IsHarmless(const UnitRecord* unit);
// 1 when neither the current player nor any player 1..4 of its team has army 5.
int Player_TeamHasNoInvader();
// 0 unless the attribute's owner is the current player; a city gives 1 with skill 2, or in power state 2 with
// skill 74; other kinds give Ov000_gGroundDeployTerrain of the kind.
int DeployCity(uint32_t attribute);

// --- Map scripts -------------------------------------------------------------------------------------------------

// The event record of the current map (its catalog row), or null in game kind 4 or without a row.
const MapEventRecord* MapScript_Get();
// Runs trigger list 3 of the current map's record for the unit (EventTriggers_Run(list, unit, 0, 1)); 0 when
// there is no record or list.
int MapScript_RunList0c(UnitRecord* unit);
// The index 0..9 of the event-script slot whose start is script (null finds the first free slot), or -1.
int32_t EventScript_FindSlot(const EventCommand* script);
// Clears the event skip state.
void func_02014c50();

// The pinned key of the tile-offset patterns.
inline constexpr char kTilePatternsKey[] = "map_objects.tile_patterns";
