#include "tools/fixture_kit/battle_save_seeds.h"

#include "game/program/load_chain.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/rules/map_load.h"
#include "game/rules/rules_hooks.h"
#include "game/saves/battle_save.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/task_runtime.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/fuzz_seeds.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kit {

namespace {

// The file of a battle prepared on catalog map `map` as a launch of `game_kind` leaves it (player 1 current on day 2,
// the cursor at (2, 1)), as the suspend writes it; empty when the battle cannot be prepared.
Bytes native_suspend(uint32_t map, uint8_t game_kind)
{
    port_reset_modules_keeping_data();
    auto runtime = std::make_unique<TaskRuntime>();
    port_task_init(runtime.get());
    port_event_prepare();
    // The rules' services neutral, as in the game, but the presentation load, which the preparation needs.
    RulesHooks hooks = rules_neutral_hooks();
    hooks.port_native_presentation_load = port_native_presentation_load;
    rules_install_hooks(&hooks);
    const bool prepared = port_battle_prepare_direct(map) == 0;
    rules_install_hooks(nullptr);
    if (!prepared)
        return {};
    BattleState& state = *port_current_battle();
    state.rules.game_kind = game_kind;
    state.current_player = 1;
    state.day = 2;
    state.cursor_x = 2;
    state.cursor_y = 1;
    Bytes file(kBattleSaveSize, 0);
    battle_save_fill(file.data());
    byte_cursor::store_u32le(file.data() + battle_save::kCrc, battle_save_crc32(file.data(), file.size()));
    port_reset_modules_keeping_data();
    return file;
}

// The file cut to a shorter kind (1: 12,120 bytes, 2: 12,124), its kind, size and CRC set anew.
Bytes shorter_kind(const Bytes& file, uint32_t kind, uint32_t size)
{
    Bytes cut(file.begin(), file.begin() + size);
    byte_cursor::store_u32le(cut.data() + battle_save::kKind, kind);
    byte_cursor::store_u32le(cut.data() + battle_save::kFileSize, size);
    byte_cursor::store_u32le(cut.data() + battle_save::kCrc, 0);
    byte_cursor::store_u32le(cut.data() + battle_save::kCrc, battle_save_crc32(cut.data(), cut.size()));
    return cut;
}

} // namespace

int run_fuzz_seed_battle_save_command(int argc, char** argv)
{
    if (!BattleData::load()) {
        std::fprintf(stderr, "kest_fixture: the kit's battle data did not load\n");
        return 1;
    }
    struct Battle {
        const char* name;
        uint32_t map;
        uint8_t game_kind;
    };
    std::vector<FuzzSeed> seeds;
    for (const Battle& battle :
        { Battle { "versus", 1, kGameKindFreeBattle }, Battle { "war-room", 5, kGameKindWarRoom } }) {
        const Bytes file = native_suspend(battle.map, battle.game_kind);
        if (file.empty()) {
            std::fprintf(stderr, "kest_fixture: the battle on map %u cannot be prepared\n", battle.map);
            return 1;
        }
        const std::string name = battle.name;
        seeds.push_back({ name + ".save", file });
        seeds.push_back({ name + "-kind1.save", shorter_kind(file, 1, kBattleSaveSizeKind1) });
        seeds.push_back({ name + "-kind2.save", shorter_kind(file, 2, kBattleSaveSizeKind2) });
    }
    Bytes stale = seeds[0].bytes;
    stale[battle_save::kDay] ^= 1;
    seeds.push_back({ "versus-stale-crc.save", stale });
    return write_fuzz_seeds("fuzz-seed-battle-save", argc, argv, seeds);
}

} // namespace kit
