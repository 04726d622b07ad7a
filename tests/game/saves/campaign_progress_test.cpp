// Campaign progress files: every version accepted or refused, the profile opened into the game, and changes written
// before memory changes, with memory rolled back when the write fails.
#include "game/saves/campaign_progress.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/shell/base/module_resets.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/play_records.h"
#include "tools/fixture_kit/save_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace campaign_progress_test {
namespace {

using kest_test::CaseName;

// Experience of CO 1..27: 27 values; counters likewise.
std::vector<uint32_t> values(uint32_t first, uint32_t step)
{
    // Index 0 holds CO 1, so the list is one place behind the CO numbers: values(0, 100) gives 100
    // at index 0 and 2700 at index 26.
    std::vector<uint32_t> list;
    for (uint32_t co = 1; co <= 27; ++co)
        list.push_back(first + step * co);
    return list;
}

// A text with one change: the kit's version-4 file with `from` replaced by `to` (the first occurrence).
std::string edited(const std::string& from, const std::string& to)
{
    // The fields set here give the patterns the table rows search for, such as "00001234 10" and "
    // 2700\n", so a change here must be carried into those rows. Two empty strings match at
    // position 0 and replace nothing, which gives the unedited file. A pattern that is not found
    // also leaves the text unedited, so an accepting row would then still pass.
    kit::CampaignFile file;
    file.flags = 0x00000003;
    file.checkpoint = 0x1234;
    file.best = 10;
    file.experience = values(0, 100);
    std::string text = kit::campaign_file_text(file);
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

struct ParseCase {
    const char* name;
    std::string text;
    bool accepted;
};

// Rows built with edited() change one spot in a good file, so a refusal can only come from that
// spot. Because the first match is replaced, each pattern has to be specific: " 2700\n" is CO 27's
// experience at the end of its line, and " 0\n" cannot match the " 00\n" that ends the first line.
// "0 100" first occurs inside "900 1000", so that row puts a plus sign before CO 10's value. The
// limits are tested on both sides for experience: 100000 passes and 100001 does not.
const ParseCase kParses[] = {
    { "Version4", edited("", ""), true },
    { "Version4BestWithoutCheckpoint", edited("00001234 10", "00000000 10"), false },
    { "ExperienceAbove100000", edited(" 2700\n", " 100001\n"), false },
    { "Experience100000", edited(" 2700\n", " 100000\n"), true },
    { "DoubleSpace", edited("100 200", "100  200"), false },
    { "LeadingSpaceOfAValue", edited("0 100", "0 +100"), false },
    { "MissingFinalLineFeed", edited("", "").substr(0, edited("", "").size() - 1), false },
    { "OneByteAfterTheLastLine", edited("", "") + "x", false },
    { "Bit30OfFlags", edited("00000003", "40000003"), false },
    { "LabsAbove7", edited(" 00\n", " 08\n"), false },
    { "CounterAbove255", edited(" 0\n", " 256\n"), false },
    { "Best65536", edited("00001234 10", "00001234 65536"), false },
    { "Version1", "KEST-CAMPAIGN-1 0000000f\n", true },
    { "Version1WithMore", "KEST-CAMPAIGN-1 0000000f\n1\n", false },
    { "Version2",
        "KEST-CAMPAIGN-2 00000001 00000002 3\n"
            + std::string("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27\n"),
        true },
    { "Version3WithoutExperience", "KEST-CAMPAIGN-3 00000001 00000002 3 01\n", false },
    { "TwentySixValues",
        "KEST-CAMPAIGN-2 00000001 00000000 0\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26\n",
        false },
    { "Version5", edited("KEST-CAMPAIGN-4", "KEST-CAMPAIGN-5"), false },
    { "Empty", "", false },
};

class CampaignParseTest : public kest_test::TableTest<ParseCase> { };

KEST_TABLE_TEST(CampaignParseTest, AcceptsOrRefusesTheWholeFile)
{
    const std::string& text = table_row().text;
    CampaignProgress progress {};
    // A marker no row's file contains. If it survives a refused parse, the parser did not store
    // the flags before it had checked the whole text.
    progress.flags = 0xABCD;
    EXPECT_EQ(campaign_progress_parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &progress),
        table_row().accepted);
    if (!table_row().accepted) {
        EXPECT_EQ(progress.flags, 0xABCDu); // nothing of a refused file is used
    }
}

KEST_TABLE(Files, CampaignParseTest, kest_test::table_rows(kParses), CaseName());

// Reads a version 2 text and then a version 4 text into the same structure. Fields that version 2
// does not carry, labs and counters, must read as zero, and has_counters tells a file without
// counters from one whose counters are all zero.
TEST(CampaignParseFieldsTest, EachVersionGivesItsFields)
{
    CampaignProgress progress {};
    const std::string v2 = "KEST-CAMPAIGN-2 00000101 0000abcd 77\n"
                           "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27\n";
    ASSERT_TRUE(campaign_progress_parse(reinterpret_cast<const uint8_t*>(v2.data()), v2.size(), &progress));
    EXPECT_EQ(progress.flags, 0x101u);
    EXPECT_EQ(progress.checkpoint, 0xABCDu);
    EXPECT_EQ(progress.best, 77u);
    EXPECT_EQ(progress.labs, 0u);
    // The parsed arrays are indexed by CO number, so the last value of the line lands in slot 27,
    // not 26.
    EXPECT_EQ(progress.co_experience[27], 27u);
    EXPECT_EQ(progress.has_counters, 0u);

    kit::CampaignFile file;
    file.labs = 5;
    file.counters = values(0, 9); // CO 27: 243
    const std::string v4 = kit::campaign_file_text(file);
    ASSERT_TRUE(campaign_progress_parse(reinterpret_cast<const uint8_t*>(v4.data()), v4.size(), &progress));
    EXPECT_EQ(progress.labs, 5u);
    // 9 * 27 = 243 stays under the limit of 255 for a counter; a step of 10 would give 270 and the
    // file would be refused.
    EXPECT_EQ(progress.co_counters[27], 243);
    EXPECT_EQ(progress.has_counters, 1u);
}

// Each test gets its own directory and freshly reset modules. Members are built before SetUp runs,
// so the environment variables are already in place at the first reset. dir_ must stay declared
// before base_, whose initializer uses it, and reverse destruction then ends the variables' scope
// before the directory's.
class CampaignProgressTest : public ::testing::Test {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    // File names count profiles from 1 while port_campaign_progress_open counts from 0, so opening
    // profile 0 uses file(1), "camp.save.1".
    std::string file(uint32_t profile) const { return dir_ / ("camp.save." + std::to_string(profile)); }
    std::string text(const std::string& path) const
    {
        const kit::Bytes bytes = kit::read_file(path);
        return std::string(bytes.begin(), bytes.end());
    }
    uint32_t co_experience(uint32_t co) const
    {
        // A CO's word keeps experience in its low 19 bits, up to 524287, and settings in the bits
        // above. The mask lets tests compare experience whatever the settings are.
        return kit::peek_u32le(save_records_state.gPlayRecords, kit::play_co_word_at(co)) & 0x7FFFFu;
    }

    kit::TempDir dir_ { "campaign" };
    kit::ScopedEnv base_ { kSaveCampaignVariable, (dir_ / "camp.save").c_str() };
    kit::ScopedEnv mode_ { "KEST_SAVE_FORMAT", "native" };
};

TEST_F(CampaignProgressTest, OpeningAProfileAppliesItsFilesToTheGame)
{
    kit::CampaignFile progress;
    // Missions 0, 24 and 26 cleared, credits seen; lab 25 unlocked.
    progress.flags = 1u | 1u << 24 | 1u << 26 | 1u << 29;
    progress.labs = 1;
    progress.experience = values(0, 0);
    progress.experience[2] = 1500; // CO 3
    progress.experience[4] = 200; // CO 5, below its value in memory
    progress.counters = values(0, 0);
    progress.counters[6] = 9; // CO 7
    const std::string text = kit::campaign_file_text(progress);
    ASSERT_TRUE(kit::write_file(file(2), kit::Bytes(text.begin(), text.end())));
    // Skill sets are indexed directly by CO number, unlike the experience and counter lists, hence
    // 28 entries. 0xFFFFFFFF is what an entry holds when no set was saved for that CO.
    std::vector<uint32_t> sets(28, 0xFFFFFFFFu);
    sets[4] = 0x00030201u;
    ASSERT_TRUE(kit::write_file(file(2) + ".skills", kit::campaign_skills_file(sets)));
    // This must come before the open, which merges the file into memory by keeping the larger
    // experience: CO 5 has 700 here against 200 in the file, so 700 stays, and its settings value
    // 3 is untouched.
    kit::poke_u32le(save_records_state.gPlayRecords, kit::play_co_word_at(5), kit::play_co_word(700, 3));

    port_campaign_progress_open(1);
    EXPECT_EQ(port_campaign_active_profile(), 1u);
    EXPECT_EQ(port_campaign_progress_path(), file(2));
    EXPECT_EQ(co_experience(3), 1500u);
    EXPECT_EQ(co_experience(5), 700u);
    EXPECT_EQ(
        kit::peek_u32le(save_records_state.gPlayRecords, kit::play_co_word_at(5)) >> 19, 3u); // settings bits kept
    // Rank total: experience / 1000 of CO 3 and 5 (1 + 0).
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, kit::kPlayCoRankTotalAt), 1u);
    // Counters are one byte each at the CO's number, so entry 6 of the file's list appears at
    // offset 7.
    EXPECT_EQ(save_records_state.data_02290118[kCampaignProfileCounters + 7], 9);
    // Skill sets take four bytes each, so CO 4 starts 16 bytes into the skills area.
    EXPECT_EQ(kit::peek_u32le(save_records_state.data_02290118, kCampaignProfileSkills + 4 * 4), 0x00030201u);
    EXPECT_EQ(port_campaign_skill_override(4), 0x00030201u);
    for (GameFlag flag :
        { kFlagNormalCampaignCleared, kFlagSkillsUnlocked, kFlagCreditsSeen, kFlagLab25Open, kFlagLab26Cleared })
        EXPECT_EQ(port_progress_flag_test(flag), 1) << GameFlag_Id(flag);
    // Clearing a lab and opening it are separate facts: lab 26 was cleared through flag bit 26,
    // yet its open flag stays 0 because labs has only bit 0, lab 25.
    for (GameFlag flag :
        { kFlagHardCampaignCleared, kFlagLab26Open, kFlagLab27Open, kFlagLab27Cleared, kFlagLab25Cleared })
        EXPECT_EQ(port_progress_flag_test(flag), 0) << GameFlag_Id(flag);
    // Bit 29, the credits, is dropped from the result, which keeps only the mission bits.
    EXPECT_EQ(port_campaign_progress_done(), 1u | 1u << 24 | 1u << 26);
    // The first mission not yet cleared: 0 is cleared and 1 is not, although 24 and 26 are.
    EXPECT_EQ(port_campaign_progress_mission(), 1u);
    EXPECT_EQ(port_campaign_profile_state(1), 1);
    EXPECT_EQ(port_campaign_profile_state(0), 0);
}

TEST_F(CampaignProgressTest, ARefusedFileFallsBackToItsBackupAndWithNeitherTheProfileIsFresh)
{
    // Both files hold a single byte that no version accepts, so neither the main file nor the
    // backup can supply progress.
    ASSERT_TRUE(kit::write_file(file(1), kit::Bytes { 'x' }));
    ASSERT_TRUE(kit::write_file(file(1) + ".bak", kit::Bytes { 'K' }));
    port_campaign_progress_open(0);
    EXPECT_EQ(port_campaign_progress().flags, 0u);
    EXPECT_EQ(port_campaign_progress_exists(), 0);

    const std::string v1 = "KEST-CAMPAIGN-1 00000007\n";
    ASSERT_TRUE(kit::write_file(file(1) + ".bak", kit::Bytes(v1.begin(), v1.end())));
    port_campaign_progress_open(0);
    // The main file is still the refused one, so these flags can only come from the backup. 7
    // means missions 0, 1 and 2 are cleared, which makes 3 the next mission.
    EXPECT_EQ(port_campaign_progress().flags, 7u);
    EXPECT_EQ(port_campaign_progress_mission(), 3u);
}

TEST_F(CampaignProgressTest, FinishingWritesTheVersion4FileThenChangesMemory)
{
    port_campaign_progress_open(0);
    // The counter is placed straight into the profile's bytes; finishing must pick it up from
    // there, and it shows as the second value on the file's last line.
    save_records_state.data_02290118[kCampaignProfileCounters + 2] = 4;
    // Indexed by CO number with slot 0 unused; the written line starts with slot 1.
    uint32_t experience[28] = {};
    experience[1] = 1200;
    experience[27] = 100000;
    ASSERT_EQ(port_campaign_progress_finish(3, 1, 0x55, 800, experience, 1, 7, 90), 1);
    // Clearing mission 3 sets bit 3, hence flags 00000008. The exact text is compared so that any
    // change in widths, spacing or line order is noticed.
    EXPECT_EQ(text(file(1)),
        "KEST-CAMPAIGN-4 00000008 00000055 800 00\n"
        "1200 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 100000\n"
        "0 4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    EXPECT_EQ(port_campaign_progress_checkpoint_best(0x55), 800u);
    EXPECT_EQ(co_experience(1), 1200u);
    EXPECT_EQ(port_progress_flag_test(kFlagSkillsUnlocked), 1);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, kit::kPlayCoRankTotalAt), 1u);

    // The same stamp again keeps the better points.
    ASSERT_EQ(port_campaign_progress_finish(4, 0, 0x55, 500, experience, 1, 0, 0), 1);
    EXPECT_EQ(port_campaign_progress_checkpoint_best(0x55), 800u);
    // The best points belong to one stamp; asking with another stamp gives 0 rather than the
    // stored 800.
    EXPECT_EQ(port_campaign_progress_checkpoint_best(0x56), 0u);
}

TEST_F(CampaignProgressTest, AFailedWriteLeavesProgressFlagsAndCountersAsTheyWere)
{
    port_campaign_progress_open(0);
    // Offset 904 counts finished normal campaigns. Finishing mission 24 would make it 6, so a 5
    // after the failed write shows that the count was not kept.
    kit::poke_u32le(save_records_state.gPlayRecords, 904, 5);
    uint32_t experience[28] = {};
    experience[2] = 3000;
    port_save_file_fault(SaveFileStep::Create, 1);
    EXPECT_EQ(port_campaign_progress_finish(24, 1, 0, 0, experience, 3, 0, 0), 0);
    EXPECT_EQ(port_campaign_progress().flags, 0u);
    EXPECT_EQ(port_progress_flag_test(kFlagNormalCampaignCleared), 0);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, 904), 5u);
    EXPECT_EQ(co_experience(2), 0u);
    EXPECT_TRUE(kit::read_file(file(1)).empty());

    // Clearing a mission and the credits roll back likewise.
    port_save_file_fault(SaveFileStep::None, 0);
    port_save_file_fault(SaveFileStep::Create, 1);
    // Capture has to start before the call, because this test checks the failed clear through its
    // messages and the unchanged flags.
    testing::internal::CaptureStderr();
    port_campaign_progress_clear(5);
    // The file's own line names the reason; the system's line follows.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Could not save " + file(1) + ": cannot create the .tmp file (Input/output error).\n"
            + "Could not save campaign checkpoint to " + file(1) + ".\n");
    EXPECT_EQ(port_campaign_progress().flags, 0u);
    port_save_file_fault(SaveFileStep::None, 0);
    port_save_file_fault(SaveFileStep::Write, 1);
    EXPECT_EQ(port_campaign_progress_credits_seen(), 0);
    EXPECT_EQ(port_progress_flag_test(kFlagCreditsSeen), 0);
    EXPECT_EQ(port_campaign_progress().flags, 0u);
    // The injected failure is spent after one use, so the same call now succeeds without disarming
    // it.
    EXPECT_EQ(port_campaign_progress_credits_seen(), 1);
    EXPECT_EQ(port_progress_flag_test(kFlagCreditsSeen), 1);
    // Only the credits bit is set. Had the failed attempts for missions 24 and 5 left anything in
    // memory, their bits would have been saved along with it.
    EXPECT_EQ(port_campaign_progress().flags, 1u << 29);
}

TEST_F(CampaignProgressTest, FinishingTheLastMissionTwiceCountsTheCampaignOnce)
{
    port_campaign_progress_open(0);
    uint32_t experience[28] = {};
    // Starting from 2, two finishes must give 3: the second finds bit 24 already set and adds
    // nothing.
    kit::poke_u32le(save_records_state.gPlayRecords, 904, 2);
    ASSERT_EQ(port_campaign_progress_finish(24, 1, 0, 0, experience, 0, 0, 0), 1);
    ASSERT_EQ(port_campaign_progress_finish(24, 1, 0, 0, experience, 0, 0, 0), 1);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, 904), 3u);
    EXPECT_EQ(port_progress_flag_test(kFlagNormalCampaignCleared), 1);

    // On the hard campaign the hard counter and flag count.
    port_campaign_progress_open(1);
    save_records_state.data_02290118[kCampaignProfileHardByte] = 1;
    ASSERT_EQ(port_campaign_progress_finish(24, 1, 0, 0, experience, 0, 0, 0), 1);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, 908), 1u);
    EXPECT_EQ(port_progress_flag_test(kFlagHardCampaignCleared), 1);
}

TEST_F(CampaignProgressTest, LabMissionsOpenAfterTheirStoryMissionUntilCleared)
{
    port_campaign_progress_open(0);
    uint32_t experience[28] = {};
    // Finishing takes the open flag from the game's flags into the saved labs mask, where lab 25
    // is bit 0 and lab 26 is bit 1, hence the 2 below.
    port_progress_flag_set(kFlagLab26Open);
    ASSERT_EQ(port_campaign_progress_finish(11, 1, 0, 0, experience, 0, 0, 0), 1);
    EXPECT_EQ(port_campaign_progress().labs, 2u);
    EXPECT_EQ(port_campaign_lab_unlocked(26), 1);
    EXPECT_EQ(port_campaign_lab_unlocked(25), 0);
    EXPECT_EQ(port_campaign_lab_after(11), 26u);
    EXPECT_EQ(port_campaign_lab_after(9), 9u);
    EXPECT_EQ(port_campaign_story_after_lab(26), 12u);
    // The question is about the mission just before the given one: before 12 comes story mission
    // 11, whose lab 26 is open and not cleared, so 26 is returned. Before 27 comes lab 26 itself,
    // with the same answer. With nothing pending, the number comes back unchanged, as for 0 and
    // 10.
    EXPECT_EQ(port_campaign_pending_lab(12), 26u);
    EXPECT_EQ(port_campaign_pending_lab(27), 26u);
    EXPECT_EQ(port_campaign_pending_lab(0), 0u);
    EXPECT_EQ(port_campaign_pending_lab(10), 10u);
    ASSERT_EQ(port_campaign_progress_finish(26, 1, 0, 0, experience, 0, 0, 0), 1);
    // With lab 26 cleared, the two numbers that led to it before now come back unchanged.
    EXPECT_EQ(port_campaign_pending_lab(12), 12u);
    EXPECT_EQ(port_campaign_pending_lab(27), 27u);
}

TEST_F(CampaignProgressTest, APendingLabPastTheMissionMasksAsksAboutNoClearedMission)
{
    // Missions 7 and 8 cleared (the handheld's mask): a number of 40 or 41 must not read them as its missions 39
    // and 40 (a shift by 39 or 40 taken modulo 32).
    port_campaign_imported_set({ 0, 0, (1u << 7) | (1u << 8), 0 });
    // 39 modulo 32 is 7, a bit set in the mask, so a wrapped shift would take mission 39 as
    // cleared and return 40 instead of 39.
    EXPECT_EQ(port_campaign_pending_lab(40), 39u);
    EXPECT_EQ(port_campaign_pending_lab(41), 40u);
    EXPECT_EQ(port_campaign_pending_lab(33), 32u);
    EXPECT_EQ(port_campaign_pending_lab(9), 9u);
}

TEST_F(CampaignProgressTest, ATooLongNameKeepsProgressInMemoryAndEveryChangeSucceeds)
{
    // The name alone is over the length the module accepts, which leaves the path empty. The
    // variable must be set before the open, where the name takes effect.
    const std::string name = dir_ / std::string(1030, 'c');
    kit::ScopedEnv longName(kSaveCampaignVariable, name.c_str());
    port_campaign_progress_open(2);
    EXPECT_EQ(port_campaign_progress_path(), "");
    port_campaign_progress_started();
    EXPECT_EQ(port_campaign_progress().flags, 0u); // nothing stored without a file
    uint32_t experience[28] = {};
    // Without a file there is no write that could fail, so the change goes straight to memory and
    // reports success; mission 2 gives flags 1 << 2 = 4.
    EXPECT_EQ(port_campaign_progress_finish(2, 1, 0, 0, experience, 0, 0, 0), 1);
    EXPECT_EQ(port_campaign_progress().flags, 4u);
    EXPECT_EQ(port_campaign_progress_credits_seen(), 1);
    EXPECT_EQ(port_campaign_progress_save_skills(3, 0x0201u), 1);
    EXPECT_EQ(kit::peek_u32le(save_records_state.data_02290118, kCampaignProfileSkills + 12), 0x0201u);
}

TEST_F(CampaignProgressTest, SkillSetsAreWrittenBesideTheProgressFile)
{
    port_campaign_progress_open(0);
    // CO numbers start at 1, so a skill set for 0 is refused.
    EXPECT_EQ(port_campaign_progress_save_skills(0, 1), 0);
    ASSERT_EQ(port_campaign_progress_save_skills(6, 0x00000504u), 1);
    std::vector<uint32_t> sets(28, 0xFFFFFFFFu);
    sets[6] = 0x00000504u;
    EXPECT_EQ(kit::read_file(file(1) + ".skills"), kit::campaign_skills_file(sets));
    port_save_file_fault(SaveFileStep::None, 0);
    // This failure comes at the flush step of replacing an existing file. Both the set in memory
    // and the earlier file must keep the old value, 0x00000504.
    port_save_file_fault(SaveFileStep::Flush, 1);
    EXPECT_EQ(port_campaign_progress_save_skills(6, 0x00000706u), 0);
    EXPECT_EQ(port_campaign_skill_override(6), 0x00000504u);
    EXPECT_EQ(kit::read_file(file(1) + ".skills"), kit::campaign_skills_file(sets));
}

} // namespace
} // namespace campaign_progress_test
