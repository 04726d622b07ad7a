// Missiles and bombs: the silo emptied by a launch, the fall's length, the damage around the impact with its cut
// and the spared invaders, and the starters' refusals.
#include "game/effects/capture_view.h"
#include "game/effects/effect_files.h"
#include "game/effects/effect_files_tables.h"
#include "game/effects/effect_scripts.h"
#include "game/effects/effect_sprites.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/missile_effects.h"
#include "game/effects/sprite_anim.h"
#include "game/effects/tile_effects.h"
#include "game/rules/play_records.h"
#include "tests/game/rules/combat_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/blast_scripts.h"
#include "tools/fixture_kit/combat_data.h"
#include "tools/fixture_kit/effect_anim_writer.h"
#include "tools/fixture_kit/effect_writer.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/obj_cells.h"
#include "tools/fixture_kit/object_data.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace missile_effects_test {
namespace {

// A script that keeps a task alive.
const TaskCommand kHoldScript[] = {
    { kTaskOpWaitFrames, 100, nullptr },
    { kTaskOpEnd, 0, nullptr },
};

// The skill that cuts silo damage by 10.
constexpr uint32_t kSiloSkill = 42;

// A per-frame callback that marks a task as waiting on its update.
int waiting(TaskRecord* task)
{
    (void)task;
    return 0;
}

class MissileEffectsTest : public combat_test::Fixture<> {
protected:
    void SetUp() override
    {
        combat_test::Fixture<>::SetUp();
        kit::ObjectData::bind();
        // The missile animation data that the explosions play, as the game's blastfx.bin holds it (short animations
        // that end), in place of the rules data's filler; the other loaded effect data stays as it is.
        std::memcpy(keptAnimations, PortBlast_data_0213dd38, sizeof(keptAnimations));
        kit::EffectFileWriter blastfx("blastfx.bin");
        kit::playable_blastfx_scripts(blastfx);
        const kit::Bytes& animations = blastfx.block("data_0213dd38");
        ASSERT_EQ(animations.size(), sizeof(PortBlast_data_0213dd38));
        std::memcpy(PortBlast_data_0213dd38, animations.data(), animations.size());
    }
    void TearDown() override
    {
        for (TaskRecord* child = PortCapture_Root()->first_child; child != nullptr;
             child = PortCapture_Root()->first_child)
            Task_Destroy(child);
        kit::ObjectData::clear();
        std::memcpy(PortBlast_data_0213dd38, keptAnimations, sizeof(keptAnimations));
        combat_test::Fixture<>::TearDown();
    }
    void build_battle(kit::BattleBuilder& battle) { build(kit::CombatData(), battle); }
    // The loaded missile animations, put back after each test.
    uint8_t keptAnimations[sizeof(PortBlast_data_0213dd38)] {};
    uint32_t index(int32_t x, int32_t y) { return state().map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x); }
    template <class T> TaskRecord* task_with(const T& data)
    {
        TaskRecord* task = Task_Create(kHoldScript, 0);
        std::memcpy(task->user, &data, sizeof(data));
        return task;
    }
};

TEST_F(MissileEffectsTest, ALaunchEmptiesALoadedSiloOnly)
{
    kit::BattleBuilder battle({ "X.X", "..." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    build_battle(battle);
    state().map_grid_ptr->tile_codes[index(0, 0)] = kSiloLoadedCode;
    state().map_grid_ptr->tile_codes[index(2, 0)] = 385;
    const uint8_t other_attribute = state().map_grid_ptr->terrain[index(2, 0)];

    PortBlast_SiloMissile_Launch(0, 0, nullptr);
    EXPECT_EQ(state().map_grid_ptr->tile_codes[index(0, 0)], 416);
    EXPECT_EQ(state().map_grid_ptr->terrain[index(0, 0)], 18);

    PortBlast_SiloMissile_Launch(2, 0, nullptr);
    EXPECT_EQ(state().map_grid_ptr->tile_codes[index(2, 0)], 385);
    EXPECT_EQ(state().map_grid_ptr->terrain[index(2, 0)], other_attribute);
}

TEST_F(MissileEffectsTest, ASiloMissileLeavesANeighbourAtOneHpAndTheSkillCutsIt)
{
    kit::BattleBuilder battle({ ".....", ".....", "....." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).skill(2, kSiloSkill);
    battle.unit(1, kit::kTank, 1, 1).hp(20); // left of the impact
    battle.unit(2, kit::kTank, 3, 1).hp(35); // right of it, owner with the skill: 35 - (30 - 10)
    battle.unit(1, kit::kTank, 3, 2).hp(50); // diagonal: outside the area
    build_battle(battle);

    PortBlast_DamageAround(2, 1, kSiloDamage, 0);
    EXPECT_EQ(hp(battle.slot(0)), 1);
    EXPECT_EQ(hp(battle.slot(1)), 15);
    EXPECT_EQ(hp(battle.slot(2)), 50);
}

TEST_F(MissileEffectsTest, AScriptedMissileSparesTheInvaders)
{
    kit::BattleBuilder battle({ "...", "...", "..." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    battle.unit(2, kit::kTank, 1, 1).hp(100); // the invader on the impact cell
    battle.unit(1, kit::kTank, 1, 0).hp(100);
    build_battle(battle);
    state().players_ptr[2].army = 5;
    state().players_ptr[2].colour_slot = 1;
    state().players_ptr[1].colour_slot = 5; // army 1 on colour slot 5 is not spared

    PortBlast_DamageAround(1, 1, 40, 1);
    EXPECT_EQ(hp(battle.slot(0)), 100);
    EXPECT_EQ(hp(battle.slot(1)), 60);

    // Without sparing the invader is hit too.
    PortBlast_DamageAround(1, 1, 40, 0);
    EXPECT_EQ(hp(battle.slot(0)), 60);
}

// The black bomb's blast hits every unit within 3 cells of (3, 3), its own cell included, by the damage (keeping at
// least 1 HP), whoever owns it; units 4 cells away are spared.
TEST_F(MissileEffectsTest, TheBlackBombHitsEveryUnitWithinThreeCells)
{
    kit::BattleBuilder battle(std::vector<std::string>(7, std::string(7, '.')));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    struct Placed {
        uint32_t player, x, y;
        uint8_t hp;
        int want;
    };
    const Placed placed[] = {
        { 2, 3, 3, 100, 50 }, // the blast's cell
        { 1, 3, 0, 100, 50 }, // 3 up
        { 1, 1, 2, 100, 50 }, // 2 left, 1 up
        { 2, 4, 5, 30, 1 }, // 1 right, 2 down: at least 1 HP is kept
        { 1, 6, 3, 100, 50 }, // 3 right
        { 1, 5, 5, 100, 100 }, // 2 right, 2 down: 4 cells away
        { 2, 0, 2, 100, 100 }, // 3 left, 1 up: 4 cells away
        { 1, 6, 4, 100, 100 }, // 3 right, 1 down: 4 cells away
    };
    for (const Placed& p : placed)
        battle.unit(p.player, kit::kTank, p.x, p.y).hp(p.hp);
    build_battle(battle);
    TaskRecord* blast = task_with(BlackBombBlastTask { 3, 3, 50, kBlastSpriteBase, 0, 0 });
    PortBlast_BlackBombBlast_Hit(blast);
    for (uint32_t n = 0; n < std::size(placed); ++n)
        EXPECT_EQ(hp(battle.slot(n)), placed[n].want) << placed[n].x << ", " << placed[n].y;
    EXPECT_EQ(combat_test::effect_requests(), std::vector<int32_t> { 172 }) << "the explosion sound";
}

TEST_F(MissileEffectsTest, APowerMissileDamagesNothing)
{
    kit::BattleBuilder battle({ "...", "...", "..." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).unit(2, kit::kTank, 1, 1).hp(100);
    build_battle(battle);
    TaskRecord* fall = task_with(MissileFallTask { 1, 1, 0, kBlastSpriteBase, nullptr, 0, 0, 0, 0 });
    PortBlast_SiloMissile_Explode(fall);
    EXPECT_EQ(hp(battle.slot(0)), 100);
    EXPECT_EQ(combat_test::effect_requests(), std::vector<int32_t> { 172 }) << "the explosion sound";
}

TEST_F(MissileEffectsTest, TheFallLastsThirteenFramesForATargetSixRowsDown)
{
    kit::BattleBuilder battle(std::vector<std::string>(12, std::string(12, '.')));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    build_battle(battle);
    state().map_header_ptr->scroll_y = 32; // the view's top is row 2; the target is row 8
    TaskRecord* fall = task_with(MissileFallTask { 4, 8, kSiloDamage, kBlastSpriteBase, nullptr, 0, 0, 0, 0 });
    PortBlast_SiloMissileFall_Init(fall);
    EXPECT_EQ(PortBlast_Data<MissileFallTask>(fall).height, 32);
    EXPECT_EQ(PortBlast_Data<MissileFallTask>(fall).world_x, 72);
    EXPECT_EQ(PortBlast_Data<MissileFallTask>(fall).world_y, 144);
    int frames = 0;
    fall->update = waiting;
    while (fall->update != nullptr && frames < 100) {
        PortBlast_SiloMissileFall_Update(fall);
        ++frames;
    }
    // 32 + 8 x 13 = 136 is the first height past 16 x 8 = 128.
    EXPECT_EQ(frames, 13);
}

TEST_F(MissileEffectsTest, TheRisingMissileLeavesTheViewAfterItsSteps)
{
    kit::BattleBuilder battle({ "....", "....", "...." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    build_battle(battle);
    TaskRecord* launch = task_with(MissileLaunchTask { 1, 2, kBlastSpriteBase, nullptr });
    PortBlast_SiloMissileLaunch_Init(launch);
    EXPECT_EQ(PortBlast_Data<MissileLaunchTask>(launch).world_x, 24);
    EXPECT_EQ(PortBlast_Data<MissileLaunchTask>(launch).world_y, 48);
    int frames = 0;
    launch->update = waiting;
    while (launch->update != nullptr && frames < 100) {
        PortBlast_SiloMissileLaunch_Update(launch);
        ++frames;
    }
    // 48 - 5 x 10 = -2 is the first y above the scroll 0.
    EXPECT_EQ(frames, 10);
}

TEST_F(MissileEffectsTest, StartersWaitForOtherEffectsAndCountHumanLaunches)
{
    kit::BattleBuilder battle({ "X..", "..." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).current(1);
    build_battle(battle);

    // A capture picture still runs under the root.
    TaskRecord* other = Task_Create(kHoldScript, PortCapture_Root());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(PortBlast_SiloStart(0, 0, 2, 1), 0);
    EXPECT_EQ(PortBlast_BombStart(2, 1), 0);
    EXPECT_EQ(PlayRecords_Read(kPlaySiloLaunches), 0u);
    Task_Destroy(other);

    EXPECT_EQ(PortBlast_SiloStart(0, 0, 2, 1), 1);
    EXPECT_EQ(PlayRecords_Read(kPlaySiloLaunches), 1u);
}

TEST_F(MissileEffectsTest, AComputerLaunchIsNotCounted)
{
    kit::BattleBuilder battle({ "X..", "..." });
    battle.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).current(1);
    build_battle(battle);
    EXPECT_EQ(PortBlast_SiloStart(0, 0, 2, 1), 1);
    EXPECT_EQ(PlayRecords_Read(kPlaySiloLaunches), 0u);
}

// The children made with a given tile and palette: their data, their parent, and no graphics loaded.
struct ChildData {
    int32_t x;
    int32_t y;
    int32_t damage;
    uint16_t base;
    int32_t spare;
};

struct ChildCase {
    const char* name;
    TaskRecord* (*start)(TaskRecord* parent);
    bool under_root; // started with no parent
    const TaskCommand* script;
    ChildData want;
};

ChildData child_data(const TaskRecord* task)
{
    if (task->script_start == PortBlast_data_02168e48) {
        const MissileLaunchTask d = PortBlast_Data<MissileLaunchTask>(task);
        return { d.world_x, d.world_y, 0, d.base, 0 };
    }
    if (task->script_start == PortBlast_data_02168e78) {
        const MissileFallTask d = PortBlast_Data<MissileFallTask>(task);
        return { d.x, d.y, d.damage, d.base, d.spare_army5 };
    }
    const BlackBombBlastTask d = PortBlast_Data<BlackBombBlastTask>(task);
    return { d.x, d.y, d.damage, d.base, 0 };
}

const ChildCase kChildCases[] = {
    { "LaunchAtTheBlastTiles", [](TaskRecord* p) { return PortBlast_SiloMissileLaunch_CreateTask(1, 2, 404, 5, p); },
        false, PortBlast_data_02168e48, { 1, 2, 0, 0x5194, 0 } },
    { "LaunchUnderTheRoot", [](TaskRecord*) { return PortBlast_SiloMissileLaunch_CreateTask(3, 0, 100, 3, nullptr); },
        true, PortBlast_data_02168e48, { 3, 0, 0, 0x3064, 0 } }, // palette 3, tile 100
    { "FallSparingTheInvaders",
        [](TaskRecord* p) { return PortBlast_SiloMissileFall_CreateTask(4, 5, 30, 3, 404, 5, p); }, false,
        PortBlast_data_02168e78, { 4, 5, 30, 0x5194, 1 } }, // bit 0 of the sparing kept
    { "PowerFallUnderTheRoot",
        [](TaskRecord*) { return PortBlast_SiloMissileFall_CreateTask(6, 1, 0, 0, 20, 7, nullptr); }, true,
        PortBlast_data_02168e78, { 6, 1, 0, 0x7014, 0 } },
    { "BlackBombBlast", [](TaskRecord* p) { return PortBlast_BlackBombBlast_Start(2, 3, 404, 5, 50, p); }, false,
        PortBlast_data_02168f10, { 2, 3, 50, 0x5194, 0 } },
    { "BlackBombBlastUnderTheRoot",
        [](TaskRecord*) { return PortBlast_BlackBombBlast_Start(0, 0, 404, 5, 20, nullptr); }, true,
        PortBlast_data_02168f10, { 0, 0, 20, 0x5194, 0 } },
};

// The children's scripts hold their tasks (the loaded ones are empty and end at once).
class ChildTaskTest : public MissileEffectsTest, public kest_test::TableRow<ChildCase> {
protected:
    void SetUp() override
    {
        MissileEffectsTest::SetUp();
        for (uint32_t i = 0; i < 3; ++i) {
            std::memcpy(keptScripts[i], scripts()[i], sizeof(kHoldScript));
            std::memcpy(scripts()[i], kHoldScript, sizeof(kHoldScript));
        }
    }
    void TearDown() override
    {
        MissileEffectsTest::TearDown();
        for (uint32_t i = 0; i < 3; ++i)
            std::memcpy(scripts()[i], keptScripts[i], sizeof(kHoldScript));
    }
    static std::array<TaskCommand*, 3> scripts()
    {
        return { PortBlast_data_02168e48, PortBlast_data_02168e78, PortBlast_data_02168f10 };
    }
    // The first commands of the loaded scripts, put back after each test.
    TaskCommand keptScripts[3][2] {};
};

KEST_TABLE_TEST(ChildTaskTest, CarriesItsCellDamageAndBase)
{
    const ChildCase& c = table_row();
    kit::BattleBuilder battle({ "........", "........", "........", "........", "........", "........" });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    build_battle(battle);
    TaskRecord* parent = Task_Create(kHoldScript, PortCapture_Root());
    ASSERT_NE(parent, nullptr);

    TaskRecord* child = c.start(parent);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->script_start, c.script);
    EXPECT_EQ(child->parent, reinterpret_cast<uintptr_t>(c.under_root ? PortCapture_Root() : parent));
    const ChildData got = child_data(child);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.damage, c.want.damage);
    EXPECT_EQ(got.base, c.want.base);
    EXPECT_EQ(got.spare, c.want.spare);
    EXPECT_STREQ(PortCapture_Directory(), "") << "no graphics are loaded";
}

KEST_TABLE(Children, ChildTaskTest, kest_test::table_rows(kChildCases), rules_test::CaseName());

// --- A missile strike drawn ------------------------------------------------------------------------------------

// Map cells in two greens, 16 x 16 pixels each, as the map under the effect layer.
constexpr uint32_t kGroundA = 0xFF306830u;
constexpr uint32_t kGroundB = 0xFF285828u;
// Colours of the missile art: 1 grey smoke, 2 white, 3 red, 4 orange, 5 yellow.
uint8_t missile_art(uint32_t tile, uint32_t x, uint32_t y)
{
    if (tile < 4) // smoke puff: a 16 x 16 dithered block
        return static_cast<uint8_t>(((x + y) & 1) != 0 ? 1 : 2);
    if (tile < 6) // missile body, 8 x 16: white with a red nose and fins
        return static_cast<uint8_t>(tile == 4 && y < 3 ? 3 : (x == 0 || x == 7) ? (tile == 5 && y > 4 ? 3 : 0) : 2);
    if (tile < 8)
        return 0;
    if (tile < 12) { // small blast, 16 x 16: an orange disc with a yellow core
        int32_t px = static_cast<int32_t>((tile - 8) % 2 * 8 + x) - 8;
        int32_t py = static_cast<int32_t>((tile - 8) / 2 * 8 + y) - 8;
        int32_t d = px * px + py * py;
        return static_cast<uint8_t>(d < 16 ? 5 : d < 56 ? 4 : 0);
    }
    // big blast, 32 x 32: yellow core, orange ring, red rim
    int32_t px = static_cast<int32_t>((tile - 12) % 4 * 8 + x) - 16;
    int32_t py = static_cast<int32_t>((tile - 12) / 4 * 8 + y) - 16;
    int32_t d = px * px + py * py;
    return static_cast<uint8_t>(d < 36 ? 5 : d < 144 ? 4 : d < 225 ? 3 : 0);
}

// Effect sounds requested during a test.
std::vector<uint32_t> gFrameSounds;
void record_frame_sound(uint32_t id)
{
    gFrameSounds.push_back(id);
}
int32_t camera_still()
{
    return 0;
}

class MissileFrameTest : public MissileEffectsTest {
protected:
    void SetUp() override
    {
        MissileEffectsTest::SetUp();
        native = std::make_unique<kit::NativeDataFolder>("missile_frame");
        files = std::make_unique<kit::ScopedEnv>("KEST_FILES", romDir.path().c_str());
        port_native_effects_reset();
        const EffectScriptFunctions functions = port_effect_script_functions();
        port_effect_script_functions_install(&functions);
        EffectsHooks hooks = effects_hooks();
        hooks.port_unit_audio_effect = record_frame_sound;
        hooks.port_camera_busy = camera_still;
        effects_install_hooks(&hooks);
        gFrameSounds.clear();

        kit::EffectFileWriter tilefx("tilefx.bin");
        kit::playable_tilefx_scripts(tilefx);
        // Shake pattern 2: two pixels right, down, left and up, then the end.
        kit::ByteWriter shake;
        shake.i16(2).i16(0).i16(0).i16(2).i16(-2).i16(0).i16(0).i16(-2).i16(0x7FFF).i16(0);
        tilefx.block("data_021574c0") = kit::padded(shake.take(), tilefx.block_layout("data_021574c0").size);
        ASSERT_TRUE(tilefx.write(native->folder()));

        kit::EffectFileWriter blastfx("blastfx.bin");
        kit::playable_blastfx_scripts(blastfx);
        kit::set_effect_name(blastfx, "data_02169180", "msl");
        kit::set_effect_name(blastfx, "data_021691c0", "mt");
        kit::set_effect_name(blastfx, "data_021691c4", "mp");
        // Frames: smoke 16 x 16 (tiles 0-3), missile 8 x 16 (tiles 4-5) rising and, flipped, falling, the small
        // blast 16 x 16 (tiles 8-11) and the big one 32 x 32 (tiles 12-27), each standing on its point.
        const kit::Bytes smoke = kit::raw_cells({ { 0x00F0, 0x41F8, 0 } });
        const kit::Bytes rising = kit::raw_cells({ { 0x80F0, 0x01FC, 4 } });
        const kit::Bytes falling = kit::raw_cells({ { 0x80F0, 0x21FC, 4 } });
        const kit::Bytes small = kit::raw_cells({ { 0x00F0, 0x41F8, 8 } });
        const kit::Bytes big = kit::raw_cells({ { 0x00E0, 0x81F0, 12 } });
        blastfx.block("data_0213dd38") = kit::padded(kit::sprite_animation({ smoke, rising, falling, small, big },
                                                         {
                                                             { { 3, 0 }, { 0, 1 } },
                                                             { { 1, 1 }, { 0, 255 } },
                                                             { { 1, 2 }, { 0, 255 } },
                                                             { { 2, 3 }, { 4, 4 }, { 0, 1 } },
                                                         }),
            blastfx.block_layout("data_0213dd38").size);
        ASSERT_TRUE(blastfx.write(native->folder()));
        ASSERT_EQ(port_native_tilefx_load(), 1);
        ASSERT_EQ(port_native_blastfx_load(), 1);
        tree.add_lz77("msl/mt", kit::obj_tiles(28, missile_art))
            .add_raw("msl/mp", kit::bgr555_palette({ 0, 0x5294, 0x7FFF, 0x001F, 0x021F, 0x03FF }));
    }
    void TearDown() override
    {
        MissileEffectsTest::TearDown();
        port_effect_script_functions_install(nullptr);
        files.reset();
        native.reset();
        // The rules data's effect files again, for the tests that follow.
        port_native_effects_reset();
        EXPECT_EQ(port_native_tilefx_load(), 1);
        EXPECT_EQ(port_native_capture_load(), 1);
        EXPECT_EQ(port_native_objectfx_load(), 1);
        EXPECT_EQ(port_native_blastfx_load(), 1);
        EXPECT_EQ(port_native_cargo_load(), 1);
    }
    // The map under the layer, then one frame of the layer's driver.
    int draw()
    {
        for (uint32_t y = 0; y < 192; ++y)
            for (uint32_t x = 0; x < 256; ++x)
                frame[y * 256 + x] = ((x / 16 + y / 16) & 1) != 0 ? kGroundB : kGroundA;
        return PortRetailAi_CaptureViewDraw(frame.data());
    }

    std::unique_ptr<kit::NativeDataFolder> native;
    kit::TempDir romDir { "missile_rom" };
    kit::RomTree tree { romDir.path() };
    std::unique_ptr<kit::ScopedEnv> files;
    std::vector<uint32_t> frame = std::vector<uint32_t>(256 * 192, 0);
};

TEST_F(MissileFrameTest, AMissileStrikeGoldenFrame)
{
    kit::BattleBuilder battle(std::vector<std::string>(12, std::string(16, '.')));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    battle.unit(2, kit::kTank, 7, 6).hp(100); // on the target cell
    battle.unit(2, kit::kTank, 8, 6).hp(20); // beside it
    build_battle(battle);
    ASSERT_EQ(PortRetailAi_CaptureViewInit(), 1);
    ASSERT_NE(PortBlast_SiloMissileFall_Start(7, 6, kSiloDamage, 0, nullptr), nullptr);
    // A frame's wait, then the fall from the view's top: 8 pixels a frame, past row 6's 96 on frame 14, where the
    // shake and the flash start; the explosion shows from frame 16, its big frame from 18.
    for (int i = 0; i < 19; ++i)
        ASSERT_EQ(draw(), 0) << fault();
    EXPECT_EQ(hp(battle.slot(0)), 70); // 100 - 30
    EXPECT_EQ(hp(battle.slot(1)), 1);
    EXPECT_EQ(gFrameSounds, std::vector<uint32_t> { 172 });
    // Frame 20: the big blast, the shake's second step (0, 2) and the flash fading out at brightness 8.
    ASSERT_EQ(draw(), 0) << fault();
    EXPECT_EQ(PortCapture_DrawCount(), 1u);
    EXPECT_EQ(tile_screen.PortTile_ShakeX, 0);
    EXPECT_EQ(tile_screen.PortTile_ShakeY, 2);
    EXPECT_EQ(tile_screen.PortTile_Brightness, 8);
    EXPECT_EQ(kit::golden_check("effects", "missile_strike_blast", frame.data(), 256, 192), "");
}

} // namespace
} // namespace missile_effects_test
