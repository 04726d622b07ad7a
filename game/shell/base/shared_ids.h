// Ids and sizes that many modules share: the handheld screen, the unit types, the terrain kinds the code singles
// out, the controllers, the armies, the domain bits of a unit type and the four-neighbour offset tables. This is
// their one home; tools/ids/check_ids.py fails the build's tests on a copy defined anywhere else.
//
// Unit types, terrain kinds, controllers and domain bits are each a type of their own (UnitType, TerrainKind,
// PlayerController, UnitDomain). A value converts to its integer (uint32_t for unit types and terrain kinds, uint8_t
// for controllers and domain bits), so table indexes, case labels and arithmetic take it without casts; an integer
// becomes one only explicitly (UnitType{ 5 }). The record fields that hold an id hold its family at the record's
// width (UnitRecord::type is a UnitTypeByte, PlayerRecord::controller a PlayerController), which converts to and from
// the family's own type. Comparing ids or fields of two families, assigning one family's id to another's field,
// making one family's id from another's, or passing one family where a function takes another does not compile
// (tests/tools/id_families_mix.cpp holds the cases the compiler must refuse). The sizes and the armies stay plain
// integers.
#pragma once

#include <cstdint>
#include <type_traits>

// --- Id families -----------------------------------------------------------------------------------------------

// The common part of an id family: Family is the family's own type, Integer the width its records store.
template <typename Family, typename Integer> class IdFamily {
public:
    // Uninitialised as an integer is; zero (the family's 0) when value-initialised or cleared with the record.
    IdFamily() = default;
    constexpr explicit IdFamily(Integer value)
        : value_(value)
    {
    }
    // The same family kept at another width (a record's byte and the family's own type) converts either way, as the
    // integers did: a record field takes the family's ids, and a function taking the family takes the field.
    template <typename OtherInteger>
    requires(!std::is_same_v<OtherInteger, Integer>) constexpr IdFamily(IdFamily<Family, OtherInteger> other)
        : value_(static_cast<Integer>(static_cast<OtherInteger>(other)))
    {
    }
    // An id of another family is refused, even written out: UnitType{ kKindSea } is a mistake, not a cast.
    template <typename Other, typename OtherInteger>
    requires(!std::is_same_v<Other, Family>) explicit IdFamily(IdFamily<Other, OtherInteger>) = delete;
    // The integer, for record fields, table indexes, case labels and arithmetic.
    constexpr operator Integer() const { return value_; } // NOLINT(google-explicit-constructor)

private:
    Integer value_;
};

// Ids of two families never compare.
template <typename A, typename AInteger, typename B, typename BInteger>
requires(!std::is_same_v<A, B>) bool operator==(IdFamily<A, AInteger>, IdFamily<B, BInteger>) = delete;
template <typename A, typename AInteger, typename B, typename BInteger>
requires(!std::is_same_v<A, B>) bool operator!=(IdFamily<A, AInteger>, IdFamily<B, BInteger>) = delete;
template <typename A, typename AInteger, typename B, typename BInteger>
requires(!std::is_same_v<A, B>) bool operator<(IdFamily<A, AInteger>, IdFamily<B, BInteger>) = delete;
template <typename A, typename AInteger, typename B, typename BInteger>
requires(!std::is_same_v<A, B>) bool operator<=(IdFamily<A, AInteger>, IdFamily<B, BInteger>) = delete;
template <typename A, typename AInteger, typename B, typename BInteger>
requires(!std::is_same_v<A, B>) bool operator>(IdFamily<A, AInteger>, IdFamily<B, BInteger>) = delete;
template <typename A, typename AInteger, typename B, typename BInteger>
requires(!std::is_same_v<A, B>) bool operator>=(IdFamily<A, AInteger>, IdFamily<B, BInteger>) = delete;

// A unit type (UnitRecord::type, the rows of the unit-type tables).
struct UnitType : IdFamily<UnitType, uint32_t> {
    using IdFamily::IdFamily;
};
// A terrain kind: a terrain attribute without its owner bits.
struct TerrainKind : IdFamily<TerrainKind, uint32_t> {
    using IdFamily::IdFamily;
};
// Who plays a player slot (PlayerRecord::controller).
struct PlayerController : IdFamily<PlayerController, uint8_t> {
    using IdFamily::IdFamily;
};
// Domain bits of a unit type (UnitTypeStats::kind_flags).
struct UnitDomain : IdFamily<UnitDomain, uint8_t> {
    using IdFamily::IdFamily;
};
// A family's id in a record field narrower than the family's own type: the same family at the record's width, so
// that the record keeps its layout and the field still refuses another family.
using UnitTypeByte = IdFamily<UnitType, uint8_t>; // UnitRecord::type
using TerrainKindByte = IdFamily<TerrainKind, uint8_t>; // SiteEntry::kind
using TerrainKindHalf = IdFamily<TerrainKind, uint16_t>; // Combatant::terrain_kind
static_assert(sizeof(UnitType) == 4 && sizeof(TerrainKind) == 4 && sizeof(PlayerController) == 1
    && sizeof(UnitDomain) == 1 && sizeof(UnitTypeByte) == 1 && sizeof(TerrainKindByte) == 1
    && sizeof(TerrainKindHalf) == 2
    && std::is_trivial_v<
        UnitType> && std::is_trivial_v<UnitTypeByte> && std::is_trivial_v<PlayerController> && std::is_trivial_v<UnitDomain>);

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
// The kind of a terrain attribute (bits 0-4); every kind taken from an attribute goes through it.
constexpr TerrainKind attribute_kind(uint32_t attribute)
{
    return TerrainKind { attribute & kTerrainAttrKindMask };
}
// Terrain kinds (a terrain attribute without its owner bits) that the code singles out.
inline constexpr TerrainKind kKindPlain { 1 };
inline constexpr TerrainKind kKindRiver { 2 }; // foot types wade through it
inline constexpr TerrainKind kKindMountain { 3 }; // the high ground: foot types see farther from it
inline constexpr TerrainKind kKindForest { 4 }; // hides a unit
inline constexpr TerrainKind kKindRoad { 5 };
inline constexpr TerrainKind kKindSea { 7 };
// The properties: city, headquarters, airport, port, base, missile silo and communications tower.
inline constexpr TerrainKind kKindCity { 6 };
inline constexpr TerrainKind kKindHq { 8 };
inline constexpr TerrainKind kKindAirport { 10 };
inline constexpr TerrainKind kKindPort { 11 };
inline constexpr TerrainKind kKindBridge { 12 };
inline constexpr TerrainKind kKindShoal { 13 }; // the shore where landers and black boats load and unload
inline constexpr TerrainKind kKindBase { 14 };
inline constexpr TerrainKind kKindPipe { 15 };
inline constexpr TerrainKind kKindSeam { 16 }; // a pipe seam, a map object that can be broken
inline constexpr TerrainKind kKindSilo { 17 };
inline constexpr TerrainKind kKindReef { 19 }; // hides a unit
inline constexpr TerrainKind kKindCampaignHq { 20 }; // the headquarters of the campaign maps
inline constexpr TerrainKind kKindMinicannon { 21 };
inline constexpr TerrainKind kKindTower { 22 };
inline constexpr TerrainKind kKindVolcano { 28 };
inline constexpr TerrainKind kKindSurvivalObject { 31 };

// --- Unit types ------------------------------------------------------------------------------------------------

// Number of unit types (0..26), and the rows of tables that keep one more (types 0..27).
inline constexpr uint32_t kUnitTypeCount = 27;
inline constexpr uint32_t kUnitTypeSlots = 28;
// The unit types. Where the code gives a type a fixed role, the comment names it.
inline constexpr UnitType kTypeNone { 0 }; // an empty slot
inline constexpr UnitType kTypeFoot { 1 }; // infantry: captures, launches, steps with a sound; CO drops place it
inline constexpr UnitType kTypeHeavyFoot { 2 }; // the heavier foot type: captures like type 1
inline constexpr UnitType kTypeAssaultTank { 3 }; // the computer's stricter worth reference; a late campaign type
inline constexpr UnitType kTypeHeavyTank { 4 }; // a target the computer player rates twice (heavy-tank rule)
inline constexpr UnitType kTypeTank { 5 }; // the ground type whose flood measures a landmass; a reference cost
inline constexpr UnitType kTypeRecon { 6 }; // never a strong ally; half weight in production
inline constexpr UnitType kTypeApc { 7 }; // the supply unit, a ground transport
inline constexpr UnitType kTypeGiantTank { 8 }; // refused with 3, 11 and 15 on the first campaign maps
inline constexpr UnitType kTypeRareraderu { 9 }; // the pipe-bound indirect unit, built next to pipes
inline constexpr UnitType kTypeArtillery { 10 }; // the indirect type of the campaign's artillery condition
inline constexpr UnitType kTypeRockets { 11 }; // with 15, the campaign's rockets-and-missiles condition
inline constexpr UnitType kTypeStealth { 12 }; // the hidden air type: more fuel hidden, a chart column of its own
inline constexpr UnitType kTypeBlackBomb { 13 }; // no range, its own attack kind, explodes
inline constexpr UnitType kTypeAntiAir { 14 };
inline constexpr UnitType kTypeMissiles { 15 };
inline constexpr UnitType kTypeFighter { 16 };
inline constexpr UnitType kTypeBomber { 17 }; // moves by the fighter's key in the computer's queue
inline constexpr UnitType kTypeBlackBoat { 18 }; // a sea transport that repairs
inline constexpr UnitType kTypeBattleCopter { 19 }; // the copter of the campaign's ship-or-copter condition
inline constexpr UnitType kTypeTCopter { 20 }; // the air transport
inline constexpr UnitType kTypeBattleship { 21 }; // bought at ports; weak to submarines like the carrier
inline constexpr UnitType kTypeCruiser { 22 }; // carries and resupplies cargo; hunts submarines
inline constexpr UnitType kTypeLander { 23 }; // the sea transport
inline constexpr UnitType kTypeSub { 24 }; // the submarine: dives, a chart column of its own when dived
inline constexpr UnitType kTypeCarrier { 25 }; // carries, resupplies and launches air cargo
inline constexpr UnitType kTypeSpecial { 26 }; // Zadide: no fuel, ignores enemies when moving, consumes a unit
// The first and last type of a unit (1..26).
inline constexpr UnitType kTypeFirst = kTypeFoot;
inline constexpr UnitType kTypeLast = kTypeSpecial;

// --- Domain bits -----------------------------------------------------------------------------------------------

// The domain byte of a unit type (UnitTypeStats::kind_flags): ground kinds in bits 0-2, air in bit 4, sea in bit 5.
inline constexpr UnitDomain kDomainGround { 0x07 };
inline constexpr UnitDomain kDomainAir { 0x10 };
inline constexpr UnitDomain kDomainSea { 0x20 };
// Number of movement types (rows of the movement-cost tables, 0..8).
inline constexpr uint32_t kMoveTypeCount = 9;

// --- Controllers and armies ------------------------------------------------------------------------------------

// Who plays a player slot (PlayerRecord::controller).
inline constexpr PlayerController kControllerAbsent { 0 };
inline constexpr PlayerController kControllerHuman { 1 };
inline constexpr PlayerController kControllerComputer { 2 };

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
