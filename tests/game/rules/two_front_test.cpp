// Two-front battles: the alternation of the fronts by days, the shown front, the merge of front 1 into front 0 and
// the transfers of units with their cargo, on two generated two-player maps linked as two fronts.
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/play_records.h"
#include "game/rules/powers.h"
#include "game/rules/two_front.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/two_front_builder.h"
#include "turn_fixture.h"

#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

namespace two_front_test {
namespace {

using rules_test::CaseName;

constexpr uint8_t kActed = 1u << 0;
constexpr uint8_t kCarried = 1u << 3;
constexpr uint8_t kHasCargo = 1u << 4;
constexpr uint8_t kCarrier = kit::kCopter; // the unit that carries in these tests (no transport rule is asked)

// The CO word of a slot: id, uses 0, meter charge in bits 21-31.
constexpr uint32_t co_word(uint32_t co, uint32_t meter)
{
    return co | meter << 21;
}

template <class Base = ::testing::Test> class TwoFrontFixture : public turn_test::Fixture<Base> {
protected:
    void SetUp() override
    {
        turn_test::Fixture<Base>::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        // The rules call the computer player's unit-mark reset through their hooks, as the game binds it.
        rules_hooks().MapUnit_ResetAiState = MapUnit_ResetAiState;
        rules_hooks().Player_ResetUnitsAiState = Player_ResetUnitsAiState;
    }

    // Binds the turn data and lays out the two fronts.
    void link(const kit::TurnData& data, const kit::BattleBuilder& front0, const kit::BattleBuilder& front1)
    {
        ASSERT_TRUE(data.bind()) << "the turn data did not bind";
        kit::build_linked_fronts(front0, front1);
    }
    BattleState& front(uint32_t f) { return kit::linked_front(f); }
    // (shown front, day of the shown front, current player)
    std::tuple<uint32_t, uint32_t, uint32_t> where()
    {
        const BattleState& shown = *port_current_battle();
        return { current_front(), shown.day, shown.current_player };
    }
};

using TwoFrontTest = TwoFrontFixture<>;

// Players 1 and 2, both human, each with a unit on each front.
kit::BattleBuilder battle_front(uint8_t extra_type = kit::kTank)
{
    kit::BattleBuilder b({ "HB....", "......", "....BH" });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
    b.owner(0, 0, 1).owner(1, 0, 1).owner(4, 2, 2).owner(5, 2, 2);
    b.unit(1, extra_type, 2, 0).unit(2, kit::kTank, 3, 2);
    return b;
}

// --- Alternation ---------------------------------------------------------------------------------------------------

// Front 0 plays a whole day (players 1 and 2), then front 1 plays the same day, then front 0 plays the next day: the
// shown front follows the front that plays.
TEST_F(TwoFrontTest, FrontsAlternateByDays)
{
    link(kit::TurnData(), battle_front(), battle_front());
    ASSERT_EQ(port_two_front_begin(), 1) << fault();
    EXPECT_EQ(port_two_front_active(), 1);
    EXPECT_EQ(port_current_battle(), &front(0));

    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> seen { where() };
    for (int turn = 0; turn < 6; ++turn) {
        EXPECT_EQ(port_two_front_can_act(), 1);
        EXPECT_EQ(port_two_front_other_open(), 1);
        ASSERT_EQ(port_turn_end(), 1) << "turn " << turn << ": " << fault();
        seen.push_back(where());
    }
    using T = std::tuple<uint32_t, uint32_t, uint32_t>;
    EXPECT_EQ(seen,
        (std::vector<T> {
            T { 0, 1, 1 }, T { 0, 1, 2 }, T { 1, 1, 1 }, T { 1, 1, 2 }, T { 0, 2, 1 }, T { 0, 2, 2 }, T { 1, 2, 1 } }));
    // Front 1 plays day 2 while front 0 already counts day 3.
    EXPECT_EQ(front(0).day, 3);
    EXPECT_EQ(front(1).day, 2);
    EXPECT_EQ(front(0).current_player, 1) << "both fronts share the current player";
    EXPECT_EQ(port_current_battle(), &front(1));
    EXPECT_EQ(port_two_front_current(), 1u);
}

// The shown front changes with the turn: front 0 may not act while front 1 plays, and the view cannot show it as
// the playing front.
TEST_F(TwoFrontTest, OnlyTheFrontToPlayMayActOrBeFocused)
{
    link(kit::TurnData(), battle_front(), battle_front());
    ASSERT_EQ(port_two_front_begin(), 1) << fault();
    units_state.port_player_ui_dirty = 0;

    EXPECT_EQ(port_two_front_focus(1), 0) << "front 1 waits for front 0's day";
    EXPECT_EQ(current_front(), 0u) << "the previous front is shown again";
    EXPECT_EQ(port_two_front_focus(0), 1);
    EXPECT_EQ(units_state.port_player_ui_dirty, 1) << "showing a front refreshes the title";

    ASSERT_EQ(port_turn_end(), 1);
    ASSERT_EQ(port_turn_end(), 1);
    ASSERT_EQ(current_front(), 1u) << "the turn change moved play to front 1";
    EXPECT_EQ(port_two_front_focus(0), 0);
    EXPECT_EQ(current_front(), 1u);
    EXPECT_EQ(port_two_front_focus(1), 1);

    // Front 0 itself, made current through the pair while front 1 plays, may not act.
    ScreenContext* saved = current_context();
    Screen_SetCurrentBoth(screen_contexts.data_027c0288[1]);
    ASSERT_EQ(port_current_battle(), &front(0));
    EXPECT_EQ(Map_IsThisMapsTurn(), 0);
    EXPECT_EQ(port_two_front_can_act(), 0);
    EXPECT_EQ(turn_end_commit(0), 0) << "front 0 cannot end a turn out of order";
    Screen_SetCurrentBoth(saved);
}

struct FocusCase {
    const char* name;
    void (*arrange)();
    uint32_t front;
};

const FocusCase kFocusCases[] = {
    { "MenuOpen", [] { rules_hooks().port_menu_active = [] { return 1; }; }, 0 },
    { "UnitWalking", [] { rules_hooks().port_battle_motion_active = [] { return 1; }; }, 0 },
    { "CameraMoving", [] { rules_hooks().port_camera_busy = [] { return int32_t { 1 }; }; }, 0 },
    { "ServicesShown", [] { rules_hooks().PortRetailAi_DailyPending = [] { return 1; }; }, 0 },
    { "BattleDecided", [] { victory_state.matches[0].finished = 1; }, 0 },
    { "NoSuchFront", [] {}, 2 },
    { "NoTwoFrontBattle", [] { port_two_front_reset(); }, 0 },
};

class FocusRefusalTest : public TwoFrontFixture<kest_test::TableTest<FocusCase>> { };

// A refused focus answers 0 and changes nothing, also for the front that is to play.
KEST_TABLE_TEST(FocusRefusalTest, ShowsNothingElse)
{
    link(kit::TurnData(), battle_front(), battle_front());
    ASSERT_EQ(port_two_front_begin(), 1) << fault();
    table_row().arrange();
    units_state.port_player_ui_dirty = 0;
    EXPECT_EQ(port_two_front_focus(table_row().front), 0);
    EXPECT_EQ(current_front(), 0u);
    EXPECT_EQ(units_state.port_player_ui_dirty, 0);
}

KEST_TABLE(TwoFront, FocusRefusalTest, kest_test::table_rows(kFocusCases), CaseName());

struct BeginCase {
    const char* name;
    void (*arrange)(BattleState& other);
};

const BeginCase kBeginCases[] = {
    { "WithoutTheTwoFrontFlag", [](BattleState& s) { s.rules.two_front = 0; } },
    { "WithoutALink", [](BattleState& s) { s.rules.linked_map_id = 0; } },
    { "AlreadyFinished", [](BattleState& s) { s.map_header_ptr->front_finished = 1; } },
    { "WithOnePlayer", [](BattleState& s) { s.map_header_ptr->player_count = 1; } },
};

class BeginRefusalTest : public TwoFrontFixture<kest_test::TableTest<BeginCase>> { };

// A front 1 that cannot start leaves the battle inactive with the remembered front shown again.
KEST_TABLE_TEST(BeginRefusalTest, KeepsTheShownFront)
{
    link(kit::TurnData(), battle_front(), battle_front());
    table_row().arrange(front(1));
    set_current_front(1);
    EXPECT_EQ(port_two_front_begin(), 0);
    EXPECT_EQ(port_two_front_active(), 0);
    EXPECT_EQ(current_front(), 1u);
    EXPECT_EQ(port_current_battle(), &front(1));
}

KEST_TABLE(TwoFront, BeginRefusalTest, kest_test::table_rows(kBeginCases), CaseName());

// Players beyond the map's player count lose their controller on both fronts; both fronts start at day 1 with
// player 1.
TEST_F(TwoFrontTest, BeginStartsBothFronts)
{
    kit::BattleBuilder main = battle_front();
    kit::BattleBuilder other = battle_front();
    link(kit::TurnData(), main, other);
    for (uint32_t f = 0; f < 2; ++f) {
        front(f).day = 7;
        front(f).current_player = 2;
        front(f).players_ptr[3].controller = kit::kComputer;
    }
    ASSERT_EQ(port_two_front_begin(), 1) << fault();
    for (uint32_t f = 0; f < 2; ++f) {
        SCOPED_TRACE("front " + std::to_string(f));
        EXPECT_EQ(front(f).day, 1);
        EXPECT_EQ(front(f).current_player, 1);
        EXPECT_EQ(front(f).players_ptr[3].controller, 0);
        EXPECT_EQ(victory_state.matches[f].enabled, 1);
    }
    EXPECT_EQ(SceneMode_IsCurrent(4), 1);
    EXPECT_EQ(SceneMode_IsCurrent(0), 0);
}

// --- Resolution and merge ------------------------------------------------------------------------------------------

// Front 1 is decided when its player 2 yields at the start of front 1's day: its player 1 joins front 0 as the tag
// partner of player 1 there with its meter, both meters charge by the HP value of its units left on front 1, and
// play goes on on front 0 alone.
TEST_F(TwoFrontTest, DecidedFrontOneMergesIntoFrontZero)
{
    kit::TurnData data;
    // CO 3: 6 super stars (cap 300); CO 5: 4 super stars (cap 200, as tag partner on front 0).
    data.combat().co_stars(3, 3, 6).co_stars(5, 2, 4).co_stars(11, 2, 4);
    data.combat().charge_per_hp(kit::kTank, 9).charge_per_hp(kit::kFoot, 4);
    kit::BattleBuilder main = battle_front();
    main.co(1, 3).co(2, 11);
    kit::BattleBuilder other = battle_front(kit::kFoot);
    other.co(1, 5).co(2, 11);
    other.unit(1, kit::kTank, 1, 1).hp(100);
    other.unit(1, kit::kFoot, 2, 1).hp(45);
    link(data, main, other);
    front(0).rules.power_meters_on = 1;
    front(1).rules.power_meters_on = 1;
    // Bits 18-20 of the partner word on front 0 are not the meter's and stay.
    front(0).players_ptr[1].co_slot[1] = 0x001C0000u;
    front(1).players_ptr[1].co_slot[0] = co_word(5, 40);
    ASSERT_EQ(port_two_front_begin(), 1) << fault();
    front(1).players_ptr[2].yield_flag = 1;
    uint32_t days_played = PlayRecords_Read(kPlayDaysPlayed);

    ASSERT_EQ(port_turn_end(), 1);
    ASSERT_EQ(port_turn_end(), 1) << fault();
    ASSERT_EQ(current_front(), 1u);
    ASSERT_EQ(port_match_front_finished(1), 1) << "front 1's check at its turn start";
    EXPECT_EQ(port_two_front_other_open(), 1) << "not marked before the rules tick";

    ASSERT_EQ(port_two_front_resolve(), 1);
    EXPECT_EQ(front(1).map_header_ptr->front_finished, 1u);
    EXPECT_EQ(current_front(), 0u);
    EXPECT_EQ(port_current_battle(), &front(0));
    EXPECT_EQ(front(0).current_player, 1);
    EXPECT_EQ(port_two_front_other_open(), 0);
    // Front 1's player 1 had a foot (100 HP), a tank (100 HP) and a foot at 45 HP: shown HP 10 x 4 + 10 x 9 + 5 x 4
    // = 150 points.
    EXPECT_EQ(front(0).players_ptr[1].co_slot[0], co_word(3, 150));
    EXPECT_EQ(front(0).players_ptr[1].co_slot[1], co_word(5, 190) | 0x001C0000u) << "40 + 150";
    EXPECT_EQ(front(0).players_ptr[2].co_slot[0], co_word(11, 0)) << "player 2 left front 1 defeated";
    EXPECT_EQ(front(0).players_ptr[2].co_slot[1], 0u);
    EXPECT_EQ(PlayRecords_Read(kPlayDaysPlayed), days_played + 1);

    // Merged once: the next ticks do nothing while front 0 plays on, days now passing on front 0 alone.
    EXPECT_EQ(port_two_front_resolve(), 0);
    ASSERT_EQ(port_turn_end(), 1);
    ASSERT_EQ(port_turn_end(), 1);
    EXPECT_EQ(where(), std::make_tuple(0u, 3u, 1u));
}

// Front 0 decided ends the battle: its front word is marked, also when front 1 was shown.
TEST_F(TwoFrontTest, DecidedFrontZeroIsMarkedFinished)
{
    link(kit::TurnData(), battle_front(), battle_front());
    ASSERT_EQ(port_two_front_begin(), 1) << fault();
    ASSERT_EQ(port_turn_end(), 1);
    ASSERT_EQ(port_turn_end(), 1);
    ASSERT_EQ(current_front(), 1u);
    victory_state.matches[0].finished = 1;
    EXPECT_EQ(port_two_front_resolve(), 1);
    EXPECT_EQ(current_front(), 0u);
    EXPECT_EQ(front(0).map_header_ptr->front_finished, 1u);
    EXPECT_EQ(front(1).map_header_ptr->front_finished, 0u);
}

// A restored battle resumes with the given front shown; a front 1 already decided counts as merged, so the rules
// tick merges nothing again.
TEST_F(TwoFrontTest, RestoreResumesWithTheGivenFront)
{
    link(kit::TurnData(), battle_front(), battle_front());
    front(0).day = 4;
    front(1).day = 3;
    ASSERT_EQ(port_two_front_restore(1), 1);
    EXPECT_EQ(port_two_front_active(), 1);
    EXPECT_EQ(current_front(), 1u);
    EXPECT_EQ(port_two_front_can_act(), 1) << "front 1 plays day 3";
    EXPECT_EQ(front(0).day, 4) << "days are kept";

    port_two_front_reset();
    front(1).map_header_ptr->front_finished = 1;
    ASSERT_EQ(port_two_front_restore(0), 1);
    victory_state.matches[1].finished = 1;
    uint32_t partner = front(0).players_ptr[1].co_slot[1];
    EXPECT_EQ(port_two_front_resolve(), 0) << "already merged";
    EXPECT_EQ(front(0).players_ptr[1].co_slot[1], partner);
    EXPECT_EQ(port_two_front_other_open(), 0);
}

struct AutoCoCase {
    const char* name;
    uint16_t map_id;
    int linked;
    uint16_t player;
    uint8_t controller;
    int answer; // port_two_front_auto_co
    uint8_t toggled; // front 1's player 1 after the toggle (0: refused)
};

const AutoCoCase kAutoCoCases[] = {
    { "Map234Human", 234, 1, 1, kit::kHuman, 0, kit::kComputer },
    { "Map245Computer", 245, 1, 1, kit::kComputer, 1, kit::kHuman },
    { "OtherMap", 233, 1, 1, kit::kHuman, -1, 0 },
    { "NotALinkedMission", 234, 0, 1, kit::kHuman, -1, 0 },
    { "PlayerTwoCurrent", 234, 1, 2, kit::kHuman, -1, 0 },
};

class AutoCoTest : public TwoFrontFixture<kest_test::TableTest<AutoCoCase>> { };

// On the linked missions 234 and 245 front 1's player 1 may be handed to the computer and back; handing it over
// clears the computer player's marks of its units there.
KEST_TABLE_TEST(AutoCoTest, AnswersAndToggles)
{
    const AutoCoCase& c = table_row();
    link(kit::TurnData(), battle_front(), battle_front());
    ASSERT_EQ(port_two_front_begin(), 1) << fault();
    static int linked;
    linked = c.linked;
    rules_hooks().port_campaign_linked = [] { return linked; };
    front(0).map_header_ptr->map_id = c.map_id;
    front(0).current_player = c.player;
    front(1).players_ptr[1].controller = PlayerController { c.controller };
    front(1).rules.controller[1] = PlayerController { c.controller };
    front(1).units_ptr[1].computer_target = 0x1234;

    EXPECT_EQ(port_two_front_auto_co(), c.answer);
    EXPECT_EQ(port_two_front_toggle_auto_co(), c.toggled != 0 ? 1 : 0);
    uint8_t now = c.toggled != 0 ? c.toggled : c.controller;
    EXPECT_EQ(front(1).players_ptr[1].controller, now);
    EXPECT_EQ(front(1).rules.controller[1], now);
    EXPECT_EQ(front(1).units_ptr[1].computer_target, c.toggled == kit::kComputer ? 0x0FFF : 0x1234);
}

KEST_TABLE(TwoFront, AutoCoTest, kest_test::table_rows(kAutoCoCases), CaseName());

// --- Transfers -----------------------------------------------------------------------------------------------------

// Front 0: player 1's carrier on its base at (1, 0) with two foot units aboard. Front 1: player 1's headquarters at
// (2, 0), with one of its tanks on it.
class TransferTest : public TwoFrontTest {
protected:
    static constexpr uint32_t kCarrierSlot = 1;
    static constexpr uint32_t kCargoSlots[2] = { 2, 3 };

    void arrange(bool front1_hq = true, uint8_t carrier_flags = 0, uint8_t cargo_flags = 0)
    {
        kit::BattleBuilder main({ "HB....", "......", "....BH" });
        main.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
        main.owner(0, 0, 1).owner(1, 0, 1).owner(4, 2, 2).owner(5, 2, 2);
        main.unit(1, kCarrier, 1, 0).flags(carrier_flags | kHasCargo);
        main.unit(1, kit::kFoot, 1, 0).flags(cargo_flags | kCarried).hp(35);
        main.unit(1, kit::kFoot, 1, 0).flags(cargo_flags | kCarried);
        main.unit(2, kit::kTank, 5, 1);
        kit::BattleBuilder other({ front1_hq ? "..H..." : "......", "......", "....BH" });
        other.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
        if (front1_hq)
            other.owner(2, 0, 1);
        other.owner(4, 2, 2).owner(5, 2, 2);
        other.unit(1, kit::kTank, 2, 0).unit(2, kit::kTank, 5, 1);
        link(kit::TurnData(), main, other);
        UnitRecord& carrier = front(0).units_ptr[kCarrierSlot];
        carrier.cargo[0] = kCargoSlots[0];
        carrier.cargo[1] = kCargoSlots[1];
        // The marks the computer player keeps in units: a target, the waited mark and the claim bits.
        carrier.computer_target = 0x2345;
        carrier.fuel |= 0x80;
        carrier.computer_order = 0xE3;
    }
    // Fills player 1's block on front 1 up to `free` empty slots (units carried nowhere, off the map layers).
    void leave_free_slots(uint32_t free)
    {
        uint32_t filled = 0;
        for (uint32_t slot = 1; slot <= 50 && 50 - filled > free; ++slot) {
            UnitRecord& unit = front(1).units_ptr[slot];
            if (unit.type == 0) {
                unit.type = kit::kFoot;
                unit.flags = kCarried;
            }
            ++filled;
        }
    }
};

struct SlotCase {
    const char* name;
    uint32_t free;
    int can;
};

class TransferSlotTest : public TransferTest, public kest_test::TableRow<SlotCase> { };

// The carrier and its two cargo units need three free slots of player 1's block on front 1.
KEST_TABLE_TEST(TransferSlotTest, CarrierWithTwoCargoNeedsThreeSlots)
{
    arrange();
    leave_free_slots(table_row().free);
    const UnitRecord& carrier = front(0).units_ptr[kCarrierSlot];
    EXPECT_EQ(Unit_LacksOtherMapSlots(&carrier), table_row().can == 0 ? 1 : 0);
    EXPECT_EQ(port_cross_front_can_transfer(kCarrierSlot, 1, 0), table_row().can);
}

KEST_TABLE(TwoFront, TransferSlotTest,
    kest_test::table_values(SlotCase { "TwoFree", 2, 0 }, SlotCase { "ThreeFree", 3, 1 }), CaseName());

struct CanTransferCase {
    const char* name;
    bool front1_hq;
    void (*arrange)(BattleState& main, BattleState& other);
    uint32_t slot;
    int32_t x, y;
    int can;
};

const CanTransferCase kCanTransferCases[] = {
    { "FromOwnBase", true, [](BattleState&, BattleState&) {}, 1, 1, 0, 1 },
    { "NoHeadquartersOnFrontOne", false, [](BattleState&, BattleState&) {}, 1, 1, 0, 0 },
    // With front 1's transfer rule the arrival is next to the given cell, so no headquarters is needed there.
    { "NoHeadquartersButTransferRule", false, [](BattleState&, BattleState& o) { o.rules.transfer_rule = 1; }, 1, 1, 0,
        1 },
    { "FromPlainCell", true, [](BattleState&, BattleState&) {}, 1, 2, 1, 0 },
    { "FromOwnHeadquarters", true, [](BattleState&, BattleState&) {}, 1, 0, 0, 1 },
    { "FromEnemyBase", true, [](BattleState&, BattleState&) {}, 1, 4, 2, 0 },
    // The transfer rule lets units of category 3 leave from anywhere; the carrier (category 4) is not one.
    { "TransferRuleKeepsOtherCategoriesOut", true, [](BattleState& m, BattleState&) { m.rules.transfer_rule = 1; }, 1,
        1, 0, 0 },
    { "TransferRuleLetsCategoryThreeOutAnywhere", true,
        [](BattleState& m, BattleState&) {
            m.rules.transfer_rule = 1;
            m.units_ptr[1].type = kit::kFighter;
        },
        1, 3, 1, 1 },
    { "CarriedUnit", true, [](BattleState&, BattleState&) {}, 2, 1, 0, 0 },
    { "EnemyUnit", true, [](BattleState&, BattleState&) {}, 65, 5, 1, 0 },
    { "EmptySlot", true, [](BattleState&, BattleState&) {}, 9, 1, 0, 0 },
    { "OutsideTheMap", true, [](BattleState&, BattleState&) {}, 1, 6, 0, 0 },
    { "FrontOneFinished", true, [](BattleState&, BattleState& o) { o.map_header_ptr->front_finished = 1; }, 1, 1, 0,
        0 },
    { "SingleMap", true, [](BattleState& m, BattleState&) { m.rules.linked_map_id = 0; }, 1, 1, 0, 0 },
    { "CargoOfAnotherPlayer", true, [](BattleState& m, BattleState&) { m.units_ptr[1].cargo[1] = 65; }, 1, 1, 0, 0 },
    { "CargoLoop", true, [](BattleState& m, BattleState&) { m.units_ptr[2].cargo[0] = 1; }, 1, 1, 0, 0 },
    { "CargoThreeDeep", true,
        [](BattleState& m, BattleState&) {
            m.units_ptr[2].cargo[0] = 3;
            m.units_ptr[1].cargo[1] = 0;
            m.units_ptr[3].cargo[0] = 4;
            m.units_ptr[4].type = kit::kFoot;
            m.units_ptr[4].flags = kCarried;
        },
        1, 1, 0, 0 },
};

class CanTransferTest : public TransferTest, public kest_test::TableRow<CanTransferCase> { };

// Where a unit may leave from, and which units may go; the check changes nothing.
KEST_TABLE_TEST(CanTransferTest, Decides)
{
    const CanTransferCase& c = table_row();
    arrange(c.front1_hq);
    c.arrange(front(0), front(1));
    auto before0 = std::make_unique<BattleState>(front(0));
    auto before1 = std::make_unique<BattleState>(front(1));
    EXPECT_EQ(port_cross_front_can_transfer(c.slot, c.x, c.y), c.can);
    EXPECT_EQ(std::memcmp(before0.get(), &front(0), sizeof(BattleState)), 0);
    EXPECT_EQ(std::memcmp(before1.get(), &front(1), sizeof(BattleState)), 0);
}

KEST_TABLE(TwoFront, CanTransferTest, kest_test::table_rows(kCanTransferCases), CaseName());

// A carrier that had acted goes with its cargo: it arrives ready on the free cell nearest to player 1's
// headquarters on front 1, its cargo keeps its flags, the computer player's marks are cleared, and front 0 loses all
// three.
TEST_F(TransferTest, SentUnitArrivesReadyWithItsCargo)
{
    arrange(true, kActed, kActed);
    const UnitRecord sent = front(0).units_ptr[kCarrierSlot];
    uint32_t sent_before = PlayRecords_Read(1044);
    ASSERT_EQ(front(0).players_ptr[1].unit_count, 3);
    ASSERT_EQ(front(1).players_ptr[1].unit_count, 1);

    ASSERT_EQ(port_cross_front_transfer(kCarrierSlot), 1) << fault();

    for (uint32_t slot : { 1, 2, 3 })
        EXPECT_EQ(front(0).units_ptr[slot].type, 0) << "slot " << slot << " left front 0";
    EXPECT_EQ(front(0).players_ptr[1].unit_count, 0);
    EXPECT_EQ(front(0).map_grid_ptr->all_units[1], 0) << "the carrier's cell on front 0 is empty";

    // Front 1: the tank holds slot 1 and the headquarters (2, 0); the carrier takes slot 2 at (1, 0), the first
    // cell in row order at distance 1; its cargo slots 3 and 4.
    const UnitRecord& carrier = front(1).units_ptr[2];
    EXPECT_EQ(carrier.type, kCarrier);
    EXPECT_EQ(carrier.x, 1);
    EXPECT_EQ(carrier.y, 0);
    EXPECT_EQ(carrier.flags, kHasCargo) << "ready to act";
    EXPECT_EQ(carrier.cargo[0], 3);
    EXPECT_EQ(carrier.cargo[1], 4);
    EXPECT_EQ(carrier.status, sent.status);
    EXPECT_EQ(carrier.fuel, sent.fuel & 0x7F) << "the waited mark is cleared";
    EXPECT_EQ(carrier.computer_target, 0x0FFF);
    EXPECT_EQ(carrier.computer_order, 0x03);
    for (uint32_t slot : { 3, 4 }) {
        const UnitRecord& cargo = front(1).units_ptr[slot];
        EXPECT_EQ(cargo.type, kit::kFoot);
        EXPECT_EQ(cargo.flags, kActed | kCarried) << "cargo keeps its flags";
        EXPECT_EQ(cargo.x, 1);
        EXPECT_EQ(cargo.y, 0);
    }
    EXPECT_EQ(front(1).units_ptr[3].status & 0x7F, 35);
    EXPECT_EQ(front(1).map_grid_ptr->all_units[1], 2) << "front 1's layers rebuilt";
    // Quirk kept: only the sent unit counts as arriving.
    EXPECT_EQ(front(1).players_ptr[1].unit_count, 2);
    EXPECT_EQ(PlayRecords_Read(1044), sent_before + 1) << "a human sent a unit";
}

// The arrival is the free cell nearest to the headquarters cell, whose row is the low 7 bits of the y byte: a row of
// the catalogue whose second headquarters byte has bit 7 leaves it set there. The carrier still lands at (1, 0).
TEST_F(TransferTest, ArrivesByTheHeadquartersRowWhateverBitSevenOfYHolds)
{
    arrange();
    front(1).players_ptr[1].hq_y |= 0x80;
    int32_t x = 5;
    int32_t y = 2;
    ASSERT_EQ(Unit_FindOtherMapTile(&front(0).units_ptr[kCarrierSlot], &x, &y), 1);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 0);
}

// A transfer asked for when front 1 has no cell left where the carrier can stand is refused: no fault, and both
// fronts unchanged byte for byte.
TEST_F(TransferTest, RefusedForLackOfACellChangesNothing)
{
    arrange();
    // Front 1's map fills up after the check: a unit of player 2 on every cell but the tank's.
    for (uint32_t cell = 0; cell < 18; ++cell) {
        if (cell == 2)
            continue;
        UnitRecord& unit = front(1).units_ptr[64 + 2 + cell];
        unit.type = kit::kTank;
        unit.x = static_cast<uint8_t>(cell % 6);
        unit.y = static_cast<uint8_t>(cell / 6);
    }
    {
        ScreenContext* saved = current_context();
        Screen_SetCurrentBoth(screen_contexts.data_027c0288[1]);
        Map_RebuildUnitTiles();
        Screen_SetCurrentBoth(saved);
    }
    front(0).acting_slot = kCarrierSlot;
    front(0).acting_unit = &front(0).units_ptr[kCarrierSlot];
    auto before0 = std::make_unique<BattleState>(front(0));
    auto before1 = std::make_unique<BattleState>(front(1));
    uint32_t sent_before = PlayRecords_Read(1044);

    EXPECT_EQ(UnitAction_MoveToOtherMap(), 0);
    EXPECT_EQ(port_cross_front_transfer(kCarrierSlot), 0);

    EXPECT_EQ(fault(), "");
    EXPECT_EQ(std::memcmp(before0.get(), &front(0), sizeof(BattleState)), 0) << "front 0 unchanged";
    EXPECT_EQ(std::memcmp(before1.get(), &front(1), sizeof(BattleState)), 0) << "front 1 unchanged";
    EXPECT_EQ(PlayRecords_Read(1044), sent_before);
}

// The computer mode byte of a player is set on both fronts; players 1..4 and modes 0..3 only.
TEST_F(TransferTest, ComputerModeSetOnBothFronts)
{
    arrange();
    EXPECT_EQ(port_cross_front_set_ai(2, 3), 1);
    EXPECT_EQ(front(0).players_ptr[2].computer_mode, 3);
    EXPECT_EQ(front(1).players_ptr[2].computer_mode, 3);
    EXPECT_EQ(port_cross_front_set_ai(0, 1), 0);
    EXPECT_EQ(port_cross_front_set_ai(5, 1), 0);
    EXPECT_EQ(port_cross_front_set_ai(2, 4), 0);
    EXPECT_EQ(front(0).players_ptr[2].computer_mode, 3);
}

} // namespace
} // namespace two_front_test
