#include "game/rules/battle_fronts.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/co_select.h"
#include "game/rules/play_records.h"
#include "game/rules/powers.h"
#include "game/rules/range_map.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/saves/save_records.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/pinned_values.h"
#include "rules_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/commanders_writer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace co_select_test {
namespace {

using rules_test::CaseName;

// COs of the kit's commander rules: CO 7 (kit::kBonusCo) moves units further and leads army 3; CO 4 leads army 5,
// the hostile one; every CO c takes c % 3 stars from enemy terrain.
constexpr uint32_t kAlliedCo = kit::kBonusCo;
constexpr uint32_t kHostileCo = 4;
constexpr uint32_t kPartnerCo = 5;
// Where the tests keep the tag swap counter (a pinned byte offset of gPlayRecords).
constexpr uint32_t kTagSwapsAt = 2000;

template <class Base = ::testing::Test> class CoFixture : public rules_test::Fixture<Base> {
protected:
    // Two armies on a small map: player 1 (team 0) and player 2 (team 1), a tank each.
    kit::BattleBuilder two_players(uint8_t controller1 = kit::kHuman)
    {
        kit::BattleBuilder battle(std::vector<std::string>(4, std::string(6, '.')));
        battle.player(1, controller1, 0).player(2, kit::kComputer, 1);
        battle.unit(1, kit::kTank, 0, 0).unit(2, kit::kTank, 5, 3);
        return battle;
    }
    PlayerRecord& player(uint32_t p) { return this->state().players_ptr[p]; }
};

class CoSelectTest : public CoFixture<> { };

// The commander rules the rules data of the kit loads.
const kit::CommandersBuilder& kit_cos()
{
    static const kit::RulesDataFiles files;
    return files.commanders;
}

// --- Selection ----------------------------------------------------------------------------------------------------

struct SelectCase {
    const char* name;
    uint32_t player;
    uint32_t co;
    int want;
};

const SelectCase kSelectCases[] = {
    { "NoCo", 1, 0, 1 },
    { "FirstCo", 2, 1, 1 },
    { "LastCo", 1, 27, 1 },
    { "FlagWithAnId", 1, 0x80 | 5, 1 },
    { "PlayerZero", 0, 5, 0 },
    { "PlayerPastTheCount", 3, 5, 0 },
    { "PlayerPastFour", 5, 5, 0 },
    { "IdPastTheTable", 1, 28, 0 },
    { "FlagAlone", 1, 0x80, 0 },
    { "FlagWithIdPastTheTable", 1, 0x80 | 28, 0 },
    { "ValuePastAByte", 1, 0x105, 0 },
};

class CoSelectCaseTest : public CoFixture<kest_test::TableTest<SelectCase>> { };

// A refused selection changes nothing at all.
KEST_TABLE_TEST(CoSelectCaseTest, SelectionAcceptsOnlyValidPlayersAndCos)
{
    const SelectCase& c = table_row();
    build(two_players().co(1, 9).co(2, 3));
    const BattleState before = state();
    EXPECT_EQ(port_co_select(c.player, c.co), c.want);
    if (c.want == 1) {
        EXPECT_EQ(player(c.player).co_slot[0], c.co);
        EXPECT_EQ(player(c.player).co_slot[1], 0u);
    } else {
        EXPECT_EQ(std::memcmp(&before, &state(), sizeof(BattleState)), 0) << "a refused selection changed the state";
    }
}

KEST_TABLE(CoSelect, CoSelectCaseTest, kest_test::table_rows(kSelectCases), CaseName());

struct PairCase {
    const char* name;
    uint32_t co;
    uint32_t partner;
    int want;
};

const PairCase kPairCases[] = {
    { "Pair", 7, 5, 1 },
    { "PairWithFlags", 0x80 | 7, 0x80 | 5, 1 },
    { "NoPartner", 7, 0, 0 },
    { "PartnerFlagAlone", 7, 0x80, 0 },
    { "PartnerIsTheCo", 7, 7, 0 },
    { "PartnerWithoutCo", 0, 5, 0 },
    { "PartnerPastTheTable", 7, 28, 0 },
    { "PartnerPastAByte", 7, 0x105, 0 },
    { "CoFlagAlone", 0x80, 5, 0 },
};

class CoPairTest : public CoFixture<kest_test::TableTest<PairCase>> { };

KEST_TABLE_TEST(CoPairTest, PairsNeedTwoDifferentCos)
{
    const PairCase& c = table_row();
    build(two_players());
    const BattleState before = state();
    EXPECT_EQ(port_co_set_pair(1, c.co, c.partner), c.want);
    if (c.want == 1) {
        EXPECT_EQ(player(1).co_slot[0], c.co);
        EXPECT_EQ(player(1).co_slot[1], c.partner);
    } else {
        EXPECT_EQ(std::memcmp(&before, &state(), sizeof(BattleState)), 0) << "a refused pair changed the state";
    }
}

KEST_TABLE(CoSelect, CoPairTest, kest_test::table_rows(kPairCases), CaseName());

struct AssignCase {
    const char* name;
    uint32_t co;
    uint32_t partner;
    int want;
    uint32_t slot2; // CO slot 2 after a taken choice
};

// The callers' form, partner 0 meaning none: the CO alone, a pair, and a partner byte 128 refused like the pair's.
const AssignCase kAssignCases[] = {
    { "NoPartnerIsASingleCo", 7, 0, 1, 0 },
    { "Pair", 7, 5, 1, 5 },
    { "PartnerFlagAloneIsRefused", 7, 0x80, 0, 0 },
    { "PartnerIsTheCoIsRefused", 7, 7, 0, 0 },
};

class CoAssignTest : public CoFixture<kest_test::TableTest<AssignCase>> { };

KEST_TABLE_TEST(CoAssignTest, PartnerZeroGivesTheCoAlone)
{
    const AssignCase& c = table_row();
    build(two_players().co(1, 9, 2).partner(1, 3));
    const BattleState before = state();
    EXPECT_EQ(port_co_assign(1, c.co, c.partner), c.want);
    if (c.want == 1) {
        EXPECT_EQ(player(1).co_slot[0], c.co);
        EXPECT_EQ(player(1).co_slot[1], c.slot2);
    } else {
        EXPECT_EQ(std::memcmp(&before, &state(), sizeof(BattleState)), 0) << "a refused choice changed the state";
    }
}

KEST_TABLE(CoSelect, CoAssignTest, kest_test::table_rows(kAssignCases), CaseName());

// Setting COs starts both slots afresh: meters, uses, power state and notices 0, no equipped skills, no bonuses, no
// tag state; the colour slot follows the CO's colour byte (the player number without a CO).
TEST_F(CoSelectTest, SettingCosStartsThePlayerAfresh)
{
    build(two_players().co(1, 9, 2).partner(1, 3));
    PlayerRecord& record = player(1);
    record.co_slot[0] |= 1500u << 21 | 3u << 14 | 2u << 8;
    record.co_slot[1] |= 700u << 21;
    record.power_used = 2;
    record.firepower_bonus = 30;
    record.defence_bonus = -20;
    std::memset(powers_state.data_022a72c8[1], 0xFF, sizeof(powers_state.data_022a72c8[1]));
    state().rules.power_meters_on = 0;
    units_state.port_player_ui_dirty = 0;

    ASSERT_EQ(port_co_set_pair(1, 11, 6), 1);
    EXPECT_EQ(record.co_slot[0], 11u);
    EXPECT_EQ(record.co_slot[1], 6u);
    EXPECT_EQ(record.colour_slot, 4) << "the kit's colour byte of CO 11 ((11 + 2) % 5 = 3), plus 1";
    EXPECT_EQ(record.power_used, 0);
    EXPECT_EQ(record.firepower_bonus, 0);
    EXPECT_EQ(record.defence_bonus, 0);
    for (uint8_t byte : powers_state.data_022a72c8[1])
        EXPECT_EQ(byte, 0);
    EXPECT_EQ(state().rules.power_meters_on, 1);
    EXPECT_EQ(units_state.port_player_ui_dirty, 1);

    ASSERT_EQ(port_co_select(2, 0), 1);
    EXPECT_EQ(player(2).colour_slot, 2) << "without a CO the colour slot is the player number";
}

// No CO anywhere turns the CO effects off, so every modifier is neutral; one player with a CO turns them on for
// everybody. Each selection rebuilds what depends on the COs (movement bonus, enemy terrain stars).
TEST_F(CoSelectTest, CoEffectsFollowWhetherAnyPlayerHasACo)
{
    build(two_players());
    const int32_t tank_moves = kit::rules_unit_types()[kit::kTank].movement;
    ASSERT_EQ(port_co_select(1, 0), 1);
    ASSERT_EQ(port_co_select(2, 0), 1);
    EXPECT_EQ(state().rules.co_effects_on, 0);

    ASSERT_EQ(port_co_select(1, kAlliedCo), 1);
    EXPECT_EQ(state().rules.co_effects_on, 1);
    // The tank is of category 1 and combat class 7: both of CO 7's records add movement.
    EXPECT_EQ(GetUnitMovement(1, kit::kTank), tank_moves + kit::kBonusCoMove + kit::kBonusCoClassMove);
    EXPECT_EQ(player(2).terrain_star_change, -10); // CO 7 takes 7 % 3 = 1 star, 10 each

    ASSERT_EQ(port_co_select(1, 0), 1);
    ASSERT_EQ(port_co_select(2, kPartnerCo), 1);
    EXPECT_EQ(state().rules.co_effects_on, 1);
    EXPECT_EQ(GetUnitMovement(1, kit::kTank), tank_moves);
    EXPECT_EQ(player(1).terrain_star_change, -20); // CO 5 takes 5 % 3 = 2 stars
    EXPECT_EQ(player(2).terrain_star_change, 0);

    ASSERT_EQ(port_co_select(2, 0), 1);
    EXPECT_EQ(state().rules.co_effects_on, 0);
}

TEST_F(CoSelectTest, SelectionAfterAFaultAnswersFailure)
{
    build(two_players());
    port_task_fault("an earlier fault");
    EXPECT_EQ(port_co_select(1, 3), 0);
    EXPECT_EQ(player(1).co_slot[0], 3u) << "the CO is set; the fault is reported";
}

// --- Tag swap -------------------------------------------------------------------------------------------------------

// The meter (bits 21-31) and the CO id (bits 0-6) of a CO slot word.
uint32_t meter(uint32_t word)
{
    return word >> 21;
}
uint32_t co_of(uint32_t word)
{
    return word & 0x7Fu;
}

// A plain tag swap: the two CO slots change places with their meters and use counts, the equipped skill halves go
// with them, the CO effects are rebuilt for the new commanding CO, a human's swap is counted, and the turn ends.
TEST_F(CoSelectTest, PlainSwapCarriesMetersRefreshesEffectsAndEndsTheTurn)
{
    build(two_players().co(1, kAlliedCo).partner(1, kPartnerCo).co(2, 3));
    ASSERT_TRUE(port_pin_set("play_records.tag_swaps", std::to_string(kTagSwapsAt)));
    PlayerRecord& record = player(1);
    record.co_slot[0] |= 900u << 21 | 2u << 14;
    record.co_slot[1] |= 450u << 21 | 1u << 14;
    powers_state.data_022a72c8[1][0] = 0x01; // skill 1 equipped for the commanding CO
    powers_state.data_022a72c8[1][16] = 0x02; // skill 2 for the partner
    port_co_refresh();
    const int32_t tank_moves = kit::rules_unit_types()[kit::kTank].movement;
    ASSERT_EQ(GetUnitMovement(1, kit::kTank), tank_moves + kit::kBonusCoMove + kit::kBonusCoClassMove);
    ASSERT_EQ(player(2).terrain_star_change, -10 * static_cast<int32_t>(kAlliedCo % 3));
    ASSERT_EQ(port_co_can_swap(), 1);

    EXPECT_EQ(port_co_swap(), 1);
    EXPECT_EQ(co_of(record.co_slot[0]), kPartnerCo);
    EXPECT_EQ(meter(record.co_slot[0]), 450u);
    EXPECT_EQ(Player_GetPowerUses(1, 0), 1u);
    EXPECT_EQ(co_of(record.co_slot[1]), kAlliedCo);
    EXPECT_EQ(meter(record.co_slot[1]), 900u);
    EXPECT_EQ(Player_GetPowerUses(1, 1), 2u);
    EXPECT_EQ(powers_state.data_022a72c8[1][0], 0x02);
    EXPECT_EQ(powers_state.data_022a72c8[1][16], 0x01);
    EXPECT_EQ(GetUnitMovement(1, kit::kTank), tank_moves) << "CO 5 moves nothing further";
    EXPECT_EQ(player(2).terrain_star_change, -20); // CO 5 takes 5 % 3 = 2 stars
    EXPECT_EQ(PlayRecords_Read(kTagSwapsAt), 1u);
    EXPECT_EQ(units_state.port_player_ui_dirty, 1);
    EXPECT_EQ(state().current_player, 2) << "a plain swap ends the turn";
}

TEST_F(CoSelectTest, SwapCounterStopsAt999999)
{
    build(two_players().co(1, kAlliedCo).partner(1, kPartnerCo));
    ASSERT_TRUE(port_pin_set("play_records.tag_swaps", std::to_string(kTagSwapsAt)));
    PlayRecords_Write(kTagSwapsAt, 999998);
    ASSERT_EQ(port_co_swap(), 1);
    EXPECT_EQ(PlayRecords_Read(kTagSwapsAt), 999999u);
    state().current_player = 1;
    ASSERT_EQ(port_co_swap(), 1);
    EXPECT_EQ(PlayRecords_Read(kTagSwapsAt), 999999u);
}

// During a tag power (power-used field 1) the swap hands over to the partner: the running power ends, the partner
// becomes the commanding CO, every unit may act again and the partner's super power starts; the turn goes on. A
// second swap in the same tag power is refused.
TEST_F(CoSelectTest, SwapDuringATagPowerStartsThePartnersSuperPower)
{
    build(two_players().co(1, kAlliedCo, 2).partner(1, kPartnerCo).co(2, 3));
    state().rules.power_meters_on = 1;
    PlayerRecord& record = player(1);
    record.power_used = 1;
    record.firepower_bonus = 20;
    record.co_slot[1] |= 2047u << 21;
    UnitRecord& tank = unit(1);
    tank.flags = 1u << 0 | 1u << 6;

    EXPECT_EQ(port_co_swap(), 1);
    EXPECT_EQ(record.power_used, 2);
    EXPECT_EQ(co_of(record.co_slot[0]), kPartnerCo);
    EXPECT_EQ(Player_GetPowerState(1), 2u) << "the partner's super power runs";
    EXPECT_EQ((record.co_slot[1] >> 10) & 3u, 0u) << "the first CO's power ended";
    EXPECT_EQ(Player_GetPowerUses(1, 0), 1u);
    EXPECT_LT(meter(record.co_slot[0]), 2047u) << "the super power was paid for";
    EXPECT_EQ(tank.flags, 0) << "units may act again";
    EXPECT_EQ(state().current_player, 1) << "the turn goes on";
    EXPECT_EQ(fault(), "") << "the partner's super power ran through its bound function";

    const BattleState before = state();
    EXPECT_EQ(port_co_can_swap(), 0);
    EXPECT_EQ(port_co_swap(), 0);
    EXPECT_EQ(port_co_swap_ai(), 0);
    EXPECT_EQ(std::memcmp(&before, &state(), sizeof(BattleState)), 0);
}

TEST_F(CoSelectTest, ComputerSwapsDoNotEndTheTurnOrCount)
{
    build(two_players(kit::kComputer).co(1, kAlliedCo).partner(1, kPartnerCo));
    state().rules.power_meters_on = 1;
    ASSERT_TRUE(port_pin_set("play_records.tag_swaps", std::to_string(kTagSwapsAt)));
    EXPECT_EQ(port_co_swap_ai(), 1);
    EXPECT_EQ(co_of(player(1).co_slot[0]), kPartnerCo);
    EXPECT_EQ(state().current_player, 1);
    EXPECT_EQ(PlayRecords_Read(kTagSwapsAt), 0u);

    player(1).power_used = 1;
    player(1).co_slot[1] |= 2047u << 21;
    unit(1).flags = 1;
    EXPECT_EQ(port_co_swap_ai(), 1);
    EXPECT_EQ(player(1).power_used, 2);
    EXPECT_EQ(co_of(player(1).co_slot[0]), kAlliedCo);
    EXPECT_EQ(Player_GetPowerState(1), 2u);
    EXPECT_EQ(unit(1).flags, 0);
    EXPECT_EQ(PlayRecords_Read(kTagSwapsAt), 0u);
}

enum class SwapSetup {
    Allowed,
    DuringTagPower,
    NoPartner,
    AfterHandOver,
    MatchDecided,
    TwoFront,
    LinkedMap,
    PastCount
};

struct CanSwapCase {
    const char* name;
    SwapSetup setup;
    int want;
};

const CanSwapCase kCanSwapCases[] = {
    { "Allowed", SwapSetup::Allowed, 1 },
    { "DuringTagPower", SwapSetup::DuringTagPower, 1 },
    { "NoPartner", SwapSetup::NoPartner, 0 },
    { "AfterHandOver", SwapSetup::AfterHandOver, 0 },
    { "MatchDecided", SwapSetup::MatchDecided, 0 },
    { "TwoFrontBattleWithTheOtherFrontOpen", SwapSetup::TwoFront, 0 },
    { "LinkedMapWithTheOtherFrontOpen", SwapSetup::LinkedMap, 0 },
    { "CurrentPlayerPastTheCount", SwapSetup::PastCount, 0 },
};

class CanSwapTest : public CoFixture<kest_test::TableTest<CanSwapCase>> { };

KEST_TABLE_TEST(CanSwapTest, SwapRules)
{
    const CanSwapCase& c = table_row();
    build(two_players().co(1, kAlliedCo).partner(1, kPartnerCo));
    switch (c.setup) {
    case SwapSetup::Allowed: break;
    case SwapSetup::DuringTagPower: player(1).power_used = 1; break;
    case SwapSetup::NoPartner: player(1).co_slot[1] = 0; break;
    case SwapSetup::AfterHandOver: player(1).power_used = 2; break;
    case SwapSetup::MatchDecided: victory_state.matches[0].finished = 1; break;
    case SwapSetup::TwoFront: state().rules.two_front = 1; break;
    case SwapSetup::LinkedMap: state().rules.linked_map_id = 12; break;
    case SwapSetup::PastCount: state().current_player = 3; break;
    }
    EXPECT_EQ(port_co_can_swap(), c.want);
    if (c.want == 0) {
        const BattleState before = state();
        EXPECT_EQ(port_co_swap(), 0);
        EXPECT_EQ(port_co_swap_ai(), 0);
        EXPECT_EQ(std::memcmp(&before, &state(), sizeof(BattleState)), 0);
    }
}

KEST_TABLE(CoSelect, CanSwapTest, kest_test::table_rows(kCanSwapCases), CaseName());

// --- Music ------------------------------------------------------------------------------------------------------

struct MusicCase {
    const char* name;
    uint8_t music;
    uint32_t co;
    uint32_t power_state;
    uint32_t partner;
    uint8_t power_used;
    uint8_t game_kind;
    uint16_t map_id;
    uint8_t controller;
    int32_t want; // 0: the theme of the commanding CO
};

const MusicCase kMusicCases[] = {
    { "MusicOff", 0, kAlliedCo, 1, 0, 0, kGameKindFreeBattle, 1, kit::kHuman, -1 },
    { "Theme", 1, kAlliedCo, 0, 0, 0, kGameKindFreeBattle, 1, kit::kHuman, 0 },
    { "ThemeOfTheHostileArmy", 1, kHostileCo, 0, 0, 0, kGameKindFreeBattle, 1, kit::kHuman, 0 },
    { "CoPowerAllied", 1, kAlliedCo, 1, 0, 0, kGameKindFreeBattle, 1, kit::kHuman, 29 },
    { "CoPowerHostile", 1, kHostileCo, 1, 0, 0, kGameKindFreeBattle, 1, kit::kHuman, 28 },
    { "SuperPowerAllied", 1, kAlliedCo, 2, 0, 0, kGameKindFreeBattle, 1, kit::kHuman, 31 },
    { "SuperPowerHostile", 1, kHostileCo, 2, 0, 0, kGameKindFreeBattle, 1, kit::kComputer, 32 },
    { "SuperPowerWithAPartner", 1, kAlliedCo, 2, kPartnerCo, 0, kGameKindFreeBattle, 1, kit::kHuman, 31 },
    { "TagPowerAllied", 1, kAlliedCo, 2, kPartnerCo, 1, kGameKindFreeBattle, 1, kit::kHuman, 46 },
    { "TagPowerSecondHalfHostile", 1, kHostileCo, 2, kPartnerCo, 2, kGameKindFreeBattle, 1, kit::kHuman, 47 },
    { "TagStateWithoutPartner", 1, kAlliedCo, 2, 0, 1, kGameKindFreeBattle, 1, kit::kHuman, 31 },
    { "CampaignAlliedMap", 1, kHostileCo, 1, 0, 0, kGameKindCampaign, 234, kit::kComputer, 29 },
    { "CampaignHumanArmy", 1, kHostileCo, 1, 0, 0, kGameKindCampaign, 230, kit::kHuman, 29 },
    { "CampaignComputerArmy", 1, kAlliedCo, 1, 0, 0, kGameKindCampaign, 230, kit::kComputer, 28 },
};

class BattleMusicTest : public CoFixture<kest_test::TableTest<MusicCase>> { };

KEST_TABLE_TEST(BattleMusicTest, TrackOfTheCurrentPlayer)
{
    const MusicCase& c = table_row();
    build(two_players(c.controller).co(1, c.co, c.power_state).partner(1, c.partner));
    state().rules.battle_music = c.music;
    state().rules.game_kind = c.game_kind;
    state().map_header_ptr->map_id = c.map_id;
    player(1).power_used = c.power_used;
    const int32_t want = c.want == 0 ? kit_cos().co_u16_at(c.co, 20) : c.want;
    EXPECT_EQ(port_battle_music(), want);
    EXPECT_EQ(Player_GetCoThemeSong(1), kit_cos().co_u16_at(c.co, 20));
}

KEST_TABLE(CoSelect, BattleMusicTest, kest_test::table_rows(kMusicCases), CaseName());

TEST_F(CoSelectTest, AlliedNationsReadTheFrontsPrimaryContext)
{
    build(two_players().co(1, kHostileCo).co(2, kHostileCo));
    state().rules.game_kind = kGameKindCampaign;
    state().map_header_ptr->map_id = 236;
    EXPECT_EQ(Player_IsAlliedNations(2), 1);
    state().map_header_ptr->map_id = 235;
    EXPECT_EQ(Player_IsAlliedNations(2), 0);
    EXPECT_EQ(Player_IsAlliedNations(1), 1);
    state().rules.game_kind = kGameKindFreeBattle;
    EXPECT_EQ(Player_IsAlliedNations(2), 0) << "CO 4 leads army 5 outside the campaign";

    // Addressing front 0's record as front 1 of the second screen's context: the game kind and map id come from
    // the main context's front 1 (a campaign map whose armies are all allied), the player from the record addressed;
    // the current contexts are restored.
    data_02189cd8.rules.game_kind = kGameKindCampaign;
    data_02189cd8.map_header_ptr->map_id = 224;
    ScreenContext* primary = current_context();
    GraphicsContext* primary_gfx = screen_contexts.data_027c0280;
    Screen_SetCurrentBoth(&screen_contexts.secondary_screen);
    set_current_front(1);
    ASSERT_EQ(port_current_battle(), &data_02183b08);
    EXPECT_EQ(Player_IsAlliedNations(2), 1);
    EXPECT_EQ(current_context(), &screen_contexts.secondary_screen);
    EXPECT_EQ(screen_contexts.data_027c0280, &screen_contexts.secondary_graphics);
    Screen_SetCurrentBoth(primary);
    screen_contexts.data_027c0280 = primary_gfx;
    set_current_front(0);
    EXPECT_EQ(Player_GetCoThemeSong(0), 0u);
    EXPECT_EQ(Player_IsAlliedNations(5), 0);
}

// --- Per-CO questions ---------------------------------------------------------------------------------------------

TEST_F(CoSelectTest, SavedVariantsComeFromTheLastByteOfEachCoRecord)
{
    build(two_players());
    struct Saved {
        uint32_t co;
        uint8_t last_byte;
        uint32_t picture, palette;
    };
    for (Saved s :
        { Saved { 0, 0x40, 1, 0 }, Saved { 1, 0x38, 0, 7 }, Saved { 13, 0x7F, 1, 7 }, Saved { 27, 0xA8, 0, 5 } }) {
        save_records_state.gPlayRecords[32 + 28 * s.co + 27] = s.last_byte;
        EXPECT_EQ(Co_GetSavedPictureVariant(s.co), s.picture) << "CO " << s.co;
        EXPECT_EQ(Co_GetSavedPaletteVariant(s.co), s.palette) << "CO " << s.co;
    }
    EXPECT_EQ(Co_GetSavedPictureVariant(28), 0u);
    EXPECT_EQ(Co_GetSavedPaletteVariant(28), 0u);
}

// Win quote `index` (0..2) of a CO in the kit's data: the u32 at record offset 40 + 4 x index.
int32_t kit_quote(uint32_t co, uint32_t index)
{
    return static_cast<int32_t>(kit_cos().co_u32_at(co, 40 + 4 * index));
}

// The quote is the drawn number's remainder by 3; the generator steps s -> ((4s + 3)(4s + 2) mod 2^32) / 4.
TEST_F(CoSelectTest, WinQuotesDrawOneRandomNumber)
{
    build(two_players());
    struct Draw {
        uint32_t seed, drawn, quote;
    };
    for (const Draw& d : { Draw { 0u, 1u, 1u }, // 3 x 2 / 4 = 1
             Draw { 1u, 10u, 1u }, // 7 x 6 / 4 = 10
             Draw { 12345u, 609657826u, 1u }, Draw { 0x3FFFFFFFu, 0u, 0u } }) { // (-1) x (-2) = 2, / 4 = 0
        Rng_SetState(d.seed);
        EXPECT_EQ(Co_PickWinQuote(9), kit_quote(9, d.quote)) << d.seed;
        EXPECT_EQ(hw_rng.gRngState, d.drawn);
    }
    Rng_SetState(5);
    EXPECT_EQ(Co_PickWinQuote(40), 0) << "an id without a row";
    EXPECT_EQ(hw_rng.gRngState, 126u) << "the draw happens anyway: 23 x 22 / 4";
}

// The i32 entry `entry` of CO co's tag record with a partner, found through the kit's tag entries (record offset
// 108: three {u16 partner, u16 stars, u32 address}) and its block.
int32_t kit_tag_entry(uint32_t co, uint32_t partner, uint32_t entry)
{
    const kit::CommandersBuilder& cos = kit_cos();
    for (uint32_t e = 0; e < 3; ++e) {
        if (cos.co_u16_at(co, 108 + 8 * e) != partner)
            continue;
        const uint32_t address = cos.co_u32_at(co, 112 + 8 * e);
        for (uint32_t block = 0; block < kit::CommandersBuilder::kBlocks; ++block) {
            if (kit::CommandersBuilder::block_address(block) != address)
                continue;
            kit::Bytes bytes = cos.block(block);
            const uint8_t* at = bytes.data() + 4 * entry;
            return static_cast<int32_t>(at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24);
        }
    }
    ADD_FAILURE() << "the kit gives CO " << co << " no tag record with " << partner;
    return 0;
}

TEST_F(CoSelectTest, PairWinQuotes)
{
    build(two_players());
    const uint32_t co = 3;
    const uint32_t partner = kit_cos().co_u16_at(co, 108 + 8 * 1); // the partner of the second tag entry
    Rng_SetState(99);
    EXPECT_EQ(Co_GetPairWinQuote(co, partner, 0, 0), kit_tag_entry(co, partner, 0));
    EXPECT_EQ(Co_GetPairWinQuote(co, partner, 1, 0), kit_tag_entry(co, partner, 1));
    EXPECT_EQ(Co_GetPairWinQuote(co, partner, 1, 3), kit_tag_entry(co, partner, 3));
    EXPECT_EQ(Co_GetPairWinQuote(co, partner, 0, 6), kit_tag_entry(co, partner, 0));
    EXPECT_EQ(hw_rng.gRngState, 99u) << "a tag record's quote draws nothing";
    EXPECT_EQ(Co_GetPairWinQuote(co, partner, 5, 1), 0) << "entry 7 lies past the 20-byte record";

    const uint32_t stranger = 20; // not among CO 3's tag partners
    // From 99 the generator draws 39700, 935849381, 996890014: quotes 1, 2 and 1.
    EXPECT_EQ(Co_GetPairWinQuote(co, stranger, 1, 0), kit_quote(stranger, 1));
    EXPECT_EQ(Co_GetPairWinQuote(co, stranger, 0, 0), kit_quote(co, 2));
    EXPECT_EQ(Co_GetPairWinQuote(co, 0, 1, 0), kit_quote(co, 1));
}

} // namespace
} // namespace co_select_test
