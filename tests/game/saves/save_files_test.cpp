// Save modes, save paths and the atomic replacement of a save file, with the file system failing at every step.
#include "game/saves/save_files.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "platform/fs.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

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

class SaveModeTest : public kest_test::TableTest<ModeCase> { };

KEST_TABLE_TEST(SaveModeTest, IsAPlainComparisonOfTheWholeVariable)
{
    kit::ScopedEnv format("KEST_SAVE_FORMAT", table_row().value);
    EXPECT_EQ(port_save_mode(), table_row().mode);
    EXPECT_EQ(port_retail_save_enabled(), table_row().mode == SaveMode::Retail ? 1 : 0);
}

KEST_TABLE(Modes, SaveModeTest, kest_test::table_rows(kModes), CaseName());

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
    const char* report; // the reason of the one line on standard error after "Could not save PATH: " ("": none)
};

const FaultCase kFaults[] = {
    { "Replaces", true, false, SaveFileStep::None, {}, 1, "new!", "", false, "" },
    { "Creates", false, false, SaveFileStep::None, {}, 1, "new!", "", false, "" },
    { "ReplacesWhereRenameKeepsTheTarget", true, true, SaveFileStep::None, {}, 1, "new!", "", false, "" },
    { "CreateFails", true, false, SaveFileStep::Create, { 1 }, 0, "old", "", false,
        "cannot create the .tmp file (Input/output error)" },
    { "WriteFails", true, false, SaveFileStep::Write, { 1 }, 0, "old", "", false,
        "cannot write the .tmp file (No space left on device)" },
    { "FlushFails", true, false, SaveFileStep::Flush, { 1 }, 0, "old", "", false,
        "cannot write the .tmp file (Input/output error)" },
    { "CloseFails", true, false, SaveFileStep::Close, { 1 }, 0, "old", "", false,
        "cannot write the .tmp file (Input/output error)" },
    // The first rename fails: the old file goes to ".bak" and the second try succeeds.
    { "FirstRenameFails", true, false, SaveFileStep::Rename, { 1 }, 1, "new!", "", false, "" },
    { "FirstRenameFailsWithoutOldFile", false, false, SaveFileStep::Rename, { 1 }, 0, "", "", false,
        "cannot rename the .tmp file onto it (Input/output error)" },
    { "MoveToBackupFails", true, true, SaveFileStep::Rename, { 2 }, 0, "old", "", false,
        "cannot move the old file to .bak (Input/output error)" },
    { "SecondRenameFails", true, true, SaveFileStep::Rename, { 3 }, 0, "old", "", false,
        "cannot rename the .tmp file onto it (Input/output error)" },
    // Even the move back fails: the old content stays under ".bak", where the readers find it.
    { "MoveBackFails", true, true, SaveFileStep::Rename, { 3, 4 }, 0, "", "old", false,
        "cannot rename the .tmp file onto it (Input/output error)" },
    // Removing the ".tmp" file after a failed write fails: the old file is untouched.
    { "RemovingTheTemporaryFileFails", true, false, SaveFileStep::Remove, { 1 }, 0, "old", "", true,
        "cannot write the .tmp file (No space left on device)" },
    // Removing the ".bak" file after the second rename fails: the new file is in place.
    { "RemovingTheBackupFails", true, true, SaveFileStep::Remove, { 1 }, 1, "new!", "old", false, "" },
};

class SaveReplaceTest : public kest_test::TableTest<FaultCase> {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }
    static std::string text(const std::string& path)
    {
        const kit::Bytes bytes = kit::read_file(path);
        return std::string(bytes.begin(), bytes.end());
    }
};

KEST_TABLE_TEST(SaveReplaceTest, LeavesTheOldOrTheNewFileReadable)
{
    const FaultCase& c = table_row();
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
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_campaign_file(path.c_str(), reinterpret_cast<const uint8_t*>(data.data()), data.size()), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        *c.report == '\0' ? std::string() : "Could not save " + path + ": " + c.report + ".\n");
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

KEST_TABLE(Faults, SaveReplaceTest, kest_test::table_rows(kFaults), CaseName());

// Two leftovers of a kill where a rename cannot replace its target: the new file under the name beside the old one
// under ".bak" (killed before the ".bak" was removed), and the old one under ".bak" alone beside the complete new
// ".tmp" (killed between the two renames). The reader takes the name, else the ".bak"; the next save goes through
// and leaves neither.
TEST(SaveLeftoverTest, AStaleBackupNeitherHidesTheSaveNorBlocksTheNext)
{
    port_reset_modules();
    kit::TempDir dir("saves");
    const std::string path = dir / "f.save";
    struct Leftover {
        const char* name;
        const char* file; // nullptr: none
        const char* backup;
        const char* found;
    };
    const Leftover kLeftovers[] = {
        { "new file and old backup", "two", "one", "two" },
        { "old backup and the next .tmp", nullptr, "one", "one" },
    };
    for (const Leftover& leftover : kLeftovers) {
        SCOPED_TRACE(leftover.name);
        platform::remove_file(path);
        if (leftover.file != nullptr)
            ASSERT_TRUE(kit::write_file(path, kit::Bytes(leftover.file, leftover.file + std::strlen(leftover.file))));
        else
            ASSERT_TRUE(kit::write_file(path + ".tmp", kit::Bytes { 't', 'w', 'o' }));
        ASSERT_TRUE(kit::write_file(path + ".bak", kit::Bytes(leftover.backup, leftover.backup + 3)));
        std::vector<uint8_t> read;
        ASSERT_TRUE(read_save_file(path, 16, &read));
        EXPECT_EQ(std::string(read.begin(), read.end()), leftover.found);
        std::string name;
        EXPECT_EQ(read_own_save_or_backup(path, 16, &read, &name), SaveRead::Read);
        EXPECT_EQ(name, leftover.file != nullptr ? path : path + ".bak");
        EXPECT_EQ(std::string(read.begin(), read.end()), leftover.found);

        port_save_file_renames_keep_target(true);
        const uint8_t three[] = { 't', 'h', 'r' };
        EXPECT_EQ(write_campaign_file(path.c_str(), three, sizeof(three)), 1);
        port_save_file_renames_keep_target(false);
        EXPECT_EQ(kit::read_file(path), kit::Bytes(three, three + 3));
        EXPECT_FALSE(platform::path_exists(path + ".bak"));
        EXPECT_FALSE(platform::path_exists(path + ".tmp"));
    }
    port_reset_modules();
}

// Something other than a regular file at the ".bak" name while a save replaces an existing file, where a rename cannot
// replace its target (so the old file has to move to ".bak" first): a folder is neither removed nor moved onto, and the
// save fails with the old file under its name; a FIFO is removed, as a stale ".bak" file is, and the save goes through,
// but one that cannot be removed is not moved onto either; a link there is removed itself, never followed. The
// suspend's order (the old file to ".bak" before the ".tmp" file is renamed) meets the same; where a rename replaces
// its target, the suspend's new file takes the name in one step instead, and the entry stays. Where that one rename
// fails for a reason of its own (an input error), the line names that reason, which stopped the save, not the entry.
enum class BakEntry : uint8_t { Folder, Fifo, Link };
struct BakEntryCase {
    const char* name;
    BakEntry entry;
    bool backup_first; // the suspend's order
    bool renames_replace; // a rename onto an existing file replaces it (else it fails)
    bool removal_fails;
    int result;
    const char* content; // under the name afterwards
    bool entry_left; // the entry is still at ".bak"
    const char* report; // after "Could not save PATH: " ("": none)
    bool rename_fails = false; // the first rename fails with an input error
    SaveReplaceFailure failure = SaveReplaceFailure::None; // the suspend's failed step (its order only)
};

const BakEntryCase kBakEntries[] = {
    { "Folder", BakEntry::Folder, false, false, false, 0, "old", true,
        "cannot move the old file to .bak (Is a directory)" },
    { "FolderBeforeASuspend", BakEntry::Folder, true, false, false, 0, "old", true,
        "cannot move the old file to .bak (Is a directory)", false, SaveReplaceFailure::Backup },
    { "FolderBeforeASuspendWhereRenamesReplace", BakEntry::Folder, true, true, false, 1, "new!", true, "" },
    { "FolderBeforeASuspendWhoseRenameFails", BakEntry::Folder, true, true, false, 0, "old", true,
        "cannot rename the .tmp file onto it (Input/output error)", true, SaveReplaceFailure::Finish },
    { "FifoThatCannotBeRemovedBeforeASuspendWhereRenamesReplace", BakEntry::Fifo, true, true, true, 1, "new!", false,
        "" },
    { "Fifo", BakEntry::Fifo, false, false, false, 1, "new!", false, "" },
    { "FifoThatCannotBeRemoved", BakEntry::Fifo, false, false, true, 0, "old", true,
        "cannot move the old file to .bak (Input/output error)" },
    { "Link", BakEntry::Link, false, false, false, 1, "new!", false, "" },
    { "LinkThatCannotBeRemoved", BakEntry::Link, false, false, true, 0, "old", true,
        "cannot move the old file to .bak (Input/output error)" },
};

class SaveBakEntryTest : public kest_test::TableTest<BakEntryCase> {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }
};

KEST_TABLE_TEST(SaveBakEntryTest, IsNeverMovedOntoOrFollowed)
{
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs and links are made with POSIX calls";
#else
    const BakEntryCase& c = table_row();
    kit::TempDir dir("saves");
    const std::string path = dir / "progress.save";
    const std::string bak = path + ".bak";
    const std::string elsewhere = dir / "elsewhere";
    const kit::Bytes theirs { 'm', 'i', 'n', 'e' };
    ASSERT_TRUE(kit::write_file(path, { 'o', 'l', 'd' }));
    ASSERT_TRUE(kit::write_file(elsewhere, theirs));
    if (c.entry == BakEntry::Folder) {
        ASSERT_TRUE(platform::make_dir(bak));
    } else if (c.entry == BakEntry::Fifo) {
        ASSERT_EQ(::mkfifo(bak.c_str(), 0600), 0);
    } else {
        ASSERT_EQ(::symlink(elsewhere.c_str(), bak.c_str()), 0);
    }
    if (c.removal_fails)
        port_save_file_fault(SaveFileStep::Remove, 1);
    if (c.rename_fails)
        port_save_file_fault(SaveFileStep::Rename, 1);
    port_save_file_renames_keep_target(!c.renames_replace);
    const std::string data = "new!";
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    testing::internal::CaptureStderr();
    SaveReplaceFailure failure = SaveReplaceFailure::None;
    EXPECT_EQ(c.backup_first ? replace_save_file_backup_first(path.c_str(), bytes, data.size(), &failure)
                             : write_campaign_file(path.c_str(), bytes, data.size()),
        c.result);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        *c.report == '\0' ? std::string() : "Could not save " + path + ": " + c.report + ".\n");
    if (c.backup_first) {
        EXPECT_EQ(failure, c.failure);
    }
    port_save_file_renames_keep_target(false);
    const kit::Bytes content = kit::read_file(path);
    EXPECT_EQ(std::string(content.begin(), content.end()), c.content);
    EXPECT_EQ(platform::path_exists(bak), c.entry_left);
    if (c.entry == BakEntry::Folder) {
        EXPECT_TRUE(platform::dir_exists(bak));
    }
    if (c.entry == BakEntry::Fifo && c.entry_left) {
        EXPECT_TRUE(platform::other_than_file_exists(bak) && !platform::path_is_link(bak));
    }
    if (c.entry == BakEntry::Link && c.entry_left) {
        EXPECT_TRUE(platform::path_is_link(bak));
    }
    EXPECT_EQ(kit::read_file(elsewhere), theirs);
    EXPECT_FALSE(platform::path_exists(path + ".tmp"));
#endif
}

KEST_TABLE(Faults, SaveBakEntryTest, kest_test::table_rows(kBakEntries), CaseName());

// Something other than a file at a save's ".tmp" name, where each save writes its new file first: a FIFO (or a link)
// that an earlier program left there is cleared and the save goes through; a folder, which may hold the player's own
// files, is left where it is, and the save fails with a line that says what to do, in either order of the steps. Once
// the folder is moved away, as the line says, the next save goes through.
struct TmpEntryCase {
    const char* name;
    BakEntry entry;
    bool backup_first; // the suspend's order
};

const TmpEntryCase kTmpEntries[] = {
    { "Folder", BakEntry::Folder, false },
    { "FolderBeforeASuspend", BakEntry::Folder, true },
    { "Fifo", BakEntry::Fifo, false },
    { "FifoBeforeASuspend", BakEntry::Fifo, true },
};

class SaveTmpEntryTest : public kest_test::TableTest<TmpEntryCase> {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }
};

KEST_TABLE_TEST(SaveTmpEntryTest, AFolderIsLeftAndNamedWithWhatToDo)
{
    const TmpEntryCase& c = table_row();
    kit::TempDir dir("saves");
    const std::string path = dir / "counters.save";
    const std::string tmp = path + ".tmp";
    ASSERT_TRUE(kit::write_file(path, { 'o', 'l', 'd' }));
    const bool folder = c.entry == BakEntry::Folder;
    if (folder) {
        ASSERT_TRUE(platform::make_dir(tmp));
        ASSERT_TRUE(kit::write_file(tmp + "/mine", { 'm' }));
    } else {
#ifdef _WIN32
        GTEST_SKIP() << "FIFOs are made with POSIX calls";
#else
        ASSERT_EQ(::mkfifo(tmp.c_str(), 0600), 0);
#endif
    }
    const std::string data = "new!";
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    auto save = [&](SaveReplaceFailure* failure) {
        return c.backup_first ? replace_save_file_backup_first(path.c_str(), bytes, data.size(), failure)
                              : write_campaign_file(path.c_str(), bytes, data.size());
    };
    testing::internal::CaptureStderr();
    SaveReplaceFailure failure = SaveReplaceFailure::None;
    EXPECT_EQ(save(&failure), folder ? 0 : 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        folder ? "Could not save " + path + ": a folder has the name " + tmp
                + ", where the new file is written first; it is left as it is. Move it away to save there.\n"
               : std::string());
    const kit::Bytes content = kit::read_file(path);
    EXPECT_EQ(std::string(content.begin(), content.end()), folder ? "old" : "new!");
    if (folder) {
        EXPECT_EQ(kit::read_file(tmp + "/mine"), kit::Bytes { 'm' });
        if (c.backup_first) {
            EXPECT_EQ(failure, SaveReplaceFailure::Create);
        }
        // Moved away, as the line says: the next save goes through.
        ASSERT_TRUE(platform::rename_new(tmp, dir / "moved-away"));
        testing::internal::CaptureStderr();
        EXPECT_EQ(save(&failure), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        const kit::Bytes saved = kit::read_file(path);
        EXPECT_EQ(std::string(saved.begin(), saved.end()), "new!");
        EXPECT_EQ(kit::read_file(dir / "moved-away/mine"), kit::Bytes { 'm' });
    }
    EXPECT_FALSE(platform::path_exists(tmp));
    EXPECT_FALSE(platform::path_exists(path + ".bak"));
}

KEST_TABLE(Faults, SaveTmpEntryTest, kest_test::table_rows(kTmpEntries), CaseName());

// A save that cannot be written names its file and the reason once, on standard error and in the diagnostic log.
TEST(SaveReportTest, AFailedSaveIsReportedOnceOnTheConsoleAndInTheLog)
{
    port_reset_modules();
    kit::TempDir dir("saves");
    const std::string log = dir / "kest-debug.log";
    ASSERT_EQ(port_diagnostic_open(log.c_str()), 0);
    const std::string path = dir / "missing/f.save";
    const uint8_t byte = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_campaign_file(path.c_str(), &byte, 1), 0);
    const std::string line = "Could not save " + path + ": cannot create the .tmp file (No such file or directory).";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line + "\n");
    port_diagnostic_close();
    EXPECT_EQ(kit::read_text(log), line + "\n");
    port_reset_modules();
}

// Anything but a regular file under a save's name (a folder here; a FIFO would block the reader for good) is not
// opened: the ".bak" file is read instead.
TEST(SaveReadTest, OnlyARegularFileIsRead)
{
    kit::TempDir dir("saves");
    ASSERT_TRUE(platform::make_dir(dir / "f.save"));
    ASSERT_TRUE(kit::write_file(dir / "f.save.bak", kit::Bytes { 5 }));
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(read_save_file_only(dir / "f.save", 4, &bytes));
    ASSERT_TRUE(read_save_file(dir / "f.save", 4, &bytes));
    EXPECT_EQ(bytes, std::vector<uint8_t> { 5 });
}

TEST(SaveReplaceLimitTest, APathWhoseTemporaryNameWouldNeed1100CharactersFailsBeforeCreatingAnything)
{
    kit::TempDir dir("saves");
    // 1,096 characters: "%s.tmp" needs 1,100.
    std::string path = dir / "";
    path += std::string(1096 - path.size(), 'a');
    ASSERT_EQ(path.size(), 1096u);
    const uint8_t byte = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_campaign_file(path.c_str(), &byte, 1), 0);
    // The reason comes first; the line is cut after 255 characters.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        ("Could not save a file whose name is empty or too long: " + path).substr(0, 255) + "\n");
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
