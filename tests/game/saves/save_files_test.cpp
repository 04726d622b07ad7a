// Save modes, save paths and the atomic replacement of a save file, with the file system failing at every step.
#include "game/saves/save_files.h"
#include "game/shell/base/module_resets.h"
#include "platform/fs.h"
#include "tests/case_name.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace save_files_test {
namespace {

using kest_test::CaseName;

struct ModeCase {
    const char* name;
    const char* value; // nullptr: unset
    SaveMode mode;
};

const ModeCase kModes[] = {
    { "Unset", nullptr, SaveMode::Default },
    { "Empty", "", SaveMode::Default },
    { "Retail", "retail", SaveMode::Retail },
    { "Native", "native", SaveMode::Native },
    { "CapitalRetail", "Retail", SaveMode::Default },
    { "RetailWithTrailingBlank", "retail ", SaveMode::Default },
    { "Other", "handheld", SaveMode::Default },
};

class SaveModeTest : public ::testing::TestWithParam<ModeCase> { };

TEST_P(SaveModeTest, IsAPlainComparisonOfTheWholeVariable)
{
    kit::ScopedEnv format("KEST_SAVE_FORMAT", GetParam().value);
    EXPECT_EQ(port_save_mode(), GetParam().mode);
    EXPECT_EQ(port_retail_save_enabled(), GetParam().mode == SaveMode::Retail ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, SaveModeTest, ::testing::ValuesIn(kModes), CaseName());

TEST(SavePathTest, AnEmptyVariableMeansTheDefaultAndEveryCallReadsItAgain)
{
    {
        kit::ScopedEnv empty(kSaveCampaignVariable, "");
        EXPECT_EQ(port_save_path(kSaveCampaignVariable, kSaveCampaignDefault), "kest-campaign.save");
    }
    kit::ScopedEnv set(kSaveCampaignVariable, "a.save");
    EXPECT_EQ(port_save_path(kSaveCampaignVariable, kSaveCampaignDefault), "a.save");
    kit::ScopedEnv changed(kSaveCampaignVariable, "b.save");
    EXPECT_EQ(port_save_path(kSaveCampaignVariable, kSaveCampaignDefault), "b.save");
}

// One replacement of a file holding "old" by "new!" with one or two injected failures. The renames are counted in
// order: 1 the ".tmp" file onto the name, 2 the old file to ".bak", 3 the ".tmp" file onto the name again, 4 the
// ".bak" file back.
struct FaultCase {
    const char* name;
    bool exists; // the old file exists
    bool keep_target; // renames do not replace an existing file
    SaveFileStep step;
    std::vector<uint32_t> occurrences; // the calls of the step that fail
    int result;
    const char* content; // under the name afterwards ("" = no file)
    const char* backup; // under ".bak" afterwards ("" = no file)
    bool temporary; // a ".tmp" file is left
};

const FaultCase kFaults[] = {
    { "Replaces", true, false, SaveFileStep::None, {}, 1, "new!", "", false },
    { "Creates", false, false, SaveFileStep::None, {}, 1, "new!", "", false },
    { "ReplacesWhereRenameKeepsTheTarget", true, true, SaveFileStep::None, {}, 1, "new!", "", false },
    { "CreateFails", true, false, SaveFileStep::Create, { 1 }, 0, "old", "", false },
    { "WriteFails", true, false, SaveFileStep::Write, { 1 }, 0, "old", "", false },
    { "FlushFails", true, false, SaveFileStep::Flush, { 1 }, 0, "old", "", false },
    { "CloseFails", true, false, SaveFileStep::Close, { 1 }, 0, "old", "", false },
    // The first rename fails: the old file goes to ".bak" and the second try succeeds.
    { "FirstRenameFails", true, false, SaveFileStep::Rename, { 1 }, 1, "new!", "", false },
    { "FirstRenameFailsWithoutOldFile", false, false, SaveFileStep::Rename, { 1 }, 0, "", "", false },
    { "MoveToBackupFails", true, true, SaveFileStep::Rename, { 2 }, 0, "old", "", false },
    { "SecondRenameFails", true, true, SaveFileStep::Rename, { 3 }, 0, "old", "", false },
    // Even the move back fails: the old content stays under ".bak", where the readers find it.
    { "MoveBackFails", true, true, SaveFileStep::Rename, { 3, 4 }, 0, "", "old", false },
    // Removing the ".tmp" file after a failed write fails: the old file is untouched.
    { "RemovingTheTemporaryFileFails", true, false, SaveFileStep::Remove, { 1 }, 0, "old", "", true },
    // Removing the ".bak" file after the second rename fails: the new file is in place.
    { "RemovingTheBackupFails", true, true, SaveFileStep::Remove, { 1 }, 1, "new!", "old", false },
};

class SaveReplaceTest : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }
    static std::string text(const std::string& path)
    {
        const kit::Bytes bytes = kit::read_file(path);
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_P(SaveReplaceTest, LeavesTheOldOrTheNewFileReadable)
{
    const FaultCase& c = GetParam();
    kit::TempDir dir("saves");
    const std::string path = dir / "progress.save";
    if (c.exists) {
        ASSERT_TRUE(kit::write_file(path, { 'o', 'l', 'd' }));
    }
    // The write failure of the ".tmp" cleanup case needs a failed write first.
    if (c.step == SaveFileStep::Remove && c.result == 0)
        port_save_file_fault(SaveFileStep::Write, 1);
    for (uint32_t occurrence : c.occurrences)
        port_save_file_fault(c.step, occurrence);
    port_save_file_renames_keep_target(c.keep_target);
    const std::string data = "new!";
    EXPECT_EQ(write_campaign_file(path.c_str(), reinterpret_cast<const uint8_t*>(data.data()), data.size()), c.result);
    port_save_file_renames_keep_target(false);
    EXPECT_EQ(platform::file_exists(path) ? text(path) : "", c.content);
    EXPECT_EQ(platform::file_exists(path + ".bak") ? text(path + ".bak") : "", c.backup);
    EXPECT_EQ(platform::file_exists(path + ".tmp"), c.temporary);

    // What a reader finds: the name, or the ".bak" file when the name is missing.
    std::vector<uint8_t> read;
    const std::string found = *c.content != '\0' ? c.content : c.backup;
    EXPECT_EQ(read_save_file(path, 16, &read), !found.empty());
    EXPECT_EQ(std::string(read.begin(), read.end()), found);
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveReplaceTest, ::testing::ValuesIn(kFaults), CaseName());

TEST(SaveReplaceLimitTest, APathWhoseTemporaryNameWouldNeed1100CharactersFailsBeforeCreatingAnything)
{
    kit::TempDir dir("saves");
    // 1,096 characters: "%s.tmp" needs 1,100.
    std::string path = dir / "";
    path += std::string(1096 - path.size(), 'a');
    ASSERT_EQ(path.size(), 1096u);
    const uint8_t byte = 1;
    EXPECT_EQ(write_campaign_file(path.c_str(), &byte, 1), 0);
    EXPECT_TRUE(platform::list_dir(dir.path()).empty());
}

TEST(SaveReadTest, ReadsOneByteMoreThanTheLimitSoThatALongerFileShows)
{
    kit::TempDir dir("saves");
    ASSERT_TRUE(kit::write_file(dir / "f", kit::Bytes(10, 7)));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(read_save_file(dir / "f", 4, &bytes));
    EXPECT_EQ(bytes.size(), 5u);
    EXPECT_FALSE(read_save_file(dir / "missing", 4, &bytes));
    EXPECT_TRUE(bytes.empty());
}

} // namespace
} // namespace save_files_test
