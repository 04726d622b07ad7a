// Game-wide progress in the global progress image: Versus set choices, the War Room, CO colours, the Survival run,
// the Combat checkpoint (checked through the saves' hook) and the ending awards; each written first, with memory put
// back when the write fails.
#include "game/combat/combat_setup.h"
#include "game/saves/global_progress.h"
#include "game/saves/progress_image.h"
#include "game/saves/retail_image.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/saves/saves_hooks.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/game_records.h"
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

namespace global_progress_test {
namespace {

using kest_test::CaseName;

uint32_t play_at(uint32_t offset)
{
    return kit::kSaveImagePlayRecords + offset;
}

// A Combat checkpoint: units of the given kinds (a kind plus 0x80 is lost), then count, CO + 1, stage, difficulty.
std::vector<uint8_t> checkpoint(std::vector<uint8_t> kinds, uint8_t co, uint8_t stage, uint8_t difficulty)
{
    std::vector<uint8_t> bytes(24, 0x40);
    for (size_t i = 0; i < kinds.size(); ++i)
        bytes[i] = static_cast<uint8_t>(0x40 | kinds[i]);
    bytes[20] = static_cast<uint8_t>(kinds.size());
    bytes[21] = co;
    bytes[22] = stage;
    bytes[23] = difficulty;
    return bytes;
}

class GlobalProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port_reset_modules();
        SavesHooks hooks = saves_neutral_hooks();
        hooks.port_cm_checkpoint_valid = port_cm_checkpoint_valid;
        saves_install_hooks(&hooks);
    }
    void TearDown() override
    {
        saves_install_hooks(nullptr);
        port_reset_modules();
    }

    // The native import file's image (empty when it cannot be read).
    static kit::Bytes imported()
    {
        kit::Bytes image(kRetailProgressImageSize);
        return read_native_seed(image.data()) != 0 ? image : kit::Bytes {};
    }

    kit::TempDir dir_ { "global-progress" };
    kit::ScopedCwd cwd_ { dir_.path() };
    kit::ScopedEnv format_ { "KEST_SAVE_FORMAT", "native" };
};

TEST_F(GlobalProgressTest, SetChoicesAreWrittenOnlyWhenOneChanged)
{
    // No import file yet: the fresh image takes the play records and counts as changed.
    kit::poke_u32le(save_records_state.gPlayRecords, kit::play_co_word_at(5), kit::play_co_word(300, 0xE4));
    ASSERT_EQ(port_versus_progress_save_set_indices(), 1);
    kit::Bytes image = imported();
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(kit::peek_u32le(image.data(), play_at(kit::play_co_word_at(5))), kit::play_co_word(300, 0xE4));
    // Nothing changed: nothing is written (a write would fail here).
    port_save_file_fault(SaveFileStep::None, 0);
    port_save_file_fault(SaveFileStep::Create, 1);
    EXPECT_EQ(port_versus_progress_save_set_indices(), 1);
    port_save_file_fault(SaveFileStep::None, 0);
    // CO 5's choice changes: only the set-choice bits are copied in.
    kit::poke_u32le(save_records_state.gPlayRecords, kit::play_co_word_at(5), kit::play_co_word(900, 0x1B));
    ASSERT_EQ(port_versus_progress_save_set_indices(), 1);
    EXPECT_EQ(kit::peek_u32le(imported().data(), play_at(kit::play_co_word_at(5))), kit::play_co_word(300, 0x1B));
}

TEST_F(GlobalProgressTest, TheWarRoomsFinishDropsItsBattleAndAFailedSkillSaveRestoresTheSet)
{
    kit::Bytes image = kit::save_decoded({ 1, 5 });
    image[play_at(11)] = 1;
    ASSERT_TRUE(kit::write_file("kest-imported.save", kit::native_import_file(image)));
    save_records_state.gPlayRecords[11] = 1;
    kit::poke_u32le(save_records_state.gPlayRecords, 0, 777); // points
    ASSERT_EQ(port_war_progress_finish(), 1);
    kit::Bytes saved = imported();
    EXPECT_EQ(kit::peek_u32le(saved.data(), 58324), 1u << 1); // the Survival record stays
    EXPECT_EQ(saved[play_at(11)], 0);
    EXPECT_EQ(kit::peek_u32le(saved.data(), play_at(0)), 777u);
    EXPECT_EQ(save_records_state.gPlayRecords[11], 0);

    kit::poke_u32le(save_records_state.gPlayRecords, kit::play_co_word_at(7) + 4, 0x0201u);
    port_save_file_fault(SaveFileStep::None, 0);
    port_save_file_fault(SaveFileStep::Rename, 1);
    port_save_file_fault(SaveFileStep::Rename, 2);
    EXPECT_EQ(port_war_progress_save_skills(7, 0x0403u), 0);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, kit::play_co_word_at(7) + 4), 0x0201u);
    ASSERT_EQ(port_war_progress_save_skills(7, 0x0403u), 1);
    EXPECT_EQ(kit::peek_u32le(imported().data(), play_at(kit::play_co_word_at(7) + 4)), 0x0403u);
}

TEST_F(GlobalProgressTest, RetailModeCopiesOnlyTheColourBitsOfEachCo)
{
    kit::ScopedEnv format("KEST_SAVE_FORMAT", "retail");
    kit::Bytes image = kit::save_empty_decoded();
    kit::poke_u32le(image.data(), play_at(kit::play_co_word_at(3)), kit::play_co_word(500, 0xE4));
    ASSERT_TRUE(kit::write_file("kest-retail.sav", kit::SaveImage::from_decoded(image).raw()));
    // Memory: other experience and set choice, palette 5 and the picture bit (settings bits 8..11 = 0b1101).
    kit::poke_u32le(save_records_state.gPlayRecords, kit::play_co_word_at(3), kit::play_co_word(900, 0xD00 | 0x1B));
    EXPECT_EQ(port_co_custom_progress_save(0), 1);
    ASSERT_EQ(port_co_custom_progress_save(1), 1);
    kit::Bytes saved(kRetailProgressImageSize);
    char message[kRetailMessageSize];
    ASSERT_EQ(port_retail_save_read("kest-retail.sav", saved.data(), message, sizeof(message)), 1);
    EXPECT_EQ(kit::peek_u32le(saved.data(), play_at(kit::play_co_word_at(3))), kit::play_co_word(500, 0xD00 | 0xE4));
}

TEST_F(GlobalProgressTest, TheSurvivalRunAndItsBattleAreCommittedAndReadBack)
{
    for (uint32_t i = 0; i < kSurvivalRunSize; ++i)
        game_records.data_022a7b80[i] = static_cast<uint8_t>(i + 1); // byte 6 (map index) = 7: a run is active
    const kit::Bytes record = kit::save_pattern(8760, 3);
    ASSERT_EQ(port_survival_progress_commit(record.data(), 1), 1);
    EXPECT_EQ(save_records_state.gPlayRecords[13], 1);
    uint8_t run[kSurvivalRunSize] = {};
    uint32_t suspended = 9;
    ASSERT_EQ(port_survival_progress_read(run, &suspended), 1);
    EXPECT_EQ(suspended, 1u);
    EXPECT_EQ(std::vector<uint8_t>(run, run + kSurvivalRunSize),
        std::vector<uint8_t>(game_records.data_022a7b80, game_records.data_022a7b80 + 20));
    kit::Bytes saved = imported();
    EXPECT_EQ(kit::Bytes(saved.begin() + 5764, saved.begin() + 5764 + 8760), record);

    ASSERT_EQ(port_survival_progress_commit(nullptr, 1), 1); // between maps: the run without a battle
    ASSERT_EQ(port_survival_progress_read(run, &suspended), 1);
    EXPECT_EQ(suspended, 0u);
    EXPECT_EQ(kit::peek_u32le(imported().data(), 58324), 0u);

    ASSERT_EQ(port_survival_progress_commit(nullptr, 0), 1); // the run ends
    EXPECT_EQ(port_survival_progress_read(run, &suspended), 0);
    EXPECT_EQ(save_records_state.gPlayRecords[13], 0);
}

TEST_F(GlobalProgressTest, ACheckpointIsStoredOnlyWhenItDecodesAndAClearCountsAndSetsFlag42)
{
    const std::vector<uint8_t> stored = checkpoint({ 1, 3, 0x80 | 5 }, 2, 3, 1);
    uint8_t out[24] = {};
    EXPECT_EQ(port_combat_checkpoint_read(out), 0);
    EXPECT_EQ(port_combat_checkpoint_commit(stored.data(), 0), 0); // a checkpoint goes with difficulty -1
    std::vector<uint8_t> damaged = stored;
    damaged[22] = 6; // stage 6
    EXPECT_EQ(port_combat_checkpoint_commit(damaged.data(), -1), 0);
    ASSERT_EQ(port_combat_checkpoint_commit(stored.data(), -1), 1);
    ASSERT_EQ(port_combat_checkpoint_read(out), 1);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 24), stored);

    // A clear on difficulty 2 at the counter's cap: the counter stays, flag 42 is set, the checkpoint is gone.
    kit::poke_u32le(save_records_state.gPlayRecords, 892 + 4 * 47, 999999);
    EXPECT_EQ(port_combat_checkpoint_commit(nullptr, 3), 0);
    ASSERT_EQ(port_combat_checkpoint_commit(nullptr, 2), 1);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, 892 + 4 * 47), 999999u);
    EXPECT_EQ(port_progress_flag_test(kFlagCombatCleared), 1);
    EXPECT_EQ(port_combat_checkpoint_read(out), 0);
    EXPECT_EQ(imported()[5540 + 22], 0);
}

TEST_F(GlobalProgressTest, AFailedCombatClearPutsRecordsAndFlagsBack)
{
    kit::poke_u32le(save_records_state.gPlayRecords, 892 + 4 * 45, 4);
    port_save_file_fault(SaveFileStep::Create, 1);
    EXPECT_EQ(port_combat_checkpoint_commit(nullptr, 0), 0);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, 892 + 4 * 45), 4u);
    EXPECT_EQ(port_progress_flag_test(kFlagCombatCleared), 0);
    ASSERT_EQ(port_combat_checkpoint_commit(nullptr, 0), 1);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, 892 + 4 * 45), 5u);
}

TEST_F(GlobalProgressTest, EndingAwardsUnlockTheirCosAndSetTheirFlag)
{
    const uint8_t refusedFlag[3] = { 3, 0, 0 };
    EXPECT_EQ(port_campaign_progress_awards(refusedFlag, 60), 0);
    const uint8_t refusedCo[3] = { 28, 0, 0 };
    EXPECT_EQ(port_campaign_progress_awards(refusedCo, 0), 0);
    EXPECT_EQ(port_campaign_progress_awards(nullptr, 0), 0);
    const uint8_t none[3] = { 0, 0, 0 };
    EXPECT_EQ(port_campaign_progress_awards(none, 0), 1);
    EXPECT_FALSE(platform::file_exists("kest-imported.save"));

    const uint8_t cos[3] = { 3, 0, 0 };
    ASSERT_EQ(port_campaign_progress_awards(cos, 62), 1);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, kit::play_co_word_at(3)) >> 31, 1u);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, kit::play_co_word_at(4)) >> 31, 0u);
    EXPECT_EQ(port_progress_flag_test(kFlagRankWall2Unlocked), 1);
    kit::Bytes saved = imported();
    EXPECT_EQ(kit::peek_u32le(saved.data(), play_at(kit::play_co_word_at(3))) >> 31, 1u);
    EXPECT_EQ(saved[3], 0x40); // game flag 62: flag-block byte (62 - 32) / 8 = 3, bit 6
}

// The Combat mode's check of a checkpoint, as the stand-in makes it.
struct CheckpointCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int valid;
};

const CheckpointCase kCheckpoints[] = {
    { "ThreeUnits", checkpoint({ 1, 2, 5 }, 1, 1, 0), 1 },
    { "EveryUnitLost", checkpoint({ 0x81, 0x82, 0x85 }, 1, 1, 0), 0 },
    { "KindSix", checkpoint({ 1, 6 }, 1, 1, 0), 0 },
    { "OverBudget", checkpoint({ 5, 5, 5, 5 }, 1, 1, 0), 0 }, // 4 x 6000 > 20000
    { "NoUnits", checkpoint({}, 1, 1, 0), 0 },
    { "CoEight", checkpoint({ 1 }, 8, 1, 0), 0 },
    { "StageZero", checkpoint({ 1 }, 1, 0, 0), 0 },
    { "DifficultyThree", checkpoint({ 1 }, 1, 5, 3), 0 },
};

class CheckpointTest : public kest_test::TableTest<CheckpointCase> { };

KEST_TABLE_TEST(CheckpointTest, IsAcceptedAsTheCombatModeWillDecodeIt)
{
    std::vector<uint8_t> bytes = table_row().bytes;
    EXPECT_EQ(port_cm_checkpoint_valid(bytes.data()), table_row().valid);
    if (table_row().valid == 1) {
        bytes[0] &= 0x3F; // the present bit missing
        EXPECT_EQ(port_cm_checkpoint_valid(bytes.data()), 0);
    }
}

KEST_TABLE(Checkpoints, CheckpointTest, kest_test::table_rows(kCheckpoints), CaseName());

} // namespace
} // namespace global_progress_test
