// The battle's part of the campaign debrief: the experience bonus scale, the CO bytes with the linked-map
// fallback, the bonus kinds of each game kind, the experience withdrawn from and gained by the human players' COs
// with their ranks, and the properties and units counted into the result entries and the neutral header counters.
#include "game/campaign/co_experience.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_results.h"
#include "game/rules/battle_score.h"
#include "game/saves/save_records.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/screen_context.h"
#include "tests/game/rules/rules_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/play_records.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace battle_results_test {
namespace {

using rules_test::CaseName;

// Flag bits of a unit record: carried inside a transport.
constexpr uint8_t kCarried = 1u << 3;
// Bits of a CO slot word above the CO byte: power state 2 and a meter charge, which the CO byte leaves out.
constexpr uint32_t kSlotWordExtras = 2u << 10 | 700u << 21;

template <class Base = ::testing::Test> class ResultsFixture : public rules_test::Fixture<Base> {
protected:
    void SetUp() override
    {
        rules_test::Fixture<Base>::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_EQ(port_current_battle(), &data_02183b08) << "the tests build on the main front";
    }

    static BattleResultEntry& entry(uint32_t player) { return battle_score_state.data_022a7a9c.results[player - 1]; }
    static void put_experience(uint32_t co, uint32_t experience)
    {
        kit::poke_u32le(
            save_records_state.gPlayRecords, kit::play_co_word_at(co), kit::play_co_word(experience, 0x1A5));
    }
    static uint32_t experience(uint32_t co)
    {
        return kit::peek_u32le(save_records_state.gPlayRecords, kit::play_co_word_at(co)) & 0x7FFFF;
    }
    // The points the campaign sets before the fill: the base experience and the experience to withdraw.
    static void points(int32_t won, int32_t best_recorded)
    {
        battle_score_state.data_022a7a9c.points_won = won;
        battle_score_state.data_022a7a9c.best_recorded = best_recorded;
    }
    void war_room(uint8_t option)
    {
        this->state().rules.game_kind = kGameKindWarRoom;
        this->state().rules.war_room_option = option;
    }
    void campaign(uint16_t map, bool hard)
    {
        this->state().rules.game_kind = kGameKindCampaign;
        this->state().map_header_ptr->map_id = map;
        save_records_state.data_02290118[kCampaignProfileHardByte] = hard ? 1 : 0;
    }
    // Every experience field of one slot.
    static std::array<int32_t, 4> experience_fields(uint32_t player, uint32_t slot)
    {
        const BattleResultEntry& e = entry(player);
        return { e.rank_before[slot], e.rank_after[slot], e.experience_remainder[slot], e.experience_gained[slot] };
    }
};

using BattleResultsTest = ResultsFixture<>;

// --- The bonus scale ---------------------------------------------------------------------------------------------

struct ScaleCase {
    const char* name;
    int32_t value;
    uint32_t kind;
    int32_t want;
};

const ScaleCase kScaleCases[] = {
    { "NoBonus", 401, kBonusNone, 401 },
    { "HalfAgainDropsTheOddHalf", 401, kBonusHalf, 601 },
    { "Double", 401, kBonusDouble, 802 },
    { "DoubleAndHalf", 401, kBonusDoubleHalf, 1002 },
    { "UnknownKindKeepsTheValue", 401, 4, 401 },
    { "LargeKindKeepsTheValue", 401, 0xFFFF, 401 },
    { "NegativeHalfTowardsZero", -401, kBonusHalf, -601 },
    { "ZeroStaysZero", 0, kBonusDoubleHalf, 0 },
    { "DoubleWrapsAround", std::numeric_limits<int32_t>::max(), kBonusDouble, -2 },
    { "HalfAgainWrapsAround", std::numeric_limits<int32_t>::max(), kBonusHalf, -1073741826 },
};

class ExpBonusScaleTest : public kest_test::TableTest<ScaleCase> { };

KEST_TABLE_TEST(ExpBonusScaleTest, ScalesByTheKind)
{
    const ScaleCase& c = table_row();
    EXPECT_EQ(ExpBonus_Scale(c.value, c.kind), c.want);
}

KEST_TABLE(BattleResults, ExpBonusScaleTest, kest_test::table_rows(kScaleCases), CaseName());

// --- CO bytes ------------------------------------------------------------------------------------------------------

struct FallbackCase {
    const char* name;
    bool linked; // the main front has a linked map
    uint32_t first; // player 2's CO bytes on the main front
    uint32_t second;
    uint32_t other; // player 2's first CO byte on the other front
    uint32_t slot;
    uint32_t want;
};

const FallbackCase kFallbackCases[] = {
    { "FirstSlot", false, 0x85, 9, 12, 0, 0x85 },
    { "FirstSlotOnALinkedMap", true, 0x85, 0, 12, 0, 0x85 },
    { "SecondSlot", false, 5, 0x89, 12, 1, 0x89 },
    { "SecondSlotEmptyOnOneMap", false, 5, 0, 12, 1, 0 },
    { "SecondSlotEmptyOnALinkedMapTakesTheOtherFront", true, 5, 0, 0x8C, 1, 0x8C },
    { "SecondSlotFilledOnALinkedMap", true, 5, 9, 0x8C, 1, 9 },
    { "BothEmptyOnALinkedMap", true, 5, 0, 0, 1, 0 },
};

class CoByteFallbackTest : public ResultsFixture<kest_test::TableTest<FallbackCase>> { };

// The CO byte (bits 0..7 of the slot word) comes from the main front even while the other front is current;
// func_02001730 is the same without bit 7.
KEST_TABLE_TEST(CoByteFallbackTest, ReadsTheMainFrontAndTheLinkedFront)
{
    const FallbackCase& c = table_row();
    kit::BattleBuilder b({ "...." });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).co(2, c.first, 2).partner(2, c.second | 700u << 21);
    build(b);
    state().rules.linked_map_id = c.linked ? 77 : 0;
    data_02189cd8.players[2].co_slot[0] = c.other | kSlotWordExtras;

    EXPECT_EQ(Player_GetCoByteFallback(2, c.slot), c.want);
    EXPECT_EQ(func_02001730(2, c.slot), c.want & 0x7Fu);

    set_current_front(1);
    ASSERT_EQ(port_current_battle(), &data_02189cd8);
    EXPECT_EQ(Player_GetCoByteFallback(2, c.slot), c.want) << "with the other front current";
}

KEST_TABLE(BattleResults, CoByteFallbackTest, kest_test::table_rows(kFallbackCases), CaseName());

TEST_F(BattleResultsTest, CoByteOfNoPlayerOrNoSlotIsZero)
{
    kit::BattleBuilder b({ "...." });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).co(1, 5).partner(1, 9);
    build(b);
    state().players_ptr[0].co_slot[0] = state().players_ptr[0].co_slot[1] = 7;
    for (uint32_t player : { 0u, 5u, 255u }) {
        EXPECT_EQ(Player_GetCoByteFallback(player, 0), 0u) << "player " << player;
        EXPECT_EQ(func_02001730(player, 1), 0u) << "player " << player;
    }
    EXPECT_EQ(Player_GetCoByteFallback(1, 2), 0u);
    EXPECT_EQ(func_02001730(1, 2), 0u);
}

// --- Bonus kinds -----------------------------------------------------------------------------------------------------

struct KindCase {
    const char* name;
    uint8_t game_kind;
    uint8_t option; // the War Room option byte
    uint16_t map;
    bool hard;
    uint16_t want[4][2];
};

constexpr uint16_t kAlone = kBonusDouble;
const KindCase kKindCases[] = {
    { "WarRoomOption0", kGameKindWarRoom, 0, 1, false, { { 3, 3 }, { 3, 3 }, { 3, 3 }, { 3, 3 } } },
    { "WarRoomOption1", kGameKindWarRoom, 1, 1, false, { { 2, 2 }, { 2, 2 }, { 2, 2 }, { 2, 2 } } },
    { "WarRoomOption2", kGameKindWarRoom, 2, 1, false, { { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 } } },
    { "WarRoomOption3", kGameKindWarRoom, 3, 1, false, { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } } },
    { "WarRoomOption4TakesTheChain", kGameKindWarRoom, 4, 1, false, { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } } },
    { "WarRoomOption255TakesTheChain", kGameKindWarRoom, 255, 1, false, { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } } },
    { "SurvivalHasNoBonus", GAME_SURVIVAL, 0, 1, false, { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } } },
    { "FreeBattleTakesTheChain", kGameKindFreeBattle, 0, 1, false, { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } } },
    { "KindFourTakesTheChain", kGameKindOther, 0, 1, false, { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } } },
    { "NoBattleHasNoBonus", kGameKindNoBattle, 0, 1, false, { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } } },
    { "CampaignMap224", kGameKindCampaign, 0, 224, false, { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } } },
    { "CampaignMap231", kGameKindCampaign, 0, 231, false, { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } } },
    { "CampaignMap232DoublesForCosAlone", kGameKindCampaign, 0, 232, false,
        { { 0, 0 }, { kAlone, 0 }, { 0, 0 }, { kAlone, 0 } } },
    { "CampaignMap223DoublesForCosAlone", kGameKindCampaign, 0, 223, false,
        { { 0, 0 }, { kAlone, 0 }, { 0, 0 }, { kAlone, 0 } } },
    { "HardCampaignMap224DoublesForCosAlone", kGameKindCampaign, 0, 224, true,
        { { 0, 0 }, { kAlone, 0 }, { 0, 0 }, { kAlone, 0 } } },
    { "HardCampaignMap251", kGameKindCampaign, 3, 251, true, { { 0, 0 }, { kAlone, 0 }, { 0, 0 }, { kAlone, 0 } } },
};

class BonusKindTest : public ResultsFixture<kest_test::TableTest<KindCase>> { };

// Players 1 and 3 have a tag partner, 2 and 4 do not; 1 and 2 are human, 3 and 4 computer. The record holds stale
// kinds from an earlier battle.
KEST_TABLE_TEST(BonusKindTest, FollowsTheGameKind)
{
    const KindCase& c = table_row();
    kit::BattleBuilder b({ "...." });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).player(3, kit::kComputer, 2).player(4, kit::kComputer, 3);
    b.co(1, 1).partner(1, 2).co(2, 3).co(3, 4).partner(3, 5).co(4, 6);
    build(b);
    state().rules.game_kind = c.game_kind;
    state().rules.war_room_option = c.option;
    state().map_header_ptr->map_id = c.map;
    save_records_state.data_02290118[kCampaignProfileHardByte] = c.hard ? 1 : 0;
    for (BattleResultEntry& stale : battle_score_state.data_022a7a9c.results)
        stale.bonus_kind[0] = stale.bonus_kind[1] = kBonusDoubleHalf;

    BattleResults_Fill();
    for (uint32_t player = 1; player <= 4; ++player) {
        EXPECT_EQ(entry(player).bonus_kind[0], c.want[player - 1][0]) << "player " << player << " slot 0";
        EXPECT_EQ(entry(player).bonus_kind[1], c.want[player - 1][1]) << "player " << player << " slot 1";
    }
}

KEST_TABLE(BattleResults, BonusKindTest, kest_test::table_rows(kKindCases), CaseName());

// --- Experience ------------------------------------------------------------------------------------------------------

struct ExperienceCase {
    const char* name;
    uint8_t option; // War Room option: 3 no bonus, 2 half again, 1 double, 0 double and half
    uint32_t start; // both COs' experience before the battle
    int32_t won; // the record's points won and best recorded
    int32_t best;
    uint32_t stored; // both COs' experience afterwards
    uint16_t rank_before;
    uint16_t rank_after;
    int32_t remainder;
    int32_t gained;
};

const ExperienceCase kExperienceCases[] = {
    // Ranks and remainder count from the experience left after the withdrawal; the gain is added to that.
    { "NoBonus", 3, 5100, 950, 250, 4850, 4, 5, 850, 950 },
    { "HalfAgain", 2, 5100, 601, 201, 4799, 4, 5, 799, 901 },
    { "Double", 1, 5100, 500, 100, 4900, 4, 5, 900, 1000 },
    { "DoubleAndHalf", 0, 5100, 401, 101, 4848, 4, 5, 848, 1002 },
    { "WithdrawalStopsAtZero", 1, 300, 400, 1000, 0, 0, 0, 0, 800 },
    { "GainAfterWithdrawalCrossesARank", 1, 300, 600, 100, 100, 0, 1, 100, 1200 },
    { "NothingWithdrawnOrWon", 3, 2500, 0, 0, 2500, 2, 2, 500, 0 },
    { "JustBelowTheCap", 3, 99999, 800, 0, 99999, 99, 100, 999, 800 },
    { "HugeGainGivesTheTopRank", 3, 99999, std::numeric_limits<int32_t>::max(), 0, 99999, 99, 100, 999,
        std::numeric_limits<int32_t>::max() },
    { "AtTheCapLeftAlone", 1, 100000, 800, 300, 100000, 0, 0, 0, 0 },
    { "StoredAboveTheCapLeftAlone", 1, 0x7FFFF, 800, 300, 0x7FFFF, 0, 0, 0, 0 },
};

class ExperienceTest : public ResultsFixture<kest_test::TableTest<ExperienceCase>> { };

// Human player 3 with CO 5 (slot word with power state and meter bits) and tag partner CO 9 in the War Room.
KEST_TABLE_TEST(ExperienceTest, WithdrawsThenCountsTheGain)
{
    const ExperienceCase& c = table_row();
    kit::BattleBuilder b({ "...." });
    b.player(1, kit::kComputer, 0).player(3, kit::kHuman, 1).co(3, 5, 2).partner(3, 9);
    build(b);
    war_room(c.option);
    put_experience(5, c.start);
    put_experience(9, c.start);
    points(c.won, c.best);

    BattleResults_Fill();
    const std::array<int32_t, 4> want = { c.rank_before, c.rank_after, c.remainder, c.gained };
    for (uint32_t slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(experience_fields(3, slot), want) << "slot " << slot;
        EXPECT_EQ(entry(3).bonus_kind[slot], 3u - c.option) << "slot " << slot;
    }
    EXPECT_EQ(entry(3).co[0], 5u);
    EXPECT_EQ(entry(3).co[1], 9u);
    EXPECT_EQ(experience(5), c.stored);
    EXPECT_EQ(experience(9), c.stored);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, kit::play_co_word_at(5)) >> 19, 0x1A5u)
        << "the other bits are kept";
}

KEST_TABLE(BattleResults, ExperienceTest, kest_test::table_rows(kExperienceCases), CaseName());

// Only human players' COs change; a computer player, an absent player and an empty slot get zero fields. A CO byte
// with bit 7 addresses no CO's experience: it counts as 0 and its CO keeps its own.
TEST_F(BattleResultsTest, ExperienceOnlyForHumanPlayersCos)
{
    kit::BattleBuilder b({ "...." });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(4, kit::kHuman, 2);
    b.co(1, 5).co(2, 6).partner(2, 7).co(3, 8).co(4, 0x8A);
    build(b);
    war_room(1);
    for (uint32_t co : { 5u, 6u, 7u, 8u, 10u })
        put_experience(co, 5000);
    points(600, 100);

    BattleResults_Fill();
    const std::array<int32_t, 4> zero = { 0, 0, 0, 0 };
    EXPECT_EQ(experience_fields(1, 0), (std::array<int32_t, 4> { 4, 6, 800, 1200 }));
    EXPECT_EQ(experience(5), 4800u);
    EXPECT_EQ(experience_fields(1, 1), zero) << "no partner";
    EXPECT_EQ(entry(1).co[1], 0u);
    for (uint32_t slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(experience_fields(2, slot), zero) << "computer, slot " << slot;
        EXPECT_EQ(experience_fields(3, slot), zero) << "absent, slot " << slot;
    }
    EXPECT_EQ(experience(6), 5000u);
    EXPECT_EQ(experience(7), 5000u);
    EXPECT_EQ(experience(8), 5000u);
    EXPECT_EQ(entry(2).co[1], 7u);
    EXPECT_EQ(entry(3).co[0], 8u) << "the CO byte is recorded for every army";

    EXPECT_EQ(entry(4).co[0], 0x8Au);
    EXPECT_EQ(experience_fields(4, 0), (std::array<int32_t, 4> { 0, 1, 0, 1200 }));
    EXPECT_EQ(experience(10), 5000u) << "CO 10 behind the flagged byte";
}

// A campaign mission on linked maps: player 1's second slot is empty on the main front, so its CO gets the double
// bonus, and the second CO byte is the other front's CO, with no bonus.
TEST_F(BattleResultsTest, LinkedCampaignMissionCountsTheOtherFrontsCo)
{
    kit::BattleBuilder b({ "...." });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).co(1, 5).co(2, 6);
    build(b);
    campaign(240, false);
    state().rules.linked_map_id = 241;
    data_02189cd8.players[1].co_slot[0] = 11 | kSlotWordExtras;
    put_experience(5, 3000);
    put_experience(11, 7000);
    points(500, 100);

    BattleResults_Fill();
    EXPECT_EQ(entry(1).co[0], 5u);
    EXPECT_EQ(entry(1).co[1], 11u);
    EXPECT_EQ(entry(1).bonus_kind[0], kBonusDouble);
    EXPECT_EQ(entry(1).bonus_kind[1], kBonusNone);
    EXPECT_EQ(experience_fields(1, 0), (std::array<int32_t, 4> { 2, 3, 800, 1000 }));
    EXPECT_EQ(experience_fields(1, 1), (std::array<int32_t, 4> { 6, 7, 900, 500 }));
    EXPECT_EQ(experience(5), 2800u);
    EXPECT_EQ(experience(11), 6900u);
}

// --- Properties, units and armies ------------------------------------------------------------------------------------

// Every army's property counters of cities, bases, airports, ports and towers (headquarters and silos are not
// counted), the neutral cells into the header, units with their cargo, and the army bytes; stale counters of an
// earlier fill are replaced, the score fields of the record are left alone.
TEST_F(BattleResultsTest, CountsPropertiesAndUnitsWithCargo)
{
    //   x: 0  1  2  3  4  5
    //   0  C1 C1 B2 A1 P0 T3
    //   1  H1 C0 B0 A4 P2 X1
    //   2  C4 C5 T7 .  .  .    (owners 5 and 7: damaged attributes)
    //   3  units
    kit::BattleBuilder b({ "CCBAPT", "HCBAPX", "CCT...", "......" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).player(3, kit::kComputer, 2).player(4, kit::kComputer, 3);
    b.owner(0, 0, 1).owner(1, 0, 1).owner(2, 0, 2).owner(3, 0, 1).owner(5, 0, 3);
    b.owner(0, 1, 1).owner(3, 1, 4).owner(4, 1, 2).owner(5, 1, 1).owner(0, 2, 4);
    b.unit(1, kit::kFoot, 0, 3).unit(1, kit::kTank, 1, 3); // slots 1, 2
    b.unit(1, kit::kFoot, 1, 3).flags(kCarried).unit(1, kit::kFoot, 1, 3).flags(kCarried); // slots 3, 4 in the tank
    b.unit(2, kit::kTank, 2, 3).unit(2, kit::kCruiser, 3, 3); // slots 65, 66
    b.unit(2, kit::kFoot, 3, 3).flags(kCarried); // slot 67 in the cruiser's second slot
    b.unit(3, kit::kTank, 4, 3).unit(3, kit::kFoot, 4, 3).flags(kCarried); // slots 129, 130
    build(b);
    unit(2).cargo[0] = 3;
    unit(2).cargo[1] = 4;
    unit(66).cargo[1] = 67;
    unit(129).cargo[0] = 130;
    state().players_ptr[2].army = 9;
    state().map_grid_ptr->terrain[state().map_grid_ptr->row_starts[2] + 1] = kit::kCity | 5u << 5;
    state().map_grid_ptr->terrain[state().map_grid_ptr->row_starts[2] + 2] = kit::kTower | 7u << 5;
    std::memset(&battle_score_state.data_022a7a9c, 0x77, sizeof(battle_score_state.data_022a7a9c));
    points(0, 0);

    BattleResults_Fill();
    using Counts = std::array<uint8_t, kResultPropertyKinds>; // cities, bases, airports, ports, towers
    auto counts = [](const uint8_t* c) { return Counts { c[0], c[1], c[2], c[3], c[4] }; };
    EXPECT_EQ(counts(entry(1).properties), (Counts { 2, 0, 1, 0, 0 }));
    EXPECT_EQ(counts(entry(2).properties), (Counts { 0, 1, 0, 1, 0 }));
    EXPECT_EQ(counts(entry(3).properties), (Counts { 0, 0, 0, 0, 1 }));
    EXPECT_EQ(counts(entry(4).properties), (Counts { 1, 0, 1, 0, 0 }));
    EXPECT_EQ(counts(battle_score_state.data_022a7a9c.neutral_properties), (Counts { 1, 1, 0, 1, 0 }));
    EXPECT_EQ(entry(1).unit_count, 4u) << "a foot, a tank and its two passengers";
    EXPECT_EQ(entry(2).unit_count, 3u) << "cargo in the second slot alone";
    EXPECT_EQ(entry(3).unit_count, 2u);
    EXPECT_EQ(entry(4).unit_count, 0u);
    EXPECT_EQ(entry(1).army, 1u);
    EXPECT_EQ(entry(2).army, 9u);
    EXPECT_EQ(entry(4).army, 4u);

    EXPECT_EQ(battle_score_state.data_022a7a9c.speed, 0x77u) << "the scores are the campaign's";
    EXPECT_EQ(battle_score_state.data_022a7a9c.total, 0x7777u);
    EXPECT_EQ(battle_score_state.data_022a7a9c.points_balance, 0x77777777);

    // A second fill counts the same, not twice as much.
    BattleResults_Fill();
    EXPECT_EQ(counts(battle_score_state.data_022a7a9c.neutral_properties), (Counts { 1, 1, 0, 1, 0 }));
    EXPECT_EQ(counts(entry(1).properties), (Counts { 2, 0, 1, 0, 0 }));
    EXPECT_EQ(entry(1).unit_count, 4u);
}

} // namespace
} // namespace battle_results_test
