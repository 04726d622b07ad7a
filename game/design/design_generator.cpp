/*
 * Builds a random two-army map in the current battle's map: it paints plain, grows sea and
 * mountains, then adds HQs with their bases, cities, roads, woods, shoals and reefs. The passes
 * talk to each other through the tile codes in the map grid: each looks for the codes that earlier
 * ones left, so their order shapes the result. The grid of marks is scratch space, cleared by each
 * pass that uses it, for growing terrain and for laying out road paths. The draws all come from
 * one random stream, so adding, dropping or reordering a draw changes everything placed after it.
 * Searches answer an unset cell when they give up, and callers then stop that step or fall back.
 */
#include "game/design/design_generator.h"

#include "game/design/design_refit.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_hooks.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"

#include <cstring>

DesignGeneratorState design_generator;

namespace {

// Marks of the generator's grid.
constexpr uint8_t kMarkOpen = 0;
// A growing pass skips a closed cell until gen_settle reopens it beside a cell that grew.
constexpr uint8_t kMarkClosed = 1;
// In the growing passes this is a cell that has just changed its code; in the road pass it is a
// cell on a marked path.
constexpr uint8_t kMarkNew = 2;
// The bounded searches give up after this many draws (or failed block tests).
constexpr uint32_t kGenSearchTries = 101;
// Fixed: the searches that the generator runs until they succeed give up after this many draws, so that a map with
// no qualifying cell cannot hang the program. Maps of the editor's size never come near it.
constexpr uint32_t kGenUnboundedTries = 1u << 20;
// Generated maps are at most this large.
constexpr int32_t kGenMaxWidth = 30;
constexpr int32_t kGenMaxHeight = 20;
// An army's HQ is drawn at least this far from the other's.
constexpr int32_t kGenHqSpacing = 15;
// Codes of an army's pieces: 448 + 5 x army (HQ), 449 + 5 x army (kind-14 base), 451 + 5 x army (kind-10 base),
// 450 + 5 x army (city), with 453..462 for armies 1 and 2.
constexpr uint32_t kGenHqBase = 448;
constexpr uint32_t kGenBaseBase = 449;
constexpr uint32_t kGenCityBase = 450;
constexpr uint32_t kGenAirportBase = 451;
// With this stride army 1 gets 453 (HQ), 454, 455 (city) and 456, and army 2 gets 458 to 461. Army
// 0 would give 450 for a city, which is the neutral one.
constexpr uint32_t kGenArmyStride = 5;
constexpr uint32_t kCodeNeutralCity = 450;
constexpr uint32_t kCodeNeutralTower = 441;
constexpr uint32_t kCodeOwnedFirst = 453;
constexpr uint32_t kCodeOwnedLast = 462;

// Codes with an attribute of their own.
struct GenCodeAttribute {
    uint16_t code;
    uint8_t attribute;
};
// Ov006_SetMapCell looks codes up here; a code without an entry leaves the cell's old attribute in
// place. The entries for 453 to 462 are all above 31 and the others all below it, which
// gen_place_random_hq uses to recognise owned cells, so a new entry must keep to that split.
constexpr GenCodeAttribute kGenAttributes[] = {
    { kCodeShoal, 13 },
    { kCodePlain, 1 },
    { kCodeBridgeAcross, 12 },
    { kCodeBridgeLeftRight, 12 },
    { kCodeBridgeUpDown, 12 },
    { kCodeMountain, 3 },
    { kCodeSea, 7 },
    { kCodeRoad, 5 },
    { kCodeWood, 4 },
    { kCodeReef, 19 },
    { 441, 22 },
    { 450, 6 },
    { 453, 40 },
    { 454, 46 },
    { 455, 38 },
    { 456, 42 },
    { 457, 43 },
    { 458, 72 },
    { 459, 78 },
    { 460, 70 },
    { 461, 74 },
    { 462, 75 },
};

// The current map and its size; the generator's functions run only while it is set.
struct GenMap {
    // Both pointers are borrowed from the battle state. A null grid is the sign that there is no
    // usable map, and callers test just that.
    MapHeader* header = nullptr;
    MapGrid* grid = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// Answers an empty GenMap when there is no battle, when the header or grid is missing, or when the
// size is outside 1 x 1 to 30 x 20. The fields are filled only after all checks pass, so a set
// grid also means a usable width and height.
GenMap gen_current()
{
    GenMap map;
    BattleState* state = port_current_battle();
    if (state == nullptr || state->map_header_ptr == nullptr || state->map_grid_ptr == nullptr)
        return map;
    const int32_t width = state->map_header_ptr->width;
    const int32_t height = state->map_header_ptr->height;
    if (width < 1 || height < 1 || width > kGenMaxWidth || height > kGenMaxHeight)
        return map;
    map.header = state->map_header_ptr;
    map.grid = state->map_grid_ptr;
    map.width = width;
    map.height = height;
    return map;
}

bool gen_inside(const GenMap& map, int32_t x, int32_t y)
{
    return x >= 0 && y >= 0 && x < map.width && y < map.height;
}

// Does no range check: the cell must be inside the map, so callers test gen_inside first or draw
// within the map's size.
uint32_t gen_code(const GenMap& map, int32_t x, int32_t y)
{
    return map.grid->tile_codes[map.grid->row_starts[y] + static_cast<uint32_t>(x)];
}

uint8_t gen_attribute(const GenMap& map, int32_t x, int32_t y)
{
    return map.grid->terrain[map.grid->row_starts[y] + static_cast<uint32_t>(x)];
}

// Answers a reference, so it serves for reading and writing. The marks have a fixed row stride of
// their own and do not use the map's row_starts; the cell must be inside the map.
uint8_t& gen_mark(int32_t x, int32_t y)
{
    return design_generator.Ov006_gGenMarks[static_cast<uint32_t>(y) * kGenMarkStride + static_cast<uint32_t>(x)];
}

bool gen_is_property(const GenMap& map, int32_t x, int32_t y)
{
    const uint32_t code = gen_code(map, x, y);
    return code == kCodeNeutralCity || (code >= kCodeOwnedFirst && code <= kCodeOwnedLast);
}

void gen_paint_all(const GenMap& map, uint32_t code)
{
    for (int32_t y = 0; y < map.height; ++y)
        for (int32_t x = 0; x < map.width; ++x)
            Ov006_SetMapCell(x, y, code);
}

// Ov006_MarkMapBorder: the outer ring closed, every other cell open.
void gen_mark_border(const GenMap& map)
{
    // The ring is closed only at the start. gen_settle opens any neighbour inside the map, so
    // growth can still reach the edge once a cell next to it has changed.
    for (int32_t y = 0; y < map.height; ++y)
        for (int32_t x = 0; x < map.width; ++x)
            gen_mark(x, y) = x == 0 || y == 0 || x == map.width - 1 || y == map.height - 1 ? kMarkClosed : kMarkOpen;
}

// Ov006_SettleSeedTiles: every new cell closes and reopens its neighbours; whether any cell was new.
bool gen_settle(const GenMap& map)
{
    // The scan changes marks in place. When two new cells touch, the one met first turns the other
    // to open before its turn comes, so that other cell is not handled as new. With (3, 3) and (4,
    // 3) both new, (3, 3) closes and opens (4, 3), which is then passed over.
    bool any = false;
    for (int32_t y = 0; y < map.height; ++y)
        for (int32_t x = 0; x < map.width; ++x) {
            if (gen_mark(x, y) != kMarkNew)
                continue;
            any = true;
            gen_mark(x, y) = kMarkClosed;
            for (const auto& step : kNeighboursLeftUpRightDown)
                if (gen_inside(map, x + step[0], y + step[1]))
                    gen_mark(x + step[0], y + step[1]) = kMarkOpen;
        }
    return any;
}

// Ov006_GrowCells: grows `code` over `over` until no cell grows.
void gen_grow(const GenMap& map, uint32_t code, uint32_t over)
{
    // Each round tries the open cells once, then gen_settle reopens the surroundings of those that
    // grew. A round that goes on has turned at least one cell from `over` to `code`, and none
    // turns back, so the loop must end.
    do {
        for (int32_t y = 0; y < map.height; ++y)
            for (int32_t x = 0; x < map.width; ++x) {
                if (gen_mark(x, y) != kMarkOpen || gen_code(map, x, y) != over)
                    continue;
                // The count reads tile codes, not marks, so a cell painted earlier in this sweep
                // already raises the chance of the cells after it.
                if (Ov006_RollCellChance(Ov006_CountCellNeighbors(x, y, code), code)) {
                    Ov006_SetMapCell(x, y, code);
                    gen_mark(x, y) = kMarkNew;
                } else {
                    // A failed roll shuts the cell out, so it is not rolled again each round; it
                    // gets another chance only when a neighbour grows.
                    gen_mark(x, y) = kMarkClosed;
                }
            }
    } while (gen_settle(map));
}

// Ov006_ScatterSea.
void gen_scatter_sea(const GenMap& map)
{
    gen_mark_border(map);
    const int32_t seeds = Rng_Range(2, 8);
    for (int32_t seed = 0; seed < seeds; ++seed) {
        const GenCell cell = Ov006_FindRandomCell(kCodePlain);
        if (!cell.set())
            break;
        // Each seed is a cross of up to five sea cells, cut off at the map's edge.
        Ov006_TurnToSea(cell.x, cell.y);
        gen_mark(cell.x, cell.y) = kMarkNew;
        for (const auto& step : kNeighboursLeftUpRightDown) {
            const int32_t x = cell.x + step[0];
            const int32_t y = cell.y + step[1];
            if (!gen_inside(map, x, y))
                continue;
            Ov006_TurnToSea(x, y);
            gen_mark(x, y) = kMarkNew;
        }
    }
    // Settling before growing closes the seeds and opens the cells around them, including those on
    // the closed outer ring.
    gen_settle(map);
    gen_grow(map, kCodeSea, kCodePlain);
}

// Ov006_ScatterMountains.
void gen_scatter_mountains(const GenMap& map)
{
    // Starts from fresh marks, since the sea pass leaves plain cells closed that mountains may
    // still grow over.
    gen_mark_border(map);
    const int32_t seeds = Rng_Range(8, 12);
    for (int32_t seed = 0; seed < seeds; ++seed) {
        const GenCell cell = Ov006_FindRandomCell(kCodePlain);
        if (!cell.set())
            break;
        Ov006_SetMapCell(cell.x, cell.y, kCodeMountain);
        gen_mark(cell.x, cell.y) = kMarkNew;
    }
    gen_settle(map);
    gen_grow(map, kCodeMountain, kCodePlain);
}

// Draws cells around (x, y) until `count` plain ones there became `code`.
void gen_place_around(const GenMap& map, GenCell hq, int32_t count, uint32_t code)
{
    // A cell that was used is no longer plain, so it cannot be counted twice. The 3 x 3 plain
    // block found by Ov006_PickRandomCellBlock leaves 8 plain cells around the HQ, enough for the
    // largest draw of 4 bases and 3 airports. If the tries run out, fewer than `count` are placed.
    int32_t done = 0;
    for (uint32_t tries = 0; done < count && tries < kGenUnboundedTries; ++tries) {
        const int32_t x = Rng_Range(hq.x - 2, hq.x + 2);
        const int32_t y = Rng_Range(hq.y - 2, hq.y + 2);
        if (gen_inside(map, x, y) && gen_code(map, x, y) == kCodePlain) {
            Ov006_SetMapCell(x, y, code);
            ++done;
        }
    }
}

// Ov006_PlaceHq: the HQ, then its kind-14 and kind-10 bases on plain cells within two columns and rows.
void gen_place_hq(const GenMap& map, GenCell hq, uint32_t army, int32_t bases, int32_t airports)
{
    Ov006_SetMapCell(hq.x, hq.y, kGenHqBase + kGenArmyStride * army);
    gen_place_around(map, hq, bases, kGenBaseBase + kGenArmyStride * army);
    gen_place_around(map, hq, airports, kGenAirportBase + kGenArmyStride * army);
}

// Ov006_PlaceRandomHq: a 5 x 5 block inside the map without an owned cell is cleared to plain, the HQ at its centre.
GenCell gen_place_random_hq(const GenMap& map, uint32_t army, int32_t bases, int32_t airports)
{
    for (uint32_t tries = 0; tries < kGenUnboundedTries; ++tries) {
        const int32_t cx = Rng_Range(0, map.width - 1);
        const int32_t cy = Rng_Range(0, map.height - 1);
        // Two opposite corners inside the map mean that the whole 5 x 5 block is inside, so the
        // loops below need no range check.
        if (!gen_inside(map, cx - 2, cy - 2) || !gen_inside(map, cx + 2, cy + 2))
            continue;
        // Keeps the second army's block from wiping out pieces of the first. This fallback does
        // not apply the HQ spacing of 15; it only stays off owned cells.
        bool owned = false;
        for (int32_t y = cy - 2; y <= cy + 2; ++y)
            for (int32_t x = cx - 2; x <= cx + 2; ++x)
                owned = owned || gen_attribute(map, x, y) > 31;
        if (owned)
            continue;
        for (int32_t y = cy - 2; y <= cy + 2; ++y)
            for (int32_t x = cx - 2; x <= cx + 2; ++x)
                Ov006_SetMapCell(x, y, kCodePlain);
        const GenCell hq { cx, cy };
        gen_place_hq(map, hq, army, bases, airports);
        return hq;
    }
    // Reached when no block qualified, for example on a map narrower than five cells; the caller
    // then holds an unset HQ.
    return {};
}

// Ov006_PlaceHqs; the two HQ cells.
void gen_place_hqs(const GenMap& map, GenCell* hq1, GenCell* hq2)
{
    // Drawn once and used for both armies, so they start with the same numbers of bases and
    // airports.
    const int32_t bases = Rng_Range(2, 4);
    const int32_t airports = Rng_Range(1, 3);
    *hq1 = Ov006_PickRandomCellBlock(kCodePlain, GenCell {});
    // The block search needs untouched plain; when sea and mountains leave none that it can find,
    // the fallback clears its own ground.
    if (hq1->set())
        gen_place_hq(map, *hq1, 1, bases, airports);
    else
        *hq1 = gen_place_random_hq(map, 1, bases, airports);
    *hq2 = Ov006_PickRandomCellBlock(kCodePlain, *hq1);
    if (hq2->set())
        gen_place_hq(map, *hq2, 2, bases, airports);
    else
        *hq2 = gen_place_random_hq(map, 2, bases, airports);
}

// Ov006_AddCities; the last cities near HQ 1 (c1), near HQ 2 (c2) and between them (c3).
void gen_add_cities(GenCell hq1, GenCell hq2, GenCell* c1, GenCell* c2, GenCell* c3)
{
    // Cities are placed in pairs, one near each HQ. A failed search ends the loop at once, so army
    // 1 can end up with one city more than army 2.
    int32_t n = Rng_Range(0, 5);
    for (int32_t i = 0; i < n; ++i) {
        GenCell cell = Ov006_PickRandomCellNear(kCodePlain, hq1, 10);
        if (!cell.set())
            break;
        Ov006_SetMapCell(cell.x, cell.y, kGenCityBase + kGenArmyStride * 1);
        cell = Ov006_PickRandomCellNear(kCodePlain, hq2, 10);
        if (!cell.set())
            break;
        Ov006_SetMapCell(cell.x, cell.y, kGenCityBase + kGenArmyStride * 2);
    }
    // Each pair overwrites c1 and c2, so the last neutral cities near the HQs become the ends of
    // the roads. They stay unset if no city was placed, and gen_add_roads then leaves out those
    // links.
    n = Rng_Range(3, 5);
    for (int32_t i = 0; i < n; ++i) {
        GenCell cell = Ov006_PickRandomCellNear(kCodePlain, hq1, 8);
        if (!cell.set())
            break;
        Ov006_SetMapCell(cell.x, cell.y, kCodeNeutralCity);
        *c1 = cell;
        cell = Ov006_PickRandomCellNear(kCodePlain, hq2, 8);
        if (!cell.set())
            break;
        Ov006_SetMapCell(cell.x, cell.y, kCodeNeutralCity);
        *c2 = cell;
    }
    n = Rng_Range(3, 7);
    for (int32_t i = 0; i < n; ++i) {
        const GenCell cell = Ov006_PickRandomCellBetween(kCodePlain, hq1, hq2, 10);
        if (!cell.set())
            break;
        Ov006_SetMapCell(cell.x, cell.y, kCodeNeutralCity);
        *c3 = cell;
    }
    // Towers use the narrower difference of 5, which puts them closer to equally far from both HQs
    // than the cities above. The last tower replaces the last city as c3.
    n = Rng_Range(0, 5);
    for (int32_t i = 0; i < n; ++i) {
        const GenCell cell = Ov006_PickRandomCellBetween(kCodePlain, hq1, hq2, 5);
        if (!cell.set())
            break;
        Ov006_SetMapCell(cell.x, cell.y, kCodeNeutralTower);
        *c3 = cell;
    }
}

// Ov006_PickLinkTiles: a cell near `anchor` (within f) drawn in the given ranges, not sea.
GenCell gen_link_tile(const GenMap& map, GenCell anchor, int32_t f, const int32_t (&xs)[2], const int32_t (&ys)[2])
{
    // Ov006_RandomMapCoord answers coordinates inside the map, which gen_code needs. Only the end
    // tiles must be off the sea; the path between them may cross it.
    for (uint32_t tries = 0; tries < kGenUnboundedTries; ++tries) {
        const int32_t x = Ov006_RandomMapCoord(xs[0], xs[1], 0);
        const int32_t y = Ov006_RandomMapCoord(ys[0], ys[1], 1);
        if (gen_code(map, x, y) != kCodeSea && Map_GetDistance(x, y, anchor.x, anchor.y) <= f)
            return GenCell { x, y };
    }
    return {};
}

void gen_mark_row(int32_t y, int32_t from, int32_t to)
{
    // Both ends are included and may come in either order. Marks are overwritten whatever they
    // were, also on the closed ring.
    for (int32_t x = from < to ? from : to; x <= (from < to ? to : from); ++x)
        gen_mark(x, y) = kMarkNew;
}

void gen_mark_column(int32_t x, int32_t from, int32_t to)
{
    for (int32_t y = from < to ? from : to; y <= (from < to ? to : from); ++y)
        gen_mark(x, y) = kMarkNew;
}

// Marks the path from P to Q: orientation 1 runs down both columns to a drawn row and along it, orientation 0 along
// both rows to a drawn column and down it.
void Ov006_MarkLinkPath(GenCell p, GenCell q, int32_t orientation)
{
    // With P (2, 3), Q (8, 9) and a drawn row 5, this marks column 2 from row 3 to 5, column 8
    // from row 9 to 5, and row 5 from column 2 to 8. A drawn row equal to one of the ends' rows
    // gives an L instead of a Z.
    if (orientation == 1) {
        const int32_t m = Rng_Range(p.y < q.y ? p.y : q.y, p.y < q.y ? q.y : p.y);
        gen_mark_column(p.x, p.y, m);
        gen_mark_column(q.x, q.y, m);
        gen_mark_row(m, p.x, q.x);
    } else {
        const int32_t m = Rng_Range(p.x < q.x ? p.x : q.x, p.x < q.x ? q.x : p.x);
        gen_mark_row(p.y, p.x, m);
        gen_mark_row(q.y, q.x, m);
        gen_mark_column(m, p.y, q.y);
    }
}

// Links A and B with radius f: two tiles and an orientation are picked, then an L- or Z-shaped path is marked.
void gen_link(const GenMap& map, GenCell a, GenCell b, int32_t f)
{
    int32_t orientation = 0;
    int32_t px[2], qx[2], py[2], qy[2];
    const bool bLeft = b.x < a.x;
    const bool bAbove = b.y < a.y;
    // The column ranges reach from each anchor towards the other, so the two ends of the road face
    // each other.
    const auto xRanges = [&] {
        px[0] = bLeft ? a.x - f : a.x;
        px[1] = bLeft ? a.x : a.x + f;
        qx[0] = bLeft ? b.x : b.x - f;
        qx[1] = bLeft ? b.x + f : b.x;
    };
    const auto yRanges = [&] {
        py[0] = bAbove ? a.y - f : a.y;
        py[1] = bAbove ? a.y : a.y + f;
        qy[0] = bAbove ? b.y : b.y - f;
        qy[1] = bAbove ? b.y + f : b.y;
    };
    const int32_t dx = Ov006_Abs(a.x - b.x);
    const int32_t dy = Ov006_Abs(a.y - b.y);
    // When the anchors are closer than f on one axis, that axis is searched on both sides and the
    // path leaves along the other one. With f 4, A (3, 10) and B (12, 8), dy is 2 and dx is 9:
    // orientation is 0, columns are drawn from 3 to 7 and 8 to 12, and rows from 6 to 14 and 4 to
    // 12.
    if (dx < f && dy >= f) {
        orientation = 1;
        px[0] = a.x - f, px[1] = a.x + f, qx[0] = b.x - f, qx[1] = b.x + f;
        yRanges();
    } else if (dy < f && dx >= f) {
        orientation = 0;
        py[0] = a.y - f, py[1] = a.y + f, qy[0] = b.y - f, qy[1] = b.y + f;
        xRanges();
    } else {
        // Neither axis dominates, because both distances are below f or both reach it, so a draw
        // decides which way the path bends.
        orientation = Rng_Range(0, 1);
        xRanges();
        yRanges();
    }
    const GenCell p = gen_link_tile(map, a, f, px, py);
    const GenCell q = gen_link_tile(map, b, f, qx, qy);
    if (!p.set() || !q.set())
        return;
    Ov006_MarkLinkPath(p, q, orientation);
}

// Ov006_AddRoads.
void gen_add_roads(const GenMap& map, GenCell hq1, GenCell hq2, GenCell c1, GenCell c2, GenCell c3)
{
    // Removes the marks of the mountain pass; a leftover new mark would be paved as road.
    gen_mark_border(map);
    if (hq1.set() && hq2.set())
        gen_link(map, hq1, hq2, 4);
    if (c1.set() && c2.set() && c3.set()) {
        gen_link(map, c1, c3, 2);
        gen_link(map, c2, c3, 2);
    }
    // Painting waits until all links are marked, because Ov006_TryPlaceBridge reads the
    // neighbours' marks to tell which way a path runs. Properties on the path are kept; elsewhere
    // a bridge is tried first and a road is the default.
    for (int32_t y = 0; y < map.height; ++y)
        for (int32_t x = 0; x < map.width; ++x)
            if (gen_mark(x, y) == kMarkNew && !gen_is_property(map, x, y) && !Ov006_TryPlaceBridge(x, y))
                Ov006_SetMapCell(x, y, kCodeRoad);
}

// Ov006_ScatterWoods.
void gen_scatter_woods()
{
    const int32_t n = Rng_Range(20, 40);
    for (int32_t i = 0; i < n; ++i) {
        const GenCell cell = Ov006_FindRandomCell(kCodePlain);
        if (!cell.set())
            break;
        Ov006_SetMapCell(cell.x, cell.y, kCodeWood);
    }
}

// Ov006_AddShoals: rolled shoals along the coast, then every corner of two shoals.
void gen_add_shoals(const GenMap& map)
{
    // The sweep works in place: a shoal laid here raises the coast value of the neighbours tested
    // after it, so shoals tend to form runs.
    for (int32_t y = 0; y < map.height; ++y)
        for (int32_t x = 0; x < map.width; ++x) {
            if (gen_code(map, x, y) != kCodeSea)
                continue;
            const int32_t coast = Ov006_CoastValue(x, y);
            if (coast != -1 && Ov006_RollCellChance(coast, kCodeShoal))
                Ov006_SetMapCell(x, y, kCodeShoal);
        }
    // Takes no draws. It catches sea cells that reached 2 only because a neighbour tested later
    // became a shoal.
    for (int32_t y = 0; y < map.height; ++y)
        for (int32_t x = 0; x < map.width; ++x)
            if (gen_code(map, x, y) == kCodeSea && Ov006_CoastValue(x, y) == 2)
                Ov006_SetMapCell(x, y, kCodeShoal);
}

// Ov006_ScatterReefs.
void gen_scatter_reefs()
{
    const int32_t n = Rng_Range(8, 15);
    for (int32_t i = 0; i < n; ++i) {
        const GenCell cell = Ov006_FindRandomClearCell(kCodeSea);
        if (!cell.set())
            break;
        Ov006_SetMapCell(cell.x, cell.y, kCodeReef);
    }
}

// Draws x then y over the whole map.
GenCell gen_draw_cell(const GenMap& map)
{
    // Two separate statements fix the order of the draws; as arguments of one call their order
    // would be left to the compiler.
    const int32_t x = Rng_Range(0, map.width - 1);
    const int32_t y = Rng_Range(0, map.height - 1);
    return GenCell { x, y };
}

// A bounded search: up to 101 draws, the first cell that `accept` takes.
template <typename Accept> GenCell gen_search(Accept accept)
{
    // Failing after 101 draws does not prove that no cell qualifies, only that none was hit.
    // `accept` always gets a cell inside the map.
    const GenMap map = gen_current();
    if (map.grid == nullptr)
        return {};
    for (uint32_t tries = 0; tries < kGenSearchTries; ++tries) {
        const GenCell cell = gen_draw_cell(map);
        if (accept(map, cell))
            return cell;
    }
    return {};
}

void design_generator_reset()
{
    std::memset(design_generator.Ov006_gGenMarks, 0, sizeof(design_generator.Ov006_gGenMarks));
}

} // namespace

void Ov006_SetMapCell(int32_t x, int32_t y, uint32_t code)
{
    const GenMap map = gen_current();
    if (map.grid == nullptr || !gen_inside(map, x, y))
        return;
    // The code and its attribute are written together, so the two arrays stay in step. Cells
    // outside the map are ignored.
    const uint32_t cell = map.grid->row_starts[y] + static_cast<uint32_t>(x);
    map.grid->tile_codes[cell] = static_cast<uint16_t>(code);
    for (const GenCodeAttribute& entry : kGenAttributes)
        if (entry.code == code)
            map.grid->terrain[cell] = entry.attribute;
}

void Ov006_TurnToSea(int32_t x, int32_t y)
{
    Ov006_SetMapCell(x, y, kCodeSea);
}

GenCell Ov006_FindRandomCell(uint32_t code)
{
    return gen_search([code](const GenMap& map, GenCell cell) { return gen_code(map, cell.x, cell.y) == code; });
}

GenCell Ov006_FindRandomClearCell(uint32_t code)
{
    return gen_search([code](const GenMap& map, GenCell cell) {
        if (gen_code(map, cell.x, cell.y) != code)
            return false;
        // The cell and its eight neighbours must be water. Places outside the map count as water,
        // so a cell at the edge can qualify, and so can one next to an earlier reef.
        for (int32_t y = cell.y - 1; y <= cell.y + 1; ++y)
            for (int32_t x = cell.x - 1; x <= cell.x + 1; ++x)
                if (!Ov006_IsWater(x, y))
                    return false;
        return true;
    });
}

GenCell Ov006_PickRandomCellNear(uint32_t code, GenCell p, int32_t r)
{
    return gen_search([&](const GenMap& map, GenCell cell) {
        return gen_code(map, cell.x, cell.y) == code && Map_GetDistance(cell.x, cell.y, p.x, p.y) <= r;
    });
}

GenCell Ov006_PickRandomCellBetween(uint32_t code, GenCell p, GenCell q, int32_t r)
{
    // Compares how far the cell is from P and from Q; it need not lie on a line between them. A
    // cell 9 from P and 14 from Q differs by 5, so it passes with r 5 and fails with r 4.
    return gen_search([&](const GenMap& map, GenCell cell) {
        return gen_code(map, cell.x, cell.y) == code
            && Ov006_Abs(Map_GetDistance(cell.x, cell.y, p.x, p.y) - Map_GetDistance(cell.x, cell.y, q.x, q.y)) <= r;
    });
}

GenCell Ov006_PickRandomCellBlock(uint32_t code, GenCell reference)
{
    const GenMap map = gen_current();
    if (map.grid == nullptr)
        return {};
    uint32_t failures = 0;
    // Draws on the edge or too near the reference do not count as failures, so they are bounded
    // only by the large limit; failed block tests are bounded by 101.
    for (uint32_t draws = 0; draws < kGenUnboundedTries; ++draws) {
        const GenCell cell = gen_draw_cell(map);
        // Leaving out the edge keeps the 3 x 3 block below inside the map, which gen_code
        // requires.
        if (cell.x == 0 || cell.y == 0 || cell.x == map.width - 1 || cell.y == map.height - 1)
            continue;
        // An unset reference, as for the first HQ, switches the spacing test off.
        if (reference.set() && Map_GetDistance(cell.x, cell.y, reference.x, reference.y) < kGenHqSpacing)
            continue;
        bool block = true;
        for (int32_t y = cell.y - 1; y <= cell.y + 1; ++y)
            for (int32_t x = cell.x - 1; x <= cell.x + 1; ++x)
                block = block && gen_code(map, x, y) == code;
        if (block)
            return cell;
        if (++failures == kGenSearchTries)
            return {};
    }
    return {};
}

int32_t Ov006_RandomMapCoord(int32_t lo, int32_t hi, int32_t axis)
{
    const GenMap map = gen_current();
    if (map.grid == nullptr)
        return lo;
    // Axis 0 is a column, any other value a row.
    const int32_t limit = axis == 0 ? map.width : map.height;
    int32_t value = Rng_Range(lo, hi);
    for (uint32_t tries = 0; (value < 0 || value >= limit) && tries < kGenUnboundedTries; ++tries)
        value = Rng_Range(lo, hi);
    // Matters when the range never yields a coordinate on the map: the last draw is clamped to the
    // nearest edge, so the answer is inside whenever there is a map.
    return value < 0 ? 0 : (value >= limit ? limit - 1 : value);
}

int32_t Ov006_Abs(int32_t value)
{
    return value < 0 ? -value : value;
}

// A roll passes when the table's value for n is at least the drawn number. A mountain with one
// neighbour passes on a draw of 1 or 2, with four on 1 to 5. The mountain and sea tables start at
// n = 1, the shoal table at n = 0.
bool Ov006_RollCellChance(int32_t n, uint32_t kind)
{
    static constexpr int32_t kMountainChance[4] = { 2, 3, 3, 5 };
    static constexpr int32_t kSeaChance[4] = { 2, 4, 5, 6 };
    static constexpr int32_t kShoalChance[3] = { 1, 3, 4 };
    if (kind == kCodeMountain) {
        // The draw comes before the test of n, so a cell that cannot pass still advances the
        // random stream.
        const int32_t a = Rng_Range(1, 8);
        return n > 0 && n <= 4 && kMountainChance[n - 1] >= a;
    }
    if (kind == kCodeSea) {
        const int32_t a = Rng_Range(1, 6);
        return n > 0 && n <= 4 && kSeaChance[n - 1] >= a;
    }
    if (kind == kCodeShoal) {
        const int32_t a = Rng_Range(1, 4);
        // For n = 2 the threshold is 4, which no draw exceeds, so a sea cell between two counted
        // shoals always becomes one.
        const int32_t t = n >= 0 && n <= 2 ? kShoalChance[n] : n;
        return t >= a;
    }
    return false;
}

int32_t Ov006_CountCellNeighbors(int32_t x, int32_t y, uint32_t code)
{
    const GenMap map = gen_current();
    // A cell that is not open answers 0, so the result depends on the marks of the running pass as
    // well as on the map.
    if (map.grid == nullptr || !gen_inside(map, x, y) || gen_mark(x, y) != kMarkOpen)
        return 0;
    int32_t count = 0;
    for (const auto& step : kNeighboursLeftUpRightDown) {
        const int32_t nx = x + step[0];
        const int32_t ny = y + step[1];
        // Outside counts as a match, so a corner cell starts with 2 and terrain grows more readily
        // along the edge.
        if (!gen_inside(map, nx, ny) || gen_code(map, nx, ny) == code)
            ++count;
    }
    return count;
}

bool Ov006_IsWater(int32_t x, int32_t y)
{
    const GenMap map = gen_current();
    // Treating the outside as water lets coasts, reefs and bridges run up to the map's edge.
    if (map.grid == nullptr || !gen_inside(map, x, y))
        return true;
    const uint32_t code = gen_code(map, x, y);
    // The two bridge codes that Ov006_TryPlaceBridge lays are not in this list, so a laid bridge
    // counts as land for its neighbours.
    return code == kCodeShoal || code == kCodeBridgeAcross || code == kCodeSea || code == kCodeReef;
}

// Answers -1 for a cell that cannot be a shoal, otherwise the number of shoal neighbours that
// count, from 0 to 2. It does not look at the cell's own code; gen_add_shoals tests for sea first.
int32_t Ov006_CoastValue(int32_t x, int32_t y)
{
    const GenMap map = gen_current();
    if (map.grid == nullptr || !gen_inside(map, x, y))
        return -1;
    // Left, right, up, down: water, and whether the neighbour is a shoal (outside never is).
    bool water[4];
    bool shoal[4];
    for (int32_t side = 0; side < 4; ++side) {
        const int32_t nx = x + kNeighboursLeftRightUpDown[side][0];
        const int32_t ny = y + kNeighboursLeftRightUpDown[side][1];
        water[side] = Ov006_IsWater(nx, ny);
        shoal[side] = gen_inside(map, nx, ny) && gen_code(map, nx, ny) == kCodeShoal;
    }
    // Water is needed on a horizontal and on a vertical side, so a channel one cell wide, with
    // water only left and right, is refused.
    if (!(water[0] || water[1]) || !(water[2] || water[3]))
        return -1;
    const int32_t waterCount = water[0] + water[1] + water[2] + water[3];
    // Water on all four sides is open sea, not coast.
    if (waterCount == 4)
        return -1;
    // The opposite of each side in the order left, right, up, down.
    constexpr int32_t kOpposite[4] = { 1, 0, 3, 2 };
    int32_t count = 0;
    // With two water sides either may count. With three, say left, right and up, a shoal on the
    // left or right counts but one above does not, because land lies opposite it. That is why the
    // count cannot pass 2.
    for (int32_t side = 0; side < 4; ++side)
        if (shoal[side] && (waterCount == 2 || water[kOpposite[side]]))
            ++count;
    return count;
}

bool Ov006_TryPlaceBridge(int32_t x, int32_t y)
{
    const GenMap map = gen_current();
    if (map.grid == nullptr || !gen_inside(map, x, y))
        return false;
    // A side is open when it is water that the path does not run through. For a path running left
    // to right its neighbours in the row are marked, so the first test fails and open water above
    // and below gives the left-right bridge.
    const auto open = [&](int32_t nx, int32_t ny) {
        return Ov006_IsWater(nx, ny) && !(gen_inside(map, nx, ny) && gen_mark(nx, ny) == kMarkNew);
    };
    if (open(x - 1, y) && open(x + 1, y)) {
        Ov006_SetMapCell(x, y, kCodeBridgeUpDown);
        return true;
    }
    if (open(x, y - 1) && open(x, y + 1)) {
        Ov006_SetMapCell(x, y, kCodeBridgeLeftRight);
        return true;
    }
    // Reached where neither pair of sides is open, such as a bend in the path; gen_add_roads then
    // lays a road.
    return false;
}

void Ov006_GenerateRandomMap()
{
    const GenMap map = gen_current();
    if (map.grid == nullptr)
        return;
    const uint32_t state = Rng_Next();
    // Mixes the frame count into the random state, so the same state at a different frame gives a
    // different map.
    Rng_SetState(state + rules_hooks().MainLoop_GetFrameCount());
    // Resets each cell's code and attribute, so nothing of the previous terrain reaches the later
    // passes.
    gen_paint_all(map, kCodePlain);
    gen_scatter_sea(map);
    gen_scatter_mountains(map);
    GenCell hq1, hq2;
    gen_place_hqs(map, &hq1, &hq2);
    GenCell c1, c2, c3;
    gen_add_cities(hq1, hq2, &c1, &c2, &c3);
    gen_add_roads(map, hq1, hq2, c1, c2, c3);
    // Woods come after the roads and replace plain only, so they fill what the roads left over.
    gen_scatter_woods();
    // Shoals follow the roads because a laid bridge is neither sea nor water and so changes the
    // coast around it.
    gen_add_shoals(map);
    gen_scatter_reefs();
}

KEST_MODULE_RESET(Subsystem, design_generator_reset)
