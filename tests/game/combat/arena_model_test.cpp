// The Combat arena stepped frame by frame on the kit's stage presets: the unit's entry and steering, enemies waking,
// chasing and firing, shots, captures, the power gauges and powers, the win and the loss.
#include "game/combat/arena_model.h"
#include "tools/fixture_kit/combat_arena_writer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace arena_model_test {
namespace {

// Terrain ids of the test map: 1 plain (kind 1), 2 the player's HQ (owner 1, kind 8 = 40), 3 the enemy's HQ
// (owner 2, kind 8 = 72); 455 the HQ a player's capture turns a kind 8 cell into (owner 1).
constexpr uint16_t kPlain = 1;
constexpr uint16_t kPlayerHq = 2;
constexpr uint16_t kEnemyHq = 3;

struct Field {
    CombatArenaRules rules {};
    CombatMap map {};
    uint8_t terrain[kArenaTerrainBytes] = {};
    CombatSetup army {};
    CombatArena arena {};
};

// A 12 x 8 plain map with the player's HQ at (hq_x, 4) and the enemy's at (10, 4); stage `stage` of the kit with
// its spawn list replaced by `spawns`; an army of `units` infantry (kind 1) under CO 0.
void make_field(
    Field* f, uint32_t stage, const std::vector<std::array<uint8_t, 6>>& spawns, uint8_t hq_x = 1, uint32_t units = 1)
{
    kit::CombatArenaBuilder builder = kit::combat_arena();
    builder.stages[stage].spawns = spawns;
    const kit::Bytes file = builder.bytes();
    ASSERT_EQ(cm_arena_rules_decode(&f->rules, file.data(), file.size(), stage), 1);
    f->terrain[kPlain] = 1;
    f->terrain[kPlayerHq] = 40;
    f->terrain[kEnemyHq] = 72;
    f->terrain[455] = 40;
    f->map.size = 12 | 8 << 8;
    for (uint32_t i = 0; i < 96; ++i)
        f->map.cells[i] = kPlain;
    f->map.cells[4 * 12 + hq_x] = kPlayerHq;
    f->map.cells[4 * 12 + 10] = kEnemyHq;
    port_cm_reset(&f->army);
    for (uint32_t i = 0; i < units; ++i)
        ASSERT_EQ(port_cm_buy(&f->army, 0), 1);
    ASSERT_EQ(cm_arena_init(&f->arena, &f->map, f->terrain, &f->rules, &f->army), 1);
}

void run(CombatArena* arena, uint32_t frames, uint32_t input)
{
    for (uint32_t i = 0; i < frames; ++i)
        cm_arena_step(arena, input);
}

TEST(ArenaModelTest, TheUnitEntersAtTheHqAndIsSteered)
{
    Field f;
    // One sleeping enemy far away at (10, 1), wake radius 3, no group.
    make_field(&f, 0, { { 1, 10, 1, 1, 3, 0 } });
    CombatArena& a = f.arena;
    EXPECT_EQ(a.state, kArenaDeploying);
    EXPECT_EQ(a.hq_x, 1);
    EXPECT_EQ(a.hq_y, 4);
    EXPECT_EQ(a.sides[0].co, 1); // CO 0 + 1
    EXPECT_EQ(a.actors[1].x, 10 * 128 + 64);
    EXPECT_EQ(a.actors[1].y, 1 * 128 + 64);
    EXPECT_EQ(a.actors[1].fire_wait, 40); // the kit's pause
    EXPECT_EQ(a.actors[1].think, 16); // 16 x slot 1
    ASSERT_EQ(cm_arena_place(&a), 1);
    EXPECT_EQ(a.state, kArenaRunning);
    EXPECT_EQ(a.actors[0].x, 192); // centre of tile 1
    EXPECT_EQ(a.actors[0].y, 576); // centre of tile 4
    EXPECT_EQ(cm_arena_place(&a), 0); // only while deploying

    // Kind 1 moves 10 a frame; a diagonal step is (181 x 10 + 128) >> 8 = 7 on each axis.
    struct Row {
        uint32_t frames;
        uint32_t input;
        int32_t x, y;
        uint8_t facing;
    };
    const Row rows[] = {
        { 5, kArenaRight, 242, 576, 4 }, { 3, kArenaUp, 242, 546, 1 }, { 2, kArenaDown | kArenaLeft, 228, 560, 3 },
        { 4, kArenaLeft | kArenaRight, 228, 560, 3 }, // opposite keys cancel
    };
    for (const Row& row : rows) {
        run(&a, row.frames, row.input);
        EXPECT_EQ(a.actors[0].x, row.x) << row.input;
        EXPECT_EQ(a.actors[0].y, row.y) << row.input;
        EXPECT_EQ(a.actors[0].facing, row.facing) << row.input;
    }
    // The sleeping enemy neither moves nor counts.
    EXPECT_EQ(a.actors[1].x, 10 * 128 + 64);
    EXPECT_EQ(a.actors[1].think, 16);
    EXPECT_EQ(a.actors[1].fire_wait, 40);
    EXPECT_EQ(a.frames, 14u);
}

TEST(ArenaModelTest, AnEnemyWakesByDistanceAndWakesItsGroupAndLowerOnes)
{
    Field f;
    // Stage 1 (three at once): an enemy of group 2 with radius 3 at (5, 4), 512 from the unit; one of group 1 with
    // radius 0 at (10, 1); one of group 3 with radius 0 at (10, 7).
    make_field(&f, 1, { { 1, 5, 4, 3, 3, 2 }, { 1, 10, 1, 1, 0, 1 }, { 1, 10, 6, 1, 0, 3 } });
    CombatArena& a = f.arena;
    ASSERT_EQ(cm_arena_place(&a), 1);
    // Moving right 10 a frame the unit is at 192 + 10 n; the first wakes when 704 - x < 384, at n = 13 (x 322).
    struct Row {
        uint32_t frames;
        uint8_t awake1, awake2, awake3, mask;
    };
    const Row rows[] = {
        { 12, 0, 0, 0, 0 }, { 1, 1, 1, 0, 7 }, // group 2 wakes bits 0..2, so group 1 wakes too; group 3 sleeps on
    };
    for (const Row& row : rows) {
        run(&a, row.frames, kArenaRight);
        EXPECT_EQ(a.actors[1].awake, row.awake1) << a.frames;
        EXPECT_EQ(a.actors[2].awake, row.awake2) << a.frames;
        EXPECT_EQ(a.actors[3].awake, row.awake3) << a.frames;
        EXPECT_EQ(a.wake_mask, row.mask) << a.frames;
    }
}

TEST(ArenaModelTest, AnAwakeEnemyChasesAlongAClearPathAndFiresAfterItsPause)
{
    Field f;
    // Stage 2 (fire mode 2): an awake enemy (flags 4 | 8: facing right, awake) at (4, 4), in line with the unit.
    make_field(&f, 2, { { 1, 4, 4, 12, 0, 0 } });
    CombatArena& a = f.arena;
    a.difficulty = 2;
    ASSERT_EQ(cm_arena_place(&a), 1);
    // think starts at 16 and reaches 32 (a path choice) on frame 17: the enemy walks right from 576 for 16 frames,
    // then turns left toward the unit. Its first pause of 40 frames ends on frame 40; it fires on frame 41 (kit
    // cooldown 20 + 1) and the shot has moved once (life 30 - 1).
    struct Row {
        uint32_t frames;
        int32_t x;
        uint8_t facing;
        uint8_t fire_wait;
        uint32_t enemy_shots;
    };
    const Row rows[] = {
        { 16, 736, 4, 24, 0 },
        { 1, 726, 3, 23, 0 },
        { 3, 696, 3, 20, 0 },
        { 20, 496, 3, 0, 0 },
        { 1, 486, 3, 0, 1 },
    };
    for (const Row& row : rows) {
        run(&a, row.frames, 0);
        EXPECT_EQ(a.actors[1].x, row.x) << a.frames;
        EXPECT_EQ(a.actors[1].facing, row.facing) << a.frames;
        EXPECT_EQ(a.actors[1].fire_wait, row.fire_wait) << a.frames;
        uint32_t shots = 0;
        for (const CombatArenaShot& shot : a.shots)
            shots += shot.life > 0 && shot.side == 2 ? 1 : 0;
        EXPECT_EQ(shots, row.enemy_shots) << a.frames;
    }
    EXPECT_EQ(a.actors[1].fired, 30);
    EXPECT_EQ(a.actors[1].cooldown, 21);
    EXPECT_EQ(a.actors[1].burst, 1);
    EXPECT_EQ(a.shots[0].life, 29);
    EXPECT_EQ(a.shots[0].vx < 0, true); // aimed left at the unit
}

TEST(ArenaModelTest, AShotTravelsHitsWakesAndChargesTheGauge)
{
    Field f;
    // A sleeping enemy with wake radius 0 at (5, 4), in line with the unit at x 192.
    make_field(&f, 0, { { 1, 5, 4, 1, 0, 0 } });
    CombatArena& a = f.arena;
    ASSERT_EQ(cm_arena_place(&a), 1);
    cm_arena_step(&a, kArenaFire);
    // Speed value 2: 32 a frame in (32 >> 5) + 1 = 2 sub-steps; cooldown 21 set after this frame's upkeep.
    EXPECT_EQ(a.shots[0].x, 224);
    EXPECT_EQ(a.shots[0].life, 29);
    EXPECT_EQ(a.actors[0].cooldown, 21);
    run(&a, 13, 0);
    EXPECT_EQ(a.shots[0].x, 192 + 32 * 14);
    EXPECT_EQ(a.actors[1].hp, 100);
    // Frame 15 tests 656 first: within 48 of the enemy at 704, a hit.
    cm_arena_step(&a, 0);
    EXPECT_EQ(a.shots[0].life, 0);
    EXPECT_EQ(a.shots[0].x, 656);
    // Damage: (r & 7) + 15 - 3 then + (r' & 7) - 3: 9..23.
    EXPECT_GE(a.actors[1].hp, 77);
    EXPECT_LE(a.actors[1].hp, 91);
    EXPECT_EQ(a.actors[1].guard, 15);
    EXPECT_EQ(a.sides[0].gauge, 6); // kind 1 hit charge 5 + 1
    EXPECT_EQ(a.sides[1].gauge, 0); // no enemy CO: cost 0 caps the gauge
    EXPECT_EQ(a.actors[1].awake, 0);
    cm_arena_step(&a, 0); // damaged: wakes at once
    EXPECT_EQ(a.actors[1].awake, 1);
}

TEST(ArenaModelTest, TakingTheEnemyHqWinsWithEnemiesLeft)
{
    Field f;
    // The player's HQ at (8, 4), two tiles from the enemy's; a sleeping enemy at (0, 0).
    make_field(&f, 0, { { 1, 0, 0, 1, 0, 0 } }, 8);
    CombatArena& a = f.arena;
    ASSERT_EQ(cm_arena_place(&a), 1);
    EXPECT_EQ(a.actors[0].x, 1088);
    // Right for 26 frames: x 1088 + 260 = 1348; tile 10 is reached on frame 20 (x 1288), where the capture starts.
    // Kind 1 takes 61 + 30 = 91 frames: the HQ falls on frame 110.
    run(&a, 26, kArenaRight);
    EXPECT_EQ(a.actors[0].x, 1348);
    EXPECT_EQ(a.actors[0].capture, 7);
    run(&a, 83, 0);
    EXPECT_EQ(a.actors[0].capture, 90);
    EXPECT_EQ(a.state, kArenaRunning);
    cm_arena_step(&a, 0);
    EXPECT_EQ(a.state, kArenaWon);
    EXPECT_EQ(a.map.cells[4 * 12 + 10], 455);
    EXPECT_EQ(a.actors[1].hp, 100);
}

TEST(ArenaModelTest, TheTimeLimitAndTheLastUnitLost)
{
    Field f;
    // Stage 1: one minute, 3,600 frames.
    make_field(&f, 1, { { 1, 10, 1, 1, 0, 0 } });
    ASSERT_EQ(cm_arena_place(&f.arena), 1);
    run(&f.arena, 3599, 0);
    EXPECT_EQ(f.arena.state, kArenaRunning);
    cm_arena_step(&f.arena, 0);
    EXPECT_EQ(f.arena.state, kArenaLost);

    // Two units: losing the first returns to deploying with the second selected; losing that one loses.
    Field g;
    make_field(&g, 0, { { 1, 10, 1, 1, 0, 0 } }, 1, 2);
    ASSERT_EQ(cm_arena_place(&g.arena), 1);
    g.arena.actors[0].hp = 0;
    cm_arena_step(&g.arena, 0);
    EXPECT_EQ(g.arena.state, kArenaDeploying);
    EXPECT_EQ(g.arena.selected, 1);
    ASSERT_EQ(cm_arena_place(&g.arena), 1);
    g.arena.actors[0].hp = 0;
    cm_arena_step(&g.arena, 0);
    EXPECT_EQ(g.arena.state, kArenaLost);
}

TEST(ArenaModelTest, ThePowerChargesStartsHealsAndRunsOut)
{
    Field f;
    make_field(&f, 0, { { 1, 10, 1, 1, 0, 0 } });
    CombatArena& a = f.arena;
    ASSERT_EQ(cm_arena_place(&a), 1);
    // CO 1's power costs 200 (kit: 100 (k + 1)) and runs 300 frames.
    EXPECT_EQ(cm_arena_power_ready(&a, 1), 0);
    cm_arena_add_charge(&a, 1, 150);
    EXPECT_EQ(a.sides[0].gauge, 150);
    EXPECT_EQ(cm_arena_power_ready(&a, 1), 0);
    cm_arena_add_charge(&a, 1, 150);
    EXPECT_EQ(a.sides[0].gauge, 200); // capped at the cost
    EXPECT_EQ(cm_arena_power_ready(&a, 1), 1);
    a.actors[0].hp = 40;
    struct Row {
        uint32_t frames;
        uint32_t input;
        uint16_t power_time;
        uint16_t gauge;
    };
    const Row rows[] = {
        { 1, 0, 0, 200 },
        { 1, kArenaPower, 300, 200 },
        { 299, 0, 1, 200 },
        { 1, 0, 0, 0 },
    };
    for (const Row& row : rows) {
        run(&a, row.frames, row.input);
        EXPECT_EQ(a.sides[0].power_time, row.power_time) << a.frames;
        EXPECT_EQ(a.sides[0].gauge, row.gauge) << a.frames;
    }
    EXPECT_EQ(a.actors[0].hp, 100); // CO 1 heals its side on starting
    cm_arena_add_charge(&a, 1, 50);
    EXPECT_EQ(a.sides[0].gauge, 50);
}

// On its own HQ a damaged unit gains a point after 36 frames and then one every 6 (the count restarts at 30); at
// full hp the count goes back to 0, so a unit damaged later waits the whole 36 frames again.
TEST(ArenaModelTest, RepairOnAnOwnPropertyAndItsCountAtFullHp)
{
    Field f;
    make_field(&f, 0, { { 1, 10, 1, 1, 0, 0 } });
    CombatArena& a = f.arena;
    ASSERT_EQ(cm_arena_place(&a), 1); // on the player's HQ at (1, 4)
    a.actors[0].hp = 98;
    struct Row {
        uint32_t frames;
        uint8_t set_hp; // the unit's hp set before the frames (0: left as it is)
        uint8_t hp;
        uint8_t repair_count;
    };
    const Row rows[] = {
        { 35, 0, 98, 35 },
        { 1, 0, 99, 30 },
        { 5, 0, 99, 35 },
        { 1, 0, 100, 30 },
        { 1, 0, 100, 0 }, // full: the count starts again
        { 35, 70, 70, 35 }, // as a blast leaves it, without a hit's reset
        { 1, 0, 71, 30 },
    };
    for (const Row& row : rows) {
        if (row.set_hp != 0)
            a.actors[0].hp = row.set_hp;
        run(&a, row.frames, 0);
        EXPECT_EQ(a.actors[0].hp, row.hp) << a.frames;
        EXPECT_EQ(a.actors[0].repair_count, row.repair_count) << a.frames;
    }
    EXPECT_EQ(a.state, kArenaRunning);
}

TEST(ArenaModelTest, GaugeCellsFillAndBob)
{
    // Cost 400: two cells; gauge 300: e = 300 x 7 / 400 = 5, cell 0 min(5, 3), cell 1 5 - 4.
    struct Row {
        uint32_t cost, gauge, cell, fill;
    };
    const Row rows[] = {
        { 400, 300, 0, 3 }, { 400, 300, 1, 1 }, { 400, 200, 1, 0 }, // e = 3
        { 400, 400, 1, 3 }, { 400, 400, 2, 0 }, { 300, 100, 0, 2 }, // e = 100 x 7 / 300 = 2
    };
    for (const Row& row : rows)
        EXPECT_EQ(cm_arena_gauge_fill(row.cost, row.gauge, row.cell), row.fill) << row.cost << " " << row.gauge;
    EXPECT_EQ(cm_arena_gauge_cells(401), 3u);
    EXPECT_EQ(cm_arena_gauge_cells(400), 2u);
    EXPECT_EQ(cm_arena_gauge_bob(10, 8), 2);
    EXPECT_EQ(cm_arena_gauge_bob(16, 10), 1);
    EXPECT_EQ(cm_arena_gauge_bob(17, 10), 0);
    EXPECT_EQ(cm_arena_gauge_bob(0, 31), 1); // -31 mod 32 = 1
}

// The generator from the seed 0x31527396, next(s) = (P >> 2) + ((P >> 3) & 3) with P = (4s + 2)(4s + 3) mod 2^32:
//   D1 = 666677634 (0x27BCB182): & 3 = 2, & 7 = 2, % 6 = 0, % 256 = 130, % 191 = 156
//   D2 = 1053003676 (0x3EC38F9C): & 3 = 0, & 7 = 4, % 256 = 156, % 127 = 67, % 152 = 116
//   D3 = 447769167 (0x1AB06A4F): & 7 = 7, % 6 = 3, % 191 = 36, % 127 = 60
//   D4 = 411575568 (0x18882510): % 127 = 64
//   D5 = 337591633 (0x141F3D51)
//   D6 = 634585371 (0x25D3011B): & 7 = 3
//   D7 = 1059842286 (0x3F2BE8EE): & 7 = 6
//   D8 = 460095930 (0x1B6C81BA): % 6 = 0
constexpr uint32_t kD1 = 666677634;
constexpr uint32_t kD2 = 1053003676;
constexpr uint32_t kD3 = 447769167;
constexpr uint32_t kD5 = 337591633;
constexpr uint32_t kD8 = 460095930;

TEST(ArenaModelTest, TheGeneratorFromItsSeed)
{
    EXPECT_EQ(cm_arena_next(kArenaSeed), kD1);
    EXPECT_EQ(cm_arena_next(kD1), kD2);
    EXPECT_EQ(cm_arena_next(kD2), kD3);
}

// An awake enemy at difficulty 0 takes a facing from the generator when think is 0, and again when its step is
// blocked; an aiming enemy further than a tile spreads its aim by two draws.
TEST(ArenaModelTest, WanderingAndAimingTakeTheirDrawsFromTheGenerator)
{
    Field f;
    // An awake enemy facing left (flags 3 | 8) at tile (0, 2): x 64, y 320.
    make_field(&f, 0, { { 1, 0, 2, 11, 0, 0 } });
    CombatArena& a = f.arena;
    ASSERT_EQ(cm_arena_place(&a), 1);
    a.actors[1].think = 0;
    struct Row {
        int32_t x, y;
        uint8_t facing;
        uint32_t rng;
    };
    const Row rows[] = {
        // Frame 1: think 0, facing (D1 & 3) + 1 = 3 (left); 64 - 10 = 54.
        { 54, 320, 3, kD1 },
        // Frame 2: 44 would put the left edge at -4, off the map: facing (D2 & 3) + 1 = 1, up 10.
        { 54, 310, 1, kD2 },
    };
    for (const Row& row : rows) {
        cm_arena_step(&a, 0);
        EXPECT_EQ(a.actors[1].x, row.x) << a.frames;
        EXPECT_EQ(a.actors[1].y, row.y) << a.frames;
        EXPECT_EQ(a.actors[1].facing, row.facing) << a.frames;
        EXPECT_EQ(a.rng, row.rng) << a.frames;
    }

    Field g;
    // Stage 2 (fire mode 2): an awake enemy facing left at (4, 4), its pause cut to 0. It steps to 566 and aims at
    // the unit (192, 576): dx = -374, dy = 0, m = 374 > 128, so dx += D1 % 256 - 128 = 2 (-372) and dy += D2 % 256
    // - 128 = 28. The shot is straight (372 >= 2 x 28): v = 16 x 2 = 32, vx = -372 x 32 / 372 = -32, vy = 28 x 32 /
    // 372 = 2; it starts at (566, 576) and moves once this frame.
    make_field(&g, 2, { { 1, 4, 4, 11, 0, 0 } });
    CombatArena& b = g.arena;
    ASSERT_EQ(cm_arena_place(&b), 1);
    b.actors[1].fire_wait = 0;
    cm_arena_step(&b, 0);
    EXPECT_EQ(b.actors[1].x, 566);
    EXPECT_EQ(b.shots[0].vx, -32);
    EXPECT_EQ(b.shots[0].vy, 2);
    EXPECT_EQ(b.shots[0].x, 534);
    EXPECT_EQ(b.shots[0].y, 578);
    EXPECT_EQ(b.shots[0].side, 2);
    EXPECT_EQ(b.rng, kD2);
}

// After each shot the burst counts; at the kind's burst length it starts again and the pause is the kind's pause byte
// less one. A burst length 0 pauses after every shot and a pause byte 0 gives no pause (neither wraps its u8).
TEST(ArenaModelTest, ABurstEndsInThePauseOfItsKind)
{
    struct Row {
        const char* name;
        uint8_t burst_length;
        uint8_t pause;
        uint8_t burst; // after the first shot
        uint8_t fire_wait;
    };
    const Row rows[] = {
        { "burst of one", 1, 40, 0, 39 },
        { "burst of three goes on", 3, 40, 1, 0 },
        { "pause byte 0", 1, 0, 0, 0 },
        { "burst length 0", 0, 40, 0, 39 },
        { "both 0", 0, 0, 0, 0 },
    };
    for (const Row& row : rows) {
        // The enemy of the aiming case above: awake at (4, 4) on stage 2, its starting pause cut to 0.
        Field f;
        make_field(&f, 2, { { 1, 4, 4, 11, 0, 0 } });
        CombatArena& a = f.arena;
        ASSERT_EQ(cm_arena_place(&a), 1);
        a.actors[1].fire_wait = 0;
        a.rules.kinds[1][kArenaBurst] = row.burst_length;
        a.rules.kinds[1][kArenaPause] = row.pause;
        cm_arena_step(&a, 0);
        ASSERT_EQ(a.shots[0].side, 2) << row.name;
        EXPECT_EQ(a.actors[1].burst, row.burst) << row.name;
        EXPECT_EQ(a.actors[1].fire_wait, row.fire_wait) << row.name;
    }
}

// A kill after three others drops an item of kind draw % 6 at the victim (kind 0 drops nothing); with four items
// lying nothing is drawn and the kills go on counting.
TEST(ArenaModelTest, KillsDropItemsByTheGenerator)
{
    struct Row {
        const char* name;
        uint32_t rng; // before the hit
        bool items_lying;
        uint16_t timer; // of item 0 after the frame
        uint8_t kind;
        int32_t kills;
        uint32_t rng_after;
    };
    const Row rows[] = {
        // r1 = D1, r2 = D2: damage (2 + 15 - 3) + 4 - 3 = 15 kills the hp 5 enemy; kind D3 % 6 = 3, counted down.
        { "drop", kArenaSeed, false, 599, 3, 0, kD3 },
        // No free slot: no draw; the lying items count down from 600 over the three frames.
        { "full", kArenaSeed, true, 597, 9, 4, kD2 },
        // From D5: r1 = D6, r2 = D7, damage (3 + 12) + 6 - 3 = 18; kind D8 % 6 = 0: nothing.
        { "none", kD5, false, 0, 0, 4, kD8 },
    };
    for (const Row& row : rows) {
        Field f;
        // An enemy (radius 0) at tile (2, 4): x 320, 128 right of the unit; a second one far away. Damaged to hp 5,
        // the first wakes at once and walks up along its facing, 10 a frame: y 546 on frame 3, still within 48 of the
        // shot's line (576).
        make_field(&f, 0, { { 1, 2, 4, 1, 0, 0 }, { 1, 10, 1, 1, 0, 0 } });
        CombatArena& a = f.arena;
        ASSERT_EQ(cm_arena_place(&a), 1);
        a.actors[1].hp = 5;
        a.kills_since_drop = 3;
        a.rng = row.rng;
        if (row.items_lying)
            for (CombatArenaItem& item : a.items)
                item = CombatArenaItem { 1000, 200, 600, 9 };
        // The shot tests 208, 224, then 240, 256, then 272: within 48 of 320 on frame 3.
        cm_arena_step(&a, kArenaFire);
        run(&a, 2, 0);
        EXPECT_EQ(a.actors[1].hp, 0) << row.name;
        EXPECT_EQ(a.destroyed, 1u) << row.name;
        EXPECT_EQ(a.spawned[0], 2) << row.name;
        EXPECT_EQ(a.kills_since_drop, row.kills) << row.name;
        EXPECT_EQ(a.rng, row.rng_after) << row.name;
        EXPECT_EQ(a.items[0].timer, row.timer) << row.name;
        EXPECT_EQ(a.items[0].kind, row.kind) << row.name;
        if (!row.items_lying && row.kind != 0) {
            EXPECT_EQ(a.items[0].x, 320) << row.name;
            EXPECT_EQ(a.items[0].y, 546) << row.name;
        }
        EXPECT_EQ(a.sides[0].gauge, 21) << row.name; // kind 1's kill charge 20 + 1
        EXPECT_EQ(a.state, kArenaRunning) << row.name;
    }
}

// An item under the unit is taken at the next step; each kind's effect after that frame.
TEST(ArenaModelTest, EachItemKindTakesItsEffect)
{
    struct Row {
        const char* name;
        uint8_t kind;
        uint8_t hp; // of the unit before
        uint16_t gauge; // before
        uint8_t hp_after;
        uint16_t guard;
        uint16_t gauge_after;
        uint8_t near_enemy_hp; // the enemy 256 away (32^2 = 1024 <= 1224), the one 384 away (48^2 > 1224)
        uint8_t far_enemy_hp;
        uint16_t slow_time;
    };
    const Row rows[] = {
        { "repair", 1, 50, 0, 70, 0, 0, 100, 100, 0 },
        { "repair to full", 1, 90, 0, 100, 0, 0, 100, 100, 0 }, // min(90, 80) + 20
        { "guard", 2, 100, 0, 100, 360, 0, 100, 100, 0 }, { "charge", 3, 100, 0, 100, 0, 100, 100, 100, 0 },
        { "charge to the cost", 3, 100, 150, 100, 0, 200, 100, 100, 0 }, // CO 1 costs 200
        { "blast", 4, 100, 0, 100, 0, 0, 70, 100, 0 },
        { "slow", 5, 100, 0, 100, 0, 0, 100, 100, 419 }, // 420, counted down in the same frame
    };
    for (const Row& row : rows) {
        Field f;
        make_field(&f, 0, { { 1, 3, 4, 1, 0, 0 }, { 1, 4, 4, 1, 0, 0 } });
        CombatArena& a = f.arena;
        ASSERT_EQ(cm_arena_place(&a), 1);
        a.actors[0].hp = row.hp;
        a.sides[0].gauge = row.gauge;
        a.items[2] = CombatArenaItem { 192, 576, 50, row.kind };
        cm_arena_step(&a, 0);
        EXPECT_EQ(a.items_taken, 1u) << row.name;
        EXPECT_EQ(a.items[2].timer, 0) << row.name;
        EXPECT_EQ(a.actors[0].hp, row.hp_after) << row.name;
        EXPECT_EQ(a.actors[0].guard, row.guard) << row.name;
        EXPECT_EQ(a.sides[0].gauge, row.gauge_after) << row.name;
        EXPECT_EQ(a.actors[1].hp, row.near_enemy_hp) << row.name;
        EXPECT_EQ(a.actors[1].guard, row.near_enemy_hp < 100 ? 15 : 0) << row.name;
        EXPECT_EQ(a.actors[2].hp, row.far_enemy_hp) << row.name;
        EXPECT_EQ(a.sides[1].slow_time, row.slow_time) << row.name;
    }
    // An item out of reach (97 away) counts down and goes; one within 96 on both axes is taken.
    Field f;
    make_field(&f, 0, { { 1, 10, 1, 1, 0, 0 } });
    CombatArena& a = f.arena;
    ASSERT_EQ(cm_arena_place(&a), 1);
    a.items[0] = CombatArenaItem { 192 + 97, 576, 2, 1 };
    cm_arena_step(&a, 0);
    EXPECT_EQ(a.items[0].timer, 1);
    cm_arena_step(&a, 0);
    EXPECT_EQ(a.items[0].timer, 0);
    EXPECT_EQ(a.items_taken, 0u);
    // One exactly 96 away on both axes is within reach and taken.
    a.items[1] = CombatArenaItem { 192 + 96, 576 - 96, 2, 2 };
    cm_arena_step(&a, 0);
    EXPECT_EQ(a.items[1].timer, 0);
    EXPECT_EQ(a.items_taken, 1u);
    EXPECT_EQ(a.actors[0].guard, 360);
}

// A pending blast strikes when its timer runs out: units of the other side within (dx/8)^2 + (dy/8)^2 <= 575, not
// guarded and not under CO 1's power, get 30 damage (never below 1) and a guard of 15.
TEST(ArenaModelTest, BlastsStrikeWhenTheirTimerRunsOut)
{
    struct Row {
        const char* name;
        int32_t dx; // of the blast from the unit
        uint8_t timer;
        uint8_t side;
        uint8_t hp;
        uint16_t guard;
        uint16_t power_time; // of the unit's CO 1
        uint8_t hp_after;
        uint16_t guard_after;
        uint8_t timer_after;
    };
    const Row rows[] = {
        { "hit", 0, 1, 2, 100, 0, 0, 70, 15, 0 },
        { "never destroys", 0, 1, 2, 20, 0, 0, 1, 15, 0 }, // max(20, 31) - 30
        { "edge", 191, 1, 2, 100, 0, 0, 70, 15, 0 }, // 191 / 8 = 23: 529
        { "past the edge", 192, 1, 2, 100, 0, 0, 100, 0, 0 }, // 24: 576
        { "not yet", 0, 2, 2, 100, 0, 0, 100, 0, 1 },
        { "own side", 0, 1, 1, 100, 0, 0, 100, 0, 0 },
        { "guarded", 0, 1, 2, 100, 5, 0, 100, 4, 0 },
        { "shielded", 0, 1, 2, 100, 0, 10, 100, 0, 0 },
    };
    for (const Row& row : rows) {
        Field f;
        make_field(&f, 0, { { 1, 10, 1, 1, 0, 0 } });
        CombatArena& a = f.arena;
        ASSERT_EQ(cm_arena_place(&a), 1);
        a.actors[0].hp = row.hp;
        a.actors[0].guard = row.guard;
        a.sides[0].power_time = row.power_time;
        a.blasts[5] = CombatArenaBlast { 192 + row.dx, 576, row.timer, row.side };
        cm_arena_step(&a, 0);
        EXPECT_EQ(a.actors[0].hp, row.hp_after) << row.name;
        EXPECT_EQ(a.actors[0].guard, row.guard_after) << row.name;
        EXPECT_EQ(a.blasts[5].timer, row.timer_after) << row.name;
    }
}

// CO 7's power drops 32 shells, one every four frames into the first free blast slot, at points drawn from the
// generator: anywhere on the map for the player's side, within 128 pixels of the unit for the enemy (after a
// discarded draw).
TEST(ArenaModelTest, CoSevenShellsFallAtDrawnPoints)
{
    Field f;
    make_field(&f, 0, { { 1, 10, 1, 1, 0, 0 } });
    CombatArena& a = f.arena;
    ASSERT_EQ(cm_arena_place(&a), 1);
    a.sides[0].co = 7;
    a.sides[0].gauge = 800; // 100 x (7 + 1)
    ASSERT_EQ(cm_arena_activate_power(&a, 1), 1);
    EXPECT_EQ(a.sides[0].shells, 32);
    // The map is 12 x 8: the box x 0..191, y 0..127 in 1/16 tile. The shell timer counts 1, 2, 3, 4 on frames 1..4;
    // frame 5 fires at (D1 % 191, D2 % 127) = (156, 67), so (1248, 536); frame 9 at (D3 % 191, D4 % 127) = (36, 64).
    struct Row {
        uint32_t frames;
        uint8_t shells, shell_timer;
        uint8_t timer0, timer1;
    };
    const Row rows[] = {
        { 4, 32, 4, 0, 0 },
        { 1, 31, 1, 16, 0 },
        { 4, 30, 1, 12, 16 },
    };
    for (const Row& row : rows) {
        run(&a, row.frames, 0);
        EXPECT_EQ(a.sides[0].shells, row.shells) << a.frames;
        EXPECT_EQ(a.sides[0].shell_timer, row.shell_timer) << a.frames;
        EXPECT_EQ(a.blasts[0].timer, row.timer0) << a.frames;
        EXPECT_EQ(a.blasts[1].timer, row.timer1) << a.frames;
    }
    EXPECT_EQ(a.blasts[0].x, 1248);
    EXPECT_EQ(a.blasts[0].y, 536);
    EXPECT_EQ(a.blasts[0].side, 1);
    EXPECT_EQ(a.blasts[1].x, 288);
    EXPECT_EQ(a.blasts[1].y, 512);
    EXPECT_EQ(cm_arena_power_ready(&a, 1), 0); // not while shells fall

    Field g;
    make_field(&g, 0, { { 1, 10, 1, 1, 0, 0 } });
    CombatArena& b = g.arena;
    ASSERT_EQ(cm_arena_place(&b), 1);
    b.sides[1].co = 7;
    b.sides[1].gauge = 800;
    // Started by the step itself; frame 5 fires. The unit at (192, 576) is (24, 72) in 1/16 tile: the box is x
    // 0..152, y 0..127 (72 + 128 is past the map). D1 is discarded; x = D2 % 152 = 116, y = D3 % 127 = 60.
    run(&b, 5, 0);
    EXPECT_EQ(b.sides[1].shells, 31);
    EXPECT_EQ(b.blasts[0].x, 928);
    EXPECT_EQ(b.blasts[0].y, 480);
    EXPECT_EQ(b.blasts[0].side, 2);
    EXPECT_EQ(b.rng, kD3);
}

} // namespace
} // namespace arena_model_test
