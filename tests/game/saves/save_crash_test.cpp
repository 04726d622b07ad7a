// Every kind of save survives a kill of its writer at any step, with renames that replace their target and with
// renames that do not (the battle suspend's case is in battle_save_test.cpp, on the rules fixture).
#include "game/saves/campaign_progress.h"
#include "game/saves/global_progress.h"
#include "game/saves/play_progress.h"
#include "game/saves/progress_image.h"
#include "game/saves/retail_image.h"
#include "game/saves/retail_save.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/shell/base/module_resets.h"
#include "platform/fs.h"
#include "tests/case_name.h"
#include "tests/game/saves/save_crash.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/play_records.h"
#include "tools/fixture_kit/save_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <bit>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace save_crash_test {
namespace {

// Byte offsets in the play records: counter 7; CO 9's Versus set 3; CO 1's first word (set choices in bits 19..26).
constexpr uint32_t kCounterAt = 892 + 4 * 7;
constexpr uint32_t kVersusSetAt = 56 + 28 * 9 + 12 + 4 * 3;
constexpr uint32_t kCoOneWordAt = kPlayRecordsCoRecords + kPlayRecordsCoRecordSize * 1;
constexpr uint32_t kSetChoiceShift = 19;
constexpr uint32_t kSetChoiceMask = 0xFFu << kSetChoiceShift;

// The campaign's value: the highest mission cleared (missions 1..3 stand for the values).
int campaign_save(uint32_t value)
{
    const std::vector<uint32_t> experience(28, 0);
    return port_campaign_progress_finish(value, 1, 0, 0, experience.data(), 0, 0, 0);
}

uint32_t campaign_read()
{
    port_campaign_progress_open(0);
    return static_cast<uint32_t>(std::bit_width(port_campaign_progress().flags)) - 1;
}

int counters_save(uint32_t value)
{
    kit::poke_u32le(save_records_state.gPlayRecords, kCounterAt, value);
    return port_play_counters_save();
}

uint32_t counters_read()
{
    port_play_counters_load();
    return kit::peek_u32le(save_records_state.gPlayRecords, kCounterAt);
}

uint32_t versus_skills_read()
{
    load_versus_skills();
    return kit::peek_u32le(save_records_state.gPlayRecords, kVersusSetAt);
}

int campaign_skills_save(uint32_t value)
{
    port_campaign_progress_open(0);
    return port_campaign_progress_save_skills(4, value);
}

uint32_t campaign_skills_read()
{
    port_campaign_progress_open(0);
    const uint32_t set = port_campaign_skill_override(4);
    return set <= 3 ? set : 0;
}

// The retail save: the wallpaper in its play records, read back through the game's reader of the image.
uint32_t retail_wallpaper_read()
{
    RetailImagePtr image = open_retail_image();
    return image ? image[kRetailImagePlayRecords + kPlayRecordsWallpaper] : 0;
}

// The native import file: CO 1's Versus set choice, read back through the game's reader of the file.
int imported_save(uint32_t value)
{
    const uint32_t word = kit::peek_u32le(save_records_state.gPlayRecords, kCoOneWordAt);
    kit::poke_u32le(save_records_state.gPlayRecords, kCoOneWordAt, (word & ~kSetChoiceMask) | value << kSetChoiceShift);
    return port_versus_progress_save_set_indices();
}

uint32_t imported_read()
{
    RetailImagePtr image = open_global_progress();
    return image
        ? (kit::peek_u32le(image.get() + kRetailImagePlayRecords, kCoOneWordAt) & kSetChoiceMask) >> kSetChoiceShift
        : 0;
}

// The default mode's imported retail copy: the user's save copied byte for byte to kest-retail.sav (the wallpaper of
// its play records stands for the value), read back at the next start by the game's loader of the copy.
int retail_copy_save(uint32_t value)
{
    kit::Bytes decoded = kit::save_empty_decoded();
    decoded[kit::kSaveImagePlayRecords + kPlayRecordsWallpaper] = static_cast<uint8_t>(value);
    if (!kit::write_file("user.sav", kit::SaveImage::from_decoded(decoded).raw()))
        return 0;
    return port_retail_save_install("user.sav", 0);
}

uint32_t retail_copy_read()
{
    return port_retail_progress_load(0) != 0 ? save_records_state.gPlayRecords[kPlayRecordsWallpaper] : 0;
}

struct KindCase {
    const char* name;
    const char* format; // KEST_SAVE_FORMAT
    const char* file; // the file its writer replaces (in the working folder)
    int (*save)(uint32_t value);
    uint32_t (*read)();
};

const KindCase kKinds[] = {
    { "CampaignProgress", "", "kest-campaign.save.1", campaign_save, campaign_read },
    { "PlayCounters", "", "kest-play-counters.save", counters_save, counters_read },
    { "Wallpaper", "", "kest-wallpaper.save", port_front_wallpaper_store, port_front_wallpaper_load },
    { "VersusSkillSets", "", "kest-versus-skills.save",
        [](uint32_t value) { return port_versus_progress_save_skills(9, 3, value); }, versus_skills_read },
    { "CampaignSkillSets", "", "kest-campaign.save.1.skills", campaign_skills_save, campaign_skills_read },
    { "RetailImage", "retail", "kest-retail.sav", port_front_wallpaper_store, retail_wallpaper_read },
    { "ImportedProgress", "native", "kest-imported.save", imported_save, imported_read },
    { "ImportedRetailCopy", "", "kest-retail.sav", retail_copy_save, retail_copy_read },
};

class SaveCrashTest : public kest_test::TableTest<KindCase> {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    kit::TempDir dir_ { "save-crash" };
    kit::ScopedCwd cwd_ { dir_.path() };
};

KEST_TABLE_TEST(SaveCrashTest, TheNextStartReadsTheLastCompletedSaveAndALaterSaveGoesThrough)
{
    const KindCase& c = table_row();
    kit::ScopedEnv format("KEST_SAVE_FORMAT", c.format);
    save_crash::SaveKind kind;
    kind.file = c.file;
    kind.save = c.save;
    kind.restart_and_read = [&c] {
        port_reset_modules();
        return c.read();
    };
    kind.clear = [] {
        port_reset_modules();
        for (const std::string& name : platform::list_dir("."))
            platform::remove_file(name);
        port_campaign_progress_open(0);
    };
    save_crash::expect_every_stop_keeps_the_last_save(kind);
}

KEST_TABLE(Kinds, SaveCrashTest, kest_test::table_rows(kKinds), kest_test::CaseName());

} // namespace
} // namespace save_crash_test
