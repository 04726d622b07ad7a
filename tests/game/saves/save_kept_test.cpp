// A save that is there but cannot be read is not a missing save: each reader of the game's own saves says so once,
// on standard error and in the log, and the run's saves leave the file as it was. Faults are injected into the save
// layer's reads (a failed open, a failed read); the file system's own refusals (a FIFO, a folder, a device, a link
// that leads nowhere) are met as they are.
#include "game/saves/battle_save.h"
#include "game/saves/campaign_progress.h"
#include "game/saves/global_progress.h"
#include "game/saves/play_progress.h"
#include "game/saves/progress_image.h"
#include "game/saves/retail_image.h"
#include "game/saves/retail_save.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "platform/fs.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/play_records.h"
#include "tools/fixture_kit/save_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace save_kept_test {
namespace {

// The play counters of the user's file: counter 3 (normal campaigns cleared) at 855.
kit::Bytes counters_file()
{
    std::vector<uint32_t> counters(104, 0);
    counters[3] = 855;
    return kit::play_counters_file(counters);
}

kit::Bytes wallpaper_file()
{
    return kit::Bytes { 5 };
}

kit::Bytes versus_skills_file()
{
    std::vector<uint32_t> sets(112, 0xFFFFFFFFu);
    sets[4 * 6 + 2] = 0x00000403u; // CO 6, set 2
    return kit::versus_skills_file(sets);
}

kit::Bytes campaign_file()
{
    kit::CampaignFile progress;
    progress.flags = 0x7; // missions 0..2 cleared
    const std::string text = kit::campaign_file_text(progress);
    return kit::Bytes(text.begin(), text.end());
}

kit::Bytes campaign_skills_file()
{
    std::vector<uint32_t> sets(28, 0xFFFFFFFFu);
    sets[9] = 0x00000201u;
    return kit::campaign_skills_file(sets);
}

kit::Bytes native_import_file()
{
    return kit::native_import_file(kit::save_decoded({ 3 }));
}

// The player's handheld save image, as the game writes it: progress and the campaign record of profile 2.
kit::Bytes retail_file()
{
    return kit::SaveImage::from_decoded(kit::save_decoded({ 3 })).raw();
}

// A War Room suspend's bytes: the map query reads them. Its magic, kind, size and CRC hold (a suspend whose bytes are
// damaged is kept aside before it is removed); the battle it holds does not matter here.
kit::Bytes suspend_file()
{
    kit::Bytes file = kit::save_pattern(kBattleSaveSize, 1);
    const uint8_t magic[8] = { 'K', 'E', 'S', 'T', 'N', 'B', 0, 1 };
    std::copy(std::begin(magic), std::end(magic), file.begin() + battle_save::kMagic);
    const uint32_t fields[3][2]
        = { { battle_save::kKind, 3 }, { battle_save::kFileSize, kBattleSaveSize }, { battle_save::kCrc, 0 } };
    for (const auto& [at, value] : fields)
        for (uint32_t i = 0; i < 4; ++i)
            file[at + i] = static_cast<uint8_t>(value >> (8 * i));
    const uint32_t crc = battle_save_crc32(file.data(), file.size());
    for (uint32_t i = 0; i < 4; ++i)
        file[battle_save::kCrc + i] = static_cast<uint8_t>(crc >> (8 * i));
    return file;
}

void retail_start()
{
    // The start-up of retail mode: the save is prepared (its first read) and the progress loaded (its second).
    ASSERT_EQ(port_retail_save_prepare(), 1);
    port_retail_progress_load(0);
}

int design_save()
{
    const kit::Bytes record = kit::save_design_record();
    return port_retail_design_save(1, record.data());
}

int skills_save()
{
    return port_campaign_progress_save_skills(9, 0x00000605u);
}

// One reader and a save of the same run that would replace its file.
struct KeptCase {
    const char* name;
    const char* format; // KEST_SAVE_FORMAT
    const char* file; // the save, in the run's folder
    kit::Bytes (*content)(); // the player's file
    void (*load)(); // the reads of the run
    int (*save)(); // a save that would replace the file; 0 when refused
    uint32_t open; // the open (counted over the run's reads of files that are there) that fails
};

const KeptCase kKept[] = {
    { "PlayCounters", "", "kest-play-counters.save", counters_file, [] { port_play_counters_load(); },
        port_play_counters_save, 1 },
    { "Wallpaper", "", "kest-wallpaper.save", wallpaper_file, [] { port_front_wallpaper_load(); },
        [] { return port_front_wallpaper_store(3); }, 1 },
    { "VersusSkills", "native", "kest-versus-skills.save", versus_skills_file, [] { load_versus_skills(); },
        [] { return port_versus_progress_save_skills(3, 0, 0x0102u); }, 1 },
    { "CampaignProfile", "native", "kest-campaign.save.1", campaign_file, [] { port_campaign_progress_open(0); },
        port_campaign_progress_credits_seen, 1 },
    { "CampaignSkills", "native", "kest-campaign.save.1.skills", campaign_skills_file,
        [] { port_campaign_progress_open(0); }, skills_save, 1 },
    { "ImportedProgress", "native", "kest-imported.save", native_import_file, [] { port_retail_progress_load(0); },
        port_war_progress_save, 1 },
    // Retail mode: the first read at start-up succeeds, the second fails; the counters saved at shut-down and a
    // Design Room map then write the whole image.
    { "RetailImageSecondRead", "retail", "kest-retail.sav", retail_file, retail_start, port_play_counters_save, 2 },
    { "RetailImageDesignMap", "retail", "kest-retail.sav", retail_file, retail_start, design_save, 2 },
    // The default mode reads the retail save for the imported progress; a Design Room map is written into it.
    { "RetailImageDefaultMode", "", "kest-retail.sav", retail_file, [] { port_retail_progress_load(0); }, design_save,
        1 },
    { "WarRoomSuspend", "", "kest-versus.save.war", suspend_file, [] { port_battle_save_map_for(2); },
        port_battle_save_clear_war, 1 },
};

// A reader, the step of its read that fails, and whether the file is the save's own or its ".bak" file in place of
// the missing save.
using KeptRow = std::tuple<KeptCase, SaveFileStep, bool>;

std::string kept_case_name(const ::testing::TestParamInfo<KeptRow>& param)
{
    return std::string(std::get<0>(param.param).name)
        + (std::get<1>(param.param) == SaveFileStep::Open ? "FailedOpen" : "FailedRead")
        + (std::get<2>(param.param) ? "AtBak" : "");
}

// Each case runs in a folder of its own, with the modules reset and the diagnostic log open there.
class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port_reset_modules();
        ASSERT_EQ(port_diagnostic_open("kest-debug.log"), 0);
    }
    void TearDown() override { port_reset_modules(); }

    kit::TempDir dir_ { "saves" };
    kit::ScopedCwd cwd_ { dir_.path() };
};

class SaveKeptTest : public SaveFolderTest, public kest_test::TableRow<KeptRow> { };

// A ".bak" file that cannot be read in place of a missing save is kept as the save itself is: it may hold the last
// copy. Its line names the save that is not saved. The next start reads it in the save's place.
KEST_TABLE_TEST(SaveKeptTest, TheFileIsSaidOnceAndLeftAsItWas)
{
    const KeptCase& c = std::get<0>(table_row());
    const SaveFileStep step = std::get<1>(table_row());
    const bool at_bak = std::get<2>(table_row());
    kit::ScopedEnv format("KEST_SAVE_FORMAT", c.format);
    const kit::Bytes content = c.content();
    const std::string file = c.file;
    const std::string name = at_bak ? file + ".bak" : file;
    ASSERT_TRUE(kit::write_file(name, content));

    port_save_file_fault(step, c.open);
    testing::internal::CaptureStderr();
    c.load();
    EXPECT_EQ(c.save(), 0);
    EXPECT_EQ(c.save(), 0);
    const std::string line = at_bak ? "Could not read " + name
            + " (Input/output error), which may hold the last copy of " + file + "; it is kept as it is and " + file
            + " is not saved in this run. To save it again, make it readable or move it away, then start the game "
              "again."
                                    : "Could not read " + name
            + " (Input/output error); it is kept as it is and not saved over in this run. To save it again, make it "
              "readable or move it away, then start the game again.";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line + "\n");
    EXPECT_EQ(kit::read_file(name), content);
    EXPECT_FALSE(platform::path_exists(file + ".tmp"));
    EXPECT_FALSE(platform::path_exists(at_bak ? file : file + ".bak"));
    port_diagnostic_close();
    EXPECT_NE(kit::read_text("kest-debug.log").find(line + "\n"), std::string::npos);

    // The next start reads it, and its saves go through again.
    port_reset_modules();
    testing::internal::CaptureStderr();
    c.load();
    EXPECT_EQ(c.save(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(platform::path_exists(file + ".bak"));
}

// Each reader with each step that fails, at the save's own name and at its ".bak" name.
std::vector<KeptRow> kept_cases()
{
    std::vector<KeptRow> cases;
    for (const KeptCase& kept : kKept)
        for (const bool at_bak : { false, true })
            for (SaveFileStep step : { SaveFileStep::Open, SaveFileStep::Read })
                cases.emplace_back(kept, step, at_bak);
    return cases;
}

KEST_TABLE(Readers, SaveKeptTest, kest_test::table_rows(kept_cases()), kept_case_name);

// The main menu's look at a profile reads the ".bak" file beside a whole progress file that clears no mission. One
// that cannot be read there is the older copy that a stopped save left, not the profile's last copy: it is not kept
// (which would refuse every save of the profile) and nothing is said; the next save removes it.
TEST_F(SaveFolderTest, AnUnreadableBakBesideAWholeProgressFileIsNotKept)
{
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "native");
    const std::string file = "kest-campaign.save.1";
    const std::string text = kit::campaign_file_text(kit::CampaignFile {}); // no mission cleared
    ASSERT_TRUE(kit::write_file(file, kit::Bytes(text.begin(), text.end())));
    ASSERT_TRUE(kit::write_file(file + ".bak", campaign_file()));
    port_save_file_fault(SaveFileStep::Read, 2); // the file's read goes through, the ".bak" file's fails
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_campaign_profile_state(0), 0);
    port_save_file_fault(SaveFileStep::None, 0);
    port_campaign_progress_open(0);
    EXPECT_EQ(port_campaign_progress_credits_seen(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(platform::path_exists(file + ".bak"));
}

// The retail save's variable names something that is not a save file: a FIFO (which must not be waited on), a
// folder, a device, a link that leads nowhere. Retail mode refuses to start with the reader's text, the default
// mode's writes of the retail save (a Design Room map, an imported copy) are refused, and the thing under the name
// is left as it was.
struct NotAFileCase {
    const char* name;
    const char* reason;
    const char* message;
    const char* remedy; // what the player can do, as the line says it
};

const NotAFileCase kNotAFiles[] = {
    { "Fifo", "not a regular file", "Retail save is not a regular file.", "move it away" },
    { "Folder", "not a regular file", "Retail save is not a regular file.", "move it away" },
    { "Device", "not a regular file", "Retail save is not a regular file.", "move it away" },
    { "DanglingLink", "a link that leads nowhere", "Could not open retail save.", "make it readable or move it away" },
};

class RetailNotAFileTest : public kest_test::TableTest<NotAFileCase> {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    kit::TempDir dir_ { "kept" };
    kit::ScopedCwd cwd_ { dir_.path() };
    kit::ScopedEnv save_ { kSaveRetailVariable, "odd.sav" };
};

KEST_TABLE_TEST(RetailNotAFileTest, IsRefusedAndLeftAsItWas)
{
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs, devices and links are made with POSIX calls";
#else
    const std::string name = table_row().name;
    if (name == "Fifo")
        ASSERT_EQ(::mkfifo("odd.sav", 0600), 0);
    else if (name == "Folder")
        ASSERT_TRUE(platform::make_dir("odd.sav"));
    else if (name == "Device")
        ASSERT_EQ(::symlink("/dev/zero", "odd.sav"), 0);
    else
        ASSERT_EQ(::symlink("elsewhere.sav", "odd.sav"), 0);
    auto unchanged = [&] {
        if (name == "Fifo")
            EXPECT_TRUE(platform::other_than_file_exists("odd.sav") && !platform::path_is_link("odd.sav"));
        else if (name == "Folder")
            EXPECT_TRUE(platform::dir_exists("odd.sav"));
        else
            EXPECT_TRUE(platform::path_is_link("odd.sav"));
        EXPECT_FALSE(platform::path_exists("elsewhere.sav"));
        EXPECT_FALSE(platform::path_exists("odd.sav.tmp"));
        EXPECT_FALSE(platform::path_exists("odd.sav.bak"));
    };

    testing::internal::CaptureStderr();
    {
        kit::ScopedEnv format("KEST_SAVE_FORMAT", "retail");
        EXPECT_EQ(port_retail_save_prepare(), 0);
        EXPECT_STREQ(port_retail_save_message(), table_row().message);
        EXPECT_EQ(port_play_counters_save(), 0);
    }
    unchanged();
    {
        kit::ScopedEnv format("KEST_SAVE_FORMAT", "");
        EXPECT_EQ(port_retail_progress_load(0), 0);
        EXPECT_EQ(design_save(), 0);
    }
    unchanged();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        std::string("Could not read odd.sav (") + table_row().reason
            + "); it is kept as it is and not saved over in this run. To save it again, " + table_row().remedy
            + ", then start the game again.\n");

    // The default mode's copy of a user's save, in a run of its own: the import reads the retail save before it
    // replaces it (so that a damaged one is kept aside), and so meets it as every reader does.
    port_save_files_reset();
    ASSERT_TRUE(kit::write_file("user.sav", retail_file()));
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_retail_save_install("user.sav", 0), 0);
    EXPECT_STREQ(port_retail_save_message(), "Could not save imported retail copy.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        std::string("Could not read odd.sav (") + table_row().reason
            + "); it is kept as it is and not saved over in this run. To save it again, " + table_row().remedy
            + ", then start the game again.\n");
    unchanged();

    // Moved away, as the line says: the next run's copy goes there.
    ASSERT_TRUE(platform::rename_file("odd.sav", "moved-away"));
    port_save_files_reset();
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_retail_save_install("user.sav", 0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(kit::read_file("odd.sav"), retail_file());
#endif
}

KEST_TABLE(Names, RetailNotAFileTest, kest_test::table_rows(kNotAFiles), kest_test::CaseName());

// A link at a save's ".tmp" name (left there by another program, or an earlier save) is replaced, never written
// through: the file it points to keeps its bytes, and the save's own name becomes the new file, not that link.
struct LinkCase {
    const char* name;
    const char* file;
    int (*save)();
};

int counters_save()
{
    return port_play_counters_save();
}

int import_copy()
{
    // The default mode's copy of a user's save.
    return port_retail_save_install("user.sav", 0);
}

const LinkCase kLinks[] = {
    { "PlayCounters", "kest-play-counters.save", counters_save },
    { "ImportedCopy", "kest-retail.sav", import_copy },
};

class TemporaryLinkTest : public kest_test::TableTest<LinkCase> {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    kit::TempDir dir_ { "kept" };
    kit::ScopedCwd cwd_ { dir_.path() };
    kit::ScopedEnv format_ { "KEST_SAVE_FORMAT", "" };
};

KEST_TABLE_TEST(TemporaryLinkTest, IsReplacedNotFollowed)
{
#ifdef _WIN32
    GTEST_SKIP() << "making links needs a privilege on Windows";
#else
    const LinkCase& c = table_row();
    kit::TempDir outside("outside");
    const std::string target = outside / "someone-elses.file";
    const kit::Bytes theirs { 'm', 'i', 'n', 'e' };
    ASSERT_TRUE(kit::write_file(target, theirs));
    ASSERT_TRUE(kit::write_file("user.sav", retail_file()));
    ASSERT_EQ(::symlink(target.c_str(), (std::string(c.file) + ".tmp").c_str()), 0);
    EXPECT_EQ(c.save(), 1);
    EXPECT_EQ(kit::read_file(target), theirs);
    EXPECT_FALSE(platform::path_is_link(c.file));
    EXPECT_TRUE(platform::file_exists(c.file));
    EXPECT_NE(kit::read_file(c.file), theirs);
    EXPECT_FALSE(platform::path_exists(std::string(c.file) + ".tmp"));
#endif
}

KEST_TABLE(Writers, TemporaryLinkTest, kest_test::table_rows(kLinks), kest_test::CaseName());

// A save that its reader refuses as damaged: treated as absent, then kept aside once before the first save that
// replaces (or removes) it, beside it under a name that says so, never over an earlier one, and said once on standard
// error and in the log with the reader's reason.
struct DamagedCase {
    const char* name;
    const char* format; // KEST_SAVE_FORMAT
    const char* file;
    kit::Bytes (*content)(); // the damaged file
    void (*load)();
    int (*save)(); // replaces the file (or removes it)
    bool removes;
    bool earlier; // a ".damaged" file of an earlier run is there already
    const char* reason;
};

kit::Bytes counters_short()
{
    std::vector<uint32_t> counters(104, 0);
    for (uint32_t n = 0; n < counters.size(); ++n)
        counters[n] = 1000 + 7 * n;
    kit::Bytes file = kit::play_counters_file(counters);
    file.pop_back();
    return file;
}

// The converse of a stale ".bak" file beside a whole save: beside a save refused as damaged, a ".bak" file that cannot
// be read may hold the last good copy. It is kept and the save is refused, whether a reader of the save or the main
// menu's look at a profile read it.
TEST_F(SaveFolderTest, AnUnreadableBakBesideADamagedSaveIsKept)
{
    struct Case {
        const char* file;
        kit::Bytes damaged;
        void (*load)();
        int (*save)();
    };
    std::string progress = kit::campaign_file_text(kit::CampaignFile {});
    progress.pop_back(); // no last line feed
    const Case cases[] = {
        { "kest-play-counters.save", counters_short(), [] { port_play_counters_load(); }, port_play_counters_save },
        { "kest-campaign.save.1", kit::Bytes(progress.begin(), progress.end()),
            [] {
                (void)port_campaign_profile_state(0);
                port_campaign_progress_open(0);
            },
            port_campaign_progress_credits_seen },
    };
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "native");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        port_reset_modules();
        const std::string file = c.file;
        ASSERT_TRUE(kit::write_file(file, c.damaged));
        ASSERT_TRUE(kit::write_file(file + ".bak", kit::Bytes { 1, 2, 3 }));
        port_save_file_fault(SaveFileStep::Read, 2); // the file's read goes through, the ".bak" file's fails
        testing::internal::CaptureStderr();
        c.load();
        EXPECT_EQ(c.save(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Could not read " + file + ".bak (Input/output error), which may hold the last copy of " + file
                + "; it is kept as it is and " + file
                + " is not saved in this run. To save it again, make it readable or move it away, then start the game "
                  "again.\n");
        EXPECT_EQ(kit::read_file(file), c.damaged);
        EXPECT_EQ(kit::read_file(file + ".bak"), (kit::Bytes { 1, 2, 3 }));
    }
}

kit::Bytes wallpaper_long()
{
    return kit::Bytes { 5, 6 };
}

kit::Bytes versus_skills_short()
{
    kit::Bytes file = versus_skills_file();
    file.pop_back();
    return file;
}

kit::Bytes campaign_without_last_line_feed()
{
    kit::Bytes file = campaign_file();
    file.pop_back();
    return file;
}

kit::Bytes campaign_skills_bad_marker()
{
    kit::Bytes file = campaign_skills_file();
    file[0] = 'X';
    return file;
}

kit::Bytes suspend_bad_crc()
{
    kit::Bytes file = suspend_file();
    file[battle_save::kCrc] ^= 1;
    return file;
}

const DamagedCase kDamaged[] = {
    { "PlayCountersOneByteShort", "", "kest-play-counters.save", counters_short, [] { port_play_counters_load(); },
        port_play_counters_save, false, false, "415 bytes where 416 are expected" },
    { "WallpaperOneByteLong", "", "kest-wallpaper.save", wallpaper_long, [] { port_front_wallpaper_load(); },
        [] { return port_front_wallpaper_store(3); }, false, true, "longer than 1 byte" },
    { "VersusSkillsOneByteShort", "native", "kest-versus-skills.save", versus_skills_short,
        [] { load_versus_skills(); }, [] { return port_versus_progress_save_skills(3, 0, 0x0102u); }, false, false,
        "468 bytes where 469 are expected" },
    { "CampaignProfileWithoutItsLastLineFeed", "native", "kest-campaign.save.1", campaign_without_last_line_feed,
        [] { port_campaign_progress_open(0); }, port_campaign_progress_credits_seen, false, true,
        "its lines do not follow the KEST-CAMPAIGN format" },
    { "CampaignSkillsWithAnotherMarker", "native", "kest-campaign.save.1.skills", campaign_skills_bad_marker,
        [] { port_campaign_progress_open(0); }, skills_save, false, false, "its marker is not KEST-FORCE-RANK-1" },
    { "WarRoomSuspendWithABadCrc", "", "kest-versus.save.war", suspend_bad_crc, [] { port_battle_save_map_for(2); },
        port_battle_save_clear_war, true, false, "its CRC-32 does not match its bytes" },
};

class SaveDamagedTest : public SaveFolderTest, public kest_test::TableRow<DamagedCase> { };

KEST_TABLE_TEST(SaveDamagedTest, IsKeptAsideOnceBeforeItIsReplaced)
{
    const DamagedCase& c = table_row();
    kit::ScopedEnv format("KEST_SAVE_FORMAT", c.format);
    const kit::Bytes damaged = c.content();
    ASSERT_TRUE(kit::write_file(c.file, damaged));
    const kit::Bytes earlier { 'o', 'l', 'd' };
    const std::string aside = std::string(c.file) + (c.earlier ? ".damaged-2" : ".damaged");
    if (c.earlier) {
        ASSERT_TRUE(kit::write_file(std::string(c.file) + ".damaged", earlier));
    }

    testing::internal::CaptureStderr();
    c.load();
    EXPECT_EQ(c.save(), 1);
    c.load();
    EXPECT_EQ(c.save(), 1);
    const std::string line = std::string("Kept ") + c.file + " as " + aside + " before "
        + (c.removes ? "removing" : "saving over") + " it: it is damaged (" + c.reason + ").";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line + "\n");
    EXPECT_EQ(kit::read_file(aside), damaged);
    if (c.earlier) {
        EXPECT_EQ(kit::read_file(std::string(c.file) + ".damaged"), earlier);
    }
    EXPECT_EQ(platform::file_exists(c.file), !c.removes);
    for (const char* left : { ".tmp", ".bak", ".damaged-3" })
        EXPECT_FALSE(platform::path_exists(std::string(c.file) + left)) << left;
    port_diagnostic_close();
    EXPECT_NE(kit::read_text("kest-debug.log").find(line + "\n"), std::string::npos);
}

KEST_TABLE(Readers, SaveDamagedTest, kest_test::table_rows(kDamaged), kest_test::CaseName());

// A save stopped, as a kill would stop it, after each change it makes on disk while it keeps a damaged file aside:
// whenever the damaged bytes have been moved aside, the line that says so was said in that run; the bytes are at
// their name or beside it, never lost.
class SaveDamagedStopTest : public ::testing::Test {
protected:
    void TearDown() override { port_reset_modules(); }

    kit::TempDir dir_ { "damaged-stop" };
    kit::ScopedCwd cwd_ { dir_.path() };
};

TEST_F(SaveDamagedStopTest, AStopAfterAnyStepNeverKeepsAsideUnsaid)
{
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "");
    const kit::Bytes damaged = counters_short();
    const std::string file = "kest-play-counters.save";
    const std::string aside = file + ".damaged";
    const std::string line = "Kept " + file + " as " + aside
        + " before saving over it: it is damaged (415 bytes where 416 are expected).\n";
    bool moved_seen = false;
    for (uint32_t change = 1;; ++change) {
        SCOPED_TRACE("stopped after change " + std::to_string(change));
        port_reset_modules();
        for (const std::string& name : { file, file + ".tmp", file + ".bak", aside })
            platform::remove_file(name);
        ASSERT_TRUE(kit::write_file(file, damaged));
        port_play_counters_load();
        testing::internal::CaptureStderr();
        port_save_file_stop_after(change);
        (void)port_play_counters_save();
        const bool stopped = port_save_file_stopped();
        port_save_file_stop_after(0);
        const std::string said = testing::internal::GetCapturedStderr();
        const bool moved = platform::path_exists(aside);
        moved_seen = moved_seen || moved;
        if (moved) {
            EXPECT_EQ(said, line);
            EXPECT_EQ(kit::read_file(aside), damaged);
        } else {
            EXPECT_EQ(kit::read_file(file), damaged);
        }
        if (!stopped)
            break;
    }
    EXPECT_TRUE(moved_seen);
}

// The ".bak" file beside a save that its reader refused as damaged, which the reader does not read in its place: it
// may hold the last good bytes (the copy from before the last replacement, left by a kill), so the save that would
// remove it keeps it aside first and says so, once, as it keeps the damaged file: under ".damaged" when it is
// damaged too, else under ".kept".
struct BesideCase {
    const char* name;
    const char* format; // KEST_SAVE_FORMAT
    const char* file;
    kit::Bytes (*content)(); // the damaged file
    kit::Bytes (*bak)(); // the ".bak" file beside it
    void (*load)();
    int (*save)(); // replaces the file (or removes it)
    bool removes;
    const char* reason; // why the file is damaged
    const char* bak_suffix;
    const char* bak_why; // what the ".bak" file's line says of it
};

kit::Bytes versus_skills_bad_marker()
{
    kit::Bytes file = versus_skills_file();
    file[0] = 'X';
    return file;
}

const BesideCase kBeside[] = {
    { "PlayCountersBesideAWholeBak", "", "kest-play-counters.save", counters_short, counters_file,
        [] { port_play_counters_load(); }, port_play_counters_save, false, "415 bytes where 416 are expected", ".kept",
        "it may hold the last good copy of kest-play-counters.save, which is damaged" },
    { "WallpaperBesideAWholeBak", "", "kest-wallpaper.save", wallpaper_long, wallpaper_file,
        [] { port_front_wallpaper_load(); }, [] { return port_front_wallpaper_store(3); }, false, "longer than 1 byte",
        ".kept", "it may hold the last good copy of kest-wallpaper.save, which is damaged" },
    { "VersusSkillsBesideADamagedBak", "native", "kest-versus-skills.save", versus_skills_short,
        versus_skills_bad_marker, [] { load_versus_skills(); },
        [] { return port_versus_progress_save_skills(3, 0, 0x0102u); }, false, "468 bytes where 469 are expected",
        ".damaged", "it is damaged (its marker is not KEST-VERSUS-SKILLS-1)" },
    { "WarRoomSuspendBesideAWholeBak", "", "kest-versus.save.war", suspend_bad_crc, suspend_file,
        [] { port_battle_save_map_for(2); }, port_battle_save_clear_war, true, "its CRC-32 does not match its bytes",
        ".kept", "it may hold the last good copy of kest-versus.save.war, which is damaged" },
};

// The lines that say that a case's ".bak" file and its damaged file were kept aside.
std::string beside_bak_line(const BesideCase& c)
{
    const std::string file = c.file;
    return "Kept " + file + ".bak as " + file + ".bak" + c.bak_suffix + " before removing it: " + c.bak_why + ".\n";
}

std::string beside_file_line(const BesideCase& c)
{
    const std::string file = c.file;
    return "Kept " + file + " as " + file + ".damaged"
        + (c.removes ? " before removing it: " : " before saving over it: ") + "it is damaged (" + c.reason + ").\n";
}

// A case's save mode, its file, the damaged bytes and those of the ".bak" file.
class SaveBesideDamagedTest : public SaveFolderTest, public kest_test::TableRow<BesideCase> {
protected:
    const BesideCase& c_ = table_row();
    kit::ScopedEnv format_ { "KEST_SAVE_FORMAT", c_.format };
    const std::string file_ = c_.file;
    const kit::Bytes damaged_ = c_.content();
    const kit::Bytes bak_ = c_.bak();
};

KEST_TABLE_TEST(SaveBesideDamagedTest, KeepsTheBakAsideOnceBeforeItIsRemoved)
{
    const BesideCase& c = c_;
    const std::string& file = file_;
    ASSERT_TRUE(kit::write_file(file, damaged_));
    ASSERT_TRUE(kit::write_file(file + ".bak", bak_));

    testing::internal::CaptureStderr();
    c.load();
    EXPECT_EQ(c.save(), 1);
    c.load();
    EXPECT_EQ(c.save(), 1);
    // The ".bak" file goes aside first: a stop between the two moves never leaves it in place of a missing name.
    const std::string lines = beside_bak_line(c) + beside_file_line(c);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), lines);
    EXPECT_EQ(kit::read_file(file + ".damaged"), damaged_);
    EXPECT_EQ(kit::read_file(file + ".bak" + c.bak_suffix), bak_);
    EXPECT_EQ(platform::file_exists(file), !c.removes);
    for (const char* left : { ".tmp", ".bak", ".damaged-2", ".bak.damaged-2", ".bak.kept-2" })
        EXPECT_FALSE(platform::path_exists(file + left)) << left;
    port_diagnostic_close();
    EXPECT_NE(kit::read_text("kest-debug.log").find(lines), std::string::npos);
}

KEST_TABLE(Readers, SaveBesideDamagedTest, kest_test::table_rows(kBeside), kest_test::CaseName());

// A move aside that fails (an input error on its rename) is not said to be done: "Kept" is said only of the ".bak"
// file when it was moved, and the failed save (or removal) names the file that could not be moved, which is where it
// was. Nothing is lost, and the next save finishes the work, each move said once.
KEST_TABLE_TEST(SaveBesideDamagedTest, AMoveThatFailsIsNamedAndNeverSaidDone)
{
    const BesideCase& c = c_;
    const std::string& file = file_;
    const kit::Bytes& damaged = damaged_;
    const kit::Bytes& bak = bak_;
    const std::string bak_aside = file + ".bak" + c.bak_suffix;
    const std::string bak_line = beside_bak_line(c);
    const std::string file_line = beside_file_line(c);
    const std::string failed = std::string("Could not ") + (c.removes ? "remove " : "save ");
    // The ".bak" file's move is the save's first rename, the damaged file's its second (a removal removes the
    // ".bak" file first).
    for (uint32_t rename = 1; rename <= 2; ++rename) {
        SCOPED_TRACE("rename " + std::to_string(rename) + " fails");
        port_reset_modules();
        for (const std::string& left : { file + ".damaged", bak_aside })
            platform::remove_file(left);
        ASSERT_TRUE(kit::write_file(file, damaged));
        ASSERT_TRUE(kit::write_file(file + ".bak", bak));
        c.load();
        port_save_file_fault(SaveFileStep::Rename, rename);
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.save(), 0);
        const std::string stuck = rename == 1 ? file + ".bak" : file;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said,
            (rename == 2 ? bak_line : "") + failed + (c.removes ? stuck : file) + ": cannot keep " + stuck
                + " aside as " + (rename == 1 ? bak_aside : file + ".damaged") + " (Input/output error).\n");
        EXPECT_EQ(kit::read_file(file), damaged);
        EXPECT_EQ(kit::read_file(rename == 1 ? file + ".bak" : bak_aside), bak);
        EXPECT_FALSE(platform::path_exists(file + ".damaged"));
        EXPECT_FALSE(platform::path_exists(file + ".tmp"));

        // The next save of the run goes through: every move said once in all.
        port_save_file_fault(SaveFileStep::None, 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.save(), 1);
        EXPECT_EQ(said.substr(0, rename == 2 ? bak_line.size() : 0) + testing::internal::GetCapturedStderr(),
            bak_line + file_line);
        EXPECT_EQ(kit::read_file(file + ".damaged"), damaged);
        EXPECT_EQ(kit::read_file(bak_aside), bak);
    }
}

// A folder or a FIFO at the ".bak" name beside a damaged save holds no save: it is not kept as a file that cannot be
// read (which would refuse the save). The save goes on, keeping the damaged file aside, and leaves what is at ".bak" to
// the replacement, as beside a whole save: a FIFO is removed once the new file is in place, a folder cannot be and
// stays.
struct BesideNotAFileCase {
    const char* name;
    bool folder; // else a FIFO
};

const BesideNotAFileCase kBesideNotAFiles[] = {
    { "Folder", true },
    { "Fifo", false },
};

class SaveBesideNotAFileTest : public SaveFolderTest, public kest_test::TableRow<BesideNotAFileCase> { };

KEST_TABLE_TEST(SaveBesideNotAFileTest, DoesNotBlockTheSave)
{
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs are made with POSIX calls";
#else
    const BesideNotAFileCase& c = table_row();
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "");
    const std::string file = "kest-play-counters.save";
    const std::string bak = file + ".bak";
    ASSERT_TRUE(kit::write_file(file, counters_short()));
    if (c.folder) {
        ASSERT_TRUE(platform::make_dir(bak));
    } else {
        ASSERT_EQ(::mkfifo(bak.c_str(), 0600), 0);
    }

    testing::internal::CaptureStderr();
    port_play_counters_load();
    EXPECT_EQ(port_play_counters_save(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Kept kest-play-counters.save as kest-play-counters.save.damaged before saving over it: it is damaged (415 "
        "bytes where 416 are expected).\n");
    EXPECT_EQ(kit::read_file(file + ".damaged"), counters_short());
    EXPECT_EQ(kit::read_file(file), kit::play_counters_file(std::vector<uint32_t>(104, 0)));
    EXPECT_EQ(platform::dir_exists(bak), c.folder);
    EXPECT_EQ(platform::path_exists(bak), c.folder);
    EXPECT_FALSE(platform::path_exists(file + ".tmp"));
#endif
}

KEST_TABLE(Readers, SaveBesideNotAFileTest, kest_test::table_rows(kBesideNotAFiles), kest_test::CaseName());

// A folder or a FIFO at the ".bak" name of a save that is missing holds no save: each reader counts it as none (it
// is not kept as a file that cannot be read, and nothing is said), the save is written under its name, and the next
// run reads that file and saves again. A folder stays where it is; a FIFO is removed once the new file is in place, as
// any ".bak" beside a whole save is.
struct BakInPlaceCase {
    const char* name;
    const char* format; // KEST_SAVE_FORMAT
    const char* file; // the save, missing
    void (*load)(); // the reads of a run
    int (*save)(); // a save that writes the file
};

const BakInPlaceCase kBakInPlace[] = {
    { "PlayCounters", "", "kest-play-counters.save", [] { port_play_counters_load(); }, port_play_counters_save },
    { "Wallpaper", "", "kest-wallpaper.save", [] { port_front_wallpaper_load(); },
        [] { return port_front_wallpaper_store(3); } },
    { "VersusSkills", "native", "kest-versus-skills.save", [] { load_versus_skills(); },
        [] { return port_versus_progress_save_skills(3, 0, 0x0102u); } },
    { "CampaignProfile", "native", "kest-campaign.save.1", [] { port_campaign_progress_open(0); },
        port_campaign_progress_credits_seen },
    // The main menu's look at a profile's state reads its file too.
    { "CampaignProfileState", "native", "kest-campaign.save.2",
        [] {
            (void)port_campaign_profile_state(1);
            port_campaign_progress_open(1);
        },
        port_campaign_progress_credits_seen },
    { "CampaignSkills", "native", "kest-campaign.save.1.skills", [] { port_campaign_progress_open(0); }, skills_save },
    { "ImportedProgress", "native", "kest-imported.save", [] { port_retail_progress_load(0); },
        port_war_progress_save },
    // The default mode keeps game-wide progress in the native import file too.
    { "GameWideProgressDefaultMode", "", "kest-imported.save", [] { port_retail_progress_load(0); },
        port_war_progress_save },
    { "RetailImage", "retail", "kest-retail.sav", retail_start, port_play_counters_save },
    { "RetailImageDefaultMode", "", "kest-retail.sav", [] { port_retail_progress_load(0); }, design_save },
};

class BakInPlaceTest : public SaveFolderTest,
                       public kest_test::TableRow<std::tuple<BakInPlaceCase, BesideNotAFileCase>> { };

KEST_TABLE_TEST(BakInPlaceTest, CountsAsNoSaveAndTheSaveIsWritten)
{
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs are made with POSIX calls";
#else
    const BakInPlaceCase& c = std::get<0>(table_row());
    const bool folder = std::get<1>(table_row()).folder;
    kit::ScopedEnv format("KEST_SAVE_FORMAT", c.format);
    const std::string file = c.file;
    const std::string bak = file + ".bak";
    if (folder) {
        ASSERT_TRUE(platform::make_dir(bak));
    } else {
        ASSERT_EQ(::mkfifo(bak.c_str(), 0600), 0);
    }

    testing::internal::CaptureStderr();
    c.load();
    EXPECT_EQ(c.save(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(platform::file_exists(file) && !platform::path_is_link(file));
    const kit::Bytes written = kit::read_file(file);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(platform::dir_exists(bak), folder);
    EXPECT_EQ(platform::path_exists(bak), folder);
    EXPECT_FALSE(platform::path_exists(file + ".tmp"));

    // The next run reads the file it wrote and saves again.
    port_reset_modules();
    testing::internal::CaptureStderr();
    c.load();
    EXPECT_EQ(c.save(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(platform::file_exists(file));
    EXPECT_EQ(platform::dir_exists(bak), folder);
#endif
}

std::string bak_in_place_name(const ::testing::TestParamInfo<std::tuple<BakInPlaceCase, BesideNotAFileCase>>& param)
{
    return std::string(std::get<0>(param.param).name) + "Beside" + std::get<1>(param.param).name;
}

std::vector<std::tuple<BakInPlaceCase, BesideNotAFileCase>> bak_in_place_cases()
{
    std::vector<std::tuple<BakInPlaceCase, BesideNotAFileCase>> cases;
    for (const BakInPlaceCase& save : kBakInPlace)
        for (const BesideNotAFileCase& what : kBesideNotAFiles)
            cases.emplace_back(save, what);
    return cases;
}

KEST_TABLE(Readers, BakInPlaceTest, kest_test::table_rows(bak_in_place_cases()), bak_in_place_name);

// Runs of the game (the start's reads, a Combat clear counted and written as game-wide progress, the play counters
// saved at the end) with a folder at the ".bak" names of the play counters and of the native import file, and
// neither file there: each run adds its count to the last one's. Two runs, the folders removed, one more run: the
// counters file holds three Combat clears (play counter 45, difficulty 0).
TEST_F(SaveFolderTest, RunsBesideFoldersAtTheBakNamesAddTheirCounts)
{
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "");
    const std::string counters = "kest-play-counters.save";
    const std::string imported = "kest-imported.save";
    ASSERT_TRUE(platform::make_dir(counters + ".bak"));
    ASSERT_TRUE(platform::make_dir(imported + ".bak"));
    auto run = [&] {
        port_reset_modules();
        port_retail_progress_load(0);
        port_play_counters_load();
        EXPECT_EQ(port_combat_checkpoint_commit(nullptr, 0), 1);
        EXPECT_EQ(port_play_counters_save(), 1);
    };
    auto clears = [&] {
        const kit::Bytes file = kit::read_file(counters);
        return file.size() == 416 ? kit::peek_u32le(file.data(), 4 * 45) : 0u;
    };

    testing::internal::CaptureStderr();
    run();
    EXPECT_EQ(clears(), 1u);
    run();
    EXPECT_EQ(clears(), 2u);
    EXPECT_TRUE(platform::dir_exists(counters + ".bak"));
    EXPECT_TRUE(platform::dir_exists(imported + ".bak"));
    ASSERT_TRUE(platform::remove_tree(counters + ".bak"));
    ASSERT_TRUE(platform::remove_tree(imported + ".bak"));
    run();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(clears(), 3u);
    EXPECT_TRUE(platform::file_exists(imported));
}

// The import of a save over the file it replaces (native mode: the native import file; retail mode and the default
// mode: the retail save) and the ".bak" file beside it (over a damaged file and the ".bak" file beside it, a damaged
// ".bak" in place of a missing file, or a folder at the ".bak" name), stopped as a kill would stop it after each
// change on disk: every copy is at its own name or kept aside beside it, never lost, and each one kept aside was said
// in that run, in the order of the moves (the ".bak" file first), and no other. The next run's import then finishes
// the work as an uninterrupted one would: it takes no copy left at its own name for the file, and between the two
// runs each copy was kept aside once, said once, and none lost. A folder at the ".bak" name holds no save: no stop
// leaves the next import unable to write the file, and the folder stays where it is.
struct ImportStopCase {
    const char* name;
    kit::Bytes (*file)(); // the file the import replaces (empty: none)
    kit::Bytes (*bak)(); // its ".bak" file (nullptr: a folder there)
    const char* bak_aside;
    const char* file_line; // said when the file is kept aside
    const char* bak_line; // said when the ".bak" file is kept aside
    const char* format = "native"; // KEST_SAVE_FORMAT
};

kit::Bytes import_cut_to_100_bytes()
{
    kit::Bytes file = native_import_file();
    file.resize(100);
    return file;
}

kit::Bytes import_bak_whole()
{
    return kit::native_import_file(kit::save_decoded({ 4 }));
}

kit::Bytes import_bak_one_byte_short()
{
    kit::Bytes file = import_bak_whole();
    file.pop_back();
    return file;
}

// The retail save's copies: one cut to 100 bytes, a whole one (with the War Room record), one a byte short.
kit::Bytes retail_cut_to_100_bytes()
{
    kit::Bytes file = retail_file();
    file.resize(100);
    return file;
}

kit::Bytes retail_bak_whole()
{
    return kit::SaveImage::from_decoded(kit::save_decoded({ 5 })).raw();
}

kit::Bytes retail_bak_one_byte_short()
{
    kit::Bytes file = retail_bak_whole();
    file.pop_back();
    return file;
}

const ImportStopCase kImportStops[] = {
    { "DamagedFileWholeBak", import_cut_to_100_bytes, import_bak_whole, "kest-imported.save.bak.kept",
        "Kept kest-imported.save as kest-imported.save.damaged before saving over it: it is damaged (100 bytes where "
        "67490 are expected).\n",
        "Kept kest-imported.save.bak as kest-imported.save.bak.kept before removing it: it may hold the last good copy "
        "of kest-imported.save, which is damaged.\n" },
    { "DamagedFileDamagedBak", import_cut_to_100_bytes, import_bak_one_byte_short, "kest-imported.save.bak.damaged",
        "Kept kest-imported.save as kest-imported.save.damaged before saving over it: it is damaged (100 bytes where "
        "67490 are expected).\n",
        "Kept kest-imported.save.bak as kest-imported.save.bak.damaged before removing it: it is damaged (67489 bytes "
        "where 67490 are expected).\n" },
    { "MissingFileDamagedBak", [] { return kit::Bytes(); }, import_bak_one_byte_short, "kest-imported.save.bak.damaged",
        "",
        "Kept kest-imported.save.bak as kest-imported.save.bak.damaged before saving over it: it is damaged (67489 "
        "bytes where 67490 are expected).\n" },
    { "DamagedFileFolderAtBak", import_cut_to_100_bytes, nullptr, "",
        "Kept kest-imported.save as kest-imported.save.damaged before saving over it: it is damaged (100 bytes where "
        "67490 are expected).\n",
        "" },
    { "RetailModeDamagedFileWholeBak", retail_cut_to_100_bytes, retail_bak_whole, "kest-retail.sav.bak.kept",
        "Kept kest-retail.sav as kest-retail.sav.damaged before saving over it: it is damaged (100 bytes, neither a "
        "save memory of 262144 bytes nor one in the emulator's form with its footer).\n",
        "Kept kest-retail.sav.bak as kest-retail.sav.bak.kept before removing it: it may hold the last good copy of "
        "kest-retail.sav, which is damaged.\n",
        "retail" },
    { "DefaultModeDamagedFileWholeBak", retail_cut_to_100_bytes, retail_bak_whole, "kest-retail.sav.bak.kept",
        "Kept kest-retail.sav as kest-retail.sav.damaged before saving over it: it is damaged (100 bytes, neither a "
        "save memory of 262144 bytes nor one in the emulator's form with its footer).\n",
        "Kept kest-retail.sav.bak as kest-retail.sav.bak.kept before removing it: it may hold the last good copy of "
        "kest-retail.sav, which is damaged.\n",
        "" },
    { "DefaultModeDamagedFileDamagedBak", retail_cut_to_100_bytes, retail_bak_one_byte_short,
        "kest-retail.sav.bak.damaged",
        "Kept kest-retail.sav as kest-retail.sav.damaged before saving over it: it is damaged (100 bytes, neither a "
        "save memory of 262144 bytes nor one in the emulator's form with its footer).\n",
        "Kept kest-retail.sav.bak as kest-retail.sav.bak.damaged before removing it: it is damaged (262143 bytes, "
        "neither a save memory of 262144 bytes nor one in the emulator's form with its footer).\n",
        "" },
    { "RetailModeMissingFileDamagedBak", [] { return kit::Bytes(); }, retail_bak_one_byte_short,
        "kest-retail.sav.bak.damaged", "",
        "Kept kest-retail.sav.bak as kest-retail.sav.bak.damaged before saving over it: it is damaged (262143 bytes, "
        "neither a save memory of 262144 bytes nor one in the emulator's form with its footer).\n",
        "retail" },
    { "RetailModeDamagedFileFolderAtBak", retail_cut_to_100_bytes, nullptr, "",
        "Kept kest-retail.sav as kest-retail.sav.damaged before saving over it: it is damaged (100 bytes, neither a "
        "save memory of 262144 bytes nor one in the emulator's form with its footer).\n",
        "", "retail" },
};

// The imports' cases: each in a folder of its own, with the modules reset before and after.
template <class Case> class ImportFolderTest : public kest_test::TableTest<Case> {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    kit::TempDir dir_ { "import" };
    kit::ScopedCwd cwd_ { dir_.path() };
};

// One import of the user's file into profile 1, stopped as a kill would stop it after change `at` (step None) or
// failed at the `at`-th call of `step`: what it answered, whether it was stopped, and what it said on standard error.
struct ImportRun {
    int installed;
    bool stopped;
    std::string said;
};

ImportRun import_interrupted(const char* user, SaveFileStep step, uint32_t at)
{
    if (step == SaveFileStep::None)
        port_save_file_stop_after(at);
    else
        port_save_file_fault(step, at);
    testing::internal::CaptureStderr();
    ImportRun run {};
    run.installed = port_retail_save_install(user, 0);
    run.stopped = port_save_file_stopped();
    port_save_file_stop_after(0);
    run.said = testing::internal::GetCapturedStderr();
    return run;
}

// Removes what an earlier run of a case left under the retail save's names.
void clear_retail_names()
{
    for (const char* left : { "", ".tmp", ".bak", ".bak.kept", ".damaged" })
        platform::remove_file(std::string("kest-retail.sav") + left);
}

class ImportStopTest : public ImportFolderTest<ImportStopCase> { };

KEST_TABLE_TEST(ImportStopTest, AStopAfterAnyStepLosesNoCopyAndKeepsNoneAsideUnsaid)
{
    const ImportStopCase& c = table_row();
    kit::ScopedEnv format("KEST_SAVE_FORMAT", c.format);
    const std::string mode = c.format;
    const kit::Bytes decoded = kit::save_decoded({ 2 });
    const kit::Bytes user = kit::SaveImage::from_decoded(decoded).raw();
    ASSERT_TRUE(kit::write_file("user.sav", user));
    const std::string name = mode == "native" ? "kest-imported.save" : "kest-retail.sav";
    // The import's file: the native import file of the user's image; in retail mode the retail save that reads as
    // it; in the default mode an unchanged copy of the user's file.
    auto imported = [&] {
        if (mode == "native") {
            EXPECT_EQ(kit::read_file(name), kit::native_import_file(decoded));
        } else if (mode == "retail") {
            kit::Bytes image(kRetailProgressImageSize);
            char message[kRetailMessageSize] = "";
            EXPECT_EQ(port_retail_save_read(name.c_str(), image.data(), message, sizeof(message)), 1) << message;
            EXPECT_EQ(image, decoded);
        } else {
            EXPECT_EQ(kit::read_file(name), user);
        }
    };
    const std::string file_aside = name + ".damaged";
    const kit::Bytes file = c.file();
    const bool bak_folder = c.bak == nullptr;
    const kit::Bytes bak = bak_folder ? kit::Bytes() : c.bak();
    const std::string all_lines = std::string(c.bak_line) + c.file_line;
    // What is at the ".bak" name is where it was: the ".bak" file, or the folder.
    auto bak_in_place = [&] {
        if (bak_folder) {
            EXPECT_TRUE(platform::dir_exists(name + ".bak"));
        } else {
            EXPECT_EQ(kit::read_file(name + ".bak"), bak);
        }
    };
    bool finished = false;
    for (uint32_t change = 1; change < 10 && !finished; ++change) {
        SCOPED_TRACE("stopped after change " + std::to_string(change));
        port_reset_modules();
        for (const std::string& left : { name, name + ".tmp", name + ".bak", file_aside, std::string(c.bak_aside) })
            platform::remove_file(left);
        if (!file.empty()) {
            ASSERT_TRUE(kit::write_file(name, file));
        }
        if (bak_folder) {
            ASSERT_TRUE(platform::make_dir(name + ".bak"));
        } else {
            ASSERT_TRUE(kit::write_file(name + ".bak", bak));
        }
        const ImportRun run = import_interrupted("user.sav", SaveFileStep::None, change);
        const int installed = run.installed;
        finished = !run.stopped;
        const std::string& said = run.said;
        // Each copy is under its name or kept aside, and said so when it was moved.
        std::string moves;
        if (!bak_folder && platform::path_exists(c.bak_aside)) {
            EXPECT_EQ(kit::read_file(c.bak_aside), bak);
            moves += c.bak_line;
        } else {
            bak_in_place();
        }
        if (!file.empty() && platform::path_exists(file_aside)) {
            EXPECT_EQ(kit::read_file(file_aside), file);
            moves += c.file_line;
        } else if (!file.empty()) {
            EXPECT_EQ(kit::read_file(name), file);
        }
        EXPECT_EQ(said, moves);
        if (finished) {
            EXPECT_EQ(installed, 1);
            EXPECT_EQ(said, all_lines);
            imported();
            break;
        }

        // The next run imports the save again: it ends where an uninterrupted import ends, each move said once.
        port_reset_modules();
        testing::internal::CaptureStderr();
        EXPECT_EQ(port_retail_save_install("user.sav", 0), 1);
        EXPECT_EQ(said + testing::internal::GetCapturedStderr(), all_lines);
        imported();
        if (bak_folder) {
            bak_in_place();
        } else {
            EXPECT_EQ(kit::read_file(c.bak_aside), bak);
            EXPECT_FALSE(platform::path_exists(name + ".bak"));
        }
        if (!file.empty()) {
            EXPECT_EQ(kit::read_file(file_aside), file);
        }
        for (const char* left : { ".tmp", ".damaged-2", ".bak.kept-2", ".bak.damaged-2" })
            EXPECT_FALSE(platform::path_exists(name + left)) << left;
    }
    EXPECT_TRUE(finished);
}

KEST_TABLE(Writers, ImportStopTest, kest_test::table_rows(kImportStops), kest_test::CaseName());

// A link that leads nowhere at the retail save's ".bak" name may stand for the last copy on a drive that is not there
// now. Beside a damaged or a missing retail save an import (retail mode or the default mode) keeps it, and the retail
// save, as they are and is refused, and the line says what to do; beside a whole retail save it is the older copy, and
// the link itself goes once the import is in place.
struct ImportLinkCase {
    const char* name;
    const char* format;
    kit::Bytes (*file)(); // kest-retail.sav (nullptr: none)
    const char* message; // the install's text
};

const char* const kImportLinkKept
    = "Could not read kest-retail.sav.bak (a link that leads nowhere), which may hold the last copy of "
      "kest-retail.sav; it is kept as it is and kest-retail.sav is not saved in this run. To save it again, make it "
      "readable or move it away, then start the game again.\n";

const ImportLinkCase kImportLinks[] = {
    { "RetailModeDamagedFile", "retail", retail_cut_to_100_bytes, "Could not write the imported save." },
    { "DefaultModeDamagedFile", "", retail_cut_to_100_bytes, "Could not save imported retail copy." },
    { "DefaultModeMissingFile", "", nullptr, "Could not save imported retail copy." },
    { "RetailModeWholeFile", "retail", retail_bak_whole, "Retail progress and maps imported." },
};

class ImportLinkTest : public ImportFolderTest<ImportLinkCase> { };

KEST_TABLE_TEST(ImportLinkTest, AtTheBakNameIsKeptBesideADamagedOrMissingSave)
{
#ifdef _WIN32
    GTEST_SKIP() << "links are made with POSIX calls";
#else
    const ImportLinkCase& c = table_row();
    kit::ScopedEnv format("KEST_SAVE_FORMAT", c.format);
    const kit::Bytes user = retail_file();
    ASSERT_TRUE(kit::write_file("user.sav", user));
    const kit::Bytes file = c.file != nullptr ? c.file() : kit::Bytes();
    if (c.file != nullptr) {
        ASSERT_TRUE(kit::write_file("kest-retail.sav", file));
    }
    ASSERT_EQ(::symlink("elsewhere/kest-retail.sav", "kest-retail.sav.bak"), 0);
    const bool whole = c.file == retail_bak_whole;
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_retail_save_install("user.sav", 0), whole ? 1 : 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), whole ? "" : kImportLinkKept);
    EXPECT_STREQ(port_retail_save_message(), c.message);
    EXPECT_EQ(platform::path_is_link("kest-retail.sav.bak"), !whole);
    if (whole) {
        kit::Bytes image(kRetailProgressImageSize);
        char message[kRetailMessageSize] = "";
        EXPECT_EQ(port_retail_save_read("kest-retail.sav", image.data(), message, sizeof(message)), 1) << message;
        EXPECT_EQ(image, kit::save_decoded({ 3 })) << "the user's save is installed";
    } else if (c.file != nullptr) {
        EXPECT_EQ(kit::read_file("kest-retail.sav"), file);
    } else {
        EXPECT_FALSE(platform::path_exists("kest-retail.sav"));
    }
    for (const char* left : { ".tmp", ".damaged", ".bak.kept", ".bak.damaged" })
        EXPECT_FALSE(platform::path_exists(std::string("kest-retail.sav") + left)) << left;
    EXPECT_EQ(kit::read_file("user.sav"), user);
#endif
}

KEST_TABLE(Writers, ImportLinkTest, kest_test::table_rows(kImportLinks), kest_test::CaseName());

// An import of a save (retail mode, or the mode unset) over a damaged retail save and its whole ".bak" file, failed or
// stopped as a kill would stop it at a step of the moves aside: "Kept" is said only of a file that was moved, a move
// that failed is named, and nothing is lost. The damaged save stays beside its whole copy (at ".bak", or at
// ".bak.kept" when the import stopped between its two moves): the retail start then refuses the save, names every
// whole copy kept beside it (an earlier ".bak.kept" too), and going on from the last one as its line says starts the
// game on it. An import stopped after both moves leaves no save at the name, the damaged one at ".damaged": the start
// begins a fresh save, as at a first start, and names every whole copy beside it the same way (and, when the fresh save
// could not be written, without moving that away first).
struct ImportInterruptionCase {
    const char* name;
    const char* format; // KEST_SAVE_FORMAT of the import
    SaveFileStep step; // the step that fails; None: the import stops after change `at`
    uint32_t at;
    bool earlier; // a whole ".bak.kept" of an earlier import is there
    const char* said; // the import's lines
    const char* start; // the retail start's lines that name the whole copies
    const char* copy; // the copy whose line the player follows
    SaveFileStep start_fault = SaveFileStep::None; // the step of the start's first write that fails
};

constexpr const char* kRetailBakKeptLine
    = "Kept kest-retail.sav.bak as kest-retail.sav.bak.kept before removing it: it may hold the last good copy of "
      "kest-retail.sav, which is damaged.\n";
constexpr const char* kRetailBakMoveFailed = "Could not save kest-retail.sav: cannot keep kest-retail.sav.bak aside "
                                             "as kest-retail.sav.bak.kept (Input/output error).\n";
constexpr const char* kRetailBakWholeLine
    = "kest-retail.sav.bak is whole: it holds the copy from before the last save of kest-retail.sav. To go on from "
      "that copy, move kest-retail.sav away and start the game again; the game then reads kest-retail.sav.bak in its "
      "place.\n";
constexpr const char* kRetailKeptWholeLine
    = "kest-retail.sav.bak.kept is whole: it holds an earlier copy of kest-retail.sav, kept aside by a save of it. To "
      "go on from that copy, move kest-retail.sav away, rename kest-retail.sav.bak.kept to kest-retail.sav and start "
      "the game again.\n";

const ImportInterruptionCase kImportInterruptions[] = {
    { "DefaultModeBakMoveFails", "", SaveFileStep::Rename, 1, false, kRetailBakMoveFailed, kRetailBakWholeLine,
        "kest-retail.sav.bak" },
    { "RetailModeBakMoveFails", "retail", SaveFileStep::Rename, 1, false, kRetailBakMoveFailed, kRetailBakWholeLine,
        "kest-retail.sav.bak" },
    { "DefaultModeDamagedMoveFails", "", SaveFileStep::Rename, 2, false,
        "Kept kest-retail.sav.bak as kest-retail.sav.bak.kept before removing it: it may hold the last good copy of "
        "kest-retail.sav, which is damaged.\n"
        "Could not save kest-retail.sav: cannot keep kest-retail.sav aside as kest-retail.sav.damaged (Input/output "
        "error).\n",
        kRetailKeptWholeLine, "kest-retail.sav.bak.kept" },
    // Change 1 writes the ".tmp" file, change 2 moves the ".bak" file aside.
    { "DefaultModeStoppedBetweenTheMoves", "", SaveFileStep::None, 2, false, kRetailBakKeptLine, kRetailKeptWholeLine,
        "kest-retail.sav.bak.kept" },
    { "RetailModeStoppedBetweenTheMovesBesideAnEarlierCopy", "retail", SaveFileStep::None, 2, true,
        "Kept kest-retail.sav.bak as kest-retail.sav.bak.kept-2 before removing it: it may hold the last good copy of "
        "kest-retail.sav, which is damaged.\n",
        "kest-retail.sav.bak.kept is whole: it holds an earlier copy of kest-retail.sav, kept aside by a save of it. "
        "To "
        "go on from that copy, move kest-retail.sav away, rename kest-retail.sav.bak.kept to kest-retail.sav and start "
        "the game again.\n"
        "kest-retail.sav.bak.kept-2 is whole: it holds an earlier copy of kest-retail.sav, kept aside by a save of it. "
        "To go on from that copy, move kest-retail.sav away, rename kest-retail.sav.bak.kept-2 to kest-retail.sav and "
        "start the game again.\n",
        "kest-retail.sav.bak.kept-2" },
    // Change 3 moves the damaged save aside: nothing has the save's name.
    { "DefaultModeStoppedAfterBothMoves", "", SaveFileStep::None, 3, false,
        "Kept kest-retail.sav.bak as kest-retail.sav.bak.kept before removing it: it may hold the last good copy of "
        "kest-retail.sav, which is damaged.\n"
        "Kept kest-retail.sav as kest-retail.sav.damaged before saving over it: it is damaged (100 bytes, neither a "
        "save memory of 262144 bytes nor one in the emulator's form with its footer).\n",
        kRetailKeptWholeLine, "kest-retail.sav.bak.kept" },
    { "RetailModeStoppedAfterBothMovesBesideAnEarlierCopy", "retail", SaveFileStep::None, 3, true,
        "Kept kest-retail.sav.bak as kest-retail.sav.bak.kept-2 before removing it: it may hold the last good copy of "
        "kest-retail.sav, which is damaged.\n"
        "Kept kest-retail.sav as kest-retail.sav.damaged before saving over it: it is damaged (100 bytes, neither a "
        "save memory of 262144 bytes nor one in the emulator's form with its footer).\n",
        "kest-retail.sav.bak.kept is whole: it holds an earlier copy of kest-retail.sav, kept aside by a save of it. "
        "To go on from that copy, move kest-retail.sav away, rename kest-retail.sav.bak.kept to kest-retail.sav and "
        "start the game again.\n"
        "kest-retail.sav.bak.kept-2 is whole: it holds an earlier copy of kest-retail.sav, kept aside by a save of it. "
        "To go on from that copy, move kest-retail.sav away, rename kest-retail.sav.bak.kept-2 to kest-retail.sav and "
        "start the game again.\n",
        "kest-retail.sav.bak.kept-2" },
    { "StoppedAfterBothMovesTheFreshSaveFails", "", SaveFileStep::None, 3, false,
        "Kept kest-retail.sav.bak as kest-retail.sav.bak.kept before removing it: it may hold the last good copy of "
        "kest-retail.sav, which is damaged.\n"
        "Kept kest-retail.sav as kest-retail.sav.damaged before saving over it: it is damaged (100 bytes, neither a "
        "save memory of 262144 bytes nor one in the emulator's form with its footer).\n",
        "Could not save kest-retail.sav: cannot create the .tmp file (Input/output error).\n"
        "kest-retail.sav.bak.kept is whole: it holds an earlier copy of kest-retail.sav, kept aside by a save of it. "
        "To go on from that copy, rename kest-retail.sav.bak.kept to kest-retail.sav and start the game again.\n",
        "kest-retail.sav.bak.kept", SaveFileStep::Create },
};

class ImportInterruptionTest : public ImportFolderTest<ImportInterruptionCase> { };

KEST_TABLE_TEST(ImportInterruptionTest, SaysOnlyWhatWasDoneAndTheStartNamesEveryWholeCopy)
{
    const ImportInterruptionCase& c = table_row();
    const kit::Bytes damaged = retail_cut_to_100_bytes();
    const kit::Bytes bak = retail_bak_whole(); // the War Room record
    const kit::Bytes earlier = kit::SaveImage::from_decoded(kit::save_decoded({ 4 })).raw();
    ASSERT_TRUE(kit::write_file("user.sav", retail_file()));
    ASSERT_TRUE(kit::write_file("kest-retail.sav", damaged));
    ASSERT_TRUE(kit::write_file("kest-retail.sav.bak", bak));
    if (c.earlier) {
        ASSERT_TRUE(kit::write_file("kest-retail.sav.bak.kept", earlier));
    }
    const std::string bak_at = c.step == SaveFileStep::None || c.at == 2
        ? (c.earlier ? "kest-retail.sav.bak.kept-2" : "kest-retail.sav.bak.kept")
        : "kest-retail.sav.bak";
    const bool both_moved = c.step == SaveFileStep::None && c.at == 3;
    {
        kit::ScopedEnv format("KEST_SAVE_FORMAT", c.format);
        const ImportRun run = import_interrupted("user.sav", c.step, c.at);
        EXPECT_EQ(run.installed, 0);
        EXPECT_EQ(run.said, c.said);
        EXPECT_EQ(run.stopped, c.step == SaveFileStep::None);
    }
    // Nothing is lost: the damaged save is at its name (or kept aside), its whole copy where the line said.
    EXPECT_EQ(kit::read_file(both_moved ? "kest-retail.sav.damaged" : "kest-retail.sav"), damaged);
    EXPECT_EQ(platform::path_exists("kest-retail.sav"), !both_moved);
    EXPECT_EQ(kit::read_file(bak_at), bak);
    if (c.earlier) {
        EXPECT_EQ(kit::read_file("kest-retail.sav.bak.kept"), earlier);
    }
    EXPECT_EQ(platform::path_exists("kest-retail.sav.bak"), bak_at == "kest-retail.sav.bak");
    EXPECT_EQ(platform::path_exists("kest-retail.sav.damaged"), both_moved);

    // The next start, in retail mode, refuses the damaged save (or, with none at the name, begins a fresh one) and
    // names each whole copy beside it.
    port_reset_modules();
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "retail");
    port_save_file_fault(c.start_fault, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_retail_save_prepare(), both_moved && c.start_fault == SaveFileStep::None ? 1 : 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        (both_moved ? std::string()
                    : std::string("Could not use the retail save kest-retail.sav: 100 bytes, neither a save memory "
                                  "of 262144 bytes nor one in the emulator's form with its footer.\n"))
            + c.start);
    port_save_file_fault(SaveFileStep::None, 0);
    EXPECT_EQ(platform::path_exists("kest-retail.sav"), !both_moved || c.start_fault == SaveFileStep::None);

    // Going on from the last named copy as its line says: the game starts on that copy.
    if (platform::path_exists("kest-retail.sav")) {
        ASSERT_TRUE(platform::rename_file("kest-retail.sav", "moved-away.sav"));
    }
    if (std::string(c.copy) != "kest-retail.sav.bak") {
        ASSERT_TRUE(platform::rename_file(c.copy, "kest-retail.sav"));
    }
    port_reset_modules();
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_retail_save_prepare(), 1);
    RetailImagePtr image = open_retail_image();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(image);
    EXPECT_EQ(kit::Bytes(image.get(), image.get() + kRetailProgressImageSize), kit::save_decoded({ 5 }));
    EXPECT_EQ(kit::read_file(both_moved ? "kest-retail.sav.damaged" : "moved-away.sav"), damaged);
}

KEST_TABLE(Writers, ImportInterruptionTest, kest_test::table_rows(kImportInterruptions), kest_test::CaseName());

// An import of the retail save's own ".bak" file (the copy that a refused start names) or of its own ".tmp" file (the
// new file of a save, which a stop before its rename leaves there): the user's file is only read. The replacement,
// which removes the ".bak" file and writes its new file at the ".tmp" name, keeps it aside as ".bak.kept" (".tmp.kept")
// first and says so, and the install's text says where it now is. Stopped after any change or failed at any step of
// the writer, the user's bytes are at their name or kept aside beside it, never lost, each "Kept" line said is of a
// file that was moved, and the text (of an import that was not stopped) says where the user's file is.
struct ImportOwnFileCase {
    const char* name;
    const char* format; // KEST_SAVE_FORMAT
    kit::Bytes (*file)(); // kest-retail.sav (nullptr: none)
    const char* own_line; // said when the user's file is kept aside
    const char* file_line; // said when kest-retail.sav is kept aside
    const char* imported; // the install's text, before what it says of the user's file
    const char* own = ".bak"; // the user's file: kest-retail.sav followed by this
};

const char* const kImportedTwoClears = "Retail progress imported. Profile 1 has 2 Normal Campaign mission clears.";
constexpr const char* kImportedTmpKeptLine
    = "Kept kest-retail.sav.tmp as kest-retail.sav.tmp.kept before saving over it: it is the save being imported.\n";
constexpr const char* kImportedDamagedLine
    = "Kept kest-retail.sav as kest-retail.sav.damaged before saving over it: it is damaged (100 bytes, neither a save "
      "memory of 262144 bytes nor one in the emulator's form with its footer).\n";

const ImportOwnFileCase kImportOwnFiles[] = {
    { "BesideADamagedSave", "", retail_cut_to_100_bytes,
        "Kept kest-retail.sav.bak as kest-retail.sav.bak.kept before removing it: it may hold the last good copy of "
        "kest-retail.sav, which is damaged.\n",
        kImportedDamagedLine, kImportedTwoClears },
    { "BesideAWholeSave", "", retail_file,
        "Kept kest-retail.sav.bak as kest-retail.sav.bak.kept before removing it: it is the save being imported.\n", "",
        kImportedTwoClears },
    { "InPlaceOfAMissingSave", "", nullptr,
        "Kept kest-retail.sav.bak as kest-retail.sav.bak.kept before saving over it: it is the save being imported.\n",
        "", kImportedTwoClears },
    { "RetailModeBesideAWholeSave", "retail", retail_file,
        "Kept kest-retail.sav.bak as kest-retail.sav.bak.kept before removing it: it is the save being imported.\n", "",
        "Retail progress and maps imported." },
    { "TmpBesideAWholeSave", "", retail_file, kImportedTmpKeptLine, "", kImportedTwoClears, ".tmp" },
    { "TmpBesideADamagedSave", "", retail_cut_to_100_bytes, kImportedTmpKeptLine, kImportedDamagedLine,
        kImportedTwoClears, ".tmp" },
    { "RetailModeTmpInPlaceOfAMissingSave", "retail", nullptr, kImportedTmpKeptLine, "",
        "Retail progress and maps imported.", ".tmp" },
};

class ImportOwnFileTest : public ImportFolderTest<ImportOwnFileCase> { };

KEST_TABLE_TEST(ImportOwnFileTest, KeepsTheUsersFileAndSaysWhereItIs)
{
    const ImportOwnFileCase& c = table_row();
    kit::ScopedEnv format("KEST_SAVE_FORMAT", c.format);
    const bool retail = std::string(c.format) == "retail";
    const std::string own = std::string("kest-retail.sav") + c.own;
    const std::string own_kept = own + ".kept";
    const bool own_tmp = std::string(c.own) == ".tmp";
    // The user's save: profile 1 has missions 0 and 3 cleared.
    kit::Bytes decoded = kit::save_empty_decoded();
    decoded[kit::kSaveImageStates + 2 + 0] = 1;
    decoded[kit::kSaveImageStates + 2 + 3] = 1;
    const kit::Bytes user = kit::SaveImage::from_decoded(decoded).raw();
    const kit::Bytes file = c.file != nullptr ? c.file() : kit::Bytes();
    const std::string moved = " Original save was not modified; it is now " + own_kept + ".";
    // Stopped after each change on disk, then failed at each step of the writer (at each of the at most three
    // renames).
    struct Interruption {
        SaveFileStep step;
        uint32_t at;
    };
    std::vector<Interruption> interruptions;
    for (uint32_t change = 1; change <= 6; ++change)
        interruptions.push_back({ SaveFileStep::None, change });
    for (const SaveFileStep step :
        { SaveFileStep::Create, SaveFileStep::Write, SaveFileStep::Flush, SaveFileStep::Close, SaveFileStep::Remove })
        interruptions.push_back({ step, 1 });
    for (uint32_t rename = 1; rename <= 3; ++rename)
        interruptions.push_back({ SaveFileStep::Rename, rename });
    bool finished_seen = false;
    for (const Interruption& stop : interruptions) {
        SCOPED_TRACE(std::string(stop.step == SaveFileStep::None ? "stopped after change " : "failed at step ")
            + std::to_string(static_cast<int>(stop.step)) + ", " + std::to_string(stop.at));
        port_reset_modules();
        clear_retail_names();
        platform::remove_file(own_kept);
        if (c.file != nullptr) {
            ASSERT_TRUE(kit::write_file("kest-retail.sav", file));
        }
        ASSERT_TRUE(kit::write_file(own, user));
        const ImportRun run = import_interrupted(own.c_str(), stop.step, stop.at);
        const int installed = run.installed;
        const bool stopped = run.stopped;
        const std::string& said = run.said;
        const std::string message = port_retail_save_message();

        // The user's bytes are at their name or beside it, never lost. Only a stop leaves a new ".tmp" file.
        const bool own_moved = platform::path_exists(own_kept);
        EXPECT_EQ(kit::read_file(own_moved ? own_kept : own), user);
        if (!own_moved || !own_tmp) {
            EXPECT_NE(platform::path_exists(own), own_moved);
        }
        EXPECT_FALSE(platform::path_exists("kest-retail.sav.tmp") && !stopped && !(own_tmp && !own_moved));
        const bool file_moved = platform::path_exists("kest-retail.sav.damaged");
        if (file_moved) {
            EXPECT_EQ(kit::read_file("kest-retail.sav.damaged"), file);
        }
        // "Kept" is said of each move made, and of none other; a failure adds one line.
        const std::string kept = (own_moved ? std::string(c.own_line) : "") + (file_moved ? c.file_line : "");
        EXPECT_EQ(said.substr(0, kept.size()), kept);
        const std::string rest = said.substr(std::min(said.size(), kept.size()));
        if (installed == 1 || stopped) {
            EXPECT_EQ(rest, "");
        } else {
            EXPECT_EQ(rest.rfind("Could not save kest-retail.sav: ", 0), 0u) << rest;
            EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 1) << rest;
        }
        if (installed == 1) {
            finished_seen = true;
            EXPECT_TRUE(own_moved);
            EXPECT_EQ(said, std::string(c.own_line) + c.file_line);
            EXPECT_EQ(message, c.imported + moved);
            kit::Bytes image(kRetailProgressImageSize);
            char text[kRetailMessageSize] = "";
            EXPECT_EQ(port_retail_save_read("kest-retail.sav", image.data(), text, sizeof(text)), 1) << text;
            EXPECT_EQ(image, decoded);
            if (!retail) {
                EXPECT_EQ(kit::read_file("kest-retail.sav"), user);
            }
        } else {
            if (!stopped) {
                EXPECT_EQ(message,
                    std::string(retail ? "Could not write the imported save." : "Could not save imported retail copy.")
                        + (own_moved ? moved : ""));
            }
            if (c.file != nullptr && !file_moved) {
                EXPECT_EQ(kit::read_file("kest-retail.sav"), file);
            }
        }
    }
    EXPECT_TRUE(finished_seen);
}

KEST_TABLE(Writers, ImportOwnFileTest, kest_test::table_rows(kImportOwnFiles), kest_test::CaseName());

// A blank save memory (262144 bytes of 0xFF, as a new emulator file holds, raw or with the emulator's footer) holds
// nothing to keep: an import (retail mode, or the mode unset) replaces it unsaid and keeps nothing of it aside, stopped
// after any change or not. A ".bak" file beside it may hold the last good copy and is kept aside as beside a damaged
// save; a blank ".bak" file beside a damaged save goes as a ".bak" file beside a whole save does. A file one byte
// longer than a blank memory is not one, and is kept aside as damaged.
struct ImportBlankCase {
    const char* name;
    const char* format; // KEST_SAVE_FORMAT
    kit::Bytes (*file)(); // kest-retail.sav
    kit::Bytes (*bak)(); // its ".bak" file (nullptr: none)
    const char* said; // the import's lines
    const char* file_aside; // where kest-retail.sav is kept ("": nowhere)
    const char* bak_aside; // where the ".bak" file is kept ("": nowhere)
};

kit::Bytes blank_memory()
{
    return kit::SaveImage().raw();
}

kit::Bytes blank_memory_with_footer()
{
    return kit::SaveImage().with_footer(0);
}

kit::Bytes blank_memory_one_byte_longer()
{
    kit::Bytes file = blank_memory();
    file.push_back(0xFF);
    return file;
}

const ImportBlankCase kImportBlanks[] = {
    { "DefaultModeBlank", "", blank_memory, nullptr, "", "", "" },
    { "RetailModeBlankWithItsFooter", "retail", blank_memory_with_footer, nullptr, "", "", "" },
    { "DefaultModeBlankBesideAWholeBak", "", blank_memory, retail_bak_whole,
        "Kept kest-retail.sav.bak as kest-retail.sav.bak.kept before removing it: it may hold the last good copy of "
        "kest-retail.sav, which is blank.\n",
        "", "kest-retail.sav.bak.kept" },
    { "DefaultModeDamagedBesideABlankBak", "", retail_cut_to_100_bytes, blank_memory,
        "Kept kest-retail.sav as kest-retail.sav.damaged before saving over it: it is damaged (100 bytes, neither a "
        "save memory of 262144 bytes nor one in the emulator's form with its footer).\n",
        "kest-retail.sav.damaged", "" },
    { "RetailModeOneByteLongerThanBlank", "retail", blank_memory_one_byte_longer, nullptr,
        "Kept kest-retail.sav as kest-retail.sav.damaged before saving over it: it is damaged (none of its slots holds "
        "a valid, complete copy of the version-29 progress record).\n",
        "kest-retail.sav.damaged", "" },
};

class ImportBlankTest : public ImportFolderTest<ImportBlankCase> { };

KEST_TABLE_TEST(ImportBlankTest, ReplacesABlankMemoryUnsaidAndKeepsWhatMayHoldACopy)
{
    const ImportBlankCase& c = table_row();
    kit::ScopedEnv format("KEST_SAVE_FORMAT", c.format);
    ASSERT_TRUE(kit::write_file("user.sav", retail_file()));
    const kit::Bytes file = c.file();
    const kit::Bytes bak = c.bak != nullptr ? c.bak() : kit::Bytes();
    const std::string file_aside = c.file_aside;
    const std::string bak_aside = c.bak_aside;
    bool finished = false;
    for (uint32_t change = 1; change < 8 && !finished; ++change) {
        SCOPED_TRACE("stopped after change " + std::to_string(change));
        port_reset_modules();
        clear_retail_names();
        ASSERT_TRUE(kit::write_file("kest-retail.sav", file));
        if (c.bak != nullptr) {
            ASSERT_TRUE(kit::write_file("kest-retail.sav.bak", bak));
        }
        const ImportRun run = import_interrupted("user.sav", SaveFileStep::None, change);
        const int installed = run.installed;
        finished = !run.stopped;
        const std::string& said = run.said;
        // Nothing is kept aside but what the case keeps, and each line said is of a move made.
        for (const char* aside : { ".damaged", ".bak.kept", ".bak.damaged" }) {
            const std::string name = std::string("kest-retail.sav") + aside;
            if (name != file_aside && name != bak_aside) {
                EXPECT_FALSE(platform::path_exists(name)) << name;
            }
        }
        const bool bak_moved = !bak_aside.empty() && platform::path_exists(bak_aside);
        const bool file_moved = !file_aside.empty() && platform::path_exists(file_aside);
        if (bak_moved) {
            EXPECT_EQ(kit::read_file(bak_aside), bak);
        }
        if (file_moved) {
            EXPECT_EQ(kit::read_file(file_aside), file);
        }
        EXPECT_EQ(said.empty(), !bak_moved && !file_moved);
        // The name holds the file (unless it was kept aside) until the import's copy takes its place.
        kit::Bytes image(kRetailProgressImageSize);
        char message[kRetailMessageSize] = "";
        const bool replaced = platform::file_exists("kest-retail.sav") && kit::read_file("kest-retail.sav") != file;
        if (replaced || finished) {
            EXPECT_TRUE(file_moved || file_aside.empty());
            EXPECT_EQ(port_retail_save_read("kest-retail.sav", image.data(), message, sizeof(message)), 1) << message;
            EXPECT_EQ(image, kit::save_decoded({ 3 }));
        }
        if (finished) {
            EXPECT_EQ(installed, 1);
            EXPECT_EQ(said, c.said);
            EXPECT_EQ(bak_moved, !bak_aside.empty());
            EXPECT_EQ(file_moved, !file_aside.empty());
            EXPECT_FALSE(platform::path_exists("kest-retail.sav.bak"));
        }
    }
    EXPECT_TRUE(finished);
}

KEST_TABLE(Writers, ImportBlankTest, kest_test::table_rows(kImportBlanks), kest_test::CaseName());

// A damaged native import file is kept as it is and blocks every game-wide save of the run: standard error names it
// and why, once.
TEST(SaveImportDamaged, BlocksTheGameWideSavesAndSaysWhichFileOnce)
{
    port_reset_modules();
    kit::TempDir dir("import-damaged");
    kit::ScopedCwd cwd(dir.path());
    ASSERT_EQ(port_diagnostic_open("kest-debug.log"), 0);
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "native");
    kit::Bytes damaged = native_import_file();
    damaged.pop_back();
    ASSERT_TRUE(kit::write_file("kest-imported.save", damaged));

    testing::internal::CaptureStderr();
    port_retail_progress_load(0);
    EXPECT_EQ(port_war_progress_save(), 0);
    EXPECT_EQ(port_war_progress_save(), 0);
    const std::string line = "Game-wide progress is not saved while kest-imported.save is damaged (67489 bytes where "
                             "67490 are expected): it is kept as it is. Move it away to save game-wide progress again.";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line + "\n");
    EXPECT_EQ(kit::read_file("kest-imported.save"), damaged);
    port_diagnostic_close();
    EXPECT_NE(kit::read_text("kest-debug.log").find(line + "\n"), std::string::npos);

    // Moved away, as the line says: the next game-wide save of the same run goes through.
    ASSERT_TRUE(platform::rename_file("kest-imported.save", "moved-away.save"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_war_progress_save(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(kit::read_file("kest-imported.save").size(), damaged.size() + 1);
    EXPECT_EQ(kit::read_file("moved-away.save"), damaged);
    port_reset_modules();
}

} // namespace
} // namespace save_kept_test
