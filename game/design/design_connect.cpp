/*
 * Chooses the tile codes that make pipes, seams, rivers, river mouths and bridges join their
 * neighbours on a map draft of at most 30 x 20 cells. One entry point only works out the code a
 * terrain would get at a cell and leaves the draft alone; the other rewrites the draft around a
 * changed cell, pipes first and rivers after. Both read the cells through one small view that
 * gives neutral answers beyond the edges. The rewriting reads and writes the same buffer, so each
 * fit sees the results of those before it and the order of the steps affects the outcome.
 */
#include "game/design/design_connect.h"

#include "game/design/design_refit.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"

#include <array>

namespace {

// Draft limits.
constexpr int32_t kConnectMaxWidth = 30;
constexpr int32_t kConnectMaxHeight = 20;
// Sizes the queue of the river flood, so it must be at least 30 x 20 = 600; raising a side limit
// alone would let the queue run past its end.
constexpr uint32_t kConnectMaxCells = 600;
// Directions in the order left, right, up, down (kNeighboursLeftRightUpDown), and their bits.
constexpr uint32_t kDirLeft = 0;
constexpr uint32_t kDirRight = 1;
constexpr uint32_t kDirUp = 2;
constexpr uint32_t kDirDown = 3;
// These bits are numbered differently from the land and river flags below: 8 is down here but up
// there, so the two sets must not be mixed.
constexpr uint32_t kDirBits[4] = { 1, 2, 4, 8 };
// Gives the side from which a neighbour sees the cell: the neighbour to the right has the cell on
// its left.
constexpr uint32_t kDirOpposite[4] = { kDirRight, kDirLeft, kDirDown, kDirUp };
// The land and river flags of port_design_connected_cell: up 8, left 4, right 2, down 1.
constexpr uint32_t kFlagUp = 8;
constexpr uint32_t kFlagLeft = 4;
constexpr uint32_t kFlagRight = 2;
constexpr uint32_t kFlagDown = 1;
constexpr uint32_t kFlagOfDir[4] = { kFlagLeft, kFlagRight, kFlagUp, kFlagDown };
// Pipe codes.
constexpr uint16_t kPipeEndDown = 258; // an end piece whose pipe goes on below
// The side in an end piece's name is the one where its pipe goes on; pipe_end picks the code by
// the single linked side.
constexpr uint16_t kPipeEndUp = 259;
constexpr uint16_t kPipeEndRight = 288;
constexpr uint16_t kPipeEndLeft = 289;
constexpr uint16_t kPipeLeftRight = 322;
constexpr uint16_t kPipeUpDown = 323;
constexpr uint16_t kPipeRightDown = 320;
constexpr uint16_t kPipeLeftDown = 321;
constexpr uint16_t kPipeRightUp = 352;
constexpr uint16_t kPipeLeftUp = 353;
constexpr uint16_t kSeamLeftRight = 354;
constexpr uint16_t kSeamUpDown = 355;
// Turns a straight pipe into the seam of the same direction: 322 + 32 = 354 and 323 + 32 = 355.
constexpr uint16_t kSeamOffset = 32;
// Link classes of a neighbour pipe.
constexpr int32_t kLinkNone = 0;
// A pipe that neither connects toward the cell nor is a plain straight or end piece, such as a
// corner turned away.
constexpr int32_t kLinkOther = 1;
// The neighbour's code connects toward the cell; the cell's own code plays no part in this.
constexpr int32_t kLinkBack = 2;
// A straight or end piece that lies across the direction and may be refitted to join.
constexpr int32_t kLinkLoose = 3;
// The river shape's flags.
constexpr int32_t kRiverCode = 0x1FF;
constexpr int32_t kRiverHigh = 0xFE00;
constexpr int32_t kRiverSoft = 0x4000;
// kRiverHigh without 0x2000, so an entry with only that flag above its code still counts as free.
constexpr int32_t kRiverFree = 0xDE00;
// The mask bit of the cell itself.
constexpr uint32_t kConnectSelf = 1u << 4;

// The directions a pipe code connects to (bits 1 left, 2 right, 4 up, 8 down), 0 for no pipe.
uint32_t pipe_bits(uint32_t code)
{
    // End pieces count as connected on both sides of their line: 258 gives 4 | 8 just like the
    // straight 323, although its pipe goes on below only.
    switch (code) {
    case 258:
    case 259:
    case 291:
    case 323:
    case 355: return 4 | 8;
    case 288:
    case 289:
    case 290:
    case 322:
    case 354: return 1 | 2;
    case 320: return 2 | 8;
    case 321: return 1 | 8;
    case 352: return 2 | 4;
    case 353: return 1 | 4;
    default: return 0;
    }
}

// Seams need a test of their own because pipe_bits answers for them as for straight pipes.
bool is_seam(uint32_t code)
{
    return code == kSeamLeftRight || code == kSeamUpDown;
}

// The draft being fitted; `out` is null while only a code is chosen.
struct Draft {
    // Stored row by row, cell (x, y) at y * width + x. During a refit `out` is the same buffer, so
    // a stored code is what the next test reads.
    const uint16_t* codes;
    uint16_t* out;
    // One attribute byte for each code, indexed up to and including kCodeMax.
    const uint8_t* table;
    int32_t width;
    int32_t height;

    bool inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint32_t code(int32_t x, int32_t y) const
    {
        // 0xFFFF is above kCodeMax and has no pipe bits, so the rules can ask about neighbours
        // beyond the edge without a check of their own.
        return inside(x, y) ? codes[static_cast<uint32_t>(y * width + x)] : 0xFFFFu;
    }
    // The terrain kind, or -1 outside the draft or for a code above 1023.
    int32_t kind(int32_t x, int32_t y) const
    {
        const uint32_t c = code(x, y);
        return inside(x, y) && c <= kCodeMax ? static_cast<int32_t>(attribute_kind(table[c])) : -1;
    }
    int32_t kind_of_code(uint32_t c) const
    {
        return c <= kCodeMax ? static_cast<int32_t>(attribute_kind(table[c])) : -1;
    }
    void store(int32_t x, int32_t y, uint32_t c) const
    {
        // Writes outside the draft are dropped, which lets pipe_end store without testing its
        // position again.
        if (out != nullptr && inside(x, y))
            out[static_cast<uint32_t>(y * width + x)] = static_cast<uint16_t>(c);
    }
    bool pipe(int32_t x, int32_t y) const { return inside(x, y) && pipe_bits(code(x, y)) != 0; }
};

// An entry is a signed little-endian 16-bit value, one for each of the 512 masks, so a table spans
// 1024 bytes. Callers take a negative entry as "no river fits", 0 as "no answer", and a positive
// one as a code in the low nine bits with flags above it.
int32_t river_table(const uint8_t* table, uint32_t mask)
{
    return static_cast<int16_t>(byte_cursor::load_u16le(table + 2 * (mask & 511u)));
}

// The kind -1 of a cell outside the draft matches none of these, so the outside is not water.
bool is_water_kind(int32_t kind)
{
    return kind == static_cast<int32_t>(kKindSea) || kind == static_cast<int32_t>(kKindShoal)
        || kind == static_cast<int32_t>(kKindReef);
}

// land_at: inside, a code with a kind, not water, not a bridge tile and not a mouth.
bool land_at(const Draft& d, int32_t x, int32_t y)
{
    // A river cell that is no mouth passes as land, and so does a bridge with a code other than
    // the two straight ones.
    const int32_t kind = d.kind(x, y);
    if (kind < 0 || kind == static_cast<int32_t>(kDesignKindNone) || is_water_kind(kind))
        return false;
    const uint32_t code = d.code(x, y);
    if (kind == static_cast<int32_t>(kKindBridge) && (code == kCodeBridgeLeftRight || code == kCodeBridgeUpDown))
        return false;
    return port_design_is_river_mouth(code) == 0;
}

bool is_plain_river(const Draft& d, int32_t x, int32_t y)
{
    // Mouths are kept out even if the table gives them the river kind, so the flood never reshapes
    // a mouth as a river.
    return d.kind(x, y) == static_cast<int32_t>(kKindRiver) && port_design_is_river_mouth(d.code(x, y)) == 0;
}

bool is_bridge(const Draft& d, int32_t x, int32_t y)
{
    return d.kind(x, y) == static_cast<int32_t>(kKindBridge);
}

// river_at: rivers and mouths, and bridges that carry a river under them.
bool river_at(const Draft& d, int32_t x, int32_t y, int32_t mode)
{
    if (!d.inside(x, y))
        return false;
    const uint32_t code = d.code(x, y);
    if (port_design_is_river_mouth(code) != 0 || d.kind(x, y) == static_cast<int32_t>(kKindRiver))
        return true;
    if (!is_bridge(d, x, y))
        return false;
    // Mode 1, used for the masks, also accepts a neighbouring bridge, so a river under two
    // adjacent bridges still reads as joined. Mode 0, used for the bridge flags, needs a real
    // river cell beside the bridge.
    int32_t n = 0;
    for (const auto& step : kNeighboursLeftRightUpDown) {
        const int32_t nx = x + step[0];
        const int32_t ny = y + step[1];
        if (is_plain_river(d, nx, ny) || (mode == 1 && is_bridge(d, nx, ny)))
            ++n;
    }
    if (n == 0)
        return false;
    // The two cells across the bridge's road.
    int32_t across[2][2];
    // For an up-down bridge at (5, 5) these are (4, 5) and (6, 5), the cells through which a river
    // would pass under it.
    if (code == kCodeBridgeUpDown) {
        across[0][0] = x - 1, across[0][1] = y, across[1][0] = x + 1, across[1][1] = y;
    } else if (code == kCodeBridgeLeftRight) {
        across[0][0] = x, across[0][1] = y - 1, across[1][0] = x, across[1][1] = y + 1;
    } else {
        // For other bridge codes the river neighbour found above is enough.
        return true;
    }
    bool bothBridges = true;
    for (const auto& cell : across) {
        // Water or a mouth on either side rules the river out, even when the other side is a
        // river.
        if (port_design_is_river_mouth(d.code(cell[0], cell[1])) != 0 || is_water_kind(d.kind(cell[0], cell[1])))
            return false;
        bool counts = is_bridge(d, cell[0], cell[1]);
        if (counts && mode == 1) {
            counts = code == kCodeBridgeUpDown
                ? d.code(cell[0], cell[1]) == kCodeBridgeUpDown
                : (d.code(x, y - 1) == kCodeBridgeLeftRight || d.code(x, y + 1) == kCodeBridgeLeftRight);
        }
        bothBridges = bothBridges && counts;
    }
    // With bridges on both sides no river is assumed: of three up-down bridges side by side the
    // middle one does not count, while an outer one with a river beyond it does.
    return !bothBridges;
}

// A 9-bit mask over the 3 x 3 block of cells that pass `test`.
template <typename Test> uint32_t block_mask(int32_t x, int32_t y, Test test)
{
    uint32_t mask = 0;
    // The bits run from 8 at the upper left, row by row, to 0 at the lower right: up is bit 7,
    // left 5, the cell itself 4, right 3, down 1. The river tables are indexed in this layout, so
    // land above and below gives 128 + 16 + 2 = 146 with the cell itself.
    uint32_t bit = 1u << 8;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx, bit >>= 1)
            if (test(x + dx, y + dy))
                mask |= bit;
    return mask;
}

uint32_t land_mask(const Draft& d, int32_t x, int32_t y)
{
    // The cell's own bit is set whatever it holds, so the lookup answers as if it were land;
    // river_mask sets that bit only when the cell already carries a river.
    return block_mask(x, y, [&](int32_t cx, int32_t cy) { return land_at(d, cx, cy); }) | kConnectSelf;
}

uint32_t river_mask(const Draft& d, int32_t x, int32_t y)
{
    return block_mask(x, y, [&](int32_t cx, int32_t cy) { return river_at(d, cx, cy, 1); });
}

// river_shape: the river code that fits (x, y), or -1.
int32_t river_shape(const Draft& d, int32_t x, int32_t y)
{
    const uint32_t landMask = land_mask(d, x, y);
    // l is the entry for the land around the cell and v the one for the rivers around it, both
    // from the same table.
    int32_t l = river_table(data_ov006_0236cedc, landMask);
    const int32_t v = river_table(data_ov006_0236cedc, river_mask(d, x, y));
    if (l < 0)
        return -1;
    if (l > 0) {
        if (v < 0)
            return -1;
        if (v != 0) {
            // The river entry replaces the land entry only if the flags of l are exactly 0x4000 or
            // at most 0x2000. With l = 0x2123, l & 0xDE00 is 0 and v is taken; with l = 0x0923 it
            // is 0x0800 and no river fits.
            if ((l & kRiverHigh) == kRiverSoft || (l & kRiverFree) == 0)
                l = v;
            else
                return -1;
        }
    } else {
        // The first table has no answer for this land, so the second is asked with the same mask.
        // The river entry still wins when both are nonzero, and a negative one then ends in -1
        // just below.
        l = river_table(data_ov006_0236cadc, landMask);
        if (l != 0 && v != 0)
            l = v;
        if (l < 1)
            return -1;
    }
    // The flags are cut off and the code is checked against the table, so a code that is no river
    // there gives -1 instead of another terrain.
    const int32_t code = l & kRiverCode;
    return d.kind_of_code(static_cast<uint32_t>(code)) == static_cast<int32_t>(kKindRiver) ? code : -1;
}

// --- Pipes ---------------------------------------------------------------------------------------------------------

int32_t step_x(int32_t x, uint32_t dir)
{
    return x + kNeighboursLeftRightUpDown[dir][0];
}
int32_t step_y(int32_t y, uint32_t dir)
{
    return y + kNeighboursLeftRightUpDown[dir][1];
}

// pipe_link: the class of the neighbour in direction `dir`.
int32_t pipe_link(const Draft& d, int32_t x, int32_t y, uint32_t dir)
{
    const int32_t nx = step_x(x, dir);
    const int32_t ny = step_y(y, dir);
    // The outside of the draft and a cell without a pipe look the same here.
    if (!d.pipe(nx, ny))
        return kLinkNone;
    const uint32_t code = d.code(nx, ny);
    // The neighbour to the right must connect to its left: 322 (bits 1 | 2) does and is linked
    // back, while 323 (bits 4 | 8) does not and is only loose.
    if ((pipe_bits(code) & kDirBits[kDirOpposite[dir]]) != 0)
        return kLinkBack;
    if (code == kPipeLeftRight || code == kPipeUpDown || code == kPipeEndLeft || code == kPipeEndDown
        || code == kPipeEndUp || code == kPipeEndRight)
        return kLinkLoose;
    return kLinkOther;
}

// True when each side the cell's code connects to is answered by the neighbour there. The draft's
// edge never answers, so a pipe that points outside is not connected and will be fitted again.
bool pipe_connected(const Draft& d, int32_t x, int32_t y)
{
    const uint32_t bits = pipe_bits(d.code(x, y));
    if (bits == 0)
        return false;
    for (uint32_t dir = 0; dir < 4; ++dir)
        if ((bits & kDirBits[dir]) != 0 && pipe_link(d, x, y, dir) != kLinkBack)
            return false;
    return true;
}

// pipe_hold: how firmly the neighbour in direction `dir` is held by its other links.
int32_t pipe_hold(const Draft& d, int32_t x, int32_t y, uint32_t dir)
{
    const int32_t nx = step_x(x, dir);
    const int32_t ny = step_y(y, dir);
    // The rules that weigh holds treat 0 and 1 as free to join and 2 or more as taken.
    if (!d.inside(nx, ny))
        return 2;
    const uint32_t code = d.code(nx, ny);
    const bool horizontal = dir == kDirLeft || dir == kDirRight;
    if (is_seam(code)) {
        // A seam that lies along the direction joins as it stands. One that lies across is taken
        // as soon as either of its ends is linked, and free otherwise.
        const bool along = horizontal == (code == kSeamLeftRight);
        if (along)
            return 0;
        const uint32_t bits = pipe_bits(code);
        for (uint32_t end = 0; end < 4; ++end)
            if ((bits & kDirBits[end]) != 0 && pipe_link(d, nx, ny, end) == kLinkBack)
                return 2;
        return 0;
    }
    const int32_t linkClass = pipe_link(d, x, y, dir);
    // No pipe, or one turned away, also counts as taken, so the rules do not turn toward it
    // because of its hold.
    if (linkClass != kLinkBack && linkClass != kLinkLoose)
        return 2;
    int32_t count = 0;
    const auto add = [&](uint32_t other) { count += pipe_link(d, nx, ny, other) == kLinkBack ? 1 : 0; };
    // The link to the cell itself is left out. A neighbour at the side counts the links beyond,
    // above and below it, 0 to 3; one above or below counts only left and right. A right-hand
    // neighbour whose sole other link is further right has hold 1 and is still free.
    if (horizontal) {
        add(dir);
        add(kDirUp);
        add(kDirDown);
    } else {
        add(kDirLeft);
        add(kDirRight);
    }
    return count;
}

uint16_t straight_through(uint32_t dir)
{
    return dir == kDirLeft || dir == kDirRight ? kPipeLeftRight : kPipeUpDown;
}

// Works on the combined bits, so the order of the two directions does not matter: left with up and
// up with left both give 353.
uint16_t corner_of(uint32_t a, uint32_t b)
{
    const uint32_t bits = kDirBits[a] | kDirBits[b];
    switch (bits) {
    case 1 | 4: return kPipeLeftUp;
    case 1 | 8: return kPipeLeftDown;
    case 2 | 4: return kPipeRightUp;
    case 2 | 8: return kPipeRightDown;
    case 1 | 2: return kPipeLeftRight;
    default: return kPipeUpDown;
    }
}

// The pipe-fit rule with several facing neighbours.
uint16_t pipe_two_facing(const bool (&faces)[4])
{
    // Needs at least two true entries, because the last return of a branch takes the remaining
    // side for granted: left alone would come out as 321. An opposite pair beats a corner, and
    // with all four sides left-right wins.
    if (faces[kDirLeft]) {
        if (faces[kDirRight])
            return kPipeLeftRight;
        if (faces[kDirUp])
            return faces[kDirDown] ? kPipeUpDown : kPipeLeftUp;
        return kPipeLeftDown;
    }
    if (faces[kDirUp])
        return faces[kDirDown] ? kPipeUpDown : kPipeRightUp;
    return kPipeRightDown;
}

uint16_t pipe_no_facing(const int32_t (&h)[4])
{
    // With no neighbour pointing here, the holds alone decide. Two free opposite sides give a
    // straight, two free adjoining ones a corner, a single free side the straight along its line,
    // and none left-right. Holds of left 0, right 2, up 1 and down 1 give 323, since the free
    // up-down pair goes before a corner.
    if (h[kDirLeft] <= 1) {
        if (h[kDirRight] < 2)
            return kPipeLeftRight;
        if (h[kDirUp] < 2)
            return h[kDirDown] > 1 ? kPipeLeftUp : kPipeUpDown;
        return h[kDirDown] > 1 ? kPipeLeftRight : kPipeLeftDown;
    }
    if (h[kDirUp] > 1) {
        if (h[kDirRight] > 1)
            return h[kDirDown] < 2 ? kPipeUpDown : kPipeLeftRight;
        return h[kDirDown] > 1 ? kPipeLeftRight : kPipeRightDown;
    }
    if (h[kDirDown] <= 1)
        return kPipeUpDown;
    return h[kDirRight] > 1 ? kPipeUpDown : kPipeRightUp;
}

// Three neighbours, exactly one of them facing the cell.
uint16_t pipe_three_one_facing(uint32_t facing, const int32_t (&c)[4], const int32_t (&h)[4])
{
    // The facing neighbour is always kept as one end. The pipe runs straight on when the opposite
    // neighbour exists and is free, otherwise it turns toward a free side neighbour, and with none
    // free it stays straight.
    const bool present[4] = { c[0] != 0, c[1] != 0, c[2] != 0, c[3] != 0 };
    if (facing == kDirLeft) {
        if (!present[kDirRight]) {
            const int32_t a = h[kDirUp], b = h[kDirDown];
            // The less held side wins and a tie turns down: with left facing, up 1 and down 1 give
            // 321.
            if (a < 2)
                return b <= a ? kPipeLeftDown : kPipeLeftUp;
            return b > 1 ? kPipeLeftRight : kPipeLeftDown;
        }
        if (h[kDirRight] < 2)
            return kPipeLeftRight;
        if (present[kDirUp])
            return h[kDirUp] > 1 ? kPipeLeftRight : kPipeLeftUp;
        return h[kDirDown] > 1 ? kPipeLeftRight : kPipeLeftDown;
    }
    if (facing == kDirUp) {
        if (!present[kDirDown]) {
            const int32_t a = h[kDirLeft], b = h[kDirRight];
            // For a facing neighbour above or below, a tie turns right: left 1 and right 1 give
            // 352 here.
            if (a < 2)
                return a < b ? kPipeLeftUp : kPipeRightUp;
            return b > 1 ? kPipeUpDown : kPipeRightUp;
        }
        if (h[kDirDown] <= 1)
            return kPipeUpDown;
        if (present[kDirLeft])
            return h[kDirLeft] > 1 ? kPipeUpDown : kPipeLeftUp;
        return h[kDirRight] > 1 ? kPipeUpDown : kPipeRightUp;
    }
    if (facing == kDirRight) {
        if (!present[kDirLeft]) {
            const int32_t a = h[kDirUp], b = h[kDirDown];
            if (a < 2)
                return b <= a ? kPipeRightDown : kPipeRightUp;
            return b > 1 ? kPipeLeftRight : kPipeRightDown;
        }
        if (h[kDirLeft] < 2)
            return kPipeLeftRight;
        if (present[kDirUp])
            return h[kDirUp] > 1 ? kPipeLeftRight : kPipeRightUp;
        return h[kDirDown] > 1 ? kPipeLeftRight : kPipeRightDown;
    }
    // The other three directions have returned, so the facing neighbour is the one below.
    if (!present[kDirUp]) {
        const int32_t a = h[kDirLeft], b = h[kDirRight];
        if (a < 2)
            return a < b ? kPipeLeftDown : kPipeRightDown;
        return b > 1 ? kPipeUpDown : kPipeRightDown;
    }
    if (h[kDirUp] <= 1)
        return kPipeUpDown;
    if (present[kDirLeft])
        return h[kDirLeft] > 1 ? kPipeUpDown : kPipeLeftDown;
    return h[kDirRight] > 1 ? kPipeUpDown : kPipeRightDown;
}

// Four neighbours, exactly one of them (f) facing the cell.
uint16_t pipe_four_one_facing(uint32_t f, const int32_t (&h)[4])
{
    const bool horizontal = f == kDirLeft || f == kDirRight;
    const uint32_t candidates[3]
        = { kDirOpposite[f], horizontal ? kDirUp : kDirLeft, horizontal ? kDirDown : kDirRight };
    // A neighbour with hold 0 beats one with hold 1 even if the latter lies opposite; at equal
    // hold the candidates' order decides. With left facing, right 1, up 0 and down 0, the first
    // pass takes up and gives 353.
    for (int32_t wanted = 0; wanted <= 1; ++wanted)
        for (uint32_t other : candidates)
            if (h[other] == wanted)
                return other == kDirOpposite[f] ? straight_through(f) : corner_of(f, other);
    return straight_through(f);
}

// pipe_fit: the pipe code that fits (x, y).
uint16_t pipe_fit(const Draft& d, int32_t x, int32_t y, int32_t mode)
{
    const uint32_t own = d.code(x, y);
    // Mode 0 keeps a seam even when its ends are loose; mode 1 lets it become an ordinary pipe.
    if (mode == 0 && is_seam(own))
        return static_cast<uint16_t>(own);
    // A code answered on all its sides is kept, which also preserves end pieces: the rules below
    // yield only straights and corners.
    if (pipe_connected(d, x, y))
        return static_cast<uint16_t>(own);
    int32_t c[4];
    int32_t h[4];
    bool faces[4];
    int32_t k = 0;
    int32_t facing = 0;
    for (uint32_t dir = 0; dir < 4; ++dir) {
        c[dir] = pipe_link(d, x, y, dir);
        h[dir] = pipe_hold(d, x, y, dir);
        faces[dir] = c[dir] == kLinkBack;
        k += c[dir] != kLinkNone ? 1 : 0;
        facing += faces[dir] ? 1 : 0;
    }
    if (k == 0)
        return kPipeLeftRight;
    if (k == 1)
        return c[kDirLeft] != 0 || c[kDirRight] != 0 ? kPipeLeftRight : kPipeUpDown;
    if (k == 2) {
        if (c[kDirLeft] != 0 && c[kDirRight] != 0)
            return kPipeLeftRight;
        if (c[kDirUp] != 0 && c[kDirDown] != 0)
            return kPipeUpDown;
        // The two neighbours adjoin: both free gives the corner, one free the straight along its
        // line, and neither left-right.
        const uint32_t hDir = c[kDirLeft] != 0 ? kDirLeft : kDirRight;
        const uint32_t vDir = c[kDirUp] != 0 ? kDirUp : kDirDown;
        if (h[hDir] <= 1)
            return h[vDir] < 2 ? corner_of(hDir, vDir) : kPipeLeftRight;
        return h[vDir] < 2 ? kPipeUpDown : kPipeLeftRight;
    }
    if (facing >= 2)
        return pipe_two_facing(faces);
    if (facing == 0)
        return pipe_no_facing(h);
    uint32_t f = 0;
    // Exactly one entry is true at this point, so the search ends within the four directions.
    while (!faces[f])
        ++f;
    return k == 3 ? pipe_three_one_facing(f, c, h) : pipe_four_one_facing(f, h);
}

// pipe_end: a pipe linked on one side only becomes the end piece of that side; a loose seam is fitted first.
void pipe_end(const Draft& d, int32_t x, int32_t y)
{
    if (!d.pipe(x, y))
        return;
    // Mode 1 is needed here, since mode 0 would hand the loose seam back unchanged.
    if (is_seam(d.code(x, y)) && !pipe_connected(d, x, y))
        d.store(x, y, pipe_fit(d, x, y, 1));
    int32_t linked = 0;
    uint32_t side = 0;
    for (uint32_t dir = 0; dir < 4; ++dir) {
        // A loose neighbour counts as a link too, although it does not point here yet.
        const int32_t link = pipe_link(d, x, y, dir);
        if (link == kLinkBack || link == kLinkLoose) {
            ++linked;
            side = dir;
        }
    }
    // Without links there is no side to choose, and with several the pipe is no end.
    if (linked != 1)
        return;
    constexpr uint16_t kEnds[4] = { kPipeEndLeft, kPipeEndRight, kPipeEndUp, kPipeEndDown };
    d.store(x, y, kEnds[side]);
}

// pipe_refit_around: the linked neighbours and seams refitted, the cell itself, and the ends of the others.
void pipe_refit_around(const Draft& d, int32_t x, int32_t y)
{
    if (!d.inside(x, y))
        return;
    // Noted for the last loop, which must tell the neighbours refitted here from the rest; asking
    // again later could give another answer, as the refit may have turned a neighbour.
    bool linked[4];
    for (uint32_t dir = 0; dir < 4; ++dir) {
        const int32_t nx = step_x(x, dir);
        const int32_t ny = step_y(y, dir);
        const int32_t link = pipe_link(d, x, y, dir);
        linked[dir] = link == kLinkBack || link == kLinkLoose;
        if (linked[dir] || (d.inside(nx, ny) && is_seam(d.code(nx, ny))))
            d.store(nx, ny, pipe_fit(d, nx, ny, 0));
    }
    // Fixed: the cell itself is re-fitted only when it is a pipe; the fit of any other cell (a plain, a river just
    // painted) would turn it into a pipe.
    if (d.pipe(x, y))
        d.store(x, y, pipe_fit(d, x, y, 0));
    // Neighbours that had no link only get their end piece set; one outside the draft drops out at
    // the pipe test in pipe_end.
    for (uint32_t dir = 0; dir < 4; ++dir)
        if (!linked[dir])
            pipe_end(d, step_x(x, dir), step_y(y, dir));
}

// --- Rivers and mouths ---------------------------------------------------------------------------------------------

// The mouth code that opens toward `dir`.
uint16_t mouth_toward(uint32_t dir)
{
    constexpr uint16_t kMouths[4] = { kCodeMouthLeft, kCodeMouthRight, kCodeMouthUp, kCodeMouthDown };
    return kMouths[dir];
}

// Whether none of the five cells beyond a mouth cell (mx, my) opening toward `dir` is land.
bool open_beyond(const Draft& d, int32_t mx, int32_t my, uint32_t dir)
{
    const int32_t bx = step_x(mx, dir);
    const int32_t by = step_y(my, dir);
    // The side steps run across the opening. A mouth at (5, 5) toward the left checks (4, 5), (4,
    // 4), (4, 6), (5, 4) and (5, 6). Cells outside the draft are not land, so they count as open.
    const bool horizontal = dir == kDirLeft || dir == kDirRight;
    const int32_t sx = horizontal ? 0 : 1;
    const int32_t sy = horizontal ? 1 : 0;
    const int32_t cells[5][2]
        = { { bx, by }, { bx - sx, by - sy }, { bx + sx, by + sy }, { mx - sx, my - sy }, { mx + sx, my + sy } };
    for (const auto& cell : cells)
        if (land_at(d, cell[0], cell[1]))
            return false;
    return true;
}

// add_mouths: the open water beside a river end becomes a mouth.
void add_mouths(const Draft& d, int32_t x, int32_t y)
{
    const uint32_t code = d.code(x, y);
    uint32_t dirs[2];
    // The code tells the river's line but not which end is open, so both ends are tried.
    if (code == kCodeRiverEndLeftRight)
        dirs[0] = kDirLeft, dirs[1] = kDirRight;
    else if (code == kCodeRiverEndUpDown)
        dirs[0] = kDirUp, dirs[1] = kDirDown;
    else
        return;
    for (uint32_t dir : dirs) {
        const int32_t nx = step_x(x, dir);
        const int32_t ny = step_y(y, dir);
        if (!is_water_kind(d.kind(nx, ny)) || port_design_is_river_mouth(d.code(nx, ny)) != 0)
            continue;
        const uint16_t mouth = mouth_toward(dir);
        // The table must class the mouth code as sea; otherwise the water stays as it is.
        if (open_beyond(d, nx, ny, dir) && d.kind_of_code(mouth) == static_cast<int32_t>(kKindSea))
            d.store(nx, ny, mouth);
    }
}

int32_t river_neighbor_count(const Draft& d, int32_t x, int32_t y)
{
    int32_t count = 0;
    for (const auto& step : kNeighboursLeftRightUpDown)
        count += is_plain_river(d, x + step[0], y + step[1]) ? 1 : 0;
    return count;
}

// The direction a mouth opens toward.
uint32_t mouth_direction(uint32_t code)
{
    switch (code) {
    case kCodeMouthLeft: return kDirLeft;
    case kCodeMouthRight: return kDirRight;
    case kCodeMouthUp: return kDirUp;
    default: return kDirDown;
    }
}

// Whether the mouth at (x, y) still fits; `diagonal` when it was reached diagonally.
bool mouth_fits(const Draft& d, int32_t x, int32_t y, bool diagonal)
{
    // A mouth reached diagonally is held to a stricter rule: its table entry must be positive,
    // while 0 is enough for one reached from the side.
    const int32_t u = river_table(data_ov006_0236cedc, land_mask(d, x, y));
    if (u < 0 || (diagonal && u == 0))
        return false;
    return river_neighbor_count(d, x, y) > 0 && open_beyond(d, x, y, mouth_direction(d.code(x, y)));
}

void river_flood_and_check(const Draft& d, int32_t x, int32_t y)
{
    // A cell enters the queue at most once, so 600 places suffice and both loops end.
    std::array<uint8_t, kConnectMaxCells> queued {};
    std::array<uint16_t, kConnectMaxCells> queue {};
    uint32_t length = 0;
    const auto enqueue = [&](int32_t cx, int32_t cy) {
        // There is no bounds check, so callers must pass cells inside the draft: the entry point
        // tests the first one, and the others have passed is_plain_river, which fails outside.
        const uint32_t cell = static_cast<uint32_t>(cy * d.width + cx);
        if (queued[cell] == 0) {
            queued[cell] = 1;
            queue[length++] = static_cast<uint16_t>(cell);
        }
    };
    enqueue(x, y);
    for (uint32_t at = 0; at < length; ++at) {
        const int32_t cx = static_cast<int32_t>(queue[at] % static_cast<uint32_t>(d.width));
        const int32_t cy = static_cast<int32_t>(queue[at] / static_cast<uint32_t>(d.width));
        for (const auto& step : kNeighboursUpDownLeftRight) {
            const int32_t nx = cx + step[0];
            const int32_t ny = cy + step[1];
            if (!is_plain_river(d, nx, ny))
                continue;
            // A negative entry means the river cannot stay, a positive one carries its new code,
            // and 0 leaves the cell as it is.
            const int32_t r = river_table(data_ov006_0236cedc, river_mask(d, nx, ny));
            if (r < 0) {
                // If the table does not class kCodePlain as plain, the river is left standing
                // rather than replaced by some other terrain.
                if (d.kind_of_code(kCodePlain) != static_cast<int32_t>(kKindPlain))
                    continue;
                d.store(nx, ny, kCodePlain);
                // A plain cell directly above is set back to kCodePlain as well, whichever plain
                // code it had.
                if (d.kind(nx, ny - 1) == static_cast<int32_t>(kKindPlain))
                    d.store(nx, ny - 1, kCodePlain);
                // Losing this river can break the next one, so its neighbours are checked in turn;
                // a run may vanish cell by cell. Rivers that were merely reshaped are not queued.
                enqueue(nx, ny);
            } else if (r > 0
                && d.kind_of_code(static_cast<uint32_t>(r & kRiverCode)) == static_cast<int32_t>(kKindRiver)) {
                d.store(nx, ny, static_cast<uint32_t>(r & kRiverCode));
                add_mouths(d, nx, ny);
            }
        }
        // The cells queued by the loop have become plain, so only the starting cell can pass. A
        // lone river without a river beside it gets no mouths.
        if (is_plain_river(d, cx, cy) && river_neighbor_count(d, cx, cy) > 0)
            add_mouths(d, cx, cy);
    }
    // Runs after the flood has finished, because mouth_fits counts the rivers that are still
    // standing.
    for (uint32_t at = 0; at < length; ++at) {
        const int32_t cx = static_cast<int32_t>(queue[at] % static_cast<uint32_t>(d.width));
        const int32_t cy = static_cast<int32_t>(queue[at] / static_cast<uint32_t>(d.width));
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t mx = cx + dx;
                const int32_t my = cy + dy;
                if ((dx == 0 && dy == 0) || !d.inside(mx, my) || port_design_is_river_mouth(d.code(mx, my)) == 0)
                    continue;
                if (mouth_fits(d, mx, my, dx != 0 && dy != 0))
                    continue;
                // Once the mouth is sea again, the rivers on its four sides may need another
                // shape; where river_shape finds none, the old code stays.
                d.store(mx, my, kCodeSea);
                for (const auto& step : kNeighboursLeftRightUpDown) {
                    const int32_t rx = mx + step[0];
                    const int32_t ry = my + step[1];
                    if (!is_plain_river(d, rx, ry))
                        continue;
                    const int32_t shape = river_shape(d, rx, ry);
                    if (shape >= 0)
                        d.store(rx, ry, static_cast<uint32_t>(shape));
                }
            }
    }
}

// The sizes are compared while unsigned, before the callers cast them, and the limits keep width *
// height within the flood's queue.
bool draft_size_ok(uint32_t width, uint32_t height)
{
    return width >= 1 && height >= 1 && width <= static_cast<uint32_t>(kConnectMaxWidth)
        && height <= static_cast<uint32_t>(kConnectMaxHeight);
}

// The bridge code at (x, y) of a draft, or -1.
int32_t bridge_cell(const Draft& d, int32_t x, int32_t y, uint32_t f, uint32_t o)
{
    // f holds the land around the cell and o the rivers, both as up 8, left 4, right 2, down 1.
    const int32_t kind = d.kind(x, y);
    const uint32_t code = d.code(x, y);
    if (kind == static_cast<int32_t>(kKindBridge))
        return static_cast<int32_t>(code);
    // A river mouth never takes a bridge, whatever kind the cell table gives it.
    if (port_design_is_river_mouth(code) != 0)
        return -1;
    const auto kindAt = [&](uint32_t dir) { return d.kind(step_x(x, dir), step_y(y, dir)); };
    const auto codeAt = [&](uint32_t dir) { return d.code(step_x(x, dir), step_y(y, dir)); };
    const int32_t bridgeKind = static_cast<int32_t>(kKindBridge);
    if (kind == static_cast<int32_t>(kKindRiver)) {
        // A river that runs up and down (o = 8 | 1 = 9) is crossed left to right, but only if land
        // or another bridge on the left or right leads onto it.
        if (o == 0 || o == kFlagUp || o == (kFlagUp | kFlagDown)) {
            if ((f & (kFlagLeft | kFlagRight)) != 0 || kindAt(kDirLeft) == bridgeKind
                || kindAt(kDirRight) == bridgeKind)
                return kCodeBridgeLeftRight;
            return -1;
        }
        // With rivers at the sides only, the bridge runs up and down and needs land or a bridge
        // above or below.
        if ((o & (kFlagUp | kFlagDown)) == 0) {
            if ((f & (kFlagUp | kFlagDown)) != 0 || kindAt(kDirUp) == bridgeKind || kindAt(kDirDown) == bridgeKind)
                return kCodeBridgeUpDown;
            return -1;
        }
        return -1;
    }
    if (!is_water_kind(kind))
        return -1;
    const bool riverSides = o != 0 && (o & (kFlagUp | kFlagDown)) == 0;
    const bool riverEnds = o != 0 && (o & (kFlagLeft | kFlagRight)) == 0;
    const bool up = (f & kFlagUp) != 0;
    const bool down = (f & kFlagDown) != 0;
    const bool left = (f & kFlagLeft) != 0;
    const bool right = (f & kFlagRight) != 0;
    // With land on one side only, the bridge runs out from it unless the rivers all lie on the
    // other line: f = 8 with o = 4 | 2 = 6 gives a left-right bridge.
    if (f == kFlagDown || f == kFlagUp)
        return riverSides ? kCodeBridgeLeftRight : kCodeBridgeUpDown;
    if (f == kFlagRight || f == kFlagLeft)
        return riverEnds ? kCodeBridgeUpDown : kCodeBridgeLeftRight;
    // Land on no side or on all four gives no direction, so the bridge only continues one already
    // in line with it, up-down tried first.
    if (f == 0 || f == 15) {
        if (codeAt(kDirDown) == kCodeBridgeUpDown || codeAt(kDirUp) == kCodeBridgeUpDown)
            return kCodeBridgeUpDown;
        if (codeAt(kDirRight) == kCodeBridgeLeftRight || codeAt(kDirLeft) == kCodeBridgeLeftRight)
            return kCodeBridgeLeftRight;
        return -1;
    }
    // f = 13 has land above and below and gives up-down, f = 6 or 14 gives left-right, and f = 12
    // (up and left) has no opposite pair and gets no bridge.
    if (up && down && !(left && right))
        return kCodeBridgeUpDown;
    if (left && right)
        return kCodeBridgeLeftRight;
    return -1;
}

} // namespace

int32_t port_design_connected_cell(const uint16_t* codes, const uint8_t* table, uint32_t width, uint32_t height,
    int32_t x, int32_t y, uint32_t terrain)
{
    if (codes == nullptr || table == nullptr || !draft_size_ok(width, height))
        return -1;
    // Without an `out` buffer nothing can be stored, so asking for a code never changes the draft.
    const Draft d { codes, nullptr, table, static_cast<int32_t>(width), static_cast<int32_t>(height) };
    if (!d.inside(x, y) || d.code(x, y) > kCodeMax)
        return -1;
    uint32_t f = 0;
    uint32_t o = 0;
    for (uint32_t dir = 0; dir < 4; ++dir) {
        if (land_at(d, step_x(x, dir), step_y(y, dir)))
            f |= kFlagOfDir[dir];
        if (river_at(d, step_x(x, dir), step_y(y, dir), 0))
            o |= kFlagOfDir[dir];
    }
    switch (terrain) {
    case kKindSeam: {
        const uint32_t code = d.code(x, y);
        const auto seamAt
            = [&](uint32_t dir) { return d.kind(step_x(x, dir), step_y(y, dir)) == static_cast<int32_t>(kKindSeam); };
        // Only the exact straight codes 322 and 323 take a seam, not corners or end pieces, and
        // only if no seam adjoins along the pipe's line.
        if (code == kPipeLeftRight && !seamAt(kDirLeft) && !seamAt(kDirRight))
            return kPipeLeftRight + kSeamOffset;
        if (code == kPipeUpDown && !seamAt(kDirUp) && !seamAt(kDirDown))
            return kPipeUpDown + kSeamOffset;
        return -1;
    }
    // Mode 1 lets a pipe replace a seam here, unless both ends of the seam are linked.
    case kKindPipe: return pipe_fit(d, x, y, 1);
    case kKindBridge: return bridge_cell(d, x, y, f, o);
    // An existing river passes land_at and can be fitted again; water and mouths are refused.
    case kKindRiver: return land_at(d, x, y) ? river_shape(d, x, y) : -1;
    default: return -1;
    }
}

void port_design_refit_connections(
    uint16_t* codes, const uint8_t* table, uint32_t width, uint32_t height, int32_t x, int32_t y)
{
    if (codes == nullptr || table == nullptr || !draft_size_ok(width, height))
        return;
    // Reading and writing the caller's buffer makes each stored code count for the fits that
    // follow.
    const Draft d { codes, codes, table, static_cast<int32_t>(width), static_cast<int32_t>(height) };
    if (!d.inside(x, y))
        return;
    // When the changed cell is a seam, the pipes around it are left as they are.
    if (!is_seam(d.code(x, y))) {
        pipe_refit_around(d, x, y);
        // The neighbours follow the cell itself, so pipes up to two steps away can change; steps
        // outside the draft return at once.
        for (const auto& step : kNeighboursLeftRightUpDown)
            pipe_refit_around(d, x + step[0], y + step[1]);
    }
    // Runs whatever terrain the cell now has, since any change can leave an adjoining river or
    // mouth without a fit.
    river_flood_and_check(d, x, y);
}
