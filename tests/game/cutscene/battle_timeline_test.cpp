#include "game/cutscene/battle_scene.h"
#include "game/cutscene/battle_timeline.h"
#include "game/shell/data/native_battle_art.h"
#include "tests/game/cutscene/cutscene_fixture.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace battle_timeline_test {
namespace {

// The kit's shot profiles (CutsceneImageBuilder): profile i has cue frames 2 and 20, shotBase 24 + 2i, hitBase
// 34 + 2i, lossBase 40 + 2i, attack delays 0, 4, 8, 12, 16 and counter delays 30, 34, 38, 42, 46.
const uint8_t* kit_profile(uint32_t index)
{
    return &battle_art.port_battle_data[kShotProfileBase - kCutsceneImageFirst + kShotProfileBytes * index];
}

class BattleTimelineTest : public cutscene_test::Fixture<> {
protected:
    // Side 0 attacks (attackerOnRight 0) with profile 0; side 1 defends with profile 1.
    void scene(uint8_t kind0, uint8_t before0, uint8_t after0, uint8_t fires0, uint8_t kind1, uint8_t before1,
        uint8_t after1, uint8_t fires1)
    {
        BattleScene& s = *battle_scene_state.Ov002_gBattleScene;
        s = BattleScene {};
        s.sceneSides[0].unitKind = kind0;
        s.sceneSides[0].hpBefore = before0;
        s.sceneSides[0].hpAfter = after0;
        s.sceneSides[0].fires = fires0;
        s.sceneSides[1].unitKind = kind1;
        s.sceneSides[1].hpBefore = before1;
        s.sceneSides[1].hpAfter = after1;
        s.sceneSides[1].fires = fires1;
    }
    void begin(std::array<uint8_t, 2> single = { 0, 0 }, std::array<uint8_t, 18> scripts = {})
    {
        const uint8_t* const profiles[2] = { kit_profile(0), kit_profile(1) };
        port_battle_timeline_begin(profiles, single.data(), scripts.data());
    }
    static std::vector<uint32_t> entries(const BattleEventList& list)
    {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < list.count; ++i)
            out.push_back(list.entry[i]);
        return out;
    }
    static std::vector<uint32_t> frames(const BattleEventList& list)
    {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < list.count; ++i)
            out.push_back(list.frame[i]);
        return out;
    }
    static std::vector<uint32_t> figures(uint32_t side, uint8_t BattleTimelineCell::*field)
    {
        std::vector<uint32_t> out;
        for (const BattleTimelineCell& cell : battle_timeline_state.port_battle_timeline.cells[side])
            out.push_back(cell.*field);
        return out;
    }
};

// With the frame count 0 every draw is 0: the shuffle [0 1 2 3 4] -> swap(k, 0) for k = 0..4 -> [4 0 1 2 3] for
// every order of both sides (no correction applies: slot 0 holds rank 4). Order 3 (slot of rank 4 - k) is
// [0 4 3 2 1].
//
// The duel: side 0 attacks 100 -> 79 HP (10 -> 8 figures), side 1 defends 100 -> 45 HP (10 -> 5 figures), both fire.
// Figures by rank r from n: 2 when n - 1 > 2r, 1 when n - 1 = 2r, else 0. Side 1 with 5: ranks 0 1 2 3 4 hold
// 2 2 1 0 0, so slots 0..4 (ranks 4 0 1 2 3) hold 0 2 2 1 0; side 0 with 8: slots hold 0 2 2 2 2.
TEST_F(BattleTimelineTest, DuelBuildsOrdersFiguresAndEventLists)
{
    scene(5, 100, 79, 1, 5, 100, 45, 1);
    std::array<uint8_t, 18> scripts {};
    scripts[4] = 1; // side 0's weapon script 0: side 1's impacts follow the hits
    begin({ 0, 0 }, scripts);
    const BattleTimeline& t = battle_timeline_state.port_battle_timeline;
    for (uint32_t side = 0; side < 2; ++side) {
        for (uint32_t order = 0; order < 3; ++order)
            for (uint32_t k = 0; k < 5; ++k)
                EXPECT_EQ(BattleTimeline_OrderField(t.slotOrders[order][side], k), (k + 4) % 5) << order << k;
        const uint32_t deaths[5] = { 0, 4, 3, 2, 1 };
        for (uint32_t k = 0; k < 5; ++k)
            EXPECT_EQ(BattleTimeline_OrderField(t.slotOrders[3][side], k), deaths[k]);
    }
    EXPECT_EQ(figures(0, &BattleTimelineCell::before), (std::vector<uint32_t> { 2, 2, 2, 2, 2 }));
    EXPECT_EQ(figures(0, &BattleTimelineCell::after), (std::vector<uint32_t> { 0, 2, 2, 2, 2 }));
    EXPECT_EQ(figures(1, &BattleTimelineCell::after), (std::vector<uint32_t> { 0, 2, 2, 1, 0 }));
    EXPECT_EQ(figures(1, &BattleTimelineCell::current), (std::vector<uint32_t> { 2, 2, 2, 2, 2 }));
    EXPECT_EQ(t.cueFrame0, 2u);
    EXPECT_EQ(t.cueFrame1, 20u);

    // Attacker's shots in order 2 (slots 4 0 1 2 3) at 24 + 0, 4, 8, 12, 16; the defender's survivors (slots 1 2 3
    // in that order) at the attacker's shotBase 24 + counter delays 30, 34, 38.
    EXPECT_EQ(entries(t.shots[0]), (std::vector<uint32_t> { 4, 0, 1, 2, 3 }));
    EXPECT_EQ(frames(t.shots[0]), (std::vector<uint32_t> { 24, 28, 32, 36, 40 }));
    EXPECT_EQ(entries(t.shots[1]), (std::vector<uint32_t> { 1, 2, 3 }));
    EXPECT_EQ(frames(t.shots[1]), (std::vector<uint32_t> { 54, 58, 62 }));

    // Side 1 is struck in death order (slots 0 4 3 2 1) by shooters = order 2 fields (4 0 1 2 3) at hitBase 34 +
    // attack delays; lethal only where nothing is left after (slots 0 and 4): 0x60, 0x44, 0x0B, 0x12, 0x19.
    EXPECT_EQ(entries(t.hits[1]), (std::vector<uint32_t> { 0x60, 0x44, 0x0B, 0x12, 0x19 }));
    EXPECT_EQ(frames(t.hits[1]), (std::vector<uint32_t> { 34, 38, 42, 46, 50 }));
    // Counter hits on side 0 (slots 0 4 3, shooters 4 0 1) at 24 + counter delay + 36 - 26: 64, 68, 72.
    EXPECT_EQ(entries(t.hits[0]), (std::vector<uint32_t> { 0x60, 0x04, 0x0B }));
    EXPECT_EQ(frames(t.hits[0]), (std::vector<uint32_t> { 64, 68, 72 }));

    // Side 1's impacts follow its hits by the attacker's lossBase - hitBase = 6 frames.
    EXPECT_EQ(entries(t.impacts[1]), (std::vector<uint32_t> { 0x60, 0x44, 0x0B, 0x12, 0x19 }));
    EXPECT_EQ(frames(t.impacts[1]), (std::vector<uint32_t> { 40, 44, 48, 52, 56 }));
    // Side 0 has no scripted shooter: slot 0's loss at the defender's lossBase 42 + 24 + 30 - 26 = 70, and the hit on
    // slot 0 lands at 64 + (42 - 36) = 70, not earlier: the impact takes that hit's shooter 4 (0x40 | 4 << 3).
    EXPECT_EQ(entries(t.impacts[0]), (std::vector<uint32_t> { 0x60 }));
    EXPECT_EQ(frames(t.impacts[0]), (std::vector<uint32_t> { 70 }));

    EXPECT_EQ(t.endFrame, 72u);
    const uint32_t none = kTimelineNoFrame;
    EXPECT_EQ(std::vector<uint32_t>(t.firstShotFrame[0], t.firstShotFrame[0] + 5),
        (std::vector<uint32_t> { 28, 32, 36, 40, 24 }));
    EXPECT_EQ(std::vector<uint32_t>(t.firstShotFrame[1], t.firstShotFrame[1] + 5),
        (std::vector<uint32_t> { none, 54, 58, 62, none }));
    EXPECT_EQ(std::vector<uint32_t>(t.firstHitFrame[0], t.firstHitFrame[0] + 5),
        (std::vector<uint32_t> { 38, 42, 46, 50, 34 }));
    EXPECT_EQ(
        std::vector<uint32_t>(t.firstHitTarget[0], t.firstHitTarget[0] + 5), (std::vector<uint32_t> { 4, 3, 2, 1, 0 }));
    EXPECT_EQ(std::vector<uint32_t>(t.firstHitFrame[1], t.firstHitFrame[1] + 5),
        (std::vector<uint32_t> { 68, 72, none, none, 64 }));
}

TEST_F(BattleTimelineTest, TicksReportMasksAndApplyHits)
{
    scene(5, 100, 79, 1, 5, 100, 45, 1);
    std::array<uint8_t, 18> scripts {};
    scripts[4] = 1;
    begin({ 0, 0 }, scripts);
    const BattleTimeline& t = battle_timeline_state.port_battle_timeline;
    struct Expect {
        uint32_t frame;
        uint32_t shot0, hit1, death1, impact1;
    };
    // Frame 24: slot 4 shoots; 34: slot 0 of side 1 struck; 40: slot 3 shoots and slot 0 of side 1 dies; 48: the
    // non-lethal impact on slot 3.
    const Expect expects[] = { { 24, 1u << 4, 0, 0, 0 }, { 34, 0, 1, 0, 0 }, { 40, 1u << 3, 0, 1, 0 },
        { 48, 0, 0, 0, 1u << 3 }, { 49, 0, 0, 0, 0 } };
    for (uint32_t frame = 0, e = 0; frame < 50; ++frame) {
        port_battle_timeline_tick(frame);
        if (e < std::size(expects) && expects[e].frame == frame) {
            EXPECT_EQ(t.shotMask[0], expects[e].shot0) << frame;
            EXPECT_EQ(t.hitMask[1], expects[e].hit1) << frame;
            EXPECT_EQ(t.deathMask[1], expects[e].death1) << frame;
            EXPECT_EQ(t.impactMask[1], expects[e].impact1) << frame;
            ++e;
        }
        if (frame == 34) {
            EXPECT_EQ(t.cells[1][0].current, 0); // its only hit: straight to its figures after
        }
    }
    EXPECT_EQ(figures(1, &BattleTimelineCell::current), (std::vector<uint32_t> { 0, 2, 2, 1, 0 }));
}

TEST_F(BattleTimelineTest, ArtilleryAndBattleshipHitsStrikeWithoutFlash)
{
    for (uint8_t kind : { uint8_t { 10 }, uint8_t { 21 } }) {
        scene(kind, 100, 100, 1, 5, 100, 45, 0);
        begin();
        port_battle_timeline_tick(34);
        EXPECT_EQ(battle_timeline_state.port_battle_timeline.hitMask[1], 0u) << int(kind);
        EXPECT_EQ(battle_timeline_state.port_battle_timeline.cells[1][0].current, 0) << int(kind);
    }
}

// HP 20 is two figures in the slot of rank 0 (slot 1 with the frame count 0). All five shots strike it; only the
// last is lethal, and the slot shows one figure until then.
TEST_F(BattleTimelineTest, FiveShotsAtOneLivingSlot)
{
    scene(5, 100, 100, 1, 5, 20, 0, 1);
    begin();
    const BattleTimeline& t = battle_timeline_state.port_battle_timeline;
    EXPECT_EQ(entries(t.hits[1]), (std::vector<uint32_t> { 0x21, 0x01, 0x09, 0x11, 0x59 }));
    std::vector<uint32_t> shown;
    for (uint32_t frame = 34; frame <= 50; frame += 4) {
        port_battle_timeline_tick(frame);
        shown.push_back(t.cells[1][1].current);
    }
    EXPECT_EQ(shown, (std::vector<uint32_t> { 1, 1, 1, 1, 0 }));
    // A destroyed defender does not counter, and the attacker's counter never moves.
    EXPECT_EQ(t.shots[1].count, 0);
    EXPECT_EQ(t.drainFrames[0], 0u);
}

TEST_F(BattleTimelineTest, SingleCellSideReportsEverythingOnSlotZero)
{
    scene(16, 100, 100, 1, 17, 100, 45, 0);
    begin({ 1, 1 });
    const BattleTimeline& t = battle_timeline_state.port_battle_timeline;
    for (uint32_t n = 0; n < 5; ++n)
        EXPECT_EQ(t.hits[1].entry[n] & kEventLethal, 0) << n; // never lethal on a single-cell side
    EXPECT_EQ(t.impacts[1].count, 0); // no loss impacts without the shooter's script
    port_battle_timeline_tick(24);
    EXPECT_EQ(t.shotMask[0], 1u); // slot 4 shoots first, reported as slot 0
    port_battle_timeline_tick(34);
    port_battle_timeline_tick(38);
    EXPECT_EQ(t.hitMask[1], 1u); // the hit on slot 4, reported as slot 0
    EXPECT_EQ(t.firstShotFrame[0][0], 24u);
}

TEST_F(BattleTimelineTest, FewFiguresNeverStayInSlotZero)
{
    // For HP 1..20 before or after, slot 0 never holds rank 0; with full HP on both ends some frame counts do give
    // slot 0 rank 0.
    bool rankZeroSeen = false;
    for (uint32_t frame = 0; frame < 600; ++frame) {
        cutscene_test::frame_count() = frame;
        scene(5, 15, 15, 0, 5, 100, 100, 0);
        Battle_ShuffleCellOrders();
        EXPECT_NE(BattleTimeline_OrderField(battle_timeline_state.port_battle_timeline.slotOrders[0][0], 0), 0u)
            << frame;
        rankZeroSeen |= BattleTimeline_OrderField(battle_timeline_state.port_battle_timeline.slotOrders[0][1], 0) == 0;
        // With one figure left the loss order keeps the value 3 off the last figure's slot.
        scene(5, 100, 8, 0, 5, 100, 100, 0);
        Battle_ShuffleCellOrders();
        uint32_t lastSlot = 0;
        while (BattleTimeline_OrderField(battle_timeline_state.port_battle_timeline.slotOrders[0][0], lastSlot) != 0)
            ++lastSlot;
        EXPECT_NE(BattleTimeline_OrderField(battle_timeline_state.port_battle_timeline.slotOrders[1][0], lastSlot), 3u)
            << frame;
    }
    EXPECT_TRUE(rankZeroSeen);
}

// Side 1 loses 55 HP: 55 / 5 + 20 = 31 frames at 55 x 65536 / 31 = 116273 (16.16) per frame. After one frame
// 6553600 - 116273 = 6437327 shows 98; after 31 frames 6553600 - 3604463 = 2949137 shows 45.
TEST_F(BattleTimelineTest, HpDrainRunsFromTheFirstHit)
{
    scene(5, 100, 100, 1, 5, 100, 45, 0);
    begin();
    BattleTimeline& t = battle_timeline_state.port_battle_timeline;
    EXPECT_EQ(t.drainFrames[1], 31u);
    EXPECT_EQ(t.drainRate[1], 116273u);
    PortBattleTimeline_UpdateHp();
    EXPECT_EQ(t.shownHp[1], 100u); // not started yet
    BattleCell_ApplyStep(1, 0);
    PortBattleTimeline_UpdateHp();
    EXPECT_EQ(t.shownHp[1], 98u);
    for (int i = 0; i < 40; ++i)
        PortBattleTimeline_UpdateHp();
    EXPECT_EQ(t.shownHp[1], 45u);
    EXPECT_EQ(t.drainCount[1], 31u);
    // No damage: the rate is 0 and the counter stays.
    scene(5, 100, 100, 1, 5, 70, 70, 0);
    begin();
    EXPECT_EQ(t.drainRate[1], 0u);
    BattleCell_ApplyStep(1, 0);
    PortBattleTimeline_UpdateHp();
    EXPECT_EQ(t.shownHp[1], 70u);
}

TEST_F(BattleTimelineTest, SortKeepsTheOrderOfEqualFrames)
{
    BattleEventList list {};
    const uint8_t entry[5] = { 0xA0, 0xB1, 0xC2, 0xD3, 0xE4 };
    const uint16_t frame[5] = { 5, 3, 5, 3, 1 };
    for (uint32_t i = 0; i < 5; ++i) {
        list.entry[i] = entry[i];
        list.frame[i] = frame[i];
    }
    list.count = 5;
    Battle_SortHitList(&list);
    EXPECT_EQ(entries(list), (std::vector<uint32_t> { 0xE4, 0xB1, 0xD3, 0xA0, 0xC2 }));
    EXPECT_EQ(frames(list), (std::vector<uint32_t> { 1, 3, 3, 5, 5 }));
}

} // namespace
} // namespace battle_timeline_test
