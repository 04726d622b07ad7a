// The battle score and the experience award (the speed score against the map's target days, the bonus points and
// the points won of each game kind, the award with its cap), the skill sets of every context (reading a stored set
// back as the rank and the flags allow, writing one sorted, and applying one to the battle) and the skill editor by
// keys and taps.
#include "game/battle_view/menu_draw.h"
#include "game/battle_view/ui_text.h"
#include "game/campaign/battle_score.h"
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/co_experience.h"
#include "game/campaign/game_flags.h"
#include "game/campaign/skill_editor.h"
#include "game/campaign/skill_sets.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_score.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/map_load.h"
#include "game/rules/powers.h"
#include "game/rules/victory.h"
#include "game/saves/save_records.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/pinned_values.h"
#include "tests/game/rules/rules_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/play_records.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace battle_score_test {
namespace {

using rules_test::CaseName;

constexpr uint32_t kMission = 225;

class ScoreTest : public rules_test::Fixture<> {
protected:
    void SetUp() override
    {
        rules_test::Fixture<>::SetUp();
        kit::BattleBuilder b({ "......", "......" });
        b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
        b.unit(1, kit::kFoot, 0, 0).unit(2, kit::kFoot, 5, 1);
        build(b);
        state().map_header_ptr->map_id = kMission;
        row_ = const_cast<MapCatalogRow*>(MapHeader_Get(kMission));
        saved_row_ = *row_;
    }
    void TearDown() override
    {
        *row_ = saved_row_;
        rules_test::Fixture<>::TearDown();
    }
    // The target days of the map: the u16 at offset 64 (normal) and 66 (hard) of the catalog row.
    void target_days(uint16_t normal, uint16_t hard)
    {
        row_->target_days[0] = normal;
        row_->target_days[1] = hard;
    }

    MapCatalogRow* row_ = nullptr;
    MapCatalogRow saved_row_ {};
};

struct SpeedCase {
    const char* name;
    uint16_t target;
    uint16_t day;
    bool hard;
    int32_t speed;
};

class SpeedTest : public ScoreTest, public kest_test::TableRow<SpeedCase> { };

KEST_TABLE_TEST(SpeedTest, FromTheTargetDays)
{
    const SpeedCase& c = table_row();
    target_days(c.hard ? 99 : c.target, c.hard ? c.target : 99);
    save_records_state.data_02290118[kCampaignProfileHardByte] = c.hard ? 1 : 0;
    state().day = c.day;
    EXPECT_EQ(BattleScore_Speed(1), c.speed);
}

KEST_TABLE(Score, SpeedTest,
    kest_test::table_values(SpeedCase { "OnTarget", 10, 10, false, 100 }, SpeedCase { "Early", 10, 3, false, 100 },
        // 100 - (20 - 10) x 100 / 30 = 100 - 33 = 67.
        SpeedCase { "TwiceTheTarget", 10, 20, false, 67 },
        // 100 - 29 x 100 / 30 = 100 - 96 = 4.
        SpeedCase { "LastDayBeforeFourTimes", 10, 39, false, 4 }, SpeedCase { "FourTimes", 10, 40, false, 0 },
        // The hard campaign's target (7): 100 - 7 x 100 / 21 = 100 - 33 = 67.
        SpeedCase { "HardTarget", 7, 14, true, 67 }),
    CaseName {});

TEST_F(ScoreTest, SpeedIsZeroOncePlayerOnesTeamIsOut)
{
    target_days(10, 10);
    state().day = 1;
    LinkPlayer_MarkDefeated(1, 1);
    EXPECT_EQ(BattleScore_Speed(1), 0);
    EXPECT_EQ(BattleScore_Speed(2), 0);
}

struct PointsCase {
    const char* name;
    uint8_t kind;
    bool hard;
    int32_t extra; // points won less the total
    bool doubled;
};

class PointsTest : public ScoreTest, public kest_test::TableRow<PointsCase> { };

KEST_TABLE_TEST(PointsTest, BonusPointsAndPointsWonOfEachKind)
{
    const PointsCase& c = table_row();
    target_days(10, 10);
    state().rules.game_kind = c.kind;
    save_records_state.data_02290118[kCampaignProfileHardByte] = c.hard ? 1 : 0;
    PlayerRecord& human = state().players_ptr[1];
    human.objects_kind3 = 1; // byte 32, x 30
    human.objects_kind4 = 2; // byte 33, x 10
    human.objects_hit = 3; // byte 34, x 5
    human.special_kills = 25; // byte 35, x 40 = 1000, capped at 999
    human.objects_kind9 = 1; // byte 36, x 20
    BattleScore_Compute();
    const BattleScoreRecord& score = battle_score_state.data_022a7a9c;
    EXPECT_EQ(score.scored_player, 1);
    EXPECT_EQ(
        std::vector<uint8_t>(score.bonus_counts, score.bonus_counts + 5), (std::vector<uint8_t> { 1, 2, 3, 25, 1 }));
    const int32_t points = score.total + c.extra;
    EXPECT_EQ(score.points_won, c.doubled ? 2 * points : c.extra < 0 ? 0 : points);
    EXPECT_EQ(battle_score.data_022a7a88.winner_count, 2);
    EXPECT_EQ(battle_score.data_022a7a88.points_won, score.points_won);
}

KEST_TABLE(Score, PointsTest,
    kest_test::table_values(
        // 30 + 20 + 15 + 999 + 20 = 1084 bonus points.
        PointsCase { "Campaign", kGameKindCampaign, false, 1084, false },
        PointsCase { "HardCampaignDoubles", kGameKindCampaign, true, 1084, true },
        PointsCase { "WarRoom", kGameKindWarRoom, false, 1084, false },
        PointsCase { "VersusWinsNothing", kGameKindFreeBattle, false, -1, false }),
    CaseName {});

TEST_F(ScoreTest, AwardStopsAtTheCapAndSkipsComputerArmies)
{
    const uint32_t co = 5, other = 6;
    Co_SetExperience(co, 99500);
    Co_SetExperience(other, 1000);
    battle_score_state.data_022a7a9c.results[0].co[0] = static_cast<uint16_t>(co);
    battle_score_state.data_022a7a9c.results[0].experience_gained[0] = 800;
    battle_score_state.data_022a7a9c.results[1].co[0] = static_cast<uint16_t>(other); // player 2 is a computer army
    battle_score_state.data_022a7a9c.results[1].experience_gained[0] = 800;
    BattleResults_AwardExperience();
    EXPECT_EQ(Co_GetExperience(co), 100000u);
    EXPECT_EQ(Co_GetRank(co), 100);
    EXPECT_EQ(Co_GetExperience(other), 1000u);
}

// ---- The best points already recorded and the rank counters ------------------------------------------------------

// What the saves answer: the continued battle's retail checkpoint flag, the campaign progress's best points for its
// checkpoint stamp, and whether the result's save succeeds.
uint32_t retailFlag = 0;
uint32_t checkpointBest = 0;
int finishOk = 1;

class ResultTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        retailFlag = 0;
        checkpointBest = 0;
        finishOk = 1;
        CampaignHooks hooks = campaign_neutral_hooks();
        hooks.port_battle_campaign_retail_checkpoint = [] { return retailFlag; };
        hooks.port_campaign_progress_checkpoint_best = [](uint32_t) { return checkpointBest; };
        hooks.port_campaign_progress_finish
            = [](uint32_t, int, uint32_t, uint32_t, const uint32_t*, uint32_t, uint32_t, uint32_t) { return finishOk; };
        campaign_install_hooks(&hooks);
    }
    void TearDown() override
    {
        campaign_install_hooks(nullptr);
        ScoreTest::TearDown();
    }
    // The active profile record's suspended battle: byte 5, the u16 map id at 12 and the u16 best points at 14.
    static void suspended(uint8_t flag, uint16_t map, uint16_t best)
    {
        save_records_state.data_02290118[5] = flag;
        save_records_state.data_02290118[12] = static_cast<uint8_t>(map);
        save_records_state.data_02290118[13] = static_cast<uint8_t>(map >> 8);
        save_records_state.data_02290118[14] = static_cast<uint8_t>(best);
        save_records_state.data_02290118[15] = static_cast<uint8_t>(best >> 8);
    }
};

struct BestCase {
    const char* name;
    uint32_t retail; // the continued battle's retail checkpoint flag
    uint8_t suspended; // profile byte 5
    uint16_t map; // profile u16 at 12 (the battle is on kMission, 225)
    uint32_t checkpoint; // the campaign progress's best for the checkpoint stamp
    int32_t want; // best already recorded for 500 points won
};

class BestTest : public ResultTest, public kest_test::TableRow<BestCase> { };

KEST_TABLE_TEST(BestTest, RetailRecordOfTheSuspendedBattleCounts)
{
    const BestCase& c = table_row();
    retailFlag = c.retail;
    checkpointBest = c.checkpoint;
    suspended(c.suspended, c.map, 300); // the profile's best for its suspended battle
    EXPECT_EQ(ProfileHeaders_UpdateBest(0, 500), c.want);
}

KEST_TABLE(Score, BestTest,
    kest_test::table_values(
        // Every condition holds: max(100, 300) = 300.
        BestCase { "RetailRecordOfThisMap", 1, 1, kMission, 100, 300 },
        // The checkpoint's own best is larger: max(400, 300) = 400.
        BestCase { "CheckpointBestIsLarger", 1, 1, kMission, 400, 400 },
        // One condition fails each time: the checkpoint's best alone.
        BestCase { "NotFromARetailRecord", 0, 1, kMission, 100, 100 },
        BestCase { "NoSuspendedBattle", 1, 0, kMission, 100, 100 },
        BestCase { "SuspendedOnAnotherMap", 1, 1, kMission + 1, 100, 100 },
        // Never more than the points won: min(max(100, 300), 500) is 300, min(900, 500) is 500.
        BestCase { "AtMostThePointsWon", 1, 1, kMission, 900, 500 }),
    CaseName {});

TEST_F(ResultTest, CampaignScoreTakesTheRetailRecordsBest)
{
    state().rules.game_kind = kGameKindCampaign;
    save_records_state.data_02290118[kCampaignProfileHardByte] = 0;
    retailFlag = 1;
    suspended(1, kMission, 1);
    BattleScore_Compute();
    ASSERT_GT(battle_score_state.data_022a7a9c.points_won, 1);
    EXPECT_EQ(battle_score_state.data_022a7a9c.best_recorded, 1);
}

struct RankCase {
    const char* name;
    uint8_t rank;
    int cleared;
    int saved;
    std::array<uint32_t, 4> want; // play counters 5..8 (bytes 912, 916, 920, 924) after the commit
};

class RankCounterTest : public ResultTest, public kest_test::TableRow<RankCase> { };

// Counters 5..8 of the play counters (counter n at byte 892 + 4 n) count campaign battles finished with rank 5, 4, 3
// and 2; their place is the play records' own layout, with nothing pinned.
KEST_TABLE_TEST(RankCounterTest, CountsTheResultsRankInThePlayCounters)
{
    const RankCase& c = table_row();
    EXPECT_FALSE(port_pin_set("play_records.rank_counters", "912")) << "the settings table has no such key";
    state().rules.game_kind = kGameKindCampaign;
    const std::array<size_t, 4> at { 912, 916, 920, 924 };
    for (size_t i = 0; i < at.size(); ++i)
        kit::poke_u32le(save_records_state.gPlayRecords, at[i], i == 2 ? 999999u : 10u * static_cast<uint32_t>(i + 1));
    finishOk = c.saved;
    port_campaign_experience_prepare();
    ASSERT_EQ(port_campaign_experience_prepared(), 1);
    battle_score_state.data_022a7a9c.rank = c.rank;
    EXPECT_EQ(port_campaign_experience_commit(c.cleared), c.saved);
    std::array<uint32_t, 4> got {};
    for (size_t i = 0; i < at.size(); ++i)
        got[i] = kit::peek_u32le(save_records_state.gPlayRecords, at[i]);
    EXPECT_EQ(got, c.want);
}

KEST_TABLE(Score, RankCounterTest,
    kest_test::table_values(
        // Before: counter 5 = 10, 6 = 20, 7 = 999999 (the cap), 8 = 40.
        RankCase { "RankFive", 5, 1, 1, { 11, 20, 999999, 40 } },
        RankCase { "RankFourNotCleared", 4, 0, 1, { 10, 21, 999999, 40 } },
        RankCase { "RankThreeStaysAtTheCap", 3, 1, 1, { 10, 20, 999999, 40 } },
        RankCase { "RankTwo", 2, 1, 1, { 10, 20, 999999, 41 } },
        RankCase { "FailedSaveTakesItBack", 5, 1, 0, { 10, 20, 999999, 40 } }),
    CaseName {});

// ---- Skill sets -------------------------------------------------------------------------------------------------

uint32_t savedSet = 0;
std::vector<std::string> savedTo; // "campaign", "war" or "versus <set>"
std::vector<uint32_t> sounds;
int save_skills(uint32_t co, uint32_t set)
{
    savedSet = set;
    savedTo.emplace_back("campaign");
    return co == 5 ? 1 : 0;
}
int save_war_skills(uint32_t co, uint32_t set)
{
    savedSet = set;
    savedTo.emplace_back("war");
    return co == 5 ? 1 : 0;
}
int save_versus_skills(uint32_t co, uint32_t set, uint32_t value)
{
    savedSet = value;
    savedTo.push_back("versus " + std::to_string(set));
    return co == 5 ? 1 : 0;
}
// Player slot 2 picks Versus set 3 for every CO, the others set 1.
uint32_t versus_set(uint32_t, uint32_t player)
{
    return player == 2 ? 3 : 1;
}
void record_sound(uint32_t id)
{
    sounds.push_back(id);
}

class SkillTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        std::memcpy(table_.data(), Ov000_gForceRankTable, table_.size());
        std::memset(Ov000_gForceRankTable, 0, table_.size());
        // Ranks of the table: 40 and 42 rank 1, 41 rank 2, 43 rank 3, 61 and 62 special.
        for (const auto& [id, rank] : std::vector<std::pair<uint32_t, uint8_t>> {
                 { 40, 1 }, { 41, 2 }, { 42, 1 }, { 43, 3 }, { 61, 10 }, { 62, 10 } })
            Ov000_gForceRankTable[id * 12] = rank;
        GameFlag_Set(kFlagSkillsUnlocked, 1); // skills unlocked
        CampaignHooks hooks = campaign_neutral_hooks();
        hooks.port_campaign_progress_save_skills = save_skills;
        hooks.port_war_progress_save_skills = save_war_skills;
        hooks.port_versus_progress_save_skills = save_versus_skills;
        hooks.port_versus_skill_set = versus_set;
        hooks.port_unit_audio_effect = record_sound;
        campaign_install_hooks(&hooks);
        savedSet = 0;
        savedTo.clear();
        sounds.clear();
    }
    void TearDown() override
    {
        std::memcpy(Ov000_gForceRankTable, table_.data(), table_.size());
        campaign_install_hooks(nullptr);
        ScoreTest::TearDown();
    }
    static void store(uint32_t co, std::array<uint8_t, 4> set)
    {
        std::memcpy(save_records_state.data_02290118 + kCampaignProfileSkills + 4 * co, set.data(), 4);
    }
    // The CO's War Room set (context 5) or Versus set 0..3 in its play record.
    static void store_in(uint32_t co, uint32_t context, std::array<uint8_t, 4> set)
    {
        const uint32_t at = 56 + 28 * co + (context == 5 ? 4 : 12 + 4 * context);
        std::memcpy(save_records_state.gPlayRecords + at, set.data(), 4);
    }
    static std::array<uint8_t, 4> read(uint32_t co)
    {
        std::array<uint8_t, 4> out {};
        port_campaign_skill_read(co, out.data());
        return out;
    }

    std::array<uint8_t, 1536> table_ {};
};

TEST_F(SkillTest, ReadKeepsWhatTheRankAllowsInStoredOrder)
{
    using Set = std::array<uint8_t, 4>;
    const uint32_t co = 5;
    Co_SetExperience(co, 999); // rank 0: no slots
    store(co, { 40, 0, 0, 0 });
    EXPECT_EQ(read(co), (Set { 0, 0, 0, 0 }));
    Co_SetExperience(co, 2000); // rank 2: two slots
    store(co, { 43, 41, 40, 42 });
    EXPECT_EQ(read(co), (Set { 41, 40, 0, 0 })) << "43 needs rank 3; only two slots";
    store(co, { 40, 40, 0, 42 });
    EXPECT_EQ(read(co), (Set { 40, 0, 0, 0 })) << "the duplicate is dropped and the first 0 ends the set";
    store(co, { 62, 61, 0, 0 });
    EXPECT_EQ(read(co), (Set { 61, 0, 0, 0 })) << "62 waits for the cleared campaign";
    GameFlag_Set(kFlagNormalCampaignCleared, 1);
    EXPECT_EQ(read(co), (Set { 62, 61, 0, 0 }));
    GameFlag_Set(kFlagSkillsUnlocked, 0);
    EXPECT_EQ(read(co), (Set { 0, 0, 0, 0 })) << "skills locked";
}

TEST_F(SkillTest, WriteSortsAndSaves)
{
    const uint8_t in[4] = { 0, 70, 0, 40 };
    EXPECT_EQ(port_campaign_skill_write(5, in), 1);
    EXPECT_EQ(savedSet, 0x00004628u) << "{40, 70, 0, 0}";
    EXPECT_EQ(port_campaign_skill_write(6, in), 0) << "the save's answer";
}

TEST_F(SkillTest, ApplySetsTheSkillBitsOfHumanArmies)
{
    const uint32_t co = 5;
    Co_SetExperience(co, 3000);
    store(co, { 40, 43, 0, 0 });
    state().players_ptr[1].co_slot[1] = co;
    state().players_ptr[2].co_slot[0] = co;
    std::memset(powers_state.data_022a72c8, 0, sizeof(powers_state.data_022a72c8));
    port_campaign_skill_apply(1, 1);
    port_campaign_skill_apply(2, 0);
    // Skill s is bit (s - 1) % 8 of byte (s - 1) / 8 of the slot's half: 40 -> byte 4 bit 7, 43 -> byte 5 bit 2.
    EXPECT_EQ(powers_state.data_022a72c8[1][16 + 4], 0x80);
    EXPECT_EQ(powers_state.data_022a72c8[1][16 + 5], 0x04);
    EXPECT_EQ(powers_state.data_022a72c8[1][4], 0) << "the first CO's half";
    EXPECT_EQ(powers_state.data_022a72c8[2][4], 0) << "a computer army gets no campaign skills";
}

// Skill 40 adds 12 to a unit's defence against indirect fire: once a human army's campaign set is applied (and the
// battle's rules give human armies their skills), its defence against the kit's artillery rises by 12.
TEST_F(SkillTest, AnAppliedSetChangesTheFight)
{
    const uint32_t co = 5;
    Co_SetExperience(co, 3000);
    store(co, { 40, 0, 0, 0 });
    state().players_ptr[1].co_slot[0] = co;
    state().rules.skills_for_humans = 1;
    ASSERT_GT(presentation_tables.Ov000_gUnitStats[kit::kArtillery].attack_kind, 1) << "an indirect unit";
    std::memset(powers_state.data_022a72c8, 0, sizeof(powers_state.data_022a72c8));
    UpdatePlayerSkills(1);
    // The kit's CO 5 brings 20 of its own (its power-state skills).
    EXPECT_EQ(DefenseIncreaseDirectIndirect(1, kit::kFoot, kit::kArtillery), 20) << "no set applied";
    port_campaign_skill_apply(1, 0);
    UpdatePlayerSkills(1);
    EXPECT_EQ(DefenseIncreaseDirectIndirect(1, kit::kFoot, kit::kArtillery), 20 + 12);
    state().rules.skills_for_humans = 0;
    UpdatePlayerSkills(1);
    EXPECT_EQ(DefenseIncreaseDirectIndirect(1, kit::kFoot, kit::kArtillery), 20) << "skills off for human armies";
}

TEST_F(SkillTest, EveryContextReadsAndSavesItsOwnSet)
{
    using Set = std::array<uint8_t, 4>;
    const uint32_t co = 5;
    Co_SetExperience(co, 3000); // rank 3
    store(co, { 40, 0, 0, 0 });
    store_in(co, 5, { 43, 0, 0, 0 });
    store_in(co, 2, { 41, 42, 0, 0 });
    Set out {};
    port_skill_read_for(co, 5, out.data());
    EXPECT_EQ(out, (Set { 43, 0, 0, 0 })) << "the War Room set";
    port_skill_read_for(co, 2, out.data());
    EXPECT_EQ(out, (Set { 41, 42, 0, 0 })) << "Versus set 2";
    port_skill_read_for(co, 6, out.data());
    EXPECT_EQ(out, (Set { 0, 0, 0, 0 })) << "no context 6";

    const uint8_t in[4] = { 0, 70, 0, 40 };
    EXPECT_EQ(port_skill_write_for(co, 5, in), 1);
    EXPECT_EQ(port_skill_write_for(co, 3, in), 1);
    EXPECT_EQ(port_skill_write_for(6, 3, in), 0) << "the save's answer";
    EXPECT_EQ(port_skill_write_for(co, 6, in), 0);
    EXPECT_EQ(savedTo, (std::vector<std::string> { "war", "versus 3", "versus 3" }));
    EXPECT_EQ(savedSet, 0x00004628u) << "{40, 70, 0, 0}";
}

TEST_F(SkillTest, VersusSetsReachComputerArmiesAndWarRoomSetsDoNot)
{
    const uint32_t co = 5;
    Co_SetExperience(co, 3000);
    store_in(co, 5, { 43, 0, 0, 0 });
    store_in(co, 1, { 40, 0, 0, 0 });
    store_in(co, 3, { 42, 0, 0, 0 });
    state().players_ptr[1].co_slot[0] = co;
    state().players_ptr[2].co_slot[0] = co;
    std::memset(powers_state.data_022a72c8, 0, sizeof(powers_state.data_022a72c8));
    port_war_skill_apply(1, 0);
    port_war_skill_apply(2, 0);
    // 43 -> byte 5 bit 2 for the human army; the computer army gets nothing from the War Room.
    EXPECT_EQ(powers_state.data_022a72c8[1][5], 0x04);
    EXPECT_EQ(powers_state.data_022a72c8[2][5], 0);
    std::memset(powers_state.data_022a72c8, 0, sizeof(powers_state.data_022a72c8));
    port_versus_skill_apply(1, 0);
    port_versus_skill_apply(2, 0);
    // Slot 1 picks set 1 (40: byte 4 bit 7), slot 2 set 3 (42: byte 5 bit 1), computer or not.
    EXPECT_EQ(powers_state.data_022a72c8[1][4], 0x80);
    EXPECT_EQ(powers_state.data_022a72c8[2][5], 0x02);
    EXPECT_EQ(powers_state.data_022a72c8[2][4], 0);
}

// ---- Skill editor ---------------------------------------------------------------------------------------------------

// The table's columns: rank 1 {40, 42}, rank 2 {41}, rank 3 {43}, special {61} (62 waits for flag 33), "No skill".
class SkillEditorTest : public SkillTest {
protected:
    static const ForceRank& editor() { return force_rank_editor().state; }
    static std::array<uint8_t, 4> equipped()
    {
        std::array<uint8_t, 4> out {};
        std::memcpy(out.data(), editor().equipped, 4);
        return out;
    }
    static void press(uint32_t keys) { force_rank_input(keys, 0); }
    static void repeat(uint32_t keys) { force_rank_input(0, keys); }
};

TEST_F(SkillEditorTest, ARankOneCoHasOneSlotThatAReplaces)
{
    using Set = std::array<uint8_t, 4>;
    Co_SetExperience(5, 900);
    EXPECT_EQ(force_rank_open_for(5, 4), 0) << "rank 0";
    EXPECT_EQ(force_rank_editor().open, 0);
    Co_SetExperience(5, 1000);
    ASSERT_EQ(force_rank_open_for(5, 4), 1);
    EXPECT_EQ(editor().column, 1u);
    press(kKeyA);
    EXPECT_EQ(equipped(), (Set { 40, 0, 0, 0 }));
    repeat(kKeyDown);
    press(kKeyA);
    EXPECT_EQ(equipped(), (Set { 42, 0, 0, 0 })) << "the one slot is replaced";
    press(kKeyR); // one slot: no slot cursor to move
    EXPECT_EQ(editor().slot, 0u);
    EXPECT_EQ(sounds, (std::vector<uint32_t> { 82, 65538, 82 }));
}

struct ColumnCase {
    const char* name;
    std::vector<uint32_t> keys; // repeated keys, one frame each
    uint32_t column;
    uint32_t row;
};

class SkillEditorColumnTest : public SkillEditorTest, public kest_test::TableRow<ColumnCase> { };

KEST_TABLE_TEST(SkillEditorColumnTest, CursorMoves)
{
    const ColumnCase& c = table_row();
    Co_SetExperience(5, 1000); // rank 1: columns 1, 10 and 11 hold entries
    ASSERT_EQ(force_rank_open_for(5, 4), 1);
    for (uint32_t keys : c.keys)
        repeat(keys);
    EXPECT_EQ(editor().column, c.column);
    EXPECT_EQ(editor().row, c.row);
}

KEST_TABLE(Editor, SkillEditorColumnTest,
    kest_test::table_values(ColumnCase { "LeftFromColumnOneIsNoSkill", { kKeyLeft }, 11, 0 },
        ColumnCase { "RightFromNoSkillIsTheFirstNonEmpty", { kKeyLeft, kKeyRight }, 1, 0 },
        ColumnCase { "RightSkipsEmptyColumns", { kKeyRight }, 10, 0 }, ColumnCase { "UpWraps", { kKeyUp }, 1, 1 },
        ColumnCase { "UpWithDownComesBack", { kKeyUp | kKeyDown }, 1, 0 },
        // Row 1 remembered; column 10 has one entry, so row 0 there; back in column 1 row 1 again.
        ColumnCase { "TheRowIsRemembered", { kKeyDown, kKeyRight, kKeyLeft }, 1, 1 }),
    CaseName {});

TEST_F(SkillEditorTest, AnEquippedSkillIsEmptiedAndTheCursorMovesToItsSlot)
{
    using Set = std::array<uint8_t, 4>;
    Co_SetExperience(5, 3000); // rank 3: three slots
    store(5, { 40, 41, 43, 0 });
    ASSERT_EQ(force_rank_open_for(5, 4), 1);
    EXPECT_EQ(equipped(), (Set { 40, 41, 43, 0 }));
    repeat(kKeyRight);
    repeat(kKeyRight); // column 3: 43
    press(kKeyA);
    EXPECT_EQ(equipped(), (Set { 40, 41, 0, 0 }));
    EXPECT_EQ(editor().slot, 2u);
    press(kKeyA);
    EXPECT_EQ(equipped(), (Set { 40, 41, 43, 0 }));
    EXPECT_EQ(editor().slot, 2u) << "the last slot";
    press(kKeyL);
    EXPECT_EQ(editor().slot, 1u);
    repeat(kKeyLeft);
    repeat(kKeyLeft);
    repeat(kKeyLeft); // column 11, "No skill"
    press(kKeyA);
    EXPECT_EQ(equipped(), (Set { 40, 0, 43, 0 }));
    EXPECT_EQ(editor().slot, 0u) << "back one slot";
    press(kKeyX);
    EXPECT_EQ(equipped(), (Set { 0, 0, 0, 0 }));
}

TEST_F(SkillEditorTest, BSavesAndAFailedSaveKeepsTheEditorOpen)
{
    Co_SetExperience(6, 1000);
    ASSERT_EQ(force_rank_open_for(6, 5), 1);
    press(kKeyA);
    EXPECT_EQ(force_rank_input(kKeyB, 0), 0) << "CO 6's save fails";
    EXPECT_EQ(force_rank_editor().save_failed, 1);
    EXPECT_EQ(force_rank_editor().open, 1);
    Co_SetExperience(5, 1000);
    ASSERT_EQ(force_rank_open_for(5, 5), 1);
    EXPECT_EQ(force_rank_editor().save_failed, 0);
    press(kKeyA);
    EXPECT_EQ(force_rank_input(kKeyB, 0), 1);
    EXPECT_EQ(force_rank_editor().open, 0);
    EXPECT_EQ(savedTo, (std::vector<std::string> { "war", "war" }));
    EXPECT_EQ(savedSet, 40u);
    EXPECT_EQ(force_rank_input(kKeyA, 0), 0) << "closed: no keys taken";
}

TEST_F(SkillEditorTest, TapsPickCellsTabsAndTheCloseButton)
{
    using Set = std::array<uint8_t, 4>;
    Co_SetExperience(5, 3000);
    ASSERT_EQ(force_rank_open_for(5, 4), 1);
    EXPECT_EQ(force_rank_pointer(20, 60), 0); // in the gap after the first column's cells
    EXPECT_EQ(equipped(), (Set { 0, 0, 0, 0 }));
    force_rank_pointer(4, 72); // column 1, row 1: 42
    EXPECT_EQ(equipped(), (Set { 42, 0, 0, 0 }));
    EXPECT_EQ(editor().slot, 1u);
    force_rank_pointer(160, 10); // tab 0
    EXPECT_EQ(editor().slot, 0u);
    force_rank_pointer(244, 140); // "No skill": slot 0 emptied
    EXPECT_EQ(equipped(), (Set { 0, 0, 0, 0 }));
    EXPECT_EQ(editor().column, 11u);
    force_rank_pointer(230, 10); // next slot
    EXPECT_EQ(editor().slot, 1u);
    force_rank_pointer(130, 10); // previous slot
    EXPECT_EQ(editor().slot, 0u);
    EXPECT_EQ(force_rank_pointer(300, 170), 0) << "outside the screen";
    EXPECT_EQ(force_rank_pointer(230, 170), 1) << "the close button saves";
    EXPECT_EQ(savedTo, (std::vector<std::string> { "campaign" }));
}

// A tap on a cell moves the cursor but leaves the remembered row (row 0 from the opening), which only Up, Down and
// "No skill" set: the way back from column 2 to column 1 lands on row 0, not on the tapped row 1.
TEST_F(SkillEditorTest, ATapLeavesTheRememberedRow)
{
    Co_SetExperience(5, 3000); // columns 1 {40, 42}, 2 {41}, 3 {43}
    ASSERT_EQ(force_rank_open_for(5, 4), 1);
    force_rank_pointer(4, 72); // column 1, row 1: 42
    ASSERT_EQ(editor().row, 1u);
    repeat(kKeyRight);
    ASSERT_EQ(editor().column, 2u);
    repeat(kKeyLeft);
    EXPECT_EQ(editor().column, 1u);
    EXPECT_EQ(editor().row, 0u) << "the remembered row, not the tapped one";
    repeat(kKeyDown); // Down remembers row 1
    repeat(kKeyRight);
    repeat(kKeyLeft);
    EXPECT_EQ(editor().row, 1u);
}

// The editor's two screens with the real icons, text and close button over stand-ins of the front end's wall layers
// (two bands split at the clock they are handed), window and portrait, which the front end's own tests draw.
class SkillEditorDrawTest : public SkillEditorTest {
protected:
    void SetUp() override
    {
        SkillEditorTest::SetUp();
        CampaignHooks hooks = campaign_hooks();
        hooks.port_front_frame = [] { return drawFrame; };
        hooks.wallpaper_at = wall;
        hooks.selector_window = [](uint32_t* buffer, int32_t x, int32_t y, uint32_t w, uint32_t h) {
            for (int32_t row = y; row < y + 8 * static_cast<int32_t>(h) && row < 192; ++row)
                for (int32_t column = x; column < x + 8 * static_cast<int32_t>(w) && column < 256; ++column)
                    buffer[row * 256 + column] = 0xFF3050A0;
        };
        hooks.extra_co_portrait_at_flip = [](uint32_t* buffer, uint32_t co, uint32_t, uint32_t, int32_t x, int) {
            for (int32_t row = 64; row < 112; ++row)
                for (int32_t column = x; column < x + 8 * static_cast<int32_t>(co); ++column)
                    buffer[row * 256 + column] = 0xFFC08020;
        };
        hooks.port_front_icon = port_front_icon;
        hooks.menu_back_button_draw = menu_back_button_draw;
        hooks.Text_GetPrintWidth = Text_GetPrintWidth;
        hooks.port_ui_text = port_ui_text;
        campaign_install_hooks(&hooks);
        const kit::RulesDataFiles files;
        for (uint32_t id : { 40u, 43u }) {
            std::memcpy(Ov000_gForceRankTable + 12 * id + 1, &files.skill_name, 4);
            std::memcpy(Ov000_gForceRankTable + 12 * id + 5, &files.skill_text, 4);
        }
        drawFrame = 1000;
        wallClocks.clear();
    }
    // Upper rows 0..95 dark blue, the rest dark green; the split moves down one row per 8 frames of the clock.
    static int wall(uint32_t* buffer, int upper, uint32_t clock)
    {
        wallClocks.push_back(clock);
        const uint32_t split = (upper != 0 ? 40 : 96) + clock / 8;
        for (uint32_t i = 0; i < 256 * 192; ++i)
            buffer[i] = i / 256 < split ? 0xFF102040 : 0xFF104020;
        return 0;
    }

    static inline uint32_t drawFrame = 0;
    static inline std::vector<uint32_t> wallClocks;
    std::vector<uint32_t> pixels_ = std::vector<uint32_t>(256 * 192, 0);
};

TEST_F(SkillEditorDrawTest, BothScreensOfARankThreeCo)
{
    Co_SetExperience(5, 3000); // rank 3: three slots, columns 1, 2, 3, 10 and 11
    store(5, { 40, 43, 0, 0 });
    ASSERT_EQ(force_rank_open_for(5, 4), 1);
    repeat(kKeyRight);
    repeat(kKeyRight); // column 3: 43, named in the info row
    press(kKeyR);
    press(kKeyR); // slot 2, its frame in cycle colour (1064 / 4) mod 16 = 10
    drawFrame = 1064; // 64 frames after the opening
    ASSERT_EQ(force_rank_draw(pixels_.data(), 0), 0);
    EXPECT_EQ(kit::golden_check("campaign", "skill_editor_lower", pixels_.data(), 256, 192), "");
    ASSERT_EQ(force_rank_draw(pixels_.data(), 1), 0);
    EXPECT_EQ(kit::golden_check("campaign", "skill_editor_upper", pixels_.data(), 256, 192), "");
    EXPECT_EQ(wallClocks, (std::vector<uint32_t> { 64, 64 })) << "the clock runs from the opening";
}

// The upper screen carries the mode heading (the CO choice's, text 0x7D000004); the lower screen none.
TEST_F(SkillEditorDrawTest, TheUpperScreenCarriesTheModeHeading)
{
    static std::vector<uint32_t> headings;
    headings.clear();
    CampaignHooks hooks = campaign_hooks();
    hooks.mode_heading = [](uint32_t*, uint32_t text_id) { headings.push_back(text_id); };
    campaign_install_hooks(&hooks);
    Co_SetExperience(5, 1000);
    ASSERT_EQ(force_rank_open_for(5, 4), 1);
    ASSERT_EQ(force_rank_draw(pixels_.data(), 0), 0);
    EXPECT_TRUE(headings.empty());
    ASSERT_EQ(force_rank_draw(pixels_.data(), 1), 0);
    EXPECT_EQ(headings, (std::vector<uint32_t> { 0x7D000004u }));
}

// The header's rank: two digit icons at (113, 8) and (121, 8), tens then ones, for every rank below 100 (rank 5 as
// "05"); rank 100 is one emblem at (113, 8). The digits are told apart by their icon numbers' difference.
struct RankDigitsCase {
    const char* name;
    uint32_t experience;
    int32_t tens;
    int32_t ones; // -1: no icon at x 121
};

class RankDigits : public SkillEditorDrawTest, public kest_test::TableRow<RankDigitsCase> {
protected:
    static inline std::vector<std::array<int32_t, 3>> icons; // {icon, x, y}
};

KEST_TABLE_TEST(RankDigits, StandAt113And121)
{
    const RankDigitsCase& c = table_row();
    icons.clear();
    CampaignHooks hooks = campaign_hooks();
    hooks.port_front_icon = [](uint32_t*, int32_t icon, int32_t x, int32_t y) { icons.push_back({ icon, x, y }); };
    campaign_install_hooks(&hooks);
    Co_SetExperience(5, c.experience);
    ASSERT_EQ(force_rank_open_for(5, 4), 1);
    ASSERT_EQ(force_rank_draw(pixels_.data(), 0), 0);
    std::vector<int32_t> at113;
    std::vector<int32_t> at121;
    for (const auto& [icon, x, y] : icons) {
        if (y == 8 && x == 113)
            at113.push_back(icon);
        if (y == 8 && x == 121)
            at121.push_back(icon);
    }
    ASSERT_EQ(at113.size(), 1u);
    if (c.ones < 0) {
        EXPECT_TRUE(at121.empty()) << "rank 100: the emblem alone";
        return;
    }
    ASSERT_EQ(at121.size(), 1u) << "the ones digit";
    EXPECT_EQ(at121[0] - at113[0], c.ones - c.tens);
}

KEST_TABLE(Ranks, RankDigits,
    kest_test::table_values(RankDigitsCase { "Rank5", 5000, 0, 5 }, RankDigitsCase { "Rank9", 9999, 0, 9 },
        RankDigitsCase { "Rank42", 42000, 4, 2 }, RankDigitsCase { "Rank100", 100000, 0, -1 }),
    CaseName {});

TEST_F(SkillEditorDrawTest, AFailedSaveIsShownAndAWallThatFailsFailsTheDrawing)
{
    Co_SetExperience(6, 1000);
    ASSERT_EQ(force_rank_open_for(6, 5), 1);
    EXPECT_EQ(force_rank_input(kKeyB, 0), 0) << "CO 6's save fails";
    ASSERT_EQ(force_rank_draw(pixels_.data(), 0), 0);
    // "Could not save skills" at (8, 152) in 0xFFA92032: some glyph body pixel on rows 152..167 left of x 218.
    bool shown = false;
    for (int32_t y = 152; y < 168; ++y)
        for (int32_t x = 8; x < 218; ++x)
            shown = shown || pixels_[y * 256 + x] == 0xFFA92032;
    EXPECT_TRUE(shown);
    CampaignHooks hooks = campaign_hooks();
    hooks.wallpaper_at = [](uint32_t*, int, uint32_t) { return -1; };
    campaign_install_hooks(&hooks);
    EXPECT_EQ(force_rank_draw(pixels_.data(), 0), -1);
    EXPECT_EQ(force_rank_draw(pixels_.data(), 1), -1);
}

} // namespace
} // namespace battle_score_test
