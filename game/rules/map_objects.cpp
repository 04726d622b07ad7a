/*
 * Keeps the battle's map objects in a packed list that the first entry of kind none ends, and
 * derives the site list, the terrain list and the crystal marks from the terrain grid. Objects are
 * appended, found by cell, counted down by turn and painted as fire ranges into the current range
 * map. Area effects walk a pinned offset pattern around a centre and change the units found
 * through the all-unit layer. The shared state is the record from battle(), which needs its map
 * header and grid first. Map_InitTileHp overwrites whole tile bytes, so func_020c4448, which adds
 * the crystal bit to them, has to run after it.
 */
#include "game/rules/map_objects.h"

#include "game/campaign/campaign_events.h"
#include "game/campaign/event_script_state.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/map_load.h"
#include "game/rules/powers.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/turn.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/pinned_values.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace rules;

namespace {

// The last slot that may hold an object: the slot after it stays free as the end entry.
constexpr uint32_t kObjectCapacity = kMapObjectSlots - 1;
// Creation values of the fixed object kinds.
constexpr uint32_t kMinicannonDamage = 30;
constexpr uint32_t kBlackCannonDamage = 50;
// Terrain attribute bytes (kind without owner) that the layers look for.
constexpr uint8_t kAttributePipeSeam = 16;
constexpr uint8_t kAttributeCrystal = 23;
constexpr uint8_t kAttributeObelisk = 29;
constexpr int32_t kCrystalRadius = 2;
constexpr int32_t kObeliskRadius = 4;
// Cone lengths of the cannons' fire ranges and the first row of kind 5's columns below its top-left cell.
constexpr int32_t kBlackCannonConeLength = 10;
constexpr int32_t kMinicannonConeLength = 4;
constexpr int32_t kColumnGunFirstRow = 3;
// Unit category immune to object effects.
constexpr uint8_t kCategoryImmune = 6;
// Skills read here.
constexpr uint32_t kSkillSiloDamage = 42;
constexpr uint32_t kSkillCannonDamage = 43;
constexpr uint32_t kSkillCityDeploy = 2;
constexpr uint32_t kSkillSuperCityDeploy = 74;
constexpr int32_t kCannonDamageReduction = 20;
constexpr int32_t kSiloExtraDamage = 10;
// The trigger list run after a map-object action.
constexpr uint32_t kListAfterAction = 3;
// Patterns of Map_AddTileOffset: 1..4, where 1 and 2 share one list; the end mark of a list and the cap of a
// pinned list.
constexpr uint32_t kPatternCount = 4;
constexpr int16_t kPatternEnd = 127;
constexpr size_t kPatternMaxOffsets = 64;

// The index of an entry of the current list, or kMapObjectSlots for a pointer outside it.
uint32_t entry_index(const BattleState& state, const MapObject* entry)
{
    // Addresses are compared one by one because subtracting a pointer that is not part of this
    // array would be undefined. A null or foreign pointer simply matches nothing.
    for (uint32_t index = 0; index < kMapObjectSlots; ++index)
        if (&state.map_objects[index] == entry)
            return index;
    return kMapObjectSlots;
}

// The rectangle is half-open: an object at x 4 with width 3 covers columns 4, 5 and 6, not 7. The
// byte corner is widened to a signed value so that a negative x or y compares as left of or above
// it.
bool covers(const MapObject& object, int32_t x, int32_t y)
{
    int32_t left = object.x;
    int32_t top = object.y;
    return x >= left && y >= top && x < left + static_cast<int32_t>(MapObject_Width(object))
        && y < top + static_cast<int32_t>(MapObject_Height(object));
}

// The first covering object of a kind (any kind when kind_filter is false).
MapObject* find_covering(int32_t x, int32_t y, bool kind_filter, uint32_t kind)
{
    BattleState& state = battle();
    for (MapObject& object : state.map_objects) {
        uint32_t object_kind = MapObject_Kind(object);
        // The first empty entry ends the search. This relies on MapObject_Remove closing the gap
        // it makes; an entry behind a hole would not be found.
        if (object_kind == kObjectNone)
            break;
        // Where objects overlap, the one earlier in the list wins.
        if ((!kind_filter || object_kind == kind) && covers(object, x, y))
            return &object;
    }
    return nullptr;
}

// The unit on a cell of the all-unit layer, or null.
UnitRecord* unit_on(BattleState& state, int32_t x, int32_t y)
{
    uint32_t cell;
    // Callers pass cells straight from an offset pattern, which may lie beyond the map's edge;
    // those answer null like an empty cell.
    if (!cell_index(state, x, y, &cell))
        return nullptr;
    // The layer stores unit slots, with 0 for no unit, so slot 0 cannot be found through it.
    uint32_t slot = state.map_grid_ptr->all_units[cell];
    return slot == 0 ? nullptr : &state.units_ptr[slot];
}

uint8_t unit_category(uint32_t type)
{
    // A type past the stats table gets category 0 instead of reading beyond it, and so does not
    // count as immune.
    return type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[type].unit_class : 0;
}

// A unit that object effects reach: on the map (not carried) and not of the immune category.
bool affected(const UnitRecord& unit)
{
    return (unit.flags & kFlagCarried) == 0 && unit_category(unit.type) != kCategoryImmune;
}

// --- Tile-offset patterns --------------------------------------------------------------------------------------

struct PatternTable {
    // Kept apart from `valid` so that a missing or malformed text is remembered as a failure and
    // not parsed again on the next call.
    bool parsed = false;
    bool valid = false;
    // The text the lists came from, empty when nothing was pinned; current_patterns compares it to
    // notice a change.
    std::optional<std::string> text;
    std::vector<int16_t> lists[3][2]; // patterns 1 and 2, 3, 4: dx and dy
};
// The tile-offset patterns (one record with no reset: parsed again whenever the pinned text changes).
struct MapPatternsState {
    // The patterns parsed from the pinned text, parsed again when the text changes.
    PatternTable patterns;
};
MapPatternsState map_patterns;

// One list "dx,dy dx,dy ..." into dx and dy; false on any other text, an offset outside -126..126 or too many.
bool parse_pattern(const std::string& text, std::vector<int16_t>& dx, std::vector<int16_t>& dy)
{
    // For example "0,0 1,0 0,-1" gives dx 0, 1, 0 and dy 0, 0, -1. A text that is empty or holds
    // just spaces succeeds with no offsets. On failure the pairs read so far stay in dx and dy, so
    // the caller must discard them.
    const char* at = text.c_str();
    while (*at != '\0') {
        if (*at == ' ') {
            ++at;
            continue;
        }
        char* end = nullptr;
        long first = std::strtol(at, &end, 10);
        // `end == at` means strtol found no number; without that test "x,1" or ",1" could pass as
        // 0.
        if (end == at || *end != ',')
            return false;
        at = end + 1;
        long second = std::strtol(at, &end, 10);
        if (end == at || (*end != ' ' && *end != '\0'))
            return false;
        at = end;
        // The range is checked on the long values, before the casts to int16_t below could cut a
        // large number down to one that looks valid. A 65th pair is refused as well.
        if (first <= -kPatternEnd || first >= kPatternEnd || second <= -kPatternEnd || second >= kPatternEnd
            || dx.size() == kPatternMaxOffsets)
            return false;
        dx.push_back(static_cast<int16_t>(first));
        dy.push_back(static_cast<int16_t>(second));
    }
    return true;
}

// Returns the parsed lists, or null when the text is missing or malformed. The pointer refers to
// the one shared record, so its contents are replaced as soon as a later call sees a different
// pinned text.
const PatternTable* current_patterns()
{
    std::optional<std::string> text = port_pin_text(kTilePatternsKey);
    if (map_patterns.patterns.parsed && text == map_patterns.patterns.text)
        return map_patterns.patterns.valid ? &map_patterns.patterns : nullptr;
    // The old lists are dropped, and the text and the parsed mark stored, before parsing starts.
    // Every early return below therefore leaves `valid` false for this text, and the next call
    // with the same text answers null at once.
    map_patterns.patterns = PatternTable {};
    map_patterns.patterns.parsed = true;
    map_patterns.patterns.text = text;
    if (!text)
        return nullptr;
    std::string rest = *text;
    for (uint32_t list = 0; list < 3; ++list) {
        size_t bar = rest.find('|');
        // Lists 0 and 1 must be followed by a bar and list 2 must not, so the text needs exactly
        // two bars. "a|b" fails at list 1, because the rest is then "b" without a bar; "a|b|c|d"
        // fails at list 2.
        if ((list < 2) != (bar != std::string::npos))
            return nullptr;
        std::string part = list < 2 ? rest.substr(0, bar) : rest;
        if (!parse_pattern(part, map_patterns.patterns.lists[list][0], map_patterns.patterns.lists[list][1]))
            return nullptr;
        if (list < 2)
            rest = rest.substr(bar + 1);
    }
    map_patterns.patterns.valid = true;
    return &map_patterns.patterns;
}

// --- Shot origins ----------------------------------------------------------------------------------------------

int32_t load_i32(const uint8_t* bytes)
{
    // The bytes are read lowest first, whatever the host's byte order or the table's alignment.
    // Each is widened to unsigned before its shift, so a high top byte does not shift into an
    // int's sign bit: FE FF FF FF gives -2.
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8
        | static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

// Field `field` (0 dx, 1 dy) of a direction's {i32 dx, i32 dy} entry of the kind's table.
int32_t shot_origin(uint32_t kind, uint32_t direction, uint32_t field)
{
    const uint8_t* table = kind == kObjectMinicannon ? gMinicannonShotOrigins : gBlackCannonShotOrigins;
    size_t size = kind == kObjectMinicannon ? sizeof(gMinicannonShotOrigins) : sizeof(gBlackCannonShotOrigins);
    // Fixed: the black cannon's table holds two entries (down and up); a direction past the table is refused
    // instead of reading the bytes behind it.
    uint64_t offset = uint64_t { direction } * 8u + field * 4u;
    // The four bytes must fit as a whole. With two 8-byte entries, direction 1 field 1 starts at
    // 12 and ends exactly at 16, which passes; direction 2 field 0 would end at 20 and faults. The
    // 64-bit offset keeps a huge direction from wrapping back into the table.
    if (offset + 4u > size) {
        port_task_fault("no cannon shot origin for direction %u of object kind %u", direction, kind);
        return 0;
    }
    return load_i32(table + offset);
}

} // namespace

// --- Object list ---------------------------------------------------------------------------------------------------

MapObject* MapObject_Append(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t kind, uint32_t hp)
{
    BattleState& state = battle();
    // The search stops one slot short of the array, so that an end entry remains even when the
    // list is full.
    for (uint32_t index = 0; index < kObjectCapacity; ++index) {
        MapObject& object = state.map_objects[index];
        if (MapObject_Kind(object) != kObjectNone)
            continue;
        object.x = static_cast<uint8_t>(x);
        object.y = static_cast<uint8_t>(y);
        // Width, height and kind replace the slot's old values, but the firing bits are kept, and
        // the countdowns and shot damage are not touched either. A caller that appends directly
        // therefore starts with whatever the slot held; Map_AddObject sets those fields itself.
        object.shape = static_cast<uint16_t>((object.shape & kObjectFiringBits) | (width & kObjectWidthMask)
            | (height & kObjectWidthMask) << kObjectHeightShift | (kind & kObjectKindMask) << kObjectKindShift);
        object.hp = static_cast<uint8_t>(hp);
        return &object;
    }
    port_task_fault(
        "too many map objects (all %u slots in use; kind %u at %d,%d not added)", kObjectCapacity, kind, x, y);
    return nullptr;
}

// Appends the object and then sets its firing data. The result is the stored damage byte, so 0
// comes back both for a full list and for an object without shot damage, and cannot be used to
// tell whether the object was added.
int32_t Map_AddObject(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t kind, uint32_t hp,
    uint32_t first_countdown, uint32_t period, uint32_t direction, uint32_t damage)
{
    MapObject* object = MapObject_Append(x, y, width, height, kind, hp);
    if (object == nullptr)
        return 0;
    object->first_countdown = static_cast<uint8_t>(first_countdown);
    object->countdown = static_cast<uint8_t>(first_countdown);
    // The period has four bits and the direction two, so larger values are cut: a period of 17 is
    // stored as 1.
    object->shape = static_cast<uint16_t>((object->shape & ~kObjectFiringBits) | (period & 15u) << kObjectPeriodShift
        | (direction & 3u) << kObjectDirectionShift);
    object->shot_damage = static_cast<uint8_t>(damage);
    return static_cast<int32_t>(object->shot_damage);
}

int32_t Map_AddMinicannonObject(int32_t x, int32_t y, uint32_t first_countdown, uint32_t period, uint32_t direction)
{
    return Map_AddObject(
        x, y, 1, 1, kObjectMinicannon, kObjectFullHp, first_countdown, period, direction, kMinicannonDamage);
}

int32_t Map_AddBlackCannonObject(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t first_countdown,
    uint32_t period, uint32_t direction)
{
    // The given cell lies one right of and one below the stored corner, the same offset
    // MapObject_GetKindOffset reports for this kind. Corners are stored as bytes, so x and y must
    // be at least 1; a corner of -1 would be kept as 255.
    return Map_AddObject(x - 1, y - 1, width, height, kObjectBlackCannon, kObjectFullHp, first_countdown, period,
        direction, kBlackCannonDamage);
}

int32_t Map_AddBlackCrystalObject(int32_t x, int32_t y)
{
    // The firing values are 0 because this kind does not shoot: MapObjects_TickCountdowns and
    // MapObject_MarkFireRange both pass it over.
    return Map_AddObject(x, y, 1, 1, kObjectBlackCrystal, kObjectFullHp, 0, 0, 0, 0);
}

int32_t Map_AddBlackObeliskObject(int32_t x, int32_t y)
{
    // The 3x3 body is centred on the given cell: 10,10 stores corner 9,9 and covers 9 to 11 both
    // ways. MapObject_GetHealTask adds the 1,1 back to get the centre.
    return Map_AddObject(x - 1, y - 1, 3, 3, kObjectBlackObelisk, kObjectFullHp, 0, 0, 0, 0);
}

// Closes the gap by moving the later entries down one slot, which keeps their order. A pointer
// held to a later entry afterwards refers to its successor, so a loop that removes must look at
// the same index again. A pointer that is not in the list changes nothing.
void MapObject_Remove(MapObject* entry)
{
    BattleState& state = battle();
    uint32_t index = entry_index(state, entry);
    for (; index + 1 < kMapObjectSlots; ++index) {
        state.map_objects[index] = state.map_objects[index + 1];
        // The end entry has just been copied down; what lies behind it is not part of the list.
        if (MapObject_Kind(state.map_objects[index]) == kObjectNone)
            return;
    }
    // The last slot held an object: it becomes the end entry.
    if (index < kMapObjectSlots)
        state.map_objects[index] = MapObject {};
}

MapObject* Map_FindObjectCovering(int32_t x, int32_t y)
{
    return find_covering(x, y, false, 0);
}

MapObject* Map_FindObjectOfKindCovering(int32_t x, int32_t y, uint32_t kind)
{
    return find_covering(x, y, true, kind);
}

// Finds an object by the one cell where it can be targeted, and only while it has hp. A 3x3 black
// cannon with its corner at 4,4 answers at 5,6 and gives null on its other eight cells. Only the
// first covering object is considered, so one lying under it is not reported.
MapObject* Map_GetObjectAt(int32_t x, int32_t y)
{
    MapObject* object = Map_FindObjectCovering(x, y);
    int32_t target_x = -1;
    int32_t target_y = -1;
    if (object == nullptr || !MapObject_GetTargetTile(object, &target_x, &target_y))
        return nullptr;
    return target_x == x && target_y == y && object->hp > 0 ? object : nullptr;
}

// These are the same kinds for which MapObject_GetTargetTile gives a tile. A kind added to one
// switch but not the other would have hp that counts but no cell to hit, or the reverse.
int MapObject_IsDestructibleKind(uint32_t kind)
{
    switch (kind) {
    case kObjectLineGun:
    case kObjectBlackCannon:
    case kObjectMinicannon:
    case kObjectColumnGun:
    case kObjectBlackCrystal:
    case kObjectBlackObelisk:
    case kObjectWeakPoint:
    case kObjectWeakPoint + 1:
    case kObjectWeakPoint + 2: return 1;
    default: return 0;
    }
}

int MapObject_IsStanding(const MapObject* entry)
{
    uint32_t kind = MapObject_Kind(*entry);
    if (kind == kObjectNone)
        return 0;
    if (MapObject_IsDestructibleKind(kind))
        return entry->hp > 0 ? 1 : 0;
    // The remaining kinds stand whatever their hp byte says; a volcano with hp 0 still counts.
    return 1;
}

// The offset leads from the stored top-left corner to the object's reference cell. It depends on
// the kind alone, not on the stored width and height.
void MapObject_GetKindOffset(uint32_t kind, int32_t* dx, int32_t* dy)
{
    switch (kind) {
    case kObjectBlackCannon:
    case kObjectColumnGun:
    case kObjectBlackObelisk:
        *dx = 1;
        *dy = 1;
        return;
    case kObjectVolcano:
    case kObjectBlocked:
        *dx = 1;
        *dy = 2;
        return;
    default:
        *dx = 0;
        *dy = 0;
        return;
    }
}

// Returns 0 and leaves x and y unwritten for a kind without a target, so callers must check the
// result or preset both. The three large kinds are hit one column right of and two rows below
// their corner, the middle of the bottom row for a 3x3 body.
int MapObject_GetTargetTile(const MapObject* entry, int32_t* x, int32_t* y)
{
    switch (MapObject_Kind(*entry)) {
    case kObjectLineGun:
    case kObjectMinicannon:
    case kObjectBlackCrystal:
    case kObjectWeakPoint:
    case kObjectWeakPoint + 1:
    case kObjectWeakPoint + 2:
        *x = entry->x;
        *y = entry->y;
        return 1;
    case kObjectBlackCannon:
    case kObjectColumnGun:
    case kObjectBlackObelisk:
        *x = entry->x + 1;
        *y = entry->y + 2;
        return 1;
    default: return 0;
    }
}

void MapObjects_TickCountdowns()
{
    BattleState& state = battle();
    uint32_t player = state.current_player;
    // The bound is checked first because the player number indexes the player records.
    bool invader_turn = player <= kPlayerCount && state.players_ptr[player].army == kArmyInvader;
    for (MapObject& object : state.map_objects) {
        switch (MapObject_Kind(object)) {
        case kObjectNone: return;
        case kObjectVolcano:
            if (player != 1)
                break;
            // A volcano steps once per call made while player 1 is current. With period 4, a
            // countdown at 0 reloads to 3 and then runs 2, 1, 0, so it is back at 0 after four
            // steps. On day 0 a countdown of 0 stays there, while a higher one still falls.
            if (object.countdown > 0)
                --object.countdown;
            else if (state.day != 0)
                object.countdown = static_cast<uint8_t>(MapObject_Period(object) - 1u);
            break;
        case kObjectLineGun:
        case kObjectBlackCannon:
        case kObjectMinicannon:
        case kObjectColumnGun:
            // The countdown wraps below 0; the firing code reloads it.
            if (invader_turn)
                object.countdown = static_cast<uint8_t>(object.countdown - 1u);
            break;
        default: break;
        }
    }
}

// --- Layers ------------------------------------------------------------------------------------------------------

void Map_InitTileHp()
{
    BattleState& state = battle();
    const MapHeader& header = *state.map_header_ptr;
    for (uint32_t y = 0; y < header.height && y < kMapMaxSide; ++y)
        for (uint32_t x = 0; x < header.width; ++x) {
            uint32_t cell;
            if (cell_index(state, static_cast<int32_t>(x), static_cast<int32_t>(y), &cell))
                state.tile_hp[cell] = state.map_grid_ptr->terrain[cell] == kAttributePipeSeam ? kObjectFullHp : 0;
        }
}

void func_020c4448()
{
    BattleState& state = battle();
    MapGrid& grid = *state.map_grid_ptr;
    const MapHeader& header = *state.map_header_ptr;
    std::memset(grid.site_index, kSiteListEnd, sizeof(grid.site_index));
    // Totals are counted afresh, including the one for owner 0, so running this again after a
    // capture does not add to old numbers.
    for (uint32_t player = 0; player <= kPlayerCount; ++player)
        state.players_ptr[player].property_total = 0;

    uint32_t sites = 0;
    for (uint32_t y = 0; y < header.height && y < kMapMaxSide; ++y)
        for (uint32_t x = 0; x < header.width; ++x) {
            uint32_t cell;
            if (!cell_index(state, static_cast<int32_t>(x), static_cast<int32_t>(y), &cell))
                continue;
            uint32_t attribute = grid.terrain[cell];
            uint32_t kind = attribute_kind(attribute);
            bool property = Ov000_gUrbanTerrain[kind] != 0;
            // An owner number past the last player is counted for nobody, since it would index
            // beyond the player records; the cell can still enter the site list.
            if (property && attribute_owner(attribute) <= kPlayerCount) {
                uint8_t& total = state.players_ptr[attribute_owner(attribute)].property_total;
                total = static_cast<uint8_t>(total + 1);
            }
            // Fixed: the list keeps room for its end entry; further sites stay unlisted.
            if ((property || kind == kKindSilo) && sites + 1 < kSiteListSize) {
                // The cell and its entry point at each other: site_index leads from cell to entry,
                // and x and y lead back. The scan order numbers sites row by row from the top
                // left. Cells without a listed site keep the end value from the memset.
                grid.site_index[cell] = static_cast<uint8_t>(sites);
                SiteEntry& entry = state.sites_ptr[sites++];
                entry.kind = TerrainKind { kind };
                entry.x = static_cast<uint8_t>(x);
                entry.y = static_cast<uint8_t>(y);
                entry.claims = 0;
            }
        }
    // There is room for this entry because the test above stops adding while one slot is still
    // free.
    state.sites_ptr[sites].kind = TerrainKindByte { kSiteListEnd };

    bool seams_listed = state.rules.game_kind == kGameKindOther;
    uint32_t listed = 0;
    for (uint32_t y = 0; y < header.height && y < kMapMaxSide && listed < kTerrainListSize; ++y)
        for (uint32_t x = 0; x < header.width && listed < kTerrainListSize; ++x) {
            uint32_t cell;
            if (!cell_index(state, static_cast<int32_t>(x), static_cast<int32_t>(y), &cell))
                continue;
            uint32_t attribute = grid.terrain[cell];
            uint32_t kind = attribute_kind(attribute);
            // Seams join the terrain list in game kind 4 (missile silos join the site list; cities deploy with skills).
            if (data_ov000_022f4578[kind] == 0 && !(seams_listed && kind == kKindSeam))
                continue;
            state.terrain_list[listed++]
                = TerrainEntry { static_cast<uint8_t>(attribute), static_cast<uint8_t>(x), static_cast<uint8_t>(y) };
        }
    // Unlike the site list, this one may fill its array completely and then has no end entry, so a
    // reader must also stop at the array's size, as MapSiteList_RefreshTiles does.
    if (listed < kTerrainListSize)
        state.terrain_list[listed].attribute = kTerrainListEnd;

    Map_MarkCrystalObeliskRange();
}

// Uses the current range map as scratch space: clears it, paints a diamond around each crystal and
// obelisk, then copies the result into one bit of the tile bytes. Range marks made earlier are
// lost, so a caller must not still need them.
void Map_MarkCrystalObeliskRange()
{
    BattleState& state = battle();
    const MapHeader& header = *state.map_header_ptr;
    // Fixed: without a range map the marks go to the default layer rather than nowhere.
    if (header.height > 0 && state.range_rows[0] == nullptr)
        RangeMap_SetBuffer(state.map_grid_ptr->range_marks);
    RangeMap_Fill(0);
    for (uint32_t y = 0; y < header.height && y < kMapMaxSide; ++y)
        for (uint32_t x = 0; x < header.width; ++x) {
            uint32_t cell;
            if (!cell_index(state, static_cast<int32_t>(x), static_cast<int32_t>(y), &cell))
                continue;
            uint8_t attribute = state.map_grid_ptr->terrain[cell];
            // The whole byte is compared, not attribute_kind, so a cell whose byte also carries an
            // owner would not match.
            if (attribute == kAttributeCrystal)
                RangeMap_FillDiamondU16(static_cast<int32_t>(x), static_cast<int32_t>(y), kCrystalRadius, 1);
            else if (attribute == kAttributeObelisk)
                RangeMap_FillDiamondU16(static_cast<int32_t>(x), static_cast<int32_t>(y), kObeliskRadius, 1);
        }
    // A second pass is needed because a diamond reaches back over rows already scanned: a crystal
    // at 5,5 with radius 2 also marks 5,3.
    for (uint32_t y = 0; y < header.height && y < kMapMaxSide; ++y)
        for (uint32_t x = 0; x < header.width; ++x) {
            uint32_t cell;
            if (!cell_index(state, static_cast<int32_t>(x), static_cast<int32_t>(y), &cell))
                continue;
            // The byte holds the tile's hp together with the crystal mark. Both branches change
            // just the mark, so a damaged seam keeps its hp when the marks are renewed.
            uint8_t& tile = state.tile_hp[cell];
            if (RangeMap_Get(static_cast<int32_t>(x), static_cast<int32_t>(y)) != 0)
                tile = static_cast<uint8_t>(tile | kTileCrystalRange);
            else
                tile = static_cast<uint8_t>(tile & kTileHpMask);
        }
}

// Rereads the attributes of the listed cells after the terrain changed. Cells are neither added
// nor dropped, so a cell that newly qualifies for the list needs func_020c4448.
void MapSiteList_RefreshTiles()
{
    BattleState& state = battle();
    for (TerrainEntry& entry : state.terrain_list) {
        if (entry.attribute == kTerrainListEnd)
            return;
        uint32_t cell;
        if (cell_index(state, entry.x, entry.y, &cell))
            entry.attribute = state.map_grid_ptr->terrain[cell];
    }
}

// --- Range maps --------------------------------------------------------------------------------------------------

void RangeMap_FillDiamondU16(int32_t x, int32_t y, int32_t radius, uint32_t value)
{
    RangeMap_FillDiamond(x, y, radius, value);
}

// Row i of the cone is 2i + 1 cells wide, starting with the single cell at x,y. Length 3 downward
// from 5,5 marks 5,5, then columns 4 to 6 of row 6, then 3 to 7 of row 7: nine cells, the square
// of the length. A length below 1 or an unknown direction marks nothing.
void RangeMap_FillCone(int32_t x, int32_t y, uint32_t direction, int32_t length, uint32_t value)
{
    if (length < 1 || direction > kDirectionRight)
        return;
    // Cells beyond the largest map never land on it: the walk stops there.
    int64_t steps = length < static_cast<int32_t>(2 * kMapMaxSide) ? length : 2 * kMapMaxSide;
    for (int64_t i = 0; i < steps; ++i) {
        int64_t line = direction == kDirectionDown || direction == kDirectionRight ? i : -i;
        for (int64_t across = -i; across <= i; ++across) {
            // The comparison relies on down and up being numbered before left and right: the first
            // two advance along y and spread along x, the others the opposite way.
            int64_t cx = direction <= kDirectionUp ? x + across : x + line;
            int64_t cy = direction <= kDirectionUp ? y + line : y + across;
            // Clipping is done on the 64-bit values, so a start far outside the map cannot wrap
            // into it when narrowed below.
            if (cx < 0 || cy < 0 || cx >= static_cast<int64_t>(kMapMaxSide) || cy >= static_cast<int64_t>(kMapMaxSide))
                continue;
            // A diamond of radius 0 writes the one cell, clipped to the map.
            RangeMap_FillDiamond(static_cast<int32_t>(cx), static_cast<int32_t>(cy), 0, value);
        }
    }
}

int32_t MapObject_GetShotOriginX(uint32_t kind, uint32_t direction)
{
    return shot_origin(kind, direction, 0);
}

int32_t MapObject_GetShotOriginY(uint32_t kind, uint32_t direction)
{
    return shot_origin(kind, direction, 1);
}

// Returns 1 when the object has a fire range and marks were asked for, 0 for a destroyed object or
// a kind that does not fire. The range map is not cleared here, so the caller does that first and
// can then collect several objects in one map.
int MapObject_MarkFireRange(const MapObject* entry, uint32_t value)
{
    if (entry->hp == 0)
        return 0;
    uint32_t kind = MapObject_Kind(*entry);
    uint32_t direction = MapObject_Direction(*entry);
    switch (kind) {
    case kObjectLineGun: RangeMap_FillRowAndColumn(entry->x, entry->y, value); return 1;
    case kObjectBlackCannon:
    case kObjectMinicannon: {
        int32_t dx = MapObject_GetShotOriginX(kind, direction);
        int32_t dy = MapObject_GetShotOriginY(kind, direction);
        int32_t length = kind == kObjectMinicannon ? kMinicannonConeLength : kBlackCannonConeLength;
        // The tip of the cone is the object's corner plus the table's origin for its direction,
        // which lets a large body fire from its edge.
        RangeMap_FillCone(entry->x + dx, entry->y + dy, direction, length, value);
        return 1;
    }
    case kObjectColumnGun: RangeMap_FillColumnsBelow(entry->x, entry->y + kColumnGunFirstRow, value); return 1;
    default: return 0;
    }
}

// --- Effects on units --------------------------------------------------------------------------------------------

void Unit_DamageAtTile(int32_t x, int32_t y, int32_t damage)
{
    BattleState& state = battle();
    UnitRecord* unit = unit_on(state, x, y);
    // Without the test on damage, a negative amount would pass the comparison below and raise the
    // unit's hp.
    if (unit == nullptr || !affected(*unit) || damage < 1)
        return;
    // With damage 30, hp 50 becomes 20, while hp 30 and hp 25 both become 1. The hp shares the
    // status word with other bits, which the store below keeps.
    int32_t hp = static_cast<int32_t>(unit_hp(*unit));
    // Area damage never destroys.
    int32_t left = hp > damage ? hp - damage : 1;
    unit->status
        = static_cast<uint16_t>((unit->status & ~kStatusHpMask) | (static_cast<uint32_t>(left) & kStatusHpMask));
}

// Adds offset number `index` of a pattern to x and y and returns 1, or returns 0 with both
// unchanged once the list is used up. The offset is added in place, so a caller must start again
// from the centre for each index.
int Map_AddTileOffset(int32_t* x, int32_t* y, uint32_t pattern, uint32_t index)
{
    if (pattern == 0 || pattern > kPatternCount)
        return 0;
    const PatternTable* table = current_patterns();
    // Returning 0 after the fault also ends the callers' loops, which run until they get a 0.
    if (table == nullptr) {
        port_task_fault("map_objects.tile_patterns not pinned");
        return 0;
    }
    // Patterns 1 and 2 map to list 0, 3 to list 1 and 4 to list 2.
    uint32_t list = pattern <= 2 ? 0 : pattern - 2;
    const std::vector<int16_t>& dx = table->lists[list][0];
    if (index >= dx.size())
        return 0;
    *x += dx[index];
    *y += table->lists[list][1][index];
    return 1;
}

void Units_DamageAroundTile(int32_t x, int32_t y, int32_t damage, uint32_t pattern)
{
    for (uint32_t index = 0;; ++index) {
        int32_t cx = x;
        int32_t cy = y;
        if (!Map_AddTileOffset(&cx, &cy, pattern, index))
            break;
        Unit_DamageAtTile(cx, cy, damage);
    }
    // Runs once after the last cell, even when no unit was hit or the pattern has no offsets.
    func_020c4018();
}

void Unit_ParalyseAtTile(int32_t x, int32_t y, uint32_t player)
{
    BattleState& state = battle();
    UnitRecord* unit = unit_on(state, x, y);
    if (unit == nullptr || !affected(*unit))
        return;
    unit->flags = static_cast<uint8_t>(unit->flags | kFlagParalysed);
    // The paralysed flag goes on units of whichever side, but the acted flag is added just for
    // units of `player`. The owner follows from the unit's slot number, not from a field of the
    // record.
    if (slot_owner(slot_of(state, unit)) == player)
        unit->flags = static_cast<uint8_t>(unit->flags | kFlagActed);
}

void ObjectHealTask_RepairUnits(ObjectHealTask* task)
{
    BattleState& state = battle();
    for (;;) {
        int32_t x = task->x;
        int32_t y = task->y;
        bool more = Map_AddTileOffset(&x, &y, task->pattern, task->step) != 0;
        // The step advances before the `continue` lines below; otherwise a cell without a suitable
        // unit would be tried forever. It stays in the task, so a finished task does nothing when
        // run again unless its step is set back to 0.
        ++task->step;
        if (!more)
            break;
        UnitRecord* unit = unit_on(state, x, y);
        if (unit == nullptr || unit_category(unit->type) == kCategoryImmune)
            continue;
        // What counts is the army of the unit's owner, so every invader player's units are healed
        // and other units in the area get nothing.
        if (state.players_ptr[slot_owner(slot_of(state, unit))].army != kArmyInvader)
            continue;
        Unit_Repair(unit, task->amount, 0);
        Unit_Rearm(unit, 0);
        Unit_Refuel(unit, 0);
    }
    func_020c4018();
}

// Fills the task for a live crystal or obelisk, with the step at 0 ready for
// ObjectHealTask_RepairUnits. For anything else, including null, it returns 0 and leaves the task
// as it was.
int MapObject_GetHealTask(const MapObject* object, ObjectHealTask* task)
{
    if (object == nullptr || object->hp == 0)
        return 0;
    const uint32_t kind = MapObject_Kind(*object);
    if (kind != kObjectBlackCrystal && kind != kObjectBlackObelisk)
        return 0;
    const bool obelisk = kind == kObjectBlackObelisk;
    int32_t dx = 0;
    int32_t dy = 0;
    MapObject_GetKindOffset(kind, &dx, &dy);
    *task = ObjectHealTask { object->x + dx, object->y + dy, obelisk ? kObeliskHealArea : kCrystalHealArea, 0,
        obelisk ? kObeliskHealAmount : kCrystalHealAmount };
    return 1;
}

int32_t DamageFromCannons(uint32_t player, uint32_t slot)
{
    return CheckSkillsEquipped(Player_GetSkillSet(player, slot), kSkillCannonDamage) ? kCannonDamageReduction : 0;
}

int32_t DamageFromSilos(uint32_t player, uint32_t slot)
{
    return CheckSkillsEquipped(Player_GetSkillSet(player, slot), kSkillSiloDamage) ? kSiloExtraDamage : 0;
}

// --- Production and computer-player questions ----------------------------------------------------------------------

int32_t UnitType_GetAttackKind(uint32_t type)
{
    // The range is asked for the current player, so the answer may differ between turns, and
    // Unit_IsHarmless uses that player's range even for someone else's unit. The type checks below
    // are reached only when the range is below 1.
    int32_t range = GetUnitMaxRange(battle().current_player, type);
    if (range > 1)
        return kAttackIndirect;
    if (range == 1)
        return kAttackDirect;
    if (type == kTypeBlackBomb)
        return kAttackCopter;
    if (type == kTypeSpecial)
        return kAttackSpecial;
    return kAttackUnarmed;
}

int Unit_IsHarmless(const UnitRecord* unit)
{
    // A unit without an attack still counts as a threat when cargo[0] is set; the other cargo
    // entries are not looked at.
    return UnitType_GetAttackKind(unit->type) == kAttackUnarmed && unit->cargo[0] == 0 ? 1 : 0;
}

int Player_TeamHasNoInvader()
{
    const BattleState& state = battle();
    uint32_t current = state.current_player;
    if (current > kPlayerCount)
        return 1;
    const PlayerRecord* players = state.players_ptr;
    // Checked separately because the loop below starts at player 1 and would miss a current player
    // 0.
    if (players[current].army == kArmyInvader)
        return 0;
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        if (players[player].team == players[current].team && players[player].army == kArmyInvader)
            return 0;
    return 1;
}

// Tells whether the current player can deploy from a property. Ownership comes first; kinds other
// than cities then follow the table, while a city needs skill 2, or skill 74 while the power state
// is 2. The skills are taken from the player's first set only.
int DeployCity(uint32_t attribute)
{
    const BattleState& state = battle();
    if (attribute_owner(attribute) != state.current_player || state.current_player > kPlayerCount)
        return 0;
    uint32_t kind = attribute_kind(attribute);
    if (kind != kKindCity)
        return Ov000_gGroundDeployTerrain[kind] != 0 ? 1 : 0;
    const PlayerRecord& player = state.players_ptr[state.current_player];
    if (CheckSkillsEquipped(player.skills[0], kSkillCityDeploy))
        return 1;
    return power_state(player) == 2 && CheckSkillsEquipped(player.skills[0], kSkillSuperCityDeploy) ? 1 : 0;
}

// --- Map scripts -------------------------------------------------------------------------------------------------

const MapEventRecord* MapScript_Get()
{
    const BattleState& state = battle();
    if (state.rules.game_kind == kGameKindOther)
        return nullptr;
    const MapCatalogRow* row = MapHeader_Get(state.map_header_ptr->map_id);
    return row == nullptr ? nullptr : row->event_record;
}

// Runs the map's after-action list for the unit and passes on the hook's result; 0 also comes back
// when the map has no record or no such list.
int MapScript_RunList0c(UnitRecord* unit)
{
    const MapEventRecord* record = MapScript_Get();
    if (record == nullptr || record->lists[kListAfterAction] == nullptr)
        return 0;
    return rules_hooks().EventTriggers_Run(record->lists[kListAfterAction], unit, 0, 1);
}

int32_t EventScript_FindSlot(const EventCommand* script)
{
    // Scripts are matched by address, not content. A null script would match the first slot whose
    // start is null.
    for (uint32_t index = 0; index < kEventScriptSlotCount; ++index)
        if (event_script.data_022977f0[index].start == script)
            return static_cast<int32_t>(index);
    return -1;
}

void func_02014c50()
{
    event_script.gEventSkipState = 0;
}
