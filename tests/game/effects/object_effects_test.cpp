// Attacks on map objects and pipe seams: the damage taken off before the presentation, the counters of destroyed
// objects, what a hit shows and the terrain a destruction leaves.
#include "game/campaign/battle_score.h"
#include "game/effects/effect_files.h"
#include "game/effects/effect_files_tables.h"
#include "game/effects/effect_sprites.h"
#include "game/effects/object_effects.h"
#include "game/effects/tile_effects.h"
#include "game/rules/battle_score.h"
#include "game/rules/combat.h"
#include "game/rules/map_objects.h"
#include "game/rules/play_records.h"
#include "game/rules/rules_cells.h"
#include "game/shell/runtime/game_records.h"
#include "tests/game/rules/combat_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/combat_data.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace object_effects_test {
namespace {

using rules_test::CaseName;

// A script that keeps a task alive: wait, then end.
const TaskCommand kHoldScript[] = {
    { kTaskOpWaitFrames, 100, nullptr },
    { kTaskOpEnd, 0, nullptr },
};

// Tile codes of the cells the tests change.
constexpr uint16_t kSeamCode = 355;
constexpr uint16_t kCannonCode = 520;

// Each test calls build_battle itself, so it can choose the controller of player 1. The helpers
// read the map and the tank through the state, so they work only after that call.
class ObjectEffectsTest : public combat_test::Fixture<> {
protected:
    // A 5 x 3 plain map with a pipe seam at (3, 1), a tank of player 1 at (1, 1) acting, player 1 of the given
    // controller. The tank deals 45 against every object column with full HP.
    void build_battle(uint8_t controller)
    {
        // The rows run from y = 0 down and the columns from x = 0, so the '#' in the second string
        // is cell (3, 1). The tests place their objects on plain cells around it.
        kit::BattleBuilder battle({ ".....", "...#.", "....." });
        battle.player(1, controller, 0).player(2, kit::kComputer, 1).unit(1, kit::kTank, 1, 1);
        kit::CombatData data;
        for (uint32_t column : { 26u, 29u, 30u, 31u })
            data.chart(kit::kTank, 0, column, 45);
        // The order matters: the battle has to be in the state before Map_InitTileHp can give its
        // cells HP and before the lines below can point at its units.
        build(data, battle);
        Map_InitTileHp();
        // The attack calls take a target and an origin but no attacker. They find it through these
        // acting fields, so the slot and the pointer must name the same unit.
        state().acting_slot = static_cast<uint8_t>(battle.slot(0));
        state().acting_unit = &unit(battle.slot(0));
        state().destination_x = 1;
        state().destination_y = 1;
        // Writing a known seam code by hand gives the seam tests a fixed start: 355 must become
        // 291 when the seam breaks and stay 355 when it holds.
        state().map_grid_ptr->tile_codes[index(3, 1)] = kSeamCode;
        tank_ = battle.slot(0);
    }
    // The tile codes, the terrain and the tile HP share this index. It has no range check, so
    // callers must pass a cell on the map.
    uint32_t index(int32_t x, int32_t y) { return state().map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x); }
    // A task holding an attack's data, as the attack script's callbacks see it.
    TaskRecord* attack_task(MapObject* object, int32_t x, int32_t y, uint16_t origin)
    {
        TaskRecord* task = Task_Create(kHoldScript, 0);
        // A null object means that the cell itself was attacked, as with a pipe seam. The data
        // also points to the attacking unit, whose player gets the counters.
        ObjectAttackTask data { x, y, object, &unit(tank_), origin };
        std::memcpy(task->user, &data, sizeof(data));
        return task;
    }
    TaskRecord* hit_task(const ObjectHitTask& data)
    {
        // PortObject_MapHitTask_ShowResult reads the hit from the task's user bytes, while
        // PortObject_HitShow takes the same struct directly. One ObjectHitTask can therefore drive
        // both.
        TaskRecord* task = Task_Create(kHoldScript, 0);
        std::memcpy(task->user, &data, sizeof(data));
        return task;
    }
    // Bytes 32..36 of a player's record: destroyed objects of kind 3, of kind 4, of kind 0 and pipe seams, the
    // special kills, destroyed objects of kind 9.
    std::vector<uint8_t> counters(uint32_t player)
    {
        // Reading raw bytes instead of named fields also pins the record's layout: a field moved
        // within it would fail these tests. The end pointer is exclusive, so 32 to 37 gives five
        // bytes.
        const uint8_t* record = reinterpret_cast<const uint8_t*>(&state().players_ptr[player]);
        return std::vector<uint8_t>(record + 32, record + 37);
    }
    uint32_t tank_ = 0;
};

const std::vector<uint8_t> kNoCounts = { 0, 0, 0, 0, 0 };

// No task runs between an attack and its check, so the HP has to be gone when the attack call
// returns. That lets the later steps read the result from the object itself.
TEST_F(ObjectEffectsTest, DamageIsTakenOffTheObjectBeforeThePresentation)
{
    build_battle(kit::kHuman);
    ASSERT_EQ(Map_AddMinicannonObject(3, 0, 1, 1, 0), 30);
    MapObject* cannon = Map_GetObjectAt(3, 0);
    ASSERT_NE(cannon, nullptr);

    // 99 - 45 = 54, then 54 - 45 = 9, then 9 - 45 stops at 0.
    PortRetailAi_ActingUnit_AttackObject(3, 0, kObjectAttackByComputer);
    EXPECT_EQ(cannon->hp, 54);
    PortRetailAi_ActingUnit_AttackObject(3, 0, kObjectAttackByComputer);
    EXPECT_EQ(cannon->hp, 9);
    PortRetailAi_ActingUnit_AttackObject(3, 0, kObjectAttackByComputer);
    EXPECT_EQ(cannon->hp, 0);
}

TEST_F(ObjectEffectsTest, ACellWithoutAnObjectHitsItsPipeSeamKeepingTheRangeBit)
{
    build_battle(kit::kHuman);
    // The top bit is a flag beside the HP in the low seven bits: 0x80 | 50 is 178, and after 45
    // damage 0x80 | 5 is 133. Subtracting must work on the low bits alone.
    state().tile_hp[index(3, 1)] = 0x80 | 50;
    // No object stands on (3, 1), so the object attack falls through to the seam in that cell.
    PortRetailAi_ActingUnit_AttackObject(3, 1, kObjectAttackByComputer);
    EXPECT_EQ(state().tile_hp[index(3, 1)], 0x80 | 5); // 50 - 45
    // Now the seam is attacked directly. 5 - 45 stops at 0 instead of borrowing from the flag,
    // which leaves exactly 0x80.
    PortRetailAi_ActingUnit_AttackTile(3, 1, kObjectAttackByComputer);
    EXPECT_EQ(state().tile_hp[index(3, 1)], 0x80);
}

TEST_F(ObjectEffectsTest, AnObjectLeftAtOneHpShowsAKindZeroHitAndCountsNothing)
{
    build_battle(kit::kHuman);
    ASSERT_EQ(Map_AddMinicannonObject(3, 0, 1, 1, 0), 30);
    MapObject* cannon = Map_GetObjectAt(3, 0);
    // 46 is the smallest HP that survives a hit of 45, so this checks the edge between a hit and a
    // destruction.
    cannon->hp = 46;
    PortRetailAi_ActingUnit_AttackObject(3, 0, kObjectAttackByComputer);
    ASSERT_EQ(cannon->hp, 1);

    // The count looks at the HP the object has left, so it must run after the attack has taken the
    // damage off. With 1 HP left, neither the player's counters nor the play record move.
    PortRetailAi_CountObjectHit(attack_task(cannon, 3, 0, kObjectAttackByComputer));
    EXPECT_EQ(counters(1), kNoCounts);
    EXPECT_EQ(PlayRecords_Read(kPlayObjectsKind4), 0u);

    // The last field is the HP left after the hit. Any value above 0 asks for the plain hit effect
    // without dimming, here 1.
    const ObjectHitShow show = PortObject_HitShow(ObjectHitTask { 3, 0, cannon, kObjectMinicannon, 1 });
    EXPECT_EQ(show.tile_effect, kTileFxObjectHit);
    EXPECT_EQ(show.dim, 0);
    EXPECT_EQ(Map_GetObjectAt(3, 0), cannon) << "the cannon still stands";
}

TEST_F(ObjectEffectsTest, AMinicannonDestroyedByAHumanIsCountedBlownUpAndRemoved)
{
    build_battle(kit::kHuman);
    ASSERT_EQ(Map_AddMinicannonObject(3, 0, 1, 1, 0), 30);
    MapObject* cannon = Map_GetObjectAt(3, 0);
    // 45 - 45 lands exactly on 0, which already counts as destroyed.
    cannon->hp = 45;
    // A code other than plain ground, so that the change to 4 below can be seen.
    state().map_grid_ptr->tile_codes[index(3, 0)] = kCannonCode;
    PortRetailAi_ActingUnit_AttackObject(3, 0, kObjectAttackByComputer);
    ASSERT_EQ(cannon->hp, 0);

    // Counting comes before the result is shown, because the count reads the object through its
    // pointer and showing the result takes the object off the list.
    PortRetailAi_CountObjectHit(attack_task(cannon, 3, 0, kObjectAttackByComputer));
    // Kind 4 has the second of the five bytes. The play record rises by one along with it, as the
    // attacker's player is a human.
    EXPECT_EQ(counters(1), (std::vector<uint8_t> { 0, 1, 0, 0, 0 }));
    EXPECT_EQ(PlayRecords_Read(kPlayObjectsKind4), 1u);

    const ObjectHitTask hit { 3, 0, cannon, kObjectMinicannon, 0 };
    const ObjectHitShow show = PortObject_HitShow(hit);
    EXPECT_EQ(show.tile_effect, kTileFxObjectBlast);
    EXPECT_EQ(show.dim, 1);
    EXPECT_EQ(show.x, 3);
    EXPECT_EQ(show.y, 0);

    // This call changes the map: the cell becomes terrain 1 with tile code 4 and the object leaves
    // the list. PortObject_HitShow above only reported what to show.
    PortObject_MapHitTask_ShowResult(hit_task(hit));
    EXPECT_EQ(state().map_grid_ptr->terrain[index(3, 0)], 1);
    EXPECT_EQ(state().map_grid_ptr->tile_codes[index(3, 0)], 4);
    EXPECT_EQ(MapObject_Kind(state().map_objects[0]), 0u) << "the list is empty again";
}

TEST_F(ObjectEffectsTest, APipeSeamBreaksIntoItsOpenTile)
{
    build_battle(kit::kHuman);
    // 30 - 45 stops at 0, so one attack breaks the seam.
    state().tile_hp[index(3, 1)] = 30;
    PortRetailAi_ActingUnit_AttackTile(3, 1, kObjectAttackByComputer);
    // With a null object the count goes by the HP of the cell (3, 1). A broken seam raises the
    // third byte and the play record of kind 0.
    PortRetailAi_CountObjectHit(attack_task(nullptr, 3, 1, kObjectAttackByComputer));
    EXPECT_EQ(counters(1), (std::vector<uint8_t> { 0, 0, 1, 0, 0 }));
    EXPECT_EQ(PlayRecords_Read(kPlayObjectsKind0), 1u);

    const ObjectHitTask hit { 3, 1, nullptr, kObjectPipeSeam, 0 };
    EXPECT_EQ(PortObject_HitShow(hit).tile_effect, kTileFxPipeSeam);
    PortObject_MapHitTask_ShowResult(hit_task(hit));
    EXPECT_EQ(state().map_grid_ptr->tile_codes[index(3, 1)], 291);
    EXPECT_EQ(state().map_grid_ptr->terrain[index(3, 1)], 1);
}

// A seam shows the same effect whether it holds or breaks, so the unchanged tile code is what
// tells the two apart. The 54 is what a first hit leaves: 99 - 45.
TEST_F(ObjectEffectsTest, ASeamWithHpLeftShowsAPipeHitAndStaysWhole)
{
    build_battle(kit::kHuman);
    const ObjectHitTask hit { 3, 1, nullptr, kObjectPipeSeam, 54 };
    EXPECT_EQ(PortObject_HitShow(hit).tile_effect, kTileFxPipeSeam);
    EXPECT_EQ(PortObject_HitShow(hit).dim, 0);
    PortObject_MapHitTask_ShowResult(hit_task(hit));
    EXPECT_EQ(state().map_grid_ptr->tile_codes[index(3, 1)], kSeamCode);
}

// The player's counter stops at 99 and the play record at 999999. They are capped separately, and
// the attack that reaches a cap is still counted.
TEST_F(ObjectEffectsTest, CountersStopAtTheirCaps)
{
    build_battle(kit::kHuman);
    ASSERT_EQ(Map_AddBlackCrystalObject(3, 0), 0);
    MapObject* crystal = Map_FindObjectCovering(3, 0);
    crystal->hp = 0;
    state().players_ptr[1].objects_kind9 = 99;
    PlayRecords_Write(kPlayObjectsKind9, 999999);
    PortRetailAi_CountObjectHit(attack_task(crystal, 3, 0, kObjectAttackByComputer));
    EXPECT_EQ(state().players_ptr[1].objects_kind9, 99);
    EXPECT_EQ(PlayRecords_Read(kPlayObjectsKind9), 999999u);

    // One below the caps still counts.
    state().players_ptr[1].objects_kind9 = 98;
    PlayRecords_Write(kPlayObjectsKind9, 999998);
    // Counting does not remove the crystal or mark it as counted, so the same object with 0 HP can
    // be counted again here. Code that counts a hit must therefore do so once per destruction.
    PortRetailAi_CountObjectHit(attack_task(crystal, 3, 0, kObjectAttackByComputer));
    EXPECT_EQ(state().players_ptr[1].objects_kind9, 99);
    EXPECT_EQ(PlayRecords_Read(kPlayObjectsKind9), 999999u);
}

// The counters live in the attacker's player record, where the battle score weighs them: a destroyed object of kind
// 3 counts 30 points, of kind 4 10, a pipe seam 5 and an object of kind 9 20.
TEST_F(ObjectEffectsTest, DestroyedObjectsRaiseTheBattleScoreByTheirWeights)
{
    build_battle(kit::kHuman);
    state().rules.game_kind = kGameKindWarRoom; // points won = the points
    BattleScore_Compute();
    // Comparing with a score taken before the counts cancels whatever else the battle earns, so
    // the difference is the weights alone.
    const int32_t before = battle_score_state.data_022a7a9c.points_won;
    for (uint32_t kind : { kObjectBlackCannon, kObjectMinicannon, kObjectBlackCrystal }) {
        // All three objects go on the same cell. That does no harm, as the count gets each one by
        // pointer and does not look it up by position.
        MapObject* object = MapObject_Append(0, 0, 1, 1, kind, 0);
        ASSERT_NE(object, nullptr);
        PortRetailAi_CountObjectHit(attack_task(object, 0, 0, kObjectAttackByComputer));
    }
    // Setting the HP to 0 stands for an attack that broke the seam.
    state().tile_hp[index(3, 1)] = 0;
    PortRetailAi_CountObjectHit(attack_task(nullptr, 3, 1, kObjectAttackByComputer));
    EXPECT_EQ(counters(1), (std::vector<uint8_t> { 1, 1, 1, 0, 1 }));
    BattleScore_Compute();
    // One of each adds up to 65 points. The weights differ from each other, so a count that landed
    // in the wrong byte would change the sum.
    EXPECT_EQ(battle_score_state.data_022a7a9c.points_won - before, 30 + 10 + 5 + 20);
}

TEST_F(ObjectEffectsTest, AComputerPlayerDestroyingAnObeliskCountsNothing)
{
    // Player 1, who owns the attacking tank, is now a computer player. The obelisk is at 0 HP as
    // in the other destruction tests, yet its play record must stay at 0.
    build_battle(kit::kComputer);
    ASSERT_EQ(Map_AddBlackObeliskObject(2, 1), 0);
    MapObject* obelisk = Map_FindObjectCovering(2, 1);
    obelisk->hp = 0;
    PortRetailAi_CountObjectHit(attack_task(obelisk, 2, 1, kObjectAttackByComputer));
    EXPECT_EQ(counters(1), kNoCounts);
    EXPECT_EQ(PlayRecords_Read(kPlayObjectsKind10), 0u);
}

TEST_F(ObjectEffectsTest, AScriptedAttackMarksTheUnitActedAndRefreshesTheObjects)
{
    build_battle(kit::kHuman);
    // Starting from another flag shows that finishing replaces it: the check compares the whole
    // value, so the yield flag must be gone as well as the acted flag set.
    unit(tank_).flags = rules::kFlagYields;
    PortObject_Finish(attack_task(nullptr, 3, 1, kObjectAttackByScript));
    EXPECT_EQ(unit(tank_).flags, rules::kFlagActed);

    PortObject_Refresh(attack_task(nullptr, 3, 1, kObjectAttackByScript));
    EXPECT_EQ(state().object_presentation, 1);

    // Both callbacks accept a null task, since they just switch one shared word: 1 while busy, 0
    // when idle.
    PortObject_Busy(nullptr);
    EXPECT_EQ(game_records.data_02297774, 1u);
    PortObject_Idle(nullptr);
    EXPECT_EQ(game_records.data_02297774, 0u);
}

// What the destruction of each kind shows, for an object whose top-left cell is (1, 0) and target cell (2, 2).
struct ShowCase {
    const char* name;
    uint16_t kind;
    // The number of the tile effect, or -1 when the destruction starts no effect.
    int32_t tile_effect;
    // The two possible columns differ on purpose: 1 is the object's own column and 2 is the column
    // of the cell that was hit.
    int32_t x;
    int32_t dim;
};

// Kinds 3 and 10 blast on the target cell, while kinds 4, 9 and 12 blast on the object's own cell.
// Kind 1 has no blast, so it reports -1 and keeps the hit cell. The crystal is the one with a
// blast but no dimming.
const ShowCase kShowCases[] = {
    { "BlackCannon", 3, 25, 2, 1 },
    { "Minicannon", 4, 26, 1, 1 },
    { "BlackCrystal", 9, 29, 1, 0 },
    { "Obelisk", 10, 30, 2, 1 },
    { "WeakPoint", 12, 26, 1, 1 },
    { "LineGun", 1, -1, 2, 0 },
};

class ObjectShowTest : public kest_test::TableTest<ShowCase> { };

KEST_TABLE_TEST(ObjectShowTest, DestructionShowsTheKindsBlast)
{
    const ShowCase& c = table_row();
    // No battle is built here and the object is in no list, so the answer has to come from the hit
    // and the object it points to.
    MapObject object { 1, 0, 0, 0, 0, 0, 0 };
    const ObjectHitShow show = PortObject_HitShow(ObjectHitTask { 2, 2, &object, c.kind, 0 });
    EXPECT_EQ(show.tile_effect, c.tile_effect);
    EXPECT_EQ(show.x, c.x);
    EXPECT_EQ(show.dim, c.dim);
}

KEST_TABLE(Kinds, ObjectShowTest, kest_test::table_rows(kShowCases), CaseName());

// The blast starters of objects and cells: each dims the music and starts its blast under the effect root. The
// object forms aim at an obelisk whose top-left cell is (1, 0), so at its target cell (2, 2); the cell forms at (4, 2).
struct BlastStarterCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything. The cell
    // forms ignore the obelisk they are given.
    TaskRecord* (*start)(MapObject* obelisk);
    int32_t kind;
    int32_t x;
    int32_t y;
};

// The first row starts a black cannon's blast on an obelisk: the starter takes the position from
// the object but does not choose the effect by its kind. The obelisk's top-left (1, 0) gives (1 +
// 1, 0 + 2) = (2, 2).
const BlastStarterCase kBlastStarterCases[] = {
    { "BlackCannonBlastOnTheTarget", [](MapObject* o) { return PortObject_func_020ed744(o); }, 25, 2, 2 },
    { "ObeliskBlastOnTheTarget", [](MapObject* o) { return PortObject_func_020ed774(o); }, 30, 2, 2 },
    { "ObjectBlastOnACell", [](MapObject*) { return PortObject_func_020eed28(4, 2); }, 26, 4, 2 },
    { "BlackCannonBlastOnACell", [](MapObject*) { return PortObject_func_020eed64(4, 2); }, 25, 4, 2 },
    { "ObeliskBlastOnACell", [](MapObject*) { return PortObject_func_020eeda0(4, 2); }, 30, 4, 2 },
};

// A dimming script that stays to be found; the effect root's tasks are destroyed after each test.
class HeldDimmingTest : public ObjectEffectsTest {
protected:
    // The loaded dimming script ends at once. (Another test may have cleared the loaded effect files.)
    void SetUp() override
    {
        ObjectEffectsTest::SetUp();
        // The files are loaded before the script is copied, so that the kept copy holds the loaded
        // script and not cleared data.
        ASSERT_EQ(port_native_tilefx_load(), 1);
        ASSERT_EQ(port_native_objectfx_load(), 1);
        std::memcpy(keptDimming, PortObject_data_02168e18, sizeof(keptDimming));
        // The script is overwritten in place because tasks are looked up by its address. The
        // waiting script keeps the dimming task alive long enough for Task_FindByScript to find
        // it.
        std::memcpy(PortObject_data_02168e18, kHoldScript, sizeof(kHoldScript));
    }
    void TearDown() override
    {
        // Destroying a task takes it off the root's list, so the loop reads the first child afresh
        // each time instead of following a link from a destroyed task.
        for (TaskRecord* child = PortCapture_Root()->first_child; child != nullptr;
             child = PortCapture_Root()->first_child)
            Task_Destroy(child);
        // The tasks are gone by now, so none that was started with the waiting script is still
        // running when its commands change.
        std::memcpy(PortObject_data_02168e18, keptDimming, sizeof(keptDimming));
        ObjectEffectsTest::TearDown();
    }
    // The loaded dimming script, put back after each test.
    TaskCommand keptDimming[sizeof(PortObject_data_02168e18) / sizeof(TaskCommand)] {};
};

class BlastStarterTest : public HeldDimmingTest, public kest_test::TableRow<BlastStarterCase> { };

KEST_TABLE_TEST(BlastStarterTest, DimsTheMusicAndBlastsTheCell)
{
    const BlastStarterCase& c = table_row();
    build_battle(kit::kHuman);
    ASSERT_EQ(Map_AddBlackObeliskObject(2, 1), 0);
    MapObject* obelisk = Map_FindObjectCovering(2, 1);
    ASSERT_NE(obelisk, nullptr);

    // The obelisk was added by its middle cell (2, 1), so its top-left is (1, 0), as the table
    // expects.
    TaskRecord* blast = c.start(obelisk);
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->parent, reinterpret_cast<uintptr_t>(PortCapture_Root()));
    const TileEffectTaskData& data = *PortTile_TaskData(blast);
    EXPECT_EQ(data.kind, c.kind);
    EXPECT_EQ(data.x, c.x);
    EXPECT_EQ(data.y, c.y);
    // The search goes by the script's address, so it finds the dimming task whatever its place
    // under the root.
    TaskRecord* dimming = Task_FindByScript(PortObject_data_02168e18);
    ASSERT_NE(dimming, nullptr) << "the music is dimmed";
    EXPECT_EQ(dimming->parent, reinterpret_cast<uintptr_t>(PortCapture_Root()));
    EXPECT_EQ(Map_FindObjectCovering(2, 1), obelisk) << "a blast alone removes nothing";
}

KEST_TABLE(Starters, BlastStarterTest, kest_test::table_rows(kBlastStarterCases), CaseName());

// The null check has to come before the dimming: otherwise the music would be dimmed for a blast
// that does not start.
TEST_F(HeldDimmingTest, TheObjectStartersRefuseAMissingObject)
{
    build_battle(kit::kHuman);
    EXPECT_EQ(PortObject_func_020ed744(nullptr), nullptr);
    EXPECT_EQ(PortObject_func_020ed774(nullptr), nullptr);
    EXPECT_EQ(Task_FindByScript(PortObject_data_02168e18), nullptr) << "no dimming either";
}

// A destroyed black crystal, by itself and as a hit's result: its blast without dimming, plain ground, the object gone.
TEST_F(HeldDimmingTest, ABlackCrystalIsDestroyedIntoPlainGround)
{
    build_battle(kit::kHuman);
    // Both rounds use one map. The second can add its crystal on the same cell because the first
    // round has removed its own.
    for (bool through_hit : { false, true }) {
        SCOPED_TRACE(through_hit ? "hit result" : "direct");
        ASSERT_EQ(Map_AddBlackCrystalObject(3, 0), 0);
        MapObject* crystal = Map_FindObjectCovering(3, 0);
        ASSERT_NE(crystal, nullptr);
        // Values other than plain ground are set in each round, since the round before left
        // terrain 1 and tile code 4, which would let the checks pass without any change.
        state().map_grid_ptr->terrain[index(3, 0)] = 20;
        state().map_grid_ptr->tile_codes[index(3, 0)] = 600;
        TaskRecord* parent = hit_task(ObjectHitTask { 3, 0, crystal, kObjectBlackCrystal, 0 });
        if (through_hit)
            PortObject_MapHitTask_ShowResult(parent);
        else
            EXPECT_NE(PortObject_MapObject_DestroyBlackCrystal(crystal, parent), nullptr);

        // The blast hangs under the hit's task and not under the effect root, unlike those of the
        // starters above.
        TaskRecord* blast = parent->first_child;
        ASSERT_NE(blast, nullptr);
        EXPECT_EQ(PortTile_TaskData(blast)->kind, 29);
        EXPECT_EQ(PortTile_TaskData(blast)->x, 3);
        EXPECT_EQ(PortTile_TaskData(blast)->y, 0);
        EXPECT_EQ(Task_FindByScript(PortObject_data_02168e18), nullptr) << "no dimming";
        EXPECT_EQ(state().map_grid_ptr->terrain[index(3, 0)], 1);
        EXPECT_EQ(state().map_grid_ptr->tile_codes[index(3, 0)], 4);
        EXPECT_EQ(Map_FindObjectCovering(3, 0), nullptr);
        // TearDown clears just the children of the effect root, so this task has to be destroyed
        // here.
        Task_Destroy(parent);
    }
    EXPECT_EQ(PortObject_MapObject_DestroyBlackCrystal(nullptr, nullptr), nullptr);
}

} // namespace
} // namespace object_effects_test
