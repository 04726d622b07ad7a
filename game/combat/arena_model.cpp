// The Combat arena model: placement, movement, the enemies' minds, shots, captures, items, blasts and powers.
#include "game/combat/arena_model.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kArenaHalf = 48; // half a unit's side
constexpr int32_t kArenaSize = 96;

uint32_t arena_width(const CombatArena& a)
{
    return a.map.size & 0xFFu;
}
uint32_t arena_height(const CombatArena& a)
{
    return a.map.size >> 8;
}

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
    const uint32_t tx = static_cast<uint32_t>(x) >> 7;
    const uint32_t ty = static_cast<uint32_t>(y) >> 7;
    if (tx >= arena_width(a) || ty >= arena_height(a))
        return -1;
    return a.terrain[a.map.cells[ty * arena_width(a) + tx] & 1023u] & 31;
}

uint32_t arena_speed(const CombatArena& a, uint32_t kind, int terrain_kind)
{
    if (kind >= kArenaKinds)
        return 0;
    const int column = terrain_kind < 0 || terrain_kind >= static_cast<int>(kArenaTerrainKinds) ? 0 : terrain_kind;
    return a.rules.speed[kind][column];
}

bool arena_property(int kind)
{
    return kind == 6 || kind == 8 || kind == 10 || kind == 11 || kind == 14 || kind == 22;
}

bool arena_stops_shot(int kind)
{
    return kind == 0 || kind == 3 || kind == 15 || kind == 16;
}

bool arena_blocks_path(int kind, uint32_t unit_kind)
{
    switch (kind) {
    case 0:
    case 7:
    case 9:
    case 15:
    case 16:
    case 19:
    case 21:
    case 25:
    case 26: return true;
    case 2:
    case 3: return unit_kind >= 3 && unit_kind <= 5;
    default: return false;
    }
}

bool arena_power_on(const CombatArena& a, uint32_t side, uint32_t co)
{
    if (side < 1 || side > 2)
        return false;
    const CombatArenaSide& s = a.sides[side - 1];
    return s.co == co && s.power_time > 0;
}

bool arena_open_pos(const CombatArena& a, uint32_t kind, int32_t x, int32_t y, int ignore)
{
    if (kind > 5)
        return false;
    for (int corner = 0; corner < 4; ++corner) {
        const int32_t cx = x + ((corner & 1) ? kArenaHalf : -kArenaHalf);
        const int32_t cy = y + ((corner & 2) ? kArenaHalf : -kArenaHalf);
        if (arena_speed(a, kind, arena_kind_at(a, cx, cy)) == 0)
            return false;
    }
    for (int i = 0; i < static_cast<int>(kArenaActors); ++i) {
        const CombatArenaActor& other = a.actors[i];
        if (i == ignore || other.hp == 0)
            continue;
        if (std::abs(other.x - x) < kArenaSize && std::abs(other.y - y) < kArenaSize)
            return false;
    }
    return true;
}

bool arena_ring_search(const CombatArena& a, uint32_t kind, int32_t cx, int32_t cy, int32_t* x, int32_t* y)
{
    const int32_t bound = static_cast<int32_t>(arena_width(a) + arena_height(a));
    for (int32_t d = 0; d <= bound; ++d) {
        for (int32_t j = -d; j <= d; ++j) {
            for (int32_t i = -d; i <= d; ++i) {
                if (std::abs(i) + std::abs(j) != d)
                    continue;
                const int32_t px = 128 * (cx + i) + 64;
                const int32_t py = 128 * (cy + j) + 64;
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
        e = CombatArenaActor {};
        e.x = x;
        e.y = y;
        e.kind = spawn.kind;
        e.hp = 100;
        e.side = 2;
        e.facing = spawn.flags & 7;
        e.awake = (spawn.flags >> 3) & 1;
        e.wake_radius = spawn.wake_radius;
        e.group = spawn.group;
        e.spawn = a.next_spawn;
        e.think = static_cast<uint8_t>(16 * slot);
        e.fire_wait = a.rules.kinds[spawn.kind][kArenaPause];
        a.spawned[a.next_spawn] = 1;
        ++a.next_spawn;
        ++placed;
    }
}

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
        case 3: dx = -1; break;
        case 4: dx = 1; break;
        case 1: dy = -1; break;
        case 2: dy = 1; break;
        default: break;
        }
    }
    const uint8_t* row = a.rules.kinds[actor.kind < kArenaKinds ? actor.kind : 0];
    const int32_t speed = row[kArenaShotSpeed];
    const int32_t m = std::max(std::abs(dx), std::abs(dy));
    if (m == 0 || speed == 0)
        return;
    int32_t v = 16 * speed;
    if (std::abs(dy) < 2 * std::abs(dx) && std::abs(dx) < 2 * std::abs(dy))
        v = (2896 * speed) >> 8;
    shot->x = actor.x;
    shot->y = actor.y;
    shot->vx = static_cast<int32_t>(static_cast<int64_t>(dx) * v / m);
    shot->vy = static_cast<int32_t>(static_cast<int64_t>(dy) * v / m);
    shot->life = row[kArenaShotLife];
    shot->kind = actor.kind;
    shot->side = actor.side;
    actor.fired = 30;
    actor.cooldown = row[kArenaCooldown];
}

void arena_move(CombatArena& a, int index, int32_t dx, int32_t dy)
{
    CombatArenaActor& actor = a.actors[index];
    int32_t s = static_cast<int32_t>(arena_speed(a, actor.kind, arena_kind_at(a, actor.x, actor.y)));
    if (actor.side >= 1 && actor.side <= 2) {
        if (arena_power_on(a, actor.side, 6))
            s = (3 * s) >> 1;
        if (a.sides[actor.side - 1].slow_time > 0)
            s >>= 1;
    }
    if (dx != 0 && dy != 0) {
        const int32_t d = (181 * s + 128) >> 8;
        if (d == 0)
            return;
        ++actor.steps;
        actor.facing = dx == -1 ? 3 : 4;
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
        actor.facing = dx < 0 ? 3 : 4;
        if (arena_open_pos(a, actor.kind, actor.x + dx * s, actor.y, index))
            actor.x += dx * s;
    } else {
        actor.facing = dy < 0 ? 1 : 2;
        if (arena_open_pos(a, actor.kind, actor.x, actor.y + dy * s, index))
            actor.y += dy * s;
    }
}

void arena_charge(CombatArena& a, uint32_t side, uint32_t amount)
{
    if (side < 1 || side > 2)
        return;
    CombatArenaSide& s = a.sides[side - 1];
    if (s.power_time > 0)
        return;
    const uint32_t cost = s.co < kArenaPowers ? a.rules.power_cost[s.co] : 0;
    s.gauge = static_cast<uint16_t>(std::min<uint32_t>(s.gauge + amount, cost));
}

bool arena_shielded(const CombatArena& a, const CombatArenaActor& t)
{
    return arena_power_on(a, t.side, 1);
}

void arena_blast_hit(CombatArenaActor& t)
{
    t.guard = 15;
    t.hp = static_cast<uint8_t>(std::max<int>(t.hp, 31) - 30);
}

void arena_hit(CombatArena& a, CombatArenaActor& t, uint32_t shot_kind, uint32_t shot_side)
{
    if (t.guard > 0 || arena_shielded(a, t))
        return;
    const uint8_t* row = a.rules.kinds[shot_kind < kArenaKinds ? shot_kind : 0];
    uint32_t r1 = cm_arena_next(a.rng);
    int32_t m = static_cast<int32_t>(r1 & 7) + row[kArenaDamage + (t.kind < kArenaKinds ? t.kind : 0)] - 3;
    if (arena_power_on(a, shot_side, 2))
        m = 3 * m / 2;
    if (arena_power_on(a, shot_side, 4)) {
        r1 = cm_arena_next(r1);
        m = (static_cast<int32_t>(r1 % 15) + 5) * m / 10;
    }
    if (arena_power_on(a, t.side, 5))
        m = 2 * m / 3;
    const uint32_t r2 = cm_arena_next(r1);
    a.rng = r2;
    const int32_t damage = std::max(1, m + static_cast<int32_t>(r2 & 7) - 3);
    const uint8_t* target_row = a.rules.kinds[t.kind < kArenaKinds ? t.kind : 0];
    const uint32_t p = damage < t.hp ? target_row[kArenaHitCharge] : target_row[kArenaKillCharge];
    arena_charge(a, shot_side, p);
    arena_charge(a, t.side, 2 * p / 3);
    if (damage < t.hp) {
        t.hp = static_cast<uint8_t>(t.hp - damage);
        t.guard = 15;
        t.repair_count = 0;
        return;
    }
    t.hp = 0;
    if (t.side != 2)
        return;
    if (t.spawn < kArenaSpawns)
        a.spawned[t.spawn] = 2;
    ++a.destroyed;
    ++a.kills_since_drop;
    if (a.kills_since_drop <= 3)
        return;
    for (CombatArenaItem& item : a.items) {
        if (item.timer != 0)
            continue;
        const uint32_t kind = arena_draw(a) % 6;
        if (kind != 0) {
            item = CombatArenaItem { t.x, t.y, 600, static_cast<uint8_t>(kind) };
            a.kills_since_drop = 0;
        }
        break;
    }
}

bool arena_near(int32_t dx, int32_t dy, int32_t limit)
{
    const int64_t ex = dx / 8;
    const int64_t ey = dy / 8;
    return ex * ex + ey * ey <= limit;
}

void arena_shots(CombatArena& a)
{
    for (CombatArenaShot& shot : a.shots) {
        if (shot.life == 0)
            continue;
        --shot.life;
        const int32_t n = (std::max(std::abs(shot.vx), std::abs(shot.vy)) >> 5) + 1;
        bool stopped = false;
        for (int32_t i = 1; i <= n && !stopped; ++i) {
            const int32_t u = shot.x + i * shot.vx / n;
            const int32_t v = shot.y + i * shot.vy / n;
            const int kind = arena_kind_at(a, u, v);
            if (kind < 0 || arena_stops_shot(kind)) {
                shot.x = u;
                shot.y = v;
                shot.life = 0;
                stopped = true;
                break;
            }
            for (CombatArenaActor& t : a.actors) {
                if (t.hp == 0 || t.side == shot.side)
                    continue;
                if (std::abs(t.x - u) <= kArenaHalf && std::abs(t.y - v) <= kArenaHalf) {
                    shot.x = u;
                    shot.y = v;
                    shot.life = 0;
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
    case 1: p.hp = static_cast<uint8_t>(std::min<int>(p.hp, 80) + 20); break;
    case 2: p.guard = 360; break;
    case 3: arena_charge(a, 1, 100); break;
    case 4:
        for (CombatArenaActor& t : a.actors) {
            if (t.hp == 0 || t.side == p.side || t.guard > 0 || arena_shielded(a, t))
                continue;
            if (arena_near(t.x - item.x, t.y - item.y, 1224))
                arena_blast_hit(t);
        }
        break;
    case 5: a.sides[1].slow_time = 420; break;
    default: break;
    }
    item.timer = 0;
    ++a.items_taken;
}

void arena_shells(CombatArena& a, uint32_t side)
{
    CombatArenaSide& s = a.sides[side - 1];
    if (s.shells > 0) {
        if (s.shell_timer <= 3) {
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
        if (blast == nullptr)
            return;
        s.shell_timer = 1;
        int32_t lo_x = 0;
        int32_t hi_x = static_cast<int32_t>(16 * arena_width(a)) - 1;
        int32_t lo_y = 0;
        int32_t hi_y = static_cast<int32_t>(16 * arena_height(a)) - 1;
        const CombatArenaActor& p = a.actors[0];
        if (p.hp > 0 && p.side != side) {
            arena_draw(a);
            lo_x = std::max(lo_x, p.x / 8 - 128);
            hi_x = std::min(hi_x, p.x / 8 + 128);
            lo_y = std::max(lo_y, p.y / 8 - 128);
            hi_y = std::min(hi_y, p.y / 8 + 128);
        }
        const uint32_t e = arena_draw(a);
        const uint32_t f = arena_draw(a);
        const int32_t x = lo_x < hi_x ? lo_x + static_cast<int32_t>(e % static_cast<uint32_t>(hi_x - lo_x)) : lo_x;
        const int32_t y = lo_y < hi_y ? lo_y + static_cast<int32_t>(f % static_cast<uint32_t>(hi_y - lo_y)) : lo_y;
        *blast = CombatArenaBlast { 8 * x, 8 * y, 16, static_cast<uint8_t>(side) };
        --s.shells;
    }
}

void arena_wake(CombatArena& a, CombatArenaActor& e)
{
    e.awake = 1;
    if (e.group >= 1 && e.group <= 7)
        a.wake_mask = static_cast<uint8_t>(a.wake_mask | ((2u << e.group) - 1));
}

void arena_enemy(CombatArena& a, int index)
{
    CombatArenaActor& e = a.actors[index];
    const CombatArenaActor& p = a.actors[0];
    const int64_t dx0 = static_cast<int64_t>(p.x) - e.x;
    const int64_t dy0 = static_cast<int64_t>(p.y) - e.y;
    const int64_t d2 = dx0 * dx0 + dy0 * dy0;
    if (!e.awake) {
        const int64_t radius = 128 * static_cast<int64_t>(e.wake_radius);
        bool wake = e.hp < 100 || d2 < radius * radius;
        if (e.hp == 100 && e.group >= 1 && e.group <= 7 && ((a.wake_mask >> e.group) & 1))
            wake = true;
        if (!wake)
            return;
        arena_wake(a, e);
    }
    if (a.difficulty != 0 && d2 < (int64_t { 1 } << 20) && e.think % 32 == 0) {
        const uint32_t direction = cm_arena_path_direction(&a, static_cast<uint32_t>(index), 0);
        if (direction != 0)
            e.facing = static_cast<uint8_t>(direction);
    } else if (e.think == 0) {
        e.facing = static_cast<uint8_t>((arena_draw(a) & 3) + 1);
    }
    if (e.capture <= 29) {
        static constexpr int32_t kStepX[5] = { 0, 0, 0, -1, 1 };
        static constexpr int32_t kStepY[5] = { 0, -1, 1, 0, 0 };
        const int32_t x = e.x;
        const int32_t y = e.y;
        const uint32_t f = e.facing <= 4 ? e.facing : 0;
        arena_move(a, index, kStepX[f], kStepY[f]);
        if (e.x == x && e.y == y) {
            e.facing = static_cast<uint8_t>((arena_draw(a) & 3) + 1);
            arena_move(a, index, kStepX[e.facing], kStepY[e.facing]);
        }
    }
    if (e.fire_wait > 0) {
        --e.fire_wait;
    } else if (e.cooldown == 0) {
        const uint8_t* row = a.rules.kinds[e.kind < kArenaKinds ? e.kind : 0];
        const int64_t range = 128 * (static_cast<int64_t>(row[kArenaShotSpeed]) + 1);
        int32_t dx = 0;
        int32_t dy = 0;
        const bool mode = a.difficulty == 2 || a.rules.fire_mode == 2 || (a.rules.fire_mode == 1 && e.kind <= 3);
        if (d2 <= range * range && mode) {
            dx = p.x - e.x;
            dy = p.y - e.y;
            const int32_t m = std::max(std::abs(dx), std::abs(dy));
            if (m > 128) {
                dx += static_cast<int32_t>(arena_draw(a) % 256) - 128;
                dy += static_cast<int32_t>(arena_draw(a) % 256) - 128;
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
            e.fire_wait = static_cast<uint8_t>(row[kArenaPause] > 0 ? row[kArenaPause] - 1 : 0);
        }
    }
    ++e.think;
}

// The new cell id of a property of terrain kind `kind` taken by `side`, 0 for a kind that cannot be taken.
uint32_t arena_taken_id(int kind, uint32_t side)
{
    uint32_t base = 0;
    uint32_t step = 5;
    switch (kind) {
    case 6:
    case 8: base = 455; break;
    case 10: base = 456; break;
    case 11: base = 457; break;
    case 14: base = 454; break;
    case 22:
        base = 442;
        step = 1;
        break;
    default: return 0;
    }
    return base + step * (side - 1);
}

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
        const uint32_t tx = static_cast<uint32_t>(actor.x) >> 7;
        const uint32_t ty = static_cast<uint32_t>(actor.y) >> 7;
        const uint32_t cell = ty * width + tx;
        if (cell != actor.capture_cell) {
            actor.capture_cell = static_cast<uint16_t>(cell);
            actor.capture = 0;
        }
        const uint32_t owner = a.terrain[a.map.cells[cell] & 1023u] >> 5;
        if (!arena_property(kind) || owner == actor.side) {
            actor.capture = 0;
            continue;
        }
        bool contested = false;
        for (const CombatArenaActor& other : a.actors) {
            if (other.hp > 0 && other.side != actor.side && (static_cast<uint32_t>(other.x) >> 7) == tx && other.x >= 0
                && other.y >= 0 && (static_cast<uint32_t>(other.y) >> 7) == ty)
                contested = true;
        }
        if (contested) {
            actor.capture = 0;
            continue;
        }
        if (actor.fired > 0)
            continue;
        actor.capture = static_cast<uint16_t>(actor.capture + (arena_power_on(a, actor.side, 3) ? 2 : 1));
        const uint8_t* row = a.rules.kinds[actor.kind < kArenaKinds ? actor.kind : 0];
        if (actor.capture < row[kArenaCaptureLow] + 256u * row[kArenaCaptureHigh] + 30u)
            continue;
        const uint32_t id = arena_taken_id(kind, actor.side);
        if (id < kArenaTerrainBytes && (a.terrain[id] >> 5) == actor.side)
            a.map.cells[cell] = static_cast<uint16_t>(id);
        actor.capture = 0;
        if (kind == 8 && owner != 0)
            a.state = actor.side == 1 ? kArenaWon : kArenaLost;
    }
}

} // namespace

uint32_t cm_arena_next(uint32_t state)
{
    const uint32_t p = (4 * state + 2) * (4 * state + 3);
    return (p >> 2) + ((p >> 3) & 3);
}

int cm_arena_init(CombatArena* arena, const CombatMap* map, const uint8_t* terrain, const CombatArenaRules* rules,
    const CombatSetup* army)
{
    if (arena == nullptr || map == nullptr || terrain == nullptr || rules == nullptr || army == nullptr)
        return 0;
    if (!port_cm_ready(army))
        return 0;
    const uint32_t width = map->size & 0xFFu;
    const uint32_t height = map->size >> 8;
    if (width == 0 || height == 0 || width * height > kCombatMapCells)
        return 0;
    if (rules->spawn_count < 1 || rules->spawn_count > kArenaSpawns || rules->max_enemies < 1
        || rules->max_enemies > 15)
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
        if (id > 1023)
            return 0;
        if (a.terrain[id] == 40) {
            a.hq_x = static_cast<uint8_t>(cell % width);
            a.hq_y = static_cast<uint8_t>(cell / width);
            hq = true;
        }
    }
    if (!hq)
        return 0;
    for (uint32_t i = 0; i < a.rules.spawn_count; ++i) {
        const ArenaSpawn& s = a.rules.spawns[i];
        if (s.kind < 1 || s.kind > 5 || s.x >= width || s.y >= height)
            return 0;
    }
    a.sides[0].co = static_cast<uint8_t>(army->co + 1);
    uint8_t enemy = 0;
    if (a.rules.enemy_co <= 7) {
        enemy = a.rules.enemy_co;
    } else if (a.rules.enemy_co == 9) {
        static constexpr uint8_t kArenaMirrorA[7] = { 3, 1, 2, 2, 1, 3, 1 };
        enemy = kArenaMirrorA[army->co % 7];
    } else if (a.rules.enemy_co == 10) {
        static constexpr uint8_t kArenaMirrorB[7] = { 2, 3, 1, 3, 2, 1, 3 };
        enemy = kArenaMirrorB[army->co % 7];
    }
    a.sides[1].co = enemy;
    arena_fill_enemies(a);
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
    if (direction == 2 || direction == 3) {
        const int step = direction == 2 ? count - 1 : 1;
        for (int n = 1; n < count && found < 0; ++n) {
            const int e = (from + n * step) % count;
            if (a.used[e] == 0)
                found = e;
        }
    } else if (direction <= 1) {
        if (from < 10) {
            for (int e = from + 10; e < count && found < 0; ++e)
                if (a.used[e] == 0)
                    found = e;
            for (int e = from + 9; e >= 10 && found < 0; --e)
                if (e < count && a.used[e] == 0)
                    found = e;
        } else {
            for (int e = from - 10; e >= 0 && found < 0; --e)
                if (a.used[e] == 0)
                    found = e;
            for (int e = from - 9; e <= 9 && found < 0; ++e)
                if (e < count && a.used[e] == 0)
                    found = e;
        }
    }
    if (found < 0 || found == from)
        return 0;
    a.selected = static_cast<uint8_t>(found);
    return 1;
}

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
    p.hp = 100;
    p.side = 1;
    p.facing = 4;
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
    arena_fire(*arena, p, x - p.x, y - p.y);
}

int cm_arena_power_ready(const CombatArena* arena, uint32_t side)
{
    if (arena == nullptr || arena->state != kArenaRunning || side < 1 || side > 2)
        return 0;
    const CombatArenaSide& s = arena->sides[side - 1];
    if (s.co < 1 || s.co > 7 || s.power_time != 0 || s.shells != 0)
        return 0;
    const uint16_t cost = arena->rules.power_cost[s.co];
    return cost > 0 && s.gauge >= cost ? 1 : 0;
}

int cm_arena_activate_power(CombatArena* arena, uint32_t side)
{
    if (!cm_arena_power_ready(arena, side))
        return 0;
    CombatArenaSide& s = arena->sides[side - 1];
    s.power_time = arena->rules.power_time[s.co];
    if (s.co == 1) {
        for (CombatArenaActor& actor : arena->actors)
            if (actor.hp > 0 && actor.side == side)
                actor.hp = 100;
    }
    if (s.co == 7) {
        s.shells = 32;
        s.shell_timer = 0;
    }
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
    return (cost + 199) / 200;
}

uint32_t cm_arena_gauge_fill(uint32_t cost, uint32_t gauge, uint32_t cell)
{
    const uint32_t cells = cm_arena_gauge_cells(cost);
    if (cell >= cells)
        return 0;
    if (gauge >= cost)
        return 3;
    const uint32_t e = gauge * (4 * cells - 1) / cost;
    if (4 * cell >= e)
        return 0;
    return std::min<uint32_t>(e - 4 * cell, 3);
}

int32_t cm_arena_gauge_bob(int32_t a, int32_t b)
{
    static constexpr int32_t kArenaWave[7] = { 1, 1, 2, 2, 2, 1, 1 };
    const uint32_t i = static_cast<uint32_t>(a - b) & 31u;
    return i < 7 ? kArenaWave[i] : 0;
}

uint32_t cm_arena_path_direction(const CombatArena* arena, uint32_t enemy, uint32_t target)
{
    if (arena == nullptr || enemy >= kArenaActors || target >= kArenaActors)
        return 0;
    const CombatArena& a = *arena;
    const CombatArenaActor& e = a.actors[enemy];
    const CombatArenaActor& t = a.actors[target];
    const int32_t ce = e.x >> 7;
    const int32_t re = e.y >> 7;
    const int32_t ct = t.x >> 7;
    const int32_t rt = t.y >> 7;
    const uint32_t horizontal = t.x >= e.x ? 4 : 3;
    const uint32_t vertical = t.y >= e.y ? 2 : 1;
    if (ce == ct || re == rt)
        return std::abs(t.y - e.y) < std::abs(t.x - e.x) ? horizontal : vertical;
    const auto clear = [&](int32_t col, int32_t row) {
        if (col < 0 || row < 0 || col >= static_cast<int32_t>(arena_width(a))
            || row >= static_cast<int32_t>(arena_height(a)))
            return false;
        const int kind = a.terrain[a.map.cells[row * static_cast<int32_t>(arena_width(a)) + col] & 1023u] & 31;
        return !arena_blocks_path(kind, e.kind);
    };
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
    const bool horizontal_first = std::abs(ct - ce) > std::abs(rt - re);
    if (path_clear(horizontal_first))
        return horizontal_first ? horizontal : vertical;
    if (path_clear(!horizontal_first))
        return horizontal_first ? vertical : horizontal;
    return 0;
}

void cm_arena_step(CombatArena* arena, uint32_t input)
{
    if (arena == nullptr || arena->state != kArenaRunning)
        return;
    CombatArena& a = *arena;
    ++a.frames;
    for (CombatArenaSide& s : a.sides) {
        if (s.power_time > 0 && --s.power_time == 0)
            s.gauge = 0;
    }
    if (input & kArenaPower)
        cm_arena_activate_power(&a, 1);
    if (a.actors[0].hp > 0)
        cm_arena_activate_power(&a, 2);
    for (CombatArenaActor& actor : a.actors) {
        if (actor.hp == 0)
            continue;
        if (actor.guard > 0)
            --actor.guard;
        if (actor.cooldown > 0)
            --actor.cooldown;
        if (actor.fired > 0)
            --actor.fired;
        const int kind = arena_kind_at(a, actor.x, actor.y);
        if (actor.kind == 1 || actor.kind == 2)
            actor.kind = kind == 3 ? 2 : 1;
        bool own_property = false;
        if (kind >= 0 && arena_property(kind)) {
            const uint32_t cell
                = (static_cast<uint32_t>(actor.y) >> 7) * arena_width(a) + (static_cast<uint32_t>(actor.x) >> 7);
            own_property = (a.terrain[a.map.cells[cell] & 1023u] >> 5) == actor.side;
        }
        if (own_property && actor.hp <= 99) {
            if (++actor.repair_count >= 36) {
                ++actor.hp;
                actor.repair_count = 30;
            }
        } else if (!own_property) {
            actor.repair_count = 0;
        }
    }
    CombatArenaActor& p = a.actors[0];
    const int32_t dx = ((input & kArenaRight) ? 1 : 0) - ((input & kArenaLeft) ? 1 : 0);
    const int32_t dy = ((input & kArenaDown) ? 1 : 0) - ((input & kArenaUp) ? 1 : 0);
    if (p.hp > 0) {
        arena_move(a, 0, dx, dy);
        const bool fire = (input & kArenaFire) || ((input & kArenaFireHeld) && p.kind <= 3);
        if (fire && p.cooldown == 0)
            arena_fire(a, p, 0, 0);
    }
    for (int i = 1; i < static_cast<int>(kArenaActors); ++i)
        if (a.actors[i].hp > 0)
            arena_enemy(a, i);
    arena_capture(a);
    if (a.state != kArenaRunning)
        return;
    arena_shots(a);
    for (CombatArenaItem& item : a.items) {
        if (item.timer == 0)
            continue;
        if (p.hp > 0 && std::abs(p.x - item.x) <= kArenaSize && std::abs(p.y - item.y) <= kArenaSize)
            arena_take_item(a, item);
        else
            --item.timer;
    }
    for (CombatArenaSide& s : a.sides)
        if (s.slow_time > 0)
            --s.slow_time;
    for (CombatArenaBlast& blast : a.blasts) {
        if (blast.timer == 0 || --blast.timer != 0)
            continue;
        for (CombatArenaActor& t : a.actors) {
            if (t.hp == 0 || t.side == blast.side || t.guard > 0 || arena_shielded(a, t))
                continue;
            if (arena_near(t.x - blast.x, t.y - blast.y, 575))
                arena_blast_hit(t);
        }
    }
    arena_shells(a, 1);
    arena_shells(a, 2);
    arena_fill_enemies(a);
    if (a.destroyed == a.rules.spawn_count) {
        a.state = kArenaWon;
    } else if (a.rules.time_limit > 0 && a.frames >= 3600u * a.rules.time_limit) {
        a.state = kArenaLost;
    } else if (p.hp == 0) {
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
