// The Survival run on the kit's rules data: courses started and refused, each map prepared as a battle, fought
// (the CO-select phase ended as the deploy ends it), won or lost and recorded; the checkpoint written to the native
// import file, read back after a restart, and kept whole when a write fails; the rule tables of grades and records.
#include "game/campaign/battle_score.h"
#include "game/campaign/co_experience.h"
#include "game/campaign/event_scripts.h"
#include "game/campaign/story_map.h"
#include "game/modes/survival_hooks.h"
#include "game/modes/survival_run.h"
#include "game/modes/war_room.h"
#include "game/modes/war_room_hooks.h"
#include "game/rules/battle_score.h"
#include "game/rules/co_select.h"
#include "game/rules/turn.h"
#include "game/rules/victory.h"
#include "game/saves/global_progress.h"
#include "game/saves/progress_image.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/shell/data/native_presentation.h"
#include "tests/case_name.h"
#include "tests/game/rules/rules_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/play_records.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace survival_run_test {
namespace {

// The kit's courses: course 1 (funds, budget 20001) holds maps 194, 195, 196; course 4 (hard funds, budget 50004)
// holds 194..199.
constexpr uint32_t kFundsCourse = 1;
constexpr int32_t kFundsBudget = 20001;

// The points the score record gives each map won (set after the real score is computed).
int32_t survival_test_points = 0;

void survival_test_score()
{
    BattleScore_Compute();
    battle_score_state.data_022a7a9c.points_won = survival_test_points;
}

uint32_t u32_at(const uint8_t* bytes, uint32_t at)
{
    return kit::peek_u32le(bytes, at);
}

class SurvivalRunTest : public rules_test::Fixture<> {
protected:
    void SetUp() override
    {
        rules_test::Fixture<>::SetUp();
        SurvivalHooks hooks = survival_neutral_hooks();
        hooks.BattleScore_Compute = survival_test_score;
        hooks.Player1Team_HasPlayerInGame = Player1Team_HasPlayerInGame;
        hooks.Co_GetExperience = Co_GetExperience;
        hooks.Co_SetExperience = Co_SetExperience;
        hooks.PlayRecords_UpdateCoRankTotal = PlayRecords_UpdateCoRankTotal;
        hooks.Counter_IncrementCapped = Counter_IncrementCapped;
        hooks.port_survival_progress_read = port_survival_progress_read;
        hooks.port_survival_progress_commit = port_survival_progress_commit;
        survival_install_hooks(&hooks);
        RulesHooks rules = rules_hooks();
        rules.port_survival_budget_spent = port_survival_budget_spent;
        rules_install_hooks(&rules);
        survival_test_points = 0;
    }
    void TearDown() override
    {
        port_save_file_fault(SaveFileStep::None, 0);
        survival_install_hooks(nullptr);
        rules_test::Fixture<>::TearDown();
    }

    // The deploy's part for a Survival battle: player 1's COs chosen, copied into the run, the funds loaded, the
    // phase ended, the match and the first turn started.
    void deploy(uint32_t co, uint32_t partner)
    {
        ASSERT_EQ(partner == 0 ? port_co_select(1, co) : port_co_set_pair(1, co, partner), 1);
        game_records.data_022a7b80[kSurvivalRunCo] = static_cast<uint8_t>(co);
        game_records.data_022a7b80[kSurvivalRunPartner] = static_cast<uint8_t>(partner);
        Survival_LoadFunds();
        Map_SetCoSelectPhase(0);
        port_match_start();
        port_turn_start_battle();
    }
    // Player 1 spends funds, then player 2 yields: player 1 wins the map.
    void win_spending(uint32_t spent)
    {
        PlayerRecord& p1 = state().players_ptr[1];
        p1.funds -= spent;
        p1.funds_spent = spent;
        state().current_player = 2;
        ASSERT_EQ(port_match_yield(), 1);
        ASSERT_EQ(port_match_finished(), 1);
        ASSERT_EQ(port_match_winner(), 1);
    }
    // The game's records as a restart finds them: memory cleared, then the progress loaded from the import file.
    void restart()
    {
        port_survival_reset();
        std::memset(save_records_state.gPlayRecords, 0, kPlayRecordsSize);
        std::memset(save_records_state.gGameFlagsMid, 0, kGameFlagsMidSize);
        std::memset(game_records.data_022a7b80, 0, kSurvivalRunSize);
        ASSERT_EQ(port_retail_progress_load(0), 1);
    }
    static std::vector<uint8_t> run()
    {
        return { game_records.data_022a7b80, game_records.data_022a7b80 + kSurvivalRunSize };
    }
    static uint32_t record(uint32_t at) { return u32_at(save_records_state.gPlayRecords, at); }

    kit::TempDir dir_ { "survival-run" };
    kit::ScopedCwd cwd_ { dir_.path() };
    kit::ScopedEnv format_ { "KEST_SAVE_FORMAT", "native" };
};

TEST_F(SurvivalRunTest, AThreeMapFundsRunIsRecordedMapByMapAndSurvivesARestart)
{
    ASSERT_EQ(port_survival_start(kFundsCourse), 1);
    EXPECT_EQ(port_survival_start(kFundsCourse), 0); // a run is active
    EXPECT_EQ(port_survival_current_map(), 194u);
    EXPECT_EQ(port_survival_can_resume(), 0); // starting writes nothing

    // Map 1 (194): CO 20 as the run starts; the enemy army gets the catalog row's pair (194 + 6) % 28 = 4, 5.
    ASSERT_EQ(port_survival_prepare(), 0) << fault();
    EXPECT_EQ(state().rules.game_kind, GAME_SURVIVAL);
    EXPECT_EQ(state().rules.co_select_phase, 1);
    EXPECT_EQ(state().day, 0);
    EXPECT_EQ(state().players_ptr[1].co_slot[0] & 0x7Fu, 20u);
    EXPECT_EQ(state().players_ptr[2].co_slot[0] & 0x7Fu, 4u);
    EXPECT_EQ(state().players_ptr[2].co_slot[1] & 0x7Fu, 5u);
    EXPECT_EQ(port_survival_prepare(), -1); // the map is in progress
    deploy(20, 0);
    EXPECT_EQ(state().players_ptr[1].funds, 20001u); // the budget left becomes the funds
    survival_test_points = 120;
    win_spending(3000);
    EXPECT_EQ(port_survival_remaining(), 20001u); // once the match is decided: the stored budget
    ASSERT_EQ(port_survival_finish(1), 1);
    // CO 20, no partner, no charge; index 1, course 1, 20001 - 3000 = 17001 left of 20001, 120 points.
    EXPECT_EQ(
        run(), (std::vector<uint8_t> { 20, 0, 0, 0, 0, 0, 1, 1, 0x69, 0x42, 0, 0, 0x21, 0x4E, 0, 0, 120, 0, 0, 0 }));
    EXPECT_EQ(record(kSurvivalMapsWonFunds), 1u);
    EXPECT_EQ(record(kSurvivalMapRecords) & 0xFFFFFFu, 3000u); // least funds spent on position 0
    EXPECT_EQ(record(kSurvivalMapRecords + 8) & 0x3FFu, 20u); // CO 20, partner 0
    EXPECT_EQ(record(0), 120u); // the coins
    EXPECT_EQ(port_survival_can_resume(), 1);

    // Map 2 (195) with CO 5 and partner 7; 5000 spent.
    ASSERT_EQ(port_survival_prepare(), 0) << fault();
    deploy(5, 7);
    EXPECT_EQ(state().players_ptr[1].funds, 17001u);
    survival_test_points = 250;
    win_spending(5000);
    ASSERT_EQ(port_survival_finish(1), 1);
    EXPECT_EQ(game_records.data_022a7b80[kSurvivalRunIndex], 2);
    EXPECT_EQ(u32_at(game_records.data_022a7b80, kSurvivalRunBudgetLeft), 12001u);
    EXPECT_EQ(u32_at(game_records.data_022a7b80, kSurvivalRunPoints), 370u);
    EXPECT_EQ(record(kSurvivalMapRecords + 12 + 8) & 0x3FFu, 5u | 7u << 5);

    // A restart: the run comes back from the checkpoint with the records saved with it.
    const std::vector<uint8_t> before = run();
    restart();
    EXPECT_EQ(port_survival_active(), 0);
    ASSERT_EQ(port_survival_resume(), 1);
    EXPECT_EQ(run(), before);
    EXPECT_EQ(record(kSurvivalMapsWonFunds), 2u);
    EXPECT_EQ(record(0), 370u);
    EXPECT_EQ(port_survival_current_map(), 196u);

    // Map 3 (196), the last: the course is cleared.
    ASSERT_EQ(port_survival_prepare(), 0) << fault();
    EXPECT_EQ(state().players_ptr[1].co_slot[0] & 0x7Fu, 5u);
    EXPECT_EQ(state().players_ptr[1].co_slot[1] & 0x7Fu, 7u);
    deploy(5, 7);
    survival_test_points = 400;
    win_spending(2001);
    const uint32_t co5 = Co_GetExperience(5);
    ASSERT_EQ(port_survival_finish(1), 0);
    EXPECT_EQ(port_survival_active(), 0);
    EXPECT_EQ(port_progress_flag_test(kFlagSurvivalFundsCleared), 1); // funds course cleared
    EXPECT_EQ(record(kSurvivalMapsWonFunds), 3u);
    EXPECT_EQ(record(kSurvivalClearedFunds), 1u);
    EXPECT_EQ(record(kSurvivalMapsWonTime), 0u);
    // Course record of course 1: CO 5, partner 7, best 12001 - 2001 = 10000 left.
    EXPECT_EQ(save_records_state.gPlayRecords[kSurvivalCourseRecords + 8], 5);
    EXPECT_EQ(save_records_state.gPlayRecords[kSurvivalCourseRecords + 9], 7);
    EXPECT_EQ(record(kSurvivalCourseRecords + 8 + 4), 10000u);
    const SurvivalSummary& s = *port_survival_summary();
    // 770 points; bonus 10000 / 200 = 50; awarded 820; grade 3 (10000 left is above 9,999).
    EXPECT_EQ(s.course, 1u);
    EXPECT_EQ(s.maps_won, 3u);
    EXPECT_EQ(s.points, 770u);
    EXPECT_EQ(s.bonus, 50u);
    EXPECT_EQ(s.awarded, 820u);
    EXPECT_EQ(s.grade, 3u);
    EXPECT_EQ(s.cleared, 1u);
    EXPECT_EQ(s.co, 5u);
    EXPECT_EQ(s.partner, 7u);
    EXPECT_EQ(s.co_before, co5);
    EXPECT_EQ(s.co_after, co5 + 820);
    // The run's entry is cleared from the checkpoint; the records are on disk.
    EXPECT_EQ(port_survival_can_resume(), 0);
    restart();
    EXPECT_EQ(record(kSurvivalClearedFunds), 1u);
    EXPECT_EQ(port_progress_flag_test(kFlagSurvivalFundsCleared), 1);
}

// The War Room driver's deploy of a Survival map: the pair chosen in the setup phase goes into the run, the run's
// budget becomes player 1's funds on a funds course, the match starts and the map's introduction is asked for.
struct SurvivalDeployCase {
    const char* name;
    uint32_t co;
    uint32_t partner;
    int intro; // what the introduction answers
    int deployed; // port_war_deploy's result
    const char* fault;
};

int survival_deploy_intro_answer = 0;
std::vector<int> survival_deploy_intro_calls;

int survival_deploy_intro(int show_intro)
{
    survival_deploy_intro_calls.push_back(show_intro);
    return survival_deploy_intro_answer;
}

class SurvivalDeployTest : public SurvivalRunTest, public kest_test::TableRow<SurvivalDeployCase> {
protected:
    void SetUp() override
    {
        SurvivalRunTest::SetUp();
        WarRoomHooks hooks = war_room_neutral_hooks();
        hooks.port_survival_active = port_survival_active;
        hooks.port_survival_events_begin = survival_deploy_intro;
        war_room_install_hooks(&hooks);
        survival_deploy_intro_calls.clear();
    }
    void TearDown() override
    {
        war_room_install_hooks(nullptr);
        SurvivalRunTest::TearDown();
    }
};

KEST_TABLE_TEST(SurvivalDeployTest, TheDeployKeepsThePairLoadsTheFundsAndStartsTheIntroduction)
{
    const SurvivalDeployCase& c = table_row();
    // CO 7 unlocked: bit 31 of its play record's first word.
    kit::play_co_set_bits(save_records_state.gPlayRecords, 7, kit::kPlayCoUnlockedBit);
    survival_deploy_intro_answer = c.intro;
    ASSERT_EQ(port_survival_start(kFundsCourse), 1);
    ASSERT_EQ(port_survival_prepare(), 0) << fault();
    ASSERT_EQ(port_war_setup_active(), 1);
    state().players_ptr[1].funds = 0;
    ASSERT_EQ(port_war_choose_cos(c.co, c.partner), 1);
    EXPECT_EQ(game_records.data_022a7b80[kSurvivalRunCo], 20) << "choosing alone changes nothing in the run";

    EXPECT_EQ(port_war_deploy(), c.deployed);
    EXPECT_EQ(fault(), c.fault);
    EXPECT_EQ(game_records.data_022a7b80[kSurvivalRunCo], c.co);
    EXPECT_EQ(game_records.data_022a7b80[kSurvivalRunPartner], c.partner);
    EXPECT_EQ(state().players_ptr[1].funds, static_cast<uint32_t>(kFundsBudget));
    EXPECT_EQ(state().rules.co_select_phase, 0);
    EXPECT_EQ(port_war_setup_active(), 0);
    EXPECT_EQ(state().day, 1); // the match and its first turn started, even when the introduction failed
    EXPECT_EQ(survival_deploy_intro_calls, std::vector<int> { 1 });
}

KEST_TABLE(Deploys, SurvivalDeployTest,
    kest_test::table_values(SurvivalDeployCase { "Alone", 20, 0, 1, 1, "" },
        SurvivalDeployCase { "WithAPartner", 20, 7, 1, 1, "" },
        SurvivalDeployCase { "IntroductionMissing", 7, 0, 0, 0, "Survival introduction unavailable" }),
    kest_test::CaseName());

class SurvivalCursorTest : public SurvivalRunTest, public kest_test::TableRow<rules_test::HqCursorCase> { };

// The course's first map (194) prepared: the cursor as the War Room's preparation puts it.
KEST_TABLE_TEST(SurvivalCursorTest, GoesToPlayerOnesHeadquartersCell)
{
    const rules_test::HqCursorCase& c = table_row();
    rules_test::HqCursorMap map(194, c);
    ASSERT_EQ(port_survival_start(kFundsCourse), 1);
    ASSERT_EQ(port_survival_prepare(), 0) << fault();
    EXPECT_EQ(state().players_ptr[1].hq_y, c.catalogue[1]);
    EXPECT_EQ(state().cursor_x, c.x);
    EXPECT_EQ(state().cursor_y, c.y);
}

KEST_TABLE(Rows, SurvivalCursorTest, kest_test::table_rows(rules_test::kHqCursorCases), kest_test::CaseName());

TEST_F(SurvivalRunTest, AFailedCommitPutsEverythingBackAndKeepsThePreviousCheckpoint)
{
    ASSERT_EQ(port_survival_start(kFundsCourse), 1);
    ASSERT_EQ(port_survival_prepare(), 0) << fault();
    deploy(20, 0);
    survival_test_points = 120;
    win_spending(3000);
    ASSERT_EQ(port_survival_finish(1), 1);
    const std::vector<uint8_t> committed = run();
    const std::vector<uint8_t> records(
        save_records_state.gPlayRecords, save_records_state.gPlayRecords + kPlayRecordsSize);

    ASSERT_EQ(port_survival_prepare(), 0) << fault();
    deploy(20, 0);
    survival_test_points = 250;
    win_spending(4000);
    port_save_file_fault(SaveFileStep::None, 0);
    port_save_file_fault(SaveFileStep::Create, 1);
    EXPECT_EQ(port_survival_finish(1), -1);
    EXPECT_EQ(run(), committed);
    EXPECT_EQ(std::vector<uint8_t>(save_records_state.gPlayRecords, save_records_state.gPlayRecords + kPlayRecordsSize),
        records);
    // The main loop then abandons the run: the snapshot of the last commit stands, and so does the checkpoint.
    port_survival_abandon();
    EXPECT_EQ(port_survival_active(), 0);
    EXPECT_EQ(run(), committed);
    port_save_file_fault(SaveFileStep::None, 0);
    restart();
    ASSERT_EQ(port_survival_resume(), 1);
    EXPECT_EQ(run(), committed);
}

TEST_F(SurvivalRunTest, ALostMapEndsTheRunWithoutRecordsAndTheSpentBudgetMakesPlayerOneYield)
{
    ASSERT_EQ(port_survival_start(kFundsCourse), 1);
    ASSERT_EQ(port_survival_prepare(), 0) << fault();
    EXPECT_EQ(port_survival_budget_spent(), 0); // the CO-select phase
    deploy(20, 0);
    state().players_ptr[1].funds = 0;
    EXPECT_EQ(port_survival_budget_spent(), 1);
    port_match_check();
    ASSERT_EQ(port_match_finished(), 1);
    EXPECT_NE(port_match_winner(), 1);
    ASSERT_EQ(port_survival_finish(port_match_winner()), 0);
    EXPECT_EQ(record(kSurvivalMapsWonFunds), 0u);
    EXPECT_EQ(record(kSurvivalMapRecords + 8), 0u);
    EXPECT_EQ(save_records_state.gPlayRecords[kSurvivalCourseRecords + 8],
        0); // a normal course keeps no record of a lost run
    const SurvivalSummary& s = *port_survival_summary();
    EXPECT_EQ(s.cleared, 0u);
    EXPECT_EQ(s.budget_left, 0);
    EXPECT_EQ(s.grade, 2u);
}

TEST_F(SurvivalRunTest, HardCoursesNeedTheirFlagAndQuittingRestoresTheSnapshot)
{
    EXPECT_EQ(port_survival_start(SURVIVAL_HARD_FUNDS), 0);
    EXPECT_EQ(port_survival_active(), 0);
    port_progress_flag_set(kFlagSurvivalHardFundsUnlocked);
    ASSERT_EQ(port_survival_start(SURVIVAL_HARD_FUNDS), 1);
    EXPECT_EQ(game_records.data_022a7b80[kSurvivalRunCo], 20);
    EXPECT_EQ(u32_at(game_records.data_022a7b80, kSurvivalRunBudgetLeft), 50004u);
    ASSERT_EQ(port_survival_prepare(), 0) << fault();
    deploy(20, 0);
    kit::poke_u32le(save_records_state.gPlayRecords, 0, 999); // changed during the battle
    port_survival_abandon();
    EXPECT_EQ(u32_at(save_records_state.gPlayRecords, 0), 0u);
    EXPECT_EQ(run(), std::vector<uint8_t>(kSurvivalRunSize, 0)); // the run record as it was before the start
    EXPECT_EQ(port_survival_prepare(), -1); // no run
}

struct SurvivalCheckpointCase {
    const char* name;
    uint32_t at;
    uint32_t value;
    int expected;
};

class SurvivalCheckpointTest : public SurvivalRunTest, public kest_test::TableRow<SurvivalCheckpointCase> { };

KEST_TABLE_TEST(SurvivalCheckpointTest, OnlyAPlausibleRunCanBeResumed)
{
    // A run of course 1 on its second map: CO 3, partner 4, 15000 left of 20001, 100 points.
    uint8_t* run = game_records.data_022a7b80;
    std::memset(run, 0, kSurvivalRunSize);
    run[kSurvivalRunCo] = 3;
    run[kSurvivalRunPartner] = 4;
    run[kSurvivalRunIndex] = 1;
    run[kSurvivalRunCourse] = kFundsCourse;
    kit::poke_u32le(run, kSurvivalRunBudgetLeft, 15000);
    kit::poke_u32le(run, kSurvivalRunBudget, kFundsBudget);
    kit::poke_u32le(run, kSurvivalRunPoints, 100);
    if (table_row().at == kSurvivalRunBudgetLeft || table_row().at == kSurvivalRunBudget
        || table_row().at == kSurvivalRunPoints)
        kit::poke_u32le(run, table_row().at, table_row().value);
    else if (table_row().at < kSurvivalRunSize)
        run[table_row().at] = static_cast<uint8_t>(table_row().value);
    ASSERT_EQ(port_survival_progress_commit(nullptr, 1), 1);
    std::memset(run, 0, kSurvivalRunSize);
    EXPECT_EQ(port_survival_can_resume(), table_row().expected);
    EXPECT_EQ(port_survival_resume(), table_row().expected);
    EXPECT_EQ(port_survival_active(), table_row().expected != 0 ? 1 : 0);
}

KEST_TABLE(Runs, SurvivalCheckpointTest,
    kest_test::table_values(SurvivalCheckpointCase { "Valid", kSurvivalRunSize, 0, 1 },
        SurvivalCheckpointCase { "NoCo", kSurvivalRunCo, 0, 0 },
        SurvivalCheckpointCase { "CoAbove27", kSurvivalRunCo, 28, 0 },
        SurvivalCheckpointCase { "PartnerIsTheCo", kSurvivalRunPartner, 3, 0 },
        SurvivalCheckpointCase { "CourseAbove5", kSurvivalRunCourse, 6, 0 },
        SurvivalCheckpointCase { "OtherBudget", kSurvivalRunBudget, 20000, 0 },
        SurvivalCheckpointCase { "NothingLeft", kSurvivalRunBudgetLeft, 0, 0 },
        SurvivalCheckpointCase { "MoreLeftThanTheBudget", kSurvivalRunBudgetLeft, 20002, 0 },
        SurvivalCheckpointCase { "PointsAbove9999", kSurvivalRunPoints, 10000, 0 },
        // Course 1 holds three maps: index 3 is past its end; index 0 reads as no run at all.
        SurvivalCheckpointCase { "PastTheLastMap", kSurvivalRunIndex, 3, 0 },
        SurvivalCheckpointCase { "FirstMap", kSurvivalRunIndex, 0, 0 }),
    [](const ::testing::TestParamInfo<SurvivalCheckpointCase>& c) { return std::string(c.param.name); });

struct SurvivalGradeCase {
    uint32_t course;
    int32_t value;
    uint32_t grade;
};

TEST(SurvivalRules, GradesBonusesAndRecordIndexes)
{
    // Thresholds are exact: 32,400 frames left is 9:00 (grade 5), one frame less is grade 4.
    const SurvivalGradeCase grades[] = { { 0, 32400, 5 }, { 0, 32399, 4 }, { 0, 10800, 3 }, { 0, 10799, 2 },
        { 1, 50000, 5 }, { 1, 25000, 4 }, { 1, 9999, 2 }, { 2, 25, 5 }, { 2, 15, 4 }, { 2, 5, 3 }, { 2, 4, 2 },
        { 3, 20, 5 }, { 3, 19, 4 }, { 4, 10, 3 }, { 5, 9, 2 } };
    for (const SurvivalGradeCase& c : grades)
        EXPECT_EQ(Survival_GetGrade(c.course, c.value), c.grade) << c.course << " " << c.value;

    // Hard funds (4) with 5 maps cleared: 5 x (1 + 2 + 3 + 4 + 5) = 75.
    game_records.data_022a7b80[kSurvivalRunCourse] = SURVIVAL_HARD_FUNDS;
    game_records.data_022a7b80[kSurvivalRunIndex] = 5;
    EXPECT_EQ(Survival_GetExperienceBonus(), 75u);
    // Time (0) with 6,000 frames left: 100 seconds / 2 = 50; turns (2) with 7 days: 70.
    game_records.data_022a7b80[kSurvivalRunCourse] = SURVIVAL_TIME;
    kit::poke_u32le(game_records.data_022a7b80, kSurvivalRunBudgetLeft, 6000);
    EXPECT_EQ(Survival_GetExperienceBonus(), 50u);
    game_records.data_022a7b80[kSurvivalRunCourse] = SURVIVAL_TURNS;
    kit::poke_u32le(game_records.data_022a7b80, kSurvivalRunBudgetLeft, 7);
    EXPECT_EQ(Survival_GetExperienceBonus(), 70u);
    std::memset(game_records.data_022a7b80, 0, kSurvivalRunSize);
}

TEST_F(SurvivalRunTest, HardCoursesShareTheRecordsOfTheirNormalCourseAndTheListWraps)
{
    // Course 4 lists 194..199 and course 1 lists 194..196: positions 0..2 share course 1's records, 3..5 follow
    // them (3 + 3 = 6 ..), and position 6 wraps to 194.
    EXPECT_EQ(Survival_GetRecordIndex(SURVIVAL_HARD_FUNDS, 1), 1u);
    EXPECT_EQ(Survival_GetRecordIndex(SURVIVAL_HARD_FUNDS, 3), 6u);
    EXPECT_EQ(Survival_GetRecordIndex(SURVIVAL_HARD_FUNDS, 6), 0u);
    EXPECT_EQ(Survival_GetMapId(SURVIVAL_HARD_FUNDS, 6), 194u);
    // An equal best value keeps the older course record; a better one replaces it.
    game_records.data_022a7b80[kSurvivalRunCourse] = kFundsCourse;
    kit::poke_u32le(game_records.data_022a7b80, kSurvivalRunBudgetLeft, 500);
    battle_score_state.data_022a7a9c.results[0].co[0] = 3;
    Survival_SaveRecord();
    EXPECT_EQ(save_records_state.gPlayRecords[kSurvivalCourseRecords + 8], 3);
    battle_score_state.data_022a7a9c.results[0].co[0] = 9;
    Survival_SaveRecord();
    EXPECT_EQ(save_records_state.gPlayRecords[kSurvivalCourseRecords + 8], 3);
    kit::poke_u32le(game_records.data_022a7b80, kSurvivalRunBudgetLeft, 501);
    Survival_SaveRecord();
    EXPECT_EQ(save_records_state.gPlayRecords[kSurvivalCourseRecords + 8], 9);
    EXPECT_EQ(record(kSurvivalCourseRecords + 8 + 4), 501u);
    // 501 funds left is grade 2: rank icon 3.
    EXPECT_EQ(SurvivalRecord_GetRankIcon(kFundsCourse), 3u);
}

} // namespace
} // namespace survival_run_test
