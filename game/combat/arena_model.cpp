// The Combat arena model: placement, movement, the enemies' minds, shots, captures, items, blasts and powers.
#include "game/combat/arena_model.h"

#include "game/shell/base/shared_ids.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// A unit is 96 units wide on a 128-unit tile, so one centred at 64 spans 16 to 112 and leaves a
// margin of 16 on both sides. Since the square is narrower than a tile, testing its four corners
// is enough to find the tiles it touches.
constexpr int32_t kArenaHalf = 48; // half a unit's side
constexpr int32_t kArenaSize = 96;
// A position's tile, and the centre of a tile.
constexpr uint32_t kArenaTileShift = 7;
constexpr int32_t kArenaTileCentre = kArenaTileUnits / 2;
// A cell id indexes the 1,024-byte table of terrain bytes (kind and owner side, as a terrain attribute).
constexpr uint32_t kArenaCellIdMask = kArenaTerrainBytes - 1;
// Terrain kinds with a meaning in the model: properties (repairing their owner's units, to be captured; 8 the HQ),
// the kinds that stop shots and those that block the enemies' path test, the mountain (blocking the path of kinds
// 3..5 as the river does, and turning kind 1 into kind 2).
constexpr int kArenaPropertyKinds[] = { 6, 8, 10, 11, 14, 22 };
constexpr int kArenaShotStoppers[] = { 0, 3, 15, 16 };
constexpr int kArenaPathBlockers[] = { 0, 7, 9, 15, 16, 19, 21, 25, 26 };
constexpr int kArenaTerrainRiver = static_cast<int>(kKindRiver);
constexpr int kArenaTerrainMountain = static_cast<int>(kKindMountain);
constexpr int kArenaTerrainHq = static_cast<int>(kKindHq);
// The terrain byte of the player's HQ (owner 1, kind 8).
constexpr uint8_t kArenaPlayerHqByte = kArenaSidePlayer << kTerrainAttrOwnerShift | kArenaTerrainHq;
// Arena CO numbers 1..7 by their powers.
constexpr uint8_t kArenaCoShield = 1; // heals its side; no damage from shots and blasts
constexpr uint8_t kArenaCoFirepower = 2; // its shots' damage x 3/2
constexpr uint8_t kArenaCoCapture = 3; // captures twice as fast
constexpr uint8_t kArenaCoLuck = 4; // its shots' damage x (5..19)/10
constexpr uint8_t kArenaCoArmour = 5; // damage taken x 2/3
constexpr uint8_t kArenaCoSpeed = 6; // speed x 3/2
constexpr uint8_t kArenaCoShells = 7; // shells fall on the other side
constexpr uint8_t kArenaLastCo = 7;
// The powers' factors: speed and firepower x 3/2, armour x 2/3, luck x (5..19)/10, capture twice as fast.
constexpr int32_t kArenaBoostNumerator = 3;
constexpr int32_t kArenaBoostDenominator = 2;
constexpr int32_t kArenaArmourNumerator = 2;
constexpr int32_t kArenaArmourDenominator = 3;
constexpr uint32_t kArenaLuckSpread = 15;
constexpr int32_t kArenaLuckLowest = 5;
constexpr int32_t kArenaLuckDenominator = 10;
constexpr uint16_t kArenaCaptureBoosted = 2;
// The side hit gains 2/3 of the charge the shooter's side gains.
constexpr uint32_t kArenaHitChargeNumerator = 2;
constexpr uint32_t kArenaHitChargeDenominator = 3;
// A shot goes diagonally when neither of its offsets is twice the other.
constexpr int32_t kArenaDiagonalRatio = 2;
// The four corners of a unit's square.
constexpr int kArenaCorners = 4;
// A taken property's new cell id: the kind's first id plus 5 a side (1 a side for the tower).
constexpr uint32_t kArenaTakenStep = 5;
constexpr uint32_t kArenaTakenTowerStep = 1;
// The stage's enemy CO selectors: a CO as is up to 7, 9 and 10 mirroring the player's CO.
constexpr uint8_t kArenaEnemyCoMirrorA = 9;
constexpr uint8_t kArenaEnemyCoMirrorB = 10;
// Shots: 16 x the speed value a frame straight, 2896 / 256 (16 / sqrt 2) of it diagonally; tested every 32 units
// on the way; the shooter counts 30 frames since firing.
constexpr int32_t kArenaShotScale = 16;
constexpr int32_t kArenaShotDiagonal = 2896;
constexpr int32_t kArenaShotTestShift = 5;
constexpr uint8_t kArenaFiredFrames = 30;
// Fixed point of 1/256 (with its half for rounding); a diagonal step is 181 / 256 (1 / sqrt 2) of a straight one.
constexpr int32_t kArenaFixedShift = 8;
constexpr int32_t kArenaFixedHalf = 128;
constexpr int32_t kArenaMoveDiagonal = 181;
// Hits: each luck draw spreads the damage by (r & 7) - 3; the target takes no damage for 15 frames after a hit.
constexpr uint32_t kArenaLuckMask = 7;
constexpr int32_t kArenaLuckBias = 3;
constexpr uint16_t kArenaGuardFrames = 15;
// A blast takes 30 hp but never the last one; an item's blast reaches (dx/8)^2 + (dy/8)^2 <= 1224, a shell's 575.
constexpr int kArenaBlastDamage = 30;
constexpr int32_t kArenaItemBlastReach2 = 1224;
constexpr int32_t kArenaShellBlastReach2 = 575;
// Items: after more than 3 kills one may drop, of kind draw mod 6 (0 none), and lies for 600 frames.
constexpr int32_t kArenaKillsPerDrop = 3;
constexpr uint32_t kArenaItemDraw = 6;
constexpr uint16_t kArenaItemFrames = 600;
// The values must match the drop draw: a draw mod 6 of 1 to 5 is cast straight into the item's
// kind, and 0 means no drop. A new kind needs kArenaItemDraw raised with it.
enum ArenaItemKind : uint8_t {
    kArenaItemRepair = 1, // 20 hp
    kArenaItemGuard = 2, // 360 frames of guard
    kArenaItemCharge = 3, // 100 charge
    kArenaItemBlast = 4, // a blast at the item
    kArenaItemSlow = 5, // the enemy at half speed for 420 frames
};
constexpr int kArenaItemRepairHp = 20;
constexpr uint16_t kArenaItemGuardFrames = 360;
constexpr uint32_t kArenaItemChargeAmount = 100;
constexpr uint16_t kArenaItemSlowFrames = 420;
// Repair on an own property: a point after 36 frames, then one every 6 (the count restarts at 30).
constexpr uint8_t kArenaRepairFrames = 36;
constexpr uint8_t kArenaRepairRestart = 30;
// Shells: 32 a power, one every 4 frames, each a blast 16 frames later within 128 pixels (8 tiles) of the player's
// unit.
constexpr uint8_t kArenaPowerShells = 32;
constexpr uint8_t kArenaShellWait = 3;
constexpr uint8_t kArenaShellBlastFrames = 16;
constexpr int32_t kArenaShellReach = 128;
// Enemies: wake groups 1..7; within 2^20 (8 tiles squared) a chasing enemy picks its path every 32nd thought, its
// thoughts staggered by 16 a slot; one capturing past 29 frames stands; its aim wanders by up to 128 each way.
constexpr uint8_t kArenaLastGroup = 7;
constexpr int64_t kArenaChaseReach2 = int64_t { 1 } << 20;
constexpr uint32_t kArenaPathPeriod = 32;
constexpr uint32_t kArenaThinkStagger = 16;
constexpr uint16_t kArenaCaptureStand = 29;
constexpr int32_t kArenaAimWander = 128;
// Capture time: the kind's low + 256 x high + 30 frames.
constexpr uint32_t kArenaCaptureHighUnit = 256;
constexpr uint32_t kArenaCaptureExtra = 30;
// Gauge cells: one per 200 charge, filled in quarters (3 full).
constexpr uint32_t kArenaGaugeCellCharge = 200;
constexpr uint32_t kArenaGaugeQuarters = 4;
constexpr uint32_t kArenaGaugeFull = 3;
// The gauge's bob repeats every 32 frames.
constexpr uint32_t kArenaBobPeriod = 32;
// A spawn record's flags: the facing in bits 0-2, bit 3 starts awake.
constexpr uint8_t kArenaSpawnFacingMask = 7;
constexpr uint32_t kArenaSpawnAwakeBit = 3;
// Enemies aim at the player's unit at difficulty 2, in fire mode 2, and in fire mode 1 when of a kind up to 3.
constexpr uint8_t kArenaAimingDifficulty = 2;
constexpr uint8_t kArenaFireAimAll = 2;
constexpr uint8_t kArenaFireAimRapid = 1;
// A spawn record's progress (CombatArena::spawned).
constexpr uint8_t kArenaSpawnOnField = 1;
constexpr uint8_t kArenaSpawnDestroyed = 2;
// A random facing: up, down, left or right.
constexpr uint32_t kArenaFacingDraw = 3;
// The enemy's most actors at once.
constexpr uint32_t kArenaMostEnemies = kArenaActors - 1;

uint32_t arena_width(const CombatArena& a)
{
    return a.map.size & kCombatMapWidthMask;
}
uint32_t arena_height(const CombatArena& a)
{
    return a.map.size >> kCombatMapHeightShift;
}

// Advances the arena's one random state and returns it. The sequence depends on the number and
// order of draws, so adding, removing or reordering a call changes the later results of the same
// match.
uint32_t arena_draw(CombatArena& a)
{
    a.rng = cm_arena_next(a.rng);
    return a.rng;
}

// The terrain kind under a position, -1 off the map.
int arena_kind_at(const CombatArena& a, int32_t x, int32_t y)
{
    if (x < 0 || y < 0)
        return -1;
    const uint32_t tx = static_cast<uint32_t>(x) >> kArenaTileShift;
    const uint32_t ty = static_cast<uint32_t>(y) >> kArenaTileShift;
    if (tx >= arena_width(a) || ty >= arena_height(a))
        return -1;
    // The mask keeps the id inside the terrain table whatever the cell holds.
    return attribute_kind(a.terrain[a.map.cells[ty * arena_width(a) + tx] & kArenaCellIdMask]);
}

// Off the map (-1) and for kinds past the table, column 0 is read. Whether a unit can be pushed
// over the map's edge therefore depends on its column 0 speed being 0, since arena_open_pos has no
// bounds test of its own.
uint32_t arena_speed(const CombatArena& a, uint32_t kind, int terrain_kind)
{
    if (kind >= kArenaKinds)
        return 0;
    const int column = terrain_kind < 0 || terrain_kind >= static_cast<int>(kArenaTerrainKinds) ? 0 : terrain_kind;
    return a.rules.speed[kind][column];
}

template <size_t N> bool arena_kind_in(const int (&kinds)[N], int kind)
{
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

bool arena_property(int kind)
{
    return arena_kind_in(kArenaPropertyKinds, kind);
}

bool arena_stops_shot(int kind)
{
    return arena_kind_in(kArenaShotStoppers, kind);
}

// The listed kinds block the path test for all units, while river and mountain block it only for
// the heavy kinds. This serves cm_arena_path_direction alone; real movement is decided by the
// speed table in arena_open_pos.
bool arena_blocks_path(int kind, uint32_t unit_kind)
{
    if (arena_kind_in(kArenaPathBlockers, kind))
        return true;
    if (kind == kArenaTerrainRiver || kind == kArenaTerrainMountain)
        return unit_kind >= kArenaKindFirstHeavy && unit_kind <= kArenaKindLast;
    return false;
}

// A side has one CO, so at most one power answers true for it at a time. Sides count from 1 and
// the array from 0; side 0 or a side above 2 gives false instead of reading outside the array.
bool arena_power_on(const CombatArena& a, uint32_t side, uint32_t co)
{
    if (side < kArenaSidePlayer || side > kArenaSideEnemy)
        return false;
    const CombatArenaSide& s = a.sides[side - 1];
    return s.co == co && s.power_time > 0;
}

// Tests whether a unit centred on the position would stand on passable ground and clear of the
// living units. A moving unit passes its own slot as ignore, or it would collide with itself; a
// placement passes -1 so that every living actor counts.
bool arena_open_pos(const CombatArena& a, uint32_t kind, int32_t x, int32_t y, int ignore)
{
    if (kind > kArenaKindLast)
        return false;
    for (int corner = 0; corner < kArenaCorners; ++corner) {
        // Bit 0 of the corner number picks left or right, bit 1 top or bottom: corner 2 is (x -
        // 48, y + 48). A speed of 0 under one corner closes the position.
        const int32_t cx = x + ((corner & 1) ? kArenaHalf : -kArenaHalf);
        const int32_t cy = y + ((corner & 2) ? kArenaHalf : -kArenaHalf);
        if (arena_speed(a, kind, arena_kind_at(a, cx, cy)) == 0)
            return false;
    }
    for (int i = 0; i < static_cast<int>(kArenaActors); ++i) {
        const CombatArenaActor& other = a.actors[i];
        if (i == ignore || other.hp == 0)
            continue;
        // Two squares overlap only when both centre distances are under 96, so units exactly 96
        // apart on one axis may touch.
        if (std::abs(other.x - x) < kArenaSize && std::abs(other.y - y) < kArenaSize)
            return false;
    }
    return true;
}

// Tries tile centres in growing rings of tile distance |i| + |j| around the cell and takes the
// first open one. Within a ring the order is fixed, top row first and left before right: for
// distance 1 it is above, left, right, below. On failure x and y stay unwritten.
bool arena_ring_search(const CombatArena& a, uint32_t kind, int32_t cx, int32_t cy, int32_t* x, int32_t* y)
{
    // No two cells of the map are further apart than width + height steps, so from a start cell on
    // the map the rings cover all of it before the search gives up.
    const int32_t bound = static_cast<int32_t>(arena_width(a) + arena_height(a));
    for (int32_t d = 0; d <= bound; ++d) {
        for (int32_t j = -d; j <= d; ++j) {
            for (int32_t i = -d; i <= d; ++i) {
                if (std::abs(i) + std::abs(j) != d)
                    continue;
                const int32_t px = kArenaTileUnits * (cx + i) + kArenaTileCentre;
                const int32_t py = kArenaTileUnits * (cy + j) + kArenaTileCentre;
                if (arena_open_pos(a, kind, px, py, -1)) {
                    *x = px;
                    *y = py;
                    return true;
                }
            }
        }
    }
    return false;
}

// Brings the living enemies up to max_enemies from the spawn records, strictly in record order.
// Slot 0 is kept for the player's unit. When no slot or no open tile is found it returns without
// advancing next_spawn, so the same record is tried again on the next step.
void arena_fill_enemies(CombatArena& a)
{
    uint32_t alive = 0;
    for (uint32_t i = 1; i < kArenaActors; ++i)
        alive += a.actors[i].hp > 0 ? 1 : 0;
    uint32_t placed = 0;
    while (alive + placed < a.rules.max_enemies && a.next_spawn < a.rules.spawn_count) {
        uint32_t slot = 1;
        while (slot < kArenaActors && a.actors[slot].hp > 0)
            ++slot;
        if (slot == kArenaActors)
            return;
        const ArenaSpawn& spawn = a.rules.spawns[a.next_spawn];
        int32_t x = 0;
        int32_t y = 0;
        if (!arena_ring_search(a, spawn.kind, spawn.x, spawn.y, &x, &y))
            return;
        CombatArenaActor& e = a.actors[slot];
        // The slot may still hold a destroyed enemy's timers, capture count and burst, so it is
        // cleared before the new values go in.
        e = CombatArenaActor {};
        e.x = x;
        e.y = y;
        e.kind = spawn.kind;
        e.hp = kArenaFullHp;
        e.side = kArenaSideEnemy;
        e.facing = spawn.flags & kArenaSpawnFacingMask;
        e.awake = (spawn.flags >> kArenaSpawnAwakeBit) & 1;
        e.wake_radius = spawn.wake_radius;
        e.group = spawn.group;
        // The record's index is kept so that arena_hit can mark this record destroyed.
        e.spawn = a.next_spawn;
        // Slot 1 starts at 16 and slot 2 at 32, so neighbouring slots reach a multiple of 32, and
        // with it their path test, on different frames.
        e.think = static_cast<uint8_t>(kArenaThinkStagger * slot);
        e.fire_wait = a.rules.kinds[spawn.kind][kArenaPause];
        a.spawned[a.next_spawn] = kArenaSpawnOnField;
        ++a.next_spawn;
        ++placed;
    }
}

// Starts a shot from the actor in the direction (dx, dy), whose length doesn't matter; (0, 0)
// means along its facing. With no free shot slot, no direction or a shot speed of 0 it returns
// before touching the cooldown, so the actor may try again on the next frame.
void arena_fire(CombatArena& a, CombatArenaActor& actor, int32_t dx, int32_t dy)
{
    CombatArenaShot* shot = nullptr;
    for (CombatArenaShot& s : a.shots) {
        if (s.life == 0) {
            shot = &s;
            break;
        }
    }
    if (shot == nullptr)
        return;
    if (dx == 0 && dy == 0) {
        switch (actor.facing) {
        case kArenaFacingLeft: dx = -1; break;
        case kArenaFacingRight: dx = 1; break;
        case kArenaFacingUp: dy = -1; break;
        case kArenaFacingDown: dy = 1; break;
        default: break;
        }
    }
    const uint8_t* row = a.rules.kinds[actor.kind < kArenaKinds ? actor.kind : 0];
    const int32_t speed = row[kArenaShotSpeed];
    const int32_t m = std::max(std::abs(dx), std::abs(dy));
    if (m == 0 || speed == 0)
        return;
    int32_t v = kArenaShotScale * speed;
    // The larger offset gets the full v and the other its share. With speed 4, (300, 100) is
    // straight since 300 is not under 200: v = 64 and the shot moves (64, 21). (300, 200) is
    // diagonal: v = 11584 >> 8 = 45 and it moves (45, 30). Without the lower v, diagonal shots
    // would be faster.
    if (std::abs(dy) < kArenaDiagonalRatio * std::abs(dx) && std::abs(dx) < kArenaDiagonalRatio * std::abs(dy))
        v = (kArenaShotDiagonal * speed) >> kArenaFixedShift;
    shot->x = actor.x;
    shot->y = actor.y;
    shot->vx = static_cast<int32_t>(static_cast<int64_t>(dx) * v / m);
    shot->vy = static_cast<int32_t>(static_cast<int64_t>(dy) * v / m);
    shot->life = row[kArenaShotLife];
    // The shot carries its shooter's kind and side by value, so a hit is worked out correctly even
    // after the shooter's slot has been cleared or reused.
    shot->kind = actor.kind;
    shot->side = actor.side;
    // While this runs down arena_capture holds the shooter's count, so firing delays a capture but
    // doesn't undo it.
    actor.fired = kArenaFiredFrames;
    actor.cooldown = row[kArenaCooldown];
}

// Moves the actor one frame in a direction whose parts are -1, 0 or 1. The speed comes from the
// terrain under its centre, not its corners. A step is made in full or not at all on an axis, so a
// unit can stop short of an obstacle by less than one step; it still turns and counts a step when
// blocked.
void arena_move(CombatArena& a, int index, int32_t dx, int32_t dy)
{
    CombatArenaActor& actor = a.actors[index];
    int32_t s = static_cast<int32_t>(arena_speed(a, actor.kind, arena_kind_at(a, actor.x, actor.y)));
    if (actor.side >= kArenaSidePlayer && actor.side <= kArenaSideEnemy) {
        // The boost comes before the halving and both round down: a speed of 5 under both becomes
        // 7, then 3.
        if (arena_power_on(a, actor.side, kArenaCoSpeed))
            s = (kArenaBoostNumerator * s) >> 1;
        if (a.sides[actor.side - 1].slow_time > 0)
            s >>= 1;
    }
    if (dx != 0 && dy != 0) {
        // Rounds to the nearest of 181/256 of the speed, less the fraction lost by the shift: a
        // speed of 6 gives (1086 + 128) >> 8 = 4 on each axis.
        const int32_t d = (kArenaMoveDiagonal * s + kArenaFixedHalf) >> kArenaFixedShift;
        if (d == 0)
            return;
        ++actor.steps;
        actor.facing = dx == -1 ? kArenaFacingLeft : kArenaFacingRight;
        // The axes are tried one after the other, the second from the x already reached. A unit
        // pushed diagonally against a wall thus slides along it instead of stopping.
        if (arena_open_pos(a, actor.kind, actor.x + dx * d, actor.y, index))
            actor.x += dx * d;
        if (arena_open_pos(a, actor.kind, actor.x, actor.y + dy * d, index))
            actor.y += dy * d;
        return;
    }
    if (s == 0 || (dx == 0 && dy == 0))
        return;
    ++actor.steps;
    if (dx != 0) {
        actor.facing = dx < 0 ? kArenaFacingLeft : kArenaFacingRight;
        if (arena_open_pos(a, actor.kind, actor.x + dx * s, actor.y, index))
            actor.x += dx * s;
    } else {
        actor.facing = dy < 0 ? kArenaFacingUp : kArenaFacingDown;
        if (arena_open_pos(a, actor.kind, actor.x, actor.y + dy * s, index))
            actor.y += dy * s;
    }
}

// Adds charge up to the CO's cost and no further. A side gains nothing while its power runs,
// because the step that ends the power empties the gauge. A CO number outside the cost table
// counts as cost 0, which keeps the gauge at 0.
void arena_charge(CombatArena& a, uint32_t side, uint32_t amount)
{
    if (side < kArenaSidePlayer || side > kArenaSideEnemy)
        return;
    CombatArenaSide& s = a.sides[side - 1];
    if (s.power_time > 0)
        return;
    const uint32_t cost = s.co < kArenaPowers ? a.rules.power_cost[s.co] : 0;
    s.gauge = static_cast<uint16_t>(std::min<uint32_t>(s.gauge + amount, cost));
}

bool arena_shielded(const CombatArena& a, const CombatArenaActor& t)
{
    return arena_power_on(a, t.side, kArenaCoShield);
}

// Takes 30 hp but leaves at least 1: 50 becomes 20, while 31 and 12 both become 1. As it can't
// destroy a unit it needs no kill count, charge or drop. The callers test guard and shield first;
// the guard set here then keeps a second blast of the same frame off the unit.
void arena_blast_hit(CombatArenaActor& t)
{
    t.guard = kArenaGuardFrames;
    t.hp = static_cast<uint8_t>(std::max<int>(t.hp, kArenaBlastDamage + 1) - kArenaBlastDamage);
}

// Works out one shot's damage and its results. A guarded or shielded target returns before any
// draw, so such a hit leaves the random state alone. Otherwise the draws run in a local copy and
// are stored back once. The target's hp, both gauges and, for an enemy, the spawn record, kill
// counts and drops are changed here.
void arena_hit(CombatArena& a, CombatArenaActor& t, uint32_t shot_kind, uint32_t shot_side)
{
    if (t.guard > 0 || arena_shielded(a, t))
        return;
    const uint8_t* row = a.rules.kinds[shot_kind < kArenaKinds ? shot_kind : 0];
    uint32_t r1 = cm_arena_next(a.rng);
    int32_t m = static_cast<int32_t>(r1 & kArenaLuckMask) + row[kArenaDamage + (t.kind < kArenaKinds ? t.kind : 0)]
        - kArenaLuckBias;
    // The factors apply in this order with the fraction dropped each time. With table damage 20
    // and a first draw of 5, m = 22; firepower makes it 33, armour 22, and a second draw of 0
    // gives a final 19. Reordering them would change the rounding.
    if (arena_power_on(a, shot_side, kArenaCoFirepower))
        m = kArenaBoostNumerator * m / kArenaBoostDenominator;
    if (arena_power_on(a, shot_side, kArenaCoLuck)) {
        r1 = cm_arena_next(r1);
        // With m = 22 a remainder of 0 gives 5 x 22 / 10 = 11, and 14 gives 19 x 22 / 10 = 41.
        m = (static_cast<int32_t>(r1 % kArenaLuckSpread) + kArenaLuckLowest) * m / kArenaLuckDenominator;
    }
    if (arena_power_on(a, t.side, kArenaCoArmour))
        m = kArenaArmourNumerator * m / kArenaArmourDenominator;
    const uint32_t r2 = cm_arena_next(r1);
    a.rng = r2;
    // The two spreads can push a small table value below zero, so a hit that gets this far costs
    // at least 1 hp.
    const int32_t damage = std::max(1, m + static_cast<int32_t>(r2 & kArenaLuckMask) - kArenaLuckBias);
    const uint8_t* target_row = a.rules.kinds[t.kind < kArenaKinds ? t.kind : 0];
    // Both gains come from the target's row, not the shooter's. With a value of 50 the shooter's
    // side gets 50 and the target's side 33. The test must come before the hp is lowered.
    const uint32_t p = damage < t.hp ? target_row[kArenaHitCharge] : target_row[kArenaKillCharge];
    arena_charge(a, shot_side, p);
    arena_charge(a, t.side, kArenaHitChargeNumerator * p / kArenaHitChargeDenominator);
    if (damage < t.hp) {
        t.hp = static_cast<uint8_t>(t.hp - damage);
        t.guard = kArenaGuardFrames;
        // A hit makes repair start over, so a unit under steady fire on its property gets no hp
        // back until 36 frames pass without damage.
        t.repair_count = 0;
        return;
    }
    t.hp = 0;
    // For the player's unit hp 0 is enough: the end of cm_arena_step sees it and goes to the next
    // deployment or the defeat.
    if (t.side != kArenaSideEnemy)
        return;
    if (t.spawn < kArenaSpawns)
        a.spawned[t.spawn] = kArenaSpawnDestroyed;
    ++a.destroyed;
    ++a.kills_since_drop;
    // The fourth kill since the last drop is the first that can leave an item.
    if (a.kills_since_drop <= kArenaKillsPerDrop)
        return;
    // One draw goes to the first free item slot. A draw of 0 drops nothing and leaves the kill
    // count as it is, so the next kill draws again. When the slots are all in use there is no
    // draw.
    for (CombatArenaItem& item : a.items) {
        if (item.timer != 0)
            continue;
        const uint32_t kind = arena_draw(a) % kArenaItemDraw;
        if (kind != 0) {
            item = CombatArenaItem { t.x, t.y, kArenaItemFrames, static_cast<uint8_t>(kind) };
            a.kills_since_drop = 0;
        }
        break;
    }
}

// The limit is a squared distance in pixels, after both offsets are divided down from arena units.
// 1224 is one below 35 squared and 575 one below 24 squared, so along one axis the item's blast
// reaches 34 pixels and the shell's 23.
bool arena_near(int32_t dx, int32_t dy, int32_t limit)
{
    const int64_t ex = dx / kArenaPixelUnits;
    const int64_t ey = dy / kArenaPixelUnits;
    return ex * ex + ey * ey <= limit;
}

// Moves the live shots and settles what they meet. A life of 0 marks a free slot, and it is
// lowered before the flight, so the frame in which it runs out still moves and tests the shot.
void arena_shots(CombatArena& a)
{
    for (CombatArenaShot& shot : a.shots) {
        if (shot.life == 0)
            continue;
        --shot.life;
        // Splits the flight so that no sub-step is longer than 32 units and a fast shot can't skip
        // over a unit. A velocity of 64 gives n = 3 and tests at 21, 42 and 64; the last test
        // falls on the end position.
        const int32_t n = (std::max(std::abs(shot.vx), std::abs(shot.vy)) >> kArenaShotTestShift) + 1;
        bool stopped = false;
        for (int32_t i = 1; i <= n && !stopped; ++i) {
            const int32_t u = shot.x + i * shot.vx / n;
            const int32_t v = shot.y + i * shot.vy / n;
            const int kind = arena_kind_at(a, u, v);
            // Terrain is tested before units, so a unit whose square overlaps a stopping tile
            // can't be hit through that tile.
            if (kind < 0 || arena_stops_shot(kind)) {
                shot.x = u;
                shot.y = v;
                shot.life = 0;
                stopped = true;
                break;
            }
            for (CombatArenaActor& t : a.actors) {
                // Shots pass through their own side.
                if (t.hp == 0 || t.side == shot.side)
                    continue;
                if (std::abs(t.x - u) <= kArenaHalf && std::abs(t.y - v) <= kArenaHalf) {
                    shot.x = u;
                    shot.y = v;
                    shot.life = 0;
                    // The shot is spent even when the target is guarded or shielded and arena_hit
                    // does nothing.
                    arena_hit(a, t, shot.kind, shot.side);
                    stopped = true;
                    break;
                }
            }
        }
        if (!stopped) {
            shot.x += shot.vx;
            shot.y += shot.vy;
        }
    }
}

void arena_take_item(CombatArena& a, CombatArenaItem& item)
{
    CombatArenaActor& p = a.actors[0];
    switch (item.kind) {
    case kArenaItemRepair:
        // Capping the hp at 20 below full before adding 20 keeps the sum from passing full: a unit
        // 5 short of full ends at full, not 15 above it.
        p.hp = static_cast<uint8_t>(std::min<int>(p.hp, kArenaFullHp - kArenaItemRepairHp) + kArenaItemRepairHp);
        break;
    case kArenaItemGuard: p.guard = kArenaItemGuardFrames; break;
    case kArenaItemCharge: arena_charge(a, kArenaSidePlayer, kArenaItemChargeAmount); break;
    case kArenaItemBlast:
        // The same guard and shield rules hold as for shells, and the blast spreads from the
        // item's place, not from the unit that picked it up.
        for (CombatArenaActor& t : a.actors) {
            if (t.hp == 0 || t.side == p.side || t.guard > 0 || arena_shielded(a, t))
                continue;
            if (arena_near(t.x - item.x, t.y - item.y, kArenaItemBlastReach2))
                arena_blast_hit(t);
        }
        break;
    case kArenaItemSlow: a.sides[kArenaSideEnemy - 1].slow_time = kArenaItemSlowFrames; break;
    default: break;
    }
    item.timer = 0;
    ++a.items_taken;
}

// Launches one side's shells, at most one a call. The timer starts at 0 and must pass 3, so the
// first shell comes on the fifth call; restarting it at 1 puts the following ones four calls
// apart. A shell is only marked here and goes off in cm_arena_step when its timer runs out.
void arena_shells(CombatArena& a, uint32_t side)
{
    CombatArenaSide& s = a.sides[side - 1];
    if (s.shells > 0) {
        if (s.shell_timer <= kArenaShellWait) {
            ++s.shell_timer;
            return;
        }
        CombatArenaBlast* blast = nullptr;
        for (CombatArenaBlast& b : a.blasts) {
            if (b.timer == 0) {
                blast = &b;
                break;
            }
        }
        // With no free blast slot the timer stays past its limit, so the same shell is tried again
        // on the next call and none is lost.
        if (blast == nullptr)
            return;
        s.shell_timer = 1;
        int32_t lo_x = 0;
        int32_t hi_x = static_cast<int32_t>(kArenaTilePixels * arena_width(a)) - 1;
        int32_t lo_y = 0;
        int32_t hi_y = static_cast<int32_t>(kArenaTilePixels * arena_height(a)) - 1;
        const CombatArenaActor& p = a.actors[0];
        // Only shells of the other side are narrowed to the surroundings of the player's unit. The
        // player's own shells, and those falling while the unit has no hp, are spread over the
        // whole map.
        if (p.hp > 0 && p.side != side) {
            // The result is unused, but the draw moves the random state on, so dropping this call
            // would change where the shells fall.
            arena_draw(a);
            lo_x = std::max(lo_x, p.x / kArenaPixelUnits - kArenaShellReach);
            hi_x = std::min(hi_x, p.x / kArenaPixelUnits + kArenaShellReach);
            lo_y = std::max(lo_y, p.y / kArenaPixelUnits - kArenaShellReach);
            hi_y = std::min(hi_y, p.y / kArenaPixelUnits + kArenaShellReach);
        }
        const uint32_t e = arena_draw(a);
        const uint32_t f = arena_draw(a);
        // The remainder leaves the upper bound out. On a map 320 pixels wide with the unit at
        // pixel 40 the bounds are 0 and 168, so x lies in 0..167. The test for lo_x < hi_x keeps
        // the divisor above 0.
        const int32_t x = lo_x < hi_x ? lo_x + static_cast<int32_t>(e % static_cast<uint32_t>(hi_x - lo_x)) : lo_x;
        const int32_t y = lo_y < hi_y ? lo_y + static_cast<int32_t>(f % static_cast<uint32_t>(hi_y - lo_y)) : lo_y;
        *blast = CombatArenaBlast { kArenaPixelUnits * x, kArenaPixelUnits * y, kArenaShellBlastFrames,
            static_cast<uint8_t>(side) };
        --s.shells;
    }
}

// Waking a group also wakes the lower ones: group 3 sets (2 << 3) - 1 = 15, bits 0 to 3. Group 0
// wakes only itself. The mask keeps its bits during the match, so an enemy of a woken group that
// is placed later wakes on its first turn.
void arena_wake(CombatArena& a, CombatArenaActor& e)
{
    e.awake = 1;
    if (e.group >= 1 && e.group <= kArenaLastGroup)
        a.wake_mask = static_cast<uint8_t>(a.wake_mask | ((2u << e.group) - 1));
}

// Runs one enemy's frame in order: wake, choose a facing, move, fire. A sleeping enemy returns
// early and its thought count stands still, so the stagger counts from its waking. The distance is
// squared in 64 bits, which avoids a root and an overflow.
void arena_enemy(CombatArena& a, int index)
{
    CombatArenaActor& e = a.actors[index];
    const CombatArenaActor& p = a.actors[0];
    const int64_t dx0 = static_cast<int64_t>(p.x) - e.x;
    const int64_t dy0 = static_cast<int64_t>(p.y) - e.y;
    const int64_t d2 = dx0 * dx0 + dy0 * dy0;
    if (!e.awake) {
        const int64_t radius = kArenaTileUnits * static_cast<int64_t>(e.wake_radius);
        // Damage wakes an enemy at any distance; otherwise the player's unit must come closer than
        // wake_radius tiles, or its group must be awake already.
        bool wake = e.hp < kArenaFullHp || d2 < radius * radius;
        if (e.hp == kArenaFullHp && e.group >= 1 && e.group <= kArenaLastGroup && ((a.wake_mask >> e.group) & 1))
            wake = true;
        if (!wake)
            return;
        arena_wake(a, e);
    }
    if (a.difficulty != 0 && d2 < kArenaChaseReach2 && e.think % kArenaPathPeriod == 0) {
        // A result of 0 means neither path is clear; the enemy then keeps its facing. At
        // difficulty 0 this branch is skipped and a new facing comes from the draw below or from
        // being blocked.
        const uint32_t direction = cm_arena_path_direction(&a, static_cast<uint32_t>(index), 0);
        if (direction != 0)
            e.facing = static_cast<uint8_t>(direction);
    } else if (e.think == 0) {
        e.facing = static_cast<uint8_t>((arena_draw(a) & kArenaFacingDraw) + kArenaFacingUp);
    }
    // The enemy moves on over a property until its count passes 29, then stands still until the
    // capture ends or is reset.
    if (e.capture <= kArenaCaptureStand) {
        // Both tables are indexed by facing: 0 none, 1 up, 2 down, 3 left, 4 right. A spawn flag
        // can give a facing up to 7, so larger values are read as 0.
        static constexpr int32_t kStepX[5] = { 0, 0, 0, -1, 1 };
        static constexpr int32_t kStepY[5] = { 0, -1, 1, 0, 0 };
        const int32_t x = e.x;
        const int32_t y = e.y;
        const uint32_t f = e.facing <= kArenaFacingRight ? e.facing : 0;
        arena_move(a, index, kStepX[f], kStepY[f]);
        // An enemy that didn't move turns at random and tries once more in the same frame. The
        // draw may pick the blocked direction again, in which case it stands for this frame.
        if (e.x == x && e.y == y) {
            e.facing = static_cast<uint8_t>((arena_draw(a) & kArenaFacingDraw) + kArenaFacingUp);
            arena_move(a, index, kStepX[e.facing], kStepY[e.facing]);
        }
    }
    if (e.fire_wait > 0) {
        --e.fire_wait;
    } else if (e.cooldown == 0) {
        const uint8_t* row = a.rules.kinds[e.kind < kArenaKinds ? e.kind : 0];
        // The range grows with the shot speed: speed 4 gives 5 tiles. It decides only whether the
        // enemy aims; outside it the offsets stay 0 and arena_fire shoots along the facing.
        const int64_t range = kArenaTileUnits * (static_cast<int64_t>(row[kArenaShotSpeed]) + 1);
        int32_t dx = 0;
        int32_t dy = 0;
        const bool mode = a.difficulty == kArenaAimingDifficulty || a.rules.fire_mode == kArenaFireAimAll
            || (a.rules.fire_mode == kArenaFireAimRapid && e.kind <= kArenaKindLastRapid);
        if (d2 <= range * range && mode) {
            dx = p.x - e.x;
            dy = p.y - e.y;
            const int32_t m = std::max(std::abs(dx), std::abs(dy));
            // The wander shrinks with the distance. From (600, -40) dx becomes 472..727 and dy
            // -168..87. From (20, 10) m is 20, so dx becomes 0..39 and dy -10..29. The test m > 0
            // also avoids a remainder by zero.
            if (m > kArenaAimWander) {
                dx += static_cast<int32_t>(arena_draw(a) % (2 * kArenaAimWander)) - kArenaAimWander;
                dy += static_cast<int32_t>(arena_draw(a) % (2 * kArenaAimWander)) - kArenaAimWander;
            } else if (m > 0) {
                dx += static_cast<int32_t>(arena_draw(a) % static_cast<uint32_t>(2 * m)) - m;
                dy += static_cast<int32_t>(arena_draw(a) % static_cast<uint32_t>(2 * m)) - m;
            }
        }
        arena_fire(a, e, dx, dy);
        ++e.burst;
        // Fixed: a burst length 0 pauses after every shot (waiting for the u8 count to wrap round to 0 would take
        // 256 shots), and a pause byte 0 holds the pause at 0 (one less would wrap round to a 255-frame pause).
        if (e.burst >= row[kArenaBurst]) {
            e.burst = 0;
            // One less than the pause, because the frame that finds 0 may fire already: with a
            // pause of 10 the count is set to 9, the next nine frames lower it and the tenth can
            // shoot, if the cooldown is over too.
            e.fire_wait = static_cast<uint8_t>(row[kArenaPause] > 0 ? row[kArenaPause] - 1 : 0);
        }
    }
    ++e.think;
}

// The new cell id of a property of terrain kind `kind` taken by `side`, 0 for a kind that cannot be taken.
uint32_t arena_taken_id(int kind, uint32_t side)
{
    uint32_t base = 0;
    uint32_t step = kArenaTakenStep;
    switch (kind) {
    case kKindCity:
    // A taken HQ gets the same id as a taken city, 455 for the player and 460 for the enemy.
    case kKindHq: base = 455; break;
    case kKindAirport: base = 456; break;
    case kKindPort: base = 457; break;
    case kKindBase: base = 454; break;
    case kKindTower:
        base = 442;
        step = kArenaTakenTowerStep;
        break;
    default: return 0;
    }
    return base + step * (side - 1);
}

// Counts each living unit's time on a property it doesn't own. Leaving the tile, standing on its
// own property or off one, and an opponent on the same tile set the count to 0, while recent
// firing only holds it.
void arena_capture(CombatArena& a)
{
    const uint32_t width = arena_width(a);
    for (uint32_t i = 0; i < kArenaActors; ++i) {
        CombatArenaActor& actor = a.actors[i];
        if (actor.hp == 0)
            continue;
        const int kind = arena_kind_at(a, actor.x, actor.y);
        if (kind < 0) {
            actor.capture = 0;
            continue;
        }
        const uint32_t tx = static_cast<uint32_t>(actor.x) >> kArenaTileShift;
        const uint32_t ty = static_cast<uint32_t>(actor.y) >> kArenaTileShift;
        const uint32_t cell = ty * width + tx;
        // The cell is compared, not the position, so a unit may move about inside the tile without
        // losing its count.
        if (cell != actor.capture_cell) {
            actor.capture_cell = static_cast<uint16_t>(cell);
            actor.capture = 0;
        }
        const uint32_t owner = a.terrain[a.map.cells[cell] & kArenaCellIdMask] >> kTerrainAttrOwnerShift;
        if (!arena_property(kind) || owner == actor.side) {
            actor.capture = 0;
            continue;
        }
        bool contested = false;
        // Units are narrower than a tile, so the centres of two can lie on the same one. Both then
        // lose their counts, as each sees the other in its own turn.
        for (const CombatArenaActor& other : a.actors) {
            if (other.hp > 0 && other.side != actor.side && (static_cast<uint32_t>(other.x) >> kArenaTileShift) == tx
                && other.x >= 0 && other.y >= 0 && (static_cast<uint32_t>(other.y) >> kArenaTileShift) == ty)
                contested = true;
        }
        if (contested) {
            actor.capture = 0;
            continue;
        }
        if (actor.fired > 0)
            continue;
        actor.capture = static_cast<uint16_t>(
            actor.capture + (arena_power_on(a, actor.side, kArenaCoCapture) ? kArenaCaptureBoosted : 1));
        const uint8_t* row = a.rules.kinds[actor.kind < kArenaKinds ? actor.kind : 0];
        // With a low byte of 44 and a high byte of 1 the limit is 44 + 256 + 30 = 330: 330 frames
        // at one a frame, 165 with the capture power.
        if (actor.capture < row[kArenaCaptureLow] + kArenaCaptureHighUnit * row[kArenaCaptureHigh] + kArenaCaptureExtra)
            continue;
        const uint32_t id = arena_taken_id(kind, actor.side);
        // The cell changes only when the terrain table gives the new id to this side. Otherwise
        // the map stays as it is and the count starts again.
        if (id < kArenaTerrainBytes && (a.terrain[id] >> kTerrainAttrOwnerShift) == actor.side)
            a.map.cells[cell] = static_cast<uint16_t>(id);
        actor.capture = 0;
        // Taking an HQ that had an owner decides the match. A unit can't get here on its own
        // side's HQ, so the player wins by the enemy's and loses by its own; a neutral HQ counts
        // as a plain property.
        if (kind == kArenaTerrainHq && owner != 0)
            a.state = actor.side == kArenaSidePlayer ? kArenaWon : kArenaLost;
    }
}

} // namespace

// The step of the generator, in wrapping 32-bit arithmetic. From 0 p is 6 and the result 1; from 1
// p is 42 and the result 10 + 1 = 11. It keeps no state, so the caller must store the result or it
// will draw the same value again.
uint32_t cm_arena_next(uint32_t state)
{
    const uint32_t p = (4 * state + 2) * (4 * state + 3);
    return (p >> 2) + ((p >> 3) & 3);
}

// Checks the input, copies it into the arena and places the first enemies; the player's unit comes
// later through cm_arena_place. The first checks leave the arena untouched, but after the memset a
// failure leaves it partly filled, so an arena for which this returned 0 must not be played.
int cm_arena_init(CombatArena* arena, const CombatMap* map, const uint8_t* terrain, const CombatArenaRules* rules,
    const CombatSetup* army)
{
    if (arena == nullptr || map == nullptr || terrain == nullptr || rules == nullptr || army == nullptr)
        return 0;
    if (!port_cm_ready(army))
        return 0;
    const uint32_t width = map->size & kCombatMapWidthMask;
    const uint32_t height = map->size >> kCombatMapHeightShift;
    if (width == 0 || height == 0 || width * height > kCombatMapCells)
        return 0;
    if (rules->spawn_count < 1 || rules->spawn_count > kArenaSpawns || rules->max_enemies < 1
        || rules->max_enemies > kArenaMostEnemies)
        return 0;
    CombatArena& a = *arena;
    std::memset(&a, 0, sizeof a);
    a.map = *map;
    a.rules = *rules;
    std::memcpy(a.terrain, terrain, kArenaTerrainBytes);
    std::memcpy(a.roster, army->kinds, kCombatMaxUnits);
    a.roster_count = army->count;
    a.rng = kArenaSeed;
    bool hq = false;
    for (uint32_t cell = 0; cell < width * height; ++cell) {
        const uint32_t id = a.map.cells[cell];
        // Larger ids are refused here rather than masked, so later lookups read the terrain the
        // map names.
        if (id > kArenaCellIdMask)
            return 0;
        // The player's HQ is required, as units are deployed around it. If the map has several,
        // the last in row order is used.
        if (a.terrain[id] == kArenaPlayerHqByte) {
            a.hq_x = static_cast<uint8_t>(cell % width);
            a.hq_y = static_cast<uint8_t>(cell / width);
            hq = true;
        }
    }
    if (!hq)
        return 0;
    // Checking the records once here lets arena_fill_enemies use their kind as a table index
    // without a test.
    for (uint32_t i = 0; i < a.rules.spawn_count; ++i) {
        const ArenaSpawn& s = a.rules.spawns[i];
        if (s.kind < kArenaKindFirst || s.kind > kArenaKindLast || s.x >= width || s.y >= height)
            return 0;
    }
    // The army counts its CO from 0, the arena from 1, with 0 meaning none of the powers. The
    // mirror tables below use the army's number: its CO 0 gives enemy CO 3 by the first table and
    // 2 by the second. Selectors outside the handled values leave the enemy at 0.
    a.sides[0].co = static_cast<uint8_t>(army->co + 1);
    uint8_t enemy = 0;
    if (a.rules.enemy_co <= kArenaLastCo) {
        enemy = a.rules.enemy_co;
    } else if (a.rules.enemy_co == kArenaEnemyCoMirrorA) {
        static constexpr uint8_t kArenaMirrorA[kArenaLastCo] = { 3, 1, 2, 2, 1, 3, 1 };
        enemy = kArenaMirrorA[army->co % kArenaLastCo];
    } else if (a.rules.enemy_co == kArenaEnemyCoMirrorB) {
        static constexpr uint8_t kArenaMirrorB[kArenaLastCo] = { 2, 3, 1, 3, 2, 1, 3 };
        enemy = kArenaMirrorB[army->co % kArenaLastCo];
    }
    a.sides[1].co = enemy;
    arena_fill_enemies(a);
    // Fails when not even the first enemy found an open tile.
    return a.next_spawn > 0 ? 1 : 0;
}

int cm_arena_select(CombatArena* arena, uint32_t direction)
{
    if (arena == nullptr || arena->state != kArenaDeploying || arena->roster_count < 1
        || arena->roster_count > kCombatMaxUnits || arena->selected >= arena->roster_count)
        return 0;
    CombatArena& a = *arena;
    const int count = a.roster_count;
    const int from = a.selected;
    int found = -1;
    if (direction == kArenaSelectPrevious || direction == kArenaSelectNext) {
        // Going back is written as count - 1 steps forward, which keeps the remainder from turning
        // negative: with 4 units, previous from 0 is (0 + 3) % 4 = 3. Used units are passed over.
        const int step = direction == kArenaSelectPrevious ? count - 1 : 1;
        for (int n = 1; n < count && found < 0; ++n) {
            const int e = (from + n * step) % count;
            if (a.used[e] == 0)
                found = e;
        }
    } else if (direction <= kArenaSelectRowDown) {
        // The roster has two rows, so up and down both mean the other row. The unit straight
        // across is tried first, then those on to the end of the row's side searched, then the
        // rest back the other way. The second row may be short, hence the tests against count.
        if (from < kArenaRosterRow) {
            for (int e = from + kArenaRosterRow; e < count && found < 0; ++e)
                if (a.used[e] == 0)
                    found = e;
            for (int e = from + kArenaRosterRow - 1; e >= kArenaRosterRow && found < 0; --e)
                if (e < count && a.used[e] == 0)
                    found = e;
        } else {
            for (int e = from - kArenaRosterRow; e >= 0 && found < 0; --e)
                if (a.used[e] == 0)
                    found = e;
            for (int e = from - kArenaRosterRow + 1; e <= kArenaRosterRow - 1 && found < 0; ++e)
                if (e < count && a.used[e] == 0)
                    found = e;
        }
    }
    if (found < 0 || found == from)
        return 0;
    a.selected = static_cast<uint8_t>(found);
    return 1;
}

// Puts the selected unit on the open tile nearest the HQ and starts the match running. If none is
// open it returns 0 with nothing changed. A unit is marked used when placed, so it can't be
// deployed twice.
int cm_arena_place(CombatArena* arena)
{
    if (arena == nullptr || arena->state != kArenaDeploying || arena->selected >= arena->roster_count
        || arena->selected >= kCombatMaxUnits || arena->used[arena->selected] != 0)
        return 0;
    CombatArena& a = *arena;
    const uint8_t kind = a.roster[a.selected];
    int32_t x = 0;
    int32_t y = 0;
    if (!arena_ring_search(a, kind, a.hq_x, a.hq_y, &x, &y))
        return 0;
    CombatArenaActor& p = a.actors[0];
    p = CombatArenaActor {};
    p.x = x;
    p.y = y;
    p.kind = kind;
    p.hp = kArenaFullHp;
    p.side = kArenaSidePlayer;
    p.facing = kArenaFacingRight;
    p.awake = 1;
    a.used[a.selected] = 1;
    a.state = kArenaRunning;
    return 1;
}

void cm_arena_aim(CombatArena* arena, int32_t x, int32_t y)
{
    if (arena == nullptr || arena->state != kArenaRunning)
        return;
    CombatArenaActor& p = arena->actors[0];
    if (p.hp == 0 || p.cooldown != 0)
        return;
    // The point is in arena units. A point exactly on the unit gives (0, 0), which fires along its
    // facing.
    arena_fire(*arena, p, x - p.x, y - p.y);
}

// Shells still to fall block a new power even when the power's time is over. A cost of 0 marks a
// CO without a power, which is never ready.
int cm_arena_power_ready(const CombatArena* arena, uint32_t side)
{
    if (arena == nullptr || arena->state != kArenaRunning || side < kArenaSidePlayer || side > kArenaSideEnemy)
        return 0;
    const CombatArenaSide& s = arena->sides[side - 1];
    if (s.co < 1 || s.co > kArenaLastCo || s.power_time != 0 || s.shells != 0)
        return 0;
    const uint16_t cost = arena->rules.power_cost[s.co];
    return cost > 0 && s.gauge >= cost ? 1 : 0;
}

// Starts the power if cm_arena_power_ready allows it. The shield heals only the units standing at
// this moment; enemies placed later start at full hp anyway.
int cm_arena_activate_power(CombatArena* arena, uint32_t side)
{
    if (!cm_arena_power_ready(arena, side))
        return 0;
    CombatArenaSide& s = arena->sides[side - 1];
    s.power_time = arena->rules.power_time[s.co];
    if (s.co == kArenaCoShield) {
        for (CombatArenaActor& actor : arena->actors)
            if (actor.hp > 0 && actor.side == side)
                actor.hp = kArenaFullHp;
    }
    if (s.co == kArenaCoShells) {
        s.shells = kArenaPowerShells;
        s.shell_timer = 0;
    }
    // The gauge is normally emptied by cm_arena_step when the time runs out. A power without a
    // duration never gets there, so its gauge is emptied at once.
    if (s.power_time == 0)
        s.gauge = 0;
    return 1;
}

void cm_arena_add_charge(CombatArena* arena, uint32_t side, uint32_t amount)
{
    if (arena != nullptr)
        arena_charge(*arena, side, amount);
}

uint32_t cm_arena_gauge_cells(uint32_t cost)
{
    // Rounds up: a cost of 500 takes 3 cells, and 0 takes none.
    return (cost + kArenaGaugeCellCharge - 1) / kArenaGaugeCellCharge;
}

uint32_t cm_arena_gauge_fill(uint32_t cost, uint32_t gauge, uint32_t cell)
{
    const uint32_t cells = cm_arena_gauge_cells(cost);
    if (cell >= cells)
        return 0;
    if (gauge >= cost)
        return kArenaGaugeFull;
    // Spreads the gauge over 4 x cells - 1 steps, so the last cell can reach 3. With cost 500 (3
    // cells) and gauge 250, e = 250 x 11 / 500 = 5: cell 0 shows 3, cell 1 shows 1, cell 2 shows
    // 0. A cost of 0 has no cells and has returned already, so the division is sound.
    const uint32_t e = gauge * (kArenaGaugeQuarters * cells - 1) / cost;
    if (kArenaGaugeQuarters * cell >= e)
        return 0;
    return std::min<uint32_t>(e - kArenaGaugeQuarters * cell, kArenaGaugeFull);
}

int32_t cm_arena_gauge_bob(int32_t a, int32_t b)
{
    static constexpr int32_t kArenaWave[7] = { 1, 1, 2, 2, 2, 1, 1 };
    // The unsigned cast and mask also bring negative differences into 0..31: -1 becomes 31 and
    // gives 0, 34 becomes 2 and gives 2. The offset is non-zero in the first 7 frames of the 32.
    const uint32_t i = static_cast<uint32_t>(a - b) & (kArenaBobPeriod - 1);
    return i < std::size(kArenaWave) ? kArenaWave[i] : 0;
}

// Looks for an L-shaped way to the target, one straight leg along each axis, and returns the
// facing of its first leg, or 0 when both ways are blocked. It weighs terrain only, not other
// units.
uint32_t cm_arena_path_direction(const CombatArena* arena, uint32_t enemy, uint32_t target)
{
    if (arena == nullptr || enemy >= kArenaActors || target >= kArenaActors)
        return 0;
    const CombatArena& a = *arena;
    const CombatArenaActor& e = a.actors[enemy];
    const CombatArenaActor& t = a.actors[target];
    const int32_t ce = e.x >> kArenaTileShift;
    const int32_t re = e.y >> kArenaTileShift;
    const int32_t ct = t.x >> kArenaTileShift;
    const int32_t rt = t.y >> kArenaTileShift;
    const uint32_t horizontal = t.x >= e.x ? kArenaFacingRight : kArenaFacingLeft;
    const uint32_t vertical = t.y >= e.y ? kArenaFacingDown : kArenaFacingUp;
    // In the same column or row the terrain isn't tested and the larger offset decides, a tie
    // going to the vertical. The early return matters below: the legs step by a sign and need both
    // the columns and the rows to differ.
    if (ce == ct || re == rt)
        return std::abs(t.y - e.y) < std::abs(t.x - e.x) ? horizontal : vertical;
    const auto clear = [&](int32_t col, int32_t row) {
        if (col < 0 || row < 0 || col >= static_cast<int32_t>(arena_width(a))
            || row >= static_cast<int32_t>(arena_height(a)))
            return false;
        const int kind = attribute_kind(
            a.terrain[a.map.cells[row * static_cast<int32_t>(arena_width(a)) + col] & kArenaCellIdMask]);
        return !arena_blocks_path(kind, e.kind);
    };
    // Walks the tiles strictly between the ends of both legs, so the enemy's own tile and the
    // target's aren't tested.
    const auto path_clear = [&](bool horizontal_first) {
        const int32_t sx = ct > ce ? 1 : -1;
        const int32_t sy = rt > re ? 1 : -1;
        if (horizontal_first) {
            for (int32_t c = ce + sx; c != ct; c += sx)
                if (!clear(c, re))
                    return false;
            for (int32_t r = re + sy; r != rt; r += sy)
                if (!clear(ct, r))
                    return false;
        } else {
            for (int32_t r = re + sy; r != rt; r += sy)
                if (!clear(ce, r))
                    return false;
            for (int32_t c = ce + sx; c != ct; c += sx)
                if (!clear(c, rt))
                    return false;
        }
        return true;
    };
    // The longer leg is tried first: 5 columns and 2 rows away starts horizontally, while equal
    // distances start vertically.
    const bool horizontal_first = std::abs(ct - ce) > std::abs(rt - re);
    if (path_clear(horizontal_first))
        return horizontal_first ? horizontal : vertical;
    if (path_clear(!horizontal_first))
        return horizontal_first ? vertical : horizontal;
    return 0;
}

// Plays one frame. The order matters: timers and powers, then movement and firing, captures,
// shots, items, blasts, new shells, new enemies and last the outcome. Outside the running state it
// does nothing, so the clock and the field stand still while a unit is being chosen.
void cm_arena_step(CombatArena* arena, uint32_t input)
{
    if (arena == nullptr || arena->state != kArenaRunning)
        return;
    CombatArena& a = *arena;
    ++a.frames;
    for (CombatArenaSide& s : a.sides) {
        // Lowered before new powers start, so a power begun in this frame keeps its full time. The
        // gauge stays full while the power runs and is emptied on its last frame.
        if (s.power_time > 0 && --s.power_time == 0)
            s.gauge = 0;
    }
    if (input & kArenaPower)
        cm_arena_activate_power(&a, kArenaSidePlayer);
    // The enemy uses its power as soon as the gauge is full.
    if (a.actors[0].hp > 0)
        cm_arena_activate_power(&a, kArenaSideEnemy);
    for (CombatArenaActor& actor : a.actors) {
        if (actor.hp == 0)
            continue;
        // These fall before the moves and shots of the frame. A guard of 15 set by a hit thus ends
        // in time for a hit 15 frames later, and a cooldown of 10 allows the next shot on the
        // tenth frame.
        if (actor.guard > 0)
            --actor.guard;
        if (actor.cooldown > 0)
            --actor.cooldown;
        if (actor.fired > 0)
            --actor.fired;
        const int kind = arena_kind_at(a, actor.x, actor.y);
        // The kind follows the terrain both ways, and with it the speed, damage and capture rows,
        // so an actor's kind must not be kept across frames.
        if (actor.kind == kArenaKindFoot || actor.kind == kArenaKindFootClimbing)
            actor.kind = kind == kArenaTerrainMountain ? kArenaKindFootClimbing : kArenaKindFoot;
        bool own_property = false;
        if (kind >= 0 && arena_property(kind)) {
            const uint32_t cell = (static_cast<uint32_t>(actor.y) >> kArenaTileShift) * arena_width(a)
                + (static_cast<uint32_t>(actor.x) >> kArenaTileShift);
            own_property = (a.terrain[a.map.cells[cell] & kArenaCellIdMask] >> kTerrainAttrOwnerShift) == actor.side;
        }
        if (own_property && actor.hp < kArenaFullHp) {
            // The first point comes at a count of 36 and the next six frames later: 60 frames on
            // the property give points at 36, 42, 48, 54 and 60, five in all.
            if (++actor.repair_count >= kArenaRepairFrames) {
                ++actor.hp;
                actor.repair_count = kArenaRepairRestart;
            }
        } else {
            // Off its own property, and at full hp on one, the count starts again.
            actor.repair_count = 0;
        }
    }
    CombatArenaActor& p = a.actors[0];
    // Opposite directions held together cancel out.
    const int32_t dx = ((input & kArenaRight) ? 1 : 0) - ((input & kArenaLeft) ? 1 : 0);
    const int32_t dy = ((input & kArenaDown) ? 1 : 0) - ((input & kArenaUp) ? 1 : 0);
    if (p.hp > 0) {
        arena_move(a, 0, dx, dy);
        // The held button fires on only for the rapid kinds; the others need kArenaFire itself.
        const bool fire = (input & kArenaFire) || ((input & kArenaFireHeld) && p.kind <= kArenaKindLastRapid);
        if (fire && p.cooldown == 0)
            arena_fire(a, p, 0, 0);
    }
    for (int i = 1; i < static_cast<int>(kArenaActors); ++i)
        if (a.actors[i].hp > 0)
            arena_enemy(a, i);
    arena_capture(a);
    // A captured HQ ends the frame here, so shots in flight can no longer change the outcome.
    if (a.state != kArenaRunning)
        return;
    arena_shots(a);
    for (CombatArenaItem& item : a.items) {
        if (item.timer == 0)
            continue;
        // The hp is tested again because a shot may just have destroyed the unit. An item in reach
        // is taken even on its last frame.
        if (p.hp > 0 && std::abs(p.x - item.x) <= kArenaSize && std::abs(p.y - item.y) <= kArenaSize)
            arena_take_item(a, item);
        else
            --item.timer;
    }
    for (CombatArenaSide& s : a.sides)
        if (s.slow_time > 0)
            --s.slow_time;
    for (CombatArenaBlast& blast : a.blasts) {
        // Skips free slots and blasts still counting. The harm is done in the one frame where the
        // timer reaches 0, which also frees the slot.
        if (blast.timer == 0 || --blast.timer != 0)
            continue;
        for (CombatArenaActor& t : a.actors) {
            if (t.hp == 0 || t.side == blast.side || t.guard > 0 || arena_shielded(a, t))
                continue;
            if (arena_near(t.x - blast.x, t.y - blast.y, kArenaShellBlastReach2))
                arena_blast_hit(t);
        }
    }
    // After the blast loop, so a new shell's first count falls in the next frame and it goes off
    // 16 frames after its launch.
    arena_shells(a, kArenaSidePlayer);
    arena_shells(a, kArenaSideEnemy);
    arena_fill_enemies(a);
    // The win is tested first: destroying the last enemy counts even if the time runs out or the
    // player's unit falls in the same frame. Running out of time in turn goes before deploying
    // another unit.
    if (a.destroyed == a.rules.spawn_count) {
        a.state = kArenaWon;
    } else if (a.rules.time_limit > 0 && a.frames >= kArenaFramesPerMinute * a.rules.time_limit) {
        a.state = kArenaLost;
    } else if (p.hp == 0) {
        // Offers the first unused unit and waits for cm_arena_place. Enemies, items, shots and
        // gauges stay as they are for the next unit.
        for (uint32_t i = 0; i < a.roster_count && i < kCombatMaxUnits; ++i) {
            if (a.used[i] == 0) {
                a.selected = static_cast<uint8_t>(i);
                a.state = kArenaDeploying;
                return;
            }
        }
        a.state = kArenaLost;
    }
}
