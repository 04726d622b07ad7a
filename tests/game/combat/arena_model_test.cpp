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

} // namespace
} // namespace arena_model_test
