// The War Room's battle driver on the kit's catalogue: preparing one map and the linked pair 180/181 on each table,
// the refusals, the CO choice and the deploy of the setup phase, and the result entered into the best-result table
// (ties, day limits, losses, the rank counters, coins and a failed commit), kept across a restart of the program.
#include "game/modes/war_room.h"
#include "game/modes/war_room_hooks.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_score.h"
#include "game/rules/play_records.h"
#include "game/saves/battle_save.h"
#include "game/saves/global_progress.h"
#include "game/saves/progress_image.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/data/native_map_catalog.h"
#include "platform/fs.h"
#include "tests/game/rules/rules_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/play_records.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace war_room_driver_test {
namespace {

using rules_test::CaseName;

// The kit's War Room maps: categories are 2 + id mod 7, players 4 when id mod 5 = 3, 3 when 4, else 2.
constexpr uint32_t kTwoPlayerMap = 145; // category 7, 2 players
constexpr uint32_t kThreePlayerMap = 159; // category 7, 3 players
constexpr uint32_t kLinkedMap = 180; // category 7, linked to 181 (category 8); both 2 players
constexpr uint32_t kSecondMap = 181;
// Unlocks a CO as the ending's awards do: bit 31 of its play record's first word.
void unlock_co(uint32_t co)
{
    kit::play_co_set_bits(save_records_state.gPlayRecords, co, kit::kPlayCoUnlockedBit);
}

// What the driver asked of the other subsystems, and what the fakes answer.
struct DriverLog {
    std::vector<std::pair<uint32_t, uint32_t>> skills; // port_war_skill_apply (player, slot)
    uint32_t score = 0; // the score record the fake computation fills
    uint8_t rank = 4;
    int32_t points = 0;
    int finish_ok = 1;
    int finishes = 0;
};
DriverLog driverLog;

void log_score()
{
    BattleScoreRecord& score = battle_score_state.data_022a7a9c;
    score.total = static_cast<uint16_t>(driverLog.score);
    score.rank = driverLog.rank;
    score.scored_player = 1;
    score.points_won = driverLog.points;
}
// The experience award: CO 5's record byte 0 grows by 7 (a change the rollback must undo).
void log_experience()
{
    save_records_state.gPlayRecords[56 + 28 * 5]
        = static_cast<uint8_t>(save_records_state.gPlayRecords[56 + 28 * 5] + 7);
}
void log_skill(uint32_t player, uint32_t slot)
{
    driverLog.skills.emplace_back(player, slot);
}
int log_finish()
{
    ++driverLog.finishes;
    return driverLog.finish_ok;
}

class WarRoomDriverTest : public rules_test::Fixture<> {
protected:
    void SetUp() override
    {
        rules_test::Fixture<>::SetUp();
        driverLog = DriverLog {};
        WarRoomHooks hooks = war_room_neutral_hooks();
        hooks.BattleScore_Compute = log_score;
        hooks.BattleResults_AwardExperience = log_experience;
        hooks.port_war_skill_apply = log_skill;
        hooks.port_war_progress_finish = log_finish;
        war_room_install_hooks(&hooks);
        std::memset(save_records_state.gPlayRecords, 0, sizeof(save_records_state.gPlayRecords));
    }
    void TearDown() override
    {
        war_room_install_hooks(nullptr);
        rules_test::Fixture<>::TearDown();
    }

    // Prepares, chooses CO 5 (with `partner`) and deploys; then sets the day the battle ended on.
    void play(uint32_t map, uint32_t table, uint32_t partner, uint32_t day)
    {
        unlock_co(5);
        unlock_co(6);
        ASSERT_EQ(port_war_prepare(map, table), 0) << fault();
        ASSERT_EQ(port_war_choose_cos(5, partner), 1);
        ASSERT_EQ(port_war_deploy(), 1) << fault();
        state().day = static_cast<uint16_t>(day);
    }
    // A win (winner 1) or loss with this score and day, on map 145 table 0 already played.
    int record(int32_t winner, uint32_t score, uint32_t day)
    {
        driverLog.score = score;
        state().day = static_cast<uint16_t>(day);
        return port_war_record_result(winner);
    }
    static uint32_t entry(uint32_t at) { return byte_cursor::load_u32le(save_records_state.gPlayRecords + at); }
};

// --- Preparation ---------------------------------------------------------------------------------------------------

TEST_F(WarRoomDriverTest, OneMapOpensInTheSetupPhaseWithTheRowsComputerCos)
{
    save_records_state.gPlayRecords[22] = 3; // the computer-player setting
    save_records_state.gPlayRecords[18] = 2; // battle animations
    state().cursor_x = 5;
    state().cursor_y = 1;
    ASSERT_EQ(port_war_prepare(kThreePlayerMap, 1), 0) << fault();
    BattleState& s = state();
    EXPECT_EQ(current_front(), 0u);
    EXPECT_EQ(s.rules.game_kind, kGameKindWarRoom);
    EXPECT_EQ(s.rules.war_room_option, 1);
    EXPECT_EQ(s.rules.skills_for_humans, 1);
    EXPECT_EQ(s.rules.skills_for_computer, 1);
    EXPECT_EQ(s.rules.co_select_phase, 1);
    EXPECT_EQ(s.rules.linked_map_id, 0);
    EXPECT_EQ(s.rules.two_front, 0);
    EXPECT_EQ(s.day, 0);
    EXPECT_EQ(s.rules.battle_animations, 2);
    EXPECT_EQ(port_war_setup_active(), 1);
    // Army 1 CO 20; the kit's row gives army p the pair (1 + (159 + 3p) mod 27, 1 + (159 + 3p + 1) mod 27): army 2
    // (1 + 165 mod 27 = 4, 5), army 3 (1 + 168 mod 27 = 7, 8); army 4 does not take part on a three-player map.
    EXPECT_EQ(s.players_ptr[1].co_slot[0] & 0x7F, 20u);
    EXPECT_EQ(s.players_ptr[1].co_slot[1] & 0x7F, 0u);
    EXPECT_EQ(s.players_ptr[2].co_slot[0] & 0x7F, 4u);
    EXPECT_EQ(s.players_ptr[2].co_slot[1] & 0x7F, 5u);
    EXPECT_EQ(s.players_ptr[3].co_slot[0] & 0x7F, 7u);
    EXPECT_EQ(s.players_ptr[3].co_slot[1] & 0x7F, 8u);
    EXPECT_EQ(s.players_ptr[1].controller, kControllerHuman);
    EXPECT_EQ(s.players_ptr[3].controller, kControllerComputer);
    EXPECT_EQ(s.players_ptr[4].controller, kControllerAbsent);
    EXPECT_EQ(s.rules.controller[4], kControllerAbsent);
    EXPECT_EQ(s.players_ptr[1].computer_mode, 3);
    EXPECT_EQ(s.players_ptr[2].computer_mode, 2);
    // Army 1 has no headquarters on the kit's map (bit 7 of its x byte): no cell to go to, so the cursor stays.
    ASSERT_EQ(s.players_ptr[1].hq_x & 0x80, 0x80);
    EXPECT_EQ(s.cursor_x, 5);
    EXPECT_EQ(s.cursor_y, 1);
}

class WarRoomCursorTest : public WarRoomDriverTest, public kest_test::TableRow<rules_test::HqCursorCase> { };

KEST_TABLE_TEST(WarRoomCursorTest, GoesToArmyOnesHeadquartersCell)
{
    const rules_test::HqCursorCase& c = table_row();
    rules_test::HqCursorMap map(kTwoPlayerMap, c);
    ASSERT_EQ(port_war_prepare(kTwoPlayerMap, 0), 0) << fault();
    EXPECT_EQ(state().players_ptr[1].hq_y, c.catalogue[1]);
    EXPECT_EQ(state().cursor_x, c.x);
    EXPECT_EQ(state().cursor_y, c.y);
}

KEST_TABLE(Rows, WarRoomCursorTest, kest_test::table_rows(rules_test::kHqCursorCases), CaseName {});

TEST_F(WarRoomDriverTest, TheLinkedPairIsFoughtOnTwoFrontsWithTheFirstRowsComputerCos)
{
    EXPECT_EQ(port_war_second_map(kLinkedMap), kSecondMap);
    unlock_co(21);
    ASSERT_EQ(port_war_prepare(kLinkedMap, 2), 0) << fault();
    BattleState& front0 = data_02183b08;
    BattleState& front1 = data_02189cd8;
    EXPECT_EQ(front0.map_header_ptr->map_id, kLinkedMap);
    EXPECT_EQ(front1.map_header_ptr->map_id, kSecondMap);
    EXPECT_EQ(front0.rules.linked_map_id, kSecondMap);
    EXPECT_EQ(front1.rules.linked_map_id, kLinkedMap);
    EXPECT_EQ(front0.rules.two_front, 1);
    EXPECT_EQ(front1.rules.two_front, 1);
    EXPECT_EQ(front1.rules.co_select_phase, 1);
    // Table 2: player 1 plays the second front too.
    EXPECT_EQ(front1.rules.controller[1], kControllerHuman);
    EXPECT_EQ(front1.rules.skills_for_humans, 0);
    EXPECT_EQ(front0.players_ptr[1].co_slot[0] & 0x7F, 20u);
    EXPECT_EQ(front1.players_ptr[1].co_slot[0] & 0x7F, 21u) << "CO 21 is unlocked";
    // Army 2: the first and second byte of its pair in map 180's row: 1 + 186 mod 27 = 25 and 1 + 187 mod 27 = 26.
    EXPECT_EQ(front0.players_ptr[2].co_slot[0] & 0x7F, 25u);
    EXPECT_EQ(front1.players_ptr[2].co_slot[0] & 0x7F, 26u);
    EXPECT_EQ(front0.players_ptr[2].co_slot[1] & 0x7F, 0u);
    EXPECT_EQ(port_war_requires_partner(), 1);
    EXPECT_EQ(port_war_setup_partner(), 21u);
}

struct RefusalCase {
    const char* name;
    uint32_t map;
    uint32_t table;
    uint16_t linked; // map 145's linked id for the case (0 as in the kit)
};

class WarRoomRefusalTest : public WarRoomDriverTest, public kest_test::TableRow<RefusalCase> { };

KEST_TABLE_TEST(WarRoomRefusalTest, RefusedWithoutTouchingTheBattle)
{
    const RefusalCase& c = table_row();
    MapCatalogRow& row = map_tables.Ov000_gMapHeaders[kTwoPlayerMap];
    const uint16_t saved = row.linked_map_id;
    row.linked_map_id = c.linked;
    state().rules.game_kind = kGameKindFreeBattle;
    EXPECT_EQ(port_war_prepare(c.map, c.table), -1);
    EXPECT_EQ(state().rules.game_kind, kGameKindFreeBattle);
    EXPECT_EQ(current_front(), 0u);
    row.linked_map_id = saved;
}

KEST_TABLE(Maps, WarRoomRefusalTest,
    kest_test::table_values(RefusalCase { "TableFour", kTwoPlayerMap, 4, 0 },
        RefusalCase { "NotCategorySeven", 144, 0, 0 }, // 2 + 144 mod 7 = 6
        // Linked to map 147 of category 2: not a War Room pair, and no fallback to map 145 alone.
        RefusalCase { "LinkedToAnotherCategory", kTwoPlayerMap, 0, 147 },
        // Map 13: category 2 + 13 mod 7 = 8 but four players (13 mod 5 = 3).
        RefusalCase { "SecondMapNotTwoPlayers", kTwoPlayerMap, 0, 13 }),
    CaseName {});

// --- The setup phase -----------------------------------------------------------------------------------------------

struct ChoiceCase {
    const char* name;
    uint32_t table;
    uint32_t co;
    uint32_t partner;
    int chosen;
    int deployed; // port_war_deploy after the choice
};

class WarRoomChoiceTest : public WarRoomDriverTest, public kest_test::TableRow<ChoiceCase> { };

KEST_TABLE_TEST(WarRoomChoiceTest, ChoosesAndDeploys)
{
    const ChoiceCase& c = table_row();
    unlock_co(5); // CO 5 unlocked; 6 and 20 locked
    ASSERT_EQ(port_war_prepare(kTwoPlayerMap, c.table), 0) << fault();
    EXPECT_EQ(port_war_choose_cos(c.co, c.partner), c.chosen);
    EXPECT_EQ(port_war_deploy(), c.deployed);
    EXPECT_EQ(port_war_setup_active(), c.deployed != 0 ? 0 : 1);
}

KEST_TABLE(Tables, WarRoomChoiceTest,
    kest_test::table_values(
        // CO 20 is always available even with its bit clear; a single map on table 0 deploys without a partner.
        ChoiceCase { "DefaultCoAlone", 0, 20, 0, 1, 1 }, ChoiceCase { "PartnerRefusedOnTableOne", 1, 5, 20, 0, 1 },
        ChoiceCase { "TwentyTwiceRefused", 2, 20, 20, 0, 0 }, ChoiceCase { "LockedPartnerRefused", 2, 20, 6, 0, 0 },
        ChoiceCase { "LockedCoRefused", 0, 6, 0, 0, 1 }, ChoiceCase { "PartnerTwentyWithUnlockedCo", 2, 5, 20, 1, 1 },
        // Tables 2 and 3 need a partner: CO 20 as player 1's only CO cannot deploy.
        ChoiceCase { "TableTwoWithoutPartner", 2, 20, 0, 1, 0 },
        ChoiceCase { "UnlockedPartnerOfTwenty", 3, 20, 5, 1, 1 }),
    CaseName {});

TEST_F(WarRoomDriverTest, OnTheLinkedPairTheCoAndPartnerCommandOneFrontEach)
{
    unlock_co(5);
    unlock_co(7);
    ASSERT_EQ(port_war_prepare(kLinkedMap, 3), 0) << fault();
    EXPECT_EQ(port_war_deploy(), 0) << "CO 21 is locked: front 1 has no CO yet";
    ASSERT_EQ(port_war_choose_cos(5, 7), 1);
    EXPECT_EQ(data_02183b08.players_ptr[1].co_slot[0] & 0x7F, 5u);
    EXPECT_EQ(data_02183b08.players_ptr[1].co_slot[1] & 0x7F, 0u);
    EXPECT_EQ(data_02189cd8.players_ptr[1].co_slot[0] & 0x7F, 7u);
    EXPECT_EQ(data_02189cd8.players_ptr[1].co_slot[1] & 0x7F, 0u);
    EXPECT_EQ(port_war_setup_partner(), 7u);
    ASSERT_EQ(port_war_deploy(), 1) << fault();
    EXPECT_EQ(current_front(), 0u);
    EXPECT_EQ(data_02183b08.rules.co_select_phase, 0);
    EXPECT_EQ(data_02189cd8.rules.co_select_phase, 0);
    // Table 3 has skills: army 1's set on each front, no partner's.
    EXPECT_EQ(driverLog.skills, (std::vector<std::pair<uint32_t, uint32_t>> { { 1, 0 }, { 1, 0 } }));
}

TEST_F(WarRoomDriverTest, DeployingStartsTheFirstTurnAndAppliesTheSkillsOfBothCos)
{
    play(kTwoPlayerMap, 3, 6, 0);
    EXPECT_EQ(state().day, 0) << "set by the test after the start";
    EXPECT_EQ(driverLog.skills, (std::vector<std::pair<uint32_t, uint32_t>> { { 1, 0 }, { 1, 1 } }));
    EXPECT_EQ(port_war_choose_cos(5, 0), 0) << "the phase is over";
    EXPECT_EQ(port_war_deploy(), 0);
}

// --- The result ----------------------------------------------------------------------------------------------------

// Table 0, map 145: entries at 1308 + 12 x (145 - 139) = 1380, 1384 and 1388. An entry is CO | partner << 5 |
// days << 10 | score << 20.
constexpr uint32_t kEntry0 = 1380;
constexpr uint32_t kEntry1 = 1384;
constexpr uint32_t kEntry2 = 1388;

TEST_F(WarRoomDriverTest, ResultsAreRankedByScoreThenDaysAndTiesGoBelow)
{
    play(kTwoPlayerMap, 0, 0, 10);
    ASSERT_EQ(record(1, 250, 10), 1);
    // 5 | 10 << 10 | 250 << 20 = 5 + 10,240 + 262,144,000.
    EXPECT_EQ(entry(kEntry0), 262154245u);
    EXPECT_EQ(entry(kEntry1), 0u);
    ASSERT_EQ(record(1, 250, 8), 1); // the same score in fewer days goes ahead
    EXPECT_EQ(entry(kEntry0), 5u + (8u << 10) + (250u << 20));
    EXPECT_EQ(entry(kEntry1), 262154245u);
    ASSERT_EQ(record(1, 250, 8), 1); // a tie on both goes below the older entry
    EXPECT_EQ(entry(kEntry0), 5u + (8u << 10) + (250u << 20));
    EXPECT_EQ(entry(kEntry1), 5u + (8u << 10) + (250u << 20));
    EXPECT_EQ(entry(kEntry2), 262154245u);
    ASSERT_EQ(record(1, 260, 30), 1); // a higher score goes first; the third entry drops out
    EXPECT_EQ(entry(kEntry0), 5u + (30u << 10) + (260u << 20));
    EXPECT_EQ(entry(kEntry2), 5u + (8u << 10) + (250u << 20));
    ASSERT_EQ(record(1, 100, 2), 1); // lower than all three: nothing changes
    EXPECT_EQ(entry(kEntry2), 5u + (8u << 10) + (250u << 20));
    EXPECT_EQ(driverLog.finishes, 5);
}

TEST_F(WarRoomDriverTest, TheTableOfTheBattleAndThePartnerGoIntoTheEntry)
{
    play(kTwoPlayerMap, 2, 6, 12);
    ASSERT_EQ(record(1, 199, 12), 1);
    // Table 2: 1308 + 1,056 + 72 = 2,436. 5 | 6 << 5 | 12 << 10 | 199 << 20 = 5 + 192 + 12,288 + 208,666,624.
    EXPECT_EQ(entry(2436), 208679109u);
    EXPECT_EQ(port_war_entry(2, kTwoPlayerMap, 0), 208679109u);
    EXPECT_EQ(entry(kEntry0), 0u) << "table 0 untouched";
}

TEST_F(WarRoomDriverTest, ALossCountsTheRankAndKeepsTheExperienceButEntersNothing)
{
    play(kTwoPlayerMap, 0, 0, 9);
    driverLog.points = 40;
    driverLog.rank = 3;
    ASSERT_EQ(record(2, 280, 9), 1);
    EXPECT_EQ(entry(kEntry0), 0u);
    EXPECT_EQ(PlayRecords_Read(920), 1u) << "the rank-3 counter";
    EXPECT_EQ(PlayRecords_Read(0), 0u) << "no coins";
    EXPECT_EQ(save_records_state.gPlayRecords[56 + 28 * 5], 7) << "the experience stays";
    // A win of rank 5 adds the points and counts at byte 912; other ranks count at 924.
    driverLog.rank = 5;
    ASSERT_EQ(record(1, 280, 9), 1);
    EXPECT_EQ(PlayRecords_Read(912), 1u);
    EXPECT_EQ(PlayRecords_Read(0), 40u);
    driverLog.rank = 2;
    byte_cursor::store_u32le(save_records_state.gPlayRecords + 924, 999999);
    ASSERT_EQ(record(2, 10, 9), 1);
    EXPECT_EQ(PlayRecords_Read(924), 999999u) << "capped";
}

struct LimitCase {
    const char* name;
    uint32_t score;
    uint32_t day;
    int finish_ok;
    int result;
    uint32_t entry0;
};

class WarRoomLimitTest : public WarRoomDriverTest, public kest_test::TableRow<LimitCase> { };

KEST_TABLE_TEST(WarRoomLimitTest, OutOfRangeOrUnsavedResultsLeaveThePlayRecordsAsTheyWere)
{
    const LimitCase& c = table_row();
    play(kTwoPlayerMap, 0, 0, c.day);
    driverLog.finish_ok = c.finish_ok;
    driverLog.points = 10;
    save_records_state.gPlayRecords[56 + 28 * 5] = 1;
    uint8_t before[kPlayRecordsSize];
    std::memcpy(before, save_records_state.gPlayRecords, sizeof(before));
    EXPECT_EQ(record(1, c.score, c.day), c.result);
    EXPECT_EQ(entry(kEntry0), c.entry0);
    if (c.result == 0) {
        EXPECT_EQ(std::memcmp(before, save_records_state.gPlayRecords, sizeof(before)), 0)
            << "not even the experience is kept";
    }
}

KEST_TABLE(Limits, WarRoomLimitTest,
    kest_test::table_values(LimitCase { "Day1023IsRecorded", 150, 1023, 1, 1, 5u + (1023u << 10) + (150u << 20) },
        LimitCase { "Day1024IsNot", 150, 1024, 1, 0, 0 }, LimitCase { "DayZeroIsNot", 150, 0, 1, 0, 0 },
        LimitCase { "Score301IsNot", 301, 5, 1, 0, 0 },
        LimitCase { "Score300IsRecorded", 300, 5, 1, 1, 5u + (5u << 10) + (300u << 20) },
        // Empty entries read as score 0 in 0 days: a win scoring 0 never goes ahead of them.
        LimitCase { "ScoreZeroIsNotEntered", 0, 5, 1, 1, 0 }, LimitCase { "FailedCommitRollsBack", 150, 5, 0, 0, 0 }),
    CaseName {});

TEST_F(WarRoomDriverTest, AnotherKindOfBattleIsNotRecorded)
{
    play(kTwoPlayerMap, 0, 0, 4);
    state().rules.game_kind = kGameKindFreeBattle;
    EXPECT_EQ(record(1, 200, 4), 1);
    EXPECT_EQ(driverLog.finishes, 0);
    EXPECT_EQ(entry(kEntry0), 0u);
}

// Once the result is committed the War Room's suspend is removed (through the saves' own clear); a suspend that
// cannot be removed keeps the result and only writes a diagnostic line.
struct SuspendCase {
    const char* name;
    bool suspend_written; // a suspended War Room battle lies on disk
    bool removal_fails; // the file system refuses the removal
    bool warned;
};

class WarRoomSuspendTest : public WarRoomDriverTest, public kest_test::TableRow<SuspendCase> { };

KEST_TABLE_TEST(WarRoomSuspendTest, TheResultStandsAndOnlyAFailedRemovalIsLogged)
{
    const SuspendCase& c = table_row();
    kit::TempDir dir("war-room-suspend");
    kit::ScopedCwd cwd(dir.path());
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "native");
    WarRoomHooks hooks = war_room_hooks();
    hooks.port_battle_save_clear_war = port_battle_save_clear_war;
    war_room_install_hooks(&hooks);
    const std::string suspend = std::string(kSaveVersusDefault) + ".war";
    play(kTwoPlayerMap, 0, 0, 4);
    if (c.suspend_written) {
        ASSERT_TRUE(kit::write_file(suspend, kit::Bytes { 1, 2, 3 }));
    }
    port_diagnostic_forget();
    if (c.removal_fails)
        port_save_file_fault(SaveFileStep::Remove, 1);
    EXPECT_EQ(record(1, 200, 4), 1);
    port_save_file_fault(SaveFileStep::None, 0);
    EXPECT_EQ(entry(kEntry0), 5u + (4u << 10) + (200u << 20));
    EXPECT_EQ(driverLog.finishes, 1);
    EXPECT_EQ(platform::file_exists(suspend), c.suspend_written && c.removal_fails);
    const std::string warning = "War Room result saved, but native suspend could not be removed";
    EXPECT_EQ(port_diagnostic_last() == warning, c.warned) << port_diagnostic_last();
}

KEST_TABLE(Suspend, WarRoomSuspendTest,
    kest_test::table_values(SuspendCase { "RemovedSilently", true, false, false },
        SuspendCase { "NoneLeftIsSilent", false, false, false },
        SuspendCase { "KeptByTheFileSystemWarns", true, true, true }),
    CaseName {});

// The best results are committed with the play records and come back at the next start.
TEST_F(WarRoomDriverTest, TheBestResultIsKeptAcrossARestart)
{
    kit::TempDir dir("war-room-restart");
    kit::ScopedCwd cwd(dir.path());
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "native");
    WarRoomHooks hooks = war_room_hooks();
    hooks.port_war_progress_finish = port_war_progress_finish;
    hooks.port_battle_save_clear_war = port_battle_save_clear_war;
    war_room_install_hooks(&hooks);
    play(kTwoPlayerMap, 1, 0, 6);
    ASSERT_EQ(record(1, 222, 6), 1);
    // The next start: memory cleared, the progress loaded as at start-up.
    std::memset(save_records_state.gPlayRecords, 0, sizeof(save_records_state.gPlayRecords));
    ASSERT_EQ(port_retail_progress_load(0), 1);
    // Table 1: 1308 + 528 + 72 = 1,908.
    EXPECT_EQ(entry(1908), 5u + (6u << 10) + (222u << 20));
    EXPECT_EQ(port_war_entry(1, kTwoPlayerMap, 0), 5u + (6u << 10) + (222u << 20));
}

} // namespace
} // namespace war_room_driver_test
