// CO experience in the play records: the experience bits of each CO's first word, the cap, the settings bits kept
// around it, the CO bytes that address no CO, the rank and the rank total of CO 1..27.
#include "game/campaign/co_experience.h"
#include "game/saves/save_records.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/game_records.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/play_records.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace co_experience_test {
namespace {

template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param)
{
    return param.param.name;
}

template <class Base = ::testing::Test> class CoExperienceFixture : public Base {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    static void put_word(uint32_t co, uint32_t word)
    {
        kit::poke_u32le(save_records_state.gPlayRecords, kit::play_co_word_at(co), word);
    }
    static uint32_t word(uint32_t co)
    {
        return kit::peek_u32le(save_records_state.gPlayRecords, kit::play_co_word_at(co));
    }
    static std::vector<uint8_t> records()
    {
        return { save_records_state.gPlayRecords, save_records_state.gPlayRecords + kPlayRecordsSize };
    }
};

using CoExperienceTest = CoExperienceFixture<>;

// --- Reading and storing -------------------------------------------------------------------------------------------

// The experience is bits 0..18 of the CO's own word; the settings above them and the neighbouring records do not
// leak into it.
TEST_F(CoExperienceTest, ReadsTheExperienceBitsOfTheCosOwnWord)
{
    put_word(6, kit::play_co_word(1, 0x1FFF));
    put_word(7, kit::play_co_word(45678, 0x1FFF));
    put_word(8, kit::play_co_word(2, 0x1FFF));
    EXPECT_EQ(Co_GetExperience(7), 45678u);
    EXPECT_EQ(Co_GetExperience(6), 1u);
    EXPECT_EQ(Co_GetExperience(8), 2u);
    EXPECT_EQ(Co_GetExperience(9), 0u);
    put_word(27, kit::play_co_word(99999));
    EXPECT_EQ(Co_GetExperience(27), 99999u) << "the last CO record";
    put_word(0, kit::play_co_word(321));
    EXPECT_EQ(Co_GetExperience(0), 321u) << "CO 0 has a record too";
}

struct StoreCase {
    const char* name;
    uint32_t value;
    uint32_t stored;
};

const StoreCase kStoreCases[] = {
    { "Zero", 0, 0 },
    { "BelowTheCap", 99999, 99999 },
    { "AtTheCap", 100000, 100000 },
    { "JustAboveTheCap", 100001, 100000 },
    { "AboveTheExperienceBits", 0x80000, 100000 },
    { "LargestValue", 0xFFFFFFFFu, 100000 },
};

class CoExperienceStoreTest : public CoExperienceFixture<kest_test::TableTest<StoreCase>> { };

// Storing caps the value at 100,000 and keeps the settings bits 19..31 and every other byte of the records.
KEST_TABLE_TEST(CoExperienceStoreTest, CapsTheValueAndKeepsTheOtherBits)
{
    const StoreCase& c = table_row();
    constexpr uint32_t kSettings = 0x15A5; // palette, picture, unlocked and skill-set choice bits
    put_word(12, kit::play_co_word(77777, kSettings));
    std::vector<uint8_t> want = records();
    kit::poke_u32le(want.data(), kit::play_co_word_at(12), kit::play_co_word(c.stored, kSettings));

    Co_SetExperience(12, c.value);
    EXPECT_EQ(Co_GetExperience(12), c.stored);
    EXPECT_EQ(word(12) >> 19, kSettings);
    EXPECT_EQ(records(), want) << "only CO 12's experience bits change";
}

KEST_TABLE(CoExperience, CoExperienceStoreTest, kest_test::table_rows(kStoreCases), CaseName<StoreCase>);

// --- CO bytes that address no CO -------------------------------------------------------------------------------------

struct NoCoCase {
    const char* name;
    uint32_t co;
};

const NoCoCase kNoCoCases[] = {
    { "FlagWithCo5", 0x85 },
    { "FlagAlone", 0x80 },
    { "FlagWithCo27", 0x9B },
    { "LargestByte", 0xFF },
    { "FirstIdPastTheRecords", 28 },
    { "IdOverThePlayCounters", 30 },
    { "LargestIdWithoutFlag", 127 },
    { "AboveAByte", 0x105 },
};

class CoExperienceNoCoTest : public CoExperienceFixture<kest_test::TableTest<NoCoCase>> { };

// A byte with bit 7 set, and an id 28..127 past the last CO record, read 0 and store nothing, whatever the bytes
// they would address hold.
KEST_TABLE_TEST(CoExperienceNoCoTest, ReadsZeroAndStoresNothing)
{
    const NoCoCase& c = table_row();
    for (uint32_t co = 0; co < kit::kPlayCoIds; ++co)
        put_word(co, kit::play_co_word(1000 + co, co));
    for (uint32_t at = kit::play_co_word_at(kit::kPlayCoIds); at + 4 <= kPlayRecordsSize; at += 4)
        kit::poke_u32le(save_records_state.gPlayRecords, at, 4321);
    const std::vector<uint8_t> before = records();

    EXPECT_EQ(Co_GetExperience(c.co), 0u);
    EXPECT_EQ(Co_GetRank(c.co), 0);
    Co_SetExperience(c.co, 5000);
    Co_SetExperience(c.co, 0);
    EXPECT_EQ(records(), before);
}

KEST_TABLE(CoExperience, CoExperienceNoCoTest, kest_test::table_rows(kNoCoCases), CaseName<NoCoCase>);

// --- Ranks ---------------------------------------------------------------------------------------------------------

struct RankCase {
    const char* name;
    uint32_t experience; // the experience bits as stored
    int32_t rank;
};

const RankCase kRankCases[] = {
    { "None", 0, 0 },
    { "JustBelowRank1", 999, 0 },
    { "Rank1", 1000, 1 },
    { "Rank42", 42999, 42 },
    { "JustBelowTheTop", 99999, 99 },
    { "Top", 100000, 100 },
    { "StoredAboveTheCap", 0x7FFFF, 100 },
};

class CoRankTest : public CoExperienceFixture<kest_test::TableTest<RankCase>> { };

KEST_TABLE_TEST(CoRankTest, IsTheExperienceInThousandsUpTo100)
{
    const RankCase& c = table_row();
    put_word(3, kit::play_co_word(c.experience, 0x1FFF));
    EXPECT_EQ(Co_GetRank(3), c.rank);
}

KEST_TABLE(CoExperience, CoRankTest, kest_test::table_rows(kRankCases), CaseName<RankCase>);

// The rank total is the sum of the ranks of CO 1..27 (CO 0 left out), written over the old total and nothing else.
TEST_F(CoExperienceTest, RankTotalSumsTheRanksOfCo1To27)
{
    put_word(0, kit::play_co_word(50000));
    uint32_t want = 0;
    for (uint32_t co = 1; co < kit::kPlayCoIds; ++co) {
        const uint32_t experience = co * 3700 + 999; // ranks 4, 8, 12, ..., 97, and CO 27 at the cap
        put_word(co, kit::play_co_word(experience < 100000 ? experience : 100000, co));
        want += (experience < 100000 ? experience : 100000) / 1000;
    }
    kit::poke_u32le(save_records_state.gPlayRecords, kit::kPlayCoRankTotalAt, 0xDEADBEEF);
    std::vector<uint8_t> expected = records();
    kit::poke_u32le(expected.data(), kit::kPlayCoRankTotalAt, want);

    PlayRecords_UpdateCoRankTotal();
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, kit::kPlayCoRankTotalAt), want);
    EXPECT_EQ(records(), expected) << "only the total changes";

    // Raising one CO by two ranks raises the total by two after the next update.
    Co_SetExperience(1, Co_GetExperience(1) + 2000);
    PlayRecords_UpdateCoRankTotal();
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, kit::kPlayCoRankTotalAt), want + 2);
}

TEST_F(CoExperienceTest, RankTotalOfNoExperienceIsZero)
{
    put_word(0, kit::play_co_word(100000));
    kit::poke_u32le(save_records_state.gPlayRecords, kit::kPlayCoRankTotalAt, 77);
    PlayRecords_UpdateCoRankTotal();
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, kit::kPlayCoRankTotalAt), 0u);
}

} // namespace
} // namespace co_experience_test
