// The computer player's action playback: a decided action is accepted, walked, focused and committed over several
// frames; the walk's end (at once, later, cut short), captures over two turns and on a headquarters, the target
// focus, refusals, the CO swap's resume state and the path decoder.
#include "game/ai/cpu_playback.h"
#include "game/ai/cpu_service.h"
#include "game/rules/victory.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "playback_fixture.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>

namespace cpu_playback_test {
namespace {

using rules_test::CaseName;

class PlaybackTest : public ai_test::PlaybackFixture<> {
protected:
    // Records the acting unit's decision as the decision routines do (path, fuel, random state).
    void decide(uint32_t slot, int16_t x, int16_t y, uint8_t kind, uint8_t argument1 = 0, uint8_t argument2 = 0)
    {
        BattleState& s = state();
        s.acting_slot = static_cast<uint8_t>(slot);
        s.acting_unit = &unit(slot);
        s.origin_x = unit(slot).x;
        s.origin_y = unit(slot).y;
        try {
            AiUnit_PerformAction(x, y, kind, argument1, argument2);
        } catch (const AiDecisionExit&) {
        }
        ASSERT_EQ(cpu_turn_state.gUnitAction.valid, 1u);
    }
    // Calls the playback until it answers non-zero (at most `limit` calls); the number of calls.
    int play(int* result, uint32_t* next, int limit = 200)
    {
        int calls = 0;
        do {
            *result = PortRetailAi_PlayAction(&cpu_turn_state.gUnitAction, next);
            ++calls;
        } while (*result == 0 && calls < limit);
        return calls;
    }
};

// A walk of two cells that ends while it is started waits one frame, one that ends later waits two; then the wait
// commits: the unit stands on its destination, has acted and has the decision's fuel.
TEST_F(PlaybackTest, WalkThenWaitCommitsAfterTheArrivalFence)
{
    for (bool at_once : { true, false }) {
        SCOPED_TRACE(at_once ? "walk ends during its start" : "walk ends later");
        kit::BattleBuilder b({ "......", "......", "......" });
        b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kFoot, 1, 1).fuel(50);
        b.unit(2, kit::kTank, 5, 2);
        build_ai(kit::TurnData(), b);
        ai_test::views.walk_at_once = at_once;
        ai_test::views.walks.clear();
        decide(b.slot(0), 3, 1, kAiActionWait);

        uint32_t next = 99;
        EXPECT_EQ(PortRetailAi_PlayAction(&cpu_turn_state.gUnitAction, &next), 0); // accepted
        EXPECT_EQ(PortRetailAi_PlaybackState(), kPlaybackAccepted);
        EXPECT_EQ(cpu_turn_state.gAiTurnState[kAiPlaybackPhase], 1);
        EXPECT_EQ(PortRetailAi_PlayAction(&cpu_turn_state.gUnitAction, &next), 0); // the walk starts
        ASSERT_EQ(ai_test::views.walks.size(), 1u);
        EXPECT_EQ(ai_test::views.walks[0], (std::vector<std::pair<int32_t, int32_t>> { { 1, 1 }, { 2, 1 }, { 3, 1 } }));
        int calls = 0;
        if (!at_once) {
            EXPECT_EQ(PortRetailAi_PlayAction(&cpu_turn_state.gUnitAction, &next), 0); // still walking
            ai_test::end_walk();
        }
        int result = 0;
        calls = play(&result, &next);
        EXPECT_EQ(result, 1);
        // Fence frames, then the commit frame.
        EXPECT_EQ(calls, at_once ? 2 : 3);
        EXPECT_EQ(next, 2u);
        const UnitRecord& u = unit(b.slot(0));
        EXPECT_EQ(u.x, 3);
        EXPECT_EQ(u.y, 1);
        EXPECT_EQ(u.flags & 0x05, 0x01) << "acted, no longer lifted";
        EXPECT_EQ(u.fuel & 0x7F, 48) << "two plain cells at 1 fuel each";
        EXPECT_EQ(PortRetailAi_PlaybackState(), kPlaybackIdle);
    }
}

// A walk cut short by a hidden unit turns the capture into a wait on the cell reached: nothing is captured, and
// the fuel is that of the shorter walk.
TEST_F(PlaybackTest, CutWalkBecomesAWaitAtTheStoppingCell)
{
    kit::BattleBuilder b({ "......", "...C..", "......" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kFoot, 1, 1).fuel(50);
    b.unit(2, kit::kTank, 5, 2);
    build_ai(kit::TurnData(), b);
    decide(b.slot(0), 3, 1, kAiActionCapture);
    ai_test::views.walk_cut = 1;
    ai_test::views.cut_x = 2;
    ai_test::views.cut_y = 1;
    state().destination_cost = 1; // the walk's cost to the cell reached, as the battle view leaves it

    uint32_t next = 0;
    int result = 0;
    play(&result, &next);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(PortRetailAi_PlaybackPacket().kind, kAiActionWait);
    const UnitRecord& u = unit(b.slot(0));
    EXPECT_EQ(u.x, 2);
    EXPECT_EQ(u.y, 1);
    EXPECT_EQ(u.status >> 11, 0) << "no capture";
    EXPECT_EQ(attribute(3, 1) >> 5, 0) << "the city keeps its owner";
    EXPECT_EQ(u.fuel & 0x7F, 49) << "one cell walked";
}

// Captures on the unit's own cell (capture rate 100, no capture increase): the displayed HP is added per turn and
// the property changes hands at 20.
struct CaptureCase {
    const char* name;
    uint8_t hp;
    uint32_t turns;
    uint32_t want_points; // stored capture points after the turns
    uint32_t want_owner; // owner of the city after the turns
};
const CaptureCase kCaptureCases[] = {
    { "FiveHpAddsOnePoint", 5, 1, 1, 0 }, // displayed HP 1
    { "FullHpHalfway", 100, 1, 10, 0 }, // displayed HP 10
    { "FullHpCompletesInTwoTurns", 100, 2, 0, 1 }, // 10 + 10 = 20: owner changes, points cleared
};
class CaptureTest : public ai_test::PlaybackFixture<kest_test::TableTest<CaptureCase>> { };
KEST_TABLE_TEST(CaptureTest, AddsDisplayedHpAndCompletesAtTwenty)
{
    const CaptureCase& c = table_row();
    kit::BattleBuilder b({ "......", ".C....", "......" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kFoot, 1, 1).hp(c.hp);
    b.unit(2, kit::kTank, 5, 2);
    build_ai(kit::TurnData(), b);
    state().rules.battle_animations = 1;
    for (uint32_t turn = 0; turn < c.turns; ++turn) {
        unit(b.slot(0)).flags = 0;
        state().acting_slot = static_cast<uint8_t>(b.slot(0));
        state().acting_unit = &unit(b.slot(0));
        state().origin_x = 1;
        state().origin_y = 1;
        try {
            AiUnit_PerformAction(1, 1, kAiActionCapture, 0, 0);
        } catch (const AiDecisionExit&) {
        }
        uint32_t next = 0;
        int result = 0;
        int calls = 0;
        do {
            result = PortRetailAi_PlayAction(&cpu_turn_state.gUnitAction, &next);
        } while (result == 0 && ++calls < 50);
        ASSERT_EQ(result, 1) << "turn " << turn;
    }
    EXPECT_EQ(unit(b.slot(0)).status >> 11, c.want_points);
    EXPECT_EQ(attribute(1, 1) >> 5, c.want_owner);
    ASSERT_EQ(ai_test::views.capture_displays.size(), c.turns);
    // The display counts from the stored points to the new ones (capped at 20).
    EXPECT_EQ(ai_test::views.capture_displays.back().second, c.turns == 1 ? c.want_points : 20u);
}
KEST_TABLE(Playback, CaptureTest, kest_test::table_rows(kCaptureCases), CaseName());

// A capture that completes on the other player's headquarters sets its HQ-lost flag and ends the match.
TEST_F(PlaybackTest, HeadquartersCaptureEndsTheMatch)
{
    kit::BattleBuilder b({ "H.....", "......", ".....H" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).owner(0, 0, 1).owner(5, 2, 2);
    b.unit(1, kit::kFoot, 5, 2).unit(2, kit::kTank, 0, 2);
    build_ai(kit::TurnData(), b);
    start();
    unit(b.slot(0)).status = static_cast<uint16_t>((unit(b.slot(0)).status & 0x07FF) | 10u << 11);
    decide(b.slot(0), 5, 2, kAiActionCapture);
    uint32_t next = 0;
    int result = 0;
    play(&result, &next);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(attribute(5, 2) >> 5, 1) << "the headquarters changed hands";
    EXPECT_EQ(player(2).hq_lost, 1);
    EXPECT_EQ(port_match_finished(), 1);
}

// The attack's target focus lasts 30 frames past the first, or one frame while A is held; the camera scrolls to a
// visible target.
TEST_F(PlaybackTest, AttackFocusWaitsThirtyFramesOrUntilAIsHeld)
{
    for (bool hold_a : { false, true }) {
        SCOPED_TRACE(hold_a ? "A held" : "no key");
        kit::BattleBuilder b({ "......", "......", "......" });
        b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 1, 1).unit(2, kit::kTank, 3, 1);
        kit::TurnData data;
        data.combat().chart(kit::kTank, 0, kit::kTank, 55);
        build_ai(data, b);
        ai_test::views.scrolls.clear();
        Keypad_Init();
        if (hold_a)
            gKeypad->held = kKeyA;
        decide(b.slot(0), 2, 1, kAiActionAttack, static_cast<uint8_t>(b.slot(1)));
        uint32_t next = 0;
        int result = 0;
        int calls = play(&result, &next);
        EXPECT_EQ(result, 1);
        // Accept, walk, fence, focus start; 31 focus frames (or 1); the commit.
        EXPECT_EQ(calls, hold_a ? 6 : 36);
        EXPECT_EQ(ai_test::views.scrolls, (std::vector<std::pair<int32_t, int32_t>> { { 1, 1 }, { 3, 1 } }))
            << "the unit, then the target";
        EXPECT_LT(unit(b.slot(1)).status & 0x7F, 100) << "the target was hit";
        gKeypad->held = 0;
        PortRetailAi_ResetPlayback();
    }
}

// A map-object attack on a hidden cell skips the cursor, the scroll and the focus time.
TEST_F(PlaybackTest, ObjectAttackOnAHiddenCellCommitsAtOnce)
{
    kit::BattleBuilder b({ "......", "......", "......" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 1, 1).unit(2, kit::kTank, 5, 2);
    build_ai(kit::TurnData(), b.fog(true));
    decide(b.slot(0), 1, 1, kAiActionAttackObject, 5, 0);
    state().map_grid_ptr->vision[1][at(5, 0)] = 0;
    uint32_t next = 0;
    EXPECT_EQ(PortRetailAi_PlayAction(&cpu_turn_state.gUnitAction, &next), 0); // accept
    EXPECT_EQ(PortRetailAi_PlayAction(&cpu_turn_state.gUnitAction, &next), 0); // walk (one cell: ended at once)
    state().map_grid_ptr->vision[1][at(5, 0)] = 0; // the walk's rebuild of the layers
    EXPECT_EQ(PortRetailAi_PlayAction(&cpu_turn_state.gUnitAction, &next), 0); // fence
    EXPECT_EQ(PortRetailAi_PlayAction(&cpu_turn_state.gUnitAction, &next), 0); // focus start: hidden
    EXPECT_EQ(cpu_turn_state.gAiTurnState[kAiPlaybackPhase], 4);
    EXPECT_EQ(PortRetailAi_PlaybackState(), kPlaybackFocusOver);
    EXPECT_EQ(PortRetailAi_PlayAction(&cpu_turn_state.gUnitAction, &next), 1); // commit and finish
    EXPECT_EQ(ai_test::views.scrolls, (std::vector<std::pair<int32_t, int32_t>> { { 1, 1 } }));
}

// A Zadide strike (by the unit type that passes other units) needs a unit of another team on its destination.
TEST_F(PlaybackTest, ZadideRefusesATeammate)
{
    for (uint8_t team : { 0, 1 }) {
        SCOPED_TRACE(team == 0 ? "teammate" : "enemy");
        kit::BattleBuilder b({ "......", "......", "......" });
        b.player(1, kit::kComputer, 0).player(2, kit::kComputer, team).unit(1, kit::kSpecial, 1, 1);
        b.unit(2, kit::kTank, 2, 1);
        build_ai(kit::TurnData(), b);
        AiHooks h = ai_hooks();
        h.PortTile_ZadideStart = [](UnitRecord*) { return 1; };
        ai_install_hooks(&h);
        decide(b.slot(0), 2, 1, kAiActionZadide);
        uint32_t next = 0;
        int result = 0;
        play(&result, &next);
        EXPECT_EQ(result, team == 0 ? -1 : 1);
        PortRetailAi_ResetPlayback();
    }
}

// A silo launch, an explosion or a consumption whose map effect cannot start while another effect still runs (a
// unit lost to fuel at the start of the turn still being removed) waits at its commit until that effect is over,
// then plays; its starter is not called before.
struct EffectWaitCase {
    const char* name;
    uint8_t type;
    uint8_t kind;
    uint8_t argument1;
    uint8_t argument2;
};
const EffectWaitCase kEffectWaitCases[] = {
    { "Silo", kit::kFoot, kAiActionSilo, 4, 2 },
    { "Explosion", kit::kCopter, kAiActionBomb, 0, 0 },
    { "Consume", kit::kSpecial, kAiActionZadide, 0, 0 },
};
// Whether an effect runs, and the starts the effect starters were asked for.
int effect_running = 0;
int effect_starts = 0;
int start_effect()
{
    if (effect_running != 0)
        return 0;
    ++effect_starts;
    return 1;
}
class EffectWaitTest : public ai_test::PlaybackFixture<kest_test::TableTest<EffectWaitCase>> { };
KEST_TABLE_TEST(EffectWaitTest, WaitsForARunningEffect)
{
    const EffectWaitCase& c = table_row();
    kit::BattleBuilder b({ "......", "......", "......" });
    b.player(1, kit::kComputer, 0).player(2, kit::kComputer, 1).unit(1, c.type, 1, 1).unit(2, kit::kTank, 1, 2);
    build_ai(kit::TurnData(), b);
    AiHooks h = ai_hooks();
    h.PortBlast_SiloStart = [](int32_t, int32_t, int32_t, int32_t) { return start_effect(); };
    h.PortBlast_BombStart = [](int32_t, int32_t) { return start_effect(); };
    h.PortTile_ZadideStart = [](UnitRecord*) { return start_effect(); };
    ai_install_hooks(&h);
    rules_hooks().PortRetailAi_CaptureViewPending = [] { return effect_running; };
    effect_running = 1;
    effect_starts = 0;
    state().acting_slot = static_cast<uint8_t>(b.slot(0));
    state().acting_unit = &unit(b.slot(0));
    state().origin_x = 1;
    state().origin_y = 1;
    // The consumption's destination is the enemy's cell below; the others act where they stand.
    int16_t y = c.kind == kAiActionZadide ? 2 : 1;
    try {
        AiUnit_PerformAction(1, y, c.kind, c.argument1, c.argument2);
    } catch (const AiDecisionExit&) {
    }
    ASSERT_EQ(cpu_turn_state.gUnitAction.valid, 1u);
    uint32_t next = 0;
    int result = 0;
    for (int frame = 0; frame < 60 && result == 0; ++frame)
        result = PortRetailAi_PlayAction(&cpu_turn_state.gUnitAction, &next);
    EXPECT_EQ(result, 0) << "still waiting while the other effect runs";
    EXPECT_EQ(effect_starts, 0);
    effect_running = 0;
    for (int frame = 0; frame < 60 && result == 0; ++frame)
        result = PortRetailAi_PlayAction(&cpu_turn_state.gUnitAction, &next);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(effect_starts, 1);
    PortRetailAi_ResetPlayback();
}
KEST_TABLE(Playback, EffectWaitTest, kest_test::table_rows(kEffectWaitCases), CaseName());

// Refusals at acceptance: a kind that cannot be played, a presentation that is not ready, an AI-mode change with a
// player outside 1..4.
struct RefusalCase {
    const char* name;
    uint8_t kind;
    uint8_t argument1;
    uint8_t argument2;
    int capture_ready;
};
const RefusalCase kRefusalCases[] = {
    { "KindNine", 9, 0, 0, 1 },
    { "KindAbove27", 28, 0, 0, 1 },
    { "CaptureWithoutCaptureView", 3, 0, 0, 0 },
    { "SupplyWithoutServicePresentation", 6, 0, 0, 1 },
    { "ModeForPlayerFive", 27, 5, 0, 1 },
    { "ModeFour", 27, 1, 4, 1 },
};
class RefusalTest : public ai_test::PlaybackFixture<kest_test::TableTest<RefusalCase>> { };
KEST_TABLE_TEST(RefusalTest, AcceptanceRefuses)
{
    const RefusalCase& c = table_row();
    kit::BattleBuilder b({ "......", "......", "......" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 1, 1).unit(2, kit::kTank, 5, 2);
    build_ai(kit::TurnData(), b);
    ai_test::views.capture_ready = c.capture_ready;
    UnitAction action {};
    action.kind = c.kind;
    action.unit = static_cast<uint8_t>(b.slot(0));
    action.argument1 = c.argument1;
    action.argument2 = c.argument2;
    action.valid = 1;
    uint32_t next = 0;
    EXPECT_EQ(PortRetailAi_PlayAction(&action, &next), -1);
    EXPECT_EQ(PortRetailAi_PlaybackState(), kPlaybackIdle);
}
KEST_TABLE(Playback, RefusalTest, kest_test::table_rows(kRefusalCases), CaseName());

// The CO swap resumes the computer player at state 0 when the partner takes over a tag power's turn, else at 6.
TEST_F(PlaybackTest, CoSwapResumeState)
{
    for (uint8_t tag : { 1, 0 }) {
        SCOPED_TRACE(tag == 1 ? "during a tag power" : "ordinary swap");
        kit::BattleBuilder b({ "......", "......", "......" });
        b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).co(1, 3).partner(1, 5);
        b.unit(1, kit::kTank, 1, 1).unit(2, kit::kTank, 5, 2);
        build_ai(kit::TurnData(), b.co_effects(true));
        player(1).power_used = tag;
        rules_hooks().port_power_swap_start = [](uint32_t, uint32_t) { return 1; }; // the swap view starts
        try {
            AiPlayer_PerformAction(kAiActionCoSwap);
        } catch (const AiDecisionExit&) {
        }
        uint32_t next = 99;
        int result = 0;
        play(&result, &next);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(next, tag == 1 ? 0u : 6u);
        EXPECT_EQ(player(1).co_slot[0] & 0x7F, 5u) << "the partner is in front";
        PortRetailAi_ResetPlayback();
    }
}

// The packed path: step codes 0 west, 1 east, 2 south, 3 north, ended by 4 (or nibble 15) on the destination.
struct PathCase {
    const char* name;
    std::vector<uint8_t> codes;
    uint8_t destination_x;
    uint8_t destination_y;
    uint32_t want_cells; // 0: invalid
};
const PathCase kPathCases[] = {
    { "EastEastSouth", { 1, 1, 2, 4 }, 4, 2, 4 },
    { "EndByNibble15", { 0, 15 }, 1, 1, 2 },
    { "NoSteps", { 4 }, 2, 1, 1 },
    { "CodeFive", { 1, 5, 4 }, 3, 1, 0 },
    { "LeavesTheMapNorth", { 3, 3, 4 }, 2, 0, 0 }, // y 1 -> 0 -> -1
    { "LeavesTheMapEast", { 1, 1, 1, 1, 4 }, 6, 1, 0 }, // x 6 on a 6-wide map
    { "EndsOffTheDestination", { 1, 4 }, 4, 1, 0 },
};
class PathTest : public ai_test::PlaybackFixture<kest_test::TableTest<PathCase>> { };
KEST_TABLE_TEST(PathTest, Decodes)
{
    const PathCase& c = table_row();
    kit::BattleBuilder b({ "......", "......", "......" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 2, 1).unit(2, kit::kTank, 5, 2);
    build_ai(kit::TurnData(), b);
    uint8_t steps[12] = {};
    for (uint32_t i = 0; i < c.codes.size(); ++i)
        steps[i] = c.codes[i];
    UnitAction action {};
    PackNibblePairs(steps, action.packed_path);
    action.start_x = 2;
    action.start_y = 1;
    action.destination_x = c.destination_x;
    action.destination_y = c.destination_y;
    int32_t xs[kAiPathCells];
    int32_t ys[kAiPathCells];
    uint32_t count = 0;
    int ok = PortRetailAi_DecodePath(&action, xs, ys, &count);
    EXPECT_EQ(ok, c.want_cells != 0 ? 1 : 0);
    if (ok == 1) {
        EXPECT_EQ(count, c.want_cells);
        EXPECT_EQ(xs[count - 1], c.destination_x);
        EXPECT_EQ(ys[count - 1], c.destination_y);
    }
}
KEST_TABLE(Playback, PathTest, kest_test::table_rows(kPathCases), CaseName());

} // namespace
} // namespace cpu_playback_test
