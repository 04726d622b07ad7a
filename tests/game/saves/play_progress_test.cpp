// Play counters, wallpaper and Versus skill sets: their files outside retail mode, the retail save's play records
// in retail mode, and what survives a restart of the game in each mode.
#include "game/saves/play_progress.h"
#include "game/saves/retail_image.h"
#include "game/saves/retail_save.h"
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

namespace play_progress_test {
namespace {

// Byte offsets in the play records: counter n at 892 + 4n; CO co's Versus set s at 56 + 28 co + 12 + 4 s.
uint32_t counter_at(uint32_t counter)
{
    return 892 + 4 * counter;
}

uint32_t versus_at(uint32_t co, uint32_t set)
{
    return 56 + 28 * co + 12 + 4 * set;
}

class PlayProgressTest : public ::testing::Test {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    kit::TempDir dir_ { "play" };
    kit::ScopedCwd cwd_ { dir_.path() };
};

TEST_F(PlayProgressTest, CountersMergeOnlyFromAFileOfExactly416Bytes)
{
    std::vector<uint32_t> counters(104, 0);
    counters[3] = 40;
    counters[50] = 2;
    for (const size_t size : { 415u, 417u }) {
        kit::Bytes bytes = kit::play_counters_file(counters);
        bytes.resize(size, 0);
        ASSERT_TRUE(kit::write_file("kest-play-counters.save", bytes));
        port_play_counters_load();
        EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, counter_at(3)), 0u) << size;
    }
    ASSERT_TRUE(kit::write_file("kest-play-counters.save", kit::play_counters_file(counters)));
    kit::poke_u32le(save_records_state.gPlayRecords, counter_at(50), 9);
    port_play_counters_load();
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, counter_at(3)), 40u);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, counter_at(50)), 9u); // larger in memory
}

TEST_F(PlayProgressTest, AWallpaperFileOfTwoBytesIsIgnored)
{
    save_records_state.gPlayRecords[20] = 4;
    ASSERT_TRUE(kit::write_file("kest-wallpaper.save", kit::Bytes { 2, 3 }));
    EXPECT_EQ(port_front_wallpaper_load(), 4u);
    ASSERT_TRUE(kit::write_file("kest-wallpaper.save", kit::Bytes { 6 }));
    EXPECT_EQ(port_front_wallpaper_load(), 6u);
}

TEST_F(PlayProgressTest, AnUnsetVersusSetOfTheFileLeavesMemoryAlone)
{
    std::vector<uint32_t> sets(112, 0xFFFFFFFFu);
    sets[4 * 5 + 1] = 0x00000302u; // CO 5, set 1
    sets[4 * 5 + 2] = 0x000000FFu; // CO 5, set 2: first byte 0xFF, unset
    ASSERT_TRUE(kit::write_file("kest-versus-skills.save", kit::versus_skills_file(sets)));
    kit::poke_u32le(save_records_state.gPlayRecords, versus_at(5, 2), 0x0405u);
    load_versus_skills();
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, versus_at(5, 1)), 0x0302u);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, versus_at(5, 2)), 0x0405u);
}

TEST_F(PlayProgressTest, AFailedWriteChangesNothingInMemory)
{
    port_save_file_fault(SaveFileStep::Create, 1);
    EXPECT_EQ(port_front_wallpaper_store(5), 0);
    EXPECT_EQ(save_records_state.gPlayRecords[20], 0);
    port_save_file_fault(SaveFileStep::Write, 1);
    EXPECT_EQ(port_versus_progress_save_skills(3, 0, 0x0102u), 0);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, versus_at(3, 0)), 0u);
    // The override went back too: the next successful save writes only its own set.
    ASSERT_EQ(port_versus_progress_save_skills(4, 1, 0x0304u), 1);
    std::vector<uint32_t> sets(112, 0xFFFFFFFFu);
    sets[4 * 4 + 1] = 0x0304u;
    EXPECT_EQ(kit::read_file("kest-versus-skills.save"), kit::versus_skills_file(sets));
    EXPECT_EQ(port_versus_progress_save_skills(0, 0, 1), 0);
    EXPECT_EQ(port_versus_progress_save_skills(1, 4, 1), 0);
}

// What the game stores survives a restart: every module reset, then the start-up loads.
struct ModeCase {
    const char* name;
    const char* format;
};

class PlayRestartTest : public PlayProgressTest, public kest_test::TableRow<ModeCase> { };

KEST_TABLE_TEST(PlayRestartTest, CountersWallpaperAndSkillSetsSurviveARestart)
{
    kit::ScopedEnv format("KEST_SAVE_FORMAT", table_row().format);
    ASSERT_EQ(port_retail_save_prepare(), 1);
    kit::poke_u32le(save_records_state.gPlayRecords, counter_at(7), 12);
    ASSERT_EQ(port_play_counters_save(), 1);
    ASSERT_EQ(port_front_wallpaper_store(3), 1);
    ASSERT_EQ(port_versus_progress_save_skills(9, 3, 0x0A0Bu), 1);

    port_reset_modules();
    port_play_counters_load();
    load_versus_skills();
    if (port_save_mode() == SaveMode::Retail) {
        // Retail mode keeps them in the retail save's play records.
        std::vector<uint8_t> image(kRetailProgressImageSize);
        char message[kRetailMessageSize];
        ASSERT_EQ(port_retail_save_read("kest-retail.sav", image.data(), message, sizeof(message)), 1) << message;
        std::memcpy(save_records_state.gPlayRecords, image.data() + kRetailImagePlayRecords, kPlayRecordsSize);
        for (const char* own : { "kest-play-counters.save", "kest-wallpaper.save", "kest-versus-skills.save" })
            EXPECT_FALSE(platform::file_exists(own)) << own;
    }
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, counter_at(7)), 12u);
    EXPECT_EQ(port_front_wallpaper_load(), 3u);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, versus_at(9, 3)), 0x0A0Bu);
}

TEST_F(PlayProgressTest, RetailModeRefusesADamagedRetailSaveAndLeavesItAsItWas)
{
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "retail");
    ASSERT_TRUE(kit::write_file("kest-retail.sav", kit::Bytes(100, 0x42)));
    EXPECT_EQ(port_retail_save_prepare(), 0);
    EXPECT_EQ(std::string(port_retail_save_message()), "Retail save is truncated or has an unsupported backup format.");
    EXPECT_EQ(port_play_counters_save(), 0);
    EXPECT_EQ(kit::read_file("kest-retail.sav"), kit::Bytes(100, 0x42));
}

const ModeCase kModes[] = { { "Default", "" }, { "Native", "native" }, { "Retail", "retail" } };

KEST_TABLE(Modes, PlayRestartTest, kest_test::table_rows(kModes), kest_test::CaseName());

// A retail save in the emulator's form (the image, or its last 249,857.. bytes, then the footer) is written back in
// that form by a retail-mode run: the whole image, then the same footer byte for byte (its 20 bytes of the emulator's
// own included).
struct FooterCase {
    const char* name;
    uint32_t cut; // bytes of the image left out before the footer
};
const FooterCase kFooters[] = { { "WholeImage", 0 }, { "ImageCutAtItsFront", 4096 } };
class RetailFooterTest : public PlayProgressTest, public kest_test::TableRow<FooterCase> { };

KEST_TABLE_TEST(RetailFooterTest, IsWrittenBackAfterTheImage)
{
    const FooterCase& c = table_row();
    const kit::Bytes decoded = kit::save_decoded({});
    kit::SaveSlot progress;
    progress.payload.assign(decoded.begin(), decoded.begin() + kit::kSaveProgressSize);
    progress.table = kit::save_table({ 0xFF, 0 });
    kit::Bytes file = kit::SaveImage().slot(1, progress).with_footer(c.cut); // slot 0 is lost to a cut
    for (uint32_t at = 0; at < 20; ++at) // the emulator's own bytes after the u32 size
        file[file.size() - 16 - 20 + at] = static_cast<uint8_t>(0xA0 + at);
    const kit::Bytes footer(file.end() - kit::kSaveFooterSize, file.end());
    ASSERT_TRUE(kit::write_file("kest-retail.sav", file));
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "retail");

    ASSERT_EQ(port_retail_save_prepare(), 1);
    ASSERT_EQ(port_front_wallpaper_store(3), 1);
    const kit::Bytes written = kit::read_file("kest-retail.sav");
    ASSERT_EQ(written.size(), 262144u + kit::kSaveFooterSize);
    EXPECT_EQ(kit::Bytes(written.end() - kit::kSaveFooterSize, written.end()), footer);
    std::vector<uint8_t> image(kRetailProgressImageSize);
    char message[kRetailMessageSize];
    ASSERT_EQ(port_retail_save_read("kest-retail.sav", image.data(), message, sizeof(message)), 1) << message;
    EXPECT_EQ(image[kRetailImagePlayRecords + kPlayRecordsWallpaper], 3);

    // A raw image stays raw.
    ASSERT_TRUE(kit::write_file("kest-retail.sav", kit::SaveImage::from_decoded(decoded).raw()));
    port_reset_modules();
    ASSERT_EQ(port_retail_save_prepare(), 1);
    ASSERT_EQ(port_front_wallpaper_store(4), 1);
    EXPECT_EQ(kit::read_file("kest-retail.sav").size(), 262144u);
}
KEST_TABLE(Play, RetailFooterTest, kest_test::table_rows(kFooters), kest_test::CaseName());

} // namespace
} // namespace play_progress_test
