// Drawing of the battle menus on the kit's menu art: the popup's geometry (placement near the cursor, the pulls
// at the bottom and right edges, the 30-cell limit, the dialogues' place), the faults of missing art, and golden
// frames of a command menu, the factory list, a confirmation dialogue and the situation page in fog.
#include "battle_menu_fixture.h"
#include "game/battle_view/menu_draw.h"
#include "game/rules/funds.h"
#include "game/shell/base/fault_latch.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/sample_random.h"
#include "tools/fixture_kit/temp_dir.h"
#include "unit_icon_fixture.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace menu_draw_test {
namespace {

constexpr uint32_t kGround = 0xFF304050;

class MenuDrawTest : public menu_fixture::Fixture<> {
protected:
    // Unit icons drawn from the kit's icon art (tile bases 481.., army palettes).
    presentation_overlay::Overlay iconArt;
    void SetUp() override
    {
        menu_fixture::Fixture<>::SetUp();
        iconArt.apply(kit::unit_icon_art_records());
    }
    void TearDown() override
    {
        iconArt.restore();
        menu_fixture::Fixture<>::TearDown();
    }
    std::vector<uint32_t> screen = std::vector<uint32_t>(256 * 192, kGround);

    void draw() { port_menu_draw(screen.data()); }
    uint32_t at(int x, int y) const { return screen[y * 256 + x]; }
    std::string latched() const
    {
        const FaultLatch* latch = port_fault_current();
        return latch != nullptr && latch->flag != 0 && latch->text != nullptr ? latch->text : "";
    }
    std::string golden(const char* name) { return kit::golden_check("battle_view", name, screen.data(), 256, 192); }

    // A 16 x 12 map with player 1's tank on (x, y) selected.
    void selected_at(uint32_t x, uint32_t y)
    {
        kit::BattleBuilder b({ "H...............", "................", "................", "................",
            "................", "................", "................", "................", "................",
            "................", "................", "...............H" });
        b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).owner(0, 0, 1).owner(15, 11, 2);
        b.unit(1, kit::kTank, x, y).unit(1, kit::kFoot, 0, 5).unit(2, kit::kTank, 15, 10);
        build(kit::TurnData(), b);
        state().acting_unit = &state().units_ptr[1];
        state().cursor_x = static_cast<int16_t>(x);
        state().cursor_y = static_cast<int16_t>(y);
    }
};

// --- Geometry ---------------------------------------------------------------------------------------------------

TEST_F(MenuDrawTest, CommandMenuSitsBesideTheCursorCell)
{
    selected_at(2, 1);
    battle_menu_open(MENU_DESTINATION); // Wait alone: 4 cells wide ("Wait" measures 30 pixels in the kit font)
    draw();
    const PopupBox box = popup_last_box();
    EXPECT_EQ(box.left, 4); // 2 x (2 - 0)
    EXPECT_EQ(box.top, 2); // a0 = 2 stays 2
    EXPECT_EQ(box.width, 4);
    EXPECT_EQ(menu_buttons_state.gMenuButtons[0].x, 40);
    EXPECT_EQ(menu_buttons_state.gMenuButtons[0].y, 24);
    EXPECT_EQ(menu_buttons_state.gMenuButtons[0].width, 32);
    EXPECT_EQ(menu_buttons_state.gMenuButtons[0].height, 16);
}

TEST_F(MenuDrawTest, OneRowMenuOnTheBottomRowEndsAtTheScreenBottom)
{
    selected_at(3, 11);
    battle_menu_open(MENU_DESTINATION);
    draw();
    const PopupBox box = popup_last_box();
    // a0 = 22 gives T = 20; T + 2 x 1 + 2 = 24 reaches the bottom: T = 22 - 2 = 20, the frame ends at 8 x 24 = 192.
    EXPECT_EQ(box.top, 20);
    EXPECT_NE(at(60, 191), kGround) << "the frame's bottom row is the screen's last row";
    EXPECT_EQ(at(60, 159), kGround) << "nothing above the frame";
}

TEST_F(MenuDrawTest, MenuAtTheRightEdgeMovesLeft)
{
    selected_at(15, 3);
    battle_menu_open(MENU_DESTINATION);
    draw();
    const PopupBox box = popup_last_box();
    // L = 30; L + b = 34 > 29: L = 30 - 4 = 26; the right frame cell covers x 248..255.
    EXPECT_EQ(box.left, 26);
    EXPECT_NE(at(255, 8 * box.top + 12), kGround);
}

TEST_F(MenuDrawTest, LabelWiderThanThirtyCellsIsClipped)
{
    selected_at(2, 1);
    battle_menu_open(MENU_DESTINATION);
    static const std::string wide(60, 'W'); // 60 x 6 + 59 = 419 pixels, 53 cells
    menu().row_refs[0] = 0;
    menu().labels[0] = wide.c_str();
    draw();
    const PopupBox box = popup_last_box();
    EXPECT_EQ(box.width, 30);
    EXPECT_EQ(box.left, 0); // 4 + 30 > 29: 30 - 30
    EXPECT_EQ(menu_buttons_state.gMenuButtons[0].width, 240);
}

TEST_F(MenuDrawTest, ConfirmationEndsAboveTheDialogueWindowAtTheRightEdge)
{
    selected_at(2, 1);
    battle_menu_open(MENU_END_TURN);
    draw();
    const PopupBox box = popup_last_box();
    EXPECT_EQ(box.top, 12); // 16 - 2 x 2: the frame ends at 8 x 18 = 144
    EXPECT_EQ(box.left + box.width, 30);
}

TEST_F(MenuDrawTest, RowWithoutItsTextDrawsEmpty)
{
    selected_at(2, 1);
    battle_menu_open(MENU_INTEL);
    menu().row_refs[0] = 0xc0000999; // no such text
    EXPECT_STREQ(battle_menu_row_label(0), "");
    draw();
    EXPECT_EQ(latched(), "");
    EXPECT_EQ(menu_buttons_state.gMenuButtons[0].width, 8 * popup_last_box().width);
}

// --- Faults ---------------------------------------------------------------------------------------------------

TEST_F(MenuDrawTest, MissingPopupArtFaultsAndDrawsNothing)
{
    selected_at(2, 1);
    kit::TempDir empty { "menu-no-art" };
    kit::ScopedEnv files { "KEST_FILES", empty.path().c_str() };
    battle_menu_open(MENU_FIELD);
    draw();
    EXPECT_EQ(latched(), "popup frame asset missing or invalid");
    EXPECT_EQ(screen, std::vector<uint32_t>(256 * 192, kGround));
}

TEST_F(MenuDrawTest, UnavailablePortraitFaultsAndTheDialogueGoesOn)
{
    selected_at(2, 1);
    menu_fixture::script().portrait_fail = 1;
    battle_menu_open(MENU_LEAVE);
    draw();
    EXPECT_EQ(latched(), "battle dialogue portrait unavailable");
    EXPECT_EQ(popup_last_box().rows, 2) << "the popup is still drawn";
}

TEST_F(MenuDrawTest, WithoutTheDialogueFrameTheDialogueIsLeftOut)
{
    selected_at(2, 1);
    menu_fixture::script().frame_fail = 1;
    battle_menu_open(MENU_LEAVE);
    draw();
    EXPECT_EQ(latched(), "");
    EXPECT_EQ(popup_last_box().rows, 0) << "no popup either";
}

TEST_F(MenuDrawTest, UnavailableRulesArtFaults)
{
    selected_at(2, 1);
    menu_fixture::script().rules_fail = 1;
    battle_menu_open(MENU_RULES);
    draw();
    EXPECT_EQ(latched(), "battle rules assets unavailable");
}

TEST_F(MenuDrawTest, NothingWhileTheDeletePickRuns)
{
    selected_at(2, 1);
    battle_menu_open(MENU_FIELD);
    menu().delete_pick = 1;
    draw();
    EXPECT_EQ(screen, std::vector<uint32_t>(256 * 192, kGround));
}

// --- Golden frames ----------------------------------------------------------------------------------------------

TEST_F(MenuDrawTest, GoldenCommandMenu)
{
    selected_at(2, 1);
    state().units_ptr[1].cargo[0] = 2; // the foot unit rides in the tank: the Drop row shows its icon
    menu_fixture::Script& s = menu_fixture::script();
    s.fire_blocked = 1;
    s.support[kCommandCapture] = 1;
    s.support[kCommandDrop1] = 1;
    battle_menu_open(MENU_DESTINATION);
    MenuButton_Select(2);
    draw();
    EXPECT_EQ(golden("command_menu"), "");
}

TEST_F(MenuDrawTest, GoldenFactoryListWithAnUnaffordableEntry)
{
    selected_at(2, 1);
    funds_state.gBuildMenuCount = 9;
    for (uint8_t entry = 0; entry < 9; ++entry)
        funds_state.gBuildMenuEntries[entry]
            = BuildMenuEntry { static_cast<uint8_t>(entry + 1), entry == 3 ? kBuildTooExpensive : kBuildAffordable };
    port_menu_open_factory();
    MenuButton_Select(3);
    draw();
    EXPECT_EQ(menu_buttons_state.gMenuButtons[3].x, 8);
    EXPECT_EQ(menu_buttons_state.gMenuButtons[3].y, 104);
    EXPECT_EQ(menu_buttons_state.gMenuButtons[8].x, 136);
    EXPECT_EQ(menu_buttons_state.gMenuButtons[8].y, 72);
    EXPECT_EQ(golden("factory_list"), "");
}

TEST_F(MenuDrawTest, GoldenEndTurnDialogue)
{
    selected_at(2, 1);
    battle_menu_open(MENU_END_TURN);
    MenuButton_Select(1);
    draw();
    EXPECT_EQ(golden("end_turn_dialogue"), "");
}

TEST_F(MenuDrawTest, GoldenSituationPageInFog)
{
    selected_at(2, 1);
    state().map_header_ptr->fog = 1;
    std::snprintf(state().map_header_ptr->name, sizeof(state().map_header_ptr->name), "%s", "Twin Rivers");
    state().day = 12;
    state().players_ptr[1].funds = 12000;
    state().players_ptr[2].funds = 3400;
    state().players_ptr[1].units_built[kit::kTank] = 3;
    state().players_ptr[2].units_lost[kit::kFoot] = 2;
    battle_menu_open(MENU_SITUATION);
    draw();
    EXPECT_EQ(golden("situation_fog"), "");
}

// --- Unit icons in the menus ------------------------------------------------------------------------------------

// The pixels of a w x h box of a screen, row by row.
std::vector<uint32_t> box(const std::vector<uint32_t>& screen, int x, int y, int w, int h)
{
    std::vector<uint32_t> out;
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            out.push_back(screen[row * 256 + column]);
    return out;
}

// The Drop row's cargo icon is the cargo unit's own icon: a damaged cargo shows its HP digit (from the badge art)
// in the icon's bottom-right quarter, and nothing else of the menu changes.
TEST_F(MenuDrawTest, CargoIconShowsTheCargosHpDigit)
{
    const auto command_menu = [this](uint16_t cargoHp) {
        selected_at(2, 1);
        UnitRecord& cargo = state().units_ptr[2];
        cargo.status = static_cast<uint16_t>((cargo.status & ~0x7Fu) | cargoHp);
        state().units_ptr[1].cargo[0] = 2;
        menu_fixture::script().support[kCommandDrop1] = 1;
        battle_menu_open(MENU_DESTINATION);
        screen.assign(256 * 192, kGround);
        draw();
        return screen;
    };
    const std::vector<uint32_t> whole = command_menu(100);
    const std::vector<uint32_t> damaged = command_menu(45); // shown as 5
    int left = 256;
    int top = 192;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x)
            if (whole[y * 256 + x] != damaged[y * 256 + x]) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "the HP digit of the damaged cargo is drawn";
    EXPECT_LE(right / 8 - left / 8, 0) << "within one cell: " << left << ".." << right;
    EXPECT_LE(bottom - top, 7) << top << ".." << bottom;
}

// In fog a transport's hidden cargo gives its map icon a badge; the factory list draws it like the other tiles of the
// icon instead of leaving that quarter of the icon out.
TEST_F(MenuDrawTest, FactoryTransportInFogDrawsEveryQuarterOfItsIcon)
{
    const auto factory = [this](bool fog, uint8_t army) {
        selected_at(2, 1);
        state().map_header_ptr->fog = fog ? 1 : 0;
        state().players_ptr[1].vision_mask = 0;
        state().players_ptr[1].army = army;
        funds_state.gBuildMenuCount = 1;
        funds_state.gBuildMenuEntries[0] = BuildMenuEntry { kit::kRockets, kBuildAffordable };
        port_menu_open_factory();
        screen.assign(256 * 192, kGround);
        draw();
        return screen;
    };
    ASSERT_NE(UnitType_HidesCargo(kit::kRockets, 1, 1), 1) << "no fog yet";
    const std::vector<uint32_t> noIcon = factory(true, 0); // no army: no icon
    ASSERT_EQ(UnitType_HidesCargo(kit::kRockets, 1, 1), 1) << "the kit's type is a transport";
    const std::vector<uint32_t> fogged = factory(true, 1);
    // The icon of entry 0 lies at (64, 56); each of its four 8 x 8 quarters draws something.
    for (int quarter = 0; quarter < 4; ++quarter) {
        const int x = 64 + 8 * (quarter % 2);
        const int y = 56 + 8 * (quarter / 2);
        EXPECT_NE(box(fogged, x, y, 8, 8), box(noIcon, x, y, 8, 8)) << "quarter " << quarter;
    }
}

// The Design Room's unit icons are the plain map icon: in fog, where a transport's map icon carries the hidden-cargo
// badge, every quarter is still the icon's own tile, for a mirrored (player 1) and an unmirrored (player 2) icon.
TEST_F(MenuDrawTest, PlainUnitIconIsWholeInFog)
{
    selected_at(2, 1);
    for (uint32_t player : { 1u, 2u }) {
        const auto icon = [&](bool fog) {
            state().map_header_ptr->fog = fog ? 1 : 0;
            state().players_ptr[player].vision_mask = 0;
            std::vector<uint32_t> pixels(256 * 192, kGround);
            menu_unit_icon(pixels.data(), player, kit::kRockets, 64, 56, 0);
            return pixels;
        };
        const std::vector<uint32_t> clear = icon(false);
        const std::vector<uint32_t> fogged = icon(true);
        ASSERT_EQ(UnitType_HidesCargo(kit::kRockets, 1, player), 1) << "the composed icon would carry the badge";
        const std::vector<uint32_t> blank(256 * 192, kGround);
        for (int quarter = 0; quarter < 4; ++quarter) {
            const int x = 64 + 8 * (quarter % 2);
            const int y = 56 + 8 * (quarter / 2);
            EXPECT_NE(box(clear, x, y, 8, 8), box(blank, x, y, 8, 8)) << "player " << player << " quarter " << quarter;
            EXPECT_EQ(box(fogged, x, y, 8, 8), box(clear, x, y, 8, 8)) << "player " << player << " quarter " << quarter;
        }
    }
}

// The roster lists units with their plain map icons: fog (which gives a transport's map icon its hidden-cargo badge)
// does not change them.
TEST_F(MenuDrawTest, RosterIconOfATransportIsTheSameInFog)
{
    const auto roster = [this](bool fog) {
        kit::BattleBuilder b({ "H.........", "..........", "..........", ".........H" });
        b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).owner(0, 0, 1).owner(9, 3, 2);
        b.unit(1, kit::kRockets, 1, 1);
        build(kit::TurnData(), b);
        state().map_header_ptr->fog = fog ? 1 : 0;
        state().players_ptr[1].vision_mask = 0;
        battle_menu_open(MENU_ROSTER);
        screen.assign(256 * 192, kGround);
        draw();
        return screen;
    };
    const std::vector<uint32_t> clear = roster(false);
    const std::vector<uint32_t> fogged = roster(true);
    ASSERT_EQ(UnitType_HidesCargo(kit::kRockets, 1, 1), 1) << "the icons would show the badge";
    // Row 0's icon at (40, 64).
    EXPECT_EQ(box(fogged, 40, 64, 16, 16), box(clear, 40, 64, 16, 16));
}

// The Design Room's unit icons are plain icons of the palette row's army: neither the battle's colour slots nor fog
// (which gives a transport's map icon its hidden-cargo badge) change them, every quarter of the icon is drawn, and
// the armies' picture sets differ (the kit's icon index is (type + 2 (colour slot - 1)) mod 34) while an army's
// greyed row keeps its tiles.
TEST_F(MenuDrawTest, PlainUnitIconFollowsItsArmyNotTheBattle)
{
    const auto icon = [this](bool fog, uint8_t colourSlot, uint32_t row) {
        kit::BattleBuilder b({ "H.........", "..........", "..........", ".........H" });
        b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).owner(0, 0, 1).owner(9, 3, 2);
        build(kit::TurnData(), b);
        state().map_header_ptr->fog = fog ? 1 : 0;
        state().players_ptr[1].vision_mask = 0;
        state().players_ptr[1].colour_slot = colourSlot;
        screen.assign(256 * 192, kGround);
        menu_unit_icon(screen.data(), 1, kit::kRockets, 40, 64, row);
        return box(screen, 40, 64, 16, 16);
    };
    // Which pixels of an icon are drawn.
    const auto drawn = [](const std::vector<uint32_t>& pixels) {
        std::vector<bool> mask;
        for (const uint32_t pixel : pixels)
            mask.push_back(pixel != kGround);
        return mask;
    };
    const std::vector<uint32_t> plain = icon(false, 1, 2);
    ASSERT_EQ(UnitType_HidesCargo(kit::kRockets, 1, 1), 0);
    const std::vector<uint32_t> fogged = icon(true, 1, 2);
    ASSERT_EQ(UnitType_HidesCargo(kit::kRockets, 1, 1), 1) << "the kit's type is a transport";
    EXPECT_EQ(fogged, plain) << "fog";
    EXPECT_EQ(icon(false, 4, 2), plain) << "the battle's colour slot";
    for (int quarter = 0; quarter < 4; ++quarter) {
        uint32_t shown = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                shown += plain[(8 * (quarter / 2) + y) * 16 + 8 * (quarter % 2) + x] != kGround ? 1 : 0;
        EXPECT_GT(shown, 0u) << "quarter " << quarter;
    }
    EXPECT_NE(drawn(icon(false, 1, 0)), drawn(plain)) << "armies 1 and 3";
    EXPECT_EQ(drawn(icon(false, 1, 7)), drawn(plain)) << "army 3's greyed row";
    EXPECT_NE(icon(false, 1, 7), plain) << "army 3's greyed colours";
}

// The whole-cell drawing in the processor's form against the plain form: random cells (many transparent pixels),
// random colours (colour 0 too, which must never show), both mirrorings, over a random screen, the screen's corners
// among the places.
TEST(WholeCellTest, ProcessorFormMatchesThePlainForm)
{
    kit::SampleRandom random { 11 };
    std::vector<uint32_t> fast(256 * 192);
    for (uint32_t& pixel : fast)
        pixel = static_cast<uint32_t>(random.next());
    std::vector<uint32_t> plain = fast;
    const std::vector<uint32_t> before = fast;
    const int32_t places[4][2] = { { 0, 0 }, { 248, 0 }, { 0, 184 }, { 248, 184 } };
    for (int trial = 0; trial < 400; ++trial) {
        uint8_t cell[32];
        for (uint8_t& byte : cell) {
            const uint32_t low = random.one_in(3) ? 0u : random.below(16);
            const uint32_t high = random.one_in(3) ? 0u : random.below(16);
            byte = static_cast<uint8_t>(low | high << 4);
        }
        uint32_t colours[16];
        for (uint32_t& colour : colours)
            colour = static_cast<uint32_t>(random.next());
        const bool flipX = random.one_in(2);
        const bool flipY = random.one_in(2);
        const int32_t x = trial < 4 ? places[trial][0] : random.between(0, 248);
        const int32_t y = trial < 4 ? places[trial][1] : random.between(0, 184);
        draw_whole_cell(fast.data() + y * 256 + x, cell, colours, flipX, flipY);
        draw_whole_cell_plain(plain.data() + y * 256 + x, cell, colours, flipX, flipY);
        ASSERT_EQ(fast, plain) << "trial " << trial << " at (" << x << ", " << y << ")";
    }
    EXPECT_NE(plain, before);
}

} // namespace
} // namespace menu_draw_test
