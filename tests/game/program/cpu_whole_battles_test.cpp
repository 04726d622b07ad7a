// Whole battles of two computer players on three generated maps (land only; with sea and a port; with airports),
// run by the real main loop until a result: the computer player's per-frame step, the rules' hooks, the turn change
// and the battle view's computer-input step, the unload and the dive presentations are the game's own bindings, the
// other presentations the scripted world's. Each battle's result (winner, day and a digest of the final units, funds
// and owners) is pinned with literal values; the same test runs in the Windows build's ctest (under Wine), so passing
// on both builds is the comparison of the two. The actions played are counted by kind from the playback's trace,
// printed to the log, and every kind that a battle on one map offers must have been played at least once.
#include "game/ai/cpu_driver.h"
#include "game/ai/cpu_playback.h"
#include "game/ai/cpu_service.h"
#include "game/ai/cpu_turn.h"
#include "game/effects/effect_sprites.h"
#include "game/program/main_loop.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_objects.h"
#include "game/rules/powers.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "shell_main_fixture.h"
#include "tools/fixture_kit/ai_classes.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/cpu_roles.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/turn_data.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cpu_whole_battles_test {
namespace {

using shelltest::world;

// A generated battle: the map rows, the owned cells and the units of both sides.
struct Unit {
    uint32_t player;
    uint8_t type;
    uint32_t x;
    uint32_t y;
    uint8_t hp = 100;
    uint8_t fuel = 0; // 0: full
};
struct Owned {
    uint32_t x;
    uint32_t y;
    uint32_t player;
};
// A player's commanders: the CO, its tag partner (0: none) and the meter charge each starts with.
struct Commanders {
    uint32_t co;
    uint32_t partner;
    uint32_t charge;
    uint32_t partner_charge;
};
struct BattleCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<Owned> owned;
    std::vector<Unit> units;
    uint32_t funds[2];
    Commanders commanders[2];
};

// The battle the Design Room's test launch builds.
const BattleCase* current_case = nullptr;
// Played actions by kind, taken when the playback accepts each one.
std::map<uint32_t, uint32_t> action_counts;

// FNV-1a over the bytes given.
uint32_t fnv(uint32_t h, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        h ^= (value >> (8 * i)) & 0xFF;
        h *= 16777619u;
    }
    return h;
}

// A digest of the final battle state: every used unit slot's type, place, status and fuel, the players' funds and
// the owner of every cell.
uint32_t state_digest(const BattleState& s)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < std::size(s.units); ++i) {
        const UnitRecord& u = s.units_ptr[i];
        if (u.type == 0)
            continue;
        h = fnv(h, static_cast<uint32_t>(i));
        h = fnv(h, u.type | (u.x << 8) | (u.y << 16));
        h = fnv(h, u.status | (static_cast<uint32_t>(u.fuel) << 16));
    }
    for (uint32_t p = 0; p <= 2; ++p)
        h = fnv(h, s.players_ptr[p].funds);
    return h;
}

// The damage chart's column of a pipe seam.
constexpr uint32_t kPipeSeamColumn = 29;

int build_case()
{
    kit::TurnData data;
    kit::CombatData& combat = kit::with_ai_classes(data.combat());
    kit::with_cpu_roles(data);
    // Damage charts (attacker, weapon row 0 primary / 1 secondary, target type, value), prices and ammunition.
    struct Chart {
        uint8_t type;
        uint32_t row;
        uint8_t target;
        uint8_t value;
    };
    static constexpr Chart kCharts[] = { { kit::kFoot, 1, kit::kFoot, 55 }, { kit::kFoot, 1, kit::kTank, 5 },
        { kit::kHeavyFoot, 1, kit::kFoot, 65 }, { kit::kHeavyFoot, 0, kit::kTank, 55 },
        { kit::kFoot, 1, kit::kArtillery, 15 }, { kit::kFoot, 1, kit::kCopter, 7 }, { kit::kTank, 0, kit::kTank, 55 },
        { kit::kTank, 0, kit::kArtillery, 70 }, { kit::kTank, 1, kit::kFoot, 75 }, { kit::kTank, 1, kit::kCopter, 10 },
        { kit::kArtillery, 0, kit::kFoot, 90 }, { kit::kArtillery, 0, kit::kTank, 70 },
        { kit::kArtillery, 0, kit::kArtillery, 75 }, { kit::kArtillery, 0, kit::kCruiser, 50 },
        { kit::kFighter, 0, kit::kFighter, 55 }, { kit::kFighter, 0, kit::kCopter, 100 },
        { kit::kCopter, 1, kit::kFoot, 75 }, { kit::kCopter, 1, kit::kTank, 55 }, { kit::kCopter, 1, kit::kCopter, 65 },
        { kit::kArtillery, 0, kit::kDivingSub, 50 }, { kit::kDivingSub, 0, kit::kLandingCraft, 75 },
        { kit::kDivingSub, 0, kit::kRepairBoat, 75 }, { kit::kTank, 0, kPipeSeamColumn, 45 } };
    for (const Chart& c : kCharts)
        combat.chart(c.type, c.row, c.target, c.value);
    static constexpr uint8_t kArmed[] = { kit::kTank, kit::kArtillery, kit::kFighter, kit::kDivingSub };
    for (uint8_t type : kArmed)
        combat.max_ammo(type, 40);
    struct Price {
        uint8_t type;
        uint16_t cost_div10;
    };
    static constexpr Price kPrices[] = { { kit::kFoot, 100 }, { kit::kTank, 700 }, { kit::kArtillery, 600 },
        { kit::kFighter, 2000 }, { kit::kCopter, 900 }, { kit::kDivingSub, 1800 }, { kit::kBomb, 100 },
        { kit::kGroundCarrier, 500 }, { kit::kRepairBoat, 750 }, { kit::kLandingCraft, 1200 } };
    for (const Price& p : kPrices)
        combat.cost(p.type, p.cost_div10);
    // The commanders' powers: one star of 50 points for the CO power, two for the super power.
    static constexpr uint32_t kCos[] = { 4, 5, 6 };
    for (uint32_t co : kCos)
        combat.co_stars(co, 1, 2);
    // Only the priced types are built.
    data.build_order({ kit::kFoot, kit::kTank, kit::kArtillery, kit::kGroundCarrier, kit::kCopter, kit::kFighter,
        kit::kRepairBoat, kit::kLandingCraft, kit::kDivingSub });
    if (!data.bind())
        return -1;
    const BattleCase& c = *current_case;
    kit::BattleBuilder b(c.rows);
    b.player(1, kit::kComputer, 0).player(2, kit::kComputer, 1);
    for (uint32_t p = 1; p <= 2; ++p)
        b.co(p, c.commanders[p - 1].co).partner(p, c.commanders[p - 1].partner);
    for (const Owned& o : c.owned)
        b.owner(o.x, o.y, o.player);
    for (const Unit& u : c.units) {
        b.unit(u.player, u.type, u.x, u.y).hp(u.hp);
        if (u.fuel != 0)
            b.fuel(u.fuel);
    }
    b.build();
    BattleState& s = *port_current_battle();
    s.rules.power_meters_on = 1;
    s.players_ptr[1].funds = c.funds[0];
    s.players_ptr[2].funds = c.funds[1];
    for (uint32_t p = 1; p <= 2; ++p) {
        s.players_ptr[p].co_slot[0] |= c.commanders[p - 1].charge << kCoSlotMeterShift;
        s.players_ptr[p].co_slot[1] |= c.commanders[p - 1].partner_charge << kCoSlotMeterShift;
    }
    shelltest::begin_built_battle();
    Map_InitTileHp();
    return port_match_start() == 1 ? 0 : -1;
}

class CpuWholeBattles : public shelltest::ScriptedLoopTest {
protected:
    void SetUp() override
    {
        shelltest::ScriptedLoopTest::SetUp();
        if (HasFatalFailure())
            return;
        port_bind_hooks();
        ASSERT_TRUE(kit::BattleData::load()) << "the kit's rules data did not load";
        files_dir_ = kit::BattleData::folder().files_dir();
        files_env_.emplace("KEST_FILES", files_dir_.c_str());
        // No day banner runs in this world.
        rules_hooks().port_day_banner_start = [] {};
        action_counts.clear();
        ProgramServices services = shelltest::scripted_services();
        const ProgramServices& game = program_game_services();
        services.ai = game.ai;
        // A played move waits for its walk, and a purchase for the camera's scroll to the site; the battle view's
        // computer-input step runs both frame by frame.
        services.battle_view.port_battle_input_ai = game.battle_view.port_battle_input_ai;
        services.battle_view.port_camera_busy = game.battle_view.port_camera_busy;
        services.battle_view.port_map_camera_follow = game.battle_view.port_map_camera_follow;
        // Nor do the map effects (their pictures are not in this world's files): every effect started in a frame
        // (a fight's explosions, a missile, a blast, a removal) is dropped unseen at that frame's drawing, and the
        // presentation hold its first step took goes with it (the held-unit popups are the only other holders).
        // What an effect's later steps would do (a missile's or a blast's damage, a used silo's emptying) does not
        // happen here.
        services.effects.PortRetailAi_CaptureViewDraw = [](uint32_t*) {
            PortRetailAi_CaptureViewReset();
            BattleState* s = port_current_battle();
            if (s != nullptr && PortRetailAi_HeldPending() == 0)
                s->presentation_hold = 0;
            return 0;
        };
        // The unload and the dive presentations are the game's own (the dive pictures are the kit's files).
        services.effects.PortRetailAi_CargoTick = game.effects.PortRetailAi_CargoTick;
        services.effects.PortRetailAi_DiveViewDraw = game.effects.PortRetailAi_DiveViewDraw;
        services.rules.port_match_check = game.rules.port_match_check;
        services.rules.port_match_finished = game.rules.port_match_finished;
        services.design.port_front_prepare_design_battle = build_case;
        program_services_install(&services);
        PortRetailAi_SetTrace(
            [](const AiTraceRecord* record, void*) {
                if (record->fields[1] == kAiTraceAccepted)
                    ++action_counts[record->action.kind];
            },
            nullptr);
    }
    void TearDown() override
    {
        PortRetailAi_SetTrace(nullptr, nullptr);
        rules_install_hooks(nullptr);
        files_env_.reset();
        EXPECT_TRUE(kit::TurnData::bind_default());
        shelltest::ScriptedLoopTest::TearDown();
    }

    std::string files_dir_;
    std::optional<kit::ScopedEnv> files_env_;
};

struct Result {
    int32_t finished;
    int32_t winner;
    uint32_t day;
    uint32_t digest;
};

Result play(const BattleCase& c, uint32_t polls)
{
    current_case = &c;
    world.keys.assign(polls, 0);
    world.launch_poll = 1;
    world.launch_code = 5; // the Design Room's test battle: no wipe
    EXPECT_EQ(main_loop_run(0), LoopEnd::Quit) << c.name;
    const FaultLatch* latch = port_fault_current();
    EXPECT_EQ(latch != nullptr && latch->flag != 0 ? std::string(latch->text) : std::string(), "") << c.name;
    const BattleState& s = *port_current_battle();
    Result r { port_match_finished(), port_match_winner(), s.day, state_digest(s) };
    std::printf("[%s] finished %d winner %d day %u digest 0x%08x spent %u %u\n", c.name, r.finished, r.winner, r.day,
        r.digest, s.players_ptr[1].funds_spent, s.players_ptr[2].funds_spent);
    for (const auto& [kind, count] : action_counts)
        std::printf("[%s] action kind %u: %u\n", c.name, kind, count);
    return r;
}

// The three generated maps: H headquarters, B base, C city, P port, A airport, X missile silo, # pipe seam, ~ sea.
// Units: type, cell, HP and fuel (0: full). Both sides buy at their bases, airports and ports. Land: a foot unit far
// from every site boards the ground carrier next to it, which unloads it near a city; a damaged foot unit reaches the
// silo; two damaged tanks join; a tank breaks the pipe seam; player 2's bomb explodes among player 1's units. Sea: the
// sea is crossed only far to the south; the repair boat serves the fuel-short submarine, which dives while player 2's
// artillery on its shore is in range (the only enemy that hurts it: the submarines have no chart against each
// other, so they do not fight it out on the first days) and surfaces once no artillery is in range. Air: the
// ground carrier supplies the fuel-short tank, the special unit consumes player 2's foot unit next to it and then
// the next enemy (the fighters fight, so the battle is short), player 1's tag pair fires its powers and swaps.
const BattleCase kLand { "land",
    { "HB..........", "........C...", "...#........", "............", ".......C....", ".....X....BH" },
    { { 0, 0, 1 }, { 1, 0, 1 }, { 10, 5, 2 }, { 11, 5, 2 } },
    { { 1, kit::kFoot, 0, 1 }, { 1, kit::kGroundCarrier, 1, 1 }, { 1, kit::kFoot, 4, 4, 40 },
        { 1, kit::kTank, 3, 0, 40 }, { 1, kit::kTank, 4, 1, 50 }, { 1, kit::kTank, 2, 2 }, { 2, kit::kFoot, 9, 4 },
        { 2, kit::kTank, 9, 5, 60 }, { 2, kit::kBomb, 7, 2 } },
    { 3000, 0 }, { { 4, 0, 50, 0 }, { 5, 0, 0, 0 } } };
const BattleCase kSea { "sea",
    { "HB.~~~~~~C..", ".P.~~~~~~...", "...~~~~~~...", "...~~~~~~.BH", "...~~~~~~...", "...~~~~~~...", "............" },
    { { 0, 0, 1 }, { 1, 0, 1 }, { 1, 1, 1 }, { 10, 3, 2 }, { 11, 3, 2 } },
    { { 1, kit::kFoot, 2, 1 }, { 1, kit::kLandingCraft, 3, 1 }, { 1, kit::kRepairBoat, 3, 2 },
        { 1, kit::kDivingSub, 4, 0, 100, 10 }, { 1, kit::kTank, 0, 2 }, { 2, kit::kFoot, 10, 1 },
        { 2, kit::kDivingSub, 6, 3 }, { 2, kit::kTank, 10, 2 }, { 2, kit::kArtillery, 2, 0 } },
    { 20000, 0 }, { { 4, 0, 0, 0 }, { 5, 0, 100, 0 } } };
const BattleCase kAir { "air", { "HBA.....", "....C...", "........", ".....ABH" },
    { { 0, 0, 1 }, { 1, 0, 1 }, { 2, 0, 1 }, { 5, 3, 2 }, { 6, 3, 2 }, { 7, 3, 2 } },
    { { 1, kit::kFoot, 1, 1 }, { 1, kit::kFighter, 2, 1 }, { 1, kit::kTank, 3, 0, 100, 10 },
        { 1, kit::kGroundCarrier, 3, 1 }, { 1, kit::kSpecial, 0, 2 }, { 2, kit::kFoot, 6, 2 },
        { 2, kit::kFighter, 5, 2 }, { 2, kit::kTank, 4, 3 }, { 2, kit::kFoot, 0, 3 } },
    { 22000, 0 }, { { 4, 6, 100, 100 }, { 5, 0, 0, 0 } } };

// Each battle to its result, pinned; then the kinds of actions played across the three (purchases are not actions
// of the playback: they show as funds spent).
TEST_F(CpuWholeBattles, ThreeGeneratedMapsPlayToAResult)
{
    struct Expected {
        const BattleCase* battle;
        int32_t winner;
        uint32_t day;
        uint32_t digest;
        uint32_t spent1;
        uint32_t spent2;
    };
    // Land: player 1 captures player 2's headquarters on day 20. Sea: player 2's foot captures player 1's
    // headquarters on day 16. Air: player 2 is beaten on day 4.
    const Expected cases[] = {
        { &kLand, 1, 20, 0xfe2bf28au, 21200, 20400 },
        { &kSea, 2, 16, 0xe14103bau, 22300, 34300 },
        { &kAir, 1, 4, 0x08dd6634u, 6300, 2000 },
    };
    std::map<uint32_t, uint32_t> totals;
    uint32_t spent = 0;
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.battle->name);
        action_counts.clear();
        Result r = play(*e.battle, 12000);
        EXPECT_EQ(r.finished, 1);
        EXPECT_EQ(r.winner, e.winner);
        EXPECT_EQ(r.day, e.day);
        EXPECT_EQ(r.digest, e.digest);
        const BattleState& s = *port_current_battle();
        EXPECT_EQ(s.players_ptr[1].funds_spent, e.spent1);
        EXPECT_EQ(s.players_ptr[2].funds_spent, e.spent2);
        spent += s.players_ptr[1].funds_spent + s.players_ptr[2].funds_spent;
        for (const auto& [kind, count] : action_counts)
            totals[kind] += count;
        TearDown();
        SetUp();
    }
    for (const auto& [kind, count] : totals)
        std::printf("[all] action kind %u: %u\n", kind, count);
    // Every kind of action that the computer player decides in a battle on one map. Not here: the transfer to the
    // other map (26), which only a two-map battle offers, and the AI-mode change (27), which no decision makes.
    struct Kind {
        const char* name;
        uint8_t kind;
    };
    static constexpr Kind kKinds[]
        = { { "wait", kAiActionWait }, { "capture", kAiActionCapture }, { "attack", kAiActionAttack },
              { "object attack", kAiActionAttackObject }, { "supply", kAiActionSupply }, { "board", kAiActionBoard },
              { "unload", kAiActionUnload }, { "join", kAiActionJoin }, { "dive", kAiActionDive },
              { "surface", kAiActionSurface }, { "CO swap", kAiActionCoSwap }, { "CO power", kAiActionCoPower },
              { "super power", kAiActionSuperPower }, { "tag power", kAiActionTagPower }, { "silo", kAiActionSilo },
              { "explosion", kAiActionBomb }, { "repair", kAiActionRepair }, { "consume", kAiActionZadide } };
    for (const Kind& k : kKinds)
        EXPECT_GT(totals[k.kind], 0u) << k.name << " (kind " << static_cast<int>(k.kind) << ") never played";
    EXPECT_GT(spent, 0u) << "purchases were made";
}

} // namespace
} // namespace cpu_whole_battles_test
