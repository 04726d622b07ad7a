// The battle menus: the rows each kind lists for generated battle states, where confirming and cancelling lead,
// the sounds, the options written to the play records, the War Room save notice and the delete pick.
#include "battle_menu_fixture.h"
#include "game/battle_view/unit_roster.h"
#include "game/saves/save_records.h"
#include "game/shell/runtime/game_records.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"

#include <functional>

namespace battle_menu_test {
namespace {

using menu_fixture::Script;
using Strings = std::vector<std::string>;
using Sounds = std::vector<uint32_t>;

// The ids the tests compare with the recorded sounds. kAccept stands for a confirmed row and also
// for opening the field menu or the factory list, so a test that starts by opening one of those
// finds it first in its list.
constexpr uint32_t kCursor = 0x10002;
constexpr uint32_t kAccept = 0x1000a;
constexpr uint32_t kRefuse = 0x10008;
constexpr uint32_t kBack = 0x10009;

class BattleMenuTest : public menu_fixture::Fixture<> { };

// --- Rows of each kind ----------------------------------------------------------------------------------------

struct RowCase {
    const char* name;
    int32_t kind;
    std::function<void(BattleState&, Script&)> setup;
    // The rows in display order. A row with a text reference is written as its action, a colon and
    // the reference in hex, with a trailing "!" when it is disabled; a row with a text of its own
    // is written as that text.
    Strings want;
};

// The table test is the base of the menu fixture, so one test body has both table_row() and the
// battle helpers such as two_players() and rows().
class BattleMenuRowsTest : public menu_fixture::Fixture<kest_test::TableTest<RowCase>> { };

// Display order is not the order of the action numbers: in the field menu the power rows 20 to 22
// stand between 1 and 2. A case therefore fails when a row moves, not only when one is added or
// lost.
const RowCase kRowCases[] = {
    { "field_versus", MENU_FIELD, [](BattleState&, Script&) {},
        { "0:c000003a", "1:c0000033", "2:c0000036", "3:c0000035", "5:c0000037" } },
    { "field_powers_charged", MENU_FIELD,
        [](BattleState&, Script& s) {
            // Three separate switches bring the three power rows: without them, as in the case
            // before, the list goes from action 1 straight to action 2.
            s.power_can[1] = 1;
            s.power_can[2] = 1;
            s.power_can_tag = 1;
        },
        { "0:c000003a", "1:c0000033", "20:c0000034", "21:c0000055", "22:c000005e", "2:c0000036", "3:c0000035",
            "5:c0000037" } },
    // A War Room CO setup: the deploy row first, no power rows even when charged, the start row last.
    { "field_war_room_setup", MENU_FIELD,
        [](BattleState& b, Script& s) {
            b.rules.game_kind = kGameKindWarRoom;
            s.war_setup = 1;
            s.power_can[1] = 1;
        },
        { "6:c0000057", "0:c000003a", "1:c0000033", "2:c0000036", "3:c0000035", "7:c0000056" } },
    { "field_hard_campaign_setup", MENU_FIELD,
        [](BattleState& b, Script& s) {
            // A campaign battle is put into setup by campaign_setup instead of war_setup, yet the
            // six rows must equal those of the War Room case.
            b.rules.game_kind = kGameKindCampaign;
            s.campaign_setup = 1;
        },
        { "6:c0000057", "0:c000003a", "1:c0000033", "2:c0000036", "3:c0000035", "7:c0000056" } },
    { "field_survival_later_map_setup", MENU_FIELD,
        [](BattleState& b, Script& s) {
            b.rules.game_kind = GAME_SURVIVAL;
            s.war_setup = 1;
            // With index 2 the deploy row, action 6, is gone although the setup is still pending;
            // the start row, action 7, stays at the end.
            s.survival_index = 2;
        },
        { "0:c000003a", "1:c0000033", "2:c0000036", "3:c0000035", "7:c0000056" } },
    // After a tag power this turn the field menu has no closing row.
    { "field_tag_power_used", MENU_FIELD, [](BattleState& b, Script&) { b.players_ptr[1].power_used = 1; },
        { "0:c000003a", "1:c0000033", "2:c0000036", "3:c0000035" } },
    { "options_versus", MENU_OPTIONS,
        [](BattleState& b, Script&) {
            b.rules.battle_music = 1;
            // The text of action 3 follows this setting: 1 shows c000003e, 2 shows c000003f and 4
            // shows c0000041, while 0 shows c0000042 and so does not come first. Action 2 shows
            // c000003c with music 1 and c000003d with music 0.
            b.rules.battle_animations = 2;
        },
        { "0:c0000043", "1:c0000044", "2:c000003c", "3:c000003f", "4:c0000045" } },
    { "options_setup_pending", MENU_OPTIONS,
        [](BattleState& b, Script& s) {
            // A pending setup takes away the delete and yield rows, actions 0 and 1. The action
            // numbers of the other rows stay the same, so row 0 on the screen is now action 2.
            s.war_setup = 1;
            b.rules.battle_music = 0;
            b.rules.battle_animations = 0;
        },
        { "2:c000003d", "3:c0000042", "4:c0000045" } },
    { "options_campaign_early_map", MENU_OPTIONS,
        [](BattleState& b, Script&) {
            b.rules.game_kind = kGameKindCampaign;
            // The boundary for the delete row in a campaign: map id 232 leaves action 0 out, and
            // 233 in the next case lists it. The yield row is there on both sides.
            b.map_header_ptr->map_id = 232;
            b.rules.battle_animations = 4;
        },
        { "1:c0000044", "2:c000003d", "3:c0000041", "4:c0000045" } },
    { "options_campaign_late_map", MENU_OPTIONS,
        [](BattleState& b, Script&) {
            b.rules.game_kind = kGameKindCampaign;
            b.map_header_ptr->map_id = 233;
            b.rules.battle_animations = 1;
        },
        { "0:c0000043", "1:c0000044", "2:c000003d", "3:c000003e", "4:c0000045" } },
    { "intel_versus", MENU_INTEL, [](BattleState&, Script&) {}, { "0:c0000039", "1:c0000032", "2:c000003b" } },
    { "intel_campaign_scripts", MENU_INTEL,
        [](BattleState& b, Script& s) {
            b.rules.game_kind = kGameKindCampaign;
            // The two script rows, actions 3 and 4, go between the situation row and the roster,
            // which pushes the roster from row 1 to row 3. Code that returns to the roster cannot
            // rely on a fixed row number.
            s.intel_script[0] = 1;
            s.intel_script[1] = 1;
        },
        { "0:c0000039", "3:c0000038", "4:c0000058", "1:c0000032" } },
    { "intel_linked_maps_auto_co_on", MENU_INTEL,
        [](BattleState& b, Script& s) {
            b.rules.game_kind = kGameKindCampaign;
            // The campaign case above has no action 2. With auto_co set the row is back, but with
            // the text c0000066 in place of the c000003b of a versus battle.
            s.auto_co = 1;
        },
        { "0:c0000039", "1:c0000032", "2:c0000066" } },
    { "intel_no_units", MENU_INTEL,
        [](BattleState& b, Script&) {
            // Slots 1 to 50 hold player 1's units. With all of them empty the roster row is still
            // listed, but disabled, so the rows after it keep their places.
            for (uint32_t slot = 1; slot <= 50; ++slot)
                b.units_ptr[slot].type = kTypeNone;
        },
        { "0:c0000039", "1:c0000032!", "2:c000003b" } },
    { "command_join_only", MENU_DESTINATION,
        [](BattleState&, Script& s) {
            // Join takes precedence: load and fire are possible too, but the menu is cut down to
            // the join row, and even the wait row is missing.
            s.support[kCommandJoin] = 1;
            s.support[kCommandLoad] = 1;
            s.can_fire = 1;
        },
        { "9:c000004f" } },
    { "command_load_only", MENU_DESTINATION,
        [](BattleState&, Script& s) {
            // Without join, load has the same effect: it stands alone although the unit could
            // fire.
            s.support[kCommandLoad] = 1;
            s.can_fire = 1;
        },
        { "2:c000004c" } },
    { "command_full_order", MENU_DESTINATION,
        [](BattleState&, Script& s) {
            // Turns on commands 3 to 12 without join, which would hide the rest; load is left off
            // for the same reason. That gives nine rows, and with fire and wait the eleven
            // expected below.
            for (int32_t command = 3; command <= 12; ++command)
                s.support[command] = command != kCommandJoin ? 1 : 0;
            s.can_fire = 1;
        },
        { "1:c0000048", "8:c000004a", "12:c0000054", "6:c000004d", "7:c000004e", "3:c0000050", "10:c0000061",
            "0:c0000051", "11:c0000059", "4:c0000052", "5:c0000053" } },
    { "command_fire_blocked", MENU_DESTINATION, [](BattleState&, Script& s) { s.fire_blocked = 1; },
        { "1:c0000049!", "0:c0000051" } },
    { "command_hiding_type", MENU_DESTINATION,
        [](BattleState& b, Script& s) {
            // The texts of actions 4 and 5 depend on the type of the acting unit, so one has to be
            // set. With type 12 they show c000005b and c000005c, where the full list above has
            // c0000052 and c0000053.
            b.acting_unit = &b.units_ptr[1];
            b.units_ptr[1].type = UnitType { 12 };
            s.support[kCommandDive] = 1;
            s.support[kCommandSurface] = 1;
        },
        { "0:c0000051", "4:c000005b", "5:c000005c" } },
    { "command_drop_only", MENU_DESTINATION,
        [](BattleState&, Script& s) {
            // drop_only removes the wait row as well, leaving the drop as the one choice.
            s.drop_only = 1;
            s.support[kCommandDrop1] = 1;
        },
        { "6:c000004d" } },
    { "attack", MENU_ATTACK, [](BattleState&, Script&) {}, { "-1:c0000048", "Cancel" } },
    { "end_turn", MENU_END_TURN, [](BattleState&, Script&) {}, { "Cancel", "End Turn" } },
    { "change_co_refused", MENU_CHANGE_CO, [](BattleState&, Script&) {}, { "Back" } },
    { "deploy_confirm", MENU_DEPLOY_CONFIRM, [](BattleState&, Script&) {}, { "No", "Yes" } },
};

KEST_TABLE_TEST(BattleMenuRowsTest, ListsTheRowsOfItsKind)
{
    two_players();
    // The setup edits the battle and the script in place, so it has to run after two_players() has
    // built them and before the menu is opened, which is when the rows are listed.
    table_row().setup(state(), menu_fixture::script());
    battle_menu_open(table_row().kind);
    EXPECT_EQ(rows(), table_row().want);
    EXPECT_EQ(menu().active, 1);
    EXPECT_EQ(row(), 0);
}

KEST_TABLE(Kinds, BattleMenuRowsTest, kest_test::table_rows(kRowCases), kest_test::CaseName());

TEST_F(BattleMenuTest, FactoryListFillsFlagsAndButtonsButNoLabels)
{
    two_players();
    funds_state.gBuildMenuCount = 27;
    // Just the last entry, 26, is too expensive. Checking rows 25 and 26 then shows that the flag
    // belongs to the right row and that the whole list of 27 was filled.
    for (uint32_t entry = 0; entry < 27; ++entry)
        funds_state.gBuildMenuEntries[entry]
            = BuildMenuEntry { static_cast<uint8_t>(entry), entry == 26 ? kBuildTooExpensive : kBuildAffordable };
    port_menu_open_factory();
    EXPECT_EQ(menu().popup.count, 27);
    EXPECT_EQ(battle_menu_row_disabled(26), 1);
    EXPECT_EQ(battle_menu_row_disabled(25), 0);
    EXPECT_EQ(menu_buttons_state.gMenuButtons[26].enabled, 1);
    EXPECT_EQ(menu_buttons_state.gMenuButtons[26].id, 26);
    EXPECT_EQ(battle_menu_row_label(26), nullptr);
    // The factory list has no text references, so a value other than zero here would be one left
    // behind in the table.
    for (uint32_t ref : menu().row_refs)
        EXPECT_EQ(ref, 0u);
    EXPECT_EQ(sounds(), (Sounds { kAccept }));
}

TEST_F(BattleMenuTest, FactoryKeysBuyTheEntryShownOrRefuse)
{
    kit::BattleBuilder b({ "HB....", "......", ".....H" });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).owner(0, 0, 1).owner(1, 0, 1).owner(5, 2, 2);
    b.unit(2, kit::kTank, 5, 1);
    build(kit::TurnData(), b);
    state().players_ptr[1].funds = 100000;
    // Opens the production site at (1, 0), the "B" of the map. This has to come before the menu is
    // opened, because the menu takes its rows from the build entries, as the test above shows.
    ASSERT_EQ(port_production_open(1, 0), 1);
    port_menu_open_factory();
    ASSERT_GE(menu().popup.count, 2);
    const uint8_t second = funds_state.gBuildMenuEntries[1].type;
    frame(kKeyDown); // the factory's own keys move the cursor
    EXPECT_EQ(row(), 1);
    frame(0);
    frame(kKeyA);
    EXPECT_EQ(menu().active, 0);
    // Player 1 starts without units, so the new unit goes into slot 1, the first of that player's
    // slots.
    EXPECT_EQ(state().units_ptr[1].type, second) << "the entry shown was bought";
    EXPECT_EQ(sounds(), (Sounds { kAccept, kCursor, kAccept }));

    // The site now holds a unit: the purchase is refused and the list stays open.
    port_menu_open_factory();
    sounds().clear();
    // A was down in the last frame, the one that bought the unit. A frame without keys lets the
    // next A count as a new press.
    frame(0);
    frame(kKeyA);
    EXPECT_EQ(menu().active, 1);
    EXPECT_EQ(sounds(), (Sounds { kRefuse }));
}

// --- Cursor and sounds ----------------------------------------------------------------------------------------

TEST_F(BattleMenuTest, OpeningIsSilentAndAMoveSoundsOnce)
{
    two_players();
    port_menu_open_battle();
    EXPECT_EQ(sounds(), (Sounds { kAccept })) << "the first selection of a fresh table plays nothing";
    tap(kKeyDown);
    EXPECT_EQ(row(), 1);
    EXPECT_EQ(sounds(), (Sounds { kAccept, kCursor }));
}

TEST_F(BattleMenuTest, DisabledRosterRowIsRefused)
{
    two_players(0);
    for (uint32_t slot = 1; slot <= 50; ++slot)
        state().units_ptr[slot].type = kTypeNone;
    battle_menu_open(MENU_INTEL);
    MenuButton_Select(1);
    // Drops whatever opening the menu and selecting the row have played, so that the refusal is
    // the one sound left to compare.
    sounds().clear();
    tap(kKeyA);
    EXPECT_EQ(sounds(), (Sounds { kRefuse }));
    EXPECT_EQ(menu().battle, MENU_INTEL);
    EXPECT_EQ(menu().active, 1);
}

// --- Where rows lead ------------------------------------------------------------------------------------------

TEST_F(BattleMenuTest, LeavingTheRosterLandsOnTheIntelligenceRosterRow)
{
    two_players(3);
    state().rules.game_kind = kGameKindCampaign;
    menu_fixture::script().intel_script[0] = 1; // a terms row pushes the roster row to row 2
    port_menu_open_battle();
    tap(kKeyDown); // Intel
    tap(kKeyA);
    ASSERT_EQ(menu().battle, MENU_INTEL);
    tap(kKeyDown);
    tap(kKeyDown);
    ASSERT_EQ(battle_menu_row_action(row()), kIntelRoster);
    tap(kKeyA);
    ASSERT_EQ(menu().battle, MENU_ROSTER);
    EXPECT_EQ(menu().popup.count, 3);
    // The way back has to look for the roster by its action. In this battle it is row 2, while in
    // a versus battle without a terms row it would be row 1.
    tap(kKeyB);
    EXPECT_EQ(menu().battle, MENU_INTEL);
    EXPECT_EQ(row(), 2);
    // Open, Intel, down, A, down, down, A, B (landing on row 2 moves the cursor: one more cursor sound).
    EXPECT_EQ(sounds(), (Sounds { kAccept, kCursor, kAccept, kCursor, kCursor, kAccept, kBack, kCursor }));
}

TEST_F(BattleMenuTest, RefusedYieldReturnsToTheOptionsYieldRow)
{
    two_players();
    port_menu_open_battle();
    tap(kKeyDown);
    tap(kKeyDown); // Options
    tap(kKeyA);
    ASSERT_EQ(menu().battle, MENU_OPTIONS);
    tap(kKeyDown); // Yield
    ASSERT_EQ(battle_menu_row_action(row()), kOptionYield);
    tap(kKeyA);
    ASSERT_EQ(menu().battle, MENU_YIELD);
    EXPECT_EQ(battle_menu_question(), std::string("Yield?"));
    tap(kKeyDown); // "Yield"
    tap(kKeyA); // the match is not running: the yield is refused
    // A refused yield does not close the menu: it goes back to the options with the cursor on the
    // row the question came from, not on row 0.
    EXPECT_EQ(menu().battle, MENU_OPTIONS);
    EXPECT_EQ(row(), 1);
    EXPECT_EQ(menu().active, 1);
}

TEST_F(BattleMenuTest, CancelPathsByKind)
{
    struct Case {
        int32_t kind;
        int32_t want_kind; // 0: closed
        // The recorded calls joined without a separator, so an empty string also checks that
        // nothing was called.
        const char* want_call;
    };
    const Case cases[] = {
        { MENU_SITUATION, MENU_INTEL, "" },
        { MENU_RULES, MENU_INTEL, "" },
        { MENU_LEAVE, MENU_OPTIONS, "" },
        { MENU_YIELD, MENU_OPTIONS, "" },
        { MENU_SAVE, MENU_FIELD, "save map 0" },
        { MENU_END_TURN, MENU_FIELD, "" },
        { MENU_FIELD, 0, "cancel" },
        { MENU_DESTINATION, 0, "preview cancel" },
        { MENU_ATTACK, 0, "preview cancel" },
    };
    two_players();
    for (const Case& c : cases) {
        calls().clear();
        // The kind is opened directly, without passing through the menu above it. The place a
        // cancel leads to must therefore follow from the kind itself and not from the path taken.
        battle_menu_open(c.kind);
        Menu_CancelSelected();
        if (c.want_kind == 0) {
            EXPECT_EQ(menu().active, 0) << c.kind;
        } else {
            EXPECT_EQ(menu().active, 1) << c.kind;
            EXPECT_EQ(menu().battle, c.want_kind) << c.kind;
        }
        std::string joined;
        for (const std::string& call : calls())
            joined += call;
        EXPECT_EQ(joined, c.want_call) << c.kind;
    }
}

TEST_F(BattleMenuTest, CommandRowsCarryTheirActionsOutAndAskTheCampaignFirst)
{
    two_players();
    // With an acting unit the recorded campaign question ends in "unit". BlockedFireIsRefused sets
    // none and expects the bare "campaign 25".
    state().acting_unit = &state().units_ptr[1];
    Script& s = menu_fixture::script();
    s.can_fire = 1;
    s.support[kCommandCapture] = 1;
    port_menu_open_destination();
    ASSERT_EQ(rows(), (Strings { "1:c0000048", "8:c000004a", "0:c0000051" }));
    s.campaign_menu = 1; // a mission script takes the Fire row: silent, the menu stays
    sounds().clear();
    tap(kKeyA);
    EXPECT_EQ(calls(), (Strings { "campaign 25 unit" }));
    EXPECT_EQ(menu().active, 1);
    EXPECT_EQ(sounds(), Sounds {});
    s.campaign_menu = 0;
    calls().clear();
    tap(kKeyDown);
    tap(kKeyA);
    // The order matters: the campaign is asked first, and only when it declines is the command
    // carried out, here as support 8, the action of the capture row. Had the script taken the row,
    // the second call would be missing, as with the Fire row above.
    EXPECT_EQ(calls(), (Strings { "campaign 24 unit", "support 8" }));
    EXPECT_EQ(menu().active, 0);
}

TEST_F(BattleMenuTest, BlockedFireIsRefused)
{
    two_players();
    menu_fixture::script().fire_blocked = 1;
    battle_menu_open(MENU_DESTINATION);
    sounds().clear();
    tap(kKeyA);
    EXPECT_EQ(sounds(), (Sounds { kRefuse }));
    // The campaign is asked even about a disabled row; the refusal sound comes when it does not
    // take it.
    EXPECT_EQ(calls(), (Strings { "campaign 25" }));
    EXPECT_EQ(menu().active, 1);
}

TEST_F(BattleMenuTest, DestinationAndAttackOpenOnlyForASelectionThatWasNotCutShort)
{
    two_players();
    Script& s = menu_fixture::script();
    s.forced_wait = 1;
    port_menu_open_destination();
    port_menu_open_attack();
    EXPECT_EQ(menu().active, 0);
    s.forced_wait = 0;
    port_menu_open_attack();
    EXPECT_EQ(port_menu_attack_confirmation_active(), 1);
    EXPECT_EQ(sounds(), Sounds {}) << "the attack confirmation opens silently";
}

TEST_F(BattleMenuTest, APowerRowThatIsRefusedOpensTheFieldMenuAgain)
{
    two_players();
    Script& s = menu_fixture::script();
    s.power_can[2] = 1;
    s.power_activate = 0;
    port_menu_open_battle();
    tap(kKeyDown);
    tap(kKeyDown);
    ASSERT_EQ(battle_menu_row_action(row()), kFieldSuperPower);
    tap(kKeyA);
    EXPECT_EQ(calls(), (Strings { "power 2" }));
    EXPECT_EQ(menu().active, 1);
    EXPECT_EQ(menu().battle, MENU_FIELD);
    // The field menu is opened afresh with the cursor on row 0, unlike a refused yield, which
    // returns to its own row.
    EXPECT_EQ(row(), 0);
}

// --- Options ----------------------------------------------------------------------------------------------------

TEST_F(BattleMenuTest, AnimationOptionCyclesAndIsWrittenToThePlayRecords)
{
    two_players();
    // Starting from 0, five presses pass through every setting once and wrap: 1, 2, 3, 4 and back
    // to 0.
    state().rules.battle_animations = 0;
    battle_menu_open(MENU_OPTIONS);
    MenuButton_Select(3);
    ASSERT_EQ(battle_menu_row_action(row()), kOptionAnimation);
    std::vector<uint32_t> values;
    std::vector<uint32_t> records;
    for (int press = 0; press < 5; ++press) {
        tap(kKeyA);
        values.push_back(state().rules.battle_animations);
        records.push_back(save_records_state.gPlayRecords[18]);
        EXPECT_EQ(menu().battle, MENU_OPTIONS);
        EXPECT_EQ(row(), 3) << "the options open again on the same row";
    }
    EXPECT_EQ(values, (std::vector<uint32_t> { 1, 2, 3, 4, 0 }));
    EXPECT_EQ(records, (std::vector<uint32_t> { 1, 2, 3, 4, 0 }));
    // The cutscene service is told only on or off: settings 1 to 4 all arrive as 1, and 0 arrives
    // as 0.
    EXPECT_EQ(calls(), (Strings { "cutscene 1", "cutscene 1", "cutscene 1", "cutscene 1", "cutscene 0" }));
    EXPECT_EQ(menu().row_refs[3], 0xc0000042u) << "the row shows setting 0 again";
}

TEST_F(BattleMenuTest, MusicOptionFlipsAndIsWrittenToThePlayRecords)
{
    two_players();
    state().rules.battle_music = 1;
    battle_menu_open(MENU_OPTIONS);
    MenuButton_Select(2);
    tap(kKeyA);
    EXPECT_EQ(state().rules.battle_music, 0);
    EXPECT_EQ(save_records_state.gPlayRecords[14], 0);
    EXPECT_EQ(menu().row_refs[2], 0xc000003du);
    // No new selection is needed, since the options opened again on the music row after the first
    // press.
    tap(kKeyA);
    EXPECT_EQ(state().rules.battle_music, 1);
    EXPECT_EQ(save_records_state.gPlayRecords[14], 1);
}

TEST_F(BattleMenuTest, LeaveBattleIsTakenOnce)
{
    two_players();
    battle_menu_open(MENU_OPTIONS);
    MenuButton_Select(4);
    tap(kKeyA);
    ASSERT_EQ(menu().battle, MENU_LEAVE);
    tap(kKeyDown);
    tap(kKeyA);
    EXPECT_EQ(calls(), (Strings { "cancel" }));
    // Taking the return request also clears it, so a caller that asks in each frame leaves the
    // battle once.
    EXPECT_EQ(port_menu_take_return(), 1);
    EXPECT_EQ(port_menu_take_return(), 0);
}

// --- War Room save notice -----------------------------------------------------------------------------------

TEST_F(BattleMenuTest, WarRoomSaveNoticeClosesAfterSixtyFrames)
{
    two_players();
    state().rules.game_kind = kGameKindWarRoom;
    battle_menu_open(MENU_SAVE);
    EXPECT_EQ(menu_buttons_state.gMenuButtons[0].x, 96);
    // Row 1 stands to the left of row 0 (x 64 against 96), which is why Left and not Down moves
    // from row 0 to row 1 below.
    EXPECT_EQ(menu_buttons_state.gMenuButtons[1].x, 64);
    tap(kKeyLeft); // War Room: Left picks "Save Battle"
    ASSERT_EQ(row(), 1);
    // One frame instead of a tap: every further frame takes one off the delay, which is read as
    // the full 60 just below.
    frame(kKeyA);
    ASSERT_EQ(menu().battle, MENU_SAVE_DONE);
    EXPECT_EQ(menu().war_save_delay, 60);
    EXPECT_EQ(port_menu_pointer_row(menu_buttons_state.gMenuButtons[0].x, menu_buttons_state.gMenuButtons[0].y), -1)
        << "the notice ignores the pointer";
    int32_t frames = 0;
    // The limit of 100 makes a notice that never closes fail the count below instead of hanging
    // the test.
    while (menu().active != 0 && frames < 100) {
        frame(0);
        ++frames;
    }
    EXPECT_EQ(frames, 60);
    EXPECT_EQ(menu().war_save_delay, 0);
}

TEST_F(BattleMenuTest, WarRoomSaveNoticeClosesAtOnceOnB)
{
    two_players();
    state().rules.game_kind = kGameKindWarRoom;
    battle_menu_open(MENU_SAVE);
    MenuButton_Select(1);
    tap(kKeyA);
    ASSERT_EQ(menu().battle, MENU_SAVE_DONE);
    frame(0);
    frame(kKeyB);
    EXPECT_EQ(menu().active, 0);
}

TEST_F(BattleMenuTest, SaveNoticeOutsideTheWarRoomWaitsForItsRow)
{
    two_players();
    battle_menu_open(MENU_SAVE);
    MenuButton_Select(1);
    tap(kKeyA);
    ASSERT_EQ(menu().battle, MENU_SAVE_DONE);
    // A delay of 0 means no countdown, so the notice stays until its row is confirmed and then
    // leads to the field menu, where the War Room notice simply closes.
    EXPECT_EQ(menu().war_save_delay, 0);
    EXPECT_EQ(battle_menu_question(), std::string("saved"));
    tap(kKeyA);
    EXPECT_EQ(menu().battle, MENU_FIELD);
}

// --- Pointer --------------------------------------------------------------------------------------------------

TEST_F(BattleMenuTest, IntelligenceBackTabCancels)
{
    two_players();
    battle_menu_open(MENU_INTEL);
    // The tab counts as row 3, one past the three listed rows 0 to 2. The points below fix its
    // right edge: x 143 still hits and 144 does not.
    EXPECT_EQ(port_menu_pointer_row(112, 15), 3);
    EXPECT_EQ(port_menu_pointer_row(143, 0), 3);
    EXPECT_EQ(port_menu_pointer_row(144, 0), -1);
    port_menu_choose_row(3, 0);
    EXPECT_EQ(menu().battle, MENU_INTEL) << "a press on the tab does nothing until it is released";
    port_menu_choose_row(3, 1);
    EXPECT_EQ(menu().battle, MENU_FIELD);
}

TEST_F(BattleMenuTest, SituationBackButtonLandsOnItsIntelligenceRow)
{
    two_players();
    battle_menu_open(MENU_SITUATION);
    const int row_at = port_menu_pointer_row(240, 170);
    ASSERT_EQ(row_at, 0);
    EXPECT_EQ(port_menu_pointer_row(223, 170), -1);
    port_menu_choose_row(row_at, 1);
    EXPECT_EQ(menu().battle, MENU_INTEL);
    EXPECT_EQ(row(), 0);
}

// --- CO information ------------------------------------------------------------------------------------------

TEST_F(BattleMenuTest, ChangingTheCoSlidesThePageOutWaitsAndSlidesTheNewOneIn)
{
    two_players();
    state().players_ptr[1].co_slot[0] = 3; // slot 0; slot 1 (no partner) is stepped over
    state().players_ptr[2].co_slot[0] = 8; // slot 2
    menu_fixture::script().frame_count = 777;
    port_menu_open_battle();
    tap(kKeyA); // CO
    ASSERT_EQ(menu().battle, MENU_CO_INFO);
    EXPECT_EQ(menu().co_info_epoch, 777u);
    sounds().clear();
    std::vector<int32_t> offsets;
    frame(kKeyRight);
    offsets.push_back(menu().co_slide.offset);
    // The chosen slot changes in the frame of the key press, while the page shown changes during
    // the slide; co_slide.shown is checked after the slide has ended.
    EXPECT_EQ(menu().info_co_slot, 2);
    // With the key frame this makes 22 offsets: nine rising from 0 to 144, four held at 144 and
    // nine falling back to 0. As an example, t = 3 gives 144 x 9 / 64 = 20.25, stored as 20.
    for (int n = 0; n < 21; ++n) {
        frame(0);
        offsets.push_back(menu().co_slide.offset);
    }
    // Out: 144 t^2 / 64 for t = 0..8; held; in: 144 (8 - t)^2 / 64, each truncated.
    EXPECT_EQ(offsets,
        (std::vector<int32_t> {
            0, 2, 9, 20, 36, 56, 81, 110, 144, 144, 144, 144, 144, 144, 110, 81, 56, 36, 20, 9, 2, 0 }));
    EXPECT_EQ(menu().co_slide.shown, 2);
    EXPECT_EQ(sounds(), (Sounds { kCursor }));
}

TEST_F(BattleMenuTest, CoPagesStepBetweenZeroAndThree)
{
    two_players();
    state().players_ptr[1].co_slot[0] = 3;
    battle_menu_open(MENU_CO_INFO);
    for (int press = 0; press < 5; ++press)
        tap(kKeyDown);
    EXPECT_EQ(menu().info_page, 3);
    tap(kKeyUp);
    EXPECT_EQ(menu().info_page, 2);
    // Three of the five Down presses change the page and the last two are silent at page 3; the Up
    // press adds the fourth sound. battle_menu_open itself adds none, unlike
    // port_menu_open_battle.
    EXPECT_EQ(sounds(), (Sounds { kCursor, kCursor, kCursor, kCursor }));
    tap(kKeyA);
    EXPECT_EQ(menu().battle, MENU_CO_INFO) << "A does nothing on the CO pages";
    tap(kKeyB);
    EXPECT_EQ(menu().battle, MENU_FIELD);
}

// --- Delete pick ----------------------------------------------------------------------------------------------

TEST_F(BattleMenuTest, DeletePickRemovesOwnUnitsUntilAnUnusableCell)
{
    two_players(2); // player 1's tanks at (0, 1) and (1, 1), player 2's at (5, 1)
    battle_menu_open(MENU_OPTIONS);
    tap(kKeyA); // delete
    EXPECT_EQ(port_menu_delete_active(), 1);
    EXPECT_EQ(menu().active, 0);
    // The result 1 means that the pick has used the frame's input, even with no key down; 0 hands
    // the input back to the field.
    EXPECT_EQ(port_menu_field_input(0), 1);
    state().cursor_x = 1;
    state().cursor_y = 1;
    EXPECT_EQ(port_menu_field_input(kKeyA), 1);
    EXPECT_EQ(port_menu_delete_active(), 1);
    state().cursor_x = 5;
    EXPECT_EQ(port_menu_field_input(kKeyA), 1);
    EXPECT_EQ(port_menu_delete_active(), 0) << "an enemy unit ends the pick";
    // The press that ended the pick still returned 1, so the same A does not also act on the
    // field; the following one is free again.
    EXPECT_EQ(port_menu_field_input(kKeyA), 0);
    EXPECT_EQ(calls(), (Strings { "cancel", "delete 2" }));
}

TEST_F(BattleMenuTest, DeletePickWaitsForMapEffectsAndEndsOnB)
{
    two_players();
    battle_menu_open(MENU_OPTIONS);
    tap(kKeyA);
    menu_fixture::script().capture_pending = 1;
    state().cursor_x = 0;
    state().cursor_y = 1;
    // While the capture is pending the key is swallowed: the result is 1, but the pick goes on,
    // and B has to be pressed again afterwards.
    EXPECT_EQ(port_menu_field_input(kKeyB), 1);
    EXPECT_EQ(port_menu_delete_active(), 1);
    menu_fixture::script().capture_pending = 0;
    EXPECT_EQ(port_menu_field_input(kKeyB), 1);
    EXPECT_EQ(port_menu_delete_active(), 0);
    EXPECT_EQ(calls(), (Strings { "cancel" }));
}

TEST_F(BattleMenuTest, CloseEndsMenuPickAndNotice)
{
    two_players();
    battle_menu_open(MENU_SAVE_DONE);
    // The fields are set by hand so that menu, delay and pick are all active together, which the
    // normal flow avoids by closing the menu when a pick starts. One close has to reset the three
    // of them.
    menu().war_save_delay = 30;
    menu().delete_pick = 1;
    port_menu_close();
    EXPECT_EQ(menu().active, 0);
    EXPECT_EQ(menu().delete_pick, 0);
    EXPECT_EQ(menu().war_save_delay, 0);
}

// --- Questions ----------------------------------------------------------------------------------------------

TEST_F(BattleMenuTest, DeployQuestionAsksForTheRequiredCos)
{
    two_players();
    battle_menu_open(MENU_DEPLOY_CONFIRM);
    state().players_ptr[1].co_slot[0] = 0;
    EXPECT_EQ(battle_menu_question(), std::string("Select the required COs first."));
    state().players_ptr[1].co_slot[0] = 5;
    EXPECT_EQ(battle_menu_question(), std::string("Are you ready?"));
    // The question is worked out anew at each call, so the text changes without opening the menu
    // again. With option 2 the CO in slot 0 alone is no longer enough, and slot 1 must be filled
    // too.
    state().rules.war_room_option = 2; // two COs needed
    EXPECT_EQ(battle_menu_question(), std::string("Select the required COs first."));
    state().players_ptr[1].co_slot[1] = 9;
    EXPECT_EQ(battle_menu_question(), std::string("Are you ready?"));
}

} // namespace
} // namespace battle_menu_test
