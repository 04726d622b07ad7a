#include "game/cutscene/battle_cells.h"
#include "game/cutscene/battle_scene.h"
#include "game/cutscene/battle_timeline.h"
#include "game/cutscene/cutscene_driver.h"
#include "tests/game/cutscene/cutscene_fixture.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace battle_cells_test {
namespace {

// The events the cell reported, in order.
std::vector<uint32_t>& reported()
{
    static std::vector<uint32_t> list;
    return list;
}
void record_event(void*, BattleCellTask*, uint32_t event)
{
    reported().push_back(event);
}

// The side record the cells' offsets come from.
CutsceneSide& side_record()
{
    static CutsceneSide side {};
    return side;
}

class BattleCellsTest : public cutscene_test::Fixture<> {
protected:
    void SetUp() override
    {
        cutscene_test::Fixture<>::SetUp();
        reported().clear();
        side_record() = CutsceneSide {};
        scene(0, kTypeTank);
        scene(1, kTypeTank);
    }

    static void scene(uint32_t side, uint8_t kind, uint8_t weapon = 0, uint8_t style = 1)
    {
        BattleSceneSide& s = battle_scene_state.Ov002_gBattleScene->sceneSides[side];
        s.unitKind = kind;
        s.secondaryWeapon = weapon;
        s.armyStyle = style;
        s.fires = 1;
    }
    // Cell `index` of side `side` with its three actors, reporting to record_event.
    BattleCellTask make_cell(uint32_t side, uint32_t index)
    {
        BattleCellTask cell {};
        cell.side = static_cast<uint8_t>(side);
        cell.index = static_cast<uint8_t>(index);
        cell.bobCounter = static_cast<uint8_t>(16 * index);
        cell.palette = static_cast<uint8_t>(2 * side);
        cell.scale = 256;
        cell.actors = actors_;
        cell.user = &side_record();
        cell.callback = record_event;
        return cell;
    }
    // One update at cutscene frame `frame`.
    static void tick(BattleCellTask& cell, uint32_t frame)
    {
        port_battle_cell_frame(frame);
        port_battle_cell_tick(&cell);
    }

    BattleActor actors_[3] {};
};

TEST_F(BattleCellsTest, TheRingHoldsSevenStepsAndRunsThemInOrderBeforeTheFrameEvents)
{
    BattleCellTask cell = make_cell(0, 0);
    const uint32_t steps[7] = { 3, 0, 1, 2, 9, 4, 5 };
    for (uint32_t step : steps)
        EXPECT_EQ(port_battle_cell_push(&cell, step), 0);
    EXPECT_EQ(port_cutscene_failed(), 0u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_battle_cell_push(&cell, 0), -1) << "the eighth waiting step";
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(port_cutscene_fault_text()), "battle cell step ring overflow");
    EXPECT_EQ(port_cutscene_failed(), 1u);
    EXPECT_EQ(cell.stepTail, 7);
    tick(cell, 0);
    // Code 9 is not a step; struck (4) and fall (5) report after their work; then the frame events 6 to 13.
    EXPECT_EQ(reported(), (std::vector<uint32_t> { 3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 }));
    EXPECT_EQ(cell.stepHead, cell.stepTail);
    EXPECT_EQ(cell.frames, 1);
    EXPECT_EQ(cell.flashActive, 1) << "step 4 started the flash";
    EXPECT_EQ(cell.fallActive, 0) << "a tank's group plays no fall";
    // The ring wraps: seven more fit after it has been emptied.
    for (uint32_t n = 0; n < 7; ++n)
        EXPECT_EQ(port_battle_cell_push(&cell, 0), 0) << n;
}

TEST_F(BattleCellsTest, BobTablesAndTheirPhaseOnAnAirSide)
{
    struct Case {
        uint32_t counter;
        int32_t shortStep, longStep;
    };
    const Case cases[] = { { 69, 0, 0 }, { 70, 1, 0 }, { 71, 1, 0 }, { 79, 0, 1 }, { 85, 0, 1 }, { 86, 0, 0 },
        { 95, 0, 1 }, { 142, -1, 0 }, { 143, -1, 0 }, { 175, 0, -1 }, { 191, 0, -1 }, { 192, 0, 0 } };
    for (const Case& c : cases) {
        EXPECT_EQ(Battle_BobStep(c.counter), c.shortStep) << c.counter;
        EXPECT_EQ(Battle_BobStepLong(c.counter), c.longStep) << c.counter;
    }
    // A copter side of five cells: cell 4 starts at counter 64 and meets 70 after six counts, one count every odd
    // frame (frames 1, 3, ..., 11), so its lift first changes at frame 12; cell 0 starts at 0 and rises at frame
    // 140. Every actor carries the lift.
    scene(0, kTypeBattleCopter);
    const auto first_rise = [this](uint32_t index) {
        BattleCellTask cell = make_cell(0, index);
        for (uint32_t frame = 0; frame < 400; ++frame) {
            tick(cell, frame);
            if (cell.lift != 0) {
                EXPECT_EQ(cell.lift, 1);
                EXPECT_EQ(actors_[2].lift, 1);
                return frame;
            }
        }
        return 0u;
    };
    EXPECT_EQ(first_rise(4), 12u);
    EXPECT_EQ(first_rise(0), 140u);
    // A ground side never bobs.
    scene(0, kTypeTank);
    BattleCellTask ground = make_cell(0, 4);
    for (uint32_t frame = 0; frame < 300; ++frame)
        tick(ground, frame);
    EXPECT_EQ(ground.lift, 0);
    EXPECT_EQ(ground.bobCounter, 64);
}

TEST_F(BattleCellsTest, TheFlashBlinksSixFramesEachAndEndsOnTheNormalPalette)
{
    struct Case {
        uint8_t flashKind; // of the other side's weapon
        uint32_t updates; // updates until the flash has ended
        const char* start; // the palette selectors of the first updates
    };
    // One blink: phases 0-3 lit, 4 and 5 dark, 6 ends it (7 updates). Twelve blinks: phase 6 starts the next blink
    // lit at phase 1, so 7 + 11 x 6 = 73.
    const Case cases[] = { { 1, 7, "6666222" }, { 2, 73, "6666226666226" }, { 0, 7, "6666222" } };
    for (const Case& c : cases) {
        kit::CutsceneImageBuilder image;
        image.u8(kit::CutsceneImageBuilder::record(kTypeTank) + 0x49, c.flashKind);
        ASSERT_TRUE(load_image(image));
        BattleCellTask cell = make_cell(1, 2);
        port_battle_cell_push(&cell, kCellStruck);
        std::string palettes;
        uint32_t updates = 0;
        while (updates < 100) {
            tick(cell, updates);
            ++updates;
            palettes += static_cast<char>('0' + cell.palette);
            if (cell.flashActive == 0)
                break;
        }
        EXPECT_EQ(updates, c.updates) << int(c.flashKind);
        EXPECT_EQ(palettes.substr(0, 13), c.start) << int(c.flashKind);
        EXPECT_EQ(cell.palette, 2) << "side 1's normal palette";
    }
}

TEST_F(BattleCellsTest, MovementAccumulatesInEightEightAndCarriesTheActors)
{
    BattleCellTask cell = make_cell(0, 1);
    cell.x = 60;
    cell.x2 = 178;
    cell.y = 4;
    cell.moving = 1;
    cell.vx = -256;
    cell.ax = -128;
    cell.vy = 64;
    tick(cell, 0); // vx -384: x - 2 (the shift rounds down); vy 64: y + 0
    EXPECT_EQ(cell.x, 58);
    EXPECT_EQ(cell.x2, 176);
    EXPECT_EQ(cell.y, 4);
    tick(cell, 1); // vx -512
    EXPECT_EQ(cell.x, 56);
    for (const BattleActor& actor : actors_) {
        EXPECT_EQ(actor.x, 56);
        EXPECT_EQ(actor.x2, 174);
    }
    cell.moving = 0;
    tick(cell, 2);
    EXPECT_EQ(cell.x, 56) << "a halted cell stays";
}

TEST_F(BattleCellsTest, DestroyedGroupsHopOrSlideByTheirKind)
{
    // The hop table: six signed (dx, dy) pairs of the prepared battle art's fall-hop table. The cutscene image holds
    // other pairs at the handheld address of the same name, which the hop does not read.
    kit::CutsceneImageBuilder image;
    const int8_t hop[12] = { -1, -3, -2, -2, -1, 0, -1, 2, -1, 3, 0, 1 };
    kit::Bytes table;
    for (uint32_t i = 0; i < 12; ++i) {
        image.u8(0x02369610u + i, 5);
        table.push_back(static_cast<uint8_t>(hop[i]));
    }
    ASSERT_TRUE(load_image(image, table));
    struct Case {
        uint8_t kind;
        uint8_t otherKind;
        uint32_t updates; // updates until the fall has ended (300: it never ends)
        int32_t dx, dy; // movement of the group in all
    };
    const Case cases[] = {
        { kTypeFoot, kTypeTank, 6, -6, 1 }, // the hop: the pairs' sums
        { kSceneVariantWetHeavyFoot, kTypeTank, 6, -6, 1 },
        { kTypeFighter, kTypeFighter, 128, 128, 0 }, // an air group slides one pixel a frame
        { kTypeBattleCopter, kTypeFighter, 128, 128, 0 }, // the copter fighting an air unit is in the air
        { kTypeBattleCopter, kTypeTank, 300, 0, 0 }, // firing at a ground unit it stands: nothing moves it
        { kTypeTank, kTypeTank, 1, 0, 0 }, // no fall animation
    };
    for (const Case& c : cases) {
        scene(0, c.kind);
        scene(1, c.otherKind);
        BattleCellTask cell = make_cell(0, 0);
        cell.x = 10;
        cell.y = 20;
        port_battle_cell_push(&cell, kCellFall);
        uint32_t updates = 0;
        while (updates < 300) {
            tick(cell, updates);
            ++updates;
            if (cell.fallActive == 0)
                break;
        }
        EXPECT_EQ(updates, c.updates) << int(c.kind);
        EXPECT_EQ(cell.x - 10, c.dx) << int(c.kind);
        EXPECT_EQ(cell.y - 20, c.dy) << int(c.kind);
        EXPECT_EQ(actors_[0].x, c.dx != 0 ? cell.x : 0) << "the first figure follows the fall; " << int(c.kind);
        actors_[0] = BattleActor {};
    }
}

TEST_F(BattleCellsTest, ImpactAndShadowOffsetsComeFromThePlacementBlockScaled)
{
    int16_t* block = side_record().cameraBlock;
    block[kBlockImpactBase] = 10;
    block[kBlockImpactBase + 1] = -6;
    block[kBlockImpactPairs + 2 * 3] = 4; // slot 3
    block[kBlockImpactPairs + 2 * 3 + 1] = 8;
    block[kBlockShadowWeapon + 2] = 3; // weapon 1
    block[kBlockShadowWeapon + 3] = -5;
    block[kBlockShadowStyle + 2 * (5 + 2)] = 7; // weapon 1, style 3
    block[kBlockShadowStyle + 2 * (5 + 2) + 1] = 1;
    block[kBlockFighterImpactPairs] = 30; // a fighter side's pairs 0 and 2
    block[kBlockFighterImpactPairs + 1] = 12;
    block[kBlockFighterImpactPairs + 4] = -20;
    block[kBlockFighterImpactPairs + 5] = 2;
    scene(0, kTypeTank, 1, 3);
    BattleCellTask cell = make_cell(0, 0);
    cell.scale = 384; // 1.5
    struct Case {
        int32_t slot;
        int32_t x, y;
    };
    // Cell side: base + pair, times 1.5, shifted: (10 + 4) x 1.5 = 21, (-6 + 8) x 1.5 = 3; the base alone: 15, -9.
    for (const Case& c : { Case { 3, 21, 3 }, Case { -1, 15, -9 }, Case { 0, 15, -9 } }) {
        EXPECT_EQ(BattleCellTask_GetCellOffsetX(&cell, c.slot), c.x) << c.slot;
        EXPECT_EQ(BattleCellTask_GetCellOffsetY(&cell, c.slot), c.y) << c.slot;
    }
    // Shadow: weapon pair (3, -5) + style pair (7, 1) = (10, -4), times 1.5.
    EXPECT_EQ(BattleCellTask_GetOffsetX(&cell), 15);
    EXPECT_EQ(BattleCellTask_GetOffsetY(&cell), -6);
    // A fighter side: the pair alone (pair 0 for -1).
    battle_timeline_state.port_battle_timeline.sideInfo[0] = nullptr;
    BattleTimelineSide info {};
    info.singleCell = 1;
    battle_timeline_state.port_battle_timeline.sideInfo[0] = &info;
    for (const Case& c : { Case { 2, -30, 3 }, Case { -1, 45, 18 } }) {
        EXPECT_EQ(BattleCellTask_GetCellOffsetX(&cell, c.slot), c.x) << c.slot;
        EXPECT_EQ(BattleCellTask_GetCellOffsetY(&cell, c.slot), c.y) << c.slot;
    }
    battle_timeline_state.port_battle_timeline.sideInfo[0] = nullptr;
}

TEST_F(BattleCellsTest, TheShadowFollowsWhileVisibleAndIsReleasedAfter)
{
    int16_t* block = side_record().cameraBlock;
    block[kBlockShadowWeapon] = 6;
    block[kBlockShadowStyle + 1] = -2;
    BattleCellTask cell = make_cell(0, 0);
    BattleActor shadow {};
    shadow.visible = 1;
    cell.shadow = &shadow;
    cell.shadowActive = 1;
    cell.lift = 3;
    tick(cell, 0);
    EXPECT_EQ(shadow.offsetX, 6);
    EXPECT_EQ(shadow.offsetY, 1) << "lift 3 + offset -2";
    shadow.visible = 0;
    tick(cell, 1);
    EXPECT_EQ(cell.shadow, nullptr);
    EXPECT_EQ(cell.shadowActive, 0);
    EXPECT_EQ(shadow.ended, 1);
}

} // namespace
} // namespace battle_cells_test
