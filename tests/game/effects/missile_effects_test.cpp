// Missiles and bombs: the silo emptied by a launch, the fall's length, the damage around the impact with its cut
// and the spared invaders, and the starters' refusals.
#include "game/effects/capture_view.h"
#include "game/effects/effect_files_tables.h"
#include "game/effects/effect_sprites.h"
#include "game/effects/missile_effects.h"
#include "game/effects/sprite_anim.h"
#include "game/effects/tile_effects.h"
#include "game/rules/play_records.h"
#include "tests/game/rules/combat_fixture.h"
#include "tools/fixture_kit/blast_scripts.h"
#include "tools/fixture_kit/combat_data.h"
#include "tools/fixture_kit/effect_writer.h"
#include "tools/fixture_kit/object_data.h"

#include <cstring>
#include <gtest/gtest.h>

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

    PortBlast_DamageAround(1, 1, 40, 1);
    EXPECT_EQ(hp(battle.slot(0)), 100);
    EXPECT_EQ(hp(battle.slot(1)), 60);

    // Without sparing the invader is hit too.
    PortBlast_DamageAround(1, 1, 40, 0);
    EXPECT_EQ(hp(battle.slot(0)), 60);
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

} // namespace
