/*
 * Picks the tile code of map cells from what surrounds them, so that roads, coasts and shadows
 * join up after an edit. The public calls take the map of the current front through refit_current
 * and then refit one cell or the whole map. A cell's kind comes from its attribute and chooses the
 * rule; a mask of its neighbours then indexes a shape table, and the result is stored as the new
 * code. A draft is refitted by pointing the current front at a scratch map for the length of the
 * call, so that path must put the front's own pointers back before it returns.
 */
#include "game/design/design_refit.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/rules/map_load.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"

#include <cstring>

namespace {

// Entries of the shape tables.
constexpr uint32_t kRoadMasks = 256;
// One entry for each value of the 9-bit neighbour mask.
constexpr uint32_t kLandMasks = 512;
// The pair table holds two lists of this length, one after the other: pair 5 has its unshadowed
// code at entry 5 and its shadowed code at entry 54.
constexpr uint32_t kOpenPairs = 49;
// Stored codes keep their low nine bits, so 600 would be stored as 88.
constexpr uint32_t kStoredModulo = 512;
constexpr uint32_t kMaskSelf = 1u << 4;
// Bits of the road mask.
constexpr uint32_t kRoadUp = 1u << 7;
// The bits sit where the 9-bit land mask has them. The up-left neighbour has no bit here, which is
// why eight bits and 256 entries are enough.
constexpr uint32_t kRoadUpRight = 1u << 6;
constexpr uint32_t kRoadLeft = 1u << 5;
constexpr uint32_t kRoadSelf = 1u << 4;
constexpr uint32_t kRoadRight = 1u << 3;
constexpr uint32_t kRoadDownLeft = 1u << 2;
constexpr uint32_t kRoadDown = 1u << 1;
constexpr uint32_t kRoadDownRight = 1u << 0;
// Bits of the 9-bit mask used by the shoal rules.
constexpr uint32_t kLandUpLeft = 1u << 8;
// The shoal rule selector and the code of a plain shoal entry.
constexpr int32_t kShoalSelector = 0x7E00;
// An entry carries its code in bits 0 to 8 and its selector in bits 9 to 14: 0x0A31 splits into
// selector 0x0A00 and code 0x31.
constexpr int32_t kShoalCode = 0x1FF;
// Bits of the bare-shoal mask.
constexpr uint32_t kBareUp = 8;
constexpr uint32_t kBareLeft = 4;
constexpr uint32_t kBareRight = 2;
constexpr uint32_t kBareDown = 1;
// Tall objects that shadow the cell to their right: unowned, and owned by an army.
constexpr uint32_t kTallUnowned
    = (1u << 3) | (1u << 4) | (1u << 6) | (1u << 8) | (1u << 10) | (1u << 11) | (1u << 14) | (1u << 22);
// Kinds 3 and 4 are missing here, so they cast a shadow only while the owner bits are zero.
constexpr uint32_t kTallOwned = (1u << 6) | (1u << 8) | (1u << 10) | (1u << 11) | (1u << 14) | (1u << 22);
// The property kinds other than the HQ.
constexpr uint32_t kPropertyKinds
    = (1u << 6) | (1u << 10) | (1u << 11) | (1u << 14) | (1u << 16) | (1u << 17) | (1u << 22);

// The scratch map that a draft refit points the current front at.
struct RefitScratchState {
    MapHeader header;
    MapGrid grid;
};
// Reused by each draft refit. Cells beyond the current draft may hold older data, which the bounds
// test in inside() keeps from being read.
RefitScratchState refit_scratch;

// The index counts 16-bit entries, not bytes. Entries are read as signed, so a table can hold a
// negative value, which store() takes as "leave the tile alone".
int32_t refit_table_entry(const uint8_t* table, uint32_t index)
{
    return static_cast<int16_t>(byte_cursor::load_u16le(table + 2 * index));
}

// The current map, reached through the current front; null without one.
struct RefitMap {
    MapHeader* header;
    MapGrid* grid;

    bool inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < header->width && y < header->height; }
    // Does no bounds check, so callers test inside() first. It also relies on the grid's row
    // starts having been built for this width.
    uint32_t index(int32_t x, int32_t y) const { return grid->row_starts[y] + static_cast<uint32_t>(x); }
    uint32_t code(int32_t x, int32_t y) const { return grid->tile_codes[index(x, y)]; }
    uint32_t attribute(int32_t x, int32_t y) const { return grid->terrain[index(x, y)]; }
    uint32_t kind(int32_t x, int32_t y) const { return attribute_kind(attribute(x, y)); }
    // A negative value means the rule has no shape to offer, and the cell keeps its code.
    void store(int32_t x, int32_t y, int32_t value) const
    {
        if (value >= 0)
            grid->tile_codes[index(x, y)] = static_cast<uint16_t>(static_cast<uint32_t>(value) % kStoredModulo);
    }
    // A shoal without a shape becomes sea: the sea's code and attribute.
    void to_sea(int32_t x, int32_t y) const
    {
        grid->tile_codes[index(x, y)] = kCodeSea;
        grid->terrain[index(x, y)] = static_cast<uint8_t>(kKindSea);
    }
};

// Fails without a battle, a header or a grid, and also when the size is over the limits, which
// keeps later cell indexes within the grid. The map argument may already be filled in when it
// returns false.
bool refit_current(RefitMap* map)
{
    BattleState* state = port_current_battle();
    if (state == nullptr || state->map_header_ptr == nullptr || state->map_grid_ptr == nullptr)
        return false;
    map->header = state->map_header_ptr;
    map->grid = state->map_grid_ptr;
    return map->header->width <= kMapMaxSide && map->header->height <= kMapMaxSide
        && static_cast<uint32_t>(map->header->width) * map->header->height <= kMapMaxCells;
}

// Needs both the kind and one of the two straight codes. A cell of the bridge kind with another
// code counts as land for the coast rules.
bool refit_is_bridge_tile(uint32_t kind, uint32_t code)
{
    return kind == kKindBridge && (code == kCodeBridgeLeftRight || code == kCodeBridgeUpDown);
}

// Ov006_IsLandNeighbor: rivers are land unless they are mouths; sea, shoal and reef are not; bridge tiles are not.
bool refit_is_land(const RefitMap& map, int32_t x, int32_t y)
{
    const uint32_t kind = map.kind(x, y);
    const uint32_t code = map.code(x, y);
    if (kind == kKindRiver)
        return port_design_is_river_mouth(code) == 0;
    if (kind == kKindSea || kind == kKindShoal || kind == kKindReef)
        return false;
    return !refit_is_bridge_tile(kind, code);
}

// The 9-bit mask of land neighbours of (x, y), the cell itself included.
uint32_t refit_land_mask(const RefitMap& map, int32_t x, int32_t y)
{
    // Bits run from up-left (256) row by row to down-right (1). The bit shifts for cells off the
    // map too, so positions stay fixed and those cells count as not land. Land at up-left and left
    // alone gives 256 + 32 = 288.
    uint32_t mask = 0;
    uint32_t bit = 1u << 8;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx, bit >>= 1)
            if (map.inside(x + dx, y + dy) && refit_is_land(map, x + dx, y + dy))
                mask |= bit;
    return mask;
}

// A road neighbour: kind 5, or (with kind 12) one of the accepted bridge codes; `any_bridge` accepts every bridge.
bool refit_road_at(const RefitMap& map, int32_t x, int32_t y, uint16_t bridge_code, bool any_bridge)
{
    if (!map.inside(x, y))
        return false;
    const uint32_t kind = map.kind(x, y);
    if (kind == kKindRoad)
        return true;
    return kind == kKindBridge && (any_bridge || map.code(x, y) == bridge_code);
}

// The road shape of (x, y).
int32_t refit_road_shape(const RefitMap& map, int32_t x, int32_t y)
{
    // Straight neighbours that are bridges count only when they run towards this cell; diagonal
    // ones count with any code, so the 0 passed for them is not compared. A road with roads just
    // left and right gives 32 + 16 + 8 = 56.
    uint32_t mask = 0;
    mask |= refit_road_at(map, x, y - 1, kCodeBridgeUpDown, false) ? kRoadUp : 0;
    mask |= refit_road_at(map, x + 1, y - 1, 0, true) ? kRoadUpRight : 0;
    mask |= refit_road_at(map, x - 1, y, kCodeBridgeLeftRight, false) ? kRoadLeft : 0;
    mask |= refit_road_at(map, x, y, 0, true) ? kRoadSelf : 0;
    mask |= refit_road_at(map, x + 1, y, kCodeBridgeLeftRight, false) ? kRoadRight : 0;
    mask |= refit_road_at(map, x - 1, y + 1, 0, true) ? kRoadDownLeft : 0;
    mask |= refit_road_at(map, x, y + 1, kCodeBridgeUpDown, false) ? kRoadDown : 0;
    mask |= refit_road_at(map, x + 1, y + 1, 0, true) ? kRoadDownRight : 0;
    return refit_table_entry(port_direct_Ov006_gRoadCellByMask, mask % kRoadMasks);
}

// True for a shoal inside the map. The shoal rules use it to see whether the beach goes on in that
// direction.
bool refit_bare(const RefitMap& map, int32_t x, int32_t y)
{
    return map.inside(x, y) && map.kind(x, y) == kKindShoal;
}

// Works in two steps: the land around the cell picks a table entry, and if that entry names a
// rule, the shoals above, left, right and below pick the final code. A result with the kShapeNone
// bit means that no beach fits here.
int32_t refit_shoal_shape(const RefitMap& map, int32_t x, int32_t y)
{
    const uint32_t land = refit_land_mask(map, x, y);
    // The cell's own bit is cleared because Ov006_GetShoalGraphic may ask about a cell that is
    // land now, and the answer must not depend on that.
    const int32_t r = refit_table_entry(Ov006_gShoalGraphicTable, land & ~kMaskSelf);
    if ((r & kShapeNone) != 0)
        return r;
    // Shoals above and to the right give 8 + 2 = 10.
    const uint32_t b = (refit_bare(map, x, y - 1) ? kBareUp : 0) | (refit_bare(map, x - 1, y) ? kBareLeft : 0)
        | (refit_bare(map, x + 1, y) ? kBareRight : 0) | (refit_bare(map, x, y + 1) ? kBareDown : 0);
    const bool firstColumn = x == 0;
    const bool firstRow = y == 0;
    const bool lastColumn = x == map.header->width - 1;
    const bool lastRow = y == map.header->height - 1;
    const bool upLeftLand = (land & kLandUpLeft) != 0;
    switch (r & kShoalSelector) {
    case 0x0200:
        // This rule and several below need a shoal on one side to join. At the map edge that side
        // cannot exist, so an end piece is used; inside the map a missing neighbour means no
        // shape, and refitting turns the cell into sea.
        if (lastColumn)
            return 183;
        return refit_bare(map, x + 1, y) ? 242 : kShapeNone;
    case 0x0400:
        if (firstColumn)
            return 182;
        return refit_bare(map, x - 1, y) ? 243 : kShapeNone;
    case 0x0800:
        if (firstColumn || firstRow)
            return 182;
        return refit_bare(map, x, y - 1) ? 210 : kShapeNone;
    case 0x0A00:
        // Compares the whole mask, so unlisted mixes take 183. With b = 10 away from the first row
        // and column, land at up-left gives 49, and without it there is no shape.
        if (b == 2)
            return 242;
        if (b == 8)
            return firstColumn || firstRow ? 183 : (upLeftLand ? 211 : kShapeNone);
        if (b == 10)
            return firstColumn || firstRow ? 242 : (upLeftLand ? 49 : kShapeNone);
        return 183;
    case 0x0C00:
        // Exact matches again: shoals above and left (12) give 47, but left and right (6) fall to
        // 182.
        switch (b) {
        case 8: return 210;
        case 12: return 47;
        case 4: return 243;
        default: return 182;
        }
    case 0x1200:
        switch (b) {
        case 1: return 179;
        case 2: return 274;
        case 3: return 81;
        default: return 215;
        }
    case 0x1400:
        switch (b) {
        case 1: return 178;
        case 2: return 214;
        case 3: return 214;
        case 4: return 275;
        case 5: return 79;
        default: return 214;
        }
    case 0x2200:
        // Only the shoals above and below matter here; b = 13 is reduced to 9 and gives 50.
        switch (b & 9) {
        case 8: return 208;
        case 9: return 50;
        case 1: return 176;
        default: return 147;
        }
    case 0x2400:
        switch (b & 9) {
        case 9: return 46;
        case 8: return 207;
        case 1: return 175;
        default: return 146;
        }
    case 0x2A00:
        if (firstRow)
            return 147;
        return refit_bare(map, x, y - 1) ? 208 : kShapeNone;
    case 0x2C00:
        if (firstRow)
            return 146;
        return refit_bare(map, x, y - 1) ? 207 : kShapeNone;
    case 0x3200:
        if (lastRow)
            return 147;
        return refit_bare(map, x, y + 1) ? 176 : kShapeNone;
    case 0x3400:
        if (lastRow)
            return 146;
        return refit_bare(map, x, y + 1) ? 175 : kShapeNone;
    case 0x4800:
        // The shoal above is ignored, but one below is not: left alone (4) gives 110, while left
        // and below (5) fall to 143.
        switch (b & 7) {
        case 4: return 110;
        case 6: return 16;
        case 2: return 109;
        default: return 143;
        }
    case 0x4A00:
        // Unlike the rules that can fail, this one and its mirror below fall back to 143, so the
        // shoal survives without a neighbour.
        if (lastColumn)
            return 143;
        return refit_bare(map, x + 1, y) ? 109 : 143;
    case 0x4C00:
        if (firstColumn)
            return 143;
        return refit_bare(map, x - 1, y) ? 110 : 143;
    case 0x5000:
        // The reverse of 0x4800: the shoal below is ignored, and one above leads to the default,
        // so 12 gives 239 where 4 gives 206.
        switch (b & 14) {
        case 4: return 206;
        case 6: return 80;
        case 2: return 205;
        default: return 239;
        }
    case 0x5200:
        if (lastColumn)
            return 239;
        return refit_bare(map, x + 1, y) ? 205 : 239;
    case 0x5400:
        if (firstColumn)
            return 239;
        return refit_bare(map, x - 1, y) ? 206 : 239;
    default: return r & kShoalCode;
    }
}

// The water shape of (x, y): a shoal's shape, nothing (-1) for a river or bridge tile, else the sea code by land.
int32_t refit_water_shape(const RefitMap& map, int32_t x, int32_t y)
{
    const uint32_t kind = map.kind(x, y);
    if (kind == kKindShoal)
        return refit_shoal_shape(map, x, y);
    if (kind == kKindRiver || refit_is_bridge_tile(kind, map.code(x, y)))
        return -1;
    return refit_table_entry(Ov006_gWaterCellTable, refit_land_mask(map, x, y) % kLandMasks);
}

// The owner is the top three bits of the attribute byte; zero means unowned and selects the wider
// set of kinds.
bool refit_is_tall(uint32_t attribute)
{
    const uint32_t kind = attribute_kind(attribute);
    const uint32_t owner = attribute >> 5;
    return (((owner == 0 ? kTallUnowned : kTallOwned) >> kind) & 1u) != 0;
}

// Ov006_MatchCellToLeftTile: the code's plain or left-shadowed partner, or -1 when the code has none.
int32_t refit_left_matched(const RefitMap& map, int32_t x, int32_t y)
{
    const int32_t code = static_cast<int32_t>(map.code(x, y));
    // The first column has no left neighbour and is treated as unshadowed.
    const bool shadowed = x > 0 && refit_is_tall(map.attribute(x - 1, y));
    // Searches the list of the form the cell should not have and returns the same pair from the
    // other list. A shadowed cell with the code of entry 5 gets entry 54; a code already in the
    // right form is normally not found, and -1 leaves it alone.
    const uint32_t from = shadowed ? 0 : 1;
    for (uint32_t pair = 0; pair < kOpenPairs; ++pair)
        if (refit_table_entry(Ov006_gCellsOpen, from * kOpenPairs + pair) == code)
            return refit_table_entry(Ov006_gCellsOpen, (1 - from) * kOpenPairs + pair);
    return -1;
}

// The kind is read once, so a shoal turned into sea here gets the plain sea code and does not go
// on to the coast rule for sea in the same call.
void refit_cell(const RefitMap& map, int32_t x, int32_t y)
{
    const uint32_t kind = map.kind(x, y);
    if (kind == kKindRoad)
        map.store(x, y, refit_road_shape(map, x, y));
    if (kind == kKindShoal) {
        const int32_t shape = refit_shoal_shape(map, x, y);
        if ((shape & kShapeNone) != 0)
            map.to_sea(x, y);
        else
            map.store(x, y, shape);
    }
    if (kind == kKindPlain) {
        // The two special plain codes hold only while a mountain lies directly below. On the last
        // row, or once the mountain is gone, they return to the ordinary plain code; this step
        // does not set them.
        const uint32_t code = map.code(x, y);
        if ((code == kCodePlainUnderMountain || code == kCodePlainUnderMountainB)
            && !(map.inside(x, y + 1) && map.kind(x, y + 1) == kKindMountain))
            map.store(x, y, kCodePlain);
    }
    if (kind == kKindSea)
        map.store(x, y, refit_water_shape(map, x, y));
    // Must come last, since it looks up the code that the steps above have just stored and swaps
    // it for its shadowed or unshadowed partner. It runs for cells of every kind.
    map.store(x, y, refit_left_matched(map, x, y));
}

// Shoals without a shape become sea in a first pass, so that the second gives them a sea code that
// fits the land around them. Removing one can take away the neighbour an earlier shoal relied on;
// refit_cell catches that case in the second pass. Land masks are unaffected, as shoal and sea
// both count as not land.
void refit_whole(const RefitMap& map)
{
    const int32_t width = map.header->width;
    const int32_t height = map.header->height;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (map.kind(x, y) == kKindShoal && (refit_shoal_shape(map, x, y) & kShapeNone) != 0)
                map.to_sea(x, y);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            refit_cell(map, x, y);
}

void design_refit_reset()
{
    refit_scratch = RefitScratchState {};
}

} // namespace

// Returns 2 for the HQ, 1 for the other property kinds and 0 for the rest; the owner does not
// matter.
int32_t Ov006_GetPropertyKind(uint32_t attribute)
{
    const uint32_t kind = attribute_kind(attribute);
    if (kind == kKindHq)
        return 2;
    return ((kPropertyKinds >> kind) & 1u) != 0 ? 1 : 0;
}

int port_design_is_river_mouth(uint32_t code)
{
    return code == kCodeMouthUp || code == kCodeMouthRight || code == kCodeMouthDown || code == kCodeMouthLeft ? 1 : 0;
}

// Changes this cell alone. Neighbours whose shapes depend on it keep their codes until they are
// refitted too, so an edit needs a call for each of them. Without a usable map, or off the map,
// nothing happens.
void Ov006_RefitTileCell(int32_t x, int32_t y)
{
    RefitMap map {};
    if (refit_current(&map) && map.inside(x, y))
        refit_cell(map, x, y);
}

// Only computes the shape and stores nothing, so it can test whether a shoal would fit at a cell.
// Without a usable map, or off the map, it answers kShapeNone.
int32_t Ov006_GetShoalGraphic(int32_t x, int32_t y)
{
    RefitMap map {};
    if (!refit_current(&map) || !map.inside(x, y))
        return kShapeNone;
    return refit_shoal_shape(map, x, y);
}

void port_design_refit_map()
{
    RefitMap map {};
    if (refit_current(&map))
        refit_whole(map);
}

// Works in place on the codes, stored row by row. Attributes are only read: a shoal that turns
// into sea changes its kind in the scratch map, and the caller's array still says shoal.
void port_design_refit_draft(uint16_t* codes, const uint8_t* attributes, uint32_t width, uint32_t height)
{
    BattleState* state = port_current_battle();
    // The side limits are tested before the product, so width * height cannot wrap around.
    if (state == nullptr || codes == nullptr || attributes == nullptr || width < 1 || height < 1 || width > kMapMaxSide
        || height > kMapMaxSide || width * height > kMapMaxCells)
        return;
    MapHeader* savedHeader = state->map_header_ptr;
    MapGrid* savedGrid = state->map_grid_ptr;
    refit_scratch.header.width = static_cast<uint16_t>(width);
    refit_scratch.header.height = static_cast<uint16_t>(height);
    // The front must point at the scratch map, with its size set, before the row starts are built,
    // because the refit finds its cells through the scratch grid's row starts.
    state->map_header_ptr = &refit_scratch.header;
    state->map_grid_ptr = &refit_scratch.grid;
    Map_BuildRowStarts();
    for (uint32_t cell = 0; cell < width * height; ++cell) {
        refit_scratch.grid.tile_codes[cell] = codes[cell];
        refit_scratch.grid.terrain[cell] = attributes[cell];
    }
    RefitMap map { &refit_scratch.header, &refit_scratch.grid };
    refit_whole(map);
    // Nothing between the swap and this point may return early, or the front would stay on the
    // scratch map.
    state->map_header_ptr = savedHeader;
    state->map_grid_ptr = savedGrid;
    std::memcpy(codes, refit_scratch.grid.tile_codes, sizeof(uint16_t) * width * height);
}

// Registers the reset that clears the scratch map, so no draft data carries over.
KEST_MODULE_RESET(Subsystem, design_refit_reset)
