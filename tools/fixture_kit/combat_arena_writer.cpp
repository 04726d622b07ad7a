/*
 * Builds a small invented set of arena rules in memory and turns it into the fixed binary layout.
 * The builder's fields stay open to editing between combat_arena() and bytes(), which is how the
 * fuzz command makes its damaged files: it takes a fresh valid arena, spoils one value and
 * serialises it. Nothing is checked on the way out, so a bad value reaches the file as given.
 */
#include "tools/fixture_kit/combat_arena_writer.h"

#include "tools/fixture_kit/fuzz_seeds.h"

namespace kit {

namespace {

constexpr size_t kArenaWriterSpawns = 31;
constexpr uint32_t kArenaWriterSea = 7;

} // namespace

Bytes CombatArenaBuilder::bytes() const
{
    ByteWriter out;
    out.text(magic);
    for (const auto& row : speed)
        for (uint8_t value : row)
            out.u8(value);
    for (const auto& row : kinds)
        for (uint8_t value : row)
            out.u8(value);
    for (uint32_t k = 0; k < 8; ++k)
        out.u16(power_cost[k]).u16(power_time[k]);
    for (const CombatArenaStage& stage : stages) {
        // Spawns past the 31st are dropped, which keeps each stage record at 5 + 31 * 6 = 191
        // bytes.
        const size_t written = stage.spawns.size() < kArenaWriterSpawns ? stage.spawns.size() : kArenaWriterSpawns;
        // A count of 0 or above is written as it stands, even when it disagrees with the records
        // that follow; -1 gives the number really written.
        out.u8(stage.time_limit)
            .u8(stage.max_enemies)
            .u8(stage.fire_mode)
            .u8(stage.enemy_co)
            .u8(stage.count >= 0 ? static_cast<uint32_t>(stage.count) : static_cast<uint32_t>(written));
        for (size_t i = 0; i < written; ++i)
            for (uint8_t value : stage.spawns[i])
                out.u8(value);
        out.fill(6 * (kArenaWriterSpawns - written));
    }
    return out.take();
}

CombatArenaBuilder combat_arena()
{
    CombatArenaBuilder arena;
    for (uint32_t k = 0; k < 6; ++k) {
        // Terrain 0 is skipped and keeps the zero of the member initialiser.
        for (uint32_t t = 1; t < 23; ++t)
            arena.speed[k][t] = t == kArenaWriterSea ? 0 : static_cast<uint8_t>(8 + 2 * k);
        uint8_t* row = arena.kinds[k];
        row[0] = static_cast<uint8_t>(60 + k);
        row[2] = static_cast<uint8_t>(20 + k);
        row[3] = 30;
        row[4] = 2;
        row[5] = 2;
        row[6] = 40;
        // Fills bytes 7..12, one per target kind; bytes 1, 13..16 and 19 of the row stay zero.
        for (uint32_t target = 0; target < 6; ++target)
            row[7 + target] = static_cast<uint8_t>(10 + 5 * k);
        row[17] = static_cast<uint8_t>(5 + k);
        row[18] = static_cast<uint8_t>(20 + k);
    }
    for (uint32_t k = 1; k < 8; ++k) {
        arena.power_cost[k] = static_cast<uint16_t>(100 * (k + 1));
        arena.power_time[k] = 300;
    }
    for (uint32_t s = 0; s < 6; ++s) {
        CombatArenaStage& stage = arena.stages[s];
        stage.time_limit = static_cast<uint8_t>(s);
        stage.max_enemies = static_cast<uint8_t>(2 + s);
        stage.fire_mode = static_cast<uint8_t>(s % 3);
        stage.enemy_co = static_cast<uint8_t>(s);
        const uint32_t count = s == 5 ? 31 : s + 1;
        // On stage 5, spawn 30 becomes kind 1 at tile (8, 5), facing 3, group 0.
        for (uint32_t i = 0; i < count; ++i)
            stage.spawns.push_back({ static_cast<uint8_t>(1 + i % 5), static_cast<uint8_t>(2 + i % 12),
                static_cast<uint8_t>(3 + i / 12), static_cast<uint8_t>(1 + i % 4), 3, static_cast<uint8_t>(i % 3) });
    }
    return arena;
}

int run_fuzz_seed_combat_arena_command(int argc, char** argv)
{
    Bytes long_file = combat_arena().bytes();
    long_file.push_back(0);
    CombatArenaBuilder bad_kind = combat_arena();
    // Stage 1 has two spawns, so index 1 exists; kind 6 is one past the six rows of the kind
    // table.
    bad_kind.stages[1].spawns[1][0] = 6;
    CombatArenaBuilder many_enemies = combat_arena();
    many_enemies.stages[0].max_enemies = 16;
    CombatArenaBuilder no_spawn = combat_arena();
    // The five spawn records are still written, so the count alone changes and the file keeps its
    // length.
    no_spawn.stages[4].count = 0;
    CombatArenaBuilder magic = combat_arena();
    magic.magic = "KESTCM01";
    return write_fuzz_seeds("fuzz-seed-combat-arena", argc, argv,
        {
            { "valid.bin", combat_arena().bytes() },
            { "long.bin", long_file },
            { "spawn-kind-6.bin", bad_kind.bytes() },
            { "enemies-16.bin", many_enemies.bytes() },
            { "no-spawn.bin", no_spawn.bytes() },
            { "wrong-magic.bin", magic.bytes() },
        });
}

} // namespace kit
