// Fuzzes the Combat mode's two readers of outside bytes and runs an accepted input into an arena of the kit's stage
// (its terrain table and stage 0's rules). The first input byte picks the form: 0, the rest is the 24-byte
// checkpoint stored in the save (zero-filled when shorter), read by the saves' check and the Continue entry's
// decode; 1, the rest is a stage map file ("combat/%03x", LZ77); 2, the rest is a stage map as decoded (sealed into
// an LZ77 stream of literals here, so that the map checks are reached without the compression's work).
//
// A refused input changes nothing. An accepted checkpoint holds 1..20 units of shop kinds whose prices and the budget
// left make 20,000, a CO of 0..6, a stage of 1..5, a difficulty of 0..2 and a lost mask that leaves a unit, and
// encodes back to a checkpoint that decodes to the same army. An accepted map has 1..1,288 cells of ids below 1,024.
#include "fuzz/fuzz_require.h"
#include "game/combat/arena_model.h"
#include "game/combat/arena_rules.h"
#include "game/combat/combat_art.h"
#include "game/combat/combat_screen.h"
#include "game/combat/combat_setup.h"
#include "tools/fixture_kit/combat_arena_writer.h"
#include "tools/fixture_kit/combat_screen_art.h"
#include "tools/fixture_kit/lz77_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Frames an arena runs after an accepted input: long enough for the first spawns and shots.
constexpr uint32_t kArenaFrames = 48;

// The kit's stage map, terrain table, stage 0's rules and a ready army, made once.
struct KitStage {
    CombatMap map;
    uint8_t terrain[kArenaTerrainBytes];
    CombatArenaRules rules;
    CombatSetup army;
};

const KitStage& kit_stage()
{
    static const KitStage stage = [] {
        KitStage made {};
        const kit::Bytes map = kit::combat_stage_map();
        fuzz_require(port_cm_map_decode(&made.map, map.data(), map.size()) == 1);
        const kit::Bytes terrain = kit::combat_terrain_table();
        fuzz_require(terrain.size() == kArenaTerrainBytes);
        std::memcpy(made.terrain, terrain.data(), kArenaTerrainBytes);
        const kit::Bytes rules = kit::combat_arena().bytes();
        fuzz_require(cm_arena_rules_decode(&made.rules, rules.data(), rules.size(), 0) == 1);
        port_cm_reset(&made.army);
        fuzz_require(port_cm_buy(&made.army, 0) == 1 && port_cm_buy(&made.army, 2) == 1);
        return made;
    }();
    return stage;
}

// Runs an arena of `map` and `army` with the roster entries of `lost` used up: placing the first free unit and
// steering it with the input's bytes.
void run_arena(const CombatMap& map, const CombatSetup& army, uint32_t lost, const uint8_t* steer, size_t size)
{
    const KitStage& stage = kit_stage();
    auto arena = std::make_unique<CombatArena>();
    if (cm_arena_init(arena.get(), &map, stage.terrain, &stage.rules, &army) == 0)
        return;
    fuzz_require(arena->roster_count == army.count && arena->hq_x < (map.size & 0xFF) && arena->hq_y < (map.size >> 8));
    uint32_t first = arena->roster_count;
    for (uint32_t i = 0; i < arena->roster_count; ++i) {
        arena->used[i] = static_cast<uint8_t>(lost >> i & 1u);
        if (arena->used[i] == 0 && first == arena->roster_count)
            first = i;
    }
    fuzz_require(first < arena->roster_count);
    arena->selected = static_cast<uint8_t>(first);
    cm_arena_place(arena.get());
    for (uint32_t frame = 0; frame < kArenaFrames; ++frame)
        cm_arena_step(arena.get(), size == 0 ? 0 : steer[frame % size]);
}

void fuzz_checkpoint(const uint8_t* data, size_t size)
{
    uint8_t bytes[kCombatCheckpointBytes] = {};
    std::memcpy(bytes, data, size < sizeof(bytes) ? size : sizeof(bytes));
    CombatSetup army;
    std::memset(&army, 0xA5, sizeof(army));
    const CombatSetup before = army;
    uint32_t stage = 99;
    uint32_t difficulty = 99;
    uint32_t lost = 0xA5A5A5A5u;
    const int valid = port_cm_checkpoint_valid(bytes);
    const int decoded = port_cm_checkpoint_decode(&army, &stage, &difficulty, &lost, bytes);
    fuzz_require(valid == decoded);
    if (decoded == 0) {
        fuzz_require(
            std::memcmp(&army, &before, sizeof(army)) == 0 && stage == 99 && difficulty == 99 && lost == 0xA5A5A5A5u);
        return;
    }
    fuzz_require(port_cm_ready(&army) == 1 && stage >= 1 && stage <= 5 && difficulty <= 2);
    const uint32_t all = (1u << army.count) - 1;
    fuzz_require((lost & ~all) == 0 && lost != all);
    uint8_t again[kCombatCheckpointBytes];
    fuzz_require(port_cm_checkpoint_encode(again, &army, stage, difficulty, lost) == 1);
    CombatSetup back {};
    uint32_t stage_back = 0;
    uint32_t difficulty_back = 0;
    uint32_t lost_back = 0;
    fuzz_require(port_cm_checkpoint_decode(&back, &stage_back, &difficulty_back, &lost_back, again) == 1);
    fuzz_require(std::memcmp(&back, &army, sizeof(army)) == 0 && stage_back == stage && difficulty_back == difficulty
        && lost_back == lost);
    run_arena(kit_stage().map, army, lost, bytes, sizeof(bytes));
}

void fuzz_map(const uint8_t* file, size_t size, const uint8_t* steer, size_t steer_size)
{
    auto map = std::make_unique<CombatMap>();
    std::memset(map.get(), 0xA5, sizeof(CombatMap));
    if (cm_stage_map_decode(file, size, map.get()) == 0) {
        for (size_t at = 0; at < sizeof(CombatMap); ++at)
            fuzz_require(reinterpret_cast<const uint8_t*>(map.get())[at] == 0xA5);
        return;
    }
    const uint32_t width = map->size & 0xFF;
    const uint32_t height = map->size >> 8;
    fuzz_require(width >= 1 && height >= 1 && width * height <= kCombatMapCells);
    for (uint32_t cell = 0; cell < kCombatMapCells; ++cell)
        fuzz_require(cell < width * height ? map->cells[cell] < kArenaTerrainBytes : map->cells[cell] == 0);
    run_arena(*map, kit_stage().army, 0, steer, steer_size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t* rest = data + 1;
    const size_t length = size - 1;
    switch (data[0]) {
    case 0: fuzz_checkpoint(rest, length); break;
    case 1: fuzz_map(rest, length, rest, length); break;
    case 2: {
        // The decoded map sealed as a stream of literals: header 0x10 and the size, then flag bytes of 0.
        if (length > kCmMapFileBytes)
            break;
        const kit::Bytes plain(rest, rest + length);
        const kit::Bytes stream = kit::Lz77Writer(static_cast<uint32_t>(length)).literals(plain).take();
        fuzz_map(stream.data(), stream.size(), rest, length);
        break;
    }
    default: break;
    }
    return 0;
}
