// The progress image as the game uses it: the native import file, a profile's progress applied to the game and
// loaded in each save mode, the open profile merged into the retail save by the campaign's changes in retail mode,
// the Hard Campaign purchase, the slot page's answers, the installation of a user's save and the Design Room maps.
#include "game/rules/rules_hooks.h"
#include "game/saves/campaign_progress.h"
#include "game/saves/progress_image.h"
#include "game/saves/retail_image.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/shell/base/module_resets.h"
#include "platform/fs.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/play_records.h"
#include "tools/fixture_kit/save_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace progress_image_test {
namespace {

using kest_test::CaseName;

// Image offsets: the play records from 88, so play-record byte b is image byte 88 + b.
uint32_t play_at(uint32_t offset)
{
    return kit::kSaveImagePlayRecords + offset;
}

uint8_t* profile_of(kit::Bytes& image, uint32_t profile)
{
    return image.data() + kit::kSaveImageProfiles + kit::kSaveImageProfileSize * profile;
}

uint8_t* state_of(kit::Bytes& image, uint32_t profile)
{
    return image.data() + kit::kSaveImageStates + kit::kSaveImageStateSize * profile;
}

// A mission entry: mission in bits 0..7, days in 8..19, score in 20..31.
uint32_t entry(uint32_t mission, uint32_t days, uint32_t score)
{
    return mission | days << 8 | score << 20;
}

class ProgressImageTest : public ::testing::Test {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override
    {
        rules_install_hooks(nullptr);
        port_reset_modules();
    }

    static void write_retail(const std::string& path, const kit::Bytes& decoded)
    {
        ASSERT_TRUE(kit::write_file(path, kit::SaveImage::from_decoded(decoded).raw()));
    }

    // The retail save decoded (empty when it cannot be read).
    static kit::Bytes read_retail()
    {
        kit::Bytes image(kRetailProgressImageSize);
        char message[kRetailMessageSize];
        if (port_retail_save_read("kest-retail.sav", image.data(), message, sizeof(message)) == 0)
            return {};
        return image;
    }

    kit::TempDir dir_ { "progress-image" };
    kit::ScopedCwd cwd_ { dir_.path() };
};

// --- The native import file ----------------------------------------------------------------------------------------

struct ImportFileCase {
    const char* name;
    int change; // 0 none, 1 one byte short, 2 one byte long, 3 design mask 8, 4 design map of width 31, 5 marker
    bool accepted;
};

const ImportFileCase kImportFiles[] = {
    { "Whole", 0, true },
    { "OneByteShort", 1, false },
    { "OneByteLong", 2, false },
    { "DesignMaskEight", 3, false },
    { "DesignMapWidth31", 4, false },
    { "WrongMarker", 5, false },
};

class ImportFileTest : public ProgressImageTest, public kest_test::TableRow<ImportFileCase> { };

KEST_TABLE_TEST(ImportFileTest, IsAcceptedOnlyWhole)
{
    const ImportFileCase& c = table_row();
    kit::Bytes decoded = kit::save_decoded({ 3, 7 });
    if (c.change == 3)
        kit::poke_u32le(decoded.data(), 63812, 8); // the design mask
    if (c.change == 4)
        decoded[58328] = 31; // width of design record 7 (slot 1)
    kit::Bytes file = kit::native_import_file(decoded);
    if (c.change == 1)
        file.pop_back();
    if (c.change == 2)
        file.push_back(0);
    if (c.change == 5)
        file[12] = '2';
    ASSERT_TRUE(kit::write_file("kest-imported.save", file));
    kit::Bytes image(kRetailProgressImageSize, 0xEE);
    EXPECT_EQ(read_native_seed(image.data()), c.accepted ? 1 : 0);
    EXPECT_EQ(image, c.accepted ? decoded : kit::Bytes(kRetailProgressImageSize, 0xEE));
    bool existed = false;
    EXPECT_EQ(open_global_progress(&existed) != nullptr, c.accepted);
    EXPECT_TRUE(existed);
}

KEST_TABLE(Files, ImportFileTest, kest_test::table_rows(kImportFiles), CaseName());

TEST_F(ProgressImageTest, WithoutAnImportFileTheGlobalImageIsFreshAndWritesBackWhole)
{
    bool existed = true;
    RetailImagePtr image = open_global_progress(&existed);
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(existed);
    EXPECT_EQ(kit::Bytes(image.get(), image.get() + kRetailProgressImageSize), kit::save_empty_decoded());
    image[play_at(20)] = 5;
    ASSERT_EQ(write_native_import(image.get()), 1);
    kit::Bytes expected = kit::save_empty_decoded();
    expected[play_at(20)] = 5;
    EXPECT_EQ(kit::read_file("kest-imported.save"), kit::native_import_file(expected));
}

// --- A profile applied to the game -----------------------------------------------------------------------------------

TEST_F(ProgressImageTest, ApplyingAProfileGivesItsMissionsFlagsAndSettings)
{
    kit::Bytes image = kit::save_empty_decoded();
    state_of(image, 1)[1] = 26; // current mission: lab 26, whose story goes on at 12
    image[play_at(18)] = 9; // cutscene setting above 4: read as 1
    image[play_at(14)] = 3; // music option above 1: read as 1
    image[play_at(840 + 16 + 2)] = 1; // profile 2's summary: hard campaign
    profile_of(image, 1)[310] = 0x02; // game flag 96 (95 + 1): lab 25 unlocked
    for (uint32_t mission = 0; mission <= 5; ++mission)
        kit::poke_u32le(profile_of(image, 1), 140 + 4 * mission, entry(mission, 3, 10));
    retail_progress_apply(image.data(), 1);
    EXPECT_EQ(port_retail_campaign_done_mask(), 0x3Fu); // from the entries alone
    EXPECT_EQ(port_retail_campaign_mission(), 12u);
    EXPECT_EQ(port_campaign_imported().labs, 1u);
    EXPECT_EQ(port_campaign_profile()[2], 1); // the summary's first 16 bytes replace the record's
    EXPECT_EQ(save_records_state.gPlayRecords[18], 1);
    EXPECT_EQ(save_records_state.gPlayRecords[14], 1);

    state_of(image, 1)[2 + 13] = 1; // story mission 13 cleared: the campaign goes on after it
    retail_progress_apply(image.data(), 1);
    EXPECT_EQ(port_retail_campaign_mission(), 14u);
}

struct LoadCase {
    const char* name;
    const char* format;
    const char* retail_variable; // KEST_RETAIL_SAVE
    bool retail_file;
    bool import_file;
    int result;
    uint32_t done; // imported cleared missions: 0x1 from the retail save, 0x2 from the import file
};

const LoadCase kLoads[] = {
    { "DefaultReadsTheRetailSave", "", nullptr, true, true, 1, 0x1 },
    { "DefaultFallsBackToTheImportFile", "", nullptr, false, true, 1, 0x2 },
    { "DefaultWithANamedRetailSaveDoesNotFallBack", "", "missing.sav", false, true, 0, 0 },
    { "NativeReadsTheImportFile", "native", nullptr, true, true, 1, 0x2 },
    { "RetailReadsOnlyTheRetailSave", "retail", nullptr, false, true, 0, 0 },
};

class LoadTest : public ProgressImageTest, public kest_test::TableRow<LoadCase> { };

KEST_TABLE_TEST(LoadTest, ReadsTheModesSourceAndMakesTheProfileActive)
{
    const LoadCase& c = table_row();
    kit::ScopedEnv format("KEST_SAVE_FORMAT", c.format);
    kit::ScopedEnv retail("KEST_RETAIL_SAVE", c.retail_variable);
    kit::Bytes fromRetail = kit::save_empty_decoded();
    state_of(fromRetail, 2)[2] = 1; // mission 0
    kit::Bytes fromImport = kit::save_empty_decoded();
    state_of(fromImport, 2)[3] = 1; // mission 1
    if (c.retail_file)
        write_retail("kest-retail.sav", fromRetail);
    if (c.import_file) {
        ASSERT_TRUE(kit::write_file("kest-imported.save", kit::native_import_file(fromImport)));
    }
    kit::poke_u32le(
        save_records_state.gPlayRecords, kit::play_co_word_at(5), kit::play_co_word(700, 0x1B)); // set choice 0x1B
    EXPECT_EQ(port_retail_progress_load(2), c.result);
    EXPECT_EQ(port_retail_campaign_done_mask(), c.done);
    EXPECT_EQ(port_campaign_active_profile(), 2u);
    // Without imported progress every CO's set choice becomes the default 0xE4 and the experience stays; with it,
    // the play records are the image's (zero here).
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, kit::play_co_word_at(5)),
        c.result == 0 ? kit::play_co_word(700, 0xE4) : 0u);
}

KEST_TABLE(Modes, LoadTest, kest_test::table_rows(kLoads), CaseName());

// A profile switch loads the other profile's imported progress in place of the first one's: its record, its flags
// and its missions; and when the save cannot be read at the switch, nothing of the first profile stays.
struct SwitchCase {
    const char* name;
    const char* format;
    const char* file; // the file the mode reads the imported progress from
};

const SwitchCase kSwitches[] = {
    { "Default", "", "kest-retail.sav" },
    { "Native", "native", "kest-imported.save" },
    { "Retail", "retail", "kest-retail.sav" },
};

class SwitchTest : public ProgressImageTest, public kest_test::TableRow<SwitchCase> { };

KEST_TABLE_TEST(SwitchTest, AnotherProfileReplacesTheImportedProgress)
{
    const SwitchCase& c = table_row();
    kit::ScopedEnv format("KEST_SAVE_FORMAT", c.format);
    kit::Bytes image = kit::save_empty_decoded();
    state_of(image, 0)[2 + 3] = 1; // profile 1: mission 3 cleared, lab 25 unlocked (flag 96: byte 310 bit 1)
    profile_of(image, 0)[310] = 0x02;
    state_of(image, 2)[2 + 7] = 1; // profile 3: mission 7 cleared, started (summary byte 3), flag 100
    profile_of(image, 2)[310] = 0x20;
    image[play_at(840 + 2 * 16 + 3)] = 1;
    const kit::Bytes map = kit::save_design_record();
    std::memcpy(image.data() + 58328, map.data(), map.size());
    kit::poke_u32le(image.data(), 63812, 1);
    if (std::string(c.file) == "kest-imported.save") {
        ASSERT_TRUE(kit::write_file(c.file, kit::native_import_file(image)));
    } else {
        write_retail(c.file, image);
    }

    ASSERT_EQ(port_retail_progress_load(0), 1);
    EXPECT_EQ(port_retail_campaign_done_mask(), 1u << 3);
    EXPECT_EQ(port_retail_campaign_mission(), 4u);
    EXPECT_EQ(port_campaign_imported().labs, 1u);
    ASSERT_EQ(port_retail_progress_load(2), 1);
    EXPECT_EQ(port_campaign_active_profile(), 2u);
    EXPECT_EQ(port_retail_campaign_done_mask(), 1u << 7);
    EXPECT_EQ(port_retail_campaign_mission(), 8u);
    EXPECT_EQ(port_campaign_imported().labs, 0u);
    EXPECT_EQ(port_progress_flag_test(kFlagLab25Open), 0);
    EXPECT_EQ(port_progress_flag_test(kFlagLab26Cleared), 1);
    EXPECT_EQ(port_campaign_profile()[3], 1);
    EXPECT_NE(port_retail_design_map(0), nullptr); // the maps belong to the whole save

    // The save damaged before the next switch: nothing imported stays, and the profile is still switched.
    ASSERT_TRUE(kit::write_file(c.file, kit::Bytes(1000, 0x33)));
    EXPECT_EQ(port_retail_progress_load(0), 0);
    EXPECT_EQ(port_campaign_active_profile(), 0u);
    EXPECT_EQ(port_retail_campaign_done_mask(), 0u);
    EXPECT_EQ(port_retail_campaign_mission(), 0u);
    EXPECT_EQ(port_retail_design_map(0), nullptr);
}

KEST_TABLE(Modes, SwitchTest, kest_test::table_rows(kSwitches), CaseName());

TEST_F(ProgressImageTest, LoadingProfileFourIsRefusedWithItsText)
{
    EXPECT_EQ(port_retail_progress_load(3), 0);
    EXPECT_STREQ(port_retail_save_message(), "Profile must be 1, 2 or 3.");
}

// --- The open profile merged into the retail save ------------------------------------------------------------------

class RetailProfileTest : public ProgressImageTest {
protected:
    void SetUp() override
    {
        ProgressImageTest::SetUp();
        image_ = kit::save_empty_decoded();
        kit::poke_u32le(image_.data(), play_at(888), 50); // best average of the normal campaign
        for (uint32_t mission = 0; mission < 24; ++mission) {
            state_of(image_, 0)[2 + mission] = 1;
            kit::poke_u32le(profile_of(image_, 0), 140 + 4 * mission, entry(mission, 2, 100));
        }
        profile_of(image_, 0)[3] = 1;
    }

    // Writes the image as the retail save and loads profile 1 from it in retail mode.
    void load()
    {
        write_retail("kest-retail.sav", image_);
        ASSERT_EQ(port_retail_progress_load(0), 1);
        port_campaign_progress_open(0);
    }

    kit::Bytes image_;
    kit::ScopedEnv format_ { "KEST_SAVE_FORMAT", "retail" };
    std::vector<uint32_t> experience_ = std::vector<uint32_t>(28, 0);
};

TEST_F(RetailProfileTest, TheLastMissionFinishesTheProfileAndRaisesTheBestAverage)
{
    load();
    ASSERT_EQ(port_campaign_progress_finish(24, 1, 0, 0, experience_.data(), 0, 10, 400), 1);
    kit::Bytes saved = read_retail();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(profile_of(saved, 0)[4], 0xFF); // finished
    EXPECT_EQ(state_of(saved, 0)[0], 24); // last mission
    EXPECT_EQ(state_of(saved, 0)[1], 24); // current mission stays at the last one
    EXPECT_EQ(state_of(saved, 0)[2 + 24], 1);
    EXPECT_EQ(kit::peek_u32le(profile_of(saved, 0), 140 + 4 * 24), entry(24, 10, 400));
    // (24 x 100 + 400) / 25 = 112 beats 50.
    EXPECT_EQ(kit::peek_u32le(saved.data(), play_at(888)) & 0xFFFF, 112u);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, 888) & 0xFFFF, 112u);
    EXPECT_EQ(kit::peek_u32le(port_campaign_profile(), 140 + 4 * 24), entry(24, 10, 400));
    EXPECT_EQ(saved[play_at(840 + 4)], 0xFF); // the summary is the record's first 16 bytes
    EXPECT_EQ(port_progress_flag_test(kFlagNormalCampaignCleared), 1);
}

TEST_F(RetailProfileTest, AFailedWriteLeavesTheSaveAndMemoryAsTheyWere)
{
    load();
    const kit::Bytes before = kit::read_file("kest-retail.sav");
    const std::vector<uint8_t> records(
        save_records_state.gPlayRecords, save_records_state.gPlayRecords + kPlayRecordsSize);
    port_save_file_fault(SaveFileStep::Create, 1);
    EXPECT_EQ(port_campaign_progress_finish(24, 1, 0, 0, experience_.data(), 0, 10, 400), 0);
    EXPECT_EQ(kit::read_file("kest-retail.sav"), before);
    EXPECT_EQ(std::vector<uint8_t>(save_records_state.gPlayRecords, save_records_state.gPlayRecords + kPlayRecordsSize),
        records);
    EXPECT_EQ(port_progress_flag_test(kFlagNormalCampaignCleared), 0);
    EXPECT_EQ(port_campaign_progress().flags, 0u);
    EXPECT_FALSE(platform::file_exists("kest-retail.sav.tmp"));
}

TEST_F(RetailProfileTest, TheResultOfTheSuspendedMissionDropsItsBattle)
{
    // A suspended battle of profile 1 on mission 3's map (224 + 3), day 6.
    for (uint32_t mission = 3; mission < 24; ++mission)
        state_of(image_, 0)[2 + mission] = 0;
    const uint32_t record = 5764 + 8760; // battle record 2
    std::memcpy(image_.data() + record, kit::save_pattern(8760, 2).data(), 8760);
    kit::poke_u32le(image_.data(), 58324, 1u << 2);
    kit::poke_u32le(image_.data(), record + 216, 6u << 16); // front 0: player 0, day 6
    image_[record + 376] = 227;
    image_[record + 377] = 0;
    image_[play_at(8)] = 1;
    load();
    save_records_state.gPlayRecords[8] = 1;
    ASSERT_EQ(port_campaign_progress_finish(5, 1, 0, 0, experience_.data(), 0, 4, 90), 1);
    kit::Bytes saved = read_retail();
    EXPECT_EQ(kit::peek_u32le(saved.data(), 58324) & 1u << 2, 1u << 2); // another mission: the battle stays
    EXPECT_EQ(profile_of(saved, 0)[5], 1);
    EXPECT_EQ(kit::peek_u32le(profile_of(saved, 0), 4) >> 16, 6u); // the battle's day at 6
    EXPECT_EQ(kit::peek_u32le(profile_of(saved, 0), 12) & 0xFFFF, 227u); // its map at 12
    EXPECT_EQ(state_of(saved, 0)[0], 3); // last and current mission: the battle's (227 - 224)
    EXPECT_EQ(state_of(saved, 0)[1], 3);
    ASSERT_EQ(port_campaign_progress_finish(3, 1, 0, 0, experience_.data(), 0, 4, 90), 1);
    saved = read_retail();
    EXPECT_EQ(kit::peek_u32le(saved.data(), 58324), 0u);
    EXPECT_EQ(saved[play_at(8)], 0);
    EXPECT_EQ(save_records_state.gPlayRecords[8], 0);
    EXPECT_EQ(profile_of(saved, 0)[5], 0);
}

TEST_F(RetailProfileTest, SkillSetsAndCreditsGoToTheRetailSaveAndRollBackOnFailure)
{
    load();
    ASSERT_EQ(port_campaign_progress_save_skills(4, 0x00030201u), 1);
    kit::Bytes saved = read_retail();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(kit::peek_u32le(profile_of(saved, 0), 16 + 4 * 4), 0x00030201u);
    port_save_file_fault(SaveFileStep::None, 0);
    port_save_file_fault(SaveFileStep::Create, 1);
    EXPECT_EQ(port_campaign_progress_save_skills(4, 0x00000505u), 0);
    EXPECT_EQ(kit::peek_u32le(port_campaign_profile(), 16 + 4 * 4), 0x00030201u);
    port_save_file_fault(SaveFileStep::None, 0);
    ASSERT_EQ(port_campaign_progress_credits_seen(), 1);
    EXPECT_EQ(read_retail()[3] & 0x02, 0x02); // game flag 57: flag-block byte (57 - 32) / 8 = 3, bit 1
    port_campaign_progress_started();
    EXPECT_EQ(port_campaign_progress().flags & 1u << 28, 1u << 28);
}

// --- The Hard Campaign, the slot page and the retail ending -------------------------------------------------------

struct BuyCase {
    const char* name;
    const char* format;
};

const BuyCase kBuys[] = { { "Default", "" }, { "Native", "native" }, { "Retail", "retail" } };

class BuyHardTest : public ProgressImageTest, public kest_test::TableRow<BuyCase> { };

KEST_TABLE_TEST(BuyHardTest, TheRetailSaveKeepsThePurchaseInEveryMode)
{
    kit::ScopedEnv format("KEST_SAVE_FORMAT", table_row().format);
    RulesHooks hooks = rules_neutral_hooks();
    hooks.GameFlag_IsSet = port_progress_flag_test;
    rules_install_hooks(&hooks);
    kit::poke_u32le(save_records_state.gPlayRecords, 0, 1500);
    EXPECT_EQ(port_campaign_buy_hard(), 0); // not offered yet (game flag 33 clear)
    port_progress_flag_set(kFlagNormalCampaignCleared);
    port_save_file_fault(SaveFileStep::Create, 1);
    EXPECT_EQ(port_campaign_buy_hard(), 0);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, 0), 1500u);
    EXPECT_EQ(port_progress_flag_test(kFlagHardCampaignBought), 0);
    port_save_file_fault(SaveFileStep::None, 0);
    ASSERT_EQ(port_campaign_buy_hard(), 1);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, 0), 500u);
    kit::Bytes saved = read_retail();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(kit::peek_u32le(saved.data(), play_at(0)), 500u);
    EXPECT_EQ(saved[0], 0x03); // game flags 32 and 33
    EXPECT_EQ(port_campaign_buy_hard(), 0); // bought already
}

KEST_TABLE(Modes, BuyHardTest, kest_test::table_rows(kBuys), CaseName());

TEST_F(ProgressImageTest, TheSlotPageAsksTheImportFileInNativeMode)
{
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "native");
    kit::Bytes image = kit::save_empty_decoded();
    image[play_at(840 + 16 * 2 + 3)] = 1; // profile 3 started ...
    image[play_at(840 + 16 * 2 + 2)] = 1; // ... on the hard campaign
    state_of(image, 1)[2 + 6] = 1; // profile 2: mission 6 cleared
    ASSERT_TRUE(kit::write_file("kest-imported.save", kit::native_import_file(image)));
    port_campaign_progress_open(0);
    EXPECT_EQ(port_campaign_profile_state(0), 0);
    EXPECT_EQ(port_campaign_profile_state(1), 1);
    EXPECT_EQ(port_campaign_profile_state(2), 2);
}

TEST_F(ProgressImageTest, TheRetailEndingNeedsAStartedProfileWithoutANextMission)
{
    kit::Bytes image = kit::save_empty_decoded();
    image[play_at(840 + 16 + 3)] = 1; // profile 2 started
    image[play_at(840 + 16 + 4)] = 0xFF; // and finished
    image[play_at(840 + 4)] = 0xFF; // profile 1 finished but not started
    write_retail("kest-retail.sav", image);
    EXPECT_EQ(port_retail_campaign_profile_ending(1), 0); // only in retail mode
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "retail");
    EXPECT_EQ(port_retail_campaign_profile_ending(0), 0);
    EXPECT_EQ(port_retail_campaign_profile_ending(1), 1);
    EXPECT_EQ(port_retail_campaign_profile_ending(2), 0);
}

// --- Installing a user's save --------------------------------------------------------------------------------------

struct InstallCase {
    const char* name;
    const char* format;
    const char* message;
};

const InstallCase kInstalls[] = {
    { "Default", "",
        "Retail progress imported. Profile 2 has 3 Normal Campaign mission clears. Original save was not modified." },
    { "Native", "native", "Retail progress and maps imported." },
    { "Retail", "retail", "Retail progress and maps imported." },
};

class InstallFixture : public ProgressImageTest {
protected:
    // The user's save, with bytes after the image that the reader ignores: profile 2 has missions 0, 1 and 4
    // cleared; Design Room slot 1 holds a map.
    void SetUp() override
    {
        ProgressImageTest::SetUp();
        decoded_ = kit::save_empty_decoded();
        for (const uint32_t mission : { 0u, 1u, 4u })
            state_of(decoded_, 1)[2 + mission] = 1;
        const kit::Bytes map = kit::save_design_record();
        std::memcpy(decoded_.data() + 58328, map.data(), map.size());
        kit::poke_u32le(decoded_.data(), 63812, 1);
        user_ = kit::SaveImage::from_decoded(decoded_).raw();
        user_.insert(user_.end(), 10, 0x5A);
        ASSERT_TRUE(kit::write_file("user.sav", user_));
    }

    kit::Bytes decoded_;
    kit::Bytes user_;
};

class InstallTest : public InstallFixture, public kest_test::TableRow<InstallCase> { };

KEST_TABLE_TEST(InstallTest, InstallsTheSaveForTheModeAndAppliesTheProfile)
{
    const InstallCase& c = table_row();
    kit::ScopedEnv env("KEST_SAVE_FORMAT", c.format);
    ASSERT_EQ(port_retail_save_install("user.sav", 1), 1) << port_retail_save_message();
    EXPECT_STREQ(port_retail_save_message(), c.message);
    EXPECT_EQ(port_retail_campaign_done_mask(), 0x13u);
    ASSERT_NE(port_retail_design_map(0), nullptr);
    EXPECT_EQ(port_retail_design_map(0)[0], 4); // the kit map's width
    EXPECT_EQ(kit::read_file("user.sav"), user_);
    const std::string format = c.format;
    if (format.empty()) {
        EXPECT_EQ(kit::read_file("kest-retail.sav"), user_); // an unchanged copy
    } else if (format == "retail") {
        EXPECT_EQ(read_retail(), decoded_);
    } else {
        EXPECT_EQ(kit::read_file("kest-imported.save"), kit::native_import_file(decoded_));
    }
}

KEST_TABLE_TEST(InstallTest, AFailedInstallLeavesThePreviousSaveWhole)
{
    const InstallCase& c = table_row();
    kit::ScopedEnv format("KEST_SAVE_FORMAT", c.format);
    const std::string target = std::string(c.format) == "native" ? "kest-imported.save" : "kest-retail.sav";
    const kit::Bytes previous(100, 0x42);
    ASSERT_TRUE(kit::write_file(target, previous));
    port_save_file_fault(SaveFileStep::Write, 1);
    EXPECT_EQ(port_retail_save_install("user.sav", 1), 0);
    EXPECT_STREQ(port_retail_save_message(),
        std::string(c.format).empty() ? "Could not save imported retail copy." : "Could not write the imported save.");
    EXPECT_EQ(kit::read_file(target), previous);
    EXPECT_FALSE(platform::file_exists(target + ".tmp"));
    EXPECT_EQ(kit::read_file("user.sav"), user_);
    // A damaged save is refused with the reader's text before anything is written.
    ASSERT_TRUE(kit::write_file("damaged.sav", kit::Bytes(user_.begin(), user_.begin() + 5000)));
    EXPECT_EQ(port_retail_save_install("damaged.sav", 1), 0);
    EXPECT_STREQ(port_retail_save_message(), "Retail save is truncated or has an unsupported backup format.");
    EXPECT_EQ(kit::read_file(target), previous);
}

KEST_TABLE(Modes, InstallTest, kest_test::table_rows(kInstalls), CaseName());

// The default mode's copy of a user's save holds what the reader looks at: a file up to the image with its emulator
// footer (262,266 bytes) is copied whole; of a longer one, which the reader reads from offset 0 like a raw image,
// only those first 262,266 bytes are kept (a file of exactly that length is read the same way). A file of megabytes
// whose first bytes are a valid save no longer becomes a retail save of megabytes.
TEST_F(InstallFixture, TheDefaultModeCopiesAtMostWhatTheReaderLooksAt)
{
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "");
    const kit::Bytes image = kit::SaveImage::from_decoded(decoded_).raw();
    struct Length {
        size_t after; // bytes after the image
        size_t kept; // length of the copy
    };
    const Length kLengths[] = {
        { 0, 262144 },
        { 122, 262266 },
        { 123, 262266 },
        { 4u << 20, 262266 },
    };
    for (const Length& length : kLengths) {
        SCOPED_TRACE(length.after);
        kit::Bytes user = image;
        user.insert(user.end(), length.after, 0x5A);
        ASSERT_TRUE(kit::write_file("big.sav", user));
        ASSERT_EQ(port_retail_save_install("big.sav", 1), 1) << port_retail_save_message();
        EXPECT_EQ(kit::read_file("kest-retail.sav"), kit::Bytes(user.begin(), user.begin() + length.kept));
        EXPECT_EQ(kit::read_file("big.sav"), user);
        // The copy reads as the user's file does.
        kit::Bytes fromUser(kRetailProgressImageSize);
        kit::Bytes fromCopy(kRetailProgressImageSize);
        char message[kRetailMessageSize];
        ASSERT_EQ(port_retail_save_read("big.sav", fromUser.data(), message, sizeof(message)), 1) << message;
        ASSERT_EQ(port_retail_save_read("kest-retail.sav", fromCopy.data(), message, sizeof(message)), 1) << message;
        EXPECT_EQ(fromCopy, fromUser);
    }
}

// A user's save that cannot be opened names the file and the reason on the line before the reader's own text, and
// nothing is written.
TEST_F(InstallFixture, AFileThatCannotBeOpenedIsNamedWithItsReason)
{
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "");
    struct Open {
        const char* path;
        SaveFileStep fault;
        const char* reason;
    };
    const Open kOpens[] = {
        { "missing.sav", SaveFileStep::None, "no such file" },
        { "user.sav", SaveFileStep::Open, "Input/output error" },
        { "user.sav", SaveFileStep::Read, "Input/output error" },
    };
    for (const Open& open : kOpens) {
        SCOPED_TRACE(open.reason);
        port_save_file_fault(SaveFileStep::None, 0);
        port_save_file_fault(open.fault, 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(port_retail_save_install(open.path, 1), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string("Could not open ") + open.path + ": " + open.reason + ".\n");
        EXPECT_STREQ(port_retail_save_message(), "Could not open retail save.");
        EXPECT_FALSE(platform::path_exists("kest-retail.sav"));
    }
    port_save_file_fault(SaveFileStep::None, 0);
}

TEST_F(ProgressImageTest, ADesignMapIsStoredInTheRetailSaveInEveryMode)
{
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "native");
    kit::Bytes map = kit::save_design_record();
    map[1222] = 1; // two players of army 1
    EXPECT_EQ(port_retail_design_save(2, map.data()), 0);
    EXPECT_FALSE(platform::file_exists("kest-retail.sav"));
    map[1222] = 3;
    ASSERT_EQ(port_retail_design_save(2, map.data()), 1);
    ASSERT_NE(port_retail_design_map(2), nullptr);
    EXPECT_EQ(port_retail_design_map(2)[1222], 3);
    kit::Bytes saved = read_retail();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(kit::peek_u32le(saved.data(), 63812), 4u); // slot 3's bit
    EXPECT_EQ(kit::Bytes(saved.begin() + 58328 + 2 * 1828, saved.begin() + 58328 + 3 * 1828), map);
}

} // namespace
} // namespace progress_image_test
